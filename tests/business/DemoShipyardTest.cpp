// The shipyard in the driver's new game: the player orders a ship, cancels a second order
// before work on it began and has a third ship extended, all as posted commands; the yard's
// workers launch the new ship into the player's fleet and the fleet's lists stay sound.
#include <gtest/gtest.h>

#include <string>

#include "common/CommandTypes.h"
#include "fleet/Fleet.h"
#include "fleet/FleetCheck.h"
#include "kvdriver/DemoRun.h"
#include "kvdriver/DemoWorld.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {

TEST(DemoShipyard, PlayersOrderIsLaunchedIntoTheFleet) {
    SetUpDemoWorld(1, 1300);
    const uint16_t player = AddDemoPlayer(DemoPlayer(), 1);
    ASSERT_NE(player, 0xFFFF);
    CTrader& trader = *g_World.GetTrader(player);
    const uint8_t home = trader.m_homeTown;
    uint16_t extended = kNone16;
    for (uint16_t s : TraderShips(trader))
        if (g_Fleet.m_ships[s].m_currentTown < kTownCount && g_Fleet.m_ships[s].m_state == 0)
            extended = s;
    ASSERT_NE(extended, kNone16);
    const int32_t money = trader.m_money;
    const auto fleetSize = [&trader] {
        size_t n = 0;
        for ([[maybe_unused]] uint16_t s : TraderShips(trader))
            ++n;
        return n;
    };
    const size_t ships = fleetSize();

    uint16_t ordered = kNone16;
    std::string error;
    bool sound = true;
    const auto onDay = [&](uint32_t, uint32_t) {
        if (sound && !CheckFleetLists(&error))
            sound = false;
    };
    const auto onDayStart = [&](uint32_t day) {
        if (day != 1)
            return;
        // The entry the next new ship takes: the cancelled order's, then the kept one's.
        ordered = g_Fleet.m_shipFreeHead;
        for (const GameCommand& c : {GameCommand(CMD_ORDER_SHIP, SHIP_SNAIKKA, player, home, 0),
                                     GameCommand(CMD_CANCEL_SHIP_ORDER, player, home, ordered),
                                     GameCommand(CMD_ORDER_SHIP, SHIP_SNAIKKA, player, home, 0),
                                     GameCommand(CMD_SHIPYARD_REPAIR, extended, 1)})
            EXPECT_TRUE(g_GameSession.PostCommand(c));
    };
    ASSERT_TRUE(RunDemoDays(2, onDay, onDayStart));
    const CShip* ship = g_Fleet.GetLiveShip(ordered);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->m_owner, player);
    EXPECT_EQ(ship->m_state, kShipStateUnderConstruction);
    EXPECT_GT(ship->m_hull, 0);         // the yard has begun
    EXPECT_EQ(fleetSize(), ships + 1);  // the cancelled order is gone
    EXPECT_EQ(g_Fleet.m_ships[extended].m_level, 1);
    EXPECT_LT(trader.m_money, money);

    ASSERT_TRUE(RunDemoDays(90, onDay));
    EXPECT_TRUE(sound) << error;
    ship = g_Fleet.GetLiveShip(ordered);
    ASSERT_NE(ship, nullptr);
    EXPECT_NE(ship->m_state, kShipStateUnderConstruction);
    EXPECT_EQ(ship->m_owner, player);
    bool inFleet = false;
    for (uint16_t s : TraderShips(trader))
        inFleet = inFleet || s == ordered;
    EXPECT_TRUE(inFleet);
    EXPECT_NE(g_Fleet.m_ships[extended].m_state, 7u);  // back from the yard
    ResetSimulation();
}

}  // namespace
