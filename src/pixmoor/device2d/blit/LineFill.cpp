// Pixel loops of the filled rectangles and lines, plain and accelerated. Both paint with
// the constant colour c (cA its alpha) by the kind chosen from the blend mode.
#include "pixmoor/device2d/blit/BlitterKernels.h"
#include "pixmoor/device2d/blit/BlitterVectorOps.h"

#include <algorithm>
#include <emmintrin.h>

using namespace blitvec;

namespace {

// ---- plain pixel operations ----

struct PSolid {
    uint32_t c;
    explicit PSolid(uint32_t col) : c(col | 0xFF000000u) {}
    uint32_t operator()(uint32_t) const { return c; }
};

struct PMultiply {  // colour channels d * c >> 8, alpha 255
    uint32_t c;
    explicit PMultiply(uint32_t col) : c(col) {}
    uint32_t operator()(uint32_t d) const {
        return ColourChannels([&](int i) { return MulHi(Ch(d, i), Ch(c, i)); });
    }
};

struct PAddWeighted {  // fills: colour channels min(255, d + (cA * c >> 8)), alpha 255
    uint32_t t;
    explicit PAddWeighted(uint32_t col) {
        uint32_t cA = Ch(col, 3);
        t = (MulHi(cA, Ch(col, 2)) << 16) | (MulHi(cA, Ch(col, 1)) << 8) | MulHi(cA, Ch(col, 0));
    }
    uint32_t operator()(uint32_t d) const {
        return ColourChannels([&](int i) { return std::min(255u, Ch(d, i) + Ch(t, i)); });
    }
};

struct PAdd {  // lines: colour channels min(255, d + c), alpha 255
    uint32_t c;
    explicit PAdd(uint32_t col) : c(col) {}
    uint32_t operator()(uint32_t d) const {
        return ColourChannels([&](int i) { return std::min(255u, Ch(d, i) + Ch(c, i)); });
    }
};

struct PAlpha {  // colour channels (cA * c >> 8) + ((255 - cA) * d >> 8), alpha 255
    uint32_t c, cA;
    explicit PAlpha(uint32_t col) : c(col), cA(Ch(col, 3)) {}
    uint32_t operator()(uint32_t d) const {
        return ColourChannels(
            [&](int i) { return (MulHi(cA, Ch(c, i)) + MulHi(255 - cA, Ch(d, i))) & 0xFFu; });
    }
};

// ---- accelerated pixel operations (four pixels, or one in lane 0) ----

struct VSolid {
    __m128i c;
    explicit VSolid(uint32_t col) : c(_mm_set1_epi32(int(col | 0xFF000000u))) {}
    __m128i operator()(__m128i) const { return c; }
};

struct VMultiplyAll {  // all four channels d * c >> 8
    __m128i c16;
    explicit VMultiplyAll(uint32_t col) : c16(Color16(col)) {}
    __m128i operator()(__m128i d) const { return Pack(Mul8(Lo16(d), c16), Mul8(Hi16(d), c16)); }
};

struct VAddColour {  // colour channels min(255, d + c), alpha 255
    __m128i c, alpha;
    explicit VAddColour(uint32_t col)
        : c(_mm_set1_epi32(int(col & 0x00FFFFFFu))), alpha(_mm_set1_epi32(int(0xFF000000u))) {}
    __m128i operator()(__m128i d) const { return _mm_or_si128(_mm_adds_epu8(d, c), alpha); }
};

struct VAlpha {  // as PAlpha
    __m128i t16, inv, alpha;
    explicit VAlpha(uint32_t col) : alpha(_mm_set1_epi32(int(0xFF000000u))) {
        const int16_t cA = int16_t(col >> 24);
        t16 = Mul8(Color16(col), _mm_set1_epi16(cA));
        inv = _mm_set1_epi16(int16_t(255 - cA));
    }
    __m128i operator()(__m128i d) const {
        __m128i lo = _mm_add_epi16(t16, Mul8(Lo16(d), inv));
        __m128i hi = _mm_add_epi16(t16, Mul8(Hi16(d), inv));
        return _mm_or_si128(Pack(lo, hi), alpha);
    }
};

// ---- walkers ----

template <class Op> void FillPlain(const FillJob& f) {
    const Op op(f.color);
    uint8_t* row = f.dst;
    for (int32_t r = 0; r < f.height; ++r, row += f.pitch)
        for (int32_t x = 0; x < f.width; ++x)
            StorePixel(row + 4 * size_t(x), op(LoadPixel(row + 4 * size_t(x))));
}

template <class Op> void FillAccel(const FillJob& f) {
    const Op op(f.color);
    uint8_t* row = f.dst;
    for (int32_t r = 0; r < f.height; ++r, row += f.pitch) {
        int32_t x = 0;
        for (; x + 4 <= f.width; x += 4)
            Store4(row + 4 * size_t(x), op(Load4(row + 4 * size_t(x))));
        for (; x < f.width; ++x)
            Store1(row + 4 * size_t(x), op(Load1(row + 4 * size_t(x))));
    }
}

// The solid fill writes whole aligned blocks once the row is aligned.
void FillSolidAccel(const FillJob& f) {
    const uint32_t c = f.color | 0xFF000000u;
    const __m128i v = _mm_set1_epi32(int(c));
    uint8_t* row = f.dst;
    for (int32_t r = 0; r < f.height; ++r, row += f.pitch) {
        int32_t x = 0;
        while (x < f.width && (reinterpret_cast<uintptr_t>(row + 4 * size_t(x)) & 15) != 0)
            StorePixel(row + 4 * size_t(x++), c);
        for (; x + 16 <= f.width; x += 16) {
            __m128i* p = reinterpret_cast<__m128i*>(row + 4 * size_t(x));
            _mm_store_si128(p, v);
            _mm_store_si128(p + 1, v);
            _mm_store_si128(p + 2, v);
            _mm_store_si128(p + 3, v);
        }
        for (; x < f.width; ++x)
            StorePixel(row + 4 * size_t(x), c);
    }
}

// One pixel per major step; the minor step is taken whenever the accumulator carries.
template <class Pixel> void WalkLine(const LineWalk& w, const Pixel& pixel) {
    intptr_t off = 0;
    uint64_t acc = w.acc;
    for (int64_t i = 0; i < w.count; ++i) {
        pixel(w.first + off);
        acc += w.step;
        off += w.majorStep;
        if (acc >> 32) {
            acc &= 0xFFFFFFFFu;
            off += w.minorStep;
        }
    }
}

template <class Op> void LinePlain(const LineWalk& w) {
    const Op op(w.color);
    WalkLine(w, [&](uint8_t* p) { StorePixel(p, op(LoadPixel(p))); });
}

template <class Op> void LineAccel(const LineWalk& w) {
    const Op op(w.color);
    WalkLine(w, [&](uint8_t* p) { Store1(p, op(Load1(p))); });
}

}  // namespace

FillKernel PlainFillKernel(BlitFillKind kind) {
    switch (kind) {
    case kFillSolid: return FillPlain<PSolid>;
    case kFillMultiply: return FillPlain<PMultiply>;
    case kFillAdd: return FillPlain<PAddWeighted>;
    case kFillAlpha: return FillPlain<PAlpha>;
    }
    return nullptr;
}

FillKernel AccelFillKernel(BlitFillKind kind) {
    switch (kind) {
    case kFillSolid: return FillSolidAccel;
    case kFillMultiply: return FillAccel<VMultiplyAll>;
    case kFillAdd: return FillAccel<VAddColour>;
    case kFillAlpha: return FillAccel<VAlpha>;
    }
    return nullptr;
}

LineKernel PlainLineKernel(BlitFillKind kind) {
    switch (kind) {
    case kFillSolid: return LinePlain<PSolid>;
    case kFillMultiply: return LinePlain<PMultiply>;
    case kFillAdd: return LinePlain<PAdd>;
    case kFillAlpha: return LinePlain<PAlpha>;
    }
    return nullptr;
}

LineKernel AccelLineKernel(BlitFillKind kind) {
    switch (kind) {
    case kFillSolid: return nullptr;  // the store of an opaque colour has no accelerated form
    case kFillMultiply: return LineAccel<VMultiplyAll>;
    case kFillAdd: return LineAccel<VAddColour>;
    case kFillAlpha: return LineAccel<VAlpha>;
    }
    return nullptr;
}
