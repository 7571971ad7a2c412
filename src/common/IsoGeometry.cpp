/*
 * Converts between staggered diamond cells and map pixels. MapToCell cuts the map into upright
 * rectangles, one per even-row cell, asks DiamondAt whether the pixel lies in that diamond or a
 * corner, and lets StepCell move to the neighbour owning the corner. Odd-row cells are reached
 * only through that step.
 */
#include "common/IsoGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace iso {

bool StepCell(const Grid& grid, uint32_t& column, uint32_t& row, uint8_t direction) {
    // Parity is taken before row changes, since it decides whether a diagonal step also changes
    // the column: up-right from (3, 4) gives (3, 3), from (3, 3) gives (4, 2).
    const bool odd = (row & 1) != 0;
    switch (direction) {
    case kUp: row -= 2; return row < grid.rows;
    case kUpRight:
        column += odd ? 1 : 0;
        row -= 1;
        return column < grid.columns && row < grid.rows;
    case kRight: column += 1; return column < grid.columns;
    case kDownRight:
        column += odd ? 1 : 0;
        row += 1;
        return row < grid.rows && column < grid.columns;
    case kDown: row += 2; return row < grid.rows;
    case kDownLeft:
        column -= odd ? 0 : 1;
        row += 1;
        return row < grid.rows && column < grid.columns;
    case kLeft: column -= 1; return column < grid.columns;
    case kUpLeft:
        column -= odd ? 0 : 1;
        row -= 1;
        return row < grid.rows && column < grid.columns;
    default: return false;
    }
}

// The anchor is the diamond's middle; with the default tile, cell (0, 0) gives (32, 15) and cell
// (0, 1) gives (64, 31), half a cell right and down.
void CellToMap(const Grid& grid, uint32_t column, uint32_t row, int32_t& x, int32_t& y) {
    const int32_t c = static_cast<int32_t>(column);
    const int32_t band = static_cast<int32_t>(row / 2);
    if (row & 1) {
        x = (c + 1) * grid.tileWidth;
        y = grid.tileHeight + band * (grid.tileHeight + 1);
    } else {
        x = grid.downX + c * grid.tileWidth;
        y = band * (grid.tileHeight + 1) + grid.tileHeight - grid.downY;
    }
}

uint8_t DiamondAt(const Grid& grid, int32_t localX, int32_t localY) {
    // Doubled offsets of the pixel's centre from the rectangle's centre; the diamond touches
    // the middle of each side, and a pixel on its border belongs to it.
    const int64_t w = grid.tileWidth;
    const int64_t h = grid.tileHeight + 1;
    const int64_t fx = 2 * int64_t{localX} + 1 - w;
    const int64_t fy = 2 * int64_t{localY} + 1 - h;
    // With 64 x 32, pixel (0, 0) gives 63 * 32 + 31 * 64 = 4000, above 2048, so it belongs to the
    // up-left neighbour.
    if (std::llabs(fx) * h + std::llabs(fy) * w <= w * h)
        return 0xFF;
    if (fy < 0)
        return fx < 0 ? kUpLeft : kUpRight;
    return fx < 0 ? kDownLeft : kDownRight;
}

bool MapToCell(const Grid& grid, int32_t x, int32_t y, uint32_t& column, uint32_t& row) {
    bool inside = true;
    const int32_t width = grid.PixelWidth();
    const int32_t height = grid.PixelHeight();
    if (x < 0 || x >= width) {
        // The inner max keeps the upper bound from falling below 0 on an empty grid, which
        // std::clamp does not allow.
        x = std::clamp(x, 0, std::max(width - 1, 0));
        inside = false;
    }
    if (y < 0 || y >= height) {
        y = std::clamp(y, 0, std::max(height - 1, 0));
        inside = false;
    }
    const int32_t pairHeight = grid.tileHeight + 1;
    const int32_t band = pairHeight > 0 ? y / pairHeight : 0;
    const int32_t c = grid.tileWidth > 0 ? x / grid.tileWidth : 0;
    column = static_cast<uint32_t>(c);
    row = static_cast<uint32_t>(2 * band);
    const uint8_t v = DiamondAt(grid, x - c * grid.tileWidth, y - band * pairHeight);
    if (v > kOwnDiamond)
        return inside;
    // A pixel clamped onto the map still gets its proper cell here, but the answer stays false.
    if (StepCell(grid, column, row, v))
        return inside;
    // Wrapped below 0 counts as column or row 0.
    column = column >= 0x80000000u ? 0 : std::min(column, grid.columns ? grid.columns - 1 : 0);
    row = row >= 0x80000000u ? 0 : std::min(row, grid.rows ? grid.rows - 1 : 0);
    return false;
}

}  // namespace iso
