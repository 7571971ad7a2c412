// The sea chart's pictures as the chart stage makes them from the shipped sources: every pixel
// of the background in the band of what lies under it, the harbours on water, the rose in open
// water, the frame's rules; the ship sheets turned the way the fleet's headings point; and
// scrollmaps.ini keeping the navigation keys with the chart's in one [Navmap0].
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "ChartArt.h"
#include "ChartLayout.h"
#include "DataStages.h"
#include "GeoChart.h"
#include "fleet/TownChartPoints.h"
#include "gamescreen/ChartTables.h"

namespace {

struct ChartBuild {
    BuildContext ctx;
    ChartBackground background;
    bool ok = false;
    std::string error;
};

// The stages up to the chart's, run once for the whole suite (the background takes a while).
const ChartBuild& Built() {
    static const ChartBuild* build = [] {
        auto* b = new ChartBuild;
        b->ctx.dataDir = KV_DATA_DIR;
        SourceError error;
        b->ok = RunStages(b->ctx, {"fonts", "geo", "nav", "chart"}, error);
        b->error = error.Text();
        if (b->ok)
            b->background = PaintChartBackground(*b->ctx.geography);
        return b;
    }();
    return *build;
}

enum class Band { Sea, Land, Coast, Frame, Other };
Band BandOf(uint8_t v) {
    if (v < kLandFirst)
        return Band::Sea;
    if (v < kCoastFirst)
        return Band::Land;
    if (v < kFrameFirst)
        return Band::Coast;
    if (v < kFrameFirst + kFrameCount)
        return Band::Frame;
    return Band::Other;
}

bool InFrame(int x, int y) {
    return x < kChartFrame || y < kChartFrame || x >= kChartWidth - kChartFrame ||
           y >= kChartHeight - kChartFrame;
}

TEST(ChartBackground, EveryPixelIsInTheBandOfWhatLiesUnderIt) {
    const ChartBuild& b = Built();
    ASSERT_TRUE(b.ok) << b.error;
    const Canvas8& c = b.background.picture;
    ASSERT_EQ(c.Width(), kChartWidth);
    ASSERT_EQ(c.Height(), kChartHeight);
    EXPECT_EQ(c.Palette(), ChartPalette());
    const Canvas8& mask = b.ctx.geography->mask;
    const Point rose = b.background.roseCentre;
    const int reach = b.background.roseRadius + 30;
    std::map<std::string, int> wrong;
    for (int y = 0; y < kChartHeight; ++y)
        for (int x = 0; x < kChartWidth; ++x) {
            const uint8_t v = c.Get(x, y);
            const long dx = x - rose.x, dy = y - rose.y;
            if (dx * dx + dy * dy <= long(reach) * reach)
                continue;  // the rose is drawn in frame colours over the water
            if (InFrame(x, y)) {
                wrong["frame not in the frame band"] += BandOf(v) != Band::Frame;
            } else if (mask.Get(x, y) == kWater) {
                const bool water =
                    BandOf(v) == Band::Sea || v == kChartRiver || v == kChartWaterLine || v == kChartGridSea;
                wrong["water not drawn as water"] += !water;
            } else {
                const bool land = BandOf(v) == Band::Land || v == kChartCoastInk || v == kChartGridLand ||
                                  (v >= kChartSandFirst && v < kChartSandFirst + 8);
                wrong["land not drawn as land"] += !land;
            }
        }
    for (const auto& [what, count] : wrong)
        EXPECT_EQ(count, 0) << what;
}

TEST(ChartBackground, SeaDeepensAwayFromTheCoastAndTheHarboursLieOnWater) {
    const ChartBuild& b = Built();
    ASSERT_TRUE(b.ok) << b.error;
    const Canvas8& c = b.background.picture;
    // Open water far from land is among the deepest shades; water by a coast is pale.
    struct Probe {
        const char* where;
        Point p;
        int lowest, highest;
    };
    const Probe probes[] = {
        {"the North Sea west of Jutland", {560, 900}, 40, 63},
        {"the Baltic south-east of Gotland", {1480, 1000}, 30, 63},
        {"inland, south of Lubeck", {1000, 1500}, kLandFirst, kCoastFirst - 1},
        {"inland Sweden", {1250, 600}, kLandFirst, kCoastFirst - 1},
    };
    for (const Probe& p : probes) {
        const uint8_t v = c.Get(p.p.x, p.p.y);
        EXPECT_GE(v, p.lowest) << p.where;
        EXPECT_LE(v, p.highest) << p.where;
    }
    for (int t = 0; t < kTownCount; ++t) {
        const uint8_t v = c.Get(g_TownChartPoints[t].harbourX, g_TownChartPoints[t].harbourY);
        EXPECT_TRUE(BandOf(v) == Band::Sea || v == kChartRiver || v == kChartWaterLine || v == kChartGridSea)
            << "harbour of town " << t << " has colour " << int(v);
    }
}

TEST(ChartBackground, TheRoseStandsInOpenWaterOfWeatherSetBAndTheFrameHasItsDoubleRule) {
    const ChartBuild& b = Built();
    ASSERT_TRUE(b.ok) << b.error;
    const Point m = b.background.roseCentre;
    const int r = b.background.roseRadius;
    EXPECT_GE(r, 40);
    bool inSetB = false;
    for (const WeightedChartArea& a : kAnimAreasB)
        inSetB = inSetB || a.area.Contains(m.x, m.y);
    EXPECT_TRUE(inSetB);
    // Every pixel the rose may touch, its "N" included, is water of the mask.
    const Canvas8& mask = b.ctx.geography->mask;
    int land = 0;
    for (int y = m.y - r - 30; y <= m.y + r; ++y)
        for (int x = m.x - r; x <= m.x + r; ++x)
            land += mask.Get(x, y) != kWater;
    EXPECT_EQ(land, 0);
    const Canvas8& c = b.background.picture;
    EXPECT_EQ(c.Get(m.x, m.y - r), kChartInk);  // its outer ring

    // Across the middle of each side: parchment, the heavy rule, parchment, the fine rule.
    const int mx = kChartWidth / 2, my = kChartHeight / 2;
    for (int inset : {56, 57, 58, 63}) {
        EXPECT_EQ(c.Get(mx, inset), kChartInk) << inset;
        EXPECT_EQ(c.Get(inset, my), kChartInk) << inset;
        EXPECT_EQ(c.Get(mx, kChartHeight - 1 - inset), kChartInk) << inset;
        EXPECT_EQ(c.Get(kChartWidth - 1 - inset, my), kChartInk) << inset;
    }
    for (int inset : {30, 60, 65})
        EXPECT_EQ(BandOf(c.Get(mx, inset)), Band::Frame) << inset;
    EXPECT_NE(c.Get(mx, 60), kChartInk);
}

// The bounding box of the solid pixels of a frame (alpha from 0xC0: the wake is fainter).
Rect Solid(const Canvas32& sheet, Rect frame) {
    int left = frame.w, top = frame.h, right = -1, bottom = -1;
    for (int y = 0; y < frame.h; ++y)
        for (int x = 0; x < frame.w; ++x)
            if ((sheet.Get(frame.x + x, frame.y + y) >> 24) >= 0xC0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return {left, top, right - left + 1, bottom - top + 1};
}

TEST(ChartSprites, ShipSheetsHoldSixteenHeadingsPointingTheFleetsWay) {
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        const Canvas32 sheet = DrawShipSheet(type);
        ASSERT_EQ(sheet.Width(), kShipSheetWidth);
        ASSERT_EQ(sheet.Height(), kShipSheetHeight);
        for (int h = 0; h < kShipHeadings; ++h) {
            const Rect f = ShipFrameRect(h);
            EXPECT_LE(f.x + f.w, kShipSheetWidth);
            EXPECT_LE(f.y + f.h, kShipSheetHeight);
            // Corners clear, the middle solid: what the chart's hit test relies on.
            EXPECT_EQ(sheet.Get(f.x, f.y) >> 24, 0u) << h;
            EXPECT_EQ(sheet.Get(f.x + f.w - 1, f.y + f.h - 1) >> 24, 0u) << h;
            EXPECT_EQ(sheet.Get(f.x + f.w / 2, f.y + f.h / 2) >> 24, 0xFFu) << h;
        }
        // The fleet's headings: 1 west, 5 north, 9 east, 13 south. The hull is longer than it
        // is wide, and its bow is the pointed end: narrower, a few pixels in, than the stern.
        struct Way {
            int heading;
            bool alongX;
            int sign;  // the bow's side: -1 toward smaller x or y
        };
        const Way ways[] = {{1, true, -1}, {5, false, -1}, {9, true, 1}, {13, false, 1}};
        for (const Way& w : ways) {
            const Rect f = ShipFrameRect(w.heading);
            const Rect s = Solid(sheet, f);
            const int along = w.alongX ? s.w : s.h, across = w.alongX ? s.h : s.w;
            EXPECT_GT(along, across) << w.heading;
            // Solid pixels across the hull at a place along it.
            auto width = [&](int at) {
                int n = 0;
                for (int k = 0; k < (w.alongX ? f.h : f.w); ++k) {
                    const int x = w.alongX ? at : k, y = w.alongX ? k : at;
                    n += (sheet.Get(f.x + x, f.y + y) >> 24) >= 0xC0;
                }
                return n;
            };
            const int lo = w.alongX ? s.x : s.y, hi = (w.alongX ? s.x + s.w : s.y + s.h) - 1;
            const int nearLo = width(lo + 3), nearHi = width(hi - 3);
            EXPECT_LT(w.sign < 0 ? nearLo : nearHi, w.sign < 0 ? nearHi : nearLo) << w.heading;
        }
    }
}

TEST(ChartSprites, EachFrameOfTheStripsIsDrawnAndTheUnusedEventFramesStayEmpty) {
    auto ink = [](const Canvas32& c, int w, int frame) {
        int n = 0;
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < w; ++x)
                n += (c.Get(frame * w + x, y) >> 24) != 0;
        return n;
    };
    const Canvas32 events = DrawEventIcons();
    ASSERT_EQ(events.Width(), kIconSize * kEventIconFrames);
    for (int f = 0; f < kEventIconFrames; ++f)
        EXPECT_EQ(ink(events, kIconSize, f) == 0, f == 2 || f == 7) << f;
    // The nine town buttons differ from one another (3 looks by 3 states).
    const Canvas32 buttons = DrawTownButtons();
    ASSERT_EQ(buttons.Width(), kButtonSize * kButtonFrames);
    for (int a = 0; a < kButtonFrames; ++a)
        for (int b = a + 1; b < kButtonFrames; ++b) {
            int differ = 0;
            for (int y = 0; y < kButtonSize; ++y)
                for (int x = 0; x < kButtonSize; ++x)
                    differ += buttons.Get(a * kButtonSize + x, y) != buttons.Get(b * kButtonSize + x, y);
            EXPECT_GT(differ, 10) << a << " and " << b;
        }
    const Canvas32 goods = DrawMissingGoodIcons(Built().ctx.fonts.get());
    ASSERT_EQ(goods.Width(), kIconSize * kGoodsCount);
    for (int g = 0; g < kGoodsCount; ++g)
        EXPECT_GT(ink(goods, kIconSize, g), 100) << g;
    // The plate and the selection marker are white where they are solid: the chart tints them.
    const Canvas32 plate = DrawNamePlate();
    EXPECT_EQ(plate.Get(kPlateWidth / 2, kPlateHeight / 2), 0xFFFFFFFFu);
    const Canvas32 marker = DrawSelectionMarker();
    EXPECT_EQ(marker.Get(kSelectionMarkerWidth / 2, 3), 0xFFFFFFFFu);
    EXPECT_NE(marker.Get(kSelectionMarkerWidth / 2, kSelectionMarkerHeight - 1) >> 24, 0u);  // the tip
}

TEST(ChartIni, NavmapKeepsTheNavigationKeysOnceBesideTheChartsKeys) {
    const ChartBuild& b = Built();
    ASSERT_TRUE(b.ok) << b.error;
    const auto& files = b.ctx.outputs.Files();
    ASSERT_TRUE(files.count(kChartIniOutput));
    const std::vector<uint8_t>& bytes = files.at(kChartIniOutput);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::map<std::string, std::map<std::string, int>> seen;  // section -> key -> times
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            ++seen[section][""];
            continue;
        }
        std::string key = line.substr(0, line.find('='));
        key.erase(key.find_last_not_of(" ") + 1);
        ++seen[section][key];
    }
    EXPECT_EQ(seen["Navmap0"][""], 1);
    ASSERT_FALSE(b.ctx.navmapKeys.empty());
    for (const auto& [key, value] : b.ctx.navmapKeys)
        EXPECT_EQ(seen["Navmap0"][key], 1) << key;
    for (const char* key :
         {"BGTexID", "DragPointID", "ButtonID", "MarkerID", "WippHoehe", "WippGeschwindigkeit"})
        EXPECT_EQ(seen["Navmap0"][key], 1) << key;
    for (const char* key : {"EreignisID", "WareFehltID"})
        EXPECT_EQ(seen["Ereignis"][key], 1) << key;
    for (int type = 0; type < 4; ++type)
        EXPECT_EQ(seen[kShipSheetSections[type]][kShipSheetKeys[type]], 1) << type;
    EXPECT_EQ(seen["TEXLIST30000"]["IDs"], 1);
    EXPECT_EQ(seen["ANIM18"][""], 1);
}

}  // namespace
