/*
 * Checks two things: the global list of open parchments, and the tile map that a dialog background
 * builds from its size. The list tests open small test parchments and watch closing order, refusal
 * and clip order. The tile tests first load a texture and the class-wide settings through
 * LoadTiles, then create or resize a map and read its tile numbers. Random tiles are checked by
 * replaying the same seed, which makes the order of the draws part of what is tested.
 */
#include "ParchmentFixture.h"

#include "2DLib/ParchmentBase.h"
#include "common/Random.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <algorithm>
#include <vector>

namespace {

// The two counters differ: townRedraws counts only calls that ask for a redraw, while chartRedraws
// counts every call.
struct CountingViews : ITownViewRedraw, INavMapRedraw {
    void InvalidateView(bool redraw) override { townRedraws += redraw ? 1 : 0; }
    void ForceFullRedraw() override { ++chartRedraws; }
    int townRedraws = 0;
    int chartRedraws = 0;
};

// A dialog whose tile map the test reads.
class CTestDialog : public CDialogBG {
public:
    bool LoadFromIni(const char*, int32_t) override { return true; }
    bool SaveToIni(const char*, int32_t) override { return false; }
    void ExcludeFromClip() override {}
};

}  // namespace

TEST_F(ParchmentTest, CloseTopClosesOnlyTheNewestAndRespectsItsAnswer) {
    std::vector<int32_t> cuts;
    CountingViews views;
    GetParchmentViews().townViewRedraw = &views;
    GetParchmentViews().navMap = &views;

    // With an empty list there is nothing to refuse, so CloseTop answers true.
    EXPECT_TRUE(CParchmentBase::CloseTop()) << "nothing open";
    EXPECT_FALSE(CParchmentBase::IsAnyOpen());

    CTestParchment first(1, &cuts);
    CTestParchment second(2, &cuts);
    first.Open();
    EXPECT_TRUE(CParchmentBase::CloseTop());
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(views.townRedraws, 1);
    EXPECT_EQ(views.chartRedraws, 1);

    first.Open();
    second.Open();
    // CanClose now answers false for the newest parchment. CloseTop must then stop and leave both
    // entries, not go on to the one below.
    second.m_closable = false;
    EXPECT_FALSE(CParchmentBase::CloseTop()) << "the top one refuses";
    EXPECT_EQ(g_OpenParchments.size(), 2u);
    second.m_closable = true;
    EXPECT_TRUE(CParchmentBase::CloseTop());
    ASSERT_EQ(g_OpenParchments.size(), 1u);
    EXPECT_EQ(g_OpenParchments[0], &first);

    // A close of a parchment that is not open leaves the list alone.
    second.Close();
    ASSERT_EQ(g_OpenParchments.size(), 1u);
    EXPECT_EQ(g_OpenParchments[0], &first);
    // The counter is not reset during the test, so 3 is a running total that includes the 1 seen
    // after the first close.
    EXPECT_EQ(views.townRedraws, 3);
    // The list holds plain pointers to these local objects, so the last one is closed before it
    // goes out of scope.
    first.Close();
}

TEST_F(ParchmentTest, ExcludeAllFromClipCutsNewestFirst) {
    std::vector<int32_t> cuts;
    CTestParchment a(1, &cuts);
    CTestParchment b(2, &cuts);
    CTestParchment c(3, &cuts);
    a.Open();
    b.Open();
    c.Open();
    CParchmentBase::ExcludeAllFromClip();
    // Each ExcludeFromClip appends its own number, so opening 1, 2, 3 and reading 3, 2, 1 shows a
    // walk from the end of the list.
    EXPECT_EQ(cuts, (std::vector<int32_t>{3, 2, 1}));
    c.Close();
    b.Close();
    a.Close();
}

TEST_F(ParchmentTest, TileMapsFromAFixedSeed) {
    LoadTiles(kDialogTileCount);
    struct Case {
        bool framed;
        int topLeft, topFirst, topRight, bottomLeft, bottomFirst, bottomRight;
    };
    // Each row gives the fixed corner tiles and the first of three edge variants. Framed top edges
    // use 5 to 7 and bottom edges 26 to 28; unframed ones use 10 to 12 and 21 to 23.
    for (const Case& c : {Case{true, 4, 5, 8, 25, 26, 29}, Case{false, 9, 10, 13, 20, 21, 24}}) {
        SCOPED_TRACE(c.framed ? "framed" : "not framed");
        for (const int32_t rows : {2, 4}) {
            // The seed must be set before CreateTileMap draws from the generator, and it must
            // equal the seed of the replay below.
            g_UiRandom.Seed(7);
            const uint32_t before = g_SimRandom.State();
            CTestDialog dialog;
            CDialogBG::LoadSharedSettings("./scripts/tiles.ini", 0);
            // The extra 5 and 31 pixels are less than one tile. 6 * 32 + 5 = 197 still gives 6
            // columns, so partial tiles are dropped, not rounded up.
            dialog.CreateTileMap(6 * kTile + 5, rows * kTile + 31, c.framed);
            ASSERT_EQ(dialog.GetMapWidth(), 6);
            ASSERT_EQ(dialog.GetMapHeight(), rows);
            EXPECT_EQ(dialog.GetTile(0, 0), c.topLeft);
            EXPECT_EQ(dialog.GetTile(5, 0), c.topRight);
            EXPECT_EQ(dialog.GetTile(0, rows - 1), c.bottomLeft);
            EXPECT_EQ(dialog.GetTile(5, rows - 1), c.bottomRight);
            // W - 2 random top-edge tiles, each followed by its bottom-edge tile, from the UI's
            // generator only.
            CRandom replay(7);
            for (int32_t i = 1; i <= 4; ++i) {
                EXPECT_EQ(dialog.GetTile(i, 0), c.topFirst + replay.Next() % 3);
                EXPECT_EQ(dialog.GetTile(i, rows - 1), c.bottomFirst + replay.Next() % 3);
            }
            // Middle rows are drawn after both edges, row by row: the left tile, four inner tiles,
            // then the right tile. Changing that order in the dialog shifts every later value.
            // Left, inner and right tiles come from 14 to 16, 30 to 38 and 17 to 19.
            for (int32_t row = 1; row < rows - 1; ++row) {
                EXPECT_EQ(dialog.GetTile(0, row), 14 + replay.Next() % 3);
                for (int32_t i = 1; i <= 4; ++i)
                    EXPECT_EQ(dialog.GetTile(i, row), 30 + replay.Next() % 9);
                EXPECT_EQ(dialog.GetTile(5, row), 17 + replay.Next() % 3);
            }
            // Equal states mean equally many draws: 8 at height 2, and 8 + 2 * 6 = 20 at height 4.
            // A surplus draw would show here even if every tile matched.
            EXPECT_EQ(g_UiRandom.State(), replay.State()) << "no middle rows drawn at height 2";
            // The simulation's generator must not move, so building a dialog cannot change the
            // course of the simulation.
            EXPECT_EQ(g_SimRandom.State(), before);
        }
    }
}

TEST_F(ParchmentTest, ResizeKeepsRowsAtOneWidthAndBuildsAFreshMapForAnother) {
    LoadTiles(kDialogTileCount);
    CTestDialog dialog;
    CDialogBG::LoadSharedSettings("./scripts/tiles.ini", 0);
    // This gives 5 columns and 3 rows. Growing to 5 rows keeps rows 0 and 1, moves old row 2 to
    // row 4 and puts new middle rows at 2 and 3.
    dialog.CreateTileMap(5 * kTile, 3 * kTile, false);
    const int32_t middle = dialog.GetTile(0, 1);
    dialog.CreateTileMap(5 * kTile, 5 * kTile, false);  // same frame: a resize
    ASSERT_EQ(dialog.GetMapHeight(), 5);
    EXPECT_EQ(dialog.GetTile(0, 1), middle) << "kept row";
    EXPECT_EQ(dialog.GetTile(0, 4), 20) << "the old last row moves down";
    for (int32_t row = 2; row < 4; ++row)
        EXPECT_GE(dialog.GetTile(0, row), 14) << "new middle rows";

    // The width changes from 5 to 9 columns, so the old rows no longer fit and the corners are
    // expected at their new places.
    dialog.ResizeTileMap(9 * kTile, 2 * kTile);
    ASSERT_EQ(dialog.GetMapWidth(), 9);
    ASSERT_EQ(dialog.GetMapHeight(), 2);
    EXPECT_EQ(dialog.GetTile(0, 0), 9);
    EXPECT_EQ(dialog.GetTile(8, 0), 13);
    EXPECT_EQ(dialog.GetTile(0, 1), 20);
    EXPECT_EQ(dialog.GetTile(8, 1), 24);
    for (int32_t i = 1; i < 8; ++i) {
        EXPECT_GE(dialog.GetTile(i, 0), 10);
        EXPECT_LE(dialog.GetTile(i, 0), 12);
    }
}

TEST_F(ParchmentTest, NoTileMapWithoutATileSize) {
    LoadTiles(kDialogTileCount, 0);
    CTestDialog dialog;
    CDialogBG::LoadSharedSettings("./scripts/tiles.ini", 0);
    dialog.CreateTileMap(200, 100, true);
    // A tile size of 0 would be a divisor when columns and rows are counted, so no map is made,
    // and a later resize must not make one either.
    EXPECT_FALSE(dialog.HasTileMap());
    dialog.ResizeTileMap(300, 100);
    EXPECT_FALSE(dialog.HasTileMap());
    dialog.SetSize(200, 100, 1);
    dialog.DrawBackground({0, 0, 200, 100});  // nothing to draw, nothing divides
}

TEST_F(ParchmentTest, TilesTheTextureLacksAreLeftOut) {
    // 20 pieces (0..19): the top corners and the edges of a plain map exist, the bottom row and
    // the inner tiles do not.
    LoadTiles(20);
    CTestDialog dialog;
    CDialogBG::LoadSharedSettings("./scripts/tiles.ini", 0);
    dialog.CreateTileMap(4 * kTile, 3 * kTile, false);
    dialog.SetPosition(100, 100, 0);
    dialog.SetSize(4 * kTile, 3 * kTile, 1);
    dialog.SetVisible(true);
    // DrawBackground takes no target, so it is called from the Draw of a child drawable. That
    // redirects rendering to the target it is given and puts the old destination back afterwards.
    struct Drawer : CDrawable {
        CTestDialog* dialog = nullptr;
        bool LoadFromIni(const char*, int32_t) override { return true; }
        bool SaveToIni(const char*, int32_t) override { return false; }
        void Draw(intptr_t target, Point3) override {
            const intptr_t old = dod_SetRenderDest(target);
            dialog->DrawBackground({100, 100, 100 + 4 * kTile, 100 + 3 * kTile});
            dod_SetRenderDest(old);
        }
    } drawer;
    drawer.dialog = &dialog;
    drawer.SetSize(800, 600, 1);
    drawer.SetVisible(true);
    m_screen.AddChildXYZ(&drawer, 0, 0, 0);
    Step(2);
    EXPECT_TRUE(PixelIs(100 + 5, 100 + 5, kParchmentColour)) << "top-left corner, tile 9";
    EXPECT_TRUE(PixelIs(100 + 3 * kTile + 5, 100 + 5, kParchmentColour)) << "top-right corner, tile 13";
    EXPECT_TRUE(PixelIs(100 + 5, 100 + kTile + 5, kParchmentColour)) << "left edge, 14..16";
    // This samples (105, 169), in the third row. Black means nothing was painted there, so the
    // missing piece is skipped and not replaced by another.
    EXPECT_TRUE(PixelIs(100 + 5, 100 + 2 * kTile + 5, 0)) << "tile 20 is missing";
    EXPECT_TRUE(PixelIs(100 + kTile + 5, 100 + kTile + 5, 0)) << "inner tiles are missing";
    // The drawer is local while the screen belongs to the fixture, so it is taken out before its
    // lifetime ends.
    m_screen.RemoveChild(&drawer);
}
