// The offices' automatic trade with their town: trade at set prices above or below a keep
// amount, buying what the businesses lack, and the computer traders' stock balancing. Every
// sale and purchase enters the owner's automatic accounts once, through its bookings.
#include <algorithm>

#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {
// A town holding less than one barrel or load of a good has nothing of it for sale (its
// purchase price is then 0); the offices buy nothing of it rather than take it for free.
bool TownSells(const CTown& town, int good) { return town.m_goods.m_stock[good] >= GoodUnitSize(good); }
}  // namespace

void CKontor::RunAutoTradeDaily() {
    CTrader* owner = Owner();
    if (!owner || !HasTown())
        return;
    CTown& town = g_Towns[m_town];
    const uint8_t t = static_cast<uint8_t>(m_town);
    for (int g = kGoodsCount - 1; g >= 0; --g) {
        const int32_t price = m_tradePrice[g];
        int32_t& stock = m_goods.m_stock[g];
        int32_t& market = town.m_goods.m_stock[g];
        const int32_t keep = m_keepAmount[g];
        if (price > 0) {
            // Sell the surplus while the town pays at least the price.
            const int32_t surplus = stock - keep;
            if (surplus <= 0)
                continue;
            int32_t q = g_PriceTable.GetSellableAmount(g, t, static_cast<float>(price)) - market;
            if (q <= 0)
                continue;
            q = std::min(q, surplus);
            const int32_t revenue = g_PriceTable.GetSaleRevenue(g, t, q);
            market += q;
            stock -= q;
            owner->AddMoney(revenue);
            owner->BookSale(t, static_cast<uint8_t>(g), revenue, q, true);
        } else if (price < 0) {
            // Buy up to the keep amount while the town asks at most the price.
            const int32_t wanted = keep - stock;
            if (wanted <= 0 || !TownSells(town, g))
                continue;
            int32_t q = market - g_PriceTable.GetBuyableAmount(
                                     g, t, static_cast<float>(-static_cast<int64_t>(price)), 0);
            if (q <= 0)
                continue;
            q = std::min({q, wanted, market});
            const int32_t cost = g_PriceTable.GetPurchaseCost(g, t, q);
            if (owner->m_money < cost)
                continue;
            market -= q;
            m_averagePrice[g] = (static_cast<float>(cost) + m_averagePrice[g] * static_cast<float>(stock)) /
                                static_cast<float>(stock + q);
            stock += q;
            m_weeklyStats[STAT_PURCHASES][0] += cost;
            owner->AddMoney(-static_cast<int64_t>(cost));
            owner->BookPurchase(t, static_cast<uint8_t>(g), cost, q, true);
        }
    }
}

// Computer owners hold each trade good at the keep amount: what is missing is bought (even
// into debt), the surplus sold to the market.
void CKontor::BalanceStockDaily() {
    CTrader* owner = Owner();
    if (!owner || !HasTown())
        return;
    CTown& town = g_Towns[m_town];
    const uint8_t t = static_cast<uint8_t>(m_town);
    for (int g = 0; g < kTradeGoodsCount; ++g) {
        int32_t& stock = m_goods.m_stock[g];
        int32_t& market = town.m_goods.m_stock[g];
        const int32_t keep = m_keepAmount[g];
        if (stock < keep) {
            if (!TownSells(town, g))
                continue;
            const int32_t q = std::min(keep - stock, market - town.T(g, 0));
            if (q <= 0)
                continue;
            const int32_t cost = g_PriceTable.GetPurchaseCost(g, t, q);
            m_weeklyStats[STAT_PURCHASES][0] += cost;
            owner->AddMoney(-static_cast<int64_t>(cost));
            owner->BookPurchase(t, static_cast<uint8_t>(g), cost, q, true);
            stock += q;
            market -= q;
        } else {
            const int32_t surplus = stock - keep;
            if (surplus <= 0)
                continue;
            // Up to T1 at the market's price, the rest at the base price. The market receives
            // every unit it pays for.
            const int32_t t1 = town.T(g, 1);
            const int32_t atMarket = market < t1 ? std::min(surplus, t1 - market) : 0;
            const int32_t revenue =
                g_PriceTable.GetSaleRevenue(g, t, atMarket) +
                static_cast<int32_t>(static_cast<float>(surplus - atMarket) * g_GoodBasePrice[g]);
            market += surplus;
            stock -= surplus;
            owner->AddMoney(revenue);
            owner->BookSale(t, static_cast<uint8_t>(g), revenue, surplus, true);
        }
    }
}

// Buys what the businesses needed today and the store lacks, when the price is fair.
void CKontor::BuyMissingDaily() {
    CTrader* owner = Owner();
    if (!owner || !HasTown())
        return;
    CTown& town = g_Towns[m_town];
    const uint8_t t = static_cast<uint8_t>(m_town);
    for (int g = kGoodsCount - 1; g >= 0; --g) {
        int32_t& stock = m_goods.m_stock[g];
        const int32_t need = m_goods.m_usedToday[g];
        if (stock >= need || !TownSells(town, g))
            continue;
        const int32_t q = need - stock;
        const int32_t cost = g_PriceTable.GetPurchaseCost(g, t, q);
        if (static_cast<float>(q) * g_GoodBasePrice[g] * 1.3f < static_cast<float>(cost) ||
            owner->m_money < cost)
            continue;
        m_weeklyStats[STAT_PURCHASES][0] += cost;
        owner->AddMoney(-static_cast<int64_t>(cost));
        owner->BookPurchase(t, static_cast<uint8_t>(g), cost, q, true);
        int32_t& market = town.m_goods.m_stock[g];
        const int32_t given = std::min(q, market);
        stock += given;
        market -= given;
    }
}
