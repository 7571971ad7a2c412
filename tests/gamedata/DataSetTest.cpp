// The demo data set as the game reads it. Every test runs in a fresh copy of build/game (the
// game-folder fixture) and starts the graphics library as the shell does: the settings of
// "gl.cfg" and "game.ini", the data archives, then the fonts and the default objects.
#include "2DLib/Animation2D.h"
#include "2DLib/FilledRect.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/Motion2D.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/Timer2D.h"
#include "DataBuild.h"
#include "DataStages.h"
#include "FontStrips.h"
#include "drawables/DrawFixture.h"
#include "files/IniCache.h"
#include "platform/DisplaySurface.h"
#include "platform/DisplayWindow.h"
#include "platform/PrivateProfile.h"
#include "session/GameSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

// The copy's own library, as the settings name it.
const char* GraphicsLibraryPath() { return "./libpixmoor.so"; }

namespace {

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GameDataTest : public DrawTest {
protected:
    void SetUp() override {
        // Tests write the settings file: they run in a copy of the game folder, never in it.
        ASSERT_TRUE(fs::exists("kvarch0_eng_demo.cpr")) << "not run in a game folder";
        ASSERT_FALSE(fs::equivalent(".", KV_GAME_DIR)) << "not run in a copy of the game folder";
        g_GraphicsConfig = GraphicsConfig{};
        ASSERT_TRUE(ProbeGraphicsConfig(".", g_GraphicsConfig));
        g_GraphicsConfig.fullScreen = true;
        g_GraphicsConfig.width = 800;
        g_GraphicsConfig.height = 600;
        g_GraphicsConfig.colourDepth = 32;
        ASSERT_TRUE(StartGraphics(g_GraphicsConfig));
        ASSERT_TRUE(m_window.Create(g_GraphicsConfig, 800, 600, "game data test"));
        MountArchives("kvarch%d_eng_demo.cpr");
        ASSERT_NE(GetArchiveContainer(), nullptr);
        for (CClipRegion*& clipper : g_BackBufferClippers)
            clipper = dod_GetRectClipper();
        ASSERT_TRUE(SetDisplayMode(m_window.GetWindow(), g_GraphicsConfig));
        dod_SetActiveClipper(g_BackBufferClippers[0]);
    }
    void TearDown() override {
        FreeGlobalFonts();
        g_ScreenList.Clear();
        g_TextureRegistry.Clear();
        UnmountArchives();
        DrawTest::TearDown();
    }
};

// The generator's own fonts, drawn again from the sources.
std::shared_ptr<const FontSet> GeneratorFonts() {
    BuildContext ctx;
    ctx.dataDir = KV_DATA_DIR;
    SourceError error;
    EXPECT_TRUE(RunStages(ctx, {"fonts"}, error)) << error.Text();
    return ctx.fonts;
}

TEST_F(GameDataTest, TheSixFontsLoadAndMeasureAsTheGeneratorDrawsThem) {
    const auto generated = GeneratorFonts();
    ASSERT_TRUE(generated);
    ASSERT_EQ(generated->fonts.size(), size_t(kFontCount));
    // The shell tests only the last load: here every one of the six must succeed.
    for (int32_t i = 0; i < kFontCount; ++i) {
        SCOPED_TRACE(i);
        CSGLFont& font = g_Fonts[i];
        const StripFont& strip = generated->fonts[size_t(i)];
        ASSERT_TRUE(font.LoadFromIni(kFontsIniFile, i));
        EXPECT_EQ(font.GetKind(), i == 5 ? FontKind::Kerning : FontKind::Proportional);
        EXPECT_EQ(font.GetWidth(), strip.CellWidth());
        EXPECT_EQ(font.GetHeight(), strip.CellHeight());
        EXPECT_LE(font.GetSpaceWidth(), kMaxSpaceWidth);
        EXPECT_EQ(uint32_t(font.GetTextWidth(" ")), font.GetSpaceWidth() + 1);
        // Wide and tall letters fit their cells: the library measures them to their last column.
        for (const char* text : {"\xC4", "W", "\xDF", "Hamburg", "K\xF6nig \xFC\x62\x65r W\xE4lle"})
            EXPECT_EQ(font.GetTextWidth(text), strip.TextWidth(text)) << text;
        // Every glyph but the blank is measured by its own ink, never given the blank's width.
        for (int32_t cell = 1; cell < kFontCharacterCount; ++cell) {
            const char text[2] = {kFontCharacterSet[cell], 0};
            EXPECT_GE(strip.InkRight(cell), 1) << text;
            EXPECT_EQ(font.GetTextWidth(text), strip.InkRight(cell) + 1) << text;
        }
    }
}

TEST_F(GameDataTest, TheCursorsAndTheDefaultObjectsLoad) {
    ASSERT_TRUE(g_ScreenList.LoadCursors("./scripts/default.ini", kCursorListId));
    for (int32_t slot = 0; slot < kCursorSlots; ++slot) {
        int32_t sub = -1;
        EXPECT_NE(g_ScreenList.GetCursor(slot)->GetPart(0, 0, &sub), nullptr) << slot;
        EXPECT_EQ(sub, slot);
    }
    for (int32_t id : kFillTextureIds)
        EXPECT_NE(g_TextureRegistry.Find(id), nullptr) << id;

    C2DAnimation panel;
    EXPECT_TRUE(panel.LoadFromIni("./scripts/default.ini", 0));
    int32_t sub = -1;
    EXPECT_NE(panel.GetPart(0, 0, &sub), nullptr);
    C2DTimer timer;
    EXPECT_TRUE(timer.LoadFromIni("./scripts/default.ini", 0));
    EXPECT_GE(timer.GetPointCount(), 2u);
    C2DMotion motion;
    ASSERT_TRUE(motion.LoadFromIni("./scripts/default.ini", 0));
    Point3 at{1, 1, 1};
    EXPECT_TRUE(motion.GetPositionAt(500.0f, &at));
    EXPECT_EQ(at, (Point3{0, 0, 0}));

    // The filled rectangle's two fills are its shades, not the solid black it draws without
    // them: over white, the first leaves about half the light and the second less.
    uint32_t middle[2] = {};
    for (int mode = 0; mode < 2; ++mode) {
        CFilledRect rect;
        rect.SetFill(mode == 0 ? kFillTexture0 : kFillTexture1);
        rect.SetBorderWidth(0);
        rect.SetSize(64, 64, 0);
        Clear(0xFFFFFFFFu);
        rect.Draw(-1, {0, 0, 0});
        middle[mode] = Present().pixels[32 * 800 + 32] & 0xFF;
    }
    EXPECT_GT(middle[0], 0x40u);
    EXPECT_LT(middle[0], 0xA0u);
    EXPECT_GT(middle[1], 0x20u);
    EXPECT_LT(middle[1], middle[0]);
}

TEST_F(GameDataTest, TheStartUpFilesReadAsTheGameReadsThem) {
    // gl.cfg names the library outside its blocks, and its block forces a window: the start-up
    // asked for full screen, and the library kept the desktop's mode. Without the key it
    // changes the mode.
    EXPECT_EQ(g_GraphicsConfig.dllName, "libpixmoor.so");
    EXPECT_FALSE(kvplat::GetDisplayMode(nullptr, nullptr, nullptr));
    EXPECT_FALSE(kvplat::IsWindowFullScreen(m_window.GetWindow()));
    std::string glCfg = ReadText("gl.cfg");
    const size_t forced = glCfg.find("forcewindow = 1");
    ASSERT_NE(forced, std::string::npos);
    std::ofstream("gl.cfg", std::ios::binary) << glCfg.replace(forced, 15, "");
    StopGraphics();
    ASSERT_TRUE(StartGraphics(g_GraphicsConfig));
    ASSERT_TRUE(SetDisplayMode(m_window.GetWindow(), g_GraphicsConfig));
    EXPECT_TRUE(kvplat::GetDisplayMode(nullptr, nullptr, nullptr));
    EXPECT_TRUE(kvplat::IsWindowFullScreen(m_window.GetWindow()));
    EXPECT_EQ(g_GraphicsConfig.sampleRate, 22050);
    EXPECT_EQ(g_GraphicsConfig.sampleBits, 16);
    EXPECT_EQ(g_GraphicsConfig.channels, 2);

    struct Key {
        const char* section;
        const char* key;
        int32_t value;
    };
    const Key keys[] = {
        {"OPTIONS", "AUFLOESUNG", 0}, {"OPTIONS", "FARBTIEFE", 1},       {"OPTIONS", "DETAILS", 2},
        {"OPTIONS", "VIDEOS", 0},     {"OPTIONS", "TOOLTIPS", 1},        {"OPTIONS", "ZEIT", 2},
        {"SPIELEINST", "STADT", 0},   {"SPIELEINST", "STARTJAHR", 1345}, {"BRIEFEINST", "SOUND", 63},
    };
    for (const Key& k : keys)
        EXPECT_EQ(kvplat::GetPrivateProfileInt(k.section, k.key, -99, ".\\KV.CFG"), k.value) << k.key;
    char text[64];
    for (const char* key : {"VORNAME", "NAME"})
        EXPECT_GT(kvplat::GetPrivateProfileString("SPIELEINST", key, "", text, sizeof text, ".\\KV.CFG"), 0u)
            << key;
    kvplat::GetPrivateProfileString("SPIELEINST", "DETAILS", "", text, sizeof text, ".\\KV.CFG");
    EXPECT_STREQ(text, "1|1|1|1|1|1|1|2");
    kvplat::GetPrivateProfileString("BRIEFEINST", "OPTIONEN", "", text, sizeof text, ".\\KV.CFG");
    EXPECT_STREQ(text, "1|1|1|1|0|0|0|0");

    g_IniCache.Clear();
    CGameSession session;
    session.LoadAutosaveInterval();
    EXPECT_EQ(session.m_autosaveInterval, 2u * 60000u);
}

TEST_F(GameDataTest, ABuildKeepsThePlayersSettingsFile) {
    ASSERT_TRUE(kvplat::WritePrivateProfileString("OPTIONS", "DETAILS", "0", ".\\KV.CFG"));
    ASSERT_TRUE(kvplat::WritePrivateProfileString("SPIELEINST", "NAME", "Someone", ".\\KV.CFG"));
    const std::string players = ReadText("KV.CFG");
    BuildOptions options;
    options.dataDir = KV_DATA_DIR;
    options.outDir = ".";
    std::string error;
    ASSERT_TRUE(BuildData(options, error)) << error;
    EXPECT_EQ(ReadText("KV.CFG"), players);
    EXPECT_EQ(kvplat::GetPrivateProfileInt("OPTIONS", "DETAILS", -1, ".\\KV.CFG"), 0);
    // A folder without one gets the defaults.
    fs::remove("KV.CFG");
    ASSERT_TRUE(BuildData(options, error)) << error;
    EXPECT_EQ(ReadText("KV.CFG"), ReadText("KV.CFG.default"));
}

}  // namespace
