#include "2DLib/FilledRect.h"
#include "DrawFixture.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(SetEdgeNibble(kEdgeBottom, 0xF, 0x0000), 0x7000);
    EXPECT_EQ(SetEdgeNibble(kEdgeLeft, 0, 0xFFFF), 0xFFF0);
    EXPECT_EQ(SetEdgeNibble(0x0FF0, 1, 0x1234), 0x1234) << "no edge: the word stays";
}

TEST(FilledRectSettersTest, FillValuesAndRanges) {
    CFilledRect rect;
    EXPECT_EQ(rect.GetFillMode(), 0);
    EXPECT_EQ(rect.GetBorderWidth(), 1);
    EXPECT_EQ(rect.GetEdgeColour(1), 0x3333);
    EXPECT_TRUE(rect.SetFill(0xB2000000u));
    EXPECT_EQ(rect.GetFillMode(), 1);
    EXPECT_EQ(rect.GetFillColour(), 0x80000000u) << "a texture value is no colour";
    EXPECT_TRUE(rect.SetFill(0xFF123456u));
    EXPECT_EQ(rect.GetFillMode(), -1);
    EXPECT_EQ(rect.GetFillColour(), 0xFF123456u);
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

TEST_F(FilledRectDrawTest, HiddenOrEmptyDrawsNothing) {
    for (const int variant : {0, 1, 2}) {
        Clear(0xFF000000u | kBack);
        CFilledRect rect;
        rect.SetPosition(100, 100, 0);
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

TEST_F(FilledRectDrawTest, DrawingRestoresTheConstantColourAndDestination) {
    dod_SetRenderDest(-1);
    dod_SetConstantColor(0xFF010203u);
    CFilledRect rect;
    rect.SetSize(10, 10, 0);
    rect.SetFill(0xFF445566u);
    rect.Draw(-1, {});
    EXPECT_EQ(dod_GetConstantColor(), 0xFF010203u);
}

}  // namespace
