// A town plan's files for the town view (grid, spawn and node files) and the checks of the
// shipped plans.
#include <algorithm>

#include "TownPlan.h"
#include "common/IsoGeometry.h"

namespace {
// The single geometry behind GridCellToMap and MapToGridCell, so both directions use the same tile
// size, step and grid. Its columns are the 96 lot rows and its rows the 192 lot columns.
iso::Grid ViewGeometry() {
    iso::Grid g;
    g.tileWidth = kIsoTileWidth;
    g.tileHeight = kIsoTileHeight;
    g.downX = kIsoHalfWidth;
    g.downY = kIsoHalfRow;
    g.columns = kPlanGridColumns;
    g.rows = kPlanGridRows;
    return g;
}

// Writes the low byte first: 0x01020304 goes out as 04 03 02 01. Signed values are cast to
// uint32_t by the callers and come back with their sign through Reader::I32.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads little-endian words; false once the bytes run out.
class Reader {
public:
    // Only a reference is kept, so the byte vector must outlive the reader.
    explicit Reader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    bool U32(uint32_t& v) {
        // m_at moves by 4 only after this test has passed, so it never exceeds the size and the
        // unsigned subtraction cannot wrap. On failure neither v nor the position changes.
        if (m_bytes.size() - m_at < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(m_bytes[m_at + i]) << (8 * i);
        m_at += 4;
        return true;
    }
    bool I32(int32_t& v) {
        uint32_t u = 0;
        if (!U32(u))
            return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    size_t Left() const { return m_bytes.size() - m_at; }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_at = 0;
};

// Chooses a tile from a hash of the lot cell, so the same plan and catalogue give the same picture
// each time. With three tiles, cell (0, 1) gives h = 19349663, h >> 4 = 1209353, remainder 2,
// hence the third tile. The products are unsigned and may wrap. An empty list gives 0, an id the
// catalogue refuses.
uint16_t Variant(const std::vector<const TileInfo*>& tiles, int row, int column) {
    if (tiles.empty())
        return 0;
    const uint32_t h = static_cast<uint32_t>(row) * 73856093u ^ static_cast<uint32_t>(column) * 19349663u;
    return tiles[(h >> 4) % tiles.size()]->id;
}
}  // namespace

// The cell's column and row must not be negative, as they are cast to unsigned. The result is in
// map pixels, the unit of the node paths; spawn lists stay in grid cells.
GridCell GridCellToMap(GridCell cell) {
    GridCell pixel;
    iso::CellToMap(ViewGeometry(), static_cast<uint32_t>(cell.column), static_cast<uint32_t>(cell.row),
                   pixel.column, pixel.row);
    return pixel;
}

// The cell is assigned even when the pixel lies outside, so the result must be tested before the
// cell is used as an index.
bool MapToGridCell(GridCell pixel, GridCell& cell) {
    uint32_t column = 0, row = 0;
    const bool inside = iso::MapToCell(ViewGeometry(), pixel.column, pixel.row, column, row);
    cell = {static_cast<int32_t>(column), static_cast<int32_t>(row)};
    return inside;
}

PlanGrid MakePlanGrid(const TownPlan& plan, const TileCatalogue& tiles) {
    PlanGrid grid;
    grid.columns = kPlanGridColumns;
    grid.rows = kPlanGridRows;
    for (auto& layer : grid.layers)
        layer.assign(static_cast<size_t>(grid.columns) * grid.rows, TownCell{});
    // A lot's ground is one cell: the larger ground tiles (the islands' sand) are not its variants.
    const auto oneCell = [&](uint32_t category) {
        std::vector<const TileInfo*> out;
        for (const TileInfo* t : tiles.OfCategory(category))
            if (t->fw == 1 && t->fh == 1)
                out.push_back(t);
        return out;
    };
    // Indexed by the value of PlanGround, so the order must match the enum: Ground 40, Sand 16,
    // Water 14, Street 23, Square 25, Road 24. A new enumerator needs its entry at the same
    // position and a larger array.
    const std::vector<const TileInfo*> byGround[6] = {oneCell(40), oneCell(16), oneCell(14),
                                                      oneCell(23), oneCell(25), oneCell(24)};
    for (int row = 0; row < kPlanLotRows; ++row)
        for (int column = 0; column < kPlanLotColumns; ++column) {
            const PlanGround g = plan.ground[static_cast<size_t>(row) * kPlanLotColumns + column];
            const uint16_t id = Variant(byGround[static_cast<int>(g)], row, column);
            const TileInfo* tile = tiles.ById(id);
            // Reached when the category has no tile of one cell: Variant gave 0 and the cell keeps
            // its default value. On a free lot CheckTownFiles then reports it as not walkable.
            if (!tile)
                continue;
            const std::vector<IsoRect> strips = IsoStrips(tile->fw, tile->fh, tile->height);
            // Lot (row, column) is grid (column = lot row, row = lot column).
            WriteFootprintCells(grid.layers[0], grid.columns, grid.rows, static_cast<uint32_t>(row),
                                static_cast<uint32_t>(column), id, tile->fw, tile->fh, strips,
                                kIsoTileHeight);
        }
    for (const PlanObject& object : plan.objects) {
        const TileInfo* tile = tiles.ById(object.tile);
        if (!tile)
            continue;
        const std::vector<IsoRect> strips = IsoStrips(tile->fw, tile->fh, tile->height);
        WriteFootprintCells(grid.layers[1], grid.columns, grid.rows, static_cast<uint32_t>(object.row),
                            static_cast<uint32_t>(object.column), object.tile, tile->fw, tile->fh, strips,
                            kIsoTileHeight);
    }
    grid.centreColumn = plan.centre.column;
    grid.centreRow = plan.centre.row;
    return grid;
}

// Layout: two marker bytes, columns at offset 2, rows at 6, the ground layer and then the object
// layer with four bytes per cell, and the centre at the end. A plan's grid takes 18 + 8 * 18432 =
// 147474 bytes. Both layers must hold columns * rows cells, or DecodeGridFile refuses the size.
std::vector<uint8_t> EncodeGridFile(const PlanGrid& grid) {
    std::vector<uint8_t> out;
    out.reserve(18 + 8 * grid.layers[0].size());
    out.push_back('G');  // two bytes the game does not read
    out.push_back('1');
    Put32(out, grid.columns);
    Put32(out, grid.rows);
    for (const auto& layer : grid.layers)
        for (const TownCell& cell : layer) {
            out.push_back(static_cast<uint8_t>(cell.index));
            out.push_back(static_cast<uint8_t>(cell.index >> 8));
            out.push_back(cell.strip);
            out.push_back(cell.overdraw);
        }
    Put32(out, static_cast<uint32_t>(grid.centreColumn));
    Put32(out, static_cast<uint32_t>(grid.centreRow));
    return out;
}

// All tests come before the first write to grid, so a refused file leaves it unchanged. The two
// marker bytes are not compared.
bool DecodeGridFile(const std::vector<uint8_t>& bytes, PlanGrid& grid) {
    if (bytes.size() < 18)
        return false;
    uint32_t w = 0, h = 0;
    for (int i = 0; i < 4; ++i) {
        w |= static_cast<uint32_t>(bytes[2 + i]) << (8 * i);
        h |= static_cast<uint32_t>(bytes[6 + i]) << (8 * i);
    }
    // The exact size is what lets the loops below read without further bounds tests. The limits on
    // w and h cap the cells allocated per layer at 256 * 4096, and 8ull keeps the product in 64
    // bits.
    if (w == 0 || h == 0 || w > 256 || h > 4096 || bytes.size() != 18 + 8ull * w * h)
        return false;
    grid.columns = w;
    grid.rows = h;
    size_t at = 10;
    for (auto& layer : grid.layers) {
        layer.resize(static_cast<size_t>(w) * h);
        for (TownCell& cell : layer) {
            cell.index = static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
            cell.strip = bytes[at + 2];
            cell.overdraw = bytes[at + 3];
            at += 4;
        }
    }
    int32_t centre[2] = {};
    // After both layers, at stands on the centre. The top byte is widened to uint32_t before the
    // shift by 24, so a set high bit is not shifted into the sign of an int and a negative centre
    // is read back correctly.
    for (int k = 0; k < 2; ++k, at += 4)
        centre[k] = static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                         static_cast<uint32_t>(bytes[at + 3]) << 24);
    grid.centreColumn = centre[0];
    grid.centreRow = centre[1];
    return true;
}

// Each record is a class, a cell count and 8 bytes per cell; two cells make 24 bytes. Empty
// classes get no record, so a plan without spawn cells gives an empty file, which DecodeSpawnFile
// accepts.
std::vector<uint8_t> EncodeSpawnFile(const TownPlan& plan) {
    std::vector<uint8_t> out;
    for (uint32_t c = 0; c < plan.spawn.size(); ++c) {
        if (plan.spawn[c].empty())
            continue;
        Put32(out, c);
        Put32(out, static_cast<uint32_t>(plan.spawn[c].size()));
        for (const GridCell& cell : plan.spawn[c]) {
            Put32(out, static_cast<uint32_t>(cell.column));
            Put32(out, static_cast<uint32_t>(cell.row));
        }
    }
    return out;
}

// Like the spawn records, but with one more level: class, path count, then for each path its point
// count and points. A class with one path of two points takes 8 + 4 + 16 = 28 bytes.
std::vector<uint8_t> EncodeNodeFile(const TownPlan& plan) {
    std::vector<uint8_t> out;
    for (uint32_t c = 0; c < plan.nodes.size(); ++c) {
        if (plan.nodes[c].empty())
            continue;
        Put32(out, c);
        Put32(out, static_cast<uint32_t>(plan.nodes[c].size()));
        for (const auto& path : plan.nodes[c]) {
            Put32(out, static_cast<uint32_t>(path.size()));
            for (const GridCell& point : path) {
                Put32(out, static_cast<uint32_t>(point.column));
                Put32(out, static_cast<uint32_t>(point.row));
            }
        }
    }
    return out;
}

// Appends to the lists it is given, so pass empty ones. A class that occurs twice has its cells
// joined, and after a false result the records already read remain in spawn.
bool DecodeSpawnFile(const std::vector<uint8_t>& bytes, std::array<std::vector<GridCell>, 5>& spawn) {
    Reader r(bytes);
    while (r.Left() > 0) {
        uint32_t c = 0, n = 0;
        // Dividing the bytes left by 8 avoids the overflow that n * 8 could have. Once n passes,
        // every cell is known to be present, which is why the I32 results below are not tested.
        if (!r.U32(c) || !r.U32(n) || c >= spawn.size() || n > r.Left() / 8)
            return false;
        for (uint32_t i = 0; i < n; ++i) {
            GridCell cell;
            r.I32(cell.column);
            r.I32(cell.row);
            spawn[c].push_back(cell);
        }
    }
    return true;
}

bool DecodeNodeFile(const std::vector<uint8_t>& bytes,
                    std::array<std::vector<std::vector<GridCell>>, 6>& nodes) {
    Reader r(bytes);
    while (r.Left() > 0) {
        uint32_t c = 0, paths = 0;
        // Each path needs at least the four bytes of its own point count, hence the division by 4.
        // The points are bounded separately for each path.
        if (!r.U32(c) || !r.U32(paths) || c >= nodes.size() || paths > r.Left() / 4)
            return false;
        for (uint32_t p = 0; p < paths; ++p) {
            uint32_t n = 0;
            // Tested before the vector is allocated, so a path's size is bounded by the bytes
            // left. A path of 0 points is accepted here; CheckTownFiles demands two for classes 0
            // to 2.
            if (!r.U32(n) || n > r.Left() / 8)
                return false;
            std::vector<GridCell> path(n);
            for (GridCell& point : path) {
                r.I32(point.column);
                r.I32(point.row);
            }
            nodes[c].push_back(std::move(path));
        }
    }
    return true;
}

// Stops at the first fault and writes why only then. Both layers must hold columns * rows cells,
// as MakePlanGrid and DecodeGridFile leave them.
bool CheckTownFiles(const CTownLotMap& lots, const PlanGrid& grid,
                    const std::array<std::vector<GridCell>, 5>& spawn,
                    const std::array<std::vector<std::vector<GridCell>>, 6>& nodes,
                    const TileCatalogue& tiles, std::string& why) {
    // Compared crosswise because a lot row is a grid column. The cell loop relies on it when it
    // calls lots.Cell with (column, row).
    if (static_cast<uint32_t>(lots.m_rows) != grid.columns ||
        static_cast<uint32_t>(lots.m_columns) != grid.rows) {
        why = "the lot map's rows and columns are not the grid's columns and rows";
        return false;
    }
    const auto cellName = [](uint32_t column, uint32_t row) {
        return "grid cell (" + std::to_string(column) + ", " + std::to_string(row) + ")";
    };
    // A cell is walkable ground when its ground tile is of a walkable category and no blocking
    // object stands on it.
    const auto walkable = [&](uint32_t column, uint32_t row) {
        // A negative coordinate cast to uint32_t becomes a huge value and is refused here too.
        if (column >= grid.columns || row >= grid.rows)
            return false;
        const size_t at = static_cast<size_t>(row) * grid.columns + column;
        const TileInfo* ground = tiles.ById(grid.layers[0][at].index);
        const TileInfo* object = tiles.ById(grid.layers[1][at].index);
        // An object id the catalogue lacks counts as blocking; index 0 means no object.
        if (grid.layers[1][at].index != 0 && (!object || IsBlockingObjectCategory(object->category)))
            return false;
        return ground && IsWalkableGroundCategory(ground->category);
    };
    uint32_t insideWalkable = 0;
    for (uint32_t row = 0; row < grid.rows; ++row)
        for (uint32_t column = 0; column < grid.columns; ++column) {
            const size_t at = static_cast<size_t>(row) * grid.columns + column;
            // Lot (row, column) = grid (column, row).
            const uint8_t lot = lots.Cell(static_cast<int>(column), static_cast<int>(row));
            const uint16_t objectId = grid.layers[1][at].index;
            const TileInfo* object = tiles.ById(objectId);
            if (grid.layers[0][at].index != 0 && !tiles.ById(grid.layers[0][at].index)) {
                why = cellName(column, row) + " names ground tile " +
                      std::to_string(grid.layers[0][at].index) + ", which the catalogue lacks";
                return false;
            }
            if (objectId != 0 && !object) {
                why = cellName(column, row) + " names tile " + std::to_string(objectId) +
                      ", which the catalogue lacks";
                return false;
            }
            // Bit 0x20 marks a free lot, and the low five bits hold the code. Lot 139 (0x8B) has
            // code 11 and may carry a blocking object; lot 43 (0x2B) has the same code but is
            // free, so it may not.
            const bool free = (lot & 0x20) != 0;
            const int code = lot & 0x1F;
            if (object && IsBlockingObjectCategory(object->category) &&
                (free || (lot & 0x40) || (code != 11 && code != 12 && code != 13))) {
                why = cellName(column, row) + ": " + object->name + " stands on lot value " +
                      std::to_string(lot) + " (only occupied, barrier or water lots carry objects)";
                return false;
            }
            // A blocking object on a free lot was already refused above, so what fails here is the
            // ground: no tile, or one of a category that is not walkable.
            if (free && !walkable(column, row)) {
                why = cellName(column, row) + ": free building ground (lot value " + std::to_string(lot) +
                      ") is not walkable empty ground";
                return false;
            }
            if ((lot & 0x80) && walkable(column, row))
                ++insideWalkable;
        }
    for (int i = 0; i < 4; ++i) {
        const TownPoint point = lots.m_points[i];
        // Must precede lots.Cell below: a point outside the map counts as missing and has no lot
        // to read.
        if (point.row >= lots.m_rows || point.column >= lots.m_columns) {
            why = "point " + std::to_string(i) + " is missing";
            return false;
        }
        // The flags 0x80 and 0x40 play no part in this test: lot 129 (0x81) passes with code 1,
        // while water, 13, is refused.
        const uint8_t lot = lots.Cell(point.row, point.column);
        // Free ground, a street or the square, or a site the plan keeps (the church's).
        if (!(lot & 0x20) && (lot & 0x1F) > 1 && (lot & 0x1F) != 11) {
            why = "point " + std::to_string(i) + " lies on lot value " + std::to_string(lot);
            return false;
        }
    }
    // Here walkability is tested at the path's points; the berth paths below are also sampled
    // between theirs.
    for (int c : {1, 2}) {
        if (nodes[c].size() != 3) {
            why = "node class " + std::to_string(c) + " holds " + std::to_string(nodes[c].size()) +
                  " paths, not 3";
            return false;
        }
        for (const auto& path : nodes[c]) {
            if (path.size() < 2) {
                why = "a path of node class " + std::to_string(c) + " has fewer than 2 points";
                return false;
            }
            for (const GridCell& point : path) {
                GridCell cell;
                if (!MapToGridCell(point, cell) ||
                    !walkable(static_cast<uint32_t>(cell.column), static_cast<uint32_t>(cell.row))) {
                    why = "node class " + std::to_string(c) + " passes the unwalkable " +
                          cellName(static_cast<uint32_t>(cell.column), static_cast<uint32_t>(cell.row));
                    return false;
                }
            }
        }
    }
    // --- t7b-berths ---
    // Every berth path runs over water all the way and ends at a berth on the shore.
    const auto isWater = [&](int32_t x, int32_t y, GridCell* at) {
        GridCell cell;
        if (!MapToGridCell({x, y}, cell) || static_cast<uint32_t>(cell.column) >= grid.columns ||
            static_cast<uint32_t>(cell.row) >= grid.rows)
            return false;
        // Stored before the water test, so the caller also learns which land cell was hit. Outside
        // the map it keeps the caller's -1, which is how the callers tell the edge from land.
        if (at)
            *at = cell;
        // The whole lot value is compared, so a lot of code 13 with any flag set is not water
        // here.
        return lots.Cell(cell.column, cell.row) == 13;
    };
    // Node class 0 holds the berth paths. It may be empty, and then nothing is tested.
    for (size_t b = 0; b < nodes[0].size(); ++b) {
        const auto& path = nodes[0][b];
        const std::string name = "berth path " + std::to_string(b);
        if (path.size() < 2) {
            why = name + " has fewer than 2 points";
            return false;
        }
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const int32_t x0 = path[i].column, y0 = path[i].row;
            const int32_t dx = path[i + 1].column - x0, dy = path[i + 1].row - y0;
            // One sample per four pixels of the longer axis, rounded down: dx = 40, dy = 12 gives
            // 10 steps of 4 pixels across. The minimum of 1 prevents a division by zero when two
            // points coincide or lie close together. As k runs from 0 to n, both ends are tested.
            const int32_t n = std::max<int32_t>(1, std::max(std::abs(dx), std::abs(dy)) / 4);
            for (int32_t k = 0; k <= n; ++k) {
                GridCell at{-1, -1};
                if (!isWater(x0 + dx * k / n, y0 + dy * k / n, &at)) {
                    why = name + " passes land at " +
                          (at.column < 0
                               ? std::string("the map's edge")
                               : cellName(static_cast<uint32_t>(at.column), static_cast<uint32_t>(at.row)));
                    return false;
                }
            }
        }
        // The end itself has been found to be water, so the shore is sought around it: one of
        // eight nearby pixels must lie inside the map on a lot that is not water. A pixel beyond
        // the edge leaves at.column at -1 and does not count.
        const GridCell end = path.back();
        bool shore = false;
        for (const auto& [ox, oy] :
             {std::pair{24, 0}, std::pair{-24, 0}, std::pair{0, 12}, std::pair{0, -12}, std::pair{12, 6},
              std::pair{-12, 6}, std::pair{12, -6}, std::pair{-12, -6}}) {
            GridCell at{-1, -1};
            if (!isWater(end.column + ox, end.row + oy, &at) && at.column >= 0)
                shore = true;
        }
        if (!shore) {
            why = name + " does not end at a berth on the shore";
            return false;
        }
    }
    // --- end of t7b-berths ---
    for (int c = 0; c < 3; ++c)
        if (spawn[c].empty()) {
            // Only classes 0 to 2 must be filled; 3 and 4 may stay empty.
            why = "spawn class " + std::to_string(c) + " is empty";
            return false;
        }
    // Counts the cells gathered in the grid loop: walkable ones whose lot has bit 0x80 set.
    if (insideWalkable < 5) {
        why = "fewer than 5 walkable cells inside the town";
        return false;
    }
    return true;
}
