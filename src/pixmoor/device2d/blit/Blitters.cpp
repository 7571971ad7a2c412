// The blitter banks: their entries (clip set-up, then the chosen version of the operation),
// the start-up choice of versions from the CPU feature word, and the choice of blit mode.
#include "pixmoor/device2d/blit/Blitters.h"

#include "pixmoor/device2d/blit/BlitterKernels.h"

#include <algorithm>

namespace {

// ---- which operations have MMX and SSE versions ----

bool PlainHasMMX(int m) {
    return m == kBlitCopy || (m >= kBlitTintBlend && m <= kBlitDoubleMultiply) ||
           (m >= kBlitPaletteTintBlend && m <= kBlitPaletteMultiply);
}
bool PlainHasSSE(int m) {
    return m <= kBlitPaletteTintBlend || (m >= kBlitPaletteAddTint && m <= kBlitPaletteMultiply);
}
bool StretchHasMMX(int m) {
    return (m >= kBlitTintBlend && m <= kBlitDoubleMultiply) ||
           (m >= kBlitPaletteTintBlend && m <= kBlitPaletteMultiply);
}
bool StretchHasSSE(int) { return true; }
// The modes with a filtered form (copy, multiply, double multiply).
bool Filterable(int m) {
    return m == kBlitCopy || m == kBlitMultiply || m == kBlitDoubleMultiplyTint || m == kBlitDoubleMultiply;
}

bool ValidMode(int mode) { return mode >= 0 && mode < kBlitModeCount; }

BlitVersion Choose(uint32_t features, bool hasMMX, bool hasSSE) {
    BlitVersion v = kBlitPlain;
    if (features & kBlitCpuMMX) {
        if (hasMMX)
            v = kBlitMMX;
        if ((features & kBlitCpuSSE) && hasSSE)
            v = kBlitSSE;
    }
    return v;
}

struct Banks {
    BlitKernel plain[kBlitModeCount];
    BlitVersion plainVersion[kBlitModeCount];
    BlitKernel runs[kBlitModeCount];  // from the source's key spans; null where a mode has none
    BlitKernel alphaMap;
    BlitVersion alphaMapVersion;
    BlitKernel stretch[kBlitModeCount];
    BlitVersion stretchVersion[kBlitModeCount];
    BlitKernel filtered[kBlitModeCount];
    BlitVersion filteredVersion[kBlitModeCount];
    FillKernel fill[4];
    BlitVersion fillVersion[4];
    uint32_t features;  // the word lines choose by
    bool avx2;
};

Banks MakePlainBanks() {
    Banks b{};
    for (int m = 0; m < kBlitModeCount; ++m) {
        b.plain[m] = PlainBlitKernel(BlitMode(m));
        b.runs[m] = PlainRunsKernel(BlitMode(m));
        b.stretch[m] = PlainStretchKernel(BlitMode(m));
        b.filtered[m] = PlainFilteredKernel(BlitMode(m));
    }
    b.alphaMap = PlainAlphaMapKernel();
    for (int k = 0; k < 4; ++k)
        b.fill[k] = PlainFillKernel(BlitFillKind(k));
    b.avx2 = CpuHasAvx2();
    return b;
}

// Until the start-up sets them up, every bank runs its plain versions.
Banks& TheBanks() {
    static Banks banks = MakePlainBanks();
    return banks;
}

// ---- clip set-up ----

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && (a < 0)); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

struct Box {  // half-open
    int64_t left, top, right, bottom;
    bool Empty() const { return left >= right || top >= bottom; }
    void Cut(int64_t l, int64_t t, int64_t r, int64_t b) {
        left = std::max(left, l);
        top = std::max(top, t);
        right = std::min(right, r);
        bottom = std::min(bottom, b);
    }
};

// The destination area a blit may write: the destination picture, cut to the clip window
// when the clip switch is set.
Box BlitWindow(const BlitParams& p) {
    Box w{0, 0, p.dstSurfaceWidth, p.dstSurfaceHeight};
    if (p.clipSwitch)
        w.Cut(p.clipLeft, p.clipTop, int64_t(p.clipLeft) + p.clipWidth, int64_t(p.clipTop) + p.clipHeight);
    return w;
}

// The area a fill or line may paint: the destination picture, cut to the clip rectangle
// when the clip switch is set.
template <class Params> Box PaintWindow(const Params& p) {
    Box w{0, 0, p.dstSurfaceWidth, p.dstSurfaceHeight};
    if (p.clipSwitch)
        w.Cut(p.clipLeft, p.clipTop, p.clipRight, p.clipBottom);
    return w;
}

bool HasPictures(const BlitParams& p) {
    return p.srcPixels && p.dstPixels && p.srcRight >= 0 && p.srcBottom >= 0;
}

// The fields of a job that come straight from the record; the set-ups add the rectangle.
BlitJob JobOf(const BlitParams& p) {
    BlitJob j{};
    j.dstPitch = p.dstPitch;
    j.srcPitch = p.srcPitch;
    j.palette = p.srcPalette;
    j.srcRight = p.srcRight;
    j.srcBottom = p.srcBottom;
    j.key = p.colorKey & 0x00FFFFFFu;
    j.color = p.constantColor;
    return j;
}

// Equal sizes: destination pixel X reads source column srcX + (X - dstX); columns outside
// the render source are cut like columns outside the clip window.
bool SetupEqualSize(const BlitParams& p, bool palette, BlitJob& j) {
    if (!HasPictures(p) || p.dstWidth <= 0 || p.dstHeight <= 0)
        return false;
    Box b{p.dstX, p.dstY, int64_t(p.dstX) + p.dstWidth, int64_t(p.dstY) + p.dstHeight};
    Box w = BlitWindow(p);
    b.Cut(w.left, w.top, w.right, w.bottom);
    const int64_t ox = int64_t(p.dstX) - p.srcX, oy = int64_t(p.dstY) - p.srcY;
    b.Cut(ox, oy, ox + p.srcRight + 1, oy + p.srcBottom + 1);
    if (b.Empty())
        return false;
    const int64_t sx = b.left - ox, sy = b.top - oy;
    const size_t bpp = palette ? 1 : 4;
    j = JobOf(p);
    j.dst = p.dstPixels + size_t(b.top) * p.dstPitch + 4 * size_t(b.left);
    j.src = p.srcPixels + size_t(sy) * p.srcPitch + bpp * size_t(sx);
    j.map = p.alphaMapPixels ? p.alphaMapPixels + size_t(sy) * p.srcPitch + size_t(sx) : nullptr;
    j.width = int32_t(b.right - b.left);
    j.height = int32_t(b.bottom - b.top);
    const KeyRunList* runs = p.keyRuns;
    if (runs &&
        runs->Matches(p.srcPixels, p.srcPalette, p.srcPitch, p.srcRight + 1, p.srcBottom + 1, j.key) &&
        palette == (p.srcPalette != nullptr) && runs->packed == !palette) {
        j.runs = runs;
        j.runX = int32_t(sx);
        j.runY = int32_t(sy);
    }
    return true;
}

// One axis of a stretch: destination pixels [dst, dst + dstLen) sample source positions
// (src << 16) + k * step + step / 2. Cuts the axis to the window and to the pixels whose
// sample lies in [0, srcLimit); returns the first destination pixel, the count and the
// 16.16 position of the first one.
struct Axis {
    int64_t first, count;
    uint32_t pos, step;
};

bool StretchAxis(int32_t src, int32_t srcLen, int32_t dst, int32_t dstLen, int64_t winLo, int64_t winHi,
                 int64_t srcLimit, Axis& a) {
    // Pictures are at most 65535 pixels wide, so every position fits 32 bits.
    if (srcLen <= 0 || dstLen <= 0 || srcLimit > 65536)
        return false;
    const int64_t step = (int64_t(srcLen) << 16) / dstLen;
    if (step > int64_t(UINT32_MAX))
        return false;
    const int64_t start = int64_t(src) * 65536 + step / 2;
    int64_t kLo = 0, kHi = dstLen;
    if (step == 0) {
        if (start < 0 || start >= srcLimit * 65536)
            return false;
    } else {
        kLo = std::max<int64_t>(kLo, CeilDiv(-start, step));
        kHi = std::min<int64_t>(kHi, CeilDiv(srcLimit * 65536 - start, step));
    }
    kLo = std::max<int64_t>(kLo, winLo - dst);
    kHi = std::min<int64_t>(kHi, winHi - dst);
    if (kLo >= kHi)
        return false;
    a.first = dst + kLo;
    a.count = kHi - kLo;
    a.pos = uint32_t(start + kLo * step);
    a.step = uint32_t(step);
    return true;
}

bool SetupStretch(const BlitParams& p, BlitJob& j) {
    if (!HasPictures(p))
        return false;
    const Box w = BlitWindow(p);
    Axis ax, ay;
    if (!StretchAxis(p.srcX, p.srcWidth, p.dstX, p.dstWidth, w.left, w.right, int64_t(p.srcRight) + 1, ax) ||
        !StretchAxis(p.srcY, p.srcHeight, p.dstY, p.dstHeight, w.top, w.bottom, int64_t(p.srcBottom) + 1, ay))
        return false;
    j = JobOf(p);
    j.dst = p.dstPixels + size_t(ay.first) * p.dstPitch + 4 * size_t(ax.first);
    j.src = p.srcPixels;
    j.width = int32_t(ax.count);
    j.height = int32_t(ay.count);
    j.x = ax.pos;
    j.y = ay.pos;
    j.xStep = ax.step;
    j.yStep = ay.step;
    return true;
}

}  // namespace

// ---- start-up ----

bool CpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

void SetupPlainBlitBank(uint32_t features) {
    Banks& b = TheBanks();
    b.features = features;
    for (int m = 0; m < kBlitModeCount; ++m) {
        BlitVersion v = Choose(features, PlainHasMMX(m), PlainHasSSE(m));
        b.plainVersion[m] = v;
        b.plain[m] = v == kBlitPlain ? PlainBlitKernel(BlitMode(m)) : AccelBlitKernel(BlitMode(m), v, b.avx2);
        b.runs[m] = v == kBlitPlain ? PlainRunsKernel(BlitMode(m)) : AccelRunsKernel(BlitMode(m), b.avx2);
    }
    b.alphaMapVersion = Choose(features, true, false);
    b.alphaMap = b.alphaMapVersion == kBlitPlain ? PlainAlphaMapKernel() : AccelAlphaMapKernel();
}

void SetupStretchBlitBank(uint32_t features) {
    Banks& b = TheBanks();
    b.features = features;
    for (int m = 0; m < kBlitModeCount; ++m) {
        BlitVersion v = Choose(features, StretchHasMMX(m), StretchHasSSE(m));
        b.stretchVersion[m] = v;
        const BlitMode mode = BlitMode(m);
        b.stretch[m] = v == kBlitPlain ? PlainStretchKernel(mode) : AccelStretchKernel(mode, b.avx2);
    }
}

void SetupFilteredBlitBank(uint32_t features) {
    Banks& b = TheBanks();
    b.features = features;
    for (int m = 0; m < kBlitModeCount; ++m) {
        BlitVersion v = Filterable(m) ? Choose(features, true, true) : kBlitPlain;
        b.filteredVersion[m] = v;
        b.filtered[m] = v == kBlitPlain ? PlainFilteredKernel(BlitMode(m)) : AccelFilteredKernel(BlitMode(m));
    }
}

void SetupSpareBlitBank(uint32_t features) { TheBanks().features = features; }

void SetupRectFillBank(uint32_t features) {
    Banks& b = TheBanks();
    b.features = features;
    for (int k = 0; k < 4; ++k) {
        BlitVersion v = Choose(features, k != kFillSolid, true);
        b.fillVersion[k] = v;
        b.fill[k] = v == kBlitPlain ? PlainFillKernel(BlitFillKind(k)) : AccelFillKernel(BlitFillKind(k));
    }
}

void InitBlitterBanks(uint32_t& featureWord, bool useAvx2) {
    if (!(featureWord & kBlitCpuFXSR))
        featureWord &= ~kBlitCpuSSE;
    TheBanks().avx2 = useAvx2 && CpuHasAvx2();
    SetupPlainBlitBank(featureWord);
    SetupStretchBlitBank(featureWord);
    SetupFilteredBlitBank(featureWord);
    SetupSpareBlitBank(featureWord);
    SetupRectFillBank(featureWord);
}

void InitBlitterBanks(uint32_t& featureWord) { InitBlitterBanks(featureWord, true); }

// ---- choice of operation ----

BlitMode SelectBlitMode(uint32_t flags, uint32_t c, bool paletteSource) {
    const bool white = (c & 0x00FFFFFFu) == 0x00FFFFFFu;
    const bool plainWhite = c == 0xFFFFFFFFu;
    BlitMode mode = kBlitCopy;
    switch (flags >> 24) {
    case 3: mode = white ? kBlitAdd : kBlitAddTint; break;
    case 2: mode = white ? kBlitMultiply : kBlitMultiplyTint; break;
    case 5: mode = white ? kBlitDoubleMultiply : kBlitDoubleMultiplyTint; break;
    case 1:
        if ((flags & 7) == 7)
            mode = plainWhite ? kBlitKeyed : kBlitTintBlend;
        else if ((flags & 3) == 3 || (flags & 0x8000))
            mode = plainWhite ? kBlitAlphaBlend : kBlitTintBlend;
        else if (flags & 1)
            mode = plainWhite         ? kBlitCopy
                   : (c >> 24) == 255 ? kBlitTint
                   : white            ? kBlitAlphaBlend
                                      : kBlitTintBlend;
        else
            mode = plainWhite ? kBlitCopy : kBlitTint;
        break;
    default: mode = kBlitCopy; break;  // no blending, "psx" and unknown blends copy
    }
    return paletteSource ? PaletteBlitMode(mode) : mode;
}

BlitFillKind SelectFillKind(uint8_t blendMode, uint32_t c) {
    if (blendMode == 2)
        return kFillMultiply;
    if (blendMode == 3)
        return kFillAdd;
    return (c >> 24) == 255 ? kFillSolid : kFillAlpha;
}

// ---- entries ----

void BlitPlainRect(const BlitParams& p, int mode) {
    if (!ValidMode(mode))
        return;
    BlitJob j;
    if (!SetupEqualSize(p, IsPaletteBlitMode(mode), j))
        return;
    const Banks& b = TheBanks();
    if (j.runs && b.runs[mode])
        b.runs[mode](j);
    else
        b.plain[mode](j);
}

void BlitStretchRect(const BlitParams& p, int mode) {
    if (!ValidMode(mode))
        return;
    BlitJob j;
    if (SetupStretch(p, j))
        TheBanks().stretch[mode](j);
}

void BlitFilteredRect(const BlitParams& p, int mode) {
    if (!ValidMode(mode) || !TheBanks().filtered[mode])
        return;
    BlitJob j;
    if (!SetupStretch(p, j))
        return;
    // 16.16 positions and steps halved to 17.15.
    j.x >>= 1;
    j.y >>= 1;
    j.xStep >>= 1;
    j.yStep >>= 1;
    TheBanks().filtered[mode](j);
}

void BlitAlphaMapRect(const BlitParams& p) {
    if (!p.srcPalette || !p.alphaMapPixels)
        return;
    BlitJob j;
    if (SetupEqualSize(p, true, j))
        TheBanks().alphaMap(j);
}

void RunBlitInClip(const BlitParams& p, int mode, bool filteringSource) {
    if (!ValidMode(mode))
        return;
    if (p.dstWidth == p.srcWidth && p.dstHeight == p.srcHeight) {
        BlitPlainRect(p, mode);
        return;
    }
    if (Filterable(mode) && filteringSource && p.dstWidth >= p.srcWidth && p.dstHeight >= p.srcHeight)
        BlitFilteredRect(p, mode);
    else
        BlitStretchRect(p, mode);
}

void FillRectInClip(const RectFillParams& p) {
    if (!p.dstPixels)
        return;
    Box b{p.left, p.top, int64_t(p.left) + p.width, int64_t(p.top) + p.height};
    const Box w = PaintWindow(p);
    b.Cut(w.left, w.top, w.right, w.bottom);
    if (b.Empty())
        return;
    FillJob f{p.dstPixels + size_t(b.top) * p.dstPitch + 4 * size_t(b.left), p.dstPitch,
              int32_t(b.right - b.left), int32_t(b.bottom - b.top), p.constantColor};
    TheBanks().fill[SelectFillKind(p.blendMode, p.constantColor)](f);
}

namespace {

// Index range [lo, hi] of the walk's pixels whose minor offset floor((2^31 + i * step) / 2^32)
// lies in [a, b].
bool MinorRange(unsigned __int128 step, int64_t a, int64_t b, int64_t& lo, int64_t& hi) {
    using i128 = __int128;
    const i128 half = i128(1) << 31, one = i128(1) << 32;
    if (b < 0 || a > b)
        return false;
    if (step == 0) {
        if (a > 0)
            return false;
        lo = 0;
        hi = INT64_MAX;
        return true;
    }
    const i128 s = i128(step);
    lo = a <= 0 ? 0 : int64_t((i128(a) * one - half + s - 1) / s);
    const i128 top = (i128(b) + 1) * one - half - 1;
    hi = top < 0 ? -1 : int64_t(std::min<i128>(top / s, INT64_MAX));
    return lo <= hi;
}

// Index range of a coordinate start + dir * i that lies in [a, b].
void MajorRange(int64_t start, int dir, int64_t a, int64_t b, int64_t& lo, int64_t& hi) {
    if (dir > 0) {
        lo = a - start;
        hi = b - start;
    } else {
        lo = start - b;
        hi = start - a;
    }
}

}  // namespace

// The line is walked from its left end along its major axis, one pixel per step, both end
// points included; only the pixels of that walk that lie in the window are drawn (the walk
// starts at the first of them with its accumulator carried over the skipped pixels).
void DrawLineInClip(const LineParams& p) {
    if (!p.dstPixels)
        return;
    int64_t x1 = p.x1, y1 = p.y1, x2 = p.x2, y2 = p.y2;
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const Box w = PaintWindow(p);
    if (w.Empty())
        return;
    const int64_t dx = x2 - x1, dy = y2 - y1, ady = dy < 0 ? -dy : dy;
    const int ydir = dy < 0 ? -1 : 1;
    const bool xMajor = dx >= ady;
    const int64_t major = xMajor ? dx : ady, minor = xMajor ? ady : dx;
    // (minor << 32) / major: 2^32 when both are equal, so both coordinates step every pixel.
    const unsigned __int128 step = major == 0 ? 0 : ((unsigned __int128)minor << 32) / uint64_t(major);

    int64_t lo = 0, hi = major, l2, h2;
    // Major axis range.
    if (xMajor)
        MajorRange(x1, 1, w.left, w.right - 1, l2, h2);
    else
        MajorRange(y1, ydir, w.top, w.bottom - 1, l2, h2);
    lo = std::max(lo, l2);
    hi = std::min(hi, h2);
    // Minor axis range, as offsets from the start.
    int64_t a, b;
    if (xMajor) {
        a = ydir > 0 ? w.top - y1 : y1 - (w.bottom - 1);
        b = ydir > 0 ? (w.bottom - 1) - y1 : y1 - w.top;
    } else {
        a = w.left - x1;
        b = (w.right - 1) - x1;
    }
    if (!MinorRange(step, a, b, l2, h2))
        return;
    lo = std::max(lo, l2);
    hi = std::min(hi, h2);
    if (lo > hi)
        return;

    const unsigned __int128 at = ((unsigned __int128)1 << 31) + step * (unsigned __int128)lo;
    const int64_t minorOffset = int64_t(at >> 32);
    const int64_t mx = xMajor ? x1 + lo : x1 + minorOffset;
    const int64_t my = xMajor ? y1 + ydir * minorOffset : y1 + ydir * lo;
    const intptr_t pitch = intptr_t(p.dstPitch);
    LineWalk walk{};
    walk.first = p.dstPixels + my * pitch + 4 * mx;
    walk.majorStep = xMajor ? 4 : ydir * pitch;
    walk.minorStep = xMajor ? ydir * pitch : 4;
    walk.acc = uint64_t(at & 0xFFFFFFFFu);
    walk.step = uint64_t(step);
    walk.count = hi - lo + 1;
    walk.color = p.constantColor;

    const BlitFillKind kind = SelectFillKind(p.blendMode, p.constantColor);
    LineKernel k = nullptr;
    if (TheBanks().features & kBlitCpuMMX)
        k = AccelLineKernel(kind);
    if (!k)
        k = PlainLineKernel(kind);
    k(walk);
}

// ---- reports ----

BlitVersion GetPlainBlitVersion(int mode) {
    return ValidMode(mode) ? TheBanks().plainVersion[mode] : kBlitPlain;
}
BlitVersion GetStretchBlitVersion(int mode) {
    return ValidMode(mode) ? TheBanks().stretchVersion[mode] : kBlitPlain;
}
BlitVersion GetFilteredBlitVersion(int mode) {
    return ValidMode(mode) ? TheBanks().filteredVersion[mode] : kBlitPlain;
}
BlitVersion GetAlphaMapBlitVersion() { return TheBanks().alphaMapVersion; }
BlitVersion GetRectFillVersion(BlitFillKind kind) { return TheBanks().fillVersion[kind]; }
BlitVersion GetLineVersion(BlitFillKind kind) {
    return (TheBanks().features & kBlitCpuMMX) && AccelLineKernel(kind) ? kBlitMMX : kBlitPlain;
}
bool BlittersUseAvx2() { return TheBanks().avx2; }
