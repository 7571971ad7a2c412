#pragma once
// The sea router: the navigation grid of the chart, the nav points with their all-pairs
// table and the fixed routes between the harbours, read once from the game's data files;
// on top of them the geometry that routes, ship movement and the sea chart use.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fleet/RoutePointList.h"

// One cell of the navigation grid (also the grid's coordinates of a nav point).
struct NavCell {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const NavCell&) const = default;
};

// The way from one nav point to another: the distance in cells and the nav point that follows.
struct NavMatrixEntry {
    float distance = 0.0f;
    int16_t nextHop = 0;
};

// What became of a load: done, or the file and the fault that stopped it.
struct RouterLoadResult {
    bool ok = false;
    std::string reason;
};

// The town at a chart point: 0..19, or 20 for none; the point is the town's harbour point.
struct TownAtPoint {
    int town = 20;
    RoutePoint point;
};

// A barrier in grid cells that no line of sight crosses: on column `line` over rows from..to
// (vertical), or on row `line` over columns from..to.
struct SeaBarrier {
    bool vertical;
    int16_t line, from, to;
};
constexpr int kSeaBarrierCount = 17;
extern const SeaBarrier g_SeaBarriers[kSeaBarrierCount];

constexpr int kFixedRouteCount = 400;
// The fixed route a request gets when one of its ends finds no open water (town 6 to town 0).
constexpr int kFallbackFixedRoute = 120;

class CSeaRouter {
public:
    CSeaRouter();
    virtual ~CSeaRouter();
    CSeaRouter(const CSeaRouter&) = delete;
    CSeaRouter& operator=(const CSeaRouter&) = delete;

    // Reads the four navigation files named in the game folder's scroll-map INI. Every file is
    // checked before anything is kept; on a fault the router stays unloaded and the reason
    // names the file and what is wrong with it.
    RouterLoadResult Load();
    // The same checks and keeping for the four files' contents (grid, nav points, table, fixed
    // routes) given in memory; the names are those the messages use.
    RouterLoadResult LoadImages(const std::string names[4], const std::vector<uint8_t> bytes[4]);
    // Frees the grid, the nav points and the table; the fixed routes stay (ships may sail them).
    void FreeArrays();
    bool IsLoaded() const { return m_loaded != 0; }

    static NavCell MapToCell(int32_t x, int32_t y);
    static RoutePoint CellToMap(NavCell cell);
    // The point is a map pixel already shifted by -68 on both axes.
    bool IsWater(int32_t x, int32_t y) const;
    // True when the cell is inside the grid and open water.
    bool IsOpenCell(NavCell cell) const;
    // The barriers, then the grid walk from q toward p (q's cell is tested, p's is not).
    bool HasLineOfSight(NavCell p, NavCell q) const;
    // The best pair of nav points for a voyage between two cells; (0, 0) when no nav point is
    // seen from one of them.
    std::pair<int, int> FindNavPointPair(NavCell start, NavCell end) const;
    static TownAtPoint FindTownAtPoint(RoutePoint point);
    static int GetTownIndexAtPoint(RoutePoint point);
    // The chart's hit test of a click (window coordinates plus the chart's scroll offset)
    // against a drawn route, from the segment starting at `first`.
    static bool IsPointOnRoute(const RoutePoint* points, int32_t count, int32_t x, int32_t y, int32_t first,
                               int32_t shipX, int32_t shipY, int32_t scrollX, int32_t scrollY);

    // A route through the request's points (start, waypoints, end). result receives the route;
    // the answer is 1 when it is a new list the caller owns, 0 when it is one of the router's
    // fixed routes, which the caller never frees or changes.
    uint8_t BuildRoute(const RoutePointList& request, RoutePointList*& result);
    // The route between two chart points that are not both towns: direct, or by the nav points.
    // fixed is set when an end finds no open water and the result is the fallback fixed route.
    RoutePointList* BuildFreePointRoute(RoutePoint a, RoutePoint b, bool& fixed);
    // Replaces the route so that the ship sails around the obstacle; the new route is owned.
    uint8_t InsertDetour(RoutePointList*& route, RoutePoint obstacle, RoutePoint ship, int32_t exitIndex,
                         int32_t current, uint8_t owned) const;

    int NavPointCount() const { return m_count; }
    NavCell NavPoint(int i) const { return m_navPoints[static_cast<size_t>(i)]; }
    const NavMatrixEntry& Matrix(int from, int to) const {
        return m_matrix[static_cast<size_t>(from) * static_cast<size_t>(m_count) + static_cast<size_t>(to)];
    }
    const RoutePointList& FixedRoute(int index) const { return m_fixedRoutes[static_cast<size_t>(index)]; }

private:
    bool SnapToWater(NavCell& cell) const;
    RoutePointList* HandOutFixedRoute(int index, RoutePoint start);
    RoutePointList* BuildChainRoute(const RoutePointList& request, bool& fixed);

    std::vector<NavMatrixEntry> m_matrix;  // n x n, row = from
    std::vector<NavCell> m_navPoints;
    std::vector<RoutePointList> m_fixedRoutes;  // from x 20 + to; kept in place once made
    std::vector<uint8_t> m_grid;                // row by row; 0 is open water
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    int16_t m_count = 0;
    uint8_t m_loaded = 0;
    bool m_reportedUnloaded = false;
};

// The corner at b of the path a -> b -> c, cut by at most 10 pixels, appended to the list.
void AddRouteCornerPoints(RoutePoint a, RoutePoint b, RoutePoint c, RoutePointList& list, bool skipA);
// Removes runs of equal neighbouring points and trims the list's storage.
void RemoveRepeatedPoints(RoutePointList& list);

// Eight offsets around an obstacle, clockwise from north, in map pixels.
extern const RoutePoint g_DetourCompass[8];

extern CSeaRouter g_SeaRouter;
