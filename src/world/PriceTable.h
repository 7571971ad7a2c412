#pragma once
// Prices of the towns. A town's price for a good follows from its stock and four stock
// thresholds T0 <= T1 <= T2 <= T3: a piecewise-linear price factor times the good's base
// price. Sales to a town and purchases from it integrate that factor over the stock interval
// the trade moves through, so a large trade moves the price along the way. Every trade of
// the game is priced here, in single precision.
#include <cstdint>

#include "common/Goods.h"

// What a price depends on: the town's stock of the good, its thresholds, and whether the
// good is the town's surcharge good (purchases 15 % dearer).
struct PriceState {
    int32_t stock = 0;
    int32_t t[4] = {};
    bool surcharge = false;

    // The state of a good in one of the 20 towns.
    static PriceState OfTown(int good, int town);
};

class CPriceTable {
public:
    static constexpr int32_t kNeverReached = 2147483647;

    CPriceTable();

    // Sale factor at zero stock from the game's difficulty: 2.2, 2.0 or 1.8.
    void SetSaleFactor(uint8_t difficulty);
    float GetSaleFactor0() const { return m_saleFactor0; }

    // Money the town pays for quantity units of the good.
    int32_t GetSaleRevenue(int good, int town, int32_t quantity) const;
    // Money the town asks for quantity units (0 while it holds less than one package).
    int32_t GetPurchaseCost(int good, int town, int32_t quantity) const;
    // Price of one unit at the present stock; a negative stock is set to 0 first.
    float GetUnitPrice(int town, int good, bool purchase) const;
    // Position of the stock among the thresholds: 0..1 below T0, 1..2, 2..3, 3..4, then 4+.
    float GetStockBand(int good, int town) const;
    // Stock level at which the sale price of one package falls to the limit.
    int32_t GetSellableAmount(int good, int town, float limit) const;
    // Stock level down to which a buyer may buy before the package price rises above the limit.
    int32_t GetBuyableAmount(int good, int town, float limit, uint8_t caution) const;
    // Amount worth carrying from source to destination; drop reports how far the
    // destination's sale factor is expected to fall.
    int32_t EstimateTradeProfit(int source, int destination, int good, int days, float& drop) const;

    // The same calculations on an explicit price state.
    int32_t SaleRevenue(int good, const PriceState& state, int32_t quantity) const;
    int32_t PurchaseCost(int good, const PriceState& state, int32_t quantity) const;
    float UnitPrice(int good, PriceState& state, bool purchase) const;
    float StockBand(const PriceState& state) const;
    int32_t SellableAmount(int good, const PriceState& state, float limit) const;
    int32_t BuyableAmount(int good, const PriceState& state, float limit, uint8_t caution) const;

    float m_inverseBase[kGoodsCount];  // 1 / base price
    float m_leatherMeatRatio;          // 0.4 x base(leather) / base(meat)
    float m_saleFactor0;               // F0
    float m_inverseBase2[kGoodsCount];
};

extern CPriceTable g_PriceTable;

// Amount worth carrying from source to destination (debug window).
int32_t EstimateTradeProfit(int source, int destination, int good, int days);
// Fits a purchase to a budget: cost holds the cost of the wanted amount on entry; both are
// lowered in whole packages until the cost fits the budget.
void FitPurchaseToBudget(int good, int town, int32_t budget, int32_t& cost, int32_t& amount);
