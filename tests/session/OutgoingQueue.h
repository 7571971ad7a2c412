#pragma once
// The commands waiting in the session's outgoing queue, for tests that read what was posted.
#include <vector>

#include "common/GameCommand.h"
#include "session/GameSession.h"

inline std::vector<GameCommand> QueuedCommands() {
    std::vector<GameCommand> out;
    for (const CCommandBlock* b = &g_GameSession.m_outgoing; b; b = b->Next())
        for (uint32_t i = 0; i < b->CommandCount(); ++i)
            out.push_back(b->m_cmds[i]);
    return out;
}

inline void ClearQueuedCommands() {
    g_GameSession.m_outgoing.FreeChain();
    g_GameSession.m_outgoing.Reset();
}
