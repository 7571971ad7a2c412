// The town's day as a whole: a small fixture town over three days against figures worked out
// by hand, and the steps that depend on the date, a siege and the office list.
#include <gtest/gtest.h>

#include <vector>

#include "TownTestUtil.h"
#include "common/GameTime.h"

using namespace towntest;

namespace {

constexpr uint16_t kFirstDay = 100;  // 11 April

// 10 rich, 20 wealthy, 60 poor and 8 beggars (98 citizens: too few for anyone to change class)
// with some food, drink and timber, no businesses, and a wine supply of rate 100.
class FixtureTown : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld(kFirstDay);
        town = &g_Towns[2];
        SetCitizens(*town, 10, 20, 60, 8);
        town->m_housing[CITIZENS_RICH] = 20;
        town->m_housing[CITIZENS_WEALTHY] = 40;
        town->m_housing[CITIZENS_POOR] = 100;
        for (int c = CITIZENS_RICH; c <= CITIZENS_POOR; ++c)
            town->m_satisfaction[c] = 10;
        SetFloorThresholds(*town);
        const std::pair<int, int32_t> stocks[] = {{GOOD_GRAIN, 10000}, {GOOD_MEAT, 5000}, {GOOD_FISH, 5000},
                                                  {GOOD_BEER, 5000},   {GOOD_WINE, 2000}, {GOOD_SKINS, 1000},
                                                  {GOOD_TIMBER, 50000}};
        for (const auto& [good, amount] : stocks) {
            town->m_goods.m_stock[good] = amount;
            town->m_consumptionBalance[good] = amount;
        }
        CTownExtraRecord wine;
        wine.Init(100, 2, 15);  // wine makers' supply
        town->m_extraRecords.push_front(wine);
    }
    void RunDay(int day) {
        g_World.SetDate(static_cast<uint16_t>(kFirstDay + day - 1), 1300);
        town->DailyUpdate(g_World.m_dayOfYear);
    }
    CTown* town = nullptr;
};

struct DayFigures {
    int32_t grain, meat, fish, beer, wine, skins, timber;
    int16_t satisfaction;
    int16_t target[3];
    int32_t beerAverage;
};

// Per day: 123 grain, 34 meat, 80 fish, 71 beer, 22 wine, 12 skins and 48 timber are eaten
// (rates x class sizes, rounded per class); the wine supply brings 22 x 100 >> 10 = 2; beer
// above its T1 of 2000 decays by 71 x 16 x (stock - 2000) / 10 / 4000 (83, 78, 74).
// Targets: base (-13, -18, -27) + 8 for the town (wells 4, production inside 4) + the goods
// weighed against T0: day 1 against the floors, later against the day's thresholds (timber's
// T0 becomes 42343, so timber no longer counts double). Satisfaction steps down by 1.
TEST_F(FixtureTown, ThreeDaysByHand) {
    const DayFigures days[] = {
        {9877, 4966, 4920, 4846, 1980, 988, 49952, 9, {-19, -26, -28}, 0},
        {9754, 4932, 4840, 4697, 1960, 976, 49904, 8, {-22, -30, -33}, 5},   // (83 + 0) / 14
        {9631, 4898, 4760, 4552, 1940, 964, 49856, 7, {-22, -30, -33}, 10},  // (13 x 5 + 78) / 14
    };
    for (int d = 0; d < 3; ++d) {
        SCOPED_TRACE(d + 1);
        RunDay(d + 1);
        const DayFigures& f = days[d];
        const int32_t* s = town->m_goods.m_stock;
        EXPECT_EQ(s[GOOD_GRAIN], f.grain);
        EXPECT_EQ(s[GOOD_MEAT], f.meat);
        EXPECT_EQ(s[GOOD_FISH], f.fish);
        EXPECT_EQ(s[GOOD_BEER], f.beer);
        EXPECT_EQ(s[GOOD_WINE], f.wine);
        EXPECT_EQ(s[GOOD_SKINS], f.skins);
        EXPECT_EQ(s[GOOD_TIMBER], f.timber);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(town->m_satisfaction[c], f.satisfaction) << c;
            EXPECT_EQ(town->m_satisfactionTarget[c], f.target[c]) << c;
        }
        EXPECT_EQ(town->m_averageOutflow[GOOD_BEER], f.beerAverage);
        EXPECT_EQ(town->m_demandToday[GOOD_GRAIN], 123);
        EXPECT_EQ(town->m_extraRecords.front().m_amount, 2u);

        // Nobody moves, arrives or leaves.
        EXPECT_EQ(town->m_citizens[CITIZENS_RICH], 10);
        EXPECT_EQ(town->m_citizens[CITIZENS_WEALTHY], 20);
        EXPECT_EQ(town->m_citizens[CITIZENS_POOR], 60);
        EXPECT_EQ(town->m_citizens[CITIZENS_BEGGARS], 8);
        EXPECT_EQ(town->m_population, 98);

        // Thresholds of the day's demand: grain 7 x 124 and 35 x 124 stay under the floors;
        // timber 7 x 49 + 42000, 21 x 49 + 84000; iron goods 7 x 41 + 2000, 21 x 41 + 4000;
        // swords a = 10, w = 98 / 20 = 4.
        const int32_t expected[4][5] = {{GOOD_GRAIN, 10000, 20000, 30000, 40000},
                                        {GOOD_TIMBER, 42343, 85029, 95029, 127372},
                                        {GOOD_IRON_GOODS, 2287, 4861, 5861, 7148},
                                        {GOOD_SWORD, 14, 50, 60, 74}};
        for (const auto& e : expected)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(town->T(e[0], k), e[k + 1]) << g_GoodNames[e[0]] << " T" << k;

        // Wool is the most missed of the empty goods (weights 2 + 6 + 4).
        EXPECT_EQ(town->m_stateFlags, TSF_OUT_OF_STOCK | (static_cast<uint32_t>(GOOD_WOOL) << 18));
    }
}

// --- date-dependent steps ---

TEST(TownDaily, WinterFlagFollowsTheMonth) {
    struct Case {
        uint16_t day;
        bool winter;
    };
    const Case cases[] = {{0, true}, {58, true}, {59, false}, {333, false}, {334, true}, {364, true}};
    for (const Case& c : cases) {
        ResetWorld(c.day);
        CTown& town = g_Towns[0];
        town.m_stateFlags = c.winter ? 0u : static_cast<uint32_t>(TSF_WINTER);
        town.DailyUpdate(c.day);
        EXPECT_EQ((town.m_stateFlags & TSF_WINTER) != 0, c.winter) << c.day;
    }
}

TEST(TownDaily, StreetCellsAreCountedEverySixteenthDayByTown) {
    ResetWorld(2);
    CTown& town = g_Towns[2];
    town.m_lotMap.m_rows = 2;
    town.m_lotMap.m_columns = 4;
    town.m_lotMap.m_cells = {128, 129, 130, 131, 132, 129, 2, 32};
    town.m_streetCells = town.m_pavedStreetCells = 99;
    const struct {
        uint16_t day;
        uint16_t total, paved;
    } days[] = {{3, 99, 99}, {17, 99, 99}, {18, 5, 3}};
    for (const auto& d : days) {
        g_World.SetDate(d.day, 1300);
        town.DailyUpdate(d.day);
        EXPECT_EQ(town.m_streetCells, d.total) << d.day;
        EXPECT_EQ(town.m_pavedStreetCells, d.paved) << d.day;
    }
}

// A siege stops immigration, decay and the extra supplies; the town still eats and recomputes
// its thresholds (as a crisis).
TEST(TownDaily, SiegeStopsImmigrationDecayAndSupplies) {
    for (bool siege : {false, true}) {
        SCOPED_TRACE(siege);
        ResetWorld(100);
        CTown& town = g_Towns[7];
        SetCitizens(town, 1000, 2000, 6900, 100);
        town.m_housing[CITIZENS_POOR] = 6900;
        town.m_satisfaction[CITIZENS_BEGGARS] = 50;  // target 174 beggars
        for (int g = 0; g < kTradeGoodsCount; ++g)
            town.m_goods.m_stock[g] = 500000;
        town.m_goods.m_stock[GOOD_SALT] = 0;  // the salt supply runs at its full rate
        SetFloorThresholds(town);
        CTownExtraRecord salt;
        salt.Init(1024, 7, 12);
        town.m_extraRecords.push_front(salt);
        if (siege)
            town.m_stateFlags |= TSF_SIEGE;
        town.DailyUpdate(100);

        EXPECT_GT(town.m_demandToday[GOOD_GRAIN], 0);
        EXPECT_EQ(town.m_citizens[CITIZENS_BEGGARS], siege ? 100 : 120);
        // Beer is far above T1 and decays unless besieged.
        const int32_t beerEaten = town.m_demandToday[GOOD_BEER];
        if (siege)
            EXPECT_EQ(town.m_goods.m_stock[GOOD_BEER], 500000 - beerEaten);
        else
            EXPECT_LT(town.m_goods.m_stock[GOOD_BEER], 500000 - beerEaten);
        EXPECT_EQ(town.m_extraRecords.front().m_amount > 0, !siege);
        // Crisis thresholds: grain 14 days and 70 days of its need.
        const int64_t daily = town.m_demandToday[GOOD_GRAIN] + 1;
        EXPECT_EQ(town.T(GOOD_GRAIN, 0), (siege ? 14 : 7) * daily);
        EXPECT_EQ(town.T(GOOD_GRAIN, 1), (siege ? 70 : 35) * daily);
    }
}

// The town's office list turns by one every day: A, B, C becomes C, A, B.
TEST(TownDaily, OfficesTakeTurnsAtBeingServedFirst) {
    ResetWorld(100);
    for (int t = 0; t < kTownCount; ++t)
        g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
    std::vector<uint16_t> owners;
    for (int i = 0; i < 3; ++i)
        owners.push_back(g_World.AddTrader(5, 1, 0, 0));
    // Each new office goes to the head of the list: founding C, B, A in turn lists A, B, C.
    for (int i = 2; i >= 0; --i)
        ASSERT_NE(g_World.FindKontor(owners[i], 5, true), nullptr);

    auto order = [] {
        std::vector<uint16_t> list;
        for (uint16_t k = g_Towns[5].m_firstKontor; k != kNone16 && list.size() < 10;
             k = g_World.GetKontor(k)->m_nextInTown)
            list.push_back(g_World.GetKontor(k)->m_owner);
        return list;
    };
    ASSERT_EQ(order(), (std::vector<uint16_t>{owners[0], owners[1], owners[2]}));
    g_Towns[5].DailyUpdate(100);
    EXPECT_EQ(order(), (std::vector<uint16_t>{owners[2], owners[0], owners[1]}));
    g_Towns[5].DailyUpdate(101);
    EXPECT_EQ(order(), (std::vector<uint16_t>{owners[1], owners[2], owners[0]}));

    // A single office stays where it is.
    ResetWorld(100);
    for (int t = 0; t < kTownCount; ++t)
        g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
    const uint16_t alone = g_World.AddTrader(5, 1, 0, 0);
    g_World.FindKontor(alone, 5, true);
    const uint16_t head = g_Towns[5].m_firstKontor;
    g_Towns[5].DailyUpdate(100);
    EXPECT_EQ(g_Towns[5].m_firstKontor, head);
    EXPECT_EQ(g_World.GetKontor(head)->m_nextInTown, kNone16);
}

// Office workers count against the poor's floor and can be released when citizens leave.
TEST(TownDaily, OfficeBusinessesGiveWorkersLast) {
    ResetWorld(100);
    for (int t = 0; t < kTownCount; ++t)
        g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
    const uint16_t owner = g_World.AddTrader(3, 1, 0, 0);
    CKontor* kontor = g_World.FindKontor(owner, 3, true);
    ASSERT_NE(kontor, nullptr);
    const uint16_t b = g_World.AllocateBusiness();
    ASSERT_NE(b, kNone16);
    CBusiness& business = *g_World.GetBusiness(b);
    business.m_type = 5;
    business.m_town = 3;
    business.m_workers = 40;
    business.m_next = kNone16;
    kontor->m_firstBusiness = b;

    CTown& town = g_Towns[3];
    // Nothing idle in the town and no surplus: the office gives all 10 (ratio 40 / 10 = 4).
    EXPECT_EQ(town.ReleaseWorkers(10), 10);
    EXPECT_EQ(business.m_workers, 30);
    // The office business can be emptied, but no more than it holds is released.
    EXPECT_EQ(town.ReleaseWorkers(50), 30);
    EXPECT_EQ(business.m_workers, 0);
}

}  // namespace
