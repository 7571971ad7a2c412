#pragma once
// The link between the drawing operations of CMemoryTexture and the blitters.
#include "pixmoor/device2d/blit/BlitParams.h"
#include "pixmoor/device2d/core/DodTypes.h"

#include <cstdint>

class CMemoryTexture;

// The picture a drawing operation writes into: `width` x `height` pixels of `bytesPerPixel`
// bytes in rows of `pitch` bytes, with picture position (originX, originY) at `pixels`. A
// view may show only part of a picture (the origin is then that part's corner); drawing
// takes positions in picture coordinates and never writes outside the view.
struct SurfaceView {
    uint8_t* pixels = nullptr;
    uint32_t pitch = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t bytesPerPixel = 0;
    uint8_t pixelFormat = 0;
    bool palettized = false;  // 8-bit with a palette: blits, lines and fills leave it alone
    int32_t originX = 0;
    int32_t originY = 0;
};

SurfaceView ViewOfTexture(const CMemoryTexture& texture);

// The software 2D drawing operations on a view, clipped by the drawing state's clip state
// and reading its render source, colour and blend mode. They answer as the same-named
// operations of CMemoryTexture do.
int32_t DrawBitmapRectOn(const SurfaceView& dst, int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t sw,
                         int32_t sh, int32_t dw, int32_t dh);
void DrawBitmapRectAlphaMapOn(const SurfaceView& dst, intptr_t alphaMap, int32_t sx, int32_t sy, int32_t dx,
                              int32_t dy, int32_t width, int32_t height, int32_t clipWidth,
                              int32_t clipHeight);
void CopyAllFromRenderSourceOn(const SurfaceView& dst);
void DrawLineInClipOn(const SurfaceView& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void DrawLineOn(const SurfaceView& dst, float x1, float y1, float x2, float y2);
void FillRectInClipOn(const SurfaceView& dst, int32_t x, int32_t y, int32_t width, int32_t height);
void FillSolidRectOn(const SurfaceView& dst, int32_t x, int32_t y, int32_t width, int32_t height);

// A copy's rectangle in both pictures.
struct CopyRect {
    int64_t sx, sy, dx, dy, width, height;
};
// Cuts a copy to both pictures: negative positions on either side move the other side and
// shorten the copy, the far edges are cut to each picture's size. False when nothing is left.
bool ClipCopyRect(CopyRect& r, int32_t sourceWidth, int32_t sourceHeight, int32_t destWidth,
                  int32_t destHeight);
