#pragma once
// A frame set of a tile file: a texture, frame rectangles in it, the offset that places them in
// the tile picture, and parameters for the animation players (0 frame time in ms, 1 play back,
// 2.. the players' choice of the next set). Frames are drawn clipped to one strip's columns, so
// painting a tile strip by strip draws each frame column once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "townview/IsoAnim.h"

class CMemoryTexture;
class CTileGraphics;
class LetCursor;

struct FrameRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

class CSpriteFrameSet {
public:
    CSpriteFrameSet() = default;
    CSpriteFrameSet(const CSpriteFrameSet&) = delete;
    CSpriteFrameSet& operator=(const CSpriteFrameSet&) = delete;
    // Frees frames and parameters and zeroes every field.
    virtual void Clear();
    virtual ~CSpriteFrameSet() = default;
    // u32 n and n parameters.
    virtual void ReadParams(LetCursor& cursor);

    // Reads one frame-set body. A set naming a texture takes it from the tile texture cache
    // (load mode -1: 7 with a colour key, 3 without) and returns the name; one naming none
    // uses the default texture and returns "". A body running past the end, or a frame outside
    // its texture, fails the cursor.
    std::string Load(LetCursor& cursor, CMemoryTexture* defaultTexture, int32_t loadMode);

    // Frame i with (x, y) the screen position strip r is drawn at (bottom edge at y), only the
    // columns of the strip.
    void DrawFrame(int32_t x, int32_t y, const TileRect& strip, uint32_t frame) const;
    // The same through a fog mask.
    void DrawFrameMasked(int32_t x, int32_t y, const TileRect& strip, uint32_t frame,
                         CMemoryTexture* mask) const;
    // The frame's whole screen rectangle (not clipped to the strip) into the dirty region.
    void InvalidateFrame(int32_t x, int32_t y, const TileRect& strip, uint32_t frame) const;
    // The same three with the frames placed at another offset (texture coordinates) than the
    // set's own: the fire points place the shared fire sets on a building.
    void DrawFrameAt(int32_t offsetX, int32_t offsetY, int32_t x, int32_t y, const TileRect& strip,
                     uint32_t frame) const;
    void DrawFrameMaskedAt(int32_t offsetX, int32_t offsetY, int32_t x, int32_t y, const TileRect& strip,
                           uint32_t frame, CMemoryTexture* mask) const;
    void InvalidateFrameAt(int32_t offsetX, int32_t offsetY, int32_t x, int32_t y, const TileRect& strip,
                           uint32_t frame) const;

    // Parameter i, 0 beyond the count.
    uint32_t GetParam(uint32_t i) const { return i < m_params.size() ? m_params[i] : 0; }
    uint32_t GetFrameCount() const { return static_cast<uint32_t>(m_frames.size()); }
    // Frame i; null beyond the count.
    const FrameRect* GetFrame(uint32_t i) const { return i < m_frames.size() ? &m_frames[i] : nullptr; }

    int32_t m_x = 0;
    int32_t m_y = 0;
    std::vector<FrameRect> m_frames;
    CMemoryTexture* m_texture = nullptr;
    std::vector<uint32_t> m_params;
};

using FrameSetList = std::vector<std::unique_ptr<CSpriteFrameSet>>;

// A new set at the list's end, loaded from the cursor with load mode -1.
CSpriteFrameSet* AppendFrameSet(FrameSetList& list, LetCursor& cursor, CMemoryTexture* defaultTexture);
void FreeFrameSetList(FrameSetList& list);
// Walks over one frame-set body; false when it runs past the end.
bool SkipLetRecord(LetCursor& cursor);
// Marks frame i of a set dirty as drawn with strip `strip` of the tile at the cell's (x, y).
void InvalidateTileFrame(int32_t x, int32_t y, uint32_t strip, const CSpriteFrameSet& set,
                         const CTileGraphics& graphics, uint32_t frame);
