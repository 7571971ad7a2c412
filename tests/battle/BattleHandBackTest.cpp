// What an ended battle hands back to the fleet: each side's convoy, the losing side's with
// its loss, the attacker's first; seen in the fleet's convoy list.
#include <gtest/gtest.h>

#include <vector>

#include "battle/SeaBattle.h"
#include "battle/SeaBattleList.h"
#include "fleet/ConvoyFixture.h"
#include "fleet/ScriptedBattles.h"

namespace {
std::vector<uint16_t> ConvoyList() {
    std::vector<uint16_t> out;
    for (uint16_t c : IndexChain(g_Fleet.m_convoyListHead, g_Fleet.GetConvoyCapacity(),
                                 [](uint16_t i) { return g_Fleet.m_convoys[i].m_next; }))
        out.push_back(c);
    return out;
}
}  // namespace

class BattleHandBack : public ConvoyWorld {
protected:
    // A ship at sea at (x, y): an escort of the trader, or a pirate.
    static uint16_t AtSea(uint8_t owner, int32_t x, int32_t y) {
        uint16_t i = kNone16;
        if (owner == kNone8) {
            CShip* s = g_Fleet.CreateShip(i, 0, NEW_SHIP_PIRATE);
            EXPECT_NE(s, nullptr);
            s->m_owner = kNone8;
            s->m_maxHull = s->m_hull = 10000;
            s->m_crew = 20;
        } else {
            i = Escort(owner, 0);
            g_Fleet.RemoveFromPortList(i);
            g_Fleet.m_ships[i].m_state = kShipStateAtSea;
        }
        g_Fleet.m_ships[i].m_x = x << 16;
        g_Fleet.m_ships[i].m_y = y << 16;
        g_Fleet.PutOnSeaList(i);
        return i;
    }
    // Two ships of the owner at sea as one convoy led by the first.
    static uint16_t TwoShipConvoy(uint8_t owner, int32_t x) {
        const uint16_t a = AtSea(owner, x, 1000), b = AtSea(owner, x, 1000);
        for (uint16_t i : {a, b}) {
            g_Fleet.RemoveFromSeaList(i);
            g_Fleet.m_ships[i].m_nextInList = kNone16;
        }
        const uint16_t c = g_Fleet.AllocateConvoyFor(g_Fleet.m_convoyListHead, a);
        g_Fleet.m_ships[a].m_nextInList = b;
        g_Fleet.m_ships[b].m_convoy = c;
        g_Fleet.m_convoys[c].UpdateFromMembers();
        g_Fleet.LinkIntoSeaChain(a, kNone16);
        return c;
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
        {0, true, true, {'B', 'A'}}, {1, true, true, {'B'}}, {0, true, false, {'A'}},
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
