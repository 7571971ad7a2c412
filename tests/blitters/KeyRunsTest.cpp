// Keyed and blended blits that draw from a source's key spans give the same pixels as the
// kernels that test every pixel, clipped or not, in every bank; key pixels are skipped
// without being read.
#include "BlitFixture.h"

#include "pixmoor/device2d/blit/KeyRuns.h"

#include <algorithm>

namespace {

constexpr uint32_t kKey = 0x00ABCDEF;
// The modes that draw from spans, and one that never does.
constexpr int kRunModes[] = {kBlitKeyed,       kBlitTintBlend,         kBlitTint,
                             kBlitAlphaBlend,  kBlitPaletteKeyed,      kBlitPaletteTintBlend,
                             kBlitPaletteTint, kBlitPaletteAlphaBlend, kBlitAdd};

// A source of key runs and opaque runs of 1 to 9 pixels, with rows that are all key or
// have no key, and pixels that are nearly the key (key colour at full alpha, another
// colour at alpha 0) which must be drawn.
Picture KeyedSource(int w, int h, bool eight, uint32_t seed) {
    WordSequence seq(seed);
    Picture p(w, h, eight ? 1 : 4, (seed % 3) * 4);
    if (eight)
        for (int i = 0; i < 256; ++i)
            p.palette[size_t(i)] = i % 7 == 0 ? kKey
                                   : i == 1   ? (kKey | 0xFF000000u)
                                   : i == 2   ? 0x00102030u
                                              : seq.Next();
    for (int y = 0; y < h; ++y) {
        const bool allKey = y % 6 == 4, noKey = y % 6 == 1;
        bool key = (seq.Next() & 1) != 0;
        int left = 0;
        for (int x = 0; x < w; ++x) {
            if (left-- <= 0) {
                key = !key;
                left = int(seq.Next() % 9);
            }
            const bool isKey = allKey || (!noKey && key);
            const uint32_t r = seq.Next();
            if (eight)
                p.SetIndex(x, y, isKey ? uint8_t(7 * (r % 36)) : uint8_t(r % 7 == 0 ? 1 + r % 6 : r));
            else
                p.Set(x, y,
                      isKey ? kKey
                            : (r % 11 == 0   ? (kKey | 0xFF000000u)
                               : r % 13 == 0 ? 0x00102030u
                                             : r));
        }
    }
    return p;
}

Picture Backdrop(int w, int h, uint32_t seed) {
    WordSequence seq(seed);
    Picture d(w, h, 4, 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            d.Set(x, y, seq.Next());
    return d;
}

KeyRunList RunsOf(const Picture& src) {
    KeyRunList list;
    EXPECT_TRUE(BuildKeyRunList(list, src.Pixels(), src.bpp == 1 ? src.palette.data() : nullptr, src.pitch,
                                src.width, src.height, kKey, size_t(1) << 20));
    return list;
}

struct Placement {
    int32_t sx, sy, dx, dy, w, h;
    bool clip;
    int32_t l, t, r, b;
};

// The blit drawn once by the per-pixel kernel and once from the spans: both pictures,
// guard bands included, must be the same bytes.
void ExpectSameAsPerPixel(const Picture& src, const Placement& at, int mode, uint32_t color,
                          const std::string& what) {
    const bool eight = mode >= kBlitPaletteBase;
    ASSERT_EQ(eight, src.bpp == 1);
    const KeyRunList runs = RunsOf(src);
    Picture expected = Backdrop(61, 19, 77), got = expected;
    BlitParams p = MakeBlit(expected, src, at.sx, at.sy, at.dx, at.dy, at.w, at.h, at.w, at.h);
    p.colorKey = kKey | 0x5A000000u;  // only the colour bits count
    p.constantColor = color;
    if (at.clip)
        SetClipWindow(p, at.l, at.t, at.r, at.b);
    BlitPlainRect(p, mode);
    p.dstPixels = got.Pixels();
    p.keyRuns = &runs;
    BlitPlainRect(p, mode);
    ASSERT_TRUE(got.GuardsIntact()) << what;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
            ASSERT_EQ(Hex(got.Get(x, y)), Hex(expected.Get(x, y))) << what << " at " << x << "," << y;
}

uint32_t ColorFor(int mode) { return mode % kBlitPaletteBase == kBlitKeyed ? 0xFFFFFFFFu : 0x9AC08040u; }

class KeyRuns : public BlitterTest {};

TEST_F(KeyRuns, SpansListTheNonKeyPixelsOfEachRow) {
    Picture src(7, 3);
    const uint32_t k = kKey, o = 0xFF112233u, nearKey = kKey | 0xFF000000u;
    const uint32_t rows[3][7] = {{k, o, o, k, k, o, nearKey}, {k, k, k, k, k, k, k}, {o, o, o, o, o, o, o}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            src.Set(x, y, rows[y][x]);
    const KeyRunList list = RunsOf(src);
    // Each span's word (key pixels skipped since the previous span, count) and its pixels.
    auto span = [](uint32_t skip, uint32_t count) { return skip | count << 16; };
    ASSERT_EQ(list.rows.size(), 4u);
    const uint32_t rowSpan[] = {0, 2, 2, 3}, rowPixel[] = {0, 4, 4, 11};
    for (size_t r = 0; r < 4; ++r) {
        EXPECT_EQ(list.rows[r].span, rowSpan[r]) << r;
        EXPECT_EQ(list.rows[r].pixel, rowPixel[r]) << r;
    }
    EXPECT_EQ(list.spans, (std::vector<uint32_t>{span(1, 2), span(2, 2), span(0, 7)}));
    EXPECT_TRUE(list.packed);
    EXPECT_EQ(list.pixelCopy, (std::vector<uint32_t>{o, o, o, nearKey, o, o, o, o, o, o, o}));

    // The bound counts the row starts and spans (4 x 8 + 3 x 4 bytes), not the copied pixels;
    // past it nothing is kept.
    KeyRunList small;
    EXPECT_TRUE(BuildKeyRunList(small, src.Pixels(), nullptr, src.pitch, 7, 3, kKey, 44));
    EXPECT_FALSE(BuildKeyRunList(small, src.Pixels(), nullptr, src.pitch, 7, 3, kKey, 43));
    EXPECT_TRUE(small.spans.empty());
    EXPECT_TRUE(small.rows.empty());
    EXPECT_TRUE(small.pixelCopy.empty());
}

TEST_F(KeyRuns, SameAsPerPixelKernelsOnChosenPlacements) {
    // Source 37 x 9 into 61 x 19.
    const Placement table[] = {
        {0, 0, 3, 2, 37, 9, false, 0, 0, 0, 0},     // whole source
        {0, 0, -5, 4, 37, 9, false, 0, 0, 0, 0},    // cut by the picture's left edge
        {4, 1, 30, 7, 20, 7, false, 0, 0, 0, 0},    // part of the source
        {0, 0, 3, 2, 37, 9, true, 7, 3, 29, 8},     // clip window cuts spans on both sides
        {0, 0, 10, -3, 37, 9, false, 0, 0, 0, 0},   // top rows above the picture
        {0, 0, 10, 14, 37, 9, false, 0, 0, 0, 0},   // bottom rows below it
        {0, 0, 40, 5, 37, 9, false, 0, 0, 0, 0},    // cut by the right edge
        {2, 0, 0, 0, 37, 9, true, 10, 0, 11, 19},   // one column visible
        {-3, -2, 5, 5, 37, 9, false, 0, 0, 0, 0},   // source rectangle starting outside it
        {0, 0, 3, 2, 37, 9, true, 50, 15, 40, 10},  // empty clip window
    };
    for (Bank bank : AllBanks()) {
        if (!UseBank(bank))
            continue;
        for (int mode : kRunModes) {
            const Picture src = KeyedSource(37, 9, mode >= kBlitPaletteBase, 5);
            for (size_t i = 0; i < std::size(table); ++i)
                ExpectSameAsPerPixel(src, table[i], mode, ColorFor(mode),
                                     std::string(BankName(bank)) + " mode " + std::to_string(mode) +
                                         " placement " + std::to_string(i));
        }
    }
}

TEST_F(KeyRuns, SameAsPerPixelKernelsOnRandomBlits) {
    WordSequence seq(2024);
    auto pick = [&](int lo, int hi) { return lo + int(seq.Next() % uint32_t(hi - lo + 1)); };
    for (int n = 0; n < 400; ++n) {
        const Bank bank = AllBanks()[size_t(n) % AllBanks().size()];
        if (!UseBank(bank))
            continue;
        const int mode = kRunModes[seq.Next() % std::size(kRunModes)];
        const int w = pick(1, 80), h = pick(1, 12);
        const Picture src = KeyedSource(w, h, mode >= kBlitPaletteBase, seq.Next());
        Placement at{pick(-4, w),
                     pick(-2, h),
                     pick(-40, 60),
                     pick(-8, 20),
                     pick(1, w + 4),
                     pick(1, h + 2),
                     seq.Next() % 2 == 0,
                     0,
                     0,
                     0,
                     0};
        at.l = pick(-5, 50);
        at.t = pick(-3, 15);
        at.r = at.l + pick(0, 40);
        at.b = at.t + pick(0, 12);
        const uint32_t color = seq.Next() % 3 == 0 ? 0xFFFFFFFFu : seq.Next();
        ExpectSameAsPerPixel(src, at, mode, color,
                             std::string(BankName(bank)) + " case " + std::to_string(n) + " mode " +
                                 std::to_string(mode));
        if (HasFailure())
            return;
    }
}

// The spans are trusted: a key pixel turned opaque behind the list's back stays undrawn,
// which shows the keyed blits skip key runs without reading them.
TEST_F(KeyRuns, KeyRunsAreNotRead) {
    for (Bank bank : AllBanks()) {
        if (!UseBank(bank))
            continue;
        Picture src(8, 1);
        for (int x = 0; x < 8; ++x)
            src.Set(x, 0, x < 4 ? kKey : 0xFF010203u);
        const KeyRunList runs = RunsOf(src);
        src.Set(1, 0, 0xFFFFFFFFu);
        Picture dst = Backdrop(8, 1, 3);
        const uint32_t before = dst.Get(1, 0);
        BlitParams p = MakeBlit(dst, src, 0, 0, 0, 0, 8, 1, 8, 1);
        p.colorKey = kKey;
        p.keyRuns = &runs;
        BlitPlainRect(p, kBlitKeyed);
        EXPECT_EQ(Hex(dst.Get(1, 0)), Hex(before)) << BankName(bank);
        EXPECT_EQ(Hex(dst.Get(5, 0)), Hex(0xFF010203u)) << BankName(bank);

        // A list made for another key or another picture is not used.
        Picture dst2 = Backdrop(8, 1, 3);
        p.dstPixels = dst2.Pixels();
        p.colorKey = kKey ^ 1;
        BlitPlainRect(p, kBlitKeyed);
        EXPECT_EQ(Hex(dst2.Get(1, 0)), Hex(0xFFFFFFFFu)) << BankName(bank);
    }
}

}  // namespace
