// Daily consumption, substitution between goods, famine and stock decay.
#include <gtest/gtest.h>

#include <ostream>

#include "TownTestUtil.h"
#include "session/GameSession.h"

using namespace towntest;

namespace {

class ConsumptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld(100);  // 11 April
        town = &g_Towns[2];
        SetFloorThresholds(*town);
    }
    void FillStocks(int32_t amount) {
        for (int g = 0; g < kGoodsCount; ++g)
            town->m_goods.m_stock[g] = amount;
    }
    CTown* town = nullptr;
};

// 10 rich, 20 wealthy and 60 poor with every good in plenty: each class takes rate x n / 100
// whole units per good, the classes rounded down one by one.
TEST_F(ConsumptionTest, EachClassTakesItsRates) {
    FillStocks(100000);
    for (int g = 0; g < kGoodsCount; ++g)
        town->m_consumptionBalance[g] = 100000;
    SetCitizens(*town, 10, 20, 60, 8);
    town->ConsumeGoodsDaily();

    // poor + wealthy + rich, worked out per class from the rate table.
    const int32_t expected[kGoodsCount] = {90 + 24 + 9,   // grain
                                           6 + 17 + 11,   // meat
                                           60 + 16 + 4,   // fish
                                           39 + 26 + 6,   // beer
                                           0,             // salt: 60, 20 and 10 hundredths
                                           3 + 5 + 5,     // honey
                                           0,             // spices
                                           0 + 7 + 15,    // wine
                                           9 + 7 + 5,     // cloth
                                           0 + 6 + 6,     // skins
                                           6 + 7 + 5,     // train oil
                                           24 + 16 + 8,   // timber
                                           15 + 15 + 10,  // iron goods
                                           3 + 7 + 4,     // leather
                                           12 + 8 + 1,    // wool
                                           0,
                                           0,          // pitch, iron ore
                                           1 + 0 + 0,  // hemp
                                           7 + 3 + 3,  // pottery
                                           0,          // tiles
                                           0,
                                           0,
                                           0,
                                           0};  // weapons
    for (int g = 0; g < kGoodsCount; ++g) {
        SCOPED_TRACE(g_GoodNames[g]);
        EXPECT_EQ(town->m_demandToday[g], expected[g]);
        EXPECT_EQ(town->m_goods.m_stock[g], 100000 - expected[g]);
        EXPECT_EQ(town->m_consumptionBalance[g], 100000 - expected[g]);
    }
}

TEST_F(ConsumptionTest, WinterRaisesTimberAndSkinsByAFifth) {
    FillStocks(100000);
    SetCitizens(*town, 0, 100, 100, 0);
    town->ConsumeGoodsDaily();
    const int32_t timberSummer = town->m_demandToday[GOOD_TIMBER];
    const int32_t skinsSummer = town->m_demandToday[GOOD_SKINS];
    EXPECT_EQ(timberSummer, 40 + 80);
    EXPECT_EQ(skinsSummer, 0 + 30);

    ResetWorld(100);
    town = &g_Towns[2];
    SetFloorThresholds(*town);
    FillStocks(100000);
    SetCitizens(*town, 0, 100, 100, 0);
    town->m_stateFlags |= TSF_WINTER;
    town->ConsumeGoodsDaily();
    // 100 poor: 4000 + 800 hundredths = 48 units; 100 wealthy: 8000 + 1600 = 96.
    EXPECT_EQ(town->m_demandToday[GOOD_TIMBER], 48 + 96);
    EXPECT_EQ(town->m_demandToday[GOOD_SKINS], 0 + 36);
}

struct SubstitutionCase {
    const char* name;
    int32_t wealthy, poor;
    int good;  // the good that is short
    int32_t shortStock;
    int watched[3];
    int32_t demand[3];  // expected demand of the watched goods
};
// Shown by the test runner instead of the case's bytes.
inline void PrintTo(const SubstitutionCase& c, std::ostream* os) { *os << c.name; }

class SubstitutionTest : public ConsumptionTest, public ::testing::WithParamInterface<SubstitutionCase> {};

TEST_P(SubstitutionTest, ShortGoodsAreReplaced) {
    const SubstitutionCase& c = GetParam();
    FillStocks(100000);
    town->m_goods.m_stock[c.good] = c.shortStock;
    SetCitizens(*town, 0, c.wealthy, c.poor, 0);
    town->ConsumeGoodsDaily();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(g_GoodNames[c.watched[i]]);
        EXPECT_EQ(town->m_demandToday[c.watched[i]], c.demand[i]);
    }
}

// 100 poor need 150 grain, 11 meat, 100 fish; 100 wealthy 130 beer, 38 wine, 30 skins,
// 35 cloth, 35 leather. The grain share of a missing meat or fish is 3/10 of the grain stock.
INSTANTIATE_TEST_SUITE_P(
    Consumption, SubstitutionTest,
    ::testing::Values(
        // meat short 11: fish 10000 + 1100 hundredths, grain 15000 + 30000.
        SubstitutionCase{"NoMeat", 0, 100, GOOD_MEAT, 0, {GOOD_MEAT, GOOD_FISH, GOOD_GRAIN}, {11, 111, 450}},
        // fish short 100: meat 1100 + 10000, grain 15000 + 30000.
        SubstitutionCase{"NoFish", 0, 100, GOOD_FISH, 0, {GOOD_FISH, GOOD_MEAT, GOOD_GRAIN}, {100, 111, 450}},
        // grain below the need: meat and fish x 13/10 (1430 and 13000 hundredths).
        SubstitutionCase{
            "LittleGrain", 0, 100, GOOD_GRAIN, 100, {GOOD_GRAIN, GOOD_MEAT, GOOD_FISH}, {150, 14, 130}},
        // beer below the need: wine x 13/10 (4940 hundredths).
        SubstitutionCase{
            "LittleBeer", 100, 0, GOOD_BEER, 10, {GOOD_BEER, GOOD_WINE, GOOD_GRAIN}, {130, 49, 120}},
        // wine short 38: beer 13000 + 3800.
        SubstitutionCase{"NoWine", 100, 0, GOOD_WINE, 0, {GOOD_WINE, GOOD_BEER, GOOD_GRAIN}, {38, 168, 120}},
        // skins below the need: cloth and leather x 13/10 (4550 hundredths each).
        SubstitutionCase{
            "NoSkins", 100, 0, GOOD_SKINS, 0, {GOOD_SKINS, GOOD_CLOTH, GOOD_LEATHER}, {30, 45, 45}}),
    [](const ::testing::TestParamInfo<SubstitutionCase>& testInfo) {
        return std::string(testInfo.param.name);
    });

TEST_F(ConsumptionTest, StockPaysWhatItHoldsAndDemandCountsAll) {
    FillStocks(100000);
    town->m_goods.m_stock[GOOD_BEER] = 20;
    town->m_consumptionBalance[GOOD_BEER] = 20;
    SetCitizens(*town, 0, 0, 100, 0);
    town->ConsumeGoodsDaily();
    EXPECT_EQ(town->m_demandToday[GOOD_BEER], 65);
    EXPECT_EQ(town->m_goods.m_stock[GOOD_BEER], 0);
    EXPECT_EQ(town->m_consumptionBalance[GOOD_BEER], 0);
}

TEST_F(ConsumptionTest, EmptyOrNegativeClassesConsumeNothing) {
    FillStocks(100000);
    SetCitizens(*town, 0, -50, 100, 500);
    town->ConsumeGoodsDaily();
    EXPECT_EQ(town->m_demandToday[GOOD_GRAIN], 150);  // the poor only; beggars eat nothing
    EXPECT_EQ(town->m_demandToday[GOOD_WINE], 0);
}

// The famine counter and flag, day by day.
class FamineTest : public ConsumptionTest {
protected:
    // A human trader at home in the town, the local player, sees the famine film.
    struct FilmCounter : IVideoParchmentView {
        void Announce(int kind, uint16_t id1, uint16_t, const char*, const char*) override {
            if (kind == 17) {
                ++famineFilms;
                lastTown = id1;
            }
        }
        int famineFilms = 0;
        int lastTown = -1;
    } films;

    void SetUp() override {
        ConsumptionTest::SetUp();
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
        player = g_World.AddTrader(town->m_index, 0, 0, 0);
        g_GameSession.m_currentPlayer = player;
        Views().videoParchment = &films;
    }
    void TearDown() override {
        ResetViews();
        g_GameSession.m_currentPlayer = 0xFFFF;
    }
    uint16_t player = 0;
};

TEST_F(FamineTest, CounterRisesByThreeAndTheFamineIsAnnouncedOnce) {
    // No grain; meat below its T1 and fish below its T0: 3 a day.
    SetCitizens(*town, 0, 0, 0, 0);
    for (int day = 1; day <= 26; ++day)
        town->ConsumeGoodsDaily();
    EXPECT_EQ(town->m_famineCounter, 78);
    EXPECT_EQ(town->m_stateFlags & TSF_FAMINE, 0u);
    EXPECT_EQ(films.famineFilms, 0);

    town->ConsumeGoodsDaily();  // day 27: 81, held at 80
    EXPECT_EQ(town->m_famineCounter, 80);
    EXPECT_NE(town->m_stateFlags & TSF_FAMINE, 0u);
    EXPECT_EQ(films.famineFilms, 1);
    EXPECT_EQ(films.lastTown, town->m_index);

    for (int day = 0; day < 5; ++day)
        town->ConsumeGoodsDaily();
    EXPECT_EQ(town->m_famineCounter, 80);
    EXPECT_EQ(films.famineFilms, 1);
}

TEST_F(FamineTest, CounterRisesByOneWhenMeatAndFishLast) {
    SetCitizens(*town, 0, 0, 0, 0);
    town->m_goods.m_stock[GOOD_MEAT] = 20000;  // T1
    town->m_goods.m_stock[GOOD_FISH] = 10000;  // T0
    for (int day = 0; day < 5; ++day)
        town->ConsumeGoodsDaily();
    EXPECT_EQ(town->m_famineCounter, 5);
}

TEST_F(FamineTest, GrainEndsTheFamineStepByStep) {
    SetCitizens(*town, 0, 0, 0, 0);
    town->m_famineCounter = 80;
    town->m_stateFlags |= TSF_FAMINE;
    town->m_goods.m_stock[GOOD_GRAIN] = 1;
    // 80 -> 72 -> ... -> 16 (flag kept while the counter is 10 or more) -> 8 (cleared) -> 0.
    const int counters[] = {72, 64, 56, 48, 40, 32, 24, 16, 8, 0, 0};
    for (int expected : counters) {
        town->ConsumeGoodsDaily();
        EXPECT_EQ(town->m_famineCounter, expected);
        EXPECT_EQ((town->m_stateFlags & TSF_FAMINE) != 0, expected >= 10) << expected;
    }
    EXPECT_EQ(films.famineFilms, 0);
}

// Decay of surplus stock above T1.
struct DecayCase {
    int32_t stock, t1, t3, used, demand, produced;
    int32_t expected;
};

class DecayTest : public ConsumptionTest, public ::testing::WithParamInterface<DecayCase> {};

TEST_P(DecayTest, SurplusAboveT1Decays) {
    const DecayCase& c = GetParam();
    town->m_goods.m_stock[GOOD_GRAIN] = c.stock;
    town->m_thresholds[GOOD_GRAIN][1] = c.t1;
    town->m_thresholds[GOOD_GRAIN][3] = c.t3;
    town->m_goods.m_usedToday[GOOD_GRAIN] = c.used;
    town->m_demandToday[GOOD_GRAIN] = c.demand;
    town->m_goods.m_producedToday[GOOD_GRAIN] = c.produced;
    town->DecayStock();
    EXPECT_EQ(town->m_goods.m_stock[GOOD_GRAIN], c.expected);
}

// d = (used + demand) x 16 x (stock - T1) / 10 / T3.
INSTANTIATE_TEST_SUITE_P(
    Consumption, DecayTest,
    ::testing::Values(DecayCase{100000, 20000, 40000, 0, 1000, 0, 100000 - 3200},
                      DecayCase{100000, 20000, 40000, 500, 500, 0,
                                100000 - 3200},  // inputs count like demand
                      DecayCase{30000, 20000, 40000, 0, 1000, 0, 30000 - 400},
                      DecayCase{100000, 20000, 40000, 0, 100000, 0, 20000},  // d above the stock: held at T1
                      DecayCase{100000, 20000, 40000, 0, 30000, 0, 20000},   // d = 96000 would pass T1
                      DecayCase{20001, 20000, 40000, 0, 1, 0, 20001},        // d rounds to 0
                      DecayCase{20000, 20000, 40000, 0, 1000, 0, 20000},     // at T1: nothing
                      DecayCase{15000, 20000, 40000, 0, 1000, 0, 15000},     // below T1: nothing
                      DecayCase{100000, 20000, 40000, 0, 1000, 5, 100000},   // produced today: nothing
                      DecayCase{100000, 20000, 40000, 0, 0, 0, 100000},      // nobody wants it
                      // 64-bit intermediate: 1e6 x 16 x 1999e6 / 10 / 2e6 = 1599200000.
                      DecayCase{2000000000, 1000000, 2000000, 0, 1000000, 0, 400800000}));

TEST_F(ConsumptionTest, DecayLeavesWeaponsAlone) {
    town->m_goods.m_stock[GOOD_SWORD] = 100000;
    town->m_demandToday[GOOD_SWORD] = 1000;
    town->DecayStock();
    EXPECT_EQ(town->m_goods.m_stock[GOOD_SWORD], 100000);
}

TEST_F(ConsumptionTest, AveragesFollowTheDailyDecrease) {
    town->m_averageOutflow[GOOD_GRAIN] = 140;
    town->m_consumptionBalance[GOOD_GRAIN] = 5000;
    town->m_goods.m_stock[GOOD_GRAIN] = 4860;
    town->UpdateAverages();
    EXPECT_EQ(town->m_averageOutflow[GOOD_GRAIN], (13 * 140 + 140) / 14);
    // A rising stock pulls the average down, truncating toward zero.
    town->m_averageOutflow[GOOD_FISH] = 0;
    town->m_consumptionBalance[GOOD_FISH] = 1000;
    town->m_goods.m_stock[GOOD_FISH] = 1100;
    town->UpdateAverages();
    EXPECT_EQ(town->m_averageOutflow[GOOD_FISH], -7);  // -100 / 14

    town->m_goods.m_stock[GOOD_WINE] = 777;
    town->SaveYesterdayStock();
    EXPECT_EQ(town->m_consumptionBalance[GOOD_WINE], 777);
}

// League totals for the debug window: towns and offices, with buildings under construction
// counted at the output per worker of their town's business.
TEST(GoodTotals, SumTownsOfficesAndBuildingsUnderConstruction) {
    ResetWorld(100);
    CTown& a = g_Towns[1];
    CTown& b = g_Towns[9];
    a.m_goods.m_producedToday[GOOD_GRAIN] = 600;
    a.m_goods.m_usedToday[GOOD_GRAIN] = 5;
    a.m_demandToday[GOOD_GRAIN] = 100;
    a.m_pendingProduction[GOOD_GRAIN] = 70;
    b.m_goods.m_producedToday[GOOD_GRAIN] = 40;
    b.m_demandToday[GOOD_GRAIN] = 50;
    b.m_pendingProduction[GOOD_GRAIN] = 30;

    // A farm (building type 8) under construction in town a, whose 60 grain growers made 600.
    a.m_businesses[8].m_workers = 60;
    a.m_lots.assign(2, TownLot{});
    a.m_lots[1] = TownLot{3, 4, 255, 8, kNone16, 10, 0};
    a.m_constructionSlots[2] = 1;
    // A finished one does not count again; neither does a building of another trade.
    b.m_lots.assign(2, TownLot{});
    b.m_lots[0] = TownLot{3, 4, 255, 8, kNone16, 0, 0};
    b.m_lots[1] = TownLot{3, 6, 255, 9, kNone16, 5, 0};
    b.m_businesses[8].m_workers = 10;
    b.m_constructionSlots[0] = 0;
    b.m_constructionSlots[1] = 1;

    for (int t = 0; t < kTownCount; ++t)
        g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
    CKontor* kontor = g_World.FindKontor(g_World.AddTrader(1, 1, 0, 0), 1, true);
    ASSERT_NE(kontor, nullptr);
    kontor->m_goods.m_producedToday[GOOD_GRAIN] = 7;
    kontor->m_goods.m_usedToday[GOOD_GRAIN] = 3;

    int32_t production = -1, consumption = -1, pending = -1;
    g_World.GetGoodTotals(GOOD_GRAIN, production, consumption, pending);
    EXPECT_EQ(production, 600 + 40 + 7 + 30 * 600 / 60);
    EXPECT_EQ(consumption, 5 + 100 + 50 + 3);
    EXPECT_EQ(pending, 70 + 30);
}

}  // namespace
