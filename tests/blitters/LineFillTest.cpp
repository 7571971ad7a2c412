// Lines (walk, end points, clipping and its skip rule, pixel operations) and filled
// rectangles (pixel operations, clipping).
#include "BlitFixture.h"

#include <set>
#include <utility>
#include <vector>

namespace {

// Draws lines and filled rectangles into small in-memory pictures and compares the resulting
// pixels with sets, tables or a second drawing. A picture is filled with a known value, a
// parameter block is pointed at its pixels, and DrawLineInClip or FillRectInClip then runs under
// the bank last chosen with UseBank, so the bank has to be selected before the call. Line shapes
// are compared as sets of coordinates, and pixel operations through one colour table shared by
// lines and fills. Windows and expected areas include their left and top edges and exclude their
// right and bottom ones.
constexpr uint32_t kBack = 0x10203040;
constexpr uint32_t kInk = 0xFFFFFFFF;

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

// Leaves the clip switch and the blend mode as LineParams initialises them; tests that need others
// set them on the returned copy. The block holds a pointer into dst, so it must not be drawn after
// that picture is gone.
LineParams MakeLine(Picture& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    LineParams p;
    p.dstPixels = dst.Pixels();
    p.dstPitch = dst.pitch;
    p.dstSurfaceWidth = dst.width;
    p.dstSurfaceHeight = dst.height;
    p.x1 = x1;
    p.y1 = y1;
    p.x2 = x2;
    p.y2 = y2;
    p.constantColor = kInk;
    return p;
}

// A pixel counts as drawn when it differs from kBack, so this works only for colours whose result
// is not kBack. Drawing the same pixel twice does not show, because the set keeps one entry.
PixelSet Drawn(const Picture& dst) {
    PixelSet s;
    for (int32_t y = 0; y < dst.height; ++y)
        for (int32_t x = 0; x < dst.width; ++x)
            if (dst.Get(x, y) != kBack)
                s.insert({x, y});
    return s;
}

// Takes only the end points, colour and mode from shape and replaces its destination fields with
// those of a fresh picture. That is why callers can build the shape on a 1 x 1 dummy. A window is
// four values in the order left, top, right, bottom; null leaves the clip switch alone.
PixelSet DrawOn(int32_t w, int32_t h, const LineParams& shape, const int32_t* window = nullptr) {
    Picture dst(w, h);
    dst.Fill(kBack);
    LineParams p = shape;
    p.dstPixels = dst.Pixels();
    p.dstPitch = dst.pitch;
    p.dstSurfaceWidth = w;
    p.dstSurfaceHeight = h;
    if (window) {
        p.clipSwitch = 1;
        p.clipLeft = window[0];
        p.clipTop = window[1];
        p.clipRight = window[2];
        p.clipBottom = window[3];
    }
    DrawLineInClip(p);
    EXPECT_TRUE(dst.GuardsIntact());
    return Drawn(dst);
}

class Lines : public BlitterTest {};

// The walk: |major| + 1 pixels, the minor coordinate stepping when the accumulator (started
// at one half, raised by (minor << 32) / major) carries.
TEST_F(Lines, WalkedPixels) {
    struct Case {
        const char* what;
        int32_t x1, y1, x2, y2;
        PixelSet pixels;
    };
    // For 0,0 - 4,2 the step is one half: the accumulator goes 0.5, carry to 0, 0.5, carry to 0,
    // 0.5, so y reads 0, 1, 1, 2, 2. On a diagonal the step is 1 << 32, one more than 32 bits can
    // hold, yet y must still move at each pixel.
    const Case cases[] = {
        {"one point", 5, 5, 5, 5, {{5, 5}}},
        {"horizontal", 1, 2, 4, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {"vertical upwards", 3, 4, 3, 1, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
        {"shallow: step one half", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"shallow rising", 0, 4, 4, 2, {{0, 4}, {1, 3}, {2, 3}, {3, 2}, {4, 2}}},
        {"steep: step one quarter", 0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {"diagonal: both step every pixel", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"diagonal rising", 0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
    };
    for (Bank bank : {Bank::Plain, Bank::MMX}) {
        UseBank(bank);
        for (const Case& c : cases) {
            Picture dummy(1, 1);
            EXPECT_EQ(DrawOn(8, 8, MakeLine(dummy, c.x1, c.y1, c.x2, c.y2)), c.pixels)
                << BankName(bank) << " " << c.what;
        }
    }
}

TEST_F(Lines, EndPointOrderDoesNotMatter) {
    UseBank(Bank::Plain);
    Picture dummy(1, 1);
    // The sloping lines have odd major lengths (9, 9, 9 and 11), so no pixel position lies exactly
    // half way between two rows or columns. In such a tie the rounding would depend on the end
    // where the walk starts.
    const int32_t lines[][4] = {{10, 0, 0, 0}, {9, 7, 0, 2}, {1, 9, 4, 0}, {7, 0, 2, 9}, {0, 5, 11, 1}};
    for (const auto& l : lines)
        EXPECT_EQ(DrawOn(12, 10, MakeLine(dummy, l[0], l[1], l[2], l[3])),
                  DrawOn(12, 10, MakeLine(dummy, l[2], l[3], l[0], l[1])))
            << l[0] << "," << l[1] << " - " << l[2] << "," << l[3];
}

// Clipped lines draw exactly the pixels of the unclipped walk that lie in the window: the
// accumulator is carried over the skipped pixels at both ends and across either axis.
TEST_F(Lines, ClippedLineIsTheWalkInsideTheWindow) {
    // The second window is a single row and the third a single column. All five lie within the 20
    // x 20 picture, so its own edges remove nothing more.
    const int32_t windows[][4] = {
        {4, 3, 13, 11}, {0, 5, 20, 6}, {7, 0, 8, 20}, {2, 2, 18, 16}, {9, 9, 11, 12}};
    // The fixed seed makes a failing line repeatable. Both banks draw from this one sequence,
    // which is not restarted between them.
    WordSequence seq(42);
    Picture dummy(1, 1);
    for (Bank bank : {Bank::Plain, Bank::MMX}) {
        UseBank(bank);
        for (int n = 0; n < 400; ++n) {
            // x lies in -10..29 and y in -8..27, so ends can fall beyond any side of the 20 x 20
            // picture. Shifted by 16 they become 6..45 and 8..43, which the 64 x 64 picture holds
            // without cutting.
            const int32_t x1 = int32_t(seq.Next() % 40) - 10, y1 = int32_t(seq.Next() % 36) - 8;
            const int32_t x2 = int32_t(seq.Next() % 40) - 10, y2 = int32_t(seq.Next() % 36) - 8;
            // The whole walk on a picture large enough, shifted by (16, 16).
            PixelSet whole = DrawOn(64, 64, MakeLine(dummy, x1 + 16, y1 + 16, x2 + 16, y2 + 16));
            for (const auto& w : windows) {
                PixelSet expected;
                for (auto [x, y] : whole)
                    if (x - 16 >= w[0] && x - 16 < w[2] && y - 16 >= w[1] && y - 16 < w[3])
                        expected.insert({x - 16, y - 16});
                ASSERT_EQ(DrawOn(20, 20, MakeLine(dummy, x1, y1, x2, y2), w), expected)
                    << BankName(bank) << " line " << x1 << "," << y1 << " - " << x2 << "," << y2 << " window "
                    << w[0] << "," << w[1] << "," << w[2] << "," << w[3];
            }
        }
    }
}

// Major length 2, minor length 1, entering one unit outside across the minor axis: the
// pixel at index 1 lies in the window and is drawn.
TEST_F(Lines, MinorEdgeEntryKeepsTheFirstInsidePixel) {
    UseBank(Bank::Plain);
    Picture dummy(1, 1);
    const int32_t window[4] = {0, 1, 8, 8};
    // The full walk is (0,0), (1,1), (2,1): the first addition to the accumulator already carries.
    // The window starts at row 1, so only (0,0) may go.
    EXPECT_EQ(DrawOn(8, 8, MakeLine(dummy, 0, 0, 2, 1), window), (PixelSet{{1, 1}, {2, 1}}));
}

TEST_F(Lines, LinesOutsideOrBesideTheWindowDrawNothing) {
    UseBank(Bank::Plain);
    Picture dummy(1, 1);
    const int32_t window[4] = {2, 2, 6, 6};
    // The pixels are (0,3), (1,2), (2,1) and (3,0). The line's bounding box overlaps the window,
    // so comparing boxes is not enough to reject it.
    EXPECT_TRUE(DrawOn(8, 8, MakeLine(dummy, 0, 3, 3, 0), window).empty());  // beside the corner
    EXPECT_TRUE(DrawOn(8, 8, MakeLine(dummy, 0, 0, 7, 1), window).empty());  // above
    // Column 6 equals the window's right edge, which is exclusive.
    EXPECT_TRUE(DrawOn(8, 8, MakeLine(dummy, 6, 0, 6, 7), window).empty());  // right of it
    // With the clip switch off the picture's own edges still cut the line.
    EXPECT_EQ(DrawOn(4, 4, MakeLine(dummy, -3, 1, 6, 1)), (PixelSet{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
    EXPECT_TRUE(DrawOn(4, 4, MakeLine(dummy, -100000, -7, 100000, -7)).empty());
}

// Pixel operations: blend 3 adds c, blend 2 multiplies (all four channels in the
// accelerated versions), an opaque colour is stored, else alpha blend.
struct InkCase {
    uint8_t blend;
    uint32_t c, d;
    // IsAccelerated(bank) selects the column. linePlain differs from fillPlain in one row only,
    // blend 3 with a translucent colour, where the plain fill scales the colour by its alpha and
    // the line does not.
    uint32_t fillPlain, fillAccel, linePlain, lineAccel;
};

// Multiplying by 255 and shifting by 8 loses one: 150 becomes 149 (0x95) under white. The same
// loss shows in the last row, where the plain fill adds 255 * 128 >> 8 = 127 to 16 and gets 0x8F,
// while the other forms add 128 and get 0x90.
const InkCase kInkCases[] = {
    {0, 0xFF408020, 0x401E96FA, 0xFF408020, 0xFF408020, 0xFF408020, 0xFF408020},
    {1, 0xFF408020, 0x401E96FA, 0xFF408020, 0xFF408020, 0xFF408020, 0xFF408020},
    // R: (128 * 255 >> 8) + (127 * 30 >> 8) = 127 + 14 = 141.
    {0, 0x80FF8040, 0x401E96FA, 0xFF8D8A9C, 0xFF8D8A9C, 0xFF8D8A9C, 0xFF8D8A9C},
    {4, 0x80FF8040, 0x401E96FA, 0xFF8D8A9C, 0xFF8D8A9C, 0xFF8D8A9C, 0xFF8D8A9C},
    // R: 30 * 255 >> 8 = 29; accelerated alpha 64 * 128 >> 8 = 32.
    {2, 0x80FF8040, 0x401E96FA, 0xFF1D4B3E, 0x201D4B3E, 0xFF1D4B3E, 0x201D4B3E},
    {2, 0xFFFFFFFF, 0x401E96FA, 0xFF1D95F9, 0x3F1D95F9, 0xFF1D95F9, 0x3F1D95F9},
    // Plain fills add cA * c >> 8 (R: 30 + 127 = 157); the other forms add c itself.
    {3, 0x80FF8040, 0x401E96FA, 0xFF9DD6FF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
    {3, 0xFF808080, 0x10101010, 0xFF8F8F8F, 0xFF909090, 0xFF909090, 0xFF909090},
};

TEST_F(Lines, PixelOperations) {
    Picture dummy(1, 1);
    for (Bank bank : AllBanks()) {
        if (!UseBank(bank))
            continue;
        for (const InkCase& ic : kInkCases) {
            Picture dst(9, 2);
            dst.Fill(ic.d);
            // Both ends are drawn, so this covers nine pixels, which leaves one over after steps
            // of two, four or eight. Row 0 stays free to show writes outside the line.
            LineParams p = MakeLine(dst, 0, 1, 8, 1);
            p.blendMode = ic.blend;
            p.constantColor = ic.c;
            DrawLineInClip(p);
            for (int x = 0; x < 9; ++x) {
                EXPECT_EQ(Hex(dst.Get(x, 1)), Hex(IsAccelerated(bank) ? ic.lineAccel : ic.linePlain))
                    << BankName(bank) << " blend " << int(ic.blend) << " colour " << Hex(ic.c);
                EXPECT_EQ(dst.Get(x, 0), ic.d);
            }
        }
    }
}

class Fills : public BlitterTest {};

// The colour is not set here, so each caller has to supply it before the fill.
RectFillParams MakeFill(Picture& dst, int32_t x, int32_t y, int32_t w, int32_t h) {
    RectFillParams p;
    p.dstPixels = dst.Pixels();
    p.dstPitch = dst.pitch;
    p.dstSurfaceWidth = dst.width;
    p.dstSurfaceHeight = dst.height;
    p.left = x;
    p.top = y;
    p.width = w;
    p.height = h;
    return p;
}

// 37 pixels a row: the aligned wide stores, the four-pixel steps and the tail all run.
TEST_F(Fills, PixelOperations) {
    for (Bank bank : AllBanks()) {
        if (!UseBank(bank))
            continue;
        for (const InkCase& ic : kInkCases) {
            Picture dst(39, 4, 4, 4);
            dst.Fill(ic.d);
            // Leaves a border of one pixel on each side, columns 0 and 38 and rows 0 and 3, which
            // must keep ic.d.
            RectFillParams p = MakeFill(dst, 1, 1, 37, 2);
            p.blendMode = ic.blend;
            p.constantColor = ic.c;
            FillRectInClip(p);
            ASSERT_TRUE(dst.GuardsIntact());
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 39; ++x) {
                    const bool in = x >= 1 && x < 38 && y >= 1 && y < 3;
                    EXPECT_EQ(Hex(dst.Get(x, y)),
                              Hex(in ? (IsAccelerated(bank) ? ic.fillAccel : ic.fillPlain) : ic.d))
                        << BankName(bank) << " blend " << int(ic.blend) << " colour " << Hex(ic.c) << " at "
                        << x << "," << y;
                }
        }
    }
}

TEST_F(Fills, SolidFillStoresOpaqueColour) {
    UseBank(Bank::SSE);
    Picture dst(3, 1);
    // Three pixels are fewer than one four-pixel step, so the checked last pixel belongs to a row
    // with no full step in it.
    RectFillParams p = MakeFill(dst, 0, 0, 3, 1);
    p.constantColor = 0xFF123456;
    FillRectInClip(p);
    EXPECT_EQ(dst.Get(2, 0), 0xFF123456u);
}

TEST_F(Fills, ClippedToWindowAndPicture) {
    struct Case {
        const char* what;
        int32_t x, y, w, h;
        bool clip;
        int32_t cl, ct, cr, cb;
        // The expected area, with er and eb exclusive; four zeros mean that no pixel may change.
        // For position -3,-2 and size 5 x 4 the far edges are -3 + 5 = 2 and -2 + 4 = 2, which
        // leaves 0,0 to 2,2.
        int32_t el, et, er, eb;
    };
    const Case cases[] = {
        {"inside", 1, 1, 3, 2, false, 0, 0, 0, 0, 1, 1, 4, 3},
        {"cut by the window", 0, 0, 8, 6, true, 2, 1, 5, 4, 2, 1, 5, 4},
        {"window off", 0, 0, 8, 6, false, 2, 1, 5, 4, 0, 0, 8, 6},
        {"negative position, clip off", -3, -2, 5, 4, false, 0, 0, 0, 0, 0, 0, 2, 2},
        {"past the far edges", 6, 4, 10, 10, false, 0, 0, 0, 0, 6, 4, 8, 6},
        {"wholly outside the window", 0, 0, 2, 2, true, 3, 3, 8, 6, 0, 0, 0, 0},
        {"empty window", 0, 0, 8, 6, true, 4, 0, 4, 6, 0, 0, 0, 0},
        {"negative width", 4, 0, -2, 3, false, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (Bank bank : {Bank::Plain, Bank::SSE}) {
        UseBank(bank);
        for (const Case& c : cases) {
            Picture dst(8, 6);
            dst.Fill(kBack);
            RectFillParams p = MakeFill(dst, c.x, c.y, c.w, c.h);
            p.constantColor = kInk;
            // The window values are passed on even when the switch is off, so the "window off"
            // case shows that they are then ignored.
            p.clipSwitch = c.clip;
            p.clipLeft = c.cl;
            p.clipTop = c.ct;
            p.clipRight = c.cr;
            p.clipBottom = c.cb;
            FillRectInClip(p);
            ASSERT_TRUE(dst.GuardsIntact()) << c.what;
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x) {
                    const bool in = x >= c.el && x < c.er && y >= c.et && y < c.eb;
                    EXPECT_EQ(dst.Get(x, y), in ? kInk : kBack)
                        << BankName(bank) << " " << c.what << " " << x << "," << y;
                }
        }
    }
}

}  // namespace
