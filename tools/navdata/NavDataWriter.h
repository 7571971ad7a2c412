#pragma once
// Navigation data sets of our own: a grid with land blocks and a handful of nav points in; the
// all-pairs table, the fixed routes between the harbours and the four files with their INI
// section out.
#include <cstdint>
#include <string>
#include <vector>

#include "fleet/SeaRouter.h"

struct NavLandBlock {
    int32_t x0, y0, x1, y1;  // cells, both corners inclusive
};

struct NavDataSet {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> grid;  // row by row, 0 open water
    std::vector<NavCell> navPoints;
    std::vector<NavMatrixEntry> matrix;                // n x n, filled by ComputeNavMatrix
    std::vector<std::vector<RoutePoint>> fixedRoutes;  // 400, filled by ComputeFixedRoutes
};

// The four INI keys of section "Navmap0", in file order.
extern const char* const kNavFileKeys[4];

// A router holding the set's grid, points and table (fixed routes of one point each; a set
// without a table gets direct hops), for its geometry.
bool LoadNavSetIntoRouter(const NavDataSet& set, CSeaRouter& router, std::string* error);

// An open grid of the given size with the blocks made land.
NavDataSet MakeNavGrid(uint16_t width, uint16_t height, const std::vector<NavLandBlock>& land);
// Shortest ways over the nav-point pairs that see each other; false when the graph falls into
// pieces (the reason names each piece).
bool ComputeNavMatrix(NavDataSet& set, std::string* error);
// The routes between the 20 harbour points as the router makes them for free points (a
// harbour without open water near it gets the straight line). Needs the table.
bool ComputeFixedRoutes(NavDataSet& set, std::string* error);
// The four file images in their order (grid, nav points, table, fixed routes).
void EncodeNavData(const NavDataSet& set, std::vector<uint8_t> out[4]);
// Writes the four files as "navdata/<name>.bin" and the [Navmap0] section of
// scripts/scrollmaps.ini into the game folder.
bool WriteNavData(const NavDataSet& set, const std::string& folder, std::string* error);

// The set for the whole chart: open sea with a few islands, a lattice of nav points and all
// harbours in open water, so ships can sail between any two towns.
NavDataSet MakeChartFixture();
// MakeChartFixture with its table and routes computed, written into the folder.
bool WriteChartFixture(const std::string& folder, std::string* error);
