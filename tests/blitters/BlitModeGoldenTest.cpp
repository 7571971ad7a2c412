// Every blit mode against pixels worked out by hand from the mode's formula, in the plain
// and in the accelerated arithmetic.
#include "BlitFixture.h"

namespace {

// s: source pixel (or palette entry), d: destination before, c: constant colour.
struct ModeCase {
    BlitMode mode;
    uint32_t s, d, c;
    uint32_t plain;  // the plain versions' result
    uint32_t accel;  // the MMX/SSE versions' result
    const char* what;
};

constexpr uint32_t S = 0xB4C86432;  // A 180, R 200, G 100, B 50
constexpr uint32_t D = 0x401E96FA;  // A 64, R 30, G 150, B 250
constexpr uint32_t T = 0x80FF8040;  // tinted, translucent
constexpr uint32_t W = 0xFFFFFFFF;
constexpr uint32_t TW = 0x80FFFFFF;  // translucent white
constexpr uint32_t OT = 0xFF408020;  // opaque tint
constexpr uint32_t KEY = 0x00123456;

const ModeCase kModeCases[] = {
    {kBlitCopy, S, D, W, 0xB4C86432, 0xB4C86432, "copy keeps all 32 bits"},
    {kBlitCopy, S, D, T, 0xB4C86432, 0xB4C86432, "copy ignores the constant colour"},
    {kBlitKeyed, S, D, W, 0xB4C86432, 0xB4C86432, "key: other colour is copied"},
    {kBlitKeyed, 0x00123456, D, W, 0x401E96FA, 0x401E96FA, "key colour with alpha 0 is skipped"},
    {kBlitKeyed, 0xFF123456, D, W, 0xFF123456, 0xFF123456, "key colour with alpha 255 is copied"},
    // a = 128 * 180 >> 8 = 90; R: ((90 * 200 >> 8) * 255 >> 8) + (165 * 30 >> 8) = 69 + 19 = 88.
    // Accelerated: s' = (90, 199, 50, 12); R: 30 + floor(169 * 90 / 256) = 89,
    // G: 150 + floor(-100 * 90 / 256) = 114, A: 64 + floor(26 * 90 / 256) = 73.
    {kBlitTintBlend, S, D, T, 0xFF5871A5, 0x495972A6, "tinted alpha blend"},
    // 0x80FFFFFF at source alpha 255: a = 127, R: ((127 * 200 >> 8) * 255 >> 8) + (128 * 30 >> 8) = 98 + 15.
    {kBlitTintBlend, 0xFFC86432, D, TW, 0xFF717B94, 0x5F717C96, "translucent white on an opaque source"},
    // R: 200 * 64 >> 8 = 50; accelerated blends by s'A = 180 * 255 >> 8 = 179.
    {kBlitTint, S, D, OT, 0xFF323206, 0x902B504F, "tint"},
    {kBlitTint, S, D, T, 0xFFC7320C, 0x495972A6, "tint by a translucent colour"},
    // a = 180 * 255 >> 8 = 179; R: (179 * 200 >> 8) + (76 * 30 >> 8) = 139 + 8 = 147.
    // Accelerated: s' = s * 255 >> 8, so 255 becomes 254 (last case).
    {kBlitAlphaBlend, S, D, W, 0xFF93716C, 0x9094726D, "alpha blend"},
    {kBlitAlphaBlend, S, D, TW, 0xFF5983B2, 0x495984B3, "alpha blend by translucent white"},
    {kBlitAlphaBlend, 0xFFC86432, D, W, 0xFFC66331, 0xFCC56332, "opaque source"},
    // R: min(255, 30 + (200 * 255 >> 8)) = 229; accelerated alpha: 64 + (180 * 128 >> 8) = 154.
    {kBlitAddTint, S, D, T, 0xFFE5C8FF, 0x9AE5C8FF, "tinted add"},
    {kBlitAddTint, 0xF0F0F0F0, 0xC0C0C0C0, T, 0xFFFFFFFC, 0xFFFFFFFC, "tinted add saturates"},
    {kBlitAdd, S, D, W, 0xFFE6FAFF, 0xF4E6FAFF, "add: alpha 255 or added"},
    {kBlitAdd, 0xF0F0F0F0, 0xC0C0C0C0, W, 0xFFFFFFFF, 0xFFFFFFFF, "add saturates every channel"},
    // R: ((200 * 255 >> 8) * 30) >> 8 = 23; accelerated alpha: ((180 * 128 >> 8) * 64) >> 8 = 22.
    {kBlitMultiplyTint, S, D, T, 0xFF171D0B, 0x16171D0B, "tinted multiply"},
    {kBlitMultiply, S, D, W, 0xFF173A30, 0x2D173A30, "multiply"},
    // G: 2 * (100 * 150 >> 8) = 116; accelerated 100 * 150 >> 7 = 117.
    {kBlitDoubleMultiplyTint, S, D, T, 0xFF2E7460, 0x5A2E7561, "double multiply ignores the tint"},
    {kBlitDoubleMultiply, S, D, W, 0xFF2E7460, 0x5A2E7561, "double multiply"},
    {kBlitDoubleMultiply, 0xF0F0F0F0, 0xC0C0C0C0, W, 0xFFFFFFFF, 0xFFFFFFFF, "double multiply saturates"},
};

uint32_t Expected(const ModeCase& mc, Bank bank) { return IsAccelerated(bank) ? mc.accel : mc.plain; }

// A 32-bit source of one colour, or an 8-bit one whose index 77 holds it.
Picture UniformSource(int32_t w, int32_t h, uint32_t s, bool palette) {
    if (!palette) {
        Picture p(w, h);
        p.Fill(s);
        return p;
    }
    Picture p(w, h, 1);
    p.palette[77] = s;
    p.FillIndex(77);
    return p;
}

void ExpectAll(const Picture& dst, uint32_t expected, const std::string& where) {
    for (int32_t y = 0; y < dst.height; ++y)
        for (int32_t x = 0; x < dst.width; ++x)
            ASSERT_EQ(Hex(dst.Get(x, y)), Hex(expected)) << where << " at " << x << "," << y;
    ASSERT_TRUE(dst.GuardsIntact()) << where;
}

class BlitModeGolden : public BlitterTest {};

// Seven pixels a row: one four-pixel step and a three-pixel tail in the accelerated loops.
TEST_F(BlitModeGolden, EqualSizeBlitsGiveTheGoldenPixels) {
    for (Bank bank : AllBanks()) {
        if (!UseBank(bank))
            continue;
        for (bool palette : {false, true}) {
            for (const ModeCase& mc : kModeCases) {
                const BlitMode mode = palette ? PaletteBlitMode(mc.mode) : mc.mode;
                Picture src = UniformSource(7, 3, mc.s, palette);
                Picture dst(7, 3, 4, 8);
                dst.Fill(mc.d);
                BlitParams p = MakeBlit(dst, src, 0, 0, 0, 0, 7, 3, 7, 3);
                p.constantColor = mc.c;
                p.colorKey = KEY;
                BlitPlainRect(p, mode);
                // The double multiplies from a palette copy the palette entry.
                uint32_t expected = mode >= kBlitPaletteDoubleMultiplyTint ? mc.s : Expected(mc, bank);
                ExpectAll(dst, expected,
                          std::string(BankName(bank)) + " mode " + std::to_string(mode) + ": " + mc.what);
            }
        }
    }
}

TEST_F(BlitModeGolden, StretchedBlitsUseTheSameArithmetic) {
    for (Bank bank : AllBanks()) {
        if (!UseBank(bank))
            continue;
        for (bool palette : {false, true}) {
            for (const ModeCase& mc : kModeCases) {
                const BlitMode mode = palette ? PaletteBlitMode(mc.mode) : mc.mode;
                Picture src = UniformSource(3, 2, mc.s, palette);
                Picture dst(7, 3);
                dst.Fill(mc.d);
                BlitParams p = MakeBlit(dst, src, 0, 0, 0, 0, 3, 2, 7, 3);
                p.constantColor = mc.c;
                p.colorKey = KEY;
                BlitStretchRect(p, mode);
                uint32_t expected = mode >= kBlitPaletteDoubleMultiplyTint ? mc.s : Expected(mc, bank);
                ExpectAll(dst, expected,
                          std::string(BankName(bank)) + " stretch mode " + std::to_string(mode) + ": " +
                              mc.what);
            }
        }
    }
}

// A keyed picture: every pixel but those equal to the key colour with alpha 0 is written.
TEST_F(BlitModeGolden, KeyedBlitSkipsExactlyTheKeyPixels) {
    const uint32_t srcPixels[6] = {0x00123456, 0xFF123456, 0x00123457, 0x80123456, 0x00123456, 0xFFFFFFFF};
    for (Bank bank : AllBanks()) {
        if (!UseBank(bank))
            continue;
        Picture src(6, 1);
        for (int x = 0; x < 6; ++x)
            src.Set(x, 0, srcPixels[x]);
        Picture dst(6, 1);
        dst.Fill(0x11111111);
        BlitParams p = MakeBlit(dst, src, 0, 0, 0, 0, 6, 1, 6, 1);
        p.colorKey = 0xAB123456;  // only the 24 colour bits count
        BlitPlainRect(p, kBlitKeyed);
        const uint32_t expected[6] = {0x11111111, 0xFF123456, 0x00123457, 0x80123456, 0x11111111, 0xFFFFFFFF};
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Hex(dst.Get(x, 0)), Hex(expected[x])) << BankName(bank) << " pixel " << x;
    }
}

// The alpha-map blit: an 8-bit source through an 8-bit map of the same layout.
struct AlphaMapCase {
    uint32_t entry;
    uint8_t m;
    uint32_t d, c;
    uint32_t plain, accel;
};

const AlphaMapCase kAlphaMapCases[] = {
    {0xFFC86432, 0, D, W, 0x401E96FA, 0x401E96FA},  // m = 0 leaves d
    // R: (200 * 200 >> 8) + (55 * 30 >> 8) = 156 + 6; accelerated uses the palette entry with
    // alpha 200, scaled by c: s' = (200, 199, 99, 49), blended by 200.
    {0xFFC86432, 200, D, W, 0xFFA26E5C, 0xA8A16E5D},
    // a = 128 * 200 >> 8 = 100; the entry's own alpha is never used.
    {0x00C86432, 200, D, T, 0xFF5F6D9B, 0x4E606E9D},
    {0xFFC86432, 255, D, W, 0xFFC76331, 0xFCC56332},
    {0x12C86432, 100, D, T, 0xFF3E81CA, 0x3D3F82CB},
};

TEST_F(BlitModeGolden, AlphaMapBlitGivesTheGoldenPixels) {
    for (Bank bank : AllBanks()) {
        if (!UseBank(bank))
            continue;
        for (const AlphaMapCase& ac : kAlphaMapCases) {
            Picture src(5, 2, 1);
            src.palette[9] = ac.entry;
            src.FillIndex(9);
            Picture map(5, 2, 1);
            map.FillIndex(ac.m);
            Picture dst(5, 2);
            dst.Fill(ac.d);
            BlitParams p = MakeBlit(dst, src, 0, 0, 0, 0, 5, 2, 5, 2);
            p.alphaMapPixels = map.Pixels();
            p.constantColor = ac.c;
            BlitAlphaMapRect(p);
            ExpectAll(dst, IsAccelerated(bank) ? ac.accel : ac.plain,
                      std::string(BankName(bank)) + " alpha map m=" + std::to_string(ac.m));
        }
    }
}

// The map byte is read at the same position as the source byte, also when the blit starts
// inside the source and is clipped.
TEST_F(BlitModeGolden, AlphaMapFollowsTheSourcePosition) {
    UseBank(Bank::Plain);
    Picture src(4, 4, 1);
    src.palette[1] = 0xFF0000FF;
    src.FillIndex(1);
    Picture map(4, 4, 1);
    map.SetIndex(2, 3, 255);  // only one map byte lets the source through
    Picture dst(4, 4);
    dst.Fill(0xFF000000);
    BlitParams p = MakeBlit(dst, src, 1, 1, 0, 0, 3, 3, 3, 3);
    p.alphaMapPixels = map.Pixels();
    BlitAlphaMapRect(p);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Hex(dst.Get(x, y)), Hex(x == 1 && y == 2 ? 0xFF0000FE : 0xFF000000)) << x << "," << y;
}

}  // namespace
