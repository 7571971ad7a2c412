#pragma once
// The town's fortifications: port towers (41), wall parts (46) and the three pieces of a gate
// with its towers (47). Every placed piece is an object of its own with construction and fire;
// the pictures live in class-wide tables, chosen by the shown town's region group and the
// piece's orientation. A port tower also carries the pulsing target marker an attacking fleet
// puts on it.
#include <array>
#include <cstdint>
#include <memory>

#include "townview/BuildingOverlay.h"
#include "townview/TileBase.h"

class CSpriteFrameSet;

// The orientation codes a wall path gives its cells, in the order of the wall table's
// orientation index: the four straight directions, the two gate directions and the four ends.
extern const std::array<uint8_t, 10> WallOrientationCodes;
// The index of the code's low byte in WallOrientationCodes; 0 when it is not there.
uint32_t WallOrientationIndex(uint32_t code);

// The region groups the kinds keep pictures for; a group outside them, or one whose pictures
// were never loaded, shows group 2.
constexpr uint32_t kWallRegionGroups = 5;
constexpr uint32_t kFallbackRegionGroup = 2;

// The ship figures' selection marker; frame 0 is the port tower's target marker. The ship
// figures set it when they load their graphics; until then the marker draws nothing.
extern CSpriteFrameSet* g_ShipMarkerSprite;

// What the three kinds share: a variant into the kind's table and the overlay in the draw,
// tick and overlay slots.
class CWallPieceTile : public CTileBase, public CBuildingOverlay {
public:
    void Draw(int32_t x, int32_t y, uint32_t strip) override;
    int32_t GetOverlayState() const override { return GetState(); }
    void SetOverlay(uint16_t done, uint16_t total, int32_t x, int32_t y, bool burning) override;
    uint32_t GetBuiltHeight() const override { return CBuildingOverlay::GetBuiltHeight(*m_graphics); }
    uint8_t GetVariant() const { return m_variant; }

protected:
    CWallPieceTile(CTileGraphics* table) : CTileBase(table), m_table(table) {}
    void SelectVariant(uint32_t variant);
    // The overlay or the strip through the fog mask.
    void DrawMaskedPiece(int32_t x, int32_t y, uint32_t strip);
    // Reads the file's parameter values (the texture flags first) for the choice of the entry.
    static bool ReadFileParams(const char* name, std::vector<uint8_t>& bytes, std::vector<uint32_t>& values);
    bool LoadInto(const std::vector<uint8_t>& bytes);

    CTileGraphics* m_table;
    uint8_t m_variant = 0;
};

class CPortTowerTile final : public CWallPieceTile {
public:
    static constexpr uint32_t kTableSize = kWallRegionGroups;

    CPortTowerTile() : CWallPieceTile(s_graphics) {}
    ~CPortTowerTile() override;
    void ReleaseGraphics() override;
    void DrawMasked(int32_t x, int32_t y, uint32_t strip) override { DrawMaskedPiece(x, y, strip); }
    void Tick(int32_t x, int32_t y, uint32_t strip) override;
    bool LoadFile(const char* name) override;
    // Type 0 the shadow, type 1 the construction site without its fog mask; others skipped.
    void ReadRecord(LetCursor& cursor, CTileGraphics& graphics) override;

    // The group's pictures, or group 2's when the group has none.
    void SetRegion(uint32_t group);

    // The tower list of the attack maps: appended at the end, left when the tower goes.
    void AddToTowerList();
    static CPortTowerTile* GetTowerListHead() { return s_head; }
    CPortTowerTile* GetNextTower() const { return m_next; }

    // Starts the marker above the tower whose cell lies at the map position (x, y); nothing
    // while the tower is unfinished or burning.
    void ShowTargetMarker(int32_t x, int32_t y);
    // One step of the marker's alpha, every 20 ms of the clock: up by 30 to 160, down to 30,
    // then off.
    void StepMarker();
    // The marker at its map position less the view's scroll.
    void DrawMarker(int32_t scrollX, int32_t scrollY) const;
    // Every listed tower's StepMarker and DrawMarker.
    static void StepMarkers();
    static void DrawMarkers(int32_t scrollX, int32_t scrollY);

    static constexpr uint8_t kMarkerOff = 255;
    static constexpr uint8_t kMarkerRising = 0;
    static constexpr uint8_t kMarkerFalling = 1;
    uint8_t GetMarkerState() const { return m_markerState; }
    uint8_t GetMarkerAlpha() const { return m_markerAlpha; }
    int32_t GetMarkerX() const { return m_markerX; }
    int32_t GetMarkerY() const { return m_markerY; }
    uint32_t GetMarkerTime() const { return m_markerTime; }

    static CTileGraphics* Table() { return s_graphics; }

private:
    void InvalidateMarker() const;

    static inline CTileGraphics s_graphics[kTableSize];
    static inline CPortTowerTile* s_head = nullptr;
    CPortTowerTile* m_next = nullptr;
    uint32_t m_markerTime = 0;
    uint8_t m_markerAlpha = 255;
    uint8_t m_markerState = kMarkerOff;
    int32_t m_markerX = 0;
    int32_t m_markerY = 0;
};

class CMauer final : public CWallPieceTile {
public:
    static constexpr uint32_t kTableSize = kWallRegionGroups * 10;

    CMauer() : CWallPieceTile(s_graphics) {}
    void ReleaseGraphics() override;
    // Walls are never drawn through the fog.
    void DrawMasked(int32_t, int32_t, uint32_t) override {}
    void Tick(int32_t, int32_t, uint32_t) override {}
    bool LoadFile(const char* name) override;

    // The orientation of the code (index 0 for an unknown code) in the group, or in group 2
    // when the group's first entry is not loaded.
    void SetVariant(uint32_t code, uint32_t group);
    uint8_t GetOrientationCode() const { return WallOrientationCodes[m_variant % 10]; }
    uint32_t GetRegion() const { return m_variant / 10; }

    static CTileGraphics* Table() { return s_graphics; }

private:
    static inline CTileGraphics s_graphics[kTableSize];
};

class CWallGateTile final : public CWallPieceTile {
public:
    static constexpr uint32_t kTableSize = kWallRegionGroups * 6;
    static constexpr uint32_t kPieces = 3;

    CWallGateTile() : CWallPieceTile(s_graphics) {}
    void ReleaseGraphics() override;
    // Only the middle piece is drawn through the fog.
    void DrawMasked(int32_t x, int32_t y, uint32_t strip) override;
    void Tick(int32_t x, int32_t y, uint32_t strip) override;
    bool LoadFile(const char* name) override;
    // (x, y) is the piece's cell. The first piece passes the progress on to the two others;
    // the outer pieces are built in the first half of the work, the middle one in the second.
    void SetOverlay(uint16_t done, uint16_t total, int32_t x, int32_t y, bool burning) override;

    // Piece 0..2 (another counts as 0), the second set for orientation 224, in the group or
    // in group 2 when the group's first entry is not loaded.
    void SetVariant(uint32_t piece, uint32_t orientation, uint32_t group);
    uint32_t GetPiece() const { return m_variant % 3; }
    // 32 for the first set, 224 for the second.
    uint8_t GetDirection() const { return m_variant % 6 >= 3 ? 224 : 32; }
    uint32_t GetRegion() const { return m_variant / 6; }

    static CTileGraphics* Table() { return s_graphics; }

private:
    static inline CTileGraphics s_graphics[kTableSize];
};

// The kinds of categories 41, 46 and 47, made for every placement whatever the creation flag,
// for the placement key and the shown view's region group; null for any other category.
std::unique_ptr<CIsoAnim> CreateWallKind(uint32_t category, uint32_t key);
// Whether a loaded tile of the three categories answers the key in the region group.
bool WallTileMatches(const CIsoAnim& tile, uint32_t category, uint32_t key, uint32_t group);
