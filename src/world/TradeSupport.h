#pragma once
// Small helpers shared by the trade and goods command handlers: looking records up by the
// indexes a command carries (null when the index does not name a live record), money and
// account changes that cannot overflow, and the rounding of amounts to whole units.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "common/Goods.h"
#include "common/Indexes.h"
#include "fleet/Fleet.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "common/SimMath.h"
#include "world/World.h"

// The trader accounts by name.
using enum CTrader::Account;

namespace trade {

inline CTrader* TraderOf(uint32_t index) {
    return index < g_World.GetTraderCount() ? g_World.GetTrader(static_cast<uint16_t>(index)) : nullptr;
}

inline bool IsTown(uint32_t town) { return town < static_cast<uint32_t>(kTownCount); }

inline int32_t Saturate(int64_t value) { return SimClamp32(value); }

// Money may go below zero where a handler takes it without a test; it never wraps.
inline void AddMoney(CTrader& trader, int64_t delta) { trader.m_money = Saturate(trader.m_money + delta); }
inline void AddToAccount(CTrader& trader, CTrader::Account account, int64_t amount) {
    trader.m_accounts[account] = Saturate(trader.m_accounts[account] + amount);
}
// Money paid out or taken in, booked to the account as well.
inline void Spend(CTrader& trader, CTrader::Account account, int64_t amount) {
    AddMoney(trader, -amount);
    AddToAccount(trader, account, amount);
}
inline void Earn(CTrader& trader, CTrader::Account account, int64_t amount) {
    AddMoney(trader, amount);
    AddToAccount(trader, account, amount);
}

// Rounds an amount down to whole barrels (200) or loads (2000) of the good.
inline int32_t RoundToTradeUnits(int good, int32_t amount) { return RoundToUnit(amount, GoodUnitSize(good)); }

// The size of an amount whose sign does not matter.
inline int32_t Magnitude(uint32_t word) {
    const int64_t value = static_cast<int32_t>(word);
    return Saturate(value < 0 ? -value : value);
}

// A ship's free capacity, never below zero.
inline int32_t FreeRoom(CShip& ship) { return std::max<int32_t>(0, ship.UpdateLoad()); }

// Calls f(index, ship) for every ship of a list that starts at first and continues through
// the ships' link field, in list order, while f returns true. The walk is bounded by the
// pool, so a damaged chain cannot loop.
template <typename F>
void ForEachShipInList(uint16_t first, uint16_t CShip::*link, F&& f) {
    const uint16_t capacity = g_Fleet.GetShipCapacity();
    uint16_t index = first;
    for (uint32_t steps = 0; index < capacity && steps < capacity; ++steps) {
        CShip& ship = g_Fleet.m_ships[index];
        const uint16_t next = ship.*link;
        if (!f(index, ship))
            return;
        index = next;
    }
}

// Every member of a convoy in member order.
template <typename F>
void ForEachMember(const CConvoy& convoy, F&& f) {
    ForEachShipInList(convoy.m_firstMember, &CShip::m_nextInList, std::forward<F>(f));
}

// The same over a trader's ships (the owner list).
template <typename F>
void ForEachShipOf(const CTrader& trader, F&& f) {
    ForEachShipInList(trader.m_firstShip, &CShip::m_nextOfOwner, std::forward<F>(f));
}

} // namespace trade
