#include "dialogs/ExplorationTexture.h"

#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/TextureRecords.h"
#include "world/ExplorationMap.h"

#include <cstring>

namespace {
// 8-bit with the palette's alpha blended: the fog's density is the alpha of each entry, so an
// opaque format would cover the explored cells as thickly as the unexplored ones.
constexpr uint32_t kPalettizedWithAlpha = 35;
}  // namespace

CMemoryTexture* CreateExplorationTexture(const ExplorationPicture& picture) {
    constexpr int32_t w = ExplorationPicture::kWidth, h = ExplorationPicture::kHeight;
    CMemoryTexture* texture = dod_CreateMemoryTexture(w, h, kPalettizedWithAlpha);
    if (!texture)
        return nullptr;
    const intptr_t handle = reinterpret_cast<intptr_t>(texture);
    TextureLockRecord lock{};
    if (!dod_LockTexture(handle, &lock, 1) || !lock.pixels || lock.width < w || lock.height < h ||
        lock.pitch < w) {
        dod_FreeMemoryTexture(texture);
        return nullptr;
    }
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(lock.pixels) +
                        static_cast<size_t>(y) * static_cast<size_t>(lock.pitch),
                    picture.pixels[y], w);
    dod_UnlockTexture(handle);
    // The palette's entries are stored blue, green, red, alpha: one little-endian ARGB word each.
    uint32_t palette[256];
    for (int i = 0; i < 256; ++i) {
        const uint8_t* e = picture.palette[i];
        palette[i] = uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24;
    }
    dod_ChangePalette(texture, palette);
    return texture;
}
