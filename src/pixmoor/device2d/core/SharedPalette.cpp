/*
 * Shares palettes by content: AddPalette searches the list for equal entries before it makes a
 * record, and ReleasePalette undoes one such call. The list owns the records, and its destructor
 * deletes them whatever their counts.
 */
#include "pixmoor/device2d/core/SharedPalette.h"

#include <algorithm>
#include <cstring>

CPaletteList g_PaletteList;

CPaletteList::~CPaletteList() {
    for (SharedPalette* p : m_Palettes)
        delete p;
    m_Palettes.clear();
}

SharedPalette* CPaletteList::AddPalette(const uint32_t* entries) {
    if (!entries)
        return nullptr;
    for (SharedPalette* p : m_Palettes) {
        // All 256 entries must match, alpha included.
        if (std::memcmp(p->entries, entries, sizeof p->entries) == 0) {
            ++p->refCount;
            return p;
        }
    }
    auto* p = new SharedPalette;
    std::memcpy(p->entries, entries, sizeof p->entries);
    p->directDrawPalette = nullptr;
    p->refCount = 1;
    m_Palettes.push_back(p);
    return p;
}

void CPaletteList::ReleasePalette(SharedPalette* palette) {
    // Looked up by address before the count is touched, so an unknown pointer is never
    // dereferenced.
    auto it = std::find(m_Palettes.begin(), m_Palettes.end(), palette);
    if (it == m_Palettes.end())
        return;
    if (--palette->refCount > 0)
        return;
    m_Palettes.erase(it);
    delete palette;
}

bool CPaletteList::Contains(const SharedPalette* palette) const {
    return std::find(m_Palettes.begin(), m_Palettes.end(), palette) != m_Palettes.end();
}
