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

// A session sink that keeps the commands the world posts, with a chosen number of free places
// in the outgoing block.
struct RecordingSessionEvents : ISessionEvents {
    uint32_t freeSlots = 52;
    std::vector<GameCommand> posted;
    uint32_t FreeCommandSlots() override { return freeSlots; }
    void PostFromSimulation(const GameCommand& cmd) override { posted.push_back(cmd); }
};

class EventTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSimulation();
        RestoreEventTable();
        LinkSession(&m_session, nullptr);
        m_oldReceiver = SetMessageReceiver([this](const std::string& m) { m_messages.push_back(m); });
    }
    void TearDown() override {
        SetMessageReceiver(m_oldReceiver);
        LinkSession(nullptr, nullptr);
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
};
