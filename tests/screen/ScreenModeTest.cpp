// Creating screens, switching their display modes and what survives a switch.
#include "ScreenFixture.h"

#include "pixmoor/device2d/core/StateQuery.h"
#include "pixmoor/device2d/screen/VideoSurface.h"

namespace {

// Opens screens on windows of the memory display and follows them through mode switches, failures,
// window messages and destruction. A typical test starts the library, opens a screen, fills the
// offscreen buffer, brings it to the front and reads the presented frame or the back buffer. The
// active screen, the offscreen buffer and the surface set are globals, so a test must know which
// screen is active before it draws. A gl.cfg has to be written before Start. Screens kept by the
// fixture may be destroyed early, since TearDown skips those no longer live.
TEST_F(ScreenTest, TheMemoryDisplayListsTheSixModes) {
    Start();
    AdapterRecord* adapters = nullptr;
    ASSERT_EQ(dod_GetAdapterInfos(&adapters), 1);
    // Three sizes at two depths each make the six modes.
    ASSERT_EQ(adapters[0].modeCount, 6u);
    for (uint32_t i = 0; i < adapters[0].modeCount; ++i) {
        const DisplayModeEntry& m = adapters[0].modes[i];
        EXPECT_TRUE(m.bitsPerPixel == 16 || m.bitsPerPixel == 32);
        // Width and height are tested as pairs, so a mixed size such as 800 x 768 would fail.
        EXPECT_TRUE((m.width == 800 && m.height == 600) || (m.width == 1024 && m.height == 768) ||
                    (m.width == 1280 && m.height == 1024));
    }
}

TEST_F(ScreenTest, EveryListedModeOpensWindowedAndFullScreen) {
    Start();
    struct Case {
        uint32_t width, height, bits;
        int32_t fullScreen;
    };
    const Case cases[] = {{800, 600, 16, 0},   {1024, 768, 16, 0},  {1280, 1024, 16, 0}, {800, 600, 32, 0},
                          {1024, 768, 32, 0},  {1280, 1024, 32, 0}, {800, 600, 16, 1},   {1024, 768, 16, 1},
                          {1280, 1024, 16, 1}, {800, 600, 32, 1},   {1024, 768, 32, 1},  {1280, 1024, 32, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits) +
                     (c.fullScreen ? " full screen" : " windowed"));
        // The client size of 400 x 300 matches none of the modes, so the checks below can tell
        // whether a buffer took the window's size or the mode's.
        CVideoPrimarySurface* screen = Open(c.width, c.height, c.bits, c.fullScreen, 400, 300);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(ActiveScreen(), screen);
        // A 16-bit mode keeps a 565 back buffer; a 32-bit one a 32-bit back buffer.
        EXPECT_EQ(screen->m_RenderSurface->m_PixelFormat,
                  c.bits == 16 ? kvplat::kPixFmtRGB565 : kvplat::kPixFmtARGB32);
        // The offscreen buffer and the viewport take the mode's size in full screen and the
        // client size in a window.
        const int32_t w = c.fullScreen ? int32_t(c.width) : 400, h = c.fullScreen ? int32_t(c.height) : 300;
        EXPECT_EQ(g_OffscreenBuffer->GetWidth(), w);
        EXPECT_EQ(g_OffscreenBuffer->GetHeight(), h);
        EXPECT_EQ(screen->m_RenderSurface->m_Viewport.Width(), w);
        // This colour survives 16-bit storage unchanged, so one expected value serves both depths:
        // red 0x21 is cut to 4 and widened to (4 << 3) | (4 >> 2) = 0x21, and green 0x41 and blue
        // 0x84 come back the same way.
        Fill(0, 0, w, h, 0xFF214184);
        dod_OffscreenToFront();
        const kvplat::PresentedFrame f = Frame();
        ASSERT_EQ(f.width, w);
        ASSERT_EQ(f.height, h);
        // The last pixel is read because it is wrong if the fill or the copy stops short of the
        // full size.
        EXPECT_EQ(f.Pixel(w - 1, h - 1), 0xFF214184u);
        // Destroyed in each round so that the next mode opens without an earlier screen still
        // alive.
        dod_DestroyActiveScreen();
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ScreenTest, NoModeGivesTheDefaultAndGlCfgOverridesTheCallersRecord) {
    // Must come before Start, which is when the library reads the file.
    m_folder.Write("gl.cfg", "BEGIN D3D\nScreenDepth = 32\nEND\n");
    Start();
    m_window = NewWindow();
    CVideoPrimarySurface* screen = Keep(dod_InitScreen(m_window, 0, nullptr, nullptr));
    ASSERT_NE(screen, nullptr);
    // The starting values are ones the call should not return, so an output left unwritten is
    // noticed.
    uint32_t w = 0, h = 0, bits = 0;
    int32_t fullScreen = -1;
    screen->GetDisplayMode(&w, &h, &bits, &fullScreen);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    EXPECT_EQ(bits, 32u);
    EXPECT_EQ(fullScreen, 0);

    // The record asks for 16 bits and the file for 32. The file wins on depth alone, and the size
    // in the record stays.
    ScreenMode mine{800, 600, 16, 0};
    screen = Keep(dod_InitScreen(NewWindow(), 0, nullptr, &mine));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(mine.bitsPerPixel, 32u) << "the caller's record is changed";
    EXPECT_EQ(mine.width, 800u);
}

TEST_F(ScreenTest, WithoutGlCfgNoModeMeans640x480x16) {
    Start();
    m_window = NewWindow();
    // Opened in full screen, unlike the test above, because the display settings matter below.
    CVideoPrimarySurface* screen = Keep(dod_InitScreen(m_window, 1, nullptr, nullptr));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ModeKey(), (ScreenModeKey{640, 480, 16, 1}));
    // The display lists no 640 x 480: the desktop settings stay, the display mode is set.
    kvplat::DisplaySettings desktop;
    kvplat::GetDesktopSettings(&desktop);
    EXPECT_EQ(kvplat::GetCurrentDisplaySettings(), desktop);
    uint32_t w = 0, h = 0, bits = 0;
    ASSERT_TRUE(kvplat::GetDisplayMode(&w, &h, &bits));
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(Frame().width, 640);
    EXPECT_EQ(screen->m_RenderSurface->m_PixelFormat, kvplat::kPixFmtRGB565);
    // The state query reports the active screen's mode.
    DodStateSmall state{};
    // The size is filled in before the query and names the small form of the record.
    state.size = kStateRecordSmall;
    dod_GetState(&state);
    EXPECT_EQ(state.width, 640u);
    EXPECT_EQ(state.height, 480u);
    EXPECT_EQ(state.bitsPerPixel, 16u);
}

TEST_F(ScreenTest, ForceFullscreenWinsOverForceWindow) {
    m_folder.Write("gl.cfg", "BEGIN D3D\nforcewindow = TRUE\nforcefullscreen = TRUE\nEND\n");
    Start();
    // The call itself asks for a window, so full screen can come only from the file, which sets
    // both options.
    CVideoPrimarySurface* screen = Open(800, 600, 32, 0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->m_FullScreen, 1);
    EXPECT_TRUE(kvplat::IsWindowFullScreen(m_window));
}

TEST_F(ScreenTest, SwitchingToTheSameModeKeepsTheBackBuffer) {
    Start();
    CVideoPrimarySurface* screen = Open(800, 600, 32, 1);
    ASSERT_NE(screen, nullptr);
    Fill(0, 0, 800, 600, 0xFF00FF00);
    // A red patch on green, covering 100 to 109 in both directions; the pixel read at (105, 105)
    // lies inside it and shows whether the picture was kept.
    Fill(100, 100, 10, 10, 0xFFFF0000);
    dod_OffscreenToFront();
    kvplat::DisplaySurface* backBuffer = g_SurfaceSet.renderTarget;
    ASSERT_EQ(BackBufferPixel(105, 105), 0xFFFF0000u);

    const ScreenMode same{800, 600, 32, 0};
    EXPECT_EQ(dod_SwitchScreenMode(&same), 1);
    // An equal pointer alone could hide a cleared surface, so the pixel is read again as well.
    EXPECT_EQ(g_SurfaceSet.renderTarget, backBuffer) << "no surface was rebuilt";
    EXPECT_EQ(BackBufferPixel(105, 105), 0xFFFF0000u);
    EXPECT_EQ(OffscreenPixel(105, 105), 0xFFFF0000u)
        << "the offscreen buffer keeps its picture at the same size";
    EXPECT_EQ(ActiveScreen(), screen);
}

TEST_F(ScreenTest, SwitchingToAnotherModeBuildsNewSurfaces) {
    Start();
    CVideoPrimarySurface* screen = Open(800, 600, 32, 1);
    ASSERT_NE(screen, nullptr);
    // The old surfaces are filled with red so that the black read after the switch must come from
    // a new back buffer.
    Fill(0, 0, 800, 600, 0xFFFF0000);
    dod_OffscreenToFront();

    const ScreenMode deeper{1024, 768, 16, 0};
    ASSERT_EQ(dod_SwitchScreenMode(&deeper), 1);
    EXPECT_EQ(screen->ModeKey(), (ScreenModeKey{1024, 768, 16, 1})) << "full screen stays as it was";
    EXPECT_EQ(screen->m_RenderSurface->m_PixelFormat, kvplat::kPixFmtRGB565);
    EXPECT_EQ(screen->m_RenderSurface->GetWidth(), 1024);
    EXPECT_EQ(BackBufferPixel(10, 10), 0xFF000000u) << "a new back buffer starts black";
    EXPECT_EQ(g_OffscreenBuffer->GetWidth(), 1024);

    // The new mode presents at its own size with the 16-bit colours widened on the way.
    Fill(0, 0, 1024, 768, 0xFF123456);
    dod_OffscreenToFront();
    const kvplat::PresentedFrame f = Frame();
    ASSERT_EQ(f.width, 1024);
    // In 16 bits red 0x12 is cut to 2 and widens to 0x10, green 0x34 is cut to 13 and comes back
    // as 0x34, and blue 0x56 is cut to 10 and widens to 0x52.
    EXPECT_EQ(f.Pixel(1000, 700), 0xFF103452u);
}

TEST_F(ScreenTest, AFailedSwitchPutsTheOldModeBack) {
    Start();
    CVideoPrimarySurface* screen = Open(800, 600, 32, 1);
    ASSERT_NE(screen, nullptr);
    // Emptied here so that the boxes checked below come from the switch alone.
    kvplat::ClearDialogSink();
    const ScreenMode odd{800, 600, 24, 0};
    EXPECT_EQ(dod_SwitchScreenMode(&odd), 0);
    // The mode is set (which switches the active screen at once) and switched: both fail.
    ASSERT_FALSE(Boxes().empty());
    for (const std::string& text : Boxes())
        EXPECT_EQ(text, "SetDisplayMode failed");
    // The screen's own record and the display must both be back at the old mode; one without the
    // other would leave later drawing and presenting in disagreement.
    EXPECT_EQ(screen->ModeKey(), (ScreenModeKey{800, 600, 32, 1}));
    EXPECT_EQ(ActiveScreen(), screen);
    uint32_t w = 0, h = 0, bits = 0;
    ASSERT_TRUE(kvplat::GetDisplayMode(&w, &h, &bits));
    EXPECT_EQ(bits, 32u);
    // The screen works as before.
    Fill(0, 0, 800, 600, 0xFF336699);
    dod_OffscreenToFront();
    EXPECT_EQ(Frame().Pixel(400, 300), 0xFF336699u);
}

TEST_F(ScreenTest, AScreenThatCannotOpenIsDestroyedAndThePlaceholderStandsIn) {
    Start();
    CNullScreen* placeholder = PlaceholderScreen();
    ASSERT_EQ(ActiveScreen(), placeholder);
    m_window = NewWindow();
    // An 8-bit mode cannot be opened, even though a window is given.
    ScreenMode odd{640, 480, 8, 0};
    EXPECT_EQ(dod_InitScreen(m_window, 1, nullptr, &odd), nullptr);
    // The failed screen must not stay active, or later calls would work on a destroyed object.
    EXPECT_EQ(ActiveScreen(), placeholder);
    EXPECT_EQ(dod_InitScreen(nullptr, 0, nullptr, nullptr), nullptr) << "no window";
    EXPECT_EQ(ActiveScreen(), placeholder);
}

TEST_F(ScreenTest, DestroyingTheScreenKeepsTheDisplayModeUntilShutdown) {
    Start();
    // Full screen at 16 bits differs from the library's default mode, so the width read after the
    // destruction can come only from this screen.
    ASSERT_NE(Open(1024, 768, 16, 1), nullptr);
    dod_DestroyActiveScreen();
    EXPECT_EQ(ActiveScreen(), PlaceholderScreen());
    uint32_t w = 0, h = 0, bits = 0;
    EXPECT_TRUE(kvplat::GetDisplayMode(&w, &h, &bits));
    EXPECT_EQ(w, 1024u);
    EXPECT_NE(g_SurfaceSet.primary, nullptr) << "the surfaces stay";
    dod_DestroyActiveScreen();  // the second call does nothing
    EXPECT_EQ(ActiveScreen(), PlaceholderScreen());
    // Presenting on the placeholder shows nothing new.
    const uint32_t presents = Frame().presentCount;
    dod_SwapBuffer(2);
    dod_OffscreenToFront();
    EXPECT_EQ(Frame().presentCount, presents);

    // TearDown calls the shutdown again, so it has to stand being called twice.
    dod_ShotDown();
    EXPECT_FALSE(kvplat::GetDisplayMode(&w, &h, &bits)) << "shutdown restores the display";
    EXPECT_EQ(g_SurfaceSet.primary, nullptr);
}

TEST_F(ScreenTest, AScreenOnANewWindowGetsSurfacesOfItsOwn) {
    Start();
    ASSERT_NE(Open(800, 600, 32, 1), nullptr);
    dod_DestroyActiveScreen();
    kvplat::DestroyDisplayWindow(m_window);
    // Taken off the fixture's list, or TearDown would destroy the window a second time. Open then
    // puts the new window in m_window.
    m_windows.pop_back();
    // The same mode again, on another window: the old surfaces showed in the old window.
    ASSERT_NE(Open(800, 600, 32, 1), nullptr);
    Fill(0, 0, 800, 600, 0xFF13579B);
    dod_OffscreenToFront();
    EXPECT_EQ(Frame().Pixel(1, 1), 0xFF13579Bu);
}

TEST_F(ScreenTest, TwoScreensOnTwoWindowsTakeTurns) {
    Start();
    CVideoPrimarySurface* first = Open(800, 600, 32, 0);
    // Open overwrites m_window, and Frame reads that window, so the first one is remembered here.
    kvplat::DisplayWindow* firstWindow = m_window;
    CVideoPrimarySurface* second = Open(800, 600, 32, 0, 200, 100);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ActiveScreen(), second);
    Fill(0, 0, 200, 100, 0xFF0000FF);
    dod_OffscreenToFront();
    EXPECT_EQ(Frame().Pixel(50, 50), 0xFF0000FFu);

    ASSERT_EQ(dod_SwitchActiveScreen(first), 1);
    EXPECT_EQ(ActiveScreen(), first);
    // 320 is the first window's client width; the buffer was 200 wide for the second screen.
    EXPECT_EQ(g_OffscreenBuffer->GetWidth(), 320);
    Fill(0, 0, 320, 240, 0xFFFFFF00);
    dod_OffscreenToFront();
    kvplat::PresentedFrame f;
    kvplat::ReadPresentedFrame(firstWindow, &f);
    EXPECT_EQ(f.Pixel(300, 200), 0xFFFFFF00u);
    EXPECT_EQ(Frame().Pixel(50, 50), 0xFF0000FFu) << "the other window keeps its frame";

    // Null is a valid argument and activates the placeholder.
    EXPECT_EQ(dod_SwitchActiveScreen(nullptr), 1);
    EXPECT_EQ(ActiveScreen(), PlaceholderScreen());
    // The pointer leads to a frame record, so the call has to reject it without using it as a
    // screen.
    EXPECT_EQ(dod_SwitchActiveScreen(reinterpret_cast<CVideoPrimarySurface*>(&f)), 0) << "not a screen";
}

TEST_F(ScreenTest, TripleBufferingFallsBackToOneBackBuffer) {
    m_folder.Write("gl.cfg", "BEGIN D3D\nTrippleBuffer = TRUE\nEND\n");
    Start();
    ASSERT_NE(Open(800, 600, 32, 1), nullptr);
    // Asking for three buffers still ends with a working chain and a render target, and the user
    // sees no message box.
    EXPECT_EQ(g_SurfaceSet.complexFlippingChain, 1);
    EXPECT_NE(g_SurfaceSet.renderTarget, nullptr);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ScreenTest, TheWindowProcedureFollowsTheScreen) {
    Start();
    kvplat::DisplayWindow* window = NewWindow();
    int calls = 0;
    // The procedure is passed as a plain function pointer, so the lambda can capture nothing; it
    // reaches the local count through this static pointer, set anew on each run.
    static int* counter;
    counter = &calls;
    // Installed before the screen is made, so the screen's own procedure sits in front of this one
    // and passes messages on to it. The 7 marks an answer that came from here.
    kvplat::SetWindowProc(window, [](kvplat::DisplayWindow*, uint32_t, uintptr_t, intptr_t) -> intptr_t {
        ++*counter;
        return 7;
    });
    m_window = window;
    ScreenMode mode{800, 600, 32, 0};
    CVideoPrimarySurface* screen = Keep(dod_InitScreen(window, 0, nullptr, &mode));
    ASSERT_NE(screen, nullptr);
    // The registered AutoPlay message is answered by the screen.
    EXPECT_EQ(kvplat::SendWindowMessage(window, kvplat::RegisterWindowMessage("QueryCancelAutoPlay"), 0, 0),
              1);
    // The screen's answer of 1 ended there; the window's procedure never saw the message.
    EXPECT_EQ(calls, 0);
    // A windowed screen follows a new client size and passes the message on.
    kvplat::SetClientSize(window, 500, 400);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(g_OffscreenBuffer->GetWidth(), 500);
    EXPECT_EQ(screen->m_RenderSurface->m_Viewport.Height(), 400);
    EXPECT_EQ(kvplat::SendWindowMessage(window, kvplat::WM_CLOSE, 0, 0), 7);
    dod_DestroyActiveScreen();
    EXPECT_EQ(kvplat::SendWindowMessage(window, kvplat::WM_CLOSE, 0, 0), 7) << "the old procedure is back";
}

TEST_F(ScreenTest, FullScreenSwallowsMovesAndRestoresAfterReactivation) {
    Start();
    CVideoPrimarySurface* screen = Open(800, 600, 32, 1);
    ASSERT_NE(screen, nullptr);
    // The settings before leaving are compared with the desktop's, so the restored state can be
    // told from the applied one.
    kvplat::DisplaySettings desktop;
    kvplat::GetDesktopSettings(&desktop);
    EXPECT_EQ(kvplat::GetCurrentDisplaySettings(),
              (kvplat::DisplaySettings{800, 600, 32, desktop.refreshRate}))
        << "the listed entry of the mode was applied";

    // The message packs the height in the upper 16 bits and the width in the lower 16, here 100 x
    // 100. The answer 0 comes from the screen.
    EXPECT_EQ(kvplat::SendWindowMessage(m_window, kvplat::WM_SIZE, 0, (100 << 16) | 100), 0);
    EXPECT_EQ(g_OffscreenBuffer->GetWidth(), 800) << "full screen ignores sizes";
    kvplat::SendWindowMessage(m_window, kvplat::WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(kvplat::GetCurrentDisplaySettings(), desktop) << "leaving gives the desktop back";
    // Coming back only marks the surfaces as needing a restore; the work waits for the next
    // present.
    kvplat::SendWindowMessage(m_window, kvplat::WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(g_Display.restoreNeeded, 1);
    dod_SwapBuffer(2);
    EXPECT_EQ(g_Display.restoreNeeded, 0) << "the next present restored the surfaces";
}

TEST_F(ScreenTest, MessageBoxesOfTheLibraryGoThroughTheActiveScreen) {
    Start();
    ASSERT_NE(Open(800, 600, 32, 1), nullptr);
    kvplat::ClearDialogSink();
    dod_MessageBox("hello");
    // Stops the test unless there is exactly one box, which makes the index 0 below valid.
    ASSERT_EQ(Boxes(), std::vector<std::string>{"hello"});
    EXPECT_EQ(kvplat::GetDialogSink()[0].caption, "DOD");
    EXPECT_TRUE(kvplat::IsWindowShown(m_window)) << "the window is shown again";
    uint32_t w = 0, h = 0, bits = 0;
    EXPECT_TRUE(kvplat::GetDisplayMode(&w, &h, &bits)) << "the screen is switched on again";
}

TEST_F(ScreenTest, DisplayPixelFormatsAreClassified) {
    struct Case {
        uint32_t bits, flags, red, green, alpha;
        int32_t code;
    };
    // The alpha layouts carry both flags, so a format with alpha is still an RGB one.
    const uint32_t rgb = kvplat::DISP_PF_RGB, alpha = rgb | kvplat::DISP_PF_ALPHAPIXELS;
    // Code 0 means an unrecognised layout. The same masks can depend on the alpha flag: 0x0F00 and
    // 0x00F0 at 16 bits give 9 with alpha and 0 without, while the 32-bit layout with red at
    // 0x00FF0000 gives 4 either way.
    const Case cases[] = {
        {8, kvplat::DISP_PF_PALETTEINDEXED8, 0, 0, 0, 1},
        {32, alpha, 0x000000FF, 0x0000FF00, 0xFF000000, 3},
        {32, alpha, 0x00FF0000, 0x0000FF00, 0xFF000000, 4},
        {32, rgb, 0x00FF0000, 0x0000FF00, 0, 4},
        {24, rgb, 0x000000FF, 0x0000FF00, 0, 5},
        {24, rgb, 0x00FF0000, 0x0000FF00, 0, 6},
        {24, rgb, 0x0000FF00, 0x00FF0000, 0, 0},
        {16, rgb, 0xF800, 0x07E0, 0, 7},
        {16, rgb, 0x7C00, 0x03E0, 0, 8},
        {16, alpha, 0x0F00, 0x00F0, 0xF000, 9},
        {16, alpha, 0x7C00, 0x03E0, 0x8000, 10},
        {16, rgb, 0x0F00, 0x00F0, 0, 0},
        {12, rgb, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh description for each case keeps masks from the previous row out.
        kvplat::SurfaceDesc d;
        d.bitsPerPixel = c.bits;
        d.formatFlags = c.flags;
        d.redMask = c.red;
        d.greenMask = c.green;
        d.alphaMask = c.alpha;
        uint8_t bytes = 0;
        EXPECT_EQ(ClassifyPixelFormat(d, &bytes), c.code) << c.bits << " bits, red " << std::hex << c.red;
        // An unrecognised layout must report 0 bytes per pixel; otherwise the count has to agree
        // with the display layer's own figure for the code.
        EXPECT_EQ(bytes, c.code ? uint8_t(kvplat::PixelFormatBytes(c.code)) : 0);
    }
}

}  // namespace
