#pragma once
// The navigation data of the chart: nav points placed on the geography's grid (a thinned
// lattice in open water, the hand-placed points of data/geo/navpoints.txt, and points added
// where a harbour or the open sea sees none), their table and the fixed routes, and the check
// of the finished set.
#include <string>
#include <vector>

#include "GeoChart.h"
#include "NavCheck.h"
#include "SourceError.h"

// The lattice's spacing and the clearance its points keep from land and barriers, in cells.
constexpr int kNavLatticeStep = 12;
constexpr int kNavClearance = 3;
// The thinned set aims at this many points at most (the table grows with the square).
constexpr int kNavMostThinned = 350;
// Every this many cells of the main sea in both axes must see a nav point.
constexpr int kNavCoverageStep = 3;

// A hand-placed point in chart pixels, with its line for messages.
struct NavSourcePoint {
    int x = 0, y = 0;
    int line = 0;
    std::string label;
};

// Lines "X Y  # what", chart pixels; blank lines and comments are skipped.
bool ParseNavPoints(const std::string& text, const std::string& fileName, std::vector<NavSourcePoint>& out,
                    SourceError& error);

struct NavPlanCounts {
    int lattice = 0;       // lattice points in open water
    int thinned = 0;       // of those kept
    int handPlaced = 0;    // from the source file
    int harbourFixes = 0;  // added for harbours
    int seaFixes = 0;      // added for open-sea cells
    int joins = 0;         // added to join pieces of the graph
    int legFixes = 0;      // added beside legs that grazed land
};

// Places the nav points on the grid and computes the table and the fixed routes. False with
// the reason (a hand-placed point off the water, a harbour without water in reach, a graph in
// pieces).
bool PlanNavigation(const NavGrid& grid, const std::vector<NavSourcePoint>& handPlaced, NavDataSet& set,
                    NavPlanCounts& counts, SourceError& error);
