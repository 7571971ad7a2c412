#pragma once
// The figure of one ship in the town view (type 13): the harbour's ships placed and moved by the
// harbour traffic, and the ships of a shown sea battle. It shows its type's picture in its
// heading, darker the more the hull is damaged, bobs while in port, carries the selection marker
// (bobbing, and blinking on an attack order), a status icon, the own ships' name label, the
// battle's crew label and the course arrow of the player's orders.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "townview/CourseArrow.h"
#include "townview/SpriteFrameSet.h"
#include "townview/TownMap.h"
#include "townview/ViewFigurePorts.h"
#include "townview/creatures/CreatureKind.h"

class CBattleShip;
class CShip;

class CIsoShip : public TCreatureKind<CIsoShip, 13>, public IShipFigure, public IShipMarkerSource {
public:
    static constexpr uint32_t kShipTypes = 4;
    static constexpr uint32_t kVariants = 5;
    static constexpr uint32_t kSetCount = kShipTypes * kVariants;
    // The variant every figure shows.
    static constexpr uint32_t kShownVariant = 4;
    enum MarkerState : uint8_t { kMarkerOff, kMarkerShown, kMarkerFadingIn, kMarkerFadingOut };

    // The creature protocol.
    void UnloadKind() override;
    // The file's parameter block names its set: [0] ship type, [1] variant, [2] height offset. A
    // type outside 0..3 or a variant outside 0..4 refuses the file.
    bool LoadKindFile(const char* name) override;
    // Typed trailing records: u32 type, then one frame-set body; 0 the marker, 1..3 the icons.
    bool ReadRecord(LetCursor& cursor, CreatureAnimSet& set) override;
    void DrawSlice(uint8_t slice) override;
    void DrawShadow(uint8_t slice) override;
    bool Tick() override;
    void OnRemove() override;
    void Invalidate() override;
    // Kind parameter: bits 0..15 the ship index, 16..23 the ship type (24..31 take no part). A
    // ship type outside 0..3 gets no picture.
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    const CreatureAnimSet* GetSet() const override;

    // Moves the figure (map pixels) and turns it; the variant does not choose the picture.
    void SetPosition(int32_t x, int32_t y, uint8_t heading, uint8_t variant);
    void SetCourseArrow(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, uint8_t fades);

    // IShipFigure
    uint16_t GetShipIndex() const override { return m_ship; }
    void GetFrameRect(DodRect* rect) const override;
    void BlinkMarker() override;
    // IShipMarkerSource
    uint32_t GetMarkerColour() const override { return m_markerColour; }
    bool IsMarkerSelected() const override { return m_markerState != kMarkerOff; }

    // Class-wide, from the view's tick and drawing.
    static void BobMarkers();
    static void SyncSelection();
    static void DrawToWater();
    static void DrawCourseArrow();
    static void DrawOwnLabel(intptr_t target);
    static void DrawOverlay(intptr_t target);

    // The rules, from the ship record and the world.
    static uint32_t MarkerColourOf(const CShip& ship);
    static bool IsIconShown(const CShip& ship);
    // 0 icon A, 1 icon B, 2 icon C.
    static int IconOf(const CShip& ship);
    static uint8_t DamageLevelOf(int32_t hull, int32_t maxHull);

    // Class-wide state for the tests and the port towers.
    static CSpriteFrameSet& ShipMarkerSprite();
    static CSpriteFrameSet& Icon(int k);
    static int32_t HeightOffset(uint32_t type) { return type < kShipTypes ? s_heightOffset[type] : 0; }
    static int32_t MarkerBobOffset() { return s_bobOffset; }

    uint8_t GetMarkerState() const { return m_markerState; }
    uint8_t GetMarkerAlpha() const { return m_markerAlpha; }
    uint8_t GetDamageLevel() const { return m_damageLevel; }
    int32_t GetBobX() const { return m_bobX; }
    int32_t GetBobY() const { return m_bobY; }
    uint16_t GetArrowAlpha() const { return m_arrowAlpha; }
    uint8_t GetShownSet() const { return m_setIndex; }
    bool IsIconOn() const { return m_iconShown != 0; }
    uint32_t GetRedrawCount() const { return m_redraws; }

private:
    const CShip* Ship() const;
    uint32_t ShipType() const { return m_setIndex / kVariants; }
    // Screen position of the figure's anchor with the bob.
    void ScreenAnchor(int32_t* x, int32_t* y) const;
    DodRect MarkerRect() const;
    DodRect IconRect() const;
    DodRect LabelRect() const;
    DodRect CrewLabelRect() const;
    // The battle crew label: the crew count on a framed box below the label line at top.
    void DrawCrewLabel(intptr_t target, int32_t x, int32_t top) const;
    void InvalidateDecorations() const;
    void InvalidateMinimapMarker() const;
    void UpdateIcon();
    bool IsOwnShip() const;
    void Bob();

    static std::array<int32_t, kShipTypes> s_heightOffset;
    static int32_t s_bobOffset;
    static bool s_bobRising;
    static uint32_t s_nextBob;
    static const std::vector<uint16_t>* s_selection;

    uint8_t m_setIndex = 0;
    bool m_hasPicture = false;
    uint16_t m_ship = 0;
    uint32_t m_markerColour = 0xFFFFFFFFu;
    uint8_t m_markerState = kMarkerOff;
    uint8_t m_markerAlpha = 0;
    int32_t m_bobX = 0;
    int32_t m_bobY = 0;
    uint32_t m_nextStepTime = 0;
    uint8_t m_damageLevel = 4;
    uint8_t m_iconShown = 0;
    CBattleShip* m_battleShip = nullptr;
    uint8_t m_crewLabelBit = 0;
    CCourseArrow m_arrow;
    uint16_t m_arrowAlpha = 0;
    uint32_t m_arrowNextTime = 0;
    uint8_t m_arrowFades = 0;
    uint32_t m_redraws = 0;
};
