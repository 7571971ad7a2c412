// Workers of the businesses: dismissal into the beggars, a town business's demand, hiring
// from the beggars and the other businesses' reserve, and release into the reserve.
#include "BusinessFixture.h"

namespace {

class Dismissal : public BusinessTest {
protected:
    CBusiness& Potters() {
        CBusiness& b = Town().m_businesses[WF_POTTERS];
        b.m_workers = 10;
        return b;
    }
};

TEST_F(Dismissal, OneWorkerStaysUnlessForced) {
    SetCitizens(Town(), 500, 500, 500, 0);
    CBusiness& b = Potters();
    b.m_workers = 3;
    b.DismissWorkers(3, false);
    EXPECT_EQ(b.m_workers, 1);
    EXPECT_EQ(Town().m_citizens[CITIZENS_BEGGARS], 8);

    b.m_workers = 3;
    b.DismissWorkers(3, true);
    EXPECT_EQ(b.m_workers, 0);
    EXPECT_EQ(Town().m_citizens[CITIZENS_BEGGARS], 8 + 12);

    b.m_workers = 3;
    b.DismissWorkers(0, true);
    b.DismissWorkers(-4, true);
    EXPECT_EQ(b.m_workers, 3);
}

// Four citizens a worker, taken from the classes by size; the population stays the same.
TEST_F(Dismissal, FamiliesComeFromTheClassesBySize) {
    SetCitizens(Town(), 101, 201, 401, 7);
    Potters().DismissWorkers(7, false);
    // Rooms 100, 200, 400, weights x 10, sum 7000 scaled to 437: 28 x 62 / 437 = 3,
    // 28 x 125 / 437 = 8, 28 x 250 / 437 = 16, and one single from the poor.
    EXPECT_EQ(Town().m_citizens[CITIZENS_RICH], 98);
    EXPECT_EQ(Town().m_citizens[CITIZENS_WEALTHY], 193);
    EXPECT_EQ(Town().m_citizens[CITIZENS_POOR], 384);
    EXPECT_EQ(Town().m_citizens[CITIZENS_BEGGARS], 7 + 28);
    EXPECT_EQ(Town().m_population, 101 + 201 + 401 + 7);
    EXPECT_EQ(Town().m_businesses[WF_POTTERS].m_workers, 3);
}

// The weights are scaled down by 16 while their sum is above 4096; the truncation of the
// scaled shares decides here: 0, 1 and 10 citizens and one single from the poor (unscaled it
// would be 0, 1, 9 and singles from the poor and the wealthy).
TEST_F(Dismissal, ScaledWeightsDecideTheShares) {
    SetCitizens(Town(), 50, 100, 733, 0);
    Potters().DismissWorkers(3, false);
    EXPECT_EQ(Town().m_citizens[CITIZENS_RICH], 50);
    EXPECT_EQ(Town().m_citizens[CITIZENS_WEALTHY], 99);
    EXPECT_EQ(Town().m_citizens[CITIZENS_POOR], 722);
    EXPECT_EQ(Town().m_citizens[CITIZENS_BEGGARS], 12);
}

// A discontented class gives more: weight 10 - satisfaction when that is negative.
TEST_F(Dismissal, DiscontentedClassesGiveMore) {
    SetCitizens(Town(), 101, 101, 101, 0);
    Town().m_satisfaction[CITIZENS_POOR] = -10;
    Town().m_satisfaction[CITIZENS_RICH] = 30;  // content classes weigh 10 whatever their mood
    Potters().DismissWorkers(4, false);
    // Weights 1000, 1000, 2000: 4, 4 and 8 citizens.
    EXPECT_EQ(Town().m_citizens[CITIZENS_RICH], 97);
    EXPECT_EQ(Town().m_citizens[CITIZENS_WEALTHY], 97);
    EXPECT_EQ(Town().m_citizens[CITIZENS_POOR], 93);
}

// Every class down to one citizen: nothing can be taken, the dismissal still ends and the
// workers go.
TEST_F(Dismissal, EndsWhenEveryClassHoldsOne) {
    SetCitizens(Town(), 1, 1, 1, 5);
    CBusiness& b = Potters();
    b.m_workers = 5;
    b.DismissWorkers(2, false);
    EXPECT_EQ(b.m_workers, 3);
    EXPECT_EQ(Town().m_citizens[CITIZENS_RICH], 1);
    EXPECT_EQ(Town().m_citizens[CITIZENS_WEALTHY], 1);
    EXPECT_EQ(Town().m_citizens[CITIZENS_POOR], 1);
    EXPECT_EQ(Town().m_citizens[CITIZENS_BEGGARS], 5);

    SetCitizens(Town(), 0, -3, 1, 0);
    b.DismissWorkers(3, true);
    EXPECT_EQ(b.m_workers, 0);
}

// Whole groups of four that cannot be found keep their worker; single citizens come one at a
// time while a class holds more than one, and the search ends when none does.
TEST_F(Dismissal, GroupsNotFoundKeepTheirWorkerAndSinglesEnd) {
    SetCitizens(Town(), 1, 1, 4, 0);
    CBusiness& b = Potters();
    b.m_workers = 2;
    b.DismissWorkers(2, true);
    // 8 wanted, the poor give 3: one whole group missing keeps its worker; the single left
    // finds nobody.
    EXPECT_EQ(b.m_workers, 1);
    EXPECT_EQ(Town().m_citizens[CITIZENS_POOR], 1);
    EXPECT_EQ(Town().m_citizens[CITIZENS_BEGGARS], 3);

    // Rooms 1, 1, 1: one each by weight, the fourth as a single... from nobody.
    SetCitizens(Town(), 2, 2, 2, 0);
    b.m_workers = 5;
    b.DismissWorkers(1, false);
    EXPECT_EQ(b.m_workers, 4);
    EXPECT_EQ(Town().m_citizens[CITIZENS_BEGGARS], 3);
    EXPECT_EQ(Town().m_population, 6);
}

TEST_F(BusinessTest, DismissalOutsideATownOnlyCountsDown) {
    CBusiness b = Make(WF_POTTERS, 5, 1024);
    b.m_town = 200;
    b.DismissWorkers(2, false);
    EXPECT_EQ(b.m_workers, 3);
}

// --- demand -----------------------------------------------------------------------------

struct DemandCase {
    int32_t stock;
    int workers;
    int32_t wanted;
};

class WorkerDemand : public BusinessTest, public ::testing::WithParamInterface<DemandCase> {};

TEST_P(WorkerDemand, FollowsTheOutputStock) {
    const DemandCase& c = GetParam();
    SetThresholds(Town(), 1000);  // beer: 1000, 2000, 3000, 4000
    Town().m_goods.m_stock[GOOD_BEER] = c.stock;
    CBusiness& b = Town().m_businesses[WF_BREWERS];
    b.m_workers = static_cast<uint16_t>(c.workers);
    EXPECT_EQ(b.GetWorkerDemand(), c.wanted);
}

INSTANTIATE_TEST_SUITE_P(Thresholds, WorkerDemand,
                         ::testing::Values(DemandCase{4001, 20, 1}, DemandCase{4000, 20, 21},
                                           DemandCase{3001, 20, 21}, DemandCase{3000, 20, 22},
                                           DemandCase{2001, 20, 22}, DemandCase{2000, 20, 24},
                                           DemandCase{1001, 20, 24}, DemandCase{1000, 20, 28},
                                           DemandCase{0, 20, 28},
                                           DemandCase{0, 85, 90},  // the brewers' town cap
                                           DemandCase{99999, 85, 1}));

// --- hiring -----------------------------------------------------------------------------

TEST_F(BusinessTest, HiringTakesBeggarsThenOtherBusinessesReserve) {
    CTown& town = Town();
    SetCitizens(town, 10, 10, 100, 10);
    town.m_satisfaction[CITIZENS_POOR] = 1;
    town.m_businesses[WF_SOLDIERS].m_favouredCapacity = 9;  // type 0 is not asked
    town.m_businesses[WF_SHIPYARD_WORKERS].m_favouredCapacity = 1;
    town.m_businesses[WF_BREWERS].m_favouredCapacity = 7;  // its own reserve is not taken
    town.m_businesses[WF_WORKSHOP].m_favouredCapacity = 5;
    CBusiness& b = town.m_businesses[WF_BREWERS];
    b.m_workers = 3;

    int32_t count = 6;
    b.HireTownWorkers(count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(b.m_workers, 9);
    EXPECT_EQ(town.m_citizens[CITIZENS_BEGGARS], 2);  // two workers from eight beggars
    EXPECT_EQ(town.m_citizens[CITIZENS_POOR], 108);
    EXPECT_EQ(town.m_businesses[WF_SOLDIERS].m_favouredCapacity, 9);
    EXPECT_EQ(town.m_businesses[WF_SHIPYARD_WORKERS].m_favouredCapacity, 0);
    EXPECT_EQ(town.m_businesses[WF_BREWERS].m_favouredCapacity, 7);
    EXPECT_EQ(town.m_businesses[WF_WORKSHOP].m_favouredCapacity, 2);

    // Poor without satisfaction let no beggar work; short of people the count stays open.
    town.m_satisfaction[CITIZENS_POOR] = 0;
    count = 10;
    b.HireTownWorkers(count);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(town.m_citizens[CITIZENS_BEGGARS], 2);
    EXPECT_EQ(b.m_workers, 11);
}

// --- release ----------------------------------------------------------------------------

TEST_F(BusinessTest, ReleaseKeepsOneWorkerAndFillsTheReserve) {
    SetCitizens(Town(), 100, 100, 100, 0);
    CBusiness& b = Town().m_businesses[WF_POTTERS];
    b.m_workers = 25;
    b.ReleaseTownWorkers(40);
    EXPECT_EQ(b.m_workers, 1);
    EXPECT_EQ(b.m_favouredCapacity, 24);
    EXPECT_FLOAT_EQ(b.m_level, 0.48f);  // a fiftieth of the reserve, kept as a fraction
    EXPECT_EQ(Town().m_citizens[CITIZENS_BEGGARS], 0);
}

// In a small business the reserve's whole fiftieths leave through dismissal; what left is
// taken off the fraction twice.
TEST_F(BusinessTest, ReserveLeavesBitByBit) {
    SetCitizens(Town(), 100, 100, 100, 0);
    CBusiness& b = Town().m_businesses[WF_POTTERS];
    b.m_workers = 10;
    b.m_favouredCapacity = 10;
    b.m_level = 0.9f;
    b.ReleaseTownWorkers(0);
    // 0.9 + 0.2 = 1.1: one leaves; the fraction becomes 0.1 - 1.
    EXPECT_EQ(b.m_workers, 10);
    EXPECT_EQ(b.m_favouredCapacity, 9);
    EXPECT_NEAR(b.m_level, -0.9f, 1e-5f);
    EXPECT_EQ(Town().m_citizens[CITIZENS_BEGGARS], 4);

    // The next days nobody leaves until the fraction is whole again.
    for (int day = 0; day < 5; ++day)
        b.ReleaseTownWorkers(0);
    EXPECT_EQ(b.m_favouredCapacity, 9);
    EXPECT_EQ(Town().m_citizens[CITIZENS_BEGGARS], 4);
}

// A business of 30 or more people keeps its reserve.
TEST_F(BusinessTest, LargeBusinessKeepsItsReserve) {
    CBusiness& b = Town().m_businesses[WF_POTTERS];
    b.m_workers = 25;
    b.m_favouredCapacity = 10;
    b.m_level = 0.9f;
    b.ReleaseTownWorkers(0);
    EXPECT_EQ(b.m_workers, 25);
    EXPECT_EQ(b.m_favouredCapacity, 10);
    EXPECT_NEAR(b.m_level, 0.1f, 1e-5f);
}

// More whole fiftieths than the reserve holds (its people were hired away meanwhile): only
// the reserve leaves, it never counts below zero.
TEST_F(BusinessTest, ReserveNeverCountsBelowZero) {
    SetCitizens(Town(), 100, 100, 100, 0);
    CBusiness& b = Town().m_businesses[WF_POTTERS];
    b.m_workers = 5;
    b.m_favouredCapacity = 1;
    b.m_level = 3.5f;
    b.ReleaseTownWorkers(0);
    EXPECT_EQ(b.m_favouredCapacity, 0);
    EXPECT_EQ(b.m_workers, 5);
    EXPECT_EQ(Town().m_citizens[CITIZENS_BEGGARS], 4);
}

// Soldiers, shipyard workers and bricklayers have no reserve: they dismiss.
TEST_F(BusinessTest, ServiceTypesDismissInsteadOfKeepingAReserve) {
    SetCitizens(Town(), 100, 100, 100, 0);
    CBusiness& b = Town().m_businesses[WF_BRICKLAYERS];
    b.m_workers = 10;
    b.ReleaseTownWorkers(3);
    EXPECT_EQ(b.m_workers, 7);
    EXPECT_EQ(b.m_favouredCapacity, 0);
    EXPECT_EQ(Town().m_citizens[CITIZENS_BEGGARS], 12);
}

}  // namespace
