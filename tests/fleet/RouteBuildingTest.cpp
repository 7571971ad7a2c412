// Routes from requests: fixed routes between towns, the fallback when an end finds no water,
// direct legs, the nav-point walk with cut corners, waypoint chains and detours.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "NavFixture.h"
#include "common/ByteIO.h"
#include "fleet/FleetFormats.h"
#include "fleet/Ship.h"
#include "fleet/TownChartPoints.h"
#include "session/SimulationState.h"

namespace {

RoutePoint Harbour(int town) { return {g_TownChartPoints[town].harbourX, g_TownChartPoints[town].harbourY}; }

double Distance(RoutePoint a, RoutePoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Owns what BuildRoute hands out as new.
struct Built {
    RoutePointList* list = nullptr;
    uint8_t owned = 0;
    ~Built() {
        if (owned)
            delete list;
    }
    const std::vector<RoutePoint>& Points() const { return list->m_points; }
};

void Build(CSeaRouter& router, std::vector<RoutePoint> points, Built& out) {
    out.owned = router.BuildRoute(RoutePointList{std::move(points)}, out.list);
}

// Every point of a built route is an end of the request or lies within a corner cut of one of
// the given corners; no two neighbours are equal.
void ExpectRouteAround(const std::vector<RoutePoint>& route, RoutePoint a, RoutePoint b,
                       const std::vector<RoutePoint>& corners) {
    ASSERT_GE(route.size(), 2u);
    EXPECT_EQ(route.front(), a);
    EXPECT_EQ(route.back(), b);
    for (size_t k = 1; k < route.size(); ++k) {
        EXPECT_FALSE(route[k] == route[k - 1]) << "repeated point " << k;
        if (k + 1 == route.size())
            break;
        bool near = false;
        for (RoutePoint c : corners)
            near = near || Distance(route[k], c) <= 10.5;
        EXPECT_TRUE(near) << "point " << k << " (" << route[k].x << ", " << route[k].y << ") near no corner";
    }
}

class RouteBuildingTest : public NavFolder {
protected:
    // WalledSea with fixed routes whose points say which route they are.
    void LoadWalledSea() {
        NavDataSet set = WalledSea();
        set.fixedRoutes.resize(kFixedRouteCount);
        for (int r = 0; r < kFixedRouteCount; ++r)
            set.fixedRoutes[static_cast<size_t>(r)] = {{0, 0}, {static_cast<int16_t>(r), 7}, {1, 1}};
        const RouterLoadResult loaded = WriteAndLoad(set, m_router);
        ASSERT_TRUE(loaded.ok) << loaded.reason;
    }
    CSeaRouter m_router;
};

TEST_F(RouteBuildingTest, TownsGetTheirFixedRouteStartingAtTheRequest) {
    LoadWalledSea();
    struct Case {
        const char* name;
        RoutePoint a, b;
        int route;
    };
    const RoutePoint inTown0{1000, 1320}, inTown5{1520, 1290}, inTown5Too{1530, 1300};
    const RoutePoint offGrid{2000, 1000}, inWater = Px(20, 30);
    const Case cases[] = {
        {"harbour to harbour", Harbour(0), Harbour(6), 6},
        {"from elsewhere in the first town's box", inTown0, Harbour(6), 6},
        {"start and end in one town's box", inTown5, inTown5Too, 5 * 20 + 5},
        // No open water within 49 cells of the start: town 6 to town 0, from the start.
        {"an end without water near it", offGrid, inWater, kFallbackFixedRoute},
        {"the other end without water", inWater, offGrid, kFallbackFixedRoute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built built;
        Build(m_router, {c.a, c.b}, built);
        EXPECT_EQ(built.owned, 0);
        ASSERT_EQ(built.list, &m_router.FixedRoute(c.route));
        // The first point is the request's start; the rest is the data.
        EXPECT_EQ(built.Points(), (std::vector<RoutePoint>{c.a, {static_cast<int16_t>(c.route), 7}, {1, 1}}));
    }
    // A chain whose second leg finds no water: route 120 from that leg's start.
    Built chain;
    Build(m_router, {inWater, Px(30, 30), offGrid}, chain);
    EXPECT_EQ(chain.owned, 0);
    ASSERT_EQ(chain.list, &m_router.FixedRoute(kFallbackFixedRoute));
    EXPECT_EQ(chain.Points().front(), Px(30, 30));
}

TEST_F(RouteBuildingTest, FreePointRoutes) {
    LoadWalledSea();
    const RoutePoint west = Px(20, 30), east = Px(80, 30);
    struct Case {
        const char* name;
        RoutePoint a, b;
        std::vector<RoutePoint> exact;    // when the route is known point for point
        std::vector<RoutePoint> corners;  // otherwise: the corners it is cut around
    };
    const std::vector<RoutePoint> passage = {Px(20, 30), Px(45, 57), Px(55, 57), Px(80, 30)};
    const Case cases[] = {
        {"two points that see each other", Px(10, 10), Px(40, 20), {Px(10, 10), Px(40, 20)}, {}},
        {"two equal points", Px(10, 10), Px(10, 10), {Px(10, 10)}, {}},
        {"across the wall", Px(10, 20), Px(90, 20), {}, passage},
        // The ship lies exactly on nav point 0: a leg of no length.
        {"from a nav point", west, Px(90, 20), {}, passage},
        {"nav point to nav point", west, east, {}, passage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Built built;
        Build(m_router, {c.a, c.b}, built);
        EXPECT_EQ(built.owned, 1);
        ASSERT_NE(built.list, nullptr);
        if (!c.exact.empty()) {
            EXPECT_EQ(built.Points(), c.exact);
        } else {
            ExpectRouteAround(built.Points(), c.a, c.b, c.corners);
        }
        EXPECT_EQ(built.list->m_points.capacity(), built.list->m_points.size());
    }
}

TEST_F(RouteBuildingTest, WaypointChains) {
    LoadWalledSea();
    const RoutePoint a = Px(10, 10), b = Px(40, 10), c = Px(40, 40);
    struct Case {
        const char* name;
        std::vector<RoutePoint> request;
        std::vector<RoutePoint> corners;
        size_t size;  // 0: not checked
    };
    const Case cases[] = {
        // The inner waypoint is replaced by its two cut points.
        {"every leg clear", {a, b, c}, {b}, 4},
        {"a leg across the wall",
         {Px(10, 20), Px(90, 20), Px(90, 5)},
         {Px(20, 30), Px(45, 57), Px(55, 57), Px(80, 30), Px(90, 20)},
         0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Built built;
        Build(m_router, k.request, built);
        EXPECT_EQ(built.owned, 1);
        ASSERT_NE(built.list, nullptr);
        ExpectRouteAround(built.Points(), k.request.front(), k.request.back(), k.corners);
        for (RoutePoint corner : k.corners)
            for (size_t i = 1; i + 1 < built.Points().size(); ++i)
                EXPECT_FALSE(built.Points()[i] == corner) << "corner kept";
        if (k.size) {
            EXPECT_EQ(built.Points().size(), k.size);
        }
    }
    // A repeated waypoint makes legs of no length: its corners are plain, so the waypoint
    // stays, once.
    Built repeated;
    Build(m_router, {a, b, b, c}, repeated);
    ASSERT_NE(repeated.list, nullptr);
    EXPECT_EQ(repeated.Points(), (std::vector<RoutePoint>{a, b, c}));
}

TEST(RouteCorners, CutsAndPlainCorners) {
    struct Case {
        const char* name;
        RoutePoint a, b, c;
        bool skipA;
        std::vector<RoutePoint> out;
    };
    const Case cases[] = {
        {"right angle: 10 pixels each way", {0, 0}, {100, 0}, {100, 100}, false, {{90, 0}, {100, 10}}},
        {"a cut ignores skip A", {0, 0}, {100, 0}, {100, 100}, true, {{90, 0}, {100, 10}}},
        {"short legs cut less", {0, 0}, {4, 0}, {4, 4}, false, {{3, 0}, {4, 1}}},
        {"plain corner keeps the corner", {100, 0}, {100, 50}, {100, 100}, false, {{100, 0}, {100, 50}}},
        {"plain corner with skip A", {100, 0}, {100, 50}, {100, 100}, true, {{100, 50}}},
        {"turning back is plain", {0, 0}, {50, 0}, {0, 0}, false, {{0, 0}, {50, 0}}},
        // Legs of no length have no direction: plain corners, no NaN turned into points.
        {"first leg of no length", {10, 10}, {10, 10}, {50, 10}, false, {{10, 10}, {10, 10}}},
        {"second leg of no length", {10, 10}, {50, 10}, {50, 10}, true, {{50, 10}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RoutePointList list;
        AddRouteCornerPoints(k.a, k.b, k.c, list, k.skipA);
        EXPECT_EQ(list.m_points, k.out);
    }
    // Any cut stays within 10 pixels of the corner and never includes it.
    const RoutePoint corners[][3] = {{{0, 0}, {300, 40}, {310, 400}},
                                     {{500, 500}, {200, 300}, {450, 100}},
                                     {{10, 10}, {200, 12}, {15, 30}},
                                     {{1000, 0}, {0, 0}, {0, 1000}}};
    for (const auto& k : corners) {
        RoutePointList list;
        AddRouteCornerPoints(k[0], k[1], k[2], list, false);
        ASSERT_FALSE(list.m_points.empty());
        for (RoutePoint p : list.m_points) {
            EXPECT_FALSE(p == k[1]);
            EXPECT_LE(Distance(p, k[1]), 10.5);
        }
    }
}

TEST_F(RouteBuildingTest, RequestsWithoutDataOrWithoutTwoPoints) {
    // Not loaded: the straight line, owned, and one message however often it is asked.
    for (int i = 0; i < 2; ++i) {
        Built built;
        Build(m_router, {Harbour(0), Harbour(6)}, built);
        EXPECT_EQ(built.owned, 1);
        ASSERT_NE(built.list, nullptr);
        EXPECT_EQ(built.Points(), (std::vector<RoutePoint>{Harbour(0), Harbour(6)}));
    }
    EXPECT_EQ(m_messages.size(), 1u);

    LoadWalledSea();
    Built none, one;
    Build(m_router, {}, none);
    EXPECT_EQ(none.list, nullptr);
    EXPECT_EQ(none.owned, 0);
    Build(m_router, {Px(10, 10)}, one);
    EXPECT_EQ(one.owned, 1);
    ASSERT_NE(one.list, nullptr);
    EXPECT_EQ(one.Points(), (std::vector<RoutePoint>{Px(10, 10)}));
}

// An obstacle at (250, 170) with the ship north of it at (250, 120) (entry pair 0, 1); the
// route leaves the obstacle at point 3 (250, 220) in the south (exit pair 3, 4).
TEST_F(RouteBuildingTest, DetoursAroundAnObstacle) {
    const RoutePoint o{250, 170}, s{250, 120};
    const std::vector<RoutePoint> old = {{100, 100}, {250, 100}, {250, 150}, {250, 220}, {250, 270}};
    auto compass = [&](int k) {
        return RoutePoint{static_cast<int16_t>(o.x + g_DetourCompass[k].x),
                          static_cast<int16_t>(o.y + g_DetourCompass[k].y)};
    };
    const NavLandBlock onEast{62, 28, 64, 30};   // covers compass point 2
    const NavLandBlock onSouth{50, 39, 52, 41};  // covers compass point 4, the last of both arcs
    struct Case {
        const char* name;
        std::vector<NavLandBlock> land;
        std::vector<RoutePoint> route;
        std::vector<RoutePoint> expected;
    };
    std::vector<RoutePoint> nearEast = old;
    nearEast[3] = {290, 150};  // exit pair 1, 2: touches the entry pair
    const Case cases[] = {
        {"open sea: the shorter clockwise arc",
         {},
         old,
         {old[0], old[1], s, compass(1), compass(2), compass(3), compass(4), old[3], old[4]}},
        {"land on the clockwise arc: the other way round",
         {onEast},
         old,
         {old[0], old[1], s, compass(0), compass(7), compass(6), compass(5), compass(4), compass(3), old[3],
          old[4]}},
        {"an arc ending on land: no arc is open",
         {onSouth},
         old,
         {old[0], old[1], s, old[2], old[3], old[4]}},
        {"entry and exit pairs touch", {}, nearEast, {old[0], old[1], s, old[2], nearEast[3], old[4]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavDataSet set = MakeNavGrid(100, 60, c.land);
        set.navPoints = {{10, 10}};
        CSeaRouter router;
        ASSERT_TRUE(WriteAndLoad(set, router).ok);
        auto* route = new RoutePointList{c.route};
        EXPECT_EQ(router.InsertDetour(route, o, s, 3, 2, 1), 1);
        EXPECT_EQ(route->m_points, c.expected);
        delete route;
    }
}

// A ship on a town-to-town fixed route saves no points and gets the same route back.
TEST_F(RouteBuildingTest, AShipOnAFixedRouteGetsItBackOnLoad) {
    ResetSimulation();
    g_SeaRouter.FreeArrays();
    std::string error;
    NavDataSet set = WalledSea();
    ASSERT_TRUE(ComputeNavMatrix(set, &error) && ComputeFixedRoutes(set, &error)) << error;
    ASSERT_TRUE(WriteNavData(set, m_folder.string(), &error)) << error;
    g_IniCache.Clear();
    ASSERT_TRUE(g_SeaRouter.Load().ok);

    CShip ship;
    ship.Init(5000);
    ship.m_state = 13;
    ship.m_originTown = 0;
    ship.m_destTown = 6;
    ship.m_currentTown = 255;
    ship.m_routeOwned = g_SeaRouter.BuildRoute(RoutePointList{{Harbour(0), Harbour(6)}}, ship.m_route);
    ASSERT_EQ(ship.m_routeOwned, 0);
    ASSERT_EQ(ship.m_route, &g_SeaRouter.FixedRoute(6));
    EXPECT_EQ(ship.GetHeadSaveSize(), 84u);
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    ship.Save(w);

    CShip loaded;
    ByteReader in(bytes);
    ASSERT_TRUE(loaded.Load(in, kFleetFormat, &error)) << error;
    EXPECT_EQ(in.Pos(), bytes.size());
    EXPECT_EQ(loaded.m_route, &g_SeaRouter.FixedRoute(6));
    EXPECT_EQ(loaded.m_routeOwned, 0);
    EXPECT_EQ(loaded.m_route->m_points, set.fixedRoutes[6]);
    g_SeaRouter.FreeArrays();
    ResetSimulation();
}

}  // namespace
