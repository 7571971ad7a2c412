// The session commands 149..164, executed in queue order like the world commands.
#include <mutex>

#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "common/Indexes.h"
#include "common/MessageSink.h"
#include "common/Views.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/World.h"

namespace {
constexpr uint32_t kKeep = 0xFFFFFFFF;  // a -1 parameter of CMD_SET_SPEED keeps the value
// The towns' own merchants come first; players and competitors follow them.
constexpr uint32_t kTownTraderCount = kTownCount;
constexpr uint32_t kChunkCredits = 4;
constexpr uint32_t kRetrySaveMs = 60000;
constexpr uint32_t kNextSyncRound = 256;
}  // namespace

void CGameSession::ExecuteSessionCommand(GameCommand& cmd) {
    uint32_t now = FrameClock::Now();
    uint32_t traders = g_World.GetTraderCount();

    switch (CommandTypeOf(cmd)) {
    case CMD_NEW_WORLD:
        if (traders != 0)
            break;
        // Ships find their way over the navigation data: without it no world is built, and
        // the traders' commands of the same game build nothing either.
        if (const RouterLoadResult loaded = EnsureSeaRouter(); !loaded.ok) {
            ReportMessage("The new game cannot start: " + loaded.reason);
            m_newWorldFailed = 1;
            break;
        }
        m_newWorldFailed = 0;
        m_running = 0;
        SetUpNewWorld(cmd);
        AddFlags(kSessionGameRunning);
        break;

    case CMD_CREATE_TOWN_TRADERS:
        if (traders == 0 && !m_newWorldFailed)
            CreateTownTraders(cmd);
        break;

    case CMD_CREATE_COMPETITORS:
        if (traders == kTownTraderCount && !m_newWorldFailed)
            CreateCompetitors(cmd);
        m_nextAutosave = now + m_autosaveInterval;
        break;

    case CMD_START_HOT_SEAT:
        m_flags = (m_flags & ~(kSessionSinglePlayer | kSessionNetwork | kSessionInternet)) | kSessionHotSeat |
                  kSessionGameRunning;
        m_running = 1;
        m_speedMode = kSpeedFast;
        m_hotSeat = 1;
        StartHotSeat();
        UpdateNearbyShips();
        break;

    case CMD_SAVE_GAME:
        // A machine that skipped an automatic save tries again in a minute; one that wrote the
        // files or tried to waits the whole interval.
        if (SaveGame(cmd) == SaveResult::Skipped)
            m_nextAutosave = now + kRetrySaveMs;
        else
            m_nextAutosave = now + m_autosaveInterval;
        break;

    case CMD_RESERVED_154: break;

    case CMD_BROADCAST_LOBBY: BroadcastLobbyState(); break;

    case CMD_ADVANCE_TIME: {
        // The first step of a new game whose world was not built would run the empty world's
        // clock from 0 to the start year.
        if (m_newWorldFailed) {
            m_stepPending = 0;
            break;
        }
        m_steppingWorld = 1;
        g_World.Tick(cmd.p2, cmd.p3);
        m_steppingWorld = 0;
        if (m_hotSeat == 1) {
            uint32_t before = m_currentPlayer;
            m_currentPlayer = kNoPlayer;
            ProcessPendingTurns();
            if (m_currentPlayer >= kNoPlayer)
                m_currentPlayer = before;
        }
        UpdateNearbyShips();
        m_stepPending = 0;
        break;
    }

    case CMD_STATE_CHUNK_ACK:
        if (Role() == 0 && cmd.p1 < kMaxPeers) {
            // The network thread sends the chunks and counts the credits down meanwhile.
            std::lock_guard<std::mutex> lock(m_netMutex);
            m_peers[cmd.p1].chunkCredits = kChunkCredits;
        }
        break;

    case CMD_START_NETWORK_GAME:
        StopListening();
        if (!Views().townView->Exists()) {
            AddFlags(kSessionGameRunning);
            if (IsNetworked())
                Views().networkSetup->EnterGameScreen();
        }
        // Traders held for joining players are free again.
        g_World.ClearTraderFlagBits(0x8000);
        break;

    case CMD_PLAYER_LEFT:
        if (cmd.p1 < kMaxPeers && cmd.p2 >= kTownTraderCount && cmd.p2 < traders) {
            ShowPlayerLeft(cmd.p1, cmd.p2);
            if (Role() == 0) {
                SetSlotTrader(cmd.p1, kStampNoTrader);
                ClosePlayerSlot(cmd.p1);
            }
        }
        break;

    case CMD_SET_SPEED:
        if (m_hotSeat == 1) {
            m_running = 0;
            m_speedMode = kSpeedNormal;
            break;
        }
        m_running = 1;
        // A zero tick length would divide by zero in every following step; it keeps the
        // value like -1 does.
        if (cmd.p1 != kKeep && cmd.p1 != 0)
            m_msPerTickNormal = cmd.p1;
        if (cmd.p2 != kKeep && cmd.p2 != 0)
            m_msPerTickFast = cmd.p2;
        // Only the three known speed modes are taken.
        if (cmd.p3 != kKeep && cmd.p3 <= kSpeedSlow && cmd.p3 != m_speedMode) {
            m_lastStepTime = now;  // no catching up across a change of speed
            m_speedMode = cmd.p3;
        }
        if (cmd.p4 != kKeep)
            m_autosaveOn = cmd.p4;
        break;

    case CMD_STOP_TIME: m_running = 0; break;

    case CMD_CHAT_TEXT: ShowChatLine(cmd); break;

    case CMD_SYNC_TOTALS: break;

    case CMD_SYNC_CHECK:
        if (Role() == 0)
            SyncCheck(cmd);
        break;

    default: break;
    }
}

GameCommand CGameSession::SyncReport(uint16_t round) const {
    const uint64_t digest = HashSimulation();
    return GameCommand(CMD_SYNC_CHECK, static_cast<uint32_t>(digest), round,
                       static_cast<uint32_t>(digest >> 32), 0);
}

void CGameSession::SyncCheck(GameCommand& cmd) {
    uint32_t round = cmd.p2 & 0xFFFF;
    uint32_t current = m_digest[1] & 0xFFFF;
    if (round > current) {
        // The first report of a new round sets the digest the others are compared with.
        m_digest[0] = cmd.p1;
        m_digest[1] = cmd.p2;
        m_digest[2] = cmd.p3;
        m_digest[3] = cmd.p4;
        return;
    }
    if (round < current)
        return;  // a report of an old round
    if (cmd.p1 == m_digest[0] && cmd.p2 == m_digest[1] && cmd.p3 == m_digest[2] && cmd.p4 == m_digest[3])
        return;

    // Out of sync: report once per round (later reports of this round now count as old),
    // save on every machine under "NETWORK" and show the failure message. A post the queue
    // cannot take is lost; a divergence that stays is reported again in the next round.
    m_digest[1] += kNextSyncRound;
    cmd = GameCommand(CMD_SAVE_GAME, 0xFFFFFFFF);
    PackCommandText(cmd, 2, "NETWORK", 12);
    if (OutgoingHeadCount() < kOutgoingHeadFull)
        static_cast<void>(PostCommand(cmd));
    cmd = GameCommand(CMD_SHOW_SYNC_FAILURE);
    if (OutgoingHeadCount() < kOutgoingHeadFull)
        static_cast<void>(PostCommand(cmd));
}
