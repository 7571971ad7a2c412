// The town view's ship figures: the ship list, clicks on ships, the dragged selection
// rectangle, the Tab key's next own ship, and the ships' wakes on the ripple field.
#include <algorithm>

#include "2DLib/GameWindow.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "common/FrameClock.h"
#include "common/SessionLink.h"
#include "dialogs/CrewTransferDialog.h"
#include "fleet/Fleet.h"
#include "gamescreen/SideMenuShip.h"
#include "platform/WindowMessages.h"
#include "townview/LightningView.h"
#include "townview/ShownBattle.h"
#include "townview/ViewSounds.h"
#include "townview/creatures/Creature.h"

namespace {

// A ship the player may not pick: leaving, sinking or gone (states 10, 11, 12, 17).
bool IsUnselectableState(uint16_t state) { return state == 10 || state == 11 || state == 12 || state == 17; }

// Returns a copy, so callers can add and erase ships without touching the menu's own list. It is
// empty when there is no ship menu or the menu gives no list.
std::vector<uint16_t> CurrentSelection() {
    std::vector<uint16_t> ships;
    const uint16_t* list = nullptr;
    uint8_t kind = 0;
    if (g_ShipMenu) {
        const uint32_t n = g_ShipMenu->GetSelectedShips(&list, &kind, false);
        if (list)
            ships.assign(list, list + n);
    }
    return ships;
}

// Replaces the whole selection; to add or remove a ship, callers change a copy from
// CurrentSelection and pass it back. An empty list is passed on too. Without a ship menu nothing
// happens.
void Select(std::vector<uint16_t> ships, uint8_t kind) {
    if (!g_ShipMenu)
        return;
    ShipSelection selection;
    selection.ships = std::move(ships);
    selection.kind = kind;
    g_ShipMenu->SetSelection(&selection);
}

uint8_t SelectionKindOf(uint16_t ship) { return g_ShipMenu ? g_ShipMenu->GetSelectionKind(ship) : 0; }

}  // namespace

// ---- the ship list ----

void CLightningView::AddShipFigure(uint16_t id) {
    // Id 0 stands for no figure. Duplicates are refused because a ship listed twice would be
    // selected twice by the rectangle and stir its wake twice per step.
    if (id != 0 && std::find(m_shipFigures.begin(), m_shipFigures.end(), id) == m_shipFigures.end())
        m_shipFigures.push_back(id);
}

void CLightningView::RemoveShipFigure(uint16_t id) {
    const auto it = std::find(m_shipFigures.begin(), m_shipFigures.end(), id);
    // Erasing keeps the order of the others, which is the order in which CenterOnNextOwnShip goes
    // through them. An unknown id is ignored.
    if (it != m_shipFigures.end())
        m_shipFigures.erase(it);
}

// Gives null for a null figure as well as for one that is no ship, so callers can pass on the
// result of GetCreature and test once.
IShipFigure* CLightningView::AsShip(CCreature* figure) { return dynamic_cast<IShipFigure*>(figure); }

bool CLightningView::IsSelectableShip(uint16_t ship) {
    // The range test must come first, as the index comes from a figure and the other two tests
    // read the fleet's entry.
    return ship < g_Fleet.m_ships.size() && g_Fleet.m_ships[ship].IsLive() &&
           !IsUnselectableState(g_Fleet.m_ships[ship].m_state);
}

void CLightningView::PlayShipSelSound() {
    IViewSoundOutput& out = ViewSoundOutput();
    if (m_shipSelSoundId != 0 && out.SamplesOn())
        static_cast<void>(out.PlaySample(uint32_t(m_shipSelSoundId), false, false, 127, 64));
}

// ---- clicks on ships ----

void CLightningView::OnShipClick(uint16_t id, int32_t event) {
    IShipFigure* ship = AsShip(GetCreature(id));
    if (!ship)
        return;
    const uint16_t index = ship->GetShipIndex();
    if (index >= g_Fleet.m_ships.size())
        return;
    // The index has been checked against the fleet above, so the entries read below exist. The
    // right click is handled before the state test and therefore also reaches ships that cannot be
    // selected.
    const uint32_t player = CurrentSession().m_currentPlayer;
    const uint8_t owner = g_Fleet.m_ships[index].m_owner;
    if (event == -3) {
        // Right click: the crew transfer in a town, the attack order in a battle.
        if (m_mapId >= 0 && m_mapId < kFirstNonTownMap) {
            const std::vector<uint16_t> selected = CurrentSelection();
            if (selected.size() == 1 && g_CrewTransferDialog)
                g_CrewTransferDialog->Open(selected[0], index);
        } else if (shown_battle::Get()) {
            shown_battle::ClickFigure(id);
            ship->BlinkMarker();
            PlayShipSelSound();
        }
        return;
    }
    if (IsUnselectableState(g_Fleet.m_ships[index].m_state))
        return;
    // The Ctrl key: its held bit (2) adds; any press, read once, removes a selected ship.
    const bool ctrlHeld = KeyStateTable[kvplat::VK_CONTROL] >= 2;
    const bool ctrl = ConsumeKeyState(kvplat::VK_CONTROL);
    std::vector<uint16_t> selected = CurrentSelection();
    const auto at = std::find(selected.begin(), selected.end(), index);
    // With own ships 4 and 7 selected, Ctrl on 7 leaves 4, Ctrl on own ship 9 gives 4, 7 and 9,
    // and Ctrl on a foreign ship selects that one alone. A single selected ship of another owner
    // is replaced and not added to, so these clicks do not mix owners.
    if (ctrl && at != selected.end()) {
        selected.erase(at);
        Select(std::move(selected), 0);
    } else if (!ctrlHeld || owner != player ||
               (selected.size() == 1 && selected[0] < g_Fleet.m_ships.size() &&
                g_Fleet.m_ships[selected[0]].m_owner != owner)) {
        Select({index}, SelectionKindOf(index));
    } else {
        selected.push_back(index);
        Select(std::move(selected), 0);
    }
    PlayShipSelSound();
}

// ---- the selection rectangle ----

void CLightningView::StartRectSelection(const Point3& point) {
    // The corner is kept in map pixels, so it stays on its spot of the map while the view scrolls.
    // State 1 means pressed but not yet a rectangle, 2 means a rectangle is shown and 0 means no
    // drag.
    m_dragStartX = std::min(point.x - GetX(), GetWidth() - 1) + m_scrollX;
    m_dragStartY = m_scrollY + std::max(point.y, GetY()) - GetY();
    m_selectRect = {m_dragStartX, m_dragStartY, m_dragStartX, m_dragStartY};
    m_prevSelectRect = m_selectRect;
    m_rectSelectState = 1;
}

void CLightningView::UpdateRectSelection() {
    // Repeats the last mouse position, so that the free corner moves on over the map when the view
    // scrolls under a resting mouse.
    if (m_rectSelecting && m_rectSelectState > 0)
        UpdateDragRect(m_mouse.x, m_mouse.y);
}

void CLightningView::UpdateDragRect(int32_t x, int32_t y) {
    if (m_rectSelectState == 0)
        return;
    const int32_t endX = std::min(x - GetX(), GetWidth() - 1) + m_scrollX;
    const int32_t endY = m_scrollY + std::max(y, GetY()) - GetY();
    auto screenRect = [&](const DodRect& r) {
        return DodRect{r.left - m_scrollX, r.top + GetY() - m_scrollY, r.right - m_scrollX,
                       r.bottom + GetY() - m_scrollY};
    };
    // The old outline has to be invalidated before the rectangle changes, or its lines would stay
    // on the screen. In state 1 none was shown.
    if (m_rectSelectState == 2)
        InvalidateRectOutline(screenRect(m_selectRect));
    m_prevSelectRect = m_selectRect;
    m_selectRect.right = endX;
    m_selectRect.bottom = endY;
    const bool far =
        std::abs(endX - m_dragStartX) > kDragThreshold || std::abs(endY - m_dragStartY) > kDragThreshold;
    // Either axis alone can pass the threshold. Pulling the mouse back near the start returns to
    // state 1, and releasing it there selects nothing.
    m_rectSelectState = far ? 2 : 1;
    if (far)
        InvalidateRectOutline(screenRect(m_selectRect));
}

bool CLightningView::EndRectSelection(const Point3& point) {
    if (m_rectSelectState == 0)
        return false;
    // Takes in the release point first, so that the last movement counts. The result is true only
    // if a rectangle was drawn; false tells the caller that it was no drag.
    UpdateDragRect(point.x, point.y);
    const bool rectangle = m_rectSelectState == 2;
    if (rectangle)
        SelectShipsInRect();
    m_rectSelectState = 0;
    return rectangle;
}

void CLightningView::SelectShipsInRect() {
    // A drag can go in any direction, so the corners are sorted first: from (300, 200) to (100,
    // 250) gives left 100, top 200, right 300, bottom 250.
    const DodRect drag{
        std::min(m_selectRect.left, m_selectRect.right), std::min(m_selectRect.top, m_selectRect.bottom),
        std::max(m_selectRect.left, m_selectRect.right), std::max(m_selectRect.top, m_selectRect.bottom)};
    InvalidateRectOutline({drag.left - m_scrollX, drag.top + GetY() - m_scrollY, drag.right - m_scrollX,
                           drag.bottom + GetY() - m_scrollY});
    const uint32_t player = CurrentSession().m_currentPlayer;
    std::vector<uint16_t> ships;
    for (uint16_t id : m_shipFigures) {
        IShipFigure* ship = AsShip(GetCreature(id));
        if (!ship)
            continue;
        const uint16_t index = ship->GetShipIndex();
        if (!IsSelectableShip(index) || g_Fleet.m_ships[index].m_owner != player)
            continue;
        DodRect frame{};
        ship->GetFrameRect(&frame);
        // Touching is enough: a ship is taken as soon as its frame shares an edge with the
        // rectangle.
        if (frame.left <= drag.right && frame.right >= drag.left && frame.top <= drag.bottom &&
            frame.bottom >= drag.top)
            ships.push_back(index);
    }
    // Both values are read before the list is moved away in Select. A rectangle without own ships
    // still calls Select with an empty list, but plays no sound.
    const bool any = !ships.empty();
    const uint8_t kind = ships.size() == 1 ? SelectionKindOf(ships[0]) : 0;
    Select(std::move(ships), kind);
    if (any)
        PlayShipSelSound();
}

// ---- Tab: the next own ship ----

void CLightningView::CenterOnNextOwnShip() {
    if (CParchmentBase::IsAnyOpen())
        return;
    const uint32_t player = CurrentSession().m_currentPlayer;
    std::vector<std::pair<uint16_t, CCreature*>> own;
    for (uint16_t id : m_shipFigures) {
        CCreature* figure = GetCreature(id);
        IShipFigure* ship = AsShip(figure);
        if (ship && ship->GetShipIndex() < g_Fleet.m_ships.size() &&
            g_Fleet.m_ships[ship->GetShipIndex()].m_owner == player)
            own.emplace_back(ship->GetShipIndex(), figure);
    }
    if (own.empty())
        return;
    const std::vector<uint16_t> selected = CurrentSelection();
    // Starts at the first own ship if nothing, or no own ship, is selected first. With own ships
    // 4, 7 and 9 in the list, 7 leads to 9 and 9 back to 4.
    size_t next = 0;
    if (!selected.empty())
        for (size_t i = 0; i < own.size(); ++i)
            if (own[i].first == selected[0]) {
                next = i + 1 < own.size() ? i + 1 : 0;
                break;
            }
    int32_t position[2] = {};
    own[next].second->GetPosition(position);
    uint32_t column = 0, row = 0;
    // If the position gives no cell, the view stays where it is, but the ship is still selected.
    if (MapToCell(position[0], position[1], &column, &row))
        ScrollTo(int32_t(column) - GetVisibleColumns() / 2, int32_t(row) - GetVisibleRows() / 2);
    Select({own[next].first}, 0);
}

// ---- the wakes ----

void CLightningView::StepRipples() {
    if (!m_rippleField)
        return;
    // 1. The interval: a sixth of the world tick in a town, at least 20 ms.
    const bool town = m_mapId >= 0 && m_mapId < kFirstNonTownMap;
    const SessionState& session = CurrentSession();
    const uint32_t msPerTick =
        session.m_speedMode == kSpeedFast ? session.m_msPerTickFast : session.m_msPerTickNormal;
    // A tick of 200 ms gives 33 ms, one of 90 ms gives 15 and is raised to 20. Outside a town it
    // is a fixed 40 ms.
    m_rippleInterval = town ? std::max<uint32_t>(msPerTick / 6, 20) : 40;
    const uint32_t interval = m_rippleInterval;
    // 2. The whole steps since the last one, at most five.
    const uint32_t now = FrameClock::Now();
    // The first call, or a clock that went back, only sets the starting time; the unsigned
    // difference below would otherwise be huge.
    if (m_lastRippleStep == 0 || now < m_lastRippleStep) {
        m_lastRippleStep = now;
        return;
    }
    if (now <= m_lastRippleStep + interval)
        return;
    const uint32_t elapsed = now - m_lastRippleStep;
    const uint32_t n = elapsed / interval;
    // f is the elapsed time in intervals with 16 fraction bits. For 100 ms at an interval of 40, n
    // is 2 and f is 163840, that is 2.5. The last step time advances by 80 only, so the remaining
    // 20 ms count next time.
    int64_t f = (int64_t(elapsed) << 16) / interval;
    m_lastRippleStep += n * interval;
    const uint32_t steps = std::min<uint32_t>(n, 5);
    // 3. Each ship's wake point follows it and stirs the water where it passes.
    for (uint32_t s = 0; s < steps; ++s) {
        for (uint16_t id : m_shipFigures) {
            CCreature* figure = GetCreature(id);
            IShipFigure* ship = AsShip(figure);
            if (!ship || f <= 0)
                continue;
            int32_t position[2] = {};
            figure->GetPosition(position);
            // Moves the wake point by the remaining distance divided by the remaining intervals,
            // which makes even steps. At 50 pixels and f = 2.5 it moves 20, then 30 / 1.5 = 20
            // again, and the last 10 wait for the next call. The product needs 64 bits.
            const int32_t mx = int32_t((int64_t(position[0] - ship->startX) * 65536) / f);
            const int32_t my = int32_t((int64_t(position[1] - ship->startY) * 65536) / f);
            if (mx == 0 && my == 0)
                continue;
            // The wake point moves even when it is out of view, so it does not lag behind when the
            // ship comes into sight.
            ship->startX += mx;
            ship->startY += my;
            const int32_t rx = ship->startX - m_scrollX;
            const int32_t ry = ship->startY - m_scrollY + GetY();
            if (rx >= 0 && rx <= GetWidth() && ry >= GetY() && ry < g_ScreenHeight) {
                m_rippleField->Disturb(rx, ry, 255);
                if (msPerTick < 200)
                    m_rippleField->Disturb(rx + 1, ry, 255);
            }
        }
        f -= 65536;
    }
    // 4.
    m_rippleField->Step(interval);
    // The field itself was stepped only once, however many steps the ships made above. The whole
    // view is marked, not just the places stirred.
    m_rippleField->MarkDirty({GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()});
}
