#include "townview/IsoFootprint.h"

#include <algorithm>

#include "common/IsoGeometry.h"

std::vector<IsoRect> IsoStrips(uint32_t fw, uint32_t fh, int32_t pictureHeight) {
    std::vector<IsoRect> strips;
    if (fw == 0 || fh == 0)
        return strips;
    strips.reserve(fw + fh - 1);
    // Left halves of the front-left edge: cell j lies fw - 1 - j steps up-left of the front cell.
    for (uint32_t j = 0; j + 1 < fw; ++j) {
        const int32_t steps = static_cast<int32_t>(fw - 1 - j);
        strips.push_back({static_cast<int32_t>(j) * kIsoHalfWidth, 0, kIsoHalfWidth,
                          std::max(pictureHeight - steps * kIsoHalfRow, 0)});
    }
    // The front cell, both halves.
    strips.push_back(
        {static_cast<int32_t>(fw - 1) * kIsoHalfWidth, 0, kIsoTileWidth, std::max(pictureHeight, 0)});
    // Right halves of the front-right edge: strip fw + k lies k + 1 steps up-right.
    for (uint32_t k = 0; k + 1 < fh; ++k) {
        const int32_t steps = static_cast<int32_t>(k + 1);
        strips.push_back({static_cast<int32_t>(fw + 1 + k) * kIsoHalfWidth, 0, kIsoHalfWidth,
                          std::max(pictureHeight - steps * kIsoHalfRow, 0)});
    }
    return strips;
}

void RaiseOverdraw(std::span<TownCell> layer, uint32_t columns, uint32_t rows, uint32_t column, uint32_t row,
                   int32_t stripHeight, int32_t tileHeight) {
    if (tileHeight <= 0 || stripHeight <= tileHeight || column >= columns || row >= rows)
        return;
    const int32_t n = (stripHeight - tileHeight) / tileHeight;
    for (int32_t k = 1; k <= n + 1; ++k) {
        const int64_t above = static_cast<int64_t>(row) - 2 * k;
        if (above < 0)
            break;
        const size_t at = static_cast<size_t>(above) * columns + column;
        if (at >= layer.size())
            break;
        const uint8_t want = static_cast<uint8_t>(std::min(k, 255));
        layer[at].overdraw = std::max(layer[at].overdraw, want);
    }
}

void WriteFootprintCells(std::span<TownCell> layer, uint32_t columns, uint32_t rows, uint32_t column,
                         uint32_t row, uint16_t tile, uint32_t fw, uint32_t fh,
                         std::span<const IsoRect> strips, int32_t tileHeight) {
    iso::Grid grid;
    grid.columns = columns;
    grid.rows = rows;
    const auto inside = [&](uint32_t c, uint32_t r) { return c < columns && r < rows; };
    uint32_t rowColumn = column;
    uint32_t rowRow = row;
    for (uint32_t i = 0; i < fh; ++i) {
        if (i > 0)
            iso::StepCell(grid, rowColumn, rowRow, iso::kUpRight);  // unclipped: the next row starts here
        uint32_t c = rowColumn;
        uint32_t r = rowRow;
        bool out = false;  // set by a step of this row that left the layer
        for (uint32_t j = 0; j < fw; ++j) {
            if (j > 0 && !iso::StepCell(grid, c, r, iso::kUpLeft))
                out = true;
            if (out || !inside(c, r))
                continue;
            const size_t at = static_cast<size_t>(r) * columns + c;
            if (at >= layer.size())
                continue;
            uint8_t strip = kNoStrip;
            if (i == 0)
                strip = static_cast<uint8_t>(fw - 1 - j);
            else if (j == 0)
                strip = static_cast<uint8_t>(fw + i - 1);
            layer[at].index = tile;
            layer[at].strip = strip;
            if (strip != kNoStrip && strip < strips.size())
                RaiseOverdraw(layer, columns, rows, c, r, strips[strip].h, tileHeight);
        }
    }
}
