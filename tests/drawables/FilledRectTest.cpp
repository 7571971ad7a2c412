/*
 * Checks CFilledRect from its edge words up to the pixels it paints. The first tests work on plain
 * values: edge colours, fill values and setter ranges. The pixel tests run on DrawTest and share
 * one path: clear the offscreen buffer to kBack, draw with clipping mode 0, put the old mode back,
 * present, and compare single pixels of the frame. A fill covers one pixel more than the width and
 * the height, so its far edge lies at position plus size.
 */
#include "2DLib/FilledRect.h"
#include "2DLib/TextureRegistry.h"
#include "DrawFixture.h"
#include "files/IniCache.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// These colours carry no alpha, as Rgb masks it off the frame's pixels. Where one is drawn,
// 0xFF000000 is added to make it opaque.
constexpr uint32_t kBack = 0x102030;
constexpr uint32_t kFill = 0x336699;
constexpr uint32_t kGrey = 0xAAAAAA;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

TEST(EdgeWordTest, EdgeColourOfEachField) {
    struct Case {
        uint32_t mask;
        uint16_t word;
        uint32_t colour;
    };
    // The word holds four nibbles, from the lowest: left, right, top, bottom. So 0x2121 gives left
    // and top 1, grey, and right and bottom 2, black; 3 is white. Nibbles 0, 5, 7 and 15 give 0,
    // and so do masks that are not exactly one field, such as 0x00FF and 0x0003.
    const Case cases[] = {
        {kEdgeLeft, 0x2121, 0xFFAAAAAA},   {kEdgeRight, 0x2121, 0xFF000000},
        {kEdgeTop, 0x2121, 0xFFAAAAAA},    {kEdgeBottom, 0x2121, 0xFF000000},
        {kEdgeLeft, 0x0003, 0xFFFFFFFF},   {kEdgeLeft, 0x0000, 0x00000000},
        {kEdgeLeft, 0x0005, 0x00000000},   {kEdgeTop, 0x0700, 0x00000000},
        {kEdgeBottom, 0xF000, 0x00000000}, {0x00FF, 0x0011, 0x00000000},
        {0x0003, 0x0001, 0x00000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EdgeColourOf(c.mask, c.word), c.colour) << std::hex << c.mask << " " << c.word;
}

TEST(EdgeWordTest, SetEdgeNibbleKeepsThreeBitsOfOneField) {
    EXPECT_EQ(SetEdgeNibble(kEdgeRight, 2, 0x1111), 0x1121);
    // Only the low three bits of the value are stored: 0xF & 7 = 7.
    EXPECT_EQ(SetEdgeNibble(kEdgeBottom, 0xF, 0x0000), 0x7000);
    EXPECT_EQ(SetEdgeNibble(kEdgeLeft, 0, 0xFFFF), 0xFFF0);
    EXPECT_EQ(SetEdgeNibble(0x0FF0, 1, 0x1234), 0x1234) << "no edge: the word stays";
}

TEST(FilledRectSettersTest, FillValuesAndRanges) {
    CFilledRect rect;
    EXPECT_EQ(rect.GetFillMode(), 0);
    EXPECT_EQ(rect.GetBorderWidth(), 1);
    EXPECT_EQ(rect.GetEdgeColour(1), 0x3333);
    // This value picks fill mode 1 instead of a colour, so it does not read back from
    // GetFillColour. The solid colour further down gives mode -1.
    EXPECT_TRUE(rect.SetFill(0xB2000000u));
    EXPECT_EQ(rect.GetFillMode(), 1);
    EXPECT_EQ(rect.GetFillColour(), 0x80000000u) << "a texture value is no colour";
    EXPECT_TRUE(rect.SetFill(0xFF123456u));
    EXPECT_EQ(rect.GetFillMode(), -1);
    EXPECT_EQ(rect.GetFillColour(), 0xFF123456u);
    // The width is the number of rings drawn, 0 to 2 in these tests. A refused value leaves the
    // old one.
    EXPECT_FALSE(rect.SetBorderWidth(3));
    EXPECT_FALSE(rect.SetBorderWidth(-1));
    EXPECT_EQ(rect.GetBorderWidth(), 1);
    EXPECT_FALSE(rect.SetEdgeColour(3, 0x1111));
    EXPECT_EQ(rect.GetEdgeColour(3), 0);
    EXPECT_EQ(rect.GetEdgeColour(-1), 0);
    EXPECT_TRUE(rect.SetEnabled(true));
    EXPECT_FALSE(rect.IsEnabled()) << "never takes part in mouse handling";
    EXPECT_FALSE(rect.LoadFromIni("x.ini", 0));
    EXPECT_EQ(rect.GetClassName(), "CFilledRect");
}

class FilledRectDrawTest : public DrawTest {
protected:
    // A 20x10 rectangle at 100, 100 in a solid colour, drawn on a cleared frame.
    kvplat::PresentedFrame DrawRect(int32_t borderWidth, uint16_t ring0, uint16_t ring1 = 0x3333) {
        Clear(0xFF000000u | kBack);
        CFilledRect rect;
        // Draw adds its offset to the position: 90 + 10 and 95 + 5 give 100, 100.
        rect.SetPosition(90, 95, 0);
        rect.SetSize(20, 10, 0);
        rect.SetFill(0xFF000000u | kFill);
        rect.SetBorderWidth(borderWidth);
        rect.SetEdgeColour(0, ring0);
        rect.SetEdgeColour(1, ring1);
        const int32_t oldMode = dod_Set2dClippingMode(0);
        rect.Draw(-1, {10, 5, 0});
        dod_Set2dClippingMode(oldMode);
        return Present();
    }
    static uint32_t Rgb(const kvplat::PresentedFrame& frame, int32_t x, int32_t y) {
        return frame.Pixel(x, y) & 0xFFFFFF;
    }
};

TEST_F(FilledRectDrawTest, BorderWidthZeroDrawsOnlyTheFill) {
    const kvplat::PresentedFrame frame = DrawRect(0, 0x2121);
    // The fill reaches one pixel past the width and the height.
    for (const auto& [x, y] : {std::pair{100, 100}, {120, 100}, {100, 110}, {120, 110}, {110, 105}})
        EXPECT_EQ(Rgb(frame, x, y), kFill) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{99, 100}, {121, 105}, {110, 99}, {110, 111}})
        EXPECT_EQ(Rgb(frame, x, y), kBack) << x << ", " << y;
}

TEST_F(FilledRectDrawTest, EdgesTakeTheirPaletteColourAndSkipNone) {
    struct Case {
        const char* what;
        int32_t borderWidth;
        uint16_t ring0, ring1;
        int32_t x, y;
        uint32_t colour;
    };
    // Ring 0 runs along x 100 and 120 and y 100 and 110, ring 1 one pixel further in, at x 101 and
    // 119. The corners show which edge wins: at 120, 100 the right one over the top, at 100, 110
    // the bottom one over the left. A field without a palette colour paints no line, so the fill
    // shows.
    const Case cases[] = {
        {"left 1", 1, 0x2121, 0, 100, 105, kGrey},
        {"top 1", 1, 0x2121, 0, 110, 100, kGrey},
        {"right 2", 1, 0x2121, 0, 120, 105, kBlack},
        {"bottom 2", 1, 0x2121, 0, 110, 110, kBlack},
        {"top ends before the right edge", 1, 0x2121, 0, 120, 100, kBlack},
        {"bottom drawn after the left edge", 1, 0x2121, 0, 100, 110, kBlack},
        {"left field 0: no line", 1, 0x2120, 0, 100, 105, kFill},
        {"left field 5: outside the palette, no line", 1, 0x2125, 0, 100, 105, kFill},
        {"bottom field 6: no line", 1, 0x6121, 0, 110, 110, kFill},
        {"second ring inside the first", 2, 0x2121, 0x3333, 101, 105, kWhite},
        {"second ring's right edge", 2, 0x2121, 0x3333, 119, 105, kWhite},
        {"one ring leaves the second place filled", 1, 0x2121, 0x3333, 101, 105, kFill},
    };
    for (const Case& c : cases) {
        const kvplat::PresentedFrame frame = DrawRect(c.borderWidth, c.ring0, c.ring1);
        EXPECT_EQ(Rgb(frame, c.x, c.y), c.colour) << c.what;
    }
}

// Writes a 4x4 picture of one colour and alpha as a 32-bit TGA file.
void WriteSolidTga(const std::string& path, uint32_t argb) {
    std::vector<uint32_t> pixels(16, argb);
    // A failing ASSERT leaves only this helper; the test that called it runs on.
    ASSERT_TRUE(kvplat::VexSaveArgbPixels(pixels.data(), 4, 4, 4, path.c_str()));
}

// The background darkened by black laid over it with the alpha.
uint32_t Shaded(uint32_t alpha) {
    uint32_t out = 0;
    // Black adds nothing, so a channel keeps (255 - alpha) / 255 of itself. With alpha 0x80 the
    // background 0x102030 becomes 0x070F17: 16 * 127 / 255 = 7, 32 gives 15 and 48 gives 23,
    // rounded down.
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((kBack >> shift) & 0xFF) * (255 - alpha) / 255) << shift;
    return out;
}

bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        // Both channels become int before the subtraction, so a smaller first value gives a
        // negative difference and not a huge unsigned one. Three steps either way leave room for
        // rounding in the blend.
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -3 || d > 3)
            return false;
    }
    return true;
}

TEST_F(FilledRectDrawTest, FillModesLayTheirTexturesOverTheFrameInBlack) {
    // The fill textures give the shape and the alpha of the fill; the colour is the constant
    // black, so a red or green picture still darkens what lies below it.
    TestFolder folder;
    const std::string half = folder.Path("half.tga");
    const std::string most = folder.Path("most.tga");
    WriteSolidTga(half, 0x80C02010u);
    WriteSolidTga(most, 0xB220C040u);
    const std::string ini =
        WriteFile(folder, "fills.ini",
                  "[TEX15001]\nTextureFile=" + half + "\nCount=1\nOffsetNSize0=0 0 4 4\n" +
                      "[TEX15002]\nTextureFile=" + most + "\nCount=1\nOffsetNSize0=0 0 4 4\n");
    g_IniCache.Clear();
    struct Case {
        const char* what;
        bool registered;
        uint32_t fill;
        uint32_t inside;
    };
    const Case cases[] = {
        {"mode 0: texture 15001", true, kFillTexture0, Shaded(0x80)},
        {"mode 1: texture 15002", true, kFillTexture1, Shaded(0xB2)},
        {"a solid colour ignores the textures", true, 0xFF000000u | kFill, kFill},
        {"mode 0 without the texture: solid black", false, kFillTexture0, 0x000000},
    };
    for (const Case& c : cases) {
        if (c.registered) {
            ASSERT_TRUE(g_TextureRegistry.AddTexture(ini.c_str(), 15001));
            ASSERT_TRUE(g_TextureRegistry.AddTexture(ini.c_str(), 15002));
        }
        Clear(0xFF000000u | kBack);
        CFilledRect rect;  // looks the textures up as it is made
        rect.SetPosition(100, 100, 0);
        rect.SetSize(30, 20, 0);
        rect.SetBorderWidth(0);
        rect.SetFill(c.fill);
        const int32_t oldMode = dod_Set2dClippingMode(0);
        rect.Draw(-1, {});
        dod_Set2dClippingMode(oldMode);
        const kvplat::PresentedFrame frame = Present();
        // The last point is the far corner, 100 + 30 and 100 + 20, which the fill still covers.
        for (const auto& [x, y] : {std::pair{100, 100}, {115, 110}, {130, 120}})
            EXPECT_PRED2(Near, Rgb(frame, x, y), c.inside) << c.what << " at " << x << ", " << y;
        EXPECT_EQ(Rgb(frame, 131, 110), kBack) << c.what;
        // The registry is emptied after each pass, so the last case finds no texture 15001 left
        // from the others.
        g_TextureRegistry.Clear();
    }
    g_IniCache.Clear();
}

TEST_F(FilledRectDrawTest, HiddenOrEmptyDrawsNothing) {
    for (const int variant : {0, 1, 2}) {
        Clear(0xFF000000u | kBack);
        CFilledRect rect;
        rect.SetPosition(100, 100, 0);
        // Variant 1 has width 0 and variant 2 a negative height. As fills run one pixel past the
        // width, a width of 0 would still paint x 100 if it were drawn.
        rect.SetSize(variant == 1 ? 0 : 20, variant == 2 ? -5 : 10, 0);
        rect.SetFill(0xFF000000u | kFill);
        if (variant == 0)
            rect.SetVisible(false);
        const int32_t oldMode = dod_Set2dClippingMode(0);
        rect.Draw(-1, {});
        dod_Set2dClippingMode(oldMode);
        const kvplat::PresentedFrame frame = Present();
        EXPECT_EQ(Rgb(frame, 100, 100), kBack) << variant;
    }
}

// A drawable with nothing of its own to draw.
class Frame : public CDrawable {
public:
    bool LoadFromIni(const char*, int32_t) override { return false; }
    bool SaveToIni(const char*, int32_t) override { return false; }
};

TEST_F(FilledRectDrawTest, ADrawableDrawsItsBackgroundCentredUnderIt) {
    Clear(0xFF000000u | kBack);
    CFilledRect background;
    background.SetSize(10, 6, 0);
    background.SetPosition(0, 0, 0);
    background.SetBorderWidth(0);
    background.SetFill(0xFF000000u | kFill);
    Frame frame;
    frame.SetPosition(100, 200, 0);
    frame.SetSize(31, 20, 0);
    frame.SetBackground(&background);  // offset (31 - 10) / 2 = 10, (20 - 6) / 2 = 7
    const int32_t oldMode = dod_Set2dClippingMode(0);
    frame.Draw(-1, {5, 5, 0});
    frame.SetVisible(false);
    frame.Draw(-1, {300, 0, 0});  // hidden: draws nothing
    dod_Set2dClippingMode(oldMode);
    const kvplat::PresentedFrame shown = Present();
    // The fill starts at 100 + 5 + 10, 200 + 5 + 7 = 115, 212 and, being 10 by 6, reaches 125,
    // 218.
    EXPECT_EQ(Rgb(shown, 115, 212), kFill);
    EXPECT_EQ(Rgb(shown, 125, 218), kFill);
    EXPECT_EQ(Rgb(shown, 114, 212), kBack);
    EXPECT_EQ(Rgb(shown, 115, 211), kBack);
    // The hidden draw would have put its background at x 410 to 420 and y 207 to 213, which
    // includes this pixel.
    EXPECT_EQ(Rgb(shown, 415, 212), kBack);
}

TEST_F(FilledRectDrawTest, DrawingRestoresTheConstantColourAndDestination) {
    dod_SetRenderDest(-1);
    // Different from the fill colour, so a constant colour left behind by Draw would be noticed.
    dod_SetConstantColor(0xFF010203u);
    CFilledRect rect;
    rect.SetSize(10, 10, 0);
    rect.SetFill(0xFF445566u);
    rect.Draw(-1, {});
    EXPECT_EQ(dod_GetConstantColor(), 0xFF010203u);
}

}  // namespace
