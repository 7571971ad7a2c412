// The town ground: footprints on the staggered grid, the ring order of the searches, the site
// searches, streets joining new buildings, removal, paving, the inside of the wall, gate
// sites, the build-menu masks, the table of neighbour sites, and operations at the grid's ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <tuple>
#include <utility>

#include "LotMapFixture.h"
#include "world/BuildingTypes.h"

namespace {

using Cells = std::vector<std::pair<int, int>>;

std::vector<std::string> Blank(int rows, int columns, char c = '.') {
    return std::vector<std::string>(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), c));
}
std::vector<std::string> MaskRows(const std::vector<uint8_t>& mask, int rows, int columns) {
    std::vector<std::string> out = Blank(rows, columns);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            if (mask[static_cast<size_t>(c) * rows + r])
                out[r][c] = '#';
    return out;
}
int Count(const CTownLotMap& map, uint8_t value, uint8_t mask = 0x7F) {
    int n = 0;
    for (uint8_t c : map.m_cells)
        n += (c & mask) == value;
    return n;
}

// The fisherman's house occupies its footprint without streets: the 2 x 3 class-0 footprint,
// B cells down-left from the anchor, A such lines each one up-left of the last.
TEST_F(LotMapTest, FootprintsFollowTheStaggeredGrid) {
    struct Case {
        int row, column;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {3, 6, {"........", "........", ".....O..", "...OOOO.", "....O...", "........"}},
        {3, 5, {"........", "........", "........", "...OOO..", "..OOO...", "........"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        CTownLotMap map = Drawn(Blank(6, 8));
        map.Cell(c.row, c.column) = 14;
        map.OccupyFootprint(c.row, c.column, false, BT_FISHERMAN, 32);
        EXPECT_EQ(DescribeTownMap(map), c.expected);
    }
}

TEST_F(LotMapTest, FootprintsMustLieInTheGridOnFreeGround) {
    const CTownLotMap map = Drawn(Blank(8, 10));
    struct Case {
        int row, column, lotClass;
        bool fits;
    };
    const Case cases[] = {
        {3, 6, 0, true},   {1, 6, 0, true},   {0, 6, 0, false}, {0, 5, 1, false},  // up-left off the top
        {6, 6, 0, true},   {7, 6, 0, false},                                       // down-left off the bottom
        {3, 3, 0, true},   {3, 2, 0, false},  {4, 9, 7, true},  {0, 9, 7, false},  // left edge, large class
        {-1, 3, 0, false}, {3, 3, 12, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map.CanPlaceFootprint(c.row, c.column, c.lotClass), c.fits)
            << c.row << "," << c.column << " class " << c.lotClass;
    CTownLotMap blocked = Drawn(Blank(8, 10));
    blocked.Cell(4, 4) = 11;
    EXPECT_FALSE(blocked.CanPlaceFootprint(3, 6, 0));  // (4, 4) is its last cell
    EXPECT_FALSE(blocked.CanPlaceFootprint(3, 7, 0));  // and its first of the second line
    EXPECT_TRUE(blocked.CanPlaceFootprint(2, 8, 0));
}

// Finding and clearing shore sites one by one gives the order of the rings.
TEST_F(LotMapTest, RingsAreSearchedInOrder) {
    CTownLotMap map = Drawn(Blank(12, 12, 'F'));
    map.Cell(5, 6) = 32;
    const Cells expected = {{4, 5}, {5, 5}, {5, 7}, {4, 7}, {4, 4}, {5, 4},
                            {6, 4}, {6, 6}, {6, 8}, {5, 8}, {4, 8}, {4, 6}};
    Cells found;
    for (size_t k = 0; k < expected.size(); ++k) {
        int r = 5, c = 6;
        ASSERT_TRUE(map.FindShoreSite(r, c));
        found.push_back({r, c});
        map.Cell(r, c) = 32;
    }
    EXPECT_EQ(found, expected);
}

TEST_F(LotMapTest, SearchesStartAtPointZeroAndFailOutsideTheGrid) {
    CTownLotMap map = Drawn(Blank(10, 10));
    map.m_points[0] = TownPoint{7, 2};
    map.Cell(7, 3) = 32 | 1;  // production class 0 next to point 0
    map.Cell(1, 8) = 32 | 1;
    int r = -1, c = 40;
    ASSERT_TRUE(map.FindBuildSite(r, c, 3, 32, false));
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(7, 3));
    r = 1;
    c = 8;
    EXPECT_TRUE(map.FindBuildSite(r, c, 3, 32, false));
    EXPECT_FALSE(map.FindBuildSite(r, c, 3, 32, true));  // not inside the wall
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(1, 8));
    // Nothing of the kind anywhere: the rings run off the grid and the search fails.
    r = 2;
    c = 2;
    EXPECT_FALSE(map.FindShoreSite(r, c));
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(2, 2));
    EXPECT_FALSE(map.FindBuildSite(r, c, BT_TOWN_WALL, 32, false));
}

TEST_F(LotMapTest, EachSiteSearchFindsItsSite) {
    CTownLotMap map = Drawn(Blank(10, 10));
    map.Cell(6, 3) = 132;  // a free house-lot triple: (6, 3), (6, 4) and (7, 2)
    map.Cell(6, 4) = 132;
    map.Cell(7, 2) = 132;
    map.Cell(2, 2) = 132;  // alone
    int r = 2, c = 2;
    ASSERT_TRUE(map.FindNearestFreeLot(r, c));
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(6, 3));

    map.Cell(8, 4) = 15;
    map.Cell(3, 6) = 15;
    map.Cell(4, 4) = 13;  // index of (3, 6) + columns - 2
    int o = 0;
    ASSERT_TRUE(map.FindLargeWellSite(r, c, o));
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(3, 6));
    EXPECT_EQ(o, 160);
    map.Cell(3, 6) = 32;
    ASSERT_TRUE(map.FindLargeWellSite(r, c, o));
    EXPECT_EQ(o, 96);  // (8, 4) stands in the last row: its cell below is outside
    map.Cell(8, 4) = 32;
    EXPECT_FALSE(map.FindLargeWellSite(r, c, o));
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(255, 255));

    map.Cell(5, 5) = 128 | 32 | 2;  // a house lot for orientation 224 inside the wall
    r = 0;
    c = 0;
    EXPECT_FALSE(map.FindBuildSite(r, c, BT_MERCHANTS_HOUSE, 32, false));
    ASSERT_TRUE(map.FindBuildSite(r, c, BT_MERCHANTS_HOUSE, 224, false));
    EXPECT_EQ(std::make_pair(r, c), std::make_pair(5, 5));
    EXPECT_EQ(map.IsCellFreeFor(BT_GABLED_HOUSE, 5, 5, false), 2);
    EXPECT_TRUE(map.IsSiteFreeFor(5, 5, BT_GABLED_HOUSE, 224));
    EXPECT_FALSE(map.IsSiteFreeFor(5, 5, BT_GABLED_HOUSE, 32));
}

// A building in open ground gets a street to the nearest street; one next to a street none.
TEST_F(LotMapTest, NewBuildingsAreJoinedToTheStreets) {
    std::vector<std::string> ground = Blank(16, 16, '2');
    ground[0] = std::string(16, 'U');
    CTownLotMap map = Drawn(ground);
    const int before = Count(map, 2);
    map.OccupyFootprint(12, 9, false, 5, 32);  // brewery, class 1
    EXPECT_EQ(Count(map, 11), 6);
    EXPECT_GT(Count(map, 2), before + 8);  // a strip two cells wide over some ten rows
    for (int r = 1; r < 9; ++r) {
        bool street = false;
        for (int c = 0; c < 16; ++c)
            street = street || map.Cell(r, c) == 2;
        EXPECT_TRUE(street) << "row " << r;
    }

    CTownLotMap near = Drawn(ground);
    near.OccupyFootprint(2, 10, false, 5, 32);  // its ring touches row 0
    ASSERT_EQ(Count(near, 11), 6);
    EXPECT_EQ(Count(near, 2), before);
}

// Removing a house gives its ground back and reopens classes 0, 1, 3 and 4 where those fit;
// class 2 is never reopened.
TEST_F(LotMapTest, RemovingAHouseReopensOnlyWhatFits) {
    CTownLotMap map = Drawn(Blank(12, 12, '+'), Blank(12, 12, '*'));
    map.OccupyFootprint(5, 6, false, BT_MERCHANTS_HOUSE, 32);
    ASSERT_EQ(map.Cell(5, 6), 128 + 11);
    map.ClearFootprint(5, 6, BT_MERCHANTS_HOUSE, 32);
    EXPECT_EQ(Count(map, 11), 0);
    // (5, 6): classes 0, 1, 3 fit; class 4 (4 x 5) reaches past the left edge.
    EXPECT_EQ(map.Cell(5, 6), 128 | 32 | 1 | 2 | 8);
    EXPECT_EQ(map.Cell(4, 10), 191);  // untouched
    // Exactly the class-2 anchors whose footprints overlapped the house stay without bit 2.
    const std::set<std::pair<int, int>> lost = {{5, 8}, {5, 7}, {6, 6}, {6, 5}, {4, 7}, {5, 6},
                                                {5, 5}, {6, 4}, {4, 6}, {4, 5}, {5, 4}, {5, 3}};
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c)
            EXPECT_EQ((map.Cell(r, c) & 4) == 0, lost.count({r, c}) == 1) << r << "," << c;
}

TEST_F(LotMapTest, PavingStopsAfterSixteenCells) {
    std::vector<std::string> ground = Blank(6, 10);
    ground[2] = "UUUUUUUUUU";
    ground[3] = "UUUUUUUUUU";
    CTownLotMap map = Drawn(ground, Blank(6, 10, '*'));
    map.m_points[0] = TownPoint{2, 4};
    EXPECT_EQ(map.PaveStreetCells(false), 16);
    EXPECT_EQ(map.Cell(2, 4), 129);
    EXPECT_EQ(Count(map, 129, 0xFF), 16);
    EXPECT_EQ(Count(map, 130, 0xFF), 4);
    EXPECT_EQ(map.PaveStreetCells(false), 4);
    EXPECT_EQ(map.PaveStreetCells(false), 0);
}

TEST_F(LotMapTest, TheInsideOfTheWallIsFilledFromPointZero) {
    CTownLotMap map =
        Drawn({"..........", ".LLLLLLLL.", ".L......L.", ".L......L.", ".LLLLLLLL.", ".........."});
    map.m_points[0] = TownPoint{2, 4};
    map.MarkInsideWall();
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 10; ++c) {
            const bool inside = r >= 2 && r <= 3 && c >= 2 && c <= 7;
            EXPECT_EQ((map.Cell(r, c) & 0x80) != 0, inside) << r << "," << c;
        }
}

// A gate opens the sites on the side its inside lies, falling back to the side away from the
// marked outside ground.
TEST_F(LotMapTest, GatesOpenTheSitesOfTheirInsideSide) {
    // Side 0 of a gate of type 37: the cell below is inside. Its first site, (-3, 2) class 0.
    CTownLotMap map = Drawn(Blank(20, 20));
    map.Cell(11, 10) |= 0x80;
    map.OpenGateSites(10, 10, BT_TOWN_GATE_A);
    // Three steps up-left and two up-right from (10, 10): (x 9, y 15), row 7 column 9.
    EXPECT_TRUE(map.Cell(7, 9) & 1);
    EXPECT_EQ(map.Cell(10, 10), 32);

    // Side 1 of type 38 (the cell above inside): site (1, -3) class 0 is at (x 8, y 24).
    CTownLotMap other = Drawn(Blank(20, 20));
    other.Cell(9, 10) |= 0x80;
    other.OpenGateSites(10, 10, BT_TOWN_GATE_B);
    EXPECT_TRUE(other.Cell(12, 8) & 1);

    // Neither side inside and no outside markers: side 0 is the fallback of type 37.
    CTownLotMap none = Drawn(Blank(20, 20));
    none.OpenGateSites(10, 10, BT_TOWN_GATE_A);
    EXPECT_TRUE(none.Cell(7, 9) & 1);
    EXPECT_EQ(Count(none, 0x40, 0x40), 0);  // the marks are gone again
}

TEST_F(LotMapTest, MasksShowTheFootprintsOfTheSites) {
    CTownLotMap map = Drawn(Blank(6, 8));
    map.Cell(3, 6) = 128 | 32 | 1;  // a house lot for orientation 32
    map.Cell(1, 2) = 14;            // a fishing site
    map.m_points[1] = TownPoint{2, 7};
    const std::vector<std::string> house = {"........", "........", ".....#..",
                                            "...####.", "....#...", "........"};
    EXPECT_EQ(MaskRows(map.BuildHouseLotMask(), 6, 8), house);
    EXPECT_EQ(map.m_changed, 0);
    EXPECT_EQ(MaskRows(map.BuildPlacementMask(BT_MERCHANTS_HOUSE, false), 6, 8), house);
    EXPECT_EQ(MaskRows(map.BuildPlacementMask(3, true), 6, 8), house);      // production, class 0
    EXPECT_TRUE(map.BuildPlacementMask(BT_TRADING_OFFICE, false).empty());  // class 7
    EXPECT_EQ(
        MaskRows(map.BuildFishingSiteMask(), 6, 8),
        (std::vector<std::string>{".#......", "###.....", "#.......", "........", "........", "........"}));
    EXPECT_EQ(
        MaskRows(map.BuildShipyardSiteMask(), 6, 8),
        (std::vector<std::string>{"........", "...###..", "..######", "....###.", "........", "........"}));
}

// The table of neighbour sites: classes 0..4 only, each entry once, every target a few steps
// away and its footprint clear of the new building (but for the first rows of class 1, which
// such a building's own cells refuse).
TEST_F(LotMapTest, NeighbourSitesAreADataTable) {
    for (int cls = 0; cls < kLotClassCount; ++cls) {
        SCOPED_TRACE(cls);
        int count = 0;
        const CTownLotMap::NeighbourSite* sites = CTownLotMap::NeighbourSites(cls, count);
        if (cls == 2 || cls >= 5) {
            EXPECT_EQ(count, 0);
            continue;
        }
        ASSERT_GT(count, 0);
        auto cellsOf = [](int x, int y, int a, int b) {
            std::set<std::pair<int, int>> s;
            for (int i = 0; i < a; ++i)
                for (int j = 0; j < b; ++j)
                    s.insert({x - i - j, y - i + j});
            return s;
        };
        const auto building = cellsOf(40, 40, kLotClassWidth[cls], kLotClassDepth[cls]);
        std::set<std::tuple<int, int, int>> seen;
        for (int k = 0; k < count; ++k) {
            const auto& e = sites[k];
            EXPECT_TRUE(e.lotClass >= 0 && e.lotClass <= 4);
            EXPECT_TRUE(seen.insert({e.lotClass, e.d1, e.d2}).second) << "duplicate " << k;
            const auto target = cellsOf(40 + e.d1 + e.d2, 40 + e.d1 - e.d2, kLotClassWidth[e.lotClass],
                                        kLotClassDepth[e.lotClass]);
            EXPECT_TRUE(std::abs(e.d1) <= 8 && std::abs(e.d2) <= 8 && (e.d1 != 0 || e.d2 != 0)) << k;
            if (cls == 1 && k < 4)
                continue;
            for (const auto& cell : target)
                EXPECT_EQ(building.count(cell), 0u) << "entry " << k;
        }
    }
    int count = 0;
    const CTownLotMap::NeighbourSite* first = CTownLotMap::NeighbourSites(0, count);
    EXPECT_EQ(first[0].d1, -4);
    EXPECT_EQ(first[0].d2, -1);
}

// Every operation at every cell of a small grid stays inside the cell array (run under the
// sanitizer preset); the grid keeps its size.
TEST_F(LotMapTest, OperationsAtTheGridsEndsStayInside) {
    const std::vector<std::string> ground = {"+F~QC+", "UHOL7+", "+8+MEF", "+2Q+C~"};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) {
            SCOPED_TRACE(r * 10 + c);
            CTownLotMap map = Drawn(ground, {"**  **", "*  * *", " ** **", "******"});
            map.m_points[0] = TownPoint{static_cast<uint8_t>(r), static_cast<uint8_t>(c)};
            map.m_points[1] = map.m_points[0];
            for (int type : {0, 4, 5, 21, 30, 31, 32, 34, 35, 37, 38}) {
                map.OccupyFootprint(r, c, true, type, 224);
                map.ClearFootprint(r, c, type, 32);
                int rr = r, cc = c;
                map.FindBuildSite(rr, cc, type, 32, false);
            }
            map.MarkTowerCells(r, c);
            map.MarkWallCells(r, c);
            map.OpenGateSites(r, c, 37);
            map.OpenGateSites(r, c, 38);
            map.MarkInsideWall();
            map.PaveStreetCells(false);
            int rr = r, cc = c, o = 0;
            map.FindNearestFreeLot(rr, cc);
            map.FindLargeWellSite(rr, cc, o);
            map.BuildPlacementMask(3, false);
            map.BuildHouseLotMask();
            map.BuildFishingSiteMask();
            map.BuildShipyardSiteMask();
            EXPECT_EQ(map.m_cells.size(), 24u);
        }
}

}  // namespace
