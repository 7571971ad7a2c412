// The sea chart's weather: the fleet's slots followed frame by frame, the storm lifted above
// its point, and the frames stepping back and forth without a picture to draw.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/FrameClock.h"
#include "common/Random.h"
#include "fleet/Fleet.h"
#include "gamescreen/NavMap.h"
#include "session/SimulationState.h"

namespace {

class ChartWeatherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSimulation();
        g_UiRandom.Seed(11);
        m_chart.SetSize(600, 400, 1);
    }
    void TearDown() override { ResetSimulation(); }

    CNavMap m_chart;
};

TEST_F(ChartWeatherTest, SlotsFollowTheFleetFrameByFrame) {
    ASSERT_TRUE(g_Fleet.AddWeatherObject(0, 100, 1000, 800));  // a storm
    ASSERT_TRUE(g_Fleet.AddWeatherObject(2, 100, 500, 300));   // an iceberg
    m_chart.SyncWeatherSlots();
    const ChartWeatherSlot& storm = m_chart.GetWeatherSlot(0);
    EXPECT_EQ(storm.kind, 0);
    EXPECT_EQ(storm.frameCount, 48);
    EXPECT_EQ(storm.x, 1000);
    EXPECT_EQ(storm.y, 770);
    const ChartWeatherSlot& iceberg = m_chart.GetWeatherSlot(1);
    EXPECT_EQ(iceberg.kind, 2);
    EXPECT_EQ(iceberg.frameCount, 15);
    EXPECT_EQ(iceberg.y, 300);
    EXPECT_EQ(m_chart.GetWeatherSlot(2).kind, 255);

    // Frames step while drawn, even with no picture to draw them from, and stay in range.
    for (int i = 0; i < 200; ++i) {
        FrameClock::Advance(100);
        m_chart.DrawIcebergs();
        m_chart.DrawStormsAndCalms();
        ASSERT_LT(m_chart.GetWeatherSlot(0).frame, 48);
        ASSERT_LT(m_chart.GetWeatherSlot(1).frame, 15);
    }

    // The storm's slot freed by the fleet: gone on the next frame, mid-animation.
    g_Fleet.m_weather[0].m_ship = kNone16;
    m_chart.SyncWeatherSlots();
    EXPECT_EQ(m_chart.GetWeatherSlot(0).kind, 255);
    EXPECT_EQ(m_chart.GetWeatherSlot(1).kind, 2);
}

}  // namespace

namespace {

TEST(ChartAmbientAreas, EachSetsWeightsAddUpToOneHundred) {
    const struct {
        const WeightedChartArea* areas;
        int count;
    } sets[] = {
        {kAnimAreasA, kAnimAreaCountA}, {kAnimAreasB, kAnimAreaCountB}, {kAnimAreasC, kAnimAreaCountC}};
    for (const auto& set : sets) {
        double sum = 0;
        for (int i = 0; i < set.count; ++i)
            sum += set.areas[i].weight;
        EXPECT_NEAR(sum, 100.0, 0.05);
    }
}

TEST(ChartAmbientAreas, PointsFallInsideTheirAreaTheInvertedOneIncluded) {
    // Every draw lands in some area of the set; in set C the last area is written right to
    // left and still gives points between its corners.
    g_UiRandom.Seed(5);
    int inLast = 0;
    for (int n = 0; n < 4000; ++n) {
        int32_t x = -1, y = -1;
        if (!CNavMap::PickAreaPoint(kAnimAreasC, kAnimAreaCountC, &x, &y))
            continue;
        bool inside = false;
        for (int i = 0; i < kAnimAreaCountC; ++i) {
            const ChartArea& a = kAnimAreasC[i].area;
            const bool here = x >= std::min(a.left, a.right) && x <= std::max(a.left, a.right) &&
                              y >= std::min(a.top, a.bottom) && y <= std::max(a.top, a.bottom);
            inside = inside || here;
            if (here && i == kAnimAreaCountC - 1 && x >= 1518 && x <= 1550)
                ++inLast;
        }
        EXPECT_TRUE(inside) << x << "," << y;
    }
    EXPECT_GT(inLast, 0);
}

}  // namespace
