#pragma once
// The town view: the main area of the game screen while a town is shown. Until the isometric
// view is built it draws its area in one plain colour with the shown town's name, and keeps the
// map it was asked to show. It is the town view of the simulation's seam and of the battle
// views' ports, and the view the parchments redraw when they close.
#include <cstdint>
#include <string>

#include "2DLib/Drawable.h"
#include "2DLib/ParchmentBase.h"
#include "townview/TownViewPorts.h"

// The plain colour of the view's area (0xAARRGGBB) and the font of the town's name.
constexpr uint32_t kPlainTownViewColour = 0xFF4A6E3Au;
constexpr int32_t kTownViewNameFont = 5;

class CLightningView : public CDrawable, public ILightningViewPort, public ITownViewRedraw {
public:
    CLightningView();
    ~CLightningView() override;
    std::string GetClassName() const override;
    // The view has no section of its own: true.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void Draw(intptr_t target, Point3 origin) override;

    // The view's data (tiles, figures); nothing to load yet.
    void LoadData();
    // Forgets the shown map.
    void Reset();
    // Scrolls the view to its origin again after a change of size.
    void ScrollToOrigin();
    void RemoveFogClouds() {}
    void ClearRipples() {}
    // The game clock the view's own time counts from (after the options screen).
    void SetTimeBase(uint32_t gameClockMs) { m_timeBase = gameClockMs; }
    uint32_t GetTimeBase() const { return m_timeBase; }
    // Switches the tint of the player's own buildings.
    void ToggleOwnBuildingsTint() { m_ownBuildingsTint = !m_ownBuildingsTint; }
    bool IsOwnBuildingsTinted() const { return m_ownBuildingsTint; }
    // Whether a building to be placed follows the mouse.
    bool HasPlacementPreview() const { return false; }

    // --- the seam ---
    bool Exists() const override { return true; }
    // The town of the shown map (its attack map too), 255 for none.
    int ShownTown() const override;
    bool IsShown() const override { return IsVisible(); }
    void SetShown(bool shown) override;
    // Makes the map (0..19 a town, a town + 0x80 its attack map) the shown one.
    void ShowMap(int map, bool force, bool music) override;
    void Redraw() override { InvalidateView(true); }
    int ShownMapId() const override { return m_shownMap; }
    void InvalidateView(bool redraw) override;

private:
    int m_shownMap = 255;
    uint32_t m_timeBase = 0;
    bool m_ownBuildingsTint = false;
};

// Made by the game screen's set-up, null between games.
extern CLightningView* g_TownView;
