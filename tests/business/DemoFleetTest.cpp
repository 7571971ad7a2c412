// The driver's new game over two months: its escorts lead convoys that other owners' ships
// join, the escort fees are paid, and the fleet's lists stay sound throughout.
#include <gtest/gtest.h>

#include <string>

#include "fleet/Fleet.h"
#include "fleet/FleetCheck.h"
#include "kvdriver/DemoRun.h"
#include "kvdriver/DemoWorld.h"
#include "session/SimulationState.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

TEST(DemoFleet, EscortedConvoysSailAndArePaidFor) {
    SetUpDemoWorld(1, 1300);
    std::string error;
    bool sound = true;
    ASSERT_TRUE(RunDemoDays(60, [&](uint32_t, uint32_t) {
        if (sound && !CheckFleetLists(&error))
            sound = false;
    }));
    EXPECT_TRUE(sound) << error;
    int64_t fees = 0;
    for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t)
        fees += g_World.GetTrader(t)->m_accounts[CTrader::ACC_OTHER_INCOME];
    EXPECT_GT(fees, 0);
    ResetSimulation();
}

}  // namespace
