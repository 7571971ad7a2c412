/*
 * Runs the scrolling sea chart: loads its pictures and animations, keeps the scroll position
 * inside the background and decides in each Tick which screen areas must be painted again. Ships,
 * towns and markers are held in chart coordinates and converted to the screen when an area is
 * marked dirty. Tick handles input and scrolling first, then hover, ships, weather and markers, so
 * that the later steps use the new scroll position. ScrollByCopy saves painting by moving last
 * frame's pixels, and several flags hold it back when those pixels cannot be reused. Game-bound
 * state is cleared by ClearGameState, the rest by Reset.
 */
#include "gamescreen/NavMap.h"
#include "gamescreen/SeaMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "2DLib/GameWindow.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "common/FrameClock.h"
#include "common/GameSettings.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "files/IniCache.h"
#include "fleet/Fleet.h"
#include "fleet/SeaRouter.h"
#include "fleet/TownChartPoints.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/SideMenuShip.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "shell/SoundManager.h"
#include "world/Trader.h"
#include "world/World.h"

CNavMap* g_NavMap = nullptr;

namespace {

constexpr const char* kChartIni = "./scripts/scrollmaps.ini";
constexpr int32_t kChartTextureList = 30000;
// The size used when the background reports no rectangle. The scroll speed and the limits of the
// selection band use it too.
constexpr int32_t kBackgroundWidth = 2400;
constexpr int32_t kBackgroundHeight = 1800;

// ---- calls into parts of the game screen that come later ----

// The overview map's view rectangle and whether it is dragging the view.
void SetOverviewMapViewRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (g_SeaMap)
        g_SeaMap->SetViewRect(x, y, x + width, y + height);
}
void HideOverviewMapViewRect() {
    if (g_SeaMap)
        g_SeaMap->ClearViewRect();
}
bool OverviewMapDragging() { return g_SeaMap != nullptr && g_SeaMap->IsDragging(); }

using kvplat::VK_DOWN;
using kvplat::VK_LEFT;
using kvplat::VK_RIGHT;
using kvplat::VK_UP;

// Tests value 2 of the key's byte. Tick clears value 1 while input is blocked and leaves this one,
// so a key whose flag is still set scrolls again once the block ends.
bool KeyHeld(uint32_t key) { return (KeyStateTable[key] & 2) != 0; }

const CTrader* LocalTrader() {
    const uint32_t player = CurrentSession().m_currentPlayer;
    if (player >= g_World.GetTraderCount())
        return nullptr;
    return g_World.GetTrader(static_cast<uint16_t>(player));
}

// The right and bottom edges are exclusive: 0 to 10 and 10 to 20 touch but do not overlap.
bool Overlaps(const DodRect& a, const DodRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

DodRect Shifted(const DodRect& r, int32_t dx, int32_t dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

CNavMap::CNavMap() : CDrawable("CNavMap") {
    // One slot per ship, indexed by ship number. ClearGameState empties the slots but keeps their
    // number.
    m_routeCache.resize(g_Fleet.GetShipCapacity());
    m_copyScrollAllowed = true;
    // A closing parchment asks the chart for a whole redraw.
    GetParchmentViews().navMap = this;
    Reset();
}

CNavMap::~CNavMap() {
    // Another chart may have registered itself in the meantime; its entry must stay.
    if (GetParchmentViews().navMap == this)
        GetParchmentViews().navMap = nullptr;
    Reset();
}

std::string CNavMap::GetClassName() const { return "CNavMap"; }

bool CNavMap::LoadFromIni(const char* fileName, int32_t index) {
    const char* file = fileName ? fileName : "";
    // Loaded before the lookups below, which ask the registry for textures by number.
    g_TextureRegistry.LoadList(kChartIni, kChartTextureList);
    char section[32];
    std::snprintf(section, sizeof section, "Navmap%u", static_cast<unsigned>(index));
    auto texture = [&](const char* name, const char* key) {
        return g_TextureRegistry.Find(g_IniCache.GetInt(name, key, 0, file));
    };
    m_background = texture(section, "BGTexID");
    m_dragPoint = texture(section, "DragPointID");
    m_townButtons = texture(section, "ButtonID");
    // Kept as the chart has always done it: a short name stops here.
    if (std::strlen(file) < 5)
        return false;

    // These three stay plain list numbers; the entries after them are looked up as textures at
    // once.
    m_stormListId = g_IniCache.GetInt("Wetter", "SturmID", 0, file);
    m_icebergListId = g_IniCache.GetInt("Wetter", "EisbergID", 0, file);
    m_calmListId = g_IniCache.GetInt("Wetter", "FlauteID", 0, file);
    m_stormShadow = texture("Wetter", "SturmschattenID");
    m_eventIcons = texture("Ereignis", "EreignisID");
    m_missingGoodIcons = texture("Ereignis", "WareFehltID");
    // The name plate comes from Navmap0 whichever chart index is loaded.
    m_namePlate = texture("Navmap0", "MarkerID");
    m_shipSheets[SHIP_COG] = texture("Kogge", "Kogge0ID");
    m_shipSheets[SHIP_HOLK] = texture("Holk", "Holk0ID");
    m_shipSheets[SHIP_SNAIKKA] = texture("Schnigge", "Schnigge0ID");
    m_shipSheets[SHIP_CRAYER] = texture("Kraier", "Kraier0ID");

    // The ambient animations and their copies.
    m_anim1[0].LoadFromIni(file, 1);
    m_anim1[0].SetPosition(200, 200, 100);
    m_anim1[0].CopyTo(&m_anim1[1]);
    m_anim2[0].LoadFromIni(file, 2);
    // Slot 0 is the source of the copies, so the loop starts at 1.
    for (int i = 1; i < 10; ++i)
        m_anim2[0].CopyTo(&m_anim2[i]);
    for (int i = 0; i < 4; ++i)
        m_anim3to6[i].LoadFromIni(file, 3 + i);
    m_anim7[0].LoadFromIni(file, 7);
    for (int i = 1; i < 3; ++i)
        m_anim7[0].CopyTo(&m_anim7[i]);
    for (int i = 0; i < 8; ++i)
        m_anim8to15[i].LoadFromIni(file, 8 + i);
    m_anim16.LoadFromIni(file, 16);
    m_anim17.LoadFromIni(file, 17);
    m_waypointFlag.LoadFromIni(file, 18);
    // Three of the weather animations are filled here, while Reset clears 17.
    m_weatherAnims[0].LoadFromIni(file, 19);
    for (int i = 1; i < 3; ++i)
        m_weatherAnims[0].CopyTo(&m_weatherAnims[i]);

    m_panDist = g_IniCache.GetInt(section, "PanDist", 0, file);
    m_volDist = g_IniCache.GetInt(section, "VolDist", 0, file);
    if (g_SoundManager) {
        // Loads the five lists 1000, 2000, 3000, 4000 and 5000; without a sound manager the chart
        // still loads.
        for (uint32_t list = 1000; list <= 5000; list += 1000)
            g_SoundManager->LoadSoundList("./scripts/sound.ini", list);
    }
    m_bobHeight = static_cast<uint16_t>(g_IniCache.GetInt(section, "WippHoehe", 0, file));
    m_bobPeriod = static_cast<uint16_t>(g_IniCache.GetInt(section, "WippGeschwindigkeit", 0, file));
    g_GameSession.UpdateKontorTownMarks();
    return true;
}

bool CNavMap::SaveToIni(const char* /*file*/, int32_t /*section*/) { return false; }

void CNavMap::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) { CDrawable::OnKey(key, repeat, flags); }

void CNavMap::AddDirtyToClip(Point3 origin) {
    // Once m_drawCount has left zero, the chart is painted only where dirty rectangles were
    // registered for it.
    if (m_drawCount == 0)
        CDrawable::AddDirtyToClip(origin);
}

bool CNavMap::Deactivate() {
    m_active = false;
    if (m_courseDrag) {
        // The flag falls before the call, so UpdateCourseDrag already sees the drag as ended.
        m_courseDrag = false;
        UpdateCourseDrag();
    }
    return true;
}

bool CNavMap::SetVisible(bool visible) {
    m_hoveredTown = kNoChartTown;
    m_pressedTown = kNoChartTown;
    // Read before the base class changes it: the music switches when the chart appears, not when
    // SetVisible(true) is repeated.
    const bool wasShown = IsVisible();
    if (visible && !wasShown)
        if (CGameScreen* screen = TheGameScreen())
            screen->SwitchMusic(1);
    const bool old = CDrawable::SetVisible(visible);
    if (visible) {
        int town = kNoChartTown;
        // Game type 0 opens the chart at the local trader's home town, other types at the town
        // last shown in the town view.
        if (g_GameSettings.m_gameType == 0) {
            if (const CTrader* trader = LocalTrader())
                town = trader->m_homeTown;
        } else {
            town = Views().townView->ShownTown();
        }
        // Without a valid town the chart opens at its old scroll position.
        if (town >= 0 && town < kTownCount)
            CenterOn(g_TownChartPoints[town].harbourX, g_TownChartPoints[town].harbourY);
        m_anim8X = 1200.0f;
        m_anim8Y = 900.0f;
        m_anim8to15[0].SetPosition(1200, 900, 100);
        m_anim8to15[0].SetRunning(true, true);
        InvalidateView();
        m_lastShownTime = FrameClock::Now();
        // The back buffer may hold another view now, so the next scroll must not copy from it.
        m_pictureIntact = false;
        // Forgets keys held across the switch, which would otherwise keep scrolling. Hiding the
        // chart does the same.
        std::memset(KeyStateTable, 0, sizeof KeyStateTable);
        InvalidateView();
        SetOverviewViewRect();
        if (m_background && m_background->GetImage())
            dod_PrefetchTexture(m_background->GetImage());
        Views().gameScreen->ShowSeaChart();
    } else {
        HideOverviewMapViewRect();
        std::memset(KeyStateTable, 0, sizeof KeyStateTable);
    }
    return old;
}

// Ignores the request: the chart registers its own areas through InvalidateScreenRect and
// InvalidateView.
void CNavMap::InvalidateRect(const DodRect& /*rect*/) {}

void CNavMap::GetCurrentTooltipText(std::string* text) const { *text = m_tooltipText; }

// ---- state ----

void CNavMap::Reset() {
    // The constructor and destructor call this as well, so each step has to work on a chart that
    // has loaded nothing.
    UnlockShipSheets();
    CDrawable::Reset();
    m_background = nullptr;
    // A starting position that holds until CenterOn or the player moves the view.
    m_scrollX = 810;
    m_scrollY = 950;
    auto clearAll = [](C2DAnimation* anims, int count) {
        for (int i = 0; i < count; ++i)
            anims[i].Clear();
    };
    clearAll(m_anim1, 2);
    clearAll(m_anim2, 10);
    clearAll(m_anim3to6, 4);
    clearAll(m_anim7, 3);
    clearAll(m_anim8to15, 8);
    clearAll(&m_anim16, 1);
    clearAll(&m_anim17, 1);
    clearAll(&m_waypointFlag, 1);
    clearAll(m_weatherAnims, 17);
    m_battleMarkers.clear();
    m_battleMarkers.shrink_to_fit();
    for (ChartWeatherSlot& slot : m_weatherSlots)
        slot = ChartWeatherSlot{};
    m_bobOffset = 10;
    m_bobUp = true;
    m_blinkAlpha = 0;
    m_blinkStep = 30;
    m_nextBlinkTime = 0;
    std::memset(m_kontorMarks, 0, sizeof m_kontorMarks);
    m_lastSelection = nullptr;
    ClearGameState();
}

// Drops what belongs to the running game and keeps textures, animations, scroll position and
// kontor marks, so the chart needs no new loading afterwards.
void CNavMap::ClearGameState() {
    m_visibleShips.clear();
    m_fadingShips.clear();
    m_coursePreview.reset();
    for (std::unique_ptr<ChartPolyline>& route : m_routeCache)
        route.reset();
    m_pendingRects.clear();
    m_battleMarkers.clear();
    m_waypointCount = 0;
    for (std::string& label : m_waypointLabels)
        label.clear();
    m_band = ChartBand{};
    m_dragGrab = {-1, -1};
    m_travelDays = -1;
    m_routeColor = kRouteColorNormal;
    m_waypointMode = false;
    m_leftHeld = false;
    m_inputAllowed = false;
    m_fullRedrawRequested = false;
    m_courseDrag = false;
    m_bandActive = false;
    m_tooltipShown = false;
    ClearSoundState();
    m_copyScrollAllowed = true;
    m_pictureIntact = true;
    // Starts the clock now; otherwise the first Tick would measure a long gap and scroll by its
    // largest step.
    m_lastTickTime = FrameClock::Now();
    m_lastPreviewTime = m_lastTickTime;
    m_scrollPeriod = kScrollPeriodMs;
    // Zero lets the first bob step happen in the next Tick that has a selection.
    m_nextBobTime = 0;
    m_chaseTarget = kNone16;
    std::memset(m_portShips, 0, sizeof m_portShips);
    std::memset(m_portConvoyShips, 0, sizeof m_portConvoyShips);
}

// Changes both values in place; without a background it returns false and leaves them alone. A
// background 2400 wide in a view of 1024 limits x to 0 to 1376. Where the view is larger than the
// background, the result is 0.
bool CNavMap::ClampScroll(int32_t* x, int32_t* y) const {
    if (!m_background)
        return false;
    TexRect whole{};
    int32_t bgWidth = kBackgroundWidth;
    int32_t bgHeight = kBackgroundHeight;
    if (m_background->GetRect(0, &whole)) {
        bgWidth = whole.width;
        bgHeight = whole.height;
    }
    *x = std::max(0, std::min(*x, bgWidth - GetWidth()));
    *y = std::max(0, std::min(*y, bgHeight - GetHeight()));
    return true;
}

void CNavMap::SetOverviewViewRect() {
    SetOverviewMapViewRect(static_cast<int32_t>(m_scrollX / kOverviewScaleX),
                           static_cast<int32_t>(m_scrollY / kOverviewScaleY),
                           static_cast<int32_t>(GetWidth() / kOverviewScaleX),
                           static_cast<int32_t>(GetHeight() / kOverviewScaleY));
}

void CNavMap::CenterOn(int32_t x, int32_t y) {
    int32_t sx = x - GetWidth() / 2;
    int32_t sy = y - GetHeight() / 2;
    if (!ClampScroll(&sx, &sy))
        return;
    m_scrollX = sx;
    m_scrollY = sy;
    SetOverviewViewRect();
    InvalidateView();
    // After a jump the back buffer does not match the old scroll position, so the next scroll is
    // painted in full. Tick then allows copying again.
    m_copyScrollAllowed = false;
}

// Adds the half size that CenterOn takes away again, so the position stays and is only limited
// anew to the current size.
void CNavMap::Recenter() { CenterOn(m_scrollX + GetWidth() / 2, m_scrollY + GetHeight() / 2); }

bool CNavMap::ReleaseTextures() {
    // The sheets must be unlocked before their textures are released.
    UnlockShipSheets();
    g_TextureRegistry.ReleaseList(kChartIni, kChartTextureList);
    return true;
}

void CNavMap::InvalidateView() { g_ScreenList.AddDirtyRect(ChartRect()); }

// Marks nothing dirty by itself. It makes the next ScrollByCopy paint instead of copy, and that
// call sets the flag back.
void CNavMap::ForceFullRedraw() { m_pictureIntact = false; }

void CNavMap::InvalidateShipRoute(uint16_t ship) {
    // A ship beyond the cache has nothing cached; the redraw is still wanted.
    if (ship < m_routeCache.size())
        m_routeCache[ship].reset();
    m_fullRedrawRequested = true;
}

// Only grows, so ship numbers in use keep their slots and cached routes survive.
void CNavMap::ResizeRouteCache(uint16_t capacity) {
    if (capacity > m_routeCache.size())
        m_routeCache.resize(capacity);
}

void CNavMap::SetKontorMark(uint16_t trader, int town) {
    // Marks are kept for the current player alone; other traders and towns out of range are
    // ignored.
    if (trader == CurrentSession().m_currentPlayer && town >= 0 && town < kTownCount)
        m_kontorMarks[town] = 1;
}

void CNavMap::ClearKontorMarks() { std::memset(m_kontorMarks, 0, sizeof m_kontorMarks); }

// Tick turns this flag into a repaint of the whole view near its end, and ScrollByCopy does not
// copy while it is set.
void CNavMap::SetWeatherRedraw() { m_fullRedrawRequested = true; }

bool CNavMap::IsShown() const { return IsVisible(); }

void CNavMap::SetShown(bool shown) {
    SetVisible(shown);
    SetEnabled(shown);
}

ChartPos CNavMap::GetTownPoint(int town) const {
    if (town < 0 || town >= kTownCount)
        return {};
    return {g_TownChartPoints[town].harbourX, g_TownChartPoints[town].harbourY};
}

// Also moves the view, so the player is taken to the battle at once.
void CNavMap::AddBattleMarker(int id, int32_t x, int32_t y) {
    m_battleMarkers.push_back({x, y, id});
    InvalidateView();
    CenterOn(x, y);
}

void CNavMap::RemoveBattleMarker(int id) {
    auto it = std::find_if(m_battleMarkers.begin(), m_battleMarkers.end(),
                           [id](const BattleMarker& m) { return m.id == id; });
    if (it == m_battleMarkers.end())
        return;
    // The position must be read before the erase, which makes the iterator invalid.
    const int32_t x = MapToScreenX(it->x);
    const int32_t y = MapToScreenY(it->y);
    m_battleMarkers.erase(it);
    InvalidateScreenRect({x - 25, y - 25, x + 25, y + 25});
}

// The cache keeps ownership; the pointer is good until the ship's route is invalidated or the game
// state is cleared. Null means that nothing is cached.
const ChartPolyline* CNavMap::GetCachedRoute(uint16_t ship) const {
    return ship < m_routeCache.size() ? m_routeCache[ship].get() : nullptr;
}

// ---- helpers ----

DodRect CNavMap::ChartRect() const { return {GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()}; }

// A missing menu and an empty selection both give null, so callers have one case to test.
const std::vector<uint16_t>* CNavMap::SelectedShips() const {
    if (!g_ShipMenu)
        return nullptr;
    const std::vector<uint16_t>* selection = g_ShipMenu->GetSelectedShips();
    return selection && !selection->empty() ? selection : nullptr;
}

CPackedTexture* CNavMap::GetShipSheet(int type) const {
    return type >= 0 && type < 4 ? m_shipSheets[type] : nullptr;
}

// The sprite is centred on the map point: a cell 64 wide at screen x 500 covers 468 to 532. On
// failure the rectangle is left unchanged.
bool CNavMap::GetSpriteRect(int type, int32_t frame, int32_t mapX, int32_t mapY, DodRect* rect) const {
    CPackedTexture* sheet = GetShipSheet(type);
    TexRect cell{};
    if (!sheet || !sheet->GetRect(frame, &cell))
        return false;
    const int32_t left = MapToScreenX(mapX) - cell.width / 2;
    const int32_t top = MapToScreenY(mapY) - cell.height / 2;
    *rect = {left, top, left + cell.width, top + cell.height};
    return true;
}

// Cuts the area to the chart so that it does not dirty neighbouring controls; an area wholly
// outside adds nothing.
void CNavMap::InvalidateScreenRect(const DodRect& rect) {
    const DodRect chart = ChartRect();
    const DodRect cut{std::max(rect.left, chart.left), std::max(rect.top, chart.top),
                      std::min(rect.right, chart.right), std::min(rect.bottom, chart.bottom)};
    if (cut.left < cut.right && cut.top < cut.bottom)
        g_ScreenList.AddDirtyRect(cut);
}

// Marks the area now and once more in the next Tick, so what was drawn there is also painted over
// after it has moved on. The uncut rectangle is stored, since the limits are applied again then.
void CNavMap::InvalidateKept(const DodRect& rect) {
    if (!Overlaps(rect, ChartRect()))
        return;
    InvalidateScreenRect(rect);
    m_pendingRects.push_back(rect);
}

// ---- the frame ----

void CNavMap::Tick() {
    CDrawable::Tick();
    UpdateSoundPanning();
    m_tooltipShown = false;

    std::vector<DodRect> pending;
    // Swapped out first, so areas kept during this Tick wait for the next one.
    pending.swap(m_pendingRects);
    for (const DodRect& rect : pending)
        InvalidateScreenRect(rect);

    ClearDirtyRect();
    const std::vector<uint16_t>* selection = SelectedShips();
    // The menu can change the same vector in place, where the pointer alone would show no
    // difference.
    const uint32_t generation = g_ShipMenu ? g_ShipMenu->GetSelectionGeneration() : 0;
    if (selection != m_lastSelection || generation != m_lastSelectionGeneration) {
        InvalidateView();
        m_lastSelection = selection;
        m_lastSelectionGeneration = generation;
    }

    const int32_t mouseX = g_MouseX;
    const int32_t mouseY = g_MouseY;
    const int32_t screenWidth = g_ScreenWidth;
    const int32_t screenHeight = g_ScreenHeight;
    const uint32_t now = FrameClock::Now();
    const DodRect chart = ChartRect();
    const bool mouseInside =
        mouseX >= chart.left && mouseX < chart.right && mouseY >= chart.top && mouseY < chart.bottom;
    // A value of -1 in x1 stands for no selection band.
    const bool bandShown = m_band.x1 != -1;

    m_inputAllowed = !CParchmentBase::IsAnyOpen();
    int32_t dx = 0;
    int32_t dy = 0;
    bool colourChanged = false;
    static constexpr uint32_t kArrows[4] = {VK_RIGHT, VK_LEFT, VK_UP, VK_DOWN};
    if (!m_inputAllowed || OverviewMapDragging()) {
        for (uint32_t key : kArrows)
            KeyStateTable[key] &= static_cast<uint8_t>(~1u);
        m_hoveredTown = kNoChartTown;
    } else {
        // Runs before the scroll because a changed route colour rules out copying the old picture
        // further down.
        colourChanged = UpdateRouteHover(mouseInside);
        UpdateWaypointMode();

        // The unsigned difference stays right when the clock wraps around.
        const uint32_t elapsed = now - m_lastTickTime;
        const double part = static_cast<double>(elapsed) / static_cast<double>(m_scrollPeriod);
        // One m_scrollPeriod covers the whole background. A hundredth of it gives 24 pixels across
        // and 18 down, and the limit keeps a slow frame from making the view leap.
        const int32_t stepX = static_cast<int32_t>(std::min(part * kBackgroundWidth, double(kMaxScrollStep)));
        const int32_t stepY =
            static_cast<int32_t>(std::min(part * kBackgroundHeight, double(kMaxScrollStep)));
        bool arrow = false;
        if (KeyHeld(VK_RIGHT)) {
            dx += stepX;
            arrow = true;
        }
        if (KeyHeld(VK_LEFT)) {
            dx -= stepX;
            arrow = true;
        }
        if (KeyHeld(VK_UP)) {
            dy -= stepY;
            arrow = true;
        }
        if (KeyHeld(VK_DOWN)) {
            dy += stepY;
            arrow = true;
        }
        // The screen edges scroll only while no arrow is held. Two opposite arrows cancel each
        // other and still shut out the mouse.
        if (!arrow) {
            if (mouseX >= screenWidth - 1)
                dx += stepX;
            if (mouseX <= 1)
                dx -= stepX;
            if (mouseY <= 1)
                dy -= stepY;
            if (mouseY >= screenHeight - 1)
                dy += stepY;
        }
        int32_t x = m_scrollX + dx;
        int32_t y = m_scrollY + dy;
        if (ClampScroll(&x, &y)) {
            // What is left after the limits is the distance really moved, which ScrollByCopy
            // depends on. At the chart's edge it is 0 and nothing is repainted.
            dx = x - m_scrollX;
            dy = y - m_scrollY;
            m_scrollX = x;
            m_scrollY = y;
        } else {
            dx = dy = 0;
        }
        UpdateTravelTimeTooltip();
    }

    m_scrolledThisFrame = false;
    if (dx != 0 || dy != 0) {
        // Must come before ScrollByCopy, which takes the copied part out of this area again.
        InvalidateView();
        if (m_copyScrollAllowed && !colourChanged)
            ScrollByCopy(dx, dy);
        m_lastScrollDx = std::abs(dx);
        m_scrolledThisFrame = true;
        m_copyScrollAllowed = true;
        SetOverviewViewRect();
        if (m_leftHeld && bandShown) {
            // The mouse stands still while the chart moves beneath it, so the open end of the band
            // moves by the same distance in chart coordinates.
            m_band.x2 = std::clamp(m_band.x2 + dx, 0, kBackgroundWidth - 1);
            m_band.y2 = std::clamp(m_band.y2 + dy, ChartTop(), ChartTop() + kBackgroundHeight - 1);
        }
    }

    if (m_band.x1 != -1)
        UpdateSelectionBand();

    if (m_band.x1 == -1 && !m_courseDrag && m_inputAllowed && mouseInside) {
        const TownAtPoint found = CSeaRouter::FindTownAtPoint(
            {static_cast<int16_t>(ScreenToMapX(mouseX)), static_cast<int16_t>(ScreenToMapY(mouseY))});
        m_harbourPoint = {found.point.x, found.point.y};
        const uint16_t town = found.town < kTownCount ? static_cast<uint16_t>(found.town) : kNoChartTown;
        if (town != m_hoveredTown) {
            // Both the button being left and the one being entered change their look; kNoChartTown
            // drops out at the range check.
            for (uint16_t t : {m_hoveredTown, town}) {
                if (t < kTownCount) {
                    const ChartPoint at = TownButtonPos(t);
                    const int32_t sx = MapToScreenX(at.x);
                    const int32_t sy = MapToScreenY(at.y);
                    InvalidateScreenRect({sx, sy, sx + 26, sy + 26});
                }
            }
            m_hoveredTown = town;
        }
    }

    UpdateEventIconTooltips();
    UpdateHarbourMarkerTooltips();
    UpdateVisibleShips();

    // The preview is worked out at most every 100 ms, not in each frame.
    if (m_courseDrag && now - m_lastPreviewTime >= 100) {
        m_lastPreviewTime = now;
        UpdateCourseDrag();
    }

    TickAmbientAndWeather();
    CountPortShips();
    InvalidateFadingShips();

    // Taken up after the updates, so a request made by one of them still counts in this Tick.
    if (m_fullRedrawRequested) {
        InvalidateView();
        m_fullRedrawRequested = false;
    }
    m_lastTickTime = now;

    TickSelectionMarkers(now);
}

bool CNavMap::UpdateRouteHover(bool mouseInside) {
    const uint32_t old = m_routeColor;
    // Leaving the chart with the mouse gives up the drag and its preview.
    if (m_courseDrag && !mouseInside) {
        m_courseDrag = false;
        m_dragGrab = {-1, -1};
        m_coursePreview.reset();
    }
    uint32_t colour = kRouteColorNormal;
    const std::vector<uint16_t>* selection = SelectedShips();
    if (selection && selection->size() == 1 && mouseInside && m_band.x1 == -1 && !m_courseDrag) {
        const CShip* ship = g_Fleet.GetLiveShip((*selection)[0]);
        if (ship && ship->m_route && ship->m_route->Count() >= 2) {
            // Ship positions carry 16 fraction bits: 0x03200000 is pixel 800.
            const int32_t shipX = ship->m_x >> 16;
            const int32_t shipY = ship->m_y >> 16;
            DodRect sprite{};
            // The ship lies on its own route, so the sprite is tested first and takes precedence
            // over the line.
            const bool onSprite = GetSpriteRect(ship->Class(), ship->m_heading, shipX, shipY, &sprite) &&
                                  g_MouseX > sprite.left && g_MouseX < sprite.right &&
                                  g_MouseY > sprite.top && g_MouseY < sprite.bottom;
            // The leg being sailed starts one point before the next target: index 3 searches from
            // point 2, index 0 from point 0.
            const int32_t first = ship->m_routeIndex > 0 ? ship->m_routeIndex - 1 : 0;
            if (!onSprite &&
                CSeaRouter::IsPointOnRoute(ship->m_route->m_points.data(), ship->m_route->Count(), g_MouseX,
                                           g_MouseY - ChartTop(), first, shipX, shipY, m_scrollX, m_scrollY))
                colour = kRouteColorHover;
        }
    }
    m_routeColor = colour;
    if (colour != old) {
        // The route can cross the whole view, so its new colour needs all of it painted.
        InvalidateView();
        return true;
    }
    return false;
}

void CNavMap::CountPortShips() {
    uint8_t single[kTownCount] = {};
    uint8_t convoy[kTownCount] = {};
    if (const CTrader* trader = LocalTrader()) {
        // Follows the chain of the trader's own ships, so no other fleet is counted.
        for (uint16_t i : g_Fleet.ShipChain(trader->m_firstShip, &CShip::m_nextOfOwner)) {
            const CShip* ship = g_Fleet.GetShip(i);
            if (ship->m_state >= 4 || ship->m_currentTown >= kTownCount)
                continue;
            // The reference picks the counter, so ships in a convoy and single ships share the
            // code below.
            uint8_t& count =
                ship->m_convoy != kNone16 ? convoy[ship->m_currentTown] : single[ship->m_currentTown];
            // Stops at 255, where the byte would otherwise wrap to 0 and the harbour would look
            // empty.
            if (count < 255)
                ++count;
        }
    }
    for (int t = 0; t < kTownCount; ++t) {
        // Only harbours whose counts changed are painted again.
        if (single[t] != m_portShips[t] || convoy[t] != m_portConvoyShips[t]) {
            const int32_t x = MapToScreenX(kHarbourMarkerPos[t].x);
            const int32_t y = MapToScreenY(kHarbourMarkerPos[t].y);
            InvalidateScreenRect({x, y, x + 55, y + 25});
        }
        m_portShips[t] = single[t];
        m_portConvoyShips[t] = convoy[t];
    }
}

void CNavMap::InvalidateFadingShips() {
    for (const FadingShip& fading : m_fadingShips) {
        const CShip* ship = g_Fleet.GetShip(static_cast<uint32_t>(fading.ship));
        DodRect sprite{};
        // Repeated in each Tick while the ship is in the list, with 20 pixels to spare on each
        // side.
        if (ship && GetSpriteRect(ship->Class(), ship->m_heading, ship->m_x >> 16, ship->m_y >> 16, &sprite))
            InvalidateScreenRect({sprite.left - 20, sprite.top - 20, sprite.right + 20, sprite.bottom + 20});
    }
}

DodRect CNavMap::MarkerArea(const DodRect& sprite) const {
    int32_t markerHeight = 0;
    TexRect frame{};
    if (CPackedTexture* marker = g_TextureRegistry.Find(30039); marker && marker->GetRect(0, &frame))
        markerHeight = frame.height;
    // Takes the highest lift the marker can have, so one area covers its old and its new place.
    // With lift 10, marker height 20 and sprite top 300 it reaches from 265 to 305.
    const int32_t lift = std::max<int32_t>(std::max<int32_t>(m_bobHeight, m_bobOffset), 10);
    return {sprite.left - 5, sprite.top - lift - markerHeight - 5, sprite.right + 5, sprite.top + 5};
}

void CNavMap::TickSelectionMarkers(uint32_t now) {
    const std::vector<uint16_t>* selection = SelectedShips();
    if (selection) {
        if (now >= m_nextBobTime) {
            m_nextBobTime = now + m_bobPeriod;
            // A height of 0 would give the clamp below a lower limit above its upper one.
            const uint16_t top = std::max<uint16_t>(m_bobHeight, 1);
            // Swings between top and 1. With height 3 the starting value 10 is cut to 3, then
            // follow 2, 1, 2 and 3.
            if (m_bobOffset >= top)
                m_bobUp = false;
            else if (m_bobOffset <= 1)
                m_bobUp = true;
            m_bobOffset = static_cast<uint16_t>(m_bobUp ? m_bobOffset + 1 : m_bobOffset - 1);
            m_bobOffset = std::clamp<uint16_t>(m_bobOffset, 1, top);
            for (uint16_t index : *selection) {
                const CShip* ship = g_Fleet.GetShip(index);
                if (!ship)
                    continue;
                // The marker of a convoy stands over its leader, so that ship's surroundings are
                // repainted instead. Without a valid leader the ship itself is used.
                if (ship->m_convoy != kNone16)
                    if (const CConvoy* convoy = g_Fleet.GetConvoy(ship->m_convoy);
                        convoy && convoy->m_leader != kNone16 && g_Fleet.GetShip(convoy->m_leader))
                        ship = g_Fleet.GetShip(convoy->m_leader);
                DodRect sprite{};
                if (GetSpriteRect(ship->Class(), ship->m_heading, ship->m_x >> 16, ship->m_y >> 16, &sprite))
                    InvalidateScreenRect(MarkerArea(sprite));
            }
        }
    } else {
        // The next selection starts again from the same height and direction.
        m_bobOffset = 10;
        m_bobUp = true;
    }

    if (m_chaseTarget == kNone16)
        return;
    // A target that no longer exists needs no repaint, but the blinking still runs to its end and
    // clears it.
    const CShip* target = g_Fleet.GetShip(m_chaseTarget);
    DodRect sprite{};
    if (target &&
        GetSpriteRect(target->Class(), target->m_heading, target->m_x >> 16, target->m_y >> 16, &sprite))
        InvalidateScreenRect(MarkerArea(sprite));
    if (now < m_nextBlinkTime)
        return;
    m_nextBlinkTime = now + 35;
    const int32_t alpha = m_blinkAlpha + m_blinkStep;
    // One rise and one fall. From 0 with step 30 it goes up to 240 and is held at 255, then falls
    // to 15 and is held at 0, where the target is dropped. The step is positive again by then,
    // ready for the next target.
    if (alpha > 255) {
        m_blinkAlpha = 255;
        m_blinkStep = static_cast<int8_t>(-m_blinkStep);
    } else if (alpha < 0) {
        m_blinkAlpha = 0;
        m_blinkStep = static_cast<int8_t>(-m_blinkStep);
        m_chaseTarget = kNone16;
    } else {
        m_blinkAlpha = static_cast<uint8_t>(alpha);
    }
}

namespace {

// The rows of a block of the locked back buffer, moved one by one in the direction of the
// move so that no row is read after it was written; each row's own overlap is memmove's. The
// back buffer is 32-bit; false (nothing moved) when it cannot be locked, is not 32-bit or the
// block does not lie inside it.
bool MoveBackBufferRows(int32_t srcLeft, int32_t srcTop, int32_t dstLeft, int32_t dstTop, int32_t width,
                        int32_t height) {
    TextureLockRecord record{};
    // Handle -1 is the back buffer, and 3 joins reading and writing, since the rows are source and
    // target at once.
    if (!dod_LockTexture(-1, &record, 3))
        return false;
    // The larger of the two corners decides whether both blocks fit. Without these checks the
    // moves below could leave the buffer.
    const bool usable = record.pixels && !record.palette && record.pitch >= record.width * 4 &&
                        srcLeft >= 0 && dstLeft >= 0 && srcTop >= 0 && dstTop >= 0 &&
                        std::max(srcLeft, dstLeft) + width <= record.width &&
                        std::max(srcTop, dstTop) + height <= record.height;
    if (usable) {
        auto* base = static_cast<uint8_t*>(record.pixels);
        const size_t pitch = static_cast<size_t>(record.pitch);
        const size_t bytes = static_cast<size_t>(width) * 4;
        for (int32_t i = 0; i < height; ++i) {
            // Moving down by 5 has to begin at the last row, or row 5 would be overwritten before
            // it is read.
            const int32_t row = dstTop <= srcTop ? i : height - 1 - i;
            std::memmove(base + size_t(dstTop + row) * pitch + size_t(dstLeft) * 4,
                         base + size_t(srcTop + row) * pitch + size_t(srcLeft) * 4, bytes);
        }
    }
    dod_UnlockTexture(-1);
    return usable;
}

}  // namespace

// The back buffer still holds last frame's chart: shift it by the scroll instead of painting
// it again.
void CNavMap::ScrollByCopy(int32_t dx, int32_t dy) {
    // Tick has already marked the whole chart dirty, so returning early is enough to have it
    // painted. That painting makes the picture usable again, which is why the flag is set here.
    if (m_band.x1 != -1 || m_fullRedrawRequested || m_drawCount == 0 || !m_pictureIntact) {
        m_pictureIntact = true;
        return;
    }
    if (dx == 0 && dy == 0)
        return;
    const DodRect chart = ChartRect();
    const int32_t width = chart.right - chart.left - std::abs(dx);
    const int32_t height = chart.bottom - chart.top - std::abs(dy);
    // A scroll as wide or as high as the view leaves nothing of the old picture to keep.
    if (width <= 0 || height <= 0)
        return;
    // The part of the old picture that stays visible, and where it goes.
    const int32_t srcLeft = chart.left + std::max(dx, 0);
    const int32_t srcTop = chart.top + std::max(dy, 0);
    const int32_t dstLeft = chart.left + std::max(-dx, 0);
    const int32_t dstTop = chart.top + std::max(-dy, 0);

    // A copy that cannot be made leaves the whole chart to be painted, as it already is.
    if (!MoveBackBufferRows(srcLeft, srcTop, dstLeft, dstTop, width, height))
        return;
    // Nothing is painted there this frame, but the present copies only the clip region: Draw
    // gives the area back to it once the chart is painted.
    m_copiedRect = {dstLeft, dstTop, dstLeft + width, dstTop + height};
    // Comes before the additions below, which lie partly inside this area and would be lost again.
    g_ScreenList.SubtractDirtyRect(m_copiedRect);
    // What was drawn over last frame's chart moved with it: paint it again where it was and
    // where the copy put it.
    auto again = [&](const DodRect& rect) {
        InvalidateScreenRect(rect);
        InvalidateScreenRect(Shifted(rect, -dx, -dy));
    };
    Point3 cursor{};
    g_ScreenList.GetCursorPos(&cursor);
    if (C2DAnimation* animation = g_ScreenList.GetCurrentCursor()) {
        Point3 size{};
        animation->GetSize(&size);
        // The margin of 64 leaves room for cursor pictures that reach beyond their position.
        again({cursor.x - 64, cursor.y - 64, cursor.x + std::max(size.x, 64) + 64,
               cursor.y + std::max(size.y, 64) + 64});
    } else {
        again({cursor.x - 64, cursor.y - 64, cursor.x + 64, cursor.y + 64});
    }
    if (m_tooltipShown || !m_tooltipText.empty())
        again({m_tooltipX - 8, m_tooltipY - 8, m_tooltipX + 400, m_tooltipY + 40});
    if (CScreen* screen = g_GameScreen) {
        for (int32_t i = 0; i < screen->GetChildCount(); ++i) {
            CDrawable* child = screen->GetChildAt(i);
            Point3 offset{};
            // The chart itself is a child of this screen too and must be passed over, or the whole
            // copy would be painted again.
            if (!child || child == this || !child->IsVisible() || !screen->GetChildOffset(child, &offset))
                continue;
            // A child's own position is relative, so the offset from the screen is added before
            // comparing it with the chart.
            const int32_t x = offset.x + child->GetX();
            const int32_t y = offset.y + child->GetY();
            const DodRect rect{x, y, x + child->GetWidth(), y + child->GetHeight()};
            if (Overlaps(rect, chart))
                again(rect);
        }
    }
    for (CParchmentBase* parchment : g_OpenParchments) {
        const int32_t x = parchment->GetX();
        const int32_t y = parchment->GetY();
        again({x, y, x + parchment->GetWidth(), y + parchment->GetHeight()});
    }
}
