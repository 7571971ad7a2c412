// Clipping of blits: the clip window at every edge, the destination picture's own edges,
// and source rectangles partly or wholly outside the render source.
#include "BlitFixture.h"

namespace {

// Draws from a source whose pixels name their own positions onto a destination filled with
// kUntouched, then checks each destination pixel for the expected source position or the fill. The
// first test works from a table of equal-size cases; the others cover stretches, judged against an
// unclipped stretch or sample positions worked by hand, and calls that must draw nothing. Code
// sets the top byte to 0xFF, so a copied pixel cannot be mistaken for the fill.
constexpr uint32_t kUntouched = 0x5A5A5A5A;

// Source pixel (x, y) holds its own position, so a destination pixel tells where it came from.
uint32_t Code(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x); }

Picture CodedSource(int32_t w, int32_t h, bool palette) {
    if (!palette) {
        Picture p(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                p.Set(x, y, Code(x, y));
        return p;
    }
    Picture p(w, h, 1);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Each position gets its own palette entry, which needs a width and height of at most
            // 16; the 8 x 6 source ends at index 5 * 16 + 7 = 87.
            p.SetIndex(x, y, uint8_t(y * 16 + x));
            p.palette[size_t(y * 16 + x)] = Code(x, y);
        }
    return p;
}

// The expected rectangle is what remains after the source, the destination and the clip window
// have each cut the blit. With sx = -2, dx = 0 and a clip left of 3, the source allows drawing
// from x = 2 and the clip from 3, so el is 3.
struct ClipCase {
    const char* what;
    int32_t sx, sy, dx, dy, w, h;
    bool clip;
    int32_t cl, ct, cr, cb;  // clip window
    // Right and bottom are exclusive, as in the clip window. All zeros stands for nothing drawn,
    // since no x is both >= 0 and < 0.
    int32_t el, et, er, eb;  // destination pixels expected to be written
};

// Source 8 x 6, destination 12 x 10.
const ClipCase kClipCases[] = {
    {"inside, no clip", 1, 1, 2, 3, 4, 3, false, 0, 0, 0, 0, 2, 3, 6, 6},
    {"clip cuts the left", 1, 1, 2, 3, 4, 3, true, 4, 0, 12, 10, 4, 3, 6, 6},
    {"clip cuts the right", 1, 1, 2, 3, 4, 3, true, 0, 0, 5, 10, 2, 3, 5, 6},
    {"clip cuts the top", 1, 1, 2, 3, 4, 3, true, 0, 4, 12, 10, 2, 4, 6, 6},
    {"clip cuts the bottom", 1, 1, 2, 3, 4, 3, true, 0, 0, 12, 5, 2, 3, 6, 5},
    {"clip cuts all four edges", 0, 0, 1, 1, 8, 6, true, 3, 2, 6, 4, 3, 2, 6, 4},
    {"wholly left of the clip", 0, 0, 0, 0, 4, 2, true, 5, 0, 12, 10, 0, 0, 0, 0},
    {"wholly above the clip", 0, 0, 0, 0, 4, 2, true, 0, 5, 12, 10, 0, 0, 0, 0},
    {"touching the clip edge only", 0, 0, 2, 0, 4, 2, true, 6, 0, 12, 10, 0, 0, 0, 0},
    {"clip switch off ignores the window", 1, 1, 2, 3, 4, 3, false, 5, 5, 6, 6, 2, 3, 6, 6},
    {"empty clip window", 0, 0, 0, 0, 4, 2, true, 6, 0, 6, 10, 0, 0, 0, 0},
    {"negative source x", -3, 0, 5, 0, 6, 2, false, 0, 0, 0, 0, 8, 0, 11, 2},
    {"negative source y", 0, -2, 0, 1, 3, 4, false, 0, 0, 0, 0, 0, 3, 3, 5},
    {"negative source x and y under a clip", -2, -1, 0, 0, 6, 4, true, 3, 0, 12, 10, 3, 1, 6, 4},
    {"source beyond the right edge", 6, 0, 0, 0, 5, 2, false, 0, 0, 0, 0, 0, 0, 2, 2},
    {"source beyond the bottom edge", 0, 5, 0, 0, 3, 3, false, 0, 0, 0, 0, 0, 0, 3, 1},
    {"source wholly right of the picture", 8, 0, 0, 0, 3, 3, false, 0, 0, 0, 0, 0, 0, 0, 0},
    {"source wholly above the picture", 0, -6, 0, 0, 3, 6, false, 0, 0, 0, 0, 0, 0, 0, 0},
    {"destination left of the picture, clip off", 0, 0, -2, 0, 4, 1, false, 0, 0, 0, 0, 0, 0, 2, 1},
    {"destination past the far corner, clip off", 0, 0, 10, 9, 4, 3, false, 0, 0, 0, 0, 10, 9, 12, 10},
    {"clip window larger than the picture", 0, 0, -1, -1, 4, 3, true, -5, -5, 50, 50, 0, 0, 3, 2},
    {"negative width", 0, 0, 0, 0, -3, 2, false, 0, 0, 0, 0, 0, 0, 0, 0},
    {"zero height", 0, 0, 0, 0, 3, 0, false, 0, 0, 0, 0, 0, 0, 0, 0},
};

class BlitClip : public BlitterTest {};

TEST_F(BlitClip, EqualSizeBlitsWriteExactlyTheVisiblePart) {
    for (Bank bank : {Bank::Plain, Bank::SSE}) {
        UseBank(bank);
        for (bool palette : {false, true}) {
            const Picture src = CodedSource(8, 6, palette);
            for (const ClipCase& c : kClipCases) {
                Picture dst(12, 10);
                dst.Fill(kUntouched);
                BlitParams p = MakeBlit(dst, src, c.sx, c.sy, c.dx, c.dy, c.w, c.h, c.w, c.h);
                // With clipping off the window is still stored, but without SetClipWindow. That
                // lets the case with window 5, 5, 6, 6 prove that the values are ignored and the
                // full rectangle is drawn.
                if (c.clip)
                    SetClipWindow(p, c.cl, c.ct, c.cr, c.cb);
                else
                    p.clipLeft = c.cl, p.clipTop = c.ct, p.clipRight = c.cr, p.clipBottom = c.cb;
                BlitPlainRect(p, palette ? 11 : 0);
                const std::string where =
                    std::string(BankName(bank)) + (palette ? " 8-bit: " : " 32-bit: ") + c.what;
                // The loop below sees only pixels inside the picture; the guards catch writes that
                // land outside it.
                ASSERT_TRUE(dst.GuardsIntact()) << where;
                for (int32_t y = 0; y < dst.height; ++y)
                    for (int32_t x = 0; x < dst.width; ++x) {
                        const bool in = x >= c.el && x < c.er && y >= c.et && y < c.eb;
                        // Cutting must move the source start along with the destination. For sx =
                        // -3 and dx = 5, the first drawn pixel x = 8 has to show source column -3
                        // + 8 - 5 = 0.
                        const uint32_t want = in ? Code(c.sx + x - c.dx, c.sy + y - c.dy) : kUntouched;
                        ASSERT_EQ(Hex(dst.Get(x, y)), Hex(want)) << where << " at " << x << "," << y;
                    }
            }
        }
    }
}

// A stretched blit cut by a clip window draws the same pixels as the uncut one inside the
// window: the cut columns and rows are counted into the source position.
TEST_F(BlitClip, ClippedStretchKeepsTheSamplePositions) {
    const Picture src = CodedSource(5, 4, false);
    struct Stretch {
        int32_t sx, sy, sw, sh, dw, dh;
    };
    const Stretch stretches[] = {
        {0, 0, 5, 4, 13, 9}, {1, 1, 3, 3, 11, 7}, {0, 0, 5, 4, 3, 2}, {2, 0, 3, 4, 7, 10}};
    // The first window reaches beyond the 16 x 12 picture, and the last is a single pixel. The
    // third misses the 3 x 2 stretch, which covers only x 1 to 3 and y 1 to 2, so nothing may be
    // drawn there.
    const int32_t windows[][4] = {{3, 2, 20, 20}, {0, 0, 4, 3}, {5, 4, 9, 6}, {1, 1, 2, 2}};
    for (Bank bank : {Bank::Plain, Bank::SSE}) {
        UseBank(bank);
        for (const Stretch& s : stretches) {
            Picture whole(16, 12);
            whole.Fill(kUntouched);
            // Every stretch fits the picture at (1, 1), so this reference is uncut. It is drawn by
            // the same bank as the cut version.
            BlitStretchRect(MakeBlit(whole, src, s.sx, s.sy, 1, 1, s.sw, s.sh, s.dw, s.dh), 0);
            for (const auto& w : windows) {
                Picture cut(16, 12);
                cut.Fill(kUntouched);
                BlitParams p = MakeBlit(cut, src, s.sx, s.sy, 1, 1, s.sw, s.sh, s.dw, s.dh);
                SetClipWindow(p, w[0], w[1], w[2], w[3]);
                BlitStretchRect(p, 0);
                for (int32_t y = 0; y < 12; ++y)
                    for (int32_t x = 0; x < 16; ++x) {
                        const bool in = x >= w[0] && x < w[2] && y >= w[1] && y < w[3];
                        // Restarting the sampling at the window's edge would fail here. For 5 ->
                        // 13 columns with the window's left at 3, x = 4 is stretch column 3 and
                        // shows source column 1; counted from the window it would be column 1 and
                        // show source column 0.
                        ASSERT_EQ(Hex(cut.Get(x, y)), Hex(in ? whole.Get(x, y) : kUntouched))
                            << BankName(bank) << " stretch " << s.sw << "x" << s.sh << "->" << s.dw << "x"
                            << s.dh << " window " << w[0] << "," << w[1] << " at " << x << "," << y;
                    }
            }
        }
    }
}

// A stretched source rectangle partly outside the render source draws only the destination
// pixels whose sample lies inside it, at the same positions as the whole stretch would.
TEST_F(BlitClip, StretchedSourcePartlyOutsideTheRenderSource) {
    const Picture src = CodedSource(8, 2, false);
    // The expected values follow from the sample points. With sx = -1 and 2 -> 4 they fall at
    // -0.75, -0.25, 0.25 and 0.75, so two pixels stay untouched and two show column 0. With sx =
    // -4 and 8 -> 4 they fall at -3, -1, 1 and 3.
    struct Case {
        const char* what;
        int32_t sx, sw, dw;
        uint32_t expected[4];
    };
    // 2 -> 4: samples at 0.25, 0.75, 1.25, 1.75 source columns from sx.
    const Case cases[] = {
        {"starting one column left of the source",
         -1,
         2,
         4,
         {kUntouched, kUntouched, Code(0, 0), Code(0, 0)}},
        {"ending one column right of the source", 7, 2, 4, {Code(7, 0), Code(7, 0), kUntouched, kUntouched}},
        {"reduced, half outside on the left", -4, 8, 4, {kUntouched, kUntouched, Code(1, 0), Code(3, 0)}},
    };
    for (Bank bank : {Bank::Plain, Bank::SSE}) {
        UseBank(bank);
        for (const Case& c : cases) {
            for (bool filtered : {false, true}) {
                // The 8 -> 4 case is a reduction, and filtering is tried here only on
                // enlargements.
                if (filtered && c.dw < c.sw)
                    continue;
                Picture dst(4, 1);
                dst.Fill(kUntouched);
                BlitParams p = MakeBlit(dst, src, c.sx, 0, 0, 0, c.sw, 1, c.dw, 1);
                if (filtered)
                    BlitFilteredRect(p, 0);
                else
                    BlitStretchRect(p, 0);
                ASSERT_TRUE(dst.GuardsIntact());
                for (int x = 0; x < 4; ++x) {
                    uint32_t got = dst.Get(x, 0);
                    // Filtering mixes neighbouring source pixels, so a drawn pixel need not equal
                    // any one Code value and is only required to have changed. Pixels outside the
                    // source are still compared exactly.
                    if (filtered && c.expected[x] != kUntouched)
                        EXPECT_NE(got, kUntouched)
                            << BankName(bank) << " filtered " << c.what << " pixel " << x;
                    else
                        EXPECT_EQ(Hex(got), Hex(c.expected[x]))
                            << BankName(bank) << " " << c.what << " pixel " << x;
                }
            }
        }
    }
}

// Vertically the same rule: a source rectangle above the render source loses the rows
// that would sample above it.
TEST_F(BlitClip, StretchedSourceAboveTheRenderSource) {
    UseBank(Bank::Plain);
    const Picture src = CodedSource(1, 3, false);
    Picture dst(1, 6);
    dst.Fill(kUntouched);
    BlitStretchRect(MakeBlit(dst, src, 0, -1, 0, 0, 1, 3, 1, 6), 0);
    // Rows sample at -0.75, -0.25, 0.25, 0.75, 1.25 and 1.75, so the first two are lost and source
    // row 2 is never reached.
    const uint32_t expected[6] = {kUntouched, kUntouched, Code(0, 0), Code(0, 0), Code(0, 1), Code(0, 1)};
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(Hex(dst.Get(0, y)), Hex(expected[y])) << y;
}

TEST_F(BlitClip, MissingPicturesOrZeroSizesDrawNothing) {
    UseBank(Bank::Plain);
    const Picture src = CodedSource(4, 4, false);
    Picture dst(4, 4);
    dst.Fill(kUntouched);
    // MakeBlit is called afresh before each attempt, so each one has a single thing wrong and
    // nothing carries over from the last.
    BlitParams p = MakeBlit(dst, src, 0, 0, 0, 0, 4, 4, 0, 4);
    BlitStretchRect(p, 0);  // zero destination width
    p = MakeBlit(dst, src, 0, 0, 0, 0, 0, 4, 4, 4);
    BlitStretchRect(p, 0);  // zero source width
    p = MakeBlit(dst, src, 0, 0, 0, 0, 4, 4, 4, 4);
    p.srcPixels = nullptr;
    BlitPlainRect(p, 0);
    p = MakeBlit(dst, src, 0, 0, 0, 0, 4, 4, 4, 4);
    p.dstSurfaceWidth = 0;  // a destination without size takes nothing
    BlitPlainRect(p, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(dst.Get(x, y), kUntouched);
}

}  // namespace
