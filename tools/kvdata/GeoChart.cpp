/*
 * Turns the projected coastline and the hand edits into a land/water pixel mask, then samples that
 * mask into a coarser navigation grid. BuildChartGeography drives the work and its order matters:
 * the projection is fitted first, land and frame are painted, the edits are laid over them, and
 * the water areas are labelled once before harbour channels and coves are cut. The grid is sampled
 * after the last change to the mask, and its isolated water then becomes land. A label array has
 * the row-by-row indexing of the mask or grid it was made from and is not refreshed by later
 * painting.
 */
#include "GeoChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fleet/BandPositions.h"
#include "fleet/SeaRouter.h"
#include "fleet/TownChartPoints.h"
#include "gamescreen/ChartTables.h"

namespace {
// Chart pixels per grid cell. Cell c is centred on 68 + c * 3.5375, so column 640 is centred on
// 2332, where the right-hand frame begins. GridIsWater finds its cell through
// CSeaRouter::MapToCell, so these sizes must agree with that transform.
constexpr double kCellWidth = 3.5375;
constexpr double kCellHeight = 3.5254;

std::vector<ChartPointD> ProjectRing(const ChartProjection& projection, const std::vector<GeoPoint>& ring) {
    std::vector<ChartPointD> out;
    out.reserve(ring.size());
    for (const GeoPoint& p : ring)
        out.push_back(projection.Project(p));
    return out;
}

// Water with water all around it (a 9 x 9 square), wide enough for the grid to keep.
bool IsOpenWater(const Canvas8& mask, int x, int y) {
    // Pixels off the mask count as land, so a pixel closer than 4 to the mask's edge fails here.
    for (int j = -4; j <= 4; ++j)
        for (int i = -4; i <= 4; ++i)
            if (MaskIsLand(mask, x + i, y + j))
                return false;
    return true;
}

// Labels the 4-connected areas of a width x height field where isWater(index) holds (1, 2, ...;
// 0 elsewhere) and returns the label of the largest (the first of equals; 0 when none).
template <typename IsWater>
int LabelAreas(int width, int height, IsWater isWater, std::vector<int32_t>& labels) {
    labels.assign(size_t(width) * size_t(height), 0);
    int next = 0, best = 0;
    size_t bestSize = 0;
    std::vector<size_t> queue;
    for (size_t start = 0; start < labels.size(); ++start) {
        if (!isWater(start) || labels[start] != 0)
            continue;
        // Labelled when queued, not when visited, so that no cell enters the queue twice.
        labels[start] = ++next;
        queue.assign(1, start);
        // The queue is read by index and not popped, so its final size is the size of the area.
        for (size_t head = 0; head < queue.size(); ++head) {
            const int x = int(queue[head] % size_t(width)), y = int(queue[head] / size_t(width));
            const Point around[4] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const Point& n : around) {
                // Without the x test, the left neighbour of column 0 would index the last cell of
                // the row above.
                if (n.x < 0 || n.y < 0 || n.x >= width || n.y >= height)
                    continue;
                const size_t j = size_t(n.y) * size_t(width) + size_t(n.x);
                if (isWater(j) && labels[j] == 0) {
                    labels[j] = next;
                    queue.push_back(j);
                }
            }
        }
        // Strictly greater, so an earlier area keeps its place against a later one of equal size.
        if (queue.size() > bestSize) {
            bestSize = queue.size();
            best = next;
        }
    }
    return best;
}

std::string PointText(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

}  // namespace

// The range tests come first because Get is called only for pixels on the mask. A value other than
// kWater counts as land.
bool MaskIsLand(const Canvas8& mask, int x, int y) {
    return x < 0 || y < 0 || x >= mask.Width() || y >= mask.Height() || mask.Get(x, y) != kWater;
}

// The labels date from before the first cut, so a channel leads to the sea as it was labelled and
// not merely to another fresh cut.
bool CutToMainSea(Canvas8& mask, const std::vector<int32_t>& labels, int mainSea, Point p, int width,
                  std::vector<CutChannel>& cuts) {
    Point to;
    // Label 0 marks land, so a mainSea of 0 must not be searched for.
    if (mainSea == 0 || !NearestMainSea(mask, labels, mainSea, p, kHarbourReach, to))
        return false;
    StampPolyline(mask, {p, to}, width, kWater);
    cuts.push_back({p, to, width});
    return true;
}

// Scanline fill: for each pixel row it collects where the edges cross the row's centre line, sorts
// the crossings and paints between them in pairs. Rings passed in one call cancel where they
// overlap, so a ring inside another leaves a hole; separate calls paint a union.
void FillRingsEvenOdd(Canvas8& mask, const std::vector<std::vector<ChartPointD>>& rings, uint8_t value) {
    struct Edge {
        ChartPointD a, b;
    };
    std::vector<Edge> edges;
    for (const auto& ring : rings)
        for (size_t i = 0; i < ring.size(); ++i) {
            // The modulo closes the ring from its last point to its first.
            const ChartPointD a = ring[i], b = ring[(i + 1) % ring.size()];
            const bool finite =
                std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y);
            // Horizontal edges cross no row centre and would divide by zero below. The others are
            // turned so that a is the end with the smaller y, which the sort and the active list
            // rely on.
            if (finite && a.y != b.y)
                edges.push_back(a.y < b.y ? Edge{a, b} : Edge{b, a});
        }
    // Edges by the first row they may cross, so that each row looks only at its own.
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.a.y < r.a.y; });
    std::vector<const Edge*> active;
    std::vector<double> crossings;
    size_t next = 0;
    for (int y = 0; y < mask.Height(); ++y) {
        const double yc = y + 0.5;
        while (next < edges.size() && edges[next].a.y <= yc)
            active.push_back(&edges[next++]);
        // An edge covers a.y up to but not including b.y. Where one edge ends and the next begins
        // at y 5.5, row 5 (centre 5.5) drops the first and keeps the second, so the shared corner
        // counts once.
        std::erase_if(active, [&](const Edge* e) { return e->b.y <= yc; });
        crossings.clear();
        for (const Edge* e : active)
            if (e->a.y <= yc && yc < e->b.y)
                crossings.push_back(e->a.x + (yc - e->a.y) * (e->b.x - e->a.x) / (e->b.y - e->a.y));
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixels whose centre x + 0.5 lies in [left, right).
            const double left = std::clamp(crossings[i] - 0.5, -1.0, double(mask.Width()));
            const double right = std::clamp(crossings[i + 1] - 0.5, -1.0, double(mask.Width()));
            for (int x = int(std::ceil(left)); x < int(std::ceil(right)); ++x)
                if (x >= 0)
                    mask.Plot(x, y, value);
        }
    }
}

// Paints each segment as a band with round ends by measuring the distance from the pixel centre to
// the segment, so joints between segments leave no notch.
void StampPolyline(Canvas8& mask, const std::vector<Point>& points, int width, uint8_t value) {
    const double r = width / 2.0;
    const int reach = int(std::ceil(r)) + 1;
    for (size_t i = 0; i < points.size(); ++i) {
        // The last point is paired with itself, so a polyline of one point still paints a disc.
        const Point a = points[i], b = points[i + 1 < points.size() ? i + 1 : i];
        const double ax = a.x + 0.5, ay = a.y + 0.5, dx = b.x - a.x, dy = b.y - a.y;
        const double len2 = dx * dx + dy * dy;
        // The box around the segment is cut to the mask, so points off the mask are allowed and
        // nothing is plotted outside.
        const int top = std::max(std::min(a.y, b.y) - reach, 0);
        const int bottom = std::min(std::max(a.y, b.y) + reach, mask.Height() - 1);
        const int left = std::max(std::min(a.x, b.x) - reach, 0);
        const int right = std::min(std::max(a.x, b.x) + reach, mask.Width() - 1);
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                const double px = x + 0.5 - ax, py = y + 0.5 - ay;
                // Position of the nearest point along the segment, 0 at a and 1 at b. A segment
                // without length uses a itself and avoids dividing by zero.
                const double t = len2 > 0.0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
                const double ex = px - t * dx, ey = py - t * dy;
                if (ex * ex + ey * ey <= r * r)
                    mask.Plot(x, y, value);
            }
    }
}

int LabelWater(const Canvas8& mask, std::vector<int32_t>& labels) {
    const std::vector<uint8_t>& px = mask.Pixels();
    return LabelAreas(
        mask.Width(), mask.Height(), [&](size_t i) { return px[i] == kWater; }, labels);
}

int LabelGridWater(const NavGrid& grid, std::vector<int32_t>& labels) {
    return LabelAreas(
        grid.width, grid.height, [&](size_t i) { return grid.cells[i] == kWater; }, labels);
}

bool NearestMainSea(const Canvas8& mask, const std::vector<int32_t>& labels, int mainSea, Point p, int reach,
                    Point& found) {
    // One more than the largest squared distance allowed. With reach 60 this is 3601: a pixel 60
    // to the side (3600) is accepted, one 60 across and 1 down (3601) is not.
    long best = long(reach) * reach + 1;
    for (int y = std::max(p.y - reach, 0); y <= std::min(p.y + reach, mask.Height() - 1); ++y)
        for (int x = std::max(p.x - reach, 0); x <= std::min(p.x + reach, mask.Width() - 1); ++x) {
            const long d = long(x - p.x) * (x - p.x) + long(y - p.y) * (y - p.y);
            // The cheap tests come first, since IsOpenWater may read 81 pixels.
            if (d < best && labels[size_t(y) * size_t(mask.Width()) + size_t(x)] == mainSea &&
                IsOpenWater(mask, x, y)) {
                best = d;
                found = {x, y};
            }
        }
    // When nothing was found, best still holds its starting value and found is untouched.
    return best <= long(reach) * reach;
}

NavGrid GridFromMask(const Canvas8& mask, int width, int height) {
    NavGrid grid;
    grid.width = width;
    grid.height = height;
    grid.cells.assign(size_t(width) * size_t(height), kLand);
    // Sample positions of one cell: four columns and four rows, at -3/8, -1/8, +1/8 and +3/8 of
    // the cell size from its centre. Column 0 samples x 66, 67, 68 and 69; the first two lie in
    // the frame, so at most 8 of 16 can be water there while the frame is land.
    int sx[4], sy[4];
    for (int cy = 0; cy < height; ++cy) {
        for (int k = 0; k < 4; ++k)
            sy[k] = int(std::floor(kChartFrame + cy * kCellHeight + ((k + 0.5) / 4.0 - 0.5) * kCellHeight));
        for (int cx = 0; cx < width; ++cx) {
            for (int k = 0; k < 4; ++k)
                sx[k] = int(std::floor(kChartFrame + cx * kCellWidth + ((k + 0.5) / 4.0 - 0.5) * kCellWidth));
            int water = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    water += !MaskIsLand(mask, sx[i], sy[j]);
            // At least 60 % of the 16 samples.
            if (water * 100 >= 60 * 16)
                grid.cells[size_t(cy) * size_t(width) + size_t(cx)] = kWater;
        }
    }
    return grid;
}

// Afterwards the grid's water is one connected area, which RiverReachesSea relies on. The mask is
// left as it was.
int FillSpecks(NavGrid& grid) {
    std::vector<int32_t> labels;
    const int main = LabelGridWater(grid, labels);
    int changed = 0;
    for (size_t i = 0; i < grid.cells.size(); ++i)
        if (labels[i] != 0 && labels[i] != main) {
            grid.cells[i] = kLand;
            ++changed;
        }
    return changed;
}

bool GridIsWater(const NavGrid& grid, int x, int y) {
    if (x < 0 || y < 0)
        return false;
    // MapToCell takes full chart pixels, so the frame is added back.
    const NavCell c = CSeaRouter::MapToCell(x + kChartFrame, y + kChartFrame);
    return grid.At(c.x, c.y) == kWater;
}

// Stops at the first failure, and out may then be partly filled.
bool BuildChartGeography(const GeoSourceSet& s, ChartGeography& out, SourceError& error) {
    std::string why;
    int badLine = 0;
    // The first townCount anchors set the affine part; the spline passes through all of them.
    if (!out.projection.Fit(s.anchors.anchors, s.anchors.townCount, why, badLine))
        return error.Set(s.anchorsName, badLine, why);
    GeoPoint fold;
    const GeoBox box;
    // Samples the chart's part of the box every 0.1 degree. Where the Jacobian changes sign the
    // map turns over on itself, and the projected coast would overlap there.
    const double smallest = out.projection.SmallestJacobian({box.west, box.south}, {box.east, box.north}, 0.1,
                                                            kChartWidth, kChartHeight, fold);
    if (!(smallest > 0.0)) {
        char where[64];
        std::snprintf(where, sizeof where, "%.2f %.2f", fold.lon, fold.lat);
        return error.Set(s.anchorsName, 0,
                         std::string("the anchors fold the chart near lon/lat ") + where +
                             " (the warp's Jacobian is not positive there)");
    }

    // Land: the coastline's rings together, even-odd; then the frame.
    out.mask = Canvas8(kChartWidth, kChartHeight, kWater);
    out.coast.clear();
    for (const GeoRing& ring : s.land)
        out.coast.push_back(ProjectRing(out.projection, ring.points));
    // One call for all rings, so a ring lying within a land ring comes out as water.
    FillRingsEvenOdd(out.mask, out.coast, kLand);
    // The frame comes after the coast, to cover land and sea alike, and before the edits, which
    // may still paint over it.
    FillRect(out.mask, {0, 0, kChartWidth, kChartFrame}, kLand);
    FillRect(out.mask, {0, kChartHeight - kChartFrame, kChartWidth, kChartFrame}, kLand);
    FillRect(out.mask, {0, 0, kChartFrame, kChartHeight}, kLand);
    FillRect(out.mask, {kChartWidth - kChartFrame, 0, kChartFrame, kChartHeight}, kLand);

    // The hand edits: lakes and bays the coastline lacks, land in chart pixels, river channels.
    for (const GeoRing& water : s.edits.water)
        FillRingsEvenOdd(out.mask, {ProjectRing(out.projection, water.points)}, kWater);
    for (const ChartPolygon& land : s.edits.land)
        FillPolygon(out.mask, land.points, kLand);
    out.rivers = s.edits.channels;
    // Channels are stamped in list order, so one may start in water that an earlier one has cut.
    for (const ChartChannel& c : s.edits.channels) {
        const Point first = c.points.front();
        if (MaskIsLand(out.mask, first.x, first.y))
            return error.Set(s.editsName, c.line,
                             "channel '" + c.name + "' starts on land at " + PointText(first.x, first.y));
        // Areas are numbered from 1, hence the - 1; 0 means that no area limits the channel. The
        // areas are rectangles, so if the points lie inside, the lines between them do too.
        if (c.area > 0) {
            const ChartArea& area = kRiverAreas[c.area - 1];
            for (const Point& p : c.points)
                if (!area.Contains(p.x, p.y))
                    return error.Set(s.editsName, c.line,
                                     "channel '" + c.name + "' leaves river area " + std::to_string(c.area) +
                                         " at " + PointText(p.x, p.y));
        }
        StampPolyline(out.mask, c.points, c.width, kWater);
    }

    // Harbours on land get a channel to the main sea; band positions near water a cove.
    out.harbourChannels.clear();
    out.coves.clear();
    std::vector<int32_t> labels;
    // Labelled after the hand edits, so that water joined to the sea by a river channel counts as
    // main sea.
    const int mainSea = LabelWater(out.mask, labels);
    for (int t = 0; t < kTownCount; ++t) {
        const Point h = {g_TownChartPoints[t].harbourX, g_TownChartPoints[t].harbourY};
        // A harbour already on water gets no cut; CheckChartGeography tests on the grid whether it
        // is joined to the sea.
        if (!MaskIsLand(out.mask, h.x, h.y))
            continue;
        if (!CutToMainSea(out.mask, labels, mainSea, h, kHarbourChannelWidth, out.harbourChannels))
            return error.Set(s.editsName, 0,
                             "the harbour of town " + std::to_string(t) + " at " + PointText(h.x, h.y) +
                                 " lies more than " + std::to_string(kHarbourReach) +
                                 " pixels from the sea: give it a channel here");
    }
    // A failed cut does not stop the build here: the position stays on land and
    // CheckChartGeography reports it as an error.
    for (const BandPosition& b : kBandPositions)
        if (MaskIsLand(out.mask, b.x, b.y))
            CutToMainSea(out.mask, labels, mainSea, {b.x, b.y}, kCoveWidth, out.coves);

    out.grid = GridFromMask(out.mask, kGridWidth, kGridHeight);
    // Must follow the sampling, because a strait open in the mask can close at the grid's coarser
    // scale and leave water cut off.
    FillSpecks(out.grid);
    return true;
}
