// Footprints in the view's grid: the cells and strips a tile writes, the overdraw that tall
// strips raise and that removing one lowers again, areas filled through buildings, the way back
// to a tile's front cell, and cells that name tiles or strips nobody registered.
#include "TownViewFixture.h"

#include "common/IsoGeometry.h"

namespace {

constexpr uint16_t kHouse = 3;

TEST_F(TownViewTest, FootprintsWriteTheirStripsFromTheFrontCell) {
    struct Case {
        uint32_t fw, fh;
    };
    for (const Case& c : {Case{1, 1}, Case{3, 2}, Case{2, 3}}) {
        SCOPED_TRACE(testing::Message() << c.fw << " x " << c.fh);
        m_view->m_grid.Allocate(kColumns, kRows);
        m_view->GetTiles().Remove(kHouse, true);
        TestTile* tile = AddTile(kHouse, 60, c.fw, c.fh, kTileH);
        m_view->WriteFootprint(5, 12, kHouse, kObjectLayer);
        EXPECT_EQ(tile->invalidated, 1);
        // Expected strips: the first row up-left from the front cell w-1..0, each later row's
        // first cell w+i-1, everything else nothing.
        std::vector<std::tuple<uint32_t, uint32_t, uint8_t>> expected;
        uint32_t rowColumn = 5, rowRow = 12;
        for (uint32_t i = 0; i < c.fh; ++i) {
            if (i > 0)
                std::tie(rowColumn, rowRow) = Step(rowColumn, rowRow, iso::kUpRight);
            uint32_t col = rowColumn, row = rowRow;
            for (uint32_t j = 0; j < c.fw; ++j) {
                if (j > 0)
                    std::tie(col, row) = Step(col, row, iso::kUpLeft);
                const uint8_t strip = i == 0 ? static_cast<uint8_t>(c.fw - 1 - j)
                                             : (j == 0 ? static_cast<uint8_t>(c.fw + i - 1) : kNoStrip);
                expected.emplace_back(col, row, strip);
            }
        }
        int written = 0;
        for (uint32_t r = 0; r < kRows; ++r)
            for (uint32_t col = 0; col < kColumns; ++col)
                written += Cell(kObjectLayer, col, r).index == kHouse;
        EXPECT_EQ(written, static_cast<int>(c.fw * c.fh));
        for (auto [col, row, strip] : expected) {
            EXPECT_EQ(Cell(kObjectLayer, col, row).index, kHouse) << col << ", " << row;
            EXPECT_EQ(Cell(kObjectLayer, col, row).strip, strip) << col << ", " << row;
        }
        // The data generator's writer gives the same bytes.
        std::vector<TownCell> layer(size_t{kColumns} * kRows);
        const std::vector<IsoRect> strips = IsoStrips(c.fw, c.fh, kTileH);
        WriteFootprintCells(layer, kColumns, kRows, 5, 12, kHouse, c.fw, c.fh, strips, kTileH);
        EXPECT_EQ(layer, m_view->m_grid.layers[kObjectLayer]);
    }
    // The 3 x 2 case in plain numbers: front cell (5, 12); up-left (4, 11), (4, 10); up-right of
    // the front (5, 11); the two inner cells (4, 10)'s neighbours.
    EXPECT_EQ(Cell(kObjectLayer, 5, 12).strip, 1);  // last case: 2 x 3, front strip w - 1 = 1
}

TEST_F(TownViewTest, AFootprintAtTheEdgeWritesOnlyItsCellsInside) {
    AddTile(kHouse, 60, 3, 3, kTileH);
    // Front cell in column 0 of an even row: the steps up-left leave the grid at once.
    m_view->WriteFootprint(0, 4, kHouse, kObjectLayer);
    int written = 0;
    for (const TownCell& cell : m_view->m_grid.layers[kObjectLayer])
        written += cell.index == kHouse;
    // Row 0 keeps only its front cell; the rows up-right start inside and lose their cells
    // from the step that leaves column 0 on.
    EXPECT_EQ(written, 1 + 2 + 3);
    EXPECT_EQ(Cell(kObjectLayer, 0, 4).strip, 2);
}

TEST_F(TownViewTest, TallStripsRaiseTheOverdrawAboveThem) {
    struct Case {
        int32_t height;
        std::vector<uint8_t> rowsUp;  // overdraw 2, 4, 6, 8 rows above
    };
    const Case cases[] = {
        {kTileH, {0, 0, 0, 0}},     {kTileH + 1, {1, 0, 0, 0}}, {2 * kTileH - 1, {1, 0, 0, 0}},
        {2 * kTileH, {1, 2, 0, 0}}, {3 * kTileH, {1, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        m_view->m_grid.Allocate(kColumns, kRows);
        m_view->GetTiles().Remove(kHouse, true);
        AddTile(kHouse, 60, 1, 1, c.height);
        m_view->WriteFootprint(4, 16, kHouse, kObjectLayer);
        for (size_t k = 0; k < c.rowsUp.size(); ++k)
            EXPECT_EQ(Cell(kObjectLayer, 4, 16 - 2 * static_cast<uint32_t>(k + 1)).overdraw, c.rowsUp[k])
                << "height " << c.height << ", " << 2 * (k + 1) << " rows up";
        EXPECT_EQ(Cell(kObjectLayer, 4, 16).overdraw, 0);
        EXPECT_EQ(Cell(kObjectLayer, 4, 15).overdraw, 0) << "only the strip's own column";
    }
}

TEST_F(TownViewTest, RemovingOneTallStripKeepsWhatTheOtherRaised) {
    constexpr uint16_t kTall = 4;
    constexpr uint16_t kShort = 5;
    struct Case {
        const char* what;
        uint16_t removed;
        uint32_t removedRow;
        std::vector<uint8_t> rows4to8;  // overdraw of rows 4, 6, 8 afterwards
    };
    const Case cases[] = {
        {"the lower, taller one", kTall, 10, {2, 1, 0}},
        {"the upper, shorter one", kShort, 8, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        m_view->m_grid.Allocate(kColumns, kRows);
        m_view->GetTiles().Clear();
        AddTile(kTall, 60, 1, 1, 3 * kTileH);   // at row 10: rows 8, 6, 4 get 1, 2, 3
        AddTile(kShort, 60, 1, 1, 2 * kTileH);  // at row 8: rows 6, 4 get 1, 2
        m_view->WriteFootprint(6, 10, kTall, kObjectLayer);
        m_view->WriteFootprint(6, 8, kShort, kObjectLayer);
        EXPECT_EQ(Cell(kObjectLayer, 6, 4).overdraw, 3) << c.what;
        EXPECT_EQ(Cell(kObjectLayer, 6, 6).overdraw, 2) << c.what;
        m_view->ClearFootprint(6, c.removedRow, c.removed, kObjectLayer, 0);
        EXPECT_EQ(Cell(kObjectLayer, 6, c.removedRow).index, 0) << c.what;
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(Cell(kObjectLayer, 6, 4 + 2 * static_cast<uint32_t>(k)).overdraw, c.rows4to8[k])
                << c.what << ", row " << 4 + 2 * k;
    }
}

TEST_F(TownViewTest, FillingThroughABuildingRemovesAllOfIt) {
    constexpr uint16_t kCut = 9;
    AddTile(kHouse, 60, 2, 2, kTileH);
    AddTile(kCut, 40, 1, 1, kTileH);
    m_view->WriteFootprint(6, 14, kHouse, kObjectLayer);
    const auto left = Step(6, 14, iso::kUpLeft);
    const auto right = Step(6, 14, iso::kUpRight);
    const auto top = Step(left.first, left.second, iso::kUpRight);
    // A one-cell area on the building's right cell: the area gets the fill, the rest of the
    // building the fill for cut tiles.
    m_view->FillArea(right.first, right.second, 1, 1, kObjectLayer, 0, kCut);
    EXPECT_EQ(Cell(kObjectLayer, right.first, right.second), (TownCell{0, 0, 0}));
    for (auto [c, r] : {std::pair<uint32_t, uint32_t>{6, 14}, left, top})
        EXPECT_EQ(Cell(kObjectLayer, c, r), (TownCell{kCut, 0, 0})) << c << ", " << r;
    int remaining = 0;
    for (const TownCell& cell : m_view->m_grid.layers[kObjectLayer])
        remaining += cell.index == kHouse;
    EXPECT_EQ(remaining, 0);
}

TEST_F(TownViewTest, EveryCellOfAFootprintLeadsBackToItsFrontCell) {
    AddTile(kHouse, 60, 3, 2, 2 * kTileH);
    m_view->WriteFootprint(6, 16, kHouse, kObjectLayer);
    int cells = 0;
    for (uint32_t r = 0; r < kRows; ++r)
        for (uint32_t c = 0; c < kColumns; ++c) {
            if (Cell(kObjectLayer, c, r).index != kHouse)
                continue;
            ++cells;
            uint32_t column = c, row = r;
            EXPECT_EQ(m_view->FindObjectBaseCell(&column, &row, kObjectLayer), 3u) << c << ", " << r;
            EXPECT_EQ(column, 6u) << c << ", " << r;
            EXPECT_EQ(row, 16u) << c << ", " << r;
        }
    EXPECT_EQ(cells, 6);
    uint32_t column = 1, row = 1;
    EXPECT_EQ(m_view->FindObjectBaseCell(&column, &row, kObjectLayer), 0u) << "an empty cell";
}

TEST_F(TownViewTest, CellsNamingNoRegisteredTileOrStripCountAsEmpty) {
    AddTile(kHouse, 60, 1, 1, 3 * kTileH);
    AddTile(1, 16, 1, 1, kTileH);  // walkable ground
    for (uint32_t r = 0; r < kRows; ++r)
        for (uint32_t c = 0; c < kColumns; ++c)
            Cell(kGroundLayer, c, r) = {1, 0, 0};
    struct Case {
        const char* what;
        TownCell object;
    };
    const Case cases[] = {
        {"a tile id nobody registered", {500, 0, 0}},
        {"a strip beyond the tile's strips", {kHouse, 7, 0}},
        {"an empty cell", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        Cell(kObjectLayer, 5, 10) = c.object;
        uint32_t column = 5, row = 10;
        EXPECT_EQ(m_view->FindObjectBaseCell(&column, &row, kObjectLayer), 0u) << c.what;
        EXPECT_TRUE(m_view->IsCellWalkable(5u, 10u, uint16_t{0}) || c.object.index == kHouse) << c.what;
        int32_t x = 0, y = 0;
        m_view->CellToScreen(5, 10, &x, &y);
        uint32_t pc = 0, pr = 0;
        EXPECT_EQ(m_view->PickCell(x + 10, y - 5, &pc, &pr), 0) << c.what;
        // Filling over it and clearing it leave a plain cell.
        m_view->FillArea(5, 10, 1, 1, kObjectLayer, 0, 0);
        EXPECT_EQ(Cell(kObjectLayer, 5, 10).index, 0) << c.what;
    }
    // Writing a tile nobody registered writes nothing.
    m_view->WriteFootprint(5, 10, 501, kObjectLayer);
    EXPECT_EQ(Cell(kObjectLayer, 5, 10).index, 0);
}

TEST_F(TownViewTest, GroundTilesGoToTheGroundLayerAndClearObjectsForStreets) {
    constexpr uint16_t kStreet = 20;
    AddTile(kStreet, 23, 1, 1, kTileH);
    AddTile(kHouse, 60, 1, 1, kTileH);
    m_view->WriteFootprint(4, 8, kHouse, kObjectLayer);
    EXPECT_TRUE(m_view->SetCellTile(4, 8, kStreet));
    EXPECT_EQ(Cell(kGroundLayer, 4, 8).index, kStreet);
    EXPECT_EQ(Cell(kObjectLayer, 4, 8).index, 0) << "a street empties the object layer";
    EXPECT_FALSE(m_view->SetCellTile(4, 8, kHouse));
    EXPECT_EQ(Cell(kObjectLayer, 4, 8).index, kHouse);
    EXPECT_EQ(Cell(kGroundLayer, 4, 8).index, kStreet);
}

}  // namespace
