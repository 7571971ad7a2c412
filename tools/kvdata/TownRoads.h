#pragma once
// The road (ground category 24) of a town plan: the way the main streets run outside the first
// wall stage up to its gates, and the cells under every gate's opening. The town view lets
// walkers through a gate only over this ground, and the siege moves its posts along it.
#include <array>
#include <string>
#include <vector>

#include "TownPlan.h"

constexpr uint32_t kRoadCategory = 24;

// The lot cells under the openings (the middle pieces) of every wall stage's gates, as grid
// cells (column = lot row, row = lot column), the way the view places a gate's pieces.
std::vector<GridCell> GateOpeningCells(const CTownLotMap& lots, const TileCatalogue& tiles);

// Turns the streets outside the first stage's wall and the gates' openings into road.
void LayTownRoads(TownPlan& plan, const TileCatalogue& tiles);

// The checks: every gate's opening lies on road, and two steps from each approach path's first
// point toward its second (the siege's post direction) lies road. False with the town and the
// first fault.
bool CheckTownRoads(int town, const CTownLotMap& lots, const PlanGrid& grid,
                    const std::array<std::vector<std::vector<GridCell>>, 6>& nodes,
                    const TileCatalogue& tiles, std::string& why);
