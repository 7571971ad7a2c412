// The fleet's side of sea battles: ships and convoys handed to a battle (a chase that closes in,
// a pirate attack, the command) and taken back afterwards, the accusation a fight leaves, and
// the harbour guard ship that comes out to defend its town.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "fleet/SeaBattleRecords.h"
#include "fleet/ShallowAreas.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"

namespace {

// A second state value that counts as sailing for IsSailingSide and for the pursuer in
// PursueTarget. It is not a full twin of kShipStateAtSea: a pursuer without the attack flag will
// not chase a target in this state.
constexpr uint16_t kAtSeaToo = 14;
// Given to a trader's ship that went down. A human owner's wreck keeps its ship slot in this
// state, while other owners' sunk ships are passed to RemoveShip.
constexpr uint16_t kSunk = 15;
constexpr uint8_t kFightTallyCap = 250;
// A pirate convoy back from a fight pauses this long before it chases again.
constexpr uint16_t kPirateChasePause = 512;
// Within this squared distance the pursuer opens fire: the battle starts.
constexpr int64_t kFiringRange2 = 400;
// Base delay in ticks between a fight and its accusation; AccuseConvoyOwner adds the convoy index
// to it.
constexpr uint32_t kAccusationDelay = 1280;
constexpr uint8_t kChargeConvoyAttack = 2;

// Tests the state alone. Pirates keep their state while they fight, so a true result does not show
// that a ship is free to be drawn into a battle; IsSailingSide adds the list check for that.
bool IsAtSeaState(uint16_t state) {
    return state == kShipStateAtSea || state == kAtSeaToo || state == kShipStatePirate;
}

}  // namespace

void PostCaptainTakenLetter(uint8_t receiver, const CCaptain& captain, uint16_t captainIndex, uint16_t ship) {
    CMessage letter;
    letter.m_kind = kLetterCaptainWanted;
    // Both name numbers share one 16-bit field, the family name in the low byte and the first name
    // in the high byte: family name 5 with first name 2 gives 0x0205. A reader of the letter must
    // split them the same way.
    letter.SetPayloadU16(0, static_cast<uint16_t>(captain.m_familyName | (captain.m_firstName << 8)));
    letter.SetPayloadU16(2, captainIndex);
    letter.SetPayloadU16(4, ship);
    g_Letters.Post(receiver, letter);
}

void ScheduleAccusationRecord(uint32_t due, uint8_t accused, uint8_t victim, uint8_t charge,
                              uint16_t shipName) {
    // The trader is looked up before a record is requested, so an index without a trader does not
    // leave a half-filled event in the queue.
    const CTrader* trader = TraderOf(accused);
    if (!trader)
        return;
    EventRecord* r = g_EventQueue.Schedule(due, EREIGNIS_ANKLAGE);
    if (!r)
        return;
    r->SetU8(kAccusedAt, accused);
    r->SetU8(kDeedTownAt, trader->m_homeTown);
    r->SetU8(kOtherPartyAt, victim);
    r->SetU8(kCourtAt, trader->m_homeTown);
    r->SetU32(kDeedTickAt, g_World.GetTick());
    r->SetU8(kChargeAt, charge);
    r->SetU8(kAccusationStageAt, 0);
    r->SetU16(kDeedShipNameAt, shipName);
}

// --- into a battle ----------------------------------------------------------------------------

// A ship that may be drawn into a battle: at sea, and there in the sea list or in a convoy of
// the convoy list (a convoy waiting with its band, or already in a battle, is not).
bool CFleet::IsSailingSide(uint16_t ship) {
    const CShip* s = GetLiveShip(ship);
    if (!s || !IsAtSeaState(s->m_state))
        return false;
    // A lone ship has to be found in the sea list itself. The walk compares indices and is given
    // the ship capacity as its bound.
    if (s->m_convoy == kNone16)
        return FindChainLink(
                   m_seaListHead, GetShipCapacity(),
                   [this](uint16_t i) -> uint16_t& { return m_ships[i].m_nextInList; },
                   [ship](uint16_t i) { return i == ship; }) != nullptr;
    const uint16_t convoy = s->m_convoy;
    // PrepareBattleSide and StartPirateAttack take a convoy off this list for as long as it
    // fights, so membership here is what keeps a convoy from being put into two battles at once.
    return GetLiveConvoy(convoy) && FindChainLink(
                                        m_convoyListHead, GetConvoyCapacity(),
                                        [this](uint16_t i) -> uint16_t& { return m_convoys[i].m_next; },
                                        [convoy](uint16_t i) { return i == convoy; }) != nullptr;
}

// One side of a sea battle leaves every fleet list: its convoy, or a one-ship convoy wrapped
// around the single ship outside every list. A trader's side goes to state 18 and carries the
// aggressor mark when its leader sails to attack; a pirate side stays in state 16.
void CFleet::PrepareBattleSide(uint16_t ship) {
    const uint16_t capacity = GetShipCapacity();
    // The convoy is unlinked from the convoy list and its ships from the sea chain, but the
    // members stay joined through m_nextInList. That chain is still needed: the loops below walk
    // it, and so do the functions that take the convoy back after the battle.
    if (CConvoy* c = GetLiveConvoy(m_ships[ship].m_convoy)) {
        const uint16_t convoy = m_ships[ship].m_convoy;
        UnlinkConvoy(m_convoyListHead, convoy);
        if (c->m_leader < capacity)
            UnlinkShipChain(c->m_leader);
        for (uint16_t m : ShipChain(c->m_firstMember, &CShip::m_nextInList))
            UnlinkShipChain(m);
        if (!TraderOf(c->m_owner))
            return;
        c->m_state = kShipStateAttackingTown;
        c->m_changeFlags |= CONVOY_CHANGED_STATE;
        const CShip* leader = c->m_leader < capacity ? &m_ships[c->m_leader] : nullptr;
        for (uint16_t m : ShipChain(c->m_firstMember, &CShip::m_nextInList)) {
            CShip& s = m_ships[m];
            s.m_changeFlags |= SHIP_CHANGED_STATE;
            s.m_state = kShipStateAttackingTown;
            s.m_shipsInSight[0] = s.m_shipsInSight[1] = kNone16;
            if (leader && m != c->m_leader)
                s.CopyRouteFrom(*leader);
        }
        if (leader && leader->m_attackFlag)
            c->m_flags |= CONVOY_AGGRESSOR;
        return;
    }
    // The ship must be out of the sea list before its m_nextInList is cleared, because that field
    // is the list's own link and clearing it first would cut off the ships behind it.
    RemoveFromSeaList(ship);
    m_ships[ship].m_nextInList = kNone16;
    // The list head handed over is a local variable, not m_convoyListHead, so the new convoy stays
    // out of the convoy list. IsSailingSide then refuses the ship until the battle is over.
    uint16_t outside = kNone16;
    const uint16_t convoy = AllocateConvoyFor(outside, ship);
    if (convoy >= GetConvoyCapacity())
        return;
    CConvoy& c = m_convoys[convoy];
    CShip& s = m_ships[ship];
    if (!TraderOf(s.m_owner)) {
        c.m_state = kShipStatePirate;
        return;
    }
    // The temporary mark makes ReturnConvoyFromBattle dissolve this wrapper afterwards, so a
    // trader's single ship sails on alone again.
    c.m_flags |= CONVOY_TEMPORARY | CONVOY_PRIVATE;
    c.m_state = kShipStateAttackingTown;
    s.m_changeFlags |= SHIP_CHANGED_STATE;
    s.m_state = kShipStateAttackingTown;
    if (s.m_attackFlag)
        c.m_flags |= CONVOY_AGGRESSOR;
}

// Hands two ships, each with its whole convoy, to a new battle. The checks and the slot request
// come first, since past that point both sides are taken out of the fleet lists and nothing here
// puts them back. False means that neither ship was touched, so the caller may try again later.
bool CFleet::StartSeaBattle(uint16_t shipA, uint16_t shipB) {
    const CShip* a = GetLiveShip(shipA);
    const CShip* b = GetLiveShip(shipB);
    // Only two ships at sea on different sides can meet; anything else would take a ship out
    // of the port list or a convoy out of the battle it is already in.
    if (!a || !b || shipA == shipB || !IsSailingSide(shipA) || !IsSailingSide(shipB))
        return false;
    // Ships of one convoy cannot fight each other. The range check matters because two lone ships
    // both hold kNone16 and would otherwise look like members of the same convoy.
    if (a->m_convoy < GetConvoyCapacity() && a->m_convoy == b->m_convoy)
        return false;
    const int slot = Views().seaBattles->CreateBattle();
    if (slot < 0)
        return false;
    // PrepareBattleSide takes a convoy's ships off the sea chain itself but makes no such call for
    // a lone ship, so the calls here cover that case.
    UnlinkShipChain(shipA);
    UnlinkShipChain(shipB);
    PrepareBattleSide(shipA);
    PrepareBattleSide(shipB);
    UnlinkShipChain(shipA);
    UnlinkShipChain(shipB);
    Views().seaBattles->StartBattle(slot, shipA, shipB, 0, 0);
    return true;
}

// The pirate convoy's leader falls upon the first ship in its sight. The battle slot is asked
// for first: without one nothing changes and the pirates try again on a later pass.
bool CFleet::StartPirateAttack(uint16_t convoy) {
    CConvoy* pirates = GetLiveConvoy(convoy);
    if (!pirates)
        return false;
    const uint16_t leader = pirates->m_leader;
    CShip* L = GetLiveShip(leader);
    if (!L)
        return false;
    const uint16_t target = L->m_shipsInSight[0];
    CShip* T = GetLiveShip(target);
    // The sighted index was noted earlier, so the ship may since have gone, reached port, entered
    // a battle or joined this very convoy. It is checked again before anything changes.
    if (!T || !IsSailingSide(target) || T->m_convoy == convoy)
        return false;
    const int slot = Views().seaBattles->CreateBattle();
    if (slot < 0)
        return false;

    UnlinkConvoy(m_convoyListHead, convoy);
    UnlinkShipChain(leader);
    // The leader is leaving the sea, so the local player's ships must not go on listing it as in
    // sight.
    ForgetSightedShip(leader);
    m_convoys[convoy].m_state = kShipStateAttackingTown;
    for (uint16_t m : ShipChain(m_convoys[convoy].m_firstMember, &CShip::m_nextInList))
        m_ships[m].m_heading = m_ships[leader].m_heading;
    m_ships[leader].m_shipsInSight[0] = m_ships[leader].m_shipsInSight[1] = kNone16;

    // The battle is fought against the leader of the target's convoy, not necessarily the ship
    // that was sighted. If ship 12 is sighted in a convoy led by ship 7, defender becomes 7. A
    // lone target, or one whose convoy has no valid leader, defends itself.
    uint16_t defender = target;
    const uint16_t c2 = m_ships[target].m_convoy;
    if (CConvoy* other = GetLiveConvoy(c2)) {
        const bool trader = TraderOf(other->m_owner) != nullptr;
        const uint16_t otherLeader = other->m_leader;
        const CShip* lead = otherLeader < GetShipCapacity() ? &m_ships[otherLeader] : nullptr;
        for (uint16_t m : ShipChain(other->m_firstMember, &CShip::m_nextInList)) {
            CShip& s = m_ships[m];
            s.m_heading = m_ships[target].m_heading;
            s.m_state = trader ? kShipStateAttackingTown : kShipStatePirate;
            s.m_changeFlags = SHIP_CHANGED_ALL;
            if (lead && m != otherLeader)
                s.CopyRouteFrom(*lead);
        }
        UnlinkConvoy(m_convoyListHead, c2);
        if (otherLeader < GetShipCapacity()) {
            UnlinkShipChain(otherLeader);
            defender = otherLeader;
        }
        if (trader)
            m_convoys[c2].m_state = kShipStateAttackingTown;
        else if (otherLeader < GetShipCapacity())
            ForgetSightedShip(otherLeader);
    } else {
        // A lone target gets the same treatment as in PrepareBattleSide: off the sea list, link
        // cleared, then wrapped in a temporary convoy kept out of the convoy list.
        RemoveFromSeaList(target);
        CShip& s = m_ships[target];
        if (IsLocalPlayer(s.m_owner))
            Views().navMap->InvalidateShipRoute(target);
        const bool trader = TraderOf(s.m_owner) != nullptr;
        s.m_state = trader ? kShipStateAttackingTown : kShipStatePirate;
        if (!trader)
            ForgetSightedShip(target);
        s.m_changeFlags = SHIP_CHANGED_ALL;
        s.m_nextInList = kNone16;
        uint16_t outside = kNone16;
        const uint16_t wrap = AllocateConvoyFor(outside, target);
        if (CConvoy* w = GetConvoy(wrap)) {
            w->m_capacity = 0;
            w->m_state = kShipStateAttackingTown;
            w->m_flags = CONVOY_TEMPORARY | CONVOY_PRIVATE;
            w->m_timer = 0;
            w->m_changeFlags = CONVOY_CHANGED_ALL;
            w->m_farX = w->m_farY = -1;
            w->m_voyageMoney = 0;
        }
    }
    UnlinkShipChain(leader);
    UnlinkShipChain(defender);
    Views().seaBattles->StartBattle(slot, leader, defender, 0, 0);
    return true;
}

// --- the chase --------------------------------------------------------------------------------

bool CFleet::PursueTarget(uint16_t ship) {
    // Runs one step of a chase. True is returned only when a battle has begun; false covers both a
    // chase that goes on and one given up, and m_chaseTarget tells them apart, since giving up
    // sets it to kNone16.
    if (ship >= GetShipCapacity())
        return false;
    CShip& p = m_ships[ship];
    const CShip* t = GetLiveShip(p.m_chaseTarget);
    if (!t || (p.m_state != kShipStateAtSea && p.m_state != kAtSeaToo)) {
        p.m_chaseTarget = kNone16;
        return false;
    }
    // An attacker whose prey has reached port also drops its route, which was laid towards the
    // prey.
    if (p.m_attackFlag && t->m_state < kShipStateInPortLimit) {
        p.m_chaseTarget = kNone16;
        p.FreeRoute();
        return false;
    }
    // A ship with the attack flag may hunt whatever is sailing. One without it may hunt only
    // pirates, or ships in kShipStateAtSea that carry the attack flag themselves.
    const bool fair =
        p.m_attackFlag
            ? t->m_state == kShipStateAtSea || t->m_state == kAtSeaToo || t->m_state == kShipStatePirate
            : t->m_state == kShipStatePirate || (t->m_state == kShipStateAtSea && t->m_attackFlag != 0);
    // A pirate in battle can keep its pirate state, so the state does not show that it is out of
    // reach. Having no neighbour in the sea chain does, and the chase ends.
    const bool inChain = t->m_seaPrev < GetShipCapacity() || t->m_seaNext < GetShipCapacity();
    if (!fair || (t->m_state == kShipStatePirate && !inChain)) {
        p.m_chaseTarget = kNone16;
        return false;
    }
    // Positions carry 16 fraction bits, and the shift leaves whole map units. The squares need 64
    // bits: a difference of 50000 squared is 2,500,000,000, too large for int32_t.
    const int64_t dx = int64_t{t->m_x >> 16} - (p.m_x >> 16);
    const int64_t dy = int64_t{t->m_y >> 16} - (p.m_y >> 16);
    const int64_t d = dx * dx + dy * dy;
    if (d > m_pursuitRange2) {
        p.m_chaseTarget = kNone16;
        return false;
    }
    // The limit of 400 is a distance of 20 map units, itself excluded. Offsets of 12 and 15 give
    // 144 + 225 = 369 and open the battle; 12 and 16 give exactly 400 and do not.
    if (d < kFiringRange2) {
        // Without a free battle slot the pursuer keeps its target and closes in again.
        if (!StartSeaBattle(ship, p.m_chaseTarget))
            return false;
        m_ships[ship].m_chaseTarget = kNone16;
        return true;
    }
    if (p.IsLarge() && InShallowArea(p.m_x >> 16, p.m_y >> 16)) {
        p.m_chaseTarget = kNone16;
        p.FreeRoute();
        return false;
    }
    // The course is laid anew only on ticks divisible by eight; in between the ship follows the
    // one it has. With the target at x 100 moving half a unit per tick, the aim is x 102.
    if ((g_World.GetTick() & 7) == 0) {
        // Aim where the target will be four ticks on.
        const int32_t x = static_cast<int32_t>((int64_t{t->m_x} + 4 * int64_t{t->m_stepX}) >> 16);
        const int32_t y = static_cast<int32_t>((int64_t{t->m_y} + 4 * int64_t{t->m_stepY}) >> 16);
        p.SetCourse(kNone8, x, y, ship);
    }
    return false;
}

// Clears the ship from the sight slots of the local player's own ships; other traders' ships are
// not visited. It has to be called when a ship the player may have sighted leaves the sea, or the
// slots would keep pointing at it.
void CFleet::ForgetSightedShip(uint16_t ship) {
    const CTrader* local = TraderOf(static_cast<uint8_t>(CurrentSession().m_currentPlayer));
    if (!local)
        return;
    for (uint16_t i : ShipChain(local->m_firstShip, &CShip::m_nextOfOwner)) {
        uint16_t(&seen)[2] = m_ships[i].m_shipsInSight;
        if (seen[0] == ship)
            seen[0] = kNone16;
        else if (seen[1] == ship)
            seen[1] = kNone16;
    }
}

// --- out of a battle --------------------------------------------------------------------------

// A dissolved battle convoy: each member leaves it in turn, the sunk for good (a human
// player's wreck stays as a record), the rest alone in the sea list. Returns the ships lost.
int32_t CFleet::BreakUpBattleConvoy(uint16_t convoy, uint8_t opponent) {
    Views().shipSideMenu->OnConvoyRemoved(convoy);
    const uint16_t capacity = GetShipCapacity();
    const bool pirateConvoy = !TraderOf(m_convoys[convoy].m_owner);
    CTrader* winner = TraderOf(opponent);
    int32_t lost = 0;
    // Each pass takes the first member off the chain, so the loop ends when the chain is empty.
    // The guard bounds it at capacity + 1 passes should the links ever form a ring.
    for (uint32_t guard = 0; guard <= capacity; ++guard) {
        CConvoy& c = m_convoys[convoy];
        const uint16_t m = c.m_firstMember;
        if (m >= capacity)
            break;
        CShip& s = m_ships[m];
        // The head moves on before the ship's m_nextInList is overwritten, because the same field
        // then serves as its link in the sea list. In the other order the remaining members would
        // be lost.
        c.m_firstMember = s.m_nextInList;
        s.m_changeFlags = SHIP_CHANGED_ALL;
        s.m_convoy = kNone16;
        CTrader* owner = TraderOf(s.m_owner);
        if (s.m_hull <= 0) {
            // The letter reads the captain's record and the ship index, so it is posted before
            // RemoveShip. It goes out only when a trader faced a ship without a trader as owner.
            if (winner && !owner && s.m_captain < GetCaptainCapacity())
                PostCaptainTakenLetter(opponent, m_captains[s.m_captain], s.m_captain, m);
            s.m_nextInList = kNone16;
            if (owner && owner->IsHuman())
                s.m_state = kSunk;
            else
                RemoveShip(m);
            ++lost;
            continue;
        }
        // The convoy's voyage money is paid out once, at the first ship afloat that belongs to the
        // convoy's owner. With 500 in the convoy and the first of three ships sunk, the second
        // brings in 500 and the third finds 0. If no such ship is left, nothing is paid.
        if (c.m_voyageMoney > 0 && owner && s.m_owner == c.m_owner) {
            owner->Earn(CTrader::ACC_OTHER_INCOME, c.m_voyageMoney);
            c.m_voyageMoney = 0;
        }
        s.m_state = pirateConvoy ? kShipStatePirate : kShipStateAtSea;
        LinkIntoSeaChain(m, kNone16);
        s.UpdateLoad();
        s.m_currentTown = kNone8;
        s.m_nextInList = m_seaListHead;
        m_seaListHead = m;
        if (s.m_captain >= GetCaptainCapacity()) {
            s.m_changeFlags |= SHIP_CHANGED_ORDERS;
            s.m_attackFlag = 0;
        }
        if (owner) {
            // A computer trader's ship without a valid destination is sent home; its old route is
            // freed so that a new course can be set below.
            if (!owner->IsHuman() && s.m_destTown >= kTownCount) {
                s.m_destTown = owner->m_homeTown;
                s.m_homeTown = owner->m_homeTown;
                s.FreeRoute();
            }
            // A ship with a route resumes it with a fresh speed figure: a speed of 230 gives 230 *
            // 64 / 115 + 4 = 132. With only a destination it gets a new course, and with neither
            // it lies still.
            if (s.m_route)
                s.m_speedFigure = static_cast<int32_t>(s.GetSpeed() * 64 / 115 + 4);
            else if (s.m_destTown < kTownCount)
                s.SetCourse(s.m_destTown, 0, 0, m);
            else
                s.m_speedFigure = 0;
        } else {
            s.m_flags &= static_cast<uint16_t>(~SHIP_AUTO_ROUTE);
            ReleaseRouteStop(s);
        }
    }
    FreeConvoy(convoy);
    return lost;
}

// A battle convoy that stays together goes back to the convoy list, its leader into the sea
// chain. Returns the ships lost, or -1 when no member was left and the convoy is gone.
int32_t CFleet::KeepBattleConvoy(uint16_t convoy, uint8_t opponent) {
    const uint16_t capacity = GetShipCapacity();
    CConvoy& c = m_convoys[convoy];
    c.m_currentTown = kNone8;
    int32_t lost = 0;
    // The members are copied first because leaveChain rewrites the links of the chain while the
    // loops run.
    std::vector<uint16_t> members;
    for (uint16_t m : ShipChain(c.m_firstMember, &CShip::m_nextInList))
        members.push_back(m);
    // Besides unlinking the ship it clears m_convoy, which is how the check after the trader loop
    // notices that the chosen leader is no longer a member. It must run before RemoveShip, while
    // the ship's link is still valid.
    auto leaveChain = [this, convoy](uint16_t m) {
        UnlinkShip(m_convoys[convoy].m_firstMember, &CShip::m_nextInList, m);
        m_ships[m].m_nextInList = kNone16;
        m_ships[m].m_convoy = kNone16;
    };
    if (TraderOf(c.m_owner)) {
        for (uint16_t m : members) {
            if (m != m_convoys[convoy].m_leader)
                m_convoys[convoy].SelectLeader();
            CShip& s = m_ships[m];
            s.m_currentTown = kNone8;
            s.m_changeFlags = SHIP_CHANGED_ALL;
            if (s.m_hull > 0) {
                if (m != m_convoys[convoy].m_leader)
                    s.FreeRoute();
                s.m_state = kShipStateAtSea;
                s.UpdateLoad();
                s.m_speedFigure = static_cast<int32_t>(m_convoys[convoy].m_minSpeed);
                continue;
            }
            s.FreeRoute();
            leaveChain(m);
            s.m_shipsInSight[0] = s.m_shipsInSight[1] = kNone16;
            s.m_state = kSunk;
            if (!IsHumanOwner(s.m_owner))
                RemoveShip(m);
        }
        // The choice may have fallen on a member that sank (a convoy member passes the hull
        // test of a leader); the convoy is led by one afloat, or goes when none is left.
        CConvoy& kept = m_convoys[convoy];
        if (kept.m_firstMember >= capacity) {
            FreeConvoy(convoy);
            return -1;
        }
        if (kept.m_leader >= capacity || m_ships[kept.m_leader].m_convoy != convoy ||
            m_ships[kept.m_leader].m_hull <= 0)
            kept.SelectLeader();
    } else {
        // Each pirate ship sunk raises the winning trader's standing and, if it had a captain,
        // brings a letter. The lead is settled only after the loop, when the sunk ships have left
        // the chain.
        CTrader* winner = TraderOf(opponent);
        bool leaderSank = false;
        for (uint16_t m : members) {
            CShip& s = m_ships[m];
            s.m_flags &= static_cast<uint16_t>(~SHIP_AUTO_ROUTE);
            s.m_changeFlags = SHIP_CHANGED_ALL;
            s.m_currentTown = kNone8;
            ReleaseRouteStop(s);
            if (s.m_hull > 0) {
                if (m != m_convoys[convoy].m_leader)
                    s.FreeRoute();
                s.m_state = kShipStatePirate;
                s.UpdateLoad();
                continue;
            }
            leaderSank |= m == m_convoys[convoy].m_leader;
            leaveChain(m);
            s.FreeRoute();
            const uint16_t captain = s.m_captain;
            if (winner) {
                winner->RaiseStandingAllTowns();
                if (captain < GetCaptainCapacity())
                    PostCaptainTakenLetter(opponent, m_captains[captain], captain, m);
            }
            RemoveShip(m);
            ++lost;
        }
        CConvoy& kept = m_convoys[convoy];
        kept.m_flags |= CONVOY_PRIVATE;
        if (kept.m_firstMember >= capacity) {
            FreeConvoy(convoy);
            return -1;
        }
        if (leaderSank)
            kept.SelectLeader();
    }
    // Relinking waits until the sunk members are gone and the leader is settled, because the
    // leader is the ship that goes back into the sea chain.
    RelinkConvoy(convoy);
    CConvoy& back = m_convoys[convoy];
    back.m_changeFlags = CONVOY_CHANGED_ALL;
    if (back.m_leader < capacity && IsLocalPlayer(m_ships[back.m_leader].m_owner))
        Views().navMap->InvalidateShipRoute(back.m_leader);
    return lost;
}

// Decides whether a convoy stays together after a battle, lets BreakUpBattleConvoy or
// KeepBattleConvoy do the work, then books the fame. Past that call the convoy may have been
// freed, so the owner is read beforehand. The aggressor mark is cleared here, so
// ScheduleAccusation, which needs it, has to run earlier.
void CFleet::ReturnConvoyFromBattle(uint16_t convoy, uint8_t lost, uint8_t otherOwner) {
    CConvoy* c = GetLiveConvoy(convoy);
    if (!c)
        return;
    c->m_flags &= static_cast<uint16_t>(~CONVOY_AGGRESSOR);
    const uint16_t capacity = GetShipCapacity();
    const uint8_t owner = c->m_owner;
    const bool pirates = !TraderOf(owner);
    // For a trader any reported loss dissolves the convoy, whatever state its leader is in.
    // Pirates replace this value below and stay together as long as a leader can be found.
    bool dissolve = lost != 0;
    if (pirates) {
        c->SelectLeader();
        CConvoy& p = m_convoys[convoy];
        p.m_state = kShipStatePirate;
        p.m_timer = kPirateChasePause;
        dissolve = p.m_leader >= capacity;
    } else if (c->m_flags & CONVOY_TEMPORARY) {
        dissolve = true;
    } else if (c->m_leader < capacity) {
        // With the leader sunk, the convoy goes on only if another member of the same owner is
        // afloat and able to lead.
        if (m_ships[c->m_leader].m_hull <= 0) {
            bool successor = false;
            for (uint16_t m : ShipChain(c->m_firstMember, &CShip::m_nextInList))
                if (m != c->m_leader && m_ships[m].m_owner == owner && m_ships[m].m_hull > 0 &&
                    m_ships[m].CanLeadConvoy())
                    successor = true;
            if (successor)
                c->SelectLeader();
            else
                dissolve = true;
        }
    } else {
        dissolve = lost != 0 || !c->SelectLeader();
    }
    if (!pirates)
        m_convoys[convoy].m_state = kShipStateAtSea;

    const int32_t sunk =
        dissolve ? BreakUpBattleConvoy(convoy, otherOwner) : KeepBattleConvoy(convoy, otherOwner);
    // Zero losses and the -1 of a convoy that vanished entirely both end here, without a change of
    // fame.
    if (sunk <= 0)
        return;
    // The sums are done in 32 bits and clamped before narrowing, so the byte cannot wrap: 2 - 3
    // becomes 0 instead of 255, and 248 + 5 becomes 250.
    if (CTrader* loser = TraderOf(owner))
        loser->m_fightFame = static_cast<uint8_t>(std::max<int32_t>(loser->m_fightFame - sunk, 0));
    if (CTrader* winner = TraderOf(otherOwner)) {
        winner->m_fightFame =
            static_cast<uint8_t>(std::min<int32_t>(winner->m_fightFame + sunk, kFightTallyCap));
        if (pirates)
            winner->RaiseStandingAllTowns();
    }
}

// --- after a battle ---------------------------------------------------------------------------

namespace {

// Whether the convoy's members speak for an accusation: the first member afloat, or whose crew
// matches the first town's first stock in the last digit, decides by its own last digit.
bool MembersAccuse(const CConvoy& c, uint32_t r) {
    // The first member that qualifies settles the answer, and later ones are not asked. With r at
    // 3, ship 23 afloat at the head gives true and ship 24 gives false. A chain where none
    // qualifies gives false.
    const int32_t mark = g_Towns[0].m_goods.m_stock[0] % 10;
    for (uint16_t m : g_Fleet.ShipChain(c.m_firstMember, &CShip::m_nextInList)) {
        const CShip& s = g_Fleet.m_ships[m];
        if (s.m_hull > 0 || s.m_crew % 10 == mark)
            return m % 10 == r;
    }
    return false;
}

void AccuseConvoyOwner(uint16_t convoy, uint8_t victim) {
    const CConvoy& c = g_Fleet.m_convoys[convoy];
    const CShip* leader = g_Fleet.GetLiveShip(c.m_leader);
    // Adding the convoy index sets accusations raised in the same tick against different convoys
    // on different due ticks: convoy 7 at tick 10000 is due at 11287. Without a live leader the
    // ship name is recorded as 0.
    ScheduleAccusationRecord(g_World.GetTick() + kAccusationDelay + convoy, c.m_owner, victim,
                             kChargeConvoyAttack, leader ? leader->m_nameIndex : 0);
}

}  // namespace

void CFleet::ScheduleAccusation(uint16_t convoyA, uint16_t convoyB) {
    const uint32_t r = g_World.GetTick() % 10;
    const CConvoy* a = GetLiveConvoy(convoyA);
    // With one convoy only, bits 1 to 3 of its index must equal those of the tick's last digit.
    // Convoy 20 has the value 4 there, so it is accused on ticks ending in 4 or 5. The victim is
    // recorded as 0.
    if (convoyB == kNoSecondConvoy) {
        if (a && TraderOf(a->m_owner) && ((r ^ convoyA) & 14) == 0)
            AccuseConvoyOwner(convoyA, 0);
        return;
    }
    const CConvoy* b = GetLiveConvoy(convoyB);
    if (!a || !b || !TraderOf(a->m_owner) || !TraderOf(b->m_owner))
        return;
    // Each side is judged separately and only if it carries the aggressor mark, so a fight can
    // leave two accusations, one or none.
    bool accuseA = false;
    if (a->m_flags & CONVOY_AGGRESSOR)
        accuseA = r == convoyA % 10u ? true : MembersAccuse(*b, r);
    bool accuseB = false;
    if (b->m_flags & CONVOY_AGGRESSOR)
        accuseB = r == convoyB % 10u ? MembersAccuse(*a, r) : true;
    const uint8_t ownerA = a->m_owner, ownerB = b->m_owner;
    if (accuseA)
        AccuseConvoyOwner(convoyA, ownerB);
    if (accuseB)
        AccuseConvoyOwner(convoyB, ownerA);
}

// --- the harbour guard ------------------------------------------------------------------------

uint16_t CFleet::LaunchHarbourGuard(uint8_t town) {
    if (town >= kTownCount)
        return kNone16;
    CTown& t = g_Towns[town];
    const uint16_t ship = t.m_harbourGuardShip;
    // A guard ship that sails in a convoy cannot be wrapped into a convoy of its own.
    const CShip* guard = GetLiveShip(ship);
    if (!guard || guard->m_convoy < GetConvoyCapacity())
        return kNone16;
    // The town gives up its guard at once, so a second call cannot launch the same ship again.
    t.m_harbourGuardShip = kNone16;
    if (InPortList(ship))
        RemoveFromPortList(ship);
    else
        RemoveFromSeaList(ship);
    // The ship starts clean, with no route, chase, sightings or cargo, and with its own town as
    // origin and destination. UpdateLoad follows the clearing of the cargo so that it works on the
    // empty hold.
    CShip& s = m_ships[ship];
    s.m_heading = 0;
    s.FreeRoute();
    s.m_stepX = s.m_stepY = 0;
    s.m_speedFigure = 0;
    s.m_routeIndex = 0;
    s.m_originTown = s.m_destTown = town;
    s.m_currentTown = kNone8;
    s.m_chaseTarget = kNone16;
    s.m_changeFlags = SHIP_CHANGED_ALL;
    s.m_plannedArrival = 0;
    s.m_shipsInSight[0] = s.m_shipsInSight[1] = kNone16;
    std::fill(std::begin(s.m_cargo), std::end(s.m_cargo), 0);
    std::fill(std::begin(s.m_avgPrice), std::end(s.m_avgPrice), 0.0f);
    s.m_cargoValue = 0;
    s.m_cargoLoad = 0;
    s.m_state = kShipStateAttackingTown;
    s.m_stateTimer = 0;
    s.m_finalDest = town;
    s.m_attackFlag = 0;
    s.m_formerOwner = kNone8;
    s.UpdateLoad();
    s.m_nextInList = kNone16;
    uint16_t outside = kNone16;
    const uint16_t convoy = AllocateConvoyFor(outside, ship);
    // If the guard belongs to a trader, this mark has ReturnConvoyFromBattle dissolve the convoy,
    // which puts a surviving ship back to sea alone. The index returned may lie out of range when
    // no convoy could be allocated, so callers must check it.
    if (CConvoy* c = GetConvoy(convoy))
        c->m_flags |= CONVOY_TEMPORARY;
    return convoy;
}

// An index outside the pool is not freed, only reset. Since the field ends as kNone16, calling
// this twice for one ship does not free the stop twice.
void CFleet::ReleaseRouteStop(CShip& s) {
    if (s.m_routeStop < g_TradeRoutePool.GetCount())
        g_TradeRoutePool.FreeRoute(s.m_routeStop, false);
    s.m_routeStop = kNone16;
}
