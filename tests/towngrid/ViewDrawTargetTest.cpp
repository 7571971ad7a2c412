// The offscreen draw target on the real graphics library: the dirty part a scroll leaves in the
// buffer's clipper, the blits and the copy to the screen across the wrap lines, and the states
// in which nothing is drawn.
#include "townview/ViewDrawTarget.h"

#include "../widgets/WidgetFixture.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int32_t kWidth = 200;
constexpr int32_t kHeight = 90;
constexpr int32_t kViewX = 30;
constexpr int32_t kViewY = 40;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr int32_t kClipperOnly = 2;

intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }

class ViewDrawTargetTest : public WidgetTest {
protected:
    // The target is destroyed before the textures are freed, and both go before the base fixture
    // shuts down, so nothing made here outlives the fixture.
    void TearDown() override {
        m_target.reset();
        for (CMemoryTexture* t : m_textures)
            dod_FreeMemoryTexture(t);
        WidgetTest::TearDown();
    }
    // Each call replaces the previous target, so a test can start afresh inside a loop. A failed
    // ASSERT here leaves only this helper, not the test that called it.
    void MakeTarget() {
        m_target = std::make_unique<COffscreenViewTarget>();
        m_target->Init(kWidth, kHeight, kViewX, kViewY);
        ASSERT_NE(m_target->GetBuffer(), nullptr);
        ASSERT_NE(m_target->GetClipper(), nullptr);
    }
    // The returned texture belongs to m_textures and is freed in TearDown, so callers must not
    // free it themselves.
    CMemoryTexture* Solid(int32_t w, int32_t h, uint32_t colour) {
        CMemoryTexture* t = dod_CreateMemoryTexture(w, h, 1);
        EXPECT_NE(t, nullptr);
        m_textures.push_back(t);
        TextureLockRecord rec{};
        EXPECT_TRUE(dod_LockTexture(Handle(t), &rec, 2));
        // The pitch counts bytes, so the row offset is added to a byte pointer before the cast to
        // 32-bit pixels.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rec.pixels) + y * rec.pitch)[x] = colour;
        dod_UnlockTexture(Handle(t));
        return t;
    }
    // The alpha byte is masked off, so expected colours need the same mask. The value for a failed
    // lock has its top byte set and therefore can't equal a masked colour.
    static uint32_t PixelOf(CMemoryTexture* t, int32_t x, int32_t y) {
        TextureLockRecord rec{};
        if (!dod_LockTexture(Handle(t), &rec, 1))
            return 0xDEADBEEF;
        const uint32_t v = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rec.pixels) + y * rec.pitch)[x];
        dod_UnlockTexture(Handle(t));
        return v & 0xFFFFFFu;
    }
    // The buffer columns of row y that lie in the dirty part.
    std::vector<bool> DirtyColumns(int32_t y) const {
        // Each column is probed with a rectangle one pixel in size, in buffer coordinates rather
        // than view coordinates. The clipper and the mode are global state and are put back
        // afterwards.
        CClipRegion* previous = dod_SetActiveClipper(m_target->GetClipper());
        const int32_t mode = dod_Set2dClippingMode(kClipperOnly);
        std::vector<bool> dirty;
        for (int32_t x = 0; x < kWidth; ++x)
            dirty.push_back(dod_IsRectInClippingRegion_4i(x, y, x + 1, y + 1) != 0);
        dod_Set2dClippingMode(mode);
        dod_SetActiveClipper(previous);
        return dirty;
    }
    // Ranges are half open, so {0, 14} marks columns 0 to 13. They must stay within 0 to kWidth,
    // since the index isn't checked.
    static std::vector<bool> Columns(std::initializer_list<std::pair<int32_t, int32_t>> ranges) {
        std::vector<bool> dirty(kWidth, false);
        for (auto [from, to] : ranges)
            for (int32_t x = from; x < to; ++x)
                dirty[static_cast<size_t>(x)] = true;
        return dirty;
    }
    // Fills every dirty pixel with red by one blit over the whole view.
    void PaintDirtyRed() {
        // The blit covers the whole view and relies on the target to clip it to the dirty part.
        // The buffer must be dirty on entry, or BeginDraw returns false and the helper stops
        // there.
        CMemoryTexture* red = Solid(kWidth, kHeight, kRed);
        ASSERT_TRUE(m_target->BeginDraw());
        m_target->Blit(red, kViewX, kViewY, 0, 0, kWidth, kHeight);
        m_target->FinishDraw();
        m_target->Validate();
    }
    // The view as the screen would get it: presented whole into a black texture.
    CMemoryTexture* Presented() {
        // The texture is 230 x 130, just large enough for the view at its offset, so view pixel
        // (vx, vy) is read at (kViewX + vx, kViewY + vy).
        CMemoryTexture* screen = Solid(kViewX + kWidth, kViewY + kHeight, 0xFF000000u);
        const int32_t mode = dod_Set2dClippingMode(0);
        EXPECT_TRUE(m_target->BeginPresent(Handle(screen)));
        m_target->Present(kViewX, kViewY, 0, 0, kWidth, kHeight);
        m_target->EndPresent();
        dod_Set2dClippingMode(mode);
        return screen;
    }

    std::unique_ptr<COffscreenViewTarget> m_target;
    std::vector<CMemoryTexture*> m_textures;
};

TEST_F(ViewDrawTargetTest, ATileScrollDirtiesOnlyTheStripThatCameIn) {
    MakeTarget();
    // Move the wrap origin to 180 first, so that the next strip straddles the wrap line.
    m_target->Scroll(-20, 0);
    EXPECT_EQ(m_target->GetWrapX(), 180);
    // Without this the area left dirty by creation and by the first scroll would mix with the
    // strip under test.
    m_target->Validate();
    EXPECT_TRUE(m_target->IsClean());
    m_target->Scroll(34, 0);
    EXPECT_FALSE(m_target->IsClean());
    EXPECT_EQ(m_target->GetWrapX(), 14);
    // The origin moves from 180 to 180 + 34 - 200 = 14, so the strip fills the 20 columns from 180
    // and the 14 columns from 0.
    const std::vector<bool> expected = Columns({{0, 14}, {180, kWidth}});
    for (int32_t y : {0, kHeight / 2, kHeight - 1})
        EXPECT_EQ(DirtyColumns(y), expected) << "row " << y;

    // Painted and presented, the strip is the view's rightmost 34 columns.
    PaintDirtyRed();
    CMemoryTexture* screen = Presented();
    for (int32_t vx : {0, kWidth - 35})
        EXPECT_EQ(PixelOf(screen, kViewX + vx, kViewY + 10), 0u) << "view x " << vx;
    // With the origin at 14, view columns 166 and 180 come from buffer columns 180 and 194, and
    // view column 199 from column 13 beyond the wrap line.
    for (int32_t vx : {kWidth - 34, kWidth - 20, kWidth - 1})
        EXPECT_EQ(PixelOf(screen, kViewX + vx, kViewY + 10), kRed & 0xFFFFFFu) << "view x " << vx;
}

TEST_F(ViewDrawTargetTest, AScrollDownAndLeftDirtiesTheStripsAtTheBottomAndLeft) {
    MakeTarget();
    m_target->Validate();
    // The view gains 10 columns on the left and 22 rows at the bottom, rows 68 to 89. The checks
    // below take the pixels on either side of both edges.
    m_target->Scroll(-10, 22);
    PaintDirtyRed();
    CMemoryTexture* screen = Presented();
    EXPECT_EQ(PixelOf(screen, kViewX + 9, kViewY + 5), kRed & 0xFFFFFFu) << "left strip";
    EXPECT_EQ(PixelOf(screen, kViewX + 10, kViewY + 5), 0u);
    EXPECT_EQ(PixelOf(screen, kViewX + 100, kViewY + kHeight - 22), kRed & 0xFFFFFFu) << "bottom strip";
    EXPECT_EQ(PixelOf(screen, kViewX + 100, kViewY + kHeight - 23), 0u);
}

TEST_F(ViewDrawTargetTest, LargeScrollsRedrawEverything) {
    struct Case {
        int32_t dx, dy;
        bool all;
    };
    // In whole pixels the limits are 133 columns and 60 rows, so 134 and 61 are the first scrolls
    // that redraw everything.
    const Case cases[] = {
        {kWidth * 2 / 3, 0, false},  // two thirds exactly: still the strip
        {kWidth * 2 / 3 + 1, 0, true},     {kWidth, 0, true}, {-kWidth, 0, true}, {0, kHeight, true},
        {0, -(kHeight * 2 / 3 + 1), true},
    };
    for (const Case& c : cases) {
        MakeTarget();
        // This puts the origin at (180, 10), so that a return to (0, 0) can be told from an origin
        // that never moved.
        m_target->Scroll(-20, 10);
        m_target->Validate();
        m_target->Scroll(c.dx, c.dy);
        const std::vector<bool> all(kWidth, true);
        EXPECT_EQ(DirtyColumns(kHeight / 2) == all, c.all) << c.dx << ", " << c.dy;
        // Row 45 alone can't settle the vertical case: a plain 61-row strip would cover it too,
        // but would leave the vertical origin at 39 instead of 0.
        if (c.all) {
            EXPECT_EQ(m_target->GetWrapX(), 0) << c.dx << ", " << c.dy;
            EXPECT_EQ(m_target->GetWrapY(), 0) << c.dx << ", " << c.dy;
        }
    }
}

TEST_F(ViewDrawTargetTest, NothingIsDrawnOutsideADrawOnADirtyBuffer) {
    MakeTarget();
    CMemoryTexture* red = Solid(kWidth, kHeight, kRed);
    // Dirty after creation, but a blit without BeginDraw draws nothing.
    m_target->Blit(red, kViewX, kViewY, 0, 0, kWidth, kHeight);
    EXPECT_EQ(PixelOf(m_target->GetBuffer(), 50, 50), 0u);

    m_target->Validate();
    EXPECT_FALSE(m_target->BeginDraw()) << "a clean buffer has nothing to draw";
    m_target->InvalidateAll();
    ASSERT_TRUE(m_target->BeginDraw());
    EXPECT_FALSE(m_target->BeginDraw()) << "already drawing";
    EXPECT_FALSE(m_target->BeginPresent(-4)) << "presenting while drawing";
    m_target->FinishDraw();
    // Validate hasn't been called since InvalidateAll, so it is the finished draw that keeps this
    // blit out.
    m_target->Blit(red, kViewX, kViewY, 0, 0, kWidth, kHeight);
    EXPECT_EQ(PixelOf(m_target->GetBuffer(), 50, 50), 0u) << "after FinishDraw";
    EXPECT_TRUE(m_target->BeginPresent(-4));
    EXPECT_FALSE(m_target->BeginDraw()) << "drawing while presenting";
    m_target->EndPresent();
}

TEST_F(ViewDrawTargetTest, TheDirectTargetDrawsEveryFrameAndPresentsNothing) {
    CDirectViewTarget direct;
    direct.Init(kWidth, kHeight, kViewX, kViewY);
    EXPECT_TRUE(direct.BeginDraw());
    direct.Validate();
    EXPECT_TRUE(direct.BeginDraw());
    EXPECT_FALSE(direct.IsClean());
    EXPECT_FALSE(direct.BeginPresent(-4));
    CMemoryTexture* red = Solid(4, 4, kRed);
    CMemoryTexture* screen = Solid(20, 20, 0xFF000000u);
    // The direct target blits into the current render destination, so a texture stands in for the
    // screen and the old destination is restored before the pixels are read.
    const intptr_t dest = dod_SetRenderDest(Handle(screen));
    const int32_t mode = dod_Set2dClippingMode(0);
    // The position is used as given, without subtracting the view's origin: the 4 x 4 block starts
    // at column 5, leaving column 4 black.
    direct.Blit(red, 5, 6, 0, 0, 4, 4);
    dod_Set2dClippingMode(mode);
    dod_SetRenderDest(dest);
    EXPECT_EQ(PixelOf(screen, 5, 6), kRed & 0xFFFFFFu);
    EXPECT_EQ(PixelOf(screen, 4, 6), 0u);
}

}  // namespace
