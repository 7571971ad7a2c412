#pragma once
// The overview map of the whole trading region at the right of the game screen: the twenty
// towns, the local player's ships at sea and the ships they have in sight, the selected ships,
// short-lived markers and the rectangle the sea chart shows. A press centres the sea chart
// there, a right click sends the selected ships, and while a parchment is open a click on a
// town answers the ship menu's town choice.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/Drawable.h"
#include "common/Indexes.h"
#include "common/Views.h"

class CMemoryTexture;

// The scale between sea chart map pixels and overview pixels.
constexpr double kSeaMapScaleX = 9.23077;
constexpr double kSeaMapScaleY = 7.92952;

class CSeaMap : public CDrawable, public ISeaMapView {
public:
    // A point of the overview with a fading level (town markers and fading markers).
    struct Marker {
        int16_t x = 0;
        int16_t y = 0;
        int32_t level = -10;
        bool active = false;
    };
    struct Point16 {
        int16_t x = 0;
        int16_t y = 0;
    };

    CSeaMap();
    ~CSeaMap() override;
    std::string GetClassName() const override;
    // "BGTexFile" of "SEAMAP<section>": the picture; the map is 19 pixels wider and 23 higher.
    // False when the picture does not load.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void OnMouse(const Point3& point, int32_t code) override;
    void Draw(intptr_t target, Point3 origin) override;
    void AddDirtyToClip(Point3 origin) override;
    bool Deactivate() override;
    bool SetVisible(bool visible) override;
    void InvalidateRect(const DodRect& rect) override;
    void Tick() override;

    // Back to the empty map: no picture, no ships, no markers; the town points recomputed.
    void Reset();
    // A loaded game starts without ship points.
    void ClearGameState();
    // The sea chart's view in overview pixels; the chart hides it with ClearViewRect.
    void SetViewRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void ClearViewRect();
    // A marker at a map point (fleet sightings), once per overview point; not while hidden or
    // in fast forward.
    void AddFadingMarker(int32_t x, int32_t y) override;
    void CollectShips();
    void AddSightedShip(int32_t slot, int32_t mapX, int32_t mapY, int32_t ship);
    void RemoveOldestMarker();

    bool Exists() const override { return true; }
    bool IsShown() const override { return IsVisible(); }
    // Set by a press that centred the chart; the chart leaves its arrow keys alone meanwhile.
    bool IsDragging() const { return m_drag; }

    // What the tests read.
    const std::vector<Point16>& GetOwnShipPoints() const { return m_ownPoints; }
    const std::vector<Point16>& GetSightedPoints() const { return m_sightedPoints; }
    const std::vector<int32_t>& GetSightedShips() const { return m_sightedShips; }
    const std::array<Marker, kTownCount>& GetTownMarkers() const { return m_towns; }
    const std::vector<Marker>& GetFadingMarkers() const { return m_fading; }
    const std::array<uint8_t, kTownCount>& GetInPortMarks() const { return m_inPort; }
    DodRect GetViewRect() const { return m_view; }
    bool IsViewRectShown() const { return m_viewShown; }
    uint8_t GetBlinkLevel() const { return m_blinkLevel; }
    CMemoryTexture* GetPicture() const { return m_picture; }

    // Map point to overview pixels and back; rounded adds 0.5 before truncating.
    static int32_t ToOverviewX(double mapX, bool rounded);
    static int32_t ToOverviewY(double mapY, bool rounded);
    static int32_t ToMapX(double x, bool rounded);
    static int32_t ToMapY(double y, bool rounded);

private:
    void DrawTownMarkers();
    // The local player's ships in port, by town.
    std::array<uint8_t, kTownCount> ComputeInPortMarks() const;
    // A screen rectangle of the overview (offsets from its corner) into the dirty region.
    void InvalidateLocal(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The 5 x 5 area round an overview point.
    void InvalidatePoint(int32_t x, int32_t y);
    void InvalidateShipPoints();
    void StartTownMarker(int town);

    bool m_drag = false;
    CMemoryTexture* m_picture = nullptr;
    int32_t m_mapWidth = 0;
    int32_t m_mapHeight = 0;
    std::vector<Point16> m_ownPoints;
    std::vector<Point16> m_sightedPoints;
    std::vector<int32_t> m_sightedShips;
    DodRect m_view{};
    bool m_viewShown = false;
    std::array<Marker, kTownCount> m_towns{};
    std::vector<Marker> m_fading;
    std::array<uint8_t, kTownCount> m_inPort{};
    uint32_t m_blinkClock = 0;
    uint8_t m_blinkLevel = 0;
    int8_t m_blinkStep = 30;
    bool m_townHighlight = false;
};

// Made by the game screen's set-up, null between games.
extern CSeaMap* g_SeaMap;
