// The shell's start-up of the 2D layer as far as it reaches here, on a fixture game folder: the
// six fonts from "./scripts/fonts.ini" and the cursors from list 15000 of
// "./scripts/default.ini", then the shutdown's order.
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "ResourceFixture.h"
#include "files/IniCache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ShellStartUpTest : public ResourceTest {
protected:
    void TearDown() override {
        FreeGlobalFonts();
        for (int32_t slot = 0; slot < kCursorSlots; ++slot)
            g_ScreenList.GetCursor(slot)->Clear();
        g_IniCache.EnableCache(m_cacheWasOn);
        ResourceTest::TearDown();
    }
    bool m_cacheWasOn = true;
};

std::string FontSections(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "[Font" + std::to_string(i) + "]\nParams = 8 12 0\nFont = pics/font.tga\nType = fixed\n";
    return text;
}

constexpr const char* kDefaultIni =
    "[TEXLIST15000]\nCount = 1\nFiles = ./scripts/default.ini\nIDs = 15010\n"
    "[TEX15010]\nTextureFile = pics/cursor.tga\nCount = 2\nOffsetNSize0 = 0 0 16 16\nOffsetNSize1 = 16 0 16 "
    "16\n"
    "[ANIM15000]\nCount = 1\nFrameCount0 = 1\nFrame0 = 15010 0 0 0 0 16 16 0\nTimerCount = 1\nTimerIDs = 0\n"
    "[ANIM15001]\nCount = 1\nFrameCount0 = 1\nFrame0 = 15010 1 0 0 0 16 16 0\nTimerCount = 1\nTimerIDs = 0\n";

TEST_F(ShellStartUpTest, TheSixFontsAndTheCursorsLoadFromTheGameFolder) {
    WritePicture("pics/font.tga", SolidPicture(118 * 8, 12, 0xFFFFFFFFu));
    WritePicture("pics/cursor.tga", SolidPicture(32, 16, 0xFFFF0000u, 0xFF00FF00u));
    WriteFile("scripts/default.ini", kDefaultIni);
    // Only the last font's load decides: a file with five fonts fails, one with six loads.
    for (const int count : {5, 6}) {
        SCOPED_TRACE(count);
        WriteFile("scripts/fonts.ini", FontSections(count));
        g_IniCache.Clear();
        EXPECT_EQ(LoadGlobalFonts(kFontsIniFile), count == 6);
    }
    for (const CSGLFont& font : g_Fonts) {
        EXPECT_NE(font.GetHandle(), nullptr);
        EXPECT_EQ(font.GetHeight(), 12);
    }
    ASSERT_TRUE(g_ScreenList.LoadCursors("./scripts/default.ini", kCursorListId));
    m_cacheWasOn = g_IniCache.EnableCache(true);
    int32_t sub = -1;
    EXPECT_NE(g_ScreenList.GetCursor(0)->GetPart(0, 0, &sub), nullptr);
    EXPECT_EQ(sub, 0);
    EXPECT_NE(g_ScreenList.GetCursor(1)->GetPart(0, 0, &sub), nullptr);
    EXPECT_EQ(sub, 1);
    EXPECT_EQ(g_TextureRegistry.GetListRefCount(kCursorListId), 1);

    // The shutdown's order: cache off, fonts freed, stack cleared, registry emptied.
    g_IniCache.EnableCache(false);
    FreeGlobalFonts();
    for (const CSGLFont& font : g_Fonts)
        EXPECT_EQ(font.GetHandle(), nullptr);
    g_ScreenList.Clear();
    g_TextureRegistry.Clear();
    EXPECT_EQ(g_ScreenList.GetCursor(0)->GetPart(0, 0, &sub), nullptr);
}

}  // namespace
