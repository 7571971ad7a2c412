// The software 2D drawing operations on a surface view (a texture's own pixels, or a
// screen's): each takes the clip rectangles of the clip state one after another and hands one
// parameter record per rectangle to a blitter, filled from the drawing state. Only the main
// thread draws (the drawing state is not guarded); the records themselves live on the
// caller's stack for one call.
#include "pixmoor/device2d/texture/MemoryTextureDraw.h"

#include "pixmoor/device2d/blit/Blitters.h"
#include "pixmoor/device2d/clip/Clipping.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/texture/MemoryTexture.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/device2d/texture/TextureCache.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t ClampToInt(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

DodRect RectOf(int32_t x, int32_t y, int32_t w, int32_t h) {
    return DodRect{x, y, ClampToInt(int64_t(x) + w), ClampToInt(int64_t(y) + h)};
}

// Picture positions relative to the view's pixels.
int32_t ViewX(const SurfaceView& v, int32_t x) { return ClampToInt(int64_t(x) - v.originX); }
int32_t ViewY(const SurfaceView& v, int32_t y) { return ClampToInt(int64_t(y) - v.originY); }

// With clipping on, the current clip rectangle cut to the view; false when nothing of it
// lies on the view. With clipping off the rectangle is not used.
bool ClipForView(const SurfaceView& v, DodRect& r) {
    const ClipState& clip = CurrentDrawState().clip;
    r = clip.currentClip;
    if (clip.mode == CLIP_NONE)
        return true;
    r = IntersectRects(r, RectOf(v.originX, v.originY, v.width, v.height));
    return !RectIsEmpty(r);
}

bool IsPalettized(const CMemoryTexture& t) {
    return (t.m_Flags & TEXF_PALETTIZED) != 0 || t.m_BytesPerPixel == 1;
}

// The destination half of a blit, line or fill record: the view's pixels and size.
template <class Params> void DescribeDestination(const SurfaceView& v, Params& p) {
    p.dstPixels = v.pixels;
    p.dstPitch = v.pitch;
    p.dstSurfaceWidth = v.width;
    p.dstSurfaceHeight = v.height;
}

// The source half from a locked render source.
void DescribeSource(CMemoryTexture& src, const TextureLockRecord& rec, BlitParams& p) {
    p.blendMode = uint8_t(src.m_Flags >> TEXF_BLEND_SHIFT);
    p.colorKey = src.m_ColorKey;
    p.srcPixels = static_cast<const uint8_t*>(rec.pixels);
    p.srcPitch = uint32_t(rec.pitch);
    p.srcPalette = IsPalettized(src) ? rec.palette : nullptr;
    p.srcRight = rec.width - 1;
    p.srcBottom = rec.height - 1;
}

// The source's key spans, unless the blit writes into the source's own pixel block (the
// spans would not follow the pixels it changes on the way).
const KeyRunList* KeyRunsFor(CMemoryTexture& src, const TextureLockRecord& rec, const SurfaceView& dst) {
    const auto* first = static_cast<const uint8_t*>(rec.pixels);
    const uint8_t* end = first + size_t(rec.height) * size_t(rec.pitch);
    const uint8_t* dstEnd = dst.pixels + size_t(dst.height) * dst.pitch;
    if (dst.pixels < end && first < dstEnd)
        return nullptr;
    return src.KeyRunsForDraw(rec);
}

template <class Params> void TakeClipWindow(const SurfaceView& v, Params& p, const DodRect& clip) {
    p.clipSwitch = CurrentDrawState().clip.blitterClip;
    p.clipLeft = ViewX(v, clip.left);
    p.clipTop = ViewY(v, clip.top);
    p.clipRight = ViewX(v, clip.right);
    p.clipBottom = ViewY(v, clip.bottom);
}

// A blit record's clip window, constant colour and rectangles for one clip rectangle.
void PlaceBlit(const SurfaceView& v, BlitParams& p, const DodRect& clip, int32_t sx, int32_t sy, int32_t dx,
               int32_t dy, int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
    TakeClipWindow(v, p, clip);
    p.clipWidth = ClampToInt(int64_t(clip.right) - clip.left);
    p.clipHeight = ClampToInt(int64_t(clip.bottom) - clip.top);
    p.constantColor = CurrentDrawState().constantColor;
    p.srcX = sx;
    p.srcY = sy;
    p.dstX = ViewX(v, dx);
    p.dstY = ViewY(v, dy);
    p.srcWidth = sw;
    p.srcHeight = sh;
    p.dstWidth = dw;
    p.dstHeight = dh;
}

// A line or fill record: the view, the clip window and the current colour and blend mode.
template <class Params> void DescribePaint(const SurfaceView& v, const DodRect& clip, Params& p) {
    DescribeDestination(v, p);
    TakeClipWindow(v, p, clip);
    p.constantColor = CurrentDrawState().constantColor;
    p.blendMode = CurrentDrawState().blendMode;
}

// One blit into one clip rectangle: the mode from the source's flags and the constant
// colour, then the plain, stretching or filtered blitter.
void BlitInClip(const SurfaceView& v, BlitParams& p, const DodRect& clip, uint32_t sourceFlags, int32_t sx,
                int32_t sy, int32_t dx, int32_t dy, int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
    PlaceBlit(v, p, clip, sx, sy, dx, dy, sw, sh, dw, dh);
    const auto mode = SelectBlitMode(sourceFlags, p.constantColor, p.srcPalette != nullptr);
    RunBlitInClip(p, mode, (sourceFlags & TEXF_FILTER) != 0);
}

// A line or fill into the current clip rectangle cut to the view: the record is described,
// placed by `place` and handed to `paint`. An 8-bit view is left alone.
template <class Params, class Place>
void PaintInClip(const SurfaceView& dst, void (*paint)(const Params&), Place&& place) {
    if (dst.palettized)
        return;
    DodRect clip;
    if (!ClipForView(dst, clip))
        return;
    Params p;
    DescribePaint(dst, clip, p);
    place(p);
    paint(p);
}

// Runs `draw` once for every clip rectangle that meets `area`.
template <class Draw> void ForEachClipRect(const DodRect& area, Draw&& draw) {
    if (!BeginClipRects(&area))
        return;
    do {
        draw();
    } while (NextClipRect());
}

// Nearest integer (halves to even, as the processor rounds), kept within 32 bits.
int32_t RoundCoordinate(float v) {
    if (!(v == v))
        return 0;
    return ClampToInt(int64_t(std::nearbyint(std::clamp(v, -2.0e9f, 2.0e9f))));
}

}  // namespace

SurfaceView ViewOfTexture(const CMemoryTexture& t) {
    return SurfaceView{static_cast<uint8_t*>(t.m_Pixels),
                       t.m_Pitch,
                       t.m_Width,
                       t.m_Height,
                       t.m_BytesPerPixel,
                       t.m_PixelFormat,
                       IsPalettized(t)};
}

// ---- blits ----

int32_t DrawBitmapRectOn(const SurfaceView& dst, int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t sw,
                         int32_t sh, int32_t dw, int32_t dh) {
    const DodRect area = RectOf(dx, dy, dw, dh);
    if (!BeginClipRects(&area))
        return 1;
    CMemoryTexture* src = CurrentDrawState().renderSource;
    if (!src || dst.palettized)
        return 0;
    TextureLockRecord rec{};
    if (!src->Lock(&rec, LOCK_READ))
        return 0;
    BlitParams p;
    DescribeSource(*src, rec, p);
    DescribeDestination(dst, p);
    p.keyRuns = KeyRunsFor(*src, rec, dst);
    do {
        DodRect clip;
        if (ClipForView(dst, clip))
            BlitInClip(dst, p, clip, src->m_Flags, sx, sy, dx, dy, sw, sh, dw, dh);
    } while (NextClipRect());
    src->Unlock();
    return 1;
}

void DrawBitmapRectAlphaMapOn(const SurfaceView& dst, intptr_t alphaMap, int32_t sx, int32_t sy, int32_t dx,
                              int32_t dy, int32_t width, int32_t height, int32_t clipWidth,
                              int32_t clipHeight) {
    const DodRect area = RectOf(dx, dy, clipWidth, clipHeight);
    if (!BeginClipRects(&area) || dst.palettized)
        return;
    CMemoryTexture* src = CurrentDrawState().renderSource;
    CMemoryTexture* map = ResolveSurfaceHandle(alphaMap);
    if (!src || !map)
        return;
    // Source and map are both 8-bit pictures of one layout.
    if (!IsPalettized(*src) || !IsPalettized(*map) || src->m_Width != map->m_Width ||
        src->m_Height != map->m_Height || src->m_Pitch != map->m_Pitch)
        return;
    TextureLockRecord rec{}, mapRec{};
    if (!src->Lock(&rec, LOCK_READ))
        return;
    if (!map->Lock(&mapRec, LOCK_READ)) {
        src->Unlock();
        return;
    }
    BlitParams p;
    DescribeSource(*src, rec, p);
    DescribeDestination(dst, p);
    p.alphaMapPixels = static_cast<const uint8_t*>(mapRec.pixels);
    do {
        DodRect clip;
        if (!ClipForView(dst, clip))
            continue;
        PlaceBlit(dst, p, clip, sx, sy, dx, dy, width, height, width, height);
        BlitAlphaMapRect(p);
    } while (NextClipRect());
    map->Unlock();
    src->Unlock();
}

void CopyAllFromRenderSourceOn(const SurfaceView& dst) {
    CMemoryTexture* src = CurrentDrawState().renderSource;
    if (!src)
        return;
    uint32_t& color = CurrentDrawState().constantColor;
    const uint32_t saved = color;
    color = 0xFFFFFFFFu;
    const int32_t w = src->GetWidth(), h = src->GetHeight();
    DrawBitmapRectOn(dst, 0, 0, 0, 0, w, h, w, h);
    color = saved;
}

int32_t CMemoryTexture::DrawBitmapRect(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t sw, int32_t sh,
                                       int32_t dw, int32_t dh) {
    const int32_t result = DrawBitmapRectOn(ViewOfTexture(*this), sx, sy, dx, dy, sw, sh, dw, dh);
    DropKeyRuns();
    return result;
}

void CMemoryTexture::DrawBitmapRectAlphaMap(intptr_t alphaMap, int32_t sx, int32_t sy, int32_t dx, int32_t dy,
                                            int32_t width, int32_t height, int32_t clipWidth,
                                            int32_t clipHeight) {
    DrawBitmapRectAlphaMapOn(ViewOfTexture(*this), alphaMap, sx, sy, dx, dy, width, height, clipWidth,
                             clipHeight);
    DropKeyRuns();
}

void CMemoryTexture::CopyAllFromRenderSource(int32_t) {
    CopyAllFromRenderSourceOn(ViewOfTexture(*this));
    DropKeyRuns();
}

// ---- copies with conversion ----

bool ClipCopyRect(CopyRect& r, int32_t sourceWidth, int32_t sourceHeight, int32_t destWidth,
                  int32_t destHeight) {
    if (r.dx < 0) {
        r.sx -= r.dx;
        r.width += r.dx;
        r.dx = 0;
    }
    if (r.dy < 0) {
        r.sy -= r.dy;
        r.height += r.dy;
        r.dy = 0;
    }
    r.width = std::min<int64_t>(r.width, destWidth - r.dx);
    r.height = std::min<int64_t>(r.height, destHeight - r.dy);
    if (r.sx < 0) {
        r.dx -= r.sx;
        r.width += r.sx;
        r.sx = 0;
    }
    if (r.sy < 0) {
        r.dy -= r.sy;
        r.height += r.sy;
        r.sy = 0;
    }
    r.width = std::min<int64_t>(r.width, sourceWidth - r.sx);
    r.height = std::min<int64_t>(r.height, sourceHeight - r.sy);
    return r.width > 0 && r.height > 0;
}

int32_t CMemoryTexture::CopyFromRenderSource(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t width,
                                             int32_t height, uint32_t) {
    CMemoryTexture* src = CurrentDrawState().renderSource;
    if (!src)
        return 0;
    kvplat::VexImage image;
    kvplat::VexInit(&image);
    if (!src->LockImage(&image)) {
        kvplat::VexFree(&image);
        return 0;
    }
    CopyRect r{sx, sy, dx, dy, width, height};
    if (ClipCopyRect(r, image.src.width, image.src.height, m_Width, m_Height) && m_Pixels &&
        image.src.pixels) {
        image.src.pixels =
            static_cast<uint8_t*>(image.src.pixels) + r.sy * image.src.pitch + r.sx * image.src.bytesPerPixel;
        image.src.width = int32_t(r.width);
        image.src.height = int32_t(r.height);
        image.dst.pixels =
            static_cast<uint8_t*>(m_Pixels) + size_t(r.dy) * m_Pitch + size_t(r.dx) * m_BytesPerPixel;
        image.dst.palette = nullptr;  // an 8-bit destination keeps its own (shared) palette
        image.dst.width = int32_t(r.width);
        image.dst.height = int32_t(r.height);
        image.dst.bytesPerPixel = m_BytesPerPixel;
        image.dst.pixelFormat = m_PixelFormat;
        image.dst.pitch = int32_t(m_Pitch);
        kvplat::VexConvertRaw(&image);
    }
    src->UnlockImage();
    kvplat::VexFree(&image);
    DropKeyRuns();
    return 0;
}

int32_t CMemoryTexture::CopyClipFromRenderSource(uint32_t blitFlags) {
    if (BeginClipperRects(nullptr)) {
        do {
            const DodRect r = CurrentDrawState().clip.currentClip;
            CopyFromRenderSource(r.left, r.top, r.left, r.top, r.right - r.left, r.bottom - r.top, blitFlags);
        } while (NextClipperRect());
    }
    return 0;
}

// ---- lines ----

void DrawLineInClipOn(const SurfaceView& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    PaintInClip<LineParams>(dst, ::DrawLineInClip, [&](LineParams& p) {
        p.x1 = ViewX(dst, x1);
        p.y1 = ViewY(dst, y1);
        p.x2 = ViewX(dst, x2);
        p.y2 = ViewY(dst, y2);
    });
}

void DrawLineOn(const SurfaceView& dst, float fx1, float fy1, float fx2, float fy2) {
    const int32_t x1 = RoundCoordinate(fx1), y1 = RoundCoordinate(fy1);
    const int32_t x2 = RoundCoordinate(fx2), y2 = RoundCoordinate(fy2);
    const DodRect area{std::min(x1, x2), std::min(y1, y2), ClampToInt(int64_t(std::max(x1, x2)) + 1),
                       ClampToInt(int64_t(std::max(y1, y2)) + 1)};
    ForEachClipRect(area, [&] { DrawLineInClipOn(dst, x1, y1, x2, y2); });
}

void CMemoryTexture::DrawLineInClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    DrawLineInClipOn(ViewOfTexture(*this), x1, y1, x2, y2);
    DropKeyRuns();
}

void CMemoryTexture::DrawLine(float x1, float y1, float x2, float y2) {
    DrawLineOn(ViewOfTexture(*this), x1, y1, x2, y2);
    DropKeyRuns();
}

// ---- filled rectangles ----

void FillRectInClipOn(const SurfaceView& dst, int32_t x, int32_t y, int32_t width, int32_t height) {
    PaintInClip<RectFillParams>(dst, ::FillRectInClip, [&](RectFillParams& p) {
        p.left = ViewX(dst, x);
        p.top = ViewY(dst, y);
        p.width = width;
        p.height = height;
    });
}

void FillSolidRectOn(const SurfaceView& dst, int32_t x, int32_t y, int32_t width, int32_t height) {
    ForEachClipRect(RectOf(x, y, width, height), [&] { FillRectInClipOn(dst, x, y, width, height); });
}

void CMemoryTexture::FillRectInClip(int32_t x, int32_t y, int32_t width, int32_t height) {
    FillRectInClipOn(ViewOfTexture(*this), x, y, width, height);
    DropKeyRuns();
}

void CMemoryTexture::FillSolidRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    FillSolidRectOn(ViewOfTexture(*this), x, y, width, height);
    DropKeyRuns();
}

void CMemoryTexture::Clear(uint32_t flags, uint32_t color, float) {
    const uint8_t savedBlend = CurrentDrawState().blendMode;
    CurrentDrawState().blendMode = 0;
    const int32_t savedMode = dod_Set2dClippingMode(CLIP_NONE);
    if (flags & 0x1) {
        const uint32_t savedColor = CurrentDrawState().constantColor;
        CurrentDrawState().constantColor = color;
        FillSolidRect(0, 0, GetWidth(), GetHeight());
        CurrentDrawState().constantColor = savedColor;
    }
    CurrentDrawState().blendMode = savedBlend;
    dod_Set2dClippingMode(savedMode);
}
