// The game screen's frame and keys on a screen that is not set up: the hotkeys and what they
// post, Pause and the speed it restores, the speed message, the view switching and Escape with
// parchments open. Commands are read from the session's command journal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2DLib/GameWindow.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "battle/SeaBattleList.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "dialogs/ChatEntryLine.h"
#include "fleet/Fleet.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameScreenRules.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/ShipList.h"
#include "gamescreen/SideMenuShip.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "shell/LaterScreens.h"
#include "shell/OptionsScreen.h"
#include "townview/LightningView.h"
#include "widgets/WidgetFixture.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

using namespace kvplat;
constexpr uint32_t VK_F5 = VK_F1 + 4;
constexpr uint32_t VK_F6 = VK_F1 + 5;
constexpr uint32_t VK_F8 = VK_F1 + 7;

// A parchment that draws nothing.
class TestParchment : public CParchmentBase {
public:
    bool LoadFromIni(const char*, int32_t) override { return true; }
    bool SaveToIni(const char*, int32_t) override { return false; }
    void ExcludeFromClip() override {}
};

// An options screen that records its runs and ends at once with the result given.
class RecordingOptions : public COptionsScreen {
public:
    int32_t ModalLoop() override {
        ++runs;
        return result;
    }
    int32_t runs = 0;
    int32_t result = -3;
};

// A game end screen that records how it was prepared and ends at once.
class RecordingGameEnd : public CGameEndScreen {
public:
    void Prepare(bool objectiveAchieved, uint8_t winner) override {
        achieved = objectiveAchieved;
        winnerSeen = winner;
    }
    int32_t ModalLoop() override {
        ++runs;
        widthSeen = GetWidth();
        return -3;
    }
    bool achieved = false;
    uint8_t winnerSeen = 0;
    int32_t runs = 0;
    int32_t widthSeen = 0;
};

class GameScreenUpdateTest : public WidgetTest {
protected:
    static constexpr uint16_t kPlayer = 0;

    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        g_GameSession.m_role = 0;
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        g_GameSession.m_currentPlayer = kPlayer;
        g_GameSession.SetCommandJournal(true);
        ASSERT_NE(g_World.AddTrader(0, 1, 0, 0), kNone16);
        g_GameSettings = GameSettings{};
        g_GameSettings.m_gameType = GameSettings::kSinglePlayer;

        m_oldGameScreen = g_GameScreen;
        m_game = std::make_unique<CGameScreen>();
        g_GameScreen = m_game.get();
        m_shipMenu = std::make_unique<CSideMenu_Ship>();
        g_ShipMenu = m_shipMenu.get();
        m_oldOptions = g_OptionsScreen;
        m_options = std::make_unique<COptionsScreen>();
        g_OptionsScreen = m_options.get();
        // The tickers are as wide as the town view.
        m_view.SetSize(600, 400, 1);
        GetParchmentViews().townView = &m_view;
    }
    void TearDown() override {
        while (CParchmentBase::IsAnyOpen())
            CParchmentBase::CloseTop();
        GetParchmentViews().townView = nullptr;
        g_OptionsScreen = m_oldOptions;
        g_ShipMenu = nullptr;
        g_GameScreen = m_oldGameScreen;
        m_game.reset();
        g_GameSession.SetCommandJournal(false);
        ResetSimulation();
        WidgetTest::TearDown();
    }

    // The commands posted since the last call.
    std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        g_GameSession.SetCommandJournal(true);  // starts a fresh journal
        return out;
    }
    static void Press(uint32_t key) { KeyStateTable[key] = 1; }
    // The newest line of the message ticker.
    std::string LastTickerLine() const {
        const uint8_t count = m_game->m_messageLineCount;
        return count ? m_game->m_messageLines[count - 1].GetText() : std::string();
    }
    // Runs what was posted, as the next frame's session step does; what that step posts itself
    // (the time step) is dropped from the journal.
    void RunPosted() {
        g_GameSession.RunCommands();
        Posted();
    }

    CFilledRect m_view;
    std::unique_ptr<CGameScreen> m_game;
    std::unique_ptr<CSideMenu_Ship> m_shipMenu;
    std::unique_ptr<COptionsScreen> m_options;
    CScreen* m_oldGameScreen = nullptr;
    COptionsScreen* m_oldOptions = nullptr;
};

TEST_F(GameScreenUpdateTest, PauseSwitchesToTheSlowestSpeedAndBack) {
    // Each press posts the speed it switches to (the tick length of the speed).
    struct Case {
        int32_t speedBefore;          // running when Pause is first pressed
        std::vector<int32_t> posted;  // by each press
    };
    const Case cases[] = {
        {3, {5, 3}},
        {0, {5, 0, 5}},
        // Already the slowest with no other speed seen: Pause gives "normal".
        {5, {2, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speedBefore);
        m_game->m_lastMsPerTick = -1;
        m_game->m_speedToRestore = 2;
        g_GameSettings.m_speedOption = c.speedBefore;
        g_GameSession.m_msPerTickNormal = TickLengthOfSpeed(c.speedBefore);
        m_game->Update();  // the speed is seen
        Posted();
        for (const int32_t speed : c.posted) {
            Press(VK_PAUSE);
            m_game->Update();
            EXPECT_EQ(KeyStateTable[VK_PAUSE], 0);
            const std::vector<GameCommand> cmds = Posted();
            ASSERT_EQ(cmds.size(), 1u);
            EXPECT_EQ(cmds[0].type, uint32_t(CMD_SET_SPEED));
            EXPECT_EQ(cmds[0].p1, TickLengthOfSpeed(speed));
            RunPosted();
            EXPECT_EQ(g_GameSession.m_msPerTickNormal, TickLengthOfSpeed(speed));
            m_game->Update();  // the new speed is seen
        }
    }
}

TEST_F(GameScreenUpdateTest, PauseDoesNothingWhereTheSpeedIsNotOurs) {
    enum Where { kHotSeat, kClient, kSeaBattle };
    for (const Where where : {kHotSeat, kClient, kSeaBattle}) {
        SCOPED_TRACE(int(where));
        g_GameSettings.m_speedOption = 2;
        if (where == kHotSeat)
            g_GameSession.m_flags |= kSessionHotSeat;
        if (where == kClient)
            g_GameSession.m_role = 1;
        if (where == kSeaBattle)
            g_SeaBattleList.m_shownBattle = uint8_t(g_SeaBattleList.CreateBattle());
        Press(VK_PAUSE);
        m_game->Update();
        EXPECT_TRUE(Posted().empty());
        EXPECT_EQ(g_GameSettings.m_speedOption, 2);
        EXPECT_EQ(KeyStateTable[VK_PAUSE], 0);  // the key is taken all the same
        g_GameSession.m_flags &= ~kSessionHotSeat;
        g_GameSession.m_role = 0;
        ResetSimulation();
        ASSERT_NE(g_World.AddTrader(0, 1, 0, 0), kNone16);
    }
}

TEST_F(GameScreenUpdateTest, ReturnOpensTheChatLineAndTheNextReturnSendsItInPieces) {
    m_game->m_chatLine = std::make_unique<CChatEntryLine>();
    CChatEntryLine& line = *m_game->m_chatLine;
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (const size_t length : {0u, 5u, 13u, 14u, 15u, 28u}) {
        SCOPED_TRACE(length);
        m_game->OnKey(VK_RETURN, 0, 0);
        ASSERT_TRUE(line.IsOpen());
        const std::string text = alphabet.substr(0, length);
        line.SetEntryText(text);
        m_game->OnKey(VK_RETURN, 0, 0);
        EXPECT_FALSE(line.IsOpen());
        const std::vector<GameCommand> cmds = Posted();
        EXPECT_EQ(cmds.size(), length / 14 + 1);
        EXPECT_EQ(cmds, ChatTextCommands(0, kPlayer, text));
    }
    // Another parchment open and the line closed: Return opens nothing and sends nothing.
    TestParchment other;
    other.Open();
    m_game->OnKey(VK_RETURN, 0, 0);
    EXPECT_FALSE(line.IsOpen());
    EXPECT_TRUE(Posted().empty());
    // Another key with the Return entry pressed counts as Return.
    other.Close();
    KeyStateTable[VK_RETURN] = 1;
    m_game->OnKey('A', 0, 0);
    EXPECT_TRUE(line.IsOpen());
    line.Close();
}

TEST_F(GameScreenUpdateTest, TheSpeedMessageNamesTheSpeedAndRemembersTheLastOfTheFirstFive) {
    struct Case {
        int32_t dayLengthSeconds;
        const char* name;      // null: no speed of the options
        int32_t restoreAfter;  // the speed Pause returns to once this one has been seen
    };
    // Each row is seen after the one before it.
    const Case cases[] = {
        {60, "normal", 2},    {120, "very slow", 0},      {90, "slow", 1},  {30, "fast", 3},
        {20, "very fast", 4}, {900, "extremely slow", 4}, {45, nullptr, 4}, {60, "normal", 2},
    };
    int32_t restore = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dayLengthSeconds);
        g_GameSession.m_msPerTickNormal = uint32_t(c.dayLengthSeconds) * 1000 / 256;
        m_game->ShowSpeedMessage();
        EXPECT_EQ(m_game->m_lastMsPerTick, int32_t(g_GameSession.m_msPerTickNormal));
        if (c.name) {
            EXPECT_EQ(LastTickerLine(), std::string("Game speed: ") + c.name);
        }
        // The speed to restore is the last of the first five seen before this one.
        EXPECT_EQ(m_game->m_speedToRestore, restore);
        restore = c.restoreAfter;
    }
}

TEST_F(GameScreenUpdateTest, F5SwitchesThePanelsAndF8LeavesTheTownForTheChart) {
    CNavMap chart;
    g_NavMap = &chart;
    chart.SetShown(false);
    CLightningView town;
    g_TownView = &town;
    town.ShowMap(0, false, false);
    m_game->ShowTown(0);
    ASSERT_EQ(m_game->m_viewMode, 0);

    Press(VK_F5);
    m_game->Update();
    EXPECT_EQ(m_game->m_viewMode, 1);  // the fleet counters and the overview map
    EXPECT_FALSE(chart.IsShown());     // the town view stays
    EXPECT_TRUE(m_game->m_schiffeAnkerBtn.IsVisible());
    EXPECT_FALSE(m_game->m_citizensBtn.IsVisible());
    EXPECT_EQ(KeyStateTable[VK_F5], 0);

    Press(VK_F5);
    m_game->Update();
    EXPECT_EQ(m_game->m_viewMode, 0);
    EXPECT_TRUE(m_game->m_citizensBtn.IsVisible());
    EXPECT_FALSE(m_game->m_schiffeAnkerBtn.IsVisible());

    Press(VK_F8);
    m_game->Update();
    EXPECT_TRUE(chart.IsShown());
    EXPECT_FALSE(town.IsVisible());
    EXPECT_FALSE(town.IsEnabled());
    EXPECT_EQ(KeyStateTable[VK_F8], 0);
    // The chart's show switches the controls to the chart (a second call changes nothing).
    m_game->ShowSeaChart();
    m_game->ShowSeaChart();
    EXPECT_EQ(m_game->m_viewMode, 1);
    // With the chart shown, the town's buttons are off, and so are their hotkeys.
    EXPECT_FALSE(m_game->m_seeTownBtn.IsEnabled());
    EXPECT_FALSE(m_game->m_townQuitBtn.IsEnabled());
    EXPECT_FALSE(m_game->m_bauBtn.IsEnabled());
    Press(VK_F5);
    m_game->Update();
    EXPECT_EQ(m_game->m_viewMode, 1);
    EXPECT_NE(KeyStateTable[VK_F5], 0);  // pending until the button is enabled again
    g_NavMap = nullptr;
    g_TownView = nullptr;
}

TEST_F(GameScreenUpdateTest, HotkeysActInTheButtonsOrderAndWaitWhileTheirButtonIsOff) {
    CShipList list;
    list.SetVisible(false);  // as the set-up leaves it
    g_ShipList = &list;
    // F6 and F12 in one frame: the ship list comes first, fast forward waits for the next frame.
    Press(VK_F6);
    Press(VK_F12);
    m_game->Update();
    EXPECT_EQ(list.GetMode(), 0);
    EXPECT_EQ(list.GetTrader(), kPlayer);
    EXPECT_EQ(KeyStateTable[VK_F6], 0);
    EXPECT_TRUE(Posted().empty());
    EXPECT_NE(KeyStateTable[VK_F12], 0);

    // Fast forward off (a network host's game): the key stays pending.
    m_game->m_vorlaufBtn.SetEnabled(false);
    m_game->Update();
    EXPECT_TRUE(Posted().empty());
    EXPECT_NE(KeyStateTable[VK_F12], 0);

    m_game->m_vorlaufBtn.SetEnabled(true);
    m_game->Update();
    const std::vector<GameCommand> cmds = Posted();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0], GameCommand(CMD_SET_SPEED, 0xFFFFFFFFu, 0xFFFFFFFFu, kSpeedFast, 0xFFFFFFFFu));
    EXPECT_EQ(KeyStateTable[VK_F12], 0);
    g_ShipList = nullptr;
}

TEST_F(GameScreenUpdateTest, TheBuildButtonFollowsTheShownTownsFlags) {
    g_Towns[3].m_stateFlags = TSF_LEAGUE;
    g_Towns[4].m_stateFlags = TSF_PLANNING;
    g_Towns[5].m_stateFlags = TSF_SIEGE;
    const std::pair<uint32_t, bool> cases[] = {
        {3, true}, {4, true}, {5, false}, {0x80 | 3, true}, {25, false}};
    for (const auto& [place, offered] : cases) {
        m_game->ShowTown(place);
        EXPECT_EQ(m_game->m_bauBtn.IsEnabled(), offered) << place;
        EXPECT_EQ(m_game->m_shownPlace, place & 0x7F);
    }
}

TEST_F(GameScreenUpdateTest, ABattleMapTurnsTheTownButtonsOffAndANetworkHostHasNoFastForward) {
    g_GameSettings.m_gameType = GameSettings::kLanHost;
    m_game->ShowTown(2);
    EXPECT_FALSE(m_game->m_vorlaufBtn.IsEnabled());
    EXPECT_TRUE(m_game->m_shipListBtn.IsEnabled());

    m_game->ShowBattleView(0xFFFF);  // a sea battle: no place
    EXPECT_EQ(m_game->m_viewMode, 2);
    EXPECT_EQ(m_game->m_shownPlace, 0xFFFF);
    for (const CViperButton* b : {&m_game->m_seeTownBtn, &m_game->m_bauBtn, &m_game->m_vorlaufBtn,
                                  &m_game->m_townQuitBtn, &m_game->m_shipListBtn, &m_game->m_nachrichtenBtn})
        EXPECT_FALSE(b->IsEnabled());
    // Back in the town the buttons return.
    g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
    m_game->ShowTown(2);
    EXPECT_EQ(m_game->m_viewMode, 0);
    EXPECT_TRUE(m_game->m_vorlaufBtn.IsEnabled());
    EXPECT_TRUE(m_game->m_nachrichtenBtn.IsEnabled());
}

TEST_F(GameScreenUpdateTest, EscapeClosesOneParchmentPerPressThenAsksForTheOptions) {
    TestParchment first, second;
    first.Open();
    second.Open();
    m_game->OnKey(VK_ESCAPE, 0, 0);
    EXPECT_TRUE(first.IsOpen());
    EXPECT_FALSE(second.IsOpen());
    EXPECT_FALSE(m_game->m_optionsRequested);
    m_game->OnKey(VK_ESCAPE, 0, 0);
    EXPECT_FALSE(first.IsOpen());
    EXPECT_FALSE(m_game->m_optionsRequested);
    m_game->OnKey(VK_ESCAPE, 0, 0);
    EXPECT_TRUE(m_game->m_optionsRequested);

    // The next frame runs the options screen; Cancel there returns to the game.
    RecordingOptions options;
    g_OptionsScreen = &options;
    options.result = -3;
    g_ScreenList.Push(m_game.get(), 0);
    EXPECT_EQ(m_game->Update(), -1);
    EXPECT_EQ(options.runs, 1);
    EXPECT_FALSE(m_game->m_optionsRequested);
    EXPECT_EQ(g_ScreenList.GetTopScreen(), m_game.get());

    // "Quit" in the options ends the program, the menu is not shown again.
    m_game->OnKey(VK_ESCAPE, 0, 0);
    options.result = -5;
    EXPECT_EQ(m_game->Update(), -5);
    EXPECT_EQ(options.runs, 2);
    g_OptionsScreen = m_options.get();
}

TEST_F(GameScreenUpdateTest, CyclingSelectsTheOneShipInPortAgain) {
    uint16_t ship = kNone16;
    ASSERT_NE(g_Fleet.CreateShip(ship, 0, NEW_SHIP_IN_PORT), nullptr);
    g_Fleet.m_ships[ship].m_owner = kPlayer;
    g_Fleet.m_ships[ship].m_nextOfOwner = kNone16;
    g_World.GetTrader(kPlayer)->m_firstShip = ship;
    TestParchment open;
    open.Open();

    g_Fleet.m_localCounts[0] = 0;  // the fleet has counted none yet: nothing happens
    m_game->NextShipInPort();
    EXPECT_EQ(g_ShipMenu->GetSelectedShips(), nullptr);

    g_Fleet.m_localCounts[0] = 1;
    for (int press = 0; press < 2; ++press) {
        const uint32_t generation = g_ShipMenu->GetSelectionGeneration();
        m_game->NextShipInPort();
        ASSERT_NE(g_ShipMenu->GetSelectedShips(), nullptr);
        EXPECT_EQ(*g_ShipMenu->GetSelectedShips(), std::vector<uint16_t>{ship});
        EXPECT_EQ(g_ShipMenu->GetKind(), SEL_SINGLE);
        // The second press names the ship the menu is already sliding in with: nothing changes.
        if (press == 0)
            EXPECT_NE(g_ShipMenu->GetSelectionGeneration(), generation);
        else
            EXPECT_EQ(g_ShipMenu->GetSelectionGeneration(), generation);
    }
    EXPECT_FALSE(open.IsOpen());  // the top parchment closes
    // At sea there is nothing to take: the selection stays.
    g_Fleet.m_localCounts[1] = 1;
    m_game->NextShipAtSea();
    EXPECT_EQ(*g_ShipMenu->GetSelectedShips(), std::vector<uint16_t>{ship});
}

TEST_F(GameScreenUpdateTest, TheGameEndRunsAt800AndComesBackInTheModeTheFrameAsksFor) {
    RecordingGameEnd end;
    CGameEndScreen* oldEnd = g_GameEndScreen;
    g_GameEndScreen = &end;
    g_ScreenList.Push(m_game.get(), 0);
    g_GameSettings.m_resolutionOption = 1;  // 1024 x 768
    g_GameSettings.m_colourDepthOption = 0;
    struct Case {
        bool gameOver;
        int32_t result;
        int32_t widthAfter;
    };
    // Going on: the options' mode; leaving: 800 x 600 once more, and the game ends.
    const Case cases[] = {{false, -1, 1024}, {true, -3, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameOver);
        m_game->m_showEndRequest = !c.gameOver;
        m_game->m_gameOverRequest = c.gameOver;
        m_game->m_objectiveAchieved = true;
        m_game->m_winningTrader = 7;
        TestParchment open;
        open.Open();
        EXPECT_EQ(m_game->Update(), c.result);
        EXPECT_EQ(end.widthSeen, 800);
        EXPECT_TRUE(end.achieved);
        EXPECT_EQ(end.winnerSeen, 7);
        EXPECT_FALSE(m_game->m_showEndRequest);
        EXPECT_EQ(m_game->GetWidth(), c.widthAfter);
        EXPECT_EQ(g_ScreenWidth, c.widthAfter);
        EXPECT_EQ(g_ScreenList.GetTopScreen(), m_game.get());
        EXPECT_FALSE(open.IsOpen());
    }
    EXPECT_EQ(end.runs, 2);
    g_GameEndScreen = oldEnd;
}

}  // namespace
