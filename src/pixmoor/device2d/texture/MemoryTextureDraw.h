#pragma once
// The link between the drawing operations of CMemoryTexture and the blitters.
#include "pixmoor/device2d/blit/BlitParams.h"
#include "pixmoor/device2d/core/DodTypes.h"

#include <cstdint>

// One blit into one clip rectangle: the clip window from the rectangle, the mode from the
// source's flags and the constant colour, the eight positions and sizes; then the plain,
// stretching or filtered blitter. params already describes source and destination.
void BlitInClip(BlitParams& params, const DodRect& clip, uint32_t sourceFlags, int32_t sx, int32_t sy, int32_t dx,
                int32_t dy, int32_t sw, int32_t sh, int32_t dw, int32_t dh);

// A copy's rectangle in both pictures.
struct CopyRect {
    int64_t sx, sy, dx, dy, width, height;
};
// Cuts a copy to both pictures: negative positions on either side move the other side and
// shorten the copy, the far edges are cut to each picture's size. False when nothing is left.
bool ClipCopyRect(CopyRect& r, int32_t sourceWidth, int32_t sourceHeight, int32_t destWidth, int32_t destHeight);
