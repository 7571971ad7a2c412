// The automatic trade route commands: starting and stopping a ship's (or convoy's) route, the
// goods of a stop, removing, re-towning and inserting stops, reordering a ring and starting a
// new one. They check their indexes and otherwise change nothing.
#include <algorithm>
#include <iterator>

#include "common/CommandTypes.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "fleet/ShipCommands.h"
#include "fleet/ShipStates.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"

namespace {

using namespace ShipState;

constexpr uint16_t kHarbourTicks = 64;
constexpr int kSlots = TradeRouteStop::kSlots;

bool InPort(uint16_t state) { return state == kIdle || state == kWaiting; }

// The ship keeps m_routeStop, so a stopped route can be started again from the same stop.
void StopRoute(CShip& s) {
    s.m_flags &= static_cast<uint16_t>(~SHIP_AUTO_ROUTE);
    s.m_changeFlags |= SHIP_CHANGED_ROUTE_STOPPED;
}

// Moves the ship's stop along its ring to the first with work; false (the stop kept) when the
// walk comes back to where it began. Goods of other convoy members count as carried.
bool AdvanceToWork(CShip& s, uint16_t index) {
    // StopHasWork is given only the ship's index, so each candidate is written into s.m_routeStop
    // before it is asked. That requires s to be the ship at that index.
    CTradeRoutePool& pool = g_TradeRoutePool;
    const uint16_t start = s.m_routeStop;
    s.MarkConvoyGoods();
    bool found = false;
    uint16_t at = start;
    // The step limit ends the walk even if the links run into a loop that does not pass through
    // start.
    for (uint32_t steps = 0; steps <= pool.GetCount(); ++steps) {
        s.m_routeStop = at;
        if (pool.StopHasWork(index)) {
            found = true;
            break;
        }
        const TradeRouteStop* stop = pool.GetStop(at);
        at = stop ? stop->m_next : kNone16;
        if (at == start || !pool.GetStop(at))
            break;
    }
    if (!found)
        s.m_routeStop = start;
    // Both outcomes leave the loop by way of this line, so the marks set above do not outlast the
    // search.
    s.ClearGoodsMarks();
    return found;
}

// A ship or convoy queued at the shipyard returns to port and is shown there.
void LeaveShipyardForRoute(CShip& s, uint16_t index) {
    // The convoy number and its presence are read before LeaveRepairQueue, so nothing that call
    // changes in the ship can affect the branch below.
    const bool inConvoy = g_Fleet.GetLiveConvoy(s.m_convoy) != nullptr;
    const uint16_t convoy = s.m_convoy;
    LeaveRepairQueue(s, index);
    if (inConvoy) {
        for (uint16_t m : g_Fleet.ShipChain(g_Fleet.m_convoys[convoy].m_firstMember, &CShip::m_nextInList))
            g_Fleet.m_ships[m].m_changeFlags |= SHIP_CHANGED_HULL;
    } else {
        // LeaveRepairQueue leaves a single ship idle; here that state is replaced, so the order of
        // the two matters.
        s.m_state = kRepaired;
        s.m_stateTimer = 0;
    }
    Views().harbourTraffic->OnShipInPort(index);
}

CommandResult StartRoute(uint16_t index) {
    CFleet& fleet = g_Fleet;
    CShip& s = fleet.m_ships[index];
    // An attacking ship is refused. CmdSetAttackMode in turn clears the route flag, so attack mode
    // and automatic trade exclude each other.
    if (s.m_attackFlag)
        return Refuse(CommandRefusal::NotAllowed);
    const bool captain = fleet.GetCaptain(s.m_captain) != nullptr;
    // A missing stop or captain is not a refusal: the route is switched off and the command counts
    // as done.
    if (!g_TradeRoutePool.GetStop(s.m_routeStop) || !captain) {
        StopRoute(s);
        return kDone;
    }
    // A ring without work leaves the route as it was.
    if (!AdvanceToWork(s, index))
        return kDone;
    // The town is read after AdvanceToWork, which may have moved the ship to a later stop.
    const uint8_t town = g_TradeRoutePool.GetStop(s.m_routeStop)->m_town;
    if (s.m_state == kShipStateAtSea) {
        s.m_changeFlags |= SHIP_CHANGED_ROUTE_STOPPED;
        // This is an assignment, so every other bit of m_flags is cleared along with setting the
        // route.
        s.m_flags = SHIP_AUTO_ROUTE;
        if (town < kTownCount)
            s.SetCourse(town, 0, 0, index);
        return kDone;
    }
    // A guarding ship first gives up its post, so the town no longer names it or pays it. It then
    // goes back in if the stop is in this town, or out if it is elsewhere.
    if (s.m_state == kHarbourGuard) {
        const uint8_t here = s.m_currentTown;
        if (here < kTownCount) {
            g_Towns[here].m_harbourGuardPay = 0;
            g_Towns[here].m_harbourGuardShip = kNone16;
        }
        s.m_changeFlags |= SHIP_CHANGED_ROUTE_STOPPED | SHIP_CHANGED_STATE;
        s.m_originTown = here;
        s.m_flags = SHIP_AUTO_ROUTE;
        s.m_destTown = town;
        if (town == here) {
            s.m_state = kEntering;
            // The harbour ticks are mirrored: a timer of 20 becomes 44, and 64 or more becomes 0.
            s.m_stateTimer =
                s.m_stateTimer >= kHarbourTicks ? 0 : static_cast<uint16_t>(kHarbourTicks - s.m_stateTimer);
        } else {
            s.m_state = kLeaving;
        }
        return kDone;
    }
    // Ships at sea and harbour guards have returned above, so this test applies to the remaining
    // states.
    if (!s.IsSeaworthy())
        return Refuse(CommandRefusal::NotAllowed);
    s.m_changeFlags |= SHIP_CHANGED_ROUTE_STOPPED;
    s.m_flags = SHIP_AUTO_ROUTE;
    if (InPort(s.m_state)) {
        if (CConvoy* c = fleet.GetLiveConvoy(s.m_convoy)) {
            // The convoy's timer and those of its members are reset together, so that they stay in
            // step.
            c->m_timer = 0;
            for (uint16_t m : fleet.ShipChain(c->m_firstMember, &CShip::m_nextInList))
                fleet.m_ships[m].m_stateTimer = 0;
        } else {
            s.m_stateTimer = 0;
        }
    } else if (s.m_state == kQueuedForRepair) {
        LeaveShipyardForRoute(s, index);
    }
    return kDone;
}

// Takes the ship named in the command, not the leader: any member of a convoy ends the route for
// the convoy.
CommandResult EndRoute(uint16_t index) {
    CFleet& fleet = g_Fleet;
    CShip& s = fleet.m_ships[index];
    CConvoy* c = fleet.GetLiveConvoy(s.m_convoy);
    if (!c) {
        StopRoute(s);
        if (InPort(s.m_state))
            s.m_destTown = s.m_currentTown;
        return kDone;
    }
    // Setting the destination to the present town keeps a convoy in port from holding on to the
    // next stop as its goal.
    if (InPort(c->m_state))
        c->m_destTown = static_cast<uint8_t>(c->m_currentTown);
    for (uint16_t m : fleet.ShipChain(c->m_firstMember, &CShip::m_nextInList)) {
        CShip& member = fleet.m_ships[m];
        // Members of another owner keep their route flag, though their destination is still reset
        // below if they are in port.
        if (member.m_owner == c->m_owner)
            StopRoute(member);
        if (InPort(member.m_state))
            member.m_destTown = member.m_currentTown;
    }
    return kDone;
}

// Makes the action order a permutation again: a good's last place keeps it; an unused slot or
// an earlier duplicate takes the lowest good missing so far.
void RepairOrder(uint8_t order[kSlots]) {
    // noted holds the last place of each good, or kNone8 if it has none. With four slots, {2, 2,
    // 200, 0} finds goods 1 and 3 missing: place 0 is an earlier duplicate and takes 1, place 2 is
    // unused and takes 3, giving {1, 2, 3, 0}.
    uint8_t noted[kSlots];
    std::fill(std::begin(noted), std::end(noted), kNone8);
    for (int place = 0; place < kSlots; ++place)
        if (order[place] < kSlots)
            noted[order[place]] = static_cast<uint8_t>(place);
    for (int place = 0; place < kSlots; ++place) {
        const uint8_t good = order[place];
        if (good < kSlots && noted[good] == place)
            continue;
        const uint8_t* missing = std::find(std::begin(noted), std::end(noted), kNone8);
        if (missing == std::end(noted))
            continue;
        const auto lowest = static_cast<uint8_t>(missing - std::begin(noted));
        order[place] = lowest;
        // Noting the new place at once keeps the next gap from taking the same good.
        noted[lowest] = static_cast<uint8_t>(place);
    }
}

// A stop the commands may edit: inside the pool and not in its free list.
TradeRouteStop* EditableStop(uint32_t stop) {
    // The full 32-bit number is compared with the pool size first, so a large value cannot be cut
    // down to a valid index.
    if (stop >= g_TradeRoutePool.GetCount() || g_TradeRoutePool.IsFree(static_cast<uint16_t>(stop)))
        return nullptr;
    return g_TradeRoutePool.GetStop(stop);
}

}  // namespace

// Gives the convoy's leader for a ship in a convoy, otherwise the ship itself. kNone16 means the
// ship or the leader is not live, and callers must test for it before indexing.
uint16_t RouteActingShip(uint32_t ship) {
    CShip* s = g_Fleet.GetLiveShip(ship);
    if (!s)
        return kNone16;
    if (const CConvoy* c = g_Fleet.GetLiveConvoy(s->m_convoy))
        return g_Fleet.GetLiveShip(c->m_leader) ? c->m_leader : kNone16;
    return static_cast<uint16_t>(ship);
}

CommandResult CmdStartTradeRoute(GameCommand& cmd) {
    CShip* named = g_Fleet.GetLiveShip(cmd.p1);
    const uint16_t index = RouteActingShip(cmd.p1);
    if (!named || index == kNone16)
        return Refuse(CommandRefusal::NoSuchRecord);
    // Stopping passes the named ship on, since EndRoute finds the convoy itself; starting uses the
    // acting ship.
    if (cmd.p2 == 0)
        return EndRoute(static_cast<uint16_t>(cmd.p1));
    // A single ship needs its own captain; a convoy trades with its leader's.
    if (!g_Fleet.GetLiveConvoy(named->m_convoy) && !g_Fleet.GetCaptain(named->m_captain))
        return Refuse(CommandRefusal::NotAllowed);
    return StartRoute(index);
}

CommandResult CmdSetRouteStopGood(GameCommand& cmd) {
    TradeRouteStop* stop = EditableStop(cmd.p1);
    // p2 packs two numbers: 0x00020005 is good 5 at place 2. A place past the last slot changes
    // the amount and price limit and leaves the order alone.
    const uint32_t good = cmd.p2 & 0xFFFF;
    const uint32_t place = cmd.p2 >> 16;
    if (!stop || good >= static_cast<uint32_t>(kSlots))
        return Refuse(CommandRefusal::BadParameter);
    stop->m_amount[good] = static_cast<int32_t>(cmd.p3);
    stop->m_priceLimit[good] = static_cast<int32_t>(cmd.p4);
    if (place >= static_cast<uint32_t>(kSlots))
        return kDone;
    uint8_t* order = stop->m_goods;
    uint8_t* from = std::find(order, order + kSlots, static_cast<uint8_t>(good));
    // If the good is not in the order at all, the order is reset to 0, 1, 2 and so on, and the
    // requested place is not applied.
    if (from == order + kSlots) {
        for (int i = 0; i < kSlots; ++i)
            order[i] = static_cast<uint8_t>(i);
        return kDone;
    }
    uint8_t* to = order + place;
    // Moving one good shifts those between by one place. In {0, 1, 2, 3}, good 0 to place 2 gives
    // {1, 2, 0, 3}, and good 3 to place 1 gives {0, 3, 1, 2}.
    if (from < to)
        std::rotate(from, from + 1, to + 1);
    else
        std::rotate(to, from, from + 1);
    RepairOrder(order);
    return kDone;
}

CommandResult CmdEditRouteStop(GameCommand& cmd) {
    CTradeRoutePool& pool = g_TradeRoutePool;
    TradeRouteStop* stop = EditableStop(cmd.p1);
    if (!stop)
        return Refuse(CommandRefusal::NoSuchRecord);
    const auto index = static_cast<uint16_t>(cmd.p1);
    // With p2 zero the stop itself is edited: a town number out of range removes it, a valid one
    // gives it a new town. Any other p2 inserts a stop after it.
    if (cmd.p2 == 0) {
        if (cmd.p3 >= kTownCount) {
            // The successor is read and the references are replaced while the stop still exists;
            // RemoveStop has to come last. A stop that links to itself is the whole ring, so its
            // ships are left with none.
            const uint16_t next = stop->m_next;
            if (next != index) {
                g_Fleet.ReplaceRouteStop(index, next);
                // The balance mark passes to the next stop, so the ring does not lose it with the
                // removed one.
                if (stop->m_flags & TradeRouteStop::kBalance)
                    pool.GetStop(next)->m_flags |= TradeRouteStop::kBalance;
            } else {
                g_Fleet.ReplaceRouteStop(index, kNone16);
            }
            pool.RemoveStop(index);
            return kDone;
        }
        if (cmd.p3 == stop->m_town)
            return kDone;
        stop->m_town = static_cast<uint8_t>(cmd.p3);
        // Of the flags only the balance mark survives a change of town; the contents go back to
        // their defaults.
        stop->m_flags &= TradeRouteStop::kBalance;
        stop->SetDefaultContents();
        // The ship in p4 is optional. If it is not live or stands at another stop, the stop is
        // still changed and no voyage is touched.
        if (CShip* s = g_Fleet.GetLiveShip(cmd.p4); s && s->m_routeStop == index) {
            s->m_flags &= static_cast<uint16_t>(~SHIP_AUTO_ROUTE);
            s->m_changeFlags |= SHIP_CHANGED_STATE;
            if (s->m_state >= kShipStateLaidUp)
                s->CancelVoyage(static_cast<uint16_t>(cmd.p4));
        }
        return kDone;
    }
    if (cmd.p3 >= kTownCount)
        return Refuse(CommandRefusal::BadParameter);
    const uint16_t added = pool.AllocateStop();
    if (added == kNone16)
        return Refuse(CommandRefusal::NoRoom);
    // The pool may have grown: the stop is looked up again.
    TradeRouteStop& after = *pool.GetStop(index);
    TradeRouteStop& fresh = *pool.GetStop(added);
    // The new stop takes over the old link before that link is overwritten; in the other order the
    // rest of the ring would be lost.
    fresh.m_next = after.m_next;
    after.m_next = added;
    fresh.m_town = static_cast<uint8_t>(cmd.p3);
    fresh.m_flags = 0;
    return kDone;
}

CommandResult CmdMoveRouteStop(GameCommand& cmd) {
    const uint16_t index = RouteActingShip(cmd.p1);
    if (index == kNone16)
        return Refuse(CommandRefusal::NoSuchRecord);
    CShip& s = g_Fleet.m_ships[index];
    // Only a stop of the ship's own ring is moved or marked: the order names no other owner's.
    if (!g_TradeRoutePool.GetStop(s.m_routeStop) ||
        !g_TradeRoutePool.RingHolds(s.m_routeStop, static_cast<uint16_t>(cmd.p2)))
        return Refuse(CommandRefusal::NotAllowed);
    g_TradeRoutePool.MoveStop(s.m_routeStop, static_cast<uint16_t>(cmd.p2), static_cast<uint16_t>(cmd.p3),
                              cmd.p4 == 1);
    // The ship's stop is tested again after the move, and a ship left without a valid one has its
    // route switched off.
    if (!g_TradeRoutePool.GetStop(s.m_routeStop))
        StopRoute(s);
    Views().shipSideMenu->InvalidateTable();
    return kDone;
}

CommandResult CmdAddRouteStop(GameCommand& cmd) {
    CShip* named = g_Fleet.GetLiveShip(cmd.p1);
    const uint16_t index = RouteActingShip(cmd.p1);
    if (!named || index == kNone16)
        return Refuse(CommandRefusal::NoSuchRecord);
    CShip& s = g_Fleet.m_ships[index];
    // A ship in a convoy led by another owner's ship may not start a ring there.
    if (s.m_owner != named->m_owner)
        return Refuse(CommandRefusal::NotAllowed);
    // Only a ship that has no stop yet gets a new ring; further stops are inserted by
    // CmdEditRouteStop.
    if (g_TradeRoutePool.GetStop(s.m_routeStop) || cmd.p2 >= kTownCount)
        return Refuse(CommandRefusal::BadParameter);
    const uint16_t added = g_TradeRoutePool.AllocateStop();
    if (added == kNone16)
        return Refuse(CommandRefusal::NoRoom);
    TradeRouteStop& stop = *g_TradeRoutePool.GetStop(added);
    stop.m_town = static_cast<uint8_t>(cmd.p2);
    stop.m_flags = TradeRouteStop::kBalance;
    // The stop goes to the acting ship, in a convoy the leader. The route flag stays as it was, so
    // CmdStartTradeRoute is still needed to set it going.
    g_Fleet.m_ships[index].m_routeStop = added;
    return kDone;
}
