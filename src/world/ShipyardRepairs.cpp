// The shipyard's repairs and extensions: what they cost and how long they take, and the
// repair order that sends a ship to the shipyard.
#include <algorithm>

#include "common/GameTime.h"
#include "common/SimMath.h"
#include "fleet/Fleet.h"
#include "world/MessageList.h"
#include "world/ShipyardSupply.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {

constexpr int32_t kRepairMinPerMill = 100;  // a repair is charged for at least 1 % of the hull
constexpr int32_t kRepairSlowYard = 5;      // up to this many workers a yard mends 600 a day
constexpr int32_t kRepairSlowPerDay = 600;
constexpr int32_t kWorkPerWorker = 100;
constexpr int32_t kDaysPerWorkUnit = 28;
constexpr uint16_t kToShipyard = 4;
constexpr uint8_t kLetterRepairOrdered = 1;
constexpr uint8_t kLetterNoRepair = 2;

// Repair rate by the shipyard's experience. Above 20 the rate rises again.
int32_t RepairRate(float e) {
    if (e < 3.0f)
        return 330;
    if (e < 8.0f)
        return 315;
    if (e < 13.0f)
        return 300;
    if (e <= 20.0f)
        return 270;
    return 285;
}

// Extension rate per work unit by the shipyard's experience.
int32_t ExtensionRate(float e) {
    if (e < 3.0f)
        return 495;
    if (e < 8.0f)
        return 470;
    if (e < 12.0f)
        return 450;
    if (e < 20.0f)
        return 430;
    return 405;
}

// Extension needs per ship type: work units, timber, pitch and iron goods per level.
struct ExtensionNeeds {
    int32_t work;
    int32_t materials[3];
};
constexpr ExtensionNeeds kExtensionNeeds[4] = {
    {3, {2, 1, 1}}, {5, {3, 2, 2}}, {8, {4, 3, 3}}, {10, {5, 4, 4}}};
constexpr int kExtensionGood[3] = {GOOD_TIMBER, GOOD_PITCH, GOOD_IRON_GOODS};
constexpr int32_t kExtensionUnit[3] = {kUnitsPerLoad, kUnitsPerBarrel, kUnitsPerBarrel};
// Slot values by ship type and level.
constexpr uint8_t kLevelSlots[4][3][2] = {
    {{0, 0}, {4, 0}, {4, 2}},
    {{0, 0}, {4, 0}, {2, 4}},
    {{0, 4}, {0, 6}, {2, 8}},
    {{0, 6}, {2, 8}, {0, 12}},
};

// The ships a repair covers: the members of the ship's convoy, or the ship alone.
template <class Visit> void ForRepairGroup(uint16_t ship, Visit visit) {
    const CShip* s = g_Fleet.GetShip(ship);
    if (!s)
        return;
    if (const CConvoy* c = g_Fleet.GetLiveConvoy(s->m_convoy)) {
        for (uint16_t m : g_Fleet.ShipChain(c->m_firstMember, &CShip::m_nextInList))
            visit(m);
        return;
    }
    visit(ship);
}

// The 16-bit pair of the captain's name indexes; none without a captain.
uint16_t CaptainNames(const CShip& s) {
    const CCaptain* c = g_Fleet.GetCaptain(s.m_captain);
    if (!c)
        return kNone16;
    return static_cast<uint16_t>((c->m_firstName & 0xFF) << 8 | (c->m_familyName & 0xFF));
}

}  // namespace

int32_t CTown::GetRepairCost(uint16_t ship) const {
    const CShip* s = g_Fleet.GetShip(ship);
    // A ship without specifications (or a weather object) has no hull to mend.
    if (!s || s->m_maxHull <= 0)
        return 0;
    const int64_t missing =
        std::max<int64_t>(int64_t{s->m_maxHull} - s->m_hull, s->m_maxHull / kRepairMinPerMill);
    const int64_t cost = int64_t{s->m_capacity} * missing * RepairRate(m_shipyard.experience) /
                         (int64_t{s->m_maxHull} * kUnitsPerLoad);
    return SimClamp32(cost + 1);
}

int32_t CTown::GetRepairCostOfGroup(uint16_t ship) const {
    int64_t sum = 0;
    ForRepairGroup(ship, [&](uint16_t m) { sum += GetRepairCost(m); });
    return SimClamp32(sum);
}

int32_t CTown::GetShipRepairDays(uint16_t ship) const {
    const CShip* s = g_Fleet.GetShip(ship);
    if (!s)
        return 0;
    const int32_t w = m_businesses[WF_SHIPYARD_WORKERS].m_workers;
    const int64_t perDay = w > kRepairSlowYard ? int64_t{kWorkPerWorker} * w : kRepairSlowPerDay;
    const int64_t missing = std::max<int64_t>(int64_t{s->m_maxHull} - s->m_hull, 0);
    return static_cast<int32_t>((missing + perDay - 1) / perDay);
}

int32_t CTown::GetRepairDays(uint16_t ship, bool noToday) const {
    int32_t days = 0;
    ForRepairGroup(ship, [&](uint16_t m) { days = std::max(days, GetShipRepairDays(m)); });
    if (!noToday && (g_World.GetTick() & 0xFF) < 8u * m_index + 7)
        --days;
    return days;
}

bool CTown::GetShipUpgradeCosts(ShipExtensionCostRecord& rec, uint16_t ship, int levels) const {
    rec = ShipExtensionCostRecord();
    const CShip* s = g_Fleet.GetLiveShip(ship);
    if (!s || s->m_owner >= g_World.GetTraderCount() || levels < 0)
        return false;
    const int level = s->m_level;
    if (level >= 2)
        return false;
    const int h = level + levels <= 2 ? levels : 2 - level;
    const int type = s->Class();
    const CTrader& owner = *g_World.GetTrader(s->m_owner);

    bool supplied = true;
    int64_t money = 0;
    for (int i = 0; i < 3; ++i) {
        rec.available[i] =
            ShipyardSupply::CountAvailable(*this, s->m_owner, kExtensionGood[i], kExtensionUnit[i]);
        supplied = ShipyardSupply::PlanMaterial(*this, kExtensionGood[i], kExtensionUnit[i],
                                                h * kExtensionNeeds[type].materials[i], rec.available[i],
                                                rec.taken[i], rec.toBuy[i], rec.marketCost[i]) &&
                   supplied;
        money += rec.marketCost[i];
    }
    const int32_t work = h * kExtensionNeeds[type].work;
    rec.workUnits = work;
    rec.capacityAfter = s->m_capacity / kUnitsPerLoad - work;
    // No extension without workers: nothing to divide the work among.
    const int32_t workers = m_businesses[WF_SHIPYARD_WORKERS].m_workers;
    if (workers > 0)
        rec.days = (kDaysPerWorkUnit * work + workers - 1) / workers;
    money += int64_t{work} * ExtensionRate(m_shipyard.experience);
    rec.slotValues[0] = kLevelSlots[type][level + h][0];
    rec.slotValues[1] = kLevelSlots[type][level + h][1];
    money += GetRepairCostOfGroup(ship);
    rec.money = SimClamp32(money);
    if (workers > 0)
        rec.days += GetRepairDays(ship, false);
    return h > 0 && workers > 0 && supplied && owner.m_money >= rec.money;
}

bool CTown::RepairShip(uint16_t ship) {
    CShip* s = g_Fleet.GetLiveShip(ship);
    // A ship without maximum hull is never sent to the shipyard.
    if (!s || s->m_maxHull <= 0)
        return false;
    const int32_t cost = GetRepairCostOfGroup(ship);
    CTrader* owner = s->m_owner < g_World.GetTraderCount() ? g_World.GetTrader(s->m_owner) : nullptr;
    const auto send = [s] {
        s->m_state = kToShipyard;
        s->m_stateTimer = 0;
    };
    if (!owner) {
        send();
        return true;
    }
    const uint8_t town = s->m_currentTown < kTownCount ? s->m_currentTown : m_index;
    const auto pay = [&] {
        owner->Spend(CTrader::ACC_REPAIRS, cost);
        owner->AddTradeStanding(town, s->m_maxHull - s->m_hull);
        send();
    };
    if (!owner->IsHuman()) {
        pay();
        return true;
    }
    CMessage letter;
    letter.m_subKind = m_index;
    const bool mended = s->m_hull >= s->m_maxHull;
    if (mended || owner->m_money < cost) {
        letter.m_kind = kLetterNoRepair;
        letter.SetPayloadU16(0, CaptainNames(*s));
        letter.SetPayloadU16(2, static_cast<uint16_t>(s->Class()));
        letter.SetPayloadU32(4, static_cast<uint32_t>(mended ? 0 : cost));
        g_Letters.Post(s->m_owner, letter);
        s->m_state = 0;
        return false;
    }
    letter.m_kind = kLetterRepairOrdered;
    letter.SetPayloadU16(0, static_cast<uint16_t>(s->Class()));
    letter.SetPayloadU16(2, static_cast<uint16_t>(int64_t{s->m_hull} * 100 / s->m_maxHull));
    letter.SetPayloadU32(4, static_cast<uint32_t>(cost));
    g_Letters.Post(s->m_owner, letter);
    pay();
    return true;
}
