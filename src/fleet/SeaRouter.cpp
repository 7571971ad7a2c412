/*
 * Reads and checks the navigation data, then answers geometric questions about it. Load fetches
 * the bytes; LoadImages parses them into locals and fills the members only once every check has
 * passed. After that a chart point goes through MapToCell to a cell, HasLineOfSight tests the
 * barriers and the grid between two cells, and FindNavPointPair combines such sightings with the
 * distance table to choose where a voyage joins and leaves the nav points. The town lookup and the
 * route hit test are static and touch no router state.
 */
#include "fleet/SeaRouter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "common/ByteIO.h"
#include "files/ArchiveFile.h"
#include "files/IniCache.h"
#include "fleet/TownChartPoints.h"

CSeaRouter g_SeaRouter;

const SeaBarrier g_SeaBarriers[kSeaBarrierCount] = {
    {true, 612, 83, 472},   {true, 452, 192, 472},  {true, 396, 337, 472},  {true, 193, 353, 472},
    {true, 246, 207, 472},  {true, 357, 281, 291},  {true, 330, 0, 259},    {true, 293, 252, 309},
    {true, 287, 308, 327},  {true, 265, 270, 312},  {true, 143, 374, 401},  {false, 65, 447, 592},
    {false, 222, 310, 372}, {false, 285, 353, 362}, {false, 261, 275, 304}, {false, 286, 278, 300},
    {false, 315, 273, 291},
};

namespace {
// Chart pixels per cell, and the pixel where cell 0 lies on both axes. MapToCell and CellToMap
// must share these values, or a point would shift on its way to a cell and back.
constexpr double kCellWidth = 3.5375;
constexpr double kCellHeight = 3.5254;
constexpr int kGridOffset = 68;

const char* const kNavIni = "./scripts/scrollmaps.ini";
const char* const kNavSection = "Navmap0";

// A whole data file read through the archive; false when it cannot be opened.
bool ReadDataFile(const char* name, std::vector<uint8_t>& bytes) {
    CArchiveFile file;
    if (!file.Open(name, 0))
        return false;
    bytes.resize(file.GetLength());
    const uint32_t got = bytes.empty() ? 0 : file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.Close();
    return got == bytes.size();
}

// Does the segment p-q cross the barrier? Single precision, as the chart data were made.
bool CrossesBarrier(const SeaBarrier& b, NavCell p, NavCell q) {
    // Along: the axis the barrier's line is a value of; across: the axis it covers.
    const int pa = b.vertical ? p.x : p.y, qa = b.vertical ? q.x : q.y;
    const int pc = b.vertical ? p.y : p.x, qc = b.vertical ? q.y : q.x;
    // A segment parallel to the barrier never crosses it, even when it runs along the line; this
    // also keeps the division below from a zero divisor.
    if (pa == qa)
        return false;
    // t is the fraction of the way from q to p at which the barrier's line is met. For the barrier
    // on column 612, rows 83 to 472, with p = (600,100) and q = (620,100): t = -8 / -20 = 0.4,
    // across = 100, along = 612, so the segment crosses.
    const float t = static_cast<float>(b.line - qa) / static_cast<float>(pa - qa);
    const int across = static_cast<int>(static_cast<float>(qc) + t * static_cast<float>(pc - qc) + 0.5f);
    const int along = static_cast<int>(static_cast<float>(qa) + t * static_cast<float>(pa - qa) + 0.5f);
    if (across < b.from || across > b.to)
        return false;
    if (along < 0 || along > (b.vertical ? 640 : 472))
        return false;
    // t may lie outside 0..1, so the meeting point must also fall within the segment's own extent
    // on both axes.
    return along >= std::min(pa, qa) && along <= std::max(pa, qa) && across >= std::min(pc, qc) &&
           across <= std::max(pc, qc);
}
}  // namespace

CSeaRouter::CSeaRouter() = default;

CSeaRouter::~CSeaRouter() { FreeArrays(); }

// With width and height at zero IsOpenCell refuses every cell, so nothing reads the emptied grid.
void CSeaRouter::FreeArrays() {
    m_matrix = {};
    m_navPoints = {};
    m_grid = {};
    m_width = m_height = 0;
    m_count = 0;
    m_loaded = 0;
}

RouterLoadResult CSeaRouter::Load() {
    // The order of the keys is the file index LoadImages relies on: grid, nav points, table, fixed
    // routes.
    const char* const keys[4] = {"Navigationsmatrix", "Navigationsvektor", "Navpointmatrix", "Wege_fix"};
    std::string names[4];
    std::vector<uint8_t> bytes[4];
    for (int f = 0; f < 4; ++f) {
        char value[4096] = {};
        g_IniCache.GetString(kNavSection, keys[f], "", value, sizeof value, kNavIni);
        if (value[0] == 0)
            return {false, std::string("navigation data: no \"") + keys[f] + "\" in [" + kNavSection +
                               "] of " + kNavIni};
        names[f] = value;
        if (!ReadDataFile(value, bytes[f]))
            return {false, "navigation data: cannot read " + names[f]};
    }
    return LoadImages(names, bytes);
}

// Nothing is written to the members before the last check, so a fault leaves whatever was loaded
// earlier in place. The checks also let later code index the grid by nav point and the table by
// next hop without testing again.
RouterLoadResult CSeaRouter::LoadImages(const std::string names[4], const std::vector<uint8_t> bytes[4]) {
    auto fault = [&](int f, const std::string& why) {
        return RouterLoadResult{false, "navigation data: " + names[f] + ": " + why};
    };

    // The grid: width, height, then exactly width x height cells.
    ByteReader grid(bytes[0]);
    const uint16_t width = grid.U16(), height = grid.U16();
    if (grid.Failed() || grid.Remaining() != static_cast<size_t>(width) * height)
        return fault(0,
                     "the grid is not " + std::to_string(width) + " x " + std::to_string(height) + " bytes");

    // The nav points, every one inside the grid.
    ByteReader vec(bytes[1]);
    const uint16_t n = vec.U16();
    vec.U16();
    // The upper limit keeps the count within the signed 16 bits of m_count and nextHop.
    if (vec.Failed() || n == 0 || n > 0x7FFF)
        return fault(1, "nav point count missing or out of range");
    if (vec.Remaining() != static_cast<size_t>(n) * 4)
        return fault(1, "not " + std::to_string(n) + " nav points");
    std::vector<NavCell> points(n);
    for (NavCell& p : points) {
        p.x = vec.I16();
        p.y = vec.I16();
        if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height)
            return fault(1, "nav point " + std::to_string(&p - points.data()) + " lies outside the grid");
    }

    // The table: n x n entries whose next-hop walks all arrive.
    ByteReader mat(bytes[2]);
    if (mat.Remaining() != static_cast<size_t>(n) * n * 6)
        return fault(2, "not " + std::to_string(n) + " x " + std::to_string(n) + " entries of 6 bytes");
    std::vector<NavMatrixEntry> matrix(static_cast<size_t>(n) * n);
    for (NavMatrixEntry& e : matrix) {
        e.distance = mat.F32();
        e.nextHop = mat.I16();
        if (e.nextHop < 0 || e.nextHop >= n)
            return fault(2, "next hop " + std::to_string(e.nextHop) + " is not a nav point");
    }
    // A way without repeats takes at most n - 1 hops, so a longer walk is going in circles and
    // would never end for code that follows the next hops. With n = 3, going 0 to 1 to 2 reads
    // entries [0*3+2] and [1*3+2] and arrives after two hops, just within the limit.
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            if (i == j)
                continue;
            size_t h = i;
            int hops = 0;
            while (h != j && hops < n - 1) {
                h = static_cast<size_t>(matrix[h * n + j].nextHop);
                ++hops;
            }
            if (h != j)
                return fault(2, "the way from " + std::to_string(i) + " to " + std::to_string(j) +
                                    " does not arrive within " + std::to_string(n - 1) + " hops");
        }
    }

    // The fixed routes: 400 lists of at least one point, and nothing after them.
    ByteReader fix(bytes[3]);
    std::vector<std::vector<RoutePoint>> routes(kFixedRouteCount);
    for (int r = 0; r < kFixedRouteCount; ++r) {
        const uint32_t k = fix.U32();
        if (fix.Failed())
            return fault(3, "route " + std::to_string(r) + " is missing");
        if (k == 0)
            return fault(3, "route " + std::to_string(r) + " has no points");
        // Tested before the resize, so a count larger than the file can back does not become an
        // allocation.
        if (!fix.NeedRecords(k, 4))
            return fault(3, "route " + std::to_string(r) + " is cut short");
        routes[static_cast<size_t>(r)].resize(k);
        for (RoutePoint& p : routes[static_cast<size_t>(r)]) {
            p.x = fix.I16();
            p.y = fix.I16();
        }
    }
    if (fix.Remaining() != 0)
        return fault(3, std::to_string(fix.Remaining()) + " bytes after the last route");

    // Everything checked: keep it. The fixed-route records stay where they are, so a ship that
    // holds one keeps a valid list.
    m_grid.assign(bytes[0].begin() + 4, bytes[0].end());
    m_width = width;
    m_height = height;
    m_navPoints = std::move(points);
    m_matrix = std::move(matrix);
    m_count = static_cast<int16_t>(n);
    // On a repeated load the size is unchanged and the list objects do not move; only their points
    // are replaced.
    m_fixedRoutes.resize(kFixedRouteCount);
    for (int r = 0; r < kFixedRouteCount; ++r)
        m_fixedRoutes[static_cast<size_t>(r)].m_points = std::move(routes[static_cast<size_t>(r)]);
    m_loaded = 1;
    m_reportedUnloaded = false;
    return {true, ""};
}

// Adding 0.5 and truncating rounds to the nearest cell: x = 775 gives 707 / 3.5375 + 0.5 = 200.36,
// cell 200, which CellToMap turns into 776. The result is not limited to the grid; IsOpenCell does
// that test.
NavCell CSeaRouter::MapToCell(int32_t x, int32_t y) {
    return {static_cast<int32_t>((x - kGridOffset) / kCellWidth + 0.5),
            static_cast<int32_t>((y - kGridOffset) / kCellHeight + 0.5)};
}

RoutePoint CSeaRouter::CellToMap(NavCell cell) {
    return {static_cast<int16_t>(static_cast<int32_t>(cell.x * kCellWidth + kGridOffset + 0.5)),
            static_cast<int16_t>(static_cast<int32_t>(cell.y * kCellHeight + kGridOffset + 0.5))};
}

bool CSeaRouter::IsOpenCell(NavCell c) const {
    if (c.x < 0 || c.y < 0 || c.x >= m_width || c.y >= m_height)
        return false;
    return m_grid[static_cast<size_t>(c.y) * m_width + static_cast<size_t>(c.x)] == 0;
}

bool CSeaRouter::IsWater(int32_t x, int32_t y) const {
    // Truncation goes toward zero, so without this test x = -1 would become 0.22 and then column
    // 0, and a point off the grid could pass as water.
    if (x < 0 || y < 0)
        return false;
    return IsOpenCell(
        {static_cast<int32_t>(x / kCellWidth + 0.5), static_cast<int32_t>(y / kCellHeight + 0.5)});
}

bool CSeaRouter::HasLineOfSight(NavCell p, NavCell q) const {
    for (const SeaBarrier& b : g_SeaBarriers)
        if (CrossesBarrier(b, p, q))
            return false;
    const int dx = p.x - q.x, dy = p.y - q.y;
    const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    const int ax = std::abs(dx), ay = std::abs(dy);
    // Major axis steps every time, the minor one when the error runs over.
    const bool xMajor = ax >= ay;
    // An integer line walk from q to p: the longer axis moves each step, the shorter one when the
    // error e reaches major. From q = (0,0) to p = (4,2), e starts at 2 and the cells tested are
    // (0,0), (1,1), (2,1) and (3,2). When p equals q no cell is tested and the answer is true.
    const int major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
    NavCell c = q;
    int e = major / 2;
    for (int i = 0; i < major; ++i) {
        if (!IsOpenCell(c))
            return false;
        e += minor;
        if (e >= major) {
            e -= major;
            if (xMajor)
                c.y += sy;
            else
                c.x += sx;
        }
        if (xMajor)
            c.x += sx;
        else
            c.y += sy;
    }
    return c == p;
}

std::pair<int, int> CSeaRouter::FindNavPointPair(NavCell start, NavCell end) const {
    using Seen = std::vector<std::pair<int, float>>;
    // Lists the nav points seen from a cell, farthest first, equal distances in index order. The
    // cell is passed as p, so its own grid value is not tested, while the nav point's is.
    auto visible = [&](NavCell from) {
        Seen list;
        for (int i = 0; i < m_count; ++i) {
            const NavCell p = m_navPoints[static_cast<size_t>(i)];
            if (!HasLineOfSight(from, p))
                continue;
            const double dx = p.x - from.x, dy = p.y - from.y;
            const float d = static_cast<float>(std::sqrt(dx * dx + dy * dy));
            auto at = list.begin();
            while (at != list.end() && !(at->second < d))
                ++at;
            list.insert(at, {i, d});
        }
        return list;
    };
    const Seen starts = visible(start), ends = visible(end);
    double bestTotal = std::numeric_limits<float>::max();
    double bestMatrix = std::numeric_limits<float>::max();
    std::pair<int, int> result{0, 0};
    for (const auto& [a, da] : starts) {
        for (const auto& [b, db] : ends) {
            const double m = Matrix(a, b).distance;
            const double total = m + db + da + 0.5;
            // The smallest total wins. Among practically equal totals the smaller table distance
            // wins, and if that is equal too, the later pair. A pair with 70 + 20 + 10 therefore
            // gives way to one with 60 + 25 + 15.
            if (total <= bestTotal && (std::fabs(total - bestTotal) >= 1.1920929e-7 || m <= bestMatrix)) {
                result = {a, b};
                bestTotal = total;
                bestMatrix = m;
            }
        }
    }
    return result;
}

TownAtPoint CSeaRouter::FindTownAtPoint(RoutePoint p) {
    for (int t = 0; t < kTownCount; ++t) {
        const TownChartPoint& c = g_TownChartPoints[t];
        // The box borders do not count as inside. The exact harbour point counts even where it
        // lies outside the box, and the first matching town wins.
        const bool inBox =
            c.boxX < p.x && p.x < c.boxX + kTownBoxSize && c.boxY < p.y && p.y < c.boxY + kTownBoxSize;
        if (inBox || (p.x == c.harbourX && p.y == c.harbourY))
            return {t, {c.harbourX, c.harbourY}};
    }
    return {kTownCount, p};
}

int CSeaRouter::GetTownIndexAtPoint(RoutePoint p) {
    const int town = FindTownAtPoint(p).town;
    return town == kTownCount ? -1 : town;
}

bool CSeaRouter::IsPointOnRoute(const RoutePoint* points, int32_t count, int32_t x, int32_t y, int32_t first,
                                int32_t shipX, int32_t shipY, int32_t scrollX, int32_t scrollY) {
    if (!points || first < 0 || first >= count)
        return false;
    const int32_t cx = x + scrollX, cy = y + scrollY;
    for (int32_t k = first; k + 1 < count; ++k) {
        const RoutePoint a = points[k], b = points[k + 1];
        const int32_t dx = b.x - a.x, dy = b.y - a.y;
        if (dx == 0 && dy == 0)
            continue;  // no extent to hit, and no parameter to divide by
        bool hit = false;
        // Interpolating along the longer axis keeps the divisor from zero and the tolerance of 2
        // pixels meaningful on steep lines. From (100,100) to (200,150), a click at x = 150 has u
        // = 0.5 and yy = 125, so y from 123 to 127 hits.
        if (std::abs(dy) < std::abs(dx)) {
            const float u = static_cast<float>(cx - a.x) / static_cast<float>(dx);
            const int32_t yy =
                static_cast<int32_t>(static_cast<float>(a.y) + u * static_cast<float>(dy) + 0.5f);
            hit = yy - 2 <= cy && cy <= yy + 2 && u >= 0.0f && u <= 1.0f;
        } else {
            const float v = static_cast<float>(cy - a.y) / static_cast<float>(dy);
            const int32_t xx =
                static_cast<int32_t>(static_cast<float>(a.x) + v * static_cast<float>(dx) + 0.5f);
            hit = xx - 2 <= cx && cx <= xx + 2 && v >= 0.0f && v <= 1.0f;
        }
        // On the first segment only the part ahead of the ship counts: the click must be at least
        // as far from the segment's start as the ship is. The squares are 64-bit so that they
        // cannot overflow.
        if (hit && k == first) {
            const int64_t ship = int64_t(a.x - shipX) * (a.x - shipX) + int64_t(a.y - shipY) * (a.y - shipY);
            const int64_t click = int64_t(a.x - cx) * (a.x - cx) + int64_t(a.y - cy) * (a.y - cy);
            hit = ship <= click;
        }
        if (hit)
            return true;
    }
    return false;
}
