// A new game through the window layer: the statistics button opens the statistics menu and its
// window, the game slows to its slowest speed, the town comparison's population is shown over
// each of the four periods, and the window's close button closes both and gives the game its
// speed back. Commands are read from the session's journal; the window's area of the presented
// frame is hashed for each period.
#include "FrontEndFixture.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "2DLib/Graphics.h"
#include "2DLib/MenuBase.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "dialogs/StatisticsMenu.h"
#include "gamescreen/GameScreen.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "shell/NewGameTables.h"
#include "shell/OptionsScreen.h"
#include "shell/SinglePlayerStart.h"
#include "townview/LightningView.h"

using namespace kvtest;

namespace {

class StatisticsGameTest : public FrontEndTest {
protected:
    void TearDown() override {
        g_GameSession.SetCommandJournal(false);
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    void StartGame() {
        GraphicsConfig mode = g_GraphicsConfig;
        mode.colourDepth = 32;
        ASSERT_TRUE(SetDisplayMode(g_GraphicsConfig.window, mode));
        SinglePlayerChoice choice;
        choice.firstName = "Ada";
        choice.surname = "Brand";
        choice.homeTown = HomeTownWorldIndex(2);
        std::string why;
        ASSERT_TRUE(StartSinglePlayerGame(choice, &why)) << why;
        ASSERT_NE(g_TownView, nullptr);
        MoveTo(g_ScreenWidth - 60, g_ScreenHeight / 2);
        Frames(2);
        g_GameSession.SetCommandJournal(true);
    }
    // The speeds posted since the journal started, as speed indexes.
    std::vector<int32_t> PostedSpeeds() {
        std::vector<int32_t> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            if (CommandTypeOf(e.command) == CMD_SET_SPEED)
                for (int32_t s = 0; s < 6; ++s)
                    if (e.command.p1 == TickLengthOfSpeed(s))
                        out.push_back(s);
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    uint64_t AreaHash(const CDrawable& area, const std::string& name) {
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        const std::filesystem::path dir = std::filesystem::path(KV_SHOTS_DIR) / "windows";
        std::filesystem::create_directories(dir);
        kvplat::WriteFramePng(frame, (dir / ("game-stats-" + name + ".png")).string().c_str());
        uint64_t hash = 1469598103934665603ull;
        for (int32_t y = area.GetY(); y < area.GetY() + area.GetHeight() && y < frame.height; ++y)
            for (int32_t x = area.GetX(); x < area.GetX() + area.GetWidth() && x < frame.width; ++x) {
                hash ^= frame.Pixel(x, y) & 0xFFFFFFu;
                hash *= 1099511628211ull;
            }
        return hash;
    }
};

TEST_F(StatisticsGameTest, TheMenuSlowsTheGameAndShowsEachPeriod) {
    StartGame();
    CGameScreen* game = TheGameScreen();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->m_moneyBtn, nullptr);
    const int32_t speed = g_GameSettings.m_speedOption;
    ASSERT_NE(speed, kStatSlowSpeed);
    PostedSpeeds();

    // The statistics button's release, as its area reports it; the game screen's frame opens
    // the menu.
    game->m_moneyBtn->OnMouse({game->m_moneyBtn->GetX() + 4, game->m_moneyBtn->GetY() + 4, 0},
                              kMouseLeftReleased);
    Frames(1);
    EXPECT_EQ(g_StatisticsMenu.OpenCount(), 1);
    Frames(40);
    ASSERT_EQ(g_StatisticsMenu.GetMenuState(), kMenuOpen);
    CStatisticsParchment& window = g_StatisticsMenu.GetWindow();
    ASSERT_TRUE(window.IsVisible());
    EXPECT_EQ(g_StatisticsMenu.GetCategory(), 2);
    EXPECT_EQ(window.GetStatistic(), 11);
    EXPECT_EQ(PostedSpeeds(), (std::vector<int32_t>{kStatSlowSpeed}));

    // The town comparison, its population.
    ClickOn(g_StatisticsMenu.GetCategoryButton(1));
    Frames(2);
    ASSERT_EQ(g_StatisticsMenu.GetCategory(), 1);
    ClickOn(g_StatisticsMenu.GetOptionButton(1));
    Frames(2);
    ASSERT_EQ(window.GetStatistic(), 7);
    const char* names[4] = {"4weeks", "6months", "2years", "playingtime"};
    const uint64_t expected[3] = {0xd413a348af89f03ull, 0x5eecc04e4a66e5d7ull, 0x1019d378447ec777ull};
    std::set<uint64_t> hashes;
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(names[p]);
        ClickOn(window.GetPeriodButton(p));
        Frames(2);
        EXPECT_EQ(window.GetPeriod(), p);
        const uint64_t hash = AreaHash(window, names[p]);
        EXPECT_EQ(hash, expected[p]) << std::hex << hash;
        hashes.insert(hash);
    }
    // A new game has no long-term snapshots: "playing time" cannot be chosen.
    EXPECT_FALSE(window.GetPeriodButton(3).IsEnabled());
    EXPECT_EQ(hashes.size(), 3u);

    ClickOn(window.GetCloseButton());
    Frames(40);
    EXPECT_EQ(g_StatisticsMenu.GetMenuState(), kMenuClosed);
    EXPECT_FALSE(window.IsVisible());
    EXPECT_EQ(PostedSpeeds(), (std::vector<int32_t>{speed}));
}

}  // namespace
