// The tavern's weapons dealer: hand weapons out of the town's stock and his prices, which fall
// as the stock grows and are scaled by the town's size.
#include <algorithm>

#include "world/TavernTables.h"
#include "world/Town.h"

void CTown::TakeHandWeapons(int kind, int32_t& amount) {
    int32_t& stock = m_goods.m_stock[kTradeGoodsCount + kind];
    if (stock < amount)
        amount = stock > 0 ? stock / kUnitsPerWeapon * kUnitsPerWeapon : 0;
    if (amount < 0)
        amount = 0;
    stock -= amount;
}

namespace {
// A stock figure scaled by the town's size: a town below 500 people counts as one of 500.
int64_t Scaled(int64_t v, int32_t population) { return population >= 500 ? v * 10 / population : v / 50; }

// The curve's price for a stock figure s (in units, with the deal's half already applied).
int32_t CurvePrice(const HandWeaponCurve& curve, int64_t s, int32_t population) {
    return static_cast<int32_t>(
        std::max<int64_t>(curve.floor, curve.base - Scaled(s * curve.slope, population)));
}

bool IsHandWeaponKind(int kind) { return kind >= 0 && kind < kHandWeaponKinds; }
}  // namespace

int32_t CTown::GetHandWeaponBuyPrice(int kind, int32_t q) const {
    if (!IsHandWeaponKind(kind))
        return 0;
    const int64_t s = m_goods.m_stock[kTradeGoodsCount + kind];
    return CurvePrice(g_HandWeaponPrices[kind].dealerBuys, s + q / 2, m_population);
}

int32_t CTown::GetHandWeaponSellPrice(int kind, int32_t q) const {
    if (!IsHandWeaponKind(kind))
        return 0;
    const int32_t s = m_goods.m_stock[kTradeGoodsCount + kind];
    if (s <= 9)
        return 0;
    const HandWeaponCurve& curve = g_HandWeaponPrices[kind].dealerSells;
    // What the stock covers is priced on the curve, the rest at the base price.
    const int32_t covered = std::min(q, s);
    const int64_t missing = int64_t{q} - covered;
    int64_t p = CurvePrice(curve, int64_t{s} - covered / 2, m_population);
    if (missing > 0)
        p = (missing * curve.base + int64_t{covered} * p) / q;
    return static_cast<int32_t>(p);
}

void CTown::GetHandWeaponPrices(int mode, int32_t (&stockTens)[4], int32_t (&buyPrices)[4],
                                int32_t (&sellPrices)[4], const int32_t (&playerTens)[4]) const {
    for (int kind = 0; kind < kHandWeaponKinds; ++kind) {
        const int32_t stock = m_goods.m_stock[kTradeGoodsCount + kind];
        stockTens[kind] = stock / kUnitsPerWeapon;
        int32_t playerBuys = 0;
        int64_t playerSells = 0;
        switch (mode) {
        case 0: playerBuys = playerSells = 10; break;
        case 1: playerBuys = playerSells = 50; break;
        default:
            playerBuys = stock / kUnitsPerWeapon * kUnitsPerWeapon;
            playerSells = int64_t{playerTens[kind]} * kUnitsPerWeapon;
            break;
        }
        sellPrices[kind] = GetHandWeaponSellPrice(kind, playerBuys);
        // The player's count comes from his holds: clamp it into the quantity's range.
        const int32_t sells = static_cast<int32_t>(std::clamp<int64_t>(playerSells, 0, INT32_MAX));
        buyPrices[kind] = sells == 0 ? 0 : GetHandWeaponBuyPrice(kind, sells);
    }
}
