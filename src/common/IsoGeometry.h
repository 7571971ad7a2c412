#pragma once
// The town view's cell geometry: staggered isometric diamonds, odd rows shifted half a cell to
// the right, two rows making one row of diamonds. One set of functions for everyone who
// converts between cells and map pixels: the town view, and the simulation, which places a
// battle at a town on the town's attack map itself so every machine builds the same battle.
#include <cstdint>

namespace iso {

// Directions in 256ths of a turn, clockwise from up.
constexpr uint8_t kUp = 0x00;
constexpr uint8_t kUpRight = 0x20;
constexpr uint8_t kRight = 0x40;
constexpr uint8_t kDownRight = 0x60;
constexpr uint8_t kDown = 0x80;
constexpr uint8_t kDownLeft = 0xA0;
constexpr uint8_t kLeft = 0xC0;
constexpr uint8_t kUpLeft = 0xE0;
// A diamond-test answer above this is the diamond itself; any other answer is a direction.
constexpr uint8_t kOwnDiamond = 224;

// The tile size and down vector of the view (keys TileSize and DownVector) and the grid's size.
struct Grid {
    int32_t tileWidth = 64;   // W
    int32_t tileHeight = 31;  // H; a row pair is H + 1 pixels high
    int32_t downX = 32;       // dx, normally W / 2
    int32_t downY = 16;       // dy, normally (H + 1) / 2
    uint32_t columns = 0;
    uint32_t rows = 0;

    int32_t PixelWidth() const { return static_cast<int32_t>(columns) * tileWidth; }
    int32_t PixelHeight() const { return static_cast<int32_t>(rows / 2) * (tileHeight + 1); }
};

// One step in a direction; the row's parity is the one before the step. False when the new
// cell lies outside the grid (the coordinates change all the same; below 0 wraps, and counts
// as outside). Directions other than the eight change nothing and give false.
bool StepCell(const Grid& grid, uint32_t& column, uint32_t& row, uint8_t direction);

// The map pixel anchor of a cell.
void CellToMap(const Grid& grid, uint32_t column, uint32_t row, int32_t& x, int32_t& y);

// Which diamond owns a pixel of one diamond's rectangle (W x (H + 1), local position from its
// top-left corner): above kOwnDiamond the diamond itself, else the direction of the neighbour
// that owns the corner. It stands in for the view's mouse-map bitmap, with the same answers.
uint8_t DiamondAt(const Grid& grid, int32_t localX, int32_t localY);

// The cell of a map pixel. A point outside the map is clamped onto it first; false then, and
// false when the neighbour step leaves the grid (the cell is then clamped into the grid).
bool MapToCell(const Grid& grid, int32_t x, int32_t y, uint32_t& column, uint32_t& row);

}  // namespace iso
