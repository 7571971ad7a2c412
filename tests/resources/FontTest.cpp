// The six fonts: the keys of a "Font" section, the kinds of font, blank widths, cell sizes the
// library can hold, word wrapping, and the start-up load of all six.
#include "ResourceFixture.h"

#include "2DLib/GraphicsArchives.h"
#include "2DLib/SGLFont.h"
#include "files/IniCache.h"

namespace {

// Drives CSGLFont with strips drawn in memory and font sections written just before each load.
// Most tests go through Load, which reloads the same m_font, so a value kept from an earlier load
// is part of what they check. Text widths serve as the probe: they show which kind of font was
// made, which cell it uses and how much spacing it adds. The last test fills the global fonts from
// an archive instead, and TearDown frees both.
constexpr uint32_t kWhite = 0xFFFFFFFF;

// A font image of 118 cells, each a white block with its right half left clear, so that a
// measured font sees a glyph of half the cell.
TestPicture FontStrip(int32_t cellWidth, int32_t cellHeight) {
    // All pixels start at 0, so only the white half of each cell has to be drawn. With a cell of
    // 10, columns 0 to 4 are white and 5 to 9 stay clear.
    TestPicture strip{kFontCharacterCount * cellWidth, cellHeight,
                      std::vector<uint32_t>(size_t(kFontCharacterCount * cellWidth) * size_t(cellHeight), 0)};
    for (int32_t y = 0; y < cellHeight; ++y)
        for (int32_t x = 0; x < strip.width; ++x)
            if (x % cellWidth < cellWidth / 2)
                strip.pixels[size_t(y) * size_t(strip.width) + size_t(x)] = kWhite;
    return strip;
}

std::string FontSection(int32_t index, const std::string& keys) {
    return "[Font" + std::to_string(index) + "]\n" + keys + "\n";
}

class FontTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        WritePicture("fonts/f10.tga", FontStrip(10, 12));
    }
    void TearDown() override {
        m_font.Free();
        FreeGlobalFonts();
        ResourceTest::TearDown();
    }
    // The cache is cleared first so that the rewritten file is read and not the values of the
    // previous section. m_font is not freed here, which lets state carry over from one call to the
    // next.
    bool Load(const std::string& keys, int32_t index = 2) {
        g_IniCache.Clear();
        WriteFile("scripts/fonts.ini", FontSection(index, keys));
        return m_font.LoadFromIni(kFontsIniFile, index);
    }
    static int32_t ImageWidth(CMemoryTexture* texture) {
        TextureInfoRecord info{};
        dod_GetTextureInfo(texture, &info);
        return info.width;
    }

    CSGLFont m_font;
};

// The place of a word in the value does not decide: "fixed kerning" gives Kerning although fixed
// stands first. Case is ignored, and a missing or unknown type gives Proportional.
TEST_F(FontTest, TypeSelectsTheFirstKindNamedInTheValue) {
    struct Case {
        const char* type;
        FontKind kind;
    } cases[] = {
        {nullptr, FontKind::Proportional},
        {"FIXED", FontKind::Fixed},
        {"Kerning", FontKind::Kerning},
        {"fixed kerning", FontKind::Kerning},
        {"proportional fixed", FontKind::Proportional},
        {"monospace", FontKind::Proportional},
    };
    for (const Case& c : cases) {
        const std::string keys = std::string("Params = 10 12 1\nFont = fonts/f10.tga\n") +
                                 (c.type ? std::string("Type = ") + c.type + "\n" : "");
        ASSERT_TRUE(Load(keys)) << (c.type ? c.type : "no Type");
        EXPECT_EQ(m_font.GetKind(), c.kind) << (c.type ? c.type : "no Type");
        // A fixed font advances by the cell; the measured ones by the glyph's half cell.
        const int32_t width = m_font.GetTextWidth("ab");
        // Two fixed cells of 10 make exactly 20; a measured font has to come out narrower because
        // half of each cell is clear.
        if (c.kind == FontKind::Fixed)
            EXPECT_EQ(width, 20);
        else
            EXPECT_LT(width, 20) << (c.type ? c.type : "no Type");
    }
    EXPECT_EQ(m_font.GetSpaceWidth(), 4u) << "default blank width";
}

TEST_F(FontTest, ParamsGiveTheCellAndTheThirdParameter) {
    ASSERT_TRUE(Load("Params = 16 20\nFont = fonts/f10.tga\nType = fixed"));
    // The cell comes from Params and not from the picture, which is a strip of 10 by 12 cells.
    // With only two numbers given, the third parameter is 0, unlike the 1 used when the whole key
    // is missing.
    EXPECT_EQ(m_font.GetWidth(), 16);
    EXPECT_EQ(m_font.GetHeight(), 20);
    EXPECT_EQ(m_font.GetThirdParam(), 0);
    EXPECT_EQ(m_font.GetIniIndex(), 2);
    EXPECT_EQ(m_font.GetImageFile(), "fonts/f10.tga");
    // Without Params the cell is 12 x 12 with third parameter 1; an empty value fails.
    ASSERT_TRUE(Load("Font = \"fonts/f10.tga\" other.tga"));
    EXPECT_EQ(m_font.GetWidth(), 12);
    EXPECT_EQ(m_font.GetThirdParam(), 1);
    EXPECT_EQ(m_font.GetImageFile(), "fonts/f10.tga") << "the first quoted name";
    EXPECT_FALSE(Load("Params =\nFont = fonts/f10.tga"));
    EXPECT_FALSE(Load("Params = 10 12\nFont ="));
}

TEST_F(FontTest, SpaceWidthTakesALowByteUpToFiftyElseKeepsTheOldValue) {
    // Only the low byte counts: 300 - 256 = 44, which is within 50 and is taken. The 51 that
    // follows is over the limit, so 44 stays from this load.
    ASSERT_TRUE(Load("Params = 10 12 1\nFont = fonts/f10.tga\nSpaceWidth = 300"));
    EXPECT_EQ(m_font.GetSpaceWidth(), 44u);
    ASSERT_TRUE(Load("Params = 10 12 1\nFont = fonts/f10.tga\nSpaceWidth = 51"));
    EXPECT_EQ(m_font.GetSpaceWidth(), 44u);
    // A new object has no earlier width to keep, so the same refused 51 leaves 0 here, not the 4
    // of a section without the key.
    CSGLFont fresh;
    g_IniCache.Clear();
    WriteFile("scripts/fonts.ini", FontSection(0, "Params = 10 12 1\nFont = fonts/f10.tga\nSpaceWidth = 51"));
    ASSERT_TRUE(fresh.LoadFromIni(kFontsIniFile, 0));
    EXPECT_EQ(fresh.GetSpaceWidth(), 0u) << "a font never loaded keeps 0";
    EXPECT_FALSE(fresh.SetSpaceWidth(51));
    EXPECT_TRUE(fresh.SetSpaceWidth(50));
    EXPECT_EQ(fresh.GetSpaceWidth(), 50u);
}

TEST_F(FontTest, MissingImageLeavesABlankFontOfTheCellSize) {
    // The load reports failure yet leaves something to measure with: a blank strip of 118 cells,
    // so "abc" is 3 * 9 = 27 wide.
    EXPECT_FALSE(Load("Params = 9 11 0\nFont = fonts/none.tga\nType = fixed"));
    ASSERT_NE(m_font.GetHandle(), nullptr);
    EXPECT_EQ(ImageWidth(m_font.GetImage()), 118 * 9);
    EXPECT_EQ(m_font.GetTextWidth("abc"), 27) << "text measures as empty cells";
    EXPECT_TRUE(m_font.GetImageFile().empty());
    EXPECT_FALSE(m_font.IsLoaded());
}

// The picture is missing in each case, so every load fails; what differs is whether a blank strip
// could be made. 118 * 555 = 65490 pixels is still accepted, 118 * 556 = 65608 is not. The huge
// pair would overflow a 32-bit product.
TEST_F(FontTest, CellSizesWhoseStripTheLibraryCannotCreateFailTheLoad) {
    struct Case {
        const char* params;
        bool image;
    } cases[] = {
        {"555 12", true},
        {"556 12", false},
        {"0 12", false},
        {"-3 12", false},
        {"10 0", false},
        {"10 -1", false},
        {"2147483647 2147483647", false},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Load(std::string("Params = ") + c.params + "\nFont = fonts/none.tga")) << c.params;
        // The first case leaves a strip in m_font, so the null expected in the next one also shows
        // that a failed load does not keep the old picture.
        EXPECT_EQ(m_font.GetImage() != nullptr, c.image) << c.params;
        if (!c.image) {
            EXPECT_EQ(m_font.GetHandle(), nullptr) << c.params;
        }
    }
    // A usable cell with a real image still loads after the failures.
    EXPECT_TRUE(Load("Params = 10 12 1\nFont = fonts/f10.tga"));
}

// At width 55 "aa bb" fits and "cc" moves to a line of its own. Tabs and repeated line breaks
// count as a single gap, and text that was wrapped ends with a line break while text that fits
// gets none. Six letters of 10 are 60 wide, so that word cannot fit: the result is false and the
// text is unchanged.
TEST_F(FontTest, WrapTextBreaksBetweenWords) {
    ASSERT_TRUE(Load("Params = 10 12 1\nFont = fonts/f10.tga\nType = fixed"));
    struct Case {
        const char* text;
        int32_t width;
        bool result;
        const char* wrapped;
    } cases[] = {
        {"aa bb cc", 55, true, "aa bb\ncc\n"}, {"aa\tbb\n\ncc", 55, true, "aa bb\ncc\n"},
        {"aa bb cc", 81, true, "aa bb cc"},  // fits: left alone
        {"aaaaaa bb", 55, false, "aaaaaa bb"}, {"", 5, true, ""},
    };
    for (const Case& c : cases) {
        // WrapText works in place, so each case gets its own copy.
        std::string text = c.text;
        EXPECT_EQ(m_font.WrapText(&text, c.width), c.result) << c.text;
        EXPECT_EQ(text, c.wrapped) << c.text;
    }
}

TEST_F(FontTest, ThirdParameterRemakesAProportionalFont) {
    ASSERT_TRUE(Load("Params = 10 12 1\nFont = fonts/f10.tga\nType = fixed"));
    EXPECT_EQ(m_font.GetTextWidth("ab"), 20);
    // Setting the parameter also changes the kind: the fixed font becomes a proportional one.
    ASSERT_TRUE(m_font.SetThirdParam(3));
    EXPECT_EQ(m_font.GetThirdParam(), 3);
    EXPECT_EQ(m_font.GetKind(), FontKind::Proportional);
    // Measured with spacing 3 and compared with spacing 0 below: two glyphs lose 3 each, hence the
    // 6.
    const int32_t wide = m_font.GetTextWidth("ab");
    ASSERT_TRUE(m_font.SetThirdParam(0));
    EXPECT_EQ(m_font.GetTextWidth("ab"), wide - 6) << "the extra spacing of each glyph";
    m_font.Free();
    EXPECT_FALSE(m_font.SetThirdParam(1)) << "a freed font";
    EXPECT_EQ(m_font.GetIniIndex(), -1);
}

TEST_F(FontTest, SaveWritesParamsAndImageOfALoadedFont) {
    ASSERT_TRUE(Load("Params = 10 12\nFont = fonts/f10.tga\nType = fixed", 4));
    ASSERT_TRUE(m_font.SetThirdParam(7));
    WriteFile("out.ini", "");
    // The result is false although the keys are written, so the test judges the save by reading
    // the file back.
    EXPECT_FALSE(m_font.SaveToIni("out.ini", 4));
    // Drops cached values so that the strings below come from the saved file. The third number is
    // the 7 set after loading, not the 0 that two-number Params gave.
    g_IniCache.Clear();
    char buffer[64];
    g_IniCache.GetString("Font4", "Params", "", buffer, sizeof buffer, "out.ini");
    EXPECT_STREQ(buffer, "10 12 7");
    g_IniCache.GetString("Font4", "Font", "", buffer, sizeof buffer, "out.ini");
    EXPECT_STREQ(buffer, "fonts/f10.tga");
    // A font that is not loaded writes nothing.
    CSGLFont unloaded;
    EXPECT_FALSE(unloaded.SaveToIni("out.ini", 5));
    g_IniCache.Clear();
    EXPECT_FALSE(g_IniCache.Lookup("Font5", "Params", buffer, sizeof buffer, "out.ini"));
}

// Font i has cells 6 + i wide, so the width of a single letter proves that each slot got its own
// section and picture.
TEST_F(FontTest, StartUpLoadsTheSixFontsFromTheArchive) {
    std::string ini;
    for (int32_t i = 0; i < kFontCount; ++i)
        ini += FontSection(i, "Params = " + std::to_string(6 + i) + " 12 1\nFont = fonts/f" +
                                  std::to_string(i) + ".tga\nType = fixed");
    // The script goes into the archive together with the pictures, so the whole start-up load can
    // run from there.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files{
        {"scripts/fonts.ini", {ini.begin(), ini.end()}}};
    for (int32_t i = 0; i < kFontCount; ++i)
        files.emplace_back("fonts/f" + std::to_string(i) + ".tga", TgaBytes(FontStrip(6 + i, 12)));
    MountArchive(files);
    ASSERT_TRUE(LoadGlobalFonts(kFontsIniFile));
    for (int32_t i = 0; i < kFontCount; ++i) {
        EXPECT_TRUE(g_Fonts[i].IsLoaded()) << i;
        EXPECT_EQ(g_Fonts[i].GetTextWidth("x"), 6 + i) << i;
    }
    // An index outside 0 to 5 falls back to the first font, so callers get a usable reference for
    // any number.
    EXPECT_EQ(&FontOrFirst(6), &g_Fonts[0]);
    EXPECT_EQ(&FontOrFirst(-1), &g_Fonts[0]);
    EXPECT_EQ(&FontOrFirst(5), &g_Fonts[5]);
    FreeGlobalFonts();
    EXPECT_EQ(g_Fonts[3].GetHandle(), nullptr);

    // Only the last font's result counts: a missing last image fails the start-up.
    UnmountArchives();
    g_IniCache.Clear();
    // Takes out the last font's picture while the script still names it; the other five stay
    // complete, as the check of font 4 shows.
    files.pop_back();
    MountArchive(files);
    EXPECT_FALSE(LoadGlobalFonts(kFontsIniFile));
    EXPECT_TRUE(g_Fonts[4].IsLoaded());
}

}  // namespace
