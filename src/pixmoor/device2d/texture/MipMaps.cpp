/*
 * Sizes mipmap chains with plain integer arithmetic and no shared state; the level count follows
 * the larger side, the byte size the smaller one.
 */
#include "pixmoor/device2d/texture/MipMaps.h"

#include "pixmoor/device2d/texture/MemoryTexture.h"

#include <algorithm>
#include <bit>

namespace {
// Times a side halves down to 1, plus one; 0 for a zero side.
uint32_t LevelsOf(uint32_t side) { return uint32_t(std::bit_width(side)); }
}  // namespace

uint8_t ComputeMipCount(uint32_t width, uint32_t height, uint32_t flags, uint8_t maxMipCount) {
    uint32_t count = 1;
    if (flags & TEXF_MIPMAPS)
        count = std::min<uint32_t>(LevelsOf(std::max(width, height)), 32);
    count = std::min<uint32_t>(count, maxMipCount);
    // A zero size or a maxMipCount of 0 still ends as one level.
    return static_cast<uint8_t>(std::max<uint32_t>(count, 1));
}

// For 4x2 at 3 bytes per pixel: two levels, 2 rows of 12 plus 1 row of 8 (6 rounded up), 32 bytes.
int64_t ComputeMipChainSize(uint32_t width, uint32_t height, uint32_t bytesPerPixel) {
    const uint32_t levels = LevelsOf(std::min(width, height));
    int64_t size = 0;
    for (uint32_t j = 0; j < levels; ++j) {
        const int64_t w = std::max<uint32_t>(width >> j, 1);
        const int64_t h = std::max<uint32_t>(height >> j, 1);
        size += h * ((static_cast<int64_t>(bytesPerPixel) * w + 3) & ~int64_t{3});
    }
    return size;
}
