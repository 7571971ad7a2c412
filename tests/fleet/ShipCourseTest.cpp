// Ship speed, step vectors and headings, travel times, the per-tick step with its arrivals and
// repairs, the sailing conditions, putting ships to sea and one voyage on the chart fixture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstring>

#include "FleetFixture.h"
#include "NavFixture.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/MessageSink.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "files/IniCache.h"
#include "fleet/RoutePointList.h"
#include "fleet/TownChartPoints.h"
#include "world/Trader.h"

namespace {

// Coordinates are whole chart pixels; wrap them in Fixed before comparing with a ship's m_x or
// m_y. The town index is not checked, so pass only towns that have a chart point.
RoutePoint Harbour(int town) { return {g_TownChartPoints[town].harbourX, g_TownChartPoints[town].harbourY}; }
// Builds the 16.16 fixed-point form that positions and steps use: the high 16 bits are the pixel,
// the low 16 its fraction. Fixed(500, 0x7FFF) is pixel 500 just short of its middle, and shifting
// right by 16 gives 500 back.
int32_t Fixed(int32_t pixel, int32_t fraction = 0) { return pixel * 65536 + fraction; }

// Takes the session's place and records what the simulation sends out, so a test can compare it. A
// test lowers freeSlots to see a ship hold back when the command queue is nearly full.
struct Session : ISessionEvents {
    uint32_t freeSlots = 52;
    std::vector<GameCommand> posted;
    std::vector<std::vector<uint32_t>> notices;
    uint32_t FreeCommandSlots() override { return freeSlots; }
    void PostFromSimulation(const GameCommand& cmd) override { posted.push_back(cmd); }
    void InterruptForEvent(uint32_t trader, uint32_t mode, uint32_t x, uint32_t y, uint32_t kind,
                           uint32_t row) override {
        // The six arguments are kept in the order of the call, which is the order a test must list
        // its expected numbers in.
        notices.push_back({trader, mode, x, y, kind, row});
    }
};

// Keeps each call in order and without merging repeats, so comparing the whole vector also proves
// that a ship was reported exactly once.
struct Chart : INavMapView {
    std::vector<uint16_t> invalidated;
    void InvalidateShipRoute(uint16_t ship) override { invalidated.push_back(ship); }
};

// A fleet with a linked session (host, local player 0) and chart, and no navigation data:
// courses are straight lines.
class ShipCourse : public SmallFleet {
protected:
    // The base fixture comes first, then the links to this object's own session state, session and
    // chart. Role 0 makes this side the host, which computer ships need before they post commands,
    // and player 0 is the one whose ships reach the chart and the notices.
    void SetUp() override {
        SmallFleet::SetUp();
        m_oldReceiver = SetMessageReceiver([](const std::string&) {});
        m_state.m_role = 0;
        m_state.m_currentPlayer = 0;
        LinkSession(&m_state, &m_session);
        Views().navMap = &m_chart;
    }
    // Undoes SetUp in reverse. The views and the session link point at members of this fixture
    // object, which dies after the test, so they must be cleared before anything else can use
    // them.
    void TearDown() override {
        ResetViews();
        LinkSession(nullptr, nullptr);
        SetMessageReceiver(m_oldReceiver);
        SmallFleet::TearDown();
    }
    // A snaikka at sea with a route the ship owns.
    uint16_t Sailing(uint8_t owner, std::vector<RoutePoint> points, int32_t x, int32_t y) {
        // CreateShip writes the new ship's index here; the caller gets this index, not the
        // reference, because MoveStep, SetCourse and the chart all identify the ship by it.
        uint16_t i = kNone16;
        CShip& s = *g_Fleet.CreateShip(i, 0, NEW_SHIP_PIRATE);
        s.m_owner = owner;
        s.m_state = kShipStateAtSea;
        s.m_currentTown = kNone8;
        s.m_destTown = kNone8;
        s.m_maxHull = s.m_hull = 1000;
        s.m_x = x;
        s.m_y = y;
        // The list is allocated because m_routeOwned = 1 makes the ship responsible for freeing
        // it. A list on the stack may only be attached with the flag at 0.
        s.m_route = new RoutePointList{std::move(points)};
        s.m_routeOwned = 1;
        return i;
    }
    SessionState m_state;
    Session m_session;
    Chart m_chart;
    MessageReceiver m_oldReceiver;
};

// Checks how load and hull slow a class's base speed. A full snaikka has load factor 614 of 4096:
// 158 x (4096 - 614) / 4096 = 134.3, so 134. A hull factor of 249 of 256 gives 158 x 249 / 256 =
// 153.7, expected as 154, and 204 is the floor: 125.9, expected as 126.
TEST(ShipSpeed, ClassLoadHullAndGuards) {
    struct Case {
        const char* name;
        uint8_t cls;
        int32_t load, capacity, hull, maxHull;
        uint32_t speed;
    };
    // The guards are at the end: no capacity counts as no load, a load factor is held at 4096
    // where the speed would be 0 but comes out as 1, and no maximum hull counts as the worst hull,
    // 126, instead of dividing by 0.
    const Case cases[] = {
        {"empty snaikka", SHIP_SNAIKKA, 0, 10000, 1000, 1000, 158},
        {"full snaikka", SHIP_SNAIKKA, 10000, 10000, 1000, 1000, 134},
        {"empty crayer", SHIP_CRAYER, 0, 10000, 1000, 1000, 173},
        {"empty cog", SHIP_COG, 0, 10000, 1000, 1000, 130},
        {"empty holk", SHIP_HOLK, 0, 10000, 1000, 1000, 144},
        {"hull factor exactly 256", SHIP_SNAIKKA, 0, 10000, 700, 1000, 158},
        {"hull factor 249", SHIP_SNAIKKA, 0, 10000, 650, 1000, 154},
        {"hull factor exactly 204", SHIP_SNAIKKA, 0, 10000, 300, 1000, 126},
        {"hull factor below 204", SHIP_SNAIKKA, 0, 10000, 0, 1000, 126},
        {"no capacity: load factor 0", SHIP_SNAIKKA, 2000, 0, 1000, 1000, 158},
        {"load far past capacity: stops at 4096, speed 1", SHIP_SNAIKKA, 1000000, 100, 1000, 1000, 1},
        {"load factor exactly 4096", SHIP_SNAIKKA, 4096 * 100, 614 * 100, 1000, 1000, 1},
        {"no maximum hull", SHIP_SNAIKKA, 0, 10000, 0, 0, 126},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CShip s;
        s.m_class = c.cls;
        // GetSpeed works from the stored load figure, not from m_cargo, so the test can set any
        // load without filling the hold.
        s.m_cargoLoad = c.load;
        s.m_capacity = c.capacity;
        s.m_hull = c.hull;
        s.m_maxHull = c.maxHull;
        EXPECT_EQ(s.GetSpeed(), c.speed);
    }
}

// SetStep splits the way to a point into 1 + trunc(128 x distance / speed) equal legs and picks
// one of 16 headings. It changes the steps and the heading but leaves the position alone, which is
// why one ship serves all the calls here.
TEST(ShipStep, OwnPixelLegCountAndHeadings) {
    CShip s;
    // A fraction of 0x7FFF is where SetCourse puts a ship before it sails, and the leg arithmetic
    // below counts on that start.
    s.m_x = Fixed(500, 0x7FFF);
    s.m_y = Fixed(400, 0x7FFF);
    // The target is the pixel the ship is already on. There is no direction to work out, so the
    // steps are 0 and the heading is 5, the same as for a course along negative y.
    s.SetStep(158, 500, 400);
    EXPECT_EQ(s.m_stepX, 0);
    EXPECT_EQ(s.m_stepY, 0);
    EXPECT_EQ(s.m_heading, 5);

    // 100 px at speed 158: 82 legs; the 82nd step lands on the point, the 81st not yet.
    s.SetStep(158, 600, 400);
    // 128 x 100 / 158 is 81 and a fraction, plus 1 makes 82 legs. The step is 6586368 / 82 =
    // 80321; 82 of them and the starting fraction make 6619089, which is 100.999 pixels, so the
    // ship ends on pixel 600.
    EXPECT_EQ(s.m_stepX, (100 * 65536 + 0x8000) / 82);
    EXPECT_EQ(s.m_heading, 9);
    EXPECT_EQ((s.m_x + 81 * s.m_stepX) >> 16, 599);
    EXPECT_EQ((s.m_x + 82 * s.m_stepX) >> 16, 600);
    // A speed of 0 counts as 1: 1 + 12800 legs.
    s.SetStep(0, 600, 400);
    // Treating 0 as 1 avoids a division by 0 and still leaves a step of 514, so the ship creeps on
    // instead of standing still.
    EXPECT_EQ(s.m_stepX, (100 * 65536 + 0x8000) / 12801);

    // One leg (a huge speed): the steps are dx * 65536 + 0x8000 or - 0x7FFF, which puts the
    // ratios just either side of 38604 / 65536 and 12868 / 65536.
    struct Case {
        int32_t dx, dy;
        int heading;
    };
    // Headings 1, 5, 9 and 13 are the axes, 3, 7, 11 and 15 the diagonals, and even numbers lie
    // between. For (100, 58) the ratio is 58.5 / 100.5 = 0.582, under 38604 / 65536 = 0.589, so
    // 10; for (100, 59) it is 0.592, so the diagonal 11. Past 15 the circle goes on at 0, as
    // (-100, 20) shows.
    const Case cases[] = {
        {-10, 0, 1},    {0, -10, 5},    {10, 0, 9},    {0, 10, 13},    // axes
        {-10, -10, 3},  {10, -10, 7},   {10, 10, 11},  {-10, 10, 15},  // diagonals
        {100, 58, 10},  {100, 59, 11},  {100, 19, 9},  {100, 20, 10},  // a > b
        {58, 100, 12},  {59, 100, 11},  {19, 100, 13}, {20, 100, 12},  // a <= b
        {-100, -58, 2}, {-100, -59, 3}, {100, -58, 8}, {-58, 100, 14}, {-100, 19, 1}, {-100, 20, 0},  // wrap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        // The largest speed makes 128 x distance / speed less than 1, so there is a single leg and
        // the steps keep the full precision of dx and dy.
        s.SetStep(0xFFFFFFFFu, 500 + c.dx, 400 + c.dy);
        EXPECT_EQ(s.m_heading, c.heading);
    }
}

// The time of a route is the sum over its legs of 16 x the longer side + 7 x the shorter, times 8,
// divided by the ship's speed. A missing route takes no time.
TEST(ShipTravel, RouteTimeAndDays) {
    CShip s;
    s.m_capacity = 10000;
    s.m_maxHull = s.m_hull = 1000;
    EXPECT_EQ(s.GetRouteTravelTime(nullptr), 0u);
    // 16 x 100 + 16 x 50 = 2400; x 8 / 158.
    const RoutePointList route{{{0, 0}, {100, 0}, {100, 50}}};
    // 2400 x 8 / 158 = 121.5, cut to 121. The 158 is the speed of an empty snaikka with a sound
    // hull.
    EXPECT_EQ(s.GetRouteTravelTime(&route), 121u);
    // A stopped ship (speed 1) does not divide by 0.
    s.m_capacity = 1;
    // With a capacity of 1 this load pushes the load factor to its limit and the speed to 1, so
    // the time is 2400 x 8 / 1 = 19200.
    s.m_cargoLoad = 100000;
    EXPECT_EQ(s.GetRouteTravelTime(&route), 19200u);

    struct Case {
        uint8_t cls, from, to;
        uint32_t days;
    };
    // The same town, and a town number of 20 or 255 on either side, give the least answer of 1
    // day. The other rows show that the slower classes need longer for the same way: 0 to 9 takes
    // a snaikka 6 days and a cog 8.
    const Case cases[] = {
        {SHIP_SNAIKKA, 4, 4, 1},  {SHIP_SNAIKKA, 0, 1, 2},   {SHIP_SNAIKKA, 0, 9, 6},
        {SHIP_CRAYER, 0, 9, 6},   {SHIP_COG, 0, 9, 8},       {SHIP_HOLK, 0, 9, 7},
        {SHIP_HOLK, 9, 16, 11},   {SHIP_SNAIKKA, 255, 3, 1}, {SHIP_SNAIKKA, 20, 3, 1},
        {SHIP_SNAIKKA, 3, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.cls} << ": " << int{c.from} << " -> " << int{c.to});
        // The ship is still overloaded from the check above, with a speed of 1, yet the days
        // differ by class. GetTravelDays therefore goes by the class and not by the present load.
        s.m_class = c.cls;
        s.m_currentTown = c.from;
        EXPECT_EQ(s.GetTravelDays(c.to), c.days);
    }
}

// MoveStep also wears the hull, at a pace that depends on the owner number, and returns false once
// the hull is gone. The ships have no route, so nothing but the wear is at work.
TEST_F(ShipCourse, HullWearByOwner) {
    ASSERT_NE(g_World.AddTrader(0, 0, 0, 0), kNone16);
    struct Case {
        uint8_t owner;
        uint32_t tick;
        int32_t lost;
    };
    // For owner 5 the hull loses a point when the low seven bits of the tick are 40, 80 or 120:
    // tick 168 counts because 168 - 128 = 40, while tick 0 does not. Owners 25 and 255 lose one on
    // the listed multiples of 4, and for 255 that includes tick 0.
    const Case cases[] = {
        {5, 40, 1}, {5, 80, 1}, {5, 120, 1}, {5, 128 + 40, 1}, {5, 0, 0},    {5, 4, 0},    {5, 41, 0},
        {25, 4, 1}, {25, 8, 1}, {25, 5, 0},  {255, 0, 1},      {255, 40, 1}, {255, 42, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "owner " << int{c.owner} << " tick " << c.tick);
        // A new ship for each case, since the last call of a case may sink the one in use.
        uint16_t i = kNone16;
        CShip& s = *g_Fleet.CreateShip(i, 0, NEW_SHIP_PIRATE);
        s.m_owner = c.owner;
        s.m_hull = 10;
        g_World.m_tick = c.tick;
        EXPECT_TRUE(s.MoveStep(i));
        EXPECT_EQ(s.m_hull, 10 - c.lost);
        // The tick has not moved on, so the same wear falls due again. With a single point left it
        // sinks the ship in the cases that lose one, and the others sail on.
        s.m_hull = 1;
        EXPECT_EQ(s.MoveStep(i), c.lost == 0);
    }
}

// A computer trader's ship at sea without a route does not set its own course: on its turn
// MoveStep posts a sail command to the session. The cases go through each condition that has to
// hold for that.
TEST_F(ShipCourse, AComputerShipWithoutRouteAsksForACourse) {
    // The first argument is the home town, 7, which a case below expects as the fallback target.
    // The second tells a computer trader, 1, from a human, 0.
    const uint16_t computer = g_World.AddTrader(7, 1, 0, 0);
    const uint16_t human = g_World.AddTrader(3, 0, 0, 0);
    uint16_t i = kNone16;
    CShip& s = *g_Fleet.CreateShip(i, 0, NEW_SHIP_PIRATE);
    // Enough hull that the wear over nine steps cannot sink the ship, which would turn MoveStep's
    // result to false.
    s.m_maxHull = s.m_hull = 1000;
    // Mixing the ship's index into the tick means that ships with different low six bits ask on
    // different ticks, each once every 64.
    const uint32_t tick = 0x1000u | i;  // (ship XOR tick) AND 63 is 0
    struct Case {
        const char* name;
        uint16_t owner;
        uint32_t tick;
        int32_t role;
        uint32_t freeSlots;
        uint8_t dest;
        bool posts;
        uint8_t town;
    };
    // Each refused row changes one condition of the accepted ones: wrong tick, not the host, too
    // few free slots or a human owner. The slot limit lies between 5 and 6, so 6 free slots are
    // still enough.
    const Case cases[] = {
        {"on the tick, to its destination", computer, tick, 0, 6, 4, true, 4},
        {"no town destination: home town", computer, tick, 0, 52, 255, true, 7},
        {"64 ticks later again", computer, tick + 64, 0, 52, 4, true, 4},
        {"a tick later", computer, tick + 1, 0, 52, 4, false, 0},
        {"32 ticks later", computer, tick + 32, 0, 52, 4, false, 0},
        {"a client", computer, tick, 1, 52, 4, false, 0},
        {"no session", computer, tick, -1, 52, 4, false, 0},
        {"only 5 free slots", computer, tick, 0, 5, 4, false, 0},
        {"a human's ship", human, tick, 0, 52, 4, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_session.posted.clear();
        m_session.freeSlots = c.freeSlots;
        m_state.m_role = c.role;
        g_World.m_tick = c.tick;
        s.m_owner = static_cast<uint8_t>(c.owner);
        s.m_destTown = c.dest;
        s.m_attackFlag = 1;
        EXPECT_TRUE(s.MoveStep(i));
        // The attack flag is cleared for a computer's ship even when no command can be posted on
        // this tick. A human's ship keeps it.
        EXPECT_EQ(s.m_attackFlag, c.owner == computer ? 0 : 1);
        if (!c.posts) {
            EXPECT_TRUE(m_session.posted.empty());
            continue;
        }
        ASSERT_EQ(m_session.posted.size(), 1u);
        const RoutePoint h = Harbour(c.town);
        // The command carries the ship, the town and the town's harbour point, so a fallback to
        // the home town must change the coordinates as well as the town number.
        EXPECT_EQ(m_session.posted[0], GameCommand(CMD_SHIP_SAIL_TO, i, c.town, static_cast<uint32_t>(h.x),
                                                   static_cast<uint32_t>(h.y)));
    }
}

// The last point of a route lies in a harbour. Depending on the attack flag and the length of the
// route, the ship docks, attacks the town or stops at sea, and MoveStep returns false in the first
// two.
TEST_F(ShipCourse, ArrivingAtAHarbourPoint) {
    const RoutePoint h = Harbour(3);
    // The subtraction is done in int, and braces do not allow an implicit narrowing, hence the
    // cast back to the 16-bit coordinate.
    const RoutePoint before{static_cast<int16_t>(h.x - 30), h.y};
    struct Case {
        const char* name;
        uint8_t attack;
        std::vector<RoutePoint> route;
        bool moving;
        uint16_t state;
        uint8_t town, dest;
    };
    // A docked ship still has the state at sea after MoveStep; the result false and the current
    // town are what tell the caller that it has arrived.
    const Case cases[] = {
        {"docks", 0, {before, h}, false, kShipStateAtSea, 3, 255},
        {"attacks the town", 1, {before, h}, false, kShipStateAttackingTown, 3, 255},
        {"a one-point route with the attack flag stops at sea", 1, {h}, true, kShipStateAtSea, 255, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One step of 0.5 px short of the point.
        const uint16_t i = Sailing(0, c.route, Fixed(h.x - 1, 0x8000), Fixed(h.y, 0x1234));
        CShip& s = g_Fleet.m_ships[i];
        // The index of the last point, so the next point reached is the end of the route: 1 for
        // the two-point routes, 0 for the single point.
        s.m_routeIndex = static_cast<uint16_t>(c.route.size() - 1);
        s.m_stepX = 0x8000;
        // 91 is what an empty snaikka under way has, 158 x 64 / 115 + 4. Any value other than 0
        // would do, as arriving must set it to 0.
        s.m_speedFigure = 91;
        s.m_attackFlag = c.attack;
        s.m_changeFlags = 0;
        EXPECT_EQ(s.MoveStep(i), c.moving);
        EXPECT_EQ(s.m_state, c.state);
        EXPECT_EQ(s.m_currentTown, c.town);
        EXPECT_EQ(s.m_destTown, c.dest);
        EXPECT_EQ(s.m_changeFlags, SHIP_CHANGED_MOVEMENT | SHIP_CHANGED_TOWN | SHIP_CHANGED_STATE);
        EXPECT_EQ(s.m_stepX, 0);
        EXPECT_EQ(s.m_speedFigure, 0);
        // Arriving at a harbour leaves the route in place, unlike reaching a free chart point,
        // which drops it.
        EXPECT_NE(s.m_route, nullptr);
        if (c.state == kShipStateAtSea && c.town == 3) {
            EXPECT_EQ(s.m_x, Fixed(h.x));
            EXPECT_EQ(s.m_y, Fixed(h.y));
        }
    }
}

// A route that ends at a free chart point: passing a point sets the step for the next leg, and the
// last point ends the route but not the sailing, so MoveStep goes on returning true.
TEST_F(ShipCourse, PassingAndReachingChartPoints) {
    ASSERT_NE(g_World.AddTrader(0, 0, 0, 0), kNone16);
    const RoutePoint a{500, 500}, b{600, 500};
    // The test needs an end point that is no town's harbour; a negative index says so. Otherwise
    // the ship would dock.
    ASSERT_LT(CSeaRouter::GetTownIndexAtPoint(b), 0);
    const uint16_t i = Sailing(0, {a, b}, Fixed(500, 0x1111), Fixed(500, 0x2222));
    CShip& s = g_Fleet.m_ships[i];
    // Not on the point's pixel: nothing but the move.
    s.m_stepX = 0x100;
    // The small step leaves the ship on pixel 500, where the first point lies. The point therefore
    // counts as reached: the fraction is set to 0x7FFF and the step for the 100 pixels to the
    // second point is worked out.
    EXPECT_TRUE(s.MoveStep(i));
    EXPECT_EQ(s.m_routeIndex, 1u);  // the first point was already under the ship
    EXPECT_EQ(s.m_x & 0xFFFF, 0x7FFF);
    EXPECT_EQ(s.m_stepX, (100 * 65536 + 0x8000) / 82);
    EXPECT_EQ(s.m_speedFigure, 158 * 64 / 115 + 4);
    EXPECT_NE(s.m_changeFlags & SHIP_CHANGED_MOVEMENT, 0);
    int ticks = 0;
    // Dropping the route is the sign of arrival. The limit of 1000 ticks makes a ship that misses
    // its point fail the count instead of looping for ever.
    while (s.m_route && ticks < 1000) {
        EXPECT_TRUE(s.MoveStep(i));
        ++ticks;
    }
    EXPECT_EQ(ticks, 82);
    EXPECT_EQ(s.m_route, nullptr);
    EXPECT_EQ(s.m_plannedArrival, 0);
    EXPECT_EQ(s.m_x >> 16, 600);
    EXPECT_EQ(m_chart.invalidated, std::vector<uint16_t>{i});
    ASSERT_EQ(m_session.notices.size(), 1u);
    // Player 0, mode 0, the point reached, kind 8 and the ship's index as the row. The notice
    // comes once, for the end of the route, and not for the first point.
    EXPECT_EQ(m_session.notices[0], (std::vector<uint32_t>{0, 0, 600, 500, 8, i}));
}

// The ship has already passed its only point and moves away from it, so it would never arrive.
// Leaving the chart is what triggers the rescue: x goes back to pixel 100 and a new route leads to
// the destination town.
TEST_F(ShipCourse, AShipThatMissesItsPointIsBroughtBackFromOffTheChart) {
    const uint16_t i = Sailing(255, {{2300, 100}}, Fixed(2400, 0x8000), Fixed(100));
    CShip& s = g_Fleet.m_ships[i];
    s.m_destTown = 3;
    s.m_stepX = 0x8000;
    EXPECT_TRUE(s.MoveStep(i));  // 2401: off the chart
    EXPECT_EQ(s.m_x >> 16, 100);
    EXPECT_EQ(s.m_y >> 16, 100);
    ASSERT_NE(s.m_route, nullptr);
    EXPECT_EQ(s.m_route->m_points.back(), Harbour(3));
    EXPECT_EQ(s.m_routeIndex, 0u);
    // The new course is set but not yet sailed. The next MoveStep finds the ship on the route's
    // first point and works out the step, as in the voyage to a chart point above.
    EXPECT_EQ(s.m_stepX, 0);
}

// RepairRouteAfterLoad keeps a route if the present step really leads to the next point, or if the
// ship waits on that point. Otherwise it lays a new course to the destination town or, without
// one, to the old route's last point.
TEST_F(ShipCourse, RouteRepairAfterLoad) {
    struct Case {
        const char* name;
        int32_t x, y, stepX, stepY;
        RoutePoint point;
        uint8_t dest;
        bool kept;
        RoutePoint newEnd;
        int32_t atX;
    };
    const RoutePoint last{300, 320};
    // For the diagonal, ten steps of (1, 0.5) from (100, 100) reach (110, 105), so the route is
    // kept. The point (110, 107) is 2 pixels off that line, and a new course is set.
    const Case cases[] = {
        {"ahead in x", Fixed(100, 5), Fixed(100), 65536, 0, {110, 100}, 3, true, {}, 100},
        {"ahead in y", Fixed(100), Fixed(100), 0, -65536, {100, 90}, 3, true, {}, 100},
        {"waiting on the point", Fixed(110), Fixed(100), 0, 0, {110, 100}, 3, true, {}, 110},
        {"on the diagonal", Fixed(100), Fixed(100), 65536, 32768, {110, 105}, 3, true, {}, 100},
        {"behind", Fixed(100), Fixed(100), 65536, 0, {90, 100}, 3, false, Harbour(3), 100},
        {"beside the line", Fixed(100), Fixed(100), 65536, 32768, {110, 107}, 3, false, Harbour(3), 100},
        {"stopped beside the point", Fixed(111), Fixed(100), 0, 0, {110, 100}, 255, false, last, 111},
        {"off the chart", Fixed(2500), Fixed(100), 65536, 0, {2400, 100}, 255, false, last, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint16_t i = Sailing(255, {c.point, last}, c.x, c.y);
        CShip& s = g_Fleet.m_ships[i];
        s.m_stepX = c.stepX;
        s.m_stepY = c.stepY;
        s.m_destTown = c.dest;
        // Used for comparing the address only. When the route is replaced the old list may be
        // gone, so it must not be read through this pointer.
        const RoutePointList* before = s.m_route;
        s.RepairRouteAfterLoad(i);
        if (c.kept) {
            EXPECT_EQ(s.m_route, before);
            EXPECT_EQ(s.m_stepX, c.stepX);
            continue;
        }
        ASSERT_NE(s.m_route, nullptr);
        EXPECT_EQ(s.m_route->m_points.back(), c.newEnd);
        EXPECT_EQ(s.m_destTown, c.dest);
        // A repaired ship stays where it is, except that one off the chart at 2500 is put at x 100
        // first.
        EXPECT_EQ(s.m_x >> 16, c.atX);
        EXPECT_EQ(s.m_routeIndex, 0u);
    }
}

// Four related operations: SetCourse builds a new route from the ship's own pixel, CancelVoyage
// drops it, SnapToTown picks a harbour, and CopyRouteFrom lets a ship follow another.
TEST_F(ShipCourse, CoursesCancellingSnappingAndSharing) {
    // A course to a town, to a point, and to a destination of 20..254 (a free point too).
    struct Case {
        uint32_t destination;
        uint8_t destByte;
        RoutePoint end;
    };
    // A town number takes the harbour and ignores the coordinates passed in. 1000 does not fit the
    // destination byte and is stored as 255, not as its low byte 232, while 30 is stored as it is.
    const Case cases[] = {
        {4, 4, Harbour(4)}, {255, 255, {700, 600}}, {1000, 255, {700, 600}}, {30, 30, {700, 600}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        m_chart.invalidated.clear();
        const uint16_t i = Sailing(0, {{1, 1}}, Fixed(500, 0x1234), Fixed(400, 0x4321));
        CShip& s = g_Fleet.m_ships[i];
        s.m_stepX = 77;
        s.m_routeIndex = 3;
        s.SetCourse(c.destination, 700, 600, i);
        EXPECT_EQ(s.m_destTown, c.destByte);
        // SetCourse moves the fraction to 0x7FFF, the start that SetStep's leg count relies on,
        // and keeps the pixel.
        EXPECT_EQ(s.m_x, Fixed(500, 0x7FFF));
        EXPECT_EQ(s.m_stepX, 0);
        EXPECT_EQ(s.m_routeIndex, 0u);
        ASSERT_NE(s.m_route, nullptr);
        // Nothing of the old route remains: the new one begins at the ship's pixel, and the index
        // left at 3 goes back to 0.
        EXPECT_EQ(s.m_route->m_points, (std::vector<RoutePoint>{{500, 400}, c.end}));
        EXPECT_EQ(s.m_plannedArrival, static_cast<int32_t>(kNow + s.GetRouteTravelTime(s.m_route)));
        EXPECT_EQ(m_chart.invalidated, std::vector<uint16_t>{i});
    }

    // Cancelling: no route, the ship stays where it is, destination its current town.
    const uint16_t i = Sailing(1, {{1, 1}, {2, 2}}, Fixed(500, 0x1234), Fixed(400, 0x4321));
    CShip& s = g_Fleet.m_ships[i];
    s.m_currentTown = 7;
    s.m_stepY = 5;
    s.m_changeFlags = 0;
    m_chart.invalidated.clear();
    s.CancelVoyage(i);
    EXPECT_EQ(s.m_route, nullptr);
    // Cancelling clears the fraction, whereas setting a course makes it 0x7FFF.
    EXPECT_EQ(s.m_x, Fixed(500));
    EXPECT_EQ(s.m_y, Fixed(400));
    EXPECT_EQ(s.m_stepY, 0);
    EXPECT_EQ(s.m_destTown, 7);
    EXPECT_EQ(s.m_changeFlags, 0xA8);
    EXPECT_TRUE(m_chart.invalidated.empty());  // not the local player's ship

    // Snapping: current town, else origin, else destination, else town 0.
    struct Snap {
        uint8_t current, origin, dest;
        int town;
    };
    for (const Snap& c :
         {Snap{3, 4, 5, 3}, Snap{255, 4, 5, 4}, Snap{255, 255, 5, 5}, Snap{255, 255, 255, 0}}) {
        s.m_currentTown = c.current;
        s.m_originTown = c.origin;
        s.m_destTown = c.dest;
        s.SnapToTown();
        EXPECT_EQ(s.m_x, Fixed(Harbour(c.town).x));
        EXPECT_EQ(s.m_y, Fixed(Harbour(c.town).y));
    }

    // Sharing a leader's route: an owned one is copied, a fixed one shared; a ship that has a
    // route keeps it.
    RoutePointList fixed{{{9, 9}, {8, 8}}};
    // The leader's route is allocated and owned by it, so a follower needs a copy of its own;
    // sharing the list would leave both ships freeing it.
    const uint16_t leader = Sailing(0, {{5, 5}, {6, 6}}, Fixed(5), Fixed(5, 9));
    CShip& l = g_Fleet.m_ships[leader];
    l.m_stepX = 100;
    l.m_routeIndex = 1;
    CShip follower, sharer, busy;
    follower.CopyRouteFrom(l);
    EXPECT_NE(follower.m_route, l.m_route);
    EXPECT_EQ(follower.m_routeOwned, 1);
    EXPECT_EQ(follower.m_route->m_points, l.m_route->m_points);
    EXPECT_EQ(follower.m_y, l.m_y);
    EXPECT_EQ(follower.m_stepX, 100);
    EXPECT_EQ(follower.m_routeIndex, 1u);
    // Dropping the owned list also has to clear the ownership flag. The next copy relies on that:
    // it shares the fixed list and leaves the sharer's m_routeOwned at 0.
    l.DropRoute();
    l.m_route = &fixed;
    sharer.CopyRouteFrom(l);
    EXPECT_EQ(sharer.m_route, &fixed);
    EXPECT_EQ(sharer.m_routeOwned, 0);
    busy.m_route = &fixed;
    // The follower has a step of 100, but busy already has a route, so neither the route nor the
    // step is taken over.
    busy.CopyRouteFrom(follower);
    EXPECT_EQ(busy.m_route, &fixed);
    EXPECT_EQ(busy.m_stepX, 0);
    // The fixed list lives on this function's stack, so the leader, which stays in the fleet, must
    // let go of it before the test ends. The follower's copy is its own and is dropped properly.
    l.m_route = nullptr;
    busy.m_route = nullptr;
    follower.DropRoute();
}

TEST_F(ShipCourse, SeaworthinessLeadershipAndBeingAlone) {
    Build();
    uint16_t i = kNone16;
    CShip& s = *g_Fleet.CreateShip(i, 0, NEW_SHIP_PIRATE);
    // Run before each case to put back every field a case may change, so that a case differs from
    // a seaworthy ship by its own change alone. Crew and load stand exactly at their limits.
    auto ready = [&s] {
        s.m_class = SHIP_COG;
        s.m_crew = 10;
        s.m_readiness = 0x0100;
        s.m_capacity = 1000;
        s.m_cargoLoad = 1000;
        s.m_captain = kNone16;
        s.m_maxHull = 1000;
        s.m_hull = 100;
        s.m_state = 0;
    };
    struct Case {
        const char* name;
        void (*change)(CShip&, uint16_t captain);
        bool seaworthy;
    };
    // The readiness level is the signed high byte: 0x0100 is level 1, 0x00FF is 0 and 0xFF10 is
    // -1, and it must be above 0. The hull counts only with a captain aboard, when 200 of 1000 is
    // just enough; without one 100 will do.
    const Case cases[] = {
        {"ready", [](CShip&, uint16_t) {}, true},
        {"a sailor short", [](CShip& x, uint16_t) { x.m_crew = 9; }, false},
        {"readiness level 0", [](CShip& x, uint16_t) { x.m_readiness = 0x00FF; }, false},
        {"readiness level -1", [](CShip& x, uint16_t) { x.m_readiness = static_cast<int16_t>(0xFF10); },
         false},
        {"overloaded", [](CShip& x, uint16_t) { x.m_cargoLoad = 1001; }, false},
        {"a captain and a fifth of the hull", [](CShip& x, uint16_t c) { x.m_captain = c, x.m_hull = 200; },
         true},
        {"a captain and less", [](CShip& x, uint16_t c) { x.m_captain = c, x.m_hull = 199; }, false},
        {"state 9", [](CShip& x, uint16_t) { x.m_state = 9; }, false},
        {"state 14", [](CShip& x, uint16_t) { x.m_state = 14; }, true},
        {"state 15", [](CShip& x, uint16_t) { x.m_state = 15; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ready();
        c.change(s, m_captain);
        EXPECT_EQ(s.IsSeaworthy(), c.seaworthy);
    }

    // A leader: 20 crew, half the hull unless already in a convoy, 67 strength, a captain.
    s.m_crew = 20;
    s.m_maxHull = 1000;
    s.m_hull = 500;
    s.m_weaponStrength = 67;
    s.m_captain = m_captain;
    s.m_attackFlag = 0;
    s.m_convoy = kNone16;
    EXPECT_TRUE(s.CanLeadConvoy());
    s.m_hull = 499;
    EXPECT_FALSE(s.CanLeadConvoy());
    // The hull is still 499. Being in a convoy already lifts the hull limit, but the strength and
    // the attack flag go on counting, as the next checks show.
    s.m_convoy = m_convoy;
    EXPECT_TRUE(s.CanLeadConvoy());
    s.m_weaponStrength = 66;
    EXPECT_FALSE(s.CanLeadConvoy());
    s.m_weaponStrength = 67;
    s.m_attackFlag = 1;
    EXPECT_FALSE(s.CanLeadConvoy());

    // Alone at sea: a single ship in state 13, nobody in sight, not at a town.
    s.m_convoy = kNone16;
    s.m_state = kShipStateAtSea;
    s.m_x = Fixed(600);
    s.m_y = Fixed(500);
    EXPECT_TRUE(s.IsAloneAtSea());
    // One filled sight slot is enough, even when the slot before it is empty, so the whole array
    // has to be looked at.
    s.m_shipsInSight[1] = 4;
    EXPECT_FALSE(s.IsAloneAtSea());
    s.m_shipsInSight[1] = kNone16;
    s.m_x = Fixed(Harbour(2).x);
    s.m_y = Fixed(Harbour(2).y);
    EXPECT_FALSE(s.IsAloneAtSea());
    // A member of a private convoy of its owner at sea whose leader sees nobody.
    CConvoy& convoy = g_Fleet.m_convoys[m_convoy];
    convoy.m_leader = m_members[0];
    convoy.m_state = kShipStateAtSea;
    convoy.m_flags = 0x02;
    // For a convoy member it is the leader's sight list that counts, so the last check fills a
    // slot of m_members[0] and not one of this ship.
    CShip& member = g_Fleet.m_ships[m_members[1]];
    member.m_x = Fixed(600);
    member.m_y = Fixed(500);
    EXPECT_TRUE(member.IsAloneAtSea());
    convoy.m_flags = 0;
    EXPECT_FALSE(member.IsAloneAtSea());
    convoy.m_flags = 0x02;
    g_Fleet.m_ships[m_members[0]].m_shipsInSight[0] = 3;
    EXPECT_FALSE(member.IsAloneAtSea());
}

// PutShipToSea gives the ship its state, place and route and books the voyage. Goods under way and
// the trade balance need a town as destination; the trader's totals also need a trader as owner.
TEST_F(ShipCourse, PuttingShipsToSea) {
    Build();
    struct Case {
        const char* name;
        uint8_t owner;
        uint8_t dest;
        bool counted;  // goods under way and trade balance
        uint16_t state;
    };
    const Case cases[] = {
        {"a trader's ship to a town", 0, 5, true, kShipStateAtSea},
        {"a trader's ship to a chart point", 0, 255, false, kShipStateAtSea},
        {"no trader owner", 255, 5, true, kShipStatePirate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These figures add up over all ships, so they start from 0 in each case.
        std::memset(g_GoodsEnRoute, 0, sizeof(g_GoodsEnRoute));
        g_Towns[2].m_tradeBalance[0] = 0;
        CTrader& trader = *g_World.GetTrader(0);
        trader.m_departures = 0;
        trader.m_loadRatioSum = 0;
        uint16_t index = kNone16;
        if (c.owner == 0)
            index = Owned(2);
        else
            g_Fleet.CreateShip(index, 2, NEW_SHIP_IN_PORT);
        CShip& s = g_Fleet.m_ships[index];
        g_Fleet.RemoveFromPortList(index);
        s.m_currentTown = 2;
        s.m_destTown = c.dest;
        s.m_capacity = 10000;
        s.m_cargo[0] = 4000;
        s.m_cargo[3] = 200;
        // A negative amount must not be booked: it adds nothing to the goods under way, and the
        // shipped sum is 4000 + 200 = 4200, not 4195.
        s.m_cargo[4] = -5;
        // Without a town the ship must bring its own route, and PutShipToSea keeps it. For a town
        // it lays the course itself. The comma keeps both assignments under the if.
        if (c.dest == 255)
            s.m_route = new RoutePointList{{Harbour(2), {500, 500}}}, s.m_routeOwned = 1;
        s.m_heading = 6;
        m_chart.invalidated.clear();
        // The ship has already been taken off the port list above; PutShipToSea puts it on the sea
        // list, and the list check at the end would notice a ship left on the wrong one.
        g_Fleet.PutShipToSea(index);
        EXPECT_EQ(m_chart.invalidated, c.owner == 0 ? std::vector<uint16_t>{index} : std::vector<uint16_t>{});
        EXPECT_EQ(s.m_state, c.state);
        EXPECT_EQ(s.m_currentTown, kNone8);
        EXPECT_EQ(s.m_originTown, 2);
        EXPECT_EQ(s.m_x, Fixed(Harbour(2).x));
        // The heading is 2 in all three cases although the courses differ, so it is a starting
        // value. The true heading comes with the first step.
        EXPECT_EQ(s.m_heading, 2);
        EXPECT_EQ(s.m_arrivalTick, kNow);
        ASSERT_NE(s.m_route, nullptr);
        const RoutePoint end = c.dest == 5 ? Harbour(5) : RoutePoint{500, 500};
        EXPECT_EQ(s.m_route->m_points.back(), end);
        EXPECT_EQ(g_GoodsEnRoute[5][0], c.counted ? 4000 : 0);
        EXPECT_EQ(g_GoodsEnRoute[5][3], c.counted ? 200 : 0);
        EXPECT_EQ(g_GoodsEnRoute[5][4], 0);
        EXPECT_EQ(g_Towns[2].m_tradeBalance[0], c.counted ? 4000 : 0);
        EXPECT_EQ(trader.m_departures, c.owner == 0 ? 1 : 0);
        EXPECT_EQ(s.m_voyageCount, c.owner == 0 ? 1 : 0);
        EXPECT_FLOAT_EQ(s.m_shippedCargoSum, c.owner == 0 && c.counted ? 4200.0f : 0.0f);
        EXPECT_FLOAT_EQ(trader.m_loadRatioSum, c.owner == 0 && c.counted ? 4200.0f : 0.0f);
        std::string error;
        EXPECT_TRUE(CheckFleetLists(&error)) << error;
    }
}

// RemoveFromSeaList also clears the ship from the sight slots of others and unlinks it from the
// chain. PutOnSeaList adds at the head of the list but sorts the ship into the chain by x, so list
// order and chain order differ.
TEST_F(ShipCourse, SeaAndPortListMoves) {
    Build();
    // Ship 4 sees ship 2; 2 leaves the sea list and the chain.
    g_Fleet.m_ships[m_sea[2]].m_shipsInSight[1] = m_sea[0];
    EXPECT_TRUE(g_Fleet.RemoveFromSeaList(m_sea[0]));
    EXPECT_EQ(List(g_Fleet.m_seaListHead), (std::vector<uint16_t>{m_sea[2], m_sea[1]}));
    EXPECT_EQ(g_Fleet.m_ships[m_sea[2]].m_shipsInSight[1], kNone16);
    EXPECT_EQ(g_Fleet.m_ships[m_sea[0]].m_seaPrev, kNone16);
    EXPECT_EQ(g_Fleet.m_ships[m_sea[0]].m_seaNext, kNone16);
    // A ship of the port goes to sea at x 250: into the chain between 300 and 200... by x.
    g_Fleet.RemoveFromPortList(m_port[1]);
    EXPECT_EQ(List(g_Fleet.m_portListHead), (std::vector<uint16_t>{m_port[0]}));
    CShip& s = g_Fleet.m_ships[m_port[1]];
    // The position must be set before the ship goes on the sea list, because its place in the
    // chain is found from x at that moment.
    s.m_x = Fixed(250);
    g_Fleet.PutOnSeaList(m_port[1]);
    EXPECT_EQ(s.m_currentTown, kNone8);
    EXPECT_EQ(List(g_Fleet.m_seaListHead), (std::vector<uint16_t>{m_port[1], m_sea[2], m_sea[1]}));
    EXPECT_EQ(s.m_seaPrev, m_sea[1]);
    EXPECT_EQ(s.m_seaNext, m_sea[2]);
    g_Fleet.m_ships[m_sea[0]].m_state = 0;  // lies in no list now; keep the check to the others
    g_Fleet.ClearChangeFlags();
    for (const CShip& x : g_Fleet.m_ships)
        EXPECT_EQ(x.m_changeFlags, 0);
    for (const CConvoy& c : g_Fleet.m_convoys)
        EXPECT_EQ(c.m_changeFlags, 0u);
}

}  // namespace

namespace {

// Runs with real navigation data: a chart fixture is written to a folder and loaded by the router,
// so courses follow its routes and not the straight lines of the tests above.
class ChartVoyage : public NavFolder {
protected:
    void SetUp() override {
        NavFolder::SetUp();
        ResetSimulation();
        std::string error;
        ASSERT_TRUE(WriteChartFixture(m_folder.string(), &error)) << error;
        // The cache is emptied after the files are written and before the router loads, so that no
        // entry read by an earlier test can be used in their place.
        g_IniCache.Clear();
        ASSERT_TRUE(g_SeaRouter.Load().ok);
    }
    void TearDown() override {
        g_SeaRouter.FreeArrays();
        ResetSimulation();
        NavFolder::TearDown();
    }
};

// Town 0 to town 9 on the fixture's fixed route, an empty snaikka at speed 158. The first
// tick finds the ship on the route's first point (its harbour). Each leg then takes
// 1 + trunc(128 x length / 158) ticks, except that a leg whose steps are under a pixel in
// both axes meets its point's pixel one tick earlier:
//   (678, -603)  907.36 px  736 legs, steps 60416 / -53737: on the point after 735
//   ( 15,  -13)   19.85 px   17 legs, steps 59753 / -52043: after 16
//   (550, -411)  686.60 px  557 legs, steps 64771 / -48416: after 556
//   (  7,    4)    8.06 px    7 legs, steps 70217 /  42130: after 7
//   (-14,  229)  229.43 px  186 legs, steps -5108 /  80862: after 186
// so the points are reached on ticks 1, 736, 752, 1308, 1315 and 1501 of the voyage.
TEST_F(ChartVoyage, FromOneTownToAnother) {
    ASSERT_NE(g_World.AddTrader(0, 0, 0, 0), kNone16);
    g_World.m_tick = 1000;
    uint16_t i = kNone16;
    CShip& s = *g_Fleet.CreateShip(i, 0, NEW_SHIP_IN_PORT);
    s.m_owner = 0;
    // The ship was given its owner by hand, so the trader's own link to the ship has to be set by
    // hand too.
    g_World.GetTrader(0)->m_firstShip = i;
    s.m_capacity = 10000;
    // The voyage costs a few dozen hull points. Out of 100000 that leaves the hull factor at its
    // full value, so the speed stays 158 and the tick counts can be exact.
    s.m_maxHull = s.m_hull = 100000;
    s.m_destTown = 9;
    g_Fleet.RemoveFromPortList(i);
    g_Fleet.PutShipToSea(i);
    ASSERT_NE(s.m_route, nullptr);
    EXPECT_EQ(s.m_routeOwned, 0);  // the router's fixed route
    const std::vector<RoutePoint> route{{1010, 1313}, {1688, 710}, {1703, 697},
                                        {2253, 286},  {2260, 290}, {2246, 519}};
    ASSERT_EQ(s.m_route->m_points, route);
    ASSERT_EQ(route.front(), Harbour(0));
    ASSERT_EQ(route.back(), Harbour(9));
    // 16 x 678 + 7 x 603 + ... = 30979; x 8 / 158 = 1568 ticks planned.
    EXPECT_EQ(s.m_plannedArrival, 1000 + 1568);

    std::vector<uint32_t> reached;
    uint32_t ticks = 0;
    bool sailing = true;
    while (sailing && ticks < 3000) {
        ++g_World.m_tick;
        ++ticks;
        // A change of the route index marks a point reached, including the last one, so the list
        // gets one entry for each of the six points.
        const uint16_t before = s.m_routeIndex;
        sailing = s.MoveStep(i);
        if (s.m_routeIndex != before)
            reached.push_back(ticks);
    }
    EXPECT_FALSE(sailing);
    EXPECT_EQ(reached, (std::vector<uint32_t>{1, 736, 752, 1308, 1315, 1501}));
    EXPECT_EQ(g_World.m_tick, 1000u + 1501u);
    EXPECT_EQ(s.m_currentTown, 9);
    EXPECT_EQ(s.m_x, Fixed(Harbour(9).x));
    EXPECT_EQ(s.m_y, Fixed(Harbour(9).y));
    EXPECT_EQ(s.m_stepX, 0);
    EXPECT_EQ(s.m_speedFigure, 0);
}

}  // namespace
