// The stock thresholds T0..T3 and the searches for missing goods.
#include <gtest/gtest.h>

#include <ostream>

#include "TownTestUtil.h"
#include "common/Random.h"

using namespace towntest;

namespace {

class ThresholdTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld(100);  // April
        town = &g_Towns[4];
    }
    void ExpectThresholds(int good, int32_t t0, int32_t t1, int32_t t2, int32_t t3) {
        SCOPED_TRACE(g_GoodNames[good]);
        EXPECT_EQ(town->T(good, 0), t0);
        EXPECT_EQ(town->T(good, 1), t1);
        EXPECT_EQ(town->T(good, 2), t2);
        EXPECT_EQ(town->T(good, 3), t3);
    }
    CTown* town = nullptr;
};

// Without citizens or production only the floors, the building stores and cloth's extra
// stock remain.
TEST_F(ThresholdTest, EmptyTownGetsTheFloors) {
    town->ComputeStockThresholds();
    for (int g : {GOOD_GRAIN, GOOD_MEAT, GOOD_FISH, GOOD_WOOL, GOOD_IRON_ORE, GOOD_HEMP})
        ExpectThresholds(g, 10000, 20000, 30000, 40000);
    for (int g : {GOOD_BEER, GOOD_SALT, GOOD_HONEY, GOOD_SPICES, GOOD_WINE, GOOD_CLOTH, GOOD_SKINS,
                  GOOD_TRAIN_OIL, GOOD_LEATHER, GOOD_POTTERY})
        ExpectThresholds(g, 1000, 2000, 3000, 4000);
    // Building stores: 7 + 2000, 21 + 4000, T2 lifted over T1, T3 = T0 + T2.
    ExpectThresholds(GOOD_IRON_GOODS, 2007, 4021, 5021, 6028);
    ExpectThresholds(GOOD_TIMBER, 42007, 84021, 94021, 126028);
    ExpectThresholds(GOOD_PITCH, 1800, 3600, 4600, 5400);
    ExpectThresholds(GOOD_TILES, 80000, 160000, 170000, 240000);
    // Weapons of a town without people: a = 10, w = 0.
    for (int g = GOOD_SWORD; g <= GOOD_CARBINE; ++g)
        ExpectThresholds(g, 10, 50, 60, 70);
}

struct ThresholdCase {
    const char* name;
    int month;  // 0-based
    uint32_t flags;
    int good;
    int32_t demand, used, pending, produced;
    int32_t population;
    int32_t t[4];
};
// Shown by the test runner instead of the case's bytes.
inline void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

class ThresholdCaseTest : public ThresholdTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(ThresholdCaseTest, Computed) {
    const ThresholdCase& c = GetParam();
    g_World.SetDate(static_cast<uint16_t>(c.month * 30 + 15), 1300);
    ASSERT_EQ(g_World.m_month, c.month);
    town->m_stateFlags = c.flags;
    town->m_demandToday[c.good] = c.demand;
    town->m_goods.m_usedToday[c.good] = c.used;
    town->m_pendingProduction[c.good] = c.pending;
    town->m_goods.m_producedToday[c.good] = c.produced;
    SetCitizens(*town, 0, 0, c.population, 0);
    town->ComputeStockThresholds();
    ExpectThresholds(c.good, c.t[0], c.t[1], c.t[2], c.t[3]);
}

// Worked by hand: T0 = days0 x (demand + used + 1), T1 = days1 x (...) with days1 = days0 + extra
// (grain twice the extra), T2 = T1 + 10 x pending, T3 = T0 + T2, then the floors.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, ThresholdCaseTest,
    ::testing::Values(
        // 7 x 1501, 35 x 1501, + 10 x 1000.
        ThresholdCase{"GrainApril", 3, 0, GOOD_GRAIN, 1500, 0, 1000, 0, 0, {10507, 52535, 62535, 73042}},
        // 7 x 501, 21 x 501; T2 = T1 is lifted by 1000.
        ThresholdCase{"BeerWithInputs", 3, 0, GOOD_BEER, 300, 200, 0, 0, 0, {3507, 10521, 11521, 14028}},
        // October: grain's T1 + 30 % (52535 + 15760).
        ThresholdCase{"GrainOctober", 9, 0, GOOD_GRAIN, 1500, 0, 0, 0, 0, {10507, 68295, 78295, 78802}},
        // October wine: 2121 + 636; T0 and T2, T3 at their floors.
        ThresholdCase{"WineOctober", 9, 0, GOOD_WINE, 100, 0, 0, 0, 0, {1000, 2757, 3000, 4000}},
        // Siege: 14 days for grain, 28 extra twice: 14 x 1501, 70 x 1501.
        ThresholdCase{
            "GrainSiege", 3, TSF_SIEGE, GOOD_GRAIN, 1500, 0, 0, 0, 0, {21014, 105070, 115070, 126084}},
        // Ice is a crisis too: tiles' store doubles.
        ThresholdCase{"TilesIce", 3, TSF_ICE, GOOD_TILES, 0, 0, 0, 0, 0, {160000, 320000, 330000, 480000}},
        // Plague: fish 14 days (mask 0x7F), wine 7 (not in the mask).
        ThresholdCase{"FishPlague", 3, TSF_PLAGUE, GOOD_FISH, 999, 0, 0, 0, 0, {14000, 28000, 30000, 42000}},
        ThresholdCase{"WinePlague", 3, TSF_PLAGUE, GOOD_WINE, 999, 0, 0, 0, 0, {7000, 21000, 22000, 28000}},
        // Fire: timber 14 days besides its store.
        ThresholdCase{"TimberFire", 3, TSF_FIRE, GOOD_TIMBER, 0, 0, 0, 0, 0, {42014, 84028, 94028, 126042}},
        // Weapons: a = max(10, 7 x 5) = 35, w = 2000 / 20 = 100.
        ThresholdCase{"SwordsInTown", 3, 0, GOOD_SWORD, 5, 0, 0, 3, 2000, {135, 305, 345, 480}},
        // Weapons under siege: w doubled.
        ThresholdCase{"SwordsSiege", 3, TSF_SIEGE, GOOD_SWORD, 0, 0, 0, 0, 2000, {210, 430, 440, 650}},
        // Pitch and tiles produced today keep a larger top band.
        ThresholdCase{"PitchProduced", 3, 0, GOOD_PITCH, 0, 0, 0, 10, 0, {1800, 3600, 4600, 9000}},
        ThresholdCase{"TilesProduced", 3, 0, GOOD_TILES, 0, 0, 0, 10, 0, {80000, 160000, 170000, 400000}},
        // Tiles without good brickworks: T2 at most 2 x T1, then T3 = 3 x T1.
        ThresholdCase{
            "TilesPendingCut", 3, 0, GOOD_TILES, 0, 0, 100000, 0, 0, {80000, 160000, 320000, 480000}},
        // Cloth: 7 x 201 + 300, 21 x 201 + 600, T2 lifted, T3 = 1407 + 4221 + 1200.
        ThresholdCase{"Cloth", 3, 0, GOOD_CLOTH, 200, 0, 0, 0, 0, {1707, 4821, 5821, 6828}}),
    [](const ::testing::TestParamInfo<ThresholdCase>& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ThresholdTest, GoodBrickworksKeepTheirPendingTiles) {
    town->m_businesses[17].m_next = 400;  // the town's productivity for tile makers
    town->m_pendingProduction[GOOD_TILES] = 5000;
    town->ComputeStockThresholds();
    // Step 8 gives T2 = 160000 + 50000; the brickworks rule replaces it with T1 + pending.
    ExpectThresholds(GOOD_TILES, 80000, 160000, 165000, 170000);
}

// Whatever the inputs, every good ends with positive, strictly increasing thresholds.
TEST_F(ThresholdTest, AlwaysPositiveAndIncreasing) {
    CRandom rng(12345);
    const uint32_t flagChoices[] = {0,          TSF_SIEGE,  TSF_ICE,        TSF_PIRATES,         TSF_FIRE,
                                    TSF_FAMINE, TSF_PLAGUE, TSF_BLOCKADE_1, TSF_SIEGE | TSF_FIRE};
    for (int round = 0; round < 300; ++round) {
        g_World.SetDate(static_cast<uint16_t>(rng.Below(365)), 1300);
        town->m_stateFlags = flagChoices[rng.Below(9)];
        town->m_businesses[17].m_next = static_cast<uint16_t>(rng.Below(600));
        for (int g = 0; g < kGoodsCount; ++g) {
            town->m_demandToday[g] = rng.Below(20000);
            town->m_goods.m_usedToday[g] = rng.Below(5000);
            town->m_pendingProduction[g] = rng.Below(30000);
            town->m_goods.m_producedToday[g] = rng.Below(3);
        }
        SetCitizens(*town, rng.Below(500), rng.Below(2000), rng.Below(20000), rng.Below(500));
        town->ComputeStockThresholds();
        for (int g = 0; g < kGoodsCount; ++g) {
            ASSERT_GT(town->T(g, 0), 0) << "good " << g << " round " << round;
            for (int k = 1; k < 4; ++k)
                ASSERT_GT(town->T(g, k), town->T(g, k - 1)) << "good " << g << " round " << round;
        }
    }
}

// --- the most urgent missing good and the scarcest produced good ---

class MissingGoodTest : public ThresholdTest {
protected:
    void SetUp() override {
        ThresholdTest::SetUp();
        SetFloorThresholds(*town);
        for (int g = 0; g < kTradeGoodsCount; ++g)
            town->m_goods.m_stock[g] = 50000;
    }
};

struct OutOfStockCase {
    const char* name;
    std::vector<std::pair<int, int32_t>> stocks;
    uint32_t expected;
};
// Shown by the test runner instead of the case's bytes.
inline void PrintTo(const OutOfStockCase& c, std::ostream* os) { *os << c.name; }

class OutOfStockTest : public MissingGoodTest, public ::testing::WithParamInterface<OutOfStockCase> {};

TEST_P(OutOfStockTest, Found) {
    for (const auto& [good, stock] : GetParam().stocks)
        town->m_goods.m_stock[good] = stock;
    EXPECT_EQ(town->FindOutOfStockGood(), GetParam().expected);
}

// Result: bit 17 and the good in bits 18..22, or 0x7C0000.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, OutOfStockTest,
    ::testing::Values(
        OutOfStockCase{"NoneMissing", {}, 0x7C0000u},
        OutOfStockCase{"WeaponsDoNotCount", {{GOOD_SWORD, 0}, {GOOD_CARBINE, 0}}, 0x7C0000u},
        OutOfStockCase{"OnePackageIsEnough", {{GOOD_GRAIN, 2000}, {GOOD_BEER, 200}}, 0x7C0000u},
        OutOfStockCase{"JustBelowAPackage", {{GOOD_GRAIN, 1999}}, 0x20000u},
        // Empty goods score -1 - the summed weights: grain -15, salt -9.
        OutOfStockCase{"GrainBeforeSalt", {{GOOD_SALT, 0}, {GOOD_GRAIN, 0}}, 0x20000u},
        OutOfStockCase{"SaltAlone", {{GOOD_SALT, 0}}, 0x20000u | (4u << 18)},
        // An empty good (honey: -6) beats one that is merely low (meat: 1500 / 10000 = 0).
        OutOfStockCase{"EmptyBeatsLow", {{GOOD_MEAT, 1500}, {GOOD_HONEY, 0}}, 0x20000u | (5u << 18)},
        OutOfStockCase{"FirstOnTies", {{GOOD_FISH, 1500}, {GOOD_MEAT, 1500}}, 0x20000u | (1u << 18)},
        // Pitch weighs nothing: -1, still below a low meat stock.
        OutOfStockCase{"Pitch", {{GOOD_MEAT, 1500}, {GOOD_PITCH, 0}}, 0x20000u | (15u << 18)}),
    [](const ::testing::TestParamInfo<OutOfStockCase>& testInfo) {
        return std::string(testInfo.param.name);
    });

TEST_F(MissingGoodTest, ScarcestGoodIsOneTheTownProduces) {
    EXPECT_EQ(town->FindScarcestGood(), 49u);  // nothing produced here

    town->m_goods.m_stock[GOOD_GRAIN] = 5000;  // below T1
    EXPECT_EQ(town->FindScarcestGood(), 49u);  // no grain growers at work
    town->m_businesses[8].m_workers = 10;
    EXPECT_EQ(town->FindScarcestGood(), static_cast<uint32_t>(GOOD_GRAIN));

    // Timber lower still (5000 / 10000 = 0 as well): the first on ties stays.
    town->m_businesses[10].m_workers = 10;
    town->m_goods.m_stock[GOOD_TIMBER] = 100;
    EXPECT_EQ(town->FindScarcestGood(), static_cast<uint32_t>(GOOD_GRAIN));

    // At T1 a good no longer counts.
    town->m_goods.m_stock[GOOD_GRAIN] = 20000;
    EXPECT_EQ(town->FindScarcestGood(), static_cast<uint32_t>(GOOD_TIMBER));
}

TEST_F(MissingGoodTest, TrainOilCountsByTheTownWordAndSpicesNever) {
    town->m_goods.m_stock[GOOD_TRAIN_OIL] = 0;
    town->m_goods.m_stock[GOOD_SPICES] = 0;
    town->m_businesses[0].m_workers = 50;  // the type listed for spices
    town->m_townWord = 1000;
    EXPECT_EQ(town->FindScarcestGood(), 49u);
    town->m_townWord = 1024;
    EXPECT_EQ(town->FindScarcestGood(), static_cast<uint32_t>(GOOD_TRAIN_OIL));
}

}  // namespace
