#pragma once
// Mipmap arithmetic of hardware textures: how many levels a texture uses, and how many bytes
// its whole chain of levels takes (what residency for 3D drawing is counted as).
#include <cstdint>

// Levels of a texture of that hardware size: with the mipmap flag, the times the larger side
// halves down to 1 plus one (at most 32, 0 for a zero size), else 1; then at most
// maxMipCount and at least 1.
uint8_t ComputeMipCount(uint32_t width, uint32_t height, uint32_t flags, uint8_t maxMipCount);

// Bytes of the chain down to the level where the smaller side reaches 1: every level has
// rows of (bytes per pixel x its width) rounded up to 4. 0 when a side is 0.
int64_t ComputeMipChainSize(uint32_t width, uint32_t height, uint32_t bytesPerPixel);
