// What an ended battle hands back to the fleet: each side's convoy, the losing side's with
// its loss, the attacker's first; seen in the fleet's convoy list.
#include <gtest/gtest.h>

#include <vector>

#include "battle/SeaBattle.h"
#include "battle/SeaBattleList.h"
#include "fleet/ScriptedBattles.h"
#include "fleet/SeaWorld.h"

namespace {
std::vector<uint16_t> ConvoyList() {
    std::vector<uint16_t> out;
    for (uint16_t c : IndexChain(g_Fleet.m_convoyListHead, g_Fleet.GetConvoyCapacity(),
                                 [](uint16_t i) { return g_Fleet.m_convoys[i].m_next; }))
        out.push_back(c);
    return out;
}
}  // namespace

class BattleHandBack : public SeaWorld {
protected:
    // A ship at sea: an escort of the trader, or a pirate.
    static uint16_t AtSea(uint8_t owner, int32_t x, int32_t y) {
        return owner == kNone8 ? Sailing(owner, x, y) : SailingEscort(owner, x, y);
    }
    // Two ships of the owner at sea as one convoy led by the first.
    static uint16_t TwoShipConvoy(uint8_t owner, int32_t x) {
        return SeaConvoy({AtSea(owner, x, 1000), AtSea(owner, x, 1000)});
    }
};

TEST_F(BattleHandBack, EachSideComesBackInTheTablesOrderWithItsLoss) {
    // A computer trader's convoy attacked pirates. A trader's convoy that lost is broken up;
    // the pirates regroup either way. Each convoy handed back goes to the head of the list.
    struct Case {
        uint8_t defenderHeld;
        bool hasA, hasB;
        std::vector<char> list;  // the convoy list afterwards, head first
    } cases[] = {
        {0, true, true, {'B', 'A'}}, {1, true, true, {'B'}},  {0, true, false, {'A'}},
        {1, true, false, {}},        {0, false, true, {'B'}},
    };
    for (const Case& c : cases) {
        Fresh();
        ScriptedBattles scripted;
        Views().seaBattles = &scripted;
        AtSea(kComputer, 40, 40);  // a bystander keeps the sea list from running empty
        const uint16_t convoyA = TwoShipConvoy(kComputer, 1000);
        const uint16_t convoyB = TwoShipConvoy(kNone8, 1005);
        const uint16_t leaderA = g_Fleet.m_convoys[convoyA].m_leader;
        const uint16_t leaderB = g_Fleet.m_convoys[convoyB].m_leader;
        ASSERT_TRUE(g_Fleet.StartSeaBattle(leaderA, leaderB));
        ASSERT_TRUE(ConvoyList().empty());

        CSeaBattle battle;
        battle.m_convoy[0] = c.hasA ? convoyA : CSeaBattle::kNoConvoy;
        battle.m_convoy[1] = c.hasB ? convoyB : CSeaBattle::kNoConvoy;
        battle.m_ended = 1;
        battle.m_entryWait[0] = 0;
        battle.m_defenderHeld = c.defenderHeld;
        battle.End();

        std::vector<char> list;
        for (uint16_t convoy : ConvoyList())
            list.push_back(convoy == convoyA ? 'A' : convoy == convoyB ? 'B' : '?');
        EXPECT_EQ(list, c.list) << int(c.defenderHeld) << c.hasA << c.hasB;
        // The two sides are remembered as having met only when both came back.
        EXPECT_EQ(g_SeaBattleList.GetEncounter(leaderB, leaderA) != -1, c.hasA && c.hasB);
        ResetViews();
    }
}

TEST_F(BattleHandBack, APirateAttackIsFoughtInFastModeAndHandedBack) {
    // A computer trader's two armed ships against two armed pirates, started by the fleet and
    // stepped by the battle list until the battle has ended and left its slot.
    AtSea(kComputer, 40, 40);
    const uint16_t convoyA = TwoShipConvoy(kNone8, 1005);
    const uint16_t convoyB = TwoShipConvoy(kComputer, 1000);
    std::vector<uint16_t> ships;
    for (uint16_t convoy : {convoyA, convoyB})
        for (uint16_t m : Members(convoy))
            ships.push_back(m);
    for (size_t i = 0; i < 2; ++i)
        FitAsEscort(g_Fleet.m_ships[ships[i]]);
    const uint16_t leaderA = g_Fleet.m_convoys[convoyA].m_leader;
    const uint16_t leaderB = g_Fleet.m_convoys[convoyB].m_leader;
    ASSERT_TRUE(g_Fleet.StartSeaBattle(leaderA, leaderB));
    const CSeaBattle* battle = g_SeaBattleList.GetBattle(0);
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->m_fastMode, 1);
    EXPECT_EQ(battle->m_sideShipCount[0] + battle->m_sideShipCount[1], 4);

    int commands = 0;
    while (g_SeaBattleList.GetBattle(0) && commands < 2000) {
        g_SeaBattleList.StepBattles(160);
        ++commands;
    }
    ASSERT_EQ(g_SeaBattleList.GetBattle(0), nullptr) << "still fighting after " << commands << " commands";
    EXPECT_EQ(g_SeaBattleList.GetBattleCount(), 0);
    EXPECT_NE(g_SeaBattleList.GetEncounter(leaderA, leaderB), -1);
    // Every ship is sunk and gone, or back at sea in a list: none is left in the battle.
    const std::vector<uint16_t> sea = List(g_Fleet.m_seaListHead);
    const std::vector<uint16_t> convoys = ConvoyList();
    int afloat = 0;
    for (uint16_t s : ships) {
        const CShip& ship = g_Fleet.m_ships[s];
        if (!ship.IsLive() || ship.m_hull <= 0)
            continue;
        ++afloat;
        const bool inConvoy = ship.m_convoy != kNone16 && Contains(convoys, ship.m_convoy);
        EXPECT_TRUE(inConvoy || Contains(sea, s)) << s;
        EXPECT_TRUE(ship.m_state == kShipStateAtSea || ship.m_state == kShipStatePirate)
            << s << " " << ship.m_state;
    }
    EXPECT_GT(afloat, 0);
}
