/*
 * Cuts a sea-battle map out of a town's plan and grid, shifted by whole cells so that the harbour
 * lies inland of the battle plane's centre. MakeAttackMap picks the offset, lays ground and
 * objects, then traces the shore over the finished grid; the encoders turn the result into bytes,
 * and CheckAttackMap tests a map against the town. Both take their required cells from
 * AttackMapMustHold, so they agree on what has to fit. Three coordinate systems meet: lot cells
 * (row, column), grid cells, whose column is the lot row and whose row is the lot column, and
 * plane points with y stretched by 17 / 11.
 */
#include "TownAttackMap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>

#include "Canvas.h"
#include "common/IsoGeometry.h"
#include "world/BuildingTypes.h"

namespace {

// The battle plane: its centre, where the two sides meet.
constexpr double kPlaneCentreX = 2108.0;
constexpr double kPlaneCentreY = 1870.0;
// Twice the centre's coordinates, so the centre halves the plane both ways. The shore scan treats
// points outside 0..width and 0..height as off the map.
constexpr double kPlaneWidth = 4216.0;
constexpr double kPlaneHeight = 3740.0;
// How far inland of the plane's centre the harbour lies, unless the towers' field would not fit
// the map so.
constexpr int kHarbourDistance = 600;
constexpr int kTowerField = 16;  // a later tower's search starts this far round the church
// Cells kept free between the required cells and the map's border when the offset is clamped.
// CheckAttackMap asks only that they lie on the map, so it tolerates a smaller gap.
constexpr int32_t kMargin = 2;
// The same category as the literal 14 in MakeAttackMap's ground table and in DrawAttackMap. If the
// values part, the shore scan no longer recognises the water that was laid.
constexpr uint32_t kWaterCategory = 14;

// Conversions both ways use this one geometry, so a cell's anchor and the cell found under a point
// follow the same stagger.
iso::Grid AttackGeometry() {
    iso::Grid g;
    g.tileWidth = kIsoTileWidth;
    g.tileHeight = kIsoTileHeight;
    g.downX = kIsoHalfWidth;
    g.downY = kIsoHalfRow;
    g.columns = kAttackMapColumns;
    g.rows = kAttackMapRows;
    return g;
}

struct PlanePoint {
    double x = 0;
    double y = 0;
};

// A grid cell's map anchor on the plane (y scaled by 17 / 11, as the battle scales it).
PlanePoint PlaneOf(GridCell cell) {
    int32_t x = 0, y = 0;
    iso::CellToMap(AttackGeometry(), static_cast<uint32_t>(cell.column), static_cast<uint32_t>(cell.row), x,
                   y);
    return {static_cast<double>(x), static_cast<double>(y) * 17.0 / 11.0};
}

// Undoes PlaneOf's scaling and rounds to whole map units: plane y 1870 becomes 1870 * 11 / 17 =
// 1210. The result is a map point kept in a GridCell, with x in column and y in row, not a cell.
GridCell MapOfPlane(PlanePoint p) {
    return {static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y * 11.0 / 17.0))};
}

// Finds the cell under a map point. On a point off the map it returns false and leaves cell
// untouched, so a caller may preset a fallback, as MakeAttackMap does for the view's centre.
bool AttackCellOf(GridCell map, GridCell& cell) {
    uint32_t column = 0, row = 0;
    if (!iso::MapToCell(AttackGeometry(), map.column, map.row, column, row))
        return false;
    cell = {static_cast<int32_t>(column), static_cast<int32_t>(row)};
    return true;
}

// From the land toward the open water, on the plane: the town's water edges, or up-right for a
// river town (its far bank, at smaller q, lies that way).
PlanePoint SeaDirection(const TownSource& source) {
    PlanePoint s;
    const double edge[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // N, E, S, W
    for (int e = 0; e < 4; ++e)
        if (source.water[e]) {
            s.x += edge[e][0];
            s.y += edge[e][1];
        }
    // A river overrides the water edges and gives (1, -1), about (0.71, -0.71) once normalised.
    // Without a river, no water edge, or opposite edges that cancel out, falls back to straight
    // up; this also keeps the length below from being zero.
    if (source.river || (s.x == 0 && s.y == 0)) {
        s.x = source.river ? 1 : 0;
        s.y = -1;
    }
    const double n = std::sqrt(s.x * s.x + s.y * s.y);
    return {s.x / n, s.y / n};
}

// Picks a tile by hashing the lot cell, so the same cell gets the same picture on every run and
// whatever the offset. Negative rows and columns, which occur beyond the town's map, wrap in the
// unsigned arithmetic. An empty list gives id 0.
uint16_t Variant(const std::vector<const TileInfo*>& tiles, int row, int column) {
    if (tiles.empty())
        return 0;
    const uint32_t h = static_cast<uint32_t>(row) * 73856093u ^ static_cast<uint32_t>(column) * 19349663u;
    return tiles[(h >> 4) % tiles.size()]->id;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads back what Put32 wrote, lowest byte first; the caller must ensure that four bytes follow
// at. The top byte is widened as unsigned before its shift so that negative offsets survive: FE FF
// FF FF reads as -2.
int32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                static_cast<uint32_t>(bytes[at + 3]) << 24);
}

bool Inside(GridCell cell, int32_t margin) {
    return cell.column >= margin && cell.row >= margin &&
           cell.column < static_cast<int32_t>(kAttackMapColumns) - margin &&
           cell.row < static_cast<int32_t>(kAttackMapRows) - margin;
}

// The lot cells of a footprint of class (a, b) anchored at a lot cell.
std::vector<GridCell> FootprintGridCells(int row, int column, int a, int b) {
    std::vector<GridCell> cells;
    // In these half-step coordinates x counts lot columns and y half lot rows, so one footprint
    // step is a plain plus or minus one whatever the stagger. x and y have equal parity, and each
    // step changes both.
    const int x = column, y = 2 * row + (column & 1);
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < b; ++j) {
            // i walks up-left and j up-right on the screen. From lot cell (5, 4), x = 4 and y =
            // 10; i = 1 gives cx = 3, cy = 9, which is grid column (9 - 1) / 2 = 4, row 3.
            const int cx = x - i - j, cy = y - i + j;
            if (cx < 0 || cy < 0)
                continue;
            cells.push_back({(cy - (cx & 1)) / 2, cx});  // grid (column = lot row, row = lot column)
        }
    return cells;
}

}  // namespace

// Collects, in the town's grid coordinates, the cells that the attack map has to contain. Harbour
// cells are also appended to harbour when it is not null; the list is not cleared first. Cells may
// occur twice, which does no harm because callers only take extremes or test them one by one.
std::vector<GridCell> AttackMapMustHold(const CTownLotMap& lots, const PlanGrid& townGrid,
                                        const TileCatalogue& tiles, std::vector<GridCell>* harbour) {
    std::vector<GridCell> cells;
    std::set<uint16_t> harbourTiles;
    for (const char* name : {"shipyard", "harbourmaster"})
        if (const TileInfo* t = tiles.ByName(name))
            harbourTiles.insert(t->id);
    for (uint32_t row = 0; row < townGrid.rows; ++row)
        for (uint32_t column = 0; column < townGrid.columns; ++column)
            if (harbourTiles.count(
                    townGrid.layers[1][static_cast<size_t>(row) * townGrid.columns + column].index)) {
                cells.push_back({static_cast<int32_t>(column), static_cast<int32_t>(row)});
                if (harbour)
                    harbour->push_back(cells.back());
            }
    // The new game's tower: the site search from the church, as the town orders it.
    const TownPoint church = lots.m_points[3];
    // Every start and orientation that finds a site contributes its footprint, not just the first
    // success, so the map has room for whichever of these six searches is used.
    for (const auto& [dr, dc] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}})
        for (int orientation : {32, 224}) {
            int row = church.row + dr, column = church.column + dc;
            if (!lots.FindBuildSite(row, column, BT_PORT_TOWER, orientation, false))
                continue;
            const int cls = LotClassOf(BT_PORT_TOWER, orientation);
            for (const GridCell& c :
                 FootprintGridCells(row, column, kLotClassWidth[cls], kLotClassDepth[cls]))
                cells.push_back(c);
        }
    // Later towers start their search anywhere in this field.
    for (int dr : {-kTowerField, kTowerField})
        for (int dc : {-kTowerField, kTowerField}) {
            const int row = std::clamp(church.row + dr, 0, lots.m_rows - 1);
            const int column = std::clamp(church.column + dc, 0, lots.m_columns - 1);
            cells.push_back({row, column});
        }
    return cells;
}

// Fails only when the town has no harbour tile. A map whose required cells do not fit, or whose
// shore has too few points, is still returned with true; CheckAttackMap is what refuses it.
bool MakeAttackMap(const TownSource& source, const TownPlan& plan, const PlanGrid& townGrid,
                   const TileCatalogue& tiles, AttackMap& map, std::string& why) {
    map = AttackMap{};
    std::vector<GridCell> harbour;
    const std::vector<GridCell> must = AttackMapMustHold(plan.lots, townGrid, tiles, &harbour);
    if (harbour.empty()) {
        why = "the town has no harbour for its attack map";
        return false;
    }
    const PlanePoint sea = SeaDirection(source);
    PlanePoint h;
    for (const GridCell& c : harbour) {
        const PlanePoint p = PlaneOf(c);
        h.x += p.x / static_cast<double>(harbour.size());
        h.y += p.y / static_cast<double>(harbour.size());
    }
    // The harbour inland of the plane's centre.
    const auto offsetFor = [&](int distance, int32_t& column, int32_t& row) {
        const double tx = kPlaneCentreX - sea.x * distance, ty = kPlaneCentreY - sea.y * distance;
        column = static_cast<int32_t>(std::lround((tx - h.x) / kIsoTileWidth));
        // Rounded in pairs of rows, 34 plane units each, because an odd row offset would flip the
        // stagger: a gap of 100 gives 100 / 34 = 2.94, rounded to 3, so 6 rows.
        row = 2 * static_cast<int32_t>(std::lround((ty - h.y) / (2.0 * 17.0)));
    };
    offsetFor(kHarbourDistance, map.offsetColumn, map.offsetRow);
    // Moved as little as it takes for the harbour and the towers' field to lie on the map.
    int32_t least[2] = {INT32_MIN, INT32_MIN}, most[2] = {INT32_MAX, INT32_MAX};
    for (const GridCell& c : must) {
        // Each required cell c narrows the allowed offset: c + offset must be at least the margin
        // and at most the last index less the margin. After the loop, least and most hold the
        // tightest bounds for column and row.
        least[0] = std::max(least[0], kMargin - c.column);
        least[1] = std::max(least[1], kMargin - c.row);
        most[0] = std::min(most[0], static_cast<int32_t>(kAttackMapColumns) - 1 - kMargin - c.column);
        most[1] = std::min(most[1], static_cast<int32_t>(kAttackMapRows) - 1 - kMargin - c.row);
    }
    // When the required cells span more columns than fit, the range is empty and the wished offset
    // stays; clamping to reversed bounds would be undefined.
    if (least[0] <= most[0])
        map.offsetColumn = std::clamp(map.offsetColumn, least[0], most[0]);
    // The lower bound is rounded up to even and the upper one down, so the clamped offset stays
    // even: -7..9 becomes -6..8. The test demands a gap of at least two, since 3..3 would turn
    // into the reversed bounds 4..2.
    if (least[1] + 1 < most[1]) {
        map.offsetRow = std::clamp(map.offsetRow, least[1] + (least[1] & 1), most[1] - (most[1] & 1));
    }
    const PlanePoint moved = PlaneOf({harbour[0].column + map.offsetColumn, harbour[0].row + map.offsetRow});
    const PlanePoint first = PlaneOf(harbour[0]);
    // How far inland the harbour's mean point ended up, which differs from the wished distance
    // after rounding or clamping. An even row offset moves all cells alike, so the shift of the
    // first harbour cell stands for the whole harbour.
    const double distance = -((h.x + moved.x - first.x - kPlaneCentreX) * sea.x +
                              (h.y + moved.y - first.y - kPlaneCentreY) * sea.y);

    // The ground: the town's, cut and shifted; beyond the town's map its edge goes on.
    PlanGrid& grid = map.grid;
    grid.columns = kAttackMapColumns;
    grid.rows = kAttackMapRows;
    for (auto& layer : grid.layers)
        layer.assign(static_cast<size_t>(grid.columns) * grid.rows, TownCell{});
    const auto oneCell = [&](uint32_t category) {
        std::vector<const TileInfo*> out;
        for (const TileInfo* t : tiles.OfCategory(category))
            if (t->fw == 1 && t->fh == 1)
                out.push_back(t);
        return out;
    };
    // Indexed by the numeric value of PlanGround, so this order must follow the enum. Only tiles
    // of one cell qualify, because the ground is laid cell by cell.
    const std::vector<const TileInfo*> byGround[6] = {oneCell(40), oneCell(16), oneCell(14),
                                                      oneCell(23), oneCell(25), oneCell(24)};
    // A river town's far bank becomes the open water; where the harbour stands on the far bank,
    // the water begins beyond it.
    const auto beyondRiver = [&](int lotRow, int lotColumn) {
        const int x = lotColumn, y = 2 * lotRow + (lotColumn & 1);
        // x + y and x - y are both even here, so the halving is exact. The result counts steps
        // from the river's middle line: positive on the far bank, negative on the near one.
        const int p = (x + y) >> 1, q = (x - y) >> 1;
        return plan.riverQ + RiverBend(plan.seed, p) - q;
    };
    int harbourBank = 0;
    // Stays 0 for a harbour well on the near bank, so the water starts right past the river's
    // middle. A harbour cell 5 steps beyond it gives 7, and the open water begins at step 8.
    for (const GridCell& c : harbour)
        harbourBank = std::max(harbourBank, beyondRiver(c.column, c.row) + 2);
    const auto farBank = [&](int lotRow, int lotColumn) {
        return plan.river && beyondRiver(lotRow, lotColumn) > harbourBank;
    };
    for (uint32_t row = 0; row < grid.rows; ++row)
        for (uint32_t column = 0; column < grid.columns; ++column) {
            // Attack cell (column, row) is town grid cell (column - dx, row - dy), lot (row = its
            // column, column = its row).
            const int lotRow = static_cast<int>(column) - map.offsetColumn;
            const int lotColumn = static_cast<int>(row) - map.offsetRow;
            // The nearest cell inside the town's plan lends its ground to cells outside, which is
            // how a coast carries on to the map's border.
            const int keptRow = std::clamp(lotRow, 0, kPlanLotRows - 1);
            const int keptColumn = std::clamp(lotColumn, 0, kPlanLotColumns - 1);
            PlanGround g = plan.ground[static_cast<size_t>(keptRow) * kPlanLotColumns + keptColumn];
            if (keptRow != lotRow || keptColumn != lotColumn) {
                // Beyond the town's map its coast and river go on; its streets end.
                if (g == PlanGround::Street || g == PlanGround::Square || g == PlanGround::Road)
                    g = PlanGround::Ground;
                // Copying the edge cell would stretch a slanting river straight outward, so its
                // course is computed anew: water up to 2 steps from the middle line, sand at 3 and
                // 4, plain ground further off.
                if (plan.river) {
                    const int d = std::abs(beyondRiver(lotRow, lotColumn));
                    g = d <= 2 ? PlanGround::Water : d <= 4 ? PlanGround::Sand : PlanGround::Ground;
                }
            }
            // Must come after the river bands above, whose far sand and ground it replaces with
            // open water.
            if (farBank(lotRow, lotColumn))
                g = PlanGround::Water;
            const uint16_t id = Variant(byGround[static_cast<int>(g)], lotRow, lotColumn);
            if (const TileInfo* tile = tiles.ById(id))
                WriteFootprintCells(grid.layers[0], grid.columns, grid.rows, column, row, id, tile->fw,
                                    tile->fh, IsoStrips(tile->fw, tile->fh, tile->height), kIsoTileHeight);
        }
    // The plan's trees, rocks and buildings that lie whole on the map (and not in the new water).
    for (const PlanObject& object : plan.objects) {
        const TileInfo* tile = tiles.ById(object.tile);
        if (!tile)
            continue;
        bool whole = true;
        // An object with a tested cell off the map or in the new water is left out entirely rather
        // than cut. The anchor is among the tested cells, so the sums cast to unsigned further
        // down are not negative.
        for (const GridCell& c : FootprintGridCells(object.row, object.column, static_cast<int>(tile->fw),
                                                    static_cast<int>(tile->fh)))
            whole = whole && Inside({c.column + map.offsetColumn, c.row + map.offsetRow}, 0) &&
                    !farBank(c.column, c.row);
        if (!whole)
            continue;
        WriteFootprintCells(grid.layers[1], grid.columns, grid.rows,
                            static_cast<uint32_t>(object.row + map.offsetColumn),
                            static_cast<uint32_t>(object.column + map.offsetRow), object.tile, tile->fw,
                            tile->fh, IsoStrips(tile->fw, tile->fh, tile->height), kIsoTileHeight);
    }
    // The view opens on the water before the harbour.
    GridCell centre{static_cast<int32_t>(kAttackMapColumns / 2), static_cast<int32_t>(kAttackMapRows / 2)};
    // Halfway between the harbour and the plane's centre: at distance 600 this is 300 units inland
    // of the centre. If the point misses the map, centre keeps the map's middle cell set above.
    AttackCellOf(MapOfPlane({kPlaneCentreX - sea.x * distance / 2, kPlaneCentreY - sea.y * distance / 2}),
                 centre);
    grid.centreColumn = centre.column;
    grid.centreRow = centre.row;

    // The shore: across the plane, lines from the open sea toward the land; where each first
    // meets land, its last point on water is a point of the shore.
    const auto water = [&](PlanePoint p, bool& onMap) {
        GridCell cell;
        onMap = p.x >= 0 && p.y >= 0 && p.x < kPlaneWidth && p.y < kPlaneHeight &&
                AttackCellOf(MapOfPlane(p), cell);
        if (!onMap)
            return false;
        const size_t at = static_cast<size_t>(cell.row) * grid.columns + cell.column;
        const TileInfo* ground = tiles.ById(grid.layers[0][at].index);
        return grid.layers[1][at].index == 0 && ground && ground->category == kWaterCategory;
    };
    const PlanePoint across{-sea.y, sea.x};
    std::vector<GridCell> shore;
    // The plane's centre is about 2818 units from its corners, so 3000 to either side and 3200
    // along the line cover the plane whatever the sea's direction.
    for (int t = -3000; t <= 3000; t += 40) {
        const PlanePoint o{kPlaneCentreX + across.x * t, kPlaneCentreY + across.y * t};
        bool entered = false;
        PlanePoint last;
        for (int k = 3200; k >= -3200; k -= 6) {
            const PlanePoint p{o.x + sea.x * k, o.y + sea.y * k};
            bool onMap = false;
            const bool wet = water(p, onMap);
            if (!onMap) {
                // The line has left the map while still over water and has no shore. Before the
                // first water point, samples off the map are merely skipped.
                if (entered)
                    break;
                continue;
            }
            if (!wet) {
                // A line whose first sample on the map is land adds nothing. Otherwise last is the
                // wet sample one step of 6 before the land. It was tested after the same rounding
                // that is stored here, so CheckAttackMap finds the point on water too.
                if (entered)
                    shore.push_back(MapOfPlane(last));
                break;
            }
            entered = true;
            last = p;
        }
    }
    // At most the battle's 50 points, spread evenly, both ends kept.
    if (shore.size() > kMaxShorePoints) {
        std::vector<GridCell> thin;
        // With 100 points and a limit of 50, i = 1 takes index 99 / 49 = 2 and i = 49 takes index
        // 99, the last one.
        for (size_t i = 0; i < kMaxShorePoints; ++i)
            thin.push_back(shore[i * (shore.size() - 1) / (kMaxShorePoints - 1)]);
        shore = std::move(thin);
    }
    // A path needs two points; with fewer, map.shore stays empty and no node data is written.
    if (shore.size() >= 2)
        map.shore.push_back(std::move(shore));
    map.harbourDistance = static_cast<int32_t>(std::lround(distance));
    return true;
}

// Appends the two offsets as eight bytes behind the ordinary grid data. DecodeAttackGridFile finds
// them by counting from the end, so nothing may be added after them.
std::vector<uint8_t> EncodeAttackGridFile(const AttackMap& map) {
    std::vector<uint8_t> out = EncodeGridFile(map.grid);
    Put32(out, static_cast<uint32_t>(map.offsetColumn));
    Put32(out, static_cast<uint32_t>(map.offsetRow));
    return out;
}

// Writes 32-bit values, lowest byte first: the node class, the number of paths, then for each path
// its point count and its x, y pairs. One path of 3 points takes 4 + 4 + 4 + 24 = 36 bytes.
// Without a shore the result is empty, not a header with a zero count.
std::vector<uint8_t> EncodeAttackNodeFile(const AttackMap& map) {
    std::vector<uint8_t> out;
    if (map.shore.empty())
        return out;
    Put32(out, kShoreClass);
    Put32(out, static_cast<uint32_t>(map.shore.size()));
    for (const auto& path : map.shore) {
        Put32(out, static_cast<uint32_t>(path.size()));
        for (const GridCell& point : path) {
            Put32(out, static_cast<uint32_t>(point.column));
            Put32(out, static_cast<uint32_t>(point.row));
        }
    }
    return out;
}

bool DecodeAttackGridFile(const std::vector<uint8_t>& bytes, PlanGrid& grid, int32_t& offsetColumn,
                          int32_t& offsetRow) {
    // Leaves at least 18 bytes for the grid decoder and keeps the cut of the last eight within the
    // data.
    if (bytes.size() < 26)
        return false;
    const std::vector<uint8_t> head(bytes.begin(), bytes.end() - 8);
    if (!DecodeGridFile(head, grid))
        return false;
    offsetColumn = Get32(bytes, bytes.size() - 8);
    offsetRow = Get32(bytes, bytes.size() - 4);
    return true;
}

// Stops at the first broken rule and describes it in why. The order matters: the map's size and
// the position of the required cells are settled before the harbour comparison uses them to index
// the layers.
bool CheckAttackMap(int town, const CTownLotMap& lots, const PlanGrid& townGrid, const PlanGrid& attack,
                    int32_t offsetColumn, int32_t offsetRow,
                    const std::array<std::vector<std::vector<GridCell>>, 6>& nodes,
                    const TileCatalogue& tiles, std::string& why) {
    const std::string named = "town " + std::to_string(town) + "'s attack map: ";
    const auto cellName = [](GridCell c) {
        return "(" + std::to_string(c.column) + ", " + std::to_string(c.row) + ")";
    };
    if (attack.columns != kAttackMapColumns || attack.rows != kAttackMapRows) {
        why = named + "it is " + std::to_string(attack.columns) + " x " + std::to_string(attack.rows) +
              " cells, not the battle's " + std::to_string(kAttackMapColumns) + " x " +
              std::to_string(kAttackMapRows);
        return false;
    }
    // Compared with 0 rather than 1, because a negative odd offset leaves -1.
    if (offsetRow % 2 != 0) {
        why =
            named + "its row offset " + std::to_string(offsetRow) + " is odd (the rows' stagger would flip)";
        return false;
    }
    std::vector<GridCell> harbour;
    const std::vector<GridCell> must = AttackMapMustHold(lots, townGrid, tiles, &harbour);
    if (harbour.empty()) {
        why = named + "the town has no harbour";
        return false;
    }
    for (const GridCell& c : must) {
        const GridCell at{c.column + offsetColumn, c.row + offsetRow};
        if (!Inside(at, 0)) {
            why = named + "the town's cell " + cellName(c) + " of its " +
                  (std::find_if(harbour.begin(), harbour.end(),
                                [&](const GridCell& h) { return h.column == c.column && h.row == c.row; }) !=
                           harbour.end()
                       ? "harbour"
                       : "port towers") +
                  " lies off the map at " + cellName(at);
            return false;
        }
    }
    for (const GridCell& c : harbour) {
        const TownCell& want = townGrid.layers[1][static_cast<size_t>(c.row) * townGrid.columns + c.column];
        const TownCell& got =
            attack
                .layers[1][static_cast<size_t>(c.row + offsetRow) * attack.columns + c.column + offsetColumn];
        // Tile and strip must both match, so a harbour building that is shifted or partly
        // overwritten is noticed even where the same tile covers the cell.
        if (want.index != got.index || want.strip != got.strip) {
            why = named + "the harbour's cell " + cellName(c) + " is not at " +
                  cellName({c.column + offsetColumn, c.row + offsetRow});
            return false;
        }
    }
    const auto& shore = nodes[kShoreClass];
    if (shore.empty()) {
        why = named + "node class 5 holds no shore path";
        return false;
    }
    for (size_t i = 0; i < shore.size(); ++i) {
        const std::string name = named + "shore path " + std::to_string(i);
        if (shore[i].size() < 2 || shore[i].size() > kMaxShorePoints) {
            why = name + " has " + std::to_string(shore[i].size()) + " points, not 2..50";
            return false;
        }
        for (const GridCell& point : shore[i]) {
            GridCell cell;
            // Repeats MakeAttackMap's water test on the stored map point; a point off the map
            // counts as dry.
            bool wet = AttackCellOf(point, cell);
            if (wet) {
                const size_t at = static_cast<size_t>(cell.row) * attack.columns + cell.column;
                const TileInfo* ground = tiles.ById(attack.layers[0][at].index);
                wet = attack.layers[1][at].index == 0 && ground && ground->category == kWaterCategory;
            }
            if (!wet) {
                why = name + " leaves the water at map point " + cellName(point);
                return false;
            }
        }
    }
    return true;
}

// Draws a small preview: ground, objects over it, the harbour in orange and the shore in white.
// The harbour is given in town cells and shifted by the map's offset here.
Canvas32 DrawAttackMap(const AttackMap& map, const TileCatalogue& tiles,
                       const std::vector<GridCell>& harbour) {
    constexpr int kW = 8, kH = 4;
    const PlanGrid& grid = map.grid;
    Canvas32 c(static_cast<int>(grid.columns) * kW + kW / 2, static_cast<int>(grid.rows) * kH / 2 + kH,
               0xFF000000);
    const auto cellRect = [&](int32_t column, int32_t row) {
        // Rows are 2 pixels apart but 4 high, so each row covers the lower half of the one before;
        // odd rows sit half a cell to the right. Cell (3, 5) starts at x = 24 + 4 = 28, y = 10.
        return Rect{column * kW + ((row & 1) ? kW / 2 : 0), row * kH / 2, kW, kH};
    };
    for (uint32_t row = 0; row < grid.rows; ++row)
        for (uint32_t column = 0; column < grid.columns; ++column) {
            const size_t at = static_cast<size_t>(row) * grid.columns + column;
            uint32_t colour = 0xFF5E8A40;
            if (const TileInfo* g = tiles.ById(grid.layers[0][at].index))
                colour = g->category == 14   ? 0xFF3A6EA8
                         : g->category == 16 ? 0xFFD8C88E
                         : g->category == 23 ? 0xFF8C8C8C
                         : g->category == 25 ? 0xFFB8B0A0
                                             : 0xFF5E8A40;
            // An object's colour replaces the ground's: dark green for category 50, grey for 51
            // and red for the others.
            if (const TileInfo* o = tiles.ById(grid.layers[1][at].index))
                colour = o->category == 50 ? 0xFF2E5A22 : o->category == 51 ? 0xFF7A7468 : 0xFFA84434;
            FillRect(c, cellRect(static_cast<int32_t>(column), static_cast<int32_t>(row)), colour);
        }
    for (const GridCell& h : harbour)
        FillRect(c, cellRect(h.column + map.offsetColumn, h.row + map.offsetRow), 0xFFFF9020);
    // Shore points are map points, so they go back to their cell first, and the line joins cell
    // centres instead of the exact points.
    const auto toPixel = [&](GridCell point) {
        GridCell cell;
        AttackCellOf(point, cell);
        const Rect r = cellRect(cell.column, cell.row);
        return Point{r.x + kW / 2, r.y + kH / 2};
    };
    for (const auto& path : map.shore)
        for (size_t i = 1; i < path.size(); ++i)
            DrawLine(c, toPixel(path[i - 1]), toPixel(path[i]), 0xFFFFFFFFu);
    return c;
}
