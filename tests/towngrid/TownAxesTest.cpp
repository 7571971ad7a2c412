// The lot map and the view's grid name the same cells with their axes swapped: a building's
// footprint as the simulation's lot map marks it and as the view writes it into its grid cover
// the same cells, and the lot anchor is the grid footprint's front cell.
#include "townview/TownAxes.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "townview/IsoFootprint.h"
#include "world/BuildingTypes.h"
#include "world/TownLotMap.h"

namespace {

constexpr int kLotRows = 12;
constexpr int kLotColumns = 12;
constexpr uint16_t kTile = 7;

using Cells = std::set<std::pair<int32_t, int32_t>>;  // (grid column, grid row)

// The grid cells of the footprint the lot map marks for a class anchored at a lot cell.
Cells LotFootprint(int lotClass, int row, int column, int32_t offsetColumn, int32_t offsetRow) {
    CTownLotMap lots;
    EXPECT_TRUE(lots.Resize(kLotRows, kLotColumns));
    // Free ground everywhere (no class bits), the one anchor open for the class (inside the wall,
    // as house lots are).
    lots.m_cells[static_cast<size_t>(row * kLotColumns + column)] =
        static_cast<uint8_t>(160 | (1 << lotClass));
    // A type of each class; the two house orientations are classes 0 and 1.
    const int typeOfClass[5] = {-1, -1, 34, 0, 8};
    const std::vector<uint8_t> mask =
        lotClass <= 1 ? lots.BuildHouseLotMask() : lots.BuildPlacementMask(typeOfClass[lotClass], false);
    Cells cells;
    for (int c = 0; c < kLotColumns; ++c)
        for (int r = 0; r < kLotRows; ++r)
            if (mask[static_cast<size_t>(c * kLotRows + r)]) {
                const GridCellPos g = LotToGrid(r, c, offsetColumn, offsetRow);
                cells.insert({g.column, g.row});
            }
    return cells;
}

// The cells the view's footprint writer fills for the same building, and its front cell.
Cells GridFootprint(int lotClass, int row, int column, int32_t offsetColumn, int32_t offsetRow,
                    GridCellPos& front) {
    const uint32_t columns = static_cast<uint32_t>(kLotRows + offsetColumn);
    const uint32_t rows = static_cast<uint32_t>(kLotColumns + offsetRow);
    std::vector<TownCell> layer(size_t{columns} * rows);
    const GridFootprintSize size = LotClassToFootprint(kLotClassWidth[lotClass], kLotClassDepth[lotClass]);
    const GridCellPos anchor = LotToGrid(row, column, offsetColumn, offsetRow);
    const std::vector<IsoRect> strips = IsoStrips(size.width, size.height, 60);
    WriteFootprintCells(layer, columns, rows, static_cast<uint32_t>(anchor.column),
                        static_cast<uint32_t>(anchor.row), kTile, size.width, size.height, strips,
                        kIsoTileHeight);
    Cells cells;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c) {
            const TownCell& cell = layer[c + r * columns];
            if (cell.index != kTile)
                continue;
            cells.insert({static_cast<int32_t>(c), static_cast<int32_t>(r)});
            if (cell.strip == size.width - 1)
                front = {static_cast<int32_t>(c), static_cast<int32_t>(r)};
        }
    return cells;
}

TEST(TownAxes, LotAndGridFootprintsCoverTheSameCells) {
    // Anchors on even and odd lot columns where the largest class fits into the map.
    const std::pair<int, int> anchors[] = {{8, 8}, {8, 9}, {9, 10}, {9, 11}};
    const std::pair<int32_t, int32_t> offsets[] = {{0, 0}, {3, 4}};
    for (int lotClass = 0; lotClass <= 4; ++lotClass)
        for (auto [row, column] : anchors)
            for (auto [offsetColumn, offsetRow] : offsets) {
                SCOPED_TRACE(testing::Message()
                             << "class " << lotClass << " at lot (" << row << ", " << column << ") offset ("
                             << offsetColumn << ", " << offsetRow << ")");
                const Cells lot = LotFootprint(lotClass, row, column, offsetColumn, offsetRow);
                GridCellPos front{-1, -1};
                const Cells grid = GridFootprint(lotClass, row, column, offsetColumn, offsetRow, front);
                EXPECT_EQ(lot.size(), size_t{kLotClassWidth[lotClass]} * kLotClassDepth[lotClass]);
                EXPECT_EQ(grid, lot);
                EXPECT_EQ(front, LotToGrid(row, column, offsetColumn, offsetRow))
                    << "the anchor is the front cell";
            }
}

TEST(TownAxes, TheConversionGoesBothWays) {
    for (auto [row, column] : {std::pair{0, 0}, std::pair{95, 191}, std::pair{3, 4}}) {
        const GridCellPos g = LotToGrid(row, column, 2, 6);
        EXPECT_EQ(g, (GridCellPos{row + 2, column + 6}));
        EXPECT_EQ(GridToLot(g.column, g.row, 2, 6), (LotCellPos{row, column}));
    }
}

}  // namespace
