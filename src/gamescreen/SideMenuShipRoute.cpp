// The ship menu's automatic trade route page: the route's stops as rows of a town button and a
// "Goods" button, built town by town from the town choice list, reordered by dragging a town
// button and switched on and off with "active". Every change is a posted command.
#include "2DLib/ScreenList.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "dialogs/AutoTradeParchment.h"
#include "fleet/Fleet.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SideMenuShip.h"
#include "session/GameSession.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/TradeRoutePool.h"

#include <algorithm>

namespace {

// At most this many rows show at once; the route list scrolls the rest.
constexpr int32_t kRouteRowsVisible = 6;
// The rows start this far below the menu's top (the head row holds the title and "active").
constexpr int32_t kRouteRowsTop = 90;
// Room around "active".
constexpr int32_t kActiveMargin = 4;
// Ship types from this one on may not enter towns that bar large ships.
constexpr int kFirstLargeType = 2;

void Post(const GameCommand& cmd) { static_cast<void>(g_GameSession.PostCommand(cmd)); }

bool HasRoute(const CShip& ship) { return ship.m_routeStop < g_TradeRoutePool.GetCount(); }

}  // namespace

uint16_t CSideMenu_Ship::RouteOwner() const {
    const uint16_t first = SelectedAt(0);
    const CShip* ship = SelectedShipRecord(first);
    if (!ship)
        return kNone16;
    if (const CConvoy* convoy = g_Fleet.GetLiveConvoy(ship->m_convoy))
        if (SelectedShipRecord(convoy->m_leader))
            return convoy->m_leader;
    return first;
}

std::vector<uint16_t> CSideMenu_Ship::RouteRing(uint16_t owner) {
    std::vector<uint16_t> ring;
    const CShip* ship = SelectedShipRecord(owner);
    if (!ship || !HasRoute(*ship))
        return ring;
    const uint32_t count = g_TradeRoutePool.GetCount();
    // The start mark, searched along the ring from the current stop.
    const uint16_t current = ship->m_routeStop;
    uint16_t start = current;
    uint16_t s = current;
    for (uint32_t n = 0; n < count; ++n) {
        const TradeRouteStop* stop = g_TradeRoutePool.GetStop(s);
        if (!stop)
            break;
        if (stop->m_flags == TradeRouteStop::kBalance) {
            start = s;
            break;
        }
        s = stop->m_next;
        if (s == current)
            break;
    }
    // A broken ring ends at the first stop met again or at a link outside the pool.
    std::vector<bool> seen(count, false);
    for (s = start; s < count && !seen[s]; s = g_TradeRoutePool.GetStop(s)->m_next) {
        seen[s] = true;
        ring.push_back(s);
    }
    return ring;
}

void CSideMenu_Ship::EnableRouteRows(bool enabled) {
    for (int32_t row = 0; row < kRouteRowCount; ++row) {
        m_routeTownBtns[row].SetEnabled(enabled);
        m_routeGoodsBtns[row].SetEnabled(enabled);
    }
    m_activeBtn.SetEnabled(enabled);
}

void CSideMenu_Ship::PlaceRouteRows() {
    Point3 table{};
    m_routeTable.GetPosition(&table);
    const int32_t pitch = m_routeTable.GetRowHeight() + m_routeTable.GetRowSpacing();
    const int32_t townX =
        m_position.x + table.x + m_routeTable.GetColumnWidth(0) + m_routeTable.GetColumnSpacing(0);
    const int32_t goodsX = townX + m_routeTable.GetColumnWidth(1) + m_routeTable.GetColumnSpacing(1);
    const int32_t firstY = m_position.y + kRouteRowsTop + pitch;
    for (int32_t row = 0; row < kRouteRowCount; ++row) {
        CScrollButton& town = m_routeTownBtns[row];
        // A town button is dragged up and down along the six visible rows.
        town.SetPosition(townX, firstY, town.GetZ());
        town.SetTrack((kRouteRowsVisible - 1) * pitch);
        const int32_t y = firstY + (row - m_routeFirstRow) * pitch;
        town.SetPosition(townX, y, town.GetZ());
        m_routeGoodsBtns[row].SetPosition(goodsX, y, m_routeGoodsBtns[row].GetZ());
    }
    // "active" and the running sign under the six rows, left of the route's scroll bar: the
    // rows' buttons fill the menu's width and the ship's header lines its top.
    const int32_t barX = m_routeList.GetScrollbar().GetX();
    const int32_t right = barX > m_position.x ? barX : m_position.x + m_size.x - kActiveMargin;
    const int32_t activeX = right - kActiveMargin - m_activeBtn.GetWidth();
    const int32_t activeY = firstY + kRouteRowsVisible * pitch + kActiveMargin;
    m_activeBtn.SetPosition(activeX, activeY, m_activeBtn.GetZ());
    m_autoTradeAnim.SetPosition(activeX - kActiveMargin, activeY, m_autoTradeAnim.GetZ());
}

void CSideMenu_Ship::LayoutRouteRows() {
    if (m_routeList.Update())
        InvalidateTable();
    const int32_t first = m_routeList.GetFirstRow();

    const uint16_t owner = RouteOwner();
    const CShip* ship = SelectedShipRecord(owner);
    std::vector<uint16_t> ring;
    if (ship && HasRoute(*ship)) {
        m_autoTradeAnim.SetVisible((ship->m_flags & SHIP_AUTO_ROUTE) != 0);
        if (!m_activeBtn.IsEnabled() && m_routeGoodsBtns[0].IsEnabled())
            m_activeBtn.SetEnabled(true);
        ring = RouteRing(owner);
        for (size_t k = 0; k < ring.size() && k < size_t{kRouteRowCount}; ++k)
            m_routeTownBtns[k].SetText(GetTownName(g_TradeRoutePool.GetStop(ring[k])->m_town));
    }

    const int32_t stops = static_cast<int32_t>(std::min(ring.size(), size_t{kRouteRowCount}));
    if (stops != m_routeStopCount) {
        m_routeStopCount = stops;
        InvalidateArea();
    }
    m_routeList.SetRowCount(stops < kRouteRowCount ? stops + 1 : kRouteRowCount);
    m_routeList.GetScrollbar().SetVisible(stops > kRouteRowsVisible - 1);

    if (first != m_routeFirstRow) {
        m_routeFirstRow = first;
        InvalidateArea();
    }
    // The rows keep their places, except while a town button is being dragged.
    bool dragging = m_dragging;
    for (const CScrollButton& town : m_routeTownBtns)
        dragging = dragging || town.IsDragged();
    if (!dragging)
        PlaceRouteRows();
    if (stops < kRouteRowCount)
        m_routeTownBtns[stops].SetText("Select town");
    for (int32_t row = 0; row < kRouteRowCount; ++row) {
        const bool inView = row >= m_routeFirstRow && row < m_routeFirstRow + kRouteRowsVisible;
        m_routeTownBtns[row].SetVisible(inView && row <= stops);
        m_routeGoodsBtns[row].SetVisible(inView && row < stops);
    }
}

void CSideMenu_Ship::OnRoutePage() {
    // The page's own steps.
    if (m_tab == TAB_AUTOTRADE) {
        LayoutRouteRows();
        const CShip* first = SelectedShipRecord(SelectedAt(0));
        if (first && first->m_changeFlags)
            InvalidateInfoLine();
        for (int32_t row = 0; row < kRouteRowCount; ++row) {
            if (!m_routeGoodsBtns[row].WasClicked())
                continue;
            const std::vector<uint16_t> ring = RouteRing(RouteOwner());
            if (static_cast<size_t>(row) < ring.size() && g_AutoTradeParchment) {
                g_AutoTradeParchment->Open(ring[static_cast<size_t>(row)], SelectedAt(0),
                                           m_view == VIEW_OWN_CONVOY);
                EnableRouteRows(false);
                m_autoTradeDialogOpen = true;
            }
            break;
        }
    }

    // The steps of every page: 1. without stops the sign and "active" are off.
    if (m_routeFirstRow == 0 && !m_routeGoodsBtns[0].IsVisible()) {
        m_autoTradeAnim.SetVisible(false);
        m_activeBtn.SetEnabled(false);
    }
    // 2. The town choice has ended.
    if (m_townChoiceResult != 0) {
        EnableRouteRows(true);
        if (m_townChoiceResult > 0)
            ApplyTownChoice();
        m_townChoiceResult = 0;
    }
    // 3. A dragged town button let go of, or a town button dragged or clicked.
    if (m_dragging && m_draggedRow >= 0 && m_draggedRow < kRouteRowCount &&
        !m_routeTownBtns[m_draggedRow].IsDragged()) {
        OnRouteStopDropped();
        m_dragging = false;
        for (CScrollButton& town : m_routeTownBtns)
            static_cast<void>(town.WasClicked());
    } else if (!m_dragging) {
        int32_t dragged = kNoRow;
        for (int32_t row = 0; row < kRouteRowCount && dragged == kNoRow; ++row)
            if (m_routeTownBtns[row].IsDragged())
                dragged = row;
        if (dragged != kNoRow) {
            m_dragging = true;
            m_draggedRow = dragged;
        } else {
            for (int32_t row = 0; row < kRouteRowCount; ++row)
                if (m_routeTownBtns[row].WasClicked()) {
                    OpenTownChoice(row);
                    break;
                }
        }
    }
    // 4. The automatic trade dialog has closed.
    if (m_autoTradeDialogOpen && !(g_AutoTradeParchment && g_AutoTradeParchment->IsOpen())) {
        EnableRouteRows(true);
        m_autoTradeDialogOpen = false;
    }
    // 5. "active" starts or stops the route.
    const uint16_t owner = RouteOwner();
    const CShip* ship = SelectedShipRecord(owner);
    if (m_activeBtn.WasClicked() && ship) {
        InvalidateTable();
        if (ship->m_flags & SHIP_AUTO_ROUTE) {
            Post(GameCommand(CMD_START_TRADE_ROUTE, SelectedAt(0), 0));
            m_autoTradeAnim.SetVisible(false);
        } else {
            const bool led = ship->m_captain < g_Fleet.GetCaptainCapacity() ||
                             g_Fleet.GetLiveConvoy(ship->m_convoy) != nullptr;
            // The chart reports a failed check itself; without a chart there is nothing to check.
            if (led && (!g_NavMap || g_NavMap->CheckShipsCanSail(ship->m_currentTown, true))) {
                Post(GameCommand(CMD_START_TRADE_ROUTE, owner, 1));
                m_autoTradeAnim.SetVisible(true);
            }
        }
    }
    // 6. The route's current stop has moved on.
    if (m_tab == TAB_AUTOTRADE && ship) {
        const auto current = static_cast<int16_t>(ship->m_routeStop);
        if (current != m_lastCurrentStop) {
            m_lastCurrentStop = current;
            InvalidateTable();
        }
    }
}

void CSideMenu_Ship::OpenTownChoice(int32_t row) {
    EnableRouteRows(false);
    const bool large = CNavMap::LargestConvoyType(SelectedAt(0)) >= kFirstLargeType;
    SelectionRequest request;
    request.kind = SELECT_TOWN;
    for (uint8_t town = 0; town < kTownCount; ++town)
        if (!large || !(g_Towns[town].m_stateFlags & TSF_NO_LARGE_SHIPS))
            request.items.push_back(town);
    request.done = &m_townChoiceResult;
    request.result = &m_chosenTown;
    m_clickedRow = row;
    m_townChoice.Open(std::move(request));
}

void CSideMenu_Ship::OnTownChosen(uint8_t town) {
    if (town >= kTownCount || !m_townChoice.IsListOpen())
        return;
    m_townChoiceResult = 1;
    m_chosenTown = town;
    m_townChoice.Close();
}

void CSideMenu_Ship::ApplyTownChoice() {
    const uint16_t owner = RouteOwner();
    const CShip* ship = SelectedShipRecord(owner);
    if (ship && HasRoute(*ship)) {
        const std::vector<uint16_t> ring = RouteRing(owner);
        if (!ring.empty()) {
            // A row past the last stop adds a stop behind it; a stop's own row changes its town.
            const bool beyond = m_clickedRow < 0 || static_cast<size_t>(m_clickedRow) >= ring.size();
            const uint16_t stop = beyond ? ring.back() : ring[static_cast<size_t>(m_clickedRow)];
            Post(GameCommand(CMD_EDIT_ROUTE_STOP, stop, beyond ? 1 : 0, m_chosenTown, owner));
        }
    } else if (ship) {
        m_activeBtn.SetEnabled(true);
        Post(GameCommand(CMD_ADD_ROUTE_STOP, owner, m_chosenTown));
    }
    m_townChoiceResult = 0;
    InvalidateArea();
}

void CSideMenu_Ship::OnRouteStopDropped() {
    const uint16_t owner = RouteOwner();
    const std::vector<uint16_t> ring = RouteRing(owner);
    const int32_t dragged = m_draggedRow;
    if (ring.empty() || dragged < 0 || static_cast<size_t>(dragged) >= ring.size()) {
        PlaceRouteRows();
        InvalidateArea();
        return;
    }
    // The row the stop goes behind: the one above the first row whose button lies at or below
    // the dropped one (-1: above the first row); below every row, behind the last.
    const int32_t droppedTop = m_routeTownBtns[dragged].GetY();
    const int32_t stops = static_cast<int32_t>(ring.size());
    int32_t drop = stops - 1;
    for (int32_t row = 0; row < kRouteRowCount; ++row) {
        if (row != dragged && m_routeTownBtns[row].GetY() >= droppedTop) {
            drop = row - 1;
            break;
        }
    }
    drop = std::min(drop, stops - 1);
    PlaceRouteRows();
    if (drop != dragged) {
        const uint16_t behind = drop < 0 ? ring.back() : ring[static_cast<size_t>(drop)];
        Post(GameCommand(CMD_MOVE_ROUTE_STOP, owner, ring[static_cast<size_t>(dragged)], behind,
                         drop < 0 ? 1 : 0));
    }
    InvalidateArea();
}
