// The fleet's state machine: one pass per world tick over the port list, the sea list and the
// convoy list, in that fixed order, then the weather every 8th tick. Every machine of a network
// game runs the same pass on the same data; nothing here draws a random number, and only the
// local player's counts depend on the machine.
//
// Each list is walked with a cursor on the link that points at the current record. The cursor
// is kept as the index of the record whose link it is, so that it survives a pool that grows
// during the pass.
#include <algorithm>

#include "common/NoticeKinds.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "fleet/RoutePointList.h"
#include "fleet/ShipStates.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

enum LocalCount { kShipsInPort, kShipsAtSea, kConvoysInPort, kConvoysAtSea };

constexpr uint32_t kReadinessDelay = 256;  // ticks after arrival before readiness rises
constexpr uint16_t kHarbourTicks = 64;     // leaving or entering the harbour
constexpr uint16_t kGuardTicks = 32;       // a harbour guard's manoeuvre
constexpr uint16_t kConvoyPortTimer = 512;

using namespace ShipState;

bool RouteRunning(const CShip& s) { return (s.m_flags & 1) != 0; }

// In port readiness rises only once the ship has lain there for a while.
void RaiseReadinessInPort(CShip& s, uint32_t tick) {
    if (s.m_arrivalTick + kReadinessDelay < tick)
        RaiseReadiness(s);
}

int32_t HalfSpeed(const CShip& s) { return static_cast<int32_t>(s.GetSpeed() / 2); }

// The first tick of a manoeuvre out of the harbour, of a ship setting sail or a harbour guard.
void StartLeavingHarbour(CShip& s, uint16_t ship) {
    Views().harbourTraffic->OnShipLeaving(ship, 0);
    s.m_changeFlags |= SHIP_CHANGED_MOVEMENT;
    s.m_speedFigure = HalfSpeed(s);
}

// The walk of one list: the record at the cursor's link is handled; when it is still there
// afterwards the cursor moves to its link, otherwise the same link is examined again. Each
// record either is taken out or passed, so twice the pool's size bounds a sound list, and a
// damaged one that runs in a circle ends there too.
template <class Capacity, class NextOf, class Handle>
void WalkWithCursor(const uint16_t& head, Capacity capacity, NextOf nextOf, Handle handle) {
    uint16_t cursor = kNone16;  // the record whose link the cursor is on; none: the head
    auto atCursor = [&] { return cursor < capacity() ? nextOf(cursor) : head; };
    for (uint32_t steps = 0; steps <= 2u * capacity(); ++steps) {
        const uint16_t current = atCursor();
        if (current >= capacity())
            return;
        handle(current);
        if (atCursor() == current)
            cursor = current;
    }
}

}  // namespace

void CFleet::Tick(uint32_t tick) {
    for (uint16_t& count : m_localCounts)
        count = 0;

    if ((tick & 0xFF) == 111)
        for (size_t b = m_bands.size(); b-- > 0;)
            m_bands[b].Tick();

    PortPass(tick);
    SeaPass(tick);
    ConvoyPass(tick);

    if ((tick & 7) == 0)
        WeatherPass();
}

// --- the walks ------------------------------------------------------------------------------

void CFleet::PortPass(uint32_t tick) {
    WalkWithCursor(
        m_portListHead, [this] { return GetShipCapacity(); },
        [this](uint16_t i) { return m_ships[i].m_nextInList; },
        [this, tick](uint16_t i) { TickPortShip(i, tick); });
}

void CFleet::SeaPass(uint32_t tick) {
    WalkWithCursor(
        m_seaListHead, [this] { return GetShipCapacity(); },
        [this](uint16_t i) { return m_ships[i].m_nextInList; },
        [this, tick](uint16_t i) { TickSeaShip(i, tick); });
}

void CFleet::ConvoyPass(uint32_t tick) {
    WalkWithCursor(
        m_convoyListHead, [this] { return GetConvoyCapacity(); },
        [this](uint16_t c) { return m_convoys[c].m_next; },
        [this, tick](uint16_t c) { TickConvoy(c, tick); });
}

bool CFleet::UnlinkConvoy(uint16_t& head, uint16_t convoy) {
    uint16_t* at = FindChainLink(
        head, GetConvoyCapacity(), [this](uint16_t i) -> uint16_t& { return m_convoys[i].m_next; },
        [convoy](uint16_t i) { return i == convoy; });
    if (!at)
        return false;
    *at = m_convoys[convoy].m_next;
    m_convoys[convoy].m_next = kNone16;
    return true;
}

// --- single ships in port -------------------------------------------------------------------

void CFleet::TickPortShip(uint16_t i, uint32_t tick) {
    CShip& s = m_ships[i];
    const uint16_t state = s.m_state;
    if (IsLocalPlayer(s.m_owner) &&
        (state <= kToShipyard || state == kHarbourGuard || state == kHarbourGuardToo))
        ++m_localCounts[kShipsInPort];

    switch (state) {
    case kIdle:
        RaiseReadinessInPort(s, tick);
        if (IsComputerOwner(s.m_owner)) {
            s.DecideInPort();
            if (m_ships[i].m_state == kLeaving) {
                uint16_t next = kNone16;
                m_ships[i].JoinWaitingConvoy(next);
            }
        } else if (IsHumanOwner(s.m_owner) && RouteRunning(s)) {
            s.TradeRouteStep();
        } else if (s.m_originTown != s.m_currentTown) {
            g_World.m_townInfo.MarkTownSeen(s.m_currentTown, s.m_owner);
            s.m_originTown = s.m_currentTown;
        } else if ((tick & 0xFF) == 0) {
            g_World.m_townInfo.MarkTownSeen(s.m_currentTown, s.m_owner);
        }
        break;
    case kWaiting:
        RaiseReadinessInPort(s, tick);
        if (s.m_stateTimer == 0) {
            s.m_changeFlags |= SHIP_CHANGED_STATE;
            s.m_state = kIdle;
        } else {
            --s.m_stateTimer;
        }
        break;
    case kLeaving:
        if (s.m_stateTimer < kHarbourTicks) {
            if (s.m_stateTimer == 0)
                StartLeavingHarbour(s, i);
            ++s.m_stateTimer;
        } else {
            PutShipToSea(i);
            RemoveFromPortList(i);
            m_ships[i].m_nextInList = m_seaListHead;
            m_seaListHead = i;
        }
        break;
    case kEntering:
        if (s.m_stateTimer < kHarbourTicks) {
            if (s.m_stateTimer == 0) {
                s.m_changeFlags |= SHIP_CHANGED_ORDERS;
                s.m_attackFlag = 0;
                s.m_speedFigure = HalfSpeed(s);
                Views().harbourTraffic->OnShipArriving(i);
            }
            ++s.m_stateTimer;
        } else {
            s.Dock();
        }
        break;
    case kToShipyard:
        // A ship that lies in no town has no shipyard to go to; it waits in the list rather
        // than end up in none.
        if (s.m_currentTown >= kTownCount)
            break;
        s.m_stateTimer = 0;
        s.m_changeFlags |= SHIP_CHANGED_STATE;
        RemoveFromPortList(i);
        s.m_state = kQueuedForRepair;
        g_Towns[s.m_currentTown].QueueShipForRepair(i);
        break;
    case kRepaired:
        Views().harbourTraffic->OnShipInPort(i);
        s.m_stateTimer = 0;
        s.m_changeFlags |= SHIP_CHANGED_STATE;
        s.m_state = kIdle;
        break;
    case kHarbourGuard:
    case kHarbourGuardToo:
        if (s.m_stateTimer < kGuardTicks) {
            if (s.m_stateTimer == 0)
                StartLeavingHarbour(s, i);
            if (++s.m_stateTimer > kGuardTicks - 1) {
                s.m_changeFlags |= SHIP_CHANGED_MOVEMENT;
                s.m_speedFigure = 0;
            }
        }
        break;
    case kLaidUp: break;
    case kSunk:
        RemoveFromPortList(i);
        s.m_convoy = kNone16;
        if (IsHumanOwner(s.m_owner)) {
            // The wreck stays, outside every list, until its player removes it.
            Views().navMap->InvalidateShipRoute(i);
            s.SnapToTown();
            s.m_shipsInSight[0] = s.m_shipsInSight[1] = kNone16;
        } else {
            RemoveShip(i);
        }
        break;
    default:
        // No business in the port list.
        RemoveShip(i);
        break;
    }
}

// --- single ships at sea --------------------------------------------------------------------

void CFleet::TickSeaShip(uint16_t i, uint32_t tick) {
    CShip& s = m_ships[i];
    switch (s.m_state) {
    case kShipStateAtSea: {
        if (IsLocalPlayer(s.m_owner))
            ++m_localCounts[kShipsAtSea];
        if ((tick & 31) == 0)
            LowerReadiness(s);
        if (s.MoveStep(i)) {
            if (s.m_chaseTarget >= GetShipCapacity() || !PursueTarget(i))
                ResortInSeaChain(i);
            return;
        }
        if (s.m_hull <= 0) {
            s.FreeRoute();
            UnlinkShipChain(i);
            UnlinkShip(m_seaListHead, &CShip::m_nextInList, i);
            Views().navMap->InvalidateView();
            s.m_changeFlags |= SHIP_CHANGED_STATE;
            s.m_state = kSunk;
            s.m_hull = 0;
            if (TraderOf(s.m_owner)) {
                s.m_shipsInSight[0] = s.m_shipsInSight[1] = kNone16;
                s.PostSunkLetter(i);
            }
            if (IsHumanOwner(s.m_owner)) {
                NotifyHuman(s.m_owner, static_cast<uint32_t>(s.m_x >> 16), static_cast<uint32_t>(s.m_y >> 16),
                            kNoticeShipSunk, s.m_nameIndex);
            } else {
                // Only a human player's wreck is kept to be seen; any other is freed at once.
                RemoveShip(i);
            }
            return;
        }
        if (s.m_state == kShipStateAttackingTown) {
            StartShipTownAttack(i);
            return;
        }
        s.FreeRoute();
        UnlinkShipChain(i);
        UnlinkShip(m_seaListHead, &CShip::m_nextInList, i);
        s.m_changeFlags |= SHIP_CHANGED_STATE;
        s.m_state = kEntering;
        s.m_stateTimer = 0;
        s.m_nextInList = m_portListHead;
        m_portListHead = i;
        return;
    }
    case kSunk:
        UnlinkShip(m_seaListHead, &CShip::m_nextInList, i);
        UnlinkShipChain(i);
        s.m_shipsInSight[0] = s.m_shipsInSight[1] = kNone16;
        // RemoveShip tells the ship side menu and the ship list that the record is gone.
        if (!IsHumanOwner(s.m_owner))
            RemoveShip(i);
        return;
    case kShipStatePirate: {
        if (s.m_hull <= 0) {
            UnlinkShip(m_seaListHead, &CShip::m_nextInList, i);
            UnlinkShipChain(i);
            RemoveShip(i);
            return;
        }
        // The ship leaves the sea list to become a one-ship pirate convoy; when no convoy can
        // be had it stays where it was, a single pirate for now.
        uint16_t* link = FindChainLink(
            m_seaListHead, GetShipCapacity(),
            [this](uint16_t k) -> uint16_t& { return m_ships[k].m_nextInList; },
            [i](uint16_t k) { return k == i; });
        const uint16_t next = s.m_nextInList;
        s.m_nextInList = kNone16;  // alone in the convoy's member chain
        if (AllocateConvoyFor(m_convoyListHead, i) < GetConvoyCapacity()) {
            if (link)
                *link = next;
        } else {
            m_ships[i].m_nextInList = next;
        }
        return;
    }
    default: RemoveShip(i); return;
    }
}

// The movement step has brought a single ship with the attack flag to the town it attacks
// (state 18). The ship keeps its route and its place at sea until both a one-ship convoy and
// a battle slot are had; while either is missing it stays in state 13 in the sea list and
// the sea chain, its route index set back onto the last point, so that the next pass brings
// it to the town again and asks anew.
void CFleet::StartShipTownAttack(uint16_t i) {
    const uint8_t town = m_ships[i].m_currentTown;
    uint16_t scratch = kNone16;
    const uint16_t next = m_ships[i].m_nextInList;
    m_ships[i].m_nextInList = kNone16;  // alone in the convoy's member chain
    const uint16_t convoy = AllocateConvoyFor(scratch, i);
    const int slot = convoy < GetConvoyCapacity() ? Views().seaBattles->CreateTownAttackBattle() : -1;
    CShip& s = m_ships[i];
    if (slot < 0) {
        if (convoy < GetConvoyCapacity()) {
            uint16_t freed = convoy;
            ReleaseConvoyEntry(freed);
        }
        s.m_convoy = kNone16;
        s.m_nextInList = next;
        s.m_state = kShipStateAtSea;
        s.m_currentTown = kNone8;
        if (s.m_route && s.m_routeIndex > 0)
            --s.m_routeIndex;
        ResortInSeaChain(i);
        return;
    }
    s.m_nextInList = next;
    s.FreeRoute();
    UnlinkShipChain(i);
    UnlinkShip(m_seaListHead, &CShip::m_nextInList, i);
    m_convoys[convoy].m_flags = CONVOY_TEMPORARY | CONVOY_PRIVATE;
    Views().seaBattles->StartTownAttack(slot, i, town);
}

// --- convoys --------------------------------------------------------------------------------

// A convoy whose movement ended at the town it attacks, the town in its origin field. Without
// a free battle slot it waits in the convoy list in state 18, its leader in the sea chain, and
// asks again on each pass.
void CFleet::StartConvoyTownAttack(uint16_t c) {
    const int slot = Views().seaBattles->CreateTownAttackBattle();
    CConvoy& cv = m_convoys[c];
    if (slot < 0) {
        cv.m_state = kShipStateAttackingTown;
        if (cv.m_leader < GetShipCapacity() && m_ships[cv.m_leader].m_seaPrev >= GetShipCapacity() &&
            m_ships[cv.m_leader].m_seaNext >= GetShipCapacity())
            LinkIntoSeaChain(cv.m_leader, kNone16);
        return;
    }
    UnlinkConvoy(m_convoyListHead, c);
    const uint16_t leader = cv.m_leader;
    UnlinkShipChain(leader);
    Views().seaBattles->StartTownAttack(slot, leader, cv.m_originTown);
}

void CFleet::TickConvoy(uint16_t c, uint32_t tick) {
    CConvoy& cv = m_convoys[c];
    const uint16_t capacity = GetShipCapacity();
    if (cv.m_firstMember >= capacity) {
        FreeConvoy(c);
        return;
    }
    // A leader that left the convoy in port still names it until the convoy is recomputed;
    // the port pass may already have handled it as a single ship this tick.
    if (cv.m_leader < capacity && m_ships[cv.m_leader].m_convoy != c)
        cv.UpdateFromMembers();
    if (cv.m_leader >= capacity) {
        DissolveConvoy(c);
        return;
    }
    const uint16_t l = cv.m_leader;
    const bool local = IsLocalPlayer(cv.m_owner);
    auto members = [this, c] { return ShipChain(m_convoys[c].m_firstMember, &CShip::m_nextInList); };

    switch (cv.m_state) {
    case kIdle: {
        if (local)
            ++m_localCounts[kConvoysInPort];
        CShip& L = m_ships[l];
        if (!RouteRunning(L) && IsComputerOwner(L.m_owner)) {
            L.DecideInPort();
            m_ships[l].m_stateTimer = std::max<uint16_t>(m_ships[l].m_stateTimer, kConvoyPortTimer);
        } else if (RouteRunning(L)) {
            if (L.CanLeadConvoy() && L.IsSeaworthy()) {
                m_convoys[c].TradeAtRouteStop();
            } else {
                L.m_flags &= static_cast<uint16_t>(~1u);
                L.m_changeFlags |= SHIP_CHANGED_ROUTE_STOPPED;
                NotifyHuman(L.m_owner, 0, L.m_currentTown, kNoticeConvoyRouteStopped, l);
            }
        }
        CShip& leader = m_ships[l];
        if (leader.m_destTown == leader.m_currentTown) {
            for (uint16_t m : members())
                RaiseReadinessInPort(m_ships[m], tick);
            return;
        }
        leader.m_originTown = leader.m_currentTown;
        leader.m_state = kWaiting;
        for (uint16_t m : members()) {
            CShip& ship = m_ships[m];
            if (IsLocalPlayer(ship.m_owner))
                ++m_localCounts[kShipsInPort];
            if (IsHumanOwner(ship.m_owner)) {
                g_World.m_townInfo.MarkTownSeen(ship.m_currentTown, ship.m_owner);
            } else if (IsComputerOwner(ship.m_owner)) {
                ship.m_destTown = m_convoys[c].m_destTown;
                if (ship.m_destTown != ship.m_currentTown)
                    ship.DecideOnArrival();
                else
                    LeaveConvoy(m);
            }
        }
        m_convoys[c].UpdateFromMembers();
        return;
    }
    case kWaiting: {
        if (local)
            ++m_localCounts[kConvoysInPort];
        cv.m_timer = 0;
        for (uint16_t m : members()) {
            CShip& ship = m_ships[m];
            ship.m_changeFlags |= SHIP_CHANGED_STATE;
            ship.m_state = kWaiting;
            if (ship.m_stateTimer != 0)
                --ship.m_stateTimer;
            cv.m_timer = std::max(cv.m_timer, ship.m_stateTimer);
            RaiseReadiness(ship);
        }
        if (cv.m_timer == 0) {
            cv.m_originTown = static_cast<uint8_t>(cv.m_currentTown);
            cv.m_state = cv.m_destTown != cv.m_currentTown ? kLeaving : kIdle;
            for (uint16_t m : members())
                m_ships[m].m_state = cv.m_state;
        }
        return;
    }
    case kLeaving: {
        if (local)
            ++m_localCounts[kConvoysInPort];
        if (cv.m_timer == 0) {
            if (cv.Depart())
                Views().harbourTraffic->OnShipLeaving(m_convoys[c].m_leader, 0);
            m_convoys[c].m_changeFlags = CONVOY_CHANGED_STATE;
            return;
        }
        if (cv.m_timer < kHarbourTicks) {
            ++cv.m_timer;
            m_ships[l].m_stateTimer = cv.m_timer;
            return;
        }
        cv.m_state = kShipStateAtSea;
        cv.m_timer = 0;
        cv.m_currentTown = kNone8;
        cv.m_changeFlags = CONVOY_CHANGED_ALL;
        LinkIntoSeaChain(l, m_seaListHead);
        if (IsComputerOwner(cv.m_owner))
            cv.m_flags &= static_cast<uint16_t>(~CONVOY_PRIVATE);
        else
            cv.m_flags |= CONVOY_PRIVATE;
        for (uint16_t m : members()) {
            CShip& ship = m_ships[m];
            ship.UpdateLoad();
            ship.m_changeFlags |= SHIP_CHANGED_TOWN | SHIP_CHANGED_STATE;
            ship.m_state = kShipStateAtSea;
            ship.m_currentTown = kNone8;
            if (ship.m_owner != cv.m_owner)
                cv.m_flags &= static_cast<uint16_t>(~CONVOY_PRIVATE);
        }
        return;
    }
    case kEntering: {
        if (local)
            ++m_localCounts[kConvoysInPort];
        if (cv.m_timer < kHarbourTicks) {
            if (cv.m_timer == 0) {
                Views().harbourTraffic->OnShipArriving(l);
                for (uint16_t m : members()) {
                    m_ships[m].m_changeFlags |= SHIP_CHANGED_ORDERS;
                    m_ships[m].m_attackFlag = 0;
                }
            }
            ++cv.m_timer;
            m_ships[l].m_stateTimer = cv.m_timer;
            return;
        }
        cv.m_state = kIdle;
        for (uint16_t m : members())
            m_ships[m].Dock();
        CConvoy& docked = m_convoys[c];
        if (CTrader* owner = TraderOf(docked.m_owner)) {
            if (docked.m_voyageMoney > 0)
                owner->AddMoney(docked.m_voyageMoney);
            if (owner->IsHuman() && !RouteRunning(m_ships[l]))
                NotifyHuman(docked.m_owner, 0, docked.m_currentTown, kNoticeConvoyArrived, l);
        }
        docked.m_voyageMoney = 0;
        m_ships[l].m_stateTimer = 0;
        docked.m_timer = 0;
        if ((docked.m_flags & CONVOY_PRIVATE) == 0)
            DissolveConvoy(c);
        return;
    }
    case kToShipyard: {
        if (cv.m_currentTown >= kTownCount) {
            cv.m_state = kShipStateAtSea;
            return;
        }
        cv.m_state = kQueuedForRepair;
        for (uint16_t m : members()) {
            m_ships[m].m_changeFlags |= SHIP_CHANGED_STATE;
            m_ships[m].m_state = kQueuedForRepair;
        }
        uint16_t& repairs = g_Towns[cv.m_currentTown].m_shipyard.convoyRepairList;
        UnlinkConvoy(m_convoyListHead, c);
        m_convoys[c].m_next = repairs;
        repairs = c;
        return;
    }
    case kShipStateAtSea: {
        if (local)
            ++m_localCounts[kConvoysAtSea];
        if (cv.MoveStep((tick & 31) == 0)) {
            const uint16_t leader = m_convoys[c].m_leader;
            if (leader >= GetShipCapacity())
                return;
            CShip& L = m_ships[leader];
            if (GetLiveShip(L.m_chaseTarget)) {
                if (PursueTarget(leader))
                    return;
                CShip& chaser = m_ships[leader];
                if (!chaser.m_route)
                    chaser.m_stepX = chaser.m_stepY = 0;
                else if (chaser.m_chaseTarget >= GetShipCapacity() && IsHumanOwner(chaser.m_owner))
                    chaser.m_stepX = chaser.m_stepY = 0;
            } else {
                L.m_chaseTarget = kNone16;
            }
            ResortInSeaChain(leader);
            return;
        }
        if (m_convoys[c].m_state == kShipStateAttackingTown) {
            StartConvoyTownAttack(c);
            return;
        }
        if (m_convoys[c].m_leader < GetShipCapacity())
            UnlinkShipChain(m_convoys[c].m_leader);
        for (uint16_t m : members())
            if (m_ships[m].m_seaPrev < GetShipCapacity() || m_ships[m].m_seaNext < GetShipCapacity())
                UnlinkShipChain(m);
        return;
    }
    case kShipStatePirate: {
        if (m_ships[l].m_seaPrev >= capacity && m_ships[l].m_seaNext >= capacity)
            LinkIntoSeaChain(l, kNone16);
        if (cv.m_timer != 0) {
            --cv.m_timer;
            m_ships[l].m_stateTimer = cv.m_timer;
        }
        bool tryAttack = false;
        if ((cv.m_flags & CONVOY_NEW_PIRATES) == 0) {
            tryAttack = (tick & 3) == 0 && AcquireTarget(l) && DecideChase(l) != 0;
        } else {
            m_convoys[c].m_flags &= static_cast<uint16_t>(~CONVOY_NEW_PIRATES);
            const CShip* seen = GetLiveShip(m_ships[l].m_shipsInSight[0]);
            tryAttack = seen && TraderOf(seen->m_owner) &&
                        (seen->m_state == kShipStateAtSea || seen->m_state == kAtSeaToo);
        }
        const CShip* target = GetLiveShip(m_ships[l].m_shipsInSight[0]);
        // Without a free battle slot the pirates sail on and try again on a later pass.
        if (tryAttack && target && target->m_state == kShipStateAtSea && StartPirateAttack(c))
            return;
        if (!m_ships[l].m_route && RoutePirateConvoy(c))
            return;
        if (m_convoys[c].MoveStep(false)) {
            if (m_convoys[c].m_leader < GetShipCapacity())
                ResortInSeaChain(m_convoys[c].m_leader);
            return;
        }
        CConvoy& ended = m_convoys[c];
        if (ended.m_leader >= GetShipCapacity()) {
            FreeConvoy(c);
            return;
        }
        ended.m_originTown = static_cast<uint8_t>(ended.m_currentTown);
        StartConvoyTownAttack(c);
        return;
    }
    case kExpedition: return;
    case kShipStateAttackingTown:
        // Only an attacker waiting for a battle slot is in the list in this state.
        StartConvoyTownAttack(c);
        return;
    default: {
        // Every member leaves, then the convoy goes.
        EmptyConvoy(c);
        FreeConvoy(c);
        return;
    }
    }
}
