#pragma once
// The accelerated pixel arithmetic on four pixels at a time (SSE2). Each operation works on
// all four channels of every pixel the way the MMX/SSE versions do; a lone pixel goes
// through the same operation in lane 0, so tails give the same pixels as the loop body.
#include "pixmoor/device2d/blit/BlitterKernels.h"

#include <emmintrin.h>

namespace blitvec {

inline __m128i Zero() { return _mm_setzero_si128(); }
inline __m128i Lo16(__m128i v) { return _mm_unpacklo_epi8(v, Zero()); }
inline __m128i Hi16(__m128i v) { return _mm_unpackhi_epi8(v, Zero()); }
inline __m128i Pack(__m128i lo, __m128i hi) { return _mm_packus_epi16(lo, hi); }
// x * y >> 8 on 16-bit lanes holding bytes.
inline __m128i Mul8(__m128i x, __m128i y) { return _mm_srli_epi16(_mm_mullo_epi16(x, y), 8); }
// The constant colour's four channels, twice (two pixels in 16-bit lanes).
inline __m128i Color16(uint32_t c) { return Lo16(_mm_set1_epi32(int(c))); }
// Each pixel's alpha lane copied into its four lanes.
inline __m128i BroadcastAlpha(__m128i v16) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v16, 0xFF), 0xFF);
}

// d + floor((s' - d) * s'A / 256) on all four channels, computed as
// (d * (256 - s'A) + s' * s'A) >> 8, which never leaves 16 bits.
inline __m128i BlendToward(__m128i sp16, __m128i d16) {
    __m128i a = BroadcastAlpha(sp16);
    __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), a);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(d16, inv), _mm_mullo_epi16(sp16, a)), 8);
}

struct VCopy {
    static constexpr bool kReadsDest = false;
    explicit VCopy(uint32_t, uint32_t) {}
    __m128i operator()(__m128i s, __m128i) const { return s; }
};

struct VKey {  // modes 1, 12
    static constexpr bool kReadsDest = true;
    __m128i key;
    VKey(uint32_t k, uint32_t) : key(_mm_set1_epi32(int(k))) {}
    __m128i operator()(__m128i s, __m128i d) const {
        __m128i m = _mm_cmpeq_epi32(s, key);
        return _mm_or_si128(_mm_and_si128(m, d), _mm_andnot_si128(m, s));
    }
};

// Modes 2, 3, 4 (13, 14, 15): s' := s * c >> 8 on all four channels, then blend toward s'
// by its alpha.
struct VBlend {
    static constexpr bool kReadsDest = true;
    __m128i c16;
    VBlend(uint32_t, uint32_t c) : c16(Color16(c)) {}
    __m128i operator()(__m128i s, __m128i d) const {
        __m128i lo = BlendToward(Mul8(Lo16(s), c16), Lo16(d));
        __m128i hi = BlendToward(Mul8(Hi16(s), c16), Hi16(d));
        return Pack(lo, hi);
    }
};

struct VAddTint {  // modes 5, 16: alpha added like the colours
    static constexpr bool kReadsDest = true;
    __m128i c16;
    VAddTint(uint32_t, uint32_t c) : c16(Color16(c)) {}
    __m128i operator()(__m128i s, __m128i d) const {
        __m128i sp = Pack(Mul8(Lo16(s), c16), Mul8(Hi16(s), c16));
        return _mm_adds_epu8(d, sp);
    }
};

struct VAdd {  // modes 6, 17
    static constexpr bool kReadsDest = true;
    VAdd(uint32_t, uint32_t) {}
    __m128i operator()(__m128i s, __m128i d) const { return _mm_adds_epu8(d, s); }
};

struct VMulTint {  // modes 7, 18: alpha multiplied like the colours
    static constexpr bool kReadsDest = true;
    __m128i c16;
    VMulTint(uint32_t, uint32_t c) : c16(Color16(c)) {}
    __m128i operator()(__m128i s, __m128i d) const {
        return Pack(Mul8(Mul8(Lo16(s), c16), Lo16(d)), Mul8(Mul8(Hi16(s), c16), Hi16(d)));
    }
};

struct VMul {  // modes 8, 19
    static constexpr bool kReadsDest = true;
    VMul(uint32_t, uint32_t) {}
    __m128i operator()(__m128i s, __m128i d) const {
        return Pack(Mul8(Lo16(s), Lo16(d)), Mul8(Hi16(s), Hi16(d)));
    }
};

// s * d >> 7 saturated at 255 on all four channels.
inline __m128i DoubleMul16(__m128i s16, __m128i d16) { return _mm_srli_epi16(_mm_mullo_epi16(s16, d16), 7); }

struct VDoubleMul {  // modes 9, 10
    static constexpr bool kReadsDest = true;
    VDoubleMul(uint32_t, uint32_t) {}
    __m128i operator()(__m128i s, __m128i d) const {
        return Pack(DoubleMul16(Lo16(s), Lo16(d)), DoubleMul16(Hi16(s), Hi16(d)));
    }
};

inline __m128i Load1(const uint8_t* p) { return _mm_cvtsi32_si128(int(LoadPixel(p))); }
inline void Store1(uint8_t* p, __m128i v) { StorePixel(p, uint32_t(_mm_cvtsi128_si32(v))); }
inline __m128i Load4(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

}  // namespace blitvec
