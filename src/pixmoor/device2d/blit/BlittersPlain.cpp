// Plain versions of the bitmap blitters: one pixel at a time, channel by channel.
// Every product is an 8x8-bit product of which the high byte is kept.
#include "pixmoor/device2d/blit/BlitterKernels.h"

#include <algorithm>

namespace {

// The per-pixel operations of the modes: s the source pixel (or palette entry), d the
// destination pixel, c the constant colour.
struct OpCopy {
    // Alpha is copied along with the colour here, while the operations built on ColourChannels set
    // it to 255.
    explicit OpCopy(const BlitJob&) {}
    uint32_t operator()(uint32_t s, uint32_t) const { return s; }
};

// All 32 bits are compared, so a pixel with the key's colour but another alpha is still drawn. For
// a palette source the entry is compared, not the index, so several indices can be transparent.
struct OpKey {
    uint32_t key;
    explicit OpKey(const BlitJob& j) : key(j.key) {}
    uint32_t operator()(uint32_t s, uint32_t d) const { return s == key ? d : s; }
};

struct OpTintBlend {  // mode 2
    uint32_t c;
    explicit OpTintBlend(const BlitJob& j) : c(j.color) {}
    uint32_t operator()(uint32_t s, uint32_t d) const {
        // Each product rounds down, so full strength loses a little: with every channel at 255, a
        // is 254, the source term becomes 253 and then 252 after the tint, and d adds 0.
        uint32_t a = MulHi(Ch(c, 3), Ch(s, 3));
        return ColourChannels(
            [&](int i) { return (MulHi(MulHi(a, Ch(s, i)), Ch(c, i)) + MulHi(255 - a, Ch(d, i))) & 0xFFu; });
    }
};

struct OpTint {  // mode 3
    uint32_t c;
    explicit OpTint(const BlitJob& j) : c(j.color) {}
    // Neither the destination nor any alpha takes part; the tinted source replaces the pixel.
    uint32_t operator()(uint32_t s, uint32_t) const {
        return ColourChannels([&](int i) { return MulHi(Ch(s, i), Ch(c, i)); });
    }
};

struct OpAlphaBlend {  // mode 4
    uint32_t cA;
    explicit OpAlphaBlend(const BlitJob& j) : cA(Ch(j.color, 3)) {}
    uint32_t operator()(uint32_t s, uint32_t d) const {
        // Only the alpha of the constant colour counts. With cA = 128 and an opaque source a is
        // 127, so s = 200 over d = 100 gives 99 + 50 = 149. The weights a and 255 - a keep the sum
        // below 256.
        uint32_t a = MulHi(cA, Ch(s, 3));
        return ColourChannels([&](int i) { return (MulHi(a, Ch(s, i)) + MulHi(255 - a, Ch(d, i))) & 0xFFu; });
    }
};

struct OpAddTint {  // mode 5
    uint32_t c;
    explicit OpAddTint(const BlitJob& j) : c(j.color) {}
    uint32_t operator()(uint32_t s, uint32_t d) const {
        // The tinted source is added without weighting by alpha; the minimum stops bright channels
        // at 255 instead of letting them wrap.
        return ColourChannels([&](int i) { return std::min(255u, Ch(d, i) + MulHi(Ch(s, i), Ch(c, i))); });
    }
};

struct OpAdd {  // mode 6
    explicit OpAdd(const BlitJob&) {}
    uint32_t operator()(uint32_t s, uint32_t d) const {
        return ColourChannels([&](int i) { return std::min(255u, Ch(d, i) + Ch(s, i)); });
    }
};

struct OpMulTint {  // mode 7
    uint32_t c;
    explicit OpMulTint(const BlitJob& j) : c(j.color) {}
    uint32_t operator()(uint32_t s, uint32_t d) const {
        return ColourChannels([&](int i) { return MulHi(MulHi(Ch(s, i), Ch(c, i)), Ch(d, i)); });
    }
};

struct OpMul {  // mode 8
    explicit OpMul(const BlitJob&) {}
    uint32_t operator()(uint32_t s, uint32_t d) const {
        return ColourChannels([&](int i) { return MulHi(Ch(s, i), Ch(d, i)); });
    }
};

struct OpDoubleMul {  // modes 9 and 10
    explicit OpDoubleMul(const BlitJob&) {}
    uint32_t operator()(uint32_t s, uint32_t d) const {
        // Doubling comes after the shift, so the product's low bit is lost: 100 by 150 gives 58,
        // then 116, where the AVX2 form shifts by 7 and gets 117.
        return ColourChannels([&](int i) { return std::min(255u, 2 * MulHi(Ch(s, i), Ch(d, i))); });
    }
};

template <bool Palette> inline uint32_t Fetch(const BlitJob& j, const uint8_t* row, uint32_t x) {
    if constexpr (Palette)
        return j.palette[row[x]];
    else
        return LoadPixel(row + 4 * size_t(x));
}

// A struct with a static Run, because KernelOf takes the walk as a template template parameter,
// which a function template cannot be.
template <class Op, bool Palette> struct Blit1to1 { static void Run(const BlitJob& j); };

template <class Op, bool Palette> void Blit1to1<Op, Palette>::Run(const BlitJob& j) {
    Op op(j);
    const uint8_t* srow = j.src;
    uint8_t* drow = j.dst;
    for (int32_t r = 0; r < j.height; ++r, srow += j.srcPitch, drow += j.dstPitch) {
        for (int32_t x = 0; x < j.width; ++x) {
            uint8_t* d = drow + 4 * size_t(x);
            StorePixel(d, op(Fetch<Palette>(j, srow, uint32_t(x)), LoadPixel(d)));
        }
    }
}

template <class Op, bool Palette> struct BlitStretch { static void Run(const BlitJob& j); };

template <class Op, bool Palette> void BlitStretch<Op, Palette>::Run(const BlitJob& j) {
    Op op(j);
    uint8_t* drow = j.dst;
    uint32_t y = j.y;
    for (int32_t r = 0; r < j.height; ++r, drow += j.dstPitch, y += j.yStep) {
        // Positions are 16.16 fixed point, the nearest lower source pixel being taken: a step of
        // 0x8000 from 0 reads 0, 0, 1, 1. The filtered kernels read the same fields as 17.15, so a
        // job must be filled in for the kernel that runs it. Nothing is clamped here; start, step
        // and size must keep every position inside the source.
        const uint8_t* srow = j.src + size_t(y >> 16) * j.srcPitch;
        uint32_t x = j.x;
        for (int32_t c = 0; c < j.width; ++c, x += j.xStep) {
            uint8_t* d = drow + 4 * size_t(c);
            StorePixel(d, op(Fetch<Palette>(j, srow, x >> 16), LoadPixel(d)));
        }
    }
}

template <template <class, bool> class Walk> BlitKernel KernelOf(BlitMode mode) {
    switch (mode) {
    case kBlitCopy: return Walk<OpCopy, false>::Run;
    case kBlitKeyed: return Walk<OpKey, false>::Run;
    case kBlitTintBlend: return Walk<OpTintBlend, false>::Run;
    case kBlitTint: return Walk<OpTint, false>::Run;
    case kBlitAlphaBlend: return Walk<OpAlphaBlend, false>::Run;
    case kBlitAddTint: return Walk<OpAddTint, false>::Run;
    case kBlitAdd: return Walk<OpAdd, false>::Run;
    case kBlitMultiplyTint: return Walk<OpMulTint, false>::Run;
    case kBlitMultiply: return Walk<OpMul, false>::Run;
    case kBlitDoubleMultiplyTint:
    case kBlitDoubleMultiply: return Walk<OpDoubleMul, false>::Run;
    case kBlitPaletteCopy: return Walk<OpCopy, true>::Run;
    case kBlitPaletteKeyed: return Walk<OpKey, true>::Run;
    case kBlitPaletteTintBlend: return Walk<OpTintBlend, true>::Run;
    case kBlitPaletteTint: return Walk<OpTint, true>::Run;
    case kBlitPaletteAlphaBlend: return Walk<OpAlphaBlend, true>::Run;
    case kBlitPaletteAddTint: return Walk<OpAddTint, true>::Run;
    case kBlitPaletteAdd: return Walk<OpAdd, true>::Run;
    case kBlitPaletteMultiplyTint: return Walk<OpMulTint, true>::Run;
    case kBlitPaletteMultiply: return Walk<OpMul, true>::Run;
    case kBlitPaletteDoubleMultiplyTint:
    // The double multiplies of a palette source copy.
    case kBlitPaletteDoubleMultiply: return Walk<OpCopy, true>::Run;
    // Modes not listed get null, so the result has to be tested before it is called.
    default: return nullptr;
    }
}

// 8-bit source through the alpha map: m = 0 keeps d; else the palette entry p is blended
// with weight m (white constant colour) or m scaled by the constant alpha and tinted.
void BlitAlphaMap(const BlitJob& j) {
    const uint32_t c = j.color;
    const uint8_t* srow = j.src;
    const uint8_t* mrow = j.map;
    uint8_t* drow = j.dst;
    // The map advances by the source pitch, so its rows must be laid out like those of the 8-bit
    // source.
    for (int32_t r = 0; r < j.height; ++r, srow += j.srcPitch, mrow += j.srcPitch, drow += j.dstPitch) {
        for (int32_t x = 0; x < j.width; ++x) {
            uint32_t m = mrow[x];
            // Skipping leaves the destination untouched, alpha included. The blend below would
            // not: with weight 0 it would turn a channel of 200 into 199 and set alpha to 255.
            if (m == 0)
                continue;
            uint8_t* dp = drow + 4 * size_t(x);
            uint32_t d = LoadPixel(dp);
            uint32_t p = j.palette[srow[x]];
            uint32_t out;
            // White is not merely a shortcut, since multiplying by 255 also rounds down: with m =
            // 255 an entry channel of 200 gives 199 here, but 197 through the tinted branch over
            // any destination.
            if (c == 0xFFFFFFFFu) {
                out = ColourChannels(
                    [&](int i) { return (MulHi(m, Ch(p, i)) + MulHi(255 - m, Ch(d, i))) & 0xFFu; });
            } else {
                uint32_t a = MulHi(Ch(c, 3), m);
                out = ColourChannels([&](int i) {
                    return (MulHi(MulHi(a, Ch(p, i)), Ch(c, i)) + MulHi(255 - a, Ch(d, i))) & 0xFFu;
                });
            }
            StorePixel(dp, out);
        }
    }
}

}  // namespace

// The same mode table serves both walks; only the way source pixels are addressed differs.
BlitKernel PlainBlitKernel(BlitMode mode) { return KernelOf<Blit1to1>(mode); }
BlitKernel PlainStretchKernel(BlitMode mode) { return KernelOf<BlitStretch>(mode); }
BlitKernel PlainAlphaMapKernel() { return BlitAlphaMap; }
