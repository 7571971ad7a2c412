#pragma once
// Small pictures and bank choices for the blitter tests.
#include "pixmoor/device2d/blit/Blitters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The bank sets a test can run on: feature words as the start-up would see them.
enum class Bank { Plain, MMX, SSE, AVX2 };

inline const char* BankName(Bank b) {
    switch (b) {
    case Bank::Plain: return "Plain";
    case Bank::MMX: return "MMX";
    case Bank::SSE: return "SSE";
    case Bank::AVX2: return "AVX2";
    }
    return "?";
}

inline bool IsAccelerated(Bank b) { return b != Bank::Plain; }

// Points every bank at the versions of this set. False when the processor cannot run it.
inline bool UseBank(Bank b) {
    uint32_t word = 0;
    bool avx2 = false;
    switch (b) {
    case Bank::Plain: word = kBlitCpuFXSR | kBlitCpuSSE; break;  // NoMMX: SSE alone selects nothing
    case Bank::MMX: word = kBlitCpuMMX | kBlitCpuFXSR; break;
    case Bank::SSE: word = kBlitCpuMMX | kBlitCpuFXSR | kBlitCpuSSE; break;
    case Bank::AVX2:
        if (!CpuHasAvx2())
            return false;
        word = kBlitCpuMMX | kBlitCpuFXSR | kBlitCpuSSE;
        avx2 = true;
        break;
    }
    InitBlitterBanks(word, avx2);
    return true;
}

inline const std::vector<Bank>& AllBanks() {
    static const std::vector<Bank> banks{Bank::Plain, Bank::MMX, Bank::SSE, Bank::AVX2};
    return banks;
}

// A picture with a guard band of bytes around its pixels, so that a write outside it shows.
struct Picture {
    static constexpr size_t kGuard = 256;
    static constexpr uint8_t kGuardByte = 0xA5;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bpp = 4;
    uint32_t pitch = 0;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> palette;  // 8-bit pictures

    Picture() = default;
    Picture(int32_t w, int32_t h, int32_t bytesPerPixel = 4, uint32_t extraPitch = 0)
        : width(w), height(h), bpp(bytesPerPixel) {
        pitch = ((uint32_t(w * bpp) + 3u) & ~3u) + extraPitch;
        bytes.assign(2 * kGuard + size_t(pitch) * size_t(h), 0);
        std::memset(bytes.data(), kGuardByte, kGuard);
        std::memset(bytes.data() + bytes.size() - kGuard, kGuardByte, kGuard);
        if (bpp == 1)
            palette.assign(256, 0);
    }
    uint8_t* Pixels() { return bytes.data() + kGuard; }
    const uint8_t* Pixels() const { return bytes.data() + kGuard; }
    uint32_t Get(int32_t x, int32_t y) const {
        uint32_t v;
        std::memcpy(&v, Pixels() + size_t(y) * pitch + 4 * size_t(x), 4);
        return v;
    }
    void Set(int32_t x, int32_t y, uint32_t v) {
        std::memcpy(Pixels() + size_t(y) * pitch + 4 * size_t(x), &v, 4);
    }
    uint8_t Index(int32_t x, int32_t y) const { return Pixels()[size_t(y) * pitch + size_t(x)]; }
    void SetIndex(int32_t x, int32_t y, uint8_t v) { Pixels()[size_t(y) * pitch + size_t(x)] = v; }
    void Fill(uint32_t v) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                Set(x, y, v);
    }
    void FillIndex(uint8_t v) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                SetIndex(x, y, v);
    }
    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i)
            if (bytes[i] != kGuardByte || bytes[bytes.size() - 1 - i] != kGuardByte)
                return false;
        return true;
    }
};

// A blit record from src to dst with no clip window.
inline BlitParams MakeBlit(Picture& dst, const Picture& src, int32_t sx, int32_t sy, int32_t dx, int32_t dy,
                           int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
    BlitParams p;
    p.srcPixels = src.Pixels();
    p.srcPitch = src.pitch;
    p.srcPalette = src.bpp == 1 ? src.palette.data() : nullptr;
    p.srcRight = src.width - 1;
    p.srcBottom = src.height - 1;
    p.dstPixels = dst.Pixels();
    p.dstPitch = dst.pitch;
    p.dstSurfaceWidth = dst.width;
    p.dstSurfaceHeight = dst.height;
    p.srcX = sx;
    p.srcY = sy;
    p.dstX = dx;
    p.dstY = dy;
    p.srcWidth = sw;
    p.srcHeight = sh;
    p.dstWidth = dw;
    p.dstHeight = dh;
    return p;
}

inline void SetClipWindow(BlitParams& p, int32_t l, int32_t t, int32_t r, int32_t b) {
    p.clipSwitch = 1;
    p.clipLeft = l;
    p.clipTop = t;
    p.clipRight = r;
    p.clipBottom = b;
    p.clipWidth = r - l;
    p.clipHeight = b - t;
}

inline std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

// Fixture that leaves the banks on their plain versions afterwards.
class BlitterTest : public ::testing::Test {
protected:
    void TearDown() override { UseBank(Bank::Plain); }
};

// A fixed sequence of pseudo-random words for pictures whose exact content does not matter.
struct WordSequence {
    uint32_t state;
    explicit WordSequence(uint32_t seed) : state(seed) {}
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state ^ (state >> 16);
    }
};
