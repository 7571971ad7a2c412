// The dispatcher: order, outcomes, the inline handling of the standing types and the bound on
// a record that never moves on.
#include <algorithm>
#include <cstring>

#include "EventFixture.h"
#include "world/Town.h"

namespace {

// What the test handlers saw, in order.
std::vector<uint16_t> g_ran;
uint32_t g_result = 0;

uint32_t Record(CEventQueue& /*queue*/, uint16_t index, uint32_t /*now*/) {
    g_ran.push_back(index);
    return g_result;
}
// Moves its record a day on and reports the result set by the test.
uint32_t MoveOn(CEventQueue& queue, uint16_t index, uint32_t /*now*/) {
    g_ran.push_back(index);
    queue.GetRecord(index)->m_due += 256;
    return g_result;
}
// Keeps its record at the tick it ran at.
uint32_t Stay(CEventQueue& /*queue*/, uint16_t index, uint32_t /*now*/) {
    g_ran.push_back(index);
    return 1;
}
// Schedules 130 records of type 12 (the pool grows past 128), then moves its own record on by
// way of its index.
uint32_t ScheduleMany(CEventQueue& queue, uint16_t index, uint32_t now) {
    for (int i = 0; i < 130; ++i) {
        EventRecord* r = queue.Schedule(now + 1000);
        if (!r)
            return 0;
        r->m_type = EREIGNIS_GEBURTSTAG;
    }
    queue.GetRecord(index)->m_due = now + 10;
    return 1;
}

class DispatchTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        g_ran.clear();
        g_result = 0;
    }
    static void Install(uint16_t type, EventHandler handler, EventOutcome outcome) {
        g_EventTable.types[type].handler = handler;
        g_EventTable.types[type].outcome = outcome;
    }
};

TEST_F(DispatchTest, RunsOverdueRecordsInOrderAndStopsAtTheFirstNotDue) {
    Install(0, Record, EventOutcome::Free);
    const uint16_t b = Add(12, 0);
    const uint16_t a = Add(10, 0);
    const uint16_t c = Add(12, 0);
    const uint16_t later = Add(40, 0);
    const uint16_t first = Add(5, 0);  // earlier than all: the new head
    EXPECT_EQ(g_EventQueue.m_head, first);
    EXPECT_EQ(g_EventQueue.m_records[later].m_next, kNone16);  // later than all: the tail

    // The clock went from 4 straight to 20: every record due up to 20 runs in list order.
    g_EventQueue.Dispatch(4);
    EXPECT_TRUE(g_ran.empty());
    g_EventQueue.Dispatch(20);
    EXPECT_EQ(g_ran, (std::vector<uint16_t>{first, a, b, c}));
    EXPECT_EQ(DueList(), (std::vector<uint16_t>{later}));
    EXPECT_EQ(g_EventQueue.m_freeHead, c);  // freed records go on the front of the free list
    EXPECT_EQ(g_EventQueue.m_records[c].m_type, kEventTypeFree);
}

struct OutcomeCase {
    EventOutcome outcome;
    uint32_t result;
    bool hotSeat;
    bool kept;
};

TEST_F(DispatchTest, OutcomeRules) {
    const OutcomeCase cases[] = {
        {EventOutcome::Result, 1, false, true},  {EventOutcome::Result, 0, false, false},
        {EventOutcome::Keep, 0, false, true},    {EventOutcome::Free, 1, false, false},
        {EventOutcome::HotSeat, 1, true, true},  {EventOutcome::HotSeat, 1, false, false},
        {EventOutcome::HotSeat, 0, true, false},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "outcome " << static_cast<int>(c.outcome) << " result " << c.result
                                        << " hot seat " << c.hotSeat);
        g_EventQueue.Clear();
        m_session.m_flags = c.hotSeat ? kSessionHotSeat : 0;
        Install(EREIGNIS_HOTSEATSPIELER, MoveOn, c.outcome);
        g_result = c.result;
        const uint16_t index = Add(100, EREIGNIS_HOTSEATSPIELER);
        Add(400, EREIGNIS_GEBURTSTAG);
        g_EventQueue.Dispatch(100);
        if (c.kept) {
            // Sorted in again under its new due tick, behind nothing due earlier.
            EXPECT_EQ(DueList().front(), index);
            EXPECT_EQ(g_EventQueue.m_records[index].m_due, 356u);
            EXPECT_EQ(g_EventQueue.m_records[index].m_type, EREIGNIS_HOTSEATSPIELER);
        } else {
            EXPECT_EQ(DueList().size(), 1u);
            EXPECT_EQ(g_EventQueue.m_records[index].m_type, kEventTypeFree);
            EXPECT_EQ(g_EventQueue.m_freeHead, index);
        }
    }
}

// The game's own hot-seat turn is a special outcome, not a plain result.
TEST_F(DispatchTest, TheHotSeatTurnTypeHasTheSpecialOutcome) {
    EXPECT_EQ(g_EventTable.types[EREIGNIS_HOTSEATSPIELER].outcome, EventOutcome::HotSeat);
}

TEST_F(DispatchTest, TypesWithoutHandlingAreFreed) {
    for (uint16_t type :
         {uint16_t{11}, uint16_t{12}, uint16_t{40}, uint16_t{41}, uint16_t{46}, uint16_t{999}})
        Add(7, type);
    g_EventQueue.Dispatch(7);
    EXPECT_TRUE(DueList().empty());
    for (const EventRecord& r : g_EventQueue.m_records)
        EXPECT_EQ(r.m_type, kEventTypeFree);
}

// A handler that schedules moves the pool; the dispatcher finds its record again by index.
TEST_F(DispatchTest, AHandlerThatGrowsThePoolKeepsItsRecord) {
    Install(EREIGNIS_PFEFFER, ScheduleMany, EventOutcome::Result);
    const uint16_t index = Add(50, EREIGNIS_PFEFFER);
    g_EventQueue.Dispatch(50);
    EXPECT_EQ(g_EventQueue.GetCapacity(), 256);
    EXPECT_EQ(g_EventQueue.m_head, index);
    EXPECT_EQ(g_EventQueue.m_records[index].m_due, 60u);
    EXPECT_EQ(DueList().size(), 131u);
}

TEST_F(DispatchTest, ARecordKeptAtTheTickStopsAtTheBound) {
    Install(EREIGNIS_PFEFFER, Stay, EventOutcome::Result);
    Install(EREIGNIS_CONTROL, Record, EventOutcome::Free);
    const uint16_t stuck = Add(500, EREIGNIS_PFEFFER);
    const uint16_t other = Add(500, EREIGNIS_CONTROL);
    g_EventQueue.Dispatch(500);
    EXPECT_EQ(std::count(g_ran.begin(), g_ran.end(), stuck), static_cast<long>(CEventQueue::kMaxRunsPerPass));
    EXPECT_EQ(std::count(g_ran.begin(), g_ran.end(), other), 1);  // the record behind it still ran
    EXPECT_EQ(g_EventQueue.m_records[stuck].m_due, 501u);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("type 0"), std::string::npos);
    g_ran.clear();
    g_EventQueue.Dispatch(501);  // a new pass: it runs again
    EXPECT_EQ(g_ran.size(), static_cast<size_t>(CEventQueue::kMaxRunsPerPass));
}

// --- the inline handling ---

std::vector<uint8_t> g_elections;

TEST_F(DispatchTest, TheMayorElectionRunsAtTick250OfItsDay) {
    g_EventTable.parts.holdMayorElection = [](uint8_t town) { g_elections.push_back(town); };
    struct Case {
        uint16_t today;
        uint32_t dueYear;  // of the election day 100
        bool held;
    };
    const Case cases[] = {{93, 1300, false}, {100, 1301, true}, {101, 1301, false}, {0, 1300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today);
        g_EventQueue.Clear();
        g_elections.clear();
        g_World.SetDate(c.today, 1300);
        const uint16_t index = Add(g_World.GetTick(), EREIGNIS_BM_WAHL);
        g_EventQueue.GetRecord(index)->SetU16(8, 100);
        g_EventQueue.GetRecord(index)->SetU8(14, 6);
        g_EventQueue.Dispatch(g_World.GetTick());
        EXPECT_EQ(g_EventQueue.m_records[index].m_due, (365 * c.dueYear + 100) * 256 + 250);
        EXPECT_EQ(g_EventQueue.m_records[index].m_type, EREIGNIS_BM_WAHL);
        EXPECT_EQ(g_elections, c.held ? std::vector<uint8_t>{6} : std::vector<uint8_t>{});
    }
}

TEST_F(DispatchTest, TheIceEndClearsOnlyATownsIceFlag) {
    g_Towns[3].m_stateFlags = TSF_ICE | TSF_WINTER;
    g_Towns[19].m_stateFlags = TSF_ICE;
    for (uint32_t town : {3u, 20u, 0xFFFFFFFFu}) {
        const uint16_t index = Add(9, EREIGNIS_EISFELDENDE);
        g_EventQueue.GetRecord(index)->SetU32(8, town);
    }
    g_EventQueue.Dispatch(9);
    EXPECT_TRUE(DueList().empty());
    EXPECT_EQ(g_Towns[3].m_stateFlags, static_cast<uint32_t>(TSF_WINTER));
    EXPECT_EQ(g_Towns[19].m_stateFlags, static_cast<uint32_t>(TSF_ICE));
}

struct WeatherRuns {
    int winter = 0, storm = 0, iceberg = 0, ice = 0;
};
WeatherRuns g_weather;

TEST_F(DispatchTest, WeatherAtSeaRunsOnlyOnTheDrawingMachine) {
    g_EventTable.parts.winter = [](CEventQueue&) { ++g_weather.winter; };
    g_EventTable.parts.storm = [](CEventQueue&) { ++g_weather.storm; };
    g_EventTable.parts.iceberg = [](CEventQueue&) { ++g_weather.iceberg; };
    g_EventTable.parts.ice = [](CEventQueue&) { ++g_weather.ice; };
    g_World.m_traderCount = 21;  // only the count is read
    struct Case {
        int32_t role;
        uint16_t traders;
        uint16_t day;
        uint32_t step;  // ticks the record moves on
        WeatherRuns runs;
    };
    const Case cases[] = {
        {0, 21, 10, 256, {1, 0, 1, 1}},  {0, 21, 119, 256, {1, 1, 0, 0}},  {0, 21, 120, 768, {0, 1, 0, 0}},
        {0, 21, 300, 768, {0, 1, 0, 0}}, {0, 21, 301, 256, {1, 1, 0, 0}},  {0, 21, 308, 256, {1, 0, 1, 1}},
        {1, 21, 10, 256, {1, 0, 0, 0}},  {-1, 21, 200, 768, {0, 0, 0, 0}}, {0, 20, 10, 256, {1, 0, 0, 0}},
        {0, 20, 200, 768, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "role " << c.role << " traders " << c.traders << " day " << c.day);
        g_EventQueue.Clear();
        g_weather = {};
        m_session.m_role = c.role;
        g_World.SetDate(c.day, 1300);
        g_World.m_traderCount = c.traders;
        const uint32_t now = g_World.GetTick() + 20;
        const uint16_t index = Add(now, EREIGNIS_WETTERKONTROLLE);
        g_EventQueue.Dispatch(now);
        EXPECT_EQ(g_EventQueue.m_records[index].m_due, now + c.step);
        EXPECT_EQ(g_weather.winter, c.runs.winter);
        EXPECT_EQ(g_weather.storm, c.runs.storm);
        EXPECT_EQ(g_weather.iceberg, c.runs.iceberg);
        EXPECT_EQ(g_weather.ice, c.runs.ice);
    }
    g_World.m_traderCount = 0;
}

// The standing types move on by their own period; their records stay.
TEST_F(DispatchTest, StandingRecordsMoveOnAndStay) {
    struct Case {
        uint16_t type;
        uint32_t step;
    };
    const Case cases[] = {
        {EREIGNIS_CONTROL, 2560}, {EREIGNIS_WERFTQUALITAET, 1792}, {EREIGNIS_KAPITAENUPDATE, 512}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g_EventQueue.Clear();
        const uint16_t index = Add(1000, c.type);
        g_EventQueue.Dispatch(1000);
        EXPECT_EQ(g_EventQueue.m_records[index].m_due, 1000 + c.step);
        EXPECT_EQ(DueList(), std::vector<uint16_t>{index});
    }
}

// --- removal by type ---

TEST_F(DispatchTest, RemoveByType) {
    const uint16_t a = Add(10, EREIGNIS_HOTSEATSPIELER);
    const uint16_t b = Add(20, EREIGNIS_HOTSEATSPIELER);
    const uint16_t c = Add(30, EREIGNIS_CONTROL);
    const uint16_t mission = Add(40, EREIGNIS_MISSION);
    ASSERT_TRUE(g_EventQueue.AllocateRegisters(mission, 3));
    ASSERT_NE(g_EventQueue.GetRegisters(mission), nullptr);

    g_EventQueue.RemoveByType(EREIGNIS_PFEFFER);  // none of the type: nothing changes
    EXPECT_EQ(DueList(), (std::vector<uint16_t>{a, b, c, mission}));

    g_EventQueue.RemoveByType(EREIGNIS_HOTSEATSPIELER);  // at the head
    EXPECT_EQ(g_EventQueue.m_head, c);
    EXPECT_EQ(DueList(), (std::vector<uint16_t>{c, mission}));

    g_EventQueue.RemoveByType(EREIGNIS_MISSION);
    EXPECT_EQ(DueList(), std::vector<uint16_t>{c});
    EXPECT_EQ(g_EventQueue.GetRegisters(mission), nullptr);
    EXPECT_TRUE(g_EventQueue.m_registerBlocks.empty());
}

}  // namespace
