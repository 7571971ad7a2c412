// Prices worked out by hand. The good is the sword (base price 10 per unit, 200-unit
// packages) in a town with thresholds 1000, 2000, 4000, 8000:
//   sale factor      2.0 at 0, 1.4 at T0, 1.0 at T1, 0.7 at T2, 0.5 from T3 on (F0 = 2.0)
//   purchase factor  4.0 at 0, 1.5 at T0, 1.0 at T1, 0.8 at T2, 0.6 from T3 on
// Trade totals are the exact areas under these lines times 10, truncated; the cases are
// chosen so that single-precision rounding cannot move the result across a whole coin.
#include <cmath>

#include "WorldFixture.h"

namespace {
constexpr int kSword = GOOD_SWORD;

PriceState Sword(int32_t stock, bool surcharge = false) {
    PriceState s;
    s.stock = stock;
    s.t[0] = 1000;
    s.t[1] = 2000;
    s.t[2] = 4000;
    s.t[3] = 8000;
    s.surcharge = surcharge;
    return s;
}

struct TradeCase {
    int32_t stock, quantity;
    int32_t expected;
    const char* what;
};

class PriceTest : public WorldTest {};
}  // namespace

TEST_F(PriceTest, SaleRevenueAcrossEveryThreshold) {
    const TradeCase cases[] = {
        {0, 50, 992, "band 0: 50 x 1.985 = 99.25"},
        {950, 100, 1402, "across T0: 70.75 + 69.5"},
        {1950, 100, 1003, "across T1: 50.5 + 49.8125"},
        {3950, 100, 701, "across T2: 35.1875 + 34.9375"},
        {7950, 100, 500, "across T3: 25.0625 + 25"},
        {10, 9000, 74850, "whole curve: 1680.03 + 1200 + 1700 + 2400 + 505"},
        {8000, 1001, 5005, "at T3: half the base price per unit"},
        {20000, 3, 15, "above T3"},
        {-100, 150, 992, "negative stock shortens the interval to 0..50"},
        {500, 0, 0, "nothing sold"},
        {500, -10, 0, "negative quantity"},
    };
    for (const TradeCase& c : cases)
        EXPECT_EQ(g_PriceTable.SaleRevenue(kSword, Sword(c.stock), c.quantity), c.expected) << c.what;
}

TEST_F(PriceTest, SaleFactorAtZeroStockFollowsTheDifficulty) {
    g_PriceTable.SetSaleFactor(0);
    EXPECT_EQ(g_PriceTable.GetSaleFactor0(), 2.2f);
    // 30 x (2.2 - 0.0008 x 15) = 65.64
    EXPECT_EQ(g_PriceTable.SaleRevenue(kSword, Sword(0), 30), 656);
    g_PriceTable.SetSaleFactor(2);
    EXPECT_EQ(g_PriceTable.GetSaleFactor0(), 1.8f);
    g_PriceTable.SetSaleFactor(7);
    EXPECT_EQ(g_PriceTable.GetSaleFactor0(), 1.8f);
    g_PriceTable.SetSaleFactor(1);
    EXPECT_EQ(g_PriceTable.GetSaleFactor0(), 2.0f);
}

TEST_F(PriceTest, PurchaseCostAcrossEveryThreshold) {
    const TradeCase cases[] = {
        {199, 100, 0, "less than one package: nothing for sale"},
        {1050, 110, 1688, "across T0: 94.5 + 74.375"},
        {2050, 110, 1107, "across T1: 60.9 + 49.875"},
        {4050, 110, 881, "across T2: 48.18 + 39.9375"},
        {8050, 110, 660, "across T3: 36.09 + 30"},
        {9000, 500, 3000, "at or above T3: 0.6 of the base price"},
        {301, 301, 10907, "the whole stock: 301 x 3.62375"},
        {301, 801, 30907, "500 beyond the stock at 4.0 each"},
    };
    for (const TradeCase& c : cases)
        EXPECT_EQ(g_PriceTable.PurchaseCost(kSword, Sword(c.stock), c.quantity), c.expected) << c.what;
    // Buying 500 units more than the stock adds exactly 500 x 4.0 x base.
    EXPECT_EQ(g_PriceTable.PurchaseCost(kSword, Sword(301), 801) -
                  g_PriceTable.PurchaseCost(kSword, Sword(301), 301),
              500 * 4 * 10);
    // The surcharge good costs 15 % more: 1688.75 x 1.15 = 1942.06.
    EXPECT_EQ(g_PriceTable.PurchaseCost(kSword, Sword(1050, true), 110), 1942);
}

namespace {
struct UnitCase {
    int32_t stock;
    float sale, purchase;
};
}  // namespace

TEST_F(PriceTest, UnitPriceAtAndBetweenThresholds) {
    const UnitCase cases[] = {
        {0, 20.0f, 40.0f},    {500, 17.0f, 27.5f}, {1000, 14.0f, 15.0f}, {1500, 12.0f, 12.5f},
        {2000, 10.0f, 10.0f}, {3000, 8.5f, 9.0f},  {4000, 7.0f, 8.0f},   {6000, 6.0f, 7.0f},
        {8000, 5.0f, 6.0f},   {9000, 5.0f, 6.0f},
    };
    for (const UnitCase& c : cases) {
        PriceState s = Sword(c.stock);
        EXPECT_NEAR(g_PriceTable.UnitPrice(kSword, s, false), c.sale, 1e-4f) << "stock " << c.stock;
        EXPECT_NEAR(g_PriceTable.UnitPrice(kSword, s, true), c.purchase, 1e-4f) << "stock " << c.stock;
    }
}

TEST_F(PriceTest, UnitPriceAtZeroStockAndT0WithTheHighestSaleFactor) {
    g_PriceTable.SetSaleFactor(0);
    CTown& town = g_Towns[3];
    for (int k = 0; k < 4; ++k)
        town.m_thresholds[kSword][k] = Sword(0).t[k];
    town.m_goods.m_stock[kSword] = -40;
    EXPECT_EQ(g_PriceTable.GetUnitPrice(3, kSword, false), 2.2f * 10.0f);
    EXPECT_EQ(town.m_goods.m_stock[kSword], 0);  // a negative stock is set to 0
    town.m_goods.m_stock[kSword] = 1000;
    EXPECT_EQ(g_PriceTable.GetUnitPrice(3, kSword, false), 1.4f * 10.0f);
    EXPECT_EQ(g_PriceTable.GetUnitPrice(3, kSword, true), 1.5f * 10.0f);
}

TEST_F(PriceTest, StockBand) {
    const std::pair<int32_t, float> cases[] = {{500, 0.5f},  {1000, 1.0f}, {1500, 1.5f}, {3000, 2.5f},
                                               {6000, 3.5f}, {8000, 4.0f}, {16000, 5.0f}};
    for (const auto& [stock, band] : cases)
        EXPECT_FLOAT_EQ(g_PriceTable.StockBand(Sword(stock)), band) << "stock " << stock;
}

// A trade of many units costs what its parts cost one after another.
TEST_F(PriceTest, MultiUnitTradesAddUp) {
    for (int32_t start : {0, 700, 1900, 3500, 7900}) {
        int32_t whole = g_PriceTable.SaleRevenue(kSword, Sword(start), 1000);
        int32_t parts = 0;
        for (int i = 0; i < 5; ++i)
            parts += g_PriceTable.SaleRevenue(kSword, Sword(start + 200 * i), 200);
        EXPECT_NEAR(whole, parts, 5) << "sale from " << start;

        int32_t stock = start + 1000;
        int32_t cost = g_PriceTable.PurchaseCost(kSword, Sword(stock), 1000);
        int32_t bought = 0;
        for (int i = 0; i < 5; ++i)
            bought += g_PriceTable.PurchaseCost(kSword, Sword(stock - 200 * i), 200);
        EXPECT_NEAR(cost, bought, 5) << "purchase down to " << start;
        // Buying back what was just sold costs more than it paid.
        EXPECT_GT(cost, whole);
    }
}

TEST_F(PriceTest, SellableAmount) {
    // d = (L - 0.9) / (10 x 200)
    EXPECT_EQ(g_PriceTable.SellableAmount(kSword, Sword(0), 1000.0f), CPriceTable::kNeverReached);
    EXPECT_EQ(g_PriceTable.SellableAmount(kSword, Sword(0), 0.0f), CPriceTable::kNeverReached);
    EXPECT_NEAR(g_PriceTable.SellableAmount(kSword, Sword(0), 1200.9f), 6000, 1);  // d = 0.6
    EXPECT_NEAR(g_PriceTable.SellableAmount(kSword, Sword(0), 1700.9f), 3000, 1);  // d = 0.85
    EXPECT_NEAR(g_PriceTable.SellableAmount(kSword, Sword(0), 2400.9f), 1500, 1);  // d = 1.2
    EXPECT_NEAR(g_PriceTable.SellableAmount(kSword, Sword(0), 3400.9f), 500, 1);   // d = 1.7
    EXPECT_EQ(g_PriceTable.SellableAmount(kSword, Sword(0), 4000.9f), 0);          // d = F0
}

TEST_F(PriceTest, BuyableAmount) {
    // c = (L + 0.9) / (10 x 200)
    EXPECT_EQ(g_PriceTable.BuyableAmount(kSword, Sword(0), 999.1f, 0), CPriceTable::kNeverReached);
    EXPECT_EQ(g_PriceTable.BuyableAmount(kSword, Sword(0), 7999.1f, 0), 0);
    EXPECT_NEAR(g_PriceTable.BuyableAmount(kSword, Sword(0), 3999.1f, 0), 800, 1);   // c = 2.0
    EXPECT_NEAR(g_PriceTable.BuyableAmount(kSword, Sword(0), 2499.1f, 0), 1500, 1);  // c = 1.25
    EXPECT_NEAR(g_PriceTable.BuyableAmount(kSword, Sword(0), 1799.1f, 0), 3000, 1);  // c = 0.9
    EXPECT_NEAR(g_PriceTable.BuyableAmount(kSword, Sword(0), 1399.1f, 0), 6000, 1);  // c = 0.7
    // Caution 128 raises c by 2560 / 2432: 0.9 -> 0.947368
    EXPECT_NEAR(g_PriceTable.BuyableAmount(kSword, Sword(0), 1799.1f, 128), 2526, 1);
    // The surcharge raises c by 1.15: 0.7 -> 0.805
    EXPECT_NEAR(g_PriceTable.BuyableAmount(kSword, Sword(0, true), 1399.1f, 0), 3950, 1);
}

TEST_F(PriceTest, TownPricesReadTheTownRecord) {
    CTown& town = g_Towns[5];
    // A load good below one load is not for sale, whatever the quantity.
    town.m_goods.m_stock[GOOD_GRAIN] = 1999;
    for (int k = 0; k < 4; ++k)
        town.m_thresholds[GOOD_GRAIN][k] = 10000 * (k + 1);
    EXPECT_EQ(g_PriceTable.GetPurchaseCost(GOOD_GRAIN, 5, 1), 0);
    EXPECT_EQ(g_PriceTable.GetPurchaseCost(GOOD_GRAIN, 5, 1999), 0);
    town.m_goods.m_stock[GOOD_GRAIN] = 2000;
    EXPECT_GT(g_PriceTable.GetPurchaseCost(GOOD_GRAIN, 5, 1000), 0);

    for (int k = 0; k < 4; ++k)
        town.m_thresholds[kSword][k] = Sword(0).t[k];
    town.m_goods.m_stock[kSword] = 1050;
    EXPECT_EQ(g_PriceTable.GetPurchaseCost(kSword, 5, 110), 1688);
    town.m_council.m_surchargeGood = kSword;
    EXPECT_EQ(g_PriceTable.GetPurchaseCost(kSword, 5, 110), 1942);
    EXPECT_EQ(g_PriceTable.GetSaleRevenue(kSword, 5, 0), 0);
    town.m_goods.m_stock[kSword] = 950;
    EXPECT_EQ(g_PriceTable.GetSaleRevenue(kSword, 5, 100), 1402);
    EXPECT_FLOAT_EQ(g_PriceTable.GetStockBand(kSword, 5), 0.95f);
}

TEST_F(PriceTest, FitPurchaseToBudget) {
    CTown& town = g_Towns[2];
    for (int k = 0; k < 4; ++k)
        town.m_thresholds[kSword][k] = Sword(0).t[k];
    town.m_goods.m_stock[kSword] = 9000;  // 0.6 x 10 per unit down to 8000

    int32_t cost = 6000, amount = 1000;
    FitPurchaseToBudget(kSword, 2, 0, cost, amount);
    EXPECT_EQ(cost, 0);
    EXPECT_EQ(amount, 0);

    cost = g_PriceTable.GetPurchaseCost(kSword, 2, 1000);
    ASSERT_EQ(cost, 6000);
    amount = 1000;
    // 1000 x 3100 / 6000 = 516 -> 400 units for 2400; 600 units would cost 3600.
    FitPurchaseToBudget(kSword, 2, 3100, cost, amount);
    EXPECT_EQ(amount, 400);
    EXPECT_EQ(cost, 2400);

    cost = 6000;
    amount = 1000;
    FitPurchaseToBudget(kSword, 2, 6000, cost, amount);  // already affordable
    EXPECT_EQ(amount, 1000);
    EXPECT_EQ(cost, 6000);

    cost = 6000;
    amount = 1000;
    FitPurchaseToBudget(kSword, 2, 100, cost, amount);  // not even one package
    EXPECT_EQ(amount, 0);
    EXPECT_EQ(cost, 0);
}

TEST_F(PriceTest, TradeProfitEstimate) {
    CTown& source = g_Towns[0];
    CTown& dest = g_Towns[1];
    for (int k = 0; k < 4; ++k) {
        source.m_thresholds[GOOD_BEER][k] = 10000 * (k + 1);
        dest.m_thresholds[GOOD_BEER][k] = 10000 * (k + 1);
    }
    // A source at or below the middle of its first two thresholds has nothing to spare.
    source.m_goods.m_stock[GOOD_BEER] = 15000;
    float drop = 7.0f;
    EXPECT_EQ(EstimateTradeProfit(0, 1, GOOD_BEER, 3), 0);
    EXPECT_EQ(g_PriceTable.EstimateTradeProfit(0, 1, GOOD_BEER, 3, drop), 0);
    EXPECT_EQ(drop, 0.0f);
    // sS 30000, mS 15000, destination empty: K = 10000 + 3 x (10000 >> 3) = 13750.
    // A1 = 10000, room 20000; K - e = 13750 < B = 15000; e + A1 < K:
    // result = 13750, y = 30000 - 13750 - 15000 = 1250, x = 6250 x 1250 / 5000 = 1562,
    // result + x y / (x + y) = 13750 + 694.
    source.m_goods.m_stock[GOOD_BEER] = 30000;
    EXPECT_EQ(EstimateTradeProfit(0, 1, GOOD_BEER, 3), 14444);
    // With drop: A1 = 10000 fits; e = 10000, sS = 20000, result 10000; K - e = 3750 < 5000:
    // result 13750, sS 16250, e = K; w = 13750 + 1250 x 6250 / 11250 = 14444;
    // drop = 2.0 - (1.4 - 0.4 x 4444 / 10000) = 0.77776.
    EXPECT_EQ(g_PriceTable.EstimateTradeProfit(0, 1, GOOD_BEER, 3, drop), 14444);
    EXPECT_NEAR(drop, 0.77776f, 1e-4f);
    // Goods already under way fill the destination.
    g_GoodsEnRoute[1][GOOD_BEER] = 25000;
    EXPECT_EQ(EstimateTradeProfit(0, 1, GOOD_BEER, 3), 0);
    g_GoodsEnRoute[1][GOOD_BEER] = 0;
}
