// New captains: their drawn values, the taverns' captain update, the sailors on offer and the
// captain who quits his ship.
#include <gtest/gtest.h>

#include "EventFixture.h"
#include "fleet/Captain.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/ShipStates.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

class LabourTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
        m_trader = g_World.AddTrader(3, 0, 0, 0);
    }
    // A ship of the trader lying in town 3, at the end of his list.
    uint16_t Ship(uint16_t state, bool captained = true) {
        uint16_t index = kNone16;
        CShip* ship = g_Fleet.CreateShip(index, 3, NEW_SHIP_IN_PORT);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = static_cast<uint8_t>(m_trader);
        ship->m_state = state;
        ship->m_captain = captained ? g_Fleet.CreateCaptain(1) : kNone16;
        uint16_t* link = &g_World.GetTrader(m_trader)->m_firstShip;
        while (*link != kNone16)
            link = &g_Fleet.m_ships[*link].m_nextOfOwner;
        *link = index;
        return index;
    }
    uint16_t Leaves(uint32_t due, uint16_t ship, uint16_t captain) {
        const uint16_t index = Add(due, EREIGNIS_KAPITAEN_ABSCHIED);
        g_EventQueue.m_records[index].SetU32(8, ship);
        g_EventQueue.m_records[index].SetU32(12, captain);
        return index;
    }
    bool Runs(uint16_t index) {
        const uint32_t now = g_EventQueue.m_records[index].m_due;
        g_EventQueue.Dispatch(now);
        return DueList() == std::vector<uint16_t>{index};
    }
    uint16_t m_trader = 0;
};

TEST_F(LabourTest, ANewCaptainDrawsFromTheDateAndHisPoolIndex) {
    g_World.m_tick = 9000000;  // low byte 64
    g_World.m_dayOfYear = 100;
    g_World.m_day = 11;
    g_Towns[4].m_citizens[2] = 50;  // the poor of town 100 & 15
    CCaptain captain;
    EXPECT_EQ(captain.InitRandom(5, false), 12);
    EXPECT_EQ(captain.m_tavern, 239);
    EXPECT_EQ(captain.m_skills[0], 132);
    EXPECT_EQ(captain.m_skills[1], 236);  // from 5 - 64 taken as an unsigned value
    EXPECT_EQ(captain.m_skills[2], 208);
    EXPECT_EQ(captain.m_birthTick, 9000000u - 2325120u);
    EXPECT_EQ(captain.m_reservedFor, kNone8);
    // No names are loaded: both lists are empty and every index is 0.
    EXPECT_EQ(captain.m_firstName, 0);
    EXPECT_EQ(captain.m_familyName, 0);

    CCaptain other;
    other.InitRandom(6, true);
    EXPECT_EQ(other.m_tavern, 0);
    EXPECT_NE(other.m_skills[0], captain.m_skills[0]);
    EXPECT_NE(other.m_birthTick, captain.m_birthTick);
    EXPECT_LE(other.m_skills[0] + other.m_skills[1] + other.m_skills[2], 600);
}

TEST_F(LabourTest, EightTavernsWithCaptainsGetNoneThatWeek) {
    for (int t = 0; t < 8; ++t) {
        g_Towns[t].AddTavernCaptain(0);
        ASSERT_NE(g_Towns[t].FindTavernCaptain(g_World.GetTraderCount()), kNone16);
    }
    const uint16_t index = Add(1000, EREIGNIS_KAPITAENUPDATE);
    g_EventQueue.Dispatch(1000);
    EXPECT_EQ(g_EventQueue.m_records[index].m_due, 1000u + 1792u);
    EXPECT_EQ(g_Towns[8].m_tavern.captainListHead, kNone16);
}

TEST_F(LabourTest, TheCaptainUpdateStepsPastTavernsThatHaveOne) {
    for (int t : {0, 3, 6})
        g_Towns[t].AddTavernCaptain(0);
    const uint16_t index = Add(1000, EREIGNIS_KAPITAENUPDATE);
    // Three taverns with a captain are enough while no ship needs one.
    g_EventQueue.Dispatch(1000);
    EXPECT_EQ(g_EventQueue.m_records[index].m_due, 1000u + 1024u);
    // Seven human ships without a captain need four.
    for (int i = 0; i < 7; ++i)
        Ship(ShipState::kIdle, false);
    g_EventQueue.Dispatch(2024);
    const EventRecord& record = g_EventQueue.m_records[index];
    EXPECT_EQ(record.m_due, 2024u + 512u);
    EXPECT_EQ(record.U32(12), 3u);  // the step 0 + 3
    EXPECT_EQ(record.U32(8), 9u);   // 0, 3 and 6 have a captain
    EXPECT_NE(g_Towns[9].m_tavern.captainListHead, kNone16);
}

TEST_F(LabourTest, SailorsOnOfferGrowByTheDayCounter) {
    struct Case {
        uint8_t counter;
        int32_t beggars;
        uint8_t before;
        uint8_t after;
    };
    const Case cases[] = {
        {0, 80, 0, 0},        // no days counted: no sailors
        {0, 80, 9, 0},        // and any offer falls to nothing
        {25, 80, 0, 1},       // counted as 20: one more toward 80
        {25, 150, 120, 100},  // the beggars count at most 100
        {10, 40, 30, 20},     // at or above the limit: the limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.counter) * 1000 + c.before);
        CTrader& trader = *g_World.GetTrader(m_trader);
        trader.m_dayCounter = c.counter;
        trader.m_townBytes[5] = c.before;
        g_Towns[5].m_citizens[3] = c.beggars;
        g_EventQueue.Clear();
        const uint16_t index = Add(300, EREIGNIS_NEUESEELEUTE);
        g_EventQueue.Dispatch(300);
        EXPECT_EQ(trader.m_townBytes[5], c.after);
        EXPECT_LE(trader.m_dayCounter, 20);
        EXPECT_EQ(g_EventQueue.m_records[index].m_due, 447u);  // tick 191 of the day
    }
}

TEST_F(LabourTest, ACaptainWhoQuitsAtSeaLeavesInPort) {
    const uint16_t ship = Ship(ShipState::kAtSeaToo);
    const uint16_t captain = g_Fleet.m_ships[ship].m_captain;
    const uint16_t index = Leaves(1000, ship, captain);
    EXPECT_TRUE(Runs(index));
    EXPECT_EQ(g_EventQueue.m_records[index].m_due, 1064u);
    EXPECT_EQ(g_Fleet.m_ships[ship].m_captain, captain);
    g_Fleet.m_ships[ship].m_state = ShipState::kIdle;
    EXPECT_FALSE(Runs(index));
    EXPECT_EQ(g_Fleet.m_ships[ship].m_captain, kNone16);
}

TEST_F(LabourTest, AQuittingCaptainIsFoundOnTheShipHeNowCommands) {
    const uint16_t first = Ship(ShipState::kIdle);
    const uint16_t second = Ship(ShipState::kLeaving);
    const uint16_t captain = g_Fleet.m_ships[second].m_captain;
    const uint16_t index = Leaves(1000, first, captain);
    EXPECT_TRUE(Runs(index));
    EXPECT_EQ(g_EventQueue.m_records[index].U32(8), second);
    EXPECT_NE(g_Fleet.m_ships[first].m_captain, kNone16);
    // A captain no ship has, or one outside the pool, ends the record.
    EXPECT_FALSE(Runs(Leaves(1100, first, g_Fleet.CreateCaptain(1))));
    EXPECT_FALSE(Runs(Leaves(1200, first, 60000)));
}

TEST_F(LabourTest, TheHarbourGuardsCaptainLeavesTheGuard) {
    const uint16_t ship = Ship(ShipState::kHarbourGuard);
    g_Towns[3].m_harbourGuardShip = ship;
    g_Towns[3].m_harbourGuardPay = 400;
    EXPECT_FALSE(Runs(Leaves(1000, ship, g_Fleet.m_ships[ship].m_captain)));
    EXPECT_EQ(g_Fleet.m_ships[ship].m_state, ShipState::kIdle);
    EXPECT_EQ(g_Fleet.m_ships[ship].m_captain, kNone16);
    EXPECT_EQ(g_Towns[3].m_harbourGuardShip, kNone16);
    EXPECT_EQ(g_Towns[3].m_harbourGuardPay, 0);
}

}  // namespace
