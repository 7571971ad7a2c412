#pragma once
// The textures of the figure files, one per file name (letter case ignored), shared by every
// kind and set naming it.
#include <cstddef>
#include <cstdint>

class CMemoryTexture;

class CreatureTextureCache {
public:
    // The cached texture of the name, its entry's index in *index when given; null when none.
    static CMemoryTexture* Find(const char* name, uint32_t* index);
    // The cached texture, else Load; false (*texture null) when it cannot be loaded.
    static bool GetOrLoad(const char* name, CMemoryTexture** texture, uint32_t colourKey, uint32_t flags);
    // Appends an entry and loads the texture with the colour key (load flags | 7 with a key,
    // | 3 without); a failed load takes the entry out again and gives null.
    static CMemoryTexture* Load(const char* name, uint32_t colourKey, uint32_t flags);
    // Frees every texture and name.
    static void FreeAll();
    static size_t GetCount();
};
