// The router's navigation data (reading and checking the four files) and its geometry:
// cells, open water, line of sight, the nav-point pair, towns at points and the route hit test.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>

#include "NavFixture.h"
#include "common/ByteIO.h"
#include "fleet/TownChartPoints.h"
#include "session/GameSession.h"

namespace {

using SeaRouterTest = NavFolder;

// One line-of-sight check between two grid cells, with the answer it must give; the name labels
// the failure output.
struct SightCase {
    const char* name;
    // Order matters: the walk starts at q and heads for p, and the two ends are treated
    // differently, so swapping them can change the answer.
    NavCell p, q;
    bool visible;
};

// Runs the table against one loaded router. EXPECT rather than ASSERT keeps going after a
// mismatch, so one run reports each wrong row under its name.
void ExpectSight(const CSeaRouter& router, std::initializer_list<SightCase> cases) {
    for (const SightCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(router.HasLineOfSight(c.p, c.q), c.visible);
    }
}

TEST_F(SeaRouterTest, AWrittenSetLoadsThroughTheArchive) {
    CSeaRouter router;
    const RouterLoadResult r = WriteAndLoad(WalledSea(), router);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_TRUE(router.IsLoaded());
    EXPECT_EQ(router.NavPointCount(), 4);
    EXPECT_EQ(router.NavPoint(3), (NavCell{80, 30}));
    // 0 and 3 do not see each other: their way goes through the passage.
    EXPECT_EQ(router.Matrix(0, 3).nextHop, 1);
    // With the entry for 0 to 3 this gives the chain 0, 1, 2, 3. That is three hops among four
    // points, the longest way the loader's arrival check accepts here.
    EXPECT_EQ(router.Matrix(1, 3).nextHop, 2);
    EXPECT_EQ(router.Matrix(2, 3).nextHop, 3);
    // Fixed routes are stored by from * 20 + to, so this is the route from town 0 to town 6. A
    // loaded route holds at least one point.
    EXPECT_EQ(router.FixedRoute(0 * 20 + 6).Count() >= 1, true);
    EXPECT_TRUE(m_messages.empty());
}

// Every malformed file is refused with a message naming the file and the fault, and the
// router stays unloaded with nothing kept.
TEST_F(SeaRouterTest, MalformedNavigationFilesAreRefused) {
    NavDataSet good = WalledSea();
    std::string error;
    ASSERT_TRUE(ComputeNavMatrix(good, &error)) << error;
    ASSERT_TRUE(ComputeFixedRoutes(good, &error)) << error;
    // The good set as file bytes, one image per file in the order of the files array below. Cases
    // change a copy, so damage never carries over into the next case.
    std::vector<uint8_t> images[4];
    EncodeNavData(good, images);
    const char* const files[4] = {"navdata/navgrid.bin", "navdata/navpoints.bin", "navdata/navtable.bin",
                                  "navdata/fixedroutes.bin"};
    // Writes a 16-bit value low byte first, the byte order of the files. 0xFFFF therefore reads
    // back as -1 in a signed field such as a coordinate or a next hop.
    auto put16 = [](std::vector<uint8_t>& b, size_t at, uint16_t v) {
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    // One way to break a good set. An empty spoil with a file index of 0 or more means the file is
    // deleted instead of altered; message need only be part of the reported reason.
    struct Case {
        const char* name;
        int file;  // -1: the INI file
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* message;
    };
    // Row length of the table. The entry from i to j starts at byte (i * n + j) * 6 and its next
    // hop sits 4 bytes in: for 0 to 3 with n = 4 the entry is at 18 and the hop at 22.
    const size_t n = good.navPoints.size();
    // Offsets follow the file layouts. Nav points start at byte 4 and take 4 bytes each, x then y,
    // so point 2 has its x at 12 and point 3 its y at 18. Each fixed route opens with a 4-byte
    // count. The first 8 bytes hold the whole of route 0, a single point, which is why a cut there
    // reports route 1 as missing and not route 0 as cut short.
    const Case cases[] = {
        {"grid a byte short", 0, [](auto& b) { b.pop_back(); },
         "navgrid.bin: the grid is not 100 x 60 bytes"},
        {"grid a byte over", 0, [](auto& b) { b.push_back(0); },
         "navgrid.bin: the grid is not 100 x 60 bytes"},
        {"grid without size", 0, [](auto& b) { b.resize(3); }, "navgrid.bin: the grid is not"},
        {"no nav points", 1, [&](auto& b) { put16(b, 0, 0); }, "navpoints.bin: nav point count"},
        {"nav points short", 1, [](auto& b) { b.pop_back(); }, "navpoints.bin: not 4 nav points"},
        {"nav points over", 1, [](auto& b) { b.insert(b.end(), 4, 0); }, "navpoints.bin: not 4 nav points"},
        {"nav point right of the grid", 1, [&](auto& b) { put16(b, 4 + 4 * 2, 100); },
         "navpoints.bin: nav point 2 lies outside the grid"},
        {"nav point above the grid", 1, [&](auto& b) { put16(b, 4 + 4 * 3 + 2, 0xFFFF); },
         "navpoints.bin: nav point 3 lies outside the grid"},
        {"table short", 2, [](auto& b) { b.pop_back(); }, "navtable.bin: not 4 x 4 entries of 6 bytes"},
        {"next hop past the last point", 2, [&](auto& b) { put16(b, (0 * n + 3) * 6 + 4, 4); },
         "navtable.bin: next hop 4 is not a nav point"},
        {"negative next hop", 2, [&](auto& b) { put16(b, (2 * n + 1) * 6 + 4, 0xFFFF); },
         "navtable.bin: next hop -1 is not a nav point"},
        // 0 -> 1 -> 0 on the way to 3 never arrives.
        {"next hops in a loop", 2, [&](auto& b) { put16(b, (1 * n + 3) * 6 + 4, 0); },
         "navtable.bin: the way from 0 to 3 does not arrive within 3 hops"},
        {"fixed route of no points", 3, [](auto& b) { std::memset(b.data(), 0, 4); },
         "fixedroutes.bin: route 0 has no points"},
        {"fixed routes cut short", 3, [](auto& b) { b.resize(b.size() - 2); },
         "fixedroutes.bin: route 399 is cut short"},
        {"fixed routes missing", 3, [](auto& b) { b.resize(8); }, "fixedroutes.bin: route 1 is missing"},
        {"bytes after the routes", 3, [](auto& b) { b.push_back(7); },
         "fixedroutes.bin: 1 bytes after the last route"},
        {"no key for the table", -1, nullptr, "no \"Navpointmatrix\" in [Navmap0]"},
        {"table file missing", 2, nullptr, "cannot read navdata/navtable.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewrites the data files and the INI file for each case, which undoes the damage,
        // deletion or missing key left by the case before.
        ASSERT_TRUE(WriteNavData(good, m_folder.string(), &error)) << error;
        // The INI case must be picked out first: its spoil is empty too, and the next branch would
        // index files with -1.
        if (c.file < 0) {
            // The INI file gets three of its four keys, leaving out Navpointmatrix. The stream is
            // a temporary, so the file is flushed and closed at the end of the statement, before
            // Load reads it.
            std::ofstream(m_folder / "scripts/scrollmaps.ini", std::ios::trunc)
                << "[Navmap0]\nNavigationsmatrix = " << files[0] << "\nNavigationsvektor = " << files[1]
                << "\nWege_fix = " << files[3] << "\n";
        } else if (!c.spoil) {
            std::filesystem::remove(m_folder / files[c.file]);
        } else {
            std::vector<uint8_t> bytes = images[c.file];
            c.spoil(bytes);
            Overwrite(files[c.file], bytes);
        }
        // The INI file has just been written again, so a cached copy from an earlier case must go
        // before Load looks up the file names.
        g_IniCache.Clear();
        CSeaRouter router;
        const RouterLoadResult r = router.Load();
        EXPECT_FALSE(r.ok);
        // A substring search, because some cases give only the start of the message, such as "the
        // grid is not" without the size.
        EXPECT_NE(r.reason.find(c.message), std::string::npos) << r.reason;
        EXPECT_FALSE(router.IsLoaded());
        // Covers faults found late, such as in the fixed routes, when the nav points have already
        // been read: a failed load must still leave a count of 0.
        EXPECT_EQ(router.NavPointCount(), 0);
    }
}

// Works on the global router, so it empties it before and after; otherwise data loaded by another
// test would hide the first failure, or this test's data would leak into later ones.
TEST_F(SeaRouterTest, EnsureSeaRouterLoadsOnceAndReportsAFailure) {
    g_SeaRouter.FreeArrays();
    // No navigation data has been written yet, so the lookup stops at the first key,
    // Navigationsmatrix. The failure is not final: the same call succeeds further down once the
    // files exist.
    const RouterLoadResult missing = EnsureSeaRouter();
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.reason.find("Navigationsmatrix"), std::string::npos) << missing.reason;
    EXPECT_FALSE(g_SeaRouter.IsLoaded());

    std::string error;
    NavDataSet set = WalledSea();
    ASSERT_TRUE(ComputeNavMatrix(set, &error) && ComputeFixedRoutes(set, &error)) << error;
    ASSERT_TRUE(WriteNavData(set, m_folder.string(), &error)) << error;
    // The failed call above may have left the INI file's earlier state in the cache; without this
    // the new keys could go unseen.
    g_IniCache.Clear();
    EXPECT_TRUE(EnsureSeaRouter().ok);
    EXPECT_TRUE(g_SeaRouter.IsLoaded());
    // Loaded once: later calls keep the data even when the files are gone.
    std::filesystem::remove_all(m_folder / "navdata");
    EXPECT_TRUE(EnsureSeaRouter().ok);
    g_SeaRouter.FreeArrays();
}

// The cell is (map - 68) / 3.5375 + 0.5 for x, with 3.5254 for y, cut toward zero. For x = 70 that
// is 0.57 + 0.5 = 1.07, cell 1; for x = 63 it is -1.41 + 0.5 = -0.91, cell 0.
TEST(SeaRouterCells, MapToCellAndBackAtCellEdges) {
    struct Case {
        int32_t x, y;
        NavCell cell;
    };
    // Truncation toward zero: everything from -1.5 to just under +0.5 cells is cell 0.
    for (const Case& c :
         {Case{62, 62, {-1, -1}}, Case{63, 63, {0, 0}}, Case{68, 68, {0, 0}}, Case{69, 69, {0, 0}},
          Case{70, 70, {1, 1}}, Case{73, 73, {1, 1}}, Case{74, 74, {2, 2}}, Case{2399, 1799, {659, 491}}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(CSeaRouter::MapToCell(c.x, c.y), c.cell);
    }
    struct Back {
        NavCell cell;
        RoutePoint point;
    };
    // The way back rounds to the nearest pixel: cell 1 gives 68 + 3.54 = 71.54, so 72. The two
    // axes have different scales, which shows at cell 100: 421.75 becomes 422 in x, 420.54 becomes
    // 421 in y.
    for (const Back& b : {Back{{0, 0}, {68, 68}}, Back{{1, 1}, {72, 72}}, Back{{2, 2}, {75, 75}},
                          Back{{10, 10}, {103, 103}}, Back{{100, 100}, {422, 421}}}) {
        EXPECT_EQ(CSeaRouter::CellToMap(b.cell), b.point);
    }
}

TEST_F(SeaRouterTest, OpenWaterAndLineOfSightOnTheGrid) {
    CSeaRouter router;
    ASSERT_TRUE(WriteAndLoad(WalledSea(), router).ok);
    // IsWater takes points already shifted by -68.
    EXPECT_TRUE(router.IsWater(0, 0));
    EXPECT_FALSE(router.IsWater(-1, 0));  // rounds to cell 0, yet lies off the grid
    EXPECT_FALSE(router.IsWater(0, -1));
    EXPECT_FALSE(router.IsWater(50 * 3.5375, 10 * 3.5254));  // the wall
    // Columns run from 0 to 99, so column 100 is refused just as a negative coordinate is: off the
    // grid counts as not water.
    EXPECT_FALSE(router.IsWater(100 * 3.5375, 0));           // one column past the grid

    // The walk tests q and the cells between but not p, and equal cells are visible without a
    // test. The same two cells, (40, 10) and land cell (50, 10), thus give false or true depending
    // on which one is q.
    ExpectSight(router, {
                            {"a land cell to itself", {50, 10}, {50, 10}, true},
                            {"from a land cell Q", {40, 10}, {50, 10}, false},
                            {"to a land cell P (P is not tested)", {50, 10}, {40, 10}, true},
                            {"across the wall", {40, 10}, {60, 10}, false},
                            {"below the wall", {40, 57}, {60, 57}, true},
                            {"steep line", {20, 5}, {25, 58}, true},
                            {"off the grid", {-1, 5}, {10, 5}, true},  // Q on the grid, P never tested
                            {"from off the grid", {10, 5}, {-1, 5}, false},
                        });
}

// Barriers are fixed lines in cell coordinates that block sight even over open water. The cases
// use one along column 330, whose last row is 259, and one along row 65, whose first column is
// 447.
TEST_F(SeaRouterTest, BarriersBlockWhateverTheGridSays) {
    CSeaRouter router;
    // The barriers lie hundreds of cells out, so the small 100 x 60 grid would not reach them. The
    // grid has no walls, so a blocked line between two cells on it can only come from a barrier.
    NavDataSet open = MakeNavGrid(660, 492, {});
    // One nav point is enough here, but there must be one: a file with a count of 0 is refused.
    open.navPoints = {{10, 10}};
    ASSERT_TRUE(WriteAndLoad(open, router).ok);
    // Both ends of a barrier belong to it, and a line that merely ends on it is blocked. A line
    // running along the barrier does not cross it and stays visible.
    ExpectSight(router, {
                            {"across a vertical barrier", {320, 100}, {340, 100}, false},
                            {"touching its last row", {320, 259}, {340, 259}, false},
                            {"one row past its end", {320, 260}, {340, 260}, true},
                            {"ending on the barrier", {320, 100}, {330, 100}, false},
                            {"parallel on its line", {330, 10}, {330, 100}, true},
                            {"across a horizontal barrier", {500, 50}, {500, 80}, false},
                            {"touching its first column", {447, 50}, {447, 80}, false},
                            {"one column before it", {446, 50}, {446, 80}, true},
                            {"parallel on a horizontal line", {450, 65}, {590, 65}, true},
                            {"across a barrier toward a cell off the grid", {700, 100}, {600, 100}, false},
                        });
}

// Start cell (20, 30) sees nav points 0 and 1 on its side of a full wall; the end cell
// (85, 30) sees only nav point 2. The table is written by hand.
TEST_F(SeaRouterTest, NavPointPairTiesAndEmptyLists) {
    struct Case {
        const char* name;
        int32_t secondX;  // nav point 1 at (secondX, 30): 10 or 9 cells from the start
        // Table distances from nav points 0 and 1 to nav point 2. A pair's total is start to first
        // point, plus this, plus last point to end.
        float m02, m12;
        std::pair<int, int> pair;
    };
    // Nav point 2 is 5 cells from the end in each case and so never decides. In the fourth case
    // the totals are 10 + 5 + 5 = 20 against 10 + 1 + 5 = 16, so the later pair wins; the fifth
    // turns this round.
    const Case cases[] = {
        // Equal totals and equal table distances: the later pair in list order.
        {"equal in everything", 30, 0.0f, 0.0f, {1, 2}},
        // Equal totals (11 + 10 = 12 + 9): the smaller table distance wins.
        {"equal totals, first has the shorter table way", 29, 11.0f, 12.0f, {0, 2}},
        {"totals apart by less than the tie margin", 30, 1e-8f, 0.0f, {1, 2}},
        {"a clearly shorter later pair", 30, 5.0f, 1.0f, {1, 2}},
        {"a clearly longer later pair", 30, 1.0f, 5.0f, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The wall fills column 50 from row 0 to 59, leaving no gap, so neither end can see the
        // nav points on the other side.
        NavDataSet set = MakeNavGrid(100, 60, {{50, 0, 50, 59}});
        set.navPoints = {{10, 30}, {c.secondX, 30}, {80, 30}};
        set.matrix.assign(9, {});
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                set.matrix[static_cast<size_t>(i * 3 + j)].nextHop = static_cast<int16_t>(j);
        // Only these two entries matter, since the start sees points 0 and 1 and the end sees
        // point 2. The next hops above name the target itself, so the loader's arrival check is
        // met in one hop.
        set.matrix[0 * 3 + 2].distance = c.m02;
        set.matrix[1 * 3 + 2].distance = c.m12;
        CSeaRouter router;
        ASSERT_TRUE(WriteAndLoad(set, router).ok);
        EXPECT_EQ(router.FindNavPointPair({20, 30}, {85, 30}), c.pair);
        // With one end off the grid the result is (0, 0) even though the other end still sees its
        // points; the first call does not give (0, 2). Callers cannot tell this from a real pair
        // of 0 and 0.
        if (c.secondX == 30) {
            // Off the grid no nav point is seen (the walk meets blocked cells first): (0, 0).
            EXPECT_EQ(router.FindNavPointPair({-20, 30}, {85, 30}), (std::pair<int, int>{0, 0}));
            EXPECT_EQ(router.FindNavPointPair({20, 30}, {150, 30}), (std::pair<int, int>{0, 0}));
        }
    }
}

// Inside a town's box the answer is the town's harbour, elsewhere the point itself with town 20,
// meaning none. Box edges are outside, but the harbour point itself counts even when it lies on an
// edge.
TEST(SeaRouterTowns, TownsAtPoints) {
    struct Case {
        RoutePoint p;
        int town;
        RoutePoint answer;
    };
    const Case cases[] = {
        {{183, 1419}, 15, {183, 1419}},    // town 15's harbour lies on its box's right edge
        {{183, 1418}, 20, {183, 1418}},    // the right edge itself belongs to no town
        {{161, 1408}, 20, {161, 1408}},    // the left edge
        {{162, 1408}, 15, {183, 1419}},    // just inside
        {{1000, 1310}, 20, {1000, 1310}},  // the top edge of town 0
        {{1000, 1311}, 0, {1010, 1313}},  {{1010, 1313}, 0, {1010, 1313}}, {{5, 5}, 20, {5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
        const TownAtPoint t = CSeaRouter::FindTownAtPoint(c.p);
        EXPECT_EQ(t.town, c.town);
        EXPECT_EQ(t.point, c.answer);
        // The same lookup with a different mark for no town: -1 here, 20 above.
        EXPECT_EQ(CSeaRouter::GetTownIndexAtPoint(c.p), c.town == 20 ? -1 : c.town);
    }
}

TEST(SeaRouterHitTest, ClicksOnADrawnRoute) {
    // A flat leg, a repeated point (no extent) and a steep leg.
    const RoutePoint route[] = {{100, 100}, {200, 100}, {200, 100}, {200, 300}};
    struct Case {
        const char* name;
        // x and y are the click on screen, and adding the scroll gives the chart position: 50 +
        // 100 and 52 + 50 make (150, 102). first is the index of the segment the ship is on;
        // earlier ones are not tested.
        int32_t x, y, first, shipX, shipY, scrollX, scrollY;
        bool hit;
    };
    // Two pixels off a leg still hits, three do not. On the first tested leg only the part ahead
    // of the ship counts: with the ship at x = 180 a click at 150 misses. Later legs count in
    // full. A first index at or past the count of 4 gives no hit.
    const Case cases[] = {
        {"on the flat leg", 150, 102, 0, 100, 100, 0, 0, true},
        {"three pixels off it", 150, 103, 0, 100, 100, 0, 0, false},
        {"with the chart scrolled", 50, 52, 0, 100, 100, 100, 50, true},
        {"behind the ship on the first leg", 150, 100, 0, 180, 100, 0, 0, false},
        {"behind the ship, but on a later leg", 200, 150, 0, 180, 100, 0, 0, true},
        {"past the end of the flat leg", 210, 100, 0, 100, 100, 0, 0, false},
        {"on the steep leg from the repeated point", 199, 250, 2, 200, 100, 0, 0, true},
        {"first segment at the count", 150, 100, 4, 100, 100, 0, 0, false},
        {"first segment beyond the count", 150, 100, 9, 100, 100, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            CSeaRouter::IsPointOnRoute(route, 4, c.x, c.y, c.first, c.shipX, c.shipY, c.scrollX, c.scrollY),
            c.hit);
    }
}

}  // namespace

namespace {
// The driver's set: every harbour in open water and every fixed route running from its
// harbour to the other's.
TEST_F(SeaRouterTest, TheChartFixtureJoinsEveryPairOfTowns) {
    std::string error;
    ASSERT_TRUE(WriteChartFixture(m_folder.string(), &error)) << error;
    g_IniCache.Clear();
    CSeaRouter router;
    const RouterLoadResult r = router.Load();
    ASSERT_TRUE(r.ok) << r.reason;
    for (int from = 0; from < kTownCount; ++from) {
        const TownChartPoint& f = g_TownChartPoints[from];
        // IsWater wants chart points with the 68-pixel margin already taken off.
        EXPECT_TRUE(router.IsWater(f.harbourX - 68, f.harbourY - 68)) << "town " << from;
        for (int to = 0; to < kTownCount; ++to) {
            const TownChartPoint& t = g_TownChartPoints[to];
            const RoutePointList& route = router.FixedRoute(from * kTownCount + to);
            // ASSERT, not EXPECT: front and back below must not be called on an empty list.
            ASSERT_GE(route.Count(), 1);
            EXPECT_EQ(route.m_points.front(), (RoutePoint{f.harbourX, f.harbourY}));
            EXPECT_EQ(route.m_points.back(), (RoutePoint{t.harbourX, t.harbourY}));
            // Between different towns the route has a way, not a lone point.
            EXPECT_EQ(route.Count() == 1, from == to) << from << " to " << to;
        }
    }
}
}  // namespace
