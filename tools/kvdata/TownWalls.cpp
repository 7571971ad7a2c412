/*
 * Traces each wall stage of a lot map, builds it on a copy and compares the inside found there
 * with what the map plans. CheckTownWalls drives it: BuildWallStageOnCopy gives the path and the
 * built map, StageLeaks looks at the gates, and PathCells records which cells the stages account
 * for. The stages must run in order, since later ones are held against the first one's inside. The
 * source map is never changed.
 */
#include "TownWalls.h"

#include <algorithm>
#include <vector>

namespace {

// Path entries of any kind but these two are treated as the other gate, which runs the opposite
// way.
constexpr uint8_t kWallPart = 36;
constexpr uint8_t kLowerGate = 37;
constexpr uint8_t kInside = 0x80;

// The diagonal axes of the lot map: a double step moves p or q by 2.
void PQ(int row, int column, int& p, int& q) {
    // x + y is always even, because y takes the parity of the column, so the halving is exact. Row
    // 5 column 4 gives p 7, q -3; the double step to row 6 column 6 gives p 9, q -3.
    const int x = column, y = 2 * row + (column & 1);
    p = (x + y) / 2;
    q = (x - y) / 2;
}

std::string Cell(int row, int column) {
    return "row " + std::to_string(row) + " column " + std::to_string(column);
}

// The lot cells a path stands on: its parts and gates, a gate's two further cells, and the
// gate-code cell from which the tracer turned into each gate.
std::vector<std::pair<int, int>> PathCells(const CWaypointList& path) {
    std::vector<std::pair<int, int>> cells;
    for (uint32_t i = 0; i < path.Count(); ++i) {
        const WallPathEntry& e = path[i];
        cells.push_back({e.row, e.column});
        if (e.kind == kWallPart)
            continue;
        // Both gates run on toward lower columns, two at a time; the lower gate's rows grow on the
        // way, the other's shrink. The cells can fall off the map, so callers test InGrid.
        const int side = e.kind == kLowerGate ? 1 : -1;
        cells.push_back({e.row + side, e.column - 2});
        cells.push_back({e.row + 2 * side, e.column - 4});
        // The code cell lies one double step from the cell the tracer came from, toward the gate.
        if (i > 0) {
            // Only the direction matters, not the distance: from (10, 20) to a gate at (13, 26)
            // the code cell is (11, 22).
            const WallPathEntry& f = path[i - 1];
            const int dr = (e.row > f.row) - (e.row < f.row);
            const int dc = (e.column > f.column) - (e.column < f.column);
            cells.push_back({f.row + dr, f.column + 2 * dc});
        }
    }
    return cells;
}

}  // namespace

bool StageLeaks(const CTownLotMap& built, const CWaypointList& path, int& row, int& column) {
    for (const WallPathEntry& e : path) {
        if (e.kind == kWallPart)
            continue;
        // The middle piece, and three cells off the line to either side of it.
        int p = 0, q = 0;
        PQ(e.row, e.column, p, q);
        // The lower gate's cells differ in q only and the other's in p only, so stepping 2 along
        // that axis reaches the middle piece and stepping 3 along the other one leaves the line at
        // a right angle.
        const bool alongQ = e.kind == kLowerGate;
        if (alongQ)
            q -= 2;
        else
            p -= 2;
        bool inside[2] = {};
        for (int s = 0; s < 2; ++s) {
            const int pp = alongQ ? p + (s ? 3 : -3) : p, qq = alongQ ? q : q + (s ? 3 : -3);
            // Undoes PQ: p 7, q -3 gives x 4, y 10 and so row 5 column 4. A cell off the map
            // counts as outside.
            const int x = pp + qq, y = pp - qq;
            const int r = (y - (x & 1)) / 2;
            inside[s] = x >= 0 && y >= 0 && built.InGrid(r, x) && (built.Cell(r, x) & kInside);
            if (s == 1 || !inside[0])
                row = r, column = x;
        }
        // A closed line has the inside on one side of a gate at most; both sides marked means the
        // fill came round or through.
        if (inside[0] && inside[1])
            return true;
    }
    return false;
}

// The 0x80 bit is ignored, so 0x8A counts as line code 10 just like 0x0A, while 0x2A does not,
// having a bit of 0x60 set.
bool IsWallLineCell(uint8_t cell) {
    const int low = cell & 31;
    return (cell & 0x60) == 0 && low >= 7 && low <= 10;
}

bool BuildWallStageOnCopy(const CTownLotMap& lots, int stage, CTownLotMap& built, CWaypointList& path,
                          uint32_t* leastRoom) {
    lots.TraceWallPath(stage, path);
    if (path.Count() == 0)
        return false;
    // The copy is made only once there is a path; on failure built stays as the caller passed it.
    built = lots;
    for (const WallPathEntry& e : path) {
        built.MarkWallCells(e.row, e.column);
        if (e.kind == kWallPart)
            continue;
        const int side = e.kind == kLowerGate ? 1 : -1;
        built.MarkWallCells(e.row + side, e.column - 2);
        built.MarkWallCells(e.row + 2 * side, e.column - 4);
    }
    // The fill must come after every mark, since a piece still missing would be a hole in the
    // wall.
    built.MarkInsideWall(leastRoom);
    return true;
}

// Stops at the first fault, so leastRoom then covers only the stages built so far.
bool CheckTownWalls(const CTownLotMap& lots, std::string& why, uint32_t& leastRoom, uint32_t& queueSize) {
    const int rows = lots.m_rows, columns = lots.m_columns;
    queueSize = static_cast<uint32_t>(4 * (rows + columns));
    leastRoom = queueSize;
    if (!lots.HasEntryPoint(0)) {
        why = "the town has no first wall stage";
        return false;
    }
    // covered gathers the cells of all stages for the sweep at the end. first keeps the built
    // first stage; it is filled before any later stage reads it, because stage 0 was required
    // above.
    std::vector<uint8_t> covered(lots.m_cells.size(), 0);
    CTownLotMap first;
    for (int stage = 0; stage < 4; ++stage) {
        if (!lots.HasEntryPoint(stage))
            continue;
        const std::string named = "wall stage " + std::to_string(stage) + ": ";
        CTownLotMap built;
        CWaypointList path;
        uint32_t room = queueSize;
        if (!BuildWallStageOnCopy(lots, stage, built, path, &room)) {
            const TownPoint e = lots.m_entryPoints[stage];
            why = named + "its entry point (" + Cell(e.row, e.column) + ") is not on plain wall line";
            return false;
        }
        leastRoom = std::min(leastRoom, room);
        for (const auto& [r, c] : PathCells(path))
            if (lots.InGrid(r, c))
                covered[size_t(r) * size_t(columns) + size_t(c)] = 1;
        // Where the line goes on beyond the path's end, the tracer stopped at a fault: a code
        // that does not fit the way the line runs there, or a gap.
        const WallPathEntry& end = path[path.Count() - 1];
        // With a single entry before is end itself, both steps are 0 and the test for a stopped
        // line is skipped.
        const WallPathEntry& before = path[path.Count() - (path.Count() >= 2 ? 2 : 1)];
        const int dr = end.row - before.row, dc = (end.column - before.column) / 2;
        // (A gate's entry stands one double step before the cell after it, or three.)
        if (end.kind == kWallPart && (dr == 1 || dr == -1) && (dc == 1 || dc == -1)) {
            // For an end at (10, 20) reached from (9, 18) these are (11, 22) and (12, 24). The
            // nearer cell is tried first: line there means a code that does not fit, line only at
            // the farther one means a gap of one cell.
            const int r1 = end.row + dr, c1 = end.column + 2 * dc;
            const int r2 = end.row + 2 * dr, c2 = end.column + 4 * dc;
            if (lots.InGrid(r1, c1) && IsWallLineCell(lots.Cell(r1, c1))) {
                why = named + "the line stops at " + Cell(end.row, end.column) + ": the code " +
                      std::to_string(lots.Cell(r1, c1) & 31) + " at " + Cell(r1, c1) +
                      " does not fit the way the line runs there";
                return false;
            }
            if (lots.InGrid(r2, c2) && IsWallLineCell(lots.Cell(r2, c2))) {
                why = named + "the line has a gap at " + Cell(r1, c1);
                return false;
            }
        }
        if (path.m_second == 0) {
            why = named + "the line from " + Cell(path[0].row, path[0].column) + " has no gate";
            return false;
        }
        int leakRow = 0, leakColumn = 0;
        // Tried before the cell by cell comparison, so that a leak is reported at a gate rather
        // than at the first differing cell of the map.
        if (StageLeaks(built, path, leakRow, leakColumn)) {
            why = named + "the wall leaks: the street at " + Cell(leakRow, leakColumn) +
                  " outside a gate is inside after the stage (the line runs from " +
                  Cell(path[0].row, path[0].column) + " to " + Cell(end.row, end.column) + ")";
            return false;
        }
        const WallPathEntry& last = end;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // The first stage must match the plan in both directions. Later stages need only
                // keep what the first one enclosed and may take in more.
                const bool inside = (built.Cell(r, c) & kInside) != 0;
                if (stage == 0) {
                    const bool planned = (lots.Cell(r, c) & kInside) != 0;
                    if (planned && !inside) {
                        why = named + "the cell at " + Cell(r, c) +
                              " is inside in the map but outside the wall";
                        return false;
                    }
                    if (inside && !planned) {
                        why = named + "the wall leaks: " + Cell(r, c) +
                              " is inside after the stage (the line ends at " + Cell(last.row, last.column) +
                              ")";
                        return false;
                    }
                } else if ((first.Cell(r, c) & kInside) && !inside) {
                    why = named + "the first stage's " + Cell(r, c) + " lies outside this stage";
                    return false;
                }
            }
        // built is given up here, after its last use; path and the references into it are separate
        // and stay valid.
        if (stage == 0)
            first = std::move(built);
    }
    // Catches line cells that no trace reached, such as a stray piece apart from every stage's
    // line.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (IsWallLineCell(lots.Cell(r, c)) && !covered[size_t(r) * size_t(columns) + size_t(c)]) {
                why = "the wall line's cell at " + Cell(r, c) + " (code " +
                      std::to_string(lots.Cell(r, c) & 31) + ") lies on no stage's path";
                return false;
            }
    return true;
}
