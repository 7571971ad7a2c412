// The main road through the window layer, headless: the program started, the main menu, the new
// game screen's Start, the sea chart, the player's ship sent by a right click to another town
// and sailing there, that town's view, a right click on its market place opening the trading
// window on the ship, a load bought and sold back by the window's buttons (the commands read
// from the session's journal, the ship's cargo, the town's stock and the player's money after
// them), the home town's trading office window, and the game saved and loaded again.
#include "FrontEndFixture.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "2DLib/MenuBase.h"
#include "2DLib/ParchmentBase.h"
#include "buildings/BuildingPages.h"
#include "buildings/KontorParchment.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "common/Goods.h"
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
#include "townview/IsoAnim.h"
#include "townview/LightningView.h"
#include "world/PriceTable.h"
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
    // A screen point of the view where picking finds a tile of the category on the object layer
    // and no figure stands in front of it.
    static bool PointOnCategory(uint32_t category, Point3* at) {
        CLightningView& view = *g_TownView;
        for (int32_t y = view.GetY() + 20; y < view.GetY() + view.GetHeight() - 20; y += 3)
            for (int32_t x = view.GetX() + 20; x < view.GetX() + view.GetWidth() - 20; x += 3) {
                uint32_t column = 0, row = 0, fc = 0, fr = 0;
                uint16_t figure = 0;
                const int layer = view.PickCell(x, y, &column, &row);
                const TownCell* cell = view.CellAt(column, row, layer);
                const CIsoAnim* tile = cell ? view.TileOf(*cell) : nullptr;
                if (layer != kObjectLayer || !tile || tile->GetCategory() != category ||
                    (view.PickObject(x, y, &fc, &fr, &figure) && fr >= row))
                    continue;
                *at = {x, y, 0};
                return true;
            }
        return false;
    }
    uint16_t PlayerShip(uint16_t player) {
        for (uint16_t i = 0; i < g_Fleet.m_ships.size(); ++i)
            if (g_Fleet.m_ships[i].IsLive() && g_Fleet.m_ships[i].m_owner == player)
                return i;
        return kNone16;
    }
};

TEST_F(MainRoadGameTest, NewGameChartSailingMarketTradeAndSaveAndLoad) {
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
    ASSERT_TRUE(g_GameSession.PostCommand(
        GameCommand(CMD_SET_SPEED, 0xFFFFFFFF, 0xFFFFFFFF, kSpeedFast, 0xFFFFFFFF)));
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

    // The ship selected in the town, a right click on the market place opens the trading window
    // on it. The towns place no market place of their own yet: one stands on open ground.
    ShipSelection inPort;
    inPort.ships = {ship};
    g_ShipMenu->SetSelection(&inPort);
    ASSERT_TRUE(FramesUntil(
        [] { return CMenuBase::GetActive() == g_ShipMenu && g_ShipMenu->GetMenuState() == kMenuOpen; }, 100));
    CLightningView& view = *g_TownView;
    const uint16_t market = view.FindTile(22, 0, 1);
    ASSERT_NE(market, 0);
    bool placed = false;
    for (int32_t r = 12; r < view.GridHeight() - 12 && !placed; ++r)
        for (int32_t c = 4; c < view.GridWidth() - 4 && !placed; ++c) {
            bool open = true;
            for (int32_t dr = -3; dr <= 1; ++dr)
                for (int32_t dc = -1; dc <= 1; ++dc) {
                    const TownCell* object = view.CellAt(uint32_t(c + dc), uint32_t(r + dr), kObjectLayer);
                    const TownCell* ground = view.CellAt(uint32_t(c + dc), uint32_t(r + dr), kGroundLayer);
                    const CIsoAnim* tile = ground ? view.TileOf(*ground) : nullptr;
                    open = open && object && object->index == 0 && tile && tile->GetCategory() == 40;
                }
            if (open) {
                view.SetCellTile(uint32_t(c), uint32_t(r), market);
                view.CenterOnCell(c, r);
                placed = true;
            }
        }
    ASSERT_TRUE(placed);
    view.InvalidateView(true);
    Frames(2);
    Point3 marketAt{};
    ASSERT_TRUE(PointOnCategory(22, &marketAt));
    RightClickAt(marketAt.x, marketAt.y);
    ASSERT_NE(g_TradeParchment, nullptr);
    CTradeParchment& trade = *g_TradeParchment;
    ASSERT_TRUE(trade.IsOpen());
    EXPECT_EQ(trade.GetMode(), TownShip);
    EXPECT_EQ(trade.GetSubject(), ship);
    EXPECT_EQ(trade.GetTown(), target);

    // One load of beer bought at step 1, then sold back.
    int32_t beerRow = -1;
    for (int32_t r = 0; r < CTradeParchment::kRows; ++r)
        if (GoodsDisplayOrder[r] == GOOD_BEER)
            beerRow = r;
    ASSERT_GE(beerRow, 0);
    CTrader& trader = *g_World.GetTrader(player);
    const int32_t cargo = g_Fleet.m_ships[ship].m_cargo[GOOD_BEER];
    const int32_t stock = g_Towns[target].m_goods.m_stock[GOOD_BEER];
    const int64_t money = trader.m_money;
    const auto press = [&](CViperButton* button) {
        ASSERT_NE(button, nullptr);
        Point3 at{};
        button->GetPosition(&at);
        MoveTo(at.x + button->GetWidth() / 2, at.y + button->GetHeight() / 2);
        Frames(1);
        LeftButton(true);
        Frames(1);
        LeftButton(false);
        Frames(2);
    };
    // The price the town asks for one barrel and, after it, what it pays back for it.
    const int64_t cost = g_PriceTable.GetPurchaseCost(GOOD_BEER, target, kUnitsPerBarrel);
    g_GameSession.SetCommandJournal(true);
    press(trade.GetRowButton(beerRow, 2));
    const std::vector<GameCommand> bought = Posted(CMD_BUY_INTO_SHIP);
    ASSERT_EQ(bought.size(), 1u);
    const uint32_t shipAndGood = uint32_t(GOOD_BEER) | uint32_t(ship) << 16;
    const uint32_t playerAndTown = uint32_t(player) | uint32_t(target) << 16;
    EXPECT_EQ(bought[0].p1, uint32_t(kUnitsPerBarrel));
    EXPECT_EQ(bought[0].p2, shipAndGood);
    EXPECT_EQ(bought[0].p3, playerAndTown);
    EXPECT_EQ(g_Fleet.m_ships[ship].m_cargo[GOOD_BEER], cargo + kUnitsPerBarrel);
    EXPECT_EQ(g_Towns[target].m_goods.m_stock[GOOD_BEER], stock - kUnitsPerBarrel);
    const int64_t paid = money - int64_t(trader.m_money);
    EXPECT_GT(paid, 0);
    EXPECT_EQ(paid, cost);
    const int64_t revenue = g_PriceTable.GetSaleRevenue(GOOD_BEER, target, kUnitsPerBarrel);
    g_GameSession.SetCommandJournal(true);
    press(trade.GetRowButton(beerRow, 3));
    const std::vector<GameCommand> sold = Posted(CMD_SELL_FROM_SHIP);
    ASSERT_EQ(sold.size(), 1u);
    EXPECT_EQ(sold[0].p1, uint32_t(kUnitsPerBarrel));
    EXPECT_EQ(sold[0].p2, shipAndGood);
    EXPECT_EQ(sold[0].p3, playerAndTown);
    EXPECT_EQ(g_Fleet.m_ships[ship].m_cargo[GOOD_BEER], cargo);
    EXPECT_EQ(g_Towns[target].m_goods.m_stock[GOOD_BEER], stock);
    // Sold for less than it cost: the town buys below its selling price.
    const int64_t back = int64_t(trader.m_money) - (money - paid);
    EXPECT_EQ(back, revenue);
    EXPECT_GT(back, 0);
    EXPECT_LT(back, paid);
    trade.Close();
    Frames(2);

    // The home town's trading office: a click on it slides in its page, which opens the office
    // window over the town view.
    g_TownView->ShowMap(home, true, false);
    Frames(2);
    bool centred = false;
    for (int32_t r = 0; r < view.GridHeight() && !centred; ++r)
        for (int32_t c = 0; c < view.GridWidth() && !centred; ++c) {
            const TownCell* cell = view.CellAt(uint32_t(c), uint32_t(r), kObjectLayer);
            const CIsoAnim* tile = cell ? view.TileOf(*cell) : nullptr;
            if (tile && tile->GetCategory() == 44) {
                view.CenterOnCell(c, r);
                centred = true;
            }
        }
    ASSERT_TRUE(centred) << "the home town shows no office of the player";
    view.InvalidateView(true);
    Frames(2);
    Point3 officeAt{};
    ASSERT_TRUE(PointOnCategory(44, &officeAt));
    MoveTo(officeAt.x, officeAt.y);
    Frames(1);
    LeftButton(true);
    Frames(1);
    LeftButton(false);
    ASSERT_TRUE(FramesUntil([] { return CMenuBase::GetActive() == g_KontorPage; }, 100));
    ASSERT_NE(g_KontorParchment, nullptr);
    EXPECT_TRUE(FramesUntil([] { return g_KontorParchment->IsVisible(); }, 100));
    EXPECT_TRUE(CParchmentBase::CloseTop());
    Frames(2);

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
