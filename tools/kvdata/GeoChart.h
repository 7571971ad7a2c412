#pragma once
// The sea chart's land and sea: the mask in chart pixels (2400 x 1800) made from the projected
// coastline and the hand edits, and the navigation grid made from the mask. Both mark land 1,
// water 0; the 68-pixel frame is land.
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "GeoProjection.h"
#include "GeoSources.h"
#include "SourceError.h"
#include "fleet/ChartExtent.h"

constexpr int kChartFrame = 68;
// The grid's size follows from the cell transform: x 2332 gives column 640, y 1732 row 472.
constexpr int kGridWidth = 641;
constexpr int kGridHeight = 473;
constexpr uint8_t kLand = 1;
constexpr uint8_t kWater = 0;

// The widest gap a harbour channel or a cove may bridge, and their widths.
constexpr int kHarbourReach = 60;
constexpr int kHarbourChannelWidth = 10;
constexpr int kCoveWidth = 8;

// Cells of the navigation grid, row by row.
struct NavGrid {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> cells;
    uint8_t At(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? kLand
                                                           : cells[size_t(y) * size_t(width) + size_t(x)];
    }
};

// A channel cut by the build itself (harbour or cove), for the review pictures.
struct CutChannel {
    Point from, to;
    int width = 0;
};

struct ChartGeography {
    ChartProjection projection;
    Canvas8 mask{kChartWidth, kChartHeight, kLand};
    NavGrid grid;
    std::vector<std::vector<ChartPointD>> coast;  // projected rings, for the review pictures
    std::vector<CutChannel> harbourChannels, coves;
    std::vector<ChartChannel> rivers;  // the hand-cut channels, for the chart's picture
};

struct GeoSourceSet {
    std::vector<GeoRing> land;
    AnchorSet anchors;
    GeoEdits edits;
    // File names for messages.
    std::string landName = "data/geo/land-50m.txt";
    std::string anchorsName = "data/geo/anchors.txt";
    std::string editsName = "data/geo/edits.txt";
};

// The projection, the mask and the grid from the sources; false with the file, line and reason.
bool BuildChartGeography(const GeoSourceSet& sources, ChartGeography& out, SourceError& error);

// Land, or off the mask.
bool MaskIsLand(const Canvas8& mask, int x, int y);
// Sets every pixel whose centre lies inside the rings, by the even-odd rule over all of them together.
void FillRingsEvenOdd(Canvas8& mask, const std::vector<std::vector<ChartPointD>>& rings, uint8_t value);
// Paints a polyline `width` pixels wide (every pixel whose centre is within width / 2).
void StampPolyline(Canvas8& mask, const std::vector<Point>& points, int width, uint8_t value);
// Labels of the 4-connected water areas of the mask (0 for land, 1.. for water) and the label of
// the largest, the main sea (0 when there is no water).
int LabelWater(const Canvas8& mask, std::vector<int32_t>& labels);
// The main sea's pixel nearest to p within `reach` that has water all around it, so that the
// grid keeps it (first in row order on equal distance).
bool NearestMainSea(const Canvas8& mask, const std::vector<int32_t>& labels, int mainSea, Point p, int reach,
                    Point& found);

// Cuts a channel `width` pixels wide from p to the nearest open water of the main sea within
// kHarbourReach (labels as LabelWater made them) and records it; false when there is none.
bool CutToMainSea(Canvas8& mask, const std::vector<int32_t>& labels, int mainSea, Point p, int width,
                  std::vector<CutChannel>& cuts);

// A cell of the grid is water when at least 60 % of its 4 x 4 samples of the mask are water;
// samples off the mask are land.
NavGrid GridFromMask(const Canvas8& mask, int width, int height);
// The same labels for the grid's water.
int LabelGridWater(const NavGrid& grid, std::vector<int32_t>& labels);
// Water of the grid not 4-connected to the largest water area becomes land; returns the cells changed.
int FillSpecks(NavGrid& grid);
// The water test of the sea router on a grid: the point is a map pixel shifted by -68.
bool GridIsWater(const NavGrid& grid, int x, int y);

// What the check of the geography found: errors fail the build, warnings are listed.
struct GeoFindings {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};
GeoFindings CheckChartGeography(const ChartGeography& geo);
