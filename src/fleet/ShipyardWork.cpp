// The shipyard's daily work: the first ship on the stocks grows until it is launched, the ships
// of a town's repair list and the convoys of its convoy repair list take the day's work points
// and go back to port once repaired. And the extension order that puts a ship into the yard.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "common/NoticeKinds.h"
#include "common/SimMath.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "fleet/ShipStates.h"
#include "world/MessageList.h"
#include "world/ShipyardSupply.h"
#include "world/Town.h"
#include "world/WorldChains.h"

namespace {

// The states are plain numbers here. AdvanceShipRepairs sets kRepaired on a ship that leaves the
// repair list, even when it leaves before its hull is full.
constexpr uint16_t kRepaired = 5;
constexpr uint16_t kQueuedForRepair = 6;
constexpr uint16_t kUpgrading = 7;
constexpr uint16_t kReadinessLevel = 0x100;
constexpr int16_t kNewShipReadiness = 0x400;
constexpr int kCompletionFilm = 10;  // + the class
constexpr uint8_t kLetterLaunched = 0;
constexpr int32_t kHullPerLoad = 2800;
// The goods and the units below run in parallel, and index k also picks the matching entry in
// costs.toBuy and costs.taken. Timber is counted in loads, the other two in barrels.
constexpr int kExtensionGood[3] = {GOOD_TIMBER, GOOD_PITCH, GOOD_IRON_GOODS};
constexpr int32_t kExtensionUnit[3] = {kUnitsPerLoad, kUnitsPerBarrel, kUnitsPerBarrel};

// A route ship leaves after one day's work, whether repaired or not.
bool RunsRouteOnly(const CShip& s) { return s.m_flags == SHIP_AUTO_ROUTE; }

// Adds the day's work to the hull; returns the work the hull took.
int64_t Mend(CShip& s, int32_t work) {
    const int32_t old = s.m_hull;
    s.m_changeFlags |= SHIP_CHANGED_HULL;
    // The sum is made in 64 bits and clamped, so a large day's work cannot wrap the hull. With
    // hull 9000 of 10000 and work 2800 the hull stops at 10000 and 1000 is returned.
    s.m_hull = SimClamp32(int64_t{old} + work);
    if (s.m_hull < s.m_maxHull)
        return work;
    s.m_hull = s.m_maxHull;
    return int64_t{s.m_maxHull} - old;
}

}  // namespace

// Every ship and convoy member gets the full day's work; the yard does not divide it among them.
// Single ships are handled first, then convoys, whose members are mended together and leave
// together.
void CFleet::AdvanceShipRepairs(uint8_t town, int32_t work) {
    if (town >= kTownCount)
        return;
    TownShipyard& yard = g_Towns[town].m_shipyard;
    const uint16_t capacity = GetShipCapacity();

    // link points at the field that holds the current index: the list head or the previous ship's
    // m_nextInList. A ship is taken out by writing through it, and link then already shows the
    // successor. The step limit ends the walk if the chain should loop.
    uint16_t* link = &yard.repairList;
    for (uint32_t steps = 0; *link < capacity && steps <= capacity; ++steps) {
        const uint16_t i = *link;
        CShip& s = m_ships[i];
        if (s.m_readiness < kReadinessCap) {
            s.m_readiness = static_cast<int16_t>(s.m_readiness + kReadinessLevel);
            s.m_changeFlags |= SHIP_CHANGED_READINESS;
        } else {
            s.m_readiness = kReadinessCap;
        }
        // The state tells a repair from an extension, which share this list, and so picks the
        // notice.
        const uint16_t queuedAs = s.m_state;
        // Only work the hull took is counted. RunShipyardQuality reads weekWork and sets it back
        // to zero.
        yard.weekWork = static_cast<uint32_t>(yard.weekWork + Mend(s, work));
        const bool repaired = s.m_hull >= s.m_maxHull;
        if (!repaired && !RunsRouteOnly(s)) {
            link = &s.m_nextInList;
            continue;
        }
        *link = s.m_nextInList;
        if (repaired)
            NotifyHuman(s.m_owner, 0, 0,
                        queuedAs == kQueuedForRepair ? kNoticeShipRepaired : kNoticeShipUpgraded, i);
        s.m_state = kRepaired;
        s.m_stateTimer = 0;
        // The same link field serves the yard's list and the port list, so the ship must be out of
        // the first before this overwrites it.
        s.m_nextInList = m_portListHead;
        m_portListHead = i;
        Views().harbourTraffic->OnShipInPort(i);
    }

    uint16_t* convoyLink = &yard.convoyRepairList;
    const uint16_t convoys = GetConvoyCapacity();
    for (uint32_t steps = 0; *convoyLink < convoys && steps <= convoys; ++steps) {
        const uint16_t c = *convoyLink;
        CConvoy& cv = m_convoys[c];
        cv.m_state = kQueuedForRepair;
        bool unfinished = false;
        // One damaged member holds back the whole convoy, unless its leader runs a route; then the
        // convoy leaves after this day's work.
        for (uint16_t m : ShipChain(cv.m_firstMember, &CShip::m_nextInList)) {
            yard.weekWork = static_cast<uint32_t>(yard.weekWork + Mend(m_ships[m], work));
            m_ships[m].m_state = kQueuedForRepair;
            unfinished = unfinished || m_ships[m].m_hull < m_ships[m].m_maxHull;
        }
        const CShip* leader = GetShip(cv.m_leader);
        if (unfinished && !(leader && RunsRouteOnly(*leader))) {
            convoyLink = &cv.m_next;
            continue;
        }
        *convoyLink = cv.m_next;
        RestoreConvoyToPort(c);
        // Hulls are filled here in any case, so a route convoy that leaves early still gets full
        // hulls, unlike a single route ship. This filling adds nothing to weekWork.
        for (uint16_t m : ShipChain(m_convoys[c].m_firstMember, &CShip::m_nextInList)) {
            m_ships[m].m_changeFlags |= SHIP_CHANGED_HULL;
            m_ships[m].m_hull = m_ships[m].m_maxHull;
        }
        if (leader) {
            Views().harbourTraffic->OnShipInPort(m_convoys[c].m_leader);
            NotifyHuman(m_convoys[c].m_owner, 0, 0, kNoticeShipRepaired, m_convoys[c].m_leader);
        }
    }
}

// Only the head of the construction list is worked on; the ships behind it wait, and work left
// over at a launch is not passed on to the next one.
void CFleet::AdvanceShipConstruction(uint8_t town, int32_t work) {
    if (town >= kTownCount)
        return;
    TownShipyard& yard = g_Towns[town].m_shipyard;
    const uint16_t i = yard.constructionList;
    CShip* s = GetShip(i);
    if (!s)
        return;
    s->m_changeFlags |= SHIP_CHANGED_HULL;
    s->m_hull = SimClamp32(int64_t{s->m_hull} + work);
    // The whole day's work counts, even on launch day: a hull at 9500 of 10000 with work 2800
    // still adds 2800, where Mend would report 500.
    yard.weekWork = static_cast<uint32_t>(yard.weekWork + static_cast<uint32_t>(work));
    if (s->m_hull < s->m_maxHull)
        return;

    const uint32_t now = g_World.GetTick();
    // A tick with the top bit set would be negative as a signed number, so the largest signed
    // value is stored instead.
    s->m_lastDecisionTick = static_cast<int32_t>(now) < 0 ? std::numeric_limits<int32_t>::max() : now;
    s->m_changeFlags |= SHIP_CHANGED_STATE;
    s->m_hull = s->m_maxHull;
    s->m_state = kRepaired;
    s->m_stateTimer = 0;
    s->m_readiness = kNewShipReadiness;
    CMessage letter;
    letter.m_kind = kLetterLaunched;
    letter.m_subKind = town;
    letter.SetPayloadU16(0, i);
    letter.SetPayloadU16(2, static_cast<uint16_t>(s->Class()));
    g_Letters.Post(s->m_owner, letter);
    // The list head must move on before the ship's link is reused for the port list, or the ships
    // waiting behind it would be lost.
    yard.constructionList = s->m_nextInList;
    s->m_nextInList = m_portListHead;
    m_portListHead = i;
    if (CTrader* owner = TraderOf(s->m_owner)) {
        // The trader's ships-built counter.
        owner->m_word = static_cast<uint16_t>(owner->m_word + 1);
        if (owner->IsHuman()) {
            SessionEvents().InterruptForEvent(s->m_owner, 0, 0, town, kNoticeShipBuilt, i);
            if (IsLocalPlayer(s->m_owner)) {
                Views().videoParchment->Open();
                Views().videoParchment->Announce(kCompletionFilm + s->Class(), i, town, nullptr, nullptr);
            }
        }
    }
    Views().harbourTraffic->OnShipInPort(i);
}

bool CFleet::StartShipRepair(uint16_t ship, int levels) {
    CShip* s = GetLiveShip(ship);
    if (!s || levels <= 0 || s->m_currentTown >= kTownCount || s->m_state > ShipState::kWaiting)
        return false;
    CTown& town = g_Towns[s->m_currentTown];
    ShipExtensionCostRecord costs;
    // The costs are asked for before the ship is unlinked, so a refusal leaves it in the port list
    // with nothing changed or paid.
    if (!town.GetShipUpgradeCosts(costs, ship, levels) ||
        !UnlinkShip(m_portListHead, &CShip::m_nextInList, ship))
        return false;
    TownShipyard& yard = town.m_shipyard;
    s->m_nextInList = yard.repairList;
    yard.repairList = ship;
    s->m_changeFlags |= SHIP_CHANGED_STATE;
    s->m_state = kUpgrading;

    CTrader& owner = *g_World.GetTrader(s->m_owner);
    owner.Spend(CTrader::ACC_REPAIRS, costs.money);
    for (int k = 0; k < 3; ++k) {
        // The town's stock falls by the bought amount and stops at zero; the owner's share is
        // taken separately below.
        int32_t& stock = town.m_goods.m_stock[kExtensionGood[k]];
        stock = std::max(stock - costs.toBuy[k] * kExtensionUnit[k], 0);
        ShipyardSupply::TakeFromOwner(town, s->m_owner, kExtensionGood[k], kExtensionUnit[k], costs.taken[k],
                                      ShipyardSupply::Ships::InPortOrUpgrading);
    }
    s->m_level = static_cast<uint8_t>(std::min(s->m_level + levels, 2));
    // A ship carrying less than the extension takes keeps no negative room.
    s->m_capacity = std::max(costs.capacityAfter, 0) * kUnitsPerLoad;
    // Only the maximum grows, by 2800 for each work unit, so 3 units add 8400. The hull stays as
    // it was, and AdvanceShipRepairs must close this gap before the ship is done.
    s->m_maxHull = SimClamp32(int64_t{s->m_maxHull} + int64_t{costs.workUnits} * kHullPerLoad);
    // This uses the new maximum, so damage the ship had before the order counts for the standing
    // as well.
    owner.AddTradeStanding(town.m_index, s->m_maxHull - s->m_hull);
    s->InitWeaponSlots();
    return true;
}
