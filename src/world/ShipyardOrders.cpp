// The shipyard's orders of new ships: what an order needs and costs, the order itself, its
// cancellation and the expected completion; and what the weapon smith has to sell.
#include <algorithm>
#include <cstring>

#include "common/GameTime.h"
#include "common/SimMath.h"
#include "fleet/Fleet.h"
#include "world/Kontor.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/PriceTable.h"
#include "world/ShipyardSupply.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"
#include "world/WorldDate.h"

namespace {

constexpr int kMaterials = 5;
// The three material arrays share one index, so a material must keep its place in all of them.
// Amounts in the table count loads or barrels; multiplying by the unit here turns them into stock
// units.
constexpr int kBuildMaterialGood[kMaterials] = {GOOD_TIMBER, GOOD_CLOTH, GOOD_IRON_GOODS, GOOD_HEMP,
                                                GOOD_PITCH};
constexpr int32_t kBuildMaterialUnit[kMaterials] = {kUnitsPerLoad, kUnitsPerBarrel, kUnitsPerBarrel,
                                                    kUnitsPerLoad, kUnitsPerBarrel};

// Materials per class and row (the class's quality level, at most 2), in the order above.
constexpr int32_t kBuildMaterials[4][3][kMaterials] = {
    {{5, 1, 1, 1, 2}, {6, 1, 2, 1, 3}, {7, 1, 2, 1, 3}},
    {{8, 2, 2, 1, 4}, {9, 2, 2, 1, 4}, {10, 2, 3, 1, 4}},
    {{14, 3, 4, 1, 6}, {15, 3, 4, 1, 6}, {16, 3, 4, 1, 7}},
    {{17, 3, 5, 1, 7}, {19, 4, 5, 1, 8}, {21, 4, 5, 1, 9}},
};
// The same loads and caps stand in Shipyard.cpp, where SetNewShipSpecs sizes a ship from them.
// Both copies must change together, or an order and that method would disagree on capacity.
constexpr int32_t kNewShipLoads[4][3] = {{15, 19, 23}, {28, 31, 34}, {45, 48, 52}, {55, 59, 65}};
constexpr int32_t kNewShipLoadCap[4] = {25, 35, 55, 70};
// The second slot value of each class at level 0 (the first is 0 for every class).
constexpr uint8_t kNewShipSecondSlot[4] = {0, 0, 4, 6};
constexpr int32_t kHullPerLoad = 2800;
constexpr int32_t kDaysPerLoad = 28;
constexpr int32_t kHullBeforeDelay = 28;  // hull points a new ship must have before work counts
constexpr uint8_t kLetterOrderCancelled = 20;

// Building rate per load by the capacity figure.
int32_t BuildRate(int32_t m) {
    // The rate holds for the whole ship, not per bracket: before experience and materials, 20
    // loads give 2 x 450 x 20 = 18000, but 21 loads 2 x 420 x 21 = 17640.
    if (m <= 20)
        return 450;
    if (m <= 30)
        return 420;
    if (m <= 40)
        return 390;
    if (m <= 50)
        return 360;
    if (m <= 60)
        return 330;
    return 300;
}

// Must equal the work the smithy deducts per finished weapon in Production.cpp, since
// GetShipWeaponCount divides the same progress by it.
constexpr int32_t kWeaponWork[kShipWeaponKinds] = {1000, 1000, 2000, 2000, 2000, 1000};
constexpr int32_t kWeaponPriceFactor[kShipWeaponKinds] = {2, 3, 5, 8, 11, 14};
constexpr uint32_t kWeaponBasePrice = 163;

}  // namespace

int32_t CTown::ShipyardWorkers() const {
    // At least 1, because the callers divide by this figure.
    return std::max<int32_t>(m_businesses[WF_SHIPYARD_WORKERS].m_workers, 1);
}

bool CTown::CanBuildShipType(int shipClass) const {
    if (shipClass < 0 || shipClass > 3)
        return false;
    // Bit 2 is set for classes 2 and 3 only, so the flag leaves 0 and 1 buildable.
    if ((shipClass & 2) && (m_stateFlags & TSF_NO_LARGE_SHIPS))
        return false;
    // A negative quality level means the town cannot build the class. It also keeps the level
    // usable as a table row later on.
    return m_shipyard.qualityLevels[shipClass] >= 0;
}

bool CTown::GetShipBuildCosts(ShipBuildCostRecord& rec, int shipClass, uint16_t trader) const {
    if (trader >= g_World.GetTraderCount() || !CanBuildShipType(shipClass))
        return false;
    const int q = m_shipyard.qualityLevels[shipClass];
    const int row = std::min(q, 2);
    const CTrader& t = *g_World.GetTrader(trader);

    bool r = true;
    for (int i = 0; i < kMaterials; ++i) {
        const int32_t need = kBuildMaterials[shipClass][row][i];
        rec.available[i] =
            ShipyardSupply::CountAvailable(*this, trader, kBuildMaterialGood[i], kBuildMaterialUnit[i]);
        // The call stands before the && so that every material is planned and its record filled,
        // even after an earlier one has failed.
        r = ShipyardSupply::PlanMaterial(*this, kBuildMaterialGood[i], kBuildMaterialUnit[i], need,
                                         rec.available[i], rec.taken[i], rec.toBuy[i], rec.marketCost[i]) &&
            r;
    }
    // Class 1 at row 1 with a bonus of 6 gives 31 + 6 = 37 loads, cut to 35.
    const int32_t m = std::min(kNewShipLoads[shipClass][row] + m_shipyard.capacityBonus[shipClass],
                               kNewShipLoadCap[shipClass]);
    rec.capacityFigure = m;
    // The division truncates: 35 loads with 40 workers take 980 / 40 = 24 days, plus the fixed 28,
    // so 52.
    rec.days = m * kDaysPerLoad / ShipyardWorkers() + kDaysPerLoad;
    int64_t price = (int64_t{2} * BuildRate(m) + static_cast<int64_t>(m_shipyard.experience)) * m;
    for (int32_t cost : rec.marketCost)
        price += cost;
    rec.price = SimClamp32(price);
    rec.slotValues[0] = 0;
    rec.slotValues[1] = kNewShipSecondSlot[shipClass];
    rec.quality = static_cast<uint8_t>(row);
    // A trader who is not human passes without enough money; OrderShip makes its own check. The
    // record is complete even when this returns false.
    return r && (t.m_money >= rec.price || !t.IsHuman());
}

bool CTown::OrderShip(uint16_t trader, int shipClass, bool free) {
    ShipBuildCostRecord rec;
    if (!GetShipBuildCosts(rec, shipClass, trader))
        return false;
    CTrader& t = *g_World.GetTrader(trader);
    if (!free && rec.price > t.m_money)
        return false;
    uint16_t index = kNone16;
    // The ship record comes before any goods or money move, so a failure here leaves trader and
    // town unchanged.
    if (!g_Fleet.CreateShip(index, m_index, NEW_SHIP_UNDER_CONSTRUCTION))
        return false;

    for (int i = 0; i < kMaterials; ++i) {
        ShipyardSupply::TakeFromOwner(*this, trader, kBuildMaterialGood[i], kBuildMaterialUnit[i],
                                      rec.taken[i], ShipyardSupply::Ships::InPort);
        m_goods.m_stock[kBuildMaterialGood[i]] -= rec.toBuy[i] * kBuildMaterialUnit[i];
    }
    // Runs over every good of the town, not just the five materials, so any negative stock is
    // raised to 0 here.
    for (int32_t& stock : m_goods.m_stock)
        stock = std::max(stock, 0);

    CShip& s = g_Fleet.m_ships[index];
    s.m_level = 0;
    s.m_class = static_cast<uint8_t>(shipClass);
    s.m_capacity = rec.capacityFigure * kUnitsPerLoad;
    s.m_maxHull = rec.capacityFigure * kHullPerLoad;
    s.InitWeaponSlots();
    s.UpdateLoad();
    s.m_owner = static_cast<uint8_t>(trader);
    // The new ship becomes the head of its owner's chain; the old head must be saved in it before
    // m_firstShip is overwritten.
    s.m_nextOfOwner = t.m_firstShip;
    t.m_firstShip = index;
    s.m_homeTown = t.m_homeTown;
    if (t.IsHuman()) {
        s.m_nameIndex = static_cast<uint16_t>(0x7FFF - shipClass);
        std::memset(s.m_name, 0, sizeof s.m_name);
        std::strncpy(s.m_name, CNameGenerator::GetShipClassName(shipClass), sizeof s.m_name - 1);
        s.m_changeFlags |= SHIP_CHANGED_NAME;
    } else {
        g_Fleet.GiveShipName(index);
    }
    // Hull counts the building progress: CancelShipOrder refunds only below 1, and
    // GetBuildQueueInfo takes the gap to m_maxHull as work left.
    s.m_hull = 0;
    t.Spend(CTrader::ACC_SHIPYARD, rec.price);
    // While the ship is on the stocks these two fields keep the price paid and the order tick.
    s.m_plannedArrival = rec.price;
    s.m_lastDecisionTick = g_World.GetTick();
    t.AddTradeStanding(m_index, s.m_maxHull);
    return true;
}

bool CTown::CancelShipOrder(uint16_t trader, uint16_t ship) {
    CTrader* t = trader < g_World.GetTraderCount() ? g_World.GetTrader(trader) : nullptr;
    CShip* s = g_Fleet.GetLiveShip(ship);
    if (!t || !s || s->m_owner != trader)
        return false;
    // Only a ship still on this town's construction list can be cancelled; owning it is not
    // enough.
    bool queued = false;
    for (uint16_t i : ShipChain(m_shipyard.constructionList, &CShip::m_nextInList))
        queued = queued || i == ship;
    if (!queued)
        return false;

    const bool notBegun = s->m_hull < 1;
    // Nine tenths of the price kept at ordering come back, so 10000 returns 9000. The -1 goes into
    // the letter when building has begun.
    const int32_t refund = notBegun ? SimClamp32(int64_t{9} * s->m_plannedArrival / 10) : -1;
    uint8_t day = 0, month = 1;
    uint16_t year = 0;
    SplitDate(s->m_lastDecisionTick, day, month, year);
    CMessage letter;
    letter.m_kind = kLetterOrderCancelled;
    letter.m_subKind = m_index;
    letter.SetPayloadU32(0, static_cast<uint32_t>(refund));
    letter.m_payload[4] = static_cast<uint8_t>(trader);
    letter.m_payload[5] = static_cast<uint8_t>(day * 4 + s->Class());
    // The class fills the low two bits and the day the rest: day 17, class 2 gives 70. Day 31 with
    // class 3 gives 127, which still fits the byte.
    letter.SetPayloadU16(6, static_cast<uint16_t>(year * 12 + month - 1));
    g_Letters.Post(trader, letter);
    // Once building has begun the ship and the money stay as they are; the letter is the only
    // effect, and the result is still true.
    if (!notBegun)
        return true;
    t->AddMoney(refund);
    t->BookToAccount(CTrader::ACC_SHIPYARD, -int64_t{refund});
    g_Fleet.RemoveShip(ship);
    return true;
}

// Sums the work on the list up to and including the ship, as those ahead are finished first, and
// returns a tick. An unlisted ship or an empty list gives 0.
uint32_t CTown::GetBuildQueueInfo(uint16_t ship) const {
    // Asked by the shipyard's page and windows every frame, so it writes nothing.
    int64_t delay = 0, missing = 0;
    bool found = false;
    for (uint16_t i : ShipChain(m_shipyard.constructionList, &CShip::m_nextInList)) {
        // A negative hull counts as 0; the record is left as it is.
        const CShip& s = g_Fleet.m_ships[i];
        const int32_t hull = std::max(s.m_hull, 0);
        if (hull < kHullBeforeDelay)
            delay += int64_t{kHullBeforeDelay - hull} * kTicksPerDay;
        missing += int64_t{s.m_maxHull} - hull;
        // Overwritten on each pass, which works because the loop stops at a match, while
        // kWholeBuildList matches every ship.
        found = i == ship || ship == kWholeBuildList;
        if (i == ship)
            break;
    }
    if (!found)
        return 0;
    const uint32_t now = g_World.GetTick();
    const int64_t perDay = int64_t{100} * ShipyardWorkers();
    // The low byte of the tick is the time of day. Town 3 compares it with 31: before that, today
    // still counts as a working day and one day comes off.
    const int64_t dayStillToCome = (now & 0xFF) < 8u * m_index + 7 ? 1 : 0;
    // Rounds up: 98000 missing points at 4000 a day take 25 days. The 100 per worker matches the
    // work RunShipyardWorkers hands out.
    const int64_t days = (missing + perDay - 1) / perDay - dayStillToCome;
    return static_cast<uint32_t>(int64_t{now & ~0xFFu} + delay + days * kTicksPerDay);
}

int32_t CTown::GetShipWeaponCount(int kind) const {
    if (kind < 0 || kind >= kShipWeaponKinds)
        return 0;
    // The smithy turns progress into at most one weapon of a kind per run, so whole weapons can
    // remain in it: 4500 at 2000 each adds 2 to the stock.
    return m_smithProgress[kind] / kWeaponWork[kind] + m_goods.m_shipWeapons[kind];
}

uint32_t CTown::GetShipWeaponPrice(int kind) const {
    if (kind < 0 || kind >= kShipWeaponKinds)
        return 0;
    // The last term moves the price by 0 to 12 with town and day: kind 2 in town 3 on day 11 costs
    // 163 x 5 + 3 x 4 = 827.
    return kWeaponBasePrice * kWeaponPriceFactor[kind] + 3 * ((m_index + g_World.m_dayOfYear) % 5u);
}
