// A player's ship on its automatic trade route between two towns, saved in the middle of the
// route and loaded again, goes on as the run that never stopped.
#include <string>

#include "SaveGameFixture.h"
#include "fleet/Fleet.h"
#include "session/CommandTable.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

constexpr uint8_t kHome = 9;
constexpr uint8_t kOther = 4;

bool Order(uint32_t type, uint32_t p1, uint32_t p2 = 0, uint32_t p3 = 0, uint32_t p4 = 0) {
    GameCommand cmd(type, p1, p2, p3, p4);
    return ExecuteCommand(cmd).IsDone();
}

uint32_t RouteReports(uint16_t trader) {
    uint32_t n = 0;
    for (uint16_t at = g_World.GetTrader(trader)->m_firstLetter; const CMessage* l = g_Letters.GetLetter(at);
         at = l->m_next)
        n += l->m_kind == kLetterRouteReport;
    return n;
}

TEST_F(SaveGameTest, AShipSavedOnItsTradeRouteGoesOnAsTheUninterruptedRun) {
    std::string error;
    GameSettings settings;
    settings.m_startYear = 1300;
    settings.m_gameType = GameSettings::kSinglePlayer;
    ASSERT_TRUE(StartDemoGame(settings, 1));
    DemoPlayer player;
    player.homeTown = kHome;
    const uint16_t trader = AddDemoPlayer(player, 1);
    ASSERT_LT(trader, g_World.GetTraderCount());
    const uint16_t ship = g_World.GetTrader(trader)->m_firstShip;
    ASSERT_NE(g_Fleet.GetLiveShip(ship), nullptr);

    // A tavern captain, then a ring of two stops: timber bought at home, sold in the other town.
    const uint16_t captain = g_Towns[kHome].m_tavern.captainListHead;
    ASSERT_TRUE(Order(CMD_HIRE_CAPTAIN, captain, ship, kHome));
    ASSERT_TRUE(Order(CMD_ADD_ROUTE_STOP, ship, kHome));
    const uint16_t home = g_Fleet.m_ships[ship].m_routeStop;
    ASSERT_TRUE(Order(CMD_EDIT_ROUTE_STOP, home, 1, kOther));
    const uint16_t other = g_TradeRoutePool.GetStop(home)->m_next;
    const uint32_t timber = GOOD_TIMBER | 24u << 16;
    ASSERT_TRUE(Order(CMD_SET_ROUTE_STOP_GOOD, home, timber, 10000, static_cast<uint32_t>(-200)));
    ASSERT_TRUE(Order(CMD_SET_ROUTE_STOP_GOOD, other, timber, 10000, 41));
    ASSERT_TRUE(Order(CMD_START_TRADE_ROUTE, ship, 1));
    ASSERT_EQ(g_Fleet.m_ships[ship].m_flags & SHIP_AUTO_ROUTE, SHIP_AUTO_ROUTE);

    ASSERT_TRUE(RunDemoDays(40));
    EXPECT_GE(RouteReports(trader), 3u);
    ASSERT_TRUE(SaveDemoGame("route", &error)) << error;
    ASSERT_TRUE(RunDemoDays(60));
    EXPECT_EQ(g_Fleet.m_ships[ship].m_flags & SHIP_AUTO_ROUTE, SHIP_AUTO_ROUTE);
    const uint32_t reports = RouteReports(trader);
    const uint64_t digest = HashSimulation();

    SetUpDemoWorld(8, 1310);
    ASSERT_TRUE(RunDemoDays(2));
    ASSERT_TRUE(LoadDemoGame("route", &error)) << error;
    ASSERT_EQ(g_TradeRoutePool.GetStop(home)->m_next, other);
    // The loaded player's trader is handed to the computer until a player takes it: here the
    // player takes it back as the running game had it.
    g_World.GetTrader(trader)->m_flags = 0;
    ASSERT_TRUE(RunDemoDays(60));
    EXPECT_EQ(RouteReports(trader), reports);
    EXPECT_EQ(HashSimulation(), digest);
}

}  // namespace
