/*
 * Drives the game session without a window by advancing a frame clock and letting the session run
 * its queued commands. A run rebuilds the global session, queues a speed command and then loops
 * until the world's tick reaches the end, calling back at day and frame boundaries. Saving first
 * steps on to a point where only time commands are queued; saving and loading then end in the same
 * reset, so both continue from equal state.
 */
#include "DemoRun.h"

#include <cstdio>
#include <memory>

#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "common/GameSettings.h"
#include "common/GameTime.h"
#include "common/Random.h"
#include "session/GameSession.h"
#include "world/LabourRequestList.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
constexpr uint32_t kFrameMs = 20;
// Give up when the world stops moving (nothing would ever happen again).
constexpr uint32_t kMaxIdleFrames = 10000;
// The generator's state where a saved run goes on.
constexpr uint32_t kResumeSeed = 0x2F1D;

// Follows the chain of outgoing blocks from the one inside the session and looks at every command.
// Time and sea battle steps do not count as pending work; anything else does, since a save would
// lose it.
bool OnlyTimeStepQueued(const CGameSession& session) {
    for (const CCommandBlock* block = &session.m_outgoing; block; block = block->Next())
        for (uint32_t i = 0; i < block->CommandCount(); ++i)
            if (block->m_cmds[i].type != CMD_ADVANCE_TIME && block->m_cmds[i].type != CMD_STEP_SEA_BATTLES)
                return false;
    return true;
}

// Both the saving and the loading run must call this, in this order: the generator is seeded first
// so that whatever draws from it next starts from the same state.
void ResumeAlike() {
    g_SimRandom.Seed(kResumeSeed);
    g_World.DrawFeastTown();
    // Scratch of the towns' daily update, emptied before each use; a load does not touch it.
    g_LabourRequests.Clear();
}
}  // namespace

bool RunDemoDays(uint32_t days, const DemoDayCallback& onDay, const DemoDayStart& onDayStart,
                 const DemoFrameCallback& onFrame) {
    // A fresh session each run, so a second run starts from the same state as the first; the
    // local player stays.
    const uint32_t player = g_GameSession.m_currentPlayer;
    // Rebuilt in place because g_GameSession is a global that other code refers to by address. The
    // player number is read before and put back after, as the new object starts with its defaults.
    std::destroy_at(&g_GameSession);
    std::construct_at(&g_GameSession);
    g_GameSession.m_currentPlayer = player;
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
    // The end is a day boundary, counted from the start of the current day. Starting on day 10
    // with days = 3, the run stops at the first tick of day 13, so a start in the middle of a day
    // makes the first one shorter.
    const uint32_t endTick = (firstDay + days) * kTicksPerDay;
    uint32_t day = firstDay;
    uint32_t commandsToday = 0;
    uint32_t idleFrames = 0;
    uint32_t lastTick = g_World.GetTick();
    if (onDayStart)
        onDayStart(1);

    while (g_World.GetTick() < endTick) {
        FrameClock::Advance(kFrameMs);
        commandsToday += session.RunCommands();

        const uint32_t tick = g_World.GetTick();
        // Any movement of the tick resets the count; only an unbroken stretch of more than 10000
        // frames, 200 seconds of frame time, gives up.
        idleFrames = tick == lastTick ? idleFrames + 1 : 0;
        lastTick = tick;
        if (idleFrames > kMaxIdleFrames) {
            std::fprintf(stderr, "kvdriver: world time stopped at tick %u\n", tick);
            return false;
        }
        // A frame may cross more than one day, so each gets its own callbacks; the commands go to
        // the first and later ones report 0. In the example of day 10, onDay gets 1, 2 and 3.
        while (TickToDay(tick) > day) {
            ++day;
            if (onDay)
                onDay(day - firstDay, commandsToday);
            commandsToday = 0;
            // No start is announced for the day after the last, as nothing posted then would run.
            if (onDayStart && day < firstDay + days)
                onDayStart(day - firstDay + 1);
        }
        if (onFrame && !onFrame())
            break;
    }
    return true;
}

bool RunDemoToQuietPoint() {
    CGameSession& session = g_GameSession;
    for (uint32_t frames = 0; frames < kMaxIdleFrames; ++frames) {
        // Tested before stepping, so a queue that is already quiet costs no frame and the world
        // stays as it is.
        if (OnlyTimeStepQueued(session))
            return true;
        FrameClock::Advance(kFrameMs);
        session.RunCommands();
    }
    std::fprintf(stderr, "kvdriver: the command queue never ran empty\n");
    return false;
}

bool SaveDemoGame(const std::string& name, std::string* error) {
    // Must come before the save, as queued commands are not part of the saved game.
    if (!RunDemoToQuietPoint()) {
        if (error)
            *error = "the command queue never ran empty";
        return false;
    }
    g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
    GameCommand save(CMD_SAVE_GAME, 0);
    PackCommandText(save, 2, name.c_str(), static_cast<int>(name.size()));
    if (g_GameSession.SaveGame(save) != SaveResult::Written) {
        if (error)
            *error = "the game " + name + " was not saved";
        return false;
    }
    ResumeAlike();
    return true;
}

bool LoadDemoGame(const std::string& name, std::string* error) {
    if (!g_GameSession.LoadGame(name.c_str(), 0, false, GameSettings::kSinglePlayer, error))
        return false;
    for (CTown& town : g_Towns)
        town.m_extraRecords.reverse();
    // Reached only after a successful load; a failed one returns before the generator is reseeded.
    ResumeAlike();
    return true;
}
