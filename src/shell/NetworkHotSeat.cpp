// The hot-seat page of the set-up screen and the start of a hot-seat game: the players who
// share one computer enter their names, genders and home towns, and Start makes one trader
// for each before the game screen opens on the first player's home town.
#include "2DLib/ScreenList.h"
#include "common/CommandTypes.h"
#include "common/Random.h"
#include "fleet/MissionList.h"
#include "platform/Time.h"
#include "session/GameSession.h"
#include "session/PlayerCommands.h"
#include "shell/GameScreenEntry.h"
#include "shell/LoadGameScreen.h"
#include "shell/MessageScreen.h"
#include "shell/NetworkSetupScreen.h"
#include "shell/NewGameScreen.h"
#include "shell/NewGameTables.h"
#include "townview/HarbourTraffic.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>

namespace {
// Handles the set-up page for players sharing one computer and starts their game, new or loaded.
// Each player is a row in m_slots, and the edit fields always show one chosen row, whose state is
// 1; Accept and the row clicks move values between the two. Start gathers the accepted rows, posts
// commands to the session and runs them at once, because the next step reads what they changed.
// The functions that show the lobby and take over the new game screen's values also serve the
// network host, so changes to them affect both.
constexpr int32_t kSetupScreenId = 5;
constexpr uint8_t kNewGameHotSeat = 0;
constexpr const char* kGameName = "KORVAL";
// The name buffer is zero-filled before the six letters are copied in, so the remaining 14 bytes
// end the string.
constexpr size_t kGameNameBuffer = 20;
// The hot seat's fixed tick lengths: normal and fast.
constexpr uint32_t kHotSeatTickMs = 125;
constexpr uint32_t kHotSeatFastTickMs = 25;
constexpr uint16_t kNoTown = 255;
constexpr int kDaysInYear = 365;
}  // namespace

// On the hot-seat page state 1 marks the one chosen row, while in the network lobby the same value
// marks an open slot, so the result has meaning only on this page. Row 0 is the answer when none
// is marked.
int32_t CNetworkSetupScreen::ChosenRow() const {
    for (uint32_t i = 0; i < kLobbySlotCount; ++i)
        if (m_slots[i].state == 1)
            return int32_t(i);
    return 0;
}

// Copies the new game screen's choices into this screen's fields, and leaves them untouched when
// that screen doesn't exist. Both the text and its input box are set, since they hold the name
// separately.
void CNetworkSetupScreen::TakeNewGameValues() {
    CNewGameScreen* game = g_NewGameScreen;
    if (!game)
        return;
    std::copy(game->m_details, game->m_details + 8, m_savedDetails);
    m_firstName.SetText(game->GetFirstName());
    m_familyName.SetText(game->GetSurname());
    m_firstNameBox.SetText(game->GetFirstName());
    m_familyNameBox.SetText(game->GetSurname());
    m_male = game->m_gender == 0;
    // m_homeTownPosition is an index into the selectable towns, so an outside value is pulled to
    // the nearest end, for example -1 to 0.
    m_homeTownPosition = std::clamp(game->m_homeTown, 0, kHomeTownCount - 1);
    UpdateHomeTownArrows();
    UpdateGenderArrows();
}

// With giveSlotZero the screen opens on the first player's present values instead of its own.
// False stands for Back or a missing screen; in both cases the fields here are unchanged.
bool CNetworkSetupScreen::RunNewGameScreen(bool giveSlotZero) {
    CNewGameScreen* game = g_NewGameScreen;
    if (!game)
        return false;
    if (giveSlotZero) {
        game->SetNames(m_firstNames[0], m_familyNames[0]);
        game->m_gender = m_slots[0].male ? 0 : 1;
        // The slot stores the town's world index but the new game screen wants the position in its
        // list, so the list is searched for the match. Without a match the screen keeps its own
        // town.
        for (int32_t p = 0; p < kHomeTownCount; ++p)
            if (HomeTownWorldIndex(p) == m_slots[0].options)
                game->m_homeTown = p;
    }
    g_ScreenList.Remove(this);
    game->Prepare(kNewGameHotSeat);
    // Copied after Prepare so that the saved details replace what it may have set.
    if (giveSlotZero)
        std::copy(m_savedDetails, m_savedDetails + 8, game->m_details);
    const int32_t result = game->RunModal();
    g_ScreenList.Push(this, kSetupScreenId);
    return result != -2;
}

bool CNetworkSetupScreen::EnterHotSeatPage() {
    g_GameSession.m_flags = kSessionHotSeat;
    if (!RunNewGameScreen(false))
        return false;
    OpenHotSeatPage();
    return true;
}

// Sets m_loaded and m_page before ShowHostLobby, which picks widgets and row states by them. The
// first player is stored and accepted at once, so a game can be started with a single player.
void CNetworkSetupScreen::OpenHotSeatPage() {
    TakeNewGameValues();
    m_loaded = false;
    m_okButton.SetEnabled(true);
    m_page = kPageHotSeat;
    m_chatInput.SetVisible(false);
    m_deleteButton.SetVisible(true);
    m_deleteButton.SetEnabled(false);
    ShowHostLobby();
    StoreSlotSettings(0);
    m_slots[0].accepted = 1;
    m_slots[0].ready = 1;
    ShowPersonalWidgets(true);
    RedrawAll();
}

// Serves the hot seat and the network host. A loaded game locks names, gender and town, because
// they belong to its traders, and offers the trader list in place of Accept. Clearing
// m_startPosted here allows Start again after a return to the lobby.
void CNetworkSetupScreen::ShowHostLobby() {
    m_startPosted = false;
    for (CTextButton& choice : m_choiceButtons)
        choice.SetVisible(false);
    for (CTextButton& connection : m_connectionButtons)
        connection.SetVisible(false);
    m_ownSlotIndex = 0;
    m_ownSlot = 0;
    PlaceMainButtons(2);
    m_firstNameBox.SetVisible(true);
    m_familyNameBox.SetVisible(true);
    m_traderListButton.SetVisible(m_loaded);
    m_acceptButton.SetVisible(!m_loaded);
    m_firstNameBox.SetEnabled(!m_loaded);
    m_familyNameBox.SetEnabled(!m_loaded);
    for (CViperButton* arrow : {&m_maleArrow, &m_femaleArrow, &m_townLeft, &m_townRight})
        arrow->SetVisible(!m_loaded);
    // The hot seat always comes back with row 0 chosen and the other states cleared; who is
    // accepted in the other rows is kept.
    if (m_page == kPageHotSeat) {
        for (uint32_t i = 0; i < kLobbySlotCount; ++i) {
            m_rowEmpty[i].SetEnabled(true);
            m_rowTaken[i].SetEnabled(false);
            const bool chosen = i == 0;
            m_rowEmpty[i].SetVisible(!chosen);
            m_rowTaken[i].SetVisible(chosen);
            m_slots[i].state = chosen ? 1 : 0;
        }
        m_slots[0].accepted = 1;
    } else {
        for (uint32_t i = 0; i < kLobbySlotCount; ++i) {
            // The host's own row is shown but can't be clicked, and the states are only read, so
            // connected players are kept when the lobby is shown again.
            const bool own = int32_t(i) == m_ownSlotIndex;
            m_rowEmpty[i].SetEnabled(!own);
            m_rowTaken[i].SetEnabled(!own);
            m_rowEmpty[i].SetVisible(m_slots[i].state == 0);
            m_rowTaken[i].SetVisible(m_slots[i].state > 0);
        }
    }
    m_okButton.SetVisible(true);
    m_okButton.SetText("Start");
    RedrawAll();
}

// Moves the choice and loads that row into the edit fields. The old row is cleared before the new
// one is marked, so choosing the same row twice still leaves it chosen.
void CNetworkSetupScreen::ChooseHotSeatRow(int32_t slot) {
    if (slot < 0 || slot >= int32_t(kLobbySlotCount))
        return;
    const int32_t previous = ChosenRow();
    // The first player can't be deleted.
    m_deleteButton.SetEnabled(slot != 0);
    m_slots[previous].state = 0;
    m_rowEmpty[previous].SetVisible(true);
    m_rowTaken[previous].SetVisible(false);
    m_slots[slot].state = 1;
    m_rowEmpty[slot].SetVisible(false);
    m_rowTaken[slot].SetVisible(true);
    // A row nobody accepted starts with empty names, while gender stays as the last row left it,
    // and so does the town if the row has none.
    if (m_slots[slot].accepted) {
        m_firstName.SetText(m_firstNames[slot]);
        m_familyName.SetText(m_familyNames[slot]);
        m_male = m_slots[slot].male != 0;
    } else {
        m_firstName.SetText("");
        m_familyName.SetText("");
    }
    m_firstNameBox.SetText(m_firstName.GetText());
    m_familyNameBox.SetText(m_familyName.GetText());
    if (m_slots[slot].options < kNoHomeTown)
        SetCurrentHomeTown(m_slots[slot].options);
    UpdateGenderArrows();
    RedrawPlayerRow(uint32_t(previous));
    RedrawPlayerRow(uint32_t(slot));
    RedrawNameFields();
}

// Empties the chosen row and goes back to row 0. The state is not reset here, because
// ChooseHotSeatRow finds the previous row by it and clears it itself.
void CNetworkSetupScreen::DeleteChosenPlayer() {
    const int32_t chosen = ChosenRow();
    if (chosen == 0)
        return;
    LobbySlot& row = m_slots[chosen];
    row.accepted = 0;
    row.ready = 0;
    row.options = kNoHomeTown;
    row.trader = 0xFFFF;
    RedrawPlayerRow(uint32_t(chosen));
    ChooseHotSeatRow(0);
    m_deleteButton.SetEnabled(false);
}

int32_t CNetworkSetupScreen::UpdateHotSeatPage() {
    g_GameSession.RunCommands();
    for (uint32_t i = 0; i < kLobbySlotCount; ++i) {
        // A click on the row already chosen is ignored, and the break below lets one update handle
        // at most one row.
        if (!m_rowEmpty[i].WasClicked() || int32_t(i) == ChosenRow())
            continue;
        // For a loaded game an empty row needs a trader of that world, so the choice comes from
        // the ranking. When the list is cancelled the row stays empty.
        if (m_loaded && !m_slots[i].accepted) {
            // An empty row of a saved game: the trader list for it.
            m_deleteButton.SetEnabled(false);
            if (ChooseTrader(-1)) {
                AssignRankingEntryToSlot(int32_t(i));
                SelectOwnTraderFields(int32_t(i));
            }
        } else {
            ChooseHotSeatRow(int32_t(i));
        }
        break;
    }
    if (m_acceptButton.WasClicked())
        AcceptPersonalSettings(ChosenRow());
    if (m_traderListButton.WasClicked() && m_loaded && ChooseTrader(ChosenRow()))
        static_cast<void>(g_GameSession.PostCommand(GameCommand(
            CMD_TAKE_OVER_TRADER, uint32_t(ChosenRow()), m_ranking[size_t(m_chosenTraderRow)].trader)));
    // A loaded game has no new game screen to return to, so Back drops it and shows the connection
    // page. This branch returns, so the next test for Back is reached only by new games.
    if (m_backButton.WasClicked() && m_loaded) {
        m_backButton.SetState(kStateNeutral);
        // The sea router is the program's own and stays; the loaded game's missions go.
        g_MissionList.Clear();
        m_loaded = false;
        ShowConnectionPage();
        for (CTextButton& choice : m_choiceButtons)
            choice.SetEnabled(m_connection >= 0);
        if (m_connection == kConnectionHotSeat)
            m_choiceButtons[1].SetEnabled(false);
        return kPageStays;
    }
    if (m_backButton.WasClicked()) {
        m_backButton.SetState(kStateNeutral);
        // Back reopens the new game screen with the first player's values. Leaving that one with
        // Back too leads on to the connection page; otherwise row 0 takes the new values and the
        // other players' rows keep theirs.
        if (RunNewGameScreen(true)) {
            TakeNewGameValues();
            m_page = kPageHotSeat;
            StoreSlotSettings(0);
            m_slots[0].accepted = 1;
            m_slots[0].ready = 1;
            ShowHostLobby();
            ShowPersonalWidgets(true);
        } else {
            ShowConnectionPage();
            for (CTextButton& choice : m_choiceButtons)
                choice.SetEnabled(m_connection >= 0);
            if (m_connection == kConnectionHotSeat)
                m_choiceButtons[1].SetEnabled(false);
        }
        return kPageStays;
    }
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
    if (m_deleteButton.WasClicked()) {
        m_deleteButton.SetState(kStateNeutral);
        if (ChosenRow() != 0 && g_MessageScreen) {
            g_MessageScreen->Setup("Should the player really", "be deleted?", kMessageYesNo);
            // -3 is the answer Yes; any other way out of the question keeps the player.
            if (g_MessageScreen->RunModal() == -3)
                DeleteChosenPlayer();
            RedrawAll();
        }
    }
    if (m_okButton.WasClicked()) {
        m_okButton.SetState(kStateNeutral);
        StartHotSeatGame();
    }
    return kPageStays;
}

// Builds the world first, then one trader per accepted row, and opens the game screen last. When
// the world or the game screen fails, the world is reset and false returned, so the page stays up.
bool CNetworkSetupScreen::StartHotSeatGame() {
    if (g_LoadGameScreen)
        g_LoadGameScreen->ShowLoadingPicture();
    if (!EnsureSeaRouter().ok)
        return false;

    std::vector<uint32_t> players;
    // A row plays only if it was accepted and has a home town; the others are passed over, so rows
    // 0 and 3 alone make a game of two.
    for (uint32_t i = 0; i < kLobbySlotCount; ++i)
        if (m_slots[i].options < kNoHomeTown && m_slots[i].accepted)
            players.push_back(i);
    if (players.empty())
        return false;
    if (m_loaded)
        return StartSavedHotSeatGame(players);
    char name[kGameNameBuffer] = {};
    std::memcpy(name, kGameName, std::strlen(kGameName));
    g_GameSession.StartHost(uint32_t(players.size()), false, name);
    // The traders are created by commands below, so the world must exist before the first of them
    // is posted.
    if (!g_GameSession.StartNewGame(kvplat::TimeGetTime())) {
        g_GameSession.ResetWorld();
        return false;
    }
    const GameSettings& settings = g_GameSettings;
    for (uint32_t slot : players) {
        const LobbySlot& row = m_slots[slot];
        // The day and the word of the trader's looks come from the UI's generator; they travel
        // in the command.
        const uint16_t day = uint16_t(g_UiRandom.Next() % kDaysInYear);
        const uint16_t word = uint16_t(g_UiRandom.Next());
        // The ships setting counts in the opposite direction to the command's value: 1 becomes 2,
        // and 2 becomes 1.
        const GameCommand create = MakeCreatePlayerCommand(
            uint32_t(g_GameSession.m_role), settings.m_difficulty, row.options, settings.m_startingCapital,
            uint8_t(3 - settings.m_shipsPerTrader), row.male != 0, day, word);
        // The command reports its new trader only through m_currentPlayer, so the value before it
        // is kept for comparison. If it was 0 and is 1 after RunCommands, trader 1 is new; if it
        // is still 0, the trader was refused.
        const uint32_t before = g_GameSession.m_currentPlayer;
        if (!g_GameSession.PostCommand(create))
            break;
        g_GameSession.RunCommands();
        // A refused trader (no room in the world) gets no names.
        if (g_GameSession.m_currentPlayer == kNoPlayer || g_GameSession.m_currentPlayer == before)
            continue;
        const uint16_t trader = uint16_t(g_GameSession.m_currentPlayer);
        // The names follow in separate commands addressed to the trader's index, which is known
        // only after the create command has run.
        PostNamePieces(CMD_SET_TRADER_FIRST_NAME, trader, m_firstNames[slot]);
        PostNamePieces(CMD_SET_TRADER_SURNAME, trader, m_familyNames[slot]);
    }
    g_GameSession.m_flags |= kSessionGameRunning;
    // The hot seat posts its fixed tick lengths whatever speed was chosen.
    static_cast<void>(g_GameSession.PostCommand(
        GameCommand(CMD_SET_SPEED, kHotSeatTickMs, kHotSeatFastTickMs, 0, 0xFFFFFFFFu)));
    g_GameSession.RunCommands();
    if (g_MissionList.GetCount() == 0)
        g_MissionList.ScanFiles();
    static_cast<void>(g_GameSession.PostCommand(GameCommand(CMD_START_HOT_SEAT)));
    g_GameSession.RunCommands();
    // The start command has just been run, so a failure to make the world shows here, before the
    // game screen is opened. The leading :: calls the free function, not this class's method of
    // the same name.
    if (g_GameSession.m_newWorldFailed != 0 || !::EnterGameScreen()) {
        g_GameSession.ResetWorld();
        return false;
    }
    if (auto* traffic = dynamic_cast<CHarbourTraffic*>(Views().harbourTraffic))
        traffic->SetTown(kNoTown);
    const uint32_t player = g_GameSession.m_currentPlayer;
    // The current player may be none, whose number is not a valid trader index, so it is checked
    // before the lookup.
    if (player < g_World.GetTraderCount())
        ShowHomeTown(g_World.GetTrader(uint16_t(player))->m_homeTown, false);

    // The set-up screen is to close, but it is put back to the connection page first, so the next
    // visit doesn't open on the finished lobby.
    m_leave = true;
    ShowConnectionPage();
    for (CTextButton& choice : m_choiceButtons)
        choice.SetEnabled(false);
    return true;
}

// Sets the hot-seat flag before the load screen runs. Back (-2) there or a missing load screen
// gives false and leaves the page as it was.
bool CNetworkSetupScreen::EnterSavedHotSeatPage() {
    g_GameSession.m_flags = kSessionHotSeat;
    if (!g_LoadGameScreen)
        return false;
    g_ScreenList.Remove(this);
    g_LoadGameScreen->Prepare(1, 0);
    const int32_t result = g_LoadGameScreen->RunModal();
    g_ScreenList.Push(this, kSetupScreenId);
    if (result == -2)
        return false;
    OpenSavedHotSeatPage();
    return true;
}

// Builds on the page for new games and then corrects it for a loaded world, whose traders fill the
// rows instead of the new game screen's values.
void CNetworkSetupScreen::OpenSavedHotSeatPage() {
    g_GameSession.m_flags = kSessionHotSeat | kSessionGameRunning;
    g_GameSettings.m_gameType = kNewGameHotSeat;
    m_ranking = RankTraders(true);
    for (uint32_t i = 0; i < kLobbySlotCount; ++i) {
        m_slots[i] = LobbySlot();
        m_slots[i].options = kNoHomeTown;
        m_slots[i].name.clear();
        m_firstNames[i].clear();
        m_familyNames[i].clear();
    }
    OpenHotSeatPage();
    // OpenHotSeatPage has just set m_loaded to false, so it is set again and the lobby laid out a
    // second time to lock the fields and show the trader list.
    m_loaded = true;
    ShowHostLobby();
    // Both calls above marked row 0 as accepted, so this has to come after them. The row must be
    // empty when GiveTradersToSlots hands out the loaded game's traders.
    m_slots[0].accepted = 0;
    m_slots[0].ready = 0;
    m_slots[0].options = kNoHomeTown;
    GiveTradersToSlots();
    SelectOwnTraderFields(0);
    RedrawAll();
}

// Shows a slot's names, gender and town in the edit fields without changing which row is chosen. A
// slot without a town leaves the town shown as it is.
void CNetworkSetupScreen::SelectOwnTraderFields(int32_t slot) {
    if (slot < 0 || slot >= int32_t(kLobbySlotCount))
        return;
    m_firstName.SetText(m_firstNames[slot]);
    m_familyName.SetText(m_familyNames[slot]);
    m_firstNameBox.SetText(m_firstNames[slot]);
    m_familyNameBox.SetText(m_familyNames[slot]);
    m_male = m_slots[slot].male != 0;
    if (m_slots[slot].options < kNoHomeTown)
        SetCurrentHomeTown(m_slots[slot].options);
    UpdateGenderArrows();
    RedrawNameFields();
}

// The world is already loaded, so no traders are created; the rows only decide which of them are
// played by people. The rest follows the new game's start, except that the game screen opens
// before the start command is posted.
bool CNetworkSetupScreen::StartSavedHotSeatGame(const std::vector<uint32_t>& players) {
    // Every trader is a computer's but those the slots took, which are the players'.
    for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t)
        g_World.GetTrader(t)->m_flags = 1;
    for (uint32_t slot : players) {
        const LobbySlot& row = m_slots[slot];
        // A slot that took no trader holds 0xFFFF, which fails this test and is skipped.
        if (row.trader >= g_World.GetTraderCount())
            continue;
        CTrader& trader = *g_World.GetTrader(row.trader);
        trader.m_flags = 0;
        trader.m_male = row.male;
        trader.m_homeTown = row.options;
    }
    for (uint32_t slot : players)
        if (g_GameSession.m_currentPlayer > 254 && m_slots[slot].trader < g_World.GetTraderCount())
            g_GameSession.m_currentPlayer = m_slots[slot].trader;
    char name[kGameNameBuffer] = {};
    std::memcpy(name, kGameName, std::strlen(kGameName));
    g_GameSession.StartHost(uint32_t(players.size()), false, name);
    g_GameSession.m_flags |= kSessionGameRunning;
    static_cast<void>(g_GameSession.PostCommand(
        GameCommand(CMD_SET_SPEED, kHotSeatTickMs, kHotSeatFastTickMs, 0, 0xFFFFFFFFu)));
    g_GameSession.RunCommands();
    if (g_MissionList.GetCount() == 0)
        g_MissionList.ScanFiles();
    if (!::EnterGameScreen()) {
        // The loaded world is given up when the game screen can't open.
        g_GameSession.ResetWorld();
        return false;
    }
    static_cast<void>(g_GameSession.PostCommand(GameCommand(CMD_START_HOT_SEAT)));
    g_GameSession.RunCommands();
    if (auto* traffic = dynamic_cast<CHarbourTraffic*>(Views().harbourTraffic))
        traffic->SetTown(kNoTown);
    const uint32_t player = g_GameSession.m_currentPlayer;
    if (player < g_World.GetTraderCount())
        ShowHomeTown(g_World.GetTrader(uint16_t(player))->m_homeTown, false);
    m_leave = true;
    // Cleared before ShowConnectionPage, so the next use of the set-up screen starts without a
    // loaded game.
    m_loaded = false;
    ShowConnectionPage();
    for (CTextButton& choice : m_choiceButtons)
        choice.SetEnabled(false);
    return true;
}

// The base class does its part first. On success the screen is marked to close; on failure the
// world is reset and the lobby left, with m_leave untouched.
void CNetworkSetupScreen::EnterGameScreen() {
    // Every machine of a network game on command 158: into the game on the own home town.
    CHeadlessLobby::EnterGameScreen();
    if (g_LoadGameScreen)
        g_LoadGameScreen->ShowLoadingPicture();
    g_GameSession.m_flags = kSessionNetwork | kSessionGameRunning;
    g_GameSettings.m_gameType = 1;
    // Without the leading :: this would call the method itself again and never end.
    if (!::EnterGameScreen()) {
        g_GameSession.ResetWorld();
        LeaveLobby();
        return;
    }
    // Without a home town of its own, this machine still enters the game but no town is opened.
    const uint8_t town = OwnHomeTown();
    if (town < kNoHomeTown)
        ShowHomeTown(town, false);
    if (!m_loaded && g_MissionList.GetCount() == 0)
        g_MissionList.ScanFiles();
    m_leave = true;
}
