/*
 * Draws a small overview of the sea chart and turns clicks on it into chart movement and ship
 * orders. Tick rebuilds the ship points from the fleet, steps the blink level, retires faded
 * markers and marks the changed spots as dirty; Draw then paints from those lists. Stored points
 * are in overview pixels relative to the map's corner, while ship positions come in map pixels and
 * pass through the ToOverview functions first. Marker levels fall in Draw and are checked in Tick,
 * so fading needs both to run. Mouse input changes nothing in the fleet here: it is passed to
 * g_NavMap or g_ShipMenu.
 */
#include "gamescreen/SeaMap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "2DLib/FrameClockStep.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "common/SessionLink.h"
#include "files/IniCache.h"
#include "fleet/Fleet.h"
#include "fleet/SeaRouter.h"
#include "gamescreen/ChartTables.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SideMenuShip.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/LightningView.h"
#include "world/Trader.h"
#include "world/World.h"

extern CIniCache g_IniCache;

CSeaMap* g_SeaMap = nullptr;

namespace {

constexpr int32_t kPictureX = 7;
constexpr int32_t kPictureY = 8;
constexpr uint32_t kBlinkPeriodMs = 35;
constexpr uint32_t kOfficeTownColour = 0xFF0000FF;
constexpr uint32_t kTownColour = 0xFFB40000;
constexpr uint32_t kInPortColour = 0xFFBFBFFF;
constexpr uint32_t kOwnShipColour = 0xFF0000FF;
constexpr uint32_t kHumanShipColour = 0xFFFF0000;
constexpr uint32_t kViewRectColour = 0xFF646464;

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

// The local player's trader, null when the index is not one of the traders.
const CTrader* LocalTrader() {
    // The session's player index is compared with the trader count first, so a player who is no
    // trader gives null and callers have to test for it.
    const uint32_t player = LocalPlayer();
    return player < g_World.GetTraderCount() ? g_World.GetTrader(static_cast<uint16_t>(player)) : nullptr;
}

// Ship positions are fixed-point with the whole map pixels in the upper 16 bits: 0x00640000 is
// pixel 100. The fraction is dropped.
int32_t MapX(const CShip& ship) { return ship.m_x >> 16; }
int32_t MapY(const CShip& ship) { return ship.m_y >> 16; }

// The UI's selection (the ship menu's, convoys whole); empty when none.
std::vector<uint16_t> Selection() {
    std::vector<uint16_t> ships;
    if (!g_ShipMenu)
        return ships;
    const uint16_t* list = nullptr;
    uint8_t kind = 0;
    const uint32_t count = g_ShipMenu->GetSelectedShips(&list, &kind, true);
    // The indexes are copied, so callers can walk the result without holding on to the menu's own
    // list. A null list leaves the result empty whatever the count says.
    if (list)
        ships.assign(list, list + count);
    return ships;
}

bool Selected(const std::vector<uint16_t>& selection, uint16_t ship) {
    return std::find(selection.begin(), selection.end(), ship) != selection.end();
}

// Drawn as one-pixel-high strips whose width shrinks with the distance from the middle row. Radius
// 3 gives seven strips of 1, 3, 5, 7, 5, 3 and 1 pixels.
void FillDiamond(int32_t d, int32_t e, int32_t radius) {
    for (int32_t k = -radius; k <= radius; ++k) {
        const int32_t half = radius - std::abs(k);
        dod_FillSolidRect(d - half, e + k, 2 * half + 1, 1);
    }
}

void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    dod_DrawLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                 static_cast<float>(y2));
}

}  // namespace

// Reset also works out the town points from the button positions, so the markers have their places
// before any picture is loaded.
CSeaMap::CSeaMap() : CDrawable("CSeaMap") { Reset(); }

CSeaMap::~CSeaMap() { Reset(); }

std::string CSeaMap::GetClassName() const { return "CSeaMap"; }

// The cast truncates, so rounding matters by one pixel: map x 923 divided by 9.23077 is 99.99,
// which gives 99 unrounded and 100 rounded.
int32_t CSeaMap::ToOverviewX(double mapX, bool rounded) {
    return static_cast<int32_t>(mapX / kSeaMapScaleX + (rounded ? 0.5 : 0.0));
}
int32_t CSeaMap::ToOverviewY(double mapY, bool rounded) {
    return static_cast<int32_t>(mapY / kSeaMapScaleY + (rounded ? 0.5 : 0.0));
}
// One overview pixel covers about nine map pixels, so the way back is coarse. Overview x 10
// becomes map x 92; 92 converted again gives 10 when rounded but 9 when not.
int32_t CSeaMap::ToMapX(double x, bool rounded) {
    return static_cast<int32_t>(x * kSeaMapScaleX + (rounded ? 0.5 : 0.0));
}
int32_t CSeaMap::ToMapY(double y, bool rounded) {
    return static_cast<int32_t>(y * kSeaMapScaleY + (rounded ? 0.5 : 0.0));
}

bool CSeaMap::LoadFromIni(const char* file, int32_t section) {
    char name[32];
    std::snprintf(name, sizeof name, "SEAMAP%d", section);
    char picture[260];
    g_IniCache.GetString(name, "BGTexFile", "./scripts/default.ini", picture, sizeof picture, file);
    // The previous picture is released before the new one is loaded, so loading again does not
    // leak. If the new one fails, m_picture is null, the old size stays and Draw leaves the
    // background out.
    if (m_picture)
        dod_FreeMemoryTexture(m_picture);
    m_picture = LoadMemoryTextureFromArchive(picture, 0);
    if (!m_picture)
        return false;
    TextureInfoRecord info{};
    dod_GetTextureInfo(m_picture, &info);
    // The picture is drawn at (7, 8) inside the map, so the extra 19 and 23 pixels leave a border
    // of 12 pixels at the right and 15 at the bottom.
    m_mapWidth = info.width + 19;
    m_mapHeight = info.height + 23;
    SetSize(m_mapWidth, m_mapHeight, 0);
    return true;
}

// Nothing is written; the false result tells the caller so.
bool CSeaMap::SaveToIni(const char*, int32_t) { return false; }

void CSeaMap::Reset() {
    CDrawable::Reset();
    if (m_picture)
        dod_FreeMemoryTexture(m_picture);
    // Cleared right after the release, because the destructor calls Reset again and must not free
    // the same texture twice.
    m_picture = nullptr;
    m_drag = false;
    m_ownPoints.clear();
    m_sightedPoints.clear();
    m_sightedShips.clear();
    m_viewShown = false;
    m_view = {};
    for (int town = 0; town < kTownCount; ++town) {
        const ChartPoint button = TownButtonPos(town);
        // Towns start inactive with a level below zero, so no town flashes until StartTownMarker
        // raises its level.
        m_towns[static_cast<size_t>(town)] = {static_cast<int16_t>(ToOverviewX(button.x, true)),
                                              static_cast<int16_t>(ToOverviewY(button.y, true)), -10, false};
    }
    m_fading.clear();
    m_blinkLevel = 0;
    m_blinkStep = 30;
    m_blinkClock = 0;
    m_inPort.fill(0);
    m_townHighlight = false;
}

void CSeaMap::ClearGameState() {
    m_ownPoints.clear();
    // The sighted points and the sighted ship indexes belong together by position, so they are
    // emptied together; Draw reads one index for each point.
    m_sightedPoints.clear();
    m_sightedShips.clear();
}

void CSeaMap::InvalidateLocal(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t x = GetX();
    const int32_t y = GetY();
    g_ScreenList.AddDirtyRect({x + left, y + top, x + right, y + bottom});
}

// Five pixels to each side are enough for the largest thing drawn at a point: the white outline
// round the shown town reaches four pixels, the filled diamonds three.
void CSeaMap::InvalidatePoint(int32_t px, int32_t py) { InvalidateLocal(px - 5, py - 5, px + 5, py + 5); }

// Has to run while the lists still hold the old positions; once they are cleared nothing knows
// which spots need repainting.
void CSeaMap::InvalidateShipPoints() {
    for (const Point16& p : m_ownPoints)
        InvalidatePoint(p.x, p.y);
    for (const Point16& p : m_sightedPoints)
        InvalidatePoint(p.x, p.y);
}

void CSeaMap::SetViewRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // The old outline is marked before m_view is overwritten and the new one afterwards. Without
    // the first step the old lines would stay on the screen.
    InvalidateLocal(m_view.left - 10, m_view.top - 10, m_view.right + 10, m_view.bottom + 10);
    m_view = {left, top, right, bottom};
    InvalidateLocal(left - 10, top - 10, right + 10, bottom + 10);
    m_viewShown = true;
}

void CSeaMap::ClearViewRect() {
    // Uses the old rectangle, so it must come before m_view is set to zero.
    InvalidateLocal(m_view.left - 10, m_view.top - 10, m_view.right + 10, m_view.bottom + 10);
    m_viewShown = true;
    m_view = {0, 0, 0, 0};
}

void CSeaMap::AddFadingMarker(int32_t x, int32_t y) {
    if (!IsVisible() || CurrentSession().m_speedMode == kSpeedFast)
        return;
    // Map coordinates are cut to 16 bits before the conversion. Map x 920 and 923 both round to
    // overview x 100, so with the same y the second sighting adds nothing, and the first marker
    // keeps its current level instead of starting afresh.
    const int16_t px = static_cast<int16_t>(ToOverviewX(static_cast<uint16_t>(x), true));
    const int16_t py = static_cast<int16_t>(ToOverviewY(static_cast<uint16_t>(y), true));
    for (const Marker& m : m_fading)
        if (m.x == px && m.y == py)
            return;
    // Appending keeps the list in order of age, which RemoveOldestMarker relies on. A level of 255
    // drops by 10 per drawing, so the marker falls below zero after 26 drawings.
    m_fading.push_back({px, py, 255, true});
}

void CSeaMap::RemoveOldestMarker() {
    if (!m_fading.empty())
        m_fading.erase(m_fading.begin());
}

// Writes a ship into a given slot and grows both lists in step if the slot lies beyond their end;
// slots skipped over hold zeros until they are filled. CollectShips passes the current size and so
// appends. Negative slots are ignored.
void CSeaMap::AddSightedShip(int32_t slot, int32_t mapX, int32_t mapY, int32_t ship) {
    if (slot < 0)
        return;
    const size_t at = static_cast<size_t>(slot);
    if (m_sightedPoints.size() <= at) {
        m_sightedPoints.resize(at + 1);
        m_sightedShips.resize(at + 1);
    }
    const Point16 p{static_cast<int16_t>(ToOverviewX(mapX, false)),
                    static_cast<int16_t>(ToOverviewY(mapY, false))};
    m_sightedPoints[at] = p;
    m_sightedShips[at] = ship;
    InvalidatePoint(p.x, p.y);
}

// Walks the owner's ship chain twice, first for the ships in sight and then for the own points.
// With no local trader the lists stay as they are; on a hidden map they are emptied and not
// refilled, which is why SetVisible shows the map briefly before calling this.
void CSeaMap::CollectShips() {
    const CTrader* local = LocalTrader();
    if (!local)
        return;
    InvalidateShipPoints();
    m_ownPoints.clear();
    m_sightedPoints.clear();
    m_sightedShips.clear();
    const bool visible = IsVisible();
    const std::vector<uint16_t> selection = Selection();
    for (uint16_t i : g_Fleet.ShipChain(local->m_firstShip, &CShip::m_nextOfOwner)) {
        const CShip& own = *g_Fleet.GetShip(i);
        if (own.m_state != kShipStateAtSea || !visible)
            continue;
        // A ship seen by two own ships is entered twice, which only paints the same square twice.
        // Entries of kNone16 are unused places in the sight list.
        for (uint16_t other : own.m_shipsInSight) {
            const CShip* seen = other != kNone16 ? g_Fleet.GetShip(other) : nullptr;
            if (seen && (seen->m_state == kShipStatePirate || seen->m_state == kShipStateAtSea))
                AddSightedShip(static_cast<int32_t>(m_sightedPoints.size()), MapX(*seen), MapY(*seen), other);
        }
    }
    if (!visible)
        return;
    for (uint16_t i : g_Fleet.ShipChain(local->m_firstShip, &CShip::m_nextOfOwner)) {
        const CShip& own = *g_Fleet.GetShip(i);
        // A sunk ship keeps its point only while it is selected, so the player can still find it
        // on the map.
        if (own.m_state == kShipStateAtSea || (own.m_state == kShipStateSunk && Selected(selection, i))) {
            const Point16 p{static_cast<int16_t>(ToOverviewX(MapX(own), true)),
                            static_cast<int16_t>(ToOverviewY(MapY(own), true))};
            m_ownPoints.push_back(p);
            InvalidatePoint(p.x, p.y);
        }
    }
}

// The marks are flags, not counts: three ships in one town still give 1. A town index outside the
// range means the ship is in no town, and without a local trader the marks stay zero.
std::array<uint8_t, kTownCount> CSeaMap::ComputeInPortMarks() const {
    std::array<uint8_t, kTownCount> marks{};
    if (const CTrader* local = LocalTrader())
        for (uint16_t i : g_Fleet.ShipChain(local->m_firstShip, &CShip::m_nextOfOwner)) {
            const CShip& ship = *g_Fleet.GetShip(i);
            if (ship.m_currentTown < kTownCount && ship.m_state < 4)
                marks[ship.m_currentTown] = 1;
        }
    return marks;
}

// Calling it for a town that is still flashing starts the flash again at full brightness.
void CSeaMap::StartTownMarker(int town) {
    Marker& m = m_towns[static_cast<size_t>(town)];
    m.level = 255;
    m.active = true;
    InvalidatePoint(m.x, m.y);
}

void CSeaMap::OnMouse(const Point3& point, int32_t code) {
    CDrawable::OnMouse(point, code);
    // Any mouse event ends the drag state; the press handled below sets it again.
    m_drag = false;
    const int32_t px = point.x - GetX();
    const int32_t py = point.y - GetY();
    // An open parchment takes the mouse: code -2 answers the town choice, and the other codes stop
    // here, so neither the chart nor the ships move.
    if (CParchmentBase::IsAnyOpen()) {
        if (code == -2 && g_ShipMenu) {
            const RoutePoint at{static_cast<int16_t>(ToMapX(px, true)),
                                static_cast<int16_t>(ToMapY(py, true))};
            g_ShipMenu->OnTownChosen(static_cast<uint8_t>(CSeaRouter::FindTownAtPoint(at).town));
        }
        return;
    }
    if (code == 1) {
        Invalidate();
        InvalidateLocal(0, 0, GetWidth(), GetHeight());
        if (g_NavMap) {
            g_NavMap->CenterOn(ToMapX(px, false), ToMapY(py, false));
            // The chart and the town view take turns on the screen, so showing the chart hides the
            // town view.
            if (!g_NavMap->IsVisible()) {
                g_NavMap->SetVisible(true);
                g_NavMap->SetEnabled(true);
                if (g_TownView) {
                    g_TownView->SetVisible(false);
                    g_TownView->SetEnabled(false);
                }
            }
        }
        m_drag = true;
        return;
    }
    if (code != -3 || !g_NavMap)
        return;
    // One selected ship of the local player is enough; it decides whether the town is highlighted
    // and flashes, not whether the order is passed on.
    bool own = false;
    for (uint16_t ship : Selection())
        if (g_Fleet.GetShipOwner(ship) == LocalPlayer())
            own = true;
    const int32_t mapX = ToMapX(px, true);
    const int32_t mapY = ToMapY(py, true);
    // The target is a point on the screen's chart, so the scroll offset is taken off: a click at
    // overview x 100 is map x 923, and with the chart scrolled to 800 the target is x 123. It may
    // lie outside the visible part.
    Point3 target{mapX - g_NavMap->GetScrollX(), g_NavMap->ChartTop() + mapY - g_NavMap->GetScrollY(), 0};
    int hit = -1;
    for (int town = 0; town < kTownCount; ++town) {
        const Marker& m = m_towns[static_cast<size_t>(town)];
        // A click up to three pixels from a town point in both directions counts as the town. If
        // two towns qualify, the one with the higher index wins.
        if (std::abs(m.x - px) <= 3 && std::abs(m.y - py) <= 3) {
            hit = town;
            const ChartPoint button = TownButtonPos(town);
            // Aims at a fixed spot of the town button instead of the clicked point, since a miss
            // of three overview pixels would be over twenty map pixels on the chart.
            target = {button.x + 11 - g_NavMap->GetScrollX(),
                      g_NavMap->ChartTop() + button.y + 11 - g_NavMap->GetScrollY(), 0};
        }
    }
    if (own && hit >= 0)
        g_NavMap->SetHoveredTown(static_cast<uint16_t>(hit));
    g_NavMap->SendSelectionTo(target);
    if (own && hit >= 0) {
        // The hovered town is set just for the duration of the order and is taken back here, so
        // the chart does not go on treating the town as pointed at.
        g_NavMap->SetHoveredTown(kNoChartTown);
        StartTownMarker(hit);
    }
}

void CSeaMap::Tick() {
    if (g_NavMap)
        g_NavMap->UpdateWaypointMode();
    // CollectShips marks the old points as well, but it returns early when there is no local
    // trader; this call covers that case.
    InvalidateShipPoints();
    CollectShips();

    const uint32_t now = g_FrameTime;
    // The signed difference keeps working when the millisecond counter wraps: a clock of
    // 0xFFFFFFF0 and a time of 5 are 21 ms apart.
    if (static_cast<int32_t>(now - m_blinkClock) > 0) {
        m_blinkClock += kBlinkPeriodMs;
        // After a long frame the clock jumps to the present, so missed steps are not made up for.
        // From 1000, a frame at 1010 moves the clock to 1035, while one at 1100 moves it to 1100.
        if (static_cast<int32_t>(now - m_blinkClock) > 0)
            m_blinkClock = now;
        // The level swings between 0 and 255 and turns at the ends: 240 plus 30 is cut to 255 and
        // the step becomes -30, then 15 minus 30 is cut to 0 and the step becomes 30 again. The
        // sum is an int32_t, so it cannot wrap in the byte.
        const int32_t sum = m_blinkLevel + m_blinkStep;
        if (sum > 255) {
            m_blinkLevel = 255;
            m_blinkStep = static_cast<int8_t>(-m_blinkStep);
        } else if (sum < 0) {
            m_blinkLevel = 0;
            m_blinkStep = static_cast<int8_t>(-m_blinkStep);
        } else {
            m_blinkLevel = static_cast<uint8_t>(sum);
        }
    }

    for (Marker& m : m_towns) {
        if (m.active && m.level < 0)
            m.active = false;
        if (m.active)
            InvalidatePoint(m.x, m.y);
    }
    for (size_t i = 0; i < m_fading.size();) {
        const Marker m = m_fading[i];
        InvalidatePoint(m.x, m.y);
        // Older markers have lower levels, so an expired one has only expired ones before it, and
        // those are already gone: i is 0 here. The index stays put because the next marker moves
        // into this place.
        if (m.level < 0) {
            // Every marker fades at the same pace: the expired one is the oldest.
            RemoveOldestMarker();
            continue;
        }
        ++i;
    }

    const std::array<uint8_t, kTownCount> marks = ComputeInPortMarks();
    for (int town = 0; town < kTownCount; ++town) {
        // Only a change counts: an arrival starts a flash, and the last departure repaints the
        // town without its port mark.
        if (marks[static_cast<size_t>(town)] == m_inPort[static_cast<size_t>(town)])
            continue;
        m_inPort[static_cast<size_t>(town)] = marks[static_cast<size_t>(town)];
        if (marks[static_cast<size_t>(town)])
            StartTownMarker(town);
        else
            InvalidatePoint(m_towns[static_cast<size_t>(town)].x, m_towns[static_cast<size_t>(town)].y);
    }

    const std::vector<uint16_t> selection = Selection();
    for (uint16_t i : selection) {
        const CShip* ship = g_Fleet.GetShip(i);
        if (ship && ship->m_owner == LocalPlayer() && ship->m_currentTown < kTownCount) {
            const Marker& m = m_towns[ship->m_currentTown];
            // The blinking diamond of a selected ship in port has to be repainted in each tick,
            // though the ship itself does not move.
            InvalidatePoint(m.x, m.y);
            m_townHighlight = true;
        }
    }
    // The towns highlighted before are not remembered, so once the selection is empty each town
    // point is repainted one time to remove the blinking diamond.
    if (m_townHighlight && selection.empty()) {
        for (const Marker& m : m_towns)
            InvalidatePoint(m.x, m.y);
        m_townHighlight = false;
    }
    // Follows the chart's visibility in each tick, so a value set by SetViewRect or ClearViewRect
    // lasts until the next one.
    m_viewShown = g_NavMap != nullptr && g_NavMap->IsVisible();
}

bool CSeaMap::SetVisible(bool visible) {
    if (visible) {
        // Taking over the current port marks now keeps Tick from seeing them as arrivals and
        // flashing all these towns when the map appears.
        m_inPort = ComputeInPortMarks();
        const bool was = IsVisible();
        // Collecting needs the map shown.
        CDrawable::SetVisible(true);
        CollectShips();
        // The earlier state is put back so that the comparison below still sees a real change and
        // marks the whole map dirty.
        CDrawable::SetVisible(was);
    }
    if (visible != IsVisible())
        InvalidateLocal(0, 0, GetWidth(), GetHeight());
    return CDrawable::SetVisible(visible);
}

bool CSeaMap::Deactivate() {
    m_drag = false;
    CDrawable::Deactivate();
    return true;
}

// Rectangles passed in here are dropped; the map enters its dirty areas itself through
// InvalidateLocal.
void CSeaMap::InvalidateRect(const DodRect&) {}

void CSeaMap::AddDirtyToClip(Point3 origin) {
    if (GetDrawCount() == 0)
        CDrawable::AddDirtyToClip(origin);
}

void CSeaMap::DrawTownMarkers() {
    if (!LocalTrader())
        return;
    const int32_t x0 = GetX();
    const int32_t y0 = GetY();
    // With no town view the value is -1, which matches no town, so no outline is drawn.
    const int shownTown = g_TownView ? g_TownView->ShownTown() : -1;
    const bool chartShown = g_NavMap != nullptr && g_NavMap->IsVisible();
    for (int town = 0; town < kTownCount; ++town) {
        const Marker& m = m_towns[static_cast<size_t>(town)];
        const int32_t d = x0 + m.x;
        const int32_t e = y0 + m.y;
        const bool office = g_NavMap != nullptr && g_NavMap->HasKontorMark(town);
        dod_SetConstantColor(office ? kOfficeTownColour : kTownColour);
        FillDiamond(d, e, 3);
        if (m_inPort[static_cast<size_t>(town)]) {
            dod_SetConstantColor(kInPortColour);
            // Two crossing lines of one pixel to each side make a small plus in the middle of the
            // diamond.
            Line(d, e - 1, d, e + 1);
            Line(d - 1, e, d + 1, e);
        }
        // The outline tells which town the town view shows, so it is left out while the chart is
        // visible.
        if (!chartShown && town == shownTown) {
            dod_SetConstantColor(0xFFFFFFFF);
            Line(d - 4, e, d, e - 4);
            Line(d, e - 4, d + 4, e);
            Line(d + 4, e, d, e + 4);
            Line(d, e + 4, d - 4, e);
        }
    }
}

void CSeaMap::Draw(intptr_t target, Point3 /*origin*/) {
    const DodRect whole{GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()};
    // Leaving here also leaves the marker levels alone, so markers do not fade while the map is
    // hidden or outside the clipping region.
    if (!IsVisible() || !dod_IsRectInClippingRegion(&whole))
        return;
    const int32_t x0 = GetX();
    const int32_t y0 = GetY();
    // Destination, colour and source are saved here and put back at the end. A return added in
    // between would have to restore them too.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_GetConstantColor();
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(m_picture));

    if (m_picture) {
        TextureInfoRecord info{};
        dod_GetTextureInfo(m_picture, &info);
        dod_SetConstantColor(0xFFFFFFFF);
        dod_DrawBitmapRect(0, 0, x0 + kPictureX, y0 + kPictureY, info.width, info.height);
    }
    dod_SetRenderSource(0);
    DrawTownMarkers();

    const uint32_t local = LocalPlayer();
    for (size_t i = 0; i < m_sightedPoints.size(); ++i) {
        // The index was stored by CollectShips, so the ship is looked up again and skipped if it
        // is no longer there.
        const CShip* ship = g_Fleet.GetShip(static_cast<uint32_t>(m_sightedShips[i]));
        if (!ship)
            continue;
        const CTrader* owner =
            ship->m_owner < g_World.GetTraderCount() ? g_World.GetTrader(ship->m_owner) : nullptr;
        uint32_t colour = 0xFF000000;
        // Black stays for pirates, for ships without a valid owner and for owned ships with the
        // attack flag set. The others are coloured by whether a human or a computer trader owns
        // them.
        if (ship->m_state != kShipStatePirate && !(owner && ship->m_attackFlag) && owner)
            colour = owner->IsHuman() ? kHumanShipColour : 0xFFFFFFFF;
        dod_SetConstantColor(colour);
        dod_FillSolidRect(x0 + m_sightedPoints[i].x - 3, y0 + m_sightedPoints[i].y - 3, 5, 5);
    }
    dod_SetConstantColor(kOwnShipColour);
    for (const Point16& p : m_ownPoints)
        dod_FillSolidRect(x0 + p.x - 3, y0 + p.y - 3, 5, 5);

    // CollectShips takes no ships attacking a town into m_ownPoints, so they are found through the
    // chain here and drawn as a thick cross, still in the own ship colour set above.
    if (const CTrader* trader = LocalTrader()) {
        for (uint16_t i : g_Fleet.ShipChain(trader->m_firstShip, &CShip::m_nextOfOwner)) {
            const CShip& ship = *g_Fleet.GetShip(i);
            if (ship.m_state != kShipStateAttackingTown)
                continue;
            const int32_t u = x0 + ToOverviewX(MapX(ship), true) - 3;
            const int32_t v = y0 + ToOverviewY(MapY(ship), true) - 3;
            Line(u, v, u + 4, v + 4);
            Line(u, v + 4, u + 4, v);
            Line(u + 1, v + 4, u + 3, v + 1);
            Line(u, v + 1, u + 3, v + 4);
        }
    }

    // The blink level is repeated in the three colour bytes over a fixed half-transparent alpha:
    // level 240 gives 0x80F0F0F0, a light grey.
    dod_SetConstantColor(0x80000000u + m_blinkLevel * 0x010101u);
    for (uint16_t i : Selection()) {
        const CShip* ship = g_Fleet.GetShip(i);
        if (!ship || ship->m_owner != local || ship->m_state == 12 || ship->m_state == 17 ||
            ship->m_state > 18)
            continue;
        // A ship in port blinks as a diamond on its town's point, one outside as a square over its
        // own ship point.
        if (ship->m_currentTown < kTownCount) {
            const Marker& m = m_towns[ship->m_currentTown];
            FillDiamond(x0 + m.x, y0 + m.y, 2);
        } else {
            dod_FillSolidRect(x0 + ToOverviewX(MapX(*ship), true) - 3,
                              y0 + ToOverviewY(MapY(*ship), true) - 3, 5, 5);
        }
    }

    for (Marker& m : m_towns) {
        if (!m.active)
            continue;
        // The level can already be below zero if the map is drawn twice before the next Tick. The
        // clamp turns that into black; a negative number would spill into the other colour bytes.
        dod_SetConstantColor(0xFF000000u + static_cast<uint32_t>(std::clamp(m.level, 0, 255)) * 0x010101u);
        FillDiamond(x0 + m.x, y0 + m.y, 2);
        // The fading goes by drawings, not by time, and Tick keeps it going by marking active
        // markers dirty.
        m.level -= 10;
    }
    for (Marker& m : m_fading) {
        dod_SetConstantColor(0xFF000000u + static_cast<uint32_t>(std::clamp(m.level, 0, 255)) * 0x010101u);
        FillDiamond(x0 + m.x, y0 + m.y, 2);
        m.level -= 10;
    }

    if (m_viewShown && g_NavMap && g_NavMap->IsVisible()) {
        // Clipped to the dirty region and to the map, so the outline never leaves the map.
        DodRect oldClip{};
        dod_GetClipRect_r(&oldClip);
        dod_SetClipRect_r(&whole);
        const int32_t oldClipping = dod_Set2dClippingMode(3);
        dod_SetConstantColor(kViewRectColour);
        const DodRect& r = m_view;
        Line(x0 + r.left, y0 + r.top, x0 + r.right, y0 + r.top);
        // The upright lines start and end one pixel inside the level ones, which already cover the
        // corners.
        Line(x0 + r.left, y0 + r.top + 1, x0 + r.left, y0 + r.bottom - 1);
        Line(x0 + r.left, y0 + r.bottom, x0 + r.right, y0 + r.bottom);
        Line(x0 + r.right, y0 + r.top + 1, x0 + r.right, y0 + r.bottom - 1);
        dod_Set2dClippingMode(oldClipping);
        dod_SetClipRect_r(&oldClip);
    }

    dod_SetRenderSource(oldSource);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
