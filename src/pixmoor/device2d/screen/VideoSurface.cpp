/*
 * Fills display surfaces from the current render source and describes those surfaces to the
 * texture code. A copy's rectangle is scaled, then clipped to both sides, and then goes one of two
 * ways: a display blit when the source is itself a display surface, or a pixel conversion with
 * both sides locked when it is a memory texture. Either way the written area is passed to
 * MarkPresentStale, so the next present picks it up. Size and format fields must be set
 * beforehand, because clipping and locking rely on them; the pixel pointer holds only between
 * LockImage and UnlockImage.
 */
#include "pixmoor/device2d/screen/VideoSurface.h"

#include "pixmoor/device2d/clip/Clipping.h"
#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/device2d/screen/VideoPrimarySurface.h"
#include "pixmoor/device2d/texture/TextureCache.h"
#include "platform/Time.h"

#include <algorithm>

int32_t ClassifyPixelFormat(const kvplat::SurfaceDesc& d, uint8_t* bytesPerPixel) {
    const bool rgb = (d.formatFlags & kvplat::DISP_PF_RGB) != 0;
    // An alpha flag counts only together with the RGB flag.
    const bool alpha = rgb && (d.formatFlags & kvplat::DISP_PF_ALPHAPIXELS) != 0;
    int32_t code = 0;
    uint8_t bytes = 0;
    switch (d.bitsPerPixel) {
    case 8:
        if (d.formatFlags & kvplat::DISP_PF_PALETTEINDEXED8) {
            code = kvplat::kPixFmtPal8;
            bytes = 1;
        }
        break;
    case 32:
        bytes = 4;
        // ABGR needs both the alpha mask on top and red in the lowest byte. Any other 32-bit
        // layout is taken as ARGB, so 32 bits is the one depth that is not turned down for its
        // masks.
        code = alpha && d.alphaMask == 0xFF000000u && d.redMask == 0x000000FFu ? kvplat::kPixFmtABGR32
                                                                               : kvplat::kPixFmtARGB32;
        break;
    case 24:
        bytes = 3;
        if (rgb && !alpha && d.redMask == 0x000000FFu)
            code = kvplat::kPixFmtBGR24;
        else if (rgb && !alpha && d.redMask == 0x00FF0000u)
            code = kvplat::kPixFmtRGB24;
        break;
    case 16:
        bytes = 2;
        // The green mask tells the 16-bit layouts apart: 0x07E0 is six bits wide (565), 0x03E0 is
        // five (1555).
        if (rgb && !alpha && d.greenMask == 0x07E0u)
            code = kvplat::kPixFmtRGB565;
        else if (rgb && !alpha && d.greenMask == 0x03E0u)
            code = kvplat::kPixFmtXRGB1555;
        else if (alpha && d.alphaMask == 0xF000u)
            code = kvplat::kPixFmtARGB4444;
        else if (alpha && d.alphaMask == 0x8000u && d.greenMask == 0x03E0u)
            code = kvplat::kPixFmtARGB1555;
        break;
    default: break;
    }
    // The byte count was set before the masks were checked, so a depth that is known but has no
    // code reports 0 here.
    if (bytesPerPixel)
        *bytesPerPixel = code ? bytes : 0;
    return code;
}

// The description is taken by value, so the forced alpha mask never reaches the caller. It matters
// for a 32-bit RGB surface with red mask 0x000000FF: it becomes ABGR32 here even if it reported no
// alpha.
int32_t ClassifySurfaceFormat(kvplat::SurfaceDesc d, uint8_t* bytesPerPixel) {
    if (d.bitsPerPixel == 32) {
        d.alphaMask = 0xFF000000u;
        d.formatFlags |= kvplat::DISP_PF_ALPHAPIXELS;
    }
    return ClassifyPixelFormat(d, bytesPerPixel);
}

bool DescribeSurface(kvplat::DisplaySurface* surface, CMemoryTexture* into) {
    kvplat::SurfaceDesc d;
    if (!surface || !into || kvplat::GetSurfaceDesc(surface, &d) != kvplat::DISP_OK)
        return false;
    uint8_t bytes = 0;
    const int32_t code = ClassifySurfaceFormat(d, &bytes);
    // Width and height are stored in 16 bits; 65536 would be cut to 0 by the casts below.
    if (!code || d.width <= 0 || d.height <= 0 || d.width > 0xFFFF || d.height > 0xFFFF)
        return false;
    into->m_Width = uint16_t(d.width);
    into->m_Height = uint16_t(d.height);
    into->m_BytesPerPixel = bytes;
    into->m_PixelFormat = uint8_t(code);
    return true;
}

// The factors are 16.16 fixed point, 0x10000 being 1. Taking extents from converted edges keeps
// neighbours touching: at 1.5 (0x18000) columns 1..2 become 2..3 and columns 2..3 become 3..5,
// with no gap. The destination has no extent of its own and uses the source's.
void ScaleCopyRect(CopyRect& r) {
    if (!g_BlitScaled)
        return;
    const int64_t fx = g_BlitScaleX, fy = g_BlitScaleY;
    auto conv = [](int64_t c, int64_t f) { return (c * f + 0x8000) >> 16; };
    const int64_t sx = conv(r.sx, fx), sy = conv(r.sy, fy), dx = conv(r.dx, fx), dy = conv(r.dy, fy);
    const int64_t sw = conv(r.sx + r.width, fx) - sx, sh = conv(r.sy + r.height, fy) - sy;
    r = CopyRect{sx, sy, dx, dy, sw, sh};
}

namespace {

// The current clipper rectangle as a copy in place, scaled like every copy.
CopyRect ScaledClipperRect() {
    const DodRect c = CurrentDrawState().clip.currentClip;
    CopyRect r{c.left, c.top, c.left, c.top, int64_t(c.right) - c.left, int64_t(c.bottom) - c.top};
    ScaleCopyRect(r);
    return r;
}

int32_t Blt(CVideoSurface* dst, CVideoSurface* src, const CopyRect& r) {
    const kvplat::DisplayRect d{int32_t(r.dx), int32_t(r.dy), int32_t(r.dx + r.width),
                                int32_t(r.dy + r.height)};
    const kvplat::DisplayRect s{int32_t(r.sx), int32_t(r.sy), int32_t(r.sx + r.width),
                                int32_t(r.sy + r.height)};
    // Marked before the outcome is known; a blit that fails costs at most a needless copy in the
    // next present.
    MarkPresentStale(dst->m_Surface, d);
    return kvplat::BltSurface(dst->m_Surface, d, src->m_Surface, s);
}

// Both sides of a conversion copy from a memory texture, locked for the whole copy.
struct MemoryCopy {
    CMemoryTexture* source = nullptr;
    CVideoSurface* dest = nullptr;
    kvplat::VexImage image;
    kvplat::VexGfxDef sourceDesc;
    kvplat::VexGfxDef destDesc;

    // Locks the source first and lets go of it again if the destination cannot be locked. The two
    // members are set only on success, which is how End knows whether there is anything to unlock.
    bool Begin(CMemoryTexture* src, CVideoSurface* dst) {
        kvplat::VexInit(&image);
        TextureLockRecord rec{};
        if (!src->Lock(&rec, LOCK_READ))
            return false;
        if (!rec.pixels || !dst->LockImage(&image)) {
            src->Unlock();
            return false;
        }
        source = src;
        dest = dst;
        // LockImage describes the destination in image.src, so it is moved aside before the
        // source's description takes that place.
        destDesc = image.src;
        // An 8-bit source brings its palette (the lock's private copy).
        sourceDesc = kvplat::VexGfxDef{rec.pixels,           rec.palette,        rec.width, rec.height,
                                       src->m_BytesPerPixel, src->m_PixelFormat, rec.pitch};
        return true;
    }

    void Copy(CopyRect r) {
        if (!ClipCopyRect(r, sourceDesc.width, sourceDesc.height, destDesc.width, destDesc.height))
            return;
        // Both full descriptions are put back for each rectangle, since the previous one moved the
        // pointers and shrank the sizes. With a pitch of 300 and 3 bytes per pixel, a start at
        // (10, 2) lies 630 bytes in.
        image.src = sourceDesc;
        image.dst = destDesc;
        image.src.pixels = static_cast<uint8_t*>(sourceDesc.pixels) + r.sy * sourceDesc.pitch +
                           r.sx * sourceDesc.bytesPerPixel;
        image.dst.pixels =
            static_cast<uint8_t*>(destDesc.pixels) + r.dy * destDesc.pitch + r.dx * destDesc.bytesPerPixel;
        image.src.width = image.dst.width = int32_t(r.width);
        image.src.height = image.dst.height = int32_t(r.height);
        kvplat::VexConvertRaw(&image);
        MarkPresentStale(dest->m_Surface,
                         {int32_t(r.dx), int32_t(r.dy), int32_t(r.dx + r.width), int32_t(r.dy + r.height)});
    }

    // Also valid after a failed Begin: both members are then null, and only the image, initialised
    // first thing in Begin, is freed.
    void End() {
        if (dest)
            dest->UnlockImage();
        if (source)
            source->Unlock();
        kvplat::VexFree(&image);
    }
};

}  // namespace

CVideoSurface::~CVideoSurface() {
    // The pixel pointer of a locked surface is the display's, not a block of ours.
    m_Pixels = nullptr;
    m_Pitch = 0;
}

// The pixels are null unless LockImage came first, yet the result is still 1, so a caller has to
// test record->pixels.
int32_t CVideoSurface::Lock(TextureLockRecord* record, int32_t mode) {
    // What a caller writes through the handed-out pixels is not known: all of it is shown.
    if ((mode & LOCK_WRITE) && m_Pixels)
        MarkPresentStale(m_Surface, {0, 0, m_Width, m_Height});
    if (record) {
        record->pixels = m_Pixels;
        record->palette = nullptr;
        record->width = m_Width;
        record->height = m_Height;
        record->pitch = int32_t(m_Pitch);
    }
    return 1;
}

int32_t CVideoSurface::LockImage(kvplat::VexImage* image) {
    kvplat::SurfaceDesc d;
    // Zero bytes per pixel means the surface was not described, and its pixels could not be
    // addressed.
    if (!m_Surface || !m_BytesPerPixel || kvplat::LockSurface(m_Surface, &d) != kvplat::DISP_OK)
        return 0;
    m_Pixels = d.pixels;
    m_Pitch = uint32_t(d.pitch);
    if (image) {
        image->src = kvplat::VexGfxDef{m_Pixels,        nullptr,       m_Width,         m_Height,
                                       m_BytesPerPixel, m_PixelFormat, int32_t(m_Pitch)};
    }
    return 1;
}

void CVideoSurface::UnlockImage() {
    if (m_Surface)
        kvplat::UnlockSurface(m_Surface);
    m_Pixels = nullptr;
    m_Pitch = 0;
}

void CVideoSurface::FreeImage() {
    // Cleared before the base class runs, so that it finds no display memory in the pixel field.
    m_Pixels = nullptr;
    m_Pitch = 0;
    CMemoryTexture::FreeImage();
}

int32_t CVideoSurface::BlitFromVideo(CVideoSurface* source, CopyRect r, uint32_t blitFlags) {
    if (source == this && g_GlSettings.NoHardwareScroll)
        return -2;
    if (!ClipCopyRect(r, source->m_Width, source->m_Height, m_Width, m_Height))
        return -3;
    if (!source->m_Surface || !m_Surface)
        return -3;
    // A window's primary surface starts at its client area here, so no shift to the
    // client origin is needed.
    int32_t result = Blt(this, source, r);
    if (result != kvplat::DISP_OK && (blitFlags & 0x4))
        result = Blt(this, source, r);  // once more without the asynchronous request
    // The lost surfaces are rebuilt before the retry; if that fails too, the pause keeps a caller
    // that draws in a loop from spinning.
    if (result == kvplat::DISP_SURFACELOST) {
        RestoreActiveScreenSurfaces();
        result = Blt(this, source, r);
        if (result != kvplat::DISP_OK)
            kvplat::Sleep(100);
    }
    // The last retry leaves out the right column and bottom row, so 64 x 32 goes as 63 x 31.
    // One-pixel extents are excluded because they would become empty.
    if (result == kvplat::DISP_NOTIMPL && r.width > 1 && r.height > 1) {
        --r.width;
        --r.height;
        result = Blt(this, source, r);
    }
    return result == kvplat::DISP_OK ? 0 : -3;
}

int32_t CVideoSurface::CopyFromRenderSource(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t width,
                                            int32_t height, uint32_t blitFlags) {
    CMemoryTexture* source = CurrentDrawState().renderSource;
    if (!source)
        return -3;
    if (source == this && sx == dx && sy == dy)
        return 0;
    CopyRect r{sx, sy, dx, dy, width, height};
    ScaleCopyRect(r);
    if (source->m_Kind == TEXKIND_VIDEO)
        return BlitFromVideo(static_cast<CVideoSurface*>(source), r, blitFlags);
    MemoryCopy copy;
    if (copy.Begin(source, this))
        copy.Copy(r);
    copy.End();
    return 0;
}

int32_t CVideoSurface::CopyClipFromRenderSource(uint32_t blitFlags) {
    CMemoryTexture* source = CurrentDrawState().renderSource;
    if (!source || source == this || !BeginClipperRects(nullptr))
        return 0;
    if (source->m_Kind == TEXKIND_VIDEO) {
        auto* video = static_cast<CVideoSurface*>(source);
        // BeginClipperRects has already made the first rectangle current, hence the test at the
        // end. ScaledClipperRect reads the current one afresh on each pass.
        do {
            BlitFromVideo(video, ScaledClipperRect(), blitFlags);
        } while (NextClipperRect());
        return 0;
    }
    MemoryCopy copy;
    // One lock and one conversion setup serve all rectangles.
    if (copy.Begin(source, this)) {
        do {
            copy.Copy(ScaledClipperRect());
        } while (NextClipperRect());
    }
    copy.End();
    return 0;
}
