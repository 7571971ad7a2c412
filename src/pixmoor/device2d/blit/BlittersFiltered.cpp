// Filtered stretching (bilinear, 17.15 fixed point) for modes 0 (copy), 8 (multiply) and
// 9/10 (double multiply): plain and accelerated versions.
//
// Each destination pixel mixes the source pixels at columns i, i + 1 and rows j, j + 1
// (i = x >> 15, j = y >> 15); the second column is i itself at the last source column and
// the second row is j itself from the last source row on.
#include "pixmoor/device2d/blit/BlitterKernels.h"
#include "pixmoor/device2d/blit/BlitterVectorOps.h"

#include <algorithm>
#include <emmintrin.h>

namespace {

enum FilterMode { kFilterCopy, kFilterMultiply, kFilterDoubleMultiply };

// Plain: left := a * 256 + ((b - a) * fy >> 7) per channel (first column, rows j and j + 1),
// right likewise from the second column, result := (left + ((right - left) * fx >> 15)) >> 8.
inline uint32_t FilterPlain(uint32_t a, uint32_t b, uint32_t c, uint32_t e, int32_t fx, int32_t fy) {
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        int32_t ak = int32_t(Ch(a, k)), bk = int32_t(Ch(b, k)), ck = int32_t(Ch(c, k)),
                ek = int32_t(Ch(e, k));
        int32_t left = (ak * 256 + (((bk - ak) * fy) >> 7)) & 0xFFFF;
        int32_t right = (ck * 256 + (((ek - ck) * fy) >> 7)) & 0xFFFF;
        int32_t r = (left + int32_t((int64_t(right - left) * fx) >> 15)) >> 8;
        out |= uint32_t(r & 0xFF) << (8 * k);
    }
    return out;
}

template <FilterMode M> inline uint32_t ApplyPlain(uint32_t r, uint32_t d) {
    if constexpr (M == kFilterCopy) {
        return r;
    } else {
        uint32_t out = 0xFF000000u;
        for (int k = 0; k < 3; ++k) {
            uint32_t v = (Ch(r, k) * Ch(d, k)) >> 8;
            if constexpr (M == kFilterDoubleMultiply)
                v = std::min(255u, 2 * v);
            out |= v << (8 * k);
        }
        return out;
    }
}

inline const uint8_t* Row(const BlitJob& j, uint32_t y) { return j.src + size_t(y >> 15) * j.srcPitch; }
inline const uint8_t* NextRow(const BlitJob& j, uint32_t y) {
    int32_t r = int32_t(y >> 15);
    return r >= j.srcBottom ? Row(j, y) : Row(j, y) + j.srcPitch;
}
inline int32_t NextColumn(const BlitJob& j, int32_t i) { return i == j.srcRight ? i : i + 1; }

template <FilterMode M> void FilteredPlain(const BlitJob& j) {
    uint8_t* drow = j.dst;
    uint32_t y = j.y;
    for (int32_t r = 0; r < j.height; ++r, drow += j.dstPitch, y += j.yStep) {
        const uint8_t* r0 = Row(j, y);
        const uint8_t* r1 = NextRow(j, y);
        const int32_t fy = int32_t(y & 0x7FFF);
        uint32_t x = j.x;
        for (int32_t c = 0; c < j.width; ++c, x += j.xStep) {
            const int32_t i = int32_t(x >> 15);
            const int32_t i2 = NextColumn(j, i);
            uint32_t v = FilterPlain(LoadPixel(r0 + 4 * size_t(i)), LoadPixel(r1 + 4 * size_t(i)),
                                     LoadPixel(r0 + 4 * size_t(i2)), LoadPixel(r1 + 4 * size_t(i2)),
                                     int32_t(x & 0x7FFF), fy);
            uint8_t* d = drow + 4 * size_t(c);
            StorePixel(d, ApplyPlain<M>(v, LoadPixel(d)));
        }
    }
}

// Accelerated: channel values scaled by 64 and 15-bit fractions, each step
// v + ((w - v) * f >> 15) (one signed 16x16 high product of the doubled difference);
// the result is shifted back down by 6. Multiply and double multiply work on all four
// channels.
template <FilterMode M> void FilteredAccel(const BlitJob& j) {
    using namespace blitvec;
    uint8_t* drow = j.dst;
    uint32_t y = j.y;
    for (int32_t r = 0; r < j.height; ++r, drow += j.dstPitch, y += j.yStep) {
        const uint8_t* r0 = Row(j, y);
        const uint8_t* r1 = NextRow(j, y);
        const __m128i fy = _mm_set1_epi16(int16_t(y & 0x7FFF));
        uint32_t x = j.x;
        int32_t lastI = -1;
        __m128i lr = _mm_setzero_si128();  // left column in lanes 0-3, right column in lanes 4-7 (x64)
        __m128i diff = _mm_setzero_si128();
        for (int32_t c = 0; c < j.width; ++c, x += j.xStep) {
            const int32_t i = int32_t(x >> 15);
            if (i != lastI) {
                // The two columns' samples are worked out once while the column stays.
                lastI = i;
                const int32_t i2 = NextColumn(j, i);
                __m128i top = _mm_setr_epi32(int(LoadPixel(r0 + 4 * size_t(i))),
                                             int(LoadPixel(r0 + 4 * size_t(i2))), 0, 0);
                __m128i bot = _mm_setr_epi32(int(LoadPixel(r1 + 4 * size_t(i))),
                                             int(LoadPixel(r1 + 4 * size_t(i2))), 0, 0);
                __m128i t = _mm_slli_epi16(Lo16(top), 6);
                __m128i b = _mm_slli_epi16(Lo16(bot), 6);
                lr = _mm_add_epi16(t, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(b, t), 1), fy));
                diff = _mm_slli_epi16(_mm_sub_epi16(_mm_srli_si128(lr, 8), lr), 1);
            }
            const __m128i fx = _mm_set1_epi16(int16_t(x & 0x7FFF));
            __m128i v16 = _mm_srli_epi16(_mm_add_epi16(lr, _mm_mulhi_epi16(diff, fx)), 6);
            uint8_t* d = drow + 4 * size_t(c);
            __m128i out;
            if constexpr (M == kFilterCopy) {
                out = v16;
            } else if constexpr (M == kFilterMultiply) {
                out = Mul8(v16, Lo16(Load1(d)));
            } else {
                out = DoubleMul16(v16, Lo16(Load1(d)));
            }
            Store1(d, _mm_packus_epi16(out, out));
        }
    }
}

}  // namespace

BlitKernel PlainFilteredKernel(BlitMode mode) {
    switch (mode) {
    case kBlitCopy: return FilteredPlain<kFilterCopy>;
    case kBlitMultiply: return FilteredPlain<kFilterMultiply>;
    case kBlitDoubleMultiplyTint:
    case kBlitDoubleMultiply: return FilteredPlain<kFilterDoubleMultiply>;
    default: return nullptr;
    }
}

BlitKernel AccelFilteredKernel(BlitMode mode) {
    switch (mode) {
    case kBlitCopy: return FilteredAccel<kFilterCopy>;
    case kBlitMultiply: return FilteredAccel<kFilterMultiply>;
    case kBlitDoubleMultiplyTint:
    case kBlitDoubleMultiply: return FilteredAccel<kFilterDoubleMultiply>;
    default: return nullptr;
    }
}
