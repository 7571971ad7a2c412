/*
 * Resets a tile record and answers small questions about its strips and fire points.
 */
#include "townview/TileGraphics.h"

#include "townview/SpriteFrameSet.h"

// Both are defined here because destroying the unique_ptr members needs the complete
// CSpriteFrameSet, which the header only declares.
CTileGraphics::CTileGraphics() = default;
CTileGraphics::~CTileGraphics() = default;

void CTileGraphics::Clear() {
    m_fogMask = nullptr;
    m_siteFogMask = nullptr;
    m_texture = nullptr;
    m_tileId = 0;
    m_footprintWidth = 0;
    m_footprintHeight = 0;
    m_strips.clear();
    m_category = 0;
    m_picture = {};
    m_textureFlags = 0;
    m_shadow.reset();
    m_site.reset();
}

bool CTileGraphics::GetFirePoint(uint32_t i, int32_t* x, int32_t* y) const {
    if (!m_site || i >= kFirePointCount || i >= m_site->m_params.size())
        return false;
    // A value of 0x000A0014 gives x = 10 and y = 20.
    const uint32_t value = m_site->m_params[i];
    if (value == 0)
        return false;
    *x = static_cast<int32_t>(value >> 16);
    *y = static_cast<int32_t>(value & 0xFFFF);
    return true;
}

const TileRect* CTileGraphics::GetStrip(uint32_t strip) const {
    return strip < m_strips.size() ? &m_strips[strip] : nullptr;
}

int32_t CTileGraphics::StripScreenX(uint32_t strip, int32_t x) const {
    // A footprint of 3 by 2 has strips 0 to 3; strips 0 to 2 are drawn at x and strip 3 at x plus
    // its own width.
    if (strip >= m_footprintWidth && strip < m_strips.size())
        return x + static_cast<int32_t>(m_strips[strip].w);
    return x;
}
