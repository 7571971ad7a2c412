// The choice of blit mode from texture flags and constant colour, the choice of blitter for
// a blit (plain, stretched, filtered), and the start-up choice of versions per bank.
#include "BlitFixture.h"

namespace {

constexpr uint32_t kBlend1 = 0x01000000, kBlend2 = 0x02000000, kBlend3 = 0x03000000, kBlend4 = 0x04000000,
                   kBlend5 = 0x05000000;

struct SelectCase {
    uint32_t flags;
    uint32_t color;
    int mode32;
    const char* what;
};

const SelectCase kSelectCases[] = {
    {0, 0xFFFFFFFF, 0, "no blending copies"},
    {0x7, 0x80FF0000, 0, "no blending copies whatever the flags and colour"},
    {kBlend4 | 0x3, 0x80FF8040, 0, "psx blits as a plain copy"},
    {0x06000000 | 0x3, 0x80FF8040, 0, "unknown blend copies"},
    {kBlend1 | 0x7 | 0x8000, 0xFFFFFFFF, 1, "colour key, white"},
    {kBlend1 | 0x7 | 0x8000, 0xFFFF0000, 2, "colour key, tinted"},
    {kBlend1 | 0x7, 0x80FFFFFF, 2, "colour key, translucent white"},
    {kBlend1 | 0x3, 0xFFFFFFFF, 4, "alpha, white"},
    {kBlend1 | 0x3, 0x80FFFFFF, 2, "alpha, translucent white"},
    {kBlend1 | 0x8000, 0xFFFFFFFF, 4, "alpha mask alone, white"},
    {kBlend1 | 0x8000, 0xFF102030, 2, "alpha mask alone, tinted"},
    {kBlend1 | 0x1, 0xFFFFFFFF, 0, "base bit, white: copy"},
    {kBlend1 | 0x1, 0xFF102030, 3, "base bit, opaque tint"},
    {kBlend1 | 0x1, 0x80FFFFFF, 4, "base bit, translucent white"},
    {kBlend1 | 0x1, 0x80102030, 2, "base bit, translucent tint"},
    {kBlend1, 0xFFFFFFFF, 0, "no base bit, white: copy"},
    {kBlend1, 0x80FFFFFF, 3, "no base bit, any other colour tints"},
    {kBlend1 | 0x10, 0xFF102030, 3, "filtering flag does not change the mode"},
    {kBlend3, 0xFF102030, 5, "add, tinted"},
    {kBlend3, 0x10FFFFFF, 6, "add, white colour channels"},
    {kBlend2, 0xFF102030, 7, "multiply, tinted"},
    {kBlend2 | 0x7, 0x00FFFFFF, 8, "multiply, white colour channels"},
    {kBlend5, 0xFFFFFF00, 9, "double multiply, tinted"},
    {kBlend5, 0xFFFFFFFF, 10, "double multiply, white"},
};

TEST(SelectBlitMode, ModeFromFlagsAndConstantColour) {
    for (const SelectCase& c : kSelectCases) {
        EXPECT_EQ(SelectBlitMode(c.flags, c.color, false), c.mode32) << c.what;
        EXPECT_EQ(SelectBlitMode(c.flags, c.color, true), c.mode32 + 11) << c.what << " (palette source)";
    }
}

TEST(SelectFillKind, KindFromBlendModeAndColour) {
    EXPECT_EQ(SelectFillKind(2, 0xFF102030), kFillMultiply);
    EXPECT_EQ(SelectFillKind(3, 0x10102030), kFillAdd);
    EXPECT_EQ(SelectFillKind(0, 0xFF102030), kFillSolid);
    EXPECT_EQ(SelectFillKind(1, 0xFF102030), kFillSolid);
    EXPECT_EQ(SelectFillKind(1, 0xFE102030), kFillAlpha);
    EXPECT_EQ(SelectFillKind(9, 0x00102030), kFillAlpha);  // unknown blends: opaque or alpha form
}

class BankChoice : public BlitterTest {};

// Which version each bank entry runs for each feature word.
TEST_F(BankChoice, FeatureWordPicksTheVersions) {
    uint32_t none = 0;
    InitBlitterBanks(none, false);
    for (int m = 0; m < kBlitModeCount; ++m) {
        EXPECT_EQ(GetPlainBlitVersion(m), kBlitPlain) << m;
        EXPECT_EQ(GetStretchBlitVersion(m), kBlitPlain) << m;
    }

    uint32_t mmx = kBlitCpuMMX;
    InitBlitterBanks(mmx, false);
    const BlitVersion plainWithMMX[kBlitModeCount] = {
        kBlitMMX, kBlitPlain, kBlitMMX, kBlitMMX,   kBlitMMX,   kBlitMMX,  kBlitMMX, kBlitMMX,
        kBlitMMX, kBlitMMX,   kBlitMMX, kBlitPlain, kBlitPlain, kBlitMMX,  kBlitMMX, kBlitMMX,
        kBlitMMX, kBlitMMX,   kBlitMMX, kBlitMMX,   kBlitPlain, kBlitPlain};
    for (int m = 0; m < kBlitModeCount; ++m) {
        EXPECT_EQ(GetPlainBlitVersion(m), plainWithMMX[m]) << "plain mode " << m;
        EXPECT_EQ(GetStretchBlitVersion(m),
                  m == 0 || m == 1 || m == 11 || m == 12 || m >= 20 ? kBlitPlain : kBlitMMX)
            << "stretch mode " << m;
    }
    EXPECT_EQ(GetAlphaMapBlitVersion(), kBlitMMX);
    EXPECT_EQ(GetFilteredBlitVersion(0), kBlitMMX);
    EXPECT_EQ(GetFilteredBlitVersion(9), kBlitMMX);
    EXPECT_EQ(GetRectFillVersion(kFillSolid), kBlitPlain);
    EXPECT_EQ(GetRectFillVersion(kFillMultiply), kBlitMMX);
    EXPECT_EQ(GetLineVersion(kFillAdd), kBlitMMX);
    EXPECT_EQ(GetLineVersion(kFillSolid), kBlitPlain);

    uint32_t sse = kBlitCpuMMX | kBlitCpuFXSR | kBlitCpuSSE;
    InitBlitterBanks(sse, false);
    EXPECT_EQ(sse, kBlitCpuMMX | kBlitCpuFXSR | kBlitCpuSSE);
    const BlitVersion plainWithSSE[kBlitModeCount] = {
        kBlitSSE, kBlitSSE, kBlitSSE, kBlitSSE, kBlitSSE,   kBlitSSE,  kBlitSSE, kBlitSSE,
        kBlitSSE, kBlitSSE, kBlitSSE, kBlitSSE, kBlitSSE,   kBlitSSE,  kBlitMMX, kBlitMMX,
        kBlitSSE, kBlitSSE, kBlitSSE, kBlitSSE, kBlitPlain, kBlitPlain};
    for (int m = 0; m < kBlitModeCount; ++m) {
        EXPECT_EQ(GetPlainBlitVersion(m), plainWithSSE[m]) << "plain mode " << m;
        EXPECT_EQ(GetStretchBlitVersion(m), kBlitSSE) << "stretch mode " << m;
    }
    EXPECT_EQ(GetAlphaMapBlitVersion(), kBlitMMX);  // keeps the MMX version
    EXPECT_EQ(GetFilteredBlitVersion(8), kBlitSSE);
    EXPECT_EQ(GetFilteredBlitVersion(3), kBlitPlain);  // only 0, 8, 9, 10 are filtered
    EXPECT_EQ(GetRectFillVersion(kFillSolid), kBlitSSE);
    EXPECT_EQ(GetLineVersion(kFillMultiply), kBlitMMX);  // lines have no SSE versions
}

// SSE is kept only together with FXSR; without MMX (gl.cfg NoMMX) every bank runs plain,
// without SSE (NoISSE) the MMX versions.
TEST_F(BankChoice, GlConfigSwitchesAndFxsr) {
    uint32_t noFxsr = kBlitCpuMMX | kBlitCpuSSE;
    InitBlitterBanks(noFxsr, false);
    EXPECT_EQ(noFxsr, kBlitCpuMMX);
    EXPECT_EQ(GetPlainBlitVersion(0), kBlitMMX);
    EXPECT_EQ(GetPlainBlitVersion(1), kBlitPlain);

    uint32_t noMMX = kBlitCpuFXSR | kBlitCpuSSE;
    InitBlitterBanks(noMMX, false);
    EXPECT_EQ(noMMX, kBlitCpuFXSR | kBlitCpuSSE);
    for (int m = 0; m < kBlitModeCount; ++m)
        EXPECT_EQ(GetPlainBlitVersion(m), kBlitPlain) << m;
    EXPECT_EQ(GetFilteredBlitVersion(0), kBlitPlain);
    EXPECT_EQ(GetRectFillVersion(kFillSolid), kBlitPlain);
    EXPECT_EQ(GetLineVersion(kFillMultiply), kBlitPlain);

    uint32_t noISSE = kBlitCpuMMX | kBlitCpuFXSR;
    InitBlitterBanks(noISSE, false);
    EXPECT_EQ(GetPlainBlitVersion(2), kBlitMMX);
    EXPECT_EQ(GetStretchBlitVersion(0), kBlitPlain);
}

// RunBlitInClip: plain at equal size, filtered only for modes 0, 8, 9, 10 of a filtering
// source that is not reduced in either direction, else nearest stretching.
TEST_F(BankChoice, BlitterForTheSizes) {
    UseBank(Bank::Plain);
    Picture src(2, 2);
    for (int y = 0; y < 2; ++y) {
        src.Set(0, y, 0xFF000000);
        src.Set(1, y, 0xFFFFFFFF);
    }
    auto run = [&](int mode, bool filtering, int dw, int dh, int sh = 1) {
        Picture dst(4, 2);
        dst.Fill(0x12345678);
        BlitParams p = MakeBlit(dst, src, 0, 0, 0, 0, 2, sh, dw, dh);
        RunBlitInClip(p, mode, filtering);
        return dst.Get(0, 0);
    };
    // Nearest sampling of the 2 -> 4 stretch takes column 0 for the first pixel;
    // filtering mixes a quarter of column 1 into it.
    EXPECT_EQ(Hex(run(0, false, 4, 1)), Hex(0xFF000000));
    EXPECT_EQ(Hex(run(0, true, 4, 1)), Hex(0xFF3F3F3F));
    EXPECT_EQ(Hex(run(1, true, 4, 1)), Hex(0xFF000000));     // keyed blits are never filtered
    EXPECT_EQ(Hex(run(0, true, 4, 1, 2)), Hex(0xFF000000));  // reduced vertically: nearest
    EXPECT_EQ(Hex(run(22, false, 2, 1)), Hex(0x12345678));   // no such mode: nothing drawn
    EXPECT_EQ(Hex(run(0, true, 2, 1)), Hex(0xFF000000));     // equal size: plain blit
}

}  // namespace
