/*
 * Counts, plans and takes the materials for shipyard work in whole units. CountAvailable sums what
 * a trader has in its office and ships, PlanMaterial sets that sum against a need and prices the
 * rest, and TakeFromOwner removes goods from the office first and then the ships. Gives picks the
 * ships for both counting and taking. No state is kept here between calls, so a plan holds only
 * while the stocks stay as they were counted.
 */
#include "world/ShipyardSupply.h"

#include <algorithm>

#include "common/Goods.h"
#include "fleet/Fleet.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace ShipyardSupply {
namespace {
constexpr uint16_t kUpgrading = 7;
constexpr uint16_t kFirstStateAway = 4;
}  // namespace

bool Gives(const CShip& ship, uint8_t town, Ships which) {
    if (ship.m_currentTown != town)
        return false;
    const bool inPort = ship.m_state < kFirstStateAway;
    const bool onRoute = (ship.m_flags & SHIP_AUTO_ROUTE) != 0;
    switch (which) {
    case Ships::InPort: return inPort;
    case Ships::InPortNoRoute: return inPort && !onRoute;
    case Ships::InPortOrUpgrading: return (inPort || ship.m_state == kUpgrading) && !onRoute;
    }
    return false;
}

int32_t CountAvailable(const CTown& town, uint16_t trader, int good, int32_t unit) {
    if (trader >= g_World.GetTraderCount())
        return 0;
    int64_t sum = 0;
    // Each source is rounded down on its own: with a unit of 10, an office holding 15 and a ship
    // holding 15 give 2 units, not 3.
    if (const CKontor* office = g_World.FindKontor(trader, town.m_index, false))
        sum += std::max(office->m_goods.m_stock[good], 0) / unit;
    for (uint16_t s : TraderShips(*g_World.GetTrader(trader))) {
        const CShip& ship = g_Fleet.m_ships[s];
        if (Gives(ship, town.m_index, Ships::InPortNoRoute))
            sum += std::max(ship.m_cargo[good], 0) / unit;
    }
    return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

bool PlanMaterial(const CTown& town, int good, int32_t unit, int32_t need, int32_t available, int32_t& taken,
                  int32_t& toBuy, int32_t& cost) {
    if (available >= need) {
        taken = need;
        toBuy = 0;
        cost = 0;
        return true;
    }
    taken = available;
    toBuy = need - available;
    // Priced before toBuy is cut below, so the cost covers the whole shortage. With need 6,
    // available 2 and 3 units in the town, taken is 2, the cost is for 4, toBuy ends as 3 and the
    // result is false.
    cost = g_PriceTable.GetPurchaseCost(good, town.m_index, toBuy * unit);
    const int32_t inTown = std::max(town.m_goods.m_stock[good], 0) / unit;
    if (inTown >= toBuy)
        return true;
    toBuy = inTown;
    return false;
}

void TakeFromOwner(const CTown& town, uint16_t trader, int good, int32_t unit, int32_t count, Ships which) {
    if (trader >= g_World.GetTraderCount() || count <= 0)
        return;
    if (CKontor* office = g_World.FindKontor(trader, town.m_index, false))
        TakeWholeUnits(office->m_goods.m_stock[good], unit, count);
    for (uint16_t s : TraderShips(*g_World.GetTrader(trader))) {
        CShip& ship = g_Fleet.m_ships[s];
        if (count <= 0)
            break;
        if (!Gives(ship, town.m_index, which) || ship.m_cargo[good] <= 0)
            continue;
        TakeWholeUnits(ship.m_cargo[good], unit, count);
        ship.UpdateLoad();
    }
}

}  // namespace ShipyardSupply
