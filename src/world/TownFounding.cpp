// Founding a trading office: the office building's materials from the trader's ships in
// port, then from the town's stock, and its money.
#include <algorithm>

#include "fleet/Fleet.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
constexpr uint16_t kFirstShipStateAway = 4;
constexpr uint16_t kShipStateLeaving = 2;
}  // namespace

// Returns an office the trader already has here without charging him, and null for an unknown
// trader or when money or materials fall short. Nothing is taken before these checks have passed,
// so a refusal leaves ships, stock and money as they were.
CKontor* CTown::FoundKontor(uint16_t traderIndex) {
    if (traderIndex >= g_World.GetTraderCount())
        return nullptr;
    if (CKontor* office = g_World.FindKontor(traderIndex, m_index, false))
        return office;
    BuildCostRecord costs;
    costs.type = BT_TRADING_OFFICE;
    costs.trader = traderIndex;
    GetBuildCosts(costs);
    if (!costs.moneySufficient || !costs.stockSufficient)
        return nullptr;

    CTrader& trader = *g_World.GetTrader(traderIndex);
    for (int i = 0; i < 4; ++i) {
        const int good = kBuildMaterialGoods[i];
        // Costs count packages, cargo and stock count units: 200 to a package for barrel goods,
        // 2000 for the others.
        const int32_t unit = g_GoodIsBarrel[good] ? 200 : 2000;
        int32_t packages = costs.needed[i];
        for (uint16_t s : ShipChain(trader.m_firstShip, &CShip::m_nextOfOwner)) {
            CShip& ship = g_Fleet.m_ships[s];
            if (packages <= 0 || ship.m_currentTown != m_index || ship.m_state >= kFirstShipStateAway ||
                ship.m_state == kShipStateLeaving)
                continue;
            // Only whole packages count, and negative cargo counts as none. If 5 barrel packages
            // are needed and a ship holds 600 units, it gives 3 and leaves 2 for later ships or
            // the town.
            const int32_t held = std::max(ship.m_cargo[good], 0) / unit;
            if (held < packages) {
                packages -= held;
                ship.m_cargo[good] = 0;
            } else {
                ship.m_cargo[good] -= packages * unit;
                packages = 0;
            }
            // The load follows from the cargo, so it is refreshed after each withdrawal.
            ship.UpdateLoad();
        }
        int32_t& stock = m_goods.m_stock[good];
        // Whatever the ships did not cover comes from the town; with packages at 0 the stock loses
        // nothing.
        stock = std::max(stock - packages * unit, 0);
    }
    trader.Spend(CTrader::ACC_BUILDING, costs.money);
    return g_World.FindKontor(traderIndex, m_index, true);
}
