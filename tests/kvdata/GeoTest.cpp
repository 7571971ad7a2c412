#include <gtest/gtest.h>

#include <cmath>

#include "CprWriter.h"
#include "DataFixture.h"
#include "DataStages.h"
#include "GeoChart.h"
#include "fleet/BandPositions.h"
#include "fleet/SeaRouter.h"
#include "fleet/TownChartPoints.h"
#include "gamescreen/ChartTables.h"

namespace fs = std::filesystem;

namespace {
const fs::path kGeoDir = fs::path(KV_DATA_DIR) / "geo";

AnchorSet ShippedAnchors() {
    AnchorSet set;
    SourceError error;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadFileBytes(kGeoDir / "anchors.txt", bytes));
    EXPECT_TRUE(ParseAnchors(std::string(bytes.begin(), bytes.end()), "anchors.txt", GeoBox(), set, error))
        << error.Text();
    return set;
}

// A chart of open water inside the land frame, with its grid: every rule of the check holds.
ChartGeography OpenSea() {
    ChartGeography geo;
    geo.mask = Canvas8(kChartWidth, kChartHeight, kLand);
    FillRect(geo.mask,
             {kChartFrame, kChartFrame, kChartWidth - 2 * kChartFrame, kChartHeight - 2 * kChartFrame},
             kWater);
    geo.grid = GridFromMask(geo.mask, kGridWidth, kGridHeight);
    return geo;
}

NavGrid Grid40x30(uint8_t fill) {
    NavGrid grid;
    grid.width = 40;
    grid.height = 30;
    grid.cells.assign(40 * 30, fill);
    return grid;
}

void SetCell(NavGrid& grid, int x, int y, uint8_t value) {
    grid.cells[size_t(y) * size_t(grid.width) + size_t(x)] = value;
}

NavCell HarbourCell(int town) {
    return CSeaRouter::MapToCell(g_TownChartPoints[town].harbourX, g_TownChartPoints[town].harbourY);
}

bool Mentions(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}
}  // namespace

TEST(GeoProjection, EveryAnchorLandsOnItsChartPoint) {
    const AnchorSet set = ShippedAnchors();
    ASSERT_EQ(set.townCount, size_t(kTownCount));
    ASSERT_GT(set.anchors.size(), set.townCount);  // extra anchors move the coast
    ChartProjection projection;
    std::string why;
    int line = 0;
    ASSERT_TRUE(projection.Fit(set.anchors, set.townCount, why, line)) << why;
    for (size_t i = 0; i < set.anchors.size(); ++i) {
        const ChartPointD at = projection.Project(set.anchors[i].geo);
        EXPECT_NEAR(at.x, set.anchors[i].chart.x, 0.01) << "anchor of line " << set.anchors[i].line;
        EXPECT_NEAR(at.y, set.anchors[i].chart.y, 0.01) << "anchor of line " << set.anchors[i].line;
    }
    // The towns sit on the harbour column of the town table.
    EXPECT_EQ(set.anchors[15].chart.x, 183.0);
    EXPECT_EQ(set.anchors[15].chart.y, 1419.0);
    GeoPoint where;
    EXPECT_GT(projection.SmallestJacobian({-14, 45}, {40, 66}, 0.1, kChartWidth, kChartHeight, where), 0.0);
}

TEST(GeoProjection, AnchorsThatCrossFoldTheChartAndFailTheBuild) {
    // Two places a quarter degree apart whose chart points are swapped east for west.
    GeoSourceSet sources;
    sources.anchors = ShippedAnchors();
    sources.anchors.anchors.push_back({{4.00, 56.00}, {560, 800}, 901});
    sources.anchors.anchors.push_back({{4.25, 56.00}, {500, 800}, 902});
    ChartProjection projection;
    std::string why;
    int line = 0;
    ASSERT_TRUE(projection.Fit(sources.anchors.anchors, sources.anchors.townCount, why, line)) << why;
    GeoPoint where;
    EXPECT_LT(projection.SmallestJacobian({-14, 45}, {40, 66}, 0.05, kChartWidth, kChartHeight, where), 0.0);
    EXPECT_NEAR(where.lon, 4.1, 1.0);

    ChartGeography geo;
    SourceError error;
    EXPECT_FALSE(BuildChartGeography(sources, geo, error));
    EXPECT_NE(error.Text().find("anchors.txt: the anchors fold the chart"), std::string::npos)
        << error.Text();
}

TEST(GeoGrid, ACellIsWaterFromTenOfItsSixteenSamples) {
    // Cell (10, 10) of a 40 x 30 grid samples the pixel columns 102, 102, 103, 104 and the rows
    // 101, 102, 103, 104 (centre 103.375, 103.254; samples an eighth, three eighths of a cell out).
    struct Case {
        std::vector<Point> water;
        bool expected;
    };
    const std::vector<Point> column102 = {{102, 101}, {102, 102}, {102, 103}, {102, 104}};
    auto with = [&](std::vector<Point> extra) {
        extra.insert(extra.end(), column102.begin(), column102.end());
        return extra;
    };
    const Case cases[] = {
        {column102, false},                                   // 8 of 16
        {with({{103, 101}}), false},                          // 9
        {with({{103, 101}, {103, 102}}), true},               // 10: 62.5 %
        {with({{101, 101}, {105, 101}, {103, 100}}), false},  // pixels beside the samples count for nothing
    };
    for (const Case& c : cases) {
        Canvas8 mask(2 * kChartFrame + 40 * 4, 2 * kChartFrame + 30 * 4, kLand);
        for (const Point& p : c.water)
            mask.Plot(p.x, p.y, kWater);
        const NavGrid grid = GridFromMask(mask, 40, 30);
        EXPECT_EQ(grid.At(10, 10) == kWater, c.expected) << c.water.size() << " water pixels";
        EXPECT_EQ(grid.At(11, 10), kLand);
    }
}

TEST(GeoGrid, WaterCutOffFromTheLargestSeaBecomesLand) {
    // A 40 x 30 grid: a sea on the left, a lake touching it only corner to corner, a pond.
    NavGrid grid = Grid40x30(kLand);
    for (int y = 1; y < 29; ++y)
        for (int x = 1; x < 15; ++x)
            SetCell(grid, x, y, kWater);
    for (int y = 5; y < 9; ++y)
        for (int x = 15 + 1; x < 20; ++x)  // starts one column off the sea...
            SetCell(grid, x, y, y == 5 && x == 16 ? kLand : kWater);
    SetCell(grid, 15, 4, kWater);  // ...and meets it only at the corner (15, 4) - (16, 5)
    SetCell(grid, 30, 20, kWater);
    const int sea = 14 * 28 + 1;
    EXPECT_EQ(FillSpecks(grid), 4 * 4 - 1 + 1);
    int water = 0;
    for (uint8_t c : grid.cells)
        water += c == kWater;
    EXPECT_EQ(water, sea);
    EXPECT_EQ(grid.At(17, 6), kLand);
    EXPECT_EQ(grid.At(30, 20), kLand);
}

TEST(GeoGrid, TheWaterTestSeesTheFrameAsLandLikeTheGrid) {
    const NavGrid open = Grid40x30(kWater);
    // A shifted point just below 0 rounds to cell 0 but is land; 0 itself is cell 0.
    EXPECT_FALSE(GridIsWater(open, -1, 10));
    EXPECT_FALSE(GridIsWater(open, 10, -1));
    EXPECT_TRUE(GridIsWater(open, 0, 0));
    // From a mask, the frame makes the outer cells land: the two tests agree there.
    const ChartGeography geo = OpenSea();
    for (int y = 0; y < kGridHeight; y += 50) {
        EXPECT_EQ(geo.grid.At(0, y), kLand);
        EXPECT_EQ(geo.grid.At(kGridWidth - 1, y), kLand);
    }
    EXPECT_EQ(geo.grid.At(1, 1), kWater);
    EXPECT_EQ(geo.grid.At(639, 471), kWater);
}

TEST(GeoMask, AHarbourOnLandGetsAChannelToOpenWaterOfTheMainSea) {
    // A 200 x 100 mask: the sea from x 120 on; a one-pixel creek from it towards the harbour; a
    // pond nearer than the sea. The channel goes to the sea's open water, not the creek or pond.
    Canvas8 mask(200, 100, kLand);
    FillRect(mask, {120, 0, 80, 100}, kWater);
    FillRect(mask, {75, 50, 45, 1}, kWater);
    FillRect(mask, {60, 30, 8, 8}, kWater);
    std::vector<int32_t> labels;
    const int sea = LabelWater(mask, labels);
    ASSERT_NE(sea, 0);
    std::vector<CutChannel> cuts;
    ASSERT_TRUE(CutToMainSea(mask, labels, sea, {70, 50}, kHarbourChannelWidth, cuts));
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].to.x, 124);  // four pixels in: water all around
    EXPECT_EQ(cuts[0].to.y, 50);
    for (int x = 66; x < 124; ++x)
        EXPECT_EQ(mask.Get(x, 50), kWater) << x;
    // Ten pixels wide: centres within 5 pixels of the line's.
    EXPECT_EQ(mask.Get(70, 45), kWater);
    EXPECT_EQ(mask.Get(70, 55), kWater);
    EXPECT_EQ(mask.Get(70, 44), kLand);
    EXPECT_EQ(mask.Get(70, 56), kLand);
    // Sixty pixels are the limit.
    EXPECT_FALSE(CutToMainSea(mask, labels, sea, {10, 90}, kHarbourChannelWidth, cuts));
    EXPECT_EQ(cuts.size(), 1u);
}

TEST(GeoCheck, EachBrokenRuleFailsWithItsOwnMessage) {
    struct Case {
        const char* name;
        void (*breakIt)(ChartGeography&);
        const char* message;
    };
    const Case cases[] = {
        {"harbour on land",
         [](ChartGeography& g) { SetCell(g.grid, HarbourCell(4).x, HarbourCell(4).y, kLand); },
         "town 4: harbour cell (491, 204) is land"},
        {"harbour in a lake",
         [](ChartGeography& g) {
             const NavCell h = HarbourCell(12);
             for (int y = -2; y <= 2; ++y)
                 for (int x = -2; x <= 2; ++x)
                     if (std::abs(x) == 2 || std::abs(y) == 2)
                         SetCell(g.grid, h.x + x, h.y + y, kLand);
         },
         "town 12: harbour cell (186, 27) is not connected to the main sea"},
        {"river area closed",
         [](ChartGeography& g) {
             // Land all around area 3: Cologne's water stays in it.
             for (int y = 395; y <= 465; ++y)
                 for (int x = 145; x <= 190; ++x) {
                     const RoutePoint p = CSeaRouter::CellToMap({x, y});
                     if (!kRiverAreas[2].Contains(p.x, p.y))
                         SetCell(g.grid, x, y, kLand);
                 }
         },
         "river area 3: no water channel from town 16 to the sea"},
        {"band position on land",
         [](ChartGeography& g) { g.mask.Plot(kBandPositions[7].x, kBandPositions[7].y, kLand); },
         "band position 7 at (764, 388) is on land"},
        {"expedition area silted up",
         [](ChartGeography& g) {
             FillRect(g.mask, {69, 1600, 49, 50}, kLand);
         },
         "the expedition area is only 77.3 % water"},
    };
    EXPECT_TRUE(CheckChartGeography(OpenSea()).errors.empty());
    for (const Case& c : cases) {
        ChartGeography geo = OpenSea();
        c.breakIt(geo);
        const GeoFindings found = CheckChartGeography(geo);
        EXPECT_TRUE(Mentions(found.errors, c.message))
            << c.name << ": " << ::testing::PrintToString(found.errors);
    }
}

TEST(GeoCheck, WarningsNameTheBarriersZonesAndPointsThatLookWrong) {
    // Open sea everywhere: every barrier stands in water, nothing else is amiss.
    const GeoFindings open = CheckChartGeography(OpenSea());
    EXPECT_TRUE(Mentions(open.warnings, "barrier 1 has only 0.3 % of its cells on land"));  // the frame
    EXPECT_TRUE(Mentions(open.warnings, "barrier 17 has only"));
    EXPECT_FALSE(Mentions(open.warnings, "weather set"));
    EXPECT_FALSE(Mentions(open.warnings, "zone"));
    EXPECT_FALSE(Mentions(open.warnings, "mission point"));
    // Land over the north-west: storm zone 9 (cells 30..183 x 30..128), weather set B, and
    // the points there.
    ChartGeography geo = OpenSea();
    FillRect(geo.mask, {0, 0, 720, 560}, kLand);
    geo.grid = GridFromMask(geo.mask, kGridWidth, kGridHeight);
    const GeoFindings land = CheckChartGeography(geo);
    EXPECT_TRUE(Mentions(land.warnings, "storm zone 9 is only 0.0 % water"));
    EXPECT_TRUE(Mentions(land.warnings, "iceberg zone 0 is only"));
    EXPECT_TRUE(Mentions(land.warnings, "weather set B is only"));
    EXPECT_TRUE(Mentions(land.warnings, "mission point 0 at (90, 483) is on land"));
    EXPECT_TRUE(
        Mentions(land.warnings, "town 19: its button box neither holds its harbour nor touches water") ==
        false);  // its box holds its harbour
}

using GeoStageTest = DataFixture;

TEST_F(GeoStageTest, BadSourcesStopTheStageWithFileLineAndReason) {
    struct Case {
        const char* file;
        std::string find, replace;  // in the shipped file; empty find: append
        const char* message;
    };
    const Case cases[] = {
        {"land-50m.txt", "", "ring 2\n1 50\n2 51\n", "land-50m.txt:"},
        {"land-50m.txt", "", "ring 3\n1 50\n2 5x1\n3 50\n", "expected 'lon lat' as two numbers"},
        {"land-50m.txt", "", "ring 4\n1 50\n2 51\n", "the file ends inside the block"},
        {"land-50m.txt", "", "ring 3\n1 50\n2 51\n-20 50\n", "point outside the clip box"},
        {"anchors.txt", "", "point 1.0 50.0 1e9 5\n", "chart point beyond 10000 pixels"},
        {"anchors.txt", "", "point 45.0 60.0 2300 200\n", "anchor outside the clip box"},
        {"anchors.txt", "", "point 10.69 53.87 1000 1300\n", "on the same point as the anchor of line 5"},
        {"anchors.txt", "town 19 -3.19 55.95", "", "no anchor for town 19"},
        {"edits.txt", "", "channel Dry 0 10\n1200 1700\n1210 1700\nend\n", "channel 'Dry' starts on land"},
        {"edits.txt", "", "channel Astray 3 10\n689 1645\n720 1645\nend\n",
         "channel 'Astray' leaves river area 3 at (720, 1645)"},
    };
    for (const Case& c : cases) {
        const fs::path data = m_dir / "data";
        fs::remove_all(data);
        fs::create_directories(data);
        fs::copy(kGeoDir, data / "geo");
        std::string text = ReadText(data / "geo" / c.file);
        if (c.find.empty()) {
            text += c.replace;
        } else {
            const size_t at = text.find(c.find);
            ASSERT_NE(at, std::string::npos) << c.find;
            text.replace(at, c.find.size(), c.replace);
        }
        ASSERT_TRUE(WriteTextFiles(data, {{"geo/" + std::string(c.file), text}}));
        BuildContext ctx;
        ctx.dataDir = data;
        SourceError error;
        EXPECT_FALSE(RunStages(ctx, {"geo"}, error)) << c.message;
        EXPECT_NE(error.Text().find(c.message), std::string::npos) << "got: " << error.Text();
        EXPECT_NE(error.Text().find(std::string("data/geo/") + c.file), std::string::npos) << error.Text();
        EXPECT_EQ(ctx.geography, nullptr);
    }
}

TEST_F(GeoStageTest, TheShippedChartPassesAndTwoRunsGiveTheSameMaskAndGrid) {
    // One run draws the review pictures, which change nothing else.
    BuildContext a, b;
    a.dataDir = b.dataDir = KV_DATA_DIR;
    a.drawReview = true;
    SourceError error;
    ASSERT_TRUE(RunStages(a, {"geo"}, error)) << error.Text();
    ASSERT_TRUE(RunStages(b, {"geo"}, error)) << error.Text();
    ASSERT_NE(a.geography, nullptr);
    EXPECT_EQ(a.geography->grid.width, 641);
    EXPECT_EQ(a.geography->grid.height, 473);
    EXPECT_TRUE(a.geography->mask.Pixels() == b.geography->mask.Pixels());
    EXPECT_TRUE(a.geography->grid.cells == b.geography->grid.cells);
    for (const char* name : {"geo-mask.png", "geo-grid.png", "geo-zones.png"}) {
        ASSERT_TRUE(a.review.count(name)) << name;
        EXPECT_GT(a.review.at(name).size(), 1000u) << name;
    }
    EXPECT_TRUE(b.review.empty());
    EXPECT_EQ(a.warnings, b.warnings);
    // Every harbour lies on water of the one sea.
    for (int t = 0; t < kTownCount; ++t)
        EXPECT_EQ(a.geography->grid.At(HarbourCell(t).x, HarbourCell(t).y), kWater) << "town " << t;
}
