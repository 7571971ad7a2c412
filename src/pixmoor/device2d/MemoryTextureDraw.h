#pragma once
// The link between the drawing operations of CMemoryTexture and the blitters.
#include "pixmoor/device2d/BlitParams.h"
#include "pixmoor/device2d/DodTypes.h"

#include <cstdint>

// One blit into one clip rectangle: the clip window from the rectangle, the mode from the
// source's flags and the constant colour, the eight positions and sizes; then the plain,
// stretching or filtered blitter. params already describes source and destination.
void BlitInClip(BlitParams& params, const DodRect& clip, uint32_t sourceFlags, int32_t sx, int32_t sy, int32_t dx,
                int32_t dy, int32_t sw, int32_t sh, int32_t dw, int32_t dh);

// The render state the drawing reads: the constant colour and the blend mode of lines and
// fills (the null texture's).
uint32_t CurrentConstantColor();
void SetCurrentConstantColor(uint32_t color);
uint8_t CurrentBlendMode();
void SetCurrentBlendMode(uint8_t mode);
