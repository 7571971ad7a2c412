// Accelerated versions of the bitmap blitters (SSE2): four pixels per step with a tail
// loop for the rest, palette lookups per pixel through the 256-entry table.
#include "pixmoor/device2d/blit/BlitterKernels.h"
#include "pixmoor/device2d/blit/BlitterVectorOps.h"

#include <emmintrin.h>
#include <xmmintrin.h>

using namespace blitvec;

namespace {

// Walks a clipped BlitJob row by row and hands source and destination pixels to an operation
// object, which keeps the loops apart from the pixel arithmetic. The equal-size and stretching
// walks are templates over the operation and over whether the source bytes are palette indices.
// AccelKernelOf pairs a walk with the operation of a mode, and the functions at the end return the
// pointers that the bank set-up stores. No loop checks bounds: the start pointers, positions,
// width and height of the job must already be cut to both pictures.
template <bool Palette> inline __m128i Gather4(const BlitJob& j, const uint8_t* row, int32_t x) {
    if constexpr (Palette)
        return _mm_setr_epi32(int(j.palette[row[x]]), int(j.palette[row[x + 1]]), int(j.palette[row[x + 2]]),
                              int(j.palette[row[x + 3]]));
    else
        return Load4(row + 4 * size_t(x));
}

// Tail form of Gather4: one pixel in the low lane, so the last pixels of a row go through the same
// operation without reading beyond the row.
template <bool Palette> inline __m128i Gather1(const BlitJob& j, const uint8_t* row, int32_t x) {
    if constexpr (Palette)
        return _mm_cvtsi32_si128(int(j.palette[row[x]]));
    else
        return Load1(row + 4 * size_t(x));
}

// A struct with a static Run, not a function template, because AccelKernelOf takes the walk as a
// template template parameter, which only accepts class templates.
template <class Op, bool Palette> struct Accel1to1 { static void Run(const BlitJob& j); };

template <class Op, bool Palette> void Accel1to1<Op, Palette>::Run(const BlitJob& j) {
    // Built once per job, so the key and colour are prepared outside the loops.
    const Op op(j.key, j.color);
    const uint8_t* srow = j.src;
    uint8_t* drow = j.dst;
    for (int32_t r = 0; r < j.height; ++r, srow += j.srcPitch, drow += j.dstPitch) {
        int32_t x = 0;
        // A width of 7 makes one step of four and leaves three pixels to the tail; widths below 4
        // use the tail alone.
        for (; x + 4 <= j.width; x += 4) {
            uint8_t* d = drow + 4 * size_t(x);
            // Operations that ignore the destination get zeros here, which saves a load per step.
            __m128i dv = Op::kReadsDest ? Load4(d) : _mm_setzero_si128();
            Store4(d, op(Gather4<Palette>(j, srow, x), dv));
        }
        for (; x < j.width; ++x) {
            uint8_t* d = drow + 4 * size_t(x);
            Store1(d, op(Gather1<Palette>(j, srow, x), Load1(d)));
        }
    }
}

// x is a 16.16 position and the whole part picks the column: 0x00028000 reads column 2. The
// fraction is dropped, so this is nearest sampling.
template <bool Palette> inline uint32_t Sample(const BlitJob& j, const uint8_t* row, uint32_t x) {
    if constexpr (Palette)
        return j.palette[row[x >> 16]];
    else
        return LoadPixel(row + 4 * size_t(x >> 16));
}

template <class Op, bool Palette> struct AccelStretch { static void Run(const BlitJob& j); };

// j.src is the start of the whole source picture, since clipping is already carried in j.x and
// j.y. Two source pixels stretched to four give a step of 0x8000 and a start of 0x4000, so the
// positions 0x4000, 0xC000, 0x14000 and 0x1C000 read columns 0, 0, 1 and 1.
template <class Op, bool Palette> void AccelStretch<Op, Palette>::Run(const BlitJob& j) {
    const Op op(j.key, j.color);
    uint8_t* drow = j.dst;
    uint32_t y = j.y;
    const uint32_t step = j.xStep;
    for (int32_t r = 0; r < j.height; ++r, drow += j.dstPitch, y += j.yStep) {
        const uint8_t* srow = j.src + size_t(y >> 16) * j.srcPitch;
        uint32_t x = j.x;
        int32_t c = 0;
        for (; c + 4 <= j.width; c += 4) {
            uint32_t p0 = Sample<Palette>(j, srow, x);
            uint32_t p1 = Sample<Palette>(j, srow, x + step);
            uint32_t p2 = Sample<Palette>(j, srow, x + 2 * step);
            uint32_t p3 = Sample<Palette>(j, srow, x + 3 * step);
            // May move past the last sample of the row; the arithmetic is unsigned and that
            // position is not read.
            x += 4 * step;
            uint8_t* d = drow + 4 * size_t(c);
            __m128i dv = Op::kReadsDest ? Load4(d) : _mm_setzero_si128();
            Store4(d, op(_mm_setr_epi32(int(p0), int(p1), int(p2), int(p3)), dv));
        }
        for (; c < j.width; ++c, x += step) {
            uint8_t* d = drow + 4 * size_t(c);
            Store1(d, op(_mm_cvtsi32_si128(int(Sample<Palette>(j, srow, x))), Load1(d)));
        }
    }
}

inline void CopyRowScalar(uint8_t* d, const uint8_t* s, int32_t n) {
    for (int32_t x = 0; x < n; ++x)
        StorePixel(d + 4 * size_t(x), LoadPixel(s + 4 * size_t(x)));
}

// Copy, MMX form: the wide loop only for rows of at least 32 pixels whose first row starts
// 32-byte aligned on both sides; else pixel by pixel.
void CopyMMX(const BlitJob& j) {
    // Tested once, on the first row. With a pitch that is no multiple of 32, later rows start off
    // the boundary, so the wide loop must not move to aligned loads or stores.
    const bool wide = j.width >= 32 && (reinterpret_cast<uintptr_t>(j.src) & 31) == 0 &&
                      (reinterpret_cast<uintptr_t>(j.dst) & 31) == 0;
    const uint8_t* srow = j.src;
    uint8_t* drow = j.dst;
    for (int32_t r = 0; r < j.height; ++r, srow += j.srcPitch, drow += j.dstPitch) {
        if (!wide) {
            CopyRowScalar(drow, srow, j.width);
            continue;
        }
        int32_t x = 0;
        for (; x + 8 <= j.width; x += 8) {
            __m128i a = Load4(srow + 4 * size_t(x));
            __m128i b = Load4(srow + 4 * size_t(x) + 16);
            Store4(drow + 4 * size_t(x), a);
            Store4(drow + 4 * size_t(x) + 16, b);
        }
        // Copies the 0 to 7 pixels left over, such as 5 for a width of 37.
        CopyRowScalar(drow + 4 * size_t(x), srow + 4 * size_t(x), j.width - x);
    }
}

// Copy, SSE form: rows of at least 32 pixels align the destination to 16 bytes with single
// pixels, then move 16 pixels per step, reading 128 bytes ahead.
void CopySSE(const BlitJob& j) {
    const uint8_t* srow = j.src;
    uint8_t* drow = j.dst;
    for (int32_t r = 0; r < j.height; ++r, srow += j.srcPitch, drow += j.dstPitch) {
        if (j.width < 32) {
            CopyRowScalar(drow, srow, j.width);
            continue;
        }
        int32_t x = 0;
        // Repeated for each row, as the pitch may shift the alignment. A row address ending in 8
        // takes two single pixels. If the address is not a multiple of 4 the boundary is never
        // met, and the x < j.width test lets the whole row be copied here.
        while ((reinterpret_cast<uintptr_t>(drow + 4 * size_t(x)) & 15) != 0 && x < j.width) {
            StorePixel(drow + 4 * size_t(x), LoadPixel(srow + 4 * size_t(x)));
            ++x;
        }
        // With a width of 40 and two pixels spent on alignment, this runs at x = 2 and 18 and
        // leaves 6 pixels to the scalar copy.
        for (; x + 16 <= j.width; x += 16) {
            const uint8_t* s = srow + 4 * size_t(x);
            __m128i* d = reinterpret_cast<__m128i*>(drow + 4 * size_t(x));
            // Near the end of a row this address lies beyond it; a prefetch is only a hint and
            // does not fault.
            _mm_prefetch(reinterpret_cast<const char*>(s + 128), _MM_HINT_NTA);
            __m128i a = Load4(s);
            __m128i b = Load4(s + 16);
            __m128i c = Load4(s + 32);
            __m128i e = Load4(s + 48);
            // These stores fault on an address that is not 16-byte aligned, so they depend on the
            // alignment loop above.
            _mm_store_si128(d, a);
            _mm_store_si128(d + 1, b);
            _mm_store_si128(d + 2, c);
            _mm_store_si128(d + 3, e);
        }
        CopyRowScalar(drow + 4 * size_t(x), srow + 4 * size_t(x), j.width - x);
    }
}

// The alpha-map blit: s' := (palette entry with its alpha replaced by the map byte) * c >> 8
// on all four channels, then blend toward s' by its alpha.
inline uint32_t MapSource(const BlitJob& j, const uint8_t* srow, const uint8_t* mrow, int32_t x) {
    // The palette entry's own alpha is discarded: entry 0xFF102030 with map byte 0x80 gives
    // 0x80102030.
    return (j.palette[srow[x]] & 0x00FFFFFFu) | (uint32_t(mrow[x]) << 24);
}

void AccelAlphaMap(const BlitJob& j) {
    const VBlend op(0, j.color);
    const uint8_t* srow = j.src;
    const uint8_t* mrow = j.map;
    uint8_t* drow = j.dst;
    for (int32_t r = 0; r < j.height; ++r, srow += j.srcPitch, mrow += j.srcPitch, drow += j.dstPitch) {
        int32_t x = 0;
        for (; x + 4 <= j.width; x += 4) {
            __m128i s =
                _mm_setr_epi32(int(MapSource(j, srow, mrow, x)), int(MapSource(j, srow, mrow, x + 1)),
                               int(MapSource(j, srow, mrow, x + 2)), int(MapSource(j, srow, mrow, x + 3)));
            uint8_t* d = drow + 4 * size_t(x);
            Store4(d, op(s, Load4(d)));
        }
        for (; x < j.width; ++x) {
            uint8_t* d = drow + 4 * size_t(x);
            Store1(d, op(_mm_cvtsi32_si128(int(MapSource(j, srow, mrow, x))), Load1(d)));
        }
    }
}

// A mode without a case yields null, and BlitPlainRect and BlitStretchRect call their bank entry
// without testing it, so a new mode given an accelerated version needs a case here.
template <template <class, bool> class Walk> BlitKernel AccelKernelOf(BlitMode mode) {
    switch (mode) {
    case kBlitCopy: return Walk<VCopy, false>::Run;
    case kBlitKeyed: return Walk<VKey, false>::Run;
    // These three modes share one loop, so any difference in their result comes from the job's
    // colour and pixels, not from the mode.
    case kBlitTintBlend:
    case kBlitTint:
    case kBlitAlphaBlend: return Walk<VBlend, false>::Run;
    case kBlitAddTint: return Walk<VAddTint, false>::Run;
    case kBlitAdd: return Walk<VAdd, false>::Run;
    case kBlitMultiplyTint: return Walk<VMulTint, false>::Run;
    case kBlitMultiply: return Walk<VMul, false>::Run;
    case kBlitDoubleMultiplyTint:
    case kBlitDoubleMultiply: return Walk<VDoubleMul, false>::Run;
    case kBlitPaletteCopy: return Walk<VCopy, true>::Run;
    case kBlitPaletteKeyed: return Walk<VKey, true>::Run;
    case kBlitPaletteTintBlend:
    case kBlitPaletteTint:
    case kBlitPaletteAlphaBlend: return Walk<VBlend, true>::Run;
    case kBlitPaletteAddTint: return Walk<VAddTint, true>::Run;
    case kBlitPaletteAdd: return Walk<VAdd, true>::Run;
    case kBlitPaletteMultiplyTint: return Walk<VMulTint, true>::Run;
    case kBlitPaletteMultiply: return Walk<VMul, true>::Run;
    case kBlitPaletteDoubleMultiplyTint:
    case kBlitPaletteDoubleMultiply: return Walk<VCopy, true>::Run;
    default: return nullptr;
    }
}

}  // namespace

// Expects an accelerated version; the bank set-up takes plain ones from PlainBlitKernel. Copy is
// settled first, as its MMX and SSE forms are separate functions, and so it never reaches the AVX2
// lookup.
BlitKernel AccelBlitKernel(BlitMode mode, BlitVersion version, bool avx2) {
    if (mode == kBlitCopy)
        return version == kBlitMMX ? CopyMMX : CopySSE;
    if (avx2 && version == kBlitSSE) {
        // Null means the mode has no 256-bit loop, and the four-pixel walk below serves instead.
        if (BlitKernel k = Avx2BlitKernel(mode))
            return k;
    }
    return AccelKernelOf<Accel1to1>(mode);
}

// The AVX2 flag has no effect on stretching: each mode has the same four-pixel walk either way.
BlitKernel AccelStretchKernel(BlitMode mode, bool) { return AccelKernelOf<AccelStretch>(mode); }
BlitKernel AccelAlphaMapKernel() { return AccelAlphaMap; }
