// The traders of a saved game taken over by the players of a hot-seat or network game: the
// trader list as a modal overlay of the set-up screen, and what a take-over (command 132)
// does to the slots.
#include "2DLib/SGLFont.h"
#include "session/GameSession.h"
#include "shell/NetworkSetupScreen.h"
#include "world/Trader.h"
#include "world/World.h"

#include <algorithm>

namespace {
// A slot with this number holds no trader, so ChooseTrader does not look it up in the ranking.
constexpr uint16_t kNoTrader = 0xFFFF;
constexpr int32_t kTraderBarGap = 12;
}  // namespace

// Only whole rows count: a rectangle 200 pixels high with rows of 18 gives 11. The two maxima keep
// a row height of 0 from dividing by zero and the answer at 1 or more.
int32_t CNetworkSetupScreen::TraderVisibleRows() const {
    return std::max((m_traderRect.bottom - m_traderRect.top) / std::max(m_traderRowHeight, 1), 1);
}

// Searched from the last entry back, so of two entries for one trader the later one is found. An
// empty ranking gives -1 as well.
int32_t CNetworkSetupScreen::FindRankingEntry(uint32_t trader) const {
    for (size_t i = m_ranking.size(); i-- > 0;)
        if (m_ranking[i].trader == trader)
            return int32_t(i);
    return -1;
}

bool CNetworkSetupScreen::IsTraderUnassigned(uint32_t trader) const {
    return CHeadlessLobby::IsTraderUnassigned(trader);
}

// m_preselectedTrader is a row, not a trader number. It counts as free although a slot holds its
// trader, so that the player who opened the list can confirm the trader he already has.
bool CNetworkSetupScreen::IsTraderRowFree(int32_t row) const {
    if (row < 0 || size_t(row) >= m_ranking.size())
        return false;
    return row == m_preselectedTrader || IsTraderUnassigned(m_ranking[size_t(row)].trader);
}

// Taking each widget out before adding it keeps it from standing in the child list twice when it
// is attached already.
void CNetworkSetupScreen::AttachLobbyWidgets(bool attach) {
    std::vector<CDrawable*> widgets;
    for (uint32_t i = 0; i < kLobbySlotCount; ++i) {
        widgets.push_back(&m_rowEmpty[i]);
        widgets.push_back(&m_rowTaken[i]);
    }
    for (CDrawable* widget : std::initializer_list<CDrawable*>{
             &m_maleArrow, &m_femaleArrow, &m_townLeft, &m_townRight, &m_backButton, &m_okButton,
             &m_acceptButton, &m_traderListButton, &m_firstNameBox, &m_familyNameBox, &m_chatInput})
        widgets.push_back(widget);
    for (CDrawable* widget : widgets) {
        RemoveChild(widget);
        if (attach)
            AddChild(widget);
    }
}

// Draws the widgets that AttachLobbyWidgets takes out of the child list, which lets them be shown
// while they are no children. The two lists must name the same widgets.
void CNetworkSetupScreen::DrawLobbyWidgets(intptr_t target, Point3 at) {
    std::vector<CDrawable*> widgets;
    for (uint32_t i = 0; i < kLobbySlotCount; ++i) {
        widgets.push_back(&m_rowEmpty[i]);
        widgets.push_back(&m_rowTaken[i]);
    }
    for (CDrawable* widget : std::initializer_list<CDrawable*>{
             &m_maleArrow, &m_femaleArrow, &m_townLeft, &m_townRight, &m_backButton, &m_okButton,
             &m_acceptButton, &m_traderListButton, &m_firstNameBox, &m_familyNameBox, &m_chatInput})
        widgets.push_back(widget);
    for (CDrawable* widget : widgets)
        if (widget->IsVisible())
            widget->Draw(target, at);
}

// Runs the list in a nested modal loop. The answer is true only for the result -3 with a row
// chosen; m_chosenTraderRow then keeps the row for AssignRankingEntryToSlot.
bool CNetworkSetupScreen::ChooseTrader(int32_t slot) {
    m_preselectedTrader = -1;
    if (slot >= 0 && slot < int32_t(kLobbySlotCount) && m_slots[slot].trader != kNoTrader)
        m_preselectedTrader = FindRankingEntry(m_slots[slot].trader);
    m_chosenTraderRow = m_preselectedTrader;

    // The lobby's widgets leave before the overlay's come in and return after those have gone, so
    // the two sets are not children at the same time.
    AttachLobbyWidgets(false);
    for (CDrawable* child :
         std::initializer_list<CDrawable*>{&m_traderListBackground, &m_overlayOk, &m_overlayCancel})
        AddChild(child);
    m_hoveredTrader = -1;
    // Without a preselected trader there is nothing to confirm yet.
    m_overlayOk.SetEnabled(m_chosenTraderRow >= 0);
    m_overlayCancel.SetEnabled(true);
    m_overlayOk.SetVisible(true);
    m_overlayCancel.SetVisible(true);
    m_overlayClosed = false;
    m_doubleClick = false;

    const int32_t entries = int32_t(m_ranking.size());
    const int32_t visible = TraderVisibleRows();
    m_traderList.Reset();
    CKVScrollbar& bar = m_traderList.GetScrollbar();
    bar.RemoveFromScreen();
    const int32_t barX = m_traderRect.right + kTraderBarGap;
    // The bar is as long as the whole rows shown, not as the rectangle: 11 rows of 18 make 198
    // pixels beside a rectangle of 200.
    bar.Setup({barX, m_traderRect.top, barX, m_traderRect.top + visible * m_traderRowHeight},
              entries * m_traderRowHeight, m_traderRowHeight, this);
    m_traderList.SetRowCount(entries);
    bar.SetVisible(entries > visible);
    if (m_chosenTraderRow >= 0) {
        // Brings the preselected row to the middle without scrolling past the end. With 30 entries
        // and 11 visible, row 20 gives top 15 and row 28 gives 19, the last full page. Row 3 gives
        // -2, and the list stays at its start.
        const int32_t top = std::min(m_chosenTraderRow - visible / 2, entries - visible);
        if (top > 0)
            bar.SetScrollPosition(top * m_traderRowHeight);
    }
    m_traderList.Update();

    // RefreshTraderSelection acts only while this is set, so it has to span the whole modal loop.
    m_traderListUp = true;
    RedrawAll();
    const int32_t result = ModalLoop();
    m_traderListUp = false;
    bar.SetVisible(false);
    bar.RemoveFromScreen();
    for (CDrawable* child :
         std::initializer_list<CDrawable*>{&m_overlayOk, &m_overlayCancel, &m_traderListBackground})
        RemoveChild(child);
    AttachLobbyWidgets(true);
    RedrawAll();
    return result == -3 && m_chosenTraderRow >= 0;
}

// Reads the row from m_chosenTraderRow, which the caller sets beforehand. A bad slot, row or
// trader number leaves the slot as it was.
void CNetworkSetupScreen::AssignRankingEntryToSlot(int32_t slot) {
    if (slot < 0 || slot >= int32_t(kLobbySlotCount) || m_chosenTraderRow < 0 ||
        size_t(m_chosenTraderRow) >= m_ranking.size())
        return;
    const uint16_t index = m_ranking[size_t(m_chosenTraderRow)].trader;
    if (index >= g_World.GetTraderCount())
        return;
    const CTrader& trader = *g_World.GetTrader(index);
    LobbySlot& row = m_slots[slot];
    row.accepted = 1;
    row.ready = 1;
    // The options byte carries the home town here; a town number of 20 or more becomes
    // kNoHomeTown.
    row.options = trader.m_homeTown < kNoHomeTown ? trader.m_homeTown : kNoHomeTown;
    m_firstNames[slot] = trader.m_firstName ? trader.m_firstName : "";
    m_familyNames[slot] = trader.m_familyName ? trader.m_familyName : "";
    row.name = DisplayName(m_firstNames[slot], m_familyNames[slot]);
    row.trader = index;
    row.male = trader.m_male != 0 ? 1 : 0;
    // The chat input's pixel limit depends on the prefix with the own name, which has just
    // changed.
    if (slot == m_ownSlotIndex)
        UpdateChatInputWidth();
    RedrawPlayerRow(uint32_t(slot));
}

void CNetworkSetupScreen::AssignTraderToSlot(uint32_t slot, uint32_t trader) {
    if (slot >= kLobbySlotCount)
        return;
    m_chosenTraderRow = FindRankingEntry(trader);
    if (m_chosenTraderRow < 0) {
        // A trader the ranking does not list (none made yet): the slot holds it all the same.
        m_slots[slot].trader = uint16_t(trader);
        return;
    }
    AssignRankingEntryToSlot(int32_t(slot));
}

// The base class goes first, since the fields are then filled from the slot's row and names. Value
// and edit box are both set so that they show the same text.
void CNetworkSetupScreen::SelectOwnTrader(uint32_t trader) {
    CHeadlessLobby::SelectOwnTrader(trader);
    if (m_ownSlotIndex < 0)
        return;
    const LobbySlot& row = m_slots[m_ownSlotIndex];
    SetCurrentHomeTown(row.options);
    m_firstName.SetText(m_firstNames[m_ownSlotIndex]);
    m_familyName.SetText(m_familyNames[m_ownSlotIndex]);
    m_firstNameBox.SetText(m_firstNames[m_ownSlotIndex]);
    m_familyNameBox.SetText(m_familyNames[m_ownSlotIndex]);
    m_male = row.male != 0;
}

// Another player may have taken a trader while the list is open. A chosen row that is no longer
// free is dropped and OK goes off, so it cannot be confirmed.
void CNetworkSetupScreen::RefreshTraderSelection() {
    if (!m_traderListUp)
        return;
    if (m_chosenTraderRow >= 0 && !IsTraderRowFree(m_chosenTraderRow)) {
        m_chosenTraderRow = -1;
        m_overlayOk.SetEnabled(false);
    }
    if (m_hoveredTrader >= 0 && !IsTraderRowFree(m_hoveredTrader))
        m_hoveredTrader = -1;
    RedrawAll();
}

// "Jorin" and "Haldeck" give "J. Haldeck", with the rank title in front if there is one. Without a
// first name the family name stands alone, and an unknown trader gives an empty text.
std::string CNetworkSetupScreen::TraderRowName(uint16_t index) {
    if (index >= g_World.GetTraderCount())
        return std::string();
    const CTrader& trader = *g_World.GetTrader(index);
    const std::string first = trader.m_firstName ? trader.m_firstName : "";
    const std::string family = trader.m_familyName ? trader.m_familyName : "";
    std::string name = first.empty() ? family : first.substr(0, 1) + ". " + family;
    // The rank in the home town; a trader without one has no title.
    if (trader.m_homeTown < kTownCount)
        if (const char* title =
                CTrader::GetSocialRankTitle(trader.m_socialRank[trader.m_homeTown], trader.m_male != 0))
            name = std::string(title) + " " + name;
    return name;
}

// Computer traders are passed over without using up a slot: players at ranking rows 0, 2 and 5 go
// to slots 0, 1 and 2. Players beyond the eighth get none. m_chosenTraderRow only serves to hand
// over the row and is cleared at the end.
void CNetworkSetupScreen::GiveTradersToSlots() {
    int32_t slot = 0;
    for (size_t i = 0; i < m_ranking.size() && slot < int32_t(kLobbySlotCount); ++i) {
        if (m_ranking[i].computer)
            continue;
        m_chosenTraderRow = int32_t(i);
        AssignRankingEntryToSlot(slot++);
    }
    m_chosenTraderRow = -1;
}
