#pragma once
// The scrolling sea chart of the running game: the 2400 x 1800 picture of the trading region
// with the towns, the ships, their routes, weather and events. One drawable child of the game
// screen, made by its set-up and kept in g_NavMap. It reads the world records directly and
// changes the world only by posted commands.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/Animation2D.h"
#include "2DLib/Drawable.h"
#include "2DLib/ParchmentBase.h"
#include "common/Indexes.h"
#include "fleet/RoutePointList.h"
#include "gamescreen/ChartTables.h"
#include "pixmoor/device2d/core/TextureRecords.h"
#include "townview/TownViewPorts.h"

class CPackedTexture;
class CShip;

// A drawn route: points in map pixels.
struct ChartPolyline {
    std::vector<RoutePoint> points;
};

// One weather slot of the chart (kind 255: empty).
namespace kvplat {
struct SndSample;
}

// A storm, calm or iceberg of the fleet's weather slots as the chart animates it.
struct ChartWeatherSlot {
    uint32_t nextTurnTime = 0;
    uint32_t nextFrameTime = 0;
    uint8_t frameCount = 0;
    uint8_t frame = 0;
    uint8_t kind = 255;  // 0 storm, 1 calm, 2 iceberg; 255 free
    uint8_t frameTime = 0;
    uint8_t forward = 1;
    int16_t x = 0;
    int16_t y = 0;
};
// A chart sound placed on the map.
struct ChartSound {
    kvplat::SndSample* sample = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t distance2 = 0;
    uint32_t endTime = 0;
};

// The rubber band in map coordinates (y includes the chart's top); all -1 when none is shown.
struct ChartBand {
    int32_t x1 = -1, y1 = -1, x2 = -1, y2 = -1;
};

// Route colours: normal, and while the mouse is on the single selected ship's route.
constexpr uint32_t kRouteColorNormal = 0xff000c1e;
constexpr uint32_t kRouteColorHover = 0xffa6b9c7;
// The time in which a held arrow key or the screen edge scrolls one whole chart width or height.
constexpr int32_t kScrollPeriodMs = 1500;
// The largest scroll step of one frame.
constexpr int32_t kMaxScrollStep = 128;
// The overview map's scale of chart coordinates.
constexpr double kOverviewScaleX = 9.23077;
constexpr double kOverviewScaleY = 7.92952;
// "No town" of the hover and press fields and of FindTownAtPoint.
constexpr uint16_t kNoChartTown = 255;

class CNavMap : public CDrawable, public INavMapPort, public INavMapRedraw {
public:
    // A ship the chart draws this frame.
    struct VisibleShip {
        int32_t frame = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t ship = 0;
    };
    // A foreign ship that left the sight of the local player's ships.
    struct FadingShip {
        int32_t ship = 0;
        int32_t alpha = 255;
        uint32_t lastStepTick = 0;
    };
    struct BattleMarker {
        int32_t x = 0;
        int32_t y = 0;
        int32_t id = 0;
    };
    // The icons of one town as drawn: frames of the event icon texture (-1 none), the missing
    // good (-1 none) and the tooltip codes of the two icons (0 none).
    struct TownIcons {
        int32_t firstFrame = -1;
        int32_t missingGood = -1;
        uint32_t firstCode = 0;
        int32_t secondFrame = -1;
        uint32_t secondCode = 0;
    };
    // What a town's harbour marker shows: the local player's ships in port, those in a
    // convoy, the largest type; and the marks of the other traders' ships and convoys
    // (0 none, 1 a convoy led by the local player, 2 a human player, 3 a computer trader).
    struct HarbourMark {
        int32_t ships = 0;
        int32_t convoyShips = 0;
        int32_t largestType = 0;
        int32_t shipMark = 0;
        int32_t convoyMark = 0;
    };

    CNavMap();
    ~CNavMap() override;
    CNavMap(const CNavMap&) = delete;
    CNavMap& operator=(const CNavMap&) = delete;

    // ---- the drawable's operations ----
    std::string GetClassName() const override;
    // Textures, animations and keys of the chart; false when the file name has fewer than 5
    // characters (tested after the first keys), else true.
    bool LoadFromIni(const char* file, int32_t index) override;
    // Saves nothing.
    bool SaveToIni(const char* file, int32_t section) override;
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void Draw(intptr_t target, Point3 origin) override;
    // The base adds the whole area the first time; afterwards the chart keeps its own
    // dirty rectangles.
    void AddDirtyToClip(Point3 origin) override;
    // Ends a running course drag as on release; true.
    bool Deactivate() override;
    bool SetVisible(bool visible) override;
    // The chart manages its own dirty rectangles.
    void InvalidateRect(const DodRect& rect) override;
    void Tick() override;
    void GetCurrentTooltipText(std::string* text) const override;

    // ---- chart state ----
    // Teardown: textures forgotten, scroll (810, 950), animations, markers and weather cleared;
    // then ClearGameState.
    void Reset();
    // Everything of the running game the chart keeps (lists, caches, counts, flags).
    void ClearGameState();
    // Centres on (scroll + size / 2), after the chart's size changed.
    void Recenter();
    // Releases the chart's texture list from the registry; true.
    bool ReleaseTextures();
    // Shifts the last picture by the scroll delta instead of redrawing it; see NavMap.cpp.
    void ScrollByCopy(int32_t dx, int32_t dy);

    // ---- what the simulation and the parchments call ----
    void InvalidateView() override;
    void SetKontorMark(uint16_t trader, int town) override;
    void ClearKontorMarks() override;
    void ResizeRouteCache(uint16_t capacity) override;
    void InvalidateShipRoute(uint16_t ship) override;
    void SetWeatherRedraw() override;
    bool Exists() const override { return true; }
    bool IsShown() const override;
    void SetShown(bool shown) override;
    void CenterOn(int32_t x, int32_t y) override;
    ChartPos GetTownPoint(int town) const override;
    void AddFadingShip(uint16_t ship) override;
    void PlaySoundEvent(int kind, uint16_t ship, int32_t x, int32_t y, int32_t extra) override;
    void AddBattleMarker(int id, int32_t x, int32_t y) override;
    void RemoveBattleMarker(int id) override;
    void ForceFullRedraw() override;
    // The state signs of the towns (the town view's state boxes show them too).
    const CPackedTexture* GetStateSigns() const { return m_eventIcons; }

    // ---- drawing ----
    // The ships the chart shows this frame, sorted by map y.
    void UpdateVisibleShips();
    void DrawSelectedRoutes();
    void DrawFadingShips();

    // ---- helpers shared by drawing, input and tooltips ----
    // The chart's top on the screen; screen = map - scroll (+ top in y).
    int32_t ChartTop() const { return GetY(); }
    int32_t MapToScreenX(int32_t x) const { return x - m_scrollX; }
    int32_t MapToScreenY(int32_t y) const { return y - m_scrollY + ChartTop(); }
    int32_t ScreenToMapX(int32_t x) const { return x + m_scrollX; }
    int32_t ScreenToMapY(int32_t y) const { return y - ChartTop() + m_scrollY; }
    // The chart rectangle on the screen.
    DodRect ChartRect() const;
    // The selection of the ship side menu, convoys whole (null: none).
    const std::vector<uint16_t>* SelectedShips() const;
    // The sheet of a ship type (0 snaikka, 1 crayer, 2 cog, 3 holk); null when not loaded.
    CPackedTexture* GetShipSheet(int type) const;
    // The screen rectangle of a ship's sprite centred on a map point; false when the type's
    // sheet or the frame is missing.
    bool GetSpriteRect(int type, int32_t frame, int32_t mapX, int32_t mapY, DodRect* rect) const;
    // The icons of a town as drawn, from its state as the local player knows it.
    TownIcons GetTownIcons(int town) const;
    // The harbour markers of every town as drawn; with the tooltips' counting, ships under
    // construction and at repairs are left out.
    void CountHarbourMarks(std::array<HarbourMark, kTownCount>* marks, bool forTooltips) const;
    // Adds a rectangle to the dirty region now and keeps it for the next frame.
    void InvalidateKept(const DodRect& rect);
    // Adds a screen rectangle to the dirty region when it overlaps the chart.
    void InvalidateScreenRect(const DodRect& rect);

    // ---- weather, ambient animations and positional sounds ----
    // The fleet's weather slots, frame by frame.
    void SyncWeatherSlots();
    // Icebergs before the ships, storms and calms after everything.
    void DrawIcebergs();
    void DrawStormsAndCalms();
    void PlaceWeatherAnimations();
    // Re-pans the weather and ship sounds after a scroll and ends the sighting's silence.
    void UpdateSoundPanning();
    // Pan 0..127 and volume 0..127 of a map point by its distance from the view's centre.
    void GetSoundPanVolume(int32_t x, int32_t y, int32_t* pan, int32_t* volume) const;
    void ClearSoundState();
    const ChartWeatherSlot& GetWeatherSlot(int i) const { return m_weatherSlots[i]; }
    // Chart sounds of a kind 2..5 still listed.
    int32_t CountSounds(int kind) const;
    bool IsSoundBusy() const { return m_soundBusy; }
    int32_t CountPendingSightings() const { return static_cast<int32_t>(m_pendingSightings.size()); }

    // ---- read by tests and the overview map ----
    int32_t GetScrollX() const { return m_scrollX; }
    int32_t GetScrollY() const { return m_scrollY; }
    uint32_t GetRouteColor() const { return m_routeColor; }
    uint16_t GetHoveredTown() const { return m_hoveredTown; }
    // The overview map's right click names its town this way for the order.
    void SetHoveredTown(uint16_t town) { m_hoveredTown = town; }
    uint16_t GetBobOffset() const { return m_bobOffset; }
    uint8_t GetBlinkAlpha() const { return m_blinkAlpha; }
    uint16_t GetChaseTarget() const { return m_chaseTarget; }
    bool IsInputAllowed() const { return m_inputAllowed; }
    bool IsPictureIntact() const { return m_pictureIntact; }
    // The chart's background picture (location letters cut their pictures from it); null when
    // the chart has none.
    CPackedTexture* GetChartPicture() const { return m_background; }
    uint32_t GetRouteCacheCount() const { return static_cast<uint32_t>(m_routeCache.size()); }
    const ChartPolyline* GetCachedRoute(uint16_t ship) const;
    const std::vector<BattleMarker>& GetBattleMarkers() const { return m_battleMarkers; }
    const std::vector<VisibleShip>& GetVisibleShips() const { return m_visibleShips; }
    const std::vector<FadingShip>& GetFadingShips() const { return m_fadingShips; }
    bool HasKontorMark(int town) const { return town >= 0 && town < kTownCount && m_kontorMarks[town] != 0; }

    // --- input and sailing orders ---
    // Ship states and flags the orders test.
    static constexpr int kMaxWaypoints = 8;
    // One question or refusal waiting for the player: the ships it names with one reason
    // each, its kind, the group it was made for (a convoy's leader, the fleet's ship count for
    // the single ships, the ship itself for a river refusal) and the order's target (-1, -1
    // for a waypoint order).
    struct OrderQuestion {
        std::vector<uint16_t> ships;
        std::vector<uint16_t> reasons;
        uint16_t kind = 0;
        uint16_t key = 0;
        int16_t x = -1;
        int16_t y = -1;
    };
    // The ship list the chart asked for: mode 1 the given ships (pass-on 1 or 2), mode 2 the
    // ships lying in a town.
    struct ShipListRequest {
        int32_t mode = 0;
        int32_t passOn = 0;
        uint8_t town = kNone8;
        std::vector<uint16_t> ships;
    };

    void OnMouse(const Point3& point, int32_t code) override;
    // Ctrl down turns waypoint mode on; on its release the waypoint orders are sent.
    void UpdateWaypointMode();
    // The rubber band follows the mouse.
    void UpdateSelectionBand();
    // Start, step and end of bending the single selected ship's course: steps while the drag
    // runs, commits the course once it has ended.
    void UpdateCourseDrag();
    // The right-click order; true when the click was consumed.
    bool SendSelectionTo(const Point3& point);
    // Builds the questions for the selected ships and asks the first; true when none arose.
    bool CheckShipsCanSail(uint8_t town, bool tradeRouteMode);
    // The shared parchment's answer to the first question (10: the first button).
    void OnOrderAnswer(int32_t answer);

    // The pixel test of the hit test: the local point (px, py) of the frame of a ship sheet
    // read through its lock; a frame whose cell lies outside the sheet hits nothing.
    static bool IsSheetPixelSet(const TextureLockRecord& sheet, int32_t frame, int32_t px, int32_t py);
    // The pixels of a ship type's sheet as locked for reading (the chart locks a loaded sheet
    // on first use; a record with no pixels hits nothing).
    void SetShipSheetPixels(int type, const TextureLockRecord& pixels);
    // Unlocks the sheets the chart locked; before the textures are released.
    void UnlockShipSheets();
    // The river rule: a large ship may not sail to the point (town: the town at the point, or
    // 20), nor to any waypoint inside a river area.
    static bool IsRiverTarget(int32_t x, int32_t y, int town);
    static bool IsInRiverArea(int32_t x, int32_t y);
    // The largest ship type of the ship's convoy, or its own type.
    static int LargestConvoyType(uint16_t ship);

    const std::vector<OrderQuestion>& GetOrderQuestions() const { return m_questions; }
    // The text and button count of the question last shown.
    const std::string& GetQuestionText() const { return m_questionText; }
    int32_t GetQuestionButtons() const { return m_questionButtons; }
    const ShipListRequest& GetShipListRequest() const { return m_shipListRequest; }
    int32_t GetWaypointCount() const { return m_waypointCount; }
    bool IsWaypointMode() const { return m_waypointMode; }
    bool IsCourseDragging() const { return m_courseDrag; }
    bool HasBendPoint() const { return m_hasBend; }
    ChartPoint GetBendPoint() const { return m_bend; }
    ChartPoint GetGrabPoint() const { return m_dragGrab; }
    const ChartBand& GetBand() const { return m_band; }

protected:
    bool OnShipClick(const Point3& point, int32_t code, bool overTown);
    bool OnHarbourMarkerClick(const Point3& point);
    bool OnBattleMarkerClick(const Point3& point);
    void FinishSelectionBand();
    void AddOrderQuestionEntry(uint16_t ship, uint16_t reason, bool convoy);
    void AskOrderQuestion();
    void RecheckAnsweredShips(const std::vector<uint16_t>& ships, uint8_t town);
    void AddRiverRefusal(uint16_t ship);

    // The selected ships that are still live fleet records.
    std::vector<uint16_t> SelectedLiveShips() const;
    // Replaces the ship side menu's selection.
    void Select(const std::vector<uint16_t>& ships, uint8_t kind);
    ChartPoint ToMapPoint(const Point3& point) const;
    // A point hits the ship's sprite (a convoy member is tested as its leader).
    bool IsShipHit(uint16_t ship, const Point3& point);
    const TextureLockRecord* LockedShipSheet(int type);
    std::string BuildOrderQuestionText(const OrderQuestion& q, uint8_t* buttons, float* aspect) const;
    OrderQuestion* FindQuestion(uint16_t key);
    bool StandsInQuestion(uint16_t ship) const;
    bool TakesOrder(uint16_t ship, const std::vector<uint16_t>& selected) const;
    void AskMembersToLeave(const std::vector<uint16_t>& selected);
    void SetQuestionPoints(int16_t x, int16_t y);
    void PostOrder(uint16_t ship, int16_t x, int16_t y);
    void InvalidateBandOutline();
    void EndCourseDrag();
    bool FindNearestWater(ChartPoint* p) const;
    void StartWaypointFlag(int32_t x, int32_t y);
    // Other windows the chart opens.
    void OpenShipList(const std::vector<uint16_t>& ships, int32_t mode, int32_t passOn, uint8_t town);
    void OpenTownTrade(uint8_t town);
    void OpenTownInfo(uint8_t town);
    void OpenExpeditionParchment(uint16_t convoy);

    std::vector<OrderQuestion> m_questions;
    std::string m_questionText;
    int32_t m_questionButtons = 0;
    ShipListRequest m_shipListRequest;
    TextureLockRecord m_sheetPixels[4] = {};
    bool m_sheetLocked[4] = {};
    ChartPoint m_bend = {-1, -1};
    bool m_hasBend = false;
    bool m_bandAnchored = false;

public:
    // --- end of input and sailing orders ---

    // --- tooltips ---
    void UpdateTravelTimeTooltip();
    void UpdateEventIconTooltips();
    void UpdateHarbourMarkerTooltips();
    // The tooltip of an icon or mark at a map point, when the mouse is on it; true then.
    bool SetMarkerTooltip(ChartPoint point, uint32_t code, int town);

protected:
    // The counts the harbour marks' tooltips name.
    struct MarkCounts {
        int32_t playerShips = 0;
        int32_t competitorShips = 0;
        int32_t playerConvoys = 0;
        int32_t competitorConvoys = 0;
        uint8_t convoyOwner = kNone8;  // the trader of a fellow player's convoy
    };
    MarkCounts CountMarkShips(int town) const;
    std::string MarkerTooltipText(uint32_t code, int town) const;
    void ShowChartTooltip(const std::string& text, int32_t x, int32_t y);
    void RemoveTravelTooltip();
    void FinishMarkerTooltips(bool matched);

    bool m_travelTooltipShown = false;
    bool m_travelCacheValid = false;
    uint8_t m_travelCacheTown = kNone8;
    int32_t m_travelCacheX = 0;
    int32_t m_travelCacheY = 0;

public:
    // --- end of tooltips ---

protected:
    void DrawTownButtons();
    void DrawBattleMarkers();
    void DrawTownNames();
    void DrawEventIcons();
    void DrawHarbourMarkers();
    void DrawBand();
    void DrawWaypointLabels();
    void DrawShips();
    void InvalidateMarkerAreas();
    bool ClampScroll(int32_t* x, int32_t* y) const;
    void SetOverviewViewRect();
    // The route colour for the mouse over the single selected ship's route; true when it changed.
    bool UpdateRouteHover(bool mouseInside);
    void TickAmbientAndWeather();
    // One weather slot's animation step and its frame.
    void StepWeatherSlot(ChartWeatherSlot& slot, uint32_t now);
    void DrawWeatherSlot(const ChartWeatherSlot& slot);
    // A point evenly inside an area of the weighted set (y without the chart top); false when
    // the draw falls past the last weight.
    static bool PickAreaPoint(const WeightedChartArea* areas, int count, int32_t* x, int32_t* y);
    // The screen rectangle of an ambient animation at its map point; whether it shows on the chart.
    DodRect AnimationRect(const C2DAnimation& anim) const;
    bool IsOnChart(const DodRect& rect) const;
    // Places an animation at its map point and, while it runs and shows, redraws its area.
    void PlaceAnimation(C2DAnimation& anim, int32_t x, int32_t y);
    // The local player's ships in port by town; a changed harbour marker is redrawn.
    void CountPortShips();
    void InvalidateFadingShips();
    // The area the selection marker of a sprite can cover while it bobs.
    DodRect MarkerArea(const DodRect& sprite) const;
    // The bob of the selection marker and the blink of the chase target.
    void TickSelectionMarkers(uint32_t now);
    // One frame of a texture at a screen point in a colour; nothing when the frame is missing.
    static void DrawFrame(intptr_t target, CPackedTexture* texture, int32_t frame, int32_t x, int32_t y,
                          uint32_t colour);
    // The plate and number colours of a ship, and whether its plate is right-aligned.
    struct PlateLook {
        uint32_t plate;
        uint32_t number;
        bool rightAligned;
    };
    PlateLook GetPlateLook(const CShip& ship) const;
    void DrawShip(intptr_t target, int32_t shipIndex, int32_t frame, int32_t mapX, int32_t mapY,
                  uint32_t alpha);
    void DrawSelectionMarker(intptr_t target, const DodRect& sprite, uint32_t colour, int32_t lift);
    void DrawRoute(intptr_t target, const ChartPolyline& line);

    // Route cache: one entry per ship slot of the fleet pool.
    std::vector<std::unique_ptr<ChartPolyline>> m_routeCache;
    // Built while a route is dragged.
    std::unique_ptr<ChartPolyline> m_coursePreview;

    // Textures of the registry (not owned); ship sheets by type.
    CPackedTexture* m_shipSheets[4] = {};
    CPackedTexture* m_background = nullptr;
    CPackedTexture* m_dragPoint = nullptr;
    CPackedTexture* m_eventIcons = nullptr;
    CPackedTexture* m_missingGoodIcons = nullptr;
    CPackedTexture* m_namePlate = nullptr;
    CPackedTexture* m_townButtons = nullptr;
    CPackedTexture* m_stormShadow = nullptr;

    // Ambient animations: ANIM1 and a copy; ten of ANIM2; ANIM3..6; three of ANIM7; ANIM8..15;
    // ANIM16; ANIM17; ANIM18 (the waypoint flag); the weather block (the first three ANIM19).
    C2DAnimation m_anim1[2];
    C2DAnimation m_anim2[10];
    C2DAnimation m_anim3to6[4];
    C2DAnimation m_anim7[3];
    C2DAnimation m_anim8to15[8];
    C2DAnimation m_anim16;
    C2DAnimation m_anim17;
    C2DAnimation m_waypointFlag;
    C2DAnimation m_weatherAnims[17];

    std::vector<VisibleShip> m_visibleShips;
    std::vector<FadingShip> m_fadingShips;
    std::vector<BattleMarker> m_battleMarkers;
    // The last selection list of the ship side menu; a change redraws the whole chart.
    const std::vector<uint16_t>* m_lastSelection = nullptr;
    uint32_t m_lastSelectionGeneration = 0;
    // The local player's ships in port by town, not in and in a convoy, as last counted.
    uint8_t m_portShips[kTownCount] = {};
    uint8_t m_portConvoyShips[kTownCount] = {};
    // 1 where the local player has a trading office.
    uint8_t m_kontorMarks[kTownCount] = {};
    // Rectangles to invalidate again next frame.
    std::vector<DodRect> m_pendingRects;

    ChartPoint m_waypoints[8] = {};
    int32_t m_waypointCount = 0;
    std::string m_waypointLabels[8];
    ChartBand m_band;
    ChartPoint m_bandAnchor = {-1, -1};
    ChartPoint m_dragGrab = {-1, -1};
    ChartPoint m_harbourPoint = {-1, -1};
    ChartPoint m_pressPoint = {-1, -1};

    std::string m_tooltipText;
    int32_t m_tooltipX = 0;
    int32_t m_tooltipY = 0;

    uint32_t m_lastTickTime = 0;
    uint32_t m_lastShownTime = 0;
    uint32_t m_lastPreviewTime = 0;
    int32_t m_scrollPeriod = kScrollPeriodMs;
    uint32_t m_routeColor = kRouteColorNormal;
    int32_t m_lastMissingGood = -1;
    int32_t m_lastScrollDx = 0;
    float m_anim8X = 0.0f;
    float m_anim8Y = 0.0f;
    int32_t m_travelDays = -1;
    int32_t m_scrollX = 810;
    int32_t m_scrollY = 950;
    ChartWeatherSlot m_weatherSlots[16];
    int32_t m_stormListId = 0;
    int32_t m_icebergListId = 0;
    int32_t m_calmListId = 0;

    uint16_t m_hoveredTown = kNoChartTown;
    uint16_t m_pressedTown = kNoChartTown;
    uint16_t m_bobHeight = 0;
    uint16_t m_bobPeriod = 0;
    uint16_t m_bobOffset = 10;
    // The ship whose marker blinks after a chase order; kNone16 when none.
    uint16_t m_chaseTarget = 0xFFFF;
    uint32_t m_nextBobTime = 0;
    uint32_t m_nextBlinkTime = 0;
    uint8_t m_blinkAlpha = 0;
    int8_t m_blinkStep = 30;
    bool m_bobUp = true;

    bool m_waypointMode = false;
    bool m_leftHeld = false;
    bool m_inputAllowed = false;
    bool m_fullRedrawRequested = false;
    bool m_courseDrag = false;
    bool m_bandActive = false;
    bool m_tooltipShown = false;
    bool m_copyScrollAllowed = true;
    bool m_scrolledThisFrame = false;
    bool m_pictureIntact = true;
    bool m_tradeRouteMode = false;

    // The part of the chart the last scroll copied: not painted, but presented.
    DodRect m_copiedRect = {};
    // The render target of the Draw running now.
    intptr_t m_drawTarget = -1;

    int32_t m_panDist = 0;
    int32_t m_volDist = 0;

    // Map points of the ambient animations (y without the chart top) and the drifting figure.
    ChartPoint m_anim1Pos[2] = {};
    ChartPoint m_anim2Pos[10] = {};
    ChartPoint m_anim7Pos[3] = {};
    ChartPoint m_anim3to6Pos[4] = {};
    int32_t m_anim8Heading = 0;
    uint32_t m_anim8NextTurn = 0;
    // Chart sounds of kinds 2..5, the sightings waiting for the silence to end, the selection's
    // sound and the silence of a sighting.
    std::array<std::vector<ChartSound>, 4> m_sounds;
    struct PendingSighting {
        uint16_t id;
        int32_t x, y, extra;
    };
    std::vector<PendingSighting> m_pendingSightings;
    kvplat::SndSample* m_selectSample = nullptr;
    bool m_soundBusy = false;
};

// The sea chart; made by the game screen's set-up, deleted by its teardown.
extern CNavMap* g_NavMap;

// A route's drawing polyline: its corners rounded as the sea router rounds them (a route under
// 3 points is copied).
void BuildRouteDrawPolyline(const RoutePointList& route, ChartPolyline* out);
// The number a harbour marker shows for a count of ships: at most 9.
std::string HarbourCountText(int32_t count);
