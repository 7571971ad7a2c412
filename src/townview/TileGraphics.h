#pragma once
// The loaded contents of one tile file: textures, footprint, strips, picture rectangle, texture
// flags and the shadow and construction-site frame sets. Kinds keep arrays of them shared by
// all tiles of a variant, or one of their own (CObjectTile).
#include <cstdint>
#include <memory>
#include <vector>

#include "townview/IsoAnim.h"

class CMemoryTexture;
class CSpriteFrameSet;

constexpr uint32_t kFirePointCount = 4;

class CTileGraphics {
public:
    CTileGraphics();
    ~CTileGraphics();
    CTileGraphics(const CTileGraphics&) = delete;
    CTileGraphics& operator=(const CTileGraphics&) = delete;

    // Frees the strips and both frame sets and zeroes everything; the textures stay in the cache.
    void Clear();

    // Fire point i of the construction-site set (parameter i: x in the high half, y in the low
    // half, relative to the set's offset); false when the set lacks it or both halves are 0.
    bool GetFirePoint(uint32_t i, int32_t* x, int32_t* y) const;
    // The strip rectangle (null beyond the strips).
    const TileRect* GetStrip(uint32_t strip) const;
    uint32_t GetStripCount() const { return static_cast<uint32_t>(m_strips.size()); }
    // The screen x a strip is drawn at from its cell's x: strips fw and up one strip width right.
    int32_t StripScreenX(uint32_t strip, int32_t x) const;

    CMemoryTexture* m_fogMask = nullptr;      // the picture's fog mask, or none
    CMemoryTexture* m_siteFogMask = nullptr;  // the construction-site set's fog mask, or none
    CMemoryTexture* m_texture = nullptr;
    uint16_t m_tileId = 0;
    uint32_t m_footprintWidth = 0;
    uint32_t m_footprintHeight = 0;
    std::vector<TileRect> m_strips;  // fw + fh - 1
    uint32_t m_category = 0;
    TileRect m_picture;
    uint32_t m_textureFlags = 0;  // parameter 0; non-zero lets winter whiten the texture
    std::unique_ptr<CSpriteFrameSet> m_shadow;
    std::unique_ptr<CSpriteFrameSet> m_site;
};
