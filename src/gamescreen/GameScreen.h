#pragma once
// The in-game main screen. One object lives for the whole run (g_GameScreen); each started or
// loaded game sets it up (every in-game window is created, loaded and laid out) and tears it
// down again when the player leaves. Its frame drives the game session, its buttons and hotkeys
// post commands, and its top bar and tickers show the local player's money, the date and the
// latest messages. The simulation reaches it through the view seam (IGameScreenView).
#include <cstdint>
#include <memory>
#include <string>

#include "2DLib/AnimButton.h"
#include "2DLib/Animation2D.h"
#include "2DLib/CellValue.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/Point3.h"
#include "2DLib/Screen.h"
#include "2DLib/TextBox.h"
#include "2DLib/ViperButton.h"
#include "common/Views.h"
#include "gamescreen/GameMusic.h"

class CChatEntryLine;

// g_SharedButtons (ViperButton.h): the six button templates of "./scripts/buttons.ini", loaded
// by the set-up.

// Offset (x, y, z) of the close button of the citizen statistics and crew transfer dialogs;
// made by the set-up, null between games.
extern Point3* g_CloseButtonOffset;

// The ship status pictures of the ship list and the ship side menu, in the order of their keys
// "OrlogTexID", "KonvoiTexID", "PirateTexID", "AngebotenTexID", "GildeTexID", "AusbauTexID",
// "Auslieg_BlockTexID"; null while not loaded.
constexpr int32_t kShipStatusTextureCount = 7;
extern CPackedTexture* g_ShipStatusTextures[kShipStatusTextureCount];

// Lines of each ticker.
constexpr int32_t kTickerLines = 5;
// Pixels per ticker line.
constexpr int32_t kTickerLineHeight = 18;

class CGameScreen : public CScreen, public IGameScreenView {
public:
    CGameScreen();
    ~CGameScreen() override;
    std::string GetClassName() const override;

    // The whole screen is drawn afresh at the next frame.
    void InvalidateAll();

    // --- set-up, teardown and layout ---
    // Creates and loads every in-game window from the screen's file (section "Gamescreen<index>")
    // and the files it names, and lays the screen out. False when a window cannot be created;
    // the caller then tears down what was made.
    bool Setup(const char* file, unsigned index);
    // Deletes every in-game window (each global null afterwards), takes the screen's objects out
    // of the view seam and leaves the screen without children. Safe after a half-made set-up.
    virtual bool Teardown();
    // Places the frame, the main area, the right-hand map and the side menus for the logical
    // screen width (800, 1024 or 1280), then the top bar.
    virtual void LayoutForResolution();
    // The top bar's buttons for the current width.
    void LayoutTopBar();
    // Whether a game is set up (between Setup and Teardown).
    bool IsSetUp() const { return m_setUp; }
    // Tests: the given number of windows is still made, then the set-up fails to make one (as
    // when memory runs out); negative: none fails.
    static void FailWindowCreationAfter(int32_t windows);

    // Music (the tables of "./scripts/sound.ini"): every frame, on a change of view (0 town,
    // 1 sea chart, 2 sea battle) and when a town with music is shown.
    void UpdateMusic();
    void SwitchMusic(int view);
    void PlayTownMusic(int town);

    // The side-menu position and rectangle every side menu is given.
    Point3 GetSideMenuPos() const { return m_sideMenuPos; }
    DodRect GetSideMenuRect() const { return m_sideMenuRect; }
    // The width of the top-left frame part of the current width (0 before the first layout).
    int32_t TopLeftWidth() const;

    // The fourteen buttons; the key of the screen's section names each one's section.
    CViperButton m_schiffeAnkerBtn;  // "SchiffeAnkerBtn": next ship in port
    CViperButton m_schiffeSeeBtn;    // "SchiffeSeeBtn": next ship at sea
    CViperButton m_konvoiAnkerBtn;   // "KonvoiAnkerBtn": next convoy in port
    CViperButton m_konvoiSeeBtn;     // "KonvoiSeeBtn": next convoy at sea
    CViperButton m_vorlaufBtn;       // "VorlaufBtn": fast forward
    CViperButton m_optionenBtn;      // "OptionenBtn": options
    CViperButton m_nSpielerBtn;      // "NSpielerBtn": next player (hot seat)
    CViperButton m_nachrichtenBtn;   // "NachrichtenBtn": letters
    CViperButton m_bauBtn;           // "BauBtn": build menu
    CViperButton m_townQuitBtn;      // "TownQuitBtn": leave the town for the chart
    CViperButton m_seeTownBtn;       // "SeeTownBtn": toggle town and chart controls
    CViperButton m_shipListBtn;      // "ShipListBtn": ship list
    CViperButton m_citizensBtn;      // "EinwohnerAnimID": citizen statistics
    CViperButton m_ownBuildingsBtn;  // "HausAnimID": own-buildings tint

    // Money and date buttons ("AnimButton1" and "AnimButton2" of the screen's file); made by
    // the set-up, null between games.
    std::unique_ptr<CAnimButton> m_moneyBtn;
    std::unique_ptr<CAnimButton> m_dateBtn;

    // The news animation ("NewsAnimID"), its duration ("NewsDurationMS") and its end time on
    // the game clock (0 while not running).
    C2DAnimation m_newsAnim;
    uint32_t m_newsDurationMS = 0;
    uint32_t m_newsEndTime = 0;

    // The frame round the play area.
    C2DAnimation m_topLeft800Anim;       // "ObenLinks800Anim"
    C2DAnimation m_topLeft1024Anim;      // "ObenLinks1024Anim"
    C2DAnimation m_topLeft1280Anim;      // "ObenLinks1280Anim"
    C2DAnimation m_topRightAnim;         // "ObenRechtsAnim"
    C2DAnimation m_verticalBarAnim;      // "VertikalRechtsBalkenAnim"
    C2DAnimation m_horizontalBarAnim;    // "HorizontalRechtsBalkenAnim"
    C2DAnimation m_bottomRight1024Anim;  // "RechtsUnten1024Anim"
    C2DAnimation m_bottomRight1280Anim;  // "RechtsUnten1280Anim"
    // The edges round the right-hand map.
    C2DAnimation m_leftEdgeAnim;    // "LinkerRandKarte"
    C2DAnimation m_rightEdgeAnim;   // "RechterRandKarte"
    C2DAnimation m_topEdgeAnim;     // "ObererRandKarte"
    C2DAnimation m_bottomEdgeAnim;  // "UntererRandKarte"

    // The tickers: messages at the left, letter notices at the right; each line bound to its
    // own cell value. Expiry times are frame times in ms (0: never expires).
    CViperTextBox m_messageLines[kTickerLines];
    uint8_t m_messageLineCount = 0;
    uint32_t m_messageExpiry[kTickerLines] = {};
    CViperTextBox m_letterLines[kTickerLines];
    uint8_t m_letterLineCount = 0;
    uint32_t m_letterExpiry[kTickerLines] = {};
    CCellValue m_tickerValues[2 * kTickerLines];

    // Values of the screen's section.
    int32_t m_topBarYSpacing = 0;  // "TopBarYSpacing": text offset in the top bar
    uint32_t m_moneyUpdateMS = 0;  // "MoneyUpdateMS": money counter step period
    int32_t m_topFontID = 0;       // "TopFontID": font of the top-bar texts
    // The day animation: world ticks per frame of the date button's set 0 (0: no animation),
    // the last seen world tick, and whether the day-change run plays.
    uint32_t m_ticksPerDayFrame = 0;
    uint32_t m_lastTick = 0;
    bool m_dayChangePlaying = false;

    // Requests of the event announcement parchment: show the game end screen, then leave the
    // game (game over) or go on playing (show end).
    bool m_gameOverRequest = false;
    uint8_t m_winningTrader = 0;
    bool m_showEndRequest = false;
    bool m_objectiveAchieved = false;

    // The chat entry line (loaded from the screen's file, index 0).
    std::unique_ptr<CChatEntryLine> m_chatLine;

    // The music tables (read by the set-up, freed by the teardown) and the title timers.
    CGameMusic m_music;
    // The scene the music choice reads: the frame time and what is shown now.
    MusicScene CurrentMusicScene() const;

protected:
    // Side-menu geometry, computed once by the set-up.
    Point3 m_sideMenuPos{};
    DodRect m_sideMenuRect{};
    bool m_setUp = false;

private:
    // A child's place: its layout position and the position it is drawn at.
    static void Place(CDrawable& child, int32_t x, int32_t y);
    // The top-left frame part of the logical screen width; null for a width without a frame.
    C2DAnimation* TopLeftPart();
    // The screen's objects into the view seam and the ports, and out again.
    void InstallSeams();
    void RemoveSeams();
    void DeleteBuildingWindows();

public:
    // --- end of set-up, teardown and layout ---

    // --- update, keys and views ---
    // The frame: the session's views, the sub-screens it runs, buttons and hotkeys, the speed;
    // -1 keeps the game screen running, -3 leaves the game.
    int32_t Update() override;
    // The session's command step, then the screen's own tick.
    void Tick() override;
    // Escape closes the top parchment or asks for the options; Return opens the chat line or
    // sends it.
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void OnRButtonUp(uint32_t code, int32_t x, int32_t y) override;
    void Render(intptr_t target) override;
    void ClearRedrawFlag() override {}

    // The controls of the chart (mode 1), the town (0) or a battle map (2).
    void ShowSeaChart() override;
    // place: a town view map id (bit 0x80 set for a town's second map).
    void ShowTown(uint32_t place);
    // place: the attacked town, 0xFFFF for a sea battle.
    void ShowBattleView(uint32_t place);
    // Shows or hides the controls of the current view mode.
    void ShowViewControls(bool show);
    void HideTooltip() override;

    // The cycling buttons: the next of the local player's ships or convoys in port or at sea
    // is centred on the chart and selected.
    void NextShipInPort();
    void NextShipAtSea();
    void NextConvoyInPort();
    void NextConvoyAtSea();
    // Runs the game end screen.
    void ShowGameEnd();
    // The ticker names the speed the session runs at now.
    void ShowSpeedMessage();
    // The local player's ship list, unless it is shown.
    void OpenShipList();

    // Escape with no parchment open: the options open at the next frame.
    bool m_optionsRequested = false;
    // The view mode, the tick length last seen and the speed Pause returns to are the top
    // bar's (m_viewMode, m_lastMsPerTick, m_speedToRestore).

private:
    // kind: a CycleKind (GameScreenRules.h).
    void CycleSelection(int kind);
    // The options screen and the display mode it asks for; false when it ended the game.
    bool RunOptions();
    // Step 12: the first command button or hotkey that acts.
    void HandleCommandButtons();
    void HandlePauseKey();
    void RunFastForward();
    void SendChatLine();

public:
    // --- end of update, keys and views ---

    // --- top bar and tickers ---
public:
    static constexpr size_t kMoneyTextSize = 16;
    // The last fleet counts and their texts, in this order.
    enum FleetCount : int32_t { kShipsAtSea, kShipsInPort, kConvoysAtSea, kConvoysInPort, kFleetCountKinds };

    // The counters and texts of a new game (also before a game is loaded).
    void ResetState();
    // Empties the four counter texts, the population and the building count.
    void ClearCounterTexts();
    // The frame's date and day animation, money counter and counters of the view mode.
    void UpdateTopBar();
    // Population and own buildings of the shown town, for the local player.
    void UpdateTownCounters();
    // Each adds the area its texts take on the screen to the frame's dirty region.
    void InvalidateMoneyText();
    void InvalidateDateText();
    void InvalidateShipCounts();
    void InvalidateConvoyCounts();
    void InvalidateTownCounts();
    void InvalidatePlaceTitle();
    void Draw(intptr_t target, Point3 origin) override;

    // The message ticker.
    void AddMessageLine(const char* text);
    void ExpireMessageLines();
    void EmptyMessageTicker();
    void ShowMessage(const char* text) override;
    // The letter ticker.
    void AddLetterNotice(const char* text) override;
    void ExpireLetterNotices();
    void RemoveLetterNotice() override;
    void StartNewsAnimation() override;

    // "%i" with a dot before every group of three digits.
    static void FormatMoney(int32_t value, char (&text)[kMoneyTextSize]);
    // One step of the money counter from the shown amount toward the target, never past it.
    static int32_t MoneyStep(int32_t shown, int32_t target);
    // Milliseconds the counter takes from the shown amount to the target, a period a step.
    static uint32_t MoneyCountDuration(int32_t shown, int32_t target, uint32_t period);
    // World ticks per frame of the day animation: 0 (no day animation) without day frames.
    static uint32_t TicksPerDayFrame(int32_t frames);

    int32_t m_targetMoney = 0;
    int32_t m_shownMoney = 0;
    char m_moneyText[kMoneyTextSize] = "0";
    uint32_t m_nextMoneyStep = 0;
    std::string m_dateText;
    int32_t m_lastFleetCounts[kFleetCountKinds] = {-1, -1, -1, -1};
    std::string m_fleetCountTexts[kFleetCountKinds];
    int32_t m_shownPopulation = 0;
    int32_t m_shownBuildings = 0;
    std::string m_populationText;
    std::string m_buildingsText;
    uint16_t m_shownPlace = 0xFFFF;
    uint16_t m_shownPlayer = 0xFFFF;
    // Which controls the top bar shows: 0 town, 1 sea chart, 2 battle map, 255 none.
    uint8_t m_viewMode = 255;
    // The session's milliseconds per tick last seen (-1 none) and the speed Pause returns to.
    int32_t m_lastMsPerTick = -1;
    int32_t m_speedToRestore = 2;

private:
    // One of the two tickers.
    struct Ticker {
        CViperTextBox* lines;
        uint8_t* count;
        uint32_t* expiry;
        bool rightAligned;
    };
    Ticker MessageTicker();
    Ticker LetterTicker();
    void AddTickerLine(const Ticker& ticker, const char* text);
    void ExpireTicker(const Ticker& ticker);
    // A line takes a text and a width (and, in the letter ticker, its place at the right).
    void SetLine(const Ticker& ticker, int32_t index, const std::string& text, int32_t width);
    void InvalidateLineArea(CViperTextBox& line);

    void UpdateDateDisplay();
    void UpdateMoneyCounter();
    void UpdateFleetCounters();
    void SetFleetCount(int32_t which, uint16_t count);
    const CSGLFont& TopFont() const;
    DodRect TextRect(int32_t x, int32_t y, const std::string& text, int32_t mode) const;
    void AddTextArea(int32_t x, int32_t y, const std::string& text, int32_t mode);
    Point3 MoneyTextPoint() const;
    Point3 DateTextPoint() const;
    Point3 CounterTextPoint(const CDrawable& button) const;
    int32_t PlaceTitleX() const;
    // The width of the town view (the one the parchments are given), which the tickers share;
    // 0 while there is none.
    static int32_t TownViewWidth();
    // The title of the shown place, as drawn in the view mode.
    std::string PlaceTitle() const;

public:
    // --- end of top bar and tickers ---
};

// The one game screen, g_GameScreen (made at start-up, deleted at shutdown), as a game screen;
// null when it is none (the parchments' tests and demo put screens of their own there).
inline CGameScreen* TheGameScreen() { return dynamic_cast<CGameScreen*>(g_GameScreen); }
