#pragma once
// The base behaviour of the tile kinds over one CTileGraphics record: strips drawn plainly or
// through the fog mask, the whole picture in a constant colour, the shadow, dirty rectangles,
// the getters and the loading. Kinds derive from CTileBase and point it at a record they share
// between variants, or from CObjectTile, which holds its own.
#include <cstdint>

#include "townview/IsoAnim.h"
#include "townview/TileFile.h"
#include "townview/TileGraphics.h"

// Where the town view lies on screen and how far its map is scrolled (map pixels).
struct TileViewFrame {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t scrollX = 0;
    int32_t scrollY = 0;
};

// The shown town view's frame; an empty rectangle when there is no view.
TileViewFrame GetTileViewFrame();
// A screen rectangle (left, top, right, bottom) clipped to the view and, when not empty, added
// to the screen's dirty region.
void AddTileDirtyRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

class CTileBase : public CIsoAnim, public CLetReader {
public:
    // Clears the record (the textures stay in the cache).
    void ReleaseGraphics() override;
    // The plain strip.
    void Draw(int32_t x, int32_t y, uint32_t strip) override;
    // The strip through the picture's fog mask; nothing without one.
    void DrawMasked(int32_t x, int32_t y, uint32_t strip) override;
    void DrawWhole(int32_t x, int32_t y, uint32_t colour) override;
    void InvalidateWhole(int32_t x, int32_t y) override;
    bool HasShadow() const override;
    void DrawShadow(int32_t x, int32_t y, uint32_t strip) override;
    void InvalidateShadow(int32_t x, int32_t y, uint32_t strip) override;
    void InvalidateStrip(uint32_t strip, int32_t x, int32_t y) override;
    bool LoadFile(const char* name) override;
    uint32_t GetFootprintWidth() const override;
    uint32_t GetFootprintHeight() const override;
    uint32_t GetCategory() const override;
    const TileRect* GetStripRects() const override;
    uint16_t GetTileId() const override;
    CMemoryTexture* GetTexture() const override;
    CMemoryTexture* GetSecondSprite(TileRect* rect) const override;
    int32_t GetOverlayState() const override { return 0; }
    void Tick(int32_t, int32_t, uint32_t) override {}
    uint32_t GetPictureWidth() const override;
    uint32_t GetPictureHeight() const override;
    void SetOverlay(uint16_t, uint16_t, int32_t, int32_t, bool) override {}
    // Without an overlay the building stands finished: the whole picture height.
    uint32_t GetBuiltHeight() const override;

    CTileGraphics* GetGraphics() const { return m_graphics; }

    // The same operations on any record (kinds with several records per tile use them).
    static void DrawStrip(const CTileGraphics& g, int32_t x, int32_t y, uint32_t strip);
    static void DrawStripMasked(const CTileGraphics& g, int32_t x, int32_t y, uint32_t strip);
    static void DrawWholeOf(const CTileGraphics& g, int32_t x, int32_t y, uint32_t colour);
    static void InvalidateWholeOf(const CTileGraphics& g, int32_t x, int32_t y);
    static void DrawShadowOf(const CTileGraphics& g, int32_t x, int32_t y, uint32_t strip);
    static void InvalidateShadowOf(const CTileGraphics& g, int32_t x, int32_t y, uint32_t strip);
    static void InvalidateStripOf(const CTileGraphics& g, uint32_t strip, int32_t x, int32_t y);

protected:
    explicit CTileBase(CTileGraphics* graphics) : m_graphics(graphics) {}
    void SetGraphics(CTileGraphics* graphics) { m_graphics = graphics; }

    CTileGraphics* m_graphics;
};

// A tile kind with a record of its own.
class CObjectTile : public CTileBase {
public:
    CObjectTile() : CTileBase(&m_ownGraphics) {}

protected:
    CTileGraphics m_ownGraphics;
};
