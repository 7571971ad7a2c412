#include "common/IsoGeometry.h"

#include <gtest/gtest.h>

namespace {

iso::Grid SmallGrid() {
    iso::Grid g;
    g.tileWidth = 64;
    g.tileHeight = 31;
    g.downX = 32;
    g.downY = 16;
    g.columns = 5;
    g.rows = 8;
    return g;
}

TEST(IsoGeometry, StepsFollowTheStaggeredRows) {
    const iso::Grid g = SmallGrid();
    struct Case {
        uint32_t column, row;
        uint8_t direction;
        uint32_t toColumn, toRow;
        bool inside;
    };
    const Case cases[] = {
        {2, 4, iso::kUp, 2, 2, true},
        {2, 4, iso::kUpRight, 2, 3, true},   // even row: same column
        {2, 5, iso::kUpRight, 3, 4, true},   // odd row: one column on
        {2, 4, iso::kDownLeft, 1, 5, true},  // even row: one column back
        {2, 5, iso::kDownLeft, 2, 6, true},  // odd row: same column
        {2, 4, iso::kLeft, 1, 4, true},
        {4, 4, iso::kRight, 5, 4, false},
        {0, 4, iso::kDownLeft, 0xFFFFFFFFu, 5, false},  // column 0 of an even row
        {0, 4, iso::kLeft, 0xFFFFFFFFu, 4, false},
        {0, 4, iso::kUpLeft, 0xFFFFFFFFu, 3, false},
        {0, 5, iso::kDownLeft, 0, 6, true},  // an odd row keeps column 0
        {0, 5, iso::kUpLeft, 0, 4, true},
        {1, 0, iso::kUp, 1, 0xFFFFFFFEu, false},
        {1, 7, iso::kDownRight, 2, 8, false},
        {1, 3, 0x10, 1, 3, false},  // not one of the eight
    };
    for (const Case& c : cases) {
        uint32_t column = c.column, row = c.row;
        EXPECT_EQ(iso::StepCell(g, column, row, c.direction), c.inside)
            << c.column << "," << c.row << " dir " << int{c.direction};
        EXPECT_EQ(column, c.toColumn);
        EXPECT_EQ(row, c.toRow);
    }
}

TEST(IsoGeometry, EveryCellAnchorMapsBackToItsCell) {
    const iso::Grid g = SmallGrid();
    for (uint32_t row = 0; row < g.rows; ++row) {
        for (uint32_t column = 0; column < g.columns; ++column) {
            int32_t x = 0, y = 0;
            iso::CellToMap(g, column, row, x, y);
            uint32_t c = 99, r = 99;
            // The anchor of the last odd column lies on the map's right edge.
            if (x >= g.PixelWidth())
                continue;
            EXPECT_TRUE(iso::MapToCell(g, x, y, c, r)) << column << "," << row;
            EXPECT_EQ(c, column);
            EXPECT_EQ(r, row);
        }
    }
}

TEST(IsoGeometry, AnchorsAndCornersOfTheDiamonds) {
    const iso::Grid g = SmallGrid();
    int32_t x = 0, y = 0;
    iso::CellToMap(g, 3, 6, x, y);
    EXPECT_EQ(x, 32 + 3 * 64);
    EXPECT_EQ(y, 3 * 32 + 31 - 16);
    iso::CellToMap(g, 3, 7, x, y);
    EXPECT_EQ(x, 4 * 64);
    EXPECT_EQ(y, 31 + 3 * 32);
    // The corners of a rectangle belong to the four neighbours.
    EXPECT_GT(iso::DiamondAt(g, 32, 16), iso::kOwnDiamond);
    EXPECT_EQ(iso::DiamondAt(g, 0, 0), iso::kUpLeft);
    EXPECT_EQ(iso::DiamondAt(g, 63, 0), iso::kUpRight);
    EXPECT_EQ(iso::DiamondAt(g, 0, 31), iso::kDownLeft);
    EXPECT_EQ(iso::DiamondAt(g, 63, 31), iso::kDownRight);
    // The diamond reaches (nearly) the middle of each side.
    EXPECT_GT(iso::DiamondAt(g, 2, 16), iso::kOwnDiamond);
    EXPECT_GT(iso::DiamondAt(g, 32, 1), iso::kOwnDiamond);
}

TEST(IsoGeometry, PointsOffTheMapAreClampedAndReportedOutside) {
    const iso::Grid g = SmallGrid();
    uint32_t c = 0, r = 0;
    EXPECT_FALSE(iso::MapToCell(g, -50, 40, c, r));
    EXPECT_LT(c, g.columns);
    EXPECT_LT(r, g.rows);
    EXPECT_FALSE(iso::MapToCell(g, 10000, 10000, c, r));
    EXPECT_LT(c, g.columns);
    EXPECT_LT(r, g.rows);
    // The top-left corner pixel belongs to a cell above the grid: clamped into it.
    EXPECT_FALSE(iso::MapToCell(g, 0, 0, c, r));
    EXPECT_EQ(c, 0u);
    EXPECT_EQ(r, 0u);
}

}  // namespace
