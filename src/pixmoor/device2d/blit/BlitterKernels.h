#pragma once
// Inside the blitters: what the banks' clip set-up hands to one pixel loop, and the loops
// each version provides. Only the blitter sources include this.
#include "pixmoor/device2d/blit/Blitters.h"
#include "pixmoor/device2d/blit/KeyRuns.h"

#include <cstdint>
#include <cstring>

// A blit after clipping: every pixel named here is inside both pictures.
struct BlitJob {
    uint8_t* dst;  // first destination pixel written
    uint32_t dstPitch;
    const uint8_t* src;  // equal size: first source pixel read; stretching: source pixel (0, 0)
    uint32_t srcPitch;
    const uint8_t* map;       // alpha map at the first source pixel (alpha-map blit only)
    const uint32_t* palette;  // 8-bit source: its 256 entries
    int32_t width;            // pixels per row written
    int32_t height;           // rows written
    uint32_t x;               // stretching: source position of the first pixel written
    uint32_t y;               //   (16.16; filtered 17.15)
    uint32_t xStep;           // source distance per destination pixel (same fixed point)
    uint32_t yStep;
    int32_t srcRight;  // last source column and row (filtered edge limits)
    int32_t srcBottom;
    uint32_t key;            // the colour key as a pixel: its 24 colour bits with alpha 0
    uint32_t color;          // constant colour
    const KeyRunList* runs;  // equal size: the source's spans of non-key pixels, or null
    int32_t runX;            //   and the source column and row of the first pixel
    int32_t runY;
};
using BlitKernel = void (*)(const BlitJob&);

// A filled rectangle after clipping.
struct FillJob {
    uint8_t* dst;  // first pixel
    uint32_t pitch;
    int32_t width;
    int32_t height;
    uint32_t color;
};
using FillKernel = void (*)(const FillJob&);

// A line after clipping: count pixels from first, one major step per pixel and one minor
// step whenever the 32-bit accumulator carries.
struct LineWalk {
    uint8_t* first;
    intptr_t majorStep;  // bytes
    intptr_t minorStep;  // bytes
    uint64_t acc;        // fraction accumulator at the first pixel (below 2^32)
    uint64_t step;       // accumulator increment per pixel (up to 2^32)
    int64_t count;
    uint32_t color;
};
using LineKernel = void (*)(const LineWalk&);

inline uint32_t LoadPixel(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void StorePixel(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Channel i of a pixel (0 blue, 1 green, 2 red, 3 alpha).
inline uint32_t Ch(uint32_t v, int i) { return (v >> (8 * i)) & 0xFFu; }
// The high byte of an 8x8-bit product.
inline uint32_t MulHi(uint32_t a, uint32_t b) { return (a * b) >> 8; }
// A pixel from three colour channels computed by f and alpha 255.
template <class F> inline uint32_t ColourChannels(F f) {
    return 0xFF000000u | (f(2) << 16) | (f(1) << 8) | f(0);
}

// Calls span(row, column, count, pixels) for every piece of a non-key span inside the job,
// row and column counted from the job's first pixel, in order. For 32-bit pictures (Copied)
// pixels are the piece's own pixels in the list's copy; 8-bit kernels read the picture and
// get null. Always inlined, so the 256-bit kernels inline their span operations too.
template <bool Copied, class Span>
[[gnu::always_inline]] inline void ForEachKeySpan(const BlitJob& j, Span&& span) {
    const KeyRunList& list = *j.runs;
    const uint32_t* spans = list.spans.data();
    const KeyRowStart* rows = list.rows.data() + j.runY;
    const int32_t left = j.runX, right = j.runX + j.width, height = j.height;
    const uint32_t* w = spans + rows[0].span;
    const uint8_t* px =
        Copied ? reinterpret_cast<const uint8_t*>(list.pixelCopy.data() + rows[0].pixel) : nullptr;
    if (left == 0 && right == list.width) {
        // Whole rows: every span as it is.
        for (int32_t r = 0; r < height; ++r) {
            const uint32_t* end = spans + rows[r + 1].span;
            int32_t x = 0;
            for (; w != end; ++w) {
                x += int32_t(KeySpanSkip(*w));
                const int32_t n = int32_t(KeySpanCount(*w));
                span(r, x, n, px);
                x += n;
                if (Copied)
                    px += 4 * size_t(n);
            }
        }
        return;
    }
    for (int32_t r = 0; r < height; ++r) {
        const uint32_t* end = spans + rows[r + 1].span;
        int32_t x = 0;
        for (; w != end; ++w) {
            const int32_t a = x + int32_t(KeySpanSkip(*w)), b = a + int32_t(KeySpanCount(*w));
            x = b;
            if (b > left && a < right) {
                const int32_t from = a < left ? left : a, to = b > right ? right : b;
                span(r, from - left, to - from, Copied ? px + 4 * size_t(from - a) : nullptr);
            }
            if (Copied)
                px += 4 * size_t(b - a);
        }
    }
}

// Plain versions (BlittersPlain.cpp, BlittersFiltered.cpp, LineFill.cpp).
BlitKernel PlainBlitKernel(BlitMode mode);
BlitKernel PlainStretchKernel(BlitMode mode);
BlitKernel PlainFilteredKernel(BlitMode mode);  // modes 0, 8, 9, 10; null otherwise
BlitKernel PlainAlphaMapKernel();
FillKernel PlainFillKernel(BlitFillKind kind);
LineKernel PlainLineKernel(BlitFillKind kind);

// Accelerated versions (BlittersAccel.cpp, BlittersFiltered.cpp, LineFill.cpp). The MMX and
// SSE versions of one operation give the same pixels; only the copy differs in how it moves
// them. Null where the operation has no accelerated form.
BlitKernel AccelBlitKernel(BlitMode mode, BlitVersion version, bool avx2);
BlitKernel AccelStretchKernel(BlitMode mode, bool avx2);
BlitKernel AccelFilteredKernel(BlitMode mode);
BlitKernel AccelAlphaMapKernel();
FillKernel AccelFillKernel(BlitFillKind kind);
LineKernel AccelLineKernel(BlitFillKind kind);
// 256-bit forms of the SSE versions of equal-size 32-bit blits (BlittersAvx2.cpp); null
// for modes without one. Only for processors with AVX2.
BlitKernel Avx2BlitKernel(BlitMode mode);
// Equal-size blits that draw from the source's key spans (BlittersRuns.cpp): the keyed modes
// in both versions, and in the accelerated one also the blends (2 to 4 and their palette
// forms), which leave the destination as it is under a key pixel's alpha 0. Null for the
// other modes; the pixels are those of the mode's kernel.
BlitKernel PlainRunsKernel(BlitMode mode);
BlitKernel AccelRunsKernel(BlitMode mode, bool avx2);
BlitKernel Avx2RunsKernel(BlitMode mode);
