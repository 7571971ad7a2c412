#pragma once
// Construction progress and fire of a building tile: the site picture with the built part
// growing from the bottom under a fade band, and up to four fire points. The third base of the
// kinds that can be built or burn; CBuiltTile wires it into the tile slots.
#include <cstdint>
#include <memory>

#include "townview/TileBase.h"

class CSpriteFrameSet;

// The two shared fire frame sets: set 1 serves fire points 0 and 1, set 2 points 2 and 3
// (parameter 0 frame time, parameter 1 the loop's first frame). Loaded by the dwelling kind,
// freed by TileTextureCache::FreeAll.
extern std::unique_ptr<CSpriteFrameSet> g_FireFrameSets[2];
// The fire set of a fire point (null when not loaded).
CSpriteFrameSet* FireSetOfPoint(uint32_t point);

constexpr int8_t kNoFire = -2;
constexpr int8_t kBurntOut = -1;
// Rows of the fade band above the built part.
constexpr int32_t kOverlayFadeRows = 22;

class CBuildingOverlay {
public:
    virtual ~CBuildingOverlay() = default;

    // New progress; unchanged progress does nothing. Starts, ends or damps a fire and marks the
    // tile's whole picture at (x, y) dirty.
    void SetState(uint16_t done, uint16_t total, int32_t x, int32_t y, bool burning, CIsoAnim& tile,
                  const CTileGraphics& graphics);
    // Draws the strip (at its screen x, y) with site, built part, fade band and fire; false
    // when the overlay is inactive and the caller draws the strip normally.
    bool Draw(const CTileGraphics& graphics, const TileRect& strip, int32_t x, int32_t y) const;
    // The same through the fog masks, without fire.
    bool DrawMasked(const CTileGraphics& graphics, const TileRect& strip, int32_t x, int32_t y) const;
    // Advances the fire; false when inactive. (x, y) is where the strip is drawn.
    bool Tick(int32_t x, int32_t y, uint32_t strip, const CTileGraphics& graphics);

    // (done != total) + (fire state set).
    int32_t GetState() const;
    bool IsActive() const { return m_done != m_total || m_fire[2] != kNoFire; }
    // done x picture height / total; a total of 0 counts as finished.
    uint32_t GetBuiltHeight(const CTileGraphics& graphics) const;
    // Marks every used fire point's frame dirty; (x, y) is where the strip is drawn.
    void InvalidateFirePoints(int32_t x, int32_t y, const TileRect& strip,
                              const CTileGraphics& graphics) const;

    uint16_t m_done = 0;
    uint16_t m_total = 0;
    uint32_t m_nextFireTime = 0;
    int8_t m_fire[4] = {kNoFire, kNoFire, kNoFire, kNoFire};
};

// A tile with its own record and an overlay in the draw, tick and overlay slots.
class CBuiltTile : public CObjectTile, public CBuildingOverlay {
public:
    void Draw(int32_t x, int32_t y, uint32_t strip) override;
    void DrawMasked(int32_t x, int32_t y, uint32_t strip) override;
    int32_t GetOverlayState() const override { return GetState(); }
    void Tick(int32_t x, int32_t y, uint32_t strip) override;
    void SetOverlay(uint16_t done, uint16_t total, int32_t x, int32_t y, bool burning) override;
    uint32_t GetBuiltHeight() const override;
};
