#pragma once
// Palettes of 8-bit textures, stored once for all textures with equal entries: one global
// list holds each distinct palette with a count of the registrations not yet released.
#include <cstddef>
#include <cstdint>
#include <list>

struct SharedPalette {
    uint32_t entries[256];    // 0xAARRGGBB; alpha 0 marks a colour-keyed entry
    void* directDrawPalette;  // always null: no device palette is ever made
    uint32_t refCount;
};

class CPaletteList {
public:
    CPaletteList() = default;
    ~CPaletteList();
    CPaletteList(const CPaletteList&) = delete;
    CPaletteList& operator=(const CPaletteList&) = delete;

    // The record with these 256 entries (its count raised), or a new one at the tail.
    SharedPalette* AddPalette(const uint32_t* entries);
    // Drops one registration; the record goes at 0. An unknown pointer changes nothing.
    void ReleasePalette(SharedPalette* palette);

    size_t Count() const { return m_Palettes.size(); }
    bool Contains(const SharedPalette* palette) const;

private:
    std::list<SharedPalette*> m_Palettes;  // in the order of their creation
};

// Made when the library loads, destroyed with whatever it holds when it unloads.
extern CPaletteList g_PaletteList;

inline SharedPalette* AddPalette(const uint32_t* entries) { return g_PaletteList.AddPalette(entries); }
inline void ReleasePalette(SharedPalette* palette) { g_PaletteList.ReleasePalette(palette); }
