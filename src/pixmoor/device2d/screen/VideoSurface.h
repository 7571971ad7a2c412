#pragma once
// Textures whose pixels live in a surface of the display: the screens and their render
// surfaces. The root fields describe the surface (size and pixel format from DescribeSurface;
// pixel pointer and pitch only while it is locked with LockImage).
#include "pixmoor/device2d/texture/MemoryTexture.h"
#include "pixmoor/device2d/texture/MemoryTextureDraw.h"
#include "platform/DisplaySurface.h"

// The pixel format code of a surface description (0 when the format has none) and its
// bytes per pixel.
int32_t ClassifyPixelFormat(const kvplat::SurfaceDesc& desc, uint8_t* bytesPerPixel);
// The same for a display surface, where a 32-bit surface counts as having the alpha mask
// 0xFF000000.
int32_t ClassifySurfaceFormat(kvplat::SurfaceDesc desc, uint8_t* bytesPerPixel);
// Size, bytes per pixel and pixel format (as ClassifySurfaceFormat) of a display surface
// into a texture's root fields. False for a format without a code (nothing changed).
bool DescribeSurface(kvplat::DisplaySurface* surface, CMemoryTexture* into);

// The render state's 2D scale applied to a copy: positions (c x factor + 0x8000) >> 16,
// extents the converted far edge less the converted near edge.
void ScaleCopyRect(CopyRect& r);

class CVideoSurface : public CMemoryTexture {
public:
    CVideoSurface() { m_Kind = TEXKIND_VIDEO; }
    ~CVideoSurface() override;

    // Hands out the root fields without locking anything; 1.
    [[nodiscard]] int32_t Lock(TextureLockRecord* record, int32_t mode) override;
    void Unlock() override {}
    // Locks the display surface and describes it; 0 without a surface or when it cannot be locked.
    int32_t LockImage(kvplat::VexImage* image) override;
    void UnlockImage() override;
    // From the render source: a display surface by a display blit, a memory texture through
    // pixel conversion. 0 done, -2 refused (a scroll within one surface with
    // "NoHardwareScroll"), -3 nothing copied.
    int32_t CopyFromRenderSource(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t width,
                                 int32_t height, uint32_t blitFlags) override;
    // The same for every rectangle of the active clipper at equal positions; 0.
    int32_t CopyClipFromRenderSource(uint32_t blitFlags) override;
    // The pixel fields belong to the display surface: they are only forgotten.
    void FreeImage() override;

    kvplat::DisplaySurface* m_Surface = nullptr;

protected:
    // One display blit with the retries of a failed one; 0 or -3.
    int32_t BlitFromVideo(CVideoSurface* source, CopyRect r, uint32_t blitFlags);
};
