// The town's lot table (records taken and given back) and what a building costs a trader.
#include <algorithm>

#include "common/Views.h"
#include "fleet/Fleet.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
// One value serves three purposes: the end of a lot list, a failed allocation and an empty
// construction slot.
constexpr uint16_t kNoLot = 0xFFFF;
constexpr uint32_t kLotGrowth = 128;
// Ships in these states lie in a port (2 is the one state below 4 that does not).
constexpr uint16_t kFirstShipStateAway = 4;
constexpr uint16_t kShipStateNotInPort = 2;

// Goods units in one building unit of a material, 200 for barrel goods and 2000 for the others.
// The index is a position in kBuildMaterialGoods, not a good.
int32_t MaterialUnit(int material) { return g_GoodIsBarrel[kBuildMaterialGoods[material]] ? 200 : 2000; }
}  // namespace

// Takes the first record off the free list, growing the table when the list is used up. Growing
// may move the records, so a reference into m_lots taken before this call must not be used after
// it.
uint16_t CTown::AllocateLot() {
    if (m_lotFreeHead >= m_lots.size()) {
        const uint32_t old = static_cast<uint32_t>(m_lots.size());
        // Tested before the resize, so a full table is left as it was.
        if (old + kLotGrowth > kMaxLots)
            return kNoLot;
        // New records are all 0xFF bytes, chained in order; the last points at the new capacity.
        m_lots.resize(old + kLotGrowth, TownLot{255, 255, 255, 255, 0xFFFF, 255, 255});
        // With 128 old records, 128 to 255 are chained and 255 points to 256. A free head equal to
        // the table size therefore means that nothing is free, which is what the test at the top
        // looks for.
        for (uint32_t i = old; i < old + kLotGrowth; ++i)
            m_lots[i].next = static_cast<uint16_t>(i + 1);
        m_lotFreeHead = static_cast<uint16_t>(old);
    }
    const uint16_t index = m_lotFreeHead;
    m_lotFreeHead = m_lots[index].next;
    // Cuts the record off from the free list. The caller fills in the other fields.
    m_lots[index].next = kNoLot;
    return index;
}

// Puts a new record in front of the list that starts at head. If no record can be had, head stays
// unchanged and kNoLot comes back.
uint16_t CTown::AddLotAtHead(uint16_t& head, int row, int column, uint8_t owner, int type, int orientation,
                             uint8_t remaining) {
    const uint16_t index = AllocateLot();
    if (index == kNoLot)
        return kNoLot;
    TownLot& lot = m_lots[index];
    lot.row = static_cast<uint8_t>(row);
    lot.column = static_cast<uint8_t>(column);
    lot.owner = owner;
    lot.type = static_cast<uint8_t>(type);
    lot.orientation = static_cast<uint8_t>(orientation);
    lot.remaining = remaining;
    lot.next = head;
    head = index;
    return index;
}

// Returns a record to the free list. It must already be out of its list, or be the first in it,
// because a record that another one points to is refused. The same test catches a second release,
// since a free record is either the free head or the next of another free record.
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

// Fills the record with the quote for a building and returns whether all four conditions hold. It
// changes neither town nor trader. With a bad trader or type it returns false before writing
// anything to the record.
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
    // The condition is reversed for the trading office itself: it needs a town where the trader
    // has no office yet, while other types need an existing one.
    rec.officeCondition = office ? type != BT_TRADING_OFFICE : type == BT_TRADING_OFFICE;
    if (office)
        for (int i = 0; i < 4; ++i)
            rec.available[i] = office->m_goods.m_stock[kBuildMaterialGoods[i]] / MaterialUnit(i);
    for (uint16_t s : ShipChain(g_World.GetTrader(rec.trader)->m_firstShip, &CShip::m_nextOfOwner)) {
        const CShip& ship = g_Fleet.m_ships[s];
        if (ship.m_currentTown != m_index || ship.m_state >= kFirstShipStateAway ||
            ship.m_state == kShipStateNotInPort)
            continue;
        // Each store is rounded down by itself: 1900 units in the office and 1900 on a ship count
        // as 0 loads of 2000, not as 1.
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
        // The price covers the whole shortfall and is added before toBuy is cut to the market's
        // stock below.
        rec.marketCost += g_PriceTable.GetPurchaseCost(good, m_index, rec.toBuy[i] * unit);
        if (rec.toBuy[i] * unit > m_goods.m_stock[good]) {
            rec.stockSufficient = 0;
            // If 3 loads of 2000 are missing and the market holds 4500, the stock is insufficient
            // and toBuy drops to 2. The clamp keeps a negative stock from giving a negative count.
            rec.toBuy[i] = std::max(m_goods.m_stock[good], 0) / unit;
        }
    }
    rec.money = bt.money * (cheapFisherman ? 50 : 100) + rec.marketCost;
    // From BT_TOWN_WALL on, the trader's money is not compared with the price, so the flag is set
    // in any case.
    rec.moneySufficient = type >= BT_TOWN_WALL || g_World.GetTrader(rec.trader)->m_money >= rec.money;
    // Fifths of the building time, rounded up: a time of 11 gives 3 days.
    rec.days = (bt.time + 4) / 5;
    return rec.moneySufficient && rec.stockSufficient && rec.slotFree && rec.officeCondition;
}

namespace {
constexpr uint8_t kTownOwner = 255;
constexpr uint8_t kHouseLotCell = 132;
constexpr uint8_t kWellOnHouseLot = 146;
constexpr uint8_t kInsideBit = 0x80;
constexpr int kWellTile = 82;

// Materials of a type in goods units, in the order of the cost record.
void MaterialUnits(const CTown& town, int type, int32_t (&units)[4]) {
    const BuildingType& bt = g_BuildingTypes[type];
    const bool cheapFisherman = type == BT_FISHERMAN && town.m_townWord == 0;
    units[0] = bt.tiles * 2000;
    units[1] = bt.timber * 2000;
    units[2] = bt.ironGoods * 200;
    units[3] = bt.hemp * (cheapFisherman ? 1000 : 2000);
}

// The old head becomes the successor of the new lot, so the latest building stands first. The lot
// must not be in another list, as its next is overwritten.
void PushLot(CTown& town, uint16_t& head, uint16_t lot) {
    town.m_lots[lot].next = head;
    head = lot;
}
}  // namespace

// Starts construction for a trader or for the town and returns 1, or 0 if it is refused. The
// refusals come before any goods, money, counters or map cells change. After that the order is
// record, payment, list, map and market stock.
int CTown::StartBuilding(uint8_t owner, int row, int column, int type, int orientation) {
    if (type < 0 || type >= BT_COUNT || !m_lotMap.InGrid(row, column))
        return 0;
    // A well goes onto a cell that is already a house lot, so the usual test for a free site does
    // not apply to it.
    if (type == BT_WELL ? m_lotMap.Cell(row, column) != kHouseLotCell
                        : !m_lotMap.IsSiteFreeFor(row, column, type, orientation))
        return 0;
    int slot = -1;
    for (int i = 0; i < kConstructionSlots && slot < 0; ++i)
        if (m_constructionSlots[i] == kNoLot)
            slot = i;
    if (slot < 0)
        return 0;
    int32_t units[4];
    MaterialUnits(*this, type, units);
    const bool byTrader = owner < g_World.GetTraderCount();
    CKontor* office = byTrader ? g_World.FindKontor(owner, m_index, false) : nullptr;
    // A trader needs an office here, because the lots of production buildings and houses hang on
    // the office's lists.
    if (byTrader && !office)
        return 0;
    if (!byTrader) {
        if (owner != kTownOwner)
            return 0;
        // The town takes its materials from its own market and must find all of them there. For a
        // trader a short market is no ground for refusal.
        for (int i = 0; i < 4; ++i)
            if (m_goods.m_stock[kBuildMaterialGoods[i]] < units[i])
                return 0;
    }
    const uint16_t lotIndex = AllocateLot();
    if (lotIndex == kNoLot)
        return 0;
    m_constructionSlots[slot] = lotIndex;

    // Read before the map is changed further down, so that it tells of the ground as it was.
    const bool insideAnchor = (m_lotMap.Cell(row, column) & kInsideBit) != 0;
    if (type >= 3 && type <= BT_LAST_PRODUCTION) {
        ++m_productionTotal;
        if (insideAnchor)
            ++m_productionInside;
    }
    if (type == BT_WELL)
        ++m_wells;
    int lotType = type;
    // Houses come in groups of three, and the lot stores the first type of the group: an offset of
    // 4 becomes 4 / 3 * 3 = 3. Building time, price and footprint still go by the type that was
    // asked for.
    if (IsHouseType(type))
        lotType = BT_MERCHANTS_HOUSE + (type - BT_MERCHANTS_HOUSE) / 3 * 3;
    TownLot& lot = m_lots[lotIndex];
    lot.row = static_cast<uint8_t>(row);
    lot.column = static_cast<uint8_t>(column);
    lot.owner = owner;
    lot.type = static_cast<uint8_t>(lotType);
    lot.remaining = g_BuildingTypes[type].time;
    lot.orientation = static_cast<uint8_t>(orientation);

    // What a trader's ships in port and office do not hold is bought at the market.
    int32_t bought[4] = {};
    if (byTrader) {
        CTrader& trader = *g_World.GetTrader(owner);
        TakeTraderMaterials(trader, office, units, bought);
        int32_t purchase = 0;
        for (int i = 0; i < 4; ++i)
            if (bought[i] > 0)
                purchase += g_PriceTable.GetPurchaseCost(kBuildMaterialGoods[i], m_index, bought[i]);
        const bool cheapFisherman = type == BT_FISHERMAN && m_townWord == 0;
        // Widened to 64 bits before the multiplication, so the product cannot overflow 32 bits.
        const int64_t money =
            static_cast<int64_t>(g_BuildingTypes[type].money) * (cheapFisherman ? 60 : 100) + purchase;
        // A human trader pays for every type, a computer trader only for those below
        // BT_PORT_TOWER.
        if (trader.IsHuman() || type < BT_PORT_TOWER)
            trader.Spend(CTrader::ACC_BUILDING, money);
    } else {
        // The town buys everything from its market, so the last loop takes the full amounts from
        // stock.
        for (int i = 0; i < 4; ++i)
            bought[i] = units[i];
    }

    // The lot joins its list.
    if (byTrader) {
        // The tests run in rising order of type, except that houses are picked out before the
        // wider public range that would otherwise take them.
        if (type <= BT_LAST_PRODUCTION) {
            PushLot(*this, office->m_firstProductionLot, lotIndex);
        } else if (IsHouseType(type)) {
            PushLot(*this, office->m_firstHouseLot, lotIndex);
            // Orientation 224 counts down and any other counts up, so the balance is the surplus
            // of one orientation over the other.
            m_houseBalance = static_cast<int16_t>(m_houseBalance + (orientation == 224 ? -1 : 1));
        } else if (type <= BT_LARGE_WELL) {
            PushLot(*this, m_publicList, lotIndex);
            if (type == BT_WELL)
                g_World.GetTrader(owner)->AddBuildingStanding(m_index);
            else if (type == BT_HOSPITAL)
                g_World.GetTrader(owner)->AddPublicWorksStanding(m_index, true);
            // These two pass to the town at once, though the trader paid. Other public buildings
            // keep the trader as owner.
            if (type == BT_WAREHOUSE || type == BT_LARGE_WELL)
                lot.owner = kTownOwner;
        } else {
            PushLot(*this, m_wallList, lotIndex);
            lot.owner = kTownOwner;
        }
    } else if (type <= BT_LAST_PRODUCTION) {
        PushLot(*this, m_productionList, lotIndex);
    } else if (type >= BT_PORT_TOWER) {
        PushLot(*this, m_wallList, lotIndex);
    } else {
        PushLot(*this, m_publicList, lotIndex);
        if (IsHouseType(type))
            m_houseBalance = static_cast<int16_t>(m_houseBalance + (orientation == 224 ? -1 : 1));
    }

    // The ground, and the shown town's view.
    ILightningView* view = Views().townView;
    // The map is updated for any town, but the view is touched only while it shows this one.
    const bool shown = view->Exists() && view->ShownTown() == m_index;
    if (type == BT_WELL)
        m_lotMap.Cell(row, column) = kWellOnHouseLot;
    else
        m_lotMap.OccupyFootprint(row, column, shown, type, orientation);
    if (shown) {
        const int category = type == BT_WELL ? kWellTile : g_BuildingTypes[type].category;
        const uint32_t key = IsHouseType(type) ? static_cast<uint32_t>(orientation) << 16 : 0;
        // Uses the owner stored in the lot, which the list step above may have changed to the
        // town.
        view->PlaceTile(row, column, category, key, lot.owner);
        if (type != BT_WELL)
            view->SetTileOverlay(row, column, 0, 1, 0);
    }
    for (int i = 0; i < 4; ++i) {
        int32_t& stock = m_goods.m_stock[kBuildMaterialGoods[i]];
        // A trader may need more than the market holds, so the stock stops at zero.
        stock = std::max(stock - bought[i], 0);
    }
    return 1;
}

// Takes each material from the trader's ships in this port, in chain order, and then from the
// office. What is still missing goes into left, in goods units, for the caller to buy.
void CTown::TakeTraderMaterials(CTrader& trader, CKontor* office, const int32_t (&units)[4],
                                int32_t (&left)[4]) {
    for (int i = 0; i < 4; ++i) {
        const int good = kBuildMaterialGoods[i];
        const int32_t unit = MaterialUnit(i);
        int32_t need = units[i];
        for (uint16_t s : ShipChain(trader.m_firstShip, &CShip::m_nextOfOwner)) {
            CShip& ship = g_Fleet.m_ships[s];
            if (need == 0 || ship.m_currentTown != m_index || ship.m_state >= kFirstShipStateAway ||
                ship.m_state == kShipStateNotInPort)
                continue;
            const int32_t take = std::min(need, std::max(ship.m_cargo[good], 0));
            need -= take;
            // What stays aboard is cut to whole units: with 5500 aboard and 2000 needed, 3500
            // remain and 2000 are kept.
            ship.m_cargo[good] = (ship.m_cargo[good] - take) / unit * unit;
            ship.UpdateLoad();
        }
        if (office) {
            // The office gives exact amounts, without rounding to units.
            const int32_t fromOffice = std::min(need, std::max(office->m_goods.m_stock[good], 0));
            office->m_goods.m_stock[good] -= fromOffice;
            need -= fromOffice;
        }
        left[i] = need;
    }
}

// Frees a whole list of lots and clears their ground. The head is passed by value, so the caller's
// own list field still has to be reset.
void CTown::RemoveBuildings(uint16_t firstLot) {
    // The indices are collected first because FreeLot overwrites the next link that the walk
    // depends on.
    std::vector<uint16_t> chain;
    for (uint16_t i : LotChain(*this, firstLot))
        chain.push_back(i);
    for (uint16_t i : chain) {
        // A copy, since FreeLot wipes the record before the footprint is cleared. Going from the
        // head onwards matters too: freeing a lot removes the link to its successor, which FreeLot
        // would otherwise refuse.
        const TownLot lot = m_lots[i];
        FreeLot(i);
        m_lotMap.ClearFootprint(lot.row, lot.column, lot.type, lot.orientation);
    }
}
