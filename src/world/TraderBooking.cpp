// Booking a trader's sales and purchases: the money goes into the accounts, and what the
// trade does to a town's supply of the good moves the trader's standing there.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "world/Town.h"
#include "world/Trader.h"
#include "world/TraderAccounts.h"
#include "world/World.h"

namespace {
// How much the rich, wealthy and poor care about each trade good.
struct ClassWeights {
    float rich, wealthy, poor;
};
constexpr ClassWeights kSupplyWeights[kTradeGoodsCount] = {
    {3, 3, 4}, {6, 3, 2}, {3, 4, 3}, {3, 4, 3}, {2, 1, 1}, {4, 2, 1}, {4, 2, 1},
    {6, 2, 1}, {6, 3, 1}, {4, 2, 1}, {4, 3, 2}, {3, 3, 3}, {3, 1, 1}, {3, 2, 2},
    {3, 4, 2}, {2, 1, 1}, {2, 1, 1}, {2, 1, 1}, {4, 2, 2}, {2, 1, 1}};

constexpr uint32_t kFamineFlag = 0x1000;
constexpr uint32_t kHardshipFlags = 0x8A18;  // plague, siege, pirates, fire and the like

void AddSaturating(int32_t& account, int32_t amount) {
    const int64_t sum = static_cast<int64_t>(account) + amount;
    account = static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
}

// The share of the town's need that an amount covers, per citizen, with the multipliers of
// the trader's kind and the town's hardships. Zero when the town has nobody to supply.
float SupplyShare(const CTrader& trader, const CTown& town, int good, int32_t covered, int32_t need) {
    if (town.m_population < 1 || need < 1)
        return 0.0f;
    float u = static_cast<float>(covered) / static_cast<float>(need) / static_cast<float>(town.m_population);
    if (trader.IsHuman())
        u *= g_World.m_standingFactor;
    if ((town.m_stateFlags & kFamineFlag) && good == 0)
        u *= 2.0f;
    if (town.m_stateFlags & kHardshipFlags)
        u *= 1.5f;
    return u;
}

void MoveStanding(CTrader& trader, const CTown& town, int townIndex, int good, float u) {
    const ClassWeights& w = kSupplyWeights[good];
    const float rich = static_cast<float>(town.m_citizens[CITIZENS_RICH]);
    const float wealthy = static_cast<float>(town.m_citizens[CITIZENS_WEALTHY]);
    const float poor = static_cast<float>(town.m_citizens[CITIZENS_POOR]);
    trader.m_standingPartsA[townIndex][1] += (poor * w.poor + wealthy * w.wealthy) * u;
    trader.m_standingPartsB[townIndex][1] += (rich * w.rich + wealthy * w.wealthy) * u;
}
} // namespace

void CTrader::BookSale(uint8_t town, uint8_t good, int32_t revenue, int32_t amount, bool automatic) {
    AddSaturating(m_accounts[automatic ? ACC_AUTO_SALES : ACC_SALES], revenue);
    if (good >= kTradeGoodsCount || town >= kTownCount)
        return;
    const CTown& place = g_Towns[town];
    const int32_t t1 = place.T(good, 1);
    const int32_t stock = place.m_goods.m_stock[good];
    if (t1 < 1 || t1 - stock < 0)
        return;
    const float u = SupplyShare(*this, place, good, std::min(amount, t1 - stock), t1);
    MoveStanding(*this, place, town, good, u);
}

void CTrader::BookPurchase(uint8_t town, uint8_t good, int32_t cost, int32_t amount, bool automatic) {
    AddSaturating(m_accounts[automatic ? ACC_AUTO_PURCHASES : ACC_PURCHASES], cost);
    if (good >= kTradeGoodsCount || town >= kTownCount)
        return;
    const CTown& place = g_Towns[town];
    const int32_t t1 = place.T(good, 1);
    const int32_t half = t1 - t1 / 2;
    const int32_t stock = place.m_goods.m_stock[good];
    if (half - stock <= 0)
        return;
    const float u = SupplyShare(*this, place, good, std::min(amount, half - stock), half);
    MoveStanding(*this, place, town, good, -u);
}
