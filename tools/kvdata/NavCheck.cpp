/*
 * Checks a finished navigation set by loading it into a router, then sailing each fixed route leg
 * by leg and following the next-hop matrix between the nav points. Findings are collected rather
 * than stopping at the first; only a set with the wrong route count or one that fails to load ends
 * the check early. Wrong end points and broken hops become errors, blocked legs are kept apart,
 * and odd lengths are mere warnings. The ratios measured on the way are what the table formatter
 * prints.
 */
#include "NavCheck.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "fleet/Ship.h"
#include "fleet/TownChartPoints.h"

namespace {
// Map pixels a snaikka sails in a sixteenth of a day, for the travel table's distances.
constexpr double kPixelsPerSixteenth = 19.5;
constexpr double kLowestRatio = 0.7;
constexpr double kHighestRatio = 1.4;
}  // namespace

NavFindings CheckNavigation(const NavDataSet& set) {
    NavFindings f;
    CSeaRouter router;
    std::string why;
    // The count is tested first because the loops below index fixedRoutes by town pair; in that
    // case the router never ran and why is still empty, hence the fallback text.
    if (set.fixedRoutes.size() != size_t(kFixedRouteCount) || !LoadNavSetIntoRouter(set, router, &why)) {
        f.errors.push_back(why.empty() ? "the set has no fixed routes" : why);
        return f;
    }
    std::map<std::string, std::string> badLegs;  // leg -> the routes that sail it
    for (int from = 0; from < kTownCount; ++from)
        for (int to = 0; to < kTownCount; ++to) {
            const auto& route = set.fixedRoutes[size_t(from * kTownCount + to)];
            const std::string name = "route " + std::to_string(from) + " -> " + std::to_string(to);
            const TownChartPoint& a = g_TownChartPoints[from];
            const TownChartPoint& b = g_TownChartPoints[to];
            if (route.empty() || route.front() != RoutePoint{a.harbourX, a.harbourY} ||
                route.back() != RoutePoint{b.harbourX, b.harbourY}) {
                f.errors.push_back(name + " does not run from harbour to harbour");
                continue;
            }
            if (from == to && route.size() != 1)
                f.errors.push_back(name + " is more than its harbour point");
            const NavCell ha = CSeaRouter::MapToCell(a.harbourX, a.harbourY);
            const NavCell hb = CSeaRouter::MapToCell(b.harbourX, b.harbourY);
            const auto onGrid = [&](NavCell c) {
                return c.x >= 0 && c.y >= 0 && c.x < set.width && c.y < set.height;
            };
            // Such a pair also gets no ratio, so its entry stays 0.
            if (!onGrid(ha) || !onGrid(hb))
                continue;  // a grid smaller than the chart (a test's) has no way to such a harbour
            // Each leg walked as the router walks toward a harbour: the harbour cell itself is
            // never tested, every other cell of the leg is.
            double length = 0.0;
            for (size_t k = 0; k + 1 < route.size(); ++k) {
                const RoutePoint p = route[k], q = route[k + 1];
                length += std::hypot(double(q.x - p.x), double(q.y - p.y));
                const NavCell cp = CSeaRouter::MapToCell(p.x, p.y), cq = CSeaRouter::MapToCell(q.x, q.y);
                // The order of the arguments matters: the harbour has to come first. The first leg
                // starts at the origin harbour, so it goes in as it is; later legs are turned
                // round, which puts the destination harbour first on the last one.
                const bool water = k == 0 ? router.HasLineOfSight(cp, cq) : router.HasLineOfSight(cq, cp);
                if (!water) {
                    const std::string leg = "the leg from " + std::to_string(p.x) + "," +
                                            std::to_string(p.y) + " to " + std::to_string(q.x) + "," +
                                            std::to_string(q.y);
                    // Keyed by the leg's text, so a leg shared by several routes is recorded once
                    // and its routes are joined, as in "3->7, 3->9". The same leg sailed the other
                    // way is a separate entry.
                    auto& routes = badLegs[leg];
                    if (routes.empty())
                        f.badLegs.push_back({p, q});
                    routes += (routes.empty() ? "" : ", ") + std::to_string(from) + "->" + std::to_string(to);
                }
            }
            // A table value of 0 must be skipped, as it is the divisor below.
            const int table = g_TownTravelTable[from][to];
            if (from == to || table == 0)
                continue;
            // For example, a table value of 10 stands for 195 pixels: a route of 234 pixels gives
            // 1.20 and passes, one of 300 gives 1.54 and is warned about.
            const double ratio = length / (table * kPixelsPerSixteenth);
            f.ratios[from][to] = ratio;
            if (ratio < kLowestRatio || ratio > kHighestRatio) {
                char text[128];
                std::snprintf(text, sizeof text,
                              "route %d -> %d is %.0f pixels, %.2f times the travel table's", from, to,
                              length, ratio);
                f.warnings.push_back(text);
            }
        }
    // The map yields the legs in text order, while badLegs holds them in the order found, so the
    // two lists do not match index by index.
    for (const auto& [leg, routes] : badLegs)
        f.legErrors.push_back(leg + " crosses land or a barrier (routes " + routes + ")");
    // The next hops from any point reach any other within n - 1 hops.
    const int n = static_cast<int>(set.navPoints.size());
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // A walk that repeats no point needs at most n - 1 hops, so one that has not arrived
            // by then is going in circles. An index outside the matrix ends the walk early and is
            // reported the same way; i == j passes with no hop.
            int at = i, hops = 0;
            while (at != j && hops < n - 1) {
                const int next = set.matrix[size_t(at) * size_t(n) + size_t(j)].nextHop;
                if (next < 0 || next >= n)
                    break;
                at = next;
                ++hops;
            }
            if (at != j)
                f.errors.push_back("the next hops from nav point " + std::to_string(i) + " do not reach " +
                                   std::to_string(j) + " within " + std::to_string(n - 1) + " hops");
        }
    return f;
}

std::string FormatRatioTable(const NavFindings& findings) {
    // The corner text is 7 characters wide, matching the %7d of the row labels; the columns take
    // 5. Pairs without a measured ratio show as 0.00.
    std::string text = "from\\to";
    char cell[16];
    for (int to = 0; to < kTownCount; ++to) {
        std::snprintf(cell, sizeof cell, "%5d", to);
        text += cell;
    }
    text += "\n";
    for (int from = 0; from < kTownCount; ++from) {
        std::snprintf(cell, sizeof cell, "%7d", from);
        text += cell;
        for (int to = 0; to < kTownCount; ++to) {
            if (from == to)
                std::snprintf(cell, sizeof cell, "%5s", "-");
            else
                std::snprintf(cell, sizeof cell, "%5.2f", findings.ratios[from][to]);
            text += cell;
        }
        text += "\n";
    }
    return text;
}
