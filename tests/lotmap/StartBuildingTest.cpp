// Starting buildings: the town's own orders, a trader's payment from its office and the
// market, refusals, finishing every construction and removing a chain of buildings.
#include <gtest/gtest.h>

#include "LotMapFixture.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"

namespace {

// Checks that an order for a building moves materials, money, a lot record, a construction slot
// and map cells together, and that a refused order takes no lot record. Each test starts with a
// trader, a stocked market, an empty lot table and a map whose cells are all open to building.
// StartBuilding builds at a given cell, while BuildByTown is given none; both return 1 for a
// building started and 0 for a refusal. FinishAllConstructions then brings the remaining work to 0
// and frees the slot, and RemoveBuildings gives back record and ground.
class StartBuildingTest : public TownTraderTest {
protected:
    void SetUp() override {
        TownTraderTest::SetUp();
        SetUpTraderAndMarket(10000000, 200000);
        CTown& town = g_Towns[kTown];
        town.ClearLots();
        // '+' with '*' makes every cell 191: 128 for inside the wall, 32, and the five lot-class
        // bits 1, 2, 4, 8 and 16.
        town.m_lotMap = Drawn(std::vector<std::string>(16, std::string(16, '+')),
                              std::vector<std::string>(16, std::string(16, '*')));
        town.m_lotMap.m_points[0] = TownPoint{8, 8};
        town.m_lotMap.m_points[3] = TownPoint{6, 10};
    }
};

TEST_F(StartBuildingTest, TheTownsOwnOrderTakesItsFullMaterials) {
    CTown& town = g_Towns[kTown];
    ASSERT_EQ(town.BuildByTown(BT_GABLED_HOUSE, true), 1);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_TILES], 200000 - 40 * 2000);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_TIMBER], 200000 - 10 * 2000);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_IRON_GOODS], 200000 - 10 * 200);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_HEMP], 200000);
    const uint16_t lot = town.m_publicList;
    ASSERT_LT(lot, town.GetLotCapacity());
    EXPECT_EQ(town.m_constructionSlots[0], lot);
    EXPECT_EQ(town.m_lots[lot].owner, 255);
    EXPECT_EQ(town.m_lots[lot].remaining, 100);
    EXPECT_EQ(town.m_houseBalance, 1);
    // The building's value 11 replaces the lot bits, but the inside-wall bit, 128, has to survive.
    EXPECT_EQ(town.m_lotMap.Cell(town.m_lots[lot].row, town.m_lots[lot].column), 128 + 11);

    town.FinishAllConstructions();
    EXPECT_EQ(town.m_lots[lot].remaining, 0);
    EXPECT_EQ(town.m_constructionSlots[0], 0xFFFF);

    // The town lacks hemp for a hunting lodge.
    town.m_goods.m_stock[GOOD_HEMP] = 10 * 2000 - 1;
    EXPECT_EQ(town.BuildByTown(3, true), 0);
}

TEST_F(StartBuildingTest, RemovingBuildingsGivesTheGroundBack) {
    CTown& town = g_Towns[kTown];
    const CTownLotMap before = town.m_lotMap;
    ASSERT_EQ(town.StartBuilding(255, 6, 10, BT_MERCHANTS_HOUSE, 32), 1);
    ASSERT_EQ(town.StartBuilding(255, 12, 6, 3, 32), 1);
    const uint16_t house = town.m_publicList;
    town.FinishAllConstructions();
    town.RemoveBuildings(house);
    EXPECT_EQ(town.m_lotFreeHead, house);
    EXPECT_EQ(town.m_lots[house].type, 255);
    // Without the wall bit the cell was 63 and comes back as 59: removal does not reopen class 2,
    // whose bit is 4.
    EXPECT_EQ(town.m_lotMap.Cell(6, 10) & 0x7F, 32 | 1 | 2 | 8 | 16);
    EXPECT_TRUE(town.m_lotMap.IsSiteFreeFor(6, 10, BT_MERCHANTS_HOUSE, 32));
    EXPECT_NE(town.m_lotMap, before);  // the hunting lodge still stands
}

TEST_F(StartBuildingTest, RefusalsChangeNothing) {
    CTown& town = g_Towns[kTown];
    EXPECT_EQ(town.StartBuilding(static_cast<uint8_t>(m_trader), 6, 10, 5, 32), 0);  // no office
    EXPECT_EQ(town.StartBuilding(255, 6, 10, 39, 32), 0);
    EXPECT_EQ(town.StartBuilding(255, 6, 10, BT_WELL, 0), 0);  // not a house-lot cell
    // 0xFFFF marks a free slot, so 0xFFFE makes each one busy.
    for (int i = 0; i < CTown::kConstructionSlots; ++i)
        town.m_constructionSlots[i] = 0xFFFE;
    EXPECT_EQ(town.StartBuilding(255, 6, 10, 3, 32), 0);
    EXPECT_EQ(town.BuildByTown(3, true), 0);
    // The first record taken would grow the table to 128, so a capacity of 0 shows that every
    // refusal came before a lot was allocated.
    EXPECT_EQ(town.GetLotCapacity(), 0);
}

// A trader's materials come from its office first; the rest is bought and leaves the town's
// stock. The fisherman's house without whaling is charged at its table value (50) x 60.
TEST_F(StartBuildingTest, ATraderPaysFromItsOfficeThenTheMarket) {
    CTown& town = g_Towns[kTown];
    CKontor* office = g_World.FindKontor(m_trader, kTown, true);
    ASSERT_NE(office, nullptr);
    office->m_goods.m_stock[GOOD_TILES] = 30 * 2000;
    office->m_goods.m_stock[GOOD_TIMBER] = 9 * 2000;
    office->m_goods.m_stock[GOOD_IRON_GOODS] = 9 * 200;
    office->m_goods.m_stock[GOOD_HEMP] = 9 * 2000;
    town.m_townWord = 0;
    // The house goes on a fishing-site cell, value 14, which the fixture's ground lacks.
    town.m_lotMap.Cell(14, 6) = 14;
    const int32_t tileCost = g_PriceTable.GetPurchaseCost(GOOD_TILES, kTown, 10 * 2000);
    const int32_t money = g_World.GetTrader(m_trader)->m_money;
    ASSERT_EQ(town.StartBuilding(static_cast<uint8_t>(m_trader), 14, 6, BT_FISHERMAN, 32), 1);
    EXPECT_EQ(office->m_goods.m_stock[GOOD_TILES], 0);
    EXPECT_EQ(office->m_goods.m_stock[GOOD_TIMBER], 4 * 2000);
    EXPECT_EQ(office->m_goods.m_stock[GOOD_HEMP], 0);  // half of 20 loads, 10: 9 held, 1 bought
    EXPECT_EQ(town.m_goods.m_stock[GOOD_TILES], 200000 - 10 * 2000);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_HEMP], 200000 - 2000);
    const int32_t hempCost = g_PriceTable.GetPurchaseCost(GOOD_HEMP, kTown, 2000);
    // The building money is 3000. Timber and iron goods add nothing, since the office holds more
    // than the order takes.
    EXPECT_EQ(money - g_World.GetTrader(m_trader)->m_money, 50 * 60 + tileCost + hempCost);
    EXPECT_EQ(office->m_firstProductionLot, town.m_constructionSlots[0]);
}

}  // namespace
