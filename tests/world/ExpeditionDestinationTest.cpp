// The expedition destinations: set-up from seed bytes, the price curve, one ship's sale, the
// arrival rule, the daily recovery and the chart geometry of the voyages.
#include <string>

#include "WorldFixture.h"
#include "common/BoundedText.h"
#include "common/Goods.h"
#include "world/ExpeditionDestination.h"

namespace {

using ExpeditionDestination = WorldTest;

CExpeditionDestination Place(uint8_t id, uint8_t type) {
    CExpeditionDestination d;
    d.Init(id, type, 0, 1);
    return d;
}

// Seed byte 62 wraps to id 21, the first tribe: type 2 whatever the type byte says, nothing
// offered, iron goods and wine wanted.
TEST_F(ExpeditionDestination, ATribeFromTheSeed) {
    CExpeditionDestination d;
    d.Init(62, 0, 0, 1);
    EXPECT_EQ(d.m_id, 21);
    EXPECT_EQ(d.m_type, 2);
    EXPECT_EQ(d.m_offered[0], 255);
    EXPECT_EQ(d.m_offered[1], 255);
    EXPECT_EQ(d.m_wanted[0], GOOD_IRON_GOODS);
    EXPECT_EQ(d.m_wanted[1], GOOD_WINE);
    EXPECT_STREQ(CExpeditionDestination::GetName(21), "");
    EXPECT_STREQ(CExpeditionDestination::GetName(20), "Algiers");
}

// The price factor over a stock interval of a type-0 place (capacity 200,000: 2.0 below
// 50,000, falling to 1.0 at 150,000, 1.0 up to the capacity, 0.8 above it).
TEST_F(ExpeditionDestination, PriceIntegralAcrossTheSegments) {
    const CExpeditionDestination d = Place(1, 0);
    struct Case {
        int32_t from, to;
        float integral;
    };
    const Case cases[] = {
        {0, 50000, 100000.0f},      {40000, 60000, 39500.0f},   {50000, 150000, 150000.0f},
        {140000, 160000, 20500.0f}, {190000, 210000, 18000.0f}, {200000, 210000, 8000.0f},
        {70000, 70000, 0.0f},       {0, 200000, 300000.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.from) + ".." + std::to_string(k.to));
        EXPECT_NEAR(d.GetPriceIntegral(k.from, k.to), k.integral, 0.5f);
    }
}

// A ship sells a wanted good: all of it while it fits, else the room, keeping the rest in
// whole barrels or loads; the revenue follows the curve times the base price.
TEST_F(ExpeditionDestination, OneShipsSale) {
    struct Case {
        int good;
        int32_t holding, cargo;
        int32_t sold, left;
        int32_t revenue;
    };
    const float beer = g_GoodBasePrice[GOOD_BEER], grain = g_GoodBasePrice[GOOD_GRAIN];
    const Case cases[] = {
        // Holding nothing: the first 50,000 units pay 2.0 x the base price.
        {GOOD_BEER, 0, 50000, 50000, 0, static_cast<int32_t>(100000.0f * beer)},
        // 10,000 units of room: 12,500 leave 2,500, kept as 12 barrels (2,400) or one load.
        {GOOD_BEER, 190000, 12500, 10000, 2400, static_cast<int32_t>(10000.0f * beer)},
        {GOOD_GRAIN, 190000, 12500, 10000, 2000, static_cast<int32_t>(10000.0f * grain)},
        // A holding above the capacity buys nothing and leaves the cargo whole.
        {GOOD_BEER, 250000, 1000, 0, 1000, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(g_GoodNames[k.good]) + " holding " + std::to_string(k.holding));
        CExpeditionDestination d = Place(1, 0);
        d.m_wanted[0] = static_cast<uint8_t>(k.good);
        d.m_holding[0] = k.holding;
        int32_t cargo = k.cargo, sold = -1;
        EXPECT_EQ(d.SellGood(0, cargo, &sold), k.revenue);
        EXPECT_EQ(sold, k.sold);
        EXPECT_EQ(cargo, k.left);
        EXPECT_EQ(d.m_holding[0], k.holding + k.sold);
    }
}

// Before its discovery a convoy within 5 chart units has reached the place; afterwards only its
// exact point counts.
TEST_F(ExpeditionDestination, ArrivalBeforeAndAfterDiscovery) {
    g_World.m_tick = 5000;
    CExpeditionDestination d = Place(0, 1);  // (250, 22)
    EXPECT_TRUE(d.IsAtPosition(254, 22));
    EXPECT_TRUE(d.IsAtPosition(247, 19));
    EXPECT_FALSE(d.IsAtPosition(255, 22));
    EXPECT_FALSE(d.IsAtPosition(246, 19));
    d.m_discoveryTick = 4000;
    EXPECT_FALSE(d.IsAtPosition(254, 22));
    EXPECT_TRUE(d.IsAtPosition(250, 22));
    d.m_discoveryTick = 6000;  // a discovery dated after now still counts as before
    EXPECT_TRUE(d.IsAtPosition(254, 22));
}

// Every day the offered stock grows by the refill up to the capacity and the wanted holding
// shrinks by it down to 0.
TEST_F(ExpeditionDestination, DailyRecovery) {
    CExpeditionDestination d = Place(3, 0);  // refill 2,000, capacity 200,000
    d.m_stock[0] = 199000;
    d.m_stock[1] = 1000;
    d.m_holding[0] = 1500;
    d.m_holding[1] = 90000;
    d.RefillDaily();
    EXPECT_EQ(d.m_stock[0], 200000);
    EXPECT_EQ(d.m_stock[1], 3000);
    EXPECT_EQ(d.m_holding[0], 0);
    EXPECT_EQ(d.m_holding[1], 88000);
}

// The sailing distances: from the exit through the waypoints, and between two far points.
TEST_F(ExpeditionDestination, ChartDistances) {
    EXPECT_EQ(ExpeditionZone(100, 30), 0);
    EXPECT_EQ(ExpeditionZone(250, 22), 1);
    EXPECT_EQ(ExpeditionZone(300, 100), 2);
    EXPECT_EQ(ExpeditionZone(394, 74), 3);

    EXPECT_EQ(ComputeExpeditionDistance(226, 13), 691u);                  // at W0
    EXPECT_EQ(ComputeExpeditionDistance(325, 64), 691u + 1678u + 3165u);  // at W2, from W1
    EXPECT_EQ(ComputeExpeditionDistance(394, 74), 7555u);                 // past W2
    EXPECT_EQ(ComputeExpeditionDistance(100, 30), 8065u);                 // west of W0: the leg counts twice

    // Two zone-3 points: three times 29 x their distance (812).
    EXPECT_EQ(ComputeExpeditionLegDistance(394, 74, 371, 90), 3u * 812u);
    // Zone 0 to 1: past W0, the first leg doubled; either order.
    EXPECT_EQ(ComputeExpeditionLegDistance(100, 30, 250, 22), 8117u);
    EXPECT_EQ(ComputeExpeditionLegDistance(250, 22, 100, 30), 8117u);
    // Zone 0 to 3: the walk starts at zone 1, past W1 and W2.
    EXPECT_EQ(ComputeExpeditionLegDistance(100, 30, 394, 74), 12302u);
}

// The report text stops at the last whole line that fits its bound and takes nothing more.
TEST_F(ExpeditionDestination, BoundedReportText) {
    CBoundedText text(3999);
    const std::string line(99, 'x');
    int lines = 0;
    while (!text.IsFull()) {
        text.Append(line);
        text.Append("\n");
        ++lines;
    }
    EXPECT_EQ(lines, 40);
    EXPECT_EQ(text.Text().size(), 3900u);
    EXPECT_EQ(text.Text().back(), '\n');
    text.Append("y");
    EXPECT_EQ(text.Text().size(), 3900u);

    CBoundedText report(3999);
    report.Append(std::string(3950, 'a'));
    report.Append("\n");
    report.AppendLines(text);
    EXPECT_EQ(report.Text(), std::string(3950, 'a') + "\n");
}

}  // namespace
