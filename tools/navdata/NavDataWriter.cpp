/*
 * Produces the four navigation files and the ini that names them from a grid of land and water
 * cells and a list of nav points. The steps build on each other: the grid and points come first,
 * then the matrix of shortest ways between points, then the town-to-town routes, which need that
 * matrix. Both computing steps load the unfinished set into a CSeaRouter through the same encoder
 * that makes the final files, so sight lines and routes come from the router itself. The steps
 * return false and pass on a reason when they fail, and the chart fixture runs them in order.
 */
#include "NavDataWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "common/ByteIO.h"
#include "fleet/TownChartPoints.h"

namespace {
// The order is shared with kNavFileKeys and the images of EncodeNavData: one index means the same
// file in all three.
const char* const kFileNames[4] = {"navdata/navgrid.bin", "navdata/navpoints.bin", "navdata/navtable.bin",
                                   "navdata/fixedroutes.bin"};

// The pieces of the graph in which nav points see each other both ways: for each piece its
// size and its first point with the cell.
std::string DescribePieces(const NavDataSet& set, const std::vector<double>& dist, double none) {
    const size_t n = set.navPoints.size();
    std::vector<int> piece(n, -1);
    std::string text;
    int pieces = 0;
    // Expects the finished distances of ComputeNavMatrix. Links run both ways, so the finite
    // entries in row i are the whole piece of point i, itself included at distance 0. With links
    // 0-1, 1-3 and 2-4, point 0 opens a piece of 3 and point 2 a piece of 2.
    for (size_t i = 0; i < n; ++i) {
        if (piece[i] >= 0)
            continue;
        size_t size = 0;
        for (size_t j = 0; j < n; ++j)
            if (dist[i * n + j] != none) {
                piece[j] = pieces;
                ++size;
            }
        const NavCell c = set.navPoints[i];
        text += (pieces ? "; piece " : "piece ") + std::to_string(pieces + 1) + ": " + std::to_string(size) +
                " points from nav point " + std::to_string(i) + " at cell " + std::to_string(c.x) + "," +
                std::to_string(c.y);
        ++pieces;
    }
    return "the nav graph falls into " + std::to_string(pieces) + " pieces: " + text;
}
}  // namespace

const char* const kNavFileKeys[4] = {"Navigationsmatrix", "Navigationsvektor", "Navpointmatrix", "Wege_fix"};

bool LoadNavSetIntoRouter(const NavDataSet& set, CSeaRouter& router, std::string* error) {
    // Works on a copy so the caller's set keeps its own routes and matrix. One-point placeholders
    // stand in for the routes, which may not be computed yet.
    NavDataSet copy = set;
    copy.fixedRoutes.assign(kFixedRouteCount, {RoutePoint{}});
    // Before the matrix exists, each entry simply names its destination as the next hop. That
    // serves the sight tests of ComputeNavMatrix, but routes need the real matrix.
    if (copy.matrix.empty()) {
        const size_t n = copy.navPoints.size();
        copy.matrix.assign(n * n, {});
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j)
                copy.matrix[i * n + j].nextHop = static_cast<int16_t>(j);
    }
    std::vector<uint8_t> images[4];
    EncodeNavData(copy, images);
    const std::string names[4] = {kFileNames[0], kFileNames[1], kFileNames[2], kFileNames[3]};
    const RouterLoadResult loaded = router.LoadImages(names, images);
    if (!loaded.ok && error)
        *error = loaded.reason;
    return loaded.ok;
}

NavDataSet MakeNavGrid(uint16_t width, uint16_t height, const std::vector<NavLandBlock>& land) {
    NavDataSet set;
    set.width = width;
    set.height = height;
    set.grid.assign(static_cast<size_t>(width) * height, 0);
    // Block bounds are inclusive and clipped to the grid: 40 to 70 on both axes marks 31 x 31
    // cells. Cells are stored row by row, 1 for land and 0 for water; overlapping blocks do no
    // harm.
    for (const NavLandBlock& b : land)
        for (int32_t y = std::max(b.y0, 0); y <= b.y1 && y < height; ++y)
            for (int32_t x = std::max(b.x0, 0); x <= b.x1 && x < width; ++x)
                set.grid[static_cast<size_t>(y) * width + static_cast<size_t>(x)] = 1;
    return set;
}

bool ComputeNavMatrix(NavDataSet& set, std::string* error) {
    CSeaRouter router;
    // Drops any earlier matrix, so the router is loaded with the placeholder instead of stale
    // hops.
    set.matrix.clear();
    if (!LoadNavSetIntoRouter(set, router, error))
        return false;
    const size_t n = set.navPoints.size();
    const double none = std::numeric_limits<double>::infinity();
    std::vector<double> dist(n * n, none);
    std::vector<int16_t> next(n * n, 0);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            const NavCell a = set.navPoints[i], b = set.navPoints[j];
            next[i * n + j] = static_cast<int16_t>(j);
            if (i == j) {
                // A link needs sight in both directions, which keeps the distances symmetric;
                // DescribePieces relies on that. Lengths are in cells: points 40 apart on both
                // axes are about 56.6 apart.
                dist[i * n + j] = 0.0;
            } else if (router.HasLineOfSight(a, b) && router.HasLineOfSight(b, a)) {
                const double dx = b.x - a.x, dy = b.y - a.y;
                dist[i * n + j] = std::sqrt(dx * dx + dy * dy);
            }
        }
    }
    // Floyd-Warshall; k has to stay the outermost loop, since each round builds on ways through
    // earlier points. If 0-1 and 1-2 are 10 each and 0 cannot see 2, round k = 1 sets the distance
    // 0-2 to 20 and its next hop to 1. Infinity plus anything is not below infinity, so
    // unreachable pairs stay as they are.
    for (size_t k = 0; k < n; ++k)
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j)
                if (dist[i * n + k] + dist[k * n + j] < dist[i * n + j]) {
                    dist[i * n + j] = dist[i * n + k] + dist[k * n + j];
                    // The first step towards j is now the first step towards k, which may itself
                    // be a point before k.
                    next[i * n + j] = next[i * n + k];
                }
    set.matrix.resize(n * n);
    for (size_t i = 0; i < n * n; ++i) {
        // One unreachable pair fails the whole set, and the matrix is emptied so that no
        // half-filled one remains.
        if (dist[i] == none) {
            if (error)
                *error = DescribePieces(set, dist, none);
            set.matrix.clear();
            return false;
        }
        set.matrix[i] = {static_cast<float>(dist[i]), next[i]};
    }
    return true;
}

// Call it after ComputeNavMatrix: with an empty matrix the router would work on placeholder hops.
// If loading fails, the routes already in the set stay unchanged.
bool ComputeFixedRoutes(NavDataSet& set, std::string* error) {
    CSeaRouter router;
    if (!LoadNavSetIntoRouter(set, router, error))
        return false;
    set.fixedRoutes.assign(kFixedRouteCount, {});
    for (int from = 0; from < kTownCount; ++from) {
        for (int to = 0; to < kTownCount; ++to) {
            const TownChartPoint& f = g_TownChartPoints[from];
            const TownChartPoint& t = g_TownChartPoints[to];
            const RoutePoint a{f.harbourX, f.harbourY}, b{t.harbourX, t.harbourY};
            // A harbour off the grid finds no water to start from: the straight line.
            auto onGrid = [&](RoutePoint p) {
                const NavCell c = CSeaRouter::MapToCell(p.x, p.y);
                return c.x >= 0 && c.y >= 0 && c.x < set.width && c.y < set.height;
            };
            // Starts as true so that a harbour off the grid, for which the router is not asked,
            // takes the straight line below.
            bool fixed = true;
            RoutePointList* route =
                onGrid(a) && onGrid(b) ? router.BuildFreePointRoute(a, b, fixed) : nullptr;
            // Routes are ordered by start town, then destination: from 2 to 3 lands at 2 *
            // kTownCount + 3. Both directions are built separately.
            auto& out = set.fixedRoutes[static_cast<size_t>(from * kTownCount + to)];
            if (fixed) {
                // Equal ends, as when a town is paired with itself, give one point instead of a
                // line of no length.
                out = a == b ? std::vector<RoutePoint>{a} : std::vector<RoutePoint>{a, b};
            } else {
                // The list from the router belongs to this function here, so its points are copied
                // out before it is deleted.
                out = route->m_points;
                delete route;
            }
        }
    }
    return true;
}

void EncodeNavData(const NavDataSet& set, std::vector<uint8_t> out[4]) {
    for (int f = 0; f < 4; ++f)
        out[f].clear();
    ByteWriter grid(out[0]);
    grid.U16(set.width);
    grid.U16(set.height);
    // The cells follow the two size fields in the same vector, one byte each: a 660 x 492 grid
    // gives 4 + 324,720 bytes.
    out[0].insert(out[0].end(), set.grid.begin(), set.grid.end());
    ByteWriter points(out[1]);
    points.U16(static_cast<uint16_t>(set.navPoints.size()));
    points.U16(0);
    for (const NavCell& p : set.navPoints) {
        points.I16(static_cast<int16_t>(p.x));
        points.I16(static_cast<int16_t>(p.y));
    }
    // Six bytes an entry and no count in front; the number of entries follows from the nav point
    // count in the points image. The float is copied bit for bit, as a plain conversion to an
    // integer would lose the fraction.
    ByteWriter table(out[2]);
    for (const NavMatrixEntry& e : set.matrix) {
        uint32_t bits = 0;
        static_assert(sizeof bits == sizeof e.distance);
        std::memcpy(&bits, &e.distance, sizeof bits);
        table.U32(bits);
        table.I16(e.nextHop);
    }
    ByteWriter routes(out[3]);
    // Each route carries its own point count, so lengths may differ: a two-point route takes 4 + 2
    // * 4 = 12 bytes.
    for (const auto& route : set.fixedRoutes) {
        routes.U32(static_cast<uint32_t>(route.size()));
        for (const RoutePoint& p : route) {
            routes.I16(p.x);
            routes.I16(p.y);
        }
    }
}

bool WriteNavData(const NavDataSet& set, const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(folder) / "navdata", ec);
    fs::create_directories(fs::path(folder) / "scripts", ec);
    std::vector<uint8_t> images[4];
    EncodeNavData(set, images);
    for (int f = 0; f < 4; ++f) {
        std::ofstream out(fs::path(folder) / kFileNames[f], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(images[f].data()),
                  static_cast<std::streamsize>(images[f].size()));
        if (!out) {
            if (error)
                *error = std::string("cannot write ") + kFileNames[f] + " in " + folder;
            return false;
        }
    }
    // Written last, so a data file that fails leaves the ini untouched. Binary mode keeps the line
    // ends exactly as given here.
    std::ofstream ini(fs::path(folder) / "scripts" / "scrollmaps.ini", std::ios::binary | std::ios::trunc);
    ini << "[Navmap0]\r\n";
    for (int f = 0; f < 4; ++f)
        ini << kNavFileKeys[f] << " = " << kFileNames[f] << "\r\n";
    if (!ini) {
        if (error)
            *error = "cannot write scripts/scrollmaps.ini in " + folder;
        return false;
    }
    return true;
}

NavDataSet MakeChartFixture() {
    // 660 x 492 cells cover the chart's 2400 x 1800 pixels; the islands lie clear of every
    // harbour.
    NavDataSet set = MakeNavGrid(660, 492, {{40, 40, 70, 70}, {500, 250, 540, 280}, {250, 440, 300, 470}});
    // Columns 20 to 620 and rows 20 to 460 give 16 x 12 = 192 candidates. Those on land, such as
    // cell 60,60, are skipped. The order of insertion becomes the point index used in the matrix.
    for (int32_t y = 20; y < set.height; y += 40)
        for (int32_t x = 20; x < set.width; x += 40)
            if (set.grid[static_cast<size_t>(y) * set.width + static_cast<size_t>(x)] == 0)
                set.navPoints.push_back({x, y});
    return set;
}

bool WriteChartFixture(const std::string& folder, std::string* error) {
    NavDataSet set = MakeChartFixture();
    // The order matters, and the chain stops at the first failure, so nothing is written unless
    // both computations succeed.
    return ComputeNavMatrix(set, error) && ComputeFixedRoutes(set, error) && WriteNavData(set, folder, error);
}
