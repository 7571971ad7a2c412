// Extending a trading office: what the next levels cost in money and material, and starting
// the work with materials from the owner's ships, the office and the town's market.
#include <algorithm>

#include "fleet/Fleet.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
// What a single step up costs. An extension over several levels adds up its steps, in weeks as
// well as in money and material.
struct ExtensionStep {
    int32_t money;
    uint16_t timber;     // loads
    uint16_t ironGoods;  // barrels
    uint16_t tiles;      // loads
    int32_t weeks;
};
// Steps 0->1, 1->2, 2->3.
constexpr ExtensionStep kExtensionSteps[CKontor::kMaxExtensionLevel] = {
    {2500, 4, 4, 10, 6}, {3000, 5, 5, 12, 7}, {3500, 6, 6, 24, 8}};

// The order must match the needed[0] to needed[2] sums in GetExtensionCosts, as one index serves
// this table and every material array of the costs.
constexpr int kMaterialGood[KontorExtensionCosts::kMaterialCount] = {GOOD_TIMBER, GOOD_IRON_GOODS,
                                                                     GOOD_TILES};
// From this many units on, the market is counted as 0xFFFF, so it covers any shortfall.
constexpr uint16_t kMarketUnitsCap = 4096;
constexpr uint16_t kShipStateInPort = 0;

// Limits the value before narrowing it, so a negative amount becomes 0 and a huge one 65535
// instead of wrapping.
uint16_t ClampU16(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 0xFFFF)); }

// Ships of the owner that lie in port in the town with all ship flags clear.
template <class F> void ForEachShipInPort(uint16_t firstShip, uint16_t town, F&& f) {
    for (uint16_t s : ShipChain(firstShip, &CShip::m_nextOfOwner)) {
        CShip& ship = g_Fleet.m_ships[s];
        if (ship.m_currentTown == town && ship.m_state == kShipStateInPort && ship.m_flags == 0)
            f(ship);
    }
}
}  // namespace

// Reads the wanted level from costs.level and overwrites everything else. Without an owner or a
// town all the costs stay at their defaults, so a caller cannot tell that case from the figures.
void CKontor::GetExtensionCosts(KontorExtensionCosts& costs) const {
    const uint16_t requested = costs.level;
    costs = KontorExtensionCosts();
    costs.level = requested;
    const CTrader* owner = Owner();
    if (!owner || !HasTown())
        return;

    int32_t weeks = 0;
    int32_t needed[KontorExtensionCosts::kMaterialCount] = {};
    // Going from level 0 to 2 adds the first two steps: 5500 coins, 9 timber, 9 iron goods, 22
    // tiles and 13 weeks, which makes 91 days.
    for (int step = GetExtensionLevel(); step < requested && step < kMaxExtensionLevel; ++step) {
        const ExtensionStep& s = kExtensionSteps[step];
        costs.money += s.money;
        needed[0] += s.timber;
        needed[1] += s.ironGoods;
        needed[2] += s.tiles;
        weeks += s.weeks;
    }

    const CTown& town = g_Towns[m_town];
    int64_t available[KontorExtensionCosts::kMaterialCount] = {};
    // Each store is divided into whole units on its own, so half a unit here and half on a ship do
    // not add up to one. BuildExtension takes whole units in the same way.
    for (int m = 0; m < KontorExtensionCosts::kMaterialCount; ++m)
        available[m] = std::max(m_goods.m_stock[kMaterialGood[m]], 0) / GoodUnitSize(kMaterialGood[m]);
    ForEachShipInPort(owner->m_firstShip, m_town, [&](CShip& ship) {
        for (int m = 0; m < KontorExtensionCosts::kMaterialCount; ++m)
            available[m] += std::max(ship.m_cargo[kMaterialGood[m]], 0) / GoodUnitSize(kMaterialGood[m]);
    });

    int64_t marketCosts = 0;
    for (int m = 0; m < KontorExtensionCosts::kMaterialCount; ++m) {
        const int good = kMaterialGood[m];
        const int32_t unit = GoodUnitSize(good);
        int32_t market = std::max(town.m_goods.m_stock[good], 0) / unit;
        if (market >= kMarketUnitsCap)
            market = 0xFFFF;
        costs.needed[m] = ClampU16(needed[m]);
        costs.available[m] = ClampU16(available[m]);
        // The market fills only what the owner lacks: with 10 needed, 6 available and 3 on the
        // market, 3 are bought and 1 is missing.
        const int32_t shortfall = costs.needed[m] - costs.available[m];
        if (shortfall > 0) {
            costs.bought[m] = ClampU16(std::min(shortfall, market));
            costs.missing[m] = ClampU16(shortfall - costs.bought[m]);
        }
        costs.marketCost[m] = g_PriceTable.GetPurchaseCost(good, m_town, costs.bought[m] * unit);
        marketCosts += costs.marketCost[m];
    }
    costs.moneyMissing =
        static_cast<int32_t>(std::max<int64_t>(0, costs.money + marketCosts - owner->m_money));
    costs.buildDays = weeks * 7;
}

// Nothing is spent or taken until the level, the money and all materials have passed, so a false
// return leaves everything unchanged.
bool CKontor::BuildExtension(uint8_t level) {
    CTrader* owner = Owner();
    if (!owner || !HasTown())
        return false;
    // Asking for the level reached or being built again would only disturb the work.
    if (level > kMaxExtensionLevel || level <= GetExtensionLevel())
        return false;
    KontorExtensionCosts costs;
    costs.level = level;
    GetExtensionCosts(costs);
    if (costs.moneyMissing > 0)
        return false;
    for (uint16_t missing : costs.missing)
        if (missing > 0)
            return false;

    const int32_t charge = costs.money + costs.marketCost[0] + costs.marketCost[1] + costs.marketCost[2];
    owner->Spend(CTrader::ACC_BUILDING, charge);

    CTown& town = g_Towns[m_town];
    for (int m = 0; m < KontorExtensionCosts::kMaterialCount; ++m) {
        const int good = kMaterialGood[m];
        const int32_t unit = GoodUnitSize(good);
        int32_t& market = town.m_goods.m_stock[good];
        market = std::max(market - costs.bought[m] * unit, 0);

        // The rest comes from the ships in port, then from the office.
        int32_t wanted = costs.needed[m] - costs.bought[m];
        if (wanted <= 0)
            continue;
        ForEachShipInPort(owner->m_firstShip, m_town, [&](CShip& ship) {
            if (wanted <= 0)
                return;
            // Comparing with the amount before marks only the ships that really gave something.
            const int32_t before = ship.m_cargo[good];
            TakeWholeUnits(ship.m_cargo[good], unit, wanted);
            if (ship.m_cargo[good] != before) {
                ship.m_changeFlags |= SHIP_CHANGED_CARGO;
                ship.UpdateLoad();
            }
        });
        if (wanted > 0)
            TakeWholeUnits(m_goods.m_stock[good], unit, wanted);
    }

    // Days still running are kept and the new ones added, up to the 255 the byte can hold.
    m_buildDays = static_cast<uint8_t>(std::min(m_buildDays + costs.buildDays, 255));
    // The target level waits in the flags; CountDownBuilding moves it to m_extensionLevel when the
    // days run out.
    m_flags = static_cast<uint16_t>((m_flags & ~KF_EXTENSION_MASK) | (level << 2));
    return true;
}
