// The standing events of a new game: their due ticks and payload bytes, and the mayor
// elections a week or more apart.
#include <array>
#include <cstdlib>

#include "EventFixture.h"
#include "world/Town.h"

namespace {

struct Expected {
    uint16_t type;
    uint32_t due;
    std::array<uint8_t, 16> payload;
};

struct ScheduleCase {
    uint32_t now;
    uint8_t seed;
    std::vector<Expected> records;  // in scheduling order
};

class StartScheduleTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        // Four league towns (0..3) among the twenty.
        for (int t = 0; t < kTownCount; ++t)
            g_Towns[t].m_stateFlags = t < 4 ? uint32_t{TSF_LEAGUE} : 0u;
        g_World.SetDate(0, 1300);
    }
};

// Year 1300 starts at tick 121,472,000. Seed 5 starts the elections on day 21 and spaces
// them by the seed; seed 169 starting at tick 300 of the day moves the third election off the
// first one's week and wraps the fourth into the next year.
const ScheduleCase kCases[] = {
    {121472000u,
     5,
     {
         {32, 121495040u, {}},
         {2, 121475584u, {0x15, 0, 0, 0, 0, 0, 0, 0x16, 0x01}},
         {2, 121480448u, {0x28, 0, 0, 0, 0, 0, 0x01, 0x0a, 0x02}},
         {2, 121485312u, {0x3b, 0, 0, 0, 0, 0, 0x02, 0x01, 0x03}},
         {2, 121490176u, {0x4e, 0, 0, 0, 0, 0, 0x03, 0x14, 0x03}},
         {0, 121472003u, {0, 0, 0, 0, 0, 0, 0, 0, 0x0e}},
         {3, 121472005u, {}},
         {6, 121472289u, {}},
         {25, 121472010u, {}},
         {8, 121472012u, {0x05, 0, 0, 0, 0x02}},
         {13, 121472020u, {}},
         {22, 121472128u, {0xf6, 0xed, 0x03, 0x3a, 0xcf, 0xb2}},
         {26, 121472511u, {}},
         {34, 121495040u, {0, 0, 0, 0, 0x06}},
         {42, 121541120u, {}},
         {43, 121495040u, {}},
         {44, 121495040u, {0x0c, 0, 0, 0, 0x45, 0x1f, 0, 0, 0x14, 0x05}},
     }},
    {121472300u,
     169,
     {
         {32, 121495296u, {}},
         {2, 121513472u, {0xa9, 0, 0, 0, 0, 0, 0, 0x13, 0x06}},
         {2, 121560320u, {0x60, 0x01, 0, 0, 0, 0, 0x01, 0x13, 0x0c}},
         {2, 121517312u, {0xb8, 0, 0, 0, 0, 0, 0x02, 0x04, 0x07}},
         {2, 121564160u, {0x02, 0, 0, 0, 0, 0, 0x03, 0x03, 0x01}},
         {0, 121472303u, {0, 0, 0, 0, 0, 0, 0, 0, 0x0e}},
         {3, 121472305u, {}},
         {6, 121472589u, {}},
         {25, 121472310u, {}},
         {8, 121472312u, {0x09, 0, 0, 0, 0x54}},
         {13, 121472320u, {}},
         {22, 121472428u, {0x53, 0x28, 0xad, 0x3c, 0x3f, 0xc4}},
         {26, 121472767u, {}},
         {34, 121495340u, {0, 0, 0, 0, 0x10}},
         {42, 121541420u, {}},
         {43, 121495340u, {}},
         {44, 121495340u, {0x0c, 0, 0, 0, 0x69, 0x1f, 0, 0, 0x14, 0x05}},
     }},
};

TEST_F(StartScheduleTest, DueTicksAndPayloads) {
    for (const ScheduleCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "seed " << int{c.seed});
        Add(5, EREIGNIS_PFEFFER);  // an old record: the queue is emptied first
        ASSERT_TRUE(g_EventQueue.ScheduleStartEvents(c.now, c.seed));
        ASSERT_EQ(DueList().size(), c.records.size());
        for (size_t i = 0; i < c.records.size(); ++i) {
            SCOPED_TRACE(i);
            const EventRecord& r = g_EventQueue.m_records[i];
            EXPECT_EQ(r.m_type, c.records[i].type);
            EXPECT_EQ(r.m_due, c.records[i].due);
            EXPECT_EQ(std::memcmp(r.m_payload, c.records[i].payload.data(), 16), 0);
        }
    }
}

TEST_F(StartScheduleTest, ElectionDays) {
    struct Case {
        uint8_t seed;
        uint16_t firstDay;
    };
    const Case cases[] = {{0, 21}, {19, 21}, {20, 20}, {255, 255}};
    for (int t = 0; t < kTownCount; ++t)
        g_Towns[t].m_stateFlags = TSF_LEAGUE;  // twenty elections crowd the year
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.seed});
        ASSERT_TRUE(g_EventQueue.ScheduleStartEvents(g_World.GetTick(), c.seed));
        std::vector<int> days;
        for (const EventRecord& r : g_EventQueue.m_records)
            if (r.m_type == EREIGNIS_BM_WAHL)
                days.push_back(r.U16(8));
        ASSERT_EQ(days.size(), 20u);
        EXPECT_EQ(days[0], c.firstDay);
        for (size_t i = 0; i < days.size(); ++i)
            for (size_t k = 0; k < i; ++k)
                EXPECT_GT(std::abs(days[i] - days[k]), 6) << days[i] << " and " << days[k];
    }
}

// Run alone, the standing events keep the queue's length from one day to the next.
TEST_F(StartScheduleTest, StandingEventsKeepTheQueueLength) {
    ASSERT_TRUE(g_EventQueue.ScheduleStartEvents(g_World.GetTick(), 77));
    const size_t length = DueList().size();
    // The league's meetings read the traders: the world holds the 21 it counts.
    for (int t = 0; t < 21; ++t)
        g_World.AddTrader(static_cast<uint8_t>(t % kTownCount), t < kTownCount ? 1 : 0, 0, 0);
    m_session.m_role = 0;
    for (uint32_t day = 0; day < 400; ++day) {
        for (uint32_t tick = 0; tick < 256; ++tick) {
            g_World.m_tick = (365 * 1300 + day) * 256 + tick;
            g_World.UpdateDate();
            g_EventQueue.Dispatch(g_World.m_tick);
        }
        ASSERT_EQ(DueList().size(), length) << "day " << day;
    }
    EXPECT_TRUE(m_messages.empty());
    g_World.m_traderCount = 0;
}

}  // namespace
