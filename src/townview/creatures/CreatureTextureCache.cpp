/*
 * Keeps the figures' textures in one flat list searched by name, so that figure files naming the
 * same picture share one loaded texture. GetOrLoad searches with Find and turns to Load only on a
 * miss. The list owns the textures until FreeAll, which leaves pointers handed out earlier
 * dangling, so the kinds must be unloaded before it.
 */
#include "townview/creatures/CreatureTextureCache.h"

#include <string>
#include <strings.h>
#include <vector>

#include "2DLib/GraphicsArchives.h"
#include "pixmoor/device2d/core/DodExports.h"

namespace {

constexpr uint32_t kLoadKeyed = 7;
constexpr uint32_t kLoadPlain = 3;

struct Entry {
    CMemoryTexture* texture = nullptr;
    std::string name;
};

std::vector<Entry> g_entries;

}  // namespace

CMemoryTexture* CreatureTextureCache::Find(const char* name, uint32_t* index) {
    if (!name)
        return nullptr;
    for (size_t i = 0; i < g_entries.size(); ++i)
        if (strcasecmp(g_entries[i].name.c_str(), name) == 0) {
            if (index)
                *index = static_cast<uint32_t>(i);
            return g_entries[i].texture;
        }
    return nullptr;
}

bool CreatureTextureCache::GetOrLoad(const char* name, CMemoryTexture** texture, uint32_t colourKey,
                                     uint32_t flags) {
    *texture = nullptr;
    if (!name || !*name)
        return false;
    *texture = Find(name, nullptr);
    // A hit ignores colourKey and flags: the texture stays as its first load made it.
    if (!*texture)
        *texture = Load(name, colourKey, flags);
    return *texture != nullptr;
}

CMemoryTexture* CreatureTextureCache::Load(const char* name, uint32_t colourKey, uint32_t flags) {
    if (!name || !*name)
        return nullptr;
    g_entries.push_back({nullptr, name});
    // The colour key is global to the device library, so the old one is put back after the load,
    // whether it worked or not.
    const uint32_t oldKey = dod_SetColorKey(colourKey);
    CMemoryTexture* texture =
        LoadMemoryTextureFromArchive(name, flags | (colourKey ? kLoadKeyed : kLoadPlain));
    dod_SetColorKey(oldKey);
    if (!texture) {
        g_entries.pop_back();
        return nullptr;
    }
    g_entries.back().texture = texture;
    return texture;
}

void CreatureTextureCache::FreeAll() {
    for (Entry& entry : g_entries)
        if (entry.texture)
            dod_FreeMemoryTexture(entry.texture);
    g_entries.clear();
    g_entries.shrink_to_fit();
}

size_t CreatureTextureCache::GetCount() { return g_entries.size(); }
