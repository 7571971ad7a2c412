// The town view's frame on a small map: the order of the passes and of what stands below the
// view, the lot overlay against the shadows, the shader background, the tick of the visible
// tiles and the scroll blit, read from the drawing calls and the presented frame.
#include "TownDrawFixture.h"

#include "townview/IsoFootprint.h"
#include "townview/TownAxes.h"

using namespace tdtest;

namespace {

// The view's origin in the tests: column 2, row 4.
constexpr int32_t kOriginColumn = 2;
constexpr int32_t kOriginRow = 4;

// Where a grid cell stands on the screen with the view at the test origin.
std::pair<int32_t, int32_t> CellXY(int32_t column, int32_t row) {
    const int32_t band = (row - kOriginRow) >> 1;
    if (row & 1)
        return {(column - kOriginColumn) * 34, band * 22 + 22 + 40};
    return {17 + (column - kOriginColumn - 1) * 34, band * 22 + 11 + 40};
}

std::string DrawCall(uint16_t tile, int32_t column, int32_t row) {
    const auto [x, y] = CellXY(column, row);
    return "D " + std::to_string(tile) + " 0 " + std::to_string(x) + " " + std::to_string(y);
}

// The scene most tests draw: a house with a figure in the middle of the view, a house in the
// last visible row and one in the row below the view, and a tower standing four rows below the
// view that reaches up into it, with a figure in front of it.
class SceneTest : public TownDrawTest {
protected:
    // The scroll blit as the view's tick runs it: the previous origin follows.
    void Blit() {
        View().ScrollBlit();
        View().m_prevOriginColumn = View().m_originColumn;
        View().m_prevOriginRow = View().m_originRow;
    }
    CLightningView& Scene(bool offscreen = true) {
        CLightningView& view = MapView(offscreen);
        view.ScrollTo(kOriginColumn, kOriginRow);
        Place(4, 8, kHouse);
        Place(6, 16, kHouse);
        Place(7, 17, kHouse);
        Place(5, 20, kTower);
        PutFigure(4, 8, 7, 0);
        PutFigure(5, 20, 9, 1);
        LogFigures();
        m_log.clear();
        return view;
    }
};

TEST_F(SceneTest, FiguresComeBeforeTheirCellsStripAndTallStripsBelowTheViewComeLast) {
    Scene();
    FullFrame();
    // In the row pass the figure on a cell goes before the cell's own strip.
    ASSERT_GE(Find("F 7 0"), 0);
    EXPECT_LT(Find("F 7 0"), Find(DrawCall(kHouse, 4, 8)));
    // The tower stands below the view: it is drawn after every visible row and the rows just
    // below, the figure merged into its entry first.
    const int tower = Find(DrawCall(kTower, 5, 20));
    ASSERT_GE(tower, 0);
    EXPECT_LT(Find(DrawCall(kHouse, 6, 16)), tower);
    EXPECT_LT(Find(DrawCall(kHouse, 7, 17)), tower);
    EXPECT_EQ(Find("F 9 1"), tower - 1);
    // It reaches into the view: its colour over the ground of the cells above its base.
    const auto [x, y] = CellXY(5, 20);
    EXPECT_EQ(Pixel(x + 17, y - 100), kTowerColour & 0xFFFFFFu);
    EXPECT_EQ(Pixel(x + 17 + 34, y - 100), kGroundColour & 0xFFFFFFu);
    EXPECT_EQ(Pixel(CellXY(4, 8).first + 17, CellXY(4, 8).second - 30), kHouseColour & 0xFFFFFFu);
}

TEST_F(SceneTest, EqualDepthKeysKeepTheTileStripBeforeTheFigure) {
    CLightningView& view = Scene();
    // A second figure on the tower's row, one cell to the right: same depth key, other x.
    PutFigure(6, 20, 8, 0);
    view.DrawObjectPass();
    ASSERT_EQ(view.GetDepthStripCount(), 2u);
    const CLightningView::DepthStrip* list = view.GetDepthStrips();
    EXPECT_EQ(list[0].y, list[1].y);
    EXPECT_EQ(list[0].tile, kTower);
    EXPECT_EQ(list[0].figure, 9);  // merged: same cell
    EXPECT_EQ(list[1].tile, 0);
    EXPECT_EQ(list[1].figure, 8);
    EXPECT_EQ(list[1].x, list[0].x + 34);
    EXPECT_LT(Find("F 9 1"), Find("F 8 0"));
}

// Figures standing further below the view are looked for only as many rows down as the key
// says; the list grows by 20 entries when full.
TEST_F(SceneTest, MaxCreatureStripHeightBoundsTheFiguresLookedForBelowTheView) {
    struct Case {
        const char* height;
        bool drawn;
    };
    for (const Case& c : {Case{"6", true}, Case{"0", false}}) {
        SCOPED_TRACE(c.height);
        m_view.reset();
        SetIni("MaxCreatureStripHeight", c.height);
        CLightningView& view = Scene();
        PutFigure(3, 24, 8, 2);
        for (uint32_t row = 21; row <= 23; ++row)
            for (uint32_t column = 0; column < kColumns; ++column)
                PutFigure(column, row, uint16_t(20 + column), 0);
        view.DrawObjectPass();
        EXPECT_EQ(Find("F 8 2") >= 0, c.drawn);
        EXPECT_EQ(Count("F 2") > 0, c.drawn);
        // The tower with its figure; then 25 figures of the three rows inside the view's
        // columns and the far one.
        EXPECT_EQ(view.GetDepthStripCount(), c.drawn ? 27u : 1u);
        EXPECT_EQ(view.GetDepthStripCapacity(), c.drawn ? 40u : 20u);
        for (size_t i = 1; i < view.GetDepthStripCount(); ++i)
            EXPECT_LE(view.GetDepthStrips()[i - 1].y, view.GetDepthStrips()[i].y);
    }
}

TEST_F(SceneTest, WithALotOverlayShownNoShadowsAreDrawn) {
    CLightningView& view = Scene();
    Tile(kHouse)->m_shadow = true;
    FullFrame();
    EXPECT_GE(Find("S 10 0"), 0);
    EXPECT_GE(Find("H 7 0"), 0);
    view.m_siteOverlay.assign(kColumns * kRows, 0);
    view.m_siteOverlay[8 * kColumns + 4] = 1;
    m_log.clear();
    FullFrame();
    EXPECT_EQ(Count("S "), 0);
    EXPECT_EQ(Count("H "), 0);
    EXPECT_GE(Find(DrawCall(kHouse, 4, 8)), 0);
    // Without the shadow option neither.
    view.m_siteOverlay.clear();
    view.SetDisplayOption(kOptionShadows, 0);
    m_log.clear();
    FullFrame();
    EXPECT_EQ(Count("S "), 0);
}

TEST_F(SceneTest, TheShaderPictureCoversTheGroundOnlyWithTheOffscreenOption) {
    constexpr uint32_t kShader = 0xFF506070u;
    for (bool offscreen : {true, false}) {
        SCOPED_TRACE(offscreen);
        m_view.reset();
        CLightningView& view = Scene(offscreen);
        view.m_shaderTexture = SolidTexture(16, 16, kShader);
        FullFrame();
        const auto [x, y] = CellXY(8, 10);
        EXPECT_EQ(Pixel(x + 17, y - 5), (offscreen ? kShader : kGroundColour) & 0xFFFFFFu);
        // The ground tiles were drawn in both cases.
        EXPECT_GT(Count("G 1 0"), 50);
    }
}

// Inside the view every tile is ticked once, from its strip 0; a tall tile below the view
// through the column scan of the last two rows.
TEST_F(SceneTest, EveryVisibleTileTicksOnce) {
    SetIni("ShadowClipCorrect", "6");
    CLightningView& view = Scene();
    Place(4, 12, kHall);
    m_log.clear();
    view.TickVisibleTiles();
    EXPECT_EQ(Count("T 10 "), 3);
    EXPECT_EQ(Count("T 11 "), 1);
    EXPECT_EQ(Count("T 11 0 "), 1);
    const auto [x, y] = CellXY(5, 20);
    EXPECT_GE(Find("T 12 0 " + std::to_string(x) + " " + std::to_string(y)), 0);
    EXPECT_EQ(Count("T 12 "), 1);
}

// A scroll reuses the picture on screen: only the strip that scrolled in is presented anew, and
// the frame equals one drawn whole. After InvalidateView the next frame is drawn whole.
TEST_F(SceneTest, AScrollBlitsTheScreenPictureExceptRightAfterInvalidateView) {
    CLightningView& view = Scene();
    // Whether the frame's dirty region reaches into the view left of its last tile column,
    // and into that column.
    const auto leftDirty = [] {
        return dod_IsRectInClippingRegion_4i(kViewX, kViewY, kViewX + kViewW - 34, kViewY + kViewH) != 0;
    };
    const auto rightDirty = [] {
        return dod_IsRectInClippingRegion_4i(kViewX + kViewW - 34, kViewY, kViewX + kViewW,
                                             kViewY + kViewH) != 0;
    };
    FullFrame();

    // Right after InvalidateView: no blit, the whole view is presented.
    view.InvalidateView(true);
    EXPECT_FALSE(view.IsScrollBlitAllowed());
    view.ScrollStep(iso::kRight);
    Blit();
    EXPECT_TRUE(view.IsScrollBlitAllowed());
    EXPECT_TRUE(leftDirty());
    Frame();

    // The next scroll blits: one tile column is new.
    view.ScrollStep(iso::kRight);
    Blit();
    EXPECT_FALSE(leftDirty());
    EXPECT_TRUE(rightDirty());
    Frame();
    const uint64_t blitted = ViewHash();
    EXPECT_EQ(view.m_originColumn, kOriginColumn + 2);

    // Drawn whole at the same place, the frame is the same.
    view.InvalidateView(true);
    Frame();
    EXPECT_EQ(ViewHash(), blitted);

    // Scrolling down by a row pair and back left works the same way.
    Blit();
    view.ScrollStep(iso::kDown);
    view.ScrollStep(iso::kLeft);
    Blit();
    Frame();
    const uint64_t diagonal = ViewHash();
    view.InvalidateView(true);
    Frame();
    EXPECT_EQ(ViewHash(), diagonal);
}

// What is drawn over the map: a speech bubble at its map place, the dragged selection
// rectangle's outline, and ghost tiles in their tint.
TEST_F(SceneTest, BubblesSelectionAndGhostTilesAreDrawnOverTheMap) {
    CLightningView& view = Scene();
    CLightningView::SpeechBubble& bubble = view.m_speechBubbles[1];
    bubble.inUse = true;
    bubble.x = view.m_scrollX + 20;
    bubble.y = view.m_scrollY + 120;
    bubble.w = 60;
    bubble.h = 30;
    view.m_rectSelectState = 2;
    // Screen (130, 110) .. (200, 170), given the other way round.
    view.m_selectRect = {200 + view.m_scrollX, 170 - kViewY + view.m_scrollY, 130 + view.m_scrollX,
                         110 - kViewY + view.m_scrollY};
    const GridCellPos lot = LotToGrid(3, 4);
    view.SetGhostTiles({GhostTile{3, 4, 0, 0}});
    m_log.clear();
    FullFrame();

    const uint32_t ground = kGroundColour & 0xFFFFFFu;
    EXPECT_EQ(Pixel(20, 120), 0u);  // the bubble's frame
    EXPECT_EQ(Pixel(79, 149), 0u);
    const uint32_t inside = Pixel(50, 135);
    EXPECT_GT(inside & 0xFF, ground & 0xFF);  // whitened ground
    EXPECT_NE(Pixel(165, 110), ground);       // the selection's top and left edges
    EXPECT_NE(Pixel(130, 140), ground);
    EXPECT_NE(Pixel(200, 140), ground);
    EXPECT_EQ(Pixel(165, 140), ground);  // its inside untouched
    ASSERT_TRUE(view.m_grid.Contains(uint32_t(lot.column), uint32_t(lot.row)));
    EXPECT_GE(Find("W 10 " + std::to_string(0xB4FFFFFFu)), 0);

    // Gone again: the bubble unused, the selection ended.
    bubble.inUse = false;
    view.m_rectSelectState = 0;
    FullFrame();
    EXPECT_EQ(Pixel(20, 120), ground);
    EXPECT_EQ(Pixel(165, 110), ground);
}

// The fixture map from the test origin, drawn whole: water, ground, the houses, the tower.
TEST_F(SceneTest, TheSceneFrameHasItsHash) {
    CLightningView& view = Scene();
    for (uint32_t column = 0; column < kColumns; ++column) {
        view.WriteFootprint(column, 6, kWater, kGroundLayer);
        view.WriteFootprint(column, 7, kWater, kGroundLayer);
    }
    FullFrame();
    const auto [x, y] = CellXY(6, 6);
    EXPECT_EQ(Pixel(x + 17, y - 10), kWaterColour & 0xFFFFFFu);
    EXPECT_EQ(ViewHash(), 1996880892707146683u);
}

}  // namespace
