// Sampling positions of nearest stretching (16.16, pixel centres) and filtered stretching
// (17.15 bilinear), in both arithmetics.
#include "BlitFixture.h"

#include <vector>

namespace {

class StretchSampling : public BlitterTest {};

// Column k of the destination takes source column ((k * step + step / 2) >> 16) with
// step = (source width << 16) / destination width.
TEST_F(StretchSampling, NearestSourceColumns) {
    struct Case {
        int32_t sw, dw;
        std::vector<int32_t> columns;
    };
    const Case cases[] = {
        {2, 4, {0, 0, 1, 1}},           // start 0.25, step 0.5
        {4, 2, {1, 3}},                 // start 1.0, step 2.0
        {3, 7, {0, 0, 1, 1, 1, 2, 2}},  // step 28086
        {1, 3, {0, 0, 0}},
        {5, 3, {0, 2, 4}},           // step 109226, start 54613
        {6, 6, {0, 1, 2, 3, 4, 5}},  // the stretching bank at equal size walks 1:1
    };
    for (Bank bank : {Bank::Plain, Bank::MMX, Bank::SSE}) {
        UseBank(bank);
        for (const Case& c : cases) {
            for (bool palette : {false, true}) {
                Picture src(c.sw, 1, palette ? 1 : 4);
                for (int32_t x = 0; x < c.sw; ++x) {
                    if (palette) {
                        src.SetIndex(x, 0, uint8_t(x));
                        src.palette[size_t(x)] = 0xFF000000u + uint32_t(x);
                    } else {
                        src.Set(x, 0, 0xFF000000u + uint32_t(x));
                    }
                }
                Picture dst(c.dw, 1);
                BlitStretchRect(MakeBlit(dst, src, 0, 0, 0, 0, c.sw, 1, c.dw, 1), palette ? 11 : 0);
                for (int32_t k = 0; k < c.dw; ++k)
                    EXPECT_EQ(dst.Get(k, 0), 0xFF000000u + uint32_t(c.columns[size_t(k)]))
                        << BankName(bank) << " " << c.sw << "->" << c.dw << " column " << k;
            }
        }
    }
}

TEST_F(StretchSampling, NearestSourceRowsFromAnOffset) {
    UseBank(Bank::SSE);
    Picture src(1, 6);
    for (int32_t y = 0; y < 6; ++y)
        src.Set(0, y, 0xFF000000u + uint32_t(y));
    Picture dst(1, 8);
    BlitStretchRect(MakeBlit(dst, src, 0, 2, 0, 0, 1, 3, 1, 8), 0);  // rows 2..4 onto 8 rows
    const uint32_t rows[8] = {2, 2, 2, 3, 3, 4, 4, 4};               // step 24576, start 12288
    for (int32_t y = 0; y < 8; ++y)
        EXPECT_EQ(dst.Get(0, y), 0xFF000000u + rows[y]) << y;
}

class FilteredSampling : public BlitterTest {};

Picture Source2x2(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11) {
    Picture p(2, 2);
    p.Set(0, 0, p00);
    p.Set(1, 0, p10);
    p.Set(0, 1, p01);
    p.Set(1, 1, p11);
    return p;
}

TEST_F(FilteredSampling, SinglePixelSourceRepeats) {
    for (Bank bank : AllBanks()) {
        if (!UseBank(bank))
            continue;
        Picture src(1, 1);
        src.Set(0, 0, 0x7F3A91C4);
        Picture dst(3, 3);
        BlitFilteredRect(MakeBlit(dst, src, 0, 0, 0, 0, 1, 1, 3, 3), 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(Hex(dst.Get(x, y)), Hex(0x7F3A91C4)) << BankName(bank) << " " << x << "," << y;
    }
}

// 2 x 2 -> 4 x 4: positions 0.25, 0.75, 1.25, 1.75 in both directions (17.15: 8192 + k * 16384);
// from column 1 and row 1 on the second sample is the edge itself. The fractions are
// quarters, so both arithmetics agree here.
TEST_F(FilteredSampling, QuarterPositionsAndEdgeClamp) {
    const Picture src = Source2x2(0x20406080, 0xA0C0E0FF, 0x00000000, 0xFFFFFFFF);
    const uint32_t expected[4][4] = {
        {0x3F576F87, 0x8FA7BFD7, 0xB7CFE7FF, 0xB7CFE7FF},
        {0x3F474F57, 0xAFB7BFC7, 0xE7EFF7FF, 0xE7EFF7FF},
        {0x3F3F3F3F, 0xBFBFBFBF, 0xFFFFFFFF, 0xFFFFFFFF},
        {0x3F3F3F3F, 0xBFBFBFBF, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (Bank bank : AllBanks()) {
        if (!UseBank(bank))
            continue;
        Picture dst(4, 4);
        BlitFilteredRect(MakeBlit(dst, src, 0, 0, 0, 0, 2, 2, 4, 4), 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(Hex(dst.Get(x, y)), Hex(expected[y][x])) << BankName(bank) << " " << x << "," << y;
    }
}

// 2 x 2 grey -> 6 x 5: x positions 5461 + k * 10922, y positions 6553 + k * 13107 (17.15).
// Pixel (1, 0): fx = 16383, fy = 6553. Plain: left = 215 * 256 + ((28 - 215) * 6553 >> 7)
// = 45466, right = 74 * 256 + ((16 - 74) * 6553 >> 7) = 15974, (45466 + (-29492 * 16383 >> 15))
// >> 8 = 120. Accelerated (x64): left = 13760 + (-11968 * 6553 >> 15) = 11366, right = 3993,
// (11366 + (-7373 * 16383 >> 15)) >> 6 = 119.
TEST_F(FilteredSampling, PlainAndAcceleratedLowBits) {
    const Picture src = Source2x2(0xD7D7D7D7, 0x4A4A4A4A, 0x1C1C1C1C, 0x10101010);
    const uint32_t plainRows[2][6] = {{0x9E, 0x78, 0x51, 0x3E, 0x3E, 0x3E},
                                      {0x5C, 0x47, 0x31, 0x27, 0x27, 0x27}};
    const uint32_t accelRows[2][6] = {{0x9E, 0x77, 0x51, 0x3E, 0x3E, 0x3E},
                                      {0x5C, 0x46, 0x31, 0x27, 0x27, 0x27}};
    const uint32_t lowerRows[6] = {0x1A, 0x16, 0x12, 0x10, 0x10, 0x10};
    for (Bank bank : AllBanks()) {
        if (!UseBank(bank))
            continue;
        Picture dst(6, 5);
        BlitFilteredRect(MakeBlit(dst, src, 0, 0, 0, 0, 2, 2, 6, 5), 0);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                uint32_t v = y < 2 ? (IsAccelerated(bank) ? accelRows[y][x] : plainRows[y][x]) : lowerRows[x];
                EXPECT_EQ(Hex(dst.Get(x, y)), Hex(v * 0x01010101u)) << BankName(bank) << " " << x << "," << y;
            }
    }
}

// Multiply and double multiply after filtering: a uniform source filters to itself, so the
// results are the modes' own arithmetic (plain: colour channels, alpha 255; accelerated:
// all four channels).
TEST_F(FilteredSampling, MultiplyModesAfterFiltering) {
    struct Case {
        int mode;
        uint32_t plain, accel;
    };
    const Case cases[] = {{0, 0xB4C86432, 0xB4C86432},
                          {8, 0xFF173A30, 0x2D173A30},
                          {9, 0xFF2E7460, 0x5A2E7561},
                          {10, 0xFF2E7460, 0x5A2E7561}};
    for (Bank bank : AllBanks()) {
        if (!UseBank(bank))
            continue;
        for (const Case& c : cases) {
            Picture src(2, 2);
            src.Fill(0xB4C86432);
            Picture dst(5, 3);
            dst.Fill(0x401E96FA);
            BlitFilteredRect(MakeBlit(dst, src, 0, 0, 0, 0, 2, 2, 5, 3), c.mode);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x)
                    EXPECT_EQ(Hex(dst.Get(x, y)), Hex(IsAccelerated(bank) ? c.accel : c.plain))
                        << BankName(bank) << " mode " << c.mode << " at " << x << "," << y;
        }
    }
}

// A clipped filtered enlargement with even steps draws what the whole one draws inside the
// window.
TEST_F(FilteredSampling, ClippedFilterKeepsThePositions) {
    WordSequence seq(7);
    Picture src(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            src.Set(x, y, seq.Next());
    for (Bank bank : {Bank::Plain, Bank::SSE}) {
        UseBank(bank);
        Picture whole(12, 12);
        BlitFilteredRect(MakeBlit(whole, src, 0, 0, 0, 0, 3, 3, 12, 12), 0);  // step 16384: even
        Picture cut(12, 12);
        cut.Fill(0x5A5A5A5A);
        BlitParams p = MakeBlit(cut, src, 0, 0, 0, 0, 3, 3, 12, 12);
        SetClipWindow(p, 5, 3, 10, 11);
        BlitFilteredRect(p, 0);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const bool in = x >= 5 && x < 10 && y >= 3 && y < 11;
                EXPECT_EQ(Hex(cut.Get(x, y)), Hex(in ? whole.Get(x, y) : 0x5A5A5A5Au))
                    << BankName(bank) << " " << x << "," << y;
            }
    }
}

}  // namespace
