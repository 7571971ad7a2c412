// Equal-size blits that draw from the source's key spans: key pixels are skipped without
// being read; the pixels drawn are those of the mode's own kernel.
#include "pixmoor/device2d/blit/BlitterKernels.h"
#include "pixmoor/device2d/blit/BlitterVectorOps.h"

#include <emmintrin.h>

using namespace blitvec;

namespace {

// n 32-bit pixels, 16 bytes per step; the last step may overlap the one before.
inline void CopySpan(uint8_t* d, const uint8_t* s, int32_t n) {
    if (n < 4) {
        for (int32_t x = 0; x < n; ++x)
            StorePixel(d + 4 * size_t(x), LoadPixel(s + 4 * size_t(x)));
        return;
    }
    const size_t bytes = 4 * size_t(n);
    size_t k = 0;
    for (; k + 16 <= bytes; k += 16)
        Store4(d + k, Load4(s + k));
    if (k < bytes)
        Store4(d + bytes - 16, Load4(s + bytes - 16));
}

void KeyedRuns(const BlitJob& j) {
    // Locals, so the stores (which may alias anything) do not make the job be read again.
    uint8_t* const dst = j.dst;
    const size_t dstPitch = j.dstPitch;
    ForEachKeySpan<true>(j, [=](int32_t r, int32_t x, int32_t n, const uint8_t* px) {
        CopySpan(dst + size_t(r) * dstPitch + 4 * size_t(x), px, n);
    });
}

void PaletteKeyedRuns(const BlitJob& j) {
    ForEachKeySpan<false>(j, [&](int32_t r, int32_t x, int32_t n, const uint8_t*) {
        uint8_t* d = j.dst + size_t(r) * j.dstPitch + 4 * size_t(x);
        const uint8_t* s = j.src + size_t(r) * j.srcPitch + size_t(x);
        for (int32_t i = 0; i < n; ++i)
            StorePixel(d + 4 * size_t(i), j.palette[s[i]]);
    });
}

template <bool Palette> inline __m128i Fetch4(const BlitJob& j, const uint8_t* s) {
    if constexpr (Palette)
        return _mm_setr_epi32(int(j.palette[s[0]]), int(j.palette[s[1]]), int(j.palette[s[2]]),
                              int(j.palette[s[3]]));
    else
        return Load4(s);
}

template <bool Palette> inline __m128i Fetch1(const BlitJob& j, const uint8_t* s) {
    if constexpr (Palette)
        return _mm_cvtsi32_si128(int(j.palette[s[0]]));
    else
        return Load1(s);
}

// The blends on the spans, four pixels per step and single pixels for the rest.
template <bool Palette> void BlendRuns(const BlitJob& j) {
    const VBlend op(j.key, j.color);
    constexpr size_t bpp = Palette ? 1 : 4;
    ForEachKeySpan<!Palette>(j, [&](int32_t r, int32_t x, int32_t n, const uint8_t* px) {
        uint8_t* d = j.dst + size_t(r) * j.dstPitch + 4 * size_t(x);
        const uint8_t* s = Palette ? j.src + size_t(r) * j.srcPitch + size_t(x) : px;
        int32_t i = 0;
        for (; i + 4 <= n; i += 4)
            Store4(d + 4 * size_t(i), op(Fetch4<Palette>(j, s + bpp * size_t(i)), Load4(d + 4 * size_t(i))));
        for (; i < n; ++i)
            Store1(d + 4 * size_t(i), op(Fetch1<Palette>(j, s + bpp * size_t(i)), Load1(d + 4 * size_t(i))));
    });
}

}  // namespace

BlitKernel PlainRunsKernel(BlitMode mode) {
    switch (mode) {
    case kBlitKeyed: return KeyedRuns;
    case kBlitPaletteKeyed: return PaletteKeyedRuns;
    default: return nullptr;
    }
}

BlitKernel AccelRunsKernel(BlitMode mode, bool avx2) {
    if (avx2) {
        if (BlitKernel k = Avx2RunsKernel(mode))
            return k;
    }
    switch (mode) {
    case kBlitTintBlend:
    case kBlitTint:
    case kBlitAlphaBlend: return BlendRuns<false>;
    case kBlitPaletteTintBlend:
    case kBlitPaletteTint:
    case kBlitPaletteAlphaBlend: return BlendRuns<true>;
    default: return PlainRunsKernel(mode);
    }
}
