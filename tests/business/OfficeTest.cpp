// Businesses of a trading office: set-up from the building count, worker requests, a day of
// production into the office's store with the idle mask and the average prices, and the
// figures of the building window.
#include <cmath>

#include "BusinessFixture.h"
#include "world/BuildingInfo.h"
#include "world/Kontor.h"

namespace {

class OfficeBusiness : public BusinessTest {
protected:
    static constexpr uint16_t kOwner = 0;

    void SetUp() override {
        BusinessTest::SetUp();
        AddTraders(1, 0);  // a human owner
        office = g_World.FindKontor(kOwner, kTown, true);
        ASSERT_NE(office, nullptr);
        Town().m_upkeepRate = 40;
        Town().m_businesses[WF_WEAVERS].m_next = 1000;  // the town's base productivity
        Town().m_businesses[WF_FISHERMEN].m_next = 1024;
        SetCitizens(Town(), 300, 300, 300, 0);
    }

    // A business of the office for finished buildings of the type, staffed.
    CBusiness& Add(int type, uint16_t buildings, int workers) {
        const uint16_t index = g_World.AllocateBusiness();
        CBusiness& b = *g_World.GetBusiness(index);
        b.Init(kTown, static_cast<uint8_t>(type), buildings);
        b.SetCapacities(buildings, buildings, buildings);
        b.m_workers = static_cast<uint16_t>(workers);
        b.m_next = office->m_firstBusiness;
        office->m_firstBusiness = index;
        return b;
    }

    uint32_t& IdleMask() { return g_World.GetTrader(kOwner)->m_idleMasks[kTown]; }

    CKontor* office = nullptr;
};

TEST_F(OfficeBusiness, LargerBusinessesAreMoreProductive) {
    CBusiness& two = Add(WF_WEAVERS, 2, 0);
    CBusiness& nine = Add(WF_WEAVERS, 9, 0);
    EXPECT_EQ(two.m_productivity, 1000u);
    EXPECT_EQ(nine.m_productivity, 1150u);
    EXPECT_EQ(nine.m_finishedCapacity, 270);
    nine.SetBuildingCount(3);
    EXPECT_EQ(nine.m_productivity, 1050u);
    nine.SetBuildingCount(6);
    EXPECT_EQ(nine.m_productivity, 1100u);
}

TEST_F(OfficeBusiness, RequestsWhatTheLevelAsksAndDismissesTheRest) {
    CBusiness& b = Add(WF_WEAVERS, 2, 50);
    const uint16_t index = office->m_firstBusiness;
    b.RequestWorkers(index);
    ASSERT_EQ(g_LabourRequests.Size(), 1);
    EXPECT_EQ(g_LabourRequests[0].key, static_cast<int16_t>(~index));
    EXPECT_EQ(g_LabourRequests[0].count, 10);

    b.m_level = 0.5f;  // 60 x 0.5 + 0.4 = 30
    b.RequestWorkers(index);
    EXPECT_EQ(b.m_workers, 30);
    EXPECT_EQ(Town().m_citizens[CITIZENS_BEGGARS], 80);
}

// A staffed business whose output did not grow marks its type in the owner's idle mask.
TEST_F(OfficeBusiness, StaffedBusinessWithoutOutputIsIdle) {
    CBusiness& b = Add(WF_WEAVERS, 2, 30);
    b.ProduceForKontor(*office, IdleMask());
    EXPECT_EQ(IdleMask(), 1u << WF_WEAVERS);
    EXPECT_EQ(office->m_goods.m_status & 0xFFFF, 1u);

    IdleMask() = 0;
    office->m_goods.m_stock[GOOD_WOOL] = 10000;
    b.ProduceForKontor(*office, IdleMask());
    EXPECT_EQ(IdleMask(), 0u);
    EXPECT_EQ(office->m_goods.m_stock[GOOD_CLOTH], 585);  // 30 x 1000 x 20 >> 10

    // Nobody at work is not idle.
    office->m_goods.m_stock[GOOD_WOOL] = 0;
    b.m_workers = 0;
    b.ProduceForKontor(*office, IdleMask());
    EXPECT_EQ(IdleMask(), 0u);
}

// The pending production of an office business is its full-staff output, into its town.
TEST_F(OfficeBusiness, OfficeSmithyMakesSwordsAndBooksItsTownsPending) {
    Town().m_businesses[WF_SMITHY].m_next = 1024;
    CBusiness& b = Add(WF_SMITHY, 2, 5);  // capacity 30
    for (int g : {GOOD_TIMBER, GOOD_LEATHER, GOOD_HEMP, GOOD_IRON_GOODS})
        office->m_goods.m_stock[g] = 1000;
    b.ProduceForKontor(*office, IdleMask());
    EXPECT_EQ(office->m_goods.m_stock[GOOD_SWORD], 10);
    EXPECT_EQ(Town().m_pendingProduction[GOOD_SWORD], 32 * 30 * 1024 >> 14);
    EXPECT_EQ(IdleMask(), 0u);
}

// Average price: (wages at the human rate + upkeep + inputs at their average + old stock at
// the old average) over the new stock.
TEST_F(OfficeBusiness, ProducedGoodsTakeTheirCostIntoTheAveragePrice) {
    CBusiness& b = Add(WF_WEAVERS, 2, 30);  // 585 cloth a day
    office->m_goods.m_stock[GOOD_WOOL] = 10000;
    office->m_averagePrice[GOOD_WOOL] = 0.5f;
    office->m_goods.m_stock[GOOD_CLOTH] = 415;
    office->m_averagePrice[GOOD_CLOTH] = 2.0f;
    b.ProduceForKontor(*office, IdleMask());
    // 30 x 44 / 3 = 440 wages, 2 buildings x 40 upkeep, 585 wool x 0.5: 812.5.
    EXPECT_FLOAT_EQ(office->m_averagePrice[GOOD_CLOTH], (812.5f + 415 * 2.0f) / 1000.0f);
    EXPECT_FLOAT_EQ(office->m_averagePrice[GOOD_WOOL], 0.5f);
}

// Fishermen where the town hunts whales: their cost grows by 25 / 3 a worker and train oil
// takes 40 % of it.
TEST_F(OfficeBusiness, WhalingFishermenShareTheirCostWithTrainOil) {
    Town().m_townWord = 1024;
    CBusiness& b = Add(WF_FISHERMEN, 1, 30);  // 2000 fish, 810 train oil
    office->m_goods.m_stock[GOOD_SALT] = office->m_goods.m_stock[GOOD_HEMP] = 10000;
    b.ProduceForKontor(*office, IdleMask());
    ASSERT_EQ(office->m_goods.m_stock[GOOD_FISH], 2000);
    ASSERT_EQ(office->m_goods.m_stock[GOOD_TRAIN_OIL], 810);
    // 30 x 37 / 3 = 370 wages, 40 upkeep, no input prices, 250 for whaling: 660.
    EXPECT_FLOAT_EQ(office->m_averagePrice[GOOD_TRAIN_OIL], 660.0f * 0.4f / 810.0f);
    EXPECT_FLOAT_EQ(office->m_averagePrice[GOOD_FISH], (660.0f - 660.0f * 0.4f) / 2000.0f);
}

TEST_F(OfficeBusiness, BuildingWindowFigures) {
    CBusiness& b = Add(WF_WEAVERS, 2, 30);
    office->m_goods.m_stock[GOOD_WOOL] = 1000;
    b.ProduceForKontor(*office, IdleMask());
    BuildingInfoRecord info;
    b.DescribeProduction(info, office->m_goods);
    EXPECT_EQ(info.workers, 30);
    EXPECT_EQ(info.maxWorkers, 60);
    EXPECT_EQ(info.level, 100);
    EXPECT_EQ(info.rate, 50);  // 585 of 1171 at full capacity
    EXPECT_EQ(info.producedGoods[0], GOOD_CLOTH);
    EXPECT_EQ(info.producedGoods[1], 0xFF);
    EXPECT_EQ(info.producedAmounts[0], 585u * 7 / 20);  // tenths of a barrel a week
    EXPECT_EQ(info.consumedGoods[0], GOOD_WOOL);
    EXPECT_EQ(info.consumedGoods[1], 0xFF);
    EXPECT_EQ(info.consumedAmounts[0], 585u * 7 * 10 / 2000);  // tenths of a load a week
    EXPECT_EQ(info.shortage[0], 1);                            // 415 wool left for a day that needs 585
    EXPECT_EQ(info.weeklyCost, 44 * 30 * 7 / 3 + 2 * 40 * 7);

    // Without any wool at all the rate reads 0; a lower level shows in percent.
    office->m_goods.m_stock[GOOD_WOOL] = 0;
    b.m_level = 0.456f;
    b.DescribeProduction(info, office->m_goods);
    EXPECT_EQ(info.rate, 0);
    EXPECT_EQ(info.level, 46);
}

// The office's day runs production and wages for every business of its chain.
TEST_F(OfficeBusiness, OfficeDayProducesAndPays) {
    CBusiness& b = Add(WF_WEAVERS, 2, 30);
    office->m_goods.m_stock[GOOD_WOOL] = 10000;
    office->DailyUpdate(kDayOfYear);
    EXPECT_EQ(office->m_goods.m_stock[GOOD_CLOTH], 585);
    EXPECT_EQ(office->m_goods.m_producedToday[GOOD_CLOTH], 585);
    EXPECT_EQ(office->m_goods.m_history[GOOD_CLOTH][Slot()], 585);
    EXPECT_EQ(g_World.GetTrader(kOwner)->m_accounts[CTrader::ACC_OFFICE_WAGES_WEEK], 440);
    EXPECT_EQ(office->m_workersToday, b.m_workers);
}

}  // namespace
