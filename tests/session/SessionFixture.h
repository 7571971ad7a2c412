#pragma once
// A fresh session on a local machine (role 0, single player), with the executed world
// commands recorded and the seams replaced by counting fakes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "common/Views.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/World.h"

struct FakeSeaBattles : ISeaBattleListView {
    int postTimeStep = 0;
    int clearRequest = 0;
    void PostTimeStep() override { ++postTimeStep; }
    void ClearTimeStepRequest() override { ++clearRequest; }
};

struct FakeNetworkSetup : INetworkSetupView {
    int enterGameScreen = 0;
    void EnterGameScreen() override { ++enterGameScreen; }
};

struct FakeTownView : ILightningView {
    bool exists = false;
    bool Exists() const override { return exists; }
};

class SessionTest : public ::testing::Test {
protected:
    static constexpr uint32_t kStart = 1000000;
    static constexpr uint32_t kFiller = 200;  // a type nobody handles

    void SetUp() override {
        FrameClock::Set(kStart);
        // The world reads the global session (its speed mode guards the tick), so the
        // tests work on g_GameSession, rebuilt fresh for every test, with the rest of the
        // simulation reset.
        ResetSimulation();
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        session = &g_GameSession;
        session->m_role = 0;
        session->m_flags = kSessionSinglePlayer | kSessionGameRunning;
        SetTraderCount(0);
        executed.clear();
        SetCommandObserver([this](const GameCommand& c) { executed.push_back(c); });
        battles = FakeSeaBattles();
        networkSetup = FakeNetworkSetup();
        townView = FakeTownView();
        Views().seaBattles = &battles;
        Views().networkSetup = &networkSetup;
        Views().townView = &townView;
    }
    void TearDown() override {
        SetCommandObserver(nullptr);
        ResetViews();
        SetTraderCount(0);
    }

    // The world's trader count as the session reads it.
    static void SetTraderCount(uint16_t n) { g_World.m_traderCount = n; }

    // Starts time the way the screens do, at the given speed, measured from now.
    void StartTime(uint32_t mode) {
        session->m_running = 1;
        session->m_speedMode = mode;
        session->m_lastStepTime = FrameClock::Now();
    }

    uint32_t Frame(uint32_t ms = 20) {
        FrameClock::Advance(ms);
        return session->RunCommands();
    }

    // Everything waiting in the outgoing chain, in order.
    std::vector<GameCommand> Outgoing() const {
        std::vector<GameCommand> all;
        for (const CCommandBlock* b = &session->m_outgoing; b; b = b->Next())
            for (uint32_t i = 0; i < b->m_count; ++i)
                all.push_back(b->m_cmds[i]);
        return all;
    }
    size_t CountOutgoing(uint32_t type) const {
        size_t n = 0;
        for (const GameCommand& c : Outgoing())
            n += c.type == type;
        return n;
    }
    void PostFillers(uint32_t n) {
        for (uint32_t i = 0; i < n; ++i)
            ASSERT_TRUE(session->PostCommand(GameCommand(kFiller, i)));
    }
    // Runs one session command at once, as the execution step would.
    void Execute(GameCommand cmd) { session->ExecuteSessionCommand(cmd); }

    CGameSession* session = nullptr;
    std::vector<GameCommand> executed;
    FakeSeaBattles battles;
    FakeNetworkSetup networkSetup;
    FakeTownView townView;
};
