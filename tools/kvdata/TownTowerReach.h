#pragma once
// Whether a town's first port tower can fire in a town-attack battle: the tower a new game
// builds (the town's site search from the church) must stand within the towers' reach of the
// water of the town's attack map, where the attackers sail.
#include <cstdint>
#include <string>

#include "TownPlan.h"

constexpr int32_t kTowerReach = 720;  // plane units a defence position's shot reaches

// The plane distance from a tower at lot (row, column) to the nearest water cell of the attack
// map; -1 when the map has no water.
int32_t TowerWaterDistance(int row, int column, const PlanGrid& attack, int32_t offsetColumn,
                           int32_t offsetRow, const TileCatalogue& tiles);

// The plane distance from the new game's first tower to the nearest water cell of the attack
// map, for the farthest of the town's start cells; -1 when the search finds no site for it.
int32_t FirstTowerWaterDistance(const CTownLotMap& lots, const PlanGrid& attack, int32_t offsetColumn,
                                int32_t offsetRow, const TileCatalogue& tiles);

// The check: the first tower has a site and lies within kTowerReach of the water. False with
// the town and the distance.
bool CheckTowerReach(int town, const CTownLotMap& lots, const PlanGrid& attack, int32_t offsetColumn,
                     int32_t offsetRow, const TileCatalogue& tiles, int32_t& distance, std::string& why);
