#pragma once
// A stand-in session for the battle tests: its state record (role, speed, local player) and
// a sink that keeps the commands the battles post instead of queueing them.
#include <vector>

#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "session/GameSession.h"

struct RecordingSession : SessionState, ISessionEvents {
    std::vector<GameCommand> posted;

    RecordingSession() {
        m_role = 0;
        m_flags = kSessionSinglePlayer | kSessionGameRunning;
        LinkSession(this, this);
    }
    ~RecordingSession() override { LinkSession(&g_GameSession, &g_GameSession); }
    RecordingSession(const RecordingSession&) = delete;
    RecordingSession& operator=(const RecordingSession&) = delete;

    uint32_t FreeCommandSlots() override { return kOutgoingBlockPlaces; }
    void PostFromSimulation(const GameCommand& cmd) override { posted.push_back(cmd); }

    std::vector<GameCommand> Posted(uint32_t type) const {
        std::vector<GameCommand> out;
        for (const GameCommand& c : posted)
            if (CommandTypeOf(c) == type)
                out.push_back(c);
        return out;
    }
};
