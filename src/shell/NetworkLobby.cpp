// The lobby side of the set-up screen: what the lobby commands do to the rows, "Start" and
// "Ready", the chat (its lines, the list that follows them, the typed line sent in pieces)
// and leaving the lobby.
#include "2DLib/GameWindow.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "common/CommandTypes.h"
#include "platform/Time.h"
#include "session/GameSession.h"
#include "shell/NetworkSetupScreen.h"
#include "shell/NewGameTables.h"

#include <algorithm>

namespace {
// The chat text's width and the font its lines are drawn in.
constexpr int32_t kChatTextWidth = 377;
constexpr int32_t kChatFont = 1;
// The row rectangle that a row's redraw marks.
constexpr int32_t kRowRedrawLeft = 350;
constexpr int32_t kRowRedrawRight = 800;
constexpr int32_t kRowRedrawTop = 100;
// The lobby page draws its player rows at the same step, so a change here without one there makes
// the marked rectangles drift away from the rows.
constexpr int32_t kRowStep = 28;
constexpr int32_t kChatBarX = 760;
}  // namespace

// ---- the rows ----

void CNetworkSetupScreen::RedrawAll() {
    Invalidate();
    g_ScreenList.AddDirtyRect({0, 0, g_ScreenWidth, g_ScreenHeight});
}

// Marks one row's strip for redraw and ignores a slot beyond the table. Slot 2 gives y = 100 + 28
// * 2 = 156, so the strip runs from 156 to 184.
void CNetworkSetupScreen::RedrawPlayerRow(uint32_t slot) {
    if (slot >= kLobbySlotCount)
        return;
    const int32_t y = kRowRedrawTop + kRowStep * int32_t(slot);
    InvalidateRect({kRowRedrawLeft, y, kRowRedrawRight, y + kRowStep});
}

void CNetworkSetupScreen::RedrawNameFields() {
    // The gender and the home-town values between their arrows.
    for (const CViperButton* left : {&m_maleArrow, &m_townLeft}) {
        // The loop visits only the left arrows; comparing the pointer finds the partner that
        // closes the gap on the right.
        const CViperButton* right = left == &m_maleArrow ? &m_femaleArrow : &m_townRight;
        InvalidateRect(
            {left->GetX() + left->GetWidth(), left->GetY() - 20, right->GetX(), left->GetY() + 30});
    }
    m_firstNameBox.Invalidate();
    m_familyNameBox.Invalidate();
}

// The two widgets of a row are always switched as opposites here, so one call never leaves both
// visible. On pages other than the two lobbies nothing changes.
void CNetworkSetupScreen::SetRowOccupied(uint32_t slot, bool occupied) {
    if (slot >= kLobbySlotCount || (m_page != kPageClientLobby && m_page != kPageHostLobby))
        return;
    m_rowEmpty[slot].SetVisible(!occupied);
    m_rowTaken[slot].SetVisible(occupied);
}

// The base class update runs in every case; the button itself changes only for the player in slot
// 0 on the host's page.
void CNetworkSetupScreen::UpdateStartButton() {
    CHeadlessLobby::UpdateStartButton();
    if (m_ownSlotIndex != 0 || m_page != kPageHostLobby)
        return;
    // Slots with state 0 don't hold up the start. With states 1, 1, 0 and ready flags 1, 0, 0 the
    // second slot keeps the button disabled. Once m_startPosted is set, the button stays disabled
    // even if all are ready.
    bool allReady = true;
    for (const LobbySlot& slot : m_slots)
        if (slot.state != 0 && !slot.ready)
            allReady = false;
    m_okButton.SetEnabled(allReady && !m_startPosted);
}

void CNetworkSetupScreen::EnableReady() {
    CHeadlessLobby::EnableReady();
    m_okButton.SetEnabled(true);
}

void CNetworkSetupScreen::LeaveLobby() {
    CHeadlessLobby::LeaveLobby();
    m_backButton.SetState(kStateNeutral);
    ShowPersonalWidgets(false);
    m_townLeft.SetVisible(false);
    m_townRight.SetVisible(false);
    g_GameSession.m_flags = 0;
    ClearChat();
    ShowConnectionPage();
    // The choices need a chosen connection, and a negative m_connection means there is none. The
    // hot-seat case comes after the loop because the loop would enable its second button again.
    for (CTextButton& choice : m_choiceButtons)
        choice.SetEnabled(m_connection >= 0);
    if (m_connection == kConnectionHotSeat)
        m_choiceButtons[1].SetEnabled(false);
}

void CNetworkSetupScreen::DropFromLobby() {
    // A wait for the transferred game or for the trader list ends with the drop.
    m_transferDone.store(true);
    // These flags are set before LeaveLobby, so a wait that checks them finds them already set
    // when the page changes.
    m_abort = true;
    if (m_traderListUp)
        m_overlayClosed = true;
    LeaveLobby();
}

// ---- the chat ----

std::string CNetworkSetupScreen::GetChatPrefix(int32_t slot, const std::string& text) const {
    // The first three characters of the slot's name are left out: "abcAnna" with the text "hi"
    // gives "<Anna>   hi". A slot out of range or a name of three characters or fewer gives empty
    // brackets.
    std::string name;
    if (slot >= 0 && slot < int32_t(kLobbySlotCount) && m_slots[slot].name.size() > 3)
        name = m_slots[slot].name.substr(3);
    return "<" + name + ">   " + text;
}

// The typed text shares one line with the prefix, so the input gets only what both leave free. If
// they take 300 of the 377 pixels, 77 remain; a longer text gives 0, not a negative width.
void CNetworkSetupScreen::UpdateChatInputWidth() {
    const std::string used = GetChatPrefix(m_ownSlotIndex, m_chatText.GetText());
    m_chatInput.SetMaxWidth(std::max(kChatTextWidth - FontOrFirst(kChatFont).GetTextWidth(used.c_str()), 0));
}

// Counts whole rows only: a rectangle 100 high with rows of 15 holds 6. A row height of 0 counts
// as 1, which avoids a division by zero, and the result is at least 1.
int32_t CNetworkSetupScreen::ChatVisibleRows() const {
    return std::max((m_chatRect.bottom - m_chatRect.top) / std::max(m_chatRowHeight, 1), 1);
}

void CNetworkSetupScreen::ClearChat() {
    m_chat.clear();
    // Both flags are dropped with the lines; otherwise the next UpdateChatList would move the view
    // for lines that are gone.
    m_chatLinesChanged = false;
    m_chatLineAdded = false;
    CKVScrollbar& bar = m_chatList.GetScrollbar();
    bar.SetScrollPosition(0);
    m_chatList.SetRowCount(0);
    m_chatList.Reset();
    bar.SetVisible(false);
    InvalidateRect(m_chatFrame);
}

void CNetworkSetupScreen::AddChatLine(uint32_t slot) {
    if (slot >= kLobbySlotCount)
        return;
    // The base class changes m_chat, and only a grown size counts as an added line. UpdateChatList
    // reads the two flags later and decides from them how the view moves.
    const size_t before = m_chat.size();
    CHeadlessLobby::AddChatLine(slot);
    m_chatLinesChanged = true;
    if (m_chat.size() > before)
        m_chatLineAdded = true;
    InvalidateRect(m_chatRect);
}

// Brings the list and its bar in line with m_chat after AddChatLine. With 6 visible rows and a
// count going from 10 to 11, a top row of 4 equals 11 - 6 - 1, so the view moves to row 5. A
// reader further up keeps the same position.
void CNetworkSetupScreen::UpdateChatList() {
    CKVScrollbar& bar = m_chatList.GetScrollbar();
    const int32_t lines = int32_t(m_chat.size());
    const int32_t visible = ChatVisibleRows();
    if (m_chatLinesChanged) {
        const int32_t top = m_chatList.GetFirstRow();
        if (m_chatLineAdded) {
            m_chatList.SetRowCount(lines);
            // A view that ended at the line before this one follows to the new end.
            if (top == lines - visible - 1)
                bar.SetScrollPosition((lines - visible) * m_chatRowHeight);
            m_chatLineAdded = false;
        } else if (top < lines - visible && top > 0) {
            // The oldest line went: the view moves up one row to keep its lines.
            bar.SetScrollPosition((top - 1) * m_chatRowHeight);
        }
        m_chatLinesChanged = false;
        InvalidateRect(m_chatFrame);
    }
    if (m_chatList.Update())
        InvalidateRect(m_chatFrame);
}

void CNetworkSetupScreen::SetupChatList() {
    CKVScrollbar& bar = m_chatList.GetScrollbar();
    bar.RemoveFromScreen();
    // The bar's page is whole rows, so that the last line can be scrolled to the top row's place.
    const int32_t bottom = m_chatRect.top + ChatVisibleRows() * m_chatRowHeight;
    bar.Setup({kChatBarX, m_chatRect.top, kChatBarX, bottom}, int32_t(m_chat.size()) * m_chatRowHeight,
              m_chatRowHeight, this);
    m_chatList.SetRowCount(int32_t(m_chat.size()));
    bar.SetVisible(int32_t(m_chat.size()) > ChatVisibleRows());
}

// ---- the client lobby ----

void CNetworkSetupScreen::ShowClientLobby() {
    for (CTextButton& choice : m_choiceButtons)
        choice.SetVisible(false);
    for (CTextButton& connection : m_connectionButtons)
        connection.SetVisible(false);
    TakeNewGameValues();
    m_firstNameBox.SetVisible(true);
    m_familyNameBox.SetVisible(true);
    // In a loaded game the player takes over an existing trader, so the trader list button
    // replaces the accept button, and the name, gender and town can't be edited.
    m_acceptButton.SetVisible(!m_loaded);
    m_traderListButton.SetVisible(m_loaded);
    PlaceMainButtons(3);
    m_firstNameBox.SetEnabled(!m_loaded);
    m_familyNameBox.SetEnabled(!m_loaded);
    for (CViperButton* arrow : {&m_maleArrow, &m_femaleArrow, &m_townLeft, &m_townRight})
        arrow->SetVisible(!m_loaded);
    // The arrows are disabled at both ends of the town list. UpdatePersonalArrows steps the
    // position without a range check and so depends on this.
    m_townLeft.SetEnabled(m_homeTownPosition > 0);
    m_townRight.SetEnabled(m_homeTownPosition < kHomeTownCount - 1);
    for (uint32_t i = 0; i < kLobbySlotCount; ++i) {
        m_rowTaken[i].SetVisible(m_slots[i].state > 0);
        m_rowEmpty[i].SetVisible(m_slots[i].state == 0);
        m_rowTaken[i].SetEnabled(false);
        m_rowEmpty[i].SetEnabled(false);
    }
    SetupChatList();
    RedrawAll();
    m_okButton.SetVisible(true);
    m_okButton.SetText("Ready");
    // The index is tested first because m_ownSlotIndex can be negative, which must not reach the
    // array. Ready is available only once the own slot has been accepted.
    m_okButton.SetEnabled(m_ownSlotIndex >= 0 && m_slots[m_ownSlotIndex].accepted != 0);
}

void CNetworkSetupScreen::UpdatePersonalArrows() {
    if (m_maleArrow.WasClicked()) {
        m_male = true;
        UpdateGenderArrows();
    }
    if (m_femaleArrow.WasClicked()) {
        m_male = false;
        UpdateGenderArrows();
    }
    if (m_townLeft.WasClicked()) {
        --m_homeTownPosition;
        UpdateHomeTownArrows();
    }
    if (m_townRight.WasClicked()) {
        ++m_homeTownPosition;
        UpdateHomeTownArrows();
    }
}

// Runs one step of the client's lobby. Commands come first because they can change the page and
// the slots; the buttons are then handled against that new state.
int32_t CNetworkSetupScreen::UpdateClientLobby() {
    g_GameSession.RunCommands();
    if (m_page != kPageClientLobby)
        return kPageStays;  // a command left the lobby
    UpdateChatList();
    const int32_t own = m_ownSlotIndex;
    if (m_backButton.WasClicked()) {
        m_backButton.SetState(kStateNeutral);
        static_cast<void>(g_GameSession.PostCommand(GameCommand(CMD_LOBBY_RESET_SLOT, uint32_t(own))));
        ClearChat();
        kvplat::Sleep(300);
        g_GameSession.RunCommands();
        // The commands run after the pause may already have led back to the connection page, in
        // which case the lobby must not be left a second time.
        if (m_page != kPageConnection)
            LeaveLobby();
        return kPageStays;
    }
    if (m_acceptButton.WasClicked() && AcceptPersonalSettings(own)) {
        m_okButton.SetEnabled(true);
        // Newly accepted settings withdraw an earlier "Ready", so the player has to confirm again,
        // and the broadcast passes both changes on together.
        m_slots[own].ready = 0;
        m_chatInput.SetVisible(true);
        g_GameSession.BroadcastLobbyState();
    }
    // The order of the tests matters: the list opens only on a click, and the row is checked for
    // being negative before it is used as an index into m_ranking.
    if (m_traderListButton.WasClicked() && ChooseTrader(own) && m_chosenTraderRow >= 0)
        static_cast<void>(g_GameSession.PostCommand(
            GameCommand(CMD_TAKE_OVER_TRADER, uint32_t(own), m_ranking[size_t(m_chosenTraderRow)].trader)));
    if (m_okButton.WasClicked()) {
        m_okButton.SetState(kStateNeutral);
        m_slots[own].ready = m_slots[own].ready ? 0 : 1;
        g_GameSession.BroadcastLobbyState();
    }
    UpdatePersonalArrows();
    return kPageStays;
}

// ---- what the own slot tells the others ----

uint8_t CNetworkSetupScreen::OwnHomeTown() const {
    // Without a valid own slot, the choice made on this screen is the answer; with one, the slot's
    // value counts. OwnMale and PlayerName follow the same rule.
    if (m_ownSlotIndex < 0 || m_ownSlotIndex >= int32_t(kLobbySlotCount))
        return uint8_t(m_currentHomeTown);
    return m_slots[m_ownSlotIndex].options;
}

bool CNetworkSetupScreen::OwnMale() const {
    if (m_ownSlotIndex < 0 || m_ownSlotIndex >= int32_t(kLobbySlotCount))
        return m_male;
    return m_slots[m_ownSlotIndex].male != 0;
}

uint8_t CNetworkSetupScreen::OwnOptions() const {
    if (m_ownSlotIndex < 0 || m_ownSlotIndex >= int32_t(kLobbySlotCount))
        return CHeadlessLobby::OwnOptions();
    const LobbySlot& own = m_slots[m_ownSlotIndex];
    // The ready flag travels in the top bit and the lower seven bits come from the slot's options:
    // options 5 with ready set gives 0x85, without it 0x05.
    return uint8_t((own.options & 0x7F) | (own.ready ? 0x80 : 0));
}

std::string CNetworkSetupScreen::PlayerName() const {
    if (m_ownSlotIndex < 0 || m_ownSlotIndex >= int32_t(kLobbySlotCount))
        return m_displayName;
    return m_slots[m_ownSlotIndex].name;
}

uint32_t CNetworkSetupScreen::ChosenTrader() const {
    if (!m_loaded || m_ownSlotIndex < 0 || m_ownSlotIndex >= int32_t(kLobbySlotCount))
        return 0xFFFF;
    return m_slots[m_ownSlotIndex].trader;
}
