// The sea chart under the mouse: clicks on ships, towns, harbour and battle markers, the
// rubber band, and the course drag that bends a sailing ship's route.
#include <algorithm>
#include <cmath>
#include <memory>

#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/ParchmentBase.h"
#include "battle/SeaBattleList.h"
#include "common/CommandTypes.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/ChartExtent.h"
#include "fleet/Fleet.h"
#include "fleet/SeaRouter.h"
#include "gamescreen/ChartTables.h"
#include "gamescreen/NavMap.h"

#include "buildings/ExpeditionParchment.h"
#include "buildings/TownInfoDialog.h"
#include "gamescreen/ShipList.h"
#include "gamescreen/SideMenuShip.h"
#include "session/GameSession.h"
#include "world/World.h"

namespace {

constexpr uint16_t kStateAtSea = 13;
constexpr uint16_t kStatePirate = 16;
constexpr uint16_t kStatesInPort = 4;  // states below lie in port for the harbour markers

// The ship sheets: frames of 52 x 56, four to a row.
constexpr int32_t kFrameWidth = 52;
constexpr int32_t kFrameHeight = 56;
constexpr int32_t kFramesPerRow = 4;

constexpr int32_t kMarkerWidth = 55;
constexpr int32_t kMarkerHeight = 25;
// Both axes are compared with a strict less-than, so a marker answers to points up to 19 away on
// each side, a box of 39 by 39.
constexpr int32_t kBattleMarkerReach = 20;
// The press must travel more than 20 pixels: a move of 12 and 16 gives 144 + 256 = 400 and is
// still a click, 13 and 16 gives 425 and starts the band.
constexpr int32_t kBandStart2 = 400;  // squared distance that starts the band

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

// The result of posting is dropped on purpose; the chart does not wait for an order or look at
// what became of it.
void Post(const GameCommand& cmd) { static_cast<void>(g_GameSession.PostCommand(cmd)); }

const CShip* LiveShip(uint32_t index) { return g_Fleet.GetLiveShip(index); }

bool AtSeaOrPirate(const CShip& s) { return s.m_state == kStateAtSea || s.m_state == kStatePirate; }

bool OwnedByLocal(uint32_t ship) {
    const CShip* s = LiveShip(ship);
    return s && s->m_owner == LocalPlayer();
}

// The ship the chart draws for this one: its convoy's leader when it is in a convoy.
uint16_t DrawnShip(uint16_t ship) {
    const CShip* s = LiveShip(ship);
    if (!s)
        return ship;
    // The leader must itself be live, otherwise the ship stands for itself. So a live ship gives
    // back a live one, which OnShipClick relies on when it uses the result without a null test.
    const CConvoy* c = g_Fleet.GetLiveConvoy(s->m_convoy);
    return c && LiveShip(c->m_leader) ? c->m_leader : ship;
}

bool Contains(const std::vector<uint16_t>& list, uint16_t ship) {
    return std::find(list.begin(), list.end(), ship) != list.end();
}

// The town is compared before it is narrowed to 16 bits, so the "no town" result of a point lookup
// ends here and is not looked up as a town.
bool HasOffice(uint32_t trader, int town) {
    return town < kTownCount &&
           g_World.FindKontor(static_cast<uint16_t>(trader), static_cast<uint16_t>(town), false);
}

}  // namespace

// ---- hit testing -----------------------------------------------------------------------------

bool CNavMap::IsSheetPixelSet(const TextureLockRecord& sheet, int32_t frame, int32_t px, int32_t py) {
    if (!sheet.pixels || sheet.width <= 0 || sheet.height <= 0 || frame < 0)
        return false;
    // Both ends are exclusive: columns 1 to 51 and rows 1 to 55 can hit, while the first column
    // and row of a frame never do.
    if (px <= 0 || px >= kFrameWidth || py <= 0 || py >= kFrameHeight)
        return false;
    // A heading frame whose cell lies outside the sheet hits nothing.
    const int32_t cellX = kFrameWidth * (frame % kFramesPerRow);
    // Frames run left to right, then down. Frame 6 is column 2 of row 1, so its cell starts at x
    // 104, y 56.
    const int32_t cellY = kFrameHeight * (frame / kFramesPerRow);
    if (cellX + kFrameWidth > sheet.width || cellY + kFrameHeight > sheet.height)
        return false;
    // Bytes per pixel come from the sheet's own pitch: a width of 208 with a pitch of 832 gives 4.
    // The clamp lifts a result of 0 to 1, and the test below then turns away a pitch too short for
    // one row.
    const int32_t bytes = std::clamp(sheet.pitch / sheet.width, 1, 4);
    if (sheet.pitch < sheet.width * bytes)
        return false;
    const uint8_t* pixel = static_cast<const uint8_t*>(sheet.pixels) +
                           size_t(cellY + py) * size_t(sheet.pitch) + size_t(cellX + px) * size_t(bytes);
    // A pixel counts as ship when one of its bytes is not zero, whatever the pixel format; an
    // all-zero pixel is background and lets the click through.
    return std::any_of(pixel, pixel + bytes, [](uint8_t b) { return b != 0; });
}

// Hands in pixels without a lock. LockedShipSheet uses a stored record before it tries to lock,
// and since m_sheetLocked is not set here, UnlockShipSheets forgets such a record without
// unlocking a texture for it.
void CNavMap::SetShipSheetPixels(int type, const TextureLockRecord& pixels) {
    if (type < 0 || type >= 4)
        return;
    m_sheetPixels[type] = pixels;
}

const TextureLockRecord* CNavMap::LockedShipSheet(int type) {
    if (type < 0 || type >= 4)
        return nullptr;
    // A failed lock stores nothing and sets no flag, so the next hit test tries again. A type
    // outside 0 to 3 has already been answered with null.
    if (!m_sheetPixels[type].pixels && !m_sheetLocked[type]) {
        // The sheet is locked for reading once and kept locked while the chart holds it.
        CPackedTexture* sheet = GetShipSheet(type);
        if (sheet && sheet->GetImage()) {
            TextureLockRecord record = {};
            if (dod_LockTexture(reinterpret_cast<intptr_t>(sheet->GetImage()), &record, 1)) {
                m_sheetLocked[type] = true;
                m_sheetPixels[type] = record;
            }
        }
    }
    // The pointer leads into the chart's own array and its pixels hold until UnlockShipSheets
    // runs, so callers use it at once and do not keep it.
    return m_sheetPixels[type].pixels ? &m_sheetPixels[type] : nullptr;
}

void CNavMap::UnlockShipSheets() {
    for (int type = 0; type < 4; ++type) {
        // The flag separates the sheets locked by the chart from pixels handed in; only the former
        // are unlocked. Both kinds of record are cleared, so a later hit test locks afresh.
        if (m_sheetLocked[type])
            if (CPackedTexture* sheet = GetShipSheet(type); sheet && sheet->GetImage())
                dod_UnlockTexture(reinterpret_cast<intptr_t>(sheet->GetImage()));
        m_sheetLocked[type] = false;
        m_sheetPixels[type] = {};
    }
}

bool CNavMap::IsShipHit(uint16_t ship, const Point3& point) {
    const uint16_t drawn = DrawnShip(ship);
    const CShip* s = LiveShip(drawn);
    if (!s)
        return false;
    // A convoy is drawn, and so hit, as its leader.
    const TextureLockRecord* sheet = LockedShipSheet(s->Class());
    if (!sheet)
        return false;
    // Ship positions are fixed point with 16 fraction bits, hence the shift. The frame is centred
    // on the ship: drawn at screen 300, 200 its cell starts at 274, 172, and a click on the ship's
    // own position tests pixel 26, 28. The heading picks the frame.
    const int32_t left = MapToScreenX(s->m_x >> 16) - kFrameWidth / 2;
    const int32_t top = MapToScreenY(s->m_y >> 16) - kFrameHeight / 2;
    return IsSheetPixelSet(*sheet, s->m_heading, point.x - left, point.y - top);
}

ChartPoint CNavMap::ToMapPoint(const Point3& point) const {
    return {static_cast<int16_t>(ScreenToMapX(point.x)), static_cast<int16_t>(ScreenToMapY(point.y))};
}

// Returns true when the click is used up. A right release tries to start a chase, a left release
// selects ships or changes the Ctrl group. overTown matters just for a left click that hits no
// ship, where it keeps the selection from being cleared.
bool CNavMap::OnShipClick(const Point3& point, int32_t code, bool overTown) {
    const uint32_t local = LocalPlayer();
    const std::vector<uint16_t> selected = SelectedLiveShips();
    CTrader* trader = g_World.FindTrader(local);

    if (code == kMouseRightReleased) {
        // A chase is given to one ship at a time and only by its owner. False lets OnMouse treat
        // the right click as a sailing order.
        if (selected.size() != 1 || !OwnedByLocal(selected[0]))
            return false;
        const CShip& chaser = g_Fleet.m_ships[selected[0]];
        for (uint16_t target : chaser.m_shipsInSight) {
            const CShip* t = LiveShip(target);
            if (!t)
                continue;
            // The flags and state are read from the ship that is drawn, the convoy's leader, while
            // the order names the sighted ship itself.
            const CShip* tested = LiveShip(DrawnShip(target));
            // A pirate, or a ship with its attack flag set, can be chased at once; another ship at
            // sea can be chased only when the chaser's own attack flag is set.
            const bool qualifies = (tested->m_state == kStateAtSea && chaser.m_attackFlag) ||
                                   tested->m_state == kStatePirate || tested->m_attackFlag;
            if (qualifies && IsShipHit(target, point)) {
                Post(GameCommand(CMD_CHASE_SHIP, selected[0], target));
                // The target's marker blinks until the blink has faded out.
                m_chaseTarget = target;
                // The blink starts over from 0, and the step is made positive so that it first
                // rises, even if the last blink was on its way down.
                m_blinkAlpha = 0;
                m_blinkStep = static_cast<int8_t>(m_blinkStep < 0 ? -m_blinkStep : m_blinkStep);
                return true;
            }
        }
        return false;
    }
    if (code != kMouseLeftReleased || !trader)
        return false;

    if (m_waypointMode) {
        // Ctrl-click: a hit ship joins the group, or leaves it unless it is the only one.
        std::vector<uint16_t> group = selected;
        bool changed = false;
        // A convoy's members are all hit through their leader's picture, so one click on a convoy
        // toggles each of the player's members that is at sea.
        for (uint16_t i : g_Fleet.ShipChain(trader->m_firstShip, &CShip::m_nextOfOwner)) {
            const CShip& s = g_Fleet.m_ships[i];
            if (s.m_state != kStateAtSea || !IsShipHit(i, point))
                continue;
            auto at = std::find(group.begin(), group.end(), i);
            if (at != group.end()) {
                if (group.size() > 1)
                    group.erase(at);
            } else {
                group.push_back(i);
            }
            // Set even when the only ship was kept in the group, so the click still counts as used
            // and goes no further to the markers.
            changed = true;
        }
        if (changed)
            Select(group, SEL_GROUP);
        return changed;
    }

    std::vector<uint16_t> candidates;
    // Candidates come from two sources: ships sighted by the player's ships at sea, and those own
    // ships themselves. Own ships lying in port are skipped, and what they sight is skipped with
    // them.
    for (uint16_t i : g_Fleet.ShipChain(trader->m_firstShip, &CShip::m_nextOfOwner)) {
        const CShip& s = g_Fleet.m_ships[i];
        if (s.m_state != kStateAtSea)
            continue;
        for (uint16_t seen : s.m_shipsInSight) {
            const CShip* t = LiveShip(seen);
            // Two own ships can sight the same target, so the list is searched before adding. The
            // pixel test comes last because it is the costly one.
            if (t && AtSeaOrPirate(*t) && !Contains(candidates, seen) && IsShipHit(seen, point))
                candidates.push_back(seen);
        }
        // Own ships are entered by their leader, so a convoy of five gives one candidate and is
        // selected directly instead of opening a list.
        const uint16_t own = DrawnShip(i);
        if (!Contains(candidates, own) && IsShipHit(own, point))
            candidates.push_back(own);
    }
    if (candidates.size() >= 2) {
        // Several ships under the mouse cannot be told apart by the click, so the list asks; the
        // selection stays as it is until then.
        OpenShipList(candidates, 1, 1, kNone8);
        return true;
    }
    if (candidates.size() == 1) {
        const CShip& s = g_Fleet.m_ships[candidates[0]];
        Select(candidates, g_Fleet.GetLiveConvoy(s.m_convoy) ? SEL_CONVOY : SEL_SINGLE);
        PlaySoundEvent(1, candidates[0], s.m_x >> 16, s.m_y >> 16, 0);
        return true;
    }
    // A click on open sea drops the selection. Over a town it is kept, since OnMouse still has the
    // town click to handle.
    if (!overTown) {
        Select({}, 0);
        m_bobOffset = 10;
    }
    // False even after the selection was cleared, so the battle and harbour markers under the same
    // point still get their turn.
    return false;
}

bool CNavMap::OnHarbourMarkerClick(const Point3& point) {
    const ChartPoint map = ToMapPoint(point);
    for (int town = 0; town < kTownCount; ++town) {
        const ChartPoint m = kHarbourMarkerPos[town];
        // The marker's edges do not count: one placed at x 100 is hit from 101 to 154. The test is
        // in chart coordinates, so scrolling does not matter.
        if (!(m.x < map.x && map.x < m.x + kMarkerWidth && m.y < map.y && map.y < m.y + kMarkerHeight))
            continue;
        std::vector<uint16_t> ships;
        if (const CTrader* trader = g_World.FindTrader(LocalPlayer()))
            for (uint16_t i : g_Fleet.ShipChain(trader->m_firstShip, &CShip::m_nextOfOwner)) {
                const CShip& s = g_Fleet.m_ships[i];
                // A ship belongs to the marker when it is in this town and either has one of the
                // states 0 to 3 or has a route stop set, whatever its state.
                if (s.m_currentTown == town && (s.m_state < kStatesInPort || s.m_routeStop != kNone16))
                    ships.push_back(i);
            }
        if (ships.size() >= 2)
            OpenShipList(ships, 2, 0, static_cast<uint8_t>(town));
        else if (ships.size() == 1)
            Select(ships, SEL_SINGLE);
        // A hit marker ends the search even when no ship of the player lies there; the selection
        // then stays untouched.
        return true;
    }
    return false;
}

bool CNavMap::OnBattleMarkerClick(const Point3& point) {
    const ChartPoint map = ToMapPoint(point);
    // With overlapping markers the first in the list wins, since the search stops at the first
    // hit.
    for (const BattleMarker& marker : m_battleMarkers) {
        if (std::abs(map.x - marker.x) < kBattleMarkerReach &&
            std::abs(map.y - marker.y) < kBattleMarkerReach) {
            g_SeaBattleList.ShowBattleInfo(marker.id);
            return true;
        }
    }
    return false;
}

// ---- the rubber band ---------------------------------------------------------------------

// The band's four edges as 1-pixel strips grown by 1, dirty now and next frame. Band y
// includes the chart's top, so screen = band - scroll on both axes.
void CNavMap::InvalidateBandOutline() {
    // A negative left edge means that there is no band on the chart, so nothing has to be redrawn.
    if (m_band.x1 < 0)
        return;
    const int32_t x1 = m_band.x1 - m_scrollX, x2 = m_band.x2 - m_scrollX;
    const int32_t y1 = m_band.y1 - m_scrollY, y2 = m_band.y2 - m_scrollY;
    const DodRect strips[4] = {
        {x1 - 1, y1 - 1, x2 + 2, y1 + 2},
        {x1 - 1, y2 - 1, x2 + 2, y2 + 2},
        {x1 - 1, y1 - 1, x1 + 2, y2 + 2},
        {x2 - 1, y1 - 1, x2 + 2, y2 + 2},
    };
    for (const DodRect& r : strips)
        InvalidateKept(r);
}

// Called for each held event while the band grows. The outline is invalidated before and after the
// change: without the first call the old edges would stay on the screen, without the second the
// new ones would not be drawn.
void CNavMap::UpdateSelectionBand() {
    const int32_t top = ChartTop();
    // The mouse is held inside the window's right edge and below the chart's top before scrolling
    // is added, so a drag beyond them stops at the border.
    const int32_t mouseX = std::min(g_MouseX, GetWidth() - 1);
    const int32_t mouseY = std::max(g_MouseY, top);
    const int32_t x = mouseX + m_scrollX;
    const int32_t y = mouseY + m_scrollY;
    InvalidateBandOutline();
    // The first call after a press fixes the anchor; OnMouse clears the flag when a new press
    // begins. The anchor stays in chart coordinates, so it keeps its place if the chart scrolls
    // during the drag.
    if (!m_bandAnchored) {
        m_bandAnchored = true;
        m_bandAnchor = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        m_band = {x, y, x, y};
    }
    // The edges are sorted afresh each time, so the band can be pulled in all directions: anchor
    // 600 with the mouse at 450 gives 450 to 600. The result is then cut to the chart, with the
    // chart's top added on y.
    m_band.x1 = std::max(std::min<int32_t>(m_bandAnchor.x, x), 0);
    m_band.x2 = std::min(std::max<int32_t>(m_bandAnchor.x, x), kChartWidth - 1);
    m_band.y1 = std::max(std::min<int32_t>(m_bandAnchor.y, y), top);
    m_band.y2 = std::min(std::max<int32_t>(m_bandAnchor.y, y), top + kChartHeight - 1);
    InvalidateBandOutline();
}

void CNavMap::FinishSelectionBand() {
    const int32_t top = ChartTop();
    std::vector<uint16_t> found;
    // These halves serve when the first sheet or its frame 0 cannot be read: 26 and 28.
    int32_t halfW = kFrameWidth / 2, halfH = kFrameHeight / 2;
    TexRect frame0;
    if (CPackedTexture* snaikka = GetShipSheet(0); snaikka && snaikka->GetRect(0, &frame0)) {
        halfW = frame0.width / 2;
        halfH = frame0.height / 2;
    }
    // A ship counts when its centre lies in the band widened by the margin. With the left edge at
    // 500 and a margin of 26, a ship at 475 is taken and one at 474 is not. The chart's top is
    // added to y because the band includes it.
    auto inside = [&](const CShip& s, int32_t gx, int32_t gy) {
        const int32_t x = s.m_x >> 16, y = (s.m_y >> 16) + top;
        return m_band.x1 - gx < x && x < m_band.x2 + gx && m_band.y1 - gy < y && y < m_band.y2 + gy;
    };
    if (const CTrader* trader = g_World.FindTrader(LocalPlayer())) {
        for (uint16_t i : g_Fleet.ShipChain(trader->m_firstShip, &CShip::m_nextOfOwner)) {
            const CShip& s = g_Fleet.m_ships[i];
            if (s.m_state != kStateAtSea)
                continue;
            // Sighted ships get a fixed margin of 20, own ships half a frame. The search before
            // adding keeps a ship seen by several own ships from appearing twice.
            for (uint16_t seen : s.m_shipsInSight) {
                const CShip* t = LiveShip(seen);
                if (t && AtSeaOrPirate(*t) && !Contains(found, seen) && inside(*t, 20, 20))
                    found.push_back(seen);
            }
            // Own ships go to the front, ahead of the sighted ones already found, so the list
            // opens with them.
            if (!Contains(found, i) && inside(s, halfW, halfH))
                found.insert(found.begin(), i);
        }
    }
    if (found.size() != SelectedLiveShips().size())
        InvalidateView();
    // A band round one ship selects it, round several opens the list, and an empty band clears the
    // selection.
    if (found.size() >= 2)
        OpenShipList(found, 1, 2, kNone8);
    else if (found.size() == 1)
        Select(found, SEL_SINGLE);
    else
        Select({}, 0);
}

// ---- the course drag ---------------------------------------------------------------------

namespace {

// The router's water test takes chart points shifted by 68 on both axes; SendSelectionTo makes the
// same shift. A point passed without it would be tested in the wrong place.
bool IsWaterPoint(int32_t x, int32_t y) { return g_SeaRouter.IsWater(x - 68, y - 68); }

// A sailing ship: it has a route and a step to follow it.
bool IsShipMoving(const CShip& s) {
    // All parts are needed: the caller reads the route's points after this test, and a ship with a
    // route but no step is standing still.
    return s.m_route && !s.m_route->m_points.empty() && (s.m_stepX != 0 || s.m_stepY != 0);
}

ChartPoint At(int32_t x, int32_t y) { return {static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

}  // namespace

// Moves the point to water at most 9 away on each axis, or leaves it unchanged and returns false.
// The square grows by one each round, so a hit lies on the smallest square that holds water;
// within it the topmost row wins, then the leftmost point.
bool CNavMap::FindNearestWater(ChartPoint* p) const {
    if (IsWaterPoint(p->x, p->y))
        return true;
    for (int32_t r = 1; r <= 9; ++r)
        for (int32_t dy = -r; dy <= r; ++dy)
            for (int32_t dx = -r; dx <= r; ++dx)
                if (IsWaterPoint(p->x + dx, p->y + dy)) {
                    *p = At(p->x + dx, p->y + dy);
                    return true;
                }
    return false;
}

// The drag has ended: a bend point found sends the ship through it, then the preview goes.
void CNavMap::EndCourseDrag() {
    const std::vector<uint16_t> selected = SelectedLiveShips();
    const CShip* s = selected.size() == 1 ? LiveShip(selected[0]) : nullptr;
    // The ship is looked up again because it may have sunk, arrived or lost the selection during
    // the drag; then nothing is posted and the preview alone goes.
    if (m_hasBend && m_dragGrab.x >= 0 && s && IsShipMoving(*s)) {
        const uint16_t ship = selected[0];
        // The old destination is copied before the first order is posted, so the later orders do
        // not depend on the route staying in place.
        const RoutePoint last = s->m_route->m_points.back();
        // Point 0 is the ship's position, 1 the bend and 2 the old destination. The order with -1
        // closes the series and must come last, as it does when Ctrl is released.
        Post(GameCommand(CMD_SET_SHIP_WAYPOINTS, ship, 0, static_cast<uint32_t>(s->m_x >> 16),
                         static_cast<uint32_t>(s->m_y >> 16)));
        Post(GameCommand(CMD_SET_SHIP_WAYPOINTS, ship, 1, static_cast<uint32_t>(m_bend.x),
                         static_cast<uint32_t>(m_bend.y)));
        Post(GameCommand(CMD_SET_SHIP_WAYPOINTS, ship, 2, static_cast<uint32_t>(last.x),
                         static_cast<uint32_t>(last.y)));
        Post(GameCommand(CMD_SET_SHIP_WAYPOINTS, ship, static_cast<uint32_t>(-1)));
    }
    m_coursePreview.reset();
    m_dragGrab = {-1, -1};
    m_hasBend = false;
    m_bend = {-1, -1};
    InvalidateView();
}

// Runs both during the drag and at its end. OnMouse clears m_courseDrag and calls once more, and
// that call commits the bend. While dragging it picks the bend point and builds a new preview.
void CNavMap::UpdateCourseDrag() {
    if (!m_courseDrag) {
        // A drag cancelled on the way (the grab point and preview gone) commits nothing.
        if (m_dragGrab.x >= 0 || m_coursePreview)
            EndCourseDrag();
        m_hasBend = false;
        return;
    }
    const std::vector<uint16_t> selected = SelectedLiveShips();
    const CShip* s = selected.size() == 1 ? LiveShip(selected[0]) : nullptr;
    if (!s || !s->m_route || s->m_route->m_points.empty())
        return;
    const bool large = LargestConvoyType(selected[0]) >= 2;
    const ChartPoint mouse = ToMapPoint({g_MouseX, g_MouseY, 0});
    // A ship of type 2 or 3, or a convoy holding one, may not bend into a river. Returning here
    // keeps the last good bend and preview while the mouse is over the river.
    if (large && IsInRiverArea(mouse.x, mouse.y))
        return;
    // The grab point is fixed by the first call that finds water near the mouse and then stays for
    // the whole drag. Until one is found, each call tries again and no bend is set.
    if (m_dragGrab.x < 0) {
        ChartPoint grab = mouse;
        if (!FindNearestWater(&grab)) {
            m_hasBend = false;
            return;
        }
        m_dragGrab = grab;
    }
    ChartPoint bend = mouse;
    const int32_t dx = mouse.x - m_dragGrab.x, dy = mouse.y - m_dragGrab.y;
    const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
    // The bend may lie at most 50 from the grab point and must be water; a mouse that meets both
    // is taken as it is.
    if (length > 50.0 || !IsWaterPoint(mouse.x, mouse.y)) {
        bool found = false;
        // Walks back from 50 towards the grab point and takes the first water. With the grab at
        // 100, 100 and the mouse at 180, 160 the length is 100, so the first point tried is 140,
        // 130. A length of 0 tests the grab point itself instead of dividing by zero.
        for (int32_t d = 50; d >= 0 && !found; --d) {
            const double f = length > 0.0 ? d / length : 0.0;
            const ChartPoint p = At(static_cast<int32_t>(std::lround(m_dragGrab.x + dx * f)),
                                    static_cast<int32_t>(std::lround(m_dragGrab.y + dy * f)));
            if (!IsWaterPoint(p.x, p.y))
                continue;
            // The walk ends at a river for large ships, even if open water lies nearer the grab
            // point; the drag then has no bend.
            if (large && IsInRiverArea(p.x, p.y))
                break;
            bend = p;
            found = true;
        }
        if (!found) {
            m_hasBend = false;
            return;
        }
    }
    RoutePointList request;
    request.m_points = {{static_cast<int16_t>(s->m_x >> 16), static_cast<int16_t>(s->m_y >> 16)},
                        {bend.x, bend.y},
                        s->m_route->m_points.back()};
    RoutePointList* route = nullptr;
    // The result says whether the route now belongs to the caller. The points are copied into the
    // preview first and an owned route is deleted after that; one not owned must be left alone.
    const uint8_t owned = g_SeaRouter.BuildRoute(request, route);
    auto preview = std::make_unique<ChartPolyline>();
    if (route)
        preview->points = route->m_points;
    if (owned)
        delete route;
    m_coursePreview = std::move(preview);
    m_bend = bend;
    m_hasBend = true;
    InvalidateView();
}

// ---- other windows ---------------------------------------------------------------------------

// The chart keeps the request it passed (for the tests) and opens the ship list with it: a hit
// of several ships keeps foreign ships only while one of the player's ships has them in sight.
void CNavMap::OpenShipList(const std::vector<uint16_t>& ships, int32_t mode, int32_t passOn, uint8_t town) {
    // Stored before the window is looked for, so the request can be read even when there is no
    // ship list.
    m_shipListRequest = {mode, passOn, town, ships};
    if (!g_ShipList)
        return;
    ShipListQuery query;
    query.mode = static_cast<uint8_t>(mode);
    query.town = town;
    // traderOrCount has two uses: the number of ships when they are given, otherwise the player's
    // number. In the second case the ships passed in do not enter the query.
    if (mode == kShipListGivenShips) {
        query.traderOrCount = static_cast<uint16_t>(ships.size());
        query.ships = ships;
        query.ownTrader = static_cast<uint16_t>(LocalPlayer());
        // A click passes 1 and sets this flag; the rubber band passes 2 and leaves it off.
        query.keepTargeted = passOn == 1 ? 1 : 0;
        query.passOn = static_cast<uint32_t>(passOn);
    } else {
        query.traderOrCount = static_cast<uint16_t>(LocalPlayer());
    }
    g_ShipList->Open(std::move(query));
}

// The trading window of the town's office (mode 2) comes with the trading window.
void CNavMap::OpenTownTrade(uint8_t /*town*/) {}

// The town's information dialog; from the chart its population shows in hundreds.
void CNavMap::OpenTownInfo(uint8_t town) {
    if (g_TownInfoDialog && town < kTownCount)
        g_TownInfoDialog->Open(town);
}

// The ship's convoy goes on an expedition instead of sailing to the western exit.
void CNavMap::OpenExpeditionParchment(uint16_t convoy) {
    if (!g_ExpeditionParchment)
        return;
    // The convoy is set before the window opens, so that it does not open with the one from last
    // time.
    g_ExpeditionParchment->SetConvoy(convoy);
    g_ExpeditionParchment->Open();
}

// ---- the mouse -------------------------------------------------------------------------------

void CNavMap::OnMouse(const Point3& point, int32_t code) {
    if (!IsVisible())
        return;
    CDrawable::OnMouse(point, code);
    // Taken once at the start. A click handled below may change the selection, but the later tests
    // in this call still go by what was selected when the event came.
    const std::vector<uint16_t> selected = SelectedLiveShips();
    const ChartPoint map = ToMapPoint(point);
    const DodRect chart = ChartRect();
    const bool inside =
        point.x >= chart.left && point.x <= chart.right && point.y >= chart.top && point.y <= chart.bottom;
    // An open parchment takes the mouse from the chart: no order, band or drag passes this point
    // until it is closed.
    if (CParchmentBase::IsAnyOpen())
        return;

    // A chase has first call on the right click. If none starts, the selected ships sail to the
    // point, and with nothing selected the click is tried on a town where the player has an
    // office.
    if (code == kMouseRightReleased && !OnShipClick(point, code, false)) {
        if (!selected.empty()) {
            SendSelectionTo(point);
        } else {
            const int town = CSeaRouter::FindTownAtPoint({map.x, map.y}).town;
            if (HasOffice(LocalPlayer(), town))
                OpenTownTrade(static_cast<uint8_t>(town));
        }
    }

    // A town is pressed only while a button is held over it; other events clear it, and the 26 by
    // 26 button below is redrawn to show the change.
    m_pressedTown = code == kMouseLeftHeld || code == kMouseRightHeld ? m_hoveredTown : kNoChartTown;
    if (m_hoveredTown < kTownCount) {
        const ChartPoint b = TownButtonPos(m_hoveredTown);
        const int32_t x = MapToScreenX(b.x), y = MapToScreenY(b.y);
        InvalidateKept({x, y, x + 26, y + 26});
    }

    if (code == kMouseLeftHeld && !m_waypointMode) {
        // A course drag starts on the route of a single selected own ship. It is ruled out once a
        // band is active, and a press on the ship's own picture does not count as a press on its
        // route.
        if (!m_courseDrag && !m_bandActive && selected.size() == 1) {
            const CShip& s = g_Fleet.m_ships[selected[0]];
            if (s.m_owner == LocalPlayer() && IsShipMoving(s) && !IsShipHit(selected[0], point)) {
                const RoutePointList& route = *s.m_route;
                // The search begins one point before the ship's route index, cut at 0 for a ship
                // still on its first leg, so that the parts already sailed cannot be grabbed.
                const int32_t first = std::max<int32_t>(0, s.m_routeIndex - 1);
                if (CSeaRouter::IsPointOnRoute(route.m_points.data(), route.Count(), point.x,
                                               point.y - ChartTop(), first, s.m_x >> 16, s.m_y >> 16,
                                               m_scrollX, m_scrollY)) {
                    m_courseDrag = true;
                    // Clearing the grab point makes the call below choose a new one near the
                    // press.
                    m_dragGrab = {-1, -1};
                    UpdateCourseDrag();
                }
            }
        }
        if (!m_courseDrag) {
            // The first held event of a press records where it began and releases the old anchor;
            // later ones leave both alone, so distance and band are measured from the same start.
            if (!m_leftHeld) {
                m_pressPoint = At(point.x, point.y);
                m_bandAnchored = false;
            }
            UpdateSelectionBand();
            const int32_t dx = point.x - m_pressPoint.x, dy = point.y - m_pressPoint.y;
            if (dx * dx + dy * dy > kBandStart2)
                m_bandActive = true;
            m_leftHeld = true;
        }
    }

    if (code != kMouseLeftReleased)
        return;
    if (m_courseDrag) {
        // The flag must go down before the call, since that is how UpdateCourseDrag knows to
        // commit. The return keeps the release from counting as a click as well.
        m_courseDrag = false;
        UpdateCourseDrag();
        m_leftHeld = false;
        return;
    }
    const int town = CSeaRouter::FindTownAtPoint({map.x, map.y}).town;
    bool consumed = false;
    // Outside the chart a click cannot hit a ship, and it clears the selection unless it falls on
    // a town.
    if (inside)
        consumed = OnShipClick(point, code, town < kTownCount);
    else if (town >= kTownCount && !selected.empty())
        Select({}, 0);
    if (m_waypointMode) {
        // The press ends here too, so that the next press starts a band afresh.
        m_leftHeld = false;
        m_bandActive = false;
        m_band = {};
        return;
    }
    InvalidateView();
    // A release that ends a band is no town click, even if it ends over a town.
    if (inside && !m_bandActive && town < kTownCount) {
        bool present = HasOffice(LocalPlayer(), town);
        if (const CTrader* trader = g_World.FindTrader(LocalPlayer()))
            for (uint16_t i : g_Fleet.ShipChain(trader->m_firstShip, &CShip::m_nextOfOwner))
                present = present || g_Fleet.m_ships[i].m_currentTown == town;
        if (present) {
            // The town view opens when the player has an office there or a ship in the town. The
            // press state is cleared by hand because this way out skips the clearing at the end;
            // other towns just show their information.
            Views().townView->ShowMap(town, false, true);
            SetShown(false);
            Views().townView->SetShown(true);
            m_hoveredTown = kNoChartTown;
            m_bandActive = false;
            m_band = {};
            m_leftHeld = false;
            return;
        }
        OpenTownInfo(static_cast<uint8_t>(town));
    }
    if (!consumed)
        consumed = OnBattleMarkerClick(point);
    // The band is evaluated before it is cleared, and it has the last word over a ship selected by
    // the same release.
    if (m_bandActive)
        FinishSelectionBand();
    m_band = {};
    // Harbour markers come last, after ships and battle markers have had the chance to use the
    // click.
    if (inside && !consumed)
        OnHarbourMarkerClick(point);
    m_leftHeld = false;
    m_bandActive = false;
}
