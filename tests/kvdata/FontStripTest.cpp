/*
 * Builds the font strips through the "fonts" stage alone and checks them at three levels: the raw
 * pixels of each strip, text drawn from one of them, and the errors for faulty font tables. The
 * first two tests use the project's own data folder and stop if no font set comes back. The last
 * one works on a copy in the fixture's temporary folder, whose table it rewrites for each case.
 */
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "DataStages.h"
#include "FontStrips.h"

namespace {

// The error text is written only when the stage fails, so callers pass in an empty string. The
// returned pointer shares ownership of the set, which therefore outlives the local build context.
std::shared_ptr<const FontSet> BuildFonts(const std::filesystem::path& data, std::string* error) {
    BuildContext ctx;
    ctx.dataDir = data;
    SourceError source;
    if (!RunStages(ctx, {"fonts"}, source))
        *error = source.Text();
    return ctx.fonts;
}

using FontStripTest = DataFixture;

// The library reads a pixel as ink when its green, red and alpha bytes add up to a value with
// non-zero low 8 bits: white with alpha 2 would read as empty, and white with alpha 0 as ink.
TEST_F(FontStripTest, EveryDrawnPixelReadsAsInkAndEveryOtherIsZero) {
    std::string error;
    const auto set = BuildFonts(KV_DATA_DIR, &error);
    ASSERT_TRUE(set) << error;
    ASSERT_EQ(set->fonts.size(), 6u);
    for (size_t i = 0; i < set->fonts.size(); ++i) {
        const Canvas32& strip = set->fonts[i].Strip();
        // The strip is a single row of cells, one for each character, all as wide as the font's
        // cell.
        EXPECT_EQ(strip.Width(), kStripCharacterCount * set->fonts[i].CellWidth()) << i;
        size_t ink = 0;
        for (uint32_t p : strip.Pixels()) {
            if (p == 0)
                continue;
            ++ink;
            ASSERT_EQ(p & 0xFFFFFFu, 0xFFFFFFu) << "font " << i;
            // With green and red at 255 the sum is 510 plus alpha. Alpha 2 gives 512, whose low
            // byte is 0, so that one value must not occur in a drawn pixel.
            ASSERT_NE(((p >> 8 & 0xFF) + (p >> 16 & 0xFF) + (p >> 24)) & 0xFF, 0u) << "font " << i;
        }
        // A blank strip would pass the loop above without a single check; more than a twentieth of
        // its pixels must be ink.
        EXPECT_GT(ink, strip.Pixels().size() / 20) << i;
        EXPECT_LE(set->fonts[i].SpaceWidth(), 50);
    }
    // The glyphs that reach furthest right and lowest fit their cells with a column to spare.
    for (const StripFont& font : set->fonts)
        for (const char c : {'W', '\xC4', '\xDF', 'g'}) {
            const int cell = int(std::string(kStripCharacters).find(c));
            EXPECT_LT(font.InkRight(cell), font.CellWidth() - 1) << c;
        }
}

TEST_F(FontStripTest, TheRendererDrawsAsWideAsItMeasures) {
    std::string error;
    const auto set = BuildFonts(KV_DATA_DIR, &error);
    ASSERT_TRUE(set) << error;
    const StripFont& font = set->fonts[5];
    const std::string text = "Hamburg";
    const int width = font.TextWidth(text);
    for (int mode : {1, 2, 3}) {
        Canvas32 c(400, font.CellHeight(), 0);
        // The three modes take x as the left edge, the right edge and the centre. Each x is chosen
        // so that the text should cover the same columns, 100 to 100 + width - 1. Halving drops
        // the fraction, so for an odd width DrawText has to round the same way.
        const int x = mode == 1 ? 100 : mode == 2 ? 100 + width : 100 + width / 2;
        font.DrawText(c, x, 0, text, 0xFFFFFFFF, mode);
        // If nothing is drawn, last stays -1 and the comparison below fails.
        int first = c.Width(), last = -1;
        for (int y = 0; y < c.Height(); ++y)
            for (int px = 0; px < c.Width(); ++px)
                if (c.Get(px, y)) {
                    first = std::min(first, px);
                    last = std::max(last, px);
                }
        // The last glyph's advance is its width: its ink ends in the string's last column.
        EXPECT_GE(first, 100) << mode;
        EXPECT_EQ(last, 100 + width - 1) << mode;
    }
}

TEST_F(FontStripTest, AFaultyTableStopsTheBuildWithItsLine) {
    struct Case {
        std::string text;
        const char* message;
    };
    const std::string faces = "faces /usr/share/fonts/truetype/dejavu\n";
    std::string five;
    for (int i = 0; i < 5; ++i)
        five += std::to_string(i) + " DejaVuSans 10 proportional x\n";
    const Case cases[] = {
        {faces + five, "font 5 is missing"},
        {faces + five + "5 DejaVuSans 10 proportional\n4 DejaVuSans 12 kerning\n", ":8: font 4 given twice"},
        {faces + five + "5 DejaVuSans 10 bold\n", ":7: type 'bold'"},
        {faces + five + "5 DejaVuSans 300 kerning\n", ":7: size 300"},
        {faces + five + "6 DejaVuSans 10 kerning\n", ":7: font number '6'"},
        {five + "5 DejaVuSans 10 kerning\n", "no faces folder"},
        {faces + five + "5 NoSuchFace 10 kerning\n", ":7: cannot read"},
    };
    // One copy serves all cases, because each pass replaces the whole font table. Copying again
    // would fail on the files already there.
    const std::filesystem::path data = CopyOfData(KV_DATA_DIR);
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteTextFiles(data, {{"fonts/fonts.txt", c.text}}));
        std::string error;
        EXPECT_FALSE(BuildFonts(data, &error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
}

}  // namespace
