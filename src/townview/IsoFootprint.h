#pragma once
// How a tile's picture is cut into vertical strips and how its footprint lands in a grid layer.
// Pure arithmetic without graphics calls: the town view writes footprints with it, and the data
// generator writes the shipped grid files with it, so the two cannot disagree.
#include <cstdint>
#include <span>
#include <vector>

// The fixed tile geometry of the town view: a diamond 34 pixels wide, a row pair 22 pixels high.
constexpr int32_t kIsoTileWidth = 34;
constexpr int32_t kIsoTileHeight = 21;
constexpr int32_t kIsoHalfWidth = 17;  // one step up-left or up-right moves this far sideways
constexpr int32_t kIsoHalfRow = 11;    // ... and this far up

// One cell of a grid layer, the same 4 bytes in memory and in the grid file.
struct TownCell {
    uint16_t index = 0;    // tile id (0 = empty)
    uint8_t strip = 0;     // picture strip drawn from this cell; 255 = none (inner cell)
    uint8_t overdraw = 0;  // how many row pairs a taller strip further down reaches over this cell
};
static_assert(sizeof(TownCell) == 4);

constexpr uint8_t kNoStrip = 255;

struct IsoRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

// The fw + fh - 1 strip rectangles of a tile picture pictureHeight pixels high and
// 17 x (fw + fh) wide, relative to its top-left corner. Strips 0..fw-2 are the left halves of
// the front-left edge's cells (left corner first), strip fw-1 is the whole front cell, strips
// fw.. are the right halves of the front-right edge's cells upward. Each strip reaches from the
// picture's top down to the bottom corner of its cell. Empty for a footprint of 0.
std::vector<IsoRect> IsoStrips(uint32_t fw, uint32_t fh, int32_t pictureHeight);

// Writes a tile of footprint fw x fh into a layer of columns x rows cells from its front cell
// (column, row): along the width up-left, along the height up-right. The first row's cells get
// strips fw-1..0, the first cell of each later row strip fw+i-1, all others 255; every cell that
// gets a strip raises the overdraw above it (RaiseOverdraw). Cells outside the layer are skipped;
// a step within a row that leaves it makes the rest of that row outside. strips holds fw + fh - 1 rectangles.
void WriteFootprintCells(std::span<TownCell> layer, uint32_t columns, uint32_t rows, uint32_t column,
                         uint32_t row, uint16_t tile, uint32_t fw, uint32_t fh,
                         std::span<const IsoRect> strips, int32_t tileHeight);

// A strip of height stripHeight standing on (column, row) reaches over the cells 2, 4, ...
// 2(n + 1) rows above it in the same column, n = (stripHeight - tileHeight) / tileHeight; they
// get an overdraw of at least 1, 2, ... n + 1. Nothing for a strip no taller than the tile.
void RaiseOverdraw(std::span<TownCell> layer, uint32_t columns, uint32_t rows, uint32_t column, uint32_t row,
                   int32_t stripHeight, int32_t tileHeight);
