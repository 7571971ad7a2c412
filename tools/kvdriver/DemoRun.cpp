#include "DemoRun.h"

#include <cstdio>
#include <memory>

#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "common/GameTime.h"
#include "session/GameSession.h"
#include "world/World.h"

namespace {
constexpr uint32_t kFrameMs = 20;
// Give up when the world stops moving (nothing would ever happen again).
constexpr uint32_t kMaxIdleFrames = 10000;
}  // namespace

bool RunDemoDays(uint32_t days, const DemoDayCallback& onDay) {
    // A fresh session each run, so a second run starts from the same state as the first.
    std::destroy_at(&g_GameSession);
    std::construct_at(&g_GameSession);
    FrameClock::Set(0);
    CGameSession& session = g_GameSession;
    session.m_role = 0;
    session.m_flags = kSessionSinglePlayer | kSessionGameRunning;
    session.LoadAutosaveInterval();

    // Start time at fast speed, keeping the tick lengths and the autosave switch.
    if (!session.PostCommand(GameCommand(CMD_SET_SPEED, 0xFFFFFFFF, 0xFFFFFFFF, kSpeedFast, 0xFFFFFFFF))) {
        std::fprintf(stderr, "kvdriver: cannot queue the start command\n");
        return false;
    }

    const uint32_t firstDay = TickToDay(g_World.GetTick());
    const uint32_t endTick = (firstDay + days) * kTicksPerDay;
    uint32_t day = firstDay;
    uint32_t commandsToday = 0;
    uint32_t idleFrames = 0;
    uint32_t lastTick = g_World.GetTick();

    while (g_World.GetTick() < endTick) {
        FrameClock::Advance(kFrameMs);
        commandsToday += session.RunCommands();

        const uint32_t tick = g_World.GetTick();
        idleFrames = tick == lastTick ? idleFrames + 1 : 0;
        lastTick = tick;
        if (idleFrames > kMaxIdleFrames) {
            std::fprintf(stderr, "kvdriver: world time stopped at tick %u\n", tick);
            return false;
        }
        while (TickToDay(tick) > day) {
            ++day;
            if (onDay)
                onDay(day - firstDay, commandsToday);
            commandsToday = 0;
        }
    }
    return true;
}
