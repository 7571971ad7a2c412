#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "common/GameTime.h"
#include "world/WorldDate.h"

namespace {
struct SplitCase {
    uint32_t tick;
    int day, month, year;
};
}  // namespace

TEST(SplitDate, BoundariesOfMonthsAndYears) {
    const SplitCase cases[] = {
        {0, 1, 1, 0},
        {255, 1, 1, 0},
        {30 * 256 + 255, 31, 1, 0},  // last tick of January
        {31 * 256, 1, 2, 0},         // 1 February
        {58 * 256, 28, 2, 0},        // no leap years
        {59 * 256, 1, 3, 0},
        {334 * 256, 1, 12, 0},
        {kTicksPerYear - 1, 31, 12, 0},  // last tick of year 0
        {kTicksPerYear, 1, 1, 1},
        {1402 * kTicksPerYear + 63 * 256 + 17, 5, 3, 1402},
    };
    for (const SplitCase& c : cases) {
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        SplitDate(c.tick, day, month, year);
        EXPECT_EQ(day, c.day) << "tick " << c.tick;
        EXPECT_EQ(month, c.month) << "tick " << c.tick;
        EXPECT_EQ(year, c.year) << "tick " << c.tick;
    }
}

using WorldDateTest = WorldTest;

TEST_F(WorldDateTest, SetDateCapsYearAndWrapsDay) {
    g_World.SetDate(364, 0);
    EXPECT_EQ(g_World.m_tick, 364u * 256);
    EXPECT_EQ(g_World.m_day, 31);
    EXPECT_EQ(g_World.m_month, 11);
    g_World.SetDate(365 + 31, 5);  // taken mod 365: 1 February
    EXPECT_EQ(g_World.m_year, 5);
    EXPECT_EQ(g_World.m_dayOfYear, 31);
    EXPECT_EQ(g_World.m_month, 1);
    EXPECT_EQ(g_World.m_day, 1);
    g_World.SetDate(0, 3000);
    EXPECT_EQ(g_World.m_year, 2200);
    EXPECT_EQ(g_World.m_tick, 2200u * kTicksPerYear);
}

TEST_F(WorldDateTest, UpdateDateWalksTheMonthBothWays) {
    g_World.SetDate(340, 1);
    EXPECT_EQ(g_World.m_month, 11);
    // Moving the clock back into January walks the month field down.
    g_World.m_tick = 1 * kTicksPerYear + 10 * 256;
    g_World.UpdateDate();
    EXPECT_EQ(g_World.m_month, 0);
    EXPECT_EQ(g_World.m_day, 11);
    // A damaged month field does not take the walk outside the table.
    g_World.m_month = 200;
    g_World.m_tick = 120 * 256;
    g_World.UpdateDate();
    EXPECT_EQ(g_World.m_month, 4);
    EXPECT_EQ(g_World.m_day, 1);
}

TEST_F(WorldDateTest, ResetRecomputesTheDate) {
    g_World.Reset(kTicksPerYear + 59 * 256);
    EXPECT_EQ(g_World.m_startTick, kTicksPerYear + 59 * 256);
    EXPECT_EQ(g_World.m_year, 1);
    EXPECT_EQ(g_World.m_month, 2);
    EXPECT_EQ(g_World.m_day, 1);
}

// Steps the world through a whole year tick by tick and checks the date at every day start
// against the stateless split, and at the year's end.
TEST_F(WorldDateTest, AFullYearOfTicks) {
    g_World.Reset(0);
    for (uint32_t day = 1; day <= kDaysPerYear; ++day) {
        g_World.Tick(day * kTicksPerDay - 1, 0);
        if (day == kDaysPerYear) {
            // The last tick of year 0 still lies on 31 December.
            EXPECT_EQ(g_World.m_tick, kTicksPerYear - 1);
            EXPECT_EQ(g_World.m_dayOfYear, 364);
            EXPECT_EQ(g_World.m_month, 11);
            EXPECT_EQ(g_World.m_day, 31);
            EXPECT_EQ(g_World.m_year, 0);
        }
        g_World.Tick(day * kTicksPerDay, 0);
        uint8_t d, m;
        uint16_t y;
        SplitDate(g_World.m_tick, d, m, y);
        ASSERT_EQ(g_World.m_day, d) << "day " << day;
        ASSERT_EQ(g_World.m_month + 1, m) << "day " << day;
        ASSERT_EQ(g_World.m_year, y) << "day " << day;
    }
    EXPECT_EQ(g_World.m_tick, kTicksPerYear);
    EXPECT_EQ(g_World.m_year, 1);
    EXPECT_EQ(g_World.m_dayOfYear, 0);
    EXPECT_EQ(g_World.m_month, 0);
    EXPECT_EQ(g_World.m_day, 1);
}
