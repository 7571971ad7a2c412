// The statistics window drawn from the game folder's data on an 800 x 600 screen over a demo
// game run for two years, loaded through the statistics menu's real loader as the game
// screen's set-up loads it: a chart of each period, the balance sheet and the residents table,
// written to build/shots/windows/stats-<name>.png for review.
#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/MenuBase.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "ShotScreen.h"
#include "common/Views.h"
#include "dialogs/StatisticsMenu.h"
#include "drawables/DrawFixture.h"
#include "files/IniCache.h"
#include "kvdriver/DemoRun.h"
#include "kvdriver/DemoWorld.h"
#include "platform/InputScript.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/NameGenerator.h"
#include "world/StatHistory.h"
#include "world/Trader.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each test run builds a whole scene from nothing: textures and parchment settings first, then a
// simulated demo game, then the statistics menu on top of both. The test body only picks a
// statistic and a period on the menu's window, checks the chart or table that results, and hands a
// name to Shoot. Shoot paints the window and its controls, presents the frame, reads it back and
// saves it. The menu, the world and the history are globals, so TearDown has to reset them.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

class StatisticsShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(shots::StartScreen(m_window, "statistics window test"));
        // The three textures must be in the registry before SetSignTexturesFromRegistry runs,
        // since that call takes its textures from there.
        for (int32_t id : {16014, 16030, 16031})
            ASSERT_TRUE(g_TextureRegistry.AddTexture("./scripts/tex_gen.ini", id)) << id;
        SetSignTexturesFromRegistry();
        ASSERT_TRUE(CParchmentBase::LoadTextures());
        CDialogBG::LoadSharedSettings("./scripts/parchment.ini", 0);
        // A tile size above 0 shows that the shared settings were really read from parchment.ini.
        ASSERT_GT(CDialogBG::GetTileSize(), 0);

        // Two years of a demo game: enough for the long-term chart.
        DemoNewGame game;
        game.year = 1300;
        m_player = StartDemoPlayerGame(game, DemoPlayer{});
        ASSERT_NE(m_player, 0xFFFF);
        // 2 * 365 + 40 is 770 days, so both year ends are passed with 40 days to spare. The yearly
        // history then holds the two samples asked for next, and a chart by years has more than
        // one point.
        ASSERT_TRUE(RunDemoDays(2 * 365 + 40));
        ASSERT_GE(g_StatHistory.Yearly().size(), 2u);
        // The current player is set before the menu is loaded and its window opened, so the
        // figures are drawn for the trader who played the demo days.
        g_GameSession.m_currentPlayer = m_player;
        // The names as the game's start-up gives them.
        g_NameGenerator.LoadFromIni();
        for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t) {
            g_World.GetTrader(t)->UpdateFirstName();
            g_World.GetTrader(t)->UpdateFamilyName();
        }

        // The menu fills the right edge below the top 40 rows: 584 + 216 = 800 across and 40 + 560
        // = 600 down.
        g_StatisticsMenu.SetPosition(584, 40, 0);
        g_StatisticsMenu.SetSize(216, 560, 0);
        ASSERT_TRUE(g_StatisticsMenu.LoadFromIni("./scripts/sidemenu.ini", 0));
    }
    // The window is closed before its menu is reset, and the screen stops last, after everything
    // that draws on it has been put back.
    void TearDown() override {
        g_StatisticsMenu.GetWindow().Close();
        g_StatisticsMenu.Reset();
        ResetViews();
        ResetSimulation();
        CDialogBG::ResetSharedSettings();
        shots::StopScreen(m_window);
    }

    void Shoot(const std::string& name) {
        CStatisticsParchment& w = g_StatisticsMenu.GetWindow();
        dod_SetRenderDest(-1);
        dod_ResetClipper();
        dod_AddClipRect_4i(0, 0, kWidth, kHeight);
        // The constant colour is state that stays set, so it goes back to opaque white after the
        // background fill and before the window draws.
        dod_SetConstantColor(0xFF4A5A66);
        dod_FillSolidRect(0, 0, kWidth, kHeight);
        dod_SetConstantColor(0xFFFFFFFF);
        w.Draw(-1, {0, 0, 0});
        // The controls are painted by separate calls after the window, so they lie on top of it. A
        // control missing from this list is missing from the picture.
        CDrawable* controls[] = {&w.GetCloseButton(),    &w.GetSubjectButton(),  &w.GetLegendButton(0),
                                 &w.GetLegendButton(1),  &w.GetLegendButton(2),  &w.GetLegendButton(3),
                                 &w.GetPeriodButton(0),  &w.GetPeriodButton(1),  &w.GetPeriodButton(2),
                                 &w.GetPeriodButton(3),  &w.GetBalanceButton(0), &w.GetBalanceButton(1),
                                 &w.GetBalanceButton(2), &w.GetBalanceButton(3)};
        for (CDrawable* c : controls)
            if (c->IsVisible())
                c->Draw(-1, {0, 0, 0});
        // The finished picture on target -1 is copied to target -3, and the target is set back to
        // -1 before the swap. The frame can only be read back after the swap has presented it.
        dod_SetRenderSource(-1);
        dod_SetRenderDest(-3);
        dod_Blt_RC(0);
        dod_SetRenderDest(-1);
        dod_SwapBuffer(2);
        kvplat::PresentedFrame frame;
        // A failed ASSERT leaves only Shoot, not the test that called it, so the remaining
        // pictures are still attempted.
        ASSERT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
        const fs::path dir = fs::path(KV_SHOTS_DIR) / "windows";
        fs::create_directories(dir);
        EXPECT_TRUE(kvplat::WriteFramePng(frame, (dir / ("stats-" + name + ".png")).string().c_str()));
    }

    CGameWindow m_window;
    uint16_t m_player = 0;
};

TEST_F(StatisticsShotTest, ChartsOfEachPeriodTheBalanceSheetAndTheResidents) {
    CStatisticsParchment& w = g_StatisticsMenu.GetWindow();
    w.Open();
    ASSERT_TRUE(w.IsVisible());
    // The table uses all four periods: days for four weeks, weeks for six months, months for two
    // years and years for the whole playing time.
    const struct {
        const char* name;
        int statistic, period;
    } shots[] = {
        {"population-4weeks", 7, kStatDays}, {"stock-6months", 5, kStatWeeks},
        {"wealth-2years", 12, kStatMonths},  {"capacity-playingtime", 16, kStatYears},
        {"export-6months", 3, kStatWeeks},   {"quality-4weeks", 2, kStatDays},
    };
    for (const auto& s : shots) {
        SCOPED_TRACE(s.name);
        w.SelectPeriod(s.period);
        w.SelectStatistic(s.statistic);
        // A chart line needs at least two samples, and a statistic without any series would leave
        // an empty chart in the picture.
        EXPECT_GT(w.GetChart().sampleCount, 1u);
        EXPECT_FALSE(w.GetChart().series.empty());
        Shoot(s.name);
    }
    // Statistics 11 and 6 fill the table instead of the chart, so the checks turn to its 21
    // entries. The balance sheet also has its own period choice, apart from SelectPeriod.
    w.SelectStatistic(11);
    w.SelectBalancePeriod(1);
    EXPECT_EQ(w.GetTable().size(), 21u);
    Shoot("balance");
    w.SelectStatistic(6);
    EXPECT_EQ(w.GetTable().size(), 21u);
    Shoot("residents");
}

}  // namespace
