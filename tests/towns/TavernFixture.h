#pragma once
// A world of the 20 town merchants and two human players (20, the local player, and 21), with a
// session record of the test's own, for the tavern's tests.
#include <gtest/gtest.h>

#include "TownTestUtil.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"
#include "world/Kontor.h"

class TavernTest : public ::testing::Test {
protected:
    static constexpr uint8_t kPlayer = 20;
    static constexpr uint8_t kRival = 21;

    void SetUp() override {
        towntest::ResetWorld(100);
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
        g_World.AddTrader(0, 0, 0, 0);
        g_World.AddTrader(1, 0, 0, 0);
        for (int t = 0; t < kTownCount; ++t)
            g_Towns[t].Reset(static_cast<uint8_t>(t));
        m_session.m_currentPlayer = kPlayer;
        LinkSession(&m_session, nullptr);
    }
    void TearDown() override {
        LinkSession(&g_GameSession, &g_GameSession);
        ResetViews();
        ResetSimulation();
    }

    // Offices of traders 0..n-1 in the town.
    static void OpenOffices(uint8_t town, int n) {
        for (uint16_t k = 0; k < n; ++k)
            ASSERT_NE(g_World.FindKontor(k, town, true), nullptr);
    }

    SessionState m_session;
};
