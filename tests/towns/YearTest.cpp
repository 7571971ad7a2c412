// Twenty towns live through a year of world ticks: their stocks, citizens and thresholds stay
// within the rules every day.
#include <gtest/gtest.h>

#include <cmath>

#include "TownTestUtil.h"
#include "common/GameTime.h"

using namespace towntest;

namespace {

constexpr uint32_t kInitialFlags[kTownCount] = {0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xC0, 0xA0,
                                                0,    0,    0x80, 0,    0x80, 0x80, 0xE0, 0xE0, 0xC0, 0};

struct ExtraSupply {
    uint8_t town, type;
    uint16_t rate;
};
constexpr ExtraSupply kSupplies[] = {{0, 12, 300}, {3, 12, 150}, {7, 12, 250}, {7, 15, 100},
                                     {14, 15, 400}, {8, 3, 50},  {13, 3, 50},  {12, 3, 50}};

// A league whose towns are set up the way a new world primes them: workers in every trade,
// four citizens per worker split 1 : 3 : 6 with a beggar per 17, one day's consumption and
// thresholds, and every stock at its T1.
void SetUpLeague() {
    ResetWorld(0, 1300);
    for (int t = 0; t < kTownCount; ++t) {
        CTown& town = g_Towns[t];
        town.m_stateFlags = kInitialFlags[t];
        town.m_upkeepRate = 40;
        town.m_townWord = (t == 8) ? 720 : (t == 12 || t == 13 || t == 19) ? 1024 : 0;
        for (int16_t& s : town.m_satisfaction) s = 50;
        int32_t workers = 0;
        for (int type = 0; type < kWorkforceTypeCount; ++type) {
            const int w = type == 0 ? 10 : type == 1 ? 5 : 4 + ((t * 13 + type * 7) % 11) * 4;
            town.m_businesses[type].m_workers = static_cast<uint16_t>(w);
            workers += w;
        }
        const int32_t l = 4 * workers;
        SetCitizens(town, l / 10, 3 * (l / 10), l - 4 * (l / 10), l / 17);
        for (int c = CITIZENS_RICH; c <= CITIZENS_POOR; ++c)
            town.m_housing[c] = static_cast<uint16_t>(town.m_citizens[c] * 5 / 4);
        for (int c = 0; c < kCitizenClassCount; ++c) town.m_yesterdayCitizens[c] = town.m_citizens[c];

        for (int g = 0; g < kGoodsCount; ++g) town.m_goods.m_stock[g] = 1000000;
        town.ConsumeGoodsDaily();
        town.ComputeStockThresholds();
        for (int g = 0; g < kGoodsCount; ++g) {
            town.m_goods.m_stock[g] = town.T(g, 1);
            town.m_consumptionBalance[g] = town.T(g, 1);
        }
        town.m_goods.m_stock[GOOD_SWORD] = 300;
        town.m_goods.m_stock[GOOD_BOW] = 200;
        town.m_goods.m_stock[GOOD_CROSSBOW] = 0;
        town.m_goods.m_stock[GOOD_CARBINE] = 0;
    }
    for (const ExtraSupply& s : kSupplies) {
        CTownExtraRecord rec;
        rec.Init(s.rate, s.town, s.type);
        g_Towns[s.town].m_extraRecords.push_front(rec);
    }
}

TEST(TownYear, TwentyTownsLiveThroughAYear) {
    SetUpLeague();
    int64_t startPopulation[kTownCount];
    int32_t yesterdayStock[kTownCount][kGoodsCount];
    int32_t yesterdayPopulation[kTownCount];
    int64_t startGrain = 0;
    for (int t = 0; t < kTownCount; ++t) {
        startPopulation[t] = yesterdayPopulation[t] = g_Towns[t].m_population;
        for (int g = 0; g < kGoodsCount; ++g) yesterdayStock[t][g] = g_Towns[t].m_goods.m_stock[g];
        startGrain += g_Towns[t].m_goods.m_stock[GOOD_GRAIN];
    }

    bool famine = false, winter = false;
    int changedClasses = 0;
    for (uint32_t day = 0; day < kDaysPerYear; ++day) {
        g_World.Tick(g_World.GetTick() + kTicksPerDay, 0);
        for (int t = 0; t < kTownCount; ++t) {
            const CTown& town = g_Towns[t];
            SCOPED_TRACE(testing::Message() << "day " << day << " town " << t);

            // Stocks: never negative, and without production only the extra supplies add.
            int32_t supplied[kGoodsCount] = {};
            for (const CTownExtraRecord& rec : town.m_extraRecords) {
                const int good = GetWorkforceOutputGood(rec.m_type);
                if (good >= 0) supplied[good] += static_cast<int32_t>(rec.m_amount);
            }
            for (int g = 0; g < kGoodsCount; ++g) {
                const int32_t s = town.m_goods.m_stock[g];
                ASSERT_GE(s, 0) << g_GoodNames[g];
                ASSERT_LE(s, yesterdayStock[t][g] + supplied[g]) << g_GoodNames[g];
                yesterdayStock[t][g] = s;
            }

            // Citizens: class floors, the population as their sum, no jump from one day to the next.
            const int32_t* c = town.m_citizens;
            ASSERT_GE(c[CITIZENS_RICH], 1);
            ASSERT_GE(c[CITIZENS_WEALTHY], 1);
            ASSERT_GE(c[CITIZENS_POOR], 0);
            ASSERT_GE(c[CITIZENS_BEGGARS], 0);
            ASSERT_EQ(town.m_population, c[0] + c[1] + c[2] + c[3]);
            const int32_t growth = town.m_population - yesterdayPopulation[t];
            ASSERT_LE(growth, static_cast<int32_t>(std::sqrt(static_cast<double>(yesterdayPopulation[t]))) / 5 + 5);
            if (c[CITIZENS_RICH] != town.m_yesterdayCitizens[CITIZENS_RICH]) ++changedClasses;
            yesterdayPopulation[t] = town.m_population;

            for (int k = 0; k < 3; ++k) {
                ASSERT_GE(town.m_satisfaction[k], -40);
                ASSERT_LE(town.m_satisfaction[k], 80);
            }
            ASSERT_LE(town.m_famineCounter, 80);
            for (int g = 0; g < kGoodsCount; ++g) {
                ASSERT_GT(town.T(g, 0), 0);
                for (int k = 1; k < 4; ++k) ASSERT_GT(town.T(g, k), town.T(g, k - 1));
            }
            famine |= (town.m_stateFlags & TSF_FAMINE) != 0;
            winter |= (town.m_stateFlags & TSF_WINTER) != 0;
        }
    }

    // With nothing produced the food runs out: grain is gone, famine follows, and the towns
    // shrink without emptying.
    int64_t endGrain = 0;
    for (int t = 0; t < kTownCount; ++t) {
        endGrain += g_Towns[t].m_goods.m_stock[GOOD_GRAIN];
        EXPECT_LT(g_Towns[t].m_population, 2 * startPopulation[t]) << t;
        EXPECT_GT(g_Towns[t].m_population, startPopulation[t] / 4) << t;
    }
    EXPECT_LT(endGrain, startGrain);
    EXPECT_TRUE(famine);
    EXPECT_TRUE(winter);
    EXPECT_GT(changedClasses, 0);
    EXPECT_EQ(g_World.m_year, 1301);
}

}  // namespace
