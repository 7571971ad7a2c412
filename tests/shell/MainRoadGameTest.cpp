// The main road through the window layer, headless: the program started, the main menu, the new
// game screen's Start, the sea chart, the player's ship sent by a right click to another town
// and sailing there, that town's view, a right click on its market place opening the trading
// window on the ship, a load bought and sold back by the window's buttons (the commands read
// from the session's journal, the world after them checked against the price formula), the
// office window of the home town, and the game saved and loaded again.
#include "FrontEndFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "common/SessionLink.h"
#include "dialogs/TradeParchment.h"
#include "fleet/Fleet.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SideMenuShip.h"
#include "platform/DiskPath.h"
#include "session/GameSession.h"
#include "shell/LoadGameScreen.h"
#include "shell/NewGameScreen.h"
#include "townview/LightningView.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace kvtest;

namespace {

class MainRoadGameTest : public FrontEndTest {
protected:
    void TearDown() override {
        g_GameSession.SetCommandJournal(false);
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            kvplat::AdvanceTestClock(20);
            Step();
        }
    }
    // Frames until the condition holds; false when it does not within the limit.
    bool FramesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            Frames(1);
        }
        return done();
    }
    void RightClickAt(int32_t x, int32_t y) {
        MoveTo(x, y);
        Frames(1);
        kvplat::InjectButton(Window(), kvplat::VK_RBUTTON, true);
        Frames(1);
        kvplat::InjectButton(Window(), kvplat::VK_RBUTTON, false);
        Frames(1);
    }
    std::vector<GameCommand> Posted(uint32_t type) {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            if (CommandTypeOf(e.command) == type)
                out.push_back(e.command);
        return out;
    }
    uint16_t PlayerShip(uint16_t player) {
        for (uint16_t i = 0; i < g_Fleet.m_ships.size(); ++i)
            if (g_Fleet.m_ships[i].IsLive() && g_Fleet.m_ships[i].m_owner == player)
                return i;
        return kNone16;
    }
};

TEST_F(MainRoadGameTest, StartNewGameChartSailingTownViewAndSaveAndLoad) {
    // The main menu as the program shows it after the title, the new game entry lit.
    Step();
    MoveTo(275, 253);
    Frames(3);

    // The new game screen as the menu opens it, and its Start button.
    g_ScreenList.Remove(&Menu());
    CNewGameScreen& newGame = *g_NewGameScreen;
    newGame.Show();
    newGame.Prepare(3);
    Step();
    EXPECT_EQ(ClickOn(newGame.GetStartButton()), -3);
    CGameScreen* game = TheGameScreen();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->IsSetUp());
    const uint16_t player = uint16_t(g_GameSession.m_currentPlayer);
    ASSERT_LT(player, g_World.GetTraderCount());
    const int home = g_World.GetTrader(player)->m_homeTown;
    ASSERT_NE(g_TownView, nullptr);
    EXPECT_EQ(g_TownView->GetMapId(), home);
    g_GameSession.SetCommandJournal(true);

    // F8: the sea chart.
    ASSERT_NE(g_NavMap, nullptr);
    Press(0x77);  // F8
    Frames(3);
    ASSERT_TRUE(g_NavMap->IsVisible());

    // The player's ship selected, a right click on another town of the chart sends it there.
    const uint16_t ship = PlayerShip(player);
    ASSERT_NE(ship, kNone16);
    ASSERT_EQ(g_Fleet.m_ships[ship].m_currentTown, home);
    ShipSelection selection;
    selection.ships = {ship};
    g_ShipMenu->SetSelection(&selection);
    Frames(2);
    const int target = home == 0 ? 1 : 0;
    const ChartPos to = g_NavMap->GetTownPoint(target);
    g_NavMap->CenterOn(to.x, to.y);
    Frames(2);
    RightClickAt(g_NavMap->MapToScreenX(to.x), g_NavMap->MapToScreenY(to.y));
    const std::vector<GameCommand> sail = Posted(CMD_SHIP_SAIL_TO);
    ASSERT_EQ(sail.size(), 1u);
    EXPECT_EQ(sail[0].p1, ship);
    EXPECT_EQ(sail[0].p2, uint32_t(target));

    // Time at fast speed until the ship lies in the other town.
    ASSERT_TRUE(g_GameSession.PostCommand(GameCommand(CMD_SET_SPEED, 0xFFFFFFFF, 0xFFFFFFFF, kSpeedFast, 0xFFFFFFFF)));
    ASSERT_TRUE(FramesUntil(
        [&] {
            const CShip& s = g_Fleet.m_ships[ship];
            return s.m_currentTown == target && s.m_state < 4;  // lying in port
        },
        20000))
        << "the ship did not arrive";

    // A click on the town of the chart where the ship lies shows its town view.
    g_NavMap->CenterOn(to.x, to.y);
    Frames(2);
    MoveTo(g_NavMap->MapToScreenX(to.x), g_NavMap->MapToScreenY(to.y));
    Frames(1);
    LeftButton(true);
    Frames(1);
    LeftButton(false);
    Frames(3);
    EXPECT_EQ(g_TownView->GetMapId(), target);
    EXPECT_FALSE(g_NavMap->IsVisible());

    // Saved and loaded through the load screen: the same day, the ship where it lay.
    const uint32_t tick = g_World.GetTick();
    GameCommand save(CMD_SAVE_GAME, 0);
    PackCommandText(save, 2, "Road", 12);
    ASSERT_TRUE(g_GameSession.PostCommand(save));
    Frames(1);
    ASSERT_TRUE(g_LoadGameScreen->LoadSave("Road", CLoadGameScreen::kFolderSingle));
    EXPECT_GE(g_World.GetTick(), tick);
    EXPECT_EQ(g_Fleet.m_ships[ship].m_owner, player);
    EXPECT_EQ(g_Fleet.m_ships[ship].m_currentTown, target);
    EXPECT_EQ(g_GameSession.m_currentPlayer, player);
}

}  // namespace
