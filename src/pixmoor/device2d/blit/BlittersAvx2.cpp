// 256-bit forms of the accelerated equal-size blits of 32-bit sources (modes 1 to 10):
// eight pixels per step, the rest through the four-pixel and one-pixel forms, so the pixels
// are those of the SSE versions. Chosen only when the processor has AVX2.
//
// Everything compiled for AVX2 stays inside this file (internal linkage), so no shared
// inline function is ever emitted with AVX2 instructions for the other callers.
#include "pixmoor/device2d/blit/BlitterKernels.h"
#include "pixmoor/device2d/blit/BlitterVectorOps.h"

#include <immintrin.h>

#pragma GCC push_options
#pragma GCC target("avx2")

namespace {

inline __m256i Lo16(__m256i v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
inline __m256i Hi16(__m256i v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
inline __m256i Pack(__m256i lo, __m256i hi) { return _mm256_packus_epi16(lo, hi); }
inline __m256i Mul8(__m256i x, __m256i y) { return _mm256_srli_epi16(_mm256_mullo_epi16(x, y), 8); }
inline __m256i Color16(uint32_t c) { return Lo16(_mm256_set1_epi32(int(c))); }
inline __m256i BroadcastAlpha(__m256i v16) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v16, 0xFF), 0xFF);
}
inline __m256i BlendToward(__m256i sp16, __m256i d16) {
    __m256i a = BroadcastAlpha(sp16);
    __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(256), a);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(d16, inv), _mm256_mullo_epi16(sp16, a)), 8);
}

struct YKey {
    __m256i key;
    YKey(uint32_t k, uint32_t) : key(_mm256_set1_epi32(int(k))) {}
    __m256i operator()(__m256i s, __m256i d) const {
        __m256i m = _mm256_cmpeq_epi32(s, key);
        return _mm256_blendv_epi8(s, d, m);
    }
};

struct YBlend {
    __m256i c16;
    YBlend(uint32_t, uint32_t c) : c16(Color16(c)) {}
    __m256i operator()(__m256i s, __m256i d) const {
        return Pack(BlendToward(Mul8(Lo16(s), c16), Lo16(d)), BlendToward(Mul8(Hi16(s), c16), Hi16(d)));
    }
};

struct YAddTint {
    __m256i c16;
    YAddTint(uint32_t, uint32_t c) : c16(Color16(c)) {}
    __m256i operator()(__m256i s, __m256i d) const {
        return _mm256_adds_epu8(d, Pack(Mul8(Lo16(s), c16), Mul8(Hi16(s), c16)));
    }
};

struct YAdd {
    YAdd(uint32_t, uint32_t) {}
    __m256i operator()(__m256i s, __m256i d) const { return _mm256_adds_epu8(d, s); }
};

struct YMulTint {
    __m256i c16;
    YMulTint(uint32_t, uint32_t c) : c16(Color16(c)) {}
    __m256i operator()(__m256i s, __m256i d) const {
        return Pack(Mul8(Mul8(Lo16(s), c16), Lo16(d)), Mul8(Mul8(Hi16(s), c16), Hi16(d)));
    }
};

struct YMul {
    YMul(uint32_t, uint32_t) {}
    __m256i operator()(__m256i s, __m256i d) const {
        return Pack(Mul8(Lo16(s), Lo16(d)), Mul8(Hi16(s), Hi16(d)));
    }
};

struct YDoubleMul {
    YDoubleMul(uint32_t, uint32_t) {}
    __m256i operator()(__m256i s, __m256i d) const {
        return Pack(_mm256_srli_epi16(_mm256_mullo_epi16(Lo16(s), Lo16(d)), 7),
                    _mm256_srli_epi16(_mm256_mullo_epi16(Hi16(s), Hi16(d)), 7));
    }
};

// Op8 works on eight pixels, Op4 (the SSE form) on the rest.
template <class Op8, class Op4> void Blit1to1(const BlitJob& j) {
    const Op8 op8(j.key, j.color);
    const Op4 op4(j.key, j.color);
    const uint8_t* srow = j.src;
    uint8_t* drow = j.dst;
    for (int32_t r = 0; r < j.height; ++r, srow += j.srcPitch, drow += j.dstPitch) {
        int32_t x = 0;
        for (; x + 8 <= j.width; x += 8) {
            const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(srow + 4 * size_t(x)));
            __m256i* d = reinterpret_cast<__m256i*>(drow + 4 * size_t(x));
            _mm256_storeu_si256(d, op8(s, _mm256_loadu_si256(d)));
        }
        for (; x + 4 <= j.width; x += 4) {
            uint8_t* d = drow + 4 * size_t(x);
            blitvec::Store4(d, op4(blitvec::Load4(srow + 4 * size_t(x)), blitvec::Load4(d)));
        }
        for (; x < j.width; ++x) {
            uint8_t* d = drow + 4 * size_t(x);
            blitvec::Store1(d, op4(blitvec::Load1(srow + 4 * size_t(x)), blitvec::Load1(d)));
        }
    }
}

inline __m256i LoadY(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void StoreY(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// n 32-bit pixels: 32-byte blocks in ascending order, the last one ending at the span's end
// (it may overlap the one before, rewriting span pixels with their own values). Stores in
// address order measured faster than fixed sequences that store both ends first.
inline void CopySpan(uint8_t* d, const uint8_t* s, int32_t n) {
    const size_t bytes = 4 * size_t(n);
    if (bytes < 32) {
        if (bytes >= 16) {
            const __m128i a = blitvec::Load4(s), b = blitvec::Load4(s + bytes - 16);
            blitvec::Store4(d, a);
            blitvec::Store4(d + bytes - 16, b);
        } else {
            for (size_t k = 0; k < bytes; k += 4)
                StorePixel(d + k, LoadPixel(s + k));
        }
        return;
    }
    for (size_t k = 0; k + 32 < bytes; k += 32)
        StoreY(d + k, LoadY(s + k));
    StoreY(d + bytes - 32, LoadY(s + bytes - 32));
}

void KeyedRuns(const BlitJob& j) {
    // Locals, so the stores (which may alias anything) do not make the job be read again.
    uint8_t* const dst = j.dst;
    const size_t dstPitch = j.dstPitch;
    ForEachKeySpan<true>(j, [=](int32_t r, int32_t x, int32_t n, const uint8_t* px) {
        CopySpan(dst + size_t(r) * dstPitch + 4 * size_t(x), px, n);
    });
}

// The blends of 32-bit sources on the spans: eight pixels per step, then four, then one.
void BlendRuns(const BlitJob& j) {
    const YBlend op8(j.key, j.color);
    const blitvec::VBlend op4(j.key, j.color);
    ForEachKeySpan<true>(j, [&](int32_t r, int32_t x, int32_t n, const uint8_t* s) {
        uint8_t* d = j.dst + size_t(r) * j.dstPitch + 4 * size_t(x);
        int32_t i = 0;
        for (; i + 8 <= n; i += 8) {
            const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * size_t(i)));
            __m256i* dp = reinterpret_cast<__m256i*>(d + 4 * size_t(i));
            _mm256_storeu_si256(dp, op8(sv, _mm256_loadu_si256(dp)));
        }
        for (; i + 4 <= n; i += 4)
            blitvec::Store4(d + 4 * size_t(i),
                            op4(blitvec::Load4(s + 4 * size_t(i)), blitvec::Load4(d + 4 * size_t(i))));
        for (; i < n; ++i)
            blitvec::Store1(d + 4 * size_t(i),
                            op4(blitvec::Load1(s + 4 * size_t(i)), blitvec::Load1(d + 4 * size_t(i))));
    });
}

}  // namespace

#pragma GCC pop_options

BlitKernel Avx2RunsKernel(BlitMode mode) {
    switch (mode) {
    case kBlitKeyed: return KeyedRuns;
    case kBlitTintBlend:
    case kBlitTint:
    case kBlitAlphaBlend: return BlendRuns;
    default: return nullptr;
    }
}

BlitKernel Avx2BlitKernel(BlitMode mode) {
    using namespace blitvec;
    switch (mode) {
    case kBlitKeyed: return Blit1to1<YKey, VKey>;
    case kBlitTintBlend:
    case kBlitTint:
    case kBlitAlphaBlend: return Blit1to1<YBlend, VBlend>;
    case kBlitAddTint: return Blit1to1<YAddTint, VAddTint>;
    case kBlitAdd: return Blit1to1<YAdd, VAdd>;
    case kBlitMultiplyTint: return Blit1to1<YMulTint, VMulTint>;
    case kBlitMultiply: return Blit1to1<YMul, VMul>;
    case kBlitDoubleMultiplyTint:
    case kBlitDoubleMultiply: return Blit1to1<YDoubleMul, VDoubleMul>;
    default: return nullptr;
    }
}
