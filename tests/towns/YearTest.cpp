// Twenty towns live through a year of world ticks: their stocks, citizens and thresholds stay
// within the rules every day.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TownTestUtil.h"
#include "common/GameTime.h"
#include "fleet/EventQueue.h"
#include "kvdriver/DemoWorld.h"

using namespace towntest;

namespace {

// The league of a new game (seed 0: fixed trades) without traders: the towns alone. The new
// world places no houses yet, so the towns get room for a quarter more of the rich and wealthy
// and twice the poor, so that beggars can move in when the businesses hire them.
void SetUpLeague() {
    SetUpDemoWorld(0, 1300, false);
    for (CTown& town : g_Towns) {
        town.m_housing[CITIZENS_RICH] = static_cast<uint16_t>(town.m_citizens[CITIZENS_RICH] * 5 / 4);
        town.m_housing[CITIZENS_WEALTHY] = static_cast<uint16_t>(town.m_citizens[CITIZENS_WEALTHY] * 5 / 4);
        town.m_housing[CITIZENS_POOR] = static_cast<uint16_t>(town.m_citizens[CITIZENS_POOR] * 2);
    }
}

TEST(TownYear, TwentyTownsLiveThroughAYear) {
    SetUpLeague();
    int64_t startPopulation[kTownCount];
    int32_t yesterdayStock[kTownCount][kGoodsCount];
    int32_t yesterdayPopulation[kTownCount];
    // Towns that grow grain feed themselves; the others have only what they start with.
    bool growsGrain[kTownCount];
    int64_t startGrain[2] = {};  // towns without and with grain growers
    for (int t = 0; t < kTownCount; ++t) {
        startPopulation[t] = yesterdayPopulation[t] = g_Towns[t].m_population;
        for (int g = 0; g < kGoodsCount; ++g)
            yesterdayStock[t][g] = g_Towns[t].m_goods.m_stock[g];
        growsGrain[t] = g_Towns[t].m_businesses[WF_GRAIN_GROWERS].m_workers > 0;
        startGrain[growsGrain[t]] += g_Towns[t].m_goods.m_stock[GOOD_GRAIN];
    }
    ASSERT_GT(startGrain[0], 0);
    ASSERT_GT(startGrain[1], 0);

    bool famine[2] = {}, winter = false;
    int changedClasses = 0;
    for (uint32_t day = 0; day < kDaysPerYear; ++day) {
        // The pepper ship due today brings spices from outside the league.
        int32_t pepper[kTownCount] = {};
        for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head)) {
            const EventRecord& r = g_EventQueue.m_records[i];
            if (r.m_type == EREIGNIS_PFEFFER && r.m_due < g_World.GetTick() + kTicksPerDay)
                pepper[r.U8(16) < kTownCount ? r.U8(16) : 14] += static_cast<int32_t>(r.U32(12));
        }
        g_World.Tick(g_World.GetTick() + kTicksPerDay, 0);
        for (int t = 0; t < kTownCount; ++t) {
            const CTown& town = g_Towns[t];
            SCOPED_TRACE(testing::Message() << "day " << day << " town " << t);

            // Stocks: never negative, and only the day's production and the extra supplies
            // add (no ships trade yet). The businesses book the amount made in today's slot
            // of the production history; the formula's amount, which is never less for the
            // trade goods, in produced today.
            int32_t supplied[kGoodsCount] = {};
            supplied[GOOD_SPICES] = pepper[t];
            for (const CTownExtraRecord& rec : town.m_extraRecords) {
                const int good = GetWorkforceOutputGood(rec.m_type);
                if (good >= 0)
                    supplied[good] += static_cast<int32_t>(rec.m_amount);
            }
            const uint32_t slot = TickToDay(g_World.GetTick() - 1) % CGoodsStore::kHistoryDays;
            for (int g = 0; g < kGoodsCount; ++g) {
                const int32_t s = town.m_goods.m_stock[g];
                const int32_t made =
                    std::max<int32_t>(town.m_goods.m_producedToday[g], town.m_goods.m_history[g][slot]);
                ASSERT_GE(s, 0) << g_GoodNames[g];
                ASSERT_LE(s, yesterdayStock[t][g] + supplied[g] + made) << g_GoodNames[g];
                if (g < kTradeGoodsCount) {
                    ASSERT_LE(town.m_goods.m_history[g][slot], town.m_goods.m_producedToday[g])
                        << g_GoodNames[g];
                }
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
            ASSERT_LE(growth,
                      static_cast<int32_t>(std::sqrt(static_cast<double>(yesterdayPopulation[t]))) / 5 + 5);
            if (c[CITIZENS_RICH] != town.m_yesterdayCitizens[CITIZENS_RICH])
                ++changedClasses;
            yesterdayPopulation[t] = town.m_population;

            for (int k = 0; k < 3; ++k) {
                ASSERT_GE(town.m_satisfaction[k], -40);
                ASSERT_LE(town.m_satisfaction[k], 80);
            }
            ASSERT_LE(town.m_famineCounter, 80);
            for (int g = 0; g < kGoodsCount; ++g) {
                ASSERT_GT(town.T(g, 0), 0);
                for (int k = 1; k < 4; ++k)
                    ASSERT_GT(town.T(g, k), town.T(g, k - 1));
            }
            famine[growsGrain[t]] |= (town.m_stateFlags & TSF_FAMINE) != 0;
            winter |= (town.m_stateFlags & TSF_WINTER) != 0;
        }
    }

    // Without grain growers (and without ships) the food runs out: grain is gone and famine
    // follows; the grain towns end with more than they began with and never starve. All towns
    // shrink or grow without emptying or exploding.
    int64_t endGrain[2] = {};
    for (int t = 0; t < kTownCount; ++t) {
        endGrain[growsGrain[t]] += g_Towns[t].m_goods.m_stock[GOOD_GRAIN];
        EXPECT_LT(g_Towns[t].m_population, 2 * startPopulation[t]) << t;
        EXPECT_GT(g_Towns[t].m_population, startPopulation[t] / 4) << t;
    }
    EXPECT_EQ(endGrain[0], 0);
    EXPECT_GT(endGrain[1], startGrain[1]);
    EXPECT_TRUE(famine[0]);
    EXPECT_FALSE(famine[1]);
    EXPECT_TRUE(winter);
    EXPECT_GT(changedClasses, 0);
    EXPECT_EQ(g_World.m_year, 1301);
}

}  // namespace
