#pragma once
// The path data a siege reads from a town's own map files: the entry paths (node class 5 of the
// town's node file; on an attack map class 5 is the shore) and the camp sites (spawn class 4 of
// its spawn file), beside the three approach paths (class 1) and side paths (class 2).
//
// An entry path runs along a main street from a few cells outside the first wall stage to the
// gate where the street passes it: a siege takes the first one's first two points for the way
// into the town. The camp sites lie on open ground outside every wall stage, a group of up to
// six round the map-edge start of each approach path, where the army camps.
#include <array>
#include <string>
#include <vector>

#include "TownPlan.h"

constexpr int kEntryPathClass = 5;
constexpr int kCampSiteClass = 4;

// Fills the plan's entry paths and camp sites from its approach paths and lot map.
void MakeSiegePaths(TownPlan& plan);

// The checks of the siege's path data as the files give it: at least one entry path, each
// starting on walkable ground outside the wall and ending at a gate of the first stage; at
// least one camp site, each on open ground (plain ground, nothing on it) outside every wall
// stage. False with the town and the first fault.
bool CheckSiegePaths(int town, const CTownLotMap& lots, const PlanGrid& grid,
                     const std::array<std::vector<GridCell>, 5>& spawn,
                     const std::array<std::vector<std::vector<GridCell>>, 6>& nodes,
                     const TileCatalogue& tiles, std::string& why);
