/*
 * Derives the siege's entry paths and camp sites from a town plan, and checks both against the
 * finished grid. Making them follows each approach path of node class 1 to a first-stage gate for
 * the entry, then searches outward from its start for open ground to camp on. The lots, ground and
 * approach paths must therefore be in place first. Checking works from the tile layers instead of
 * the plan's ground, but shares the gate and wall-stage helpers with the making. Lots, grid cells,
 * map points and the diagonal p, q coordinates are all in use, and helpers convert between them.
 */
#include "TownSiegePaths.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "TownWalls.h"

namespace {

constexpr uint8_t kFreeBit = 0x20;
constexpr uint8_t kInsideBit = 0x80;
constexpr uint8_t kWallPart = 36;
constexpr uint8_t kLowerGate = 37;
constexpr int kEntryRun = 6;           // street cells from an entry path's start to its gate
constexpr size_t kSitesPerCamp = 6;    // a siege shows at most six camp points
constexpr int kCampSearch = 24;        // how far round a camp's start its sites are looked for
constexpr int64_t kSiteSpacing2 = 64;  // sites apart by more than a marker's four cells
constexpr int64_t kCampReach2 = 1225;  // the siege takes sites nearer than this to its first

// The order by row and then column is what lets lots be kept in a std::set.
struct Lot {
    int row = 0;
    int column = 0;
    bool operator<(const Lot& o) const { return row != o.row ? row < o.row : column < o.column; }
    bool operator==(const Lot&) const = default;
};

// Gives a lot diagonal coordinates, in which one diagonal step changes only p or q by one, whether
// the column is odd or even. Lot (row 3, column 5) has x = 5 and y = 7, so p = 6 and q = -1. x and
// y are both odd or both even, so the halving is exact, also for negative q.
void PQ(Lot lot, int& p, int& q) {
    const int x = lot.column, y = 2 * lot.row + (lot.column & 1);
    p = (x + y) / 2;
    q = (x - y) / 2;
}

// The inverse of PQ: p = 6, q = -1 gives x = 5, y = 7 and so row 3, column 5. Positions outside
// the plan return false and leave lot as it was, which lets callers probe neighbours without their
// own bounds tests.
bool LotOf(int p, int q, Lot& lot) {
    const int x = p + q, y = p - q;
    if (x < 0 || x >= kPlanLotColumns || y < 0 || y >= 2 * kPlanLotRows)
        return false;
    lot = {(y - (x & 1)) / 2, x};
    return true;
}

// Lot (row, column) is grid (column = lot row, row = lot column).
GridCell GridOf(Lot lot) { return {lot.row, lot.column}; }
Lot LotOfGrid(GridCell cell) { return {cell.column, cell.row}; }

// The siege's distance measure on grid cells: rows plus doubled columns, squared.
int64_t IsoDistance2(GridCell a, GridCell b) {
    // Four columns apart gives 8 * 8 = 64, just enough for kSiteSpacing2, whereas along a column
    // it takes eight rows. For kCampReach2, 17 columns give 1156 and are near enough, but 18 give
    // 1296 and are not.
    const int64_t dy = a.row - b.row, dx = 2 * static_cast<int64_t>(a.column - b.column);
    return dy * dy + dx * dx;
}

// The cells of the first wall stage's gates: each gate's cell and its two further cells.
std::set<Lot> FirstStageGates(const CTownLotMap& lots) {
    std::set<Lot> gates;
    CWaypointList path;
    lots.TraceWallPath(0, path);
    for (uint32_t i = 0; i < path.Count(); ++i) {
        const WallPathEntry& e = path[i];
        if (e.kind == kWallPart)
            continue;
        // The gate runs two columns left per cell and one row down or up, depending on its kind. A
        // kLowerGate at (10, 8) adds (11, 6) and (12, 4), and any other gate there adds (9, 6) and
        // (8, 4).
        const int side = e.kind == kLowerGate ? 1 : -1;
        gates.insert({e.row, e.column});
        gates.insert({e.row + side, e.column - 2});
        gates.insert({e.row + 2 * side, e.column - 4});
    }
    return gates;
}

// Per lot cell: inside some wall stage once it is built.
std::vector<uint8_t> InsideAnyStage(const CTownLotMap& lots) {
    // Starts from the inside bits the map already has, then adds those of each stage built
    // separately into a fresh map. A stage without an entry point, or one that can't be built,
    // adds nothing. The result is indexed like m_cells, by lot row first.
    std::vector<uint8_t> inside(lots.m_cells.size(), 0);
    for (size_t i = 0; i < inside.size(); ++i)
        inside[i] = (lots.m_cells[i] & kInsideBit) ? 1 : 0;
    for (int stage = 0; stage < 4; ++stage) {
        if (!lots.HasEntryPoint(stage))
            continue;
        CTownLotMap built;
        CWaypointList path;
        if (!BuildWallStageOnCopy(lots, stage, built, path, nullptr))
            continue;
        for (size_t i = 0; i < inside.size(); ++i)
            inside[i] |= (built.m_cells[i] & kInsideBit) ? 1 : 0;
    }
    return inside;
}

// Whether a wall line of any stage passes within three diagonal steps: the wall and the ground
// beside it that a built stage covers.
bool NearWallLine(const CTownLotMap& lots, Lot lot) {
    // Tests the 7 by 7 block of diagonal positions centred on the lot, itself included. Positions
    // off the plan are skipped, so lots at the border are judged by fewer neighbours.
    int p = 0, q = 0;
    PQ(lot, p, q);
    for (int dp = -3; dp <= 3; ++dp)
        for (int dq = -3; dq <= 3; ++dq) {
            Lot at;
            if (LotOf(p + dp, q + dq, at) && IsWallLineCell(lots.Cell(at.row, at.column)))
                return true;
        }
    return false;
}

// The lot cells of a path of map points, one diagonal step after the other.
std::vector<Lot> PathLots(const std::vector<GridCell>& points) {
    // A point that maps to no grid cell is skipped, and the path then runs straight from the point
    // before it to the next usable one. The result can be empty.
    std::vector<Lot> cells;
    bool have = false;
    int p = 0, q = 0;
    for (const GridCell& point : points) {
        GridCell cell;
        if (!MapToGridCell(point, cell))
            continue;
        int tp = 0, tq = 0;
        PQ(LotOfGrid(cell), tp, tq);
        if (!have) {
            p = tp, q = tq, have = true;
        }
        for (;;) {
            Lot lot;
            // Each later point starts its walk on the cell where the last one ended, and the
            // comparison keeps that cell from being listed twice. Positions off the plan are left
            // out while the walk goes on.
            if (LotOf(p, q, lot) && (cells.empty() || !(cells.back() == lot)))
                cells.push_back(lot);
            if (p == tp && q == tq)
                break;
            // p and q each move one toward the target, both at once while both differ. From (0, 0)
            // to (3, 1) the walk visits (1, 1), (2, 1) and (3, 1).
            p += (tp > p) - (tp < p);
            q += (tq > q) - (tq < q);
        }
    }
    return cells;
}

}  // namespace

// Replaces whatever entry paths and camp sites the plan held. Both lists are cleared before the
// size test, so a lot map of the wrong size leaves them empty, which CheckSiegePaths then reports.
void MakeSiegePaths(TownPlan& plan) {
    const CTownLotMap& lots = plan.lots;
    auto& entries = plan.nodes[kEntryPathClass];
    auto& sites = plan.spawn[kCampSiteClass];
    entries.clear();
    sites.clear();
    if (lots.m_rows != kPlanLotRows || lots.m_columns != kPlanLotColumns)
        return;
    const auto ground = [&](Lot lot) {
        return plan.ground[static_cast<size_t>(lot.row) * kPlanLotColumns + lot.column];
    };

    // Entry paths: along each approach path from the map's edge to the first stage's gate.
    const std::set<Lot> gates = FirstStageGates(lots);
    std::vector<Lot> used;
    for (const auto& approach : plan.nodes[1]) {
        const std::vector<Lot> cells = PathLots(approach);
        size_t gate = 0;
        while (gate < cells.size() && !gates.count(cells[gate]))
            ++gate;
        // An approach is passed over if it meets no gate, if it begins on one and so has no run
        // before it, or if an earlier approach already took the same gate cell.
        if (gate == cells.size() || gate == 0 ||
            std::find(used.begin(), used.end(), cells[gate]) != used.end())
            continue;
        // The comparison keeps the unsigned subtraction from wrapping: a gate at position 10
        // starts the run at 4, and one at position 4 starts it at 0.
        size_t start = gate > kEntryRun ? gate - kEntryRun : 0;
        // Moves the start toward the gate until it is outside the wall, as CheckSiegePaths
        // demands. If every cell before the gate is inside, the approach gives no entry path.
        while (start < gate && (lots.Cell(cells[start].row, cells[start].column) & kInsideBit))
            ++start;
        if (start == gate)
            continue;
        used.push_back(cells[gate]);
        entries.push_back({GridCellToMap(GridOf(cells[start])), GridCellToMap(GridOf(cells[gate]))});
    }

    // Camp sites: open ground round each approach path's start, outside every stage, off the
    // streets, a few cells apart.
    const std::vector<uint8_t> inside = InsideAnyStage(lots);
    const auto open = [&](Lot lot) {
        // Off the map's border, where a camp marker's cells would leave the grid.
        const GridCell grid = GridOf(lot);
        // Keeps one grid column and two grid rows free at each edge. The column is compared with
        // the lot rows and the row with the lot columns because the two systems are swapped.
        if (grid.column < 1 || grid.row < 2 || grid.column + 1 >= kPlanLotRows ||
            grid.row + 2 >= kPlanLotColumns)
            return false;
        // The lot must be free, be plain ground, lie outside the wall now and at each stage that
        // can be built, and keep its distance from the wall lines.
        const uint8_t cell = lots.Cell(lot.row, lot.column);
        if (!(cell & kFreeBit) || (cell & kInsideBit) ||
            inside[static_cast<size_t>(lot.row) * kPlanLotColumns + lot.column] ||
            ground(lot) != PlanGround::Ground || NearWallLine(lots, lot))
            return false;
        int p = 0, q = 0;
        PQ(lot, p, q);
        // The eight neighbours may also be sand, but a street or any other ground beside the lot
        // rules it out. Neighbours off the plan are ignored.
        for (int dp = -1; dp <= 1; ++dp)
            for (int dq = -1; dq <= 1; ++dq) {
                Lot at;
                if (LotOf(p + dp, q + dq, at) && ground(at) != PlanGround::Ground &&
                    ground(at) != PlanGround::Sand)
                    return false;
            }
        return true;
    };
    // Approaches that begin in the same grid cell share one camp, so the search isn't repeated
    // from the same place.
    std::vector<GridCell> starts;
    for (const auto& approach : plan.nodes[1])
        if (!approach.empty()) {
            GridCell cell;
            if (MapToGridCell(approach.front(), cell) &&
                std::find_if(starts.begin(), starts.end(), [&](const GridCell& s) {
                    return s.column == cell.column && s.row == cell.row;
                }) == starts.end())
                starts.push_back(cell);
        }
    for (const GridCell& start : starts) {
        int p0 = 0, q0 = 0;
        PQ(LotOfGrid(start), p0, q0);
        std::vector<GridCell> camp;
        // Searches in growing square rings, so the sites nearest the start are taken first. Ring 0
        // is the start itself, ring 1 the eight positions round it, and ring 24 the last. All
        // three loops stop once six sites are found.
        for (int ring = 0; ring <= kCampSearch && camp.size() < kSitesPerCamp; ++ring)
            for (int dp = -ring; dp <= ring && camp.size() < kSitesPerCamp; ++dp)
                for (int dq = -ring; dq <= ring && camp.size() < kSitesPerCamp; ++dq) {
                    // Only the rim of the square is new, since the positions within it were tried
                    // in earlier rings.
                    if (std::max(std::abs(dp), std::abs(dq)) != ring)
                        continue;
                    Lot lot;
                    if (!LotOf(p0 + dp, q0 + dq, lot) || !open(lot))
                        continue;
                    const GridCell cell = GridOf(lot);
                    const auto apart = [&](const GridCell& other) {
                        return IsoDistance2(other, cell) >= kSiteSpacing2;
                    };
                    // Spacing is kept from this camp's sites and from those of earlier camps,
                    // which are already in sites.
                    if (!std::all_of(camp.begin(), camp.end(), apart) ||
                        !std::all_of(sites.begin(), sites.end(), apart))
                        continue;
                    // Distance is measured from the camp's first site, not from the start, because
                    // that is how the siege picks its sites. The first site found has nothing to
                    // be measured against.
                    if (!camp.empty() && IsoDistance2(camp.front(), cell) >= kCampReach2)
                        continue;
                    camp.push_back(cell);
                }
        // Sites are added camp by camp, with each camp's first site ahead of the others. A camp
        // may have fewer than six sites, or none if no open ground is in range.
        sites.insert(sites.end(), camp.begin(), camp.end());
    }
}

// Stops at the first fault and describes it in why, which is left alone on success. At least one
// entry path and one camp site are required.
bool CheckSiegePaths(int town, const CTownLotMap& lots, const PlanGrid& grid,
                     const std::array<std::vector<GridCell>, 5>& spawn,
                     const std::array<std::vector<std::vector<GridCell>>, 6>& nodes,
                     const TileCatalogue& tiles, std::string& why) {
    const std::string named = "town " + std::to_string(town) + ": ";
    const auto cellName = [](GridCell c) {
        return "grid cell (" + std::to_string(c.column) + ", " + std::to_string(c.row) + ")";
    };
    // Has to pass before category, walkable or insideBit is called, since category indexes the
    // layer without a bounds test. The cell must fit the grid and also the lot map, whose rows are
    // grid columns.
    const auto inGrid = [&](GridCell c) {
        return c.column >= 0 && c.row >= 0 && static_cast<uint32_t>(c.column) < grid.columns &&
               static_cast<uint32_t>(c.row) < grid.rows && c.column < lots.m_rows && c.row < lots.m_columns;
    };
    // Gives -1 for an empty cell and -2 for an id missing from the catalogue. Both are negative,
    // so neither can pass as walkable ground, and an unknown object counts as blocking.
    const auto category = [&](int layer, GridCell c) -> int {
        const TownCell& cell = grid.layers[layer][static_cast<size_t>(c.row) * grid.columns + c.column];
        if (cell.index == 0)
            return -1;
        const TileInfo* t = tiles.ById(cell.index);
        return t ? static_cast<int>(t->category) : -2;
    };
    const auto walkable = [&](GridCell c) {
        // Layer 1 holds the object and layer 0 the ground. Categories 48 and 49 are the two that
        // IsBlockingObjectCategory lets through.
        const int object = category(1, c);
        return (object == -1 || object == 48 || object == 49) && category(0, c) >= 0 &&
               IsWalkableGroundCategory(static_cast<uint32_t>(category(0, c)));
    };
    const auto insideBit = [&](GridCell c) { return (lots.Cell(c.column, c.row) & kInsideBit) != 0; };

    if (nodes[kEntryPathClass].empty()) {
        why = named + "node class 5 holds no siege entry path";
        return false;
    }
    const std::set<Lot> gates = FirstStageGates(lots);
    for (size_t i = 0; i < nodes[kEntryPathClass].size(); ++i) {
        const auto& path = nodes[kEntryPathClass][i];
        const std::string name = named + "entry path " + std::to_string(i);
        if (path.size() < 2) {
            why = name + " has fewer than 2 points";
            return false;
        }
        GridCell first, last;
        // The order of these tests matters: first is filled by the conversion, then bounds are
        // checked, and only then are the layers read.
        if (!MapToGridCell(path.front(), first) || !inGrid(first) || !walkable(first) || insideBit(first)) {
            why = name + " does not start on walkable ground outside the wall";
            return false;
        }
        if (!MapToGridCell(path.back(), last) || !inGrid(last) || !gates.count(LotOfGrid(last))) {
            why = name + " does not end at a gate (it ends at " + cellName(last) + ")";
            return false;
        }
    }
    if (spawn[kCampSiteClass].empty()) {
        why = named + "spawn class 4 holds no camp site";
        return false;
    }
    const std::vector<uint8_t> inside = InsideAnyStage(lots);
    for (const GridCell& site : spawn[kCampSiteClass]) {
        const std::string name = named + "the camp site at " + cellName(site);
        if (!inGrid(site)) {
            why = name + " lies off the map";
            return false;
        }
        // Stricter than walkable: the ground must be category 40 exactly, and the object layer
        // must be empty, so even objects that don't block are refused.
        if (category(0, site) != 40 || category(1, site) != -1) {
            why = name + " is not open ground";
            return false;
        }
        // Covers each stage that can be built as well as the wall as it stands, so a camp doesn't
        // end up inside when the town grows its wall. The site's grid column is the lot row in
        // this index.
        if (inside[static_cast<size_t>(site.column) * static_cast<size_t>(lots.m_columns) + site.row] ||
            insideBit(site)) {
            why = name + " lies inside the wall";
            return false;
        }
    }
    return true;
}
