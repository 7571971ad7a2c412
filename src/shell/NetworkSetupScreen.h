#pragma once
// The set-up of a game for several players: at one computer taking turns ("Hotseat") or one
// player per computer on the local network ("Network"). One screen with five pages sharing one
// set of widgets: the connection page, the join page, the client and the host lobby and the
// hot-seat page. It keeps the table of eight player slots that the lobby commands write (the
// headless lobby's table, which this screen draws and edits), gathers the game settings through
// the new game screen and starts a hot-seat game itself.
#include "2DLib/Animation2D.h"
#include "2DLib/CellValue.h"
#include "2DLib/EditBox.h"
#include "2DLib/Screen.h"
#include "2DLib/ScrollListHelper.h"
#include "2DLib/ViperButton.h"
#include "common/GameSettings.h"
#include "session/HeadlessLobby.h"
#include "session/LanProtocol.h"
#include "world/TraderRanking.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Pages.
constexpr int32_t kPageConnection = 0;
constexpr int32_t kPageJoin = 1;
constexpr int32_t kPageClientLobby = 2;
constexpr int32_t kPageHostLobby = 4;
constexpr int32_t kPageHotSeat = 5;
// What a page's update answers to mean "stay".
constexpr int32_t kPageStays = 6666;
// Connections.
constexpr int32_t kNoConnection = -1;
constexpr int32_t kConnectionHotSeat = 0;
constexpr int32_t kConnectionNetwork = 1;
// A slot's home town while it has none.
constexpr uint8_t kNoHomeTown = 20;
constexpr int32_t kChatHistorySize = 10;
constexpr uint32_t kDoubleClickMs = 500;

// The labelled rows of a game's description: the label (empty for the row that continues the
// one before) and the value. A byte outside its table gives an empty value. keepGoalRow keeps
// the row after the objective even without a goal.
std::vector<std::pair<std::string, std::string>> DescribeGameSettings(const GameSettings& settings,
                                                                      bool keepGoalRow);

class CNetworkSetupScreen : public CScreen, public CHeadlessLobby {
public:
    CNetworkSetupScreen();
    ~CNetworkSetupScreen() override;
    std::string GetClassName() const override;

    // ---- the screen ----
    bool LoadFromIni(const char* file, int32_t index) override;
    // Before every run from the main menu: page 0 with nothing chosen.
    virtual void Reset();
    // -1 stay, -2 back to the menu, -3 a game was entered.
    int32_t Update() override;
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void OnMouse(const Point3& point, int32_t code) override;
    void Draw(intptr_t target, Point3 origin) override;

    // ---- pages ----
    int32_t UpdateConnectionPage();
    int32_t UpdateHotSeatPage();
    int32_t UpdateJoinPage();
    int32_t UpdateClientLobby();
    int32_t UpdateHostLobby();
    void ShowHostLobby();
    void ShowJoinPage();
    void ShowClientLobby();

    // ---- hosting and joining ----
    // "Create game" and "Load game" with "Network": the new game or the load screen, then the
    // host lobby (false when the player went back from that screen).
    bool HostNewGame();
    bool HostSavedGame();
    // The host's own start: the world's new game, or 158 and 160 for a loaded one.
    void StartNetworkGame();
    // Join (or the double click) on the chosen game of the join page.
    void JoinChosenGame();
    // The host lobby is given up: every client dropped, the world cleared, page 0.
    void LeaveHostLobby();
    // The chosen game of the join page looked up again by its name, from the last entry back.
    void FindChosenGameAgain(const std::vector<GameInfoBlock>& games);
    // The two-line messages of a failed host or search start and the join error texts;
    // empty for a code without text.
    static std::pair<const char*, const char*> StartErrorText(uint32_t code);
    static const char* JoinErrorText(uint32_t code);
    // Shows the start error's message (when it has one) and sets the abort flag.
    void ReportStartError(uint32_t code);
    // Milliseconds per world tick of the game speed of the settings (speed 0 for a bad byte).
    static uint32_t SpeedTickMs(const GameSettings& settings);
    // Main button places: 0 the connection page, 1 the join page, 2 the host lobby and the
    // hot-seat page, 3 the client lobby.
    void PlaceMainButtons(int32_t kind);
    // The name fields, Accept and the four arrows together; hiding also hides the row
    // buttons, the chat input, "Trader list" and "Delete".
    void ShowPersonalWidgets(bool show);
    void SetupListGeometry();
    // Back to the connection page after a game or a set-up ended.
    void ShowConnectionPage();

    // ---- personal settings ----
    void UpdateGenderArrows();
    void UpdateHomeTownArrows();
    // The home town shown between the arrows set from elsewhere; a town that cannot be a home
    // town gives none ("Home town").
    void SetCurrentHomeTown(int32_t town);
    void StoreSlotSettings(int32_t slot);
    bool AcceptPersonalSettings(int32_t slot);
    // "First Last" as the game's published name.
    static std::string BuildGameName(const std::string& firstName, const std::string& familyName);
    // "F. Last", or the family name alone.
    static std::string DisplayName(const std::string& firstName, const std::string& familyName);

    // ---- the hot seat ----
    // "Create game" with "Hotseat": the new game screen, then the hot-seat page (false when the
    // player went back from the new game screen).
    bool EnterHotSeatPage();
    // "Load game" with "Hotseat": the load screen, then the page with the saved game's player
    // traders given to the slots.
    bool EnterSavedHotSeatPage();
    // The hot-seat page for the loaded game: its traders ranked and the players' given out.
    void OpenSavedHotSeatPage();
    // The hot-seat page with slot 0 taken from the new game screen's values.
    void OpenHotSeatPage();
    // Starts the hot-seat game of the accepted slots; true when the game screen was entered.
    bool StartHotSeatGame();
    // The saved hot-seat game's start for the player slots given.
    bool StartSavedHotSeatGame(const std::vector<uint32_t>& players);
    // The fields show the slot's names, gender and home town.
    void SelectOwnTraderFields(int32_t slot);
    void ChooseHotSeatRow(int32_t slot);
    void DeleteChosenPlayer();
    int32_t ChosenRow() const;

    // ---- drawing ----
    void DrawPersonalSettings(intptr_t target, Point3 at, const GameSettings& settings);
    void DrawGameDescription(intptr_t target, Point3 at, const GameSettings& settings);
    void DrawHotSeatPage(intptr_t target, Point3 at);
    void DrawJoinPage(intptr_t target, Point3 at);
    void DrawLobby(intptr_t target, Point3 at);
    void DrawChat(intptr_t target, Point3 at);
    void DrawTraderList(intptr_t target, Point3 at);
    void DrawLobbyWidgets(intptr_t target, Point3 at);

    // ---- the lobby table's calls ----
    void RedrawAll() override;
    void RedrawPlayerRow(uint32_t slot) override;
    void RedrawNameFields() override;
    void LeaveLobby() override;
    void DropFromLobby() override;
    void EnterGameScreen() override;
    void MarkStateArrived() override { m_transferDone.store(true); }
    void EnableReady() override;
    void SetRowOccupied(uint32_t slot, bool occupied) override;
    void UpdateStartButton() override;
    void AddChatLine(uint32_t slot) override;
    bool IsTraderUnassigned(uint32_t trader) const override;
    void AssignTraderToSlot(uint32_t slot, uint32_t trader) override;
    void SelectOwnTrader(uint32_t trader) override;
    void RefreshTraderSelection() override;
    // The own slot's values as the lobby commands carry them.
    uint8_t OwnHomeTown() const override;
    bool OwnMale() const override;
    uint8_t OwnOptions() const override;
    uint8_t OwnFlags() const override { return OwnMale() ? 1 : 0; }
    std::string PlayerName() const override;
    uint32_t ChosenTrader() const override;
    std::string OwnFirstName() const override { return m_firstName.GetText(); }
    std::string OwnFamilyName() const override { return m_familyName.GetText(); }

    // ---- the chat input ----
    // Return in the chat input: history, the line sent, the input emptied.
    void SendChatInput();
    void ChatHistoryUp();
    void ChatHistoryDown();
    // "<" + the slot's display name without its initial, dot and space + ">   " + the text.
    std::string GetChatPrefix(int32_t slot, const std::string& text) const;
    // Each frame on the lobby pages: the list follows its end, or keeps its lines in view.
    void UpdateChatList();
    // The chat input's pixel limit from the own prefix.
    void UpdateChatInputWidth();
    void ClearChat();
    // The chat list's bar over the chat rectangle for the lines held.
    void SetupChatList();
    int32_t ChatVisibleRows() const;

    // ---- the traders of a saved game ----
    // The trader list as a modal overlay; true when a trader was confirmed (m_chosenTraderRow).
    bool ChooseTrader(int32_t slot);
    void AttachLobbyWidgets(bool attach);
    int32_t FindRankingEntry(uint32_t trader) const;
    // Whether a row of the trader list can be hovered or chosen.
    bool IsTraderRowFree(int32_t row) const;
    // The chosen entry's trader into the slot.
    void AssignRankingEntryToSlot(int32_t slot);
    // The saved hot-seat game's player traders to slots 0, 1, ... in ranking order.
    void GiveTradersToSlots();
    int32_t TraderVisibleRows() const;
    // The rank title of a trader-list row ("" for a trader without a home town).
    static std::string TraderRowName(uint16_t trader);

    // ---- state ----
    std::string m_firstNames[kLobbySlotCount];
    std::string m_familyNames[kLobbySlotCount];
    bool m_abort = false;
    bool m_loaded = false;
    bool m_leave = false;
    // The host's Start has posted the game's start: "Start" stays off until the lobby is shown
    // again, so a second press cannot post a second new world.
    bool m_startPosted = false;
    bool m_male = true;
    int32_t m_homeTownPosition = 0;
    int32_t m_currentHomeTown = kNoHomeTown;
    int32_t m_connection = kNoConnection;
    int32_t m_page = kPageConnection;
    int32_t m_ownSlotIndex = -1;
    int32_t m_savedDetails[8] = {1, 1, 1, 1, 1, 1, 1, 2};
    std::array<std::string, kChatHistorySize> m_history;
    int32_t m_historyPos = -1;
    // The join list and the trader list (their pages use them).
    int32_t m_hoveredGame = -1;
    int32_t m_chosenGame = -1;
    std::string m_chosenGameName;
    int32_t m_gameCount = 0;
    int32_t m_hoveredTrader = -1;
    int32_t m_chosenTraderRow = -1;
    bool m_traderListUp = false;
    bool m_waitingUp = false;
    // Set by the network thread when a transferred game has been loaded, and by a drop.
    std::atomic<bool> m_transferDone{false};
    // The overlay's modal loop ends without a choice (the lobby dropped this machine).
    bool m_overlayClosed = false;
    int32_t m_preselectedTrader = -1;
    std::vector<TraderRankEntry> m_ranking;
    // Chat list maintenance.
    bool m_chatLinesChanged = false;
    bool m_chatLineAdded = false;
    int32_t m_joinFrame = 0;
    int32_t m_gamesSeen = 0;
    // The double-click latch: a second click within 500 ms on the same row.
    bool m_doubleClick = false;
    uint32_t m_lastClickTime = 0;
    int32_t m_lastClickRow = -1;

    // ---- widgets ----
    C2DAnimation m_pageBackground;
    C2DAnimation m_listBackground;
    C2DAnimation m_lobbyBackground;
    C2DAnimation m_traderListBackground;
    C2DAnimation m_waitBackground;
    C2DAnimation m_editBackground;
    C2DAnimation m_connectionMarks[3];
    CTextButton m_choiceButtons[3];
    CTextButton m_connectionButtons[3];
    CCellValue m_connectionValues[3];
    CTextButton m_backButton;
    CTextButton m_okButton;
    CTextButton m_searchButton;
    CTextButton m_acceptButton;
    CTextButton m_traderListButton;
    CTextButton m_deleteButton;
    CTextButton m_overlayOk;
    CTextButton m_overlayCancel;
    CViperEditBox m_firstNameBox;
    CViperEditBox m_familyNameBox;
    CViperEditBox m_chatInput;
    CCellValue m_firstName;
    CCellValue m_familyName;
    CCellValue m_chatText;
    CViperButton m_rowEmpty[kLobbySlotCount];
    CViperButton m_rowTaken[kLobbySlotCount];
    CViperButton m_maleArrow;
    CViperButton m_femaleArrow;
    CViperButton m_townLeft;
    CViperButton m_townRight;
    CScrollListHelper m_gameList;
    CScrollListHelper m_chatList;
    CScrollListHelper m_traderList;
    // List rectangles (screen pixels).
    DodRect m_chatRect{};
    DodRect m_chatFrame{};
    DodRect m_gameRect{};
    DodRect m_traderRect{};
    int32_t m_chatRowHeight = 1;
    int32_t m_gameRowHeight = 1;
    int32_t m_traderRowHeight = 1;

private:
    int32_t ConnectionPageChoice();
    // The host lobby's slots 1..7 opened and the lobby shown (page 4).
    void OpenHostLobbySlots();
    // Slot 0 from the new game screen's values: accepted, ready, with a player.
    void TakeHostValues();
    // Back in the host lobby of a new game: the new game screen again; false when it was left.
    bool BackToNewGameScreen();
    // The gender and home-town arrows' clicks.
    void UpdatePersonalArrows();
    // The new game screen's values into the fields (names, gender, home town, details).
    void TakeNewGameValues();
    // Runs the new game screen for a hot-seat game; false when it was left with Back.
    bool RunNewGameScreen(bool giveSlotZero);
    // The row of the list under a point inside the rectangle, -1 elsewhere.
    static int32_t RowAt(const DodRect& rect, int32_t rowHeight, int32_t rows, int32_t firstRow,
                         const Point3& point);
    void RegisterClick(int32_t row, int32_t code);
    INetworkSetupView* m_viewBefore = nullptr;
};

extern CNetworkSetupScreen* g_NetworkSetupScreen;
