#include "session/GameSession.h"

#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "common/GameTime.h"
#include "common/Views.h"
#include "files/IniCache.h"
#include "platform/Time.h"
#include "session/CommandTable.h"
#include "world/World.h"

CGameSession g_GameSession;

namespace {
// The world reads the program's session; tests that make sessions of their own leave it linked.
const bool g_sessionLinked = (LinkSession(&g_GameSession, &g_GameSession), true);
}  // namespace

namespace {
// Caps of one time step, in ticks, by speed mode.
constexpr uint32_t kMaxTicksNormal = 8;
constexpr uint32_t kMaxTicksFast = 256;
constexpr uint32_t kMaxTicksSlow = 1;
constexpr uint32_t kMsPerTickSlow = 3375;

// Queue fill levels at which the session holds back its own posts.
constexpr uint32_t kHotSeatStepLimit = 50;
constexpr uint32_t kStepLimit = 51;

constexpr uint32_t kBattleStepPerDay = 21600;
constexpr uint32_t kAutomaticSave = 0xFFFFFFFF;

constexpr uint32_t kAutosaveDefaultMinutes = 15;
constexpr uint32_t kAutosaveMinMinutes = 2;
constexpr uint32_t kAutosaveMaxMinutes = 10080;
constexpr uint32_t kMsPerMinute = 60000;
}  // namespace

CGameSession::CGameSession() = default;

void CGameSession::ResetGameState() {
    m_speedMode = kSpeedNormal;
    m_running = 0;
    m_msPerTickNormal = kMsPerTickNormal;
    m_msPerTickFast = kMsPerTickFast;
    m_autosaveOn = 1;
    m_saveOnEveryMachine = 1;
    m_hotSeat = 0;
    m_newWorldFailed = 0;
    for (PendingTurn& turn : m_pendingTurns)
        turn = PendingTurn();
}

void CGameSession::LockOutgoing() {
    for (;;) {
        m_outgoingBusyMain.store(1, std::memory_order_seq_cst);
        if (m_outgoingBusyNet.load(std::memory_order_seq_cst) == 0)
            return;
        m_outgoingBusyMain.store(0, std::memory_order_seq_cst);
        kvplat::Sleep(1);
    }
}

void CGameSession::UnlockOutgoing() { m_outgoingBusyMain.store(0, std::memory_order_seq_cst); }

bool CGameSession::PostCommand(const GameCommand& posted) {
    // Only the host's merge writes a sender stamp; whatever a poster left there goes.
    GameCommand cmd = posted;
    ClearStamp(cmd);
    if (m_journalOn)
        m_commandJournal.push_back({FrameClock::Frame(), cmd});
    if (!IsNetworked())
        return m_outgoing.Append(cmd);
    LockOutgoing();
    bool queued = m_outgoing.Append(cmd);
    UnlockOutgoing();
    return queued;
}

void CGameSession::SetCommandJournal(bool on) {
    m_journalOn = on;
    m_commandJournal.clear();
}

uint32_t CGameSession::FreeCommandSlots() {
    const uint32_t count = OutgoingHeadCount();
    return count < kCommandBlockSlots ? kCommandBlockSlots - count : 0;
}

void CGameSession::PostFromSimulation(const GameCommand& cmd) { (void)PostCommand(cmd); }

CommandResult CGameSession::ExecuteNow(GameCommand& cmd) { return ExecuteCommand(cmd); }

uint32_t CGameSession::OutgoingHeadCount() {
    if (!IsNetworked())
        return m_outgoing.m_count;
    LockOutgoing();
    uint32_t count = m_outgoing.m_count;
    UnlockOutgoing();
    return count;
}

uint32_t CGameSession::RunCommands() {
    // A joining client's received game is loaded here, on the main thread, before any block.
    LoadArrivedState();
    // A local game feeds the execution block itself; in a network game only the network
    // thread fills it with the host's merged blocks. Commands beyond 52 wait, in order.
    if (!IsNetworked() && m_execution.m_count == 0) {
        m_execution.TakeFrom(m_outgoing);
        m_outgoing.ShiftChain();
    }

    if (Role() == 0)
        StepTime();

    m_executionBusyMain.store(1, std::memory_order_seq_cst);
    while (m_executionBusyNet.load(std::memory_order_seq_cst) != 0)
        kvplat::Sleep(1);

    uint32_t processed = 0;
    for (uint32_t i = 0; i < m_execution.CommandCount(); ++i) {
        GameCommand& cmd = m_execution.m_cmds[i];
        const uint32_t type = CommandTypeOf(cmd);
        if (type <= kLastWorldCommand) {
            const uint32_t sender = StampSlotOf(cmd);
            m_lastResult = ExecuteCommand(cmd);
            if (type == CMD_CREATE_PLAYER_TRADER && sender != 0)
                EndTraderWait(sender);
            if (m_lastResult.outcome == CommandOutcome::NotBuilt)
                ++m_notBuiltCommands;
        } else if (type <= kLastCommandType)
            ExecuteSessionCommand(cmd);
        ++processed;
        if (m_onCommandDone)
            m_onCommandDone(cmd);
    }

    m_execution.m_count = 0;
    m_tickForPeers.store(g_World.GetTick(), std::memory_order_relaxed);
    m_executionBusyMain.store(0, std::memory_order_seq_cst);
    return processed;
}

void CGameSession::StepTime() {
    if (!m_running)
        return;
    uint32_t now = FrameClock::Now();

    if (m_hotSeat == 1) {
        // A whole day per step; the day ends early when a turn change alters the speed.
        if (!m_stepPending && OutgoingHeadCount() < kHotSeatStepLimit) {
            uint32_t tick = g_World.GetTick();
            if (PostCommand(GameCommand(CMD_ADVANCE_TIME, tick, tick + kTicksPerDay, 1, 0)))
                m_stepPending = 1;
            // A battle step the queue cannot take is lost; the battles step again the next day.
            static_cast<void>(PostCommand(GameCommand(CMD_STEP_SEA_BATTLES, kBattleStepPerDay, 0, 0, 0)));
            Views().seaBattles->ClearTimeStepRequest();
        }
        if (m_nextAutosave < now && OutgoingHeadCount() < kOutgoingHeadFull && m_speedMode != kSpeedSlow) {
            GameCommand save(CMD_SAVE_GAME, kAutomaticSave);
            PackCommandText(save, 2, "AUTO", 4);
            // A save the queue cannot take is tried again in the next frame.
            if (PostCommand(save))
                m_nextAutosave = now + m_autosaveInterval;
        }
        return;
    }

    if (!m_stepPending) {
        uint32_t elapsed = now > m_lastStepTime ? now - m_lastStepTime : 0;
        uint32_t divisor;
        uint32_t cap;
        switch (m_speedMode) {
        case kSpeedFast:
            divisor = m_msPerTickFast;
            cap = kMaxTicksFast;
            break;
        case kSpeedSlow:
            divisor = kMsPerTickSlow;
            cap = kMaxTicksSlow;
            break;
        default:
            divisor = m_msPerTickNormal;
            cap = kMaxTicksNormal;
            break;
        }
        if (divisor == 0)
            divisor = 1;
        uint32_t ticks = elapsed / divisor;
        if (ticks > cap)
            ticks = cap;  // time beyond the cap is dropped
        m_lastStepTime = now - elapsed % divisor;
        // With the queue that full the ticks of this frame are lost.
        if (ticks > 0 && OutgoingHeadCount() < kStepLimit) {
            uint32_t tick = g_World.GetTick();
            if (PostCommand(GameCommand(CMD_ADVANCE_TIME, tick, tick + ticks, 0, 0)))
                m_stepPending = 1;
        }
    }

    if (OutgoingHeadCount() < kOutgoingHeadFull)
        Views().seaBattles->PostTimeStep();
}

void CGameSession::LoadAutosaveInterval() {
    if (m_autosaveInterval != 0)
        return;
    // Read as unsigned: a negative value counts as a very large one.
    uint32_t minutes = static_cast<uint32_t>(
        g_IniCache.GetInt("TIME_BETWEEN_SAVES", "minutes", kAutosaveDefaultMinutes, "./autosave.ini"));
    if (minutes < kAutosaveMinMinutes)
        minutes = kAutosaveMinMinutes;
    if (minutes > kAutosaveMaxMinutes)
        minutes = kAutosaveMaxMinutes;
    m_autosaveInterval = minutes * kMsPerMinute;
}
