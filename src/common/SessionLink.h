#pragma once
// What the world sees of the running session, without knowing the session: the small state
// record it reads (speed mode, current player, role, session flags) and the calls it makes
// upward. The session owns both and links them in when it is created; until then a default
// record (no game, no player) and a no-op event sink stand in, so the world runs on its own.
#include <cstdint>

#include "common/CommandResult.h"

struct GameCommand;

// Session flags.
constexpr uint32_t kSessionSinglePlayer = 0x01;
constexpr uint32_t kSessionHotSeat = 0x02;
constexpr uint32_t kSessionNetwork = 0x04;
constexpr uint32_t kSessionInternet = 0x08;
constexpr uint32_t kSessionGameRunning = 0x10;

// Speed modes.
constexpr uint32_t kSpeedNormal = 0;
constexpr uint32_t kSpeedFast = 1;
constexpr uint32_t kSpeedSlow = 2;

constexpr uint32_t kNoPlayer = 0xFFFF;

struct SessionState {
    uint32_t m_flags = 0;
    int32_t m_role = -1;  // 0 host or local; -1 none or searching; 1..7 a client's slot
    uint32_t m_currentPlayer = kNoPlayer;
    uint32_t m_speedMode = kSpeedNormal;
    uint8_t m_seaBattleDifficulty = 1;  // of the game's settings: 0 easy, 1 normal, 2 hard
    // Milliseconds of a world tick at normal and at fast speed (the sea battles' steps scale
    // with them).
    uint32_t m_msPerTickNormal = 125;
    uint32_t m_msPerTickFast = 25;

    bool IsHotSeat() const { return (m_flags & kSessionHotSeat) != 0; }
};

// The calls the world makes into the session.
class ISessionEvents {
public:
    virtual ~ISessionEvents() = default;
    // Tells a trader's player about an event (notice, speed, hot-seat turn).
    virtual void InterruptForEvent(uint32_t /*trader*/, uint32_t /*mode*/, uint32_t /*placeX*/,
                                   uint32_t /*placeY*/, uint32_t /*noticeKind*/, uint32_t /*noticeRow*/) {}
    // Free slots of the outgoing command block (of 52); none without a session.
    virtual uint32_t FreeCommandSlots() { return 0; }
    // Posts a command the world's code decided on (computer ships, answered letters); it runs
    // through the queue.
    virtual void PostFromSimulation(const GameCommand& /*cmd*/) {}
    // Whether the world is being stepped (a time step is running its tick).
    virtual bool SteppingWorld() const { return false; }
    // Runs a world command at once on this machine, inside the command being executed (a
    // battle step hands a captured ship over this way); not built without a session.
    virtual CommandResult ExecuteNow(GameCommand& /*cmd*/) { return CommandResult::NotBuilt(); }
    // The game has ended: world time stands still (the session's running word is cleared).
    virtual void StopWorldTime() {}
};

// The linked session's state, or the default record.
const SessionState& CurrentSession();
// The linked session's event sink, or the no-op one.
ISessionEvents& SessionEvents();
// Links a session's record and sink; null puts the default back.
void LinkSession(const SessionState* state, ISessionEvents* events);

// Places of the outgoing command block, and how many of them are taken now.
constexpr uint32_t kOutgoingBlockPlaces = 52;
inline uint32_t QueuedCommandCount() {
    const uint32_t free = SessionEvents().FreeCommandSlots();
    return free < kOutgoingBlockPlaces ? kOutgoingBlockPlaces - free : 0;
}
// Posts a command the world's code decided on through the linked session.
inline void PostFromSimulation(const GameCommand& cmd) { SessionEvents().PostFromSimulation(cmd); }
// Runs a world command at once through the linked session.
inline CommandResult ExecuteCommandNow(GameCommand& cmd) { return SessionEvents().ExecuteNow(cmd); }
// Only the machine of session role 0 (host or local game) draws the world's random decisions.
inline bool DrawsForWorld() { return CurrentSession().m_role == 0; }
