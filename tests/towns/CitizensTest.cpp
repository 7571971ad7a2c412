// Citizens: population floors, satisfaction, hiring out of the beggars, rising and falling
// between the classes, releasing workers and immigration.
#include <gtest/gtest.h>

#include <ostream>

#include "TownTestUtil.h"
#include "common/GameTime.h"

using namespace towntest;

namespace {

class CitizensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld(100);
        town = &g_Towns[6];
        SetFloorThresholds(*town);
    }
    CTown* town = nullptr;
};

// --- population floors ---

TEST_F(CitizensTest, ClampPopulationKeepsTheWorkersFamilies) {
    town->m_businesses[5].m_workers = 30;
    town->m_businesses[5].m_favouredCapacity = 10;  // idle reserve
    SetCitizens(*town, 0, -3, 20, 0);
    town->m_population = 12345;
    town->ClampPopulation();
    // jobs = 4 x 40 = 160: poor at least 160 - 1 - 1.
    EXPECT_EQ(town->m_citizens[CITIZENS_RICH], 1);
    EXPECT_EQ(town->m_citizens[CITIZENS_WEALTHY], 1);
    EXPECT_EQ(town->m_citizens[CITIZENS_POOR], 158);
    EXPECT_EQ(town->m_citizens[CITIZENS_BEGGARS], 1);
    EXPECT_EQ(town->m_population, 12345);  // not recounted here

    SetCitizens(*town, 5, 5, 500, 9);
    town->ClampPopulation();
    EXPECT_EQ(town->m_citizens[CITIZENS_POOR], 500);
}

// --- satisfaction ---

// A town of 10000 whose situation adds nothing: no wells bonus (4000 / 10000), no production
// inside the wall, nothing else.
class SatisfactionTest : public CitizensTest {
protected:
    void SetUp() override {
        CitizensTest::SetUp();
        SetCitizens(*town, 1000, 2000, 6900, 100);
        town->m_productionInside = 0;
        for (int g = 0; g < kGoodsCount; ++g)
            town->m_goods.m_stock[g] = 100000;
    }
    int PoorTarget() {
        town->UpdateSatisfaction();
        return town->m_satisfactionTarget[CITIZENS_POOR];
    }
};

TEST_F(SatisfactionTest, WithoutDemandTheTargetIsBasePlusBonus) {
    town->UpdateSatisfaction();
    EXPECT_EQ(town->m_satisfactionTarget[CITIZENS_RICH], -13);
    EXPECT_EQ(town->m_satisfactionTarget[CITIZENS_WEALTHY], -18);
    EXPECT_EQ(town->m_satisfactionTarget[CITIZENS_POOR], -27);
}

struct StockCase {
    int32_t stock;
    int delta;  // poor, grain weight 8, T0 = 10000
};

TEST_F(SatisfactionTest, GoodsCountByTheirStockAgainstT0) {
    const StockCase cases[] = {{0, -8},    {5000, -4}, {9999, 0},  {10000, 0},
                               {15000, 4}, {19999, 7}, {20000, 8}, {900000, 8}};
    town->m_demandToday[GOOD_GRAIN] = 1;
    for (const StockCase& c : cases) {
        town->m_goods.m_stock[GOOD_GRAIN] = c.stock;
        EXPECT_EQ(PoorTarget(), -27 + c.delta) << c.stock;
    }
    // A good nobody asked for today does not count.
    town->m_demandToday[GOOD_GRAIN] = 0;
    town->m_goods.m_stock[GOOD_GRAIN] = 0;
    EXPECT_EQ(PoorTarget(), -27);
}

struct BonusCase {
    const char* name;
    void (*set)(CTown&);
    int bonus;
};

TEST_F(SatisfactionTest, TownSituationBonus) {
    const BonusCase cases[] = {
        {"siege", [](CTown& t) { t.m_stateFlags |= TSF_SIEGE; }, -10},
        {"pirates", [](CTown& t) { t.m_stateFlags |= TSF_PIRATES; }, -8},
        {"plague", [](CTown& t) { t.m_stateFlags |= TSF_PLAGUE; }, -10},
        {"blockade bit 9", [](CTown& t) { t.m_stateFlags |= TSF_BLOCKADE_1; }, -6},
        {"blockade bit 10", [](CTown& t) { t.m_stateFlags |= TSF_BLOCKADE_2; }, -4},
        {"famine", [](CTown& t) { t.m_stateFlags |= TSF_FAMINE; }, -10},
        {"wells", [](CTown& t) { t.m_wells = 5; }, 1},          // 6 x 2000 / 10000
        {"hospitals", [](CTown& t) { t.m_hospitals = 3; }, 4},  // 6, capped
        {"streets",
         [](CTown& t) {
             t.m_streetCells = 20;
             t.m_pavedStreetCells = 10;
         },
         2},
        {"feast last week", [](CTown& t) { t.m_feastWord = g_World.GetTick() - kTicksPerWeek; }, 3},
        {"feast today", [](CTown& t) { t.m_feastWord = g_World.GetTick(); }, 4},
        {"feast a month ago", [](CTown& t) { t.m_feastWord = g_World.GetTick() - 4 * kTicksPerWeek; }, 0},
        {"swords", [](CTown& t) { t.m_guardStanding[0] = 3; }, 0},  // 6000 / 10000
        {"many swords", [](CTown& t) { t.m_guardStanding[0] = 30; }, 4},
        {"a quarter inside",
         [](CTown& t) {
             t.m_productionInside = 1;
             t.m_productionTotal = 4;
         },
         2},
        {"all inside",
         [](CTown& t) {
             t.m_productionInside = 4;
             t.m_productionTotal = 4;
         },
         4},
        {"towers", [](CTown& t) { t.m_towers = 7; }, 2},
        {"many towers", [](CTown& t) { t.m_towers = 12; }, 4},
        {"wall guards",
         [](CTown& t) {
             t.m_guardStanding[1] = 1;
             t.m_wallSize = 25;
         },
         2},
        {"many wall guards",
         [](CTown& t) {
             t.m_guardStanding[3] = 2;
             t.m_wallSize = 25;
         },
         4},
        {"church fund", [](CTown& t) { t.m_church.m_fund = 4000; }, 2},
        {"church fund uncapped", [](CTown& t) { t.m_church.m_fund = 20000; }, 5},
    };
    for (const BonusCase& c : cases) {
        SetUp();
        c.set(*town);
        EXPECT_EQ(PoorTarget(), -27 + c.bonus) << c.name;
    }
    // An empty town is content.
    SetUp();
    SetCitizens(*town, 0, 0, 0, 0);
    EXPECT_EQ(PoorTarget(), -27 + 40);
}

TEST_F(SatisfactionTest, MovesTowardTwiceTheTargetWithinItsBounds) {
    struct Step {
        int level;
        int16_t before;
        int16_t after;
    };
    // Target -27 (level 1): twice the target is below every value here.
    town->m_satisfaction[CITIZENS_POOR] = 10;
    town->UpdateSatisfaction();
    EXPECT_EQ(town->m_satisfaction[CITIZENS_POOR], 9);
    town->m_satisfaction[CITIZENS_POOR] = -40;
    town->UpdateSatisfaction();
    EXPECT_EQ(town->m_satisfaction[CITIZENS_POOR], -40);

    // A content empty town climbs toward twice its target (56 at level 0, 82 at level 3), but
    // never past 80.
    SetCitizens(*town, 0, 0, 0, 0);
    const Step steps[] = {{0, 10, 13}, {1, 10, 12}, {2, 10, 11}, {3, 10, 11},
                          {3, 79, 80}, {3, 80, 80}, {0, 80, 79}};
    for (const Step& s : steps) {
        CTown::SetCitizenNeedsLevel(static_cast<uint8_t>(s.level));
        town->m_satisfaction[CITIZENS_WEALTHY] = s.before;
        town->UpdateSatisfaction();
        EXPECT_EQ(town->m_satisfaction[CITIZENS_WEALTHY], s.after) << "level " << s.level;
    }
    // Level 2 steps down by 2; the level is the low two bits of the settings byte.
    CTown::SetCitizenNeedsLevel(6);
    SetCitizens(*town, 1000, 2000, 6900, 100);
    town->m_satisfaction[CITIZENS_RICH] = 0;
    town->UpdateSatisfaction();
    EXPECT_EQ(town->m_satisfactionTarget[CITIZENS_RICH], -20);
    EXPECT_EQ(town->m_satisfaction[CITIZENS_RICH], -2);
}

// --- hiring out of the beggars ---

struct HireCase {
    const char* name;
    int32_t beggars, poor;
    uint16_t poorHousing;
    std::vector<std::pair<int16_t, int>> requests;  // in push order
    int32_t beggarsAfter, poorAfter;
    std::vector<std::pair<int, int>> workers;  // town business type, workers after
};
// Shown by the test runner instead of the case's bytes.
inline void PrintTo(const HireCase& c, std::ostream* os) { *os << c.name; }

class HireTest : public CitizensTest, public ::testing::WithParamInterface<HireCase> {};

TEST_P(HireTest, AssignWorkers) {
    const HireCase& c = GetParam();
    SetCitizens(*town, 10, 10, c.poor, c.beggars);
    town->m_housing[CITIZENS_POOR] = c.poorHousing;
    for (const auto& [key, count] : c.requests)
        g_LabourRequests.Push(key, count);
    town->AssignWorkers();
    EXPECT_EQ(town->m_citizens[CITIZENS_BEGGARS], c.beggarsAfter);
    EXPECT_EQ(town->m_citizens[CITIZENS_POOR], c.poorAfter);
    for (const auto& [type, workers] : c.workers)
        EXPECT_EQ(town->m_businesses[type].m_workers, workers) << type;
}

INSTANTIATE_TEST_SUITE_P(
    Citizens, HireTest,
    ::testing::Values(
        HireCase{"FourBeggarsHireNobody", 4, 100, 200, {{5, 3}}, 4, 100, {{5, 0}}},
        // n = min(4, 100) / 4 = 1 worker: four beggars become poor.
        HireCase{"FiveBeggarsHireOne", 5, 100, 200, {{5, 3}}, 1, 104, {{5, 1}}},
        HireCase{"NoRequests", 50, 100, 200, {}, 50, 100, {}},
        HireCase{"NoRoomForThePoor", 50, 100, 103, {{5, 3}}, 50, 100, {{5, 0}}},
        // n = 10, 30 requested: ratio 3; from the last request: 2, then 4, then 4.
        HireCase{"SharedByRatio", 41, 0, 1000, {{3, 12}, {4, 12}, {5, 6}}, 1, 40, {{3, 4}, {4, 4}, {5, 2}}},
        // An office business outside the pool and a key above 20 are passed over.
        // n = 2, ratio 4 / 2 = 2; the two skipped entries keep their count in the running sum.
        HireCase{"InvalidKeysSkipped",
                 9,
                 0,
                 1000,
                 {{3, 2}, {25, 1}, {static_cast<int16_t>(~999), 1}},
                 1,
                 8,
                 {{3, 2}}}),
    [](const ::testing::TestParamInfo<HireCase>& testInfo) { return std::string(testInfo.param.name); });

TEST_F(CitizensTest, LabourRequestList) {
    EXPECT_EQ(g_LabourRequests.Push(3, 20), 1);
    EXPECT_EQ(g_LabourRequests[0].count, 12);   // stored as 12
    EXPECT_EQ(g_LabourRequests.Push(3, 0), 1);  // nothing added
    EXPECT_EQ(g_LabourRequests.Push(3, -2), 1);
    for (int i = 1; i < 63; ++i)
        g_LabourRequests.Push(4, 1);
    EXPECT_EQ(g_LabourRequests.Size(), 63);
    EXPECT_EQ(g_LabourRequests.Push(5, 1), 63);  // dropped when full
    EXPECT_EQ(g_LabourRequests.GetTotal(), 12 + 62);
}

// --- rising and falling between the classes ---

TEST_F(CitizensTest, ClassesRiseWithSatisfactionAndHousing) {
    // 1200 citizens: at most 1200 >> 7 = 9 move per class and day.
    SetCitizens(*town, 50, 100, 1000, 50);
    town->m_housing[CITIZENS_RICH] = 1000;
    town->m_housing[CITIZENS_WEALTHY] = 1000;
    town->m_housing[CITIZENS_POOR] = 2000;
    town->m_satisfaction[CITIZENS_RICH] = 40;
    town->m_satisfaction[CITIZENS_WEALTHY] = 0;
    town->m_satisfaction[CITIZENS_POOR] = 10;
    town->UpdateCitizenClasses();
    // Rich: t = 80 x 1000 / 160 = 500, halved 250; f = 2 x 250 / 50 + 1 = 11, cut to 9.
    // Wealthy: t = 40 x 1000 / 160 = 250; f = 2 x 250 / 100 + 1 = 6.
    EXPECT_EQ(town->m_citizens[CITIZENS_RICH], 59);
    EXPECT_EQ(town->m_citizens[CITIZENS_WEALTHY], 106);
    EXPECT_EQ(town->m_citizens[CITIZENS_POOR], 985);
    EXPECT_EQ(town->m_population, 1200);
}

TEST_F(CitizensTest, ClassesFallWhenUnhappyOrUnhoused) {
    SetCitizens(*town, 300, 100, 1000, 0);
    town->m_housing[CITIZENS_RICH] = 1000;
    town->m_housing[CITIZENS_WEALTHY] = 5;
    town->m_housing[CITIZENS_POOR] = 2000;
    town->m_satisfaction[CITIZENS_RICH] = -40;
    town->m_satisfaction[CITIZENS_WEALTHY] = 40;
    town->UpdateCitizenClasses();
    // Rich: t = max(0, 35) halved = 17; g = min(2 x 300 / 17 + 1, 1400 >> 7 = 10) = 10.
    // Wealthy: t = 500 but housing 5 gives t = 10; g = min(2 x 100 / 10 + 1, 10) = 10.
    EXPECT_EQ(town->m_citizens[CITIZENS_RICH], 290);
    EXPECT_EQ(town->m_citizens[CITIZENS_WEALTHY], 90);
    EXPECT_EQ(town->m_citizens[CITIZENS_POOR], 1020);
}

TEST_F(CitizensTest, ATooLargeClassKeepsOneCitizen) {
    // p = 100: the rich target is 1 after halving 3; g = min(2 x 5 / 1 + 1, 1306 >> 7 = 10) is
    // not below the class, so all but one fall back. The wealthy then rise by 10.
    SetCitizens(*town, 5, 1, 100, 1200);
    town->m_housing[CITIZENS_RICH] = 100;
    town->m_housing[CITIZENS_WEALTHY] = 100;
    town->m_housing[CITIZENS_POOR] = 1000;
    town->m_satisfaction[CITIZENS_RICH] = -40;
    town->UpdateCitizenClasses();
    EXPECT_EQ(town->m_citizens[CITIZENS_RICH], 1);
    EXPECT_EQ(town->m_citizens[CITIZENS_WEALTHY], 11);
    EXPECT_EQ(town->m_citizens[CITIZENS_POOR], 100 + 4 - 10);
}

TEST_F(CitizensTest, SmallTownsMoveNobody) {
    // Fewer than 128 citizens: the daily move is capped at 0.
    SetCitizens(*town, 10, 20, 60, 8);
    town->m_housing[CITIZENS_POOR] = 100;
    town->m_satisfaction[CITIZENS_RICH] = 80;
    town->m_satisfaction[CITIZENS_WEALTHY] = -40;
    town->UpdateCitizenClasses();
    EXPECT_EQ(town->m_citizens[CITIZENS_RICH], 10);
    EXPECT_EQ(town->m_citizens[CITIZENS_WEALTHY], 20);
    EXPECT_EQ(town->m_citizens[CITIZENS_POOR], 60);
}

TEST_F(CitizensTest, UnhousedPoorLeaveWithTheirJobs) {
    SetCitizens(*town, 50, 100, 1000, 50);
    town->m_housing[CITIZENS_RICH] = 1000;
    town->m_housing[CITIZENS_WEALTHY] = 1000;
    town->m_housing[CITIZENS_POOR] = 500;
    town->m_satisfaction[CITIZENS_RICH] = 40;
    town->m_satisfaction[CITIZENS_POOR] = 10;
    town->m_businesses[5].m_favouredCapacity = 200;  // idle workers
    town->UpdateCitizenClasses();
    // As above 985 poor; excess 485, so 121 workers are released: 484 poor leave.
    EXPECT_EQ(town->m_citizens[CITIZENS_POOR], 985 - 484);
    EXPECT_EQ(town->m_businesses[5].m_favouredCapacity, 200 - 121);
    EXPECT_EQ(town->m_population, 59 + 106 + 501 + 50);
}

TEST_F(CitizensTest, UnhappyPoorLeaveAHundredthAFewAtATime) {
    // No class moves (small cap), satisfaction of the poor negative: leave = 1000 / 100 = 10,
    // 10 / 4 = 2 workers released.
    SetCitizens(*town, 1, 1, 1000, 0);
    town->m_housing[CITIZENS_RICH] = 0;
    town->m_housing[CITIZENS_WEALTHY] = 0;
    town->m_housing[CITIZENS_POOR] = 5000;
    town->m_satisfaction[CITIZENS_RICH] = -40;
    town->m_satisfaction[CITIZENS_WEALTHY] = -40;
    town->m_satisfaction[CITIZENS_POOR] = -5;
    town->m_businesses[4].m_favouredCapacity = 1;
    town->m_businesses[9].m_favouredCapacity = 5;
    town->UpdateCitizenClasses();
    // Rich and wealthy grow by min(f, 1002 >> 7 = 7) each: 14 fewer poor, moved 14, leave -4.
    EXPECT_EQ(town->m_citizens[CITIZENS_RICH], 8);
    EXPECT_EQ(town->m_citizens[CITIZENS_WEALTHY], 8);
    EXPECT_EQ(town->m_citizens[CITIZENS_POOR], 986);

    SetCitizens(*town, 1, 1, 1000, 0);
    town->m_population = 100;  // no class moves today
    town->UpdateCitizenClasses();
    EXPECT_EQ(town->m_citizens[CITIZENS_POOR], 1000 - 8);
    EXPECT_EQ(town->m_businesses[4].m_favouredCapacity, 0);
    EXPECT_EQ(town->m_businesses[9].m_favouredCapacity, 4);
}

// --- releasing workers ---

TEST_F(CitizensTest, ReleaseTakesIdleWorkersFirst) {
    town->m_businesses[0].m_favouredCapacity = 50;  // soldiers are never released
    town->m_businesses[3].m_favouredCapacity = 5;
    town->m_businesses[4].m_favouredCapacity = 10;
    EXPECT_EQ(town->ReleaseWorkers(12), 12);
    EXPECT_EQ(town->m_businesses[0].m_favouredCapacity, 50);
    EXPECT_EQ(town->m_businesses[3].m_favouredCapacity, 0);
    EXPECT_EQ(town->m_businesses[4].m_favouredCapacity, 3);
}

TEST_F(CitizensTest, ReleaseSharesTheRestOverBusySurplus) {
    town->m_businesses[0].m_workers = 100;
    town->m_businesses[5].m_workers = 50;  // 20 above 30
    town->m_businesses[8].m_workers = 90;  // grain growers: 30 above 60
    town->m_businesses[9].m_workers = 31;  // 1 above 30
    // u = 51, ratio 5: brewers give 4, grain growers 6.
    EXPECT_EQ(town->ReleaseWorkers(10), 10);
    EXPECT_EQ(town->m_businesses[0].m_workers, 100);
    EXPECT_EQ(town->m_businesses[5].m_workers, 46);
    EXPECT_EQ(town->m_businesses[8].m_workers, 84);
    EXPECT_EQ(town->m_businesses[9].m_workers, 31);
}

TEST_F(CitizensTest, ReleaseRatioIsAtLeastTwoAndEndsWhenNothingIsLeft) {
    town->m_businesses[5].m_workers = 50;
    town->m_businesses[8].m_workers = 90;
    town->m_businesses[9].m_workers = 31;
    // ratio max(51 / 100, 2) = 2: 10 and 15 released; no office can give the rest.
    EXPECT_EQ(town->ReleaseWorkers(100), 25);
    EXPECT_EQ(town->m_businesses[5].m_workers, 40);
    EXPECT_EQ(town->m_businesses[8].m_workers, 75);
    EXPECT_EQ(town->ReleaseWorkers(0), 0);
}

// --- immigration ---

struct ImmigrationCase {
    const char* name;
    int32_t beggars;
    int16_t attraction;
    uint32_t flags;
    int32_t beggarsAfter;
    uint32_t flagsAfter;
};
// Shown by the test runner instead of the case's bytes.
inline void PrintTo(const ImmigrationCase& c, std::ostream* os) { *os << c.name; }

class ImmigrationTest : public CitizensTest, public ::testing::WithParamInterface<ImmigrationCase> {};

// 10000 citizens with the beggars: attraction 50 gives a target of
// trunc(sqrt(10000 x 50 / 2)) / 3 + 8 = 174; d = 100.
TEST_P(ImmigrationTest, BeggarsMoveTowardTheTarget) {
    const ImmigrationCase& c = GetParam();
    SetCitizens(*town, 1000, 2000, 7000 - c.beggars, c.beggars);
    town->m_yesterdayCitizens[CITIZENS_BEGGARS] = c.beggars;
    town->m_satisfaction[CITIZENS_BEGGARS] = c.attraction;
    town->m_stateFlags = c.flags;
    town->UpdateImmigration();
    EXPECT_EQ(town->m_citizens[CITIZENS_BEGGARS], c.beggarsAfter);
    EXPECT_EQ(town->m_stateFlags, c.flagsAfter);
    EXPECT_EQ(town->m_population, 10000 - c.beggars + c.beggarsAfter);
    const uint32_t slot = TickToDay(g_World.GetTick()) % 8;
    EXPECT_EQ(town->m_immigrationRing[slot], static_cast<uint16_t>(c.beggarsAfter - c.beggars));
}

INSTANTIATE_TEST_SUITE_P(
    Citizens, ImmigrationTest,
    ::testing::Values(ImmigrationCase{"Grow", 100, 50, 0, 120, 0},  // (100 + 4) / 5 = 20
                      ImmigrationCase{"GrowUpToTarget", 170, 50, 0, 174, 0},
                      ImmigrationCase{"PlagueStopsGrowth", 100, 50, TSF_PLAGUE, 100, TSF_PLAGUE},
                      ImmigrationCase{"ShrinkToTarget", 180, 50, 0, 174, 0},  // (100 + 9) / 10 = 10
                      ImmigrationCase{"Shrink", 300, 50, 0, 290, 0},
                      ImmigrationCase{"PlagueStillShrinks", 300, 50, TSF_PLAGUE, 290, TSF_PLAGUE},
                      ImmigrationCase{"NoAttraction", 100, 0, 0, 90, 0},  // target 8
                      // Fed: + 20, then + 20 / 6 + 174 / 2; the flag is used up.
                      ImmigrationCase{"PoorFed", 100, 50, TSF_POOR_FED, 210, 0},
                      ImmigrationCase{"PoorFedDuringPlague", 100, 50, TSF_POOR_FED | TSF_PLAGUE, 100,
                                      TSF_POOR_FED | TSF_PLAGUE}),
    [](const ::testing::TestParamInfo<ImmigrationCase>& testInfo) {
        return std::string(testInfo.param.name);
    });

TEST_F(CitizensTest, FeedingBonusIsGrantedOnce) {
    SetCitizens(*town, 1000, 2000, 6900, 100);
    town->m_satisfaction[CITIZENS_BEGGARS] = 50;
    town->m_stateFlags = TSF_POOR_FED;
    town->UpdateImmigration();
    EXPECT_EQ(town->m_citizens[CITIZENS_BEGGARS], 210);
    // Next day: 10110 citizens, target trunc(sqrt(252750)) / 3 + 8 = 175; d = 100: shrink by 10.
    town->UpdateImmigration();
    EXPECT_EQ(town->m_citizens[CITIZENS_BEGGARS], 200);
}

// The roots are taken in double precision: sqrt(25010000) = 5001^2 - 1 is 5000.9999, which
// single precision rounds to 5001.
TEST_F(CitizensTest, ImmigrationRootsAreExact) {
    SetCitizens(*town, 1, 1, 25009998, 0);
    town->m_satisfaction[CITIZENS_BEGGARS] = 2;  // target 5000 / 3 + 8 = 1674
    town->UpdateImmigration();
    EXPECT_EQ(town->m_citizens[CITIZENS_BEGGARS], (5000 + 4) / 5);
}

TEST_F(CitizensTest, RescaleClassesToJobs) {
    town->m_businesses[3].m_workers = 60;
    town->m_businesses[4].m_workers = 30;
    town->m_businesses[4].m_favouredCapacity = 10;
    SetCitizens(*town, 50, 150, 800, 33);
    town->RescaleClassesToJobs();
    // jobs 400, x = 0.4.
    EXPECT_EQ(town->m_citizens[CITIZENS_RICH], 20);
    EXPECT_EQ(town->m_citizens[CITIZENS_WEALTHY], 60);
    EXPECT_EQ(town->m_citizens[CITIZENS_POOR], 320);
    EXPECT_EQ(town->m_population, 433);
}

}  // namespace
