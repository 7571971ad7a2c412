// Sailing by command: setting sail from each state, turning back in the harbour mouth, harbour
// guards, the owner's waypoint list, attack mode and pursuit.
#include <string>

#include "RoutedShipFixture.h"

namespace {

using SailCommandTest = ShipCommandTest;
// The orders whose voyages depend on the routes, on open water and on the chart.
using SailingTest = RoutedShipTest;
// A TEST_P body below runs once on Open and once on Chart water, so what it expects has to hold on
// both or ask Charted(). The TEST_F bodies take no parameter and run once.
INSTANTIATE_TEST_SUITE_P(Waters, SailingTest, ::testing::Values(Waters::Open, Waters::Chart),
                         RoutedShipTest::Name);

// A voyage can be ordered by town number or by chart point. With 255 as the town, the point in x
// and y names the goal, and a harbour's point stands for its town.
GameCommand SailTo(uint16_t ship, uint32_t town, int32_t x = 0, int32_t y = 0) {
    return GameCommand(CMD_SHIP_SAIL_TO, ship, town, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}
// The number n is the place in the list, counted from 0, and -1 closes the list and sends the ship
// off. The coordinates pass through uint16_t first, so that a negative one would arrive as 16
// bits, -1 as 65535, and not be sign-extended to 32.
GameCommand Waypoint(uint16_t ship, int32_t n, RoutePoint p) {
    return GameCommand(CMD_SET_SHIP_WAYPOINTS, ship, static_cast<uint32_t>(n), static_cast<uint16_t>(p.x),
                       static_cast<uint16_t>(p.y));
}

// The harbour passage is 64 ticks long, and m_stateTimer counts the ticks already done in either
// direction. Turning back therefore swaps the ticks done for the ticks left: 20 ticks out becomes
// 64 - 20 = 44 ticks of the way in.
TEST_F(SailCommandTest, ALeavingShipSentBackTurnsAroundWithItsTicksMirrored) {
    const RoutePoint home = HarbourOf(kTown);
    struct Case {
        const char* name;
        GameCommand order;
    };
    // The table is built before any ship exists, so its orders carry ship 0, and the real index is
    // put into p1 once the ship is made. Both forms of the order must give the same result.
    for (const Case& c :
         {Case{"by town", SailTo(0, kTown)}, Case{"by harbour point", SailTo(0, 255, home.x, home.y)}}) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh world by hand, besides the SetUp and TearDown that the test
        // framework runs around the whole body. A new case needs the same pair, or ships of the
        // case before it stay in the port lists.
        SetUp();
        const uint16_t ship = Docked(kPlayer, kTown);
        Run(SailTo(ship, kNear));
        ASSERT_EQ(Ship(ship).m_state, 2);
        Ship(ship).m_stateTimer = 20;
        GameCommand back = c.order;
        back.p1 = ship;
        Run(back);
        EXPECT_EQ(Ship(ship).m_state, 3);
        EXPECT_EQ(Ship(ship).m_stateTimer, 44);
        EXPECT_EQ(Ship(ship).m_destTown, kTown);
        EXPECT_EQ(Ship(ship).m_route, nullptr);
        // The passage counts as begun 44 ticks ago and lasts 64, so the ship is due at kNow + 20,
        // exactly the 20 ticks it had spent on the way out.
        EXPECT_EQ(Ship(ship).m_plannedArrival, static_cast<int32_t>(kNow - 44 + 64));
        TearDown();
    }
}

// An order to the leader moves the whole convoy. The convoy has its own state, timer and
// destination beside those of its ships, and the turn must change both sets alike without breaking
// up the membership.
TEST_F(SailCommandTest, ALeaderTurningBackBringsItsConvoyBackIn) {
    const uint16_t leader = Escort(kPlayer, kTown);
    const uint16_t member = Docked(kPlayer, kTown);
    const uint16_t convoy = FormConvoy(leader, member);
    Run(SailTo(leader, kNear));
    CConvoy& c = Convoy(convoy);
    ASSERT_EQ(c.m_state, 2);
    ASSERT_EQ(c.m_destTown, kNear);
    // Ten ticks out of the harbour.
    c.m_timer = 10;
    // Convoy and ships must stand at the same tick of the passage before the turn. With 10 ticks
    // done on each, the mirrored value is 64 - 10 = 54 for all three.
    for (uint16_t m : {leader, member}) {
        Ship(m).m_state = 2;
        Ship(m).m_stateTimer = 10;
    }
    Run(SailTo(leader, kTown));
    EXPECT_EQ(c.m_state, 3);
    EXPECT_EQ(c.m_timer, 54);
    EXPECT_EQ(c.m_destTown, kTown);
    for (uint16_t m : {leader, member}) {
        EXPECT_EQ(Ship(m).m_state, 3) << m;
        EXPECT_EQ(Ship(m).m_stateTimer, 54) << m;
        EXPECT_EQ(Ship(m).m_destTown, kTown) << m;
        EXPECT_EQ(Ship(m).m_convoy, convoy) << m;
    }
}

// A guard (state 8) already lies at its town, so the order home is no voyage: it gives up the post
// and comes in through state 3, with no route and its old destination untouched.
TEST_F(SailCommandTest, AHarbourGuardSentToItsOwnTownOnlyEndsItsDuty) {
    const uint16_t guard = Docked(kPlayer, kTown);
    Run(GameCommand(CMD_HIRE_HARBOUR_GUARD, kTown, guard, 500, 0));
    ASSERT_EQ(Ship(guard).m_state, 8);
    ASSERT_EQ(g_Towns[kTown].m_harbourGuardShip, guard);
    // Remembered before the order, because the check is that the destination is left as it was,
    // whatever hiring had put there.
    const uint8_t dest = Ship(guard).m_destTown;

    Run(SailTo(guard, kTown));
    EXPECT_EQ(Ship(guard).m_state, 3);
    EXPECT_EQ(g_Towns[kTown].m_harbourGuardShip, kNone16);
    EXPECT_EQ(Ship(guard).m_destTown, dest);
    EXPECT_EQ(Ship(guard).m_route, nullptr);

    // Sent elsewhere, a guard leaves its post and sails.
    const uint16_t other = Docked(kPlayer, kTown);
    Run(GameCommand(CMD_HIRE_HARBOUR_GUARD, kTown, other, 500, 0));
    Run(SailTo(other, kNear));
    EXPECT_EQ(g_Towns[kTown].m_harbourGuardShip, kNone16);
    EXPECT_EQ(Ship(other).m_state, 2);
    EXPECT_EQ(Ship(other).m_destTown, kNear);
}

// One order to sail to the near town from every state a ship can be in.
TEST_P(SailingTest, SailOrdersByState) {
    struct Case {
        uint16_t state;
        uint16_t timer;
        uint16_t wantState;
        bool sails;  // course set for the near town
    };
    // States 0 to 3 and 6 end up leaving harbour in state 2, and 13 and 14 keep their state while
    // the course changes. In the remaining states the ship keeps both its state and its old
    // destination.
    const Case cases[] = {
        {0, 0, 2, true},    {1, 300, 2, true},  {2, 30, 2, true},   {3, 20, 2, true},   {6, 0, 2, true},
        {13, 0, 13, true},  {14, 0, 14, true},  {4, 5, 4, false},   {5, 0, 5, false},   {7, 0, 7, false},
        {10, 0, 10, false}, {12, 0, 12, false}, {16, 0, 16, false}, {17, 0, 17, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state));
        SetUp();
        const uint16_t ship = Docked(kPlayer, kTown);
        CShip& s = Ship(ship);
        // The flag, the chase target and another destination are set beforehand so that the checks
        // can tell a field the order changed from one it left alone. With kNear as the old
        // destination, a refused order would look the same as an obeyed one.
        s.m_flags = SHIP_AUTO_ROUTE;
        s.m_chaseTarget = 7;
        s.m_state = c.state;
        s.m_stateTimer = c.timer;
        s.m_destTown = kOtherTown;
        if (c.state == 6) {
            // Queued at the shipyard: out of the port list, in the town's repair list.
            g_Fleet.RemoveFromPortList(ship);
            s.m_nextInList = kNone16;
            g_Towns[kTown].m_shipyard.repairList = ship;
        }
        // These states are at sea, so the ship must not remain in the port list or keep a current
        // town, as Docked left it.
        if (c.state >= 13) {
            g_Fleet.RemoveFromPortList(ship);
            s.m_currentTown = kNone8;
        }
        Run(SailTo(ship, kNear));
        EXPECT_EQ(s.m_state, c.wantState);
        // Checked for every state: even an order that sets no course ends the automatic route and
        // the pursuit.
        EXPECT_EQ(s.m_flags & SHIP_AUTO_ROUTE, 0);
        EXPECT_EQ(s.m_chaseTarget, kNone16);
        EXPECT_EQ(s.m_destTown, c.sails ? kNear : kOtherTown);
        EXPECT_EQ(s.m_route != nullptr, c.sails);
        if (c.sails) {
            EXPECT_EQ(s.m_finalDest, kNear);
            EXPECT_EQ(s.m_route->m_points.back(), HarbourOf(kNear));
            EXPECT_EQ(FirstLandOn(s.m_route), "");
        }
        // The mirror works in this direction too: 20 ticks of the way in become 64 - 20 = 44 ticks
        // of the way out.
        if (c.state == 3) {
            EXPECT_EQ(s.m_stateTimer, 44);  // turned around in the harbour mouth
        }
        if (c.state == 6) {
            EXPECT_TRUE(InPortList(ship));
            EXPECT_EQ(g_Towns[kTown].m_shipyard.repairList, kNone16);
        }
        TearDown();
    }
}

// A queued convoy is linked through m_next into the town's repair list instead of the fleet's
// convoy list. The setup unlinks it by moving the list head on, which is right only while the new
// convoy stands first. The sail order has to undo both links and then start the convoy and its
// ships together.
TEST_P(SailingTest, AConvoyQueuedAtTheShipyardComesBackIntoPortAndSails) {
    const uint16_t leader = Escort(kPlayer, kTown);
    const uint16_t member = Docked(kPlayer, kTown);
    const uint16_t convoy = FormConvoy(leader, member);
    // Queued for repair: out of the convoy list, in the town's convoy repair list.
    g_Fleet.m_convoyListHead = Convoy(convoy).m_next;
    Convoy(convoy).m_next = kNone16;
    g_Towns[kTown].m_shipyard.convoyRepairList = convoy;
    Convoy(convoy).m_state = 6;
    for (uint16_t m : {leader, member})
        Ship(m).m_state = 6;

    Run(SailTo(leader, kNear));
    EXPECT_EQ(g_Towns[kTown].m_shipyard.convoyRepairList, kNone16);
    EXPECT_EQ(g_Fleet.m_convoyListHead, convoy);
    for (uint16_t m : {leader, member}) {
        EXPECT_EQ(Ship(m).m_state, 2) << m;
        EXPECT_EQ(Ship(m).m_convoy, convoy) << m;
    }
    EXPECT_EQ(Convoy(convoy).m_state, 2);
    EXPECT_EQ(Convoy(convoy).m_destTown, kNear);
    // The wait is on the convoy's arrival, but both ships are watched, so a member that strays
    // over land fails the test even if the leader keeps to the water.
    EXPECT_TRUE(SailUntil([&] { return Convoy(convoy).m_currentTown == kNear; }, {leader, member}));
    EXPECT_EQ(Ship(member).m_currentTown, kNear);
}

TEST_P(SailingTest, AShipAtSeaChangesCourseAndSailsThere) {
    const uint16_t ship = Docked(kPlayer, kTown);
    Run(SailTo(ship, kOtherTown));
    // The limit of 80 ticks leaves some room over the 64 of the harbour passage, so a ship stuck
    // in the harbour mouth fails here and not after the default 20000 ticks.
    ASSERT_TRUE(SailUntil([&] { return Ship(ship).m_state == 13; }, {ship}, 80));
    Run(SailTo(ship, kNear));
    EXPECT_EQ(Ship(ship).m_state, 13);
    EXPECT_EQ(Ship(ship).m_destTown, kNear);
    EXPECT_EQ(Ship(ship).m_route->m_points.back(), HarbourOf(kNear));
    EXPECT_EQ(FirstLandOn(Ship(ship).m_route), "");
    EXPECT_TRUE(SailUntil([&] { return Ship(ship).m_state == 0; }, {ship}));
    EXPECT_EQ(Ship(ship).m_currentTown, kNear);
}

TEST_F(SailCommandTest, AnUnseaworthyShipInPortStaysThere) {
    const uint16_t ship = Docked(kPlayer, kTown);
    Ship(ship).m_crew = 0;
    Run(SailTo(ship, kNear));
    EXPECT_EQ(Ship(ship).m_state, 0);
    EXPECT_EQ(Ship(ship).m_route, nullptr);
}

// Only the leader's orders carry the convoy along. A member ordered to sail goes alone, while the
// convoy lives on with its leader as first member.
TEST_F(SailCommandTest, AMemberSentAwayLeavesItsConvoy) {
    const uint16_t leader = Escort(kPlayer, kTown);
    const uint16_t member = Docked(kPlayer, kTown);
    const uint16_t convoy = FormConvoy(leader, member);
    Run(SailTo(member, kNear));
    EXPECT_EQ(Ship(member).m_convoy, kNone16);
    EXPECT_EQ(Ship(member).m_state, 2);
    EXPECT_EQ(Ship(member).m_destTown, kNear);
    EXPECT_EQ(Convoy(convoy).m_firstMember, leader);
    EXPECT_EQ(Ship(leader).m_convoy, convoy);
}

// --- the waypoint list ---

TEST_F(SailCommandTest, AWaypointOutOfOrderDiscardsTheList) {
    const uint16_t ship = Docked(kPlayer, kTown);
    Run(Waypoint(ship, 0, {900, 1300}));
    Run(Waypoint(ship, 1, {950, 1250}));
    ASSERT_EQ(WaypointCount(Trader(kPlayer).m_waypoints.get()), 2);
    // The list holds places 0 and 1, so only 0, 1 or 2 would fit. A gap throws away the whole
    // list, not just the point that came out of turn.
    Run(Waypoint(ship, 3, {980, 1200}));  // 2 is missing
    EXPECT_EQ(Trader(kPlayer).m_waypoints, nullptr);
    // With no list left, the closing order must be refused and leave the world's digest as it was.
    const uint64_t before = Digest();
    GameCommand send = Waypoint(ship, -1, {0, 0});
    EXPECT_FALSE(ExecuteCommand(send).IsDone());
    EXPECT_EQ(Digest(), before);
}

// A waypoint on a harbour point counts as arrival in that town, so whatever follows it is dropped.
// Of the three stored points the list keeps two when the ship is sent, and the route never comes
// near sea2.
TEST_P(SailingTest, AWaypointAtATownEndsTheVoyageThere) {
    const uint16_t ship = Docked(kPlayer, kTown);
    const RoutePoint sea1{960, 1380}, sea2{1000, 1400};
    Run(Waypoint(ship, 0, sea1));
    Run(Waypoint(ship, 1, HarbourOf(kNear)));
    Run(Waypoint(ship, 2, sea2));
    Run(Waypoint(ship, 1, HarbourOf(kNear)));  // overwriting keeps the length
    ASSERT_EQ(WaypointCount(Trader(kPlayer).m_waypoints.get()), 3);
    Run(Waypoint(ship, -1, {0, 0}));
    EXPECT_EQ(WaypointCount(Trader(kPlayer).m_waypoints.get()), 2);
    const CShip& s = Ship(ship);
    EXPECT_EQ(s.m_state, 2);
    EXPECT_EQ(s.m_destTown, kNear);
    ASSERT_NE(s.m_route, nullptr);
    EXPECT_EQ(s.m_route->m_points.front(), HarbourOf(kTown));
    EXPECT_TRUE(PassesNear(s.m_route, sea1));
    EXPECT_FALSE(PassesNear(s.m_route, sea2));
    EXPECT_EQ(s.m_route->m_points.back(), HarbourOf(kNear));
    EXPECT_EQ(FirstLandOn(s.m_route), "");
    EXPECT_EQ(s.m_plannedArrival, static_cast<int32_t>(kNow + s.GetRouteTravelTime(s.m_route)));

    EXPECT_TRUE(SailUntil([&] { return Ship(ship).m_state == 0; }, {ship}));
    EXPECT_EQ(Ship(ship).m_currentTown, kNear);
}

// Open sea points, the second pair on either side of an island of the chart fixture.
TEST_P(SailingTest, WaypointsOfOpenSeaEndAtTheLastPoint) {
    struct Case {
        const char* name;
        RoutePoint a, b;
        bool island;  // the straight leg from a to b crosses land on the chart
    };
    // The same two points make a clear leg in the first case and one blocked by an island in the
    // second, but the block exists only on the chart.
    for (const Case& c : {Case{"near the harbour", {960, 1380}, {990, 1420}, false},
                          Case{"across an island", {1000, 1580}, {1040, 1770}, true}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        // This checks the test data before the ship is used: the straight leg must hit land just
        // for the island case on the chart. If the chart fixture changed and the leg became clear,
        // the detour below would prove nothing.
        RoutePointList straight;
        straight.m_points = {c.a, c.b};
        EXPECT_EQ(FirstLandOn(&straight).empty(), !(c.island && Charted()));
        const uint16_t ship = Docked(kPlayer, kTown);
        Run(Waypoint(ship, 0, c.a));
        Run(Waypoint(ship, 1, c.b));
        Run(Waypoint(ship, -1, {0, 0}));
        const CShip& s = Ship(ship);
        ASSERT_NE(s.m_route, nullptr);
        EXPECT_TRUE(PassesNear(s.m_route, c.a));
        EXPECT_EQ(s.m_route->m_points.back(), c.b);
        EXPECT_EQ(FirstLandOn(s.m_route), "");
        // The voyage ends at sea, so no town is its destination.
        EXPECT_EQ(s.m_destTown, kNone8);
        // A speed figure of 0 alone could also be seen before the ship has left harbour, so state
        // 2 is ruled out as well.
        EXPECT_TRUE(SailUntil([&] { return s.m_state != 2 && s.m_speedFigure == 0; }, {ship}));
        // Positions are 16.16 fixed point, and the shift leaves whole chart pixels. The ship must
        // stop on the last point exactly, not merely near it.
        EXPECT_EQ(s.m_x >> 16, c.b.x);
        EXPECT_EQ(s.m_y >> 16, c.b.y);
        TearDown();
    }
}

TEST_F(SailCommandTest, TheWaypointListStopsAtItsCap) {
    const uint16_t ship = Docked(kPlayer, kTown);
    // Four units of the cap are set aside and each point takes two, so a cap of 24, say, would
    // hold (24 - 4) / 2 = 10 points.
    const int32_t most = (kWaypointListCap - 4) / 2;
    for (int32_t n = 0; n < most; ++n)
        Run(Waypoint(ship, n, {static_cast<int16_t>(500 + n), 1000}));
    const uint16_t* list = Trader(kPlayer).m_waypoints.get();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(WaypointCount(list), most);
    EXPECT_EQ(list[0], kWaypointListCap);
    // This place is next in order, so only the cap can refuse it. Overflow, like a gap, discards
    // the whole list.
    Run(Waypoint(ship, most, {500, 1000}));
    EXPECT_EQ(Trader(kPlayer).m_waypoints, nullptr);
    // A list begun anew works again.
    Run(Waypoint(ship, 0, {500, 1000}));
    EXPECT_EQ(WaypointCount(Trader(kPlayer).m_waypoints.get()), 1);
}

// --- attack and pursuit ---

TEST_F(SailCommandTest, AttackModeOfAShipAtSeaAndOfItsConvoy) {
    const uint16_t ship = Docked(kPlayer, kTown);
    Run(GameCommand(CMD_SET_ATTACK_MODE, ship, 1, 0, 0));
    EXPECT_EQ(Ship(ship).m_attackFlag, 0);  // in port
    // State 13 puts the ship at sea, where the mode takes effect. Setting it also clears the
    // automatic route, as the flags show afterwards.
    Ship(ship).m_state = 13;
    Ship(ship).m_flags = SHIP_AUTO_ROUTE;
    Run(GameCommand(CMD_SET_ATTACK_MODE, ship, 1, 0, 0));
    EXPECT_EQ(Ship(ship).m_attackFlag, 1);
    EXPECT_EQ(Ship(ship).m_flags, 0);
    Run(GameCommand(CMD_SET_ATTACK_MODE, ship, 0, 0, 0));
    EXPECT_EQ(Ship(ship).m_attackFlag, 0);

    const uint16_t leader = Escort(kPlayer, kTown);
    const uint16_t member = Docked(kPlayer, kTown);
    const uint16_t convoy = FormConvoy(leader, member);
    Run(GameCommand(CMD_SET_ATTACK_MODE, member, 1, 0, 0));
    EXPECT_EQ(Ship(member).m_attackFlag, 0);  // the convoy lies in port
    // Only the convoy's state is changed, while the ships keep the states they had in port. For a
    // member it is thus the convoy's state that decides, and the mode spreads to every ship of the
    // convoy, leader included.
    Convoy(convoy).m_state = 13;
    Run(GameCommand(CMD_SET_ATTACK_MODE, member, 1, 0, 0));
    EXPECT_EQ(Ship(leader).m_attackFlag, 1);
    EXPECT_EQ(Ship(member).m_attackFlag, 1);
}

// A target is fair if it is a pirate (state 16), if it is attacking, or if the chaser is in attack
// mode itself. It must also be near enough and not in port, as the last case shows with an
// attacking chaser at distance 0.
TEST_F(SailCommandTest, PursuitNeedsAFairTargetWithinRange) {
    struct Case {
        const char* name;
        uint8_t chaserAttacks;
        uint16_t targetState;
        uint8_t targetAttacks;
        int32_t dx;
        bool chases;
    };
    const Case cases[] = {
        {"pirate in range", 0, 16, 0, 100, true},
        {"pirate just out of range", 0, 16, 0, 111, false},
        {"peaceful ship", 0, 13, 0, 10, false},
        {"attacking ship", 0, 13, 1, 10, true},
        {"peaceful ship, chaser attacking", 1, 13, 0, 10, true},
        {"ship in port", 1, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const uint16_t chaser = Docked(kPlayer, kTown, 13);
        const uint16_t target = Docked(kRival, kTown, c.targetState);
        Ship(chaser).m_attackFlag = c.chaserAttacks;
        Ship(target).m_attackFlag = c.targetAttacks;
        // The distance is in chart pixels and scaled to 16.16 fixed point: 100 pixels become
        // 6553600. Both ships are made in the same town, so only x sets them apart.
        Ship(target).m_x = Ship(chaser).m_x + c.dx * 65536;
        Run(GameCommand(CMD_CHASE_SHIP, chaser, target, 0, 0));
        EXPECT_EQ(Ship(chaser).m_chaseTarget, c.chases ? target : kNone16);
        TearDown();
    }
}

// --- the harbour guard ---

TEST_F(SailCommandTest, ANewHarbourGuardReleasesTheOldOne) {
    const uint16_t first = Docked(kPlayer, kTown);
    const uint16_t second = Docked(kPlayer, kTown);
    Run(GameCommand(CMD_HIRE_HARBOUR_GUARD, kTown, first, 400, 0));
    Run(GameCommand(CMD_HIRE_HARBOUR_GUARD, kTown, second, 600, 0));
    EXPECT_EQ(Ship(first).m_state, 3);
    // The old guard enters the 64-tick passage halfway, at 32, while the new one starts its duty
    // at 0.
    EXPECT_EQ(Ship(first).m_stateTimer, 32);
    EXPECT_EQ(Ship(second).m_state, 8);
    EXPECT_EQ(Ship(second).m_stateTimer, 0);
    EXPECT_EQ(g_Towns[kTown].m_harbourGuardShip, second);
    EXPECT_EQ(g_Towns[kTown].m_harbourGuardPay, 600);

    // A ship of a convoy or of another town cannot guard.
    const uint16_t away = Docked(kPlayer, kOtherTown);
    // The refused ship stays idle, yet the order still empties the post: the second guard is not
    // kept on.
    Run(GameCommand(CMD_HIRE_HARBOUR_GUARD, kTown, away, 600, 0));
    EXPECT_EQ(Ship(away).m_state, 0);
    EXPECT_EQ(g_Towns[kTown].m_harbourGuardShip, kNone16);
}

TEST_F(SailCommandTest, RemovingAShipNeedsItsOwner) {
    const uint16_t ship = Docked(kPlayer, kTown);
    // The order names an owner in its second value, and it does nothing unless that is the ship's
    // owner.
    Run(GameCommand(CMD_REMOVE_SHIP, ship, kRival, 0, 0));
    EXPECT_TRUE(Ship(ship).IsLive());
    Run(GameCommand(CMD_REMOVE_SHIP, ship, kPlayer, 0, 0));
    EXPECT_FALSE(Ship(ship).IsLive());
    EXPECT_FALSE(InPortList(ship));
}

}  // namespace
