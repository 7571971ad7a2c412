// Sailing commands: a ship (or the convoy it leads) sets sail or changes course, follows the
// owner's waypoints, takes up attack or pursuit, is removed, or guards a town's harbour.
#include <algorithm>
#include <cstring>

#include "common/CommandParams.h"
#include "common/CommandTypes.h"
#include "common/IndexChain.h"
#include "common/Views.h"
#include "fleet/ChartExtent.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "fleet/SeaRouter.h"
#include "fleet/ShipCommands.h"
#include "fleet/ShipStates.h"
#include "fleet/TownChartPoints.h"
#include "world/Town.h"

namespace {

constexpr uint16_t kHarbourTicks = 64;  // leaving or entering the harbour
// A relieved guard enters with this timer, half of the harbour's 64 ticks.
constexpr uint16_t kGuardReleaseTicks = 32;

using namespace ShipState;

// The town indexes the table directly, so callers check it against kTownCount first.
RoutePoint Harbour(int town) { return {g_TownChartPoints[town].harbourX, g_TownChartPoints[town].harbourY}; }

// The rest of a harbour manoeuvre of t ticks, mirrored: t ticks out are t ticks back.
uint16_t Mirrored(uint16_t t) { return t >= kHarbourTicks ? 0 : static_cast<uint16_t>(kHarbourTicks - t); }

// A ship leaving its harbour turns back in with the ticks it has made mirrored.
void TurnBackIn(CShip& s, uint16_t timer, uint32_t now) {
    s.m_state = kEntering;
    s.m_stateTimer = timer;
    s.m_destTown = s.m_currentTown;
    // A ship 20 ticks out gets a timer of 44 and arrives at now - 44 + 64, which is 20 ticks from
    // now.
    s.m_plannedArrival = static_cast<int32_t>(now - timer + kHarbourTicks);
    s.m_changeFlags |= SHIP_CHANGED_STATE;
    s.FreeRoute();
}

// The destination of a sail order is the town it is leaving: that town, or its harbour point.
bool IsTownBeingLeft(const CShip& s, const GameCommand& cmd) {
    if (s.m_currentTown >= kTownCount)
        return false;
    // A town number is compared directly; any higher value means that p3 and p4 hold a chart
    // point, which must match the harbour exactly.
    if (cmd.p2 < kTownCount)
        return cmd.p2 == s.m_currentTown;
    const RoutePoint h = Harbour(s.m_currentTown);
    return Signed(cmd.p3) == h.x && Signed(cmd.p4) == h.y;
}

}  // namespace

// A ship or convoy queued at the town's shipyard comes back into port.
void LeaveRepairQueue(CShip& s, uint16_t ship) {
    const uint8_t town = s.m_currentTown;
    if (CConvoy* c = g_Fleet.GetLiveConvoy(s.m_convoy)) {
        const uint16_t convoy = s.m_convoy;
        if (town < kTownCount) {
            // FindChainLink gives the link that holds the number, so the head and an inner entry
            // are unlinked in the same way. A null link means it was not in the list, and nothing
            // is cut.
            uint16_t* link = FindChainLink(
                g_Towns[town].m_shipyard.convoyRepairList, g_Fleet.GetConvoyCapacity(),
                [](uint16_t i) -> uint16_t& { return g_Fleet.m_convoys[i].m_next; },
                [convoy](uint16_t i) { return i == convoy; });
            if (link)
                *link = c->m_next;
        }
        g_Fleet.RestoreConvoyToPort(convoy);
        return;
    }
    if (town < kTownCount) {
        uint16_t* link = FindChainLink(
            g_Towns[town].m_shipyard.repairList, g_Fleet.GetShipCapacity(),
            [](uint16_t i) -> uint16_t& { return g_Fleet.m_ships[i].m_nextInList; },
            [ship](uint16_t i) { return i == ship; });
        if (link)
            *link = s.m_nextInList;
    }
    s.m_stateTimer = 0;
    // The same m_nextInList field serves the repair list and the port list. It may be overwritten
    // only after the repair list has been joined up past the ship above.
    s.m_nextInList = g_Fleet.m_portListHead;
    g_Fleet.m_portListHead = ship;
    s.m_state = kIdle;
    s.m_changeFlags |= SHIP_CHANGED_STATE;
}

// Both edges count as on the chart, so x may equal kChartWidth.
bool IsChartPoint(int32_t x, int32_t y) { return x >= 0 && x <= kChartWidth && y >= 0 && y <= kChartHeight; }

CommandResult CmdShipSailTo(GameCommand& cmd) {
    const uint16_t ship = static_cast<uint16_t>(cmd.p1);
    // The whole 32-bit p1 is checked against the capacity, so the 16-bit number used from here on
    // names the same ship.
    CShip* sp = cmd.p1 < g_Fleet.GetShipCapacity() ? g_Fleet.GetLiveShip(cmd.p1) : nullptr;
    if (!sp)
        return Refuse(CommandRefusal::NoSuchRecord);
    // A point from a command is outside input: off the chart it never reaches the router.
    if (cmd.p2 >= kTownCount && !IsChartPoint(Signed(cmd.p3), Signed(cmd.p4)))
        return Refuse(CommandRefusal::BadParameter);
    CShip& s = *sp;
    const uint32_t now = g_World.GetTick();
    // The chase ends here, before the later returns, so even an order that moves nothing gives it
    // up.
    s.m_chaseTarget = kNone16;

    // A single ship comes out of the queue idle, so the rest of the order treats it like one in
    // port.
    if (s.m_state == kQueuedForRepair)
        LeaveRepairQueue(s, ship);

    if (s.m_state == kHarbourGuard) {
        const uint8_t town = s.m_currentTown;
        // The town may name another ship as its guard; its entry is cleared only if it is this
        // ship's.
        const bool guards = town < kTownCount && g_Towns[town].m_harbourGuardShip == ship;
        if (cmd.p2 < kTownCount && cmd.p2 == town) {
            // Sent to the town it guards: the duty ends and the ship comes back in.
            s.m_state = kEntering;
            s.m_changeFlags |= SHIP_CHANGED_STATE;
            if (guards)
                g_Towns[town].m_harbourGuardShip = kNone16;
            return kDone;
        }
        if (guards)
            g_Towns[town].m_harbourGuardShip = kNone16;
        // Bound elsewhere, the former guard goes on as a ship leaving harbour and passes through
        // the remaining checks.
        s.m_state = kLeaving;
        s.m_changeFlags |= SHIP_CHANGED_STATE;
    }

    // A direct order overrides the automatic route. The flag is cleared before the state test, so
    // the route stops even if the ship cannot sail now.
    s.m_flags &= static_cast<uint16_t>(~SHIP_AUTO_ROUTE);
    s.m_changeFlags |= SHIP_CHANGED_ROUTE_STOPPED;

    const uint16_t state = s.m_state;
    // This relies on the numeric order of the states: those up to kEntering may go on, and above
    // them only the two at-sea states. Any other state ends the order as done.
    if (state > kEntering && state != kShipStateAtSea && state != kAtSeaToo)
        return kDone;

    // The convoy number is kept because the ship may leave the convoy below, and it is needed
    // afterwards to update that convoy.
    const uint16_t convoy = s.m_convoy;
    CConvoy* c = g_Fleet.GetLiveConvoy(convoy);
    bool leader = false;
    if (c) {
        // The leader's order moves the whole convoy. Any other member leaves it and sails alone; c
        // is then null and leader false, so the convoy branches below are passed over.
        if (c->m_leader == ship) {
            leader = true;
            c->m_timer = 0;
        } else {
            g_Fleet.LeaveConvoy(ship);
            g_Fleet.m_convoys[convoy].UpdateFromMembers();
            c = nullptr;
            // Without a valid captain a ship that has left its convoy cannot stay in attack mode.
            if (s.m_captain >= g_Fleet.GetCaptainCapacity()) {
                s.m_changeFlags |= SHIP_CHANGED_ORDERS;
                s.m_attackFlag = 0;
            }
        }
    }

    // Seaworthiness is asked only up to kEntering, so a damaged ship already at sea can still
    // change course.
    if (s.m_state <= kEntering && !s.IsSeaworthy())
        return kDone;

    if (s.m_state == kLeaving && IsTownBeingLeft(s, cmd)) {
        const uint16_t timer = Mirrored(s.m_stateTimer);
        if (!leader) {
            TurnBackIn(s, timer, now);
            return kDone;
        }
        // The convoy and its members all get the leader's mirrored timer, so they come back in
        // together.
        c->m_state = kEntering;
        c->m_timer = timer;
        c->m_destTown = s.m_currentTown;
        for (uint16_t m : g_Fleet.ShipChain(c->m_firstMember, &CShip::m_nextInList))
            TurnBackIn(g_Fleet.m_ships[m], timer, now);
        return kDone;
    }

    if (s.m_state == kEntering) {
        // The clamp keeps a large p2 from wrapping on to a town: 259 would otherwise become 3. An
        // order to a chart point gives kNone8 or the out-of-range number itself.
        const uint8_t destination = static_cast<uint8_t>(std::min<uint32_t>(cmd.p2, kNone8));
        if (destination == s.m_destTown)
            return kDone;
        // Turned around in the harbour mouth: back out with the ticks made so far mirrored.
        s.m_changeFlags |= SHIP_CHANGED_STATE | SHIP_CHANGED_TOWN;
        s.m_state = kLeaving;
        // A ship 10 ticks into the entry has 54 ticks of leaving behind it, as if it had gone out
        // from the quay that long ago.
        s.m_stateTimer = Mirrored(s.m_stateTimer);
        s.m_originTown = s.m_currentTown;
        if (leader) {
            // The convoy copies the ship's timer after it was mirrored; taking it earlier would
            // put the two out of step.
            c->m_state = kLeaving;
            c->m_timer = s.m_stateTimer;
            c->m_currentTown = s.m_currentTown;
            c->m_changeFlags |= CONVOY_CHANGED_STATE | CONVOY_CHANGED_ARRIVED;
        }
    } else if (s.m_state == kIdle || s.m_state == kWaiting) {
        // A ship already in the town it is sent to stays as it is.
        if (cmd.p2 < kTownCount && cmd.p2 == s.m_currentTown)
            return kDone;
        s.m_changeFlags |= SHIP_CHANGED_STATE;
        s.m_originTown = s.m_currentTown;
        s.m_stateTimer = 0;
        s.m_state = kLeaving;
    }

    // The course is set once the state and origin are settled. Afterwards the ship is looked up by
    // number again instead of through s.
    s.SetCourse(cmd.p2, Signed(cmd.p3), Signed(cmd.p4), ship);
    // Only an order to a town sets the final destination; a chart point leaves the earlier one
    // standing.
    if (cmd.p2 < kTownCount)
        g_Fleet.m_ships[ship].m_finalDest = static_cast<uint8_t>(cmd.p2);
    g_Fleet.m_ships[ship].m_speedFigure = 1;
    if (leader) {
        CConvoy& cv = g_Fleet.m_convoys[convoy];
        cv.m_destTown = Byte(cmd.p2, 0);
        cv.m_farX = cv.m_farY = -1;
        cv.m_expeditionWord = 0xFFFFFFFF;
        // The convoy is brought up to date last, after its leader has the new course.
        cv.UpdateFromMembers();
    }
    return kDone;
}

CommandResult CmdRemoveShip(GameCommand& cmd) {
    const CShip* s = g_Fleet.GetLiveShip(cmd.p1);
    if (!s)
        return Refuse(CommandRefusal::NoSuchRecord);
    // The command must name the ship's present owner in p2, or the ship stays.
    if (s->m_owner != cmd.p2)
        return Refuse(CommandRefusal::NotAllowed);
    g_Fleet.RemoveShip(static_cast<uint16_t>(cmd.p1));
    return kDone;
}

// --- the waypoint list ---------------------------------------------------------------------

int32_t WaypointCount(const uint16_t* list) { return list && list[1] > 4 ? (list[1] - 4) / 2 : 0; }

namespace {

// The list holds its capacity in word 0, the words in use in word 1, a start point in words 2 and
// 3, and the waypoints after that. So k = -1 reads the start, and a length of 10 means three
// waypoints in words 4 to 9.
RoutePoint WaypointAt(const uint16_t* list, int32_t k) {
    return {static_cast<int16_t>(list[4 + 2 * k]), static_cast<int16_t>(list[5 + 2 * k])};
}

// Appends a point; at the cap the list is freed (false), so a broken sequence cannot sail.
bool AppendWaypoint(std::unique_ptr<uint16_t[]>& list, uint16_t x, uint16_t y) {
    uint16_t capacity = list[0];
    // The list must exist here. Capacity counts words: with 8 of 8 in use a further point would
    // need 10, so the list grows to 16.
    if (list[1] + 2u > capacity) {
        if (capacity * 2u > kWaypointListCap) {
            list.reset();
            return false;
        }
        std::unique_ptr<uint16_t[]> grown(new uint16_t[capacity * 2u]());
        std::memcpy(grown.get(), list.get(), capacity * sizeof(uint16_t));
        list = std::move(grown);
        capacity = static_cast<uint16_t>(capacity * 2u);
        // The copy brought the old capacity along in word 0, so it is corrected here.
        list[0] = capacity;
    }
    list[list[1]] = x;
    list[list[1] + 1u] = y;
    list[1] = static_cast<uint16_t>(list[1] + 2u);
    return true;
}

// Sends the ship along the owner's list; false when it cannot go.
bool SendAlongWaypoints(uint16_t ship, std::unique_ptr<uint16_t[]>& list) {
    CShip* s = g_Fleet.GetLiveShip(ship);
    // These checks come before the list is cut short below, so a ship that fails them leaves the
    // owner's waypoints whole.
    if (!s || s->m_state > kAtSeaToo || s->m_state == kShipStateUnderConstruction || s->m_hull <= 0)
        return false;
    if (s->m_currentTown < kTownCount && !s->IsSeaworthy())
        return false;
    // A missing list counts as zero waypoints, so the return below also protects the direct uses
    // of list that follow.
    const int32_t count = WaypointCount(list.get());
    if (count < 1)
        return false;
    // The first waypoint at another town ends the voyage there.
    GameCommand sail(CMD_SHIP_SAIL_TO, ship, kNone8, 0, 0);
    for (int32_t k = 0; k < count; ++k) {
        // Waypoints after the first one at another town are cut off. If the second point is such a
        // town, k is 1 and the length becomes 8, which leaves two points.
        const int town = CSeaRouter::GetTownIndexAtPoint(WaypointAt(list.get(), k));
        if (town >= 0 && town != s->m_currentTown) {
            sail.p2 = static_cast<uint32_t>(town);
            list[1] = static_cast<uint16_t>(4 + 2 * (k + 1));
            break;
        }
    }
    if (sail.p2 >= kTownCount) {
        if ((s->m_state == kLeaving || s->m_state == kEntering) && s->m_currentTown < kTownCount) {
            const RoutePoint h = Harbour(s->m_currentTown);
            sail.p3 = static_cast<uint32_t>(h.x);
            sail.p4 = static_cast<uint32_t>(h.y);
        } else {
            // Positions keep their whole pixels in the upper 16 bits, so the shift gives chart
            // coordinates.
            sail.p3 = static_cast<uint32_t>(s->m_x >> 16);
            sail.p4 = static_cast<uint32_t>(s->m_y >> 16);
        }
    }
    if (!CmdShipSailTo(sail).IsDone())
        return false;
    CShip& sent = g_Fleet.m_ships[ship];
    // The sail command set a course of its own. It is freed before BuildRoute overwrites the
    // pointer, otherwise an owned list would leak.
    sent.FreeRoute();
    // The start point is set to where the ship is now; the request below begins with it.
    list[2] = static_cast<uint16_t>(sent.m_x >> 16);
    list[3] = static_cast<uint16_t>(sent.m_y >> 16);
    RoutePointList request;
    // Counting from -1 puts the start in front, so three waypoints make a request of four points.
    // With at least one waypoint there are two or more.
    for (int32_t k = -1; k < WaypointCount(list.get()); ++k)
        request.m_points.push_back(WaypointAt(list.get(), k));
    // The returned ownership must be stored with the route, as it decides later whether the list
    // may be deleted.
    sent.m_routeOwned = g_SeaRouter.BuildRoute(request, sent.m_route);
    // The arrival planned by the sail command belonged to the freed course, so it is worked out
    // again from the new one.
    sent.m_plannedArrival = static_cast<int32_t>(g_World.GetTick() + sent.GetRouteTravelTime(sent.m_route));
    return true;
}

}  // namespace

CommandResult CmdSetShipWaypoints(GameCommand& cmd) {
    CShip* s = g_Fleet.GetLiveShip(cmd.p1);
    if (!s)
        return Refuse(CommandRefusal::NoSuchRecord);
    CTrader* owner = TraderOf(s->m_owner);
    if (!owner)
        return Refuse(CommandRefusal::NotAllowed);
    // The list belongs to the trader, not to the ship, so waypoints for two ships of one owner
    // share it and a new sequence replaces the last.
    std::unique_ptr<uint16_t[]>& list = owner->m_waypoints;
    const int32_t n = Signed(cmd.p2);
    // p2 steers the sequence: 0 starts a list with its first point, a higher n gives point n
    // counted from zero, and -1 sends the ship along what has been gathered.
    if (n == -1) {
        if (SendAlongWaypoints(static_cast<uint16_t>(cmd.p1), list))
            return kDone;
        if (Views().navMap->Exists())
            Views().navMap->InvalidateShipRoute(static_cast<uint16_t>(cmd.p1));
        return Refuse(CommandRefusal::NotAllowed);
    }
    // The coordinates are cut to 16 bits before the check, so the values tested are the same ones
    // that are stored.
    const uint16_t x = Lo16(cmd.p3), y = Lo16(cmd.p4);
    if (n < 0 || !IsChartPoint(static_cast<int16_t>(x), static_cast<int16_t>(y)))
        return Refuse(CommandRefusal::BadParameter);
    if (n == 0) {
        // An existing buffer is kept at its grown size; only its length goes back to 4, which
        // means no waypoints.
        if (!list) {
            list.reset(new uint16_t[kWaypointListStart]());
            list[0] = kWaypointListStart;
        }
        list[1] = 4;
        AppendWaypoint(list, x, y);
        return kDone;
    }
    const int32_t count = WaypointCount(list.get());
    if (count < n) {
        // A point out of order: the sequence is broken.
        list.reset();
        return kDone;
    }
    // A point that is already there is replaced, and the points after it stay. With three points
    // held, n = 1 rewrites words 6 and 7.
    if (count > n) {
        list[4 + 2 * n] = x;
        list[5 + 2 * n] = y;
        return kDone;
    }
    // Here count equals n, so the point is the next in order.
    AppendWaypoint(list, x, y);
    return kDone;
}

// --- attack, pursuit and the harbour guard -------------------------------------------------

CommandResult CmdSetAttackMode(GameCommand& cmd) {
    CShip* s = g_Fleet.GetLiveShip(cmd.p1);
    if (!s)
        return Refuse(CommandRefusal::NoSuchRecord);
    const bool on = cmd.p2 != 0;
    if (CConvoy* c = g_Fleet.GetLiveConvoy(s->m_convoy)) {
        // The conditions bind only when attack is switched on; a convoy may switch it off in any
        // state.
        const bool mayAttack =
            c->m_owner == s->m_owner && c->m_state == kShipStateAtSea && (c->m_flags & CONVOY_PRIVATE);
        if (on && !mayAttack)
            return Refuse(CommandRefusal::NotAllowed);
        c->m_changeFlags |= SHIP_CHANGED_ORDERS;
        // All members get the same setting, whoever owns them.
        for (uint16_t m : g_Fleet.ShipChain(c->m_firstMember, &CShip::m_nextInList)) {
            g_Fleet.m_ships[m].m_changeFlags |= SHIP_CHANGED_ORDERS;
            g_Fleet.m_ships[m].m_attackFlag = on ? 1 : 0;
        }
        return kDone;
    }
    // A ship without a convoy must be at sea for switching off as well as on.
    if (s->m_state != kShipStateAtSea)
        return Refuse(CommandRefusal::NotAllowed);
    if (on) {
        s->m_changeFlags |= SHIP_CHANGED_ORDERS | SHIP_CHANGED_ROUTE_STOPPED;
        s->m_attackFlag = 1;
        // All flags are cleared, the automatic route among them, which is why the change mark for
        // a stopped route is set too.
        s->m_flags = 0;
    } else {
        s->m_changeFlags |= SHIP_CHANGED_ORDERS;
        s->m_attackFlag = 0;
    }
    return kDone;
}

CommandResult CmdChaseShip(GameCommand& cmd) {
    CShip* chaser = g_Fleet.GetLiveShip(cmd.p1);
    const CShip* target = g_Fleet.GetLiveShip(cmd.p2);
    if (!chaser || !target)
        return Refuse(CommandRefusal::NoSuchRecord);
    if (chaser == target || (chaser->m_state != kShipStateAtSea && chaser->m_state != kAtSeaToo))
        return Refuse(CommandRefusal::NotAllowed);
    const uint16_t t = target->m_state;
    // A chaser in attack mode may follow pirates and ships in either at-sea state. Without it only
    // a pirate, or a ship at sea that is itself in attack mode, is fair game.
    const bool fair = chaser->m_attackFlag
                          ? (t == kShipStateAtSea || t == kAtSeaToo || t == kShipStatePirate)
                          : (t == kShipStatePirate || (t == kShipStateAtSea && target->m_attackFlag));
    if (!fair)
        return Refuse(CommandRefusal::NotAllowed);
    // The distance is compared squared, so no root is needed, and 64 bits keep the sum from
    // overflowing. Offsets of 30 and 40 pixels give 2500 to set against m_pursuitRange2.
    const int64_t dx = (chaser->m_x >> 16) - (target->m_x >> 16);
    const int64_t dy = (chaser->m_y >> 16) - (target->m_y >> 16);
    if (dx * dx + dy * dy > g_Fleet.m_pursuitRange2)
        return Refuse(CommandRefusal::WrongPlace);
    // Only the target is noted here; course and state are left as they are.
    chaser->m_chaseTarget = static_cast<uint16_t>(cmd.p2);
    return kDone;
}

CommandResult CmdHireHarbourGuard(GameCommand& cmd) {
    // The town hall reckons the weekly pay in 16 bits; the town pays it every week.
    const int32_t pay = Signed(cmd.p3);
    if (cmd.p1 >= kTownCount || pay < 0 || pay > 0xFFFF)
        return Refuse(CommandRefusal::BadParameter);
    CTown& town = g_Towns[cmd.p1];
    // The old ship is sent in only if it is still on guard; one that has since taken up something
    // else is left alone.
    if (CShip* old = g_Fleet.GetLiveShip(town.m_harbourGuardShip); old && old->m_state == kHarbourGuard) {
        old->m_state = kEntering;
        old->m_stateTimer = kGuardReleaseTicks;
        old->m_changeFlags |= SHIP_CHANGED_STATE;
    }
    // The post is emptied before the new ship is looked at. If p2 names no fit ship, the command
    // therefore just ends the old guard and still counts as done.
    town.m_harbourGuardShip = kNone16;
    CShip* s = g_Fleet.GetLiveShip(cmd.p2);
    // A new guard must be idle or waiting in this very town and sail in no convoy; a convoy number
    // below the capacity rules it out.
    if (!s || s->m_currentTown != cmd.p1 || (s->m_state != kIdle && s->m_state != kWaiting) ||
        s->m_convoy < g_Fleet.GetConvoyCapacity())
        return kDone;
    s->m_state = kHarbourGuard;
    s->m_stateTimer = 0;
    s->m_changeFlags |= SHIP_CHANGED_STATE;
    town.m_harbourGuardPay = pay;
    town.m_harbourGuardShip = static_cast<uint16_t>(cmd.p2);
    return kDone;
}
