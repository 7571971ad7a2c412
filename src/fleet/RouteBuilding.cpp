// Routes from requests: fixed routes between towns, direct legs where the sea is open, the
// nav-point walk elsewhere, with the corners cut; and detours around obstacles.
#include <algorithm>
#include <cmath>

#include "common/Indexes.h"
#include "common/MessageSink.h"
#include "fleet/SeaRouter.h"

// The offsets go clockwise from the top with y growing downwards, so neighbours on the ring differ
// by one index and 7 is followed by 0. InsertDetour walks its arcs by counting this index up or
// down; reordering the table would break them.
const RoutePoint g_DetourCompass[8] = {{0, -40}, {26, -26}, {40, 0},  {26, 26},
                                       {0, 40},  {-26, 26}, {-40, 0}, {-26, -26}};

namespace {
constexpr int kSnapRadius = 49;
constexpr double kPi = 3.14159265358979323846;

struct Vec {
    float x, y;
};

// The squares are taken in double, so long legs lose no precision before the root.
double Length(Vec v) { return std::sqrt(double(v.x) * v.x + double(v.y) * v.y); }

// The cut point at distance r from b along the half leg v, on the side of the midpoint m.
RoutePoint CutPoint(RoutePoint b, Vec v, Vec m, double r) {
    // These values serve a vertical leg, which has no slope to divide by: the whole distance lies
    // in y.
    double dx = 0.0, dy = r;
    if (v.x != 0.0f) {
        // From the slope s, dx is r / sqrt(s² + 1) and dy is what remains. For v = (30, 40) and r
        // = 10, s is 4/3, dx is 6 and dy is 8.
        const double s = double(v.y) / v.x;
        dx = std::sqrt(r * r / (s * s + 1.0));
        // On a level leg rounding can leave a tiny negative rest, whose root would be NaN.
        const double rest = r * r - dx * dx;
        dy = rest < 0.0 ? 0.0 : std::sqrt(rest);
    }
    // The squares lose the sign, so the position of m relative to b decides the direction. Adding
    // 0.5 before the truncating cast rounds non-negative coordinates to the nearest pixel.
    const double x = m.x > b.x ? b.x + dx + 0.5 : b.x - dx + 0.5;
    const double y = m.y > b.y ? b.y + dy + 0.5 : b.y - dy + 0.5;
    return {static_cast<int16_t>(static_cast<int32_t>(x)), static_cast<int16_t>(static_cast<int32_t>(y))};
}

// The new list belongs to the caller and may be shorter than the points given, as repeats are
// dropped.
RoutePointList* Owned(std::vector<RoutePoint> points) {
    auto* list = new RoutePointList{std::move(points)};
    RemoveRepeatedPoints(*list);
    return list;
}
}  // namespace

// A cut corner replaces b by one point on each half leg and leaves a out; a plain corner keeps b.
// For a = (0, 0), b = (100, 0), c = (100, 100) the half legs are 50 long, t is 90 and r is 10,
// which gives (90, 0) and (100, 10).
void AddRouteCornerPoints(RoutePoint a, RoutePoint b, RoutePoint c, RoutePointList& list, bool skipA) {
    const Vec m1{(float(a.x) + float(b.x)) / 2.0f, (float(a.y) + float(b.y)) / 2.0f};
    const Vec m2{(float(b.x) + float(c.x)) / 2.0f, (float(b.y) + float(c.y)) / 2.0f};
    const Vec u{float(b.x) - m1.x, float(b.y) - m1.y};
    const Vec v{m2.x - float(b.x), m2.y - float(b.y)};
    const double lu = Length(u), lv = Length(v);
    // A leg of no length has no direction: its corner is a plain one.
    double t = 0.0;
    if (lu > 0.0 && lv > 0.0) {
        // Rounding can push the ratio just past 1, where acos has no value, hence the clamp. Both
        // angles are measured against the x axis, from 0 to 180 degrees.
        const double alpha = std::acos(std::clamp(u.x / lu, -1.0, 1.0)) * 180.0 / kPi;
        const double beta = std::acos(std::clamp(v.x / lv, -1.0, 1.0)) * 180.0 / kPi;
        t = 180.0 - alpha - beta;
    }
    if (std::fabs(t) < 0.5) {
        if (!skipA)
            list.m_points.push_back(a);
        list.m_points.push_back(b);
        return;
    }
    // As |t| is at most 180, r cannot exceed the shorter half leg, so a cut stays between its
    // corner and the midpoint. With t = 90 and half legs of 50 the first term is 25 and the cap of
    // 10 wins.
    const double r = std::min(std::fabs(t) / 180.0 * std::min(lu, lv), 10.0);
    const RoutePoint f = CutPoint(b, u, m1, r);
    const RoutePoint g = CutPoint(b, v, m2, r);
    list.m_points.push_back(f);
    if (!(g == f))
        list.m_points.push_back(g);
}

// Only neighbouring repeats go; a route that returns later to an earlier point keeps both.
// Shrinking gives back the room the builders reserve.
void RemoveRepeatedPoints(RoutePointList& list) {
    auto& p = list.m_points;
    p.erase(std::unique(p.begin(), p.end()), p.end());
    p.shrink_to_fit();
}

bool CSeaRouter::SnapToWater(NavCell& cell) const {
    if (IsOpenCell(cell))
        return true;
    // Each r scans its full square again, but the inner cells have already failed, so a hit lies
    // on the new border. Ties go to the lowest dx, then the lowest dy, and on failure the cell is
    // unchanged.
    for (int r = 1; r <= kSnapRadius; ++r) {
        for (int dx = -r; dx <= r; ++dx) {
            for (int dy = -r; dy <= r; ++dy) {
                const NavCell c{cell.x + dx, cell.y + dy};
                if (IsOpenCell(c)) {
                    cell = c;
                    return true;
                }
            }
        }
    }
    return false;
}

// Every request that gets this route overwrites its first point with its own start, as every
// machine of the game does, so they all hand out the same points.
RoutePointList* CSeaRouter::HandOutFixedRoute(int index, RoutePoint start) {
    RoutePointList& route = m_fixedRoutes[static_cast<size_t>(index)];
    route.m_points[0] = start;
    return &route;
}

RoutePointList* CSeaRouter::BuildFreePointRoute(RoutePoint a, RoutePoint b, bool& fixed) {
    fixed = true;
    // Sight and nav points are worked out from the snapped cells, while the route itself keeps a
    // and b as they were given.
    NavCell ca = MapToCell(a.x, a.y), cb = MapToCell(b.x, b.y);
    if (!SnapToWater(ca) || !SnapToWater(cb))
        return HandOutFixedRoute(kFallbackFixedRoute, a);
    fixed = false;
    if (HasLineOfSight(ca, cb))
        return Owned({a, b});

    RoutePointList list;
    list.m_points.reserve(1000);
    list.m_points.push_back(a);
    const auto [na, nb] = FindNavPointPair(ca, cb);
    auto at = [&](int k) { return CellToMap(m_navPoints[static_cast<size_t>(k)]); };
    if (na == nb) {
        AddRouteCornerPoints(a, at(na), b, list, false);
    } else {
        // The table was checked at load: every walk arrives within n - 1 hops.
        int previous = na;
        // For a walk 3, 5, 9 the corners are (a, 3, 5), (3, 5, 9) and, after the loop, (5, 9, b):
        // each nav point is the middle of one corner.
        int hop = Matrix(na, nb).nextHop;
        AddRouteCornerPoints(a, at(na), at(hop), list, false);
        while (hop != nb) {
            const int next = Matrix(hop, nb).nextHop;
            AddRouteCornerPoints(at(previous), at(hop), at(next), list, false);
            previous = hop;
            hop = next;
        }
        AddRouteCornerPoints(at(previous), at(nb), b, list, false);
    }
    list.m_points.push_back(b);
    return Owned(std::move(list.m_points));
}

RoutePointList* CSeaRouter::BuildChainRoute(const RoutePointList& request, bool& fixed) {
    const std::vector<RoutePoint>& in = request.m_points;
    // First w collects every request point and the nav points between them; only then are the
    // corners cut, since a corner needs the points on both sides.
    std::vector<RoutePoint> w;
    w.reserve(1000);
    w.push_back(in[0]);
    for (size_t k = 1; k < in.size(); ++k) {
        NavCell ca = MapToCell(in[k - 1].x, in[k - 1].y), cb = MapToCell(in[k].x, in[k].y);
        if (!SnapToWater(ca) || !SnapToWater(cb)) {
            fixed = true;
            return HandOutFixedRoute(kFallbackFixedRoute, in[k - 1]);
        }
        if (!HasLineOfSight(ca, cb)) {
            const auto [na, nb] = FindNavPointPair(ca, cb);
            // The first nav point is added here and the loop adds each later one, nb included.
            // When na equals nb the loop does not run and the point enters once.
            w.push_back(CellToMap(m_navPoints[static_cast<size_t>(na)]));
            for (int hop = na; hop != nb;) {
                hop = Matrix(hop, nb).nextHop;
                w.push_back(CellToMap(m_navPoints[static_cast<size_t>(hop)]));
            }
        }
        w.push_back(in[k]);
    }
    fixed = false;
    RoutePointList list;
    list.m_points.reserve(1000);
    // The two ends are added uncut. Inner corners skip their first point, because that point was
    // handled as the middle of the corner before, or is the start.
    list.m_points.push_back(w.front());
    for (size_t j = 1; j + 1 < w.size(); ++j)
        AddRouteCornerPoints(w[j - 1], w[j], w[j + 1], list, true);
    list.m_points.push_back(w.back());
    return Owned(std::move(list.m_points));
}

// The return value tells who owns the result: 1 means a fresh list the caller must delete, 0 means
// a shared route of the router, or null for an empty request.
uint8_t CSeaRouter::BuildRoute(const RoutePointList& request, RoutePointList*& result) {
    result = nullptr;
    // No caller asks with fewer than two points: none gives no route, one gives that point.
    if (request.m_points.empty())
        return 0;
    if (request.m_points.size() == 1 || !m_loaded) {
        if (!m_loaded && !m_reportedUnloaded) {
            ReportMessage("sea router: no navigation data loaded; ships sail straight to their points");
            m_reportedUnloaded = true;
        }
        result = Owned(request.m_points);
        return 1;
    }
    bool fixed = false;
    if (request.m_points.size() == 2) {
        const RoutePoint a = request.m_points[0], b = request.m_points[1];
        const int from = FindTownAtPoint(a).town, to = FindTownAtPoint(b).town;
        if (from < kTownCount && to < kTownCount) {
            // The fixed routes form a table by rows: the route from town 2 to town 5 is entry 2 *
            // kTownCount + 5.
            result = HandOutFixedRoute(from * kTownCount + to, a);
            return 0;
        }
        result = BuildFreePointRoute(a, b, fixed);
    } else {
        result = BuildChainRoute(request, fixed);
    }
    return fixed ? 0 : 1;
}

uint8_t CSeaRouter::InsertDetour(RoutePointList*& route, RoutePoint o, RoutePoint s, int32_t exitIndex,
                                 int32_t current, uint8_t owned) const {
    // The points are copied because the route may be one the router shares, and because they are
    // read again while the new list is built. A null route counts as empty.
    const std::vector<RoutePoint> old = route ? route->m_points : std::vector<RoutePoint>{};
    const int32_t count = static_cast<int32_t>(old.size());
    // The clamps keep 0 <= g <= i <= count, so the iterator ranges below are valid. With 5 points,
    // current 3 and exitIndex 1, both become 3.
    const int32_t g = std::clamp(current, 0, count);
    const int32_t i = std::clamp(exitIndex, g, count);
    auto compass = [&](int k) {
        // The double remainder wraps negative indexes too: -3 becomes 5.
        const RoutePoint d = g_DetourCompass[((k % 8) + 8) % 8];
        return RoutePoint{static_cast<int16_t>(o.x + d.x), static_cast<int16_t>(o.y + d.y)};
    };
    // The two compass points nearest to p, ordered so that the second follows the first clockwise.
    auto pairNear = [&](RoutePoint p) {
        int nearest = -1, second = -1;
        int64_t dn = 0, ds = 0;
        for (int k = 0; k < 8; ++k) {
            const RoutePoint c = compass(k);
            const int64_t d = int64_t(c.x - p.x) * (c.x - p.x) + int64_t(c.y - p.y) * (c.y - p.y);
            if (nearest < 0 || d < dn) {
                second = nearest;
                ds = dn;
                nearest = k;
                dn = d;
            } else if (second < 0 || d < ds) {
                second = k;
                ds = d;
            }
        }
        // The plain order is lower index first, but 7 comes before 0. Nearest 3 with second 2
        // gives {2, 3}, while 0 with 7 gives {7, 0}.
        const bool swap = (nearest > second && second != 0 && nearest != 7) ||
                          (second == 6 && nearest == 7) || (second == 7 && nearest == 0) ||
                          (second == 0 && nearest == 1);
        return swap ? std::pair<int, int>{second, nearest} : std::pair<int, int>{nearest, second};
    };
    auto [s1, s2] = pairNear(s);
    const RoutePoint exitPoint = i < count ? old[static_cast<size_t>(i)] : s;
    auto [t1, t2] = pairNear(exitPoint);

    std::vector<RoutePoint> out(old.begin(), old.begin() + g);
    out.push_back(s);
    bool detoured = false;
    if (s1 != t2 && s2 != t1) {
        // The ends are moved by a full turn so that one arc can count up and the other down
        // without wrapping. Pairs {1, 2} and {5, 6} give t1 = -3: clockwise runs 2 to 6, the other
        // way 1, 0, 7, 6, 5.
        if (s1 < t1 || s1 == 0)
            t1 -= 8;
        if (s2 > t2 || t2 == 0)
            t2 += 8;
        std::vector<RoutePoint> cw, ccw;
        for (int k = s2; k <= t2; ++k)
            cw.push_back(compass(k));
        for (int k = s1; k >= t1; --k)
            ccw.push_back(compass(k));
        auto open = [&](const std::vector<RoutePoint>& arc) {
            return std::all_of(arc.begin(), arc.end(),
                               [&](RoutePoint p) { return IsWater(p.x - 68, p.y - 68); });
        };
        const std::vector<RoutePoint>& firstArc = cw.size() <= ccw.size() ? cw : ccw;
        const std::vector<RoutePoint>& otherArc = cw.size() <= ccw.size() ? ccw : cw;
        // The arc with fewer points is tried first, clockwise on a tie. If neither has water at
        // all its points, only s is inserted and the old route goes on from g.
        const std::vector<RoutePoint>* chosen = open(firstArc)   ? &firstArc
                                                : open(otherArc) ? &otherArc
                                                                 : nullptr;
        if (chosen) {
            out.insert(out.end(), chosen->begin(), chosen->end());
            // The old points from g up to i are dropped, as the arc takes their place.
            out.insert(out.end(), old.begin() + i, old.end());
            detoured = true;
        }
    }
    if (!detoured)
        out.insert(out.end(), old.begin() + g, old.end());
    // A route that is not owned belongs to the router and must not be deleted. The replacement is
    // a new list, so the result is 1 in every case.
    if (owned && route)
        delete route;
    route = new RoutePointList{std::move(out)};
    return 1;
}
