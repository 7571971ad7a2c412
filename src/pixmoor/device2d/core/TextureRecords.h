#pragma once
// Records the texture exports take and fill. Pointer fields take their natural size.
#include <cstdint>

class CMemoryTexture;

// Filled by dod_GetTextureInfo.
struct TextureInfoRecord {
    int32_t width;
    int32_t height;
    CMemoryTexture* texture;
};

// A picture handed in by dod_LoadTextureFromMem: 8-bit with a palette of 256 0xAARRGGBB
// entries, else 32-bit 0xAARRGGBB.
struct TextureMemRecord {
    const void* pixels;
    const uint32_t* palette;
    int32_t width;
    int32_t height;
    int32_t pitch;
    uint32_t flags;
    int32_t textureId;
};

// Filled by a texture's lock and handed to the callers of dod_LockTexture.
struct TextureLockRecord {
    void* pixels;
    uint32_t* palette;  // the texture's private palette copy (8-bit), else null
    int32_t width;
    int32_t height;
    int32_t pitch;
};
