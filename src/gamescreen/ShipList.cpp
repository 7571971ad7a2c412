// The ship list's rows, input and actions: which ships the two tables hold, the selection they
// mirror and change, the row action and the list's life from opening to reset.
#include "gamescreen/ShipList.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "battle/BattleShip.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "fleet/Ship.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SideMenuShip.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "townview/HarbourTraffic.h"
#include "townview/LightningView.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>

// Keeps the rows of a two-part ship list, turns clicks into ship selections, and lets a row's
// action remove a sunk ship or show another one on the chart or in its town. Open stores the
// query, and the build methods fill m_ships with the chosen trader's ships first and the others
// behind them; m_ownCount marks the border that rows, hover and clicks are worked out from. Tick
// rebuilds changed rows, redraws them, copies the ship menu's selection, finds the hovered row and
// then polls the buttons. OnMouse relies on the hover that Tick left behind. Selection changes go
// to the ship menu and come back through MirrorSelection. Close empties the list, and Reset also
// clears its settings and widgets.
CShipList* g_ShipList = nullptr;

namespace {

constexpr uint16_t kStateAuction = 10;
// ShowShip also uses this value as a border: any state above 11 is shown on the sea chart,
// whatever view is open, so the numeric order of the states matters.
constexpr uint16_t kStateOffered = 11;
constexpr uint16_t kStateExpedition = 17;
// Ships below this state lie in a town for the town mode.
constexpr uint16_t kStateBelowInTown = 4;
// Two clicks on one own row within this many milliseconds act as its row button.
constexpr uint32_t kDoubleClickMs = 500;

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

// Gives a pointer into the fleet's own ships, or null for an index past its end; callers test for
// null before reading the ship.
const CShip* ShipAt(uint16_t index) {
    return index < g_Fleet.m_ships.size() ? &g_Fleet.m_ships[index] : nullptr;
}

bool Contains(const std::vector<uint16_t>& ships, uint16_t ship) {
    return std::find(ships.begin(), ships.end(), ship) != ships.end();
}

// Auction, offered, under construction and expedition ships ignore clicks.
bool IsSelectable(uint16_t state) {
    return state != kStateAuction && state != kStateOffered && state != kShipStateUnderConstruction &&
           state != kStateExpedition;
}

// The trader's ships in chain order, skipping ships that are being freed.
std::vector<uint16_t> TraderShips(uint32_t trader) {
    // A trader number past the world's count gives an empty list, so callers need no check of
    // their own.
    std::vector<uint16_t> ships;
    if (trader >= g_World.GetTraderCount())
        return ships;
    const CTrader* t = g_World.GetTrader(static_cast<uint16_t>(trader));
    for (uint16_t i : g_Fleet.ShipChain(t->m_firstShip, &CShip::m_nextOfOwner))
        if (g_Fleet.m_ships[i].IsLive())
            ships.push_back(i);
    return ships;
}

// Every ship of the list is in the range.
bool AllIn(const std::vector<uint16_t>& ships, const std::vector<uint16_t>& range, size_t first, size_t end) {
    for (uint16_t ship : ships)
        if (std::find(range.begin() + static_cast<std::ptrdiff_t>(first),
                      range.begin() + static_cast<std::ptrdiff_t>(end), ship) == range.begin() + end)
            return false;
    return true;
}

}  // namespace

CShipList::CShipList() : CDialogBG("CShipList") {
    // Hidden from the start without telling the screen list: a global owner may be built
    // before the screen list is.
    m_shown = false;
}

// Reset closes an open list first, so the row buttons are freed and the widgets detached before
// the members go.
CShipList::~CShipList() { Reset(); }

std::string CShipList::GetClassName() const { return "CShipList"; }

// The list has nothing to write back, so this reports false without touching the file.
bool CShipList::SaveToIni(const char*, int32_t) { return false; }

// Areas passed in from outside are dropped; the list marks its own through InvalidateRow,
// InvalidateTableArea and InvalidateWhole.
void CShipList::InvalidateRect(const DodRect&) {}

// Names CDrawable's version directly, so an override in a class between the two does not run.
void CShipList::AddDirtyToClip(Point3 origin) { CDrawable::AddDirtyToClip(origin); }

// Rows count from the top of the own table, scrolled-off rows included. The list keeps ownership,
// and the pointer dies when FreeRowButtons runs, which happens on Close and when Tick renews the
// buttons.
CViperButton* CShipList::GetRowButton(int32_t row) const {
    return row >= 0 && row < GetRowButtonCount() ? m_rowButtons[static_cast<size_t>(row)].get() : nullptr;
}

// ---- sorting ----

void CShipList::SortByName(std::vector<uint16_t>& ships, size_t first, size_t end) {
    // Sorts just the part [first, end) in place, so the own and other ships can be sorted without
    // mixing. An end past the list is cut back to its size.
    end = std::min(end, ships.size());
    const auto name = [](uint16_t index) {
        const CShip* ship = ShipAt(index);
        // An index without a ship sorts as an empty name, ahead of the named ships. The comparison
        // stops at the size of the name field, so a name that fills it without a terminator is not
        // read past its end.
        return ship ? ship->m_name : "";
    };
    // Byte order (unsigned), case-sensitive: upper-case names come before lower-case ones.
    for (size_t i = first; i < end; ++i)
        for (size_t j = i + 1; j < end; ++j)
            if (std::strncmp(name(ships[j]), name(ships[i]), sizeof(CShip::m_name)) < 0)
                std::swap(ships[i], ships[j]);
}

// ---- opening and the rows ----

void CShipList::Open(ShipListQuery query) {
    // Opening over an open list closes it first, which empties the rows and counts. The builders
    // then compare against nothing and fill the list anew.
    if (IsOpen() || IsVisible())
        Close();
    switch (query.mode) {
    case kShipListTraderShips:
        // traderOrCount holds a trader number for this mode and the town mode, but the number of
        // ships for the given-ships mode.
        m_trader = query.traderOrCount;
        m_town = 0xFFFF;
        m_count = 0;
        break;
    case kShipListGivenShips: {
        m_trader = query.ownTrader;
        m_town = 0xFFFF;
        // The list takes the caller's ships over; indexes outside the fleet are dropped.
        const size_t count = std::min<size_t>(query.traderOrCount, query.ships.size());
        m_ships.clear();
        for (size_t i = 0; i < count; ++i)
            if (query.ships[i] < g_Fleet.m_ships.size())
                m_ships.push_back(query.ships[i]);
        m_count = static_cast<uint32_t>(m_ships.size());
        // With both counts at 0 their sum differs from the size of any non-empty list, so
        // BuildGivenRows is forced to divide and sort it: for three ships, 0 + 0 != 3.
        m_ownCount = m_otherCount = 0;
        m_keepTargeted = query.keepTargeted != 0 ? 1 : 0;
        break;
    }
    case kShipListTownShips:
        m_town = query.town;
        m_trader = query.traderOrCount;
        m_count = 0;
        m_includeOthers = query.includeOthers;
        break;
    // An unknown mode leaves the list closed, including one that was open before the call.
    default: return;
    }
    // Must be set before BuildRows, which picks its builder by the mode.
    m_mode = query.mode;
    SetVisible(true);
    BuildRows();
    // Runs after BuildRows because both choices need the sorted order: 2 selects the whole own
    // part, and 1 selects the first row, which is an own ship whenever there is one.
    if (m_mode == kShipListGivenShips && query.passOn == 2)
        SetSelection(std::vector<uint16_t>(m_ships.begin(), m_ships.begin() + m_ownCount), 0);
    else if (m_mode == kShipListGivenShips && query.passOn == 1 && !m_ships.empty())
        SelectOnly(m_ships[0], g_ShipMenu ? g_ShipMenu->GetSelectionKind(m_ships[0]) : 0);
    Layout();
    CParchmentBase::Open();
}

// Own means owned by m_trader, the trader the list was opened for, which need not be the local
// player.
bool CShipList::IsOwnShip(uint16_t ship) const {
    const CShip* s = ShipAt(ship);
    return s && s->m_owner == m_trader;
}

// Returns true when the rows changed, which tells Tick to lay the list out again.
bool CShipList::BuildRows() {
    switch (m_mode) {
    case kShipListTraderShips: return BuildTraderRows();
    case kShipListGivenShips: return BuildGivenRows();
    case kShipListTownShips: return BuildTownRows();
    default: return false;
    }
}

bool CShipList::BuildTraderRows() {
    std::vector<uint16_t> found = TraderShips(m_trader);
    // Compares the count and the set of ships, not their order, so an unchanged fleet costs no
    // sort and no redraw.
    if (found.size() == m_count && AllIn(found, m_ships, 0, m_ships.size()))
        return false;
    m_ships = std::move(found);
    m_count = m_ownCount = static_cast<uint32_t>(m_ships.size());
    m_otherCount = 0;
    SortByName(m_ships, 0, m_ships.size());
    return true;
}

// A ship counts as targeted when a live ship of the local player names it in either of its two
// m_shipsInSight slots. The player's ship chain is walked again on each call.
bool CShipList::IsTargetedByLocalPlayer(uint16_t ship) {
    for (uint16_t own : TraderShips(LocalPlayer())) {
        const CShip& s = g_Fleet.m_ships[own];
        if (s.m_shipsInSight[0] == ship || s.m_shipsInSight[1] == ship)
            return true;
    }
    return false;
}

// Works on the ships handed to Open and never adds any. It divides and sorts them again when the
// counts do not add up to the list or a ship changed owner, then drops other traders' ships that
// are no longer targeted if m_keepTargeted is set.
bool CShipList::BuildGivenRows() {
    bool changed = false;
    bool ownerChanged = false;
    for (uint16_t ship : m_ships)
        if (const CShip* s = ShipAt(ship); s && (s->m_changeFlags & SHIP_CHANGED_OWNER))
            ownerChanged = true;
    if (m_ownCount + m_otherCount != m_ships.size() || ownerChanged) {
        m_ownCount = 0;
        for (uint16_t ship : m_ships)
            m_ownCount += IsOwnShip(ship) ? 1 : 0;
        m_otherCount = static_cast<uint32_t>(m_ships.size()) - m_ownCount;
        // The trader's ships first: another owner's ship changes place with the next later ship
        // of the trader.
        for (size_t i = 0; i < m_ships.size(); ++i) {
            if (IsOwnShip(m_ships[i]))
                continue;
            for (size_t j = i + 1; j < m_ships.size(); ++j)
                if (IsOwnShip(m_ships[j])) {
                    // With own ships A and B and others x and y, the order x A y B becomes A x y B
                    // and then A B y x. The order inside each part does not matter here, since
                    // both are sorted next.
                    std::swap(m_ships[i], m_ships[j]);
                    break;
                }
        }
        SortByName(m_ships, 0, m_ownCount);
        SortByName(m_ships, m_ownCount, m_ships.size());
        changed = true;
    }
    if (m_keepTargeted) {
        // Starts behind the own part, so own ships are never dropped. After an erase the next ship
        // moves into place i, so i stays where it is.
        for (size_t i = m_ownCount; i < m_ships.size();) {
            if (IsTargetedByLocalPlayer(m_ships[i])) {
                ++i;
                continue;
            }
            m_ships.erase(m_ships.begin() + static_cast<std::ptrdiff_t>(i));
            // Lowered together with the erase, so the two counts still add up to the list's size
            // and the next call does not sort again.
            --m_otherCount;
            changed = true;
        }
    }
    m_count = static_cast<uint32_t>(m_ships.size());
    return changed;
}

std::vector<uint16_t> CShipList::ShipsInTown(uint32_t trader) const {
    std::vector<uint16_t> ships;
    for (uint16_t i : TraderShips(trader)) {
        const CShip& s = g_Fleet.m_ships[i];
        // The town alone is not enough: a ship whose m_currentTown matches but whose state is 4 or
        // higher is left out.
        if (s.m_currentTown == m_town && s.m_state < kStateBelowInTown)
            ships.push_back(i);
    }
    return ships;
}

bool CShipList::BuildTownRows() {
    bool changed = false;
    std::vector<uint16_t> own = ShipsInTown(m_trader);
    // The own part is checked by itself. When it changed, the whole list is replaced and
    // m_otherCount set to 0, so the step below adds any other ships again.
    if (own.size() != m_ownCount || !AllIn(own, m_ships, 0, std::min<size_t>(m_ownCount, m_ships.size()))) {
        m_ships = own;
        m_ownCount = static_cast<uint32_t>(own.size());
        m_otherCount = 0;
        SortByName(m_ships, 0, m_ships.size());
        changed = true;
    }
    if (m_includeOthers) {
        std::vector<uint16_t> others;
        // The counter is signed so that the loop can end below trader 0.
        for (int32_t t = static_cast<int32_t>(g_World.GetTraderCount()) - 1; t >= 0; --t) {
            if (static_cast<uint32_t>(t) == m_trader)
                continue;
            const std::vector<uint16_t> ships = ShipsInTown(static_cast<uint32_t>(t));
            others.insert(others.end(), ships.begin(), ships.end());
        }
        if (others.size() != m_otherCount || !AllIn(others, m_ships, m_ownCount, m_ships.size())) {
            // Cuts the list back to the own part before the new others are added, so the own rows
            // keep their order.
            m_ships.resize(m_ownCount);
            m_ships.insert(m_ships.end(), others.begin(), others.end());
            m_otherCount = static_cast<uint32_t>(others.size());
            SortByName(m_ships, m_ownCount, m_ships.size());
            changed = true;
        }
    }
    m_count = static_cast<uint32_t>(m_ships.size());
    return changed;
}

void CShipList::OnShipStateChanged(uint16_t ship, uint16_t state) {
    // Acts only when a ship's entry is being freed; its row goes at once instead of waiting for
    // the next Tick.
    if (!IsVisible() || state != kFirstFreeShipState)
        return;
    const auto it = std::find(m_ships.begin(), m_ships.end(), ship);
    if (it == m_ships.end())
        return;
    // The part the row lies in decides which count drops, so the two parts stay consistent.
    const bool own = static_cast<uint32_t>(it - m_ships.begin()) < m_ownCount;
    // The part was worked out above because the erase makes the iterator invalid.
    m_ships.erase(it);
    if (own)
        --m_ownCount;
    else if (m_otherCount > 0)
        --m_otherCount;
    InvalidateWhole();
    Layout();
    InvalidateWhole();
}

// ---- the selection ----

void CShipList::SetSelection(std::vector<uint16_t> ships, uint8_t kind) {
    // Without a ship menu there is nothing to select in. m_selection is not changed here;
    // MirrorSelection fetches the result from the menu.
    if (!g_ShipMenu)
        return;
    ShipSelection selection{std::move(ships), kind};
    g_ShipMenu->SetSelection(&selection);
}

void CShipList::SelectOnly(uint16_t ship, uint8_t kind) { SetSelection({ship}, kind); }

// Judges by the first selected ship alone. An empty selection is not own, so a Ctrl click then
// selects just the clicked ship.
bool CShipList::SelectionIsOwn() const {
    if (m_selection.empty())
        return false;
    const CShip* s = ShipAt(m_selection.front());
    return s && s->m_owner == LocalPlayer();
}

bool CShipList::InLastSelection(uint16_t ship) const { return Contains(m_selection, ship); }

// Copies the menu's selection when its generation number differs from the last one seen.
// m_selectionSeen forces the first copy after opening, when an equal number would otherwise hide a
// selection the list has not read yet.
void CShipList::MirrorSelection() {
    if (!g_ShipMenu)
        return;
    const uint32_t generation = g_ShipMenu->GetSelectionGeneration();
    if (m_selectionSeen && generation == m_selectionGeneration)
        return;
    const uint16_t* ships = nullptr;
    const uint32_t count = g_ShipMenu->GetSelectedShips(&ships, nullptr, true);
    std::vector<uint16_t> now =
        count && ships ? std::vector<uint16_t>(ships, ships + count) : std::vector<uint16_t>{};
    // The rows of the ships that leave or join the selection are drawn again.
    for (const std::vector<uint16_t>* list : {&m_selection, &now})
        for (uint16_t ship : *list) {
            const auto it = std::find(m_ships.begin(), m_ships.end(), ship);
            if (it == m_ships.end())
                continue;
            const int32_t position = static_cast<int32_t>(it - m_ships.begin());
            // Turns a place in m_ships into a table and row: with four own ships, place 2 is row 2
            // of the first table and place 5 is row 1 of the second.
            if (position < static_cast<int32_t>(m_ownCount))
                InvalidateRow(0, position);
            else
                InvalidateRow(1, position - static_cast<int32_t>(m_ownCount));
        }
    m_selection = std::move(now);
    m_selectionGeneration = generation;
    m_selectionSeen = true;
}

// ---- per frame ----

void CShipList::UpdateHover() {
    for (int32_t t = 0; t < 2; ++t) {
        const int32_t count = static_cast<int32_t>(t == 0 ? m_ownCount : m_otherCount);
        int32_t hover = -1;
        int32_t column = -1;
        int32_t row = -1;
        const CScrollListHelper& list = m_lists[t];
        // Adding the remainder shifts the mouse by the list's partial scroll, so the hit matches
        // the rows as they stand on screen.
        const Point3 at{g_MouseX, g_MouseY + list.GetRemainder(), 0};
        if (count > 0 && m_tables[t].GetRows() > 0 && m_tables[t].HitTest(at, &column, &row) && row >= 0) {
            // The hit row counts from the first visible one. With first row 3, a hit on row 2
            // gives 5, which is a ship only if the table has at least six; otherwise nothing is
            // hovered.
            const int32_t index = std::max(list.GetFirstRow(), 0) + row;
            hover = index < count ? index : -1;
        }
        if (hover != m_hover[t]) {
            // Both the row losing the hover and the one gaining it are redrawn, and either may be
            // -1.
            InvalidateRow(t, m_hover[t]);
            m_hover[t] = hover;
            InvalidateRow(t, hover);
        }
    }
}

bool CShipList::TickButtons() {
    if (m_closeButton.WasClicked()) {
        // Close frees the row buttons, so the method must return before the loop below touches
        // them.
        Close();
        return true;
    }
    for (int32_t i = 0; i < 2; ++i) {
        if (!m_changeButtons[i].WasClicked())
            continue;
        // The two buttons take turns: the clicked one hides, the other appears, and m_view flips
        // between 0 and 1.
        m_changeButtons[i].SetVisible(false);
        m_changeButtons[1 - i].SetVisible(true);
        m_view ^= 1;
        InvalidateValueColumns();
    }
    const int32_t first = std::max(m_lists[0].GetFirstRow(), 0);
    const int32_t end = std::min<int32_t>(first + m_tables[0].GetRows(), GetRowButtonCount());
    for (int32_t row = first; row < end; ++row)
        if (m_rowButtons[static_cast<size_t>(row)]->WasClicked()) {
            // The action may close the list and free these buttons, so the loop ends here.
            OnButtons(row);
            return true;
        }
    return false;
}

void CShipList::Tick() {
    if (!IsVisible())
        return;
    if (BuildRows()) {
        // Marked before and after Layout, because the list may change its size or place and both
        // the old and the new area need drawing.
        InvalidateWhole();
        Layout();
        InvalidateWhole();
    }
    // A sunk or offered ship's row button changes between delete and goto.
    for (uint32_t row = 0; row < m_ownCount && row < m_ships.size(); ++row) {
        const CShip* s = ShipAt(m_ships[row]);
        if (s && s->m_changeFlags == SHIP_CHANGED_STATE &&
            (s->m_state == kShipStateSunk || s->m_state == kStateOffered)) {
            FreeRowButtons();
            CreateRowButtons();
            PlaceRowButtons();
            // One renewal covers all the row buttons, so a second changed ship needs no further
            // pass.
            break;
        }
    }
    for (int32_t t = 0; t < 2; ++t) {
        CScrollListHelper& list = m_lists[t];
        if (list.Update()) {
            // A scroll redraws the whole table, so the check of single rows is skipped for it. The
            // own table's buttons have to move along with the rows.
            InvalidateTableArea(t, t == 0);
            if (t == 0)
                PlaceRowButtons();
            continue;
        }
        const uint32_t base = t == 0 ? 0 : m_ownCount;
        const int32_t count = static_cast<int32_t>(t == 0 ? m_ownCount : m_otherCount);
        const int32_t first = std::max(list.GetFirstRow(), 0);
        // One row more than the table's count is checked, since a partly scrolled table can show a
        // piece of another row.
        const int32_t end = std::min(first + m_tables[t].GetRows() + 1, count);
        for (int32_t row = first; row < end; ++row) {
            const CShip* s = ShipAt(m_ships[base + static_cast<uint32_t>(row)]);
            if (s && s->m_changeFlags != 0)
                InvalidateRow(t, row);
        }
    }
    MirrorSelection();
    UpdateHover();
    // Comes last because a click can close the list and clear the rows that the steps above read.
    TickButtons();
}

// ---- the mouse ----

void CShipList::OnMouse(const Point3& point, int32_t code) {
    CDrawable::OnMouse(point, code);
    if (code != kMouseLeftReleased || !IsVisible())
        return;
    // A click off the rows clears the selection, unless Ctrl is held, so a missed Ctrl click does
    // not lose the ships already chosen.
    if (m_hover[0] < 0 && m_hover[1] < 0) {
        if (!ConsumeKeyState(kvplat::VK_CONTROL))
            SetSelection({}, 0);
        return;
    }
    // After a click at 1000 ms, one on the same own row at 1499 ms is a double click, but one at
    // 1500 ms is not. A click in the other table stores -1 as the last row and so can never begin
    // one.
    if (m_hover[0] >= 0 && m_hover[0] == m_lastClickRow && g_FrameTime - m_lastClickTime < kDoubleClickMs) {
        OnButtons(m_hover[0]);
        return;
    }
    m_lastClickTime = g_FrameTime;
    m_lastClickRow = m_hover[0];

    // The other table's rows lie behind the own ones in m_ships: with four own ships, its row 1 is
    // place 5.
    const uint32_t position =
        m_hover[0] >= 0 ? static_cast<uint32_t>(m_hover[0]) : m_ownCount + static_cast<uint32_t>(m_hover[1]);
    if (position >= m_ships.size())
        return;
    const uint16_t index = m_ships[position];
    const CShip* ship = ShipAt(index);
    if (!ship || !ship->IsLive() || !IsSelectable(ship->m_state))
        return;
    const bool ctrl = ConsumeKeyState(kvplat::VK_CONTROL);
    // Only the local player's ships can be selected together. Without Ctrl, or when the clicked
    // ship or the present selection is not the player's, the click replaces the selection.
    if (!ctrl || ship->m_owner != LocalPlayer() || !SelectionIsOwn()) {
        SelectOnly(index, g_ShipMenu ? g_ShipMenu->GetSelectionKind(index) : 0);
        return;
    }
    std::vector<uint16_t> selection = m_selection;
    // Ctrl switches a ship in or out: with 4 and 7 selected, clicking 7 leaves 4, while clicking 9
    // gives 4, 7 and 9.
    if (!RemoveIndexFromArray(selection, index))
        selection.push_back(index);
    SetSelection(std::move(selection), 0);
}

// ---- the row action ----

void CShipList::OnButtons(int32_t row) {
    if (row < 0 || static_cast<uint32_t>(row) >= m_ownCount || static_cast<size_t>(row) >= m_ships.size())
        return;
    const uint16_t index = m_ships[static_cast<size_t>(row)];
    const CShip* ship = ShipAt(index);
    if (!ship || !ship->IsLive() || ship->m_state == kStateExpedition)
        return;
    if (ship->m_state == kShipStateSunk) {
        static_cast<void>(g_GameSession.PostCommand(GameCommand(CMD_REMOVE_SHIP, index, ship->m_owner)));
        if (InLastSelection(index) && g_ShipMenu) {
            // Works on a copy, because m_selection mirrors the menu and is renewed from there. The
            // menu's kind is passed back unchanged.
            std::vector<uint16_t> rest = m_selection;
            RemoveIndexFromArray(rest, index);
            SetSelection(std::move(rest), g_ShipMenu->GetKind());
        }
        return;
    }
    if (ship->m_state != kStateAuction && ship->m_state != kStateOffered &&
        ship->m_state != kShipStateUnderConstruction)
        SelectOnly(index, 0);
    ShowShip(*ship, index);
    Close();
}

// Picks the view by state: a ship under construction shows its town; an open chart, or a state
// above 11, centres the chart on the ship; otherwise the town view opens at the ship's place in
// the harbour.
void CShipList::ShowShip(const CShip& ship, uint16_t index) {
    if (ship.m_state == kShipStateUnderConstruction) {
        if (g_NavMap)
            g_NavMap->SetShown(false);
        if (g_TownView && ship.m_currentTown < kTownCount) {
            g_TownView->ShowMap(ship.m_currentTown, false, true);
            g_TownView->InvalidateView(true);
            g_TownView->SetVisible(true);
            g_TownView->SetEnabled(true);
        }
        return;
    }
    const bool chart = g_NavMap && g_NavMap->IsShown();
    if (chart || ship.m_state > kStateOffered) {
        if (g_TownView) {
            g_TownView->SetVisible(false);
            g_TownView->SetEnabled(false);
        }
        if (g_NavMap) {
            g_NavMap->SetShown(true);
            // Ship positions carry 16 fraction bits, which the shift drops: 0x00058000 becomes 5.
            g_NavMap->CenterOn(ship.m_x >> 16, ship.m_y >> 16);
        }
        return;
    }
    if (!g_TownView || ship.m_currentTown >= kTownCount)
        return;
    g_TownView->ShowMap(ship.m_currentTown, false, true);
    // Among the harbour's ships: the view centres on the cell under the ship's figure (the
    // scene's y runs 34 to the map's 22).
    auto* traffic = dynamic_cast<CHarbourTraffic*>(Views().harbourTraffic);
    const uint8_t slot = traffic ? traffic->FindSlot(index) : CShipScene::kNoSlot;
    // A missing traffic view gives kNoSlot above, so traffic is not used here when it is null.
    const CBattleShip* figure = slot != CShipScene::kNoSlot ? traffic->GetShip(slot) : nullptr;
    if (!figure)
        return;
    uint32_t column = 0;
    uint32_t row = 0;
    // A figure at y 340 maps to 340 * 22 / 34 = 220. The product is formed in 64 bits so that a
    // large y cannot overflow, and the view stays put if the point lies on no cell.
    if (g_TownView->MapToCell(figure->X(), static_cast<int32_t>(int64_t{figure->Y()} * 22 / 34), &column,
                              &row))
        g_TownView->CenterOnCell(static_cast<int32_t>(column), static_cast<int32_t>(row));
}

// ---- closing and reset ----

void CShipList::Close() {
    // Makes repeated calls harmless; Open, Reset and the destructor all come through here.
    if (!IsOpen() && !IsVisible())
        return;
    CDialogBG::Close();
    AttachWidgets(false);
    FreeRowButtons();
    m_selection.clear();
    // Makes the next opening read the menu's selection even if its generation number has not
    // moved. The menu's own selection is left as it is.
    m_selectionSeen = false;
    m_hover[0] = m_hover[1] = -1;
    SetVisible(false);
    m_ships.clear();
    m_count = m_ownCount = m_otherCount = 0;
}

void CShipList::Reset() {
    // Closing comes first, so the row buttons are freed and the widgets detached before they are
    // reset below.
    Close();
    m_mode = 0;
    m_trader = 0xFFFF;
    m_town = 0xFFFF;
    m_includeOthers = 0;
    m_view = 0;
    m_keepTargeted = 1;
    m_lastClickRow = -1;
    m_lastClickTime = 0;
    m_selectionGeneration = 0;
    m_layout = ShipListLayout{};
    m_closeButton.Reset();
    for (CViperButton& button : m_changeButtons)
        button.Reset();
    m_deleteTemplate.Reset();
    m_gotoTemplate.Reset();
    for (CShipListImageButton& button : m_imageButtons) {
        button.Reset();
        button.SetPicture(nullptr, 0);
    }
    for (int32_t t = 0; t < 2; ++t) {
        m_tables[t].Clear();
        m_lists[t].Reset();
        m_lists[t].GetScrollbar().Reset();
    }
    m_attached = false;
}
