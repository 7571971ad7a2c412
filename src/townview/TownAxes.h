#pragma once
// The one conversion between the town's lot map and the town view's grid. The lot map staggers
// its columns (odd columns half a row lower), the grid staggers its rows (odd rows half a cell to
// the right), so both name the same cells with the axes swapped: lot cell (row, column) is grid
// cell (column = lot row, row = lot column). A lot footprint's anchor, its rightmost cell in the
// lot map, is the grid footprint's front cell (the lowest on screen); the lot class's width runs
// up-left in the grid (the tile's footprint width), its depth up-right (the footprint height).
// Every placement of a lot's tile in the view (PlaceTile, SetTileOverlay, the town's buildings,
// streets and markers) goes through LotToGrid; on an attack map the attack offset is added.
#include <cstdint>

struct GridCellPos {
    int32_t column = 0;
    int32_t row = 0;
    bool operator==(const GridCellPos&) const = default;
};

struct LotCellPos {
    int32_t row = 0;
    int32_t column = 0;
    bool operator==(const LotCellPos&) const = default;
};

// The grid cell of a lot cell, moved by the map's attack offset (0, 0 on a town's own map).
constexpr GridCellPos LotToGrid(int32_t lotRow, int32_t lotColumn, int32_t offsetColumn = 0,
                                int32_t offsetRow = 0) {
    return {lotRow + offsetColumn, lotColumn + offsetRow};
}

// The lot cell of a grid cell of a map with that attack offset.
constexpr LotCellPos GridToLot(int32_t column, int32_t row, int32_t offsetColumn = 0, int32_t offsetRow = 0) {
    return {column - offsetColumn, row - offsetRow};
}

// The grid footprint of a lot class of width a and depth b: the tile's footprint width and
// height, written from the anchor's grid cell.
struct GridFootprintSize {
    uint32_t width = 0;
    uint32_t height = 0;
};
constexpr GridFootprintSize LotClassToFootprint(uint32_t a, uint32_t b) { return {a, b}; }
