// The town's lot table (records taken and given back, its cap) and the cost record of a
// building.
#include <gtest/gtest.h>

#include "LotMapFixture.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"

namespace {

constexpr uint16_t kNone = 0xFFFF;

TEST_F(LotMapTest, TheTableGrowsBy128ChainedRecords) {
    CTown& town = g_Towns[3];
    town.ClearLots();
    EXPECT_EQ(town.AllocateLot(), 0);
    ASSERT_EQ(town.GetLotCapacity(), 128);
    EXPECT_EQ(town.m_lots[0].next, kNone);
    EXPECT_EQ(town.m_lotFreeHead, 1);
    EXPECT_EQ(town.m_lots[1], (TownLot{255, 255, 255, 255, 2, 255, 255}));
    EXPECT_EQ(town.m_lots[127].next, 128);
    for (int i = 1; i < 128; ++i)
        EXPECT_EQ(town.AllocateLot(), i);
    EXPECT_EQ(town.AllocateLot(), 128);
    EXPECT_EQ(town.GetLotCapacity(), 256);
}

TEST_F(LotMapTest, FreeLotRefusesWhatIsNotInUse) {
    CTown& town = g_Towns[3];
    town.ClearLots();
    const uint16_t a = town.AllocateLot(), b = town.AllocateLot();
    town.m_lots[a].next = b;  // a chain a -> b
    town.m_lots[a].remaining = 7;
    EXPECT_FALSE(town.FreeLot(b));                      // linked from a
    EXPECT_FALSE(town.FreeLot(town.m_lotFreeHead));     // the free head
    EXPECT_FALSE(town.FreeLot(town.GetLotCapacity()));  // out of range
    town.m_lots[a].next = kNone;
    const uint16_t head = town.m_lotFreeHead;
    ASSERT_TRUE(town.FreeLot(a));
    EXPECT_EQ(town.m_lots[a], (TownLot{255, 255, 255, 255, head, 0, 0}));
    EXPECT_EQ(town.m_lotFreeHead, a);
    EXPECT_EQ(town.AllocateLot(), a);
}

TEST_F(LotMapTest, TheTableStopsGrowingAtItsCap) {
    CTown& town = g_Towns[3];
    town.ClearLots();
    for (uint32_t i = 0; i < CTown::kMaxLots; ++i)
        ASSERT_EQ(town.AllocateLot(), i);
    EXPECT_EQ(town.GetLotCapacity(), CTown::kMaxLots);
    EXPECT_EQ(town.AllocateLot(), kNone);
    EXPECT_EQ(town.GetLotCapacity(), CTown::kMaxLots);
    ASSERT_TRUE(town.FreeLot(100));
    EXPECT_EQ(town.AllocateLot(), 100);
}

class BuildCostTest : public TownTraderTest {
protected:
    void SetUp() override {
        TownTraderTest::SetUp();
        SetUpTraderAndMarket(1000000, 400000);
    }
    BuildCostRecord Costs(int type) {
        BuildCostRecord r;
        r.type = static_cast<uint16_t>(type);
        r.trader = m_trader;
        g_Towns[kTown].GetBuildCosts(r);
        return r;
    }
};

TEST_F(BuildCostTest, OnlyTheOfficeBuildingWithoutAnOfficeEverythingElseWithOne) {
    EXPECT_TRUE(Costs(BT_TRADING_OFFICE).officeCondition);
    EXPECT_FALSE(Costs(5).officeCondition);
    ASSERT_NE(g_World.FindKontor(m_trader, kTown, true), nullptr);
    EXPECT_FALSE(Costs(BT_TRADING_OFFICE).officeCondition);
    for (int type : {0, 5, 21, 31, 38})
        EXPECT_TRUE(Costs(type).officeCondition) << type;
}

TEST_F(BuildCostTest, SixBusySlotsClearTheSlotFlag) {
    ASSERT_NE(g_World.FindKontor(m_trader, kTown, true), nullptr);
    CTown& town = g_Towns[kTown];
    for (int i = 0; i < 5; ++i)
        town.m_constructionSlots[i] = static_cast<uint16_t>(i);
    EXPECT_EQ(Costs(5).slotFree, 1);
    town.m_constructionSlots[5] = 9;
    const BuildCostRecord r = Costs(5);
    EXPECT_EQ(r.slotFree, 0);
    EXPECT_FALSE(g_Towns[kTown].GetBuildCosts(const_cast<BuildCostRecord&>(r)));
}

// A fisherman's house where the town has no whaling: half the money (table value 50 x 50) and
// half the hemp.
TEST_F(BuildCostTest, TheFishermansHouseIsCheapWithoutWhaling) {
    CKontor* office = g_World.FindKontor(m_trader, kTown, true);
    ASSERT_NE(office, nullptr);
    for (int g : kBuildMaterialGoods)
        office->m_goods.m_stock[g] = 1000000;  // nothing to buy
    g_Towns[kTown].m_townWord = 0;
    BuildCostRecord r = Costs(BT_FISHERMAN);
    EXPECT_EQ(r.needed[3], 10);
    EXPECT_EQ(r.money, 2500);
    EXPECT_EQ(r.days, 20);
    g_Towns[kTown].m_townWord = 3;
    r = Costs(BT_FISHERMAN);
    EXPECT_EQ(r.needed[3], 20);
    EXPECT_EQ(r.money, 5000);
}

// The office's stock counts in whole loads and barrels; the rest is bought at the market, and
// what the market lacks clears the stock flag.
TEST_F(BuildCostTest, WhatTheOfficeLacksIsBought) {
    CKontor* office = g_World.FindKontor(m_trader, kTown, true);
    ASSERT_NE(office, nullptr);
    office->m_goods.m_stock[GOOD_TILES] = 30 * 2000 + 1999;
    office->m_goods.m_stock[GOOD_TIMBER] = 5 * 2000;
    office->m_goods.m_stock[GOOD_IRON_GOODS] = 5 * 200 + 199;
    CTown& town = g_Towns[kTown];
    town.m_goods.m_stock[GOOD_IRON_GOODS] = 2 * 200 + 50;  // the market holds 2 barrels and a bit
    BuildCostRecord r = Costs(5);                          // brewery: 40 tiles, 5 timber, 5 iron goods
    EXPECT_EQ(r.available[0], 30);
    EXPECT_EQ(r.available[1], 5);
    EXPECT_EQ(r.available[2], 5);
    EXPECT_EQ(r.toBuy[0], 10);
    EXPECT_EQ(r.toBuy[1], 0);
    EXPECT_EQ(r.toBuy[2], 0);
    EXPECT_EQ(r.stockSufficient, 1);
    const int32_t tileCost = g_PriceTable.GetPurchaseCost(GOOD_TILES, kTown, 10 * 2000);
    EXPECT_EQ(r.marketCost, tileCost);
    EXPECT_EQ(r.money, 5000 + tileCost);
    EXPECT_TRUE(r.moneySufficient);

    office->m_goods.m_stock[GOOD_IRON_GOODS] = 0;
    r = Costs(5);
    EXPECT_EQ(r.toBuy[2], 2);
    EXPECT_EQ(r.stockSufficient, 0);

    g_World.GetTrader(m_trader)->m_money = 100;
    EXPECT_FALSE(Costs(5).moneySufficient);
    EXPECT_TRUE(Costs(BT_TOWN_WALL).moneySufficient);
}

// The building money is the table value x 100 on top of the materials: the office's own
// building costs the 13,000 that its base value counts, a merchant's house 8,000, a well 2,000.
TEST_F(BuildCostTest, BuildingMoneyIsTheTableValueTimesAHundred) {
    struct Case {
        int type;
        int32_t money;
    };
    for (const Case c : {Case{BT_TRADING_OFFICE, 13000}, Case{BT_MERCHANTS_HOUSE, 8000},
                         Case{BT_HALF_TIMBERED_HOUSE, 5000}, Case{BT_WELL, 2000}, Case{BT_TOWN_WALL, 200}}) {
        const BuildCostRecord r = Costs(c.type);
        EXPECT_EQ(r.money - r.marketCost, c.money) << c.type;
    }
}

TEST_F(BuildCostTest, UnknownTypesAndTradersFillNothing) {
    BuildCostRecord r;
    r.type = 39;
    r.trader = m_trader;
    r.money = -7;
    EXPECT_FALSE(g_Towns[kTown].GetBuildCosts(r));
    EXPECT_EQ(r.money, -7);
    r.type = 5;
    r.trader = static_cast<uint16_t>(g_World.GetTraderCount());
    EXPECT_FALSE(g_Towns[kTown].GetBuildCosts(r));
    EXPECT_EQ(r.money, -7);
}

}  // namespace
