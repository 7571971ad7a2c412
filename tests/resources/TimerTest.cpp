// Timers on the game clock: their points from "Times", segment and fraction at a time, once
// or looping; and motions along way points.
#include "2DLib/Motion2D.h"
#include "2DLib/Timer2D.h"
#include "common/FrameClock.h"
#include "drawables/DrawFixture.h"
#include "files/IniCache.h"

#include <gtest/gtest.h>

namespace {

// Checks timers that turn a clock time into a segment number and a percentage, and motions that
// use such a timer to place a point between two way points. The tests build both from arrays and
// from ini sections written to a temporary folder, then query them at chosen times. Ini cache and
// frame clock are global, so each test starts and ends with an empty cache and the clock at 0. A
// timer started without a start time takes the clock's current value, so the clock has to be set
// before the start.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_IniCache.Clear();
        FrameClock::Set(0);
    }
    void TearDown() override {
        g_IniCache.Clear();
        FrameClock::Set(0);
    }
    TestFolder m_folder;
};

// A timer that refused its section yields an empty list, which is what the failing cases expect.
std::vector<float> PointsOf(const C2DTimer& timer) {
    std::vector<float> points;
    for (uint32_t i = 0; i < timer.GetPointCount(); ++i)
        points.push_back(timer.GetPoint(i));
    return points;
}

// Count is the number of segments, so a loaded timer has Count + 1 points, the first being 0. When
// Times runs out, the last step is repeated: 100 300 with Count = 4 goes on by 200 to 500 and 700.
// Without the key the step is 1, while a first value that is not above 0 gives a step of 1000.
TEST_F(TimerTest, PointsFromTimes) {
    struct Case {
        const char* keys;
        bool loads;
        std::vector<float> points;
    };
    const Case cases[] = {
        {"Count = 4\nTimes = 100 300", true, {0, 100, 300, 500, 700}},
        {"Count = 3", true, {0, 1, 2, 3}},
        {"Count = 0\nTimes = 5", true, {0}},
        {"Count = 3\nTimes = abc\t50", true, {0, 1000, 2000, 3000}},
        // Values that do not rise count as one more step, so the points always rise.
        {"Count = 4\nTimes = 100 50 400", true, {0, 100, 200, 400, 600}},
        {"Count = 2\nTimes = 100 100", true, {0, 100, 200}},
        {"Count = 2\nTimes = -5 10", true, {0, 1000, 2000}},
        {"Count = 4\nTimes =", false, {}},
        {"Times = 100", false, {}},
        {"Count = -3", false, {}},
        {"Count = 2147483648\nTimes = 1", false, {}},
        {"Count = 4294967295\nTimes = 1", false, {}},
        {"Count = 100000\nTimes = 1", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string file = WriteFile(m_folder, "timers.ini", std::string("[TIMER2]\n") + c.keys + "\n");
        // Every case rewrites the same path, so contents cached for the previous case have to go
        // before the next load.
        g_IniCache.Clear();
        C2DTimer timer;
        ASSERT_EQ(timer.LoadFromIni(file.c_str(), 2), c.loads);
        EXPECT_EQ(PointsOf(timer), c.points);
        EXPECT_EQ(timer.GetIniIndex(), c.loads ? 2 : -1);
        if (c.loads) {
            EXPECT_EQ(timer.GetTotal(), c.points.back());
        }
    }
}

// With points 0, 100, 200 and a start at 1000, looping time 1250 is 250 after the start, wraps to
// 50 and lies halfway through segment 1. A time exactly on an inner point belongs to the segment
// it opens, so 1100 gives segment 2 at 0 percent. Times before the start give segment 1 at 0 and
// leave the timer running.
TEST_F(TimerTest, SegmentAndPercentOnceAndLooping) {
    struct Case {
        bool loop;
        float time;
        uint32_t next;
        float percent;
        bool runningAfter;
    };
    const Case cases[] = {
        {false, 999, 1, 0, true},   {false, 1000, 1, 0, true},  {false, 1050, 1, 50, true},
        {false, 1150, 2, 50, true}, {false, 1200, 2, 0, false}, {true, 1250, 1, 50, true},
        {true, 1200, 1, 0, true},   {true, 1599, 2, 99, true},  {true, 1100, 2, 0, true},
        {true, 1025, 1, 25, true},
    };
    const float points[] = {0, 100, 200};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.time) + (c.loop ? " looping" : " once"));
        C2DTimer timer;
        // Unlike Count in the ini file, the number passed here counts the points, including the
        // leading 0.
        ASSERT_TRUE(timer.SetTimes(3, points));
        FrameClock::Set(1000);
        timer.SetRunning(true, c.loop);
        uint32_t next = 0;
        float percent = -1;
        timer.GetAt(c.time, &next, &percent);
        EXPECT_EQ(next, c.next);
        EXPECT_NEAR(percent, c.percent, 0.01);
        EXPECT_EQ(timer.IsRunning(), c.runningAfter);
    }
    // Stopped at its end, the timer stays there whatever the time.
    C2DTimer timer;
    timer.SetTimes(3, points);
    FrameClock::Set(1000);
    timer.SetRunning(true, false);
    uint32_t next = 0;
    float percent = 0;
    timer.GetAt(1300, &next, &percent);
    // Were the timer still running, 1050 would be halfway through segment 1; the query at 1300 has
    // already stopped it.
    timer.GetAt(1050, &next, &percent);
    EXPECT_EQ(next, 2u);
    EXPECT_EQ(percent, 0);
}

TEST_F(TimerTest, SearchStartsAtTheLastSegmentAndWrapsBack) {
    const float points[] = {0, 10, 20, 30, 40};
    C2DTimer timer;
    timer.SetTimes(5, points);
    // A start time alone moves the start and leaves a stopped timer stopped.
    timer.SetRunning(true, true, 500.0f);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetStartTime(), 500.0f);
    // Without a start time the clock's 0 replaces the 500 set above; otherwise 35 would lie before
    // the start and give segment 1.
    timer.SetRunning(true, true);
    uint32_t next = 0;
    float percent = 0;
    // Forwards into the last segment, then back into the first: the search wraps.
    for (const auto& [time, expected] : {std::pair{35.0f, 4u}, {45.0f, 1u}, {79.0f, 4u}, {81.0f, 1u}}) {
        timer.GetAt(time, &next, &percent);
        EXPECT_EQ(next, expected) << time;
    }
}

TEST_F(TimerTest, AddTimeTakesOnlyLaterPointsAndStopsARunningTimer) {
    C2DTimer timer;
    // Empties the point list, so that 0 can be accepted as its first point.
    timer.Clear();
    EXPECT_TRUE(timer.AddTime(0));
    EXPECT_TRUE(timer.AddTime(10));
    // An equal time is refused like an earlier one, and a refusal leaves the points as they were.
    EXPECT_FALSE(timer.AddTime(10));
    EXPECT_FALSE(timer.AddTime(5));
    EXPECT_EQ(PointsOf(timer), (std::vector<float>{0, 10}));
    timer.SetRunning(true, true);
    ASSERT_TRUE(timer.IsRunning());
    EXPECT_TRUE(timer.AddTime(20));
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetTotal(), 20);
    EXPECT_FALSE(timer.SetTimes(0, nullptr));
    EXPECT_FALSE(timer.SetIniIndex(-1));
}

// The timer's segment picks the two way points and its percentage blends them: 1250 is halfway
// from 1000 to 1500, so y is -25 and z is 4.
TEST_F(TimerTest, MotionPositionsBetweenWayPoints) {
    const Point3 points[] = {{0, 0, 0}, {100, 0, 0}, {100, -50, 8}};
    const float times[] = {0, 1000, 1500};
    C2DMotion motion;
    ASSERT_TRUE(motion.SetWayPoints(3, points, times));
    const struct {
        float time;
        Point3 at;
    } cases[] = {{250, {25, 0, 0}}, {999, {99, 0, 0}}, {1250, {100, -25, 4}}, {1000, {100, 0, 0}}};
    for (const auto& c : cases) {
        Point3 at{};
        ASSERT_TRUE(motion.GetPositionAt(c.time, &at)) << c.time;
        EXPECT_EQ(at, c.at) << c.time;
    }
    EXPECT_TRUE(motion.IsAutoStart()) << "the first query started the timer";
    // Past the end of a timer that does not loop: the start of the last segment.
    Point3 at{};
    // The timer stops at segment 2 with 0 percent, which is the position of way point 1, not of
    // the last one.
    ASSERT_TRUE(motion.GetPositionAt(1600, &at));
    EXPECT_EQ(at, (Point3{100, 0, 0}));

    // Update reports a move only when x or y changed.
    C2DMotion still;
    FrameClock::Set(0);
    EXPECT_TRUE(still.Update()) << "the first position is new";
    FrameClock::Set(500);
    EXPECT_FALSE(still.Update()) << "(0, 0, 0) to (0, 0, 0)";
}

TEST_F(TimerTest, MotionFromItsSectionWithItsTimerElsewhere) {
    const std::string timers = WriteFile(m_folder, "timers.ini", "[TIMER7]\nCount = 1\nTimes = 1000\n");
    // Section 1 has two numbers too many for whole triples and a second word after the quoted
    // timer file. Section 2 has more triples than its Count. Section 3 names no timer file, so its
    // timer is looked up beside it.
    const std::string motions = WriteFile(
        m_folder, "motions.ini",
        "[MOTION2D1]\nCount = 2\nWayPoints = 0 0 0 100 0 0 7 7\nTimer = 7\nTimerFile = \"" + timers +
            "\" other.ini\nAutoStart = 1\nLoop = 1\n"
            "[MOTION2D2]\nCount = 1\nWayPoints = 5 6 7 100 0 0\nTimer = 7\nTimerFile = " +
            timers +
            "\n"
            "[MOTION2D3]\nCount = 2\nWayPoints = 10 20 30 40 50 60\nTimer = 9\n"
            "[MOTION2D4]\nCount = 2\nWayPoints = 0 0 0\n"
            "[MOTION2D5]\nCount = 2\nTimer = 7\nTimerFile = \"\"\n"
            "[MOTION2D6]\nCount = 2147483648\nTimer = 7\n");
    FrameClock::Set(0);
    C2DMotion motion;
    ASSERT_TRUE(motion.LoadFromIni(motions.c_str(), 1));
    EXPECT_EQ(motion.GetWayPointCount(), 2) << "whole triples, at most Count";
    EXPECT_TRUE(motion.GetTimer()->IsRunning()) << "auto start";
    Point3 at{};
    // The loop lasts 1000, so 1250 wraps to 250, a quarter of the way to x = 100.
    ASSERT_TRUE(motion.GetPositionAt(1250, &at));
    EXPECT_EQ(at, (Point3{25, 0, 0})) << "looping";

    C2DMotion single;
    ASSERT_TRUE(single.LoadFromIni(motions.c_str(), 2));
    EXPECT_EQ(single.GetWayPointCount(), 1);
    ASSERT_TRUE(single.GetPositionAt(300, &at));
    EXPECT_EQ(at, (Point3{5, 6, 7}));

    // TIMER9 does not exist in the motion's own file: loaded, and at the first way point.
    C2DMotion untimed;
    ASSERT_TRUE(untimed.LoadFromIni(motions.c_str(), 3));
    EXPECT_EQ(untimed.GetTimer()->GetPointCount(), 0u);
    ASSERT_TRUE(untimed.GetPositionAt(700, &at));
    EXPECT_EQ(at, (Point3{10, 20, 30}));

    // Section 4 has one triple for a Count of 2, section 5 no way points, section 6 a Count above
    // the signed 32-bit range, and section 8 does not exist.
    for (int32_t index : {4, 5, 6, 8}) {
        C2DMotion bad;
        EXPECT_FALSE(bad.LoadFromIni(motions.c_str(), index)) << index;
        // A motion that failed to load gives no position, whereas one that merely lacks its timer
        // still answers with its first way point.
        EXPECT_FALSE(bad.GetPositionAt(0, &at)) << index;
    }
}

}  // namespace
