#pragma once
// Small helpers shared by the trade and goods command handlers: looking records up by the
// indexes a command carries (null when the index does not name a live record) and the rounding
// of amounts to whole units.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "common/Goods.h"
#include "common/Indexes.h"
#include "common/SimMath.h"
#include "fleet/Fleet.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

// The trader accounts by name.
using enum CTrader::Account;

namespace trade {

inline CTrader* TraderOf(uint32_t index) { return g_World.FindTrader(index); }

inline bool IsTown(uint32_t town) { return town < static_cast<uint32_t>(kTownCount); }

inline int32_t Saturate(int64_t value) { return SimClamp32(value); }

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
// the ships' link field, in list order, while f returns true.
template <typename F> void ForEachShipInList(uint16_t first, uint16_t CShip::*link, F&& f) {
    for (uint16_t index : ShipChain(first, link))
        if (!f(index, g_Fleet.m_ships[index]))
            return;
}

// Every member of a convoy in member order.
template <typename F> void ForEachMember(const CConvoy& convoy, F&& f) {
    ForEachShipInList(convoy.m_firstMember, &CShip::m_nextInList, std::forward<F>(f));
}

// The same over a trader's ships (the owner list).
template <typename F> void ForEachShipOf(const CTrader& trader, F&& f) {
    ForEachShipInList(trader.m_firstShip, &CShip::m_nextOfOwner, std::forward<F>(f));
}

}  // namespace trade
