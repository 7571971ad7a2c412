#pragma once
// The check of a finished navigation set.
#include <string>
#include <utility>
#include <vector>

#include "NavDataWriter.h"

// What the check of a finished set found; ratios[from][to] is the route's length against the
// travel table's distance (0 on the diagonal and where the table has 0).
struct NavFindings {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    double ratios[20][20] = {};
    // The legs that cross land or a barrier, one message each with the routes that sail them.
    std::vector<std::string> legErrors;
    // The distinct legs that cross land or a barrier, as (from, to) chart points.
    std::vector<std::pair<RoutePoint, RoutePoint>> badLegs;
};
// Every leg of every fixed route on water, every route from harbour to harbour exactly, every
// next-hop walk arriving within n - 1 hops, the route lengths against the travel table.
NavFindings CheckNavigation(const NavDataSet& set);
// The ratio table as text, one row per origin town.
std::string FormatRatioTable(const NavFindings& findings);
