// The statistics side menu and its window on a small headless game: the menu is opened and
// ticked as the frame does, its option buttons are ticked through their value cells as a click
// leaves them, and the speed commands it posts are read from the session's command journal.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "2DLib/MenuBase.h"
#include "2DLib/ParchmentBase.h"
#include "StatisticsFixture.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "dialogs/StatisticsMenu.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "shell/OptionsScreen.h"
#include "widgets/WidgetFixture.h"
#include "world/World.h"

namespace {

// Drives the global g_StatisticsMenu without real input: a test changes a button or the history,
// and the next Tick() of the menu or its window has to notice. Opening and closing also finish
// only through ticks, which is why the Open() and Close() helpers tick until the state is reached.
// The fixture swaps in its own session, settings and options screen, because the menu changes the
// game speed through them. What it posts is checked through PostedSpeeds(), which also empties the
// journal, so a test calls it first to drop older commands.
constexpr uint16_t kPlayer = 0;

class StatisticsMenuTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        // The session is a global object, so it is destroyed and built again in place: each test
        // starts with a new one at the same address.
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        g_GameSession.m_role = 0;
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        g_GameSession.m_currentPlayer = kPlayer;
        g_GameSession.SetCommandJournal(true);
        ASSERT_EQ(g_World.AddTrader(0, 1, 0, 0), kPlayer);
        g_GameSettings = GameSettings{};
        // The speed that closing the menu has to bring back.
        g_GameSettings.m_speedOption = 2;
        m_oldOptions = g_OptionsScreen;
        m_options = std::make_unique<COptionsScreen>();
        g_OptionsScreen = m_options.get();
        ASSERT_TRUE(m_history.Install());
        // Without scroll time the menu is fully open or closed after a few ticks, and the helpers
        // need no clock.
        CMenuBase::SetScrollMS(0);
        CDialogBG::SetTileSize(32);
        // Both files must be written before LoadFromIni(), as the menu's section names the
        // parchment file and the number of the section in it.
        WriteFile("scripts/sidemenu.ini",
                  "[SIDEMENU_STATISTIK]\nPrmFile = ./scripts/parchment.ini\nParchmentID = 1\n");
        WriteFile("scripts/parchment.ini", "[Parchment1]\nDrawXmin = 20\n[Parchment2]\nFont = 0\n");
        g_StatisticsMenu.SetPosition(600, 100, 0);
        g_StatisticsMenu.SetSize(200, 400, 0);
        ASSERT_TRUE(g_StatisticsMenu.LoadFromIni("./scripts/sidemenu.ini", 0));
    }
    void TearDown() override {
        while (CParchmentBase::IsAnyOpen())
            CParchmentBase::CloseTop();
        g_StatisticsMenu.Reset();
        CDialogBG::ResetSharedSettings();
        // The old pointer has to be back before the fixture is destroyed, since m_options frees
        // the screen the global points to.
        g_OptionsScreen = m_oldOptions;
        g_GameSession.SetCommandJournal(false);
        ResetSimulation();
        WidgetTest::TearDown();
    }

    // The speeds posted since the last call, as speed indexes.
    std::vector<uint32_t> PostedSpeeds() {
        std::vector<uint32_t> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            if (e.command.type == CMD_SET_SPEED)
                for (int32_t s = 0; s < 6; ++s)
                    if (TickLengthOfSpeed(s) == e.command.p1)
                        out.push_back(static_cast<uint32_t>(s));
        // Switching the journal on again starts it empty, so each call reports only what was
        // posted after the one before.
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    void Open() {
        g_StatisticsMenu.Open();
        // The limit of four ticks turns a menu that never opens into a failed assertion instead of
        // an endless loop. The assertion leaves only this helper; the calling test goes on.
        for (int i = 0; i < 4 && g_StatisticsMenu.GetMenuState() != kMenuOpen; ++i)
            g_StatisticsMenu.Tick();
        ASSERT_EQ(g_StatisticsMenu.GetMenuState(), kMenuOpen);
    }
    void Close() {
        g_StatisticsMenu.Close();
        for (int i = 0; i < 4 && g_StatisticsMenu.GetMenuState() != kMenuClosed; ++i)
            g_StatisticsMenu.Tick();
        ASSERT_EQ(g_StatisticsMenu.GetMenuState(), kMenuClosed);
    }
    // The option button k ticked or unticked as a click leaves it.
    static void SetOption(int k, bool on) {
        CViperButton& b = g_StatisticsMenu.GetOptionButton(k);
        // This changes only the button. The menu learns of it in its next Tick(), so a test has to
        // tick before it looks at the result.
        b.SetChecked(on);
    }
    static std::vector<int> Shown() {
        std::vector<int> out;
        for (int k = 0; k < kStatOptionCount; ++k)
            if (g_StatisticsMenu.GetOptionButton(k).IsVisible())
                out.push_back(k);
        return out;
    }

    StatFixtureHistory m_history;
    std::unique_ptr<COptionsScreen> m_options;
    COptionsScreen* m_oldOptions = nullptr;
};

TEST_F(StatisticsMenuTest, OpeningAlwaysShowsTheCompanyOverviewWithItsFourStatistics) {
    CStatisticsParchment& window = g_StatisticsMenu.GetWindow();
    // The second round starts after category 0 and statistic 3 were chosen, so it shows that
    // opening goes back to the company overview and does not resume the last choice.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Open();
        EXPECT_EQ(g_StatisticsMenu.GetCategory(), 2);
        EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3}));
        const char* captions[4] = {"overview", "wealth", "ships", "production"};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(g_StatisticsMenu.GetOptionButton(k).GetText(), captions[k]);
        EXPECT_TRUE(g_StatisticsMenu.GetOptionButton(0).IsChecked());
        EXPECT_TRUE(window.IsOpen());
        EXPECT_EQ(window.GetStatistic(), 11);
        // Something else before the next opening.
        g_StatisticsMenu.SelectCategory(0);
        EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        SetOption(3, true);
        g_StatisticsMenu.Tick();
        EXPECT_EQ(window.GetStatistic(), 3);
        Close();
        EXPECT_FALSE(window.IsOpen());
    }
}

TEST_F(StatisticsMenuTest, TheOptionsActAsARadioGroupAndTheSelectedOneStays) {
    Open();
    CStatisticsParchment& window = g_StatisticsMenu.GetWindow();
    SetOption(1, true);
    g_StatisticsMenu.Tick();
    // The company statistics follow each other from 11, so button 1 stands for 12.
    EXPECT_EQ(window.GetStatistic(), 12);
    EXPECT_FALSE(g_StatisticsMenu.GetOptionButton(0).IsChecked());
    EXPECT_TRUE(g_StatisticsMenu.GetOptionButton(1).IsChecked());
    // Clicking the selected one again unticks it: it is ticked again, the chart stays.
    const int32_t reloads = window.GetReloadCount();
    SetOption(1, false);
    g_StatisticsMenu.Tick();
    EXPECT_TRUE(g_StatisticsMenu.GetOptionButton(1).IsChecked());
    EXPECT_EQ(window.GetStatistic(), 12);
    // An unchanged reload count shows that ticking the button again is not taken for a new choice.
    EXPECT_EQ(window.GetReloadCount(), reloads);
}

TEST_F(StatisticsMenuTest, ASinglePlayerGameSlowsDownWhileTheMenuIsOpen) {
    PostedSpeeds();
    Open();
    EXPECT_EQ(PostedSpeeds(), (std::vector<uint32_t>{kStatSlowSpeed}));
    // The speed from before is kept in the menu while it is open, and closing posts it again.
    EXPECT_EQ(g_StatisticsMenu.GetSavedSpeed(), 2);
    Close();
    EXPECT_EQ(PostedSpeeds(), (std::vector<uint32_t>{2}));
    EXPECT_EQ(g_GameSettings.m_speedOption, 2);

    // A speed the player chooses meanwhile is kept.
    Open();
    // Drops the slow-down of the opening, and the call after SetGameSpeed() drops the player's own
    // command, so the last check sees only what closing posts.
    PostedSpeeds();
    g_OptionsScreen->SetGameSpeed(3);
    PostedSpeeds();
    Close();
    EXPECT_TRUE(PostedSpeeds().empty());
    EXPECT_EQ(g_GameSettings.m_speedOption, 3);
}

TEST_F(StatisticsMenuTest, NetworkAndHotSeatGamesKeepTheirSpeed) {
    // Neither set of flags contains kSessionSinglePlayer, so the menu may not post a speed on
    // opening or on closing.
    for (uint32_t flags : {kSessionNetwork | kSessionGameRunning, kSessionHotSeat | kSessionGameRunning}) {
        SCOPED_TRACE(flags);
        g_GameSession.m_flags = flags;
        PostedSpeeds();
        Open();
        Close();
        EXPECT_TRUE(PostedSpeeds().empty());
        EXPECT_EQ(g_GameSettings.m_speedOption, 2);
    }
}

TEST_F(StatisticsMenuTest, TheWindowReloadsOnNewSamplesWithoutTouchingTheHistorysMarks) {
    Open();
    CStatisticsParchment& window = g_StatisticsMenu.GetWindow();
    // The marks are set but the history is the one the window loaded on opening, so the marks
    // alone must not cause a reload.
    g_StatHistory.m_newData[0] = 1;
    g_StatHistory.m_newData[2] = 1;
    const int32_t reloads = window.GetReloadCount();
    window.Tick();
    EXPECT_EQ(window.GetReloadCount(), reloads);  // nothing new since it last looked
    // The next day's sample.
    m_history.slot = 6;
    // The fixture now has daily slot 6 instead of 5. The marks are set again afterwards because
    // installing loads the history anew.
    ASSERT_TRUE(m_history.Install());
    g_StatHistory.m_newData[0] = 1;
    g_StatHistory.m_newData[2] = 1;
    window.Tick();
    EXPECT_EQ(window.GetReloadCount(), reloads + 1);
    window.Tick();
    EXPECT_EQ(window.GetReloadCount(), reloads + 1);
    // The marks still stand after the reload: the window remembers for itself what it has seen and
    // does not clear them.
    EXPECT_EQ(g_StatHistory.m_newData[0], 1);
    EXPECT_EQ(g_StatHistory.m_newData[2], 1);
}

TEST_F(StatisticsMenuTest, ALegendOffersNoTownShownInAnotherSeries) {
    Open();
    CStatisticsParchment& window = g_StatisticsMenu.GetWindow();
    window.SelectStatistic(7);
    CViperButton& legend = window.GetLegendButton(1);
    ASSERT_TRUE(legend.IsEnabled());
    // What a click on the second legend entry opens.
    window.OpenChoice(1);
    const std::vector<uint8_t>& items = window.GetSelection().GetRequest().items;
    const StatChoices& c = window.Choices();
    for (int slot : {0, 2, 3})
        EXPECT_EQ(std::count(items.begin(), items.end(), c.towns[slot]), 0) << slot;
    EXPECT_EQ(std::count(items.begin(), items.end(), c.towns[1]), 1);
    // 20 towns less the three shown in the other series; the town of this series stays on offer.
    EXPECT_EQ(items.size(), 17u);
    EXPECT_FALSE(legend.IsEnabled());  // while the list is open
}

}  // namespace
