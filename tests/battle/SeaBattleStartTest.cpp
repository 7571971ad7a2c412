// The set-up of a sea battle: who fights, where the ships start, the wind and the islands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "SeaBattleWorld.h"
#include "battle/BattleMath.h"

namespace {

// Builds small convoys on the chart, starts a battle between two of their ships and looks at the
// state before any step has run. StartBattle gives the slot, through which the cases read the
// chosen ships, their start positions and the wind. Positions are turned into distances along and
// across the line between the sides, so that rows can be checked as plain numbers. The obstacle
// case needs no fleet: it seeds a battle object and calls its generator directly.
class SeaBattleStartTest : public SeaBattleWorldTest {
protected:
    const ShipFit kArmed = ShipFit{.weapons = {{0, 0}}};
    const ShipFit kUnarmed = ShipFit{};

    // Distance of a participant from the plane's centre along the line (181, 181) / 256, the
    // direction used when the attacker lies at the battle's centre.
    static int32_t Along(const CBattleShip& s) {
        // 181 / 256 is about 0.7071, the share of each axis in a diagonal of length 1. A ship 177
        // right of and 177 below the centre gives (177 + 177) * 181 / 256 = 250.
        return ((s.X() - battle::kPlaneCentreX) * 181 + (s.Y() - battle::kPlaneCentreY) * 181) / 256;
    }
    // The distance at right angles to that line, along (181, -181) / 256; 0 means the ship lies on
    // the line.
    static int32_t Across(const CBattleShip& s) {
        return ((s.X() - battle::kPlaneCentreX) * 181 - (s.Y() - battle::kPlaneCentreY) * 181) / 256;
    }
};

TEST_F(SeaBattleStartTest, TwoShipsOfOneOwnerEndAtOnce) {
    const uint8_t t = Trader(false);
    const uint16_t a = ShipAt(t, 500, 500), b = ShipAt(t, 505, 500);
    Convoy({a});
    Convoy({b});
    const uint32_t begun = g_SeaBattleList.m_totals.begun;
    // The slot number comes back although the battle is already gone, so a result of 0 or more
    // does not prove that a battle is there. One that ends this way is not counted in the totals
    // either.
    ASSERT_EQ(StartBattle(a, b), 0);
    EXPECT_EQ(g_SeaBattleList.GetBattle(0), nullptr);
    EXPECT_EQ(g_SeaBattleList.GetBattleCount(), 0);
    EXPECT_EQ(g_SeaBattleList.m_totals.begun, begun);
}

// Who fights is settled per side: ships of another owner drop out first, then the armed ones are
// taken if there are any, otherwise all. With unarmedOnly set the defender's choice is turned
// round, so one armed and two unarmed ships give a side of 2.
TEST_F(SeaBattleStartTest, ASideFightsWithItsArmedShipsWhenItHasAny) {
    struct Case {
        const char* what;
        std::vector<bool> attackerArmed;
        std::vector<bool> defenderArmed;
        uint8_t unarmedOnly;
        int countA, countB;
    };
    const Case cases[] = {
        {"one armed ship fights alone", {false, true, false}, {true}, 0, 1, 1},
        {"no armed ship: all fight", {false, false, false}, {false, false}, 0, 3, 2},
        {"defender with its unarmed ships only", {true}, {true, false, false}, 1, 1, 2},
    };
    for (const Case& c : cases) {
        g_SeaBattleList.Clear();
        const uint8_t ta = Trader(false), tb = Trader(false);
        std::vector<uint16_t> a, b;
        for (bool armed : c.attackerArmed)
            a.push_back(ShipAt(ta, 700, 700, armed ? kArmed : kUnarmed));
        for (bool armed : c.defenderArmed)
            b.push_back(ShipAt(tb, 710, 700, armed ? kArmed : kUnarmed));
        // Another owner's escort sails with the defender and never fights.
        b.push_back(ShipAt(ta, 710, 700, kArmed));
        // The convoys start with their first ship, and the others are linked by hand: each ship
        // points to the next through m_nextInList and names the convoy it belongs to.
        const uint16_t ca = Convoy({a[0]}), cb = Convoy({b[0]});
        for (size_t i = 1; i < a.size(); ++i) {
            Fleet(a[i - 1]).m_nextInList = a[i];
            Fleet(a[i]).m_convoy = ca;
        }
        for (size_t i = 1; i < b.size(); ++i) {
            Fleet(b[i - 1]).m_nextInList = b[i];
            Fleet(b[i]).m_convoy = cb;
        }
        const int slot = StartBattle(a[0], b[0], 0, c.unarmedOnly);
        ASSERT_GE(slot, 0) << c.what;
        CSeaBattle& battle = BattleIn(slot);
        EXPECT_EQ(battle.m_sideShipCount[0], c.countA) << c.what;
        EXPECT_EQ(battle.m_sideShipCount[1], c.countB) << c.what;
        // Side A fills the slots from 0 and side B follows directly, so countA is the first slot
        // of side B.
        for (int s = 0; s < c.countA + c.countB; ++s) {
            const CShip& ship = battle.GetShip(s)->Ship();
            EXPECT_EQ(ship.m_owner, s < c.countA ? ta : tb) << c.what;
            if (c.unarmedOnly && s >= c.countA) {
                EXPECT_EQ(ship.m_weaponStrength, 0) << c.what;
            }
        }
    }
}

TEST_F(SeaBattleStartTest, OneShipASideStartsAt250And300UnitsFromTheCentre) {
    // Both ships at the same chart point: the side-A rows lie along (181, 181).
    const uint16_t a = ShipAt(Trader(false), 900, 900, kArmed);
    const uint16_t b = ShipAt(Trader(false), 900, 900, kArmed);
    Convoy({a});
    Convoy({b});
    ASSERT_EQ(StartBattle(a, b), 0);
    const CBattleShip& attacker = *BattleIn(0).GetShip(0);
    const CBattleShip& defender = *BattleIn(0).GetShip(1);
    // Side A lies on the positive half of the line and side B on the negative one, about 550 units
    // apart.
    EXPECT_NEAR(Along(attacker), 250, 65);
    EXPECT_NEAR(Along(defender), -300, 65);
    EXPECT_LE(std::abs(Across(attacker)), 64);
    EXPECT_LE(std::abs(Across(defender)), 64);
}

TEST_F(SeaBattleStartTest, NineShipsFormThreeRowsOfThree) {
    const uint8_t t = Trader(false);
    std::vector<uint16_t> a;
    for (int i = 0; i < 9; ++i)
        a.push_back(ShipAt(t, 900, 900, kArmed));
    const uint16_t b = ShipAt(Trader(false), 900, 900, kArmed);
    const uint16_t ca = Convoy({a[0]});
    for (size_t i = 1; i < a.size(); ++i) {
        Fleet(a[i - 1]).m_nextInList = a[i];
        Fleet(a[i]).m_convoy = ca;
    }
    Convoy({b});
    ASSERT_EQ(StartBattle(a[0], b), 0);
    // The third row is 200 behind the second, not 250. Slot 5, for example, is in row 5 / 3 = 1 at
    // 500 along, and in place 5 % 3 - 1 = 1 at 200 across.
    const int rows[3] = {250, 500, 700};
    for (int slot = 0; slot < 9; ++slot) {
        const CBattleShip& s = *BattleIn(0).GetShip(slot);
        EXPECT_NEAR(Along(s), rows[slot / 3], 65) << slot;
        // 200 apart in a row, the row centred on the line.
        EXPECT_NEAR(Across(s), (slot % 3 - 1) * 200, 70) << slot;
    }
}

TEST_F(SeaBattleStartTest, StormsNearbyStrengthenTheWindAndIcebergsWeakenIt) {
    struct Case {
        const char* what;
        uint16_t kind;
        int32_t offset;  // chart pixels from the battle's centre
        int expect;      // 0: as without weather
    };
    const Case cases[] = {
        {"two storms within 30 pixels", 0, 30, 10},
        {"two icebergs within 30 pixels", 1, 18, 2},
        {"two storms 31 pixels away", 0, 31, 0},
    };
    for (const Case& c : cases) {
        g_SeaBattleList.Clear();
        // Weather left from the round before would otherwise act on the calm battle that serves as
        // the measure.
        for (WeatherSlot& w : g_Fleet.m_weather)
            w.Reset();
        ASSERT_EQ(ComputerDuel(1200, 1000), 0) << c.what;
        // The third case compares with this value, so it relies on a second battle at the same
        // point having the same wind before weather is counted.
        const uint8_t calm = BattleIn(0).m_windStrength;
        ASSERT_GE(calm, 5);
        ASSERT_LE(calm, 8);
        g_SeaBattleList.Clear();
        const uint16_t weather = Ship(kNone8);
        for (int i = 0; i < 2; ++i) {
            g_Fleet.m_weather[i].m_ship = weather;
            g_Fleet.m_weather[i].m_kind = c.kind;
            // One slot is moved along x and the other along y from the centre at 1205, 1000, so
            // both lie at the same distance. 30 pixels still count and 31 do not.
            g_Fleet.m_weather[i].m_x = static_cast<int16_t>(1205 + (i ? 0 : c.offset));
            g_Fleet.m_weather[i].m_y = static_cast<int16_t>(1000 + (i ? c.offset : 0));
        }
        ASSERT_EQ(ComputerDuel(1200, 1000), 0) << c.what;
        EXPECT_EQ(BattleIn(0).m_windStrength, c.expect ? c.expect : calm) << c.what;
    }
}

// The sum runs from 0 to 72 and leaves islands at both ends: 10 gives 24 - 10 = 14 and 60 gives 60
// - 48 = 12. The most is 24, at a sum of 0 or 72.
TEST_F(SeaBattleStartTest, NoIslandsWhenTheThreeDrawsSumTo24Through48) {
    int seen[2] = {};
    for (uint32_t seed = 1; seed < 400; ++seed) {
        // The probe has the same seed and draws the three numbers ahead, leaving the tested
        // battle's generator untouched. This works only while GenerateObstacles makes these draws
        // before any others.
        auto probe = std::make_unique<CSeaBattle>();
        probe->m_seed = seed * 2654435761u;
        auto battlePtr = std::make_unique<CSeaBattle>();
        CSeaBattle& battle = *battlePtr;
        battle.m_seed = probe->m_seed;
        const uint32_t d1 = probe->NextRandom() % 25, d2 = probe->NextRandom() % 25,
                       d3 = probe->NextRandom() % 25;
        const int32_t n = static_cast<int32_t>(d1 + d2 + d3);
        battle.GenerateObstacles();
        int islands = 0, rocks = 0;
        for (int j = 0; j < CSeaBattle::kObstacleCount; ++j) {
            islands += battle.m_islands[j].IsUsed();
            rocks += battle.m_rocks[j].IsUsed();
        }
        if (n >= 24 && n <= 48) {
            EXPECT_EQ(islands, 0) << "seed " << seed << " sum " << n;
            ++seen[0];
        } else {
            EXPECT_EQ(islands, n < 36 ? 24 - n : n - 48) << "seed " << seed;
            ++seen[1];
        }
        EXPECT_GE(rocks, 12);
        EXPECT_LE(rocks, 48);
    }
    // Without these two checks the test would pass even if the seeds had reached just one of the
    // branches.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

}  // namespace
