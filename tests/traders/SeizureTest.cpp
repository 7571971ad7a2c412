// Seizure for an overdue loan: money first, then the office's goods in the town, then the
// cargo of one ship lying there, never more than 65,000 from a ship in one call.
#include "TraderFixture.h"

class SeizureTest : public TraderTest {
protected:
    void SetUp() override {
        TraderTest::SetUp();
        AddTraders();
        SetUpTown(kTown);
    }
    static constexpr uint8_t kTown = 3;
};

TEST_F(SeizureTest, MoneyCoversTheDebt) {
    CTrader& p = Trader(kPlayer);
    p.m_money = 5000;
    int32_t amount = 3000;
    p.SeizeGoodsForDebt(&amount, kPlayer, kTown);
    EXPECT_EQ(amount, 0);
    EXPECT_EQ(p.m_money, 2000);
}

// The office's stock moves into the town's at what the town would pay; what is taken beyond
// the debt goes back to the trader.
TEST_F(SeizureTest, OfficeGoodsAfterTheMoney) {
    CTrader& p = Trader(kPlayer);
    p.m_money = 1000;
    CKontor& k = Office(kPlayer, kTown);
    k.m_goods.m_stock[GOOD_WINE] = 2000;
    k.m_goods.m_stock[GOOD_FISH] = 30000;
    const int32_t wine = g_PriceTable.GetSaleRevenue(GOOD_WINE, kTown, 2000);
    const int32_t fish = g_PriceTable.GetSaleRevenue(GOOD_FISH, kTown, 30000);
    const int32_t debt = 1000 + wine + fish / 2;
    ASSERT_GT(debt - 1000 - wine, 0);  // the wine alone does not cover it

    int32_t amount = debt;
    p.SeizeGoodsForDebt(&amount, kPlayer, kTown);
    EXPECT_EQ(amount, 0);
    EXPECT_EQ(p.m_money, fish - fish / 2);
    EXPECT_EQ(k.m_goods.m_stock[GOOD_WINE], 0);
    EXPECT_EQ(k.m_goods.m_stock[GOOD_FISH], 0);
    EXPECT_EQ(g_Towns[kTown].m_goods.m_stock[GOOD_WINE], 2000);
    EXPECT_EQ(g_Towns[kTown].m_goods.m_stock[GOOD_FISH], 30000);
}

// Goods are taken from the top of the list while something is owed; later goods stay.
TEST_F(SeizureTest, OfficeGoodsStopWhenTheDebtIsCovered) {
    CTrader& p = Trader(kPlayer);
    p.m_money = 0;
    CKontor& k = Office(kPlayer, kTown);
    k.m_goods.m_stock[GOOD_WINE] = 2000;
    k.m_goods.m_stock[GOOD_GRAIN] = 4000;
    const int32_t wine = g_PriceTable.GetSaleRevenue(GOOD_WINE, kTown, 2000);
    int32_t amount = wine - 10;
    p.SeizeGoodsForDebt(&amount, kPlayer, kTown);
    EXPECT_EQ(amount, 0);
    EXPECT_EQ(p.m_money, 10);
    EXPECT_EQ(k.m_goods.m_stock[GOOD_GRAIN], 4000);
}

// A ship's good worth so much that the call would seize 65,000 or more is skipped; the next
// good is taken. Only the first ship that gave something is touched.
TEST_F(SeizureTest, ShipCargoUnderTheLimit) {
    CTrader& p = Trader(kPlayer);
    p.m_money = 0;
    CShip& atSea = AddShip(kPlayer, 255, 7);
    atSea.m_cargo[GOOD_FISH] = 10000;
    CShip& later = AddShip(kPlayer, kTown);
    later.m_cargo[GOOD_FISH] = 10000;
    CShip& first = AddShip(kPlayer, kTown);
    first.m_cargo[GOOD_SPICES] = 100000;
    first.m_cargo[GOOD_FISH] = 10000;
    const int32_t spices = g_PriceTable.GetSaleRevenue(GOOD_SPICES, kTown, 100000);
    const int32_t fish = g_PriceTable.GetSaleRevenue(GOOD_FISH, kTown, 10000);
    ASSERT_GE(spices, 65000);

    int32_t amount = 200000;
    p.SeizeGoodsForDebt(&amount, kPlayer, kTown);
    EXPECT_EQ(amount, 200000 - fish);
    const CShip& taken = g_Fleet.m_ships[2];
    EXPECT_EQ(taken.m_cargo[GOOD_SPICES], 100000);
    EXPECT_EQ(taken.m_cargo[GOOD_FISH], 0);
    EXPECT_NE(taken.m_changeFlags & SHIP_CHANGED_CARGO, 0);
    EXPECT_EQ(g_Fleet.m_ships[1].m_cargo[GOOD_FISH], 10000);
    EXPECT_EQ(g_Fleet.m_ships[0].m_cargo[GOOD_FISH], 10000);
    EXPECT_EQ(g_Towns[kTown].m_goods.m_stock[GOOD_FISH], 10000);
    EXPECT_EQ(g_Towns[kTown].m_goods.m_stock[GOOD_SPICES], 0);
}

// Money seized earlier in the call counts toward the limit.
TEST_F(SeizureTest, MoneyCountsTowardTheShipLimit) {
    CTrader& p = Trader(kPlayer);
    const int32_t fish = g_PriceTable.GetSaleRevenue(GOOD_FISH, kTown, 10000);
    p.m_money = 65000 - fish;
    AddShip(kPlayer, kTown).m_cargo[GOOD_FISH] = 10000;
    int32_t amount = 100000;
    p.SeizeGoodsForDebt(&amount, kPlayer, kTown);
    EXPECT_EQ(amount, 100000 - (65000 - fish));
    EXPECT_EQ(p.m_money, 0);
    EXPECT_EQ(g_Fleet.m_ships[0].m_cargo[GOOD_FISH], 10000);
}

TEST_F(SeizureTest, NothingToTake) {
    CTrader& p = Trader(kPlayer);
    p.m_money = 0;
    Office(kPlayer, kTown);
    AddShip(kPlayer, kTown);
    int32_t amount = 7000;
    p.SeizeGoodsForDebt(&amount, kPlayer, kTown);
    EXPECT_EQ(amount, 7000);
    EXPECT_EQ(p.m_money, 0);
}
