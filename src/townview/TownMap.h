#pragma once
// The town map at the right of the game screen: the shown town from above, one texture row per
// grid row and two pixels per cell, coloured by the cells' tile categories, with the view's
// background laid over it in a shaded miniature, the lots coloured by their owners, the build
// preview's sites, the frame of what the view shows and a marker per ship figure. A click or a
// drag on it scrolls the town view.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/Drawable.h"
#include "pixmoor/device2d/core/DodTypes.h"

class CCreature;
class CLightningView;
class CMemoryTexture;
struct TextureLockRecord;
struct TownMapLot;

// What a ship figure shows on the town map: its marker colour and whether it is selected.
class IShipMarkerSource {
public:
    virtual ~IShipMarkerSource() = default;
    virtual uint32_t GetMarkerColour() const = 0;
    virtual bool IsMarkerSelected() const = 0;
};

class CTownMap : public CDrawable {
public:
    CTownMap();
    ~CTownMap() override;
    std::string GetClassName() const override;
    // Reads nothing; true.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    // A press (also while dragging) centres the view on the cell under the point; the release
    // ends the drag.
    void OnMouse(const Point3& point, int32_t code) override;
    bool SetPosition(int32_t x, int32_t y, int32_t z) override;
    // Places the map and centres the texture in it; the view frame follows.
    bool SetPosition3(const Point3& position) override;
    void Draw(intptr_t target, Point3 origin) override;
    bool Deactivate() override;
    bool SetVisible(bool visible) override;
    void InvalidateRect(const DodRect& rect) override;
    // The view frame follows the view's origin; the selected ships' markers pulse.
    void Tick() override;

    // Both textures freed, the frame and the pulse back to their start.
    void Reset();
    // Class-wide preparation; nothing to do.
    static void StaticInit() {}
    int32_t LoadedSection() const { return m_section; }
    // The picture anew from the view's grid, background and the town's lots.
    void Rebuild();
    // The cells where the building chosen in the build menu may go (one byte per grid cell,
    // row after row; 1 allowed), shown over the map while it is placed; null clears them.
    void SetSiteOverlay(const std::vector<uint8_t>* sites);
    const std::vector<uint8_t>& GetSiteOverlay() const { return m_sites; }
    // The view frame for the view's origin cell.
    void SetViewRect(int32_t column, int32_t row);
    // The screen rectangle of a ship figure's marker; false when the figure is not on a cell.
    bool GetShipMarkerRect(const CCreature& ship, DodRect* rect) const;

    // The colour of a tile category on the map, and of a lot's owner kind (0 town, 1 a computer
    // trader's office, 2 another human trader's, 3 the local player's).
    static uint32_t CategoryColour(uint32_t category);
    static uint32_t LotColour(uint8_t ownerKind);
    // Whether a lot of the category is coloured by its owner.
    static bool IsOwnedLotCategory(uint32_t category);
    static const std::array<uint8_t, 256>& ShadeRamp() { return s_shadeRamp; }

    // For the tests and the shots: the textures and the frame.
    CMemoryTexture* GetMapTexture() const { return m_texture; }
    CMemoryTexture* GetOverlayTexture() const { return m_overlay; }
    int32_t GetTextureWidth() const { return m_textureWidth; }
    int32_t GetTextureHeight() const { return m_textureHeight; }
    int32_t GetOriginX() const { return m_originX; }
    int32_t GetOriginY() const { return m_originY; }
    DodRect GetViewFrame() const { return {m_frameLeft, m_frameTop, m_frameRight, m_frameBottom}; }
    uint8_t GetPulseLevel() const { return m_pulseLevel; }
    int8_t GetPulseStep() const { return m_pulseStep; }

private:
    // The view the map shows (the game's town view).
    static CLightningView* View();
    // Writes a colour into a cell's two pixels of a locked 32-bit texture (and the repeated
    // first or last pixel of its row).
    void PaintCell(const TextureLockRecord& lock, uint32_t column, uint32_t row, uint32_t colour,
                   bool withRowEnd) const;
    void PaintLayers(const TextureLockRecord& lock, const CLightningView& view) const;
    void PaintShadedBackground(const CLightningView& view);
    void PaintLots(const CLightningView& view);
    void MarkLot(const TownMapLot& lot, const TextureLockRecord& lock, const CLightningView& view) const;
    void InvalidateMap() const;
    // The marker's top-left corner for a cell.
    void MarkerCorner(uint32_t column, uint32_t row, int32_t* x, int32_t* y) const;
    void ForEachShipMarker(const CLightningView& view, bool selectedOnly,
                           void (*f)(const CTownMap&, const CCreature&, const IShipMarkerSource&, void*),
                           void* context) const;

    static std::array<uint8_t, 256> s_shadeRamp;

    int32_t m_section = -1;
    std::vector<uint8_t> m_sites;
    CMemoryTexture* m_texture = nullptr;
    CMemoryTexture* m_overlay = nullptr;
    int32_t m_textureWidth = 0;
    int32_t m_textureHeight = 0;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    int32_t m_frameColumn = -1;
    int32_t m_frameRow = -1;
    int32_t m_frameLeft = 0;
    int32_t m_frameTop = 0;
    int32_t m_frameRight = 0;
    int32_t m_frameBottom = 0;
    uint32_t m_nextPulse = 0;
    uint8_t m_pulseLevel = 0;
    int8_t m_pulseStep = 30;
};

// Made by the game screen's set-up, null between games.
extern CTownMap* g_TownMap;
