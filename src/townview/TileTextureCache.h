#pragma once
// The textures of the tile files, one per file name (letter case ignored), shared by every
// tile and frame set naming it. Textures with non-zero flags keep their original palette, so
// winter can whiten palette entries 224..255 (roofs and open ground) and undo it.
#include <cstddef>
#include <cstdint>

class CMemoryTexture;

class TileTextureCache {
public:
    // The cached texture of that name (its flags OR-ed into the entry's), else Load. False when
    // the texture cannot be loaded (*texture null then). loadMode -1: load flags 7 with a colour
    // key, 3 without.
    static bool GetOrLoad(const char* name, CMemoryTexture** texture, uint32_t colourKey, uint32_t flags,
                          int32_t loadMode = -1);
    // Loads a texture and appends its entry; null on failure.
    static CMemoryTexture* Load(const char* name, uint32_t colourKey, uint32_t flags, int32_t loadMode = -1);
    // Frees every texture, saved palette and entry and both fire frame sets.
    static void FreeAll();
    // Whitens entries 224..255 of every flagged texture's saved palette by the amount (0, 40,
    // 70, 90 or 110) into the texture; 0 restores the saved palettes.
    static void ApplyWinter(int32_t amount);
    static int32_t GetWinterAmount();

    // One palette entry (0xAARRGGBB) at index 224..255 whitened by the amount; alpha kept.
    static uint32_t WhitenEntry(uint32_t entry, uint32_t index, int32_t amount);

    // For checks and tests.
    static size_t GetEntryCount();
    // The flags of the entry holding the texture (0 when none does).
    static uint32_t GetFlags(const CMemoryTexture* texture);
    static bool HasSavedPalette(const CMemoryTexture* texture);
};
