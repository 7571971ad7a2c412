#pragma once
// A fresh simulation and the game's event table around each test, a session record the test
// may change, and a receiver that keeps the messages reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/GameCommand.h"
#include "common/MessageSink.h"
#include "common/SessionLink.h"
#include "fleet/EventQueue.h"
#include "session/SimulationState.h"
#include "world/World.h"

// A session that keeps what the world posts and the interruptions it asks for.
struct RecordingSession : ISessionEvents {
    uint32_t freeSlots = 52;
    std::vector<GameCommand> posted;
    std::vector<std::vector<uint32_t>> interruptions;  // trader, mode, x, y, kind, row
    uint32_t FreeCommandSlots() override { return freeSlots; }
    void PostFromSimulation(const GameCommand& cmd) override { posted.push_back(cmd); }
    void InterruptForEvent(uint32_t trader, uint32_t mode, uint32_t x, uint32_t y, uint32_t kind,
                           uint32_t row) override {
        interruptions.push_back({trader, mode, x, y, kind, row});
    }
};

class EventTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSimulation();
        RestoreEventTable();
        m_oldState = &CurrentSession();
        m_oldEvents = &SessionEvents();
        LinkSession(&m_session, nullptr);
        m_oldReceiver = SetMessageReceiver([this](const std::string& m) { m_messages.push_back(m); });
    }
    void TearDown() override {
        SetMessageReceiver(m_oldReceiver);
        // The session linked before (the game's own) is linked again for the tests that follow.
        LinkSession(m_oldState, m_oldEvents);
        RestoreEventTable();
        ResetSimulation();
    }

    // Schedules a record of the type and returns its index.
    static uint16_t Add(uint32_t due, uint16_t type) {
        EventRecord* r = g_EventQueue.Schedule(due);
        EXPECT_NE(r, nullptr);
        r->m_type = type;
        std::memset(r->m_payload, 0, sizeof r->m_payload);
        return g_EventQueue.IndexOf(r);
    }
    static void SetNow(uint32_t tick) {
        g_World.m_tick = tick;
        g_World.UpdateDate();
    }
    // The clock set to the tick and the events due then run.
    static void RunTo(uint32_t tick) {
        SetNow(tick);
        g_EventQueue.Dispatch(tick);
    }
    // The towns' own merchants, traders 0..19, each at home in its town.
    static void AddTownMerchants() {
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
    }
    // The due list's indexes in order.
    static std::vector<uint16_t> DueList() {
        std::vector<uint16_t> list;
        for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head))
            list.push_back(i);
        return list;
    }

    SessionState m_session;
    std::vector<std::string> m_messages;
    MessageReceiver m_oldReceiver;
    const SessionState* m_oldState = nullptr;
    ISessionEvents* m_oldEvents = nullptr;
};
