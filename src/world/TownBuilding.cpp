// The town's lot table (records taken and given back) and what a building costs a trader.
#include <algorithm>

#include "fleet/Fleet.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
constexpr uint16_t kNoLot = 0xFFFF;
constexpr uint32_t kLotGrowth = 128;
// Ships in these states lie in a port (2 is the one state below 4 that does not).
constexpr uint16_t kFirstShipStateAway = 4;
constexpr uint16_t kShipStateNotInPort = 2;

int32_t MaterialUnit(int material) { return g_GoodIsBarrel[kBuildMaterialGoods[material]] ? 200 : 2000; }
}  // namespace

uint16_t CTown::AllocateLot() {
    if (m_lotFreeHead >= m_lots.size()) {
        const uint32_t old = static_cast<uint32_t>(m_lots.size());
        if (old + kLotGrowth > kMaxLots)
            return kNoLot;
        // New records are all 0xFF bytes, chained in order; the last points at the new capacity.
        m_lots.resize(old + kLotGrowth, TownLot{255, 255, 255, 255, 0xFFFF, 255, 255});
        for (uint32_t i = old; i < old + kLotGrowth; ++i)
            m_lots[i].next = static_cast<uint16_t>(i + 1);
        m_lotFreeHead = static_cast<uint16_t>(old);
    }
    const uint16_t index = m_lotFreeHead;
    m_lotFreeHead = m_lots[index].next;
    m_lots[index].next = kNoLot;
    return index;
}

bool CTown::FreeLot(uint16_t index) {
    if (index >= m_lots.size() || index == m_lotFreeHead)
        return false;
    for (const TownLot& lot : m_lots)
        if (lot.next == index)
            return false;
    m_lots[index] = TownLot{255, 255, 255, 255, m_lotFreeHead, 0, 0};
    m_lotFreeHead = index;
    return true;
}

bool CTown::GetBuildCosts(BuildCostRecord& rec) const {
    if (rec.trader >= g_World.GetTraderCount() || rec.type >= BT_COUNT)
        return false;
    const int type = rec.type;
    const BuildingType& bt = g_BuildingTypes[type];
    // A fisherman's house in a town without whaling is quoted at half the price and hemp.
    const bool cheapFisherman = type == BT_FISHERMAN && m_townWord == 0;

    rec.slotFree = std::any_of(std::begin(m_constructionSlots), std::end(m_constructionSlots),
                               [](uint16_t s) { return s == kNoLot; });
    rec.needed[0] = bt.tiles;
    rec.needed[1] = bt.timber;
    rec.needed[2] = bt.ironGoods;
    rec.needed[3] = cheapFisherman ? bt.hemp / 2 : bt.hemp;

    std::fill(std::begin(rec.available), std::end(rec.available), 0);
    const CKontor* office = g_World.FindKontor(rec.trader, m_index, false);
    rec.officeCondition = office ? type != BT_TRADING_OFFICE : type == BT_TRADING_OFFICE;
    if (office)
        for (int i = 0; i < 4; ++i)
            rec.available[i] = office->m_goods.m_stock[kBuildMaterialGoods[i]] / MaterialUnit(i);
    for (uint16_t s : ShipChain(g_World.GetTrader(rec.trader)->m_firstShip, &CShip::m_nextOfOwner)) {
        const CShip& ship = g_Fleet.m_ships[s];
        if (ship.m_currentTown != m_index || ship.m_state >= kFirstShipStateAway ||
            ship.m_state == kShipStateNotInPort)
            continue;
        for (int i = 0; i < 4; ++i)
            rec.available[i] += ship.m_cargo[kBuildMaterialGoods[i]] / MaterialUnit(i);
    }

    rec.stockSufficient = 1;
    rec.marketCost = 0;
    for (int i = 0; i < 4; ++i) {
        const int good = kBuildMaterialGoods[i];
        const int32_t unit = MaterialUnit(i);
        rec.toBuy[i] = std::max(rec.needed[i] - rec.available[i], 0);
        if (rec.toBuy[i] == 0)
            continue;
        rec.marketCost += g_PriceTable.GetPurchaseCost(good, m_index, rec.toBuy[i] * unit);
        if (rec.toBuy[i] * unit > m_goods.m_stock[good]) {
            rec.stockSufficient = 0;
            rec.toBuy[i] = std::max(m_goods.m_stock[good], 0) / unit;
        }
    }
    rec.money = bt.money * (cheapFisherman ? 50 : 100) + rec.marketCost;
    rec.moneySufficient = type >= BT_TOWN_WALL || g_World.GetTrader(rec.trader)->m_money >= rec.money;
    rec.days = (bt.time + 4) / 5;
    return rec.moneySufficient && rec.stockSufficient && rec.slotFree && rec.officeCondition;
}
