// The network pages of the set-up screen: hosting a new or a saved game, the host lobby with
// its slots and Start, the search and join page, and the errors of starting and joining.
#include "2DLib/ScreenList.h"
#include "common/CommandTypes.h"
#include "fleet/MissionList.h"
#include "platform/Time.h"
#include "session/GameSession.h"
#include "shell/LoadGameScreen.h"
#include "shell/MessageScreen.h"
#include "shell/NetworkSetupScreen.h"
#include "shell/NewGameScreen.h"
#include "shell/NewGameTables.h"
#include "shell/OptionsScreen.h"
#include "world/World.h"

#include <algorithm>

namespace {
// Runs the network side of the set-up screen, from hosting a new or saved game to finding and
// joining one on the LAN. A page's Update function runs the session's queued commands or reads the
// games found, then turns button clicks into posted commands and changes to m_slots, whose index 0
// is the host. The helper screens run modally, with this screen taken off the screen list and
// pushed back afterwards. Start errors don't close a page directly: they set m_abort, which the
// page's next update handles like a click on Back.
constexpr int32_t kSetupScreenId = 5;
constexpr uint8_t kNewGameNetwork = 1;
constexpr uint8_t kGameTypeNetwork = 1;
constexpr uint32_t kHostedPlayers = 8;
// The games list shows its scrollbar only above this count, so 13 games have none and the 14th
// brings it up.
constexpr int32_t kListedRows = 13;
// The waits of the lobby (ms): a dropped player's last commands, the host's leaving.
constexpr uint32_t kDropWaitMs = 300;
constexpr uint32_t kLeaveWaitMs = 150;
// A joining player waits at most 100 steps of 10 ms, one second, for a chosen trader before the
// list is shown again.
constexpr uint32_t kTraderWaitStepMs = 10;
constexpr int32_t kTraderWaitSteps = 100;
constexpr uint32_t kKeep = 0xFFFFFFFFu;

// Blocks until the message is closed. Without a message screen the text is dropped silently, so
// callers can't rely on the player having seen it.
void ShowMessage(const char* line1, const char* line2) {
    if (!g_MessageScreen)
        return;
    g_MessageScreen->Setup(line1, line2, kMessageOk);
    g_MessageScreen->RunModal();
}
}  // namespace

// Turns the chosen speed into a tick length by integer division, so a table entry of 64 would give
// 64 * 1000 / 256 = 250 ms. An option outside the table falls back to entry 0 instead of reading
// past its end.
uint32_t CNetworkSetupScreen::SpeedTickMs(const GameSettings& settings) {
    const int32_t speed = settings.m_speedOption;
    return uint32_t(kGameSpeedSeconds[speed >= 0 && speed < kGameSpeedCount ? speed : 0]) * 1000 / 256;
}

// The message box takes two lines, so each text is split here. Two empty strings mean there is
// nothing to show, which is also what the success code 1 gives.
std::pair<const char*, const char*> CNetworkSetupScreen::StartErrorText(uint32_t code) {
    switch (code) {
    case 0: return {"The network could", "not be initialised!"};
    case 100: return {"There is no TCP/IP-", "protocol installed!"};
    case 200: return {"There is no network", "installed!"};
    case 500: return {"Memory allocation error! Reserve fault in", "memory!"};
    default: return {"", ""};
    }
}

// These codes differ from the start codes: for a join, 0 is success and 1 is already an error,
// while StartHost and StartLanSearch report success as 1.
const char* CNetworkSetupScreen::JoinErrorText(uint32_t code) {
    switch (code) {
    case 1: return "Server not found!";
    case 2: return "Could not allocate memory!";
    case 3: return "Network is ruined!";
    case 4: return "Server does not answer or there is no more space available!";
    case 5: return "Server uses not the same program version!";
    default: return "";
    }
}

// An unknown code shows no message but still sets m_abort, so the page is left in either case. The
// caller keeps running after this returns and may finish building its page first.
void CNetworkSetupScreen::ReportStartError(uint32_t code) {
    const auto [line1, line2] = StartErrorText(code);
    if (*line1)
        ShowMessage(line1, line2);
    m_abort = true;
}

// ---- hosting ----

void CNetworkSetupScreen::OpenHostLobbySlots() {
    m_chatInput.SetVisible(true);
    // The page must be set before ShowHostLobby, which lays out the rows by it; with kPageHotSeat
    // still in place it would reset the slot states to a single chosen row.
    m_page = kPageHostLobby;
    // Slot 0 is skipped because it is the host's own and is filled by the callers. State 1 makes
    // ShowHostLobby show the "taken" button of each other row, the one that closes the slot when
    // clicked.
    for (uint32_t i = 1; i < kLobbySlotCount; ++i) {
        m_slots[i].state = 1;
        m_slots[i].accepted = 0;
        m_slots[i].ready = 0;
    }
    ShowHostLobby();
    SetupChatList();
}

// Copies the new game screen's values into the edit fields first and then into slot 0, as
// StoreSlotSettings comes after both the fields and the current home town are set. The host counts
// as accepted and ready at once, in state 2.
void CNetworkSetupScreen::TakeHostValues() {
    TakeNewGameValues();
    SetCurrentHomeTown(HomeTownWorldIndex(m_homeTownPosition));
    StoreSlotSettings(0);
    m_slots[0].accepted = 1;
    m_slots[0].ready = 1;
    m_slots[0].state = 2;
}

// Returns false when the new game screen is absent or was left with Back (-2), in which case no
// lobby is opened. True means the lobby page is up, even when StartHost failed; the pending
// m_abort then closes it on the next update.
bool CNetworkSetupScreen::HostNewGame() {
    g_GameSession.m_flags = kSessionNetwork;
    m_loaded = false;
    CNewGameScreen* game = g_NewGameScreen;
    if (!game)
        return false;
    // This screen leaves the list while the other one runs modally and is pushed back before the
    // result is looked at, so it is on the list again on the Back path too.
    g_ScreenList.Remove(this);
    game->Prepare(kNewGameNetwork);
    const int32_t result = game->RunModal();
    g_ScreenList.Push(this, kSetupScreenId);
    if (result == -2)
        return false;
    m_ownSlotIndex = 0;
    m_ownSlot = 0;
    TakeNewGameValues();
    m_slots[0].options = uint8_t(m_currentHomeTown);
    m_slots[0].male = m_male ? 1 : 0;
    OpenHostLobbySlots();
    const uint32_t code = g_GameSession.StartHost(
        kHostedPlayers, true, BuildGameName(m_firstName.GetText(), m_familyName.GetText()).c_str());
    if (code != 1)
        ReportStartError(code);
    // Start is locked when the lobby opens, although the host's own slot is marked ready just
    // below.
    m_okButton.SetEnabled(false);
    TakeHostValues();
    ShowPersonalWidgets(true);
    RedrawAll();
    return true;
}

// The saved game is loaded by the load screen's modal run, so the ranking of traders can be built
// only after it. The host must then take one of those traders before the network is started. False
// means there was no load screen or it was left with Back.
bool CNetworkSetupScreen::HostSavedGame() {
    g_GameSession.m_flags = kSessionNetwork;
    if (!g_LoadGameScreen)
        return false;
    g_ScreenList.Remove(this);
    g_LoadGameScreen->Prepare(1, 1);
    const int32_t result = g_LoadGameScreen->RunModal();
    g_ScreenList.Push(this, kSetupScreenId);
    if (result == -2)
        return false;
    g_GameSession.m_flags = kSessionNetwork | kSessionGameRunning;
    g_GameSettings.m_gameType = kGameTypeNetwork;
    m_loaded = true;
    m_ranking = RankTraders(true);
    // Nothing from an earlier lobby may survive here, since the slots are matched to the traders
    // of the loaded world. kNoHomeTown marks a slot without a player's town.
    for (uint32_t i = 0; i < kLobbySlotCount; ++i) {
        LobbySlot& slot = m_slots[i];
        slot = LobbySlot();
        slot.options = kNoHomeTown;
        slot.male = 1;
        slot.name.clear();
        m_firstNames[i].clear();
        m_familyNames[i].clear();
    }
    m_ownSlotIndex = 0;
    m_ownSlot = 0;
    TakeNewGameValues();
    StoreSlotSettings(0);
    m_slots[0].accepted = 1;
    m_slots[0].ready = 1;
    OpenHostLobbySlots();
    // Without a trader the lobby can't go on, but the result is still true because the page is
    // already open. The next UpdateHostLobby sees m_abort and, as m_loaded is set, goes straight
    // to LeaveHostLobby.
    if (!ChooseTrader(-1) || m_chosenTraderRow < 0) {
        m_abort = true;
        return true;
    }
    m_slots[0].state = 2;
    static_cast<void>(g_GameSession.PostCommand(
        GameCommand(CMD_TAKE_OVER_TRADER, 0, m_ranking[size_t(m_chosenTraderRow)].trader)));
    const uint32_t code = g_GameSession.StartHost(
        kHostedPlayers, true, BuildGameName(m_firstName.GetText(), m_familyName.GetText()).c_str());
    if (code != 1)
        ReportStartError(code);
    m_okButton.SetEnabled(false);
    RedrawAll();
    return true;
}

// Tells the others first and tears down afterwards: the command goes out with only bit 0 set, the
// host's own slot, and the two waits of 150 ms around RunCommands block for about 300 ms. Clearing
// the flags or the world earlier would end the session before that command had been run.
void CNetworkSetupScreen::LeaveHostLobby() {
    static_cast<void>(g_GameSession.PostCommand(GameCommand(CMD_LOBBY_SLOTS, 1, 1)));
    kvplat::Sleep(kLeaveWaitMs);
    g_GameSession.RunCommands();
    kvplat::Sleep(kLeaveWaitMs);
    ClearChat();
    ShowConnectionPage();
    for (CTextButton& choice : m_choiceButtons)
        choice.SetEnabled(m_connection >= 0);
    g_GameSession.m_flags = 0;
    g_GameSession.ResetWorld();
    m_loaded = false;
    RedrawAll();
    // Another screen may lie on top by now. Removing this one before pushing it moves it to the
    // top without listing it twice.
    if (g_ScreenList.GetTopScreen() != this) {
        g_ScreenList.Remove(this);
        g_ScreenList.Push(this, kSetupScreenId);
    }
}

// Posts the start only once: a second click does nothing until ShowHostLobby clears m_startPosted.
// A loaded game already has its world, so it needs just the start command and the speed, while a
// new one goes through StartNewGame.
void CNetworkSetupScreen::StartNetworkGame() {
    if (m_startPosted)
        return;
    m_startPosted = true;
    m_okButton.SetEnabled(false);
    if (g_LoadGameScreen) {
        g_LoadGameScreen->AddLoadingPictureTo(this);
        g_LoadGameScreen->ShowLoadingPicture();
    }
    if (m_loaded) {
        static_cast<void>(g_GameSession.PostCommand(GameCommand(CMD_START_NETWORK_GAME)));
        static_cast<void>(g_GameSession.PostCommand(
            GameCommand(CMD_SET_SPEED, SpeedTickMs(g_GameSettings), kKeep, 0, kKeep)));
        return;
    }
    static_cast<void>(g_GameSession.StartNewGame(kvplat::TimeGetTime()));
}

int32_t CNetworkSetupScreen::UpdateHostLobby() {
    g_GameSession.RunCommands();
    // The commands just run may have closed the lobby, so the widgets are not read for a page that
    // is no longer shown.
    if (m_page != kPageHostLobby)
        return kPageStays;
    UpdateChatList();
    // The host's row 0 is left out, so it can be neither opened nor closed here. Each bit of the
    // mask stands for one slot: with mask 1, opening row 2 posts 1 | 4 = 5, and closing it again
    // posts 5 & ~4 = 1.
    for (uint32_t i = 1; i < kLobbySlotCount; ++i) {
        if (m_rowEmpty[i].WasClicked()) {
            static_cast<void>(
                g_GameSession.PostCommand(GameCommand(CMD_LOBBY_SLOTS, ConnectedSlotMask() | 1u << i, 0)));
            g_GameSession.ReservePlayerSlot(i);
        }
        if (m_rowTaken[i].WasClicked()) {
            // Only a slot with a player in it needs the wait; one that is merely open is closed at
            // once.
            const bool player = m_slots[i].state == 2 || m_slots[i].accepted;
            static_cast<void>(
                g_GameSession.PostCommand(GameCommand(CMD_LOBBY_SLOTS, ConnectedSlotMask() & ~(1u << i), 0)));
            // The player's machine gets the mask that drops it before its connection goes.
            if (player)
                kvplat::Sleep(kDropWaitMs);
            g_GameSession.ClosePlayerSlot(i);
        }
    }
    if (m_backButton.WasClicked() || m_abort) {
        m_backButton.SetState(kStateNeutral);
        m_abort = false;
        // A new game first goes back to the new game screen and keeps the lobby if the player
        // returns from there. A loaded game has no such step, and the short circuit takes it
        // straight to LeaveHostLobby.
        if (m_loaded || !BackToNewGameScreen())
            LeaveHostLobby();
        return kPageStays;
    }
    UpdatePersonalArrows();
    // The click is tested first, so the settings are checked and stored only when Accept was
    // pressed. The new state is broadcast after slot 0 is complete, so the others don't get a
    // half-changed slot.
    if (m_acceptButton.WasClicked() && AcceptPersonalSettings(0)) {
        m_slots[0].options = uint8_t(m_currentHomeTown);
        m_slots[0].ready = 1;
        UpdateStartButton();
        g_GameSession.BroadcastLobbyState();
    }
    if (m_traderListButton.WasClicked() && ChooseTrader(0) && m_chosenTraderRow >= 0)
        static_cast<void>(g_GameSession.PostCommand(
            GameCommand(CMD_TAKE_OVER_TRADER, 0, m_ranking[size_t(m_chosenTraderRow)].trader)));
    if (m_okButton.WasClicked()) {
        m_okButton.SetState(kStateNeutral);
        StartNetworkGame();
    }
    return kPageStays;
}

// Lets the host change the game's settings while the other slots stay as they are. True means the
// lobby is shown again with the new values; false, for a missing screen or Back, makes the caller
// leave the lobby.
bool CNetworkSetupScreen::BackToNewGameScreen() {
    CNewGameScreen* game = g_NewGameScreen;
    if (!game)
        return false;
    // The others see the host as not ready while the new game screen is open; TakeHostValues sets
    // it again and the second broadcast tells them.
    m_slots[0].ready = 0;
    g_GameSession.BroadcastLobbyState();
    game->SetNames(m_firstName.GetText(), m_familyName.GetText());
    // The new game screen counts 0 as male and 1 as female, the reverse of m_male.
    game->m_gender = m_male ? 0 : 1;
    game->m_homeTown = m_homeTownPosition;
    game->UpdateArrows();
    g_ScreenList.Remove(this);
    game->Prepare(kNewGameNetwork);
    // The eight details go in after Prepare, so they replace whatever it put there.
    std::copy(m_savedDetails, m_savedDetails + 8, game->m_details);
    const int32_t result = game->RunModal();
    g_ScreenList.Push(this, kSetupScreenId);
    if (result == -2)
        return false;
    m_page = kPageHostLobby;
    TakeHostValues();
    ShowHostLobby();
    g_GameSession.BroadcastLobbyState();
    ShowPersonalWidgets(true);
    return true;
}

// ---- joining ----

void CNetworkSetupScreen::ShowJoinPage() {
    // The result is kept and reported only at the end, once m_page is kPageJoin, so that
    // UpdateJoinPage is the one to handle m_abort.
    const uint32_t code = g_GameSession.StartLanSearch();
    const std::vector<GameInfoBlock> games = g_GameSession.GamesFound();
    for (CTextButton& choice : m_choiceButtons)
        choice.SetVisible(false);
    for (CTextButton& connection : m_connectionButtons)
        connection.SetVisible(false);
    // The chosen connection's mark over its button, the plain one over the other.
    const int32_t chosen = m_connection == kConnectionHotSeat ? kConnectionHotSeat : kConnectionNetwork;
    const CTextButton& chosenButton = m_connectionButtons[chosen];
    // 1 - chosen works only as long as the two connection constants are 0 and 1.
    const CTextButton& otherButton = m_connectionButtons[1 - chosen];
    m_connectionMarks[2].SetPosition(chosenButton.GetX(), chosenButton.GetY(), 0);
    m_connectionMarks[0].SetPosition(otherButton.GetX(), otherButton.GetY(), 0);
    m_connectionMarks[0].SetVisible(true);
    m_connectionMarks[1].SetVisible(false);
    m_connectionMarks[2].SetVisible(true);
    m_page = kPageJoin;
    m_searchButton.SetVisible(true);
    PlaceMainButtons(1);
    m_okButton.SetEnabled(m_chosenGame >= 0);
    RedrawAll();
    if (code != 1) {
        ReportStartError(code);
        return;
    }
    // Starting at 0 makes the first UpdateJoinPage treat any games already found as a change and
    // bring the list, the choice and the Join button up to date.
    m_gamesSeen = 0;
    m_gameCount = int32_t(games.size());
    CKVScrollbar& bar = m_gameList.GetScrollbar();
    // The bar is set up anew each time the page opens, so it first comes off the screen. Its
    // length is in pixels: 20 games with rows of 18 give 360, moved by 18 a step.
    bar.RemoveFromScreen();
    bar.Setup({m_gameRect.right + 12, m_gameRect.top, m_gameRect.right + 12, m_gameRect.bottom},
              m_gameCount * m_gameRowHeight, m_gameRowHeight, this);
    m_gameList.SetRowCount(m_gameCount);
    bar.SetVisible(m_gameCount > kListedRows);
}

// Sets m_chosenGame to the entry that carries the remembered name, or to -1 when that game is
// gone. The search runs from the end, so among equal names the last one wins: for A, B, A the
// choice A gives index 2.
void CNetworkSetupScreen::FindChosenGameAgain(const std::vector<GameInfoBlock>& games) {
    if (m_chosenGame < 0)
        return;
    m_chosenGame = -1;
    for (size_t i = games.size(); i-- > 0;)
        if (games[i].Name() == m_chosenGameName) {
            m_chosenGame = int32_t(i);
            break;
        }
}

// Joins with the list as it is now, not as it was drawn, so the index and the free places are
// checked again. A new game ends in the client lobby straight away; for a loaded one this call
// blocks until the host's game has arrived and a trader is agreed on.
void CNetworkSetupScreen::JoinChosenGame() {
    const std::vector<GameInfoBlock> games = g_GameSession.GamesFound();
    if (m_chosenGame < 0 || size_t(m_chosenGame) >= games.size())
        return;
    const GameInfoBlock game = games[size_t(m_chosenGame)];
    if (game.players >= game.openSlots)
        return;
    // Cleared before the join, so that a transfer finishing soon after it is not wiped out by a
    // late reset.
    m_transferDone.store(false);
    m_loaded = game.loadedGame != 0;
    if (m_loaded)
        for (LobbySlot& slot : m_slots)
            slot.trader = 0xFFFF;
    const uint32_t error = g_GameSession.JoinLanGame(uint32_t(m_chosenGame));
    if (error != 0) {
        ShowMessage(JoinErrorText(error), "");
        return;
    }
    const int32_t role = g_GameSession.Role();
    // The role is used as the slot index; anything outside 1 to kLobbySlotCount - 1 becomes 0,
    // which keeps every later m_slots access in range.
    m_ownSlotIndex = role > 0 && role < int32_t(kLobbySlotCount) ? role : 0;
    m_ownSlot = uint32_t(m_ownSlotIndex);
    g_GameSettings = game.settings;
    ShowPersonalWidgets(true);
    for (LobbySlot& slot : m_slots) {
        slot.options = kNoHomeTown;
        slot.accepted = 0;
        slot.ready = 0;
    }
    m_page = kPageClientLobby;
    ShowClientLobby();
    m_searchButton.SetVisible(false);
    m_okButton.SetEnabled(false);
    m_gameList.GetScrollbar().SetVisible(false);
    for (C2DAnimation& mark : m_connectionMarks)
        mark.SetVisible(false);
    LobbySlot& own = m_slots[m_ownSlotIndex];
    own.ready = 0;
    own.accepted = 0;
    own.name = "Name";
    own.male = 1;
    own.options = kNoHomeTown;
    if (!m_loaded)
        return;
    m_traderListButton.SetVisible(true);
    m_acceptButton.SetVisible(false);
    m_townLeft.SetVisible(false);
    m_townRight.SetVisible(false);
    if (g_MissionList.GetCount() == 0)
        g_MissionList.ScanFiles();
    // The waiting overlay until the host's game has arrived (or the lobby dropped us).
    AttachLobbyWidgets(false);
    // ModalLoop runs the lobby from inside this call. The ordinary widgets are off meanwhile, so
    // only the overlay can be used, and they are attached again whatever ended the loop.
    AddChild(&m_waitBackground);
    m_waitingUp = true;
    RedrawAll();
    ModalLoop();
    m_waitingUp = false;
    RemoveChild(&m_waitBackground);
    AttachLobbyWidgets(true);
    RedrawAll();
    // If the lobby was already left during the wait, or the program is quitting, there is nothing
    // more to undo here.
    if (m_page != kPageClientLobby || g_QuitRequested)
        return;
    // The page is still the lobby, but the connection is gone or the game never came completely.
    // Ranking traders needs the finished world, so the lobby is left instead.
    if (!g_GameSession.IsNetworked() || !m_transferDone.load()) {
        LeaveLobby();
        return;
    }
    m_ranking = RankTraders(true);
    g_GameSession.RunCommands();
    // Each round offers the list, asks the host for the chosen trader and waits for the answer to
    // show up in the own slot.
    while (m_page == kPageClientLobby && !g_QuitRequested && ChooseTrader(-1) && m_chosenTraderRow >= 0) {
        static_cast<void>(g_GameSession.PostCommand(GameCommand(
            CMD_TAKE_OVER_TRADER, uint32_t(m_ownSlotIndex), m_ranking[size_t(m_chosenTraderRow)].trader)));
        for (int32_t step = 0; step < kTraderWaitSteps && m_slots[m_ownSlotIndex].trader == 0xFFFF; ++step) {
            kvplat::Sleep(kTraderWaitStepMs);
            // The answer arrives as a command, so the queue must be run inside the wait; sleeping
            // alone would never change the slot. Those commands can also close the lobby, hence
            // the check right after.
            g_GameSession.RunCommands();
            if (m_page != kPageClientLobby || g_QuitRequested)
                return;
        }
        if (m_slots[m_ownSlotIndex].trader == 0xFFFF)
            continue;  // another player took it first: the list once more
        m_okButton.SetEnabled(true);
        m_slots[m_ownSlotIndex].ready = 0;
        m_chatInput.SetVisible(true);
        g_GameSession.BroadcastLobbyState();
        return;
    }
}

// Keeps the list, the choice and the Join button in step with the games found, which can change
// between two updates. All decisions in one call use the same copy of the list.
int32_t CNetworkSetupScreen::UpdateJoinPage() {
    if (m_backButton.WasClicked() || m_abort) {
        m_abort = false;
        ShowConnectionPage();
        for (CTextButton& choice : m_choiceButtons)
            choice.SetEnabled(m_connection >= 0);
        g_GameSession.m_flags = 0;
        return kPageStays;
    }
    const std::vector<GameInfoBlock> games = g_GameSession.GamesFound();
    // A list of the same length may hold other games, or the same in another order: the
    // chosen game is looked up again whenever its entry no longer carries its name, so that
    // Join never takes another game than the one chosen.
    const bool moved = m_chosenGame >= 0 && (size_t(m_chosenGame) >= games.size() ||
                                             games[size_t(m_chosenGame)].Name() != m_chosenGameName);
    if (int32_t(games.size()) != m_gamesSeen || moved) {
        m_gamesSeen = int32_t(games.size());
        m_gameCount = m_gamesSeen;
        m_gameList.SetRowCount(m_gameCount);
        m_gameList.GetScrollbar().SetVisible(m_gameCount > kListedRows);
        FindChosenGameAgain(games);
        m_okButton.SetEnabled(m_chosenGame >= 0);
        InvalidateRect(m_gameRect);
    }
    // A game is full once its players reach its open slots: 3 of 4 leaves room, 4 of 4 does not.
    // The index is tested first, as the choice may just have become -1.
    const bool room = m_chosenGame >= 0 && size_t(m_chosenGame) < games.size() &&
                      games[size_t(m_chosenGame)].players < games[size_t(m_chosenGame)].openSlots;
    if (m_chosenGame >= 0)
        m_okButton.SetEnabled(room);
    const bool doubleClick = m_doubleClick;
    // Cleared even when the game is full, so an old double click can't start a join later when a
    // place becomes free.
    m_doubleClick = false;
    if ((m_okButton.WasClicked() || doubleClick) && room) {
        m_okButton.SetState(kStateNeutral);
        JoinChosenGame();
        return kPageStays;
    }
    // Counts 0 to 31 and redraws on every 32nd update. The check above notices only a new length
    // or a moved choice, so changes inside the other rows, such as their player counts, appear
    // through this.
    m_joinFrame = (m_joinFrame + 1) & 31;
    if (m_joinFrame == 0)
        RedrawAll();
    if (m_searchButton.WasClicked()) {
        m_searchButton.SetState(kStateNeutral);
        if (const uint32_t code = g_GameSession.StartLanSearch(); code != 1)
            ReportStartError(code);
    }
    return kPageStays;
}
