// Presenting frames: the game's path (offscreen buffer, clip rectangles onto the back
// buffer, then the screen), dirty-rectangle presents, flips, drawing onto the screen itself
// and the cursor.
#include "ScreenFixture.h"

#include "pixmoor/device2d/screen/RenderViewport.h"

#include <cmath>
#include <functional>

namespace {

TEST_F(ScreenTest, APresentedFrameShowsTheOffscreenPicture) {
    Start();
    ASSERT_NE(Open(800, 600, 32, 0), nullptr);
    Fill(0, 0, 320, 240, 0xFF102030);
    Fill(10, 20, 30, 40, 0xFFFF8000);
    Dirty({{0, 0, 320, 240}});
    PresentLikeTheGame();
    const kvplat::PresentedFrame f = Frame();
    // The frame has the size of the window's client area, not that of the 800 x 600 screen.
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 240);
    struct Probe {
        int32_t x, y;
        uint32_t colour;
    };
    // Fills take x, y, width and height, while dirty rectangles take left, top, right and bottom.
    // The second fill thus covers columns 10 to 39 and rows 20 to 59, and the probes sit on both
    // sides of those edges.
    const Probe probes[] = {{0, 0, 0xFF102030},    {9, 20, 0xFF102030},  {10, 20, 0xFFFF8000},
                            {39, 59, 0xFFFF8000},  {40, 59, 0xFF102030}, {39, 60, 0xFF102030},
                            {319, 239, 0xFF102030}};
    for (const Probe& p : probes)
        EXPECT_EQ(f.Pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(ScreenTest, OnlyTheClipRectanglesAreBroughtToTheScreen) {
    Start();
    ASSERT_NE(Open(800, 600, 32, 0), nullptr);
    Fill(0, 0, 320, 240, 0xFF0000FF);
    Dirty({{0, 0, 320, 240}});
    // A full blue frame goes out first, so that pixels the second present leaves alone can be
    // recognised.
    dod_OffscreenToFront_RC();
    ASSERT_EQ(Frame().Pixel(200, 200), 0xFF0000FFu);

    Fill(0, 0, 320, 240, 0xFF00FF00);
    // Right and bottom are exclusive: the first rectangle ends at pixel (49, 29), the second at
    // (209, 219).
    Dirty({{10, 10, 50, 30}, {200, 100, 210, 220}});
    const uint32_t presentsBefore = Frame().presentCount;
    dod_OffscreenToFront_RC();
    const kvplat::PresentedFrame f = Frame();
    EXPECT_GT(f.presentCount, presentsBefore);
    EXPECT_EQ(f.Pixel(10, 10), 0xFF00FF00u);
    EXPECT_EQ(f.Pixel(49, 29), 0xFF00FF00u);
    EXPECT_EQ(f.Pixel(205, 219), 0xFF00FF00u);
    EXPECT_EQ(f.Pixel(50, 29), 0xFF0000FFu) << "outside the rectangles the old frame stays";
    EXPECT_EQ(f.Pixel(100, 100), 0xFF0000FFu);
    EXPECT_EQ(f.Pixel(205, 220), 0xFF0000FFu);
    // The window was brought up to date in those rectangles only.
    ASSERT_FALSE(f.lastDirty.empty());
    // The update may arrive in more pieces than there were rectangles, so each piece only has to
    // lie inside one of the two.
    for (const kvplat::DisplayRect& r : f.lastDirty) {
        const bool first = r.left >= 10 && r.right <= 50 && r.top >= 10 && r.bottom <= 30;
        const bool second = r.left >= 200 && r.right <= 210 && r.top >= 100 && r.bottom <= 220;
        EXPECT_TRUE(first || second) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST_F(ScreenTest, TheBackBufferKeepsWhatWasNotRedrawn) {
    Start();
    ASSERT_NE(Open(800, 600, 16, 1), nullptr);
    // Frame 1: everything red.
    Fill(0, 0, 800, 600, 0xFFFF0000);
    // Pure red and pure blue suit this test because full and empty channels come through a 16-bit
    // screen unchanged.
    Dirty({{0, 0, 800, 600}});
    PresentLikeTheGame();
    // Frame 2: the offscreen buffer turns blue, but only one rectangle is dirty.
    Fill(0, 0, 800, 600, 0xFF0000FF);
    Dirty({{100, 100, 200, 150}});
    PresentLikeTheGame();
    const kvplat::PresentedFrame f = Frame();
    ASSERT_EQ(f.width, 800);
    EXPECT_EQ(f.Pixel(150, 120), 0xFF0000FFu);
    // The offscreen buffer is blue everywhere by now, so red here can only be what frame 1 left
    // behind.
    EXPECT_EQ(f.Pixel(99, 120), 0xFFFF0000u);
    EXPECT_EQ(f.Pixel(700, 500), 0xFFFF0000u);
    // The same again after a switch to the mode the screen has.
    const ScreenMode same{800, 600, 16, 0};
    ASSERT_EQ(dod_SwitchScreenMode(&same), 1);
    // One dirty pixel keeps the offscreen buffer from repainting the rest, so the frame after the
    // switch shows what was kept from before.
    Dirty({{0, 0, 1, 1}});
    PresentLikeTheGame();
    EXPECT_EQ(Frame().Pixel(150, 120), 0xFF0000FFu);
    EXPECT_EQ(Frame().Pixel(700, 500), 0xFFFF0000u);
}

TEST_F(ScreenTest, FlipsAndCopiesByScreenKind) {
    Start();
    ASSERT_NE(Open(800, 600, 32, 1), nullptr);
    Fill(0, 0, 800, 600, 0xFF445566);
    dod_Flip();
    EXPECT_EQ(Frame().Pixel(799, 599), 0xFF445566u) << "a full-screen flip shows the back buffer";
    Fill(0, 0, 800, 600, 0xFF112233);
    dod_OffscreenToFront();
    EXPECT_EQ(Frame().Pixel(0, 0), 0xFF112233u);
    // The back buffer keeps its pixels over a flip (nothing is swapped).
    dod_SwapBuffer(1);
    EXPECT_EQ(BackBufferPixel(5, 5), 0xFF112233u);
    EXPECT_EQ(Frame().Pixel(5, 5), 0xFF112233u);
    dod_DestroyActiveScreen();

    CVideoPrimarySurface* windowed = Open(800, 600, 32, 0);
    ASSERT_NE(windowed, nullptr);
    // A windowed screen does not flip and answers -1, yet dod_Flip() below still gets the picture
    // out, by copying.
    EXPECT_EQ(windowed->Flip(1), -1);
    Fill(0, 0, 320, 240, 0xFF778899);
    dod_Flip();
    EXPECT_EQ(Frame().Pixel(319, 239), 0xFF778899u) << "a windowed flip copies into the client area";
}

TEST_F(ScreenTest, CopiesWithinTheBackBuffer) {
    Start();
    ASSERT_NE(Open(800, 600, 32, 1), nullptr);
    Fill(0, 0, 800, 600, 0xFF000000);
    // A 10 x 10 patch on black is the source for the copies; once it is in the back buffer, a
    // patch found elsewhere was put there by a copy.
    Fill(0, 0, 10, 10, 0xFFABCDEF);
    dod_OffscreenToFront();
    // -3 names the back buffer, here as source and destination at once.
    dod_SetRenderSource(-3);
    dod_SetRenderDest(-3);
    EXPECT_EQ(dod_Blt(0, 0, 0, 0, 10, 10, 0), 0) << "onto itself at the same place: nothing to do";
    EXPECT_EQ(dod_Blt(0, 0, 20, 0, 10, 10, 0), 0);
    EXPECT_EQ(BackBufferPixel(25, 5), 0xFFABCDEFu);
    // With this setting on, a copy inside the back buffer is turned down with -2. The setting is
    // global, so it is put back to 0 right after.
    g_GlSettings.NoHardwareScroll = 1;
    EXPECT_EQ(dod_Blt(0, 0, 40, 0, 10, 10, 0), -2);
    g_GlSettings.NoHardwareScroll = 0;
    // A negative source y draws the part that exists.
    EXPECT_EQ(dod_Blt(0, -5, 60, 0, 10, 10, 0), 0);
    // Source rows -5 to -1 do not exist, so destination rows 0 to 4 stay black, and source rows 0
    // to 4 land on rows 5 to 9.
    EXPECT_EQ(BackBufferPixel(65, 4), 0xFF000000u);
    EXPECT_EQ(BackBufferPixel(65, 5), 0xFFABCDEFu);
    EXPECT_EQ(BackBufferPixel(65, 9), 0xFFABCDEFu);
    EXPECT_EQ(BackBufferPixel(65, 10), 0xFF000000u) << "the source's rows 5..9 lie outside the copy";
    // The source would start at column 900 of a buffer 800 columns wide.
    EXPECT_EQ(dod_Blt(900, 0, 0, 0, 10, 10, 0), -3) << "nothing of the source lies inside";
}

TEST_F(ScreenTest, LinesAndFillsOntoTheScreenAreShownAtOnce) {
    // Each depth runs through its own Start() and dod_ShotDown(), so the second does not build on
    // the first one's screen.
    for (uint32_t bits : {32u, 16u}) {
        SCOPED_TRACE(bits);
        Start();
        ASSERT_NE(Open(800, 600, bits, 1), nullptr);
        Fill(0, 0, 800, 600, 0xFF000000);
        dod_OffscreenToFront();
        // dod_SetRenderDest() returns the former destination, which is put back before the frame
        // is read.
        const intptr_t dest = dod_SetRenderDest(-2);
        EXPECT_EQ(dod_GetRenderDest(), -2);
        dod_SetConstantColor(0xFFFFFFFF);
        dod_FillSolidRect(100, 100, 20, 10);
        dod_SetConstantColor(0xFF00FF00);
        // Both end pixels belong to the line, so columns 0 to 9 are drawn and column 10 is not.
        dod_DrawLine(0.0f, 300.0f, 9.0f, 300.0f);
        // Lines and fills are clipped like any texture's: the clip rectangle holds here.
        dod_Set2dClippingMode(CLIP_RECT);
        dod_SetClipRect_4i(0, 0, 400, 400);
        dod_SetConstantColor(0xFFFF0000);
        // Columns and rows 390 to 439 are cut at the exclusive edge 400, leaving 399 as the last
        // one drawn.
        dod_FillSolidRect(390, 390, 50, 50);
        dod_Set2dClippingMode(CLIP_NONE);
        dod_SetRenderDest(dest);
        // No present or flip follows the drawing calls, so the frame can only hold what they
        // brought to the screen themselves.
        const kvplat::PresentedFrame f = Frame();
        EXPECT_EQ(f.Pixel(100, 100), 0xFFFFFFFFu);
        EXPECT_EQ(f.Pixel(119, 109), 0xFFFFFFFFu);
        EXPECT_EQ(f.Pixel(120, 109), 0xFF000000u);
        EXPECT_EQ(f.Pixel(0, 300), 0xFF00FF00u);
        EXPECT_EQ(f.Pixel(9, 300), 0xFF00FF00u);
        EXPECT_EQ(f.Pixel(10, 300), 0xFF000000u);
        EXPECT_EQ(f.Pixel(399, 399), 0xFFFF0000u);
        EXPECT_EQ(f.Pixel(400, 400), 0xFF000000u);
        dod_ShotDown();
    }
}

TEST_F(ScreenTest, TheRenderSurfaceDrawsNothingInSoftware) {
    Start();
    ASSERT_NE(Open(800, 600, 32, 1), nullptr);
    Fill(0, 0, 800, 600, 0xFF000000);
    dod_OffscreenToFront();
    const intptr_t dest = dod_SetRenderDest(-3);
    dod_SetConstantColor(0xFFFFFFFF);
    dod_FillSolidRect(0, 0, 100, 100);
    dod_DrawLine(0, 0, 50, 50);
    dod_SetRenderSource(-1);
    // The answer is 1 even though no pixel changes, so the return value does not tell whether
    // something was drawn.
    EXPECT_EQ(dod_DrawBitmapRect(0, 0, 0, 0, 10, 10), 1) << "a source that is no hardware texture: nothing";
    dod_SetRenderDest(dest);
    EXPECT_EQ(BackBufferPixel(5, 5), 0xFF000000u);
    EXPECT_EQ(BackBufferPixel(20, 20), 0xFF000000u);
    // BeginScene() answers 0 here and does not raise the nesting count, so there is no open scene
    // left to balance.
    EXPECT_EQ(ActiveScreen()->m_RenderSurface->BeginScene(), 0);
    EXPECT_EQ(ActiveScreen()->m_RenderSurface->m_SceneNesting, 0);
}

TEST_F(ScreenTest, TheFirstUseOfARenderSurfaceSetsTheDefaultState) {
    Start();
    CVideoPrimarySurface* screen = Open(800, 600, 32, 1);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(dod_GetRenderDest(), -4) << "the offscreen buffer";
    EXPECT_EQ(dod_GetConstantColor(), 0xFFFFFFFFu);
    // A colour that differs from the default, so that a reset by the second MakeCurrent() would be
    // noticed.
    dod_SetConstantColor(0x80123456);
    ASSERT_EQ(screen->m_RenderSurface->MakeCurrent(), 1);
    EXPECT_EQ(dod_GetConstantColor(), 0x80123456u) << "a second use keeps the state";
    ASSERT_NE(Open(1024, 768, 32, 1), nullptr);
    EXPECT_EQ(dod_GetConstantColor(), 0xFFFFFFFFu) << "a new screen's render surface sets it again";
}

TEST_F(ScreenTest, TheCursorIsReportedInLogicalCoordinates) {
    Start();
    CVideoPrimarySurface* screen = Open(800, 600, 32, 0);
    ASSERT_NE(screen, nullptr);
    kvplat::SetCursorClientPos(m_window, 120, 64);
    int32_t cursor[3] = {};
    EXPECT_EQ(dod_GetCursorData(cursor), 1);
    EXPECT_EQ(cursor[0], 120);
    EXPECT_EQ(cursor[1], 64);
    EXPECT_EQ(cursor[2], 1);
    // 0x8000 acts as a scale of one half, so client position (120, 64) is reported as (60, 32).
    screen->m_RenderSurface->m_Viewport.SetScale(0x8000, 0x8000);
    EXPECT_EQ(dod_GetCursorData(cursor), 1);
    EXPECT_EQ(cursor[0], 60);
    EXPECT_EQ(cursor[1], 32);
    dod_DestroyActiveScreen();
    // A marker value: it shows that a refused call leaves the array as it was.
    cursor[0] = -1;
    EXPECT_EQ(dod_GetCursorData(cursor), 0) << "the placeholder has no window";
    EXPECT_EQ(cursor[0], -1);
}

TEST_F(ScreenTest, AScaledViewportScalesTheCopies) {
    Start();
    CVideoPrimarySurface* screen = Open(800, 600, 32, 1);
    ASSERT_NE(screen, nullptr);
    Fill(0, 0, 800, 600, 0xFF000000);
    Fill(0, 0, 40, 40, 0xFF00FF00);
    dod_OffscreenToFront();
    // Changed only in the offscreen buffer, after the back buffer received the green square, so
    // red in the back buffer must come from the copy below.
    Fill(0, 0, 40, 40, 0xFFFF0000);
    // Logical coordinates at half size: the copy of (0,0)-(20,20) covers (0,0)-(10,10).
    screen->m_RenderSurface->m_Viewport.SetScale(0x8000, 0x8000);
    const intptr_t source = dod_SetRenderSource(-1);
    const intptr_t dest = dod_SetRenderDest(-3);
    dod_Blt(0, 0, 0, 0, 20, 20, 0);
    dod_SetRenderSource(source);
    dod_SetRenderDest(dest);
    // Half of 20 is 10, so the copy covers pixels 0 to 9 and the green of the earlier present
    // begins at 10.
    EXPECT_EQ(BackBufferPixel(9, 9), 0xFFFF0000u);
    EXPECT_EQ(BackBufferPixel(10, 10), 0xFF00FF00u);
}

// A smaller viewport than the screen scales the copies up; a new screen size puts the
// viewport back to 1:1, so presenting covers the whole screen as before.
TEST_F(ScreenTest, ScreenDimensionsScaleTheCopiesUntilTheScreenSizeChanges) {
    Start();
    ASSERT_NE(Open(800, 600, 32, 0, 800, 600), nullptr);
    Fill(0, 0, 800, 600, 0xFF000000);
    Fill(0, 0, 80, 80, 0xFF00FF00);
    dod_OffscreenToFront();
    Fill(0, 0, 80, 80, 0xFFFF0000);
    // 800 / 400 = 2 and 600 / 300 = 2, so the 20 x 20 copy covers pixels 0 to 39 each way in the
    // back buffer.
    dod_SetScreenDimensions(0, 0, 400, 300, 1.0f, 1000.0f);
    const intptr_t source = dod_SetRenderSource(-1);
    const intptr_t dest = dod_SetRenderDest(-3);
    dod_Blt(0, 0, 0, 0, 20, 20, 0);
    dod_SetRenderSource(source);
    dod_SetRenderDest(dest);
    EXPECT_EQ(BackBufferPixel(39, 39), 0xFFFF0000u) << "twice its size";
    EXPECT_EQ(BackBufferPixel(40, 40), 0xFF00FF00u);

    kvplat::SetClientSize(m_window, 500, 400);
    Fill(0, 0, 500, 400, 0xFF214184);
    dod_OffscreenToFront();
    const kvplat::PresentedFrame f = Frame();
    ASSERT_EQ(f.width, 500);
    ASSERT_EQ(f.height, 400);
    // The far corner shows that the copy reaches across the whole new client area.
    EXPECT_EQ(f.Pixel(499, 399), 0xFF214184u);
}

TEST_F(ScreenTest, ScreenDrawingKeepsToItsAreaAndTakesANaNLineEndAsZero) {
    for (uint32_t bits : {32u, 16u}) {
        SCOPED_TRACE(bits);
        const kvplat::PresentedFrame f = DrawStraightOntoScreen(bits, [] {
            dod_SetConstantColor(0xFF00FF00);
            // The NaN start counts as 0, so the line runs from column 0 to column 4 on row 5.
            dod_DrawLine(std::nanf(""), 5.0f, 4.0f, 5.0f);
            // A fill over the screen's corner is cut to the screen; a second, smaller one
            // reuses what the first one drew around.
            dod_SetConstantColor(0xFFFF0000);
            // The fill asks for columns 790 to 839 and rows 590 to 639; drawing ends at column 799
            // and row 599.
            dod_FillSolidRect(790, 590, 50, 50);
            dod_SetConstantColor(0xFFFFFFFF);
            // Only (795, 595) to (796, 596) may turn white; red at (797, 597) shows that the
            // larger fill around it survives.
            dod_FillSolidRect(795, 595, 2, 2);
        });
        EXPECT_EQ(f.Pixel(0, 5), 0xFF00FF00u);
        EXPECT_EQ(f.Pixel(4, 5), 0xFF00FF00u);
        EXPECT_EQ(f.Pixel(5, 5), 0xFF000000u);
        EXPECT_EQ(f.Pixel(789, 595), 0xFF000000u);
        EXPECT_EQ(f.Pixel(790, 590), 0xFFFF0000u);
        EXPECT_EQ(f.Pixel(799, 599), 0xFFFF0000u);
        EXPECT_EQ(f.Pixel(795, 595), 0xFFFFFFFFu);
        EXPECT_EQ(f.Pixel(796, 596), 0xFFFFFFFFu);
        EXPECT_EQ(f.Pixel(797, 597), 0xFFFF0000u);
        dod_ShotDown();
    }
}

}  // namespace

namespace {

// Writes one colour into the whole back buffer behind the library's back, so that a frame
// shows which parts of the back buffer a present took.
void PaintBackBuffer(uint32_t argb) {
    // The surface is locked through kvplat directly, so no drawing export sees the change and
    // marks it as something to present.
    kvplat::SurfaceDesc d;
    ASSERT_EQ(kvplat::LockSurface(g_SurfaceSet.renderTarget, &d), kvplat::DISP_OK);
    // The loop writes four bytes per pixel, which fits only a 32-bit surface.
    ASSERT_EQ(d.bitsPerPixel, 32u);
    for (int32_t y = 0; y < d.height; ++y)
        for (int32_t x = 0; x < d.width; ++x)
            std::memcpy(static_cast<uint8_t*>(d.pixels) + size_t(y) * size_t(d.pitch) + size_t(x) * 4, &argb,
                        4);
    kvplat::UnlockSurface(g_SurfaceSet.renderTarget);
}

// Each case presents a black frame, paints the back buffer green unseen and then applies its
// change. The next present has one small dirty rectangle. A probe that stays black means the
// window kept its old picture there; green means the present took that part of the back buffer
// again. Blue belongs only inside the dirty rectangle, where the offscreen buffer was copied.
TEST_F(ScreenTest, APresentCopiesWhatChangedUnlessTheWholeScreenWasDisturbed) {
    constexpr uint32_t kBlack = 0xFF000000u, kDrawn = 0xFF0000FFu, kUnseen = 0xFF00FF00u;
    struct Case {
        const char* name;
        int32_t fullScreen;
        std::function<void()> change;
        // Both probes lie outside the dirty rectangle and inside 400 x 300, the client size one of
        // the cases switches to.
        uint32_t at100, at300;            // the frame at (100, 100) and (300, 150) afterwards
        kvplat::DisplayRect alsoTaken{};  // taken again besides the changed rectangle
    };
    const Case cases[] = {
        {"nothing", 0, [] {}, kBlack, kBlack},
        {"a fill straight onto the screen, covered again by the back buffer",
         0,
         [] {
             // The white fill covers 90 to 109 each way, so the first probe lies inside it and the
             // second outside. The present has to cover that spot again from the back buffer,
             // which is green there.
             const intptr_t dest = dod_SetRenderDest(-2);
             Fill(90, 90, 20, 20, 0xFFFFFFFF);
             dod_SetRenderDest(dest);
         },
         kUnseen,
         kBlack,
         {90, 90, 110, 110}},
        {"a switch to the same mode", 0,
         [] {
             const ScreenMode same{800, 600, 32, 0};
             // A failed ASSERT leaves only this lambda, not the test around it.
             ASSERT_EQ(dod_SwitchScreenMode(&same), 1);
         },
         kUnseen, kUnseen},
        {"a restore", 0, [] { ActiveScreen()->RestoreSurfaces(); }, kUnseen, kUnseen},
        {"a new client size", 0, [this] { kvplat::SetClientSize(m_window, 400, 300); }, kUnseen, kUnseen},
        {"a full-screen screen activated again", 1,
         [this] { kvplat::SendWindowMessage(m_window, kvplat::WM_ACTIVATEAPP, 1, 0); }, kUnseen, kUnseen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        ASSERT_NE(Open(800, 600, 32, c.fullScreen, 800, 600), nullptr);
        Fill(0, 0, 800, 600, kBlack);
        Dirty({{0, 0, 800, 600}});
        PresentLikeTheGame();
        // Painted after the present, so the window still shows black while the back buffer no
        // longer does.
        PaintBackBuffer(kUnseen);
        c.change();
        Fill(0, 0, 800, 600, kDrawn);
        Dirty({{10, 10, 20, 20}});
        PresentLikeTheGame();
        const kvplat::PresentedFrame f = Frame();
        EXPECT_EQ(f.Pixel(15, 15), kDrawn);
        EXPECT_EQ(f.Pixel(100, 100), c.at100);
        EXPECT_EQ(f.Pixel(300, 150), c.at300);
        // A black second probe marks the cases where the window should take single rectangles; in
        // the others the whole screen is taken again and this check would not hold.
        if (c.at300 == kBlack) {
            // The window took the changed rectangles only.
            auto within = [](const kvplat::DisplayRect& r, const kvplat::DisplayRect& in) {
                return r.left >= in.left && r.top >= in.top && r.right <= in.right && r.bottom <= in.bottom;
            };
            for (const kvplat::DisplayRect& r : f.lastDirty)
                EXPECT_TRUE(within(r, {10, 10, 20, 20}) || within(r, c.alsoTaken))
                    << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        }
        // The clipper is deselected before it is freed, and the pointer is cleared so that the
        // next case does not meet a freed one.
        dod_SetActiveClipper(nullptr);
        dod_FreeClipper(m_clipper);
        m_clipper = nullptr;
        dod_ShotDown();
    }
}

TEST_F(ScreenTest, TheFirstFrameOfAScreenIsWhole) {
    Start();
    ASSERT_NE(Open(800, 600, 32, 1), nullptr);
    // Green marks what comes from the back buffer. The dirty rectangle covers only 10 to 19 each
    // way, so green at the far corner shows that the first present took the whole back buffer and
    // not just the part marked as changed.
    PaintBackBuffer(0xFF00FF00u);
    Fill(0, 0, 800, 600, 0xFF0000FFu);
    Dirty({{10, 10, 20, 20}});
    PresentLikeTheGame();
    const kvplat::PresentedFrame f = Frame();
    EXPECT_EQ(f.Pixel(15, 15), 0xFF0000FFu);
    EXPECT_EQ(f.Pixel(799, 599), 0xFF00FF00u);
}

}  // namespace
