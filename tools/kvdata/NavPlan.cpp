#include "NavPlan.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "fleet/TownChartPoints.h"

namespace {
// How far a hand-placed point may be moved onto water, and how far a harbour looks for one.
constexpr int kHandSnapReach = 8;
constexpr int kHarbourFixReach = 40;
constexpr int kSeaFixReach = 12;
// Rounds of nav points added beside legs that graze land.
constexpr int kNavMostLegRounds = 8;

int Squared(int dx, int dy) { return dx * dx + dy * dy; }

// Land, or a cell of a barrier, or off the grid.
std::vector<uint8_t> BlockedCells(const NavGrid& grid) {
    std::vector<uint8_t> blocked(grid.cells);
    const auto mark = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < grid.width && y < grid.height)
            blocked[size_t(y) * size_t(grid.width) + size_t(x)] = kLand;
    };
    for (const SeaBarrier& b : g_SeaBarriers)
        for (int v = b.from; v <= b.to; ++v)
            b.vertical ? mark(b.line, v) : mark(v, b.line);
    return blocked;
}

bool Clear(const NavGrid& grid, const std::vector<uint8_t>& blocked, int x, int y) {
    for (int dy = -(kNavClearance - 1); dy < kNavClearance; ++dy)
        for (int dx = -(kNavClearance - 1); dx < kNavClearance; ++dx) {
            if (Squared(dx, dy) >= kNavClearance * kNavClearance)
                continue;
            const int cx = x + dx, cy = y + dy;
            if (cx < 0 || cy < 0 || cx >= grid.width || cy >= grid.height ||
                blocked[size_t(cy) * size_t(grid.width) + size_t(cx)] != kWater)
                return false;
        }
    return true;
}

// Cells around a centre within reach, nearest first (row order among equals).
std::vector<NavCell> RingOrder(NavCell centre, int reach) {
    std::vector<NavCell> cells;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (Squared(dx, dy) <= reach * reach)
                cells.push_back({centre.x + dx, centre.y + dy});
    std::stable_sort(cells.begin(), cells.end(), [&](NavCell a, NavCell b) {
        return Squared(a.x - centre.x, a.y - centre.y) < Squared(b.x - centre.x, b.y - centre.y);
    });
    return cells;
}

// Keeps the hand-placed points and those lattice points that lie at least `spacing` cells from
// every point kept before them.
std::vector<NavCell> Thin(const std::vector<NavCell>& hand, const std::vector<NavCell>& lattice,
                          int spacing) {
    std::vector<NavCell> kept = hand;
    for (const NavCell& c : lattice) {
        const bool far = std::all_of(kept.begin(), kept.end(), [&](const NavCell& k) {
            return Squared(k.x - c.x, k.y - c.y) >= spacing * spacing;
        });
        if (far)
            kept.push_back(c);
    }
    return kept;
}

// Whether any nav point is seen from the cell as the pair search sees it (the walk runs from
// the nav point to the cell). `hint` is tried first and becomes the point found.
bool SeesNavPoint(const CSeaRouter& router, const std::vector<NavCell>& points, NavCell cell, size_t& hint) {
    if (hint < points.size() && router.HasLineOfSight(cell, points[hint]))
        return true;
    for (size_t i = 0; i < points.size(); ++i)
        if (router.HasLineOfSight(cell, points[i])) {
            hint = i;
            return true;
        }
    return false;
}

bool SeeEachOther(const CSeaRouter& router, NavCell a, NavCell b) {
    return router.HasLineOfSight(a, b) && router.HasLineOfSight(b, a);
}

// How many cells each cell keeps from land, barriers and the grid's edge (8-connected steps,
// counted up to the clearance wanted; 0 for blocked cells).
std::vector<uint8_t> ClearanceMap(int width, int height, const std::vector<uint8_t>& blocked) {
    std::vector<uint8_t> clear(blocked.size(), kNavClearance);
    std::vector<size_t> ring;
    for (size_t i = 0; i < blocked.size(); ++i)
        if (blocked[i] != kWater) {
            clear[i] = 0;
            ring.push_back(i);
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x == 0 || y == 0 || x == width - 1 || y == height - 1) &&
                clear[size_t(y) * size_t(width) + size_t(x)])
                clear[size_t(y) * size_t(width) + size_t(x)] = 1;
    for (uint8_t d = 1; d < kNavClearance; ++d) {
        std::vector<size_t> next;
        for (size_t at : ring) {
            const int x = int(at % size_t(width)), y = int(at / size_t(width));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const size_t n = size_t(ny) * size_t(width) + size_t(nx);
                    if (clear[n] > d) {
                        clear[n] = d;
                        next.push_back(n);
                    }
                }
        }
        ring = std::move(next);
    }
    return clear;
}

// The nearest cell within reach that the target sees, as far from land as the water there
// allows (corners cut near a nav point then stay on water); false when none.
bool FindFixPoint(const CSeaRouter& router, const std::vector<uint8_t>& clearance, int width, NavCell target,
                  int reach, NavCell& found) {
    const std::vector<NavCell> ring = RingOrder(target, reach);
    for (int need = kNavClearance; need >= 1; --need)
        for (const NavCell& c : ring)
            if (router.IsOpenCell(c) && clearance[size_t(c.y) * size_t(width) + size_t(c.x)] >= need &&
                router.HasLineOfSight(target, c)) {
                found = c;
                return true;
            }
    return false;
}

// The nav points with which of them see each other both ways, grown as points are added.
class NavGraph {
public:
    explicit NavGraph(const CSeaRouter& router) : m_router(router) {}
    void Add(NavCell c) {
        std::vector<uint8_t> row(m_points.size() + 1, 1);
        for (size_t i = 0; i < m_points.size(); ++i) {
            row[i] = SeeEachOther(m_router, c, m_points[i]) ? 1 : 0;
            m_see[i].push_back(row[i]);
        }
        m_points.push_back(c);
        m_see.push_back(std::move(row));
    }
    const std::vector<NavCell>& Points() const { return m_points; }
    bool Sees(NavCell a, NavCell b) const { return SeeEachOther(m_router, a, b); }
    // The piece of each point (0 the largest, ties to the first), and the number of pieces.
    int Pieces(std::vector<int>& piece) const {
        const size_t n = m_points.size();
        std::vector<int> label(n, -1);
        std::vector<size_t> sizes;
        for (size_t s = 0; s < n; ++s) {
            if (label[s] >= 0)
                continue;
            const int id = static_cast<int>(sizes.size());
            std::vector<size_t> stack{s};
            label[s] = id;
            size_t size = 0;
            while (!stack.empty()) {
                const size_t a = stack.back();
                stack.pop_back();
                ++size;
                for (size_t b = 0; b < n; ++b)
                    if (m_see[a][b] && label[b] < 0) {
                        label[b] = id;
                        stack.push_back(b);
                    }
            }
            sizes.push_back(size);
        }
        const int largest = static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
        piece.resize(n);
        for (size_t i = 0; i < n; ++i)
            piece[i] = label[i] == largest ? 0 : label[i] < largest ? label[i] + 1 : label[i];
        return static_cast<int>(sizes.size());
    }

private:
    const CSeaRouter& m_router;
    std::vector<NavCell> m_points;
    std::vector<std::vector<uint8_t>> m_see;
};

// Joins a piece of the graph to the largest one: the shortest way through open water with at
// least `need` cells of clearance (never across a barrier) from any of its points to a point of the largest
// piece, with nav points added along it wherever the last one added loses sight of the way ahead. False when
// no way exists.
bool JoinPieceWithin(const NavGrid& grid, const std::vector<uint8_t>& clearance, int need, NavGraph& graph,
                     const std::vector<int>& piece, int which, int& added) {
    const int w = grid.width, h = grid.height;
    std::vector<int32_t> from(size_t(w) * size_t(h), -2);
    std::vector<int8_t> goal(from.size(), 0);
    std::vector<size_t> queue;
    const auto& points = graph.Points();
    for (size_t i = 0; i < points.size(); ++i) {
        const size_t at = size_t(points[i].y) * size_t(w) + size_t(points[i].x);
        if (piece[i] == 0)
            goal[at] = 1;
        else if (piece[i] == which && from[at] == -2) {
            from[at] = -1;
            queue.push_back(at);
        }
    }
    size_t reached = SIZE_MAX;
    for (size_t head = 0; head < queue.size() && reached == SIZE_MAX; ++head) {
        const size_t at = queue[head];
        const int x = int(at % size_t(w)), y = int(at / size_t(w));
        const int step[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : step) {
            const int nx = x + d[0], ny = y + d[1];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                continue;
            const size_t next = size_t(ny) * size_t(w) + size_t(nx);
            if (from[next] != -2 || (clearance[next] < need && !goal[next]) || clearance[next] == 0)
                continue;
            from[next] = static_cast<int32_t>(at);
            if (goal[next]) {
                reached = next;
                break;
            }
            queue.push_back(next);
        }
    }
    if (reached == SIZE_MAX)
        return false;
    std::vector<NavCell> way;
    for (int64_t at = static_cast<int64_t>(reached); at >= 0; at = from[size_t(at)])
        way.push_back({int(at % w), int(at / w)});
    std::reverse(way.begin(), way.end());
    // String-pulling along the way: a point where the sight from the last anchor breaks.
    size_t anchor = 0;
    for (size_t k = 1; k < way.size(); ++k) {
        if (graph.Sees(way[anchor], way[k]))
            continue;
        const size_t keep = k - 1 > anchor ? k - 1 : k;
        graph.Add(way[keep]);
        ++added;
        anchor = keep;
    }
    return true;
}

// The way keeps as far from land as the water allows.
bool JoinPiece(const NavGrid& grid, const std::vector<uint8_t>& clearance, NavGraph& graph,
               const std::vector<int>& piece, int which, int& added) {
    for (int need = kNavClearance; need >= 1; --need)
        if (JoinPieceWithin(grid, clearance, need, graph, piece, which, added))
            return true;
    return false;
}

// The first cell of land or barrier beside a leg (within a cell of the line in chart pixels,
// since the router's walk may step either way), away from the leg's end cells (a harbour's
// cell may be land).
bool FirstBlockedCell(const NavGrid& grid, const std::vector<uint8_t>& blocked, RoutePoint p, RoutePoint q,
                      NavCell& hit) {
    const NavCell a = CSeaRouter::MapToCell(p.x, p.y), b = CSeaRouter::MapToCell(q.x, q.y);
    const double length = std::hypot(double(q.x - p.x), double(q.y - p.y));
    const int steps = std::max(1, int(length * 2.0));
    const auto nearEnd = [](NavCell c, NavCell e) {
        return std::abs(c.x - e.x) <= 1 && std::abs(c.y - e.y) <= 1;
    };
    for (int k = 0; k <= steps; ++k) {
        const double t = double(k) / steps;
        const NavCell c = CSeaRouter::MapToCell(int32_t(std::lround(p.x + t * (q.x - p.x))),
                                                int32_t(std::lround(p.y + t * (q.y - p.y))));
        if (nearEnd(c, a) || nearEnd(c, b))
            continue;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const NavCell n{c.x + dx, c.y + dy};
                if (n.x < 0 || n.y < 0 || n.x >= grid.width || n.y >= grid.height ||
                    blocked[size_t(n.y) * size_t(grid.width) + size_t(n.x)] != kWater) {
                    hit = n;
                    return true;
                }
            }
    }
    return false;
}

std::string CellText(NavCell c) { return std::to_string(c.x) + "," + std::to_string(c.y); }
}  // namespace

bool ParseNavPoints(const std::string& text, const std::string& fileName, std::vector<NavSourcePoint>& out,
                    SourceError& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string label;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) {
            label = line.substr(hash + 1);
            line.resize(hash);
        }
        std::istringstream fields(line);
        NavSourcePoint p;
        std::string rest;
        if (!(fields >> p.x)) {
            if (line.find_first_not_of(" \t\r") != std::string::npos)
                return error.Set(fileName, number, "expected: X Y");
            continue;
        }
        if (!(fields >> p.y) || (fields >> rest))
            return error.Set(fileName, number, "expected: X Y");
        if (p.x < 0 || p.y < 0 || p.x >= kChartWidth || p.y >= kChartHeight)
            return error.Set(fileName, number, "point off the chart");
        const size_t first = label.find_first_not_of(' ');
        p.label = first == std::string::npos ? "" : label.substr(first);
        p.line = number;
        out.push_back(p);
    }
    return true;
}

bool PlanNavigation(const NavGrid& grid, const std::vector<NavSourcePoint>& handPlaced, NavDataSet& set,
                    NavPlanCounts& counts, SourceError& error) {
    set = NavDataSet{};
    set.width = static_cast<uint16_t>(grid.width);
    set.height = static_cast<uint16_t>(grid.height);
    set.grid = grid.cells;
    // The router serves the grid's geometry here; it wants one nav point at least.
    CSeaRouter router;
    std::string why;
    NavDataSet gridOnly = set;
    gridOnly.navPoints = {NavCell{}};
    if (!LoadNavSetIntoRouter(gridOnly, router, &why))
        return error.Set("navigation grid", 0, why);

    const std::vector<uint8_t> blocked = BlockedCells(grid);
    const std::vector<uint8_t> clearance = ClearanceMap(grid.width, grid.height, blocked);

    // The hand-placed points, moved onto the nearest water cell as far from land as the water
    // there allows (the grid's coarse cells may put them on land).
    std::vector<NavCell> hand;
    for (const NavSourcePoint& p : handPlaced) {
        const NavCell centre = CSeaRouter::MapToCell(p.x, p.y);
        const std::vector<NavCell> ring = RingOrder(centre, kHandSnapReach);
        NavCell water{-1, -1};
        for (int need = kNavClearance; need >= 1 && water.x < 0; --need)
            for (const NavCell& c : ring)
                if (router.IsOpenCell(c) &&
                    clearance[size_t(c.y) * size_t(grid.width) + size_t(c.x)] >= need) {
                    water = c;
                    break;
                }
        if (water.x < 0)
            return error.Set("data/geo/navpoints.txt", p.line, "no water within reach of the point");
        if (std::find(hand.begin(), hand.end(), water) == hand.end())
            hand.push_back(water);
    }
    counts.handPlaced = static_cast<int>(hand.size());

    // The lattice where land and barriers keep their distance, thinned until the set is small.
    std::vector<NavCell> lattice;
    for (int y = kNavLatticeStep / 2; y < grid.height; y += kNavLatticeStep)
        for (int x = kNavLatticeStep / 2; x < grid.width; x += kNavLatticeStep)
            if (Clear(grid, blocked, x, y))
                lattice.push_back({x, y});
    counts.lattice = static_cast<int>(lattice.size());
    std::vector<NavCell> points;
    for (int spacing = kNavLatticeStep;; ++spacing) {
        points = Thin(hand, lattice, spacing);
        if (points.size() <= size_t(kNavMostThinned))
            break;
    }
    counts.thinned = static_cast<int>(points.size()) - counts.handPlaced;
    NavGraph graph(router);
    for (const NavCell& c : points)
        graph.Add(c);

    // Every harbour on the grid sees a nav point.
    for (int t = 0; t < kTownCount; ++t) {
        const NavCell h = CSeaRouter::MapToCell(g_TownChartPoints[t].harbourX, g_TownChartPoints[t].harbourY);
        if (h.x < 0 || h.y < 0 || h.x >= grid.width || h.y >= grid.height)
            continue;  // a grid smaller than the chart (a test's)
        size_t hint = 0;
        if (SeesNavPoint(router, graph.Points(), h, hint))
            continue;
        NavCell fix;
        if (!FindFixPoint(router, clearance, grid.width, h, kHarbourFixReach, fix))
            return error.Set("navigation grid", 0,
                             "the harbour of town " + std::to_string(t) + " (cell " + CellText(h) +
                                 ") sees no water within reach");
        graph.Add(fix);
        ++counts.harbourFixes;
    }

    // Every third cell of the main sea sees one; passes repeat until none adds a point. The
    // barriers bound the main sea here: water they shut off is no ship's way, and a cell on a
    // barrier sees nothing across it.
    NavGrid fenced = grid;
    fenced.cells = blocked;
    std::vector<int32_t> labels;
    const int mainSea = LabelGridWater(fenced, labels);
    for (bool added = true; added;) {
        added = false;
        size_t hint = 0;
        for (int y = 0; y < grid.height; y += kNavCoverageStep)
            for (int x = 0; x < grid.width; x += kNavCoverageStep) {
                const size_t at = size_t(y) * size_t(grid.width) + size_t(x);
                if (labels[at] != mainSea || blocked[at] != kWater)
                    continue;
                const NavCell cell{x, y};
                if (SeesNavPoint(router, graph.Points(), cell, hint))
                    continue;
                NavCell fix = cell;
                FindFixPoint(router, clearance, grid.width, cell, kSeaFixReach, fix);
                graph.Add(fix);
                hint = graph.Points().size() - 1;
                ++counts.seaFixes;
                added = true;
            }
    }

    // Pieces of the graph are joined to the largest along the water between them.
    std::vector<int> piece;
    for (int which = 1, pieces = graph.Pieces(piece); which < pieces;) {
        const int before = counts.joins;
        if (JoinPiece(grid, clearance, graph, piece, which, counts.joins) && counts.joins > before) {
            pieces = graph.Pieces(piece);
            which = 1;
        } else {
            ++which;  // no way to it: the table's computation names it
        }
    }

    // Routes cut their corners near nav points, and a leg between cut corners may graze land
    // that the nav points' own lines miss. Where one does, a nav point goes beside the blocked
    // cell, as clear of land as the water allows, and the routes are made again.
    for (int round = 0;; ++round) {
        set.navPoints = graph.Points();
        if (!ComputeNavMatrix(set, &why) || !ComputeFixedRoutes(set, &why))
            return error.Set("navigation grid", 0, why);
        const NavFindings findings = CheckNavigation(set);
        if (findings.badLegs.empty() || round == kNavMostLegRounds)
            break;
        const size_t before = graph.Points().size();
        for (const auto& [p, q] : findings.badLegs) {
            NavCell hit;
            if (!FirstBlockedCell(grid, blocked, p, q, hit))
                continue;
            const std::vector<NavCell> ring = RingOrder(hit, kSeaFixReach);
            for (int need = kNavClearance; need >= 1; --need) {
                const auto c = std::find_if(ring.begin(), ring.end(), [&](NavCell r) {
                    return router.IsOpenCell(r) &&
                           clearance[size_t(r.y) * size_t(grid.width) + size_t(r.x)] >= need;
                });
                if (c == ring.end())
                    continue;
                const auto& now = graph.Points();
                if (std::find(now.begin(), now.end(), *c) == now.end()) {
                    graph.Add(*c);
                    ++counts.legFixes;
                }
                break;
            }
        }
        if (graph.Points().size() == before)
            break;  // the check names what is left
    }
    return true;
}
