// The review of the chart geography: which places the game expects on water or on land.
#include <algorithm>
#include <cstdio>

#include "GeoChart.h"
#include "fleet/BandPositions.h"
#include "fleet/MissionPoints.h"
#include "fleet/SeaRouter.h"
#include "fleet/TownChartPoints.h"
#include "fleet/WeatherZones.h"
#include "gamescreen/ChartTables.h"

namespace {
// An empty whole gives "0.0 %" instead of a division by zero.
std::string Percent(long part, long whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", whole > 0 ? 100.0 * double(part) / double(whole) : 0.0);
    return text;
}

// Water pixels and all pixels of a set of open rectangles.
void CountAreas(const Canvas8& mask, const WeightedChartArea* areas, int count, long& water, long& all) {
    // Adds to the caller's totals, which must start at 0. The edges do not count: left 10 and
    // right 13 cover x 11 and 12. Pixels shared by two rectangles count twice, and the weights are
    // not used.
    for (int i = 0; i < count; ++i) {
        const ChartArea& a = areas[i].area;
        for (int y = a.top + 1; y < a.bottom; ++y)
            for (int x = a.left + 1; x < a.right; ++x) {
                ++all;
                water += !MaskIsLand(mask, x, y);
            }
    }
}

// Whether the town's harbour cell reaches, through water cells lying in the area, a water cell
// outside it (the sea, since every water cell belongs to it).
bool RiverReachesSea(const NavGrid& grid, const ChartArea& area, NavCell start) {
    // Land off the grid makes At reject a start outside it, which also keeps the index into seen
    // valid.
    if (grid.At(start.x, start.y) != kWater)
        return false;
    // A cell lies in the area when the map point that CellToMap gives for it does.
    const auto inArea = [&](int x, int y) {
        const RoutePoint p = CSeaRouter::CellToMap({x, y});
        return area.Contains(p.x, p.y);
    };
    std::vector<uint8_t> seen(grid.cells.size(), 0);
    std::vector<NavCell> queue = {start};
    seen[size_t(start.y) * size_t(grid.width) + size_t(start.x)] = 1;
    // Breadth-first search that queues cells inside the area only; the first water neighbour
    // outside it ends the search with success.
    for (size_t head = 0; head < queue.size(); ++head) {
        const NavCell c = queue[head];
        const NavCell around[4] = {{c.x - 1, c.y}, {c.x + 1, c.y}, {c.x, c.y - 1}, {c.x, c.y + 1}};
        for (const NavCell& n : around) {
            // Must come before the index into seen, since At returns land for neighbours off the
            // grid.
            if (grid.At(n.x, n.y) != kWater)
                continue;
            if (!inArea(n.x, n.y))
                return true;
            uint8_t& s = seen[size_t(n.y) * size_t(grid.width) + size_t(n.x)];
            if (!s) {
                s = 1;
                queue.push_back(n);
            }
        }
    }
    return false;
}

}  // namespace

// Expects a geography that BuildChartGeography has finished. It changes nothing and does not stop
// at a finding, so one run lists them all. Harbours, rivers, barriers, storm and iceberg zones are
// tested on the grid, the other places on the mask.
GeoFindings CheckChartGeography(const ChartGeography& geo) {
    GeoFindings f;
    const NavGrid& grid = geo.grid;
    const Canvas8& mask = geo.mask;
    std::vector<int32_t> labels;
    const int mainSea = LabelGridWater(grid, labels);

    // Errors: the places ships must reach.
    for (int t = 0; t < kTownCount; ++t) {
        const TownChartPoint& p = g_TownChartPoints[t];
        // Harbour points are full chart pixels, so they go to MapToCell without the shift of 68
        // that GridIsWater undoes.
        const NavCell c = CSeaRouter::MapToCell(p.harbourX, p.harbourY);
        const std::string cell = "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
        // The label lookup below is reached only for a water cell, which is necessarily on the
        // grid.
        if (grid.At(c.x, c.y) != kWater)
            f.errors.push_back("town " + std::to_string(t) + ": harbour cell " + cell + " is land");
        else if (labels[size_t(c.y) * size_t(grid.width) + size_t(c.x)] != mainSea)
            f.errors.push_back("town " + std::to_string(t) + ": harbour cell " + cell +
                               " is not connected to the main sea");
    }
    // Messages number the areas from 1, as the channels in the edits do.
    for (int a = 0; a < kRiverAreaCount; ++a) {
        const TownChartPoint& p = g_TownChartPoints[kRiverAreaTown[a]];
        if (!RiverReachesSea(grid, kRiverAreas[a], CSeaRouter::MapToCell(p.harbourX, p.harbourY)))
            f.errors.push_back("river area " + std::to_string(a + 1) + ": no water channel from town " +
                               std::to_string(kRiverAreaTown[a]) + " to the sea");
    }
    for (int b = 0; b < kBandPositionCount; ++b)
        if (MaskIsLand(mask, kBandPositions[b].x, kBandPositions[b].y))
            f.errors.push_back("band position " + std::to_string(b) + " at (" +
                               std::to_string(kBandPositions[b].x) + ", " +
                               std::to_string(kBandPositions[b].y) + ") is on land");
    {
        long water = 0, all = 0;
        // CountAreas takes weighted areas, so the single area is wrapped in one; the 100.0 has no
        // effect on the count.
        const WeightedChartArea area[1] = {{kExpeditionArea, 100.0}};
        CountAreas(mask, area, 1, water, all);
        // Cross-multiplied to stay in whole numbers: 79 water pixels of 100 give 7900 against 8000
        // and fail, 80 pass. An empty area gives 0 against 0 and is not reported.
        if (water * 100 < all * 80)
            f.errors.push_back("the expedition area is only " + Percent(water, all) + " water (80 % needed)");
    }

    // Warnings: places that ought to look right.
    for (int i = 0; i < kSeaBarrierCount; ++i) {
        const SeaBarrier& b = g_SeaBarriers[i];
        long land = 0, all = 0;
        // A barrier is a straight run of cells, both ends included: line is its fixed column when
        // vertical, its fixed row otherwise.
        for (int k = b.from; k <= b.to; ++k) {
            const int x = b.vertical ? b.line : k, y = b.vertical ? k : b.line;
            // Skipped because At would return land for these cells and raise the barrier's share
            // of land.
            if (x < 0 || y < 0 || x >= grid.width || y >= grid.height)
                continue;
            ++all;
            land += grid.At(x, y) != kWater;
        }
        if (land * 100 < all * 70)
            f.warnings.push_back("barrier " + std::to_string(i + 1) + " has only " + Percent(land, all) +
                                 " of its cells on land");
    }
    const struct {
        const char* name;
        const WeightedChartArea* areas;
        int count;
    } sets[] = {{"A", kAnimAreasA, kAnimAreaCountA},
                {"B", kAnimAreasB, kAnimAreaCountB},
                {"C", kAnimAreasC, kAnimAreaCountC}};
    // The share is taken over a whole set, so a rectangle with much land can be balanced by others
    // in the same set.
    for (const auto& s : sets) {
        long water = 0, all = 0;
        CountAreas(mask, s.areas, s.count, water, all);
        if (water * 100 < all * 85)
            f.warnings.push_back(std::string("weather set ") + s.name + " is only " + Percent(water, all) +
                                 " water");
    }
    for (int z = 0; z < kStormZoneCount; ++z) {
        const StormZone& s = kStormZones[z];
        long water = 0, all = 0;
        // Storm zones are given in grid cells. An extent of 0 still tests one row or column. Cells
        // off the grid count as land and lower the share of water.
        for (int y = s.y; y < s.y + std::max<int>(s.dy, 1); ++y)
            for (int x = s.x; x < s.x + std::max<int>(s.dx, 1); ++x) {
                ++all;
                water += grid.At(x, y) == kWater;
            }
        if (water * 100 < all * 60)
            f.warnings.push_back("storm zone " + std::to_string(z) + " is only " + Percent(water, all) +
                                 " water");
    }
    for (int z = 0; z < kIcebergZoneCount; ++z) {
        // The iceberg routine steps in thirds of the cells' index, in chart pixels less 68.
        const IcebergZone& s = kIcebergZones[z];
        long water = 0, all = 0;
        // An x of 10 with dx 2 covers points 30 to 35. They are measured from the frame's inner
        // corner, which is what GridIsWater expects.
        for (int y = 3 * s.y; y < 3 * (s.y + s.dy); ++y)
            for (int x = 3 * s.x; x < 3 * (s.x + s.dx); ++x) {
                ++all;
                water += GridIsWater(grid, x, y);
            }
        if (water * 100 < all * 60)
            f.warnings.push_back("iceberg zone " + std::to_string(z) + " is only " + Percent(water, all) +
                                 " water");
    }
    for (int t = 0; t < kTownCount; ++t) {
        const TownChartPoint& p = g_TownChartPoints[t];
        // The box includes its left and top edges but not its right and bottom ones.
        const bool holds = p.harbourX >= p.boxX && p.harbourX < p.boxX + kTownBoxSize &&
                           p.harbourY >= p.boxY && p.harbourY < p.boxY + kTownBoxSize;
        bool touches = false;
        // The search stops at the first water pixel, through the test of touches in both loops.
        for (int y = p.boxY; y < p.boxY + kTownBoxSize && !touches; ++y)
            for (int x = p.boxX; x < p.boxX + kTownBoxSize && !touches; ++x)
                touches = !MaskIsLand(mask, x, y);
        // Either condition is enough: a box set inland passes if it holds the harbour point.
        if (!holds && !touches)
            f.warnings.push_back("town " + std::to_string(t) +
                                 ": its button box neither holds its harbour nor touches water");
    }
    for (int m = 0; m < kMissionPointCount; ++m)
        if (MaskIsLand(mask, MissionPoints[m].x, MissionPoints[m].y))
            f.warnings.push_back("mission point " + std::to_string(m) + " at (" +
                                 std::to_string(MissionPoints[m].x) + ", " +
                                 std::to_string(MissionPoints[m].y) + ") is on land");
    return f;
}
