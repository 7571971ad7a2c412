/*
 * Gives each widget test a fresh graphics session with its own folder, clock, window, font and
 * black screen, and takes it down again afterwards. The library, fonts, caches and key table are
 * globals shared between tests, so SetUp resets them before use and TearDown clears them once
 * more. The input helpers inject an event into the window and then run a frame, so its effect is
 * there when they return. The pixel helpers read back the frame that was presented last.
 */
#include "WidgetFixture.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "platform/Image.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {
// 32-bit TGA, as the image layer writes it.
constexpr int kSaveTga32 = 4;
}  // namespace

void WidgetTest::SetUp() {
    m_oldDir = fs::current_path().string();
    fs::current_path(m_folder.Path());
    // With the test clock, elapsed times do not depend on the machine's speed, which the fade and
    // blink numbers need.
    kvplat::UseTestClock(true, 1000);
    g_IniCache.Clear();
    g_GraphicsConfig = GraphicsConfig{};
    g_GraphicsConfig.dllName = KV_GAME_DIR "/libpixmoor.so";
    g_GraphicsConfig.width = 800;
    g_GraphicsConfig.height = 600;
    g_GraphicsConfig.colourDepth = 32;
    ASSERT_TRUE(StartGraphics(g_GraphicsConfig));
    ASSERT_TRUE(m_window.Create(g_GraphicsConfig, 800, 600, "widgets test"));
    // The clippers come from the library, so it has to be started first. The active one below must
    // belong to the current back buffer, here 0.
    for (CClipRegion*& clipper : g_BackBufferClippers)
        clipper = dod_GetRectClipper();
    ASSERT_TRUE(SetDisplayMode(m_window.GetWindow(), g_GraphicsConfig));
    g_CurrentBackBuffer = 0;
    dod_SetActiveClipper(g_BackBufferClippers[0]);
    kvplat::ClearWindowMessages();
    g_ScreenList.Clear();
    g_QuitRequested = false;
    std::memset(KeyStateTable, 0, sizeof KeyStateTable);
    g_MouseX = g_MouseY = 0;
    StartFrameClock();

    // The font is one row of solid white cells, so any point inside a character can be probed and
    // shows the text colour unchanged. The 8 and 12 in Params have to agree with kCell and
    // kFontHeight.
    WritePicture("fonts/font.tga", kFontCharacterCount * kCell, kFontHeight, 0xFFFFFFFFu);
    WriteFile("scripts/fonts.ini", "[Font0]\nParams = 8 12 0\nFont = fonts/font.tga\nType = fixed\n");
    ASSERT_TRUE(g_Fonts[0].LoadFromIni(kFontsIniFile, 0));

    m_screen.SetSize(800, 600, 1);
    m_screen.SetPosition(0, 0, 800);
    // The opaque black backdrop covers the whole screen, so each frame paints over the previous
    // one and untouched pixels read as 0.
    m_backdrop.SetBorderWidth(0);
    m_backdrop.SetFill(0xFF000000u);
    m_backdrop.SetSize(800, 600, 1);
    m_backdrop.SetPosition(0, 0, 0);
    m_screen.AddChildXYZ(&m_backdrop, 0, 0, 0);
    m_screen.Show();
}

void WidgetTest::TearDown() {
    g_ScreenList.Clear();
    g_QuitRequested = false;
    // Fonts and textures are released while the library still runs, and the window goes after it.
    FreeGlobalFonts();
    g_TextureRegistry.Clear();
    g_IniCache.Clear();
    StopGraphics();
    m_window.Destroy();
    kvplat::ClearWindowMessages();
    kvplat::UseTestClock(false);
    std::memset(KeyStateTable, 0, sizeof KeyStateTable);
    // Comes last, so that m_folder is no longer the current directory when it is destroyed.
    fs::current_path(m_oldDir);
}

void WidgetTest::WriteFile(const std::string& name, const std::string& text) const {
    const fs::path path = fs::path(m_folder.Path()) / name;
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // loader opens it.
    std::ofstream(path, std::ios::binary) << text;
}

void WidgetTest::WritePicture(const std::string& name, int32_t width, int32_t height, uint32_t colour) const {
    const fs::path path = fs::path(m_folder.Path()) / name;
    fs::create_directories(path.parent_path());
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), colour);
    ASSERT_TRUE(kvplat::VexSaveArgbPixels(pixels.data(), width, height, kSaveTga32, path.string().c_str()));
}

void WidgetTest::Step(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i)
        g_ScreenList.Step();
}

void WidgetTest::Pointer(int32_t x, int32_t y) {
    kvplat::InjectPointer(m_window.GetWindow(), x, y);
    Step();
}

void WidgetTest::Button(bool down) {
    kvplat::InjectButton(m_window.GetWindow(), kvplat::VK_LBUTTON, down);
    Step();
}

void WidgetTest::Key(uint32_t virtualKey, const char* text) {
    kvplat::InjectKey(m_window.GetWindow(), virtualKey, true);
    // The text arrives between key down and key up, within one frame. Null stands for keys that
    // type nothing, such as the arrows.
    if (text != nullptr)
        kvplat::InjectText(m_window.GetWindow(), text);
    kvplat::InjectKey(m_window.GetWindow(), virtualKey, false);
    Step();
}

uint32_t WidgetTest::Pixel(int32_t x, int32_t y) {
    kvplat::PresentedFrame frame;
    // EXPECT is used because ASSERT cannot return from a function that has a result.
    EXPECT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
    return frame.Pixel(x, y) & 0xFFFFFFu;
}

bool WidgetTest::PixelIs(int32_t x, int32_t y, uint32_t colour) {
    const uint32_t pixel = Pixel(x, y);
    // Each channel may differ by up to 8: 0xF9 passes for 0xFF (6 apart), but 0xF9 against 0xF0 (9
    // apart) fails.
    for (int shift : {0, 8, 16}) {
        const int a = int(pixel >> shift & 0xFF);
        const int b = int(colour >> shift & 0xFF);
        if (a - b > 8 || b - a > 8)
            return false;
    }
    return true;
}
