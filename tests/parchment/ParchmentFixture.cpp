/*
 * Prepares the global state the parchment tests share and writes the small pictures and ini files
 * they load. SetUp runs the widget fixture first, because the files and fonts build on it, and
 * TearDown clears the parchment globals before handing back to it. The Load helpers go through the
 * real texture registry, so the tests use the same loading path as ini files on disk.
 */
#include "ParchmentFixture.h"

#include "2DLib/SGLFont.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"

#include <string>

void ParchmentTest::SetUp() {
    WidgetTest::SetUp();
    WritePicture("fonts/thin.tga", kFontCharacterCount, kFontHeight, 0xFFFFFFFFu);
    // Font 1 is one pixel a character, so that captions measure any width.
    WriteFile("scripts/thin.ini", "[Font1]\nParams = 1 12 0\nFont = fonts/thin.tga\nType = fixed\n");
    ASSERT_TRUE(g_Fonts[1].LoadFromIni("./scripts/thin.ini", 1));
    // Templates 0..4 of growing widths, the close button 20 x 16.
    const int32_t widths[kSharedButtonCount] = {40, 50, 60, 70, 80, 20};
    for (int32_t i = 0; i < kSharedButtonCount; ++i) {
        // The shared buttons are global, so each is reset before it gets its size.
        g_SharedButtons[i].Reset();
        g_SharedButtons[i].SetSize(widths[i], 16, 1);
        g_SharedButtons[i].SetVisible(true);
    }
    g_GameScreen = &m_screen;
    GetParchmentViews() = ParchmentViews{};
}

void ParchmentTest::TearDown() {
    // The list holds pointers to objects local to a test. A test that stops early may leave some
    // behind, so they are dropped here.
    g_OpenParchments.clear();
    g_GameScreen = nullptr;
    GetParchmentViews() = ParchmentViews{};
    CDialogBG::ResetSharedSettings();
    for (CViperButton& button : g_SharedButtons)
        button.Reset();
    WidgetTest::TearDown();
}

void ParchmentTest::LoadTiles(int32_t pieces, int32_t tileSize) {
    WritePicture("pics/tiles.tga", kTile, kTile, kParchmentColour);
    std::string ini =
        "[TEX900]\nTextureFile = pics/tiles.tga\nUseAlpha = false\nCount = " + std::to_string(pieces) + "\n";
    for (int32_t i = 0; i < pieces; ++i) {
        // All pieces start at 0, 0 of the same 32 x 32 picture, so any number of them can be
        // declared without a larger image.
        const int32_t size = i < 4 ? kCorner : kTile;
        ini += "OffsetNSize" + std::to_string(i) + " = 0 0 " + std::to_string(size) + " " +
               std::to_string(size) + "\n";
    }
    ini += "[DialogBG0]\nTexID = 900\nAlphaPixels = 4\nTileSize = " + std::to_string(tileSize) + "\n";
    WriteFile("scripts/tiles.ini", ini);
    ASSERT_TRUE(g_TextureRegistry.AddTexture("./scripts/tiles.ini", 900));
    CDialogBG::LoadSharedSettings("./scripts/tiles.ini", 0);
}

CPackedTexture* ParchmentTest::LoadWax(int32_t width, int32_t height) {
    WritePicture("pics/wax.tga", width, height, kWaxColour);
    WriteFile("scripts/wax.ini",
              "[TEX901]\nTextureFile = pics/wax.tga\nUseAlpha = false\nCount = 1\nOffsetNSize0 = 0 0 " +
                  std::to_string(width) + " " + std::to_string(height) + "\n");
    // A fatal assertion needs a function returning void, so this one uses EXPECT.
    EXPECT_TRUE(g_TextureRegistry.AddTexture("./scripts/wax.ini", 901));
    return g_TextureRegistry.Find(901);
}

void ParchmentTest::PlaceView(int32_t x, int32_t y, int32_t width, int32_t height) {
    m_view.SetBorderWidth(0);
    m_view.SetFill(0xFF204060u);
    m_view.SetPosition(x, y, 0);
    m_view.SetSize(width, height, 1);
    GetParchmentViews().townView = &m_view;
    // The view is added only when it is not yet a child, so a test can call this again to move it.
    if (m_screen.FindChild(&m_view) < 0)
        m_screen.AddChildXYZ(&m_view, 0, 0, 0);
}
