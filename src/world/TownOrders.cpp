// The guild's entry fee, which the computer traders' planners and the guild ask.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {
constexpr int32_t kHomeGuildFee = 20000;
constexpr int32_t kGuildFee = 30000;
constexpr int32_t kStandingDiscount = 3000;  // per whole point of standing, either sign
constexpr int32_t kMaxDiscount = 15000;
constexpr int32_t kValueStep = 500;  // 50 more per 500 of company value
constexpr int32_t kFeePerStep = 50;
constexpr int32_t kMaxValueCharge = 60000;
}  // namespace

int32_t CTown::GetGuildEntryFee(uint16_t traderIndex) const {
    if (traderIndex >= g_World.GetTraderCount())
        return kGuildFee;
    const CTrader& trader = *g_World.GetTrader(traderIndex);
    const int32_t base = trader.m_homeTown == m_index ? kHomeGuildFee : kGuildFee;
    // The standing comes from a save: a huge or NaN value gives the largest discount.
    const float standing = std::fabs(trader.m_standingB[m_index]);
    const int32_t discount = standing < static_cast<float>(kMaxDiscount / kStandingDiscount)
                                 ? kStandingDiscount * static_cast<int32_t>(standing)
                                 : kMaxDiscount;
    const int32_t value = trader.m_companyValue;
    if (value <= 0)
        return base - discount;
    return base - discount + std::min(kFeePerStep * (value / kValueStep), kMaxValueCharge);
}
