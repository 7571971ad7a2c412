// Convoys made, joined, left, led and broken up: creation by a player or a computer ship,
// wrapping a single ship, release, the escort settlement, membership and the leader.
#include <algorithm>
#include <cstdint>

#include "common/SimMath.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"

namespace {

constexpr uint16_t kWaiting = 1;
constexpr uint16_t kLeaving = 2;
constexpr uint16_t kEntering = 3;
constexpr uint16_t kToShipyard = 4;
constexpr uint16_t kRepaired = 5;
constexpr uint16_t kAtSeaToo = 14;
constexpr uint16_t kSunk = 15;
constexpr uint16_t kWeatherState = 19;
// Length of the harbour manoeuvre, from which LeaveConvoy works out the way back for a ship that
// turns round.
constexpr uint16_t kHarbourTicks = 64;
constexpr uint32_t kTicksPerWaitingDay = 256;
// The escort fee counts every ship at least at this cargo value.
constexpr int64_t kLeastShipValue = 100;
// Ships leaving a convoy: orders reset, membership, state and town changed.
constexpr uint16_t kLeftConvoyFlags = 0x1068;

// Covers the states 0 to 5, in which LeaveConvoy lets a ship go back to the port list.
bool InPortState(uint16_t state) { return state <= kRepaired; }

}  // namespace

// A convoy object outside the pool, such as a local copy, has no index and gives kNone16.
uint16_t CConvoy::GetIndex() const {
    const CConvoy* base = g_Fleet.m_convoys.data();
    if (this < base || this >= base + g_Fleet.m_convoys.size())
        return kNone16;
    return static_cast<uint16_t>(this - base);
}

bool CConvoy::IsMember(uint16_t ship) const {
    for (uint16_t m : g_Fleet.ShipChain(m_firstMember, &CShip::m_nextInList))
        if (m == ship)
            return true;
    return false;
}

uint32_t CConvoy::GetShipCount() const {
    uint32_t n = 0;
    for ([[maybe_unused]] uint16_t m : g_Fleet.ShipChain(m_firstMember, &CShip::m_nextInList))
        ++n;
    return n;
}

// The ship must already be off its former list, because its next-in-list link now chains the
// members and whatever hangs behind it would join too. Leader and flags are set before
// UpdateFromMembers, which drops a leader it cannot find and may clear the private flag.
void CConvoy::Init(uint16_t ship, uint16_t flags) {
    m_firstMember = ship;
    m_leader = ship;
    m_flags = flags;
    UpdateFromMembers();
    m_voyageMoney = 0;
    m_changeFlags |= CONVOY_CHANGED_CREATED;
}

// The first walk gathers class mask and speed and takes owner, towns, state and timer from the
// leader. The second walk hands these back to the members, so the leader's own fields are the
// source and must be right before the call.
int CConvoy::UpdateFromMembers() {
    CFleet& fleet = g_Fleet;
    const uint16_t capacity = fleet.GetShipCapacity();
    m_classMask = 0;
    m_capacity = 0;
    m_minSpeed = 0xFFFFFFFFu;
    bool found = false;
    // The walk keeps the link that leads to the current member, so that a leader dropped from
    // the chain leaves the walk at the same place.
    uint16_t* link = &m_firstMember;
    // The step count ends the walk even if the chain runs in a circle.
    for (uint32_t steps = 0; *link < capacity && steps <= capacity; ++steps) {
        const uint16_t m = *link;
        CShip& s = fleet.m_ships[m];
        m_classMask |= s.m_class;
        m_minSpeed = std::min(m_minSpeed, s.GetSpeed());
        if (m == m_leader) {
            m_changeFlags |= CONVOY_CHANGED_STATE;
            const uint16_t state = s.m_state;
            if (state > kWeatherState) {
                *link = kNone16;  // it and every later member drop out
                break;
            }
            // Only the leader is cut out. The continue leaves link where it is, since that place
            // now holds the following member; moving on through the removed ship would end the
            // walk early.
            if (state == kWeatherState) {
                *link = s.m_nextInList;
                s.m_nextInList = kNone16;
                continue;
            }
            // The leader stays a member but no longer leads. As m_leader is now none, no later
            // ship matches it, and the convoy ends the walk leaderless in state 0.
            if (state >= 7 && state <= 12) {
                m_state = 0;
                m_leader = kNone16;
            } else if (state == kSunk) {
                m_state = kShipStateAtSea;
                m_leader = kNone16;
            } else {
                // State 14 is turned into the plain sea state first, so that the convoy and then
                // all members take over the plain one.
                if (state == kAtSeaToo) {
                    s.m_state = kShipStateAtSea;
                    s.m_changeFlags |= SHIP_CHANGED_STATE;
                }
                m_state = s.m_state;
                m_owner = s.m_owner;
                m_currentTown = s.m_currentTown;
                m_originTown = s.m_originTown;
                m_destTown = s.m_destTown;
                m_timer = s.m_stateTimer;
                found = true;
            }
        }
        link = &s.m_nextInList;
    }
    // Without a leader there is nothing to hand on: the members keep their own towns, states and
    // timers, and the capacity stays 0.
    if (!found) {
        m_leader = kNone16;
        return 0;
    }
    int64_t room = 0;
    for (uint16_t m : fleet.ShipChain(m_firstMember, &CShip::m_nextInList)) {
        CShip& s = fleet.m_ships[m];
        // Only the owner's ships add to the capacity. A single foreign ship clears the private
        // flag, and nothing in this method sets it again.
        if (s.m_owner == m_owner)
            room += s.m_capacity;
        else
            m_flags &= static_cast<uint16_t>(~CONVOY_PRIVATE);
        if (s.m_currentTown != m_currentTown) {
            s.m_currentTown = static_cast<uint8_t>(m_currentTown);
            s.m_changeFlags |= SHIP_CHANGED_TOWN;
        }
        // While waiting, the longest wait counts: a leader with 512 and a member with 1280 give
        // the convoy 1280. In other states the members follow the leader's timer.
        if (m_state == kWaiting)
            m_timer = std::max(m_timer, s.m_stateTimer);
        else
            s.m_stateTimer = m_timer;
        s.m_originTown = m_originTown;
        s.m_destTown = m_destTown;
        s.m_state = m_state;
    }
    m_capacity = SimClamp32(room);
    return 1;
}

// Returns at once while the old leader is afloat, crewed and still a member. Otherwise a trader's
// convoy looks for a fit ship of its owner, then one with a captain, then any ship of the owner;
// pirates take a ship afloat and give it a captain if need be.
bool CConvoy::SelectLeader() {
    CFleet& fleet = g_Fleet;
    const uint16_t capacity = fleet.GetShipCapacity();
    if (m_firstMember >= capacity) {
        m_leader = kNone16;
        return false;
    }
    const uint16_t old = m_leader;
    if (old < capacity && fleet.m_ships[old].m_hull > 0 && fleet.m_ships[old].m_crew != 0 && IsMember(old))
        return true;

    // An old leader at sea leaves the sea chain; the new one takes its place there.
    bool relink = false;
    if (old < capacity) {
        CShip& o = fleet.m_ships[old];
        if (o.m_state == kShipStateAtSea || o.m_state == kAtSeaToo || o.m_state == kShipStatePirate) {
            // Must be read before the unlinking below: a leader that had no neighbours in the sea
            // chain is not replaced there.
            relink = o.m_seaPrev < capacity || o.m_seaNext < capacity;
            fleet.UnlinkShipChain(old);
        }
    }
    auto lead = [&](uint16_t ship, bool linked) {
        m_leader = ship;
        if (linked && relink)
            fleet.LinkIntoSeaChain(ship, kNone16);
    };
    auto members = [&] { return fleet.ShipChain(m_firstMember, &CShip::m_nextInList); };

    if (TraderOf(m_owner)) {
        for (uint16_t m : members()) {
            CShip& s = fleet.m_ships[m];
            if (m == old || s.m_owner != m_owner || !s.CanLeadConvoy())
                continue;
            // The new leader takes over the old one's automatic trade route.
            if (old < capacity) {
                CShip& o = fleet.m_ships[old];
                // The ship's own route is given back first, as its index is about to be
                // overwritten and the stops would otherwise stay taken with no ship using them.
                if (s.m_routeStop < g_TradeRoutePool.GetCount())
                    g_TradeRoutePool.FreeRoute(s.m_routeStop, false);
                s.m_routeStop = o.m_routeStop;
                // The route is moved and not shared: two ships holding the same stop could free it
                // twice.
                o.m_routeStop = kNone16;
                s.m_flags =
                    static_cast<uint16_t>((s.m_flags & ~SHIP_AUTO_ROUTE) | (o.m_flags & SHIP_AUTO_ROUTE));
            }
            lead(m, true);
            return true;
        }
        // From here on no fit leader exists, so the convoy becomes temporary, which also makes
        // AddShipToConvoy refuse new ships.
        m_flags |= CONVOY_TEMPORARY;
        for (uint16_t m : members())
            if (fleet.m_ships[m].m_owner == m_owner &&
                fleet.m_ships[m].m_captain < fleet.GetCaptainCapacity()) {
                lead(m, true);
                return true;
            }
        for (uint16_t m : members())
            if (fleet.m_ships[m].m_owner == m_owner) {
                lead(m, true);
                return false;
            }
        // The owner has no ship left in the convoy, so it passes to the owner of its first member.
        m_leader = m_firstMember;
        m_owner = fleet.m_ships[m_firstMember].m_owner;
        m_changeFlags |= CONVOY_CHANGED_OWNER;
        return false;
    }

    // Pirates: the first ship afloat with a captain, else the first afloat under a new one.
    for (uint16_t m : members())
        if (fleet.m_ships[m].m_hull > 0 && fleet.m_ships[m].m_captain < fleet.GetCaptainCapacity()) {
            m_flags &= static_cast<uint16_t>(~CONVOY_TEMPORARY);
            lead(m, true);
            return true;
        }
    for (uint16_t m : members())
        if (fleet.m_ships[m].m_hull > 0) {
            // Reached only when no pirate ship afloat has a captain of its own.
            const uint16_t captain = fleet.CreateCaptain(1);
            fleet.m_ships[m].m_captain = captain;
            m_flags &= static_cast<uint16_t>(~CONVOY_TEMPORARY);
            lead(m, true);
            return true;
        }
    m_leader = kNone16;
    return false;
}

// --- creation and release -------------------------------------------------------------------

uint16_t CFleet::CreateConvoy(uint16_t leader, bool privateConvoy, uint32_t days, uint8_t destination) {
    // Creation starts from a ship that can lead, lies in a town in state 0 or 1 and belongs to no
    // convoy. All refusals come before the first change, so a failed call leaves ship and lists as
    // they were.
    CShip* s = GetLiveShip(leader);
    if (!s || !s->CanLeadConvoy() || s->m_state > kWaiting || s->m_currentTown >= kTownCount ||
        s->m_convoy < GetConvoyCapacity())
        return kNone16;
    if (!InPortList(leader))
        return kNone16;
    const uint16_t index = TakeConvoyEntry();
    if (index == kNone16)
        return kNone16;
    RemoveFromPortList(leader);
    CShip& ship = m_ships[leader];
    // A private convoy gets its own town as destination and no wait. An open one waits out the
    // days: 5 days give 5 * 256 = 1280 ticks.
    ship.m_destTown = privateConvoy ? ship.m_currentTown : destination;
    ship.m_originTown = ship.m_currentTown;
    ship.m_stateTimer = privateConvoy ? 0 : static_cast<uint16_t>(days * kTicksPerWaitingDay);
    ship.m_changeFlags |= SHIP_CHANGED_STATE;
    ship.m_state = kWaiting;
    CConvoy& c = m_convoys[index];
    c.m_next = m_convoyListHead;
    m_convoyListHead = index;
    ship.m_convoy = index;
    // Read unsigned, -1 is 65535 and so above the limit in HasFarPoint: the convoy starts without
    // a far point.
    c.m_farX = -1;
    c.m_farY = -1;
    // An open convoy needs a destination other than its own town; without one it is made private
    // after all.
    const bool open = !privateConvoy && ship.m_destTown != ship.m_currentTown;
    // Init copies towns, state and timer from the ship, which is why the ship was filled in first.
    c.Init(leader, open ? 0 : CONVOY_PRIVATE | 0x01);
    Views().shipSideMenu->OnConvoyRemoved(index);
    return index;
}

// Wraps a ship in a private convoy and pushes it on the list the caller names, without the port
// checks of CreateConvoy. The ship must not hang on another next-in-list chain, since Init makes
// that link the member chain.
uint16_t CFleet::AllocateConvoyFor(uint16_t& listHead, uint16_t ship) {
    if (ship >= GetShipCapacity())
        return kNone16;
    const uint16_t index = TakeConvoyEntry();
    if (index == kNone16)
        return kNone16;
    CShip& s = m_ships[ship];
    CConvoy& c = m_convoys[index];
    c.m_next = listHead;
    listHead = index;
    // Owner and towns are set by hand because UpdateFromMembers, called through Init, copies them
    // only from a leader it accepts.
    c.m_owner = s.m_owner;
    c.m_classMask = s.m_class;
    c.m_currentTown = s.m_currentTown;
    c.m_originTown = s.m_originTown;
    c.m_destTown = s.m_destTown;
    c.m_capacity = s.m_capacity;
    c.m_changeFlags |= CONVOY_CHANGED_OWNER;
    s.m_convoy = index;
    c.Init(ship, CONVOY_PRIVATE);
    c.m_timer = 256;
    // Set again after Init, which may have put the convoy into another state than the ship's.
    c.m_state = s.m_state;
    c.m_voyageMoney = 0;
    c.m_farX = 0;
    c.m_farY = 0;
    c.m_expeditionWord = 0;
    return index;
}

// Ships still in the convoy are removed along with it. A caller that wants to keep them has to let
// them leave first, as DissolveConvoy does.
void CFleet::FreeConvoy(uint16_t convoy) {
    if (convoy >= GetConvoyCapacity())
        return;
    Views().shipSideMenu->OnConvoyRemoved(convoy);
    const uint16_t first = m_convoys[convoy].m_firstMember;
    m_convoys[convoy].m_firstMember = kNone16;
    for (uint16_t m : ShipChain(first, &CShip::m_nextInList)) {
        m_ships[m].m_convoy = kNone16;
        RemoveShip(m);
    }
    UnlinkConvoy(m_convoyListHead, convoy);
    uint16_t freed = convoy;
    ReleaseConvoyEntry(freed);
}

// The port list, the sea list and a convoy's member chain all use the same link of the ship, so a
// ship can hang on only one of them. Callers ask here before they take it off the port list.
bool CFleet::InPortList(uint16_t ship) {
    return FindChainLink(
               m_portListHead, GetShipCapacity(),
               [this](uint16_t i) -> uint16_t& { return m_ships[i].m_nextInList; },
               [ship](uint16_t i) { return i == ship; }) != nullptr;
}

// Every member leaves in turn; a member that does not leave ends the loop.
void CFleet::EmptyConvoy(uint16_t convoy) {
    for (uint32_t guard = 0; guard <= GetShipCapacity(); ++guard) {
        const uint16_t first = m_convoys[convoy].m_firstMember;
        if (first >= GetShipCapacity())
            return;
        // If this ship leads a moving convoy, LeaveConvoy calls back into this method and the
        // others leave within that inner call; the outer loop then finds the chain empty.
        LeaveConvoy(first);
        if (m_convoys[convoy].m_firstMember == first)
            return;
    }
}

// Private and pirate convoys just break up. An open one that stands at its destination, away from
// its origin, settles the escort fees; any other open one costs its owner reputation. FreeConvoy
// comes last and removes ships that could not leave.
void CFleet::DissolveConvoy(uint16_t convoy) {
    if (convoy >= GetConvoyCapacity())
        return;
    Views().shipSideMenu->OnConvoyRemoved(convoy);
    CConvoy& c = m_convoys[convoy];
    CTrader* owner = TraderOf(c.m_owner);
    if (!owner || (c.m_flags & CONVOY_PRIVATE)) {
        EmptyConvoy(convoy);
    } else if (c.m_currentTown >= kTownCount || c.m_currentTown != c.m_destTown ||
               c.m_originTown == c.m_destTown) {
        // The escort broke off before its destination: nobody pays, and the owner's name suffers.
        int32_t foreign = 0;
        // Counted beforehand, since the member chain is gone once the convoy has been emptied.
        for (uint16_t m : ShipChain(c.m_firstMember, &CShip::m_nextInList))
            if (m_ships[m].m_owner != c.m_owner)
                ++foreign;
        EmptyConvoy(convoy);
        owner->ChangeFightReputation(foreign, false);
    } else {
        SettleEscortFees(convoy);
    }
    FreeConvoy(convoy);
}

// An open convoy at its destination: every foreign owner's ships leave and that owner pays
// the escort fee for them; the convoy's owner receives the sum.
void CFleet::SettleEscortFees(uint16_t convoy) {
    // Needs a convoy owned by a trader and lying in a valid town, which DissolveConvoy has
    // checked. Each round takes the first member's owner, lets all of that owner's ships go and
    // charges one fee for them.
    CConvoy& c = m_convoys[convoy];
    const uint8_t origin = c.m_originTown < kTownCount ? c.m_originTown : 0;
    const uint8_t destination = static_cast<uint8_t>(c.m_currentTown);
    // A distance of 80 gives the root of 1600, so 40; this factor is the same for every payer.
    const int64_t root = SimSqrtTrunc(int64_t{g_TownTravelTable[origin][destination]} * 20);
    // Name and owner are noted now, because the letters are written while or after the ships
    // leave.
    const uint16_t leaderName = c.m_leader < GetShipCapacity() ? m_ships[c.m_leader].m_nameIndex : kNone16;
    const uint8_t escortOwner = c.m_owner;
    CTrader& escort = *TraderOf(escortOwner);
    int64_t total = 0;
    int32_t lastCount = 0;
    for (uint32_t guard = 0; guard <= GetShipCapacity(); ++guard) {
        const uint16_t first = m_convoys[convoy].m_firstMember;
        if (first >= GetShipCapacity())
            break;
        const uint8_t payer = m_ships[first].m_owner;
        CTrader* trader = TraderOf(payer);
        // The escort's own ships and those without a trader as owner leave free of charge. If a
        // ship does not leave, the loop stops instead of meeting it again.
        if (payer == escortOwner || !trader) {
            LeaveConvoy(first);
            if (m_convoys[convoy].m_firstMember == first)
                break;
            continue;
        }
        int64_t value = 0;
        int32_t count = 0;
        for (uint16_t m : ShipChain(first, &CShip::m_nextInList)) {
            if (m_ships[m].m_owner != payer)
                continue;
            value += std::max<int64_t>(m_ships[m].m_cargoValue, kLeastShipValue);
            ++count;
            LeaveConvoy(m);
        }
        // The first ship is still in the chain, so the leaving was refused; the round ends before
        // any fee is charged.
        if (m_convoys[convoy].m_firstMember == first)
            break;
        // Rounded up to the next multiple of ten: a value of 12345 has the root 111, times 40 is
        // 4440, plus 99 and divided by 100 is 45, so the fee is 450.
        const int64_t fee = (SimSqrtTrunc(value) * root + 99) / 100 * 10;
        trader->Spend(CTrader::ACC_OTHER_EXPENSES, fee);
        if (trader->IsHuman()) {
            CMessage letter;
            letter.m_kind = kLetterEscortFee;
            letter.m_subKind = destination;
            // The letter has room for 32 bits only; the amount charged is the full one.
            letter.SetPayloadU32(0, static_cast<uint32_t>(SimClamp32(fee)));
            letter.SetPayloadU16(4, leaderName);
            letter.m_payload[6] = escort.m_firstNameIndex;
            letter.m_payload[7] = escort.m_familyNameIndex;
            g_Letters.Post(payer, letter);
        }
        total += fee;
        lastCount = count;
    }
    escort.ChangeFightReputation(lastCount, true);
    escort.Earn(CTrader::ACC_OTHER_INCOME, total);
    if (escort.IsHuman()) {
        CMessage letter;
        letter.m_kind = kLetterEscortIncome;
        letter.m_subKind = destination;
        letter.SetPayloadU32(0, static_cast<uint32_t>(SimClamp32(total)));
        letter.SetPayloadU16(4, leaderName);
        g_Letters.Post(escortOwner, letter);
    }
}

// The convoy must be off the convoy list when this is called, since it is pushed on the head
// without a search; a second entry would bend its next link and could close the list into a ring.
void CFleet::RestoreConvoyToPort(uint16_t convoy) {
    if (convoy >= GetConvoyCapacity())
        return;
    CConvoy& c = m_convoys[convoy];
    c.m_next = m_convoyListHead;
    m_convoyListHead = convoy;
    c.m_state = 0;
    c.m_timer = 0;
    for (uint16_t m : ShipChain(c.m_firstMember, &CShip::m_nextInList)) {
        m_ships[m].m_changeFlags |= SHIP_CHANGED_STATE;
        m_ships[m].m_state = 0;
        m_ships[m].m_stateTimer = 0;
    }
}

// Brings a convoy back onto the convoy list and its leader into the sea chain. As in
// RestoreConvoyToPort, it must not be listed already.
void CFleet::RelinkConvoy(uint16_t convoy) {
    if (convoy >= GetConvoyCapacity())
        return;
    CConvoy& c = m_convoys[convoy];
    c.m_next = m_convoyListHead;
    m_convoyListHead = convoy;
    if (c.m_leader >= GetShipCapacity())
        c.SelectLeader();
    LinkIntoSeaChain(m_convoys[convoy].m_leader, kNone16);
}

// --- membership -------------------------------------------------------------------------------

bool CFleet::AddShipToConvoy(uint16_t leader, uint16_t ship) {
    const CShip* l = GetLiveShip(leader);
    CShip* s = GetLiveShip(ship);
    if (!l || !s)
        return false;
    CConvoy* c = GetLiveConvoy(l->m_convoy);
    if (!c)
        return false;
    // A private convoy takes only its owner's ships. An open one takes any owner's, but asks for
    // the class's least crew and a fifth of the full hull: with a maximum of 200, at least 40.
    if (c->m_flags & CONVOY_PRIVATE) {
        if (s->m_owner != c->m_owner)
            return false;
    } else if (s->m_crew < g_MinCrewByClass[s->Class()] || int64_t{s->m_hull} * 5 < s->m_maxHull) {
        return false;
    }
    if (s->m_convoy < GetConvoyCapacity() || (c->m_flags & CONVOY_TEMPORARY))
        return false;
    if ((c->m_flags & CONVOY_SMALL_SHIPS) && s->Class() > SHIP_CRAYER)
        return false;
    if (s->m_currentTown != c->m_currentTown)
        return false;
    if (s->IsLarge() && c->m_destTown < kTownCount &&
        (g_Towns[c->m_destTown].m_stateFlags & TSF_NO_LARGE_SHIPS))
        return false;
    // A ship already waiting may join only if its wait is no longer than the convoy's, so that it
    // does not push the departure back.
    if (s->m_state != 0 && !(s->m_state == kWaiting && s->m_stateTimer <= c->m_timer))
        return false;
    if (!InPortList(ship))
        return false;
    // The ship has to leave the port list before its link is reused for the member chain, or the
    // port list would run on into the convoy.
    RemoveFromPortList(ship);
    s->m_nextInList = c->m_firstMember;
    c->m_firstMember = ship;
    s->m_changeFlags |= SHIP_CHANGED_STATE | SHIP_CHANGED_CONVOY;
    s->m_flags &= static_cast<uint16_t>(~SHIP_AUTO_ROUTE);
    s->m_convoy = l->m_convoy;
    // The convoy trades by its leader's route, so the joining ship gives up its own.
    s->FreeRoute();
    UnlinkShipChain(ship);
    // Hands the leader's towns and state to the new member and counts its speed and capacity.
    c->UpdateFromMembers();
    c->m_changeFlags = CONVOY_CHANGED_ALL;
    Views().shipSideMenu->OnConvoyRemoved(s->m_convoy);
    return true;
}

// Takes one ship out of the convoy and puts it on the port or sea list that suits the convoy's
// state. In other states nothing changes, which callers notice by the ship still being first in
// the chain.
void CFleet::LeaveConvoy(uint16_t ship) {
    if (ship >= GetShipCapacity())
        return;
    const uint16_t convoy = m_ships[ship].m_convoy;
    if (convoy >= GetConvoyCapacity())
        return;
    const uint16_t state = m_convoys[convoy].m_state;
    if (!InPortState(state) && state != kShipStateAtSea && state != kShipStatePirate)
        return;
    // Frees the ship's next-in-list link, which the port or sea list below needs.
    UnlinkShip(m_convoys[convoy].m_firstMember, &CShip::m_nextInList, ship);
    CShip& s = m_ships[ship];
    CConvoy& c = m_convoys[convoy];
    const bool wasLeader = c.m_leader == ship;
    s.m_changeFlags |= kLeftConvoyFlags;
    s.m_convoy = kNone16;
    if (s.m_captain >= GetCaptainCapacity())
        s.m_attackFlag = 0;
    const uint8_t town = static_cast<uint8_t>(c.m_currentTown);
    auto toPort = [&] {
        s.m_nextInList = m_portListHead;
        m_portListHead = ship;
    };
    switch (state) {
    case 0:
    case kWaiting:
    case kToShipyard:
    case kRepaired:
        // A repaired ship goes back to state 0; the other states here are kept, with the timer
        // cleared.
        s.m_state = state == kRepaired ? 0 : state;
        s.m_stateTimer = 0;
        s.m_originTown = s.m_destTown = s.m_currentTown = town;
        toPort();
        break;
    case kLeaving:
    case kEntering:
        // The leader carries on with the manoeuvre and keeps its own timer; only the other ships
        // are sent back to the town.
        if (wasLeader) {
            s.m_state = state;
            s.m_originTown = s.m_currentTown = town;
            s.m_destTown = c.m_destTown;
        } else {
            // The rest of the manoeuvre: a ship leaving the harbour turns back in.
            s.m_state = kEntering;
            // An entering ship takes the convoy's timer. A leaving one gets the remainder of 64: a
            // timer of 20 gives 44 ticks, one of 64 or more gives 0.
            s.m_stateTimer = state == kEntering           ? c.m_timer
                             : c.m_timer >= kHarbourTicks ? 0
                                                          : static_cast<uint16_t>(kHarbourTicks - c.m_timer);
            s.m_originTown = s.m_destTown = s.m_currentTown = town;
        }
        toPort();
        break;
    case kShipStateAtSea:
        // The leader is in the sea chain already. Any other ship is linked in with the leader as
        // its reference and starts with no speed or step of its own.
        if (!wasLeader) {
            LinkIntoSeaChain(ship, c.m_leader < GetShipCapacity() ? c.m_leader : kNone16);
            s.m_speedFigure = 0;
            s.m_stepX = s.m_stepY = 0;
        }
        s.m_nextInList = m_seaListHead;
        m_seaListHead = ship;
        s.m_state = kShipStateAtSea;
        s.m_currentTown = kNone8;
        break;
    default:
        // A pirate leaving its convoy sails on alone in the sea list, where the sea pass
        // takes it up again, rather than drop out of every list.
        c.SelectLeader();
        PutOnSeaList(ship);
        break;
    }
    CConvoy& after = m_convoys[convoy];
    after.m_changeFlags |= CONVOY_CHANGED_MEMBERS;
    // A convoy under way does not go on without its leader, so the others leave too. m_leader
    // still names the departed ship, which gives them their place in the sea chain and keeps this
    // branch from being entered again for each of them.
    if (wasLeader && (state == kLeaving || state == kEntering || state == kShipStateAtSea))
        EmptyConvoy(convoy);
}

// Adds up only the local player's ships, so foreign members of an open convoy do not count; an
// invalid index gives 0.
uint32_t CFleet::GetConvoyCargoSpace(uint16_t convoy, int32_t unit) const {
    if (convoy >= m_convoys.size())
        return 0;
    uint32_t room = 0;
    for (uint16_t m : ShipChain(m_convoys[convoy].m_firstMember, &CShip::m_nextInList))
        if (IsLocalPlayer(m_ships[m].m_owner))
            room += m_ships[m].GetCargoSpace(unit);
    return room;
}

std::vector<uint16_t> CFleet::ListConvoys() const {
    std::vector<uint16_t> out;
    for (uint16_t c : IndexChain(m_convoyListHead, static_cast<uint32_t>(m_convoys.size()),
                                 [this](uint16_t i) { return m_convoys[i].m_next; })) {
        const CConvoy& cv = m_convoys[c];
        // Leaves out private and hidden convoys and those whose owner is no trader in the count.
        // The states that pass are 0 to 3 and at sea.
        if (cv.m_owner < g_World.GetTraderCount() && !(cv.m_flags & (CONVOY_PRIVATE | CONVOY_HIDDEN)) &&
            (cv.m_state < kToShipyard || cv.m_state == kShipStateAtSea))
            out.push_back(c);
    }
    return out;
}

void CFleet::SetConvoyMotion(int32_t arrivalTick, int32_t speed, uint16_t convoy, uint8_t heading) {
    if (convoy >= GetConvoyCapacity())
        return;
    for (uint16_t m : ShipChain(m_convoys[convoy].m_firstMember, &CShip::m_nextInList)) {
        m_ships[m].m_speedFigure = speed;
        m_ships[m].m_plannedArrival = arrivalTick;
        m_ships[m].m_heading = heading;
    }
}

// The ship joins an open waiting convoy with the same town and destination, or else founds one. On
// true it has left the port list and next holds the ship that followed it there, so the caller can
// go on walking; on false next is untouched and the ship is set to leave alone.
bool CShip::JoinWaitingConvoy(uint16_t& next) {
    CFleet& fleet = g_Fleet;
    const uint16_t self = GetIndex();
    uint32_t counted = 0;
    for (uint16_t c : IndexChain(fleet.m_convoyListHead, fleet.GetConvoyCapacity(),
                                 [&fleet](uint16_t i) { return fleet.m_convoys[i].m_next; })) {
        CConvoy& cv = fleet.m_convoys[c];
        if ((cv.m_flags & CONVOY_PRIVATE) || cv.m_state != kWaiting)
            continue;
        // Counts open waiting convoys in every town, not only those that would suit this ship.
        ++counted;
        if (cv.m_currentTown != m_currentTown || cv.m_destTown != m_destTown)
            continue;
        // Saved before the link is reused for the member chain.
        next = m_nextInList;
        fleet.RemoveFromPortList(self);
        m_nextInList = cv.m_firstMember;
        cv.m_firstMember = self;
        m_convoy = c;
        m_state = kWaiting;
        m_changeFlags |= SHIP_CHANGED_STATE | SHIP_CHANGED_CONVOY;
        cv.m_changeFlags |= CONVOY_CHANGED_MEMBERS | CONVOY_CHANGED_CARGO;
        FreeRoute();
        return true;
    }
    // With six or more such convoys waiting no further one is founded.
    if (counted > 5) {
        m_state = kLeaving;
        return false;
    }
    // The ship must be in state 0 or 1 for CreateConvoy to accept it. The old link is kept because
    // a successful creation takes the ship off the port list.
    m_state = 0;
    const uint16_t oldNext = m_nextInList;
    // A new open convoy waits 5 days for others to join.
    if (fleet.CreateConvoy(self, false, 5, m_destTown) < fleet.GetConvoyCapacity()) {
        next = oldNext;
        return true;
    }
    m_state = kLeaving;
    return false;
}
