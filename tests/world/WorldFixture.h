#pragma once
// Puts the simulation and the views back to their start state.
#include <gtest/gtest.h>

#include "common/GameTime.h"
#include "common/Views.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/World.h"

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetViews();
        ResetSimulation();
        g_PriceTable.SetSaleFactor(1);
    }
    void TearDown() override {
        ResetViews();
        ResetSimulation();
    }

    // Town merchants 0..19 (computer traders) and then `players` human traders.
    static void AddTraders(int players) {
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
        for (int p = 0; p < players; ++p)
            g_World.AddTrader(static_cast<uint8_t>(p % kTownCount), 0, 0, 0);
    }
};
