/*
 * Shares loaded textures by name and whitens their palettes for winter. GetOrLoad searches
 * g_entries and falls back to Load, which appends an entry. Entries with non-zero flags keep a
 * copy of the palette as loaded, and each winter level is computed from that copy, so levels
 * replace one another instead of adding up. g_winterAmount holds the current level so that
 * textures arriving later match the rest. The cache owns the textures it hands out, and FreeAll
 * ends them all.
 */
#include "townview/TileTextureCache.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "2DLib/GraphicsArchives.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/BuildingOverlay.h"
#include "townview/SpriteFrameSet.h"

namespace {

constexpr int32_t kLockRead = 1;
constexpr uint32_t kLoadKeyed = 7;
constexpr uint32_t kLoadPlain = 3;
constexpr uint32_t kFirstWinterEntry = 224;

using Palette = std::array<uint32_t, 256>;

struct CacheEntry {
    CMemoryTexture* texture = nullptr;
    uint32_t flags = 0;
    std::unique_ptr<Palette> palette;
    std::string name;
};

std::vector<CacheEntry> g_entries;
int32_t g_winterAmount = 0;

// The result points into g_entries, so it must not be kept across a Load, whose push_back may move
// the entries.
CacheEntry* FindByName(const char* name) {
    for (auto& entry : g_entries)
        if (strcasecmp(entry.name.c_str(), name) == 0)
            return &entry;
    return nullptr;
}

CacheEntry* FindByTexture(const CMemoryTexture* texture) {
    if (!texture)
        return nullptr;
    for (auto& entry : g_entries)
        if (entry.texture == texture)
            return &entry;
    return nullptr;
}

// The texture's palette, when it has one.
std::unique_ptr<Palette> SavePalette(CMemoryTexture* texture) {
    const intptr_t handle = reinterpret_cast<intptr_t>(texture);
    TextureLockRecord record{};
    if (!dod_LockTexture(handle, &record, kLockRead))
        return nullptr;
    std::unique_ptr<Palette> palette;
    // A texture without a palette yields null, and ApplyToEntry then leaves it alone. The colours
    // are copied before the unlock, while the lock still holds.
    if (record.palette) {
        palette = std::make_unique<Palette>();
        std::copy(record.palette, record.palette + 256, palette->begin());
    }
    dod_UnlockTexture(handle);
    return palette;
}

void ApplyToEntry(const CacheEntry& entry, int32_t amount) {
    if (entry.flags == 0 || !entry.palette)
        return;
    // Working on a copy keeps the saved palette unchanged. With amount 0 the copy goes to the
    // texture as it is, which undoes the winter.
    Palette changed = *entry.palette;
    if (amount != 0)
        for (uint32_t i = kFirstWinterEntry; i < 256; ++i)
            changed[i] = TileTextureCache::WhitenEntry(changed[i], i, amount);
    dod_ChangePalette(entry.texture, changed.data());
}

}  // namespace

bool TileTextureCache::GetOrLoad(const char* name, CMemoryTexture** texture, uint32_t colourKey,
                                 uint32_t flags, int32_t loadMode) {
    *texture = nullptr;
    if (!name || !*name)
        return false;
    if (CacheEntry* entry = FindByName(name)) {
        // Flags are only ever added here, so a later caller passing 0 does not switch winter off
        // for the others. On a hit the colour key and load mode are ignored; the first load has
        // settled them.
        entry->flags |= flags;
        // A later file asking for winter on a texture first loaded without it.
        if (entry->flags != 0 && !entry->palette) {
            // The texture still has its original colours at this point, because ApplyToEntry
            // passes over entries whose flags are 0.
            entry->palette = SavePalette(entry->texture);
            if (g_winterAmount != 0)
                ApplyToEntry(*entry, g_winterAmount);
        }
        *texture = entry->texture;
        return true;
    }
    *texture = Load(name, colourKey, flags, loadMode);
    return *texture != nullptr;
}

CMemoryTexture* TileTextureCache::Load(const char* name, uint32_t colourKey, uint32_t flags,
                                       int32_t loadMode) {
    // The colour key is device state, so the old one is put back right after the load, before the
    // failure test can return.
    const uint32_t oldKey = dod_SetColorKey(colourKey);
    const uint32_t loadFlags =
        loadMode >= 0 ? static_cast<uint32_t>(loadMode) : (colourKey ? kLoadKeyed : kLoadPlain);
    CMemoryTexture* texture = LoadMemoryTextureFromArchive(name, loadFlags);
    dod_SetColorKey(oldKey);
    if (!texture)
        return nullptr;
    CacheEntry entry;
    entry.texture = texture;
    entry.flags = flags;
    entry.name = name;
    if (flags != 0) {
        // The palette must be saved before the whitening; the other way round, the copy would hold
        // winter colours and amount 0 could not restore the original.
        entry.palette = SavePalette(texture);
        if (g_winterAmount != 0)
            ApplyToEntry(entry, g_winterAmount);
    }
    g_entries.push_back(std::move(entry));
    return texture;
}

// Texture pointers held in tile records dangle after this, so those records must be cleared or
// loaded again before they are drawn.
void TileTextureCache::FreeAll() {
    for (auto& entry : g_entries)
        if (entry.texture)
            dod_FreeMemoryTexture(entry.texture);
    g_entries.clear();
    g_entries.shrink_to_fit();
    g_FireFrameSets[0].reset();
    g_FireFrameSets[1].reset();
    // Nothing is left whitened: the next view starts in summer and sets its own level.
    g_winterAmount = 0;
}

void TileTextureCache::ApplyWinter(int32_t amount) {
    for (const auto& entry : g_entries)
        ApplyToEntry(entry, amount);
    g_winterAmount = amount;
}

int32_t TileTextureCache::GetWinterAmount() { return g_winterAmount; }

uint32_t TileTextureCache::WhitenEntry(uint32_t entry, uint32_t index, int32_t amount) {
    int32_t a = amount;
    // The amount depends on the index: 40 becomes 28 for 224 to 229, 72 for 240 to 246, and stays
    // 40 elsewhere.
    if (index >= 224 && index <= 229)
        a = amount * 7 / 10;
    else if (index >= 240 && index <= 246)
        a = amount * 18 / 10;
    int32_t c[3] = {static_cast<int32_t>((entry >> 16) & 0xFF), static_cast<int32_t>((entry >> 8) & 0xFF),
                    static_cast<int32_t>(entry & 0xFF)};
    // The target t lies 20 above the brightest component, or equals it from 235 up, and no
    // component is raised past it. At index 230 with amount 40, (100, 150, 200) has t = 220 and
    // becomes (140, 190, 220), so the colour turns paler as well as brighter.
    const int32_t m = std::max({c[0], c[1], c[2]});
    const int32_t t = m < 235 ? std::min(m + 20, 255) : m;
    for (int32_t& component : c)
        if (component != t)
            component = std::min(t, component + a);
    return (entry & 0xFF000000u) | (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | uint32_t(c[2]);
}

size_t TileTextureCache::GetEntryCount() { return g_entries.size(); }

uint32_t TileTextureCache::GetFlags(const CMemoryTexture* texture) {
    const CacheEntry* entry = FindByTexture(texture);
    return entry ? entry->flags : 0;
}

bool TileTextureCache::HasSavedPalette(const CMemoryTexture* texture) {
    const CacheEntry* entry = FindByTexture(texture);
    return entry && entry->palette;
}
