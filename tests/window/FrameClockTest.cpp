#include <gtest/gtest.h>

#include "2DLib/FrameClockStep.h"
#include "platform/Time.h"

namespace {
class FrameClockTest : public ::testing::Test {
protected:
    void TearDown() override { kvplat::UseTestClock(false); }
    // Lets a frame take `work` ms, then steps the clock; returns what the step slept.
    static uint32_t Frame(uint32_t work) {
        kvplat::AdvanceTestClock(work);
        const uint32_t before = kvplat::TimeGetTime();
        StepFrameClock();
        return kvplat::TimeGetTime() - before;
    }
};
}  // namespace

// Frames are paced to 20 ms and always yield; the delta includes the sleep; the timer's wrap
// past 2^32 paces like any other time.
TEST_F(FrameClockTest, PacesFramesToTwentyMilliseconds) {
    struct Case {
        uint32_t start;
        uint32_t work;
        uint32_t slept;
        uint32_t delta;
    };
    const Case cases[] = {
        {1000, 5, 15, 20}, {1000, 35, 1, 36},        {1000, 0, 20, 20},        {1000, 19, 1, 20},
        {1000, 20, 1, 21}, {0xFFFFFFF6u, 5, 15, 20}, {0xFFFFFFFEu, 40, 1, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.work));
        kvplat::UseTestClock(true, c.start);
        StartFrameClock();
        EXPECT_EQ(g_FrameDelta, 10u);
        EXPECT_EQ(FrameClock::Now(), 0u);
        EXPECT_EQ(Frame(c.work), c.slept);
        EXPECT_EQ(g_FrameDelta, c.delta);
        EXPECT_EQ(g_FrameTime, c.start + c.delta);
        EXPECT_EQ(FrameClock::Now(), c.delta);
    }
}

// Time spent on screenshots goes to the paused time and never into the game clock.
TEST_F(FrameClockTest, PausedTimeStaysOutOfTheGameClock) {
    kvplat::UseTestClock(true, 5000);
    StartFrameClock();
    Frame(25);
    const uint32_t clock = FrameClock::Now();
    kvplat::AdvanceTestClock(300);
    g_PausedTime += 300;
    EXPECT_EQ(Frame(5), 15u);
    EXPECT_EQ(g_FrameDelta, 20u);
    EXPECT_EQ(FrameClock::Now(), clock + 20);
}
