// The view's cells on screen: steps, map pixels and back, the origin clamped by ScrollTo, the
// key and edge scrolling of the tick, picking tiles by their pixels and figures by their row,
// and the walkers' choice of direction.
#include "TownViewFixture.h"

#include <cstring>

#include "2DLib/GameWindow.h"
#include "common/FrameClock.h"
#include "common/IsoGeometry.h"
#include "common/Random.h"
#include "platform/WindowMessages.h"

namespace {

TEST_F(TownViewTest, StepsFromTheLeftColumnAndOddRows) {
    struct Case {
        uint32_t column, row;
        uint8_t direction;
        uint32_t toColumn, toRow;
        bool inside;
    };
    const Case cases[] = {
        {0, 4, iso::kDownLeft, 0xFFFFFFFFu, 5, false},  // even row: down-left leaves column 0
        {0, 4, iso::kLeft, 0xFFFFFFFFu, 4, false},
        {0, 4, iso::kUpLeft, 0xFFFFFFFFu, 3, false},
        {0, 5, iso::kDownLeft, 0, 6, true},  // odd row: the diagonals to the left keep column 0
        {0, 5, iso::kUpLeft, 0, 4, true},
        {0, 5, iso::kLeft, 0xFFFFFFFFu, 5, false},
        {0, 5, iso::kUpRight, 1, 4, true},
        {0, 4, iso::kUpRight, 0, 3, true},
        {0, 1, iso::kUp, 0, 0xFFFFFFFFu, false},
        {0, 0, iso::kUpRight, 0, 0xFFFFFFFFu, false},
        {kColumns - 1, 7, iso::kDownRight, kColumns, 8, false},
        {3, kRows - 1, iso::kDownLeft, 3, kRows, false},
        {3, kRows - 2, iso::kDown, 3, kRows, false},
        {3, 6, 0x10, 3, 6, false},  // not one of the eight
    };
    for (const Case& c : cases) {
        uint32_t column = c.column, row = c.row;
        EXPECT_EQ(m_view->StepCell(&column, &row, c.direction), c.inside)
            << c.column << ", " << c.row << " towards " << int(c.direction);
        EXPECT_EQ(column, c.toColumn) << c.column << ", " << c.row << " towards " << int(c.direction);
        EXPECT_EQ(row, c.toRow) << c.column << ", " << c.row << " towards " << int(c.direction);
    }
}

TEST_F(TownViewTest, EveryCellComesBackFromItsMapPixel) {
    for (uint32_t r = 0; r < kRows; ++r)
        for (uint32_t c = 0; c < kColumns; ++c) {
            int32_t x = 0, y = 0;
            m_view->CellToMap(c, r, &x, &y);
            uint32_t column = 99, row = 99;
            const bool inside = m_view->MapToCell(x, y, &column, &row);
            // The anchors of odd rows in the last column lie on the map's right edge.
            if (c + 1 < kColumns || !(r & 1)) {
                EXPECT_TRUE(inside) << c << ", " << r;
            }
            EXPECT_EQ(column, c) << c << ", " << r;
            EXPECT_EQ(row, r) << c << ", " << r;
        }
}

TEST_F(TownViewTest, AMapWithoutCellsAnswersNoCell) {
    m_view->m_grid.Clear();
    uint32_t column = 7, row = 7;
    EXPECT_FALSE(m_view->MapToCell(40, 40, &column, &row));
    EXPECT_EQ(column, 0u);
    EXPECT_EQ(row, 0u);
}

TEST_F(TownViewTest, ScrollToClampsTheOriginToTheGrid) {
    m_view->m_grid.Allocate(40, 80);
    const int32_t columns = m_view->GetVisibleColumns();
    const int32_t rows = m_view->GetVisibleRows();
    // 6 tiles wide plus the down vector; 5 row pairs high plus it, in half rows.
    EXPECT_EQ(columns, 7);
    EXPECT_EQ(rows, 11);
    struct Case {
        int32_t column, row;
        int32_t originColumn, originRow;
    };
    const int32_t maxRow = 80 - rows;  // 69, odd: ends at 68
    const Case cases[] = {
        {3, 7, 3, 6},
        {-5, -3, 0, 0},
        {40, 0, 40 - columns, 0},
        {0, maxRow - 2, 0, (maxRow - 2) & ~1},
        {0, maxRow - 1, 0, maxRow & ~1},  // one row below the maximum ends at the maximum
        {0, 1000, 0, maxRow & ~1},
    };
    for (const Case& c : cases) {
        m_view->ScrollTo(c.column, c.row);
        EXPECT_EQ(m_view->m_originColumn, c.originColumn) << c.column << ", " << c.row;
        EXPECT_EQ(m_view->m_originRow, c.originRow) << c.column << ", " << c.row;
        EXPECT_EQ(m_view->m_scrollX, (c.originColumn + 1) * kTileW - 17);
        EXPECT_EQ(m_view->m_scrollY, (c.originRow / 2) * (kTileH + 1) + kTileH - 11);
    }
    EXPECT_FALSE(m_view->ScrollTo(0, 1000)) << "unchanged";
    // A grid smaller than the view stays at the origin.
    m_view->m_grid.Allocate(3, 4);
    EXPECT_TRUE(m_view->ScrollTo(20, 20));
    EXPECT_EQ(m_view->m_originColumn, 0);
    EXPECT_EQ(m_view->m_originRow, 0);
    // Centring puts the cell in the middle of the view.
    m_view->m_grid.Allocate(40, 80);
    m_view->CenterOnCell(20, 40);
    EXPECT_EQ(m_view->m_originColumn, 20 - columns / 2);
    EXPECT_EQ(m_view->m_originRow, (40 - rows / 2) & ~1);
}

class TownViewKeyScroll : public TownViewTest {
protected:
    void SetUp() override {
        TownViewTest::SetUp();
        m_view->m_grid.Allocate(40, 80);
        m_view->ScrollTo(10, 20);
        std::memset(KeyStateTable, 0, sizeof KeyStateTable);
        g_MouseX = 300;
        g_MouseY = 300;
        FrameClock::Set(10000);
        m_view->m_nextScrollTime = 10000;
    }
    void Hold(uint32_t key) { KeyStateTable[key] = 3; }
    std::pair<int32_t, int32_t> Origin() const { return {m_view->m_originColumn, m_view->m_originRow}; }
};

TEST_F(TownViewKeyScroll, ArrowsAndTheScreenEdgeScroll) {
    struct Case {
        const char* what;
        std::vector<uint32_t> keys;
        int32_t mouseX, mouseY;
        std::pair<int32_t, int32_t> origin;  // after one tick: two steps
    };
    const int32_t w = g_ScreenWidth, h = g_ScreenHeight;
    const Case cases[] = {
        {"nothing", {}, 300, 300, {10, 20}},
        {"up", {kvplat::VK_UP}, 300, 300, {10, 16}},
        {"up and down cancel", {kvplat::VK_UP, kvplat::VK_DOWN}, 300, 300, {10, 20}},
        {"up and down cancel, the edge is not asked", {kvplat::VK_UP, kvplat::VK_DOWN}, 300, 0, {10, 20}},
        {"left and right cancel, up stays",
         {kvplat::VK_LEFT, kvplat::VK_RIGHT, kvplat::VK_UP},
         300,
         300,
         {10, 16}},
        {"right and down", {kvplat::VK_RIGHT, kvplat::VK_DOWN}, 300, 300, {12, 24}},
        {"the top edge", {}, 300, 0, {10, 16}},
        {"the top left corner", {}, 1, 1, {8, 16}},
        {"the right edge", {}, w - 1, 300, {12, 20}},
        {"the bottom edge", {}, 300, h - 1, {10, 24}},
    };
    for (const Case& c : cases) {
        m_view->ScrollTo(10, 20);
        m_view->m_nextScrollTime = FrameClock::Now();
        std::memset(KeyStateTable, 0, sizeof KeyStateTable);
        for (uint32_t key : c.keys)
            Hold(key);
        g_MouseX = c.mouseX;
        g_MouseY = c.mouseY;
        m_view->ScrollByKeysAndEdge();
        EXPECT_EQ(Origin(), c.origin) << c.what;
    }
}

TEST_F(TownViewKeyScroll, TheDelayPacesTheStepsAndZeroCountsAsOne) {
    Hold(kvplat::VK_RIGHT);
    struct Case {
        int32_t delay;
        uint32_t late;  // clock past the next scroll time
        int32_t steps;  // right steps made
        uint32_t next;  // next scroll time afterwards, from 10000
    };
    const Case cases[] = {
        {0, 0, 2, 10001},      // a delay of 0 counts as 1
        {-5, 2, 4, 10003},     // and so does a negative one
        {40, 0, 2, 10040},     // k = 1: two steps
        {40, 85, 4, 10120},    // k = 3
        {10, 1000, 6, 11010},  // k capped at 5, the time still moves on by all of it
    };
    for (const Case& c : cases) {
        m_view->ScrollTo(10, 20);
        m_view->m_scrollDelay = c.delay;
        m_view->m_nextScrollTime = 10000;
        FrameClock::Set(10000 + c.late);
        m_view->ScrollByKeysAndEdge();
        EXPECT_EQ(m_view->m_originColumn, 10 + c.steps) << "delay " << c.delay << ", late " << c.late;
        EXPECT_EQ(m_view->m_nextScrollTime, c.next) << "delay " << c.delay << ", late " << c.late;
    }
    // Before the next scroll time nothing moves.
    m_view->ScrollTo(10, 20);
    m_view->m_nextScrollTime = 20000;
    FrameClock::Set(19999);
    m_view->ScrollByKeysAndEdge();
    EXPECT_EQ(Origin(), std::make_pair(10, 20));
}

TEST_F(TownViewTest, PickingSeesThroughTransparentCornersOfTallBuildings) {
    constexpr uint16_t kTower = 6;
    constexpr uint16_t kFlat = 7;
    // A tower picture 34 x 63 whose top-left corner (x < 10, y < 35) is transparent, before a
    // flat opaque tile two rows further up.
    CMemoryTexture* tower = Texture(34, 3 * kTileH, [](int32_t x, int32_t y) { return x >= 10 || y >= 35; });
    CMemoryTexture* flat = Texture(34, kTileH, [](int32_t, int32_t) { return true; });
    AddTile(kTower, 60, 1, 1, 3 * kTileH, tower);
    AddTile(kFlat, 50, 1, 1, kTileH, flat);
    m_view->WriteFootprint(3, 10, kTower, kObjectLayer);
    m_view->WriteFootprint(3, 8, kFlat, kObjectLayer);
    int32_t tx = 0, ty = 0, fx = 0, fy = 0;
    m_view->CellToScreen(3, 10, &tx, &ty);
    m_view->CellToScreen(3, 8, &fx, &fy);
    struct Case {
        const char* what;
        int32_t x, y;
        int layer;
        std::pair<uint32_t, uint32_t> cell;
    };
    const Case cases[] = {
        {"the tower's transparent corner over the flat tile", tx + 2, fy - 10, 1, {3, 8}},
        {"the tower's opaque side over the flat tile", tx + 20, fy - 10, 1, {3, 10}},
        {"the tower's opaque wall below the corner", tx + 2, fy - 5, 1, {3, 10}},
        {"the tower's opaque roof above other cells", tx + 20, ty - 3 * kTileH + 2, 1, {3, 10}},
        {"the tower's foot", tx + 20, ty - 2, 1, {3, 10}},
    };
    for (const Case& c : cases) {
        uint32_t column = 99, row = 99;
        EXPECT_EQ(m_view->PickCell(c.x, c.y, &column, &row), c.layer) << c.what;
        EXPECT_EQ(std::make_pair(column, row), c.cell) << c.what;
    }
    // A point on no tile gives the cell under it and layer 0.
    uint32_t column = 99, row = 99;
    EXPECT_EQ(m_view->PickCell(tx + 2 * kTileW + 5, ty - 2, &column, &row), 0);
    EXPECT_LT(column, kColumns);
    EXPECT_LT(row, kRows);
}

TEST_F(TownViewTest, ABuildingUnderConstructionIsPickedByItsSiteAboveTheBuiltPart) {
    constexpr uint16_t kTower = 6;
    // The finished picture is opaque everywhere; the site picture only in its top ten rows.
    CMemoryTexture* tower = Texture(34, 3 * kTileH, [](int32_t, int32_t) { return true; });
    CMemoryTexture* site = Texture(34, 3 * kTileH, [](int32_t, int32_t y) { return y < 10; });
    TestTile* tile = AddTile(kTower, 60, 1, 1, 3 * kTileH, tower);
    tile->overlayState = 1;
    tile->siteTexture = site;
    tile->siteRect = {0, 0, 34, 3 * kTileH};
    tile->builtHeight = kTileH;  // a third built: the unbuilt part ends 42 rows down the picture
    m_view->WriteFootprint(3, 10, kTower, kObjectLayer);
    int32_t tx = 0, ty = 0;
    m_view->CellToScreen(3, 10, &tx, &ty);
    const int32_t top = ty - 3 * kTileH;
    struct Case {
        int32_t row;  // of the picture
        int layer;
    };
    const Case cases[] = {
        {5, 1},   // the site's opaque top
        {15, 0},  // above the fade band only the site counts, and it is transparent there
        {30, 1},  // in the fade band the finished picture counts too
        {50, 1},  // the built part
    };
    for (const Case& c : cases) {
        uint32_t column = 99, row = 99;
        EXPECT_EQ(m_view->PickCell(tx + 17, top + c.row, &column, &row), c.layer) << "picture row " << c.row;
    }
    tile->overlayState = 0;
    uint32_t column = 99, row = 99;
    EXPECT_EQ(m_view->PickCell(tx + 17, top + 15, &column, &row), 1) << "finished, the picture counts";
}

TEST_F(TownViewTest, TheFigureInFrontIsPicked) {
    TownViewGridAccess::SetMaxCreatureStripHeight(*m_view, 4);
    int32_t x = 0, y = 0;
    m_view->CellToScreen(5, 8, &x, &y);
    const int32_t sx = x + 17, sy = y - 5;
    // The cell under the point, and the k-th cell of a scan starting one step away from it.
    uint32_t uc = 0, ur = 0;
    m_view->MapToCell(sx + kTileW - 17, sy + kTileH - 11, &uc, &ur);
    auto scanCell = [&](uint8_t direction, int k) {
        auto at = Step(uc, ur, direction);
        for (int i = 0; i < k; ++i)
            at = Step(at.first, at.second, iso::kDown);
        return at;
    };
    struct Figure {
        uint8_t scan;
        int k;
        uint16_t id;
    };
    struct Case {
        const char* what;
        std::vector<Figure> figures;
        uint16_t picked;
    };
    const Case cases[] = {
        {"the larger row wins", {{iso::kUp, 1, 11}, {iso::kUp, 3, 12}}, 12},
        {"the larger row wins over a later scan", {{iso::kLeft, 4, 21}, {iso::kUp, 1, 22}}, 21},
        {"equal rows: the later scan wins", {{iso::kLeft, 2, 31}, {iso::kRight, 2, 32}}, 32},
    };
    // Figures whose pixels all answer the test; their ids stand in the figure layer's heads.
    const auto hitsAll = [](uint16_t, uint8_t, int32_t, int32_t) { return true; };
    for (const Case& c : cases) {
        m_view->m_grid.Allocate(kColumns, kRows);
        for (const Figure& f : c.figures) {
            const auto at = scanCell(f.scan, f.k);
            Cell(kFigureLayer, at.first, at.second).index = f.id;
        }
        uint32_t column = 0, row = 0;
        uint16_t id = 0;
        ASSERT_TRUE(m_view->PickObjectWith(sx, sy, &column, &row, &id, hitsAll)) << c.what;
        EXPECT_EQ(id, c.picked) << c.what;
        const Figure& winner = c.figures[c.figures[0].id == c.picked ? 0 : 1];
        EXPECT_EQ(std::make_pair(column, row), scanCell(winner.scan, winner.k)) << c.what;
    }
    // A figure beyond the scans' length is not seen, and without a figure kind nothing is picked.
    m_view->m_grid.Allocate(kColumns, kRows);
    const auto far = scanCell(iso::kUp, 7);
    Cell(kFigureLayer, far.first, far.second).index = 40;
    uint32_t column = 0, row = 0;
    uint16_t id = 0;
    EXPECT_FALSE(m_view->PickObjectWith(sx, sy, &column, &row, &id, hitsAll));
    EXPECT_FALSE(m_view->PickObject(sx, sy, &column, &row, &id));
}

TEST_F(TownViewTest, WalkersTurnToWalkableDiagonalsAndBackOnlyWhenStuck) {
    constexpr uint16_t kGround = 1;
    constexpr uint16_t kWater = 2;
    constexpr uint16_t kWall = 3;
    constexpr uint16_t kBridge = 4;
    AddTile(kGround, 16, 1, 1, kTileH);
    AddTile(kWater, 14, 1, 1, kTileH);
    AddTile(kWall, 46, 1, 1, kTileH);
    AddTile(kBridge, 48, 1, 1, kTileH);
    for (TownCell& cell : m_view->m_grid.layers[kGroundLayer])
        cell = {kWater, 0, 0};
    auto ground = [&](std::pair<uint32_t, uint32_t> at) {
        Cell(kGroundLayer, at.first, at.second) = {kGround, 0, 0};
    };
    const std::pair<uint32_t, uint32_t> here{5, 10};
    ground(here);
    const auto upRight = Step(5, 10, iso::kUpRight);
    const auto downLeft = Step(5, 10, iso::kDownLeft);
    const auto downRight = Step(5, 10, iso::kDownRight);
    ground(upRight);
    ground(downLeft);
    ground(downRight);
    Cell(kObjectLayer, downRight.first, downRight.second) = {kWall, 0, 0};

    EXPECT_TRUE(m_view->IsCellWalkable(upRight.first, upRight.second, uint16_t{0}));
    EXPECT_FALSE(m_view->IsCellWalkable(downRight.first, downRight.second, uint16_t{0})) << "a wall on it";
    Cell(kObjectLayer, downRight.first, downRight.second) = {kBridge, 0, 0};
    EXPECT_TRUE(m_view->IsCellWalkable(downRight.first, downRight.second, uint16_t{0}))
        << "categories 48, 49 pass";
    Cell(kObjectLayer, downRight.first, downRight.second) = {kWall, 0, 0};
    Cell(kFigureLayer, upRight.first, upRight.second).index = 40;
    EXPECT_FALSE(m_view->IsCellWalkable(upRight.first, upRight.second, uint16_t{41}))
        << "another figure stands there";
    EXPECT_TRUE(m_view->IsCellWalkable(upRight.first, upRight.second, uint16_t{40})) << "the figure itself";
    Cell(kFigureLayer, upRight.first, upRight.second).index = 0;

    // Walking down-left: up-right is the way back and no candidate, down-right has a wall, so
    // down-left is the only choice every time.
    for (int i = 0; i < 20; ++i) {
        uint32_t c = here.first, r = here.second;
        uint8_t direction = iso::kDownLeft;
        uint16_t id = 0;
        ASSERT_TRUE(m_view->ChooseWalkDirection(&c, &r, &direction, &id));
        EXPECT_EQ(direction, iso::kDownLeft);
    }
    // Coming from up-right's side towards up-right with only the way back open: it turns back.
    Cell(kGroundLayer, upRight.first, upRight.second) = {kWater, 0, 0};
    uint32_t c = here.first, r = here.second;
    uint8_t direction = iso::kUpRight;
    uint16_t id = 0;
    ASSERT_TRUE(m_view->ChooseWalkDirection(&c, &r, &direction, &id));
    EXPECT_EQ(direction, iso::kDownLeft);
    // Nowhere to go.
    Cell(kGroundLayer, downLeft.first, downLeft.second) = {kWater, 0, 0};
    direction = iso::kUpRight;
    EXPECT_FALSE(m_view->ChooseWalkDirection(&c, &r, &direction, &id));
}

}  // namespace
