/*
 * Lays the road of a town plan and later checks it on the finished tile grid. Both halves rely on
 * the same walk over the wall stages' gates, which yields the cells under their openings, so what
 * is laid and what is checked agree. Laying changes the plan's ground from the lot map, while
 * checking looks up the tiles of layer 0 in the catalogue and also follows the approach paths. Lot
 * rows are grid columns throughout, so each switch between the two swaps the coordinates.
 */
#include "TownRoads.h"

#include "common/IsoGeometry.h"

namespace {

constexpr uint8_t kWallPart = 36;
constexpr uint8_t kInsideBit = 0x80;
constexpr int kGateMiddlePiece = 1;
constexpr int kStepsPerPiece = 2;
constexpr uint32_t kGateCategory = 47;

iso::Grid PlanGeometry() {
    iso::Grid g;
    g.tileWidth = kIsoTileWidth;
    g.tileHeight = kIsoTileHeight;
    g.downX = kIsoHalfWidth;
    g.downY = kIsoHalfRow;
    g.columns = kPlanGridColumns;
    g.rows = kPlanGridRows;
    return g;
}

// The direction from one map point toward another, as the siege takes a path's direction.
uint8_t DirectionToward(GridCell from, GridCell to) {
    // Equal coordinates count as not smaller, so a tie in column takes the second pair and a tie
    // in row the second value. From (5, 5) to (8, 9) gives 0x60, and from (5, 5) to (5, 5) gives
    // 0xE0.
    if (from.column < to.column)
        return from.row < to.row ? 0x60 : 0x20;
    return from.row < to.row ? 0xA0 : 0xE0;
}

std::string CellName(GridCell c) {
    return "grid cell (" + std::to_string(c.column) + ", " + std::to_string(c.row) + ")";
}

}  // namespace

// Cells may appear more than once when footprints overlap. Both callers tolerate that, since they
// only set or test each cell.
std::vector<GridCell> GateOpeningCells(const CTownLotMap& lots, const TileCatalogue& tiles) {
    std::vector<GridCell> cells;
    const iso::Grid grid = PlanGeometry();
    for (int stage = 0; stage < 4; ++stage) {
        if (!lots.HasEntryPoint(stage))
            continue;
        CWaypointList path;
        lots.TraceWallPath(stage, path);
        for (const WallPathEntry& e : path) {
            if (e.kind == kWallPart)
                continue;
            // The gate's pieces stand two steps apart along its direction from the gate's lot.
            const uint8_t direction = uint8_t(e.orientation);
            // The swap turns a lot into a grid cell. A negative coordinate would become a huge
            // unsigned number and fail the bounds test on the next line.
            uint32_t column = e.row, row = e.column;
            bool inside = column < grid.columns && row < grid.rows;
            // Takes 2 * 1 = 2 steps to reach the middle piece. StepCell moves column and row in
            // place, and a step that leaves the grid ends the walk and drops this gate.
            for (int k = 0; k < kStepsPerPiece * kGateMiddlePiece && inside; ++k)
                inside = iso::StepCell(grid, column, row, direction);
            if (!inside)
                continue;
            uint32_t fw = 2, fh = 2;
            // The orientation sits above the low 16 bits and the piece number within them:
            // orientation 0x60 with piece 1 gives 0x600001. If no gate tile has that key, the
            // footprint stays 2 by 2.
            const uint32_t key = uint32_t(e.orientation) << 16 | kGateMiddlePiece;
            for (const TileInfo* t : tiles.OfCategory(kGateCategory))
                if (t->key == key) {
                    fw = t->fw, fh = t->fh;
                    break;
                }
            // The footprint: fw cells up-left per row, fh rows up-right.
            uint32_t rowColumn = column, rowRow = row;
            // The outer walk moves the start of each row, and the inner walk works on a copy so
            // that start is kept. A footprint that runs off the grid is cut short instead of being
            // dropped.
            for (uint32_t i = 0; i < fh; ++i) {
                if (i > 0 && !iso::StepCell(grid, rowColumn, rowRow, iso::kUpRight))
                    break;
                uint32_t c = rowColumn, r = rowRow;
                for (uint32_t j = 0; j < fw; ++j) {
                    if (j > 0 && !iso::StepCell(grid, c, r, iso::kUpLeft))
                        break;
                    cells.push_back({int32_t(c), int32_t(r)});
                }
            }
        }
    }
    return cells;
}

// Streets with the inside bit stay streets, but gate openings become road whatever ground they
// had. Ground is indexed by lot row first, so a gate cell's grid column picks the row there.
void LayTownRoads(TownPlan& plan, const TileCatalogue& tiles) {
    const CTownLotMap& lots = plan.lots;
    // The ground array is indexed with the fixed plan size, so a lot map of another size leaves
    // the plan untouched.
    if (lots.m_rows != kPlanLotRows || lots.m_columns != kPlanLotColumns)
        return;
    for (int row = 0; row < kPlanLotRows; ++row)
        for (int column = 0; column < kPlanLotColumns; ++column) {
            PlanGround& g = plan.ground[size_t(row) * kPlanLotColumns + size_t(column)];
            if (g == PlanGround::Street && !(lots.Cell(row, column) & kInsideBit))
                g = PlanGround::Road;
        }
    // Lot (row, column) is grid (column = lot row, row = lot column).
    for (const GridCell& c : GateOpeningCells(lots, tiles))
        plan.ground[size_t(c.column) * kPlanLotColumns + size_t(c.row)] = PlanGround::Road;
}

bool CheckTownRoads(int town, const CTownLotMap& lots, const PlanGrid& grid,
                    const std::array<std::vector<std::vector<GridCell>>, 6>& nodes,
                    const TileCatalogue& tiles, std::string& why) {
    const std::string named = "town " + std::to_string(town) + ": ";
    const auto isRoad = [&](GridCell c) {
        if (c.column < 0 || c.row < 0 || uint32_t(c.column) >= grid.columns || uint32_t(c.row) >= grid.rows)
            return false;
        // Layers are stored by grid row, unlike the plan's ground. An id the catalogue doesn't
        // know counts as no road.
        const TownCell& cell = grid.layers[0][size_t(c.row) * grid.columns + size_t(c.column)];
        const TileInfo* t = tiles.ById(cell.index);
        return t && t->category == kRoadCategory;
    };
    for (const GridCell& c : GateOpeningCells(lots, tiles))
        if (!isRoad(c)) {
            why = named + "the gate opening at " + CellName(c) + " is not on road (ground 24)";
            return false;
        }
    // The steps must stop at the edge of the grid being checked, so its own size replaces the
    // plan's default.
    iso::Grid g = PlanGeometry();
    g.columns = grid.columns;
    g.rows = grid.rows;
    for (size_t k = 0; k < nodes[1].size(); ++k) {
        const auto& path = nodes[1][k];
        const std::string name = named + "approach path " + std::to_string(k);
        if (path.size() < 2) {
            why = name + " has fewer than 2 points";
            return false;
        }
        uint32_t column = 0, row = 0;
        if (!iso::MapToCell(g, path[0].column, path[0].row, column, row)) {
            why = name + " starts off the map";
            return false;
        }
        const uint8_t direction = DirectionToward(path[0], path[1]);
        // Both steps change column and row in place, and the second is skipped if the first fails.
        // The message below therefore names the cell the walk ended on.
        const bool ahead =
            iso::StepCell(g, column, row, direction) && iso::StepCell(g, column, row, direction);
        if (!ahead || !isRoad({int32_t(column), int32_t(row)})) {
            why = name + ": two steps from its first point toward its second (" +
                  CellName({int32_t(column), int32_t(row)}) + ") is no road, so the siege's post stays put";
            return false;
        }
    }
    return true;
}
