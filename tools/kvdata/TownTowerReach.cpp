/*
 * Measures how far a town's first port tower would stand from the water of its attack map and
 * refuses the town if that is beyond kTowerReach. CheckTowerReach asks FirstTowerWaterDistance,
 * which searches a site from three start cells and hands each site to TowerWaterDistance. A
 * distance of -1 stands for no site or no water and is passed up unchanged to become the error
 * text.
 */
#include "TownTowerReach.h"

#include <algorithm>
#include <cmath>

#include "world/BuildingTypes.h"

namespace {

constexpr uint32_t kWaterCategory = 14;

// A defence position's plane point for a tower lot, as the battle places it.
void TowerPoint(int row, int column, int32_t offsetColumn, int32_t offsetRow, int64_t& x, int64_t& y) {
    // The lot's row becomes the grid column and its column the grid row. Lot (10, 20) without
    // offsets gives x = 357 and y = 306, 34 above the point of the water cell at the same place.
    const int64_t c = int64_t(row) + offsetColumn, r = int64_t(column) + offsetRow;
    x = c * 34 + (r & 1) * 17 + 17;
    y = r * 17 - 34;
}

}  // namespace

int32_t TowerWaterDistance(int row, int column, const PlanGrid& attack, int32_t offsetColumn,
                           int32_t offsetRow, const TileCatalogue& tiles) {
    int64_t x = 0, y = 0;
    TowerPoint(row, column, offsetColumn, offsetRow, x, y);
    // The water cells' plane points, in the same measure.
    int64_t nearest = INT64_MAX;
    for (uint32_t r = 0; r < attack.rows; ++r)
        for (uint32_t c = 0; c < attack.columns; ++c) {
            const TileInfo* t = tiles.ById(attack.layers[0][size_t(r) * attack.columns + c].index);
            if (!t || t->category != kWaterCategory)
                continue;
            // Squares are compared in 64 bits and the root is taken once at the end, which gives
            // the same nearest cell.
            const int64_t dx = int64_t(c) * 34 + int64_t(r & 1) * 17 + 17 - x, dy = int64_t(r) * 17 - y;
            nearest = std::min(nearest, dx * dx + dy * dy);
        }
    return nearest == INT64_MAX ? -1 : int32_t(std::lround(std::sqrt(double(nearest))));
}

int32_t FirstTowerWaterDistance(const CTownLotMap& lots, const PlanGrid& attack, int32_t offsetColumn,
                                int32_t offsetRow, const TileCatalogue& tiles) {
    // The town starts its search at the church, one row or one column on by its lot list; the
    // orientation does not change a tower's class.
    const TownPoint church = lots.m_points[3];
    int32_t farthest = 0;
    for (const auto& [dr, dc] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
        // The search takes the start cell in row and column and leaves the site there. A single
        // start without a site fails the whole measure.
        int row = church.row + dr, column = church.column + dc;
        if (!lots.FindBuildSite(row, column, BT_PORT_TOWER, 32, false))
            return -1;
        const int32_t d = TowerWaterDistance(row, column, attack, offsetColumn, offsetRow, tiles);
        if (d < 0)
            return -1;
        farthest = std::max(farthest, d);
    }
    return farthest;
}

bool CheckTowerReach(int town, const CTownLotMap& lots, const PlanGrid& attack, int32_t offsetColumn,
                     int32_t offsetRow, const TileCatalogue& tiles, int32_t& distance, std::string& why) {
    distance = FirstTowerWaterDistance(lots, attack, offsetColumn, offsetRow, tiles);
    const std::string named = "town " + std::to_string(town) + ": ";
    if (distance < 0) {
        why = named + "the new game's port tower finds no site (or the attack map has no water)";
        return false;
    }
    // A distance of exactly 720 still passes; 721 does not.
    if (distance > kTowerReach) {
        why = named + "the new game's port tower stands " + std::to_string(distance) +
              " plane units from the attack map's water, beyond its reach of " + std::to_string(kTowerReach);
        return false;
    }
    return true;
}
