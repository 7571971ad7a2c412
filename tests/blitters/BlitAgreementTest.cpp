// The versions side by side on mixed pictures: MMX, SSE and 256-bit SSE versions give the
// same pixels everywhere; plain and accelerated versions agree where their arithmetic is
// the same; the accelerated arithmetic holds for every channel value, not just the golden ones.
#include "BlitFixture.h"

#include <algorithm>
#include <functional>
#include <map>

namespace {

// Builds a pseudo-random scene from a seed, runs a named drawing on it under a chosen bank, and
// compares the resulting destination pixels. AllDrawings supplies the drawings as closures; RunOn
// selects the bank, rebuilds the scene and returns the picture, so two calls with one seed differ
// only in the bank. UseBank has to come before the draw, since the draw calls take no bank
// argument. The last test compares SSE output with AccelReference instead of another bank.
constexpr uint32_t kKey = 0x00ABCDEF;

struct Scene {
    Picture src32, src8, map, dst;
};

// Odd sizes and a destination offset keep every loop's tail and unaligned start busy.
Scene MakeScene(uint32_t seed) {
    // RunOn rebuilds the scene for each bank, so one seed must give one scene. The order of the
    // Next calls is part of that: moving one shifts the values that follow.
    WordSequence seq(seed);
    Scene s{Picture(45, 13), Picture(45, 13, 1), Picture(45, 13, 1), Picture(53, 17, 4, 12)};
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 45; ++x) {
            uint32_t v = seq.Next();
            // About one pixel in eight becomes the key, so keyed modes meet both kinds of pixel
            // within a row; purely random words would almost never equal it.
            s.src32.Set(x, y, (v & 7) == 0 ? kKey : v);
            s.src8.SetIndex(x, y, uint8_t(seq.Next()));
            s.map.SetIndex(x, y, (x + y) % 5 == 0 ? 0 : uint8_t(seq.Next()));
        }
    for (int i = 0; i < 256; ++i)
        s.src8.palette[size_t(i)] = (i % 9 == 0) ? kKey : seq.Next();
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 53; ++x)
            s.dst.Set(x, y, seq.Next());
    return s;
}

using Draw = std::function<void(Scene&, uint32_t color)>;

// Every drawing the banks can do, by name.
std::map<std::string, Draw> AllDrawings() {
    std::map<std::string, Draw> d;
    for (int mode = 0; mode < kBlitModeCount; ++mode) {
        // mode is captured by value here, and blit by value in the drawings below, because they
        // run after this function has returned. kind 0 draws at equal size, 1 stretches, anything
        // else filters.
        auto blit = [mode](Scene& s, uint32_t c, int dw, int dh, int kind) {
            const Picture& src = mode >= 11 ? s.src8 : s.src32;
            // The source rectangle covers columns 1 to 41 and rows 2 to 12, inside 45 x 13. The
            // largest destination, 50 x 16 at (3, 1), ends exactly at the picture's 53 x 17, so
            // its edges cut nothing.
            BlitParams p = MakeBlit(s.dst, src, 1, 2, 3, 1, 41, 11, dw, dh);
            p.constantColor = c;
            p.colorKey = kKey;
            if (kind == 0)
                BlitPlainRect(p, mode);
            else if (kind == 1)
                BlitStretchRect(p, mode);
            else
                BlitFilteredRect(p, mode);
        };
        d["plain mode " + std::to_string(mode)] = [blit](Scene& s, uint32_t c) { blit(s, c, 41, 11, 0); };
        d["enlarged mode " + std::to_string(mode)] = [blit](Scene& s, uint32_t c) { blit(s, c, 47, 15, 1); };
        d["reduced mode " + std::to_string(mode)] = [blit](Scene& s, uint32_t c) { blit(s, c, 19, 7, 1); };
        if (mode == 0 || mode == 8 || mode == 9 || mode == 10)
            d["filtered mode " + std::to_string(mode)] = [blit](Scene& s, uint32_t c) {
                blit(s, c, 50, 16, 2);
            };
    }
    d["alpha map"] = [](Scene& s, uint32_t c) {
        BlitParams p = MakeBlit(s.dst, s.src8, 2, 1, 5, 3, 39, 12, 39, 12);
        p.alphaMapPixels = s.map.Pixels();
        p.constantColor = c;
        BlitAlphaMapRect(p);
    };
    for (uint8_t blend : {0, 2, 3}) {
        d["fill blend " + std::to_string(blend)] = [blend](Scene& s, uint32_t c) {
            RectFillParams p;
            p.dstPixels = s.dst.Pixels();
            p.dstPitch = s.dst.pitch;
            p.dstSurfaceWidth = s.dst.width;
            p.dstSurfaceHeight = s.dst.height;
            p.left = 3;
            p.top = 2;
            p.width = 47;
            p.height = 13;
            p.blendMode = blend;
            p.constantColor = c;
            FillRectInClip(p);
        };
        d["lines blend " + std::to_string(blend)] = [blend](Scene& s, uint32_t c) {
            for (int i = 0; i < 12; ++i) {
                LineParams p;
                p.dstPixels = s.dst.Pixels();
                p.dstPitch = s.dst.pitch;
                p.dstSurfaceWidth = s.dst.width;
                p.dstSurfaceHeight = s.dst.height;
                p.x1 = i * 5 - 3;
                p.y1 = i % 4;
                p.x2 = 50 - i * 3;
                p.y2 = 16 - i;
                p.blendMode = blend;
                p.constantColor = c;
                DrawLineInClip(p);
            }
        };
    }
    return d;
}

const uint32_t kColours[] = {0xFFFFFFFF, 0x80FFFFFF, 0xFF8040C0, 0x5A3C96F0, 0x00FFFFFF};

std::vector<uint32_t> RunOn(Bank bank, const Draw& draw, uint32_t colour, uint32_t seed) {
    UseBank(bank);
    Scene s = MakeScene(seed);
    draw(s, colour);
    EXPECT_TRUE(s.dst.GuardsIntact());
    std::vector<uint32_t> out;
    // The whole picture is returned, not just the drawn rectangle, so a stray write elsewhere
    // inside it also shows as a difference.
    for (int y = 0; y < s.dst.height; ++y)
        for (int x = 0; x < s.dst.width; ++x)
            out.push_back(s.dst.Get(x, y));
    return out;
}

class BlitAgreement : public BlitterTest {};

TEST_F(BlitAgreement, AcceleratedVersionsGiveTheSamePixels) {
    for (const auto& [name, draw] : AllDrawings()) {
        for (uint32_t colour : kColours) {
            const auto mmx = RunOn(Bank::MMX, draw, colour, 11);
            EXPECT_EQ(mmx, RunOn(Bank::SSE, draw, colour, 11)) << name << " colour " << Hex(colour);
            // The 256-bit bank is selected only where the CPU has the instructions; elsewhere they
            // would fault.
            if (CpuHasAvx2()) {
                EXPECT_EQ(mmx, RunOn(Bank::AVX2, draw, colour, 11))
                    << name << " colour " << Hex(colour) << " (AVX2)";
            }
        }
    }
}

// Copies, keyed copies, palette copies, solid and alpha fills, and lines other than multiply
// have one arithmetic for all versions.
TEST_F(BlitAgreement, PlainAndAcceleratedAgreeWhereTheirArithmeticIsOne) {
    const char* same[] = {"plain mode 0",     "plain mode 1",     "plain mode 11",   "plain mode 12",
                          "plain mode 20",    "plain mode 21",    "enlarged mode 0", "enlarged mode 1",
                          "enlarged mode 11", "enlarged mode 12", "reduced mode 20", "fill blend 0",
                          "lines blend 0",    "lines blend 3"};
    // at() throws for a name that is not in the map, so a renamed drawing fails the test instead
    // of being passed over.
    const auto drawings = AllDrawings();
    for (const char* name : same)
        for (uint32_t colour : kColours)
            EXPECT_EQ(RunOn(Bank::Plain, drawings.at(name), colour, 5),
                      RunOn(Bank::SSE, drawings.at(name), colour, 5))
                << name << " colour " << Hex(colour);
}

// The accelerated blend, add, multiply and double multiply on every pixel of a mixed picture,
// against the formulas worked channel by channel.
uint32_t Ch(uint32_t v, int i) { return (v >> (8 * i)) & 0xFF; }

uint32_t AccelReference(int mode, uint32_t s, uint32_t d, uint32_t c) {
    uint32_t out = 0;
    // The product is shifted, not divided by 255, so 255 * 255 >> 8 gives 254 and full alpha still
    // leaves a little of the destination.
    const uint32_t spA = Ch(s, 3) * Ch(c, 3) >> 8;
    for (int i = 0; i < 4; ++i) {
        const int32_t si = int32_t(Ch(s, i)), di = int32_t(Ch(d, i)), ci = int32_t(Ch(c, i));
        int32_t v = 0;
        switch (mode) {
        case 2:
        case 3:
        case 4: {
            const int32_t sp = si * ci >> 8;
            const int32_t diff = (sp - di) * int32_t(spA);
            // Rounds down, as an arithmetic shift by 8 would, where plain division rounds toward
            // zero: diff = -1 gives -1, not 0. spA is at most 254, so v stays between di and sp
            // and cannot spill into the next channel.
            v = di + (diff >= 0 ? diff / 256 : -((-diff + 255) / 256));
            break;
        }
        case 5: v = std::min(255, di + (si * ci >> 8)); break;
        case 6: v = std::min(255, di + si); break;
        case 7: v = (si * ci >> 8) * di >> 8; break;
        case 8: v = si * di >> 8; break;
        // Modes 9 and 10 come here. A source channel of 128 keeps di unchanged, while 200 on 200
        // gives 312 and is held at 255.
        default: v = std::min(255, si * di >> 7); break;
        }
        out |= uint32_t(v) << (8 * i);
    }
    return out;
}

TEST_F(BlitAgreement, AcceleratedArithmeticOnEveryChannelValue) {
    UseBank(Bank::SSE);
    for (int mode = 2; mode <= 10; ++mode)
        for (uint32_t colour : kColours) {
            Scene s = MakeScene(uint32_t(mode) * 31u);
            // The blit overwrites s.dst, so the formula needs a copy taken first. Key-coloured
            // source pixels get no exception: these modes are expected to work them like the
            // others.
            Picture before = s.dst;
            BlitParams p = MakeBlit(s.dst, s.src32, 0, 0, 0, 0, 45, 13, 45, 13);
            p.constantColor = colour;
            BlitPlainRect(p, mode);
            for (int y = 0; y < 13; ++y)
                for (int x = 0; x < 45; ++x)
                    ASSERT_EQ(Hex(s.dst.Get(x, y)),
                              Hex(AccelReference(mode, s.src32.Get(x, y), before.Get(x, y), colour)))
                        << "mode " << mode << " colour " << Hex(colour) << " at " << x << "," << y;
        }
}

}  // namespace
