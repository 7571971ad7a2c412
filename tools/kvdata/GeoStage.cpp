// The geography stage: sources in, the chart's mask and grid kept for the later stages, the
// check's findings, and the review pictures geo-*.png.
#include "CprWriter.h"
#include "DataStages.h"
#include "GeoChart.h"
#include "fleet/BandPositions.h"
#include "fleet/MissionPoints.h"
#include "fleet/SeaRouter.h"
#include "fleet/TownChartPoints.h"
#include "fleet/WeatherZones.h"
#include "gamescreen/ChartTables.h"
#include "platform/Image.h"

namespace {
constexpr uint32_t kSeaColour = 0xFF3C78A8;
constexpr uint32_t kLandColour = 0xFFB8C48A;
constexpr uint32_t kCutColour = 0xFF60C0F0;
constexpr uint32_t kCoastColour = 0xFF283018;
constexpr uint32_t kBarrierColour = 0xFFE02020;
constexpr uint32_t kAreaColour = 0xFFFF00FF;
constexpr uint32_t kHarbourColour = 0xFFFF3030;
constexpr uint32_t kBoxColour = 0xFF000000;
constexpr uint32_t kBandColour = 0xFFFF9000;
constexpr uint32_t kMissionColour = 0xFFFFF040;
constexpr uint32_t kMarkColour = 0xFF505050;

bool ReadSource(const BuildContext& ctx, const char* name, std::string& text, SourceError& error) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(ctx.dataDir / "geo" / name, bytes))
        return error.Set(std::string("data/geo/") + name, 0, "cannot read");
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// The edges of a ChartArea are inclusive while a Rect holds a size, hence the + 1: left 10 and
// right 19 make a width of 10.
Rect AreaRect(const ChartArea& a) { return {a.left, a.top, a.right - a.left + 1, a.bottom - a.top + 1}; }

// Grid cells as map pixels: the rectangle a run of cells covers.
Point CellPoint(int x, int y) {
    const RoutePoint p = CSeaRouter::CellToMap({x, y});
    return {p.x, p.y};
}

// With `cells` set, a barrier is drawn in grid cells of `scale` pixels; otherwise it is drawn in
// map pixels through CellPoint and `scale` has no effect.
void DrawBarriers(Canvas32& c, int scale, bool cells) {
    for (const SeaBarrier& b : g_SeaBarriers) {
        const int x0 = b.vertical ? b.line : b.from, y0 = b.vertical ? b.from : b.line;
        const int x1 = b.vertical ? b.line : b.to, y1 = b.vertical ? b.to : b.line;
        if (cells) {
            // `to` is included. At scale 2 the barrier from (5, 2) to (5, 8) fills 2 by 14 pixels
            // from (10, 4).
            FillRect(c, {x0 * scale, y0 * scale, (x1 - x0 + 1) * scale, (y1 - y0 + 1) * scale},
                     kBarrierColour);
        } else {
            const Point a = CellPoint(x0, y0), e = CellPoint(x1, y1);
            // Three lines side by side, shifted across the barrier's direction, make it three
            // pixels thick.
            for (int d = -1; d <= 1; ++d)
                DrawLine(c, {a.x + (b.vertical ? d : 0), a.y + (b.vertical ? 0 : d)},
                         {e.x + (b.vertical ? d : 0), e.y + (b.vertical ? 0 : d)}, kBarrierColour);
        }
    }
}

void DrawPoints(Canvas32& c) {
    // The chart's own marks of each town: harbour marker, event icons, name label.
    for (int t = 0; t < kTownCount; ++t) {
        OutlineRect(c, {kHarbourMarkerPos[t].x, kHarbourMarkerPos[t].y, 55, 25}, kMarkColour);
        DrawLine(c, {kEventIconPos[t].x - 4, kEventIconPos[t].y},
                 {kEventIconPos[t].x + 4, kEventIconPos[t].y}, kMarkColour);
        DrawLine(c, {kEventIconPos[t].x, kEventIconPos[t].y - 4},
                 {kEventIconPos[t].x, kEventIconPos[t].y + 4}, kMarkColour);
        FillCircle(c, {kNameLabelPos[t].x, kNameLabelPos[t].y}, 2, 0xFFFFFFFF);
    }
    for (const MissionPoint& m : MissionPoints)
        FillCircle(c, {m.x, m.y}, 3, kMissionColour);
    for (const BandPosition& b : kBandPositions)
        FillCircle(c, {b.x, b.y}, 6, kBandColour);
    // Drawn last so that the town boxes and harbours stay visible over the other marks.
    for (const TownChartPoint& t : g_TownChartPoints) {
        OutlineRect(c, {t.boxX, t.boxY, kTownBoxSize, kTownBoxSize}, kBoxColour);
        FillCircle(c, {t.harbourX, t.harbourY}, 4, kHarbourColour);
    }
}

Canvas32 MaskPicture(const ChartGeography& geo) {
    Canvas32 c(kChartWidth, kChartHeight);
    const std::vector<uint8_t>& px = geo.mask.Pixels();
    // The pixels are stored row by row, so index kChartWidth + 3 is the point (3, 1). Any value
    // other than kWater is shown as land.
    for (size_t i = 0; i < px.size(); ++i)
        c.Plot(int(i % kChartWidth), int(i / kChartWidth), px[i] == kWater ? kSeaColour : kLandColour);
    return c;
}

// Adds a review picture; nothing for an empty one (a grid the build did not get to).
void AddPng(std::map<std::string, std::vector<uint8_t>>& review, const char* name, const Canvas32& c) {
    std::vector<uint8_t> png;
    std::string why;
    // A picture that cannot be encoded is left out and the stage carries on, since the pictures
    // are only for looking at.
    if (c.Width() > 0 && c.Height() > 0 && EncodeCanvas(c, kvplat::kVexSavePng, png, why))
        review[name] = std::move(png);
}

// Also called when the build stopped early, so every layer has to cope with parts of `geo` that
// are still empty. Within a picture, later layers cover earlier ones.
void DrawReview(const ChartGeography& geo, std::map<std::string, std::vector<uint8_t>>& review) {
    // The mask with the coastline, the cut channels, the river areas, the barriers and the points.
    Canvas32 mask = MaskPicture(geo);
    for (const auto& ring : geo.coast)
        for (size_t i = 0; i < ring.size(); ++i) {
            // The modulo joins the last point to the first and closes the ring.
            const ChartPointD a = ring[i], b = ring[(i + 1) % ring.size()];
            // Converting a double that doesn't fit an int is undefined in C++, so a segment with
            // any coordinate out of this range is skipped rather than clipped.
            const auto near = [](double v) { return v > -1e5 && v < 1e5; };  // false for NaN too
            if (near(a.x) && near(a.y) && near(b.x) && near(b.y))
                DrawLine(mask, {int(a.x), int(a.y)}, {int(b.x), int(b.y)}, kCoastColour);
        }
    for (const auto* cuts : {&geo.harbourChannels, &geo.coves})
        for (const CutChannel& cut : *cuts)
            DrawLine(mask, cut.from, cut.to, kCutColour);
    for (const ChartArea& a : kRiverAreas)
        OutlineRect(mask, AreaRect(a), kAreaColour);
    OutlineRect(mask, AreaRect(kExpeditionArea), kAreaColour);
    DrawBarriers(mask, 1, false);
    DrawPoints(mask);
    AddPng(review, "geo-mask.png", mask);

    // The grid, two pixels a cell, with the barriers and the harbour cells.
    const int scale = 2;
    Canvas32 grid(geo.grid.width * scale, geo.grid.height * scale);
    for (int y = 0; y < geo.grid.height; ++y)
        for (int x = 0; x < geo.grid.width; ++x)
            FillRect(grid, {x * scale, y * scale, scale, scale},
                     geo.grid.At(x, y) == kWater ? kSeaColour : kLandColour);
    DrawBarriers(grid, scale, true);
    for (const TownChartPoint& t : g_TownChartPoints) {
        const NavCell h = CSeaRouter::MapToCell(t.harbourX, t.harbourY);
        // The frame starts two pixels outside the cell so the cell's own colour can still be seen:
        // cell (10, 20) covers pixels 20..21 across, and its frame runs from 18 to 23.
        OutlineRect(grid, {h.x * scale - 2, h.y * scale - 2, scale + 4, scale + 4}, kHarbourColour);
    }
    AddPng(review, "geo-grid.png", grid);

    // The zones at half size: storms, icebergs, the animation area sets, the location picture's
    // cut-out (outlines two pixels wide, so that every other pixel keeps them).
    Canvas32 zones = MaskPicture(geo);
    const auto outline = [&](Rect r, uint32_t colour) {
        OutlineRect(zones, r, colour);
        // The second outline lies one pixel further in on each side. An edge at x = 67 is thus
        // repeated at 68, which the halving below samples.
        OutlineRect(zones, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, colour);
    };
    for (const StormZone& s : kStormZones) {
        // Storm zones are given in grid cells, so both corners go through CellPoint; the size is
        // their difference in map pixels.
        const Point a = CellPoint(s.x, s.y), b = CellPoint(s.x + s.dx, s.y + s.dy);
        outline({a.x, a.y, b.x - a.x, b.y - a.y}, 0xFFE00000);
    }
    for (const IcebergZone& s : kIcebergZones)
        outline({3 * s.x + kChartFrame, 3 * s.y + kChartFrame, 3 * s.dx, 3 * s.dy}, 0xFFFFFFFF);
    const std::pair<const WeightedChartArea*, int> sets[] = {
        {kAnimAreasA, kAnimAreaCountA}, {kAnimAreasB, kAnimAreaCountB}, {kAnimAreasC, kAnimAreaCountC}};
    // One colour per entry of `sets`, in the same order; a further set needs a colour here and a
    // higher loop bound.
    const uint32_t setColours[] = {0xFF00A000, 0xFF0000C0, 0xFF8000A0};
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < sets[s].second; ++i)
            outline(AreaRect(sets[s].first[i].area), setColours[s]);
    // Written as far edge minus near edge, which gives 2264 by 1669 pixels.
    outline({68, 66, 2332 - 68, 1735 - 66}, 0xFF000000);
    Canvas32 half(kChartWidth / 2, kChartHeight / 2);
    for (int y = 0; y < half.Height(); ++y)
        for (int x = 0; x < half.Width(); ++x)
            half.Plot(x, y, zones.Get(2 * x, 2 * y));
    AddPng(review, "geo-zones.png", half);
}
}  // namespace

// Reads and parses all sources, builds the geography, checks it and only then hands it to the
// context. On any failure ctx.geography is left as it was.
bool StageGeo(BuildContext& ctx, SourceError& error) {
    // A data set without a chart (a test's small one) has nothing to do here.
    std::error_code ec;
    // The overload with an error code doesn't throw; a path that cannot be queried counts as
    // absent.
    if (!std::filesystem::exists(ctx.dataDir / "geo", ec))
        return true;
    GeoSourceSet sources;
    std::string land, anchors, edits;
    // The || chain stops at the first failure, so `error` describes that one and no later file is
    // tried.
    if (!ReadSource(ctx, "land-50m.txt", land, error) || !ReadSource(ctx, "anchors.txt", anchors, error) ||
        !ReadSource(ctx, "edits.txt", edits, error))
        return false;
    // One box with the default limits serves all three parsers, so coast, anchors and water edits
    // are held to the same bounds.
    const GeoBox box;
    if (!ParseLandRings(land, sources.landName, box, sources.land, error) ||
        !ParseAnchors(anchors, sources.anchorsName, box, sources.anchors, error) ||
        !ParseEdits(edits, sources.editsName, box, sources.edits, error))
        return false;
    auto geo = std::make_shared<ChartGeography>();
    if (!BuildChartGeography(sources, *geo, error)) {
        if (ctx.drawReview)
            DrawReview(*geo, ctx.review);  // as far as it got
        return false;
    }
    const GeoFindings findings = CheckChartGeography(*geo);
    // Drawn before the errors are looked at, so that a chart failing its check can still be seen.
    if (ctx.drawReview)
        DrawReview(*geo, ctx.review);
    // Warnings are passed on even when errors follow.
    for (const std::string& w : findings.warnings)
        ctx.warnings.push_back("geo: " + w);
    if (!findings.errors.empty()) {
        // All errors go into one message, joined by "; ", so that a single run shows everything
        // the check found.
        std::string all = findings.errors.front();
        for (size_t i = 1; i < findings.errors.size(); ++i)
            all += "; " + findings.errors[i];
        return error.Set("data/geo", 0, all);
    }
    ctx.geography = std::move(geo);
    return true;
}
