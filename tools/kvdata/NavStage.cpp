// The navigation stage: nav points, table and fixed routes on the geography's grid, written
// into the archive, and the [Navmap0] keys that name them (the chart stage writes them into
// scrollmaps.ini); the check's findings and the review picture nav-routes.png.
#include <cstdio>
#include <string>
#include <vector>

#include "CprWriter.h"
#include "DataStages.h"
#include "NavPlan.h"
#include "fleet/TownChartPoints.h"
#include "platform/Image.h"

namespace {
const char* const kNavOutputs[4] = {"nav/grid.bin", "nav/points.bin", "nav/matrix.bin", "nav/routes.bin"};

constexpr uint32_t kSeaColour = 0xFF3C78A8;
constexpr uint32_t kLandColour = 0xFFB8C48A;
constexpr uint32_t kBarrierColour = 0xFFE02020;
constexpr uint32_t kRouteColour = 0xFFFFF060;
constexpr uint32_t kPointColour = 0xFF101010;
constexpr uint32_t kHarbourColour = 0xFFFF3030;

Point ToPoint(RoutePoint p) { return {p.x, p.y}; }
Point CellPoint(NavCell c) { return ToPoint(CSeaRouter::CellToMap(c)); }

// The grid (each cell a block around its chart point), the barriers, every fixed route, the nav
// points and the harbours, on the chart's 2400 x 1800 pixels.
Canvas32 DrawNavRoutes(const NavDataSet& set) {
    Canvas32 c(kChartWidth, kChartHeight);
    FillRect(c, {0, 0, kChartWidth, kChartHeight}, kLandColour);
    for (int y = 0; y < set.height; ++y)
        for (int x = 0; x < set.width; ++x)
            if (set.grid[size_t(y) * set.width + size_t(x)] == kWater) {
                const Point p = CellPoint({x, y});
                FillRect(c, {p.x - 2, p.y - 2, 4, 4}, kSeaColour);
            }
    for (const SeaBarrier& b : g_SeaBarriers) {
        const NavCell a = b.vertical ? NavCell{b.line, b.from} : NavCell{b.from, b.line};
        const NavCell e = b.vertical ? NavCell{b.line, b.to} : NavCell{b.to, b.line};
        for (int d = -1; d <= 1; ++d) {
            const Point shift{b.vertical ? d : 0, b.vertical ? 0 : d};
            DrawLine(c, {CellPoint(a).x + shift.x, CellPoint(a).y + shift.y},
                     {CellPoint(e).x + shift.x, CellPoint(e).y + shift.y}, kBarrierColour);
        }
    }
    for (const auto& route : set.fixedRoutes)
        for (size_t k = 0; k + 1 < route.size(); ++k)
            DrawLine(c, ToPoint(route[k]), ToPoint(route[k + 1]), kRouteColour);
    for (const NavCell& p : set.navPoints)
        FillCircle(c, CellPoint(p), 3, kPointColour);
    for (const TownChartPoint& t : g_TownChartPoints)
        FillCircle(c, {t.harbourX, t.harbourY}, 5, kHarbourColour);
    return c;
}

}  // namespace

bool StageNav(BuildContext& ctx, SourceError& error) {
    // Without a chart (a test's small data set) there is nothing to navigate.
    if (!ctx.geography)
        return true;
    std::vector<uint8_t> source;
    if (!ReadFileBytes(ctx.dataDir / "geo" / "navpoints.txt", source))
        return error.Set("data/geo/navpoints.txt", 0, "cannot read");
    std::vector<NavSourcePoint> hand;
    if (!ParseNavPoints(std::string(source.begin(), source.end()), "data/geo/navpoints.txt", hand, error))
        return false;
    NavDataSet set;
    NavPlanCounts counts;
    const bool planned = PlanNavigation(ctx.geography->grid, hand, set, counts, error);
    // The picture shows a failed plan as far as it got.
    if (ctx.drawReview) {
        std::vector<uint8_t> png;
        std::string why;
        if (EncodeCanvas(DrawNavRoutes(set), kvplat::kVexSavePng, png, why))
            ctx.review["nav-routes.png"] = std::move(png);
    }
    if (!planned)
        return false;
    const NavFindings findings = CheckNavigation(set);
    char summary[200];
    std::snprintf(summary, sizeof summary,
                  "nav: %zu nav points (%d of %d lattice points, %d hand-placed, %d for harbours, %d for the "
                  "open sea, %d joining pieces, %d beside grazing legs)",
                  set.navPoints.size(), counts.thinned, counts.lattice, counts.handPlaced,
                  counts.harbourFixes, counts.seaFixes, counts.joins, counts.legFixes);
    ctx.notes.push_back(summary);
    ctx.notes.push_back("nav: route length against the travel table, row = from, column = to\n" +
                        FormatRatioTable(findings));
    for (const std::string& w : findings.warnings)
        ctx.warnings.push_back("nav: " + w);
    // A leg over land or a barrier is refused like any other fault: ships sail the fixed
    // routes without testing the grid.
    std::vector<std::string> faults = findings.errors;
    faults.insert(faults.end(), findings.legErrors.begin(), findings.legErrors.end());
    if (!faults.empty()) {
        std::string all = faults.front();
        for (size_t i = 1; i < faults.size() && i < 20; ++i)
            all += "; " + faults[i];
        if (faults.size() > 20)
            all += "; and " + std::to_string(faults.size() - 20) + " more";
        return error.Set("navigation data", 0, all);
    }

    std::vector<uint8_t> images[4];
    EncodeNavData(set, images);
    std::string why;
    ctx.navmapKeys.clear();
    for (int f = 0; f < 4; ++f) {
        ctx.navmapKeys.emplace_back(kNavFileKeys[f], kNavOutputs[f]);
        if (!ctx.outputs.Add(kNavOutputs[f], std::move(images[f]), why))
            return error.Set("navigation data", 0, why);
    }
    return true;
}
