// The sea chart's weather: the fleet's slots followed frame by frame, the storm lifted above
// its point, and the frames stepping back and forth without a picture to draw.
#include <gtest/gtest.h>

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
