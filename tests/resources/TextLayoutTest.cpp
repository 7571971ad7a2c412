// Text layout: line breaking with blanks and hyphens, font, alignment and picture codes,
// initials, scrolling, and drawing a text block into the frame.
#include "ResourceFixture.h"

#include "2DLib/FilledRect.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextPictures.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"

#include <cstdio>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;

// Font 0 has 10 x 10 cells, font 1 6 x 14, font 3 8 x 16; every cell is solid, so a drawn text
// fills its advance. Texture 20017 is a 16 x 8 icon, 32010 a 20 x 20 picture; the initials
// A..T are 24 x 25 (the collection has no U..Z).
class TextLayoutTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        const int32_t cells[kFontCount][2] = {{10, 10}, {6, 14}, {10, 10}, {8, 16}, {10, 10}, {10, 10}};
        std::string ini;
        for (int32_t i = 0; i < kFontCount; ++i) {
            const std::string image = "fonts/f" + std::to_string(i) + ".tga";
            WritePicture(image, SolidPicture(kFontCharacterCount * cells[i][0], cells[i][1], kWhite));
            ini += "[Font" + std::to_string(i) + "]\nParams = " + std::to_string(cells[i][0]) + " " +
                   std::to_string(cells[i][1]) + " 0\nFont = " + image + "\nType = fixed\n";
        }
        WriteFile("scripts/fonts.ini", ini);
        ASSERT_TRUE(LoadGlobalFonts(kFontsIniFile));

        // With the archive mounted, pictures come from it.
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files{
            {"pics/icon.tga", TgaBytes(SolidPicture(16, 8, kGreen))},
            {"pics/star.tga", TgaBytes(SolidPicture(20, 20, kBlue))}};
        for (char letter = 'A'; letter <= 'T'; ++letter)
            files.emplace_back(std::string("deco/L") + letter + ".tga",
                               TgaBytes(SolidPicture(24, 25, kWhite)));
        MountArchive(files);
        WriteFile("tex.ini",
                  "[TEX20017]\nTextureFile = pics/icon.tga\nCount = 1\nOffsetNSize0 = 0 0 16 8\n"
                  "[TEX32010]\nTextureFile = pics/star.tga\nCount = 1\nOffsetNSize0 = 0 0 20 20\n");
        ASSERT_TRUE(g_TextureRegistry.AddTexture("tex.ini", 20017));
        ASSERT_TRUE(g_TextureRegistry.AddTexture("tex.ini", 32010));
        WriteFile("col.ini", "[TEXCOL0]\nCount = 1\nFileMask0 = deco/L?.tga\n");
        ASSERT_TRUE(g_DecoLetters.LoadFromIni("col.ini", 0));
        ASSERT_EQ(g_DecoLetters.GetFrameCount(0), 20);
    }
    void TearDown() override {
        g_DecoLetters.Clear();
        ClearTextPictures();
        FreeGlobalFonts();
        ResourceTest::TearDown();
    }
    static CMemoryTexture* Star() { return g_TextureRegistry.Find(32010)->GetImage(); }
};

// Whether two colours match within the rounding of a 16-bit path (8 per channel).
bool Near(uint32_t pixel, uint32_t rgb) {
    for (int shift : {0, 8, 16}) {
        const int a = int((pixel >> shift) & 0xFF);
        const int b = int((rgb >> shift) & 0xFF);
        if (a - b > 8 || b - a > 8)
            return false;
    }
    return true;
}

// A pixel of the presented frame and the colour it should have.
struct Probe {
    int32_t x;
    int32_t y;
    uint32_t rgb;
};

template <size_t N> void ExpectPixels(const kvplat::PresentedFrame& frame, const Probe (&probes)[N]) {
    for (const Probe& p : probes)
        EXPECT_TRUE(Near(frame.Pixel(p.x, p.y), p.rgb))
            << std::hex << frame.Pixel(p.x, p.y) << std::dec << " at " << p.x << ", " << p.y;
}

// One line as "h<height> w<width> a<alignment>", then its text runs "<x>:f<font>'<text>'" and its
// pictures "p<x>:<w>x<h>" (with "t" when top-aligned).
std::vector<std::string> Describe(const CTextLayout& layout) {
    std::vector<std::string> lines;
    for (int32_t k = 0; k < layout.GetLineCount(); ++k) {
        const TextLine& line = layout.GetLine(k);
        std::string text = "h" + std::to_string(line.height) + " w" + std::to_string(line.width) + " a" +
                           std::to_string(line.alignment);
        for (const TextRun& run : line.textRuns)
            text += " " + std::to_string(run.x) + ":f" + std::to_string(run.font) + "'" + run.text + "'";
        for (const PictureRun& picture : line.pictureRuns)
            text += " p" + std::to_string(picture.x) + ":" + std::to_string(picture.width) + "x" +
                    std::to_string(picture.height) + (picture.topAligned ? "t" : "");
        lines.push_back(text);
    }
    return lines;
}

TEST_F(TextLayoutTest, LinesRunsAndPicturesOfTexts) {
    const std::string star = TextPictureCode(Star());
    struct Case {
        std::string text;
        int32_t width;
        std::vector<std::string> lines;
    } cases[] = {
        // A trailing newline gives an empty line of the font's height.
        {"ab\n", 100, {"h10 w20 a1 0:f0'ab'", "h10 w0 a1"}},
        {"ab\n cd", 100, {"h10 w20 a1 0:f0'ab'", "h10 w20 a1 0:f0'cd'"}},
        // Soft hyphen: drawn as "-" where the line breaks, dropped where the word fits.
        {"ab_cd", 40, {"h10 w30 a1 0:f0'ab-'", "h10 w20 a1 0:f0'cd'"}},
        {"ab_cd", 100, {"h10 w40 a1 0:f0'abcd'"}},
        {"xy ab_cd", 100, {"h10 w70 a1 0:f0'xy abcd'"}},
        {"ab-cd", 40, {"h10 w30 a1 0:f0'ab-'", "h10 w20 a1 0:f0'cd'"}},
        {"ab-_cd", 50, {"h10 w30 a1 0:f0'ab-'", "h10 w20 a1 0:f0'cd'"}},
        // A word longer than the line is cut at the first character that does not fit.
        {"abcdef", 40, {"h10 w30 a1 0:f0'abc'", "h10 w30 a1 0:f0'def'"}},
        // Reaching the width exactly breaks.
        {"ab cd", 50, {"h10 w20 a1 0:f0'ab'", "h10 w20 a1 0:f0'cd'"}},
        {"ab cd", 51, {"h10 w50 a1 0:f0'ab cd'"}},
        // Only one digit belongs to the font code.
        {"\\f1_5 x", 100, {"h14 w18 a1 0:f1'5 x'"}},
        // The icon keeps the word before it and the number after it together.
        {"aa bb\\t20017_12 (9)",
         80,
         {"h10 w20 a1 0:f0'aa'", "h10 w56 a1 0:f0'bb' 36:f0'12' p20:16x8", "h10 w30 a1 0:f0'(9)'"}},
        {"aa bb\\t20017_12 (9)", 200, {"h10 w126 a1 0:f0'aa bb' 66:f0'12 (9)' p50:16x8"}},
        // The initial stands at the left of its line; text beside it is indented by 24 + 4
        // until the lines have passed its 25 pixels.
        {"ab\n\n\\dTxx yy zz ww vv",
         60,
         {"h10 w20 a1 0:f0'ab'", "h10 w0 a1", "h10 w20 a1 28:f0'xx' p0:24x25t", "h10 w20 a1 28:f0'yy'",
          "h10 w20 a1 28:f0'zz'", "h10 w50 a1 0:f0'ww vv'"}},
        {"\\c\\t32010_\\t32010_\\t32010_", 200, {"h20 w60 a3 p0:20x20 p20:20x20 p40:20x20"}},
        // Codes made safe: unknown picture ids give 0 x 0, font numbers outside 0..5 keep the
        // font, a letter the initials lack gives an empty initial.
        {"\\h99_x", 100, {"h10 w10 a1 0:f0'x' p0:0x0"}},
        {"\\h4294967296_x", 100, {"h10 w10 a1 0:f0'x' p0:0x0"}},
        {star + "x", 100, {"h20 w30 a1 20:f0'x' p0:20x20"}},
        {"\\t7_x", 100, {"h10 w10 a1 0:f0'x' p0:0x0"}},
        {"\\f9_ab", 100, {"h10 w20 a1 0:f0'ab'"}},
        {"\\f12_ab", 100, {"h10 w30 a1 0:f0'2ab'"}},
        {"\\dZab", 100, {"h10 w20 a1 4:f0'ab' p0:0x0t"}},
        {"\\dzab", 100, {"h10 w50 a1 0:f0'\\dzab'"}},
        {"a\\qb\\", 100, {"h10 w50 a1 0:f0'a\\qb\\'"}},
        {"\\r\\f3_ab", 100, {"h16 w16 a2 0:f3'ab'"}},
        {"ab", 0, {}},
    };
    for (const Case& c : cases) {
        CTextLayout layout;
        layout.Layout(c.text.c_str(), c.width, 0);
        EXPECT_EQ(Describe(layout), c.lines) << c.text << " in " << c.width;
        int32_t total = 0;
        for (int32_t k = 0; k < layout.GetLineCount(); ++k)
            total += layout.GetLine(k).height;
        EXPECT_EQ(layout.GetTotalHeight(), total) << c.text;
    }
}

TEST_F(TextLayoutTest, BrokenCodesAndNarrowWidthsKeepEveryLineConsistent) {
    // Codes cut short at the end of the text, numbers past 32 bits, hyphen runs and widths
    // narrower than one character: each layout ends, and each line's width is its runs' and
    // bottom pictures' widths.
    const char* texts[] = {
        "\\",
        "\\f",
        "\\t",
        "\\t_",
        "\\h",
        "\\d",
        "\\dA",
        "\\f99999999999999999999_x",
        "\\t99999999999_",
        "_",
        "-",
        "_-_-__--",
        "a_\n_b",
        "\n\n\n",
        " \n \n ",
        "ab\\",
        "\\c\\r\\l\\f5_\\q",
        "\\C\\L\\B",
        "wordwordword\\t32010_word",
        "\\dAa b c d e f g h i j k l m n o p",
    };
    for (const char* text : texts)
        for (int32_t width : {1, 9, 10, 11, 35, 1000}) {
            CTextLayout layout;
            layout.Layout(text, width, 0);
            int32_t total = 0;
            for (int32_t k = 0; k < layout.GetLineCount(); ++k) {
                const TextLine& line = layout.GetLine(k);
                int32_t sum = 0;
                for (const TextRun& run : line.textRuns)
                    sum += g_Fonts[run.font].GetTextWidth(run.text.c_str());
                for (const PictureRun& picture : line.pictureRuns)
                    sum += picture.topAligned ? 0 : picture.width;
                EXPECT_EQ(line.width, sum) << text << " in " << width << ", line " << k;
                total += line.height;
            }
            EXPECT_EQ(layout.GetTotalHeight(), total) << text << " in " << width;
        }
}

TEST_F(TextLayoutTest, ScrollingMovesThroughLinesAndStopsAtBothEnds) {
    // Lines of 10, 14 and 10 pixels.
    struct Case {
        int32_t first;
        int32_t then;
        int32_t line;
        int32_t offset;
    } cases[] = {
        {5, 0, 0, 5},    {10, 0, 1, 0},   {12, 0, 1, 2},   {24, 0, 2, 0},    {100, 0, 2, 10}, {27, -3, 2, 0},
        {27, -4, 1, 13}, {27, -17, 1, 0}, {27, -18, 0, 9}, {27, -100, 0, 0}, {-5, 0, 0, 0},   {7, -2, 0, 5},
    };
    for (const Case& c : cases) {
        CTextLayout layout;
        layout.Layout("a\n\\f1_b\n\\f0_c", 100, 0);
        ASSERT_EQ(layout.GetLineCount(), 3);
        layout.ScrollBy(c.first);
        layout.ScrollBy(c.then);
        EXPECT_EQ(layout.GetFirstLine(), c.line) << c.first << " then " << c.then;
        EXPECT_EQ(layout.GetPixelOffset(), c.offset) << c.first << " then " << c.then;
    }
}

TEST_F(TextLayoutTest, EmptyLayoutsAndStartsBeyondTheTextChangeNothing) {
    CTextLayout layout;
    layout.ScrollBy(-20);
    layout.ScrollBy(20);
    EXPECT_EQ(layout.GetFirstLine(), 0);
    EXPECT_EQ(layout.GetPixelOffset(), 0);

    layout.Layout("ab cd", 100, 3);
    EXPECT_EQ(Describe(layout), std::vector<std::string>{"h10 w20 a1 0:f0'cd'"});
    layout.Layout("abc", 100, 4);
    EXPECT_EQ(Describe(layout), std::vector<std::string>{"h10 w20 a1 0:f0'cd'"});
    layout.Layout("abc", 100, -1);
    EXPECT_EQ(layout.GetLineCount(), 1);

    layout.SetDefaultFont(1);
    layout.SetDefaultAlignment(kAlignCentre);
    layout.Layout("ab", 100, 0);
    EXPECT_EQ(Describe(layout), std::vector<std::string>{"h14 w12 a3 0:f1'ab'"});
    layout.Reset();
    EXPECT_EQ(layout.GetLineCount(), 0);
    EXPECT_EQ(layout.GetTotalHeight(), 0);
    EXPECT_EQ(layout.GetDefaultFont(), 0);
    EXPECT_EQ(layout.GetDefaultAlignment(), kAlignLeft);
}

TEST_F(TextLayoutTest, DrawPlacesAlignedLinesAndPicturesInTheFrame) {
    constexpr uint32_t kBackground = 0xFF202020;
    constexpr uint32_t kRed = 0xFFFF0000;
    Clear(kBackground);
    dod_SetRenderDest(-1);
    CTextBlock block;
    // A right-aligned line of width 80 drawn at 100 spans 20..100; the centred star of 20
    // sits in the middle of 200 pixels from 300.
    EXPECT_EQ(block.Draw("\\rabcdefgh", 100, 50, 200, kRed), 60);
    EXPECT_EQ(block.Draw("\\c\\t32010_\n\\h77_", 300, 100, 200, kRed), 130);
    EXPECT_EQ(block.GetLineCount(), 0) << "a block keeps no lines";
    const kvplat::PresentedFrame frame = Present();
    const Probe probes[] = {
        {19, 55, kBackground},   {20, 55, kRed},    {99, 55, kRed},    {100, 55, kBackground},
        {389, 110, kBackground}, {390, 110, kBlue}, {409, 119, kBlue}, {410, 110, kBackground},
    };
    ExpectPixels(frame, probes);
}

TEST_F(TextLayoutTest, TitleBannerSitsOnTheWindowsMiddleWithAShadowedCaption) {
    constexpr uint32_t kBackground = 0xFF202020;
    WriteFile("banner.ini", "[TEX31006]\nTextureFile = pics/star.tga\nCount = 1\nOffsetNSize0 = 0 0 20 20\n");
    ASSERT_TRUE(g_TextureRegistry.AddTexture("banner.ini", 31006));
    CFilledRect window;
    window.SetPosition(100, 300, 0);
    window.SetSize(400, 100, 0);
    Clear(kBackground);
    dod_SetRenderDest(-1);
    CTextBlock block;
    // "ab" in font 3 is 16 pixels wide, centred about 310 (light) and 309 (dark, one higher).
    block.DrawTitleBanner("ab", window);
    const kvplat::PresentedFrame frame = Present();
    const Probe probes[] = {
        {153, 304, kBackground}, {154, 304, kBlue},       {173, 323, kBlue},      {174, 304, kBackground},
        {310, 320, 0xFF000000},  {317, 320, 0xFFEFD7C0},  {305, 328, 0xFFEFD7C0}, {301, 312, 0xFF000000},
        {300, 320, kBackground}, {318, 320, kBackground},
    };
    ExpectPixels(frame, probes);
}

TEST_F(TextLayoutTest, PictureIdsNameOnlyTexturesOfTheirTable) {
    CMemoryTexture* star = Star();
    const uint32_t id = TextPictureId(star);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(TextPictureId(star), id) << "one id per texture";
    EXPECT_EQ(FindTextPicture(id), star);
    EXPECT_EQ(TextPictureId(nullptr), 0u);
    EXPECT_EQ(TextPictureCode(nullptr), "");
    char code[32];
    std::snprintf(code, sizeof code, "\\h%u_", id);
    EXPECT_EQ(TextPictureCode(star), code);
    ForgetTextPicture(star);
    EXPECT_EQ(FindTextPicture(id), nullptr);
    EXPECT_NE(TextPictureId(star), id) << "ids are not reused";
}

TEST_F(TextLayoutTest, SignCodesShowTheRegisteredSigns) {
    WriteFile("signs.ini", "[TEX16014]\nTextureFile = pics/icon.tga\nCount = 1\nOffsetNSize0 = 0 0 16 8\n"
                           "[TEX16030]\nTextureFile = pics/star.tga\nCount = 1\nOffsetNSize0 = 0 0 20 20\n");
    ASSERT_TRUE(g_TextureRegistry.AddTexture("signs.ini", 16014));
    ASSERT_TRUE(g_TextureRegistry.AddTexture("signs.ini", 16030));
    SetSignTexturesFromRegistry();
    CTextLayout layout;
    layout.Layout("5\\C 3\\B 1\\L", 200, 0);
    EXPECT_EQ(Describe(layout),
              std::vector<std::string>{"h20 w86 a1 0:f0'5' 26:f0' 3' 66:f0' 1' p10:16x8 p46:20x20 p86:0x0"});
    g_CurrencySignTexture = g_LoadSignTexture = g_BarrelSignTexture = nullptr;
}

}  // namespace
