#include <gtest/gtest.h>

#include <vector>

#include "townview/IsoFootprint.h"

namespace {

struct StripCase {
    uint32_t fw, fh;
    int32_t height;
};

// The strips of a picture lie side by side over its whole width, none overlapping, and each
// reaches down to the bottom corner of the cell it is drawn from.
TEST(IsoStrips, CoverThePictureWithoutGapsOrOverlaps) {
    for (const StripCase& c :
         {StripCase{1, 1, 21}, StripCase{3, 2, 60}, StripCase{4, 3, 90}, StripCase{2, 4, 50}}) {
        SCOPED_TRACE(testing::Message() << c.fw << " x " << c.fh);
        const std::vector<IsoRect> strips = IsoStrips(c.fw, c.fh, c.height);
        ASSERT_EQ(strips.size(), c.fw + c.fh - 1);
        int32_t x = 0;
        for (size_t s = 0; s < strips.size(); ++s) {
            EXPECT_EQ(strips[s].x, x) << "strip " << s;
            EXPECT_EQ(strips[s].y, 0);
            x += strips[s].w;
            // Steps from the front cell to the strip's cell: along the front-left edge fw-1-s,
            // along the front-right edge s-fw+1.
            const int32_t steps =
                s < c.fw ? static_cast<int32_t>(c.fw - 1 - s) : static_cast<int32_t>(s - c.fw + 1);
            EXPECT_EQ(strips[s].h, c.height - steps * kIsoHalfRow) << "strip " << s;
        }
        EXPECT_EQ(x, kIsoHalfWidth * static_cast<int32_t>(c.fw + c.fh));
        EXPECT_EQ(strips[c.fw - 1].w, kIsoTileWidth) << "the front cell's strip takes both its halves";
    }
    EXPECT_TRUE(IsoStrips(0, 3, 40).empty());
}

struct Layer {
    uint32_t columns, rows;
    std::vector<TownCell> cells;
    Layer(uint32_t c, uint32_t r) : columns(c), rows(r), cells(static_cast<size_t>(c) * r) {}
    TownCell& at(uint32_t c, uint32_t r) { return cells[static_cast<size_t>(r) * columns + c]; }
    void Write(uint32_t c, uint32_t r, uint16_t tile, uint32_t fw, uint32_t fh, int32_t height) {
        const std::vector<IsoRect> strips = IsoStrips(fw, fh, height);
        WriteFootprintCells(cells, columns, rows, c, r, tile, fw, fh, strips, kIsoTileHeight);
    }
};

struct CellWant {
    uint32_t column, row;
    uint8_t strip;
};

TEST(FootprintWriter, WritesStripsAlongTheFrontEdgesAndNothingInside) {
    Layer one(6, 10);
    one.Write(2, 5, 7, 1, 1, kIsoTileHeight);
    EXPECT_EQ(one.at(2, 5).index, 7);
    EXPECT_EQ(one.at(2, 5).strip, 0);
    int written = 0;
    for (const TownCell& cell : one.cells)
        written += cell.index != 0;
    EXPECT_EQ(written, 1);

    // 3 x 2 from the front cell (3, 8), an even row: up-left to (2, 7) and (2, 6); the second
    // row starts up-right at (3, 7) and goes on to (3, 6) and (2, 5).
    Layer layer(8, 12);
    layer.Write(3, 8, 9, 3, 2, kIsoTileHeight);
    for (const CellWant& w : {CellWant{3, 8, 2}, CellWant{2, 7, 1}, CellWant{2, 6, 0}, CellWant{3, 7, 3},
                              CellWant{3, 6, kNoStrip}, CellWant{2, 5, kNoStrip}}) {
        SCOPED_TRACE(testing::Message() << "cell " << w.column << "," << w.row);
        EXPECT_EQ(layer.at(w.column, w.row).index, 9);
        EXPECT_EQ(layer.at(w.column, w.row).strip, w.strip);
    }
    int cells = 0;
    for (const TownCell& cell : layer.cells)
        cells += cell.index == 9;
    EXPECT_EQ(cells, 6);
}

TEST(FootprintWriter, TallStripsRaiseTheOverdrawAboveThem) {
    struct Case {
        int32_t height;
        std::vector<uint8_t> above;  // overdraw 2, 4, 6, 8 rows up
    };
    // n = (H - T) / T, and the cells up to 2(n + 1) rows above get 1..n + 1.
    for (const Case& c : {Case{kIsoTileHeight, {0, 0, 0, 0}}, Case{kIsoTileHeight + 1, {1, 0, 0, 0}},
                          Case{2 * kIsoTileHeight - 1, {1, 0, 0, 0}}, Case{2 * kIsoTileHeight, {1, 2, 0, 0}},
                          Case{3 * kIsoTileHeight, {1, 2, 3, 0}}, Case{4 * kIsoTileHeight, {1, 2, 3, 4}}}) {
        SCOPED_TRACE(c.height);
        Layer layer(4, 12);
        layer.Write(1, 10, 3, 1, 1, c.height);
        for (uint32_t k = 0; k < 4; ++k)
            EXPECT_EQ(layer.at(1, 10 - 2 * (k + 1)).overdraw, c.above[k]) << (k + 1) * 2 << " rows up";
        EXPECT_EQ(layer.at(1, 10).overdraw, 0);
    }
    // A larger overdraw already there stays; the walk ends at the top of the layer.
    Layer layer(4, 12);
    layer.at(1, 6).overdraw = 5;
    layer.Write(1, 8, 3, 1, 1, 10 * kIsoTileHeight);
    EXPECT_EQ(layer.at(1, 6).overdraw, 5);
    EXPECT_EQ(layer.at(1, 4).overdraw, 2);
    EXPECT_EQ(layer.at(1, 0).overdraw, 4);
}

TEST(FootprintWriter, SkipsCellsOutsideTheLayer) {
    // A 3 x 2 tile whose left corner hangs over column 0: on an odd front row the up-left steps
    // keep the column, on an even row they leave the layer, and the rest of that row stays out.
    Layer layer(4, 8);
    layer.Write(0, 4, 5, 3, 2, kIsoTileHeight);
    EXPECT_EQ(layer.at(0, 4).strip, 2);
    int cells = 0;
    for (const TownCell& cell : layer.cells)
        cells += cell.index == 5;
    // Row 0: (0,4) then up-left leaves the layer; row 1: (0,3), (0,2), then out again.
    EXPECT_EQ(cells, 3);
    EXPECT_EQ(layer.at(0, 3).strip, 3);
    EXPECT_EQ(layer.at(0, 2).strip, kNoStrip);

    // At the top: the second row's start (2, 0) is inside, its up-left step leaves the layer.
    Layer top(4, 4);
    top.Write(1, 1, 6, 2, 2, kIsoTileHeight);
    EXPECT_EQ(top.at(1, 1).strip, 1);
    EXPECT_EQ(top.at(1, 0).strip, 0);
    EXPECT_EQ(top.at(2, 0).strip, 2);
    int topCells = 0;
    for (const TownCell& cell : top.cells)
        topCells += cell.index == 6;
    EXPECT_EQ(topCells, 3);
}

}  // namespace
