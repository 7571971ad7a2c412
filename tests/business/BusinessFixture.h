#pragma once
// A cleared world on a known day, the towns reset, and helpers to make businesses, set
// citizens and thresholds.
#include <gtest/gtest.h>

#include "common/GameTime.h"
#include "common/Views.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/Business.h"
#include "world/LabourRequestList.h"
#include "world/Town.h"
#include "world/World.h"

class BusinessTest : public ::testing::Test {
protected:
    static constexpr uint8_t kTown = 3;
    // 10 May 1300, day number 474629: history slot 5, not a seventh day, not a month's first.
    static constexpr uint16_t kDayOfYear = 129;
    static constexpr uint16_t kYear = 1300;

    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        ResetViews();
        ResetSimulation();
        g_World.SetDate(kDayOfYear, kYear);
    }

    static CTown& Town() { return g_Towns[kTown]; }
    static uint32_t Slot() { return TickToDay(g_World.GetTick()) % CGoodsStore::kHistoryDays; }

    // A business of the test town that is not one of the town's own.
    static CBusiness Make(int type, int workers, uint32_t productivity) {
        CBusiness b;
        b.m_type = static_cast<uint8_t>(type);
        b.m_town = kTown;
        b.m_workers = static_cast<uint16_t>(workers);
        b.m_productivity = productivity;
        return b;
    }

    // Thresholds of every good at 10000 x (1, 2, 3, 4).
    static void SetThresholds(CTown& town, int32_t unit = 10000) {
        for (int g = 0; g < kGoodsCount; ++g)
            for (int k = 0; k < 4; ++k)
                town.m_thresholds[g][k] = (k + 1) * unit;
    }

    static void SetCitizens(CTown& town, int32_t rich, int32_t wealthy, int32_t poor, int32_t beggars) {
        town.m_citizens[CITIZENS_RICH] = rich;
        town.m_citizens[CITIZENS_WEALTHY] = wealthy;
        town.m_citizens[CITIZENS_POOR] = poor;
        town.m_citizens[CITIZENS_BEGGARS] = beggars;
        town.RecountPopulation();
    }

    // Human (0) or computer (1) traders 0..n-1.
    static void AddTraders(int n, uint16_t flags) {
        for (int i = 0; i < n; ++i)
            g_World.AddTrader(static_cast<uint8_t>(i % kTownCount), flags, 0, 0);
    }
};
