/*
 * Sets up a several-player game at one machine and plays it without a screen, printing turns and
 * messages to stdout. The start resets views, simulation, settings and session, builds the world,
 * creates the traders and then starts hot seat, all through posted commands that take effect only
 * when frames run. The run then steps the global session frame by frame. A parchment view counts
 * changes of turn, and the loop reads that count to tell whether a player took over.
 * StartHotSeatGame has to succeed before RunHotSeatDays, because both work on the same global
 * session and world.
 */
#include "HotSeatRun.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "DemoWorld.h"
#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "common/GameSettings.h"
#include "common/GameTime.h"
#include "common/Random.h"
#include "common/Views.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/World.h"

namespace {
constexpr uint32_t kFrameMs = 20;
// Frames a player keeps the turn before the driver ends it.
constexpr uint32_t kTurnFrames = 10;
// Give up when the world stops moving with nobody at the turn.
constexpr uint32_t kMaxIdleFrames = 10000;
constexpr int kMostSetUpFrames = 64;
constexpr uint32_t kKeep = 0xFFFFFFFF;

// The players of the hot-seat page: invented names, home towns among the towns a game may start
// in, alternating sexes.
struct SeatPlayer {
    const char* first;
    const char* family;
    uint8_t homeTown;
    uint8_t male;
};
constexpr SeatPlayer kSeats[kMaxPlayers] = {
    {"Anna", "Brandt", 0, 0}, {"Bruno", "Kessler", 3, 1}, {"Clara", "Wendt", 6, 0}, {"Dirk", "Mahler", 1, 1},
    {"Edda", "Rasch", 5, 0},  {"Folke", "Strand", 7, 1},  {"Greta", "Holm", 16, 0}, {"Hauke", "Lind", 17, 1},
};

// Packs four bytes with b0 lowest: 1, 2, 3, 4 give 0x04030201. Higher bits of each argument are
// cut off, so callers may pass a wider value and its shifted copy.
uint32_t Bytes4(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
    return (b0 & 0xFF) | (b1 & 0xFF) << 8 | (b2 & 0xFF) << 16 | (b3 & 0xFF) << 24;
}

// Posts a name in pieces of 12 characters for the trader: the piece that holds the end of the
// name ends with a zero byte and is always posted.
bool PostName(CGameSession& session, uint32_t type, uint32_t trader, const char* name) {
    // The loop includes offset == length so that the end is sent even when the name fills its
    // pieces: 5 characters take one piece, while 12 take two, the second with no characters. The
    // offset travels in the upper 16 bits, above the trader's index.
    const int length = static_cast<int>(std::strlen(name));
    for (int offset = 0; offset <= length; offset += 12) {
        GameCommand piece(type, (trader & 0xFFFF) | static_cast<uint32_t>(offset) << 16);
        PackCommandText(piece, 2, name + offset, length - offset < 12 ? length - offset : 12);
        if (!session.PostCommand(piece))
            return false;
    }
    return true;
}

// Posting only queues a command, so callers run this before they read its effect. It stops when
// the queue is empty or after kMostSetUpFrames frames, without reporting which; callers check the
// world or session themselves.
void RunSetUpFrames(CGameSession& session) {
    for (int frame = 0; frame < kMostSetUpFrames && session.OutgoingHeadCount() != 0; ++frame)
        session.RunCommands();
}

// The first day of the run: the lines count days from it (1 the first).
uint32_t g_firstDay = 0;
// Counts from g_firstDay, which RunHotSeatDays sets before its loop: with a first day of 40, a
// tick in day 42 gives 3.
uint32_t RunDay(uint32_t tick) { return TickToDay(tick) - g_firstDay + 1; }

// The notice kind the player waits with, or 255 when the player is not waiting.
uint32_t WaitingKind(const CGameSession& session, uint32_t player) {
    for (const PendingTurn& turn : session.m_pendingTurns)
        if (turn.trader == player)
            return turn.noticeKind;
    return 255;
}

// The parchment that names the next player stands for a change of turn.
struct TurnWatch : IParchmentView {
    uint32_t turns = 0;
    void Show(const ParchmentRequest&) override {
        const CGameSession& session = g_GameSession;
        const uint32_t tick = g_World.GetTick();
        std::printf("turn day %u  tick %u  player %u  notice %u\n", RunDay(tick), tick,
                    session.m_currentPlayer, WaitingKind(session, session.m_currentPlayer));
        // RunHotSeatDays compares this count before and after a call to learn whether a new player
        // was announced during it.
        ++turns;
    }
};

struct NoticePrinter : IGameScreenView {
    void ShowMessage(const char* text) override { Print("notice", text); }
    void AddLetterNotice(const char* text) override { Print("letter", text); }
    static void Print(const char* what, const char* text) {
        const uint32_t tick = g_World.GetTick();
        std::printf("%s tick %u  player %u: %s\n", what, tick, g_GameSession.m_currentPlayer, text);
    }
};
// Lives for the whole program, so the pointer kept in Views() stays valid after
// InstallNoticePrinter returns.
NoticePrinter g_noticePrinter;
}  // namespace

// StartHotSeatGame and the end of RunHotSeatDays both reset the views, so install the printer
// after the start, and again before a further run.
void InstallNoticePrinter() { Views().gameScreen = &g_noticePrinter; }

bool StartHotSeatGame(uint32_t players, uint32_t seed, int32_t startYear) {
    if (players < 2 || players > kMaxPlayers)
        return false;
    ResetViews();
    ResetSimulation();
    // Defaults come first; the start year and game type set next would otherwise be overwritten.
    g_GameSettings = GameSettings();
    g_GameSettings.m_startYear = startYear;
    g_GameSettings.m_gameType = GameSettings::kHotSeat;
    if (!EnsureDemoNavigation())
        return false;

    // Rebuilds the session in place, so nothing of an earlier game remains in it while references
    // to g_GameSession still name the same object.
    std::destroy_at(&g_GameSession);
    std::construct_at(&g_GameSession);
    FrameClock::Set(0);
    CGameSession& session = g_GameSession;
    session.m_flags = kSessionHotSeat;
    session.StartHost(players, false, "KORVAL");
    session.LoadAutosaveInterval();
    if (!session.StartNewGame(seed))
        return false;
    RunSetUpFrames(session);

    // The page draws each player's birthday and personal value.
    CRandom draws(seed ^ 0x5EA7u);
    const GameSettings& s = g_GameSettings;
    for (uint32_t i = 0; i < players; ++i) {
        const SeatPlayer& seat = kSeats[i];
        // Both draws are made before the command is posted, so a player who gets no trader does
        // not shift the values of the players after it.
        const uint32_t day = static_cast<uint32_t>(draws.Below(365));
        const uint32_t value = static_cast<uint32_t>(draws.Next()) & 0xFFFF;
        // The 16-bit value goes out low byte first: 0xABCD becomes 0xCD, then 0xAB. The ship
        // setting is sent as its distance from 3, so 1 ship per trader is sent as 2.
        const GameCommand create(
            CMD_CREATE_PLAYER_TRADER, static_cast<uint32_t>(session.m_role), 0,
            Bytes4(s.m_difficulty, seat.homeTown, s.m_startingCapital, 3u - s.m_shipsPerTrader),
            Bytes4(seat.male, day, value, value >> 8));
        // A successful post does not show that a trader was made; only a higher trader count after
        // the frames does. Without one the seat is reported and skipped, and the next seat is
        // still tried.
        const uint32_t before = g_World.GetTraderCount();
        if (!session.PostCommand(create))
            return false;
        RunSetUpFrames(session);
        if (g_World.GetTraderCount() == before) {
            std::printf("hot seat: player %u (%s %s) got no trader\n", i, seat.first, seat.family);
            continue;
        }
        // Read after the creation frames have run, since the names must go to the trader that the
        // session now holds as its current player.
        const uint32_t trader = session.m_currentPlayer;
        if (!PostName(session, CMD_SET_TRADER_FIRST_NAME, trader, seat.first) ||
            !PostName(session, CMD_SET_TRADER_SURNAME, trader, seat.family))
            return false;
        RunSetUpFrames(session);
    }

    // Set before the speed and hot-seat commands run; the final return tests it again, so the
    // start counts as failed if the flag was cleared meanwhile.
    session.m_flags |= kSessionGameRunning;
    if (!session.PostCommand(GameCommand(CMD_SET_SPEED, 125, 25, kSpeedNormal, kKeep)))
        return false;
    RunSetUpFrames(session);
    if (!session.PostCommand(GameCommand(CMD_START_HOT_SEAT)))
        return false;
    RunSetUpFrames(session);
    return (session.m_flags & kSessionGameRunning) != 0;
}

bool RunHotSeatDays(uint32_t days) {
    CGameSession& session = g_GameSession;
    TurnWatch watch;
    Views().parchment = &watch;
    const uint32_t firstDay = TickToDay(g_World.GetTick());
    g_firstDay = firstDay;
    // Whole days count from the start of the current day: on day 10, 3 days end at the first tick
    // of day 13, even when the run begins late on day 10. Zero days run no frame.
    const uint32_t endTick = (firstDay + days) * kTicksPerDay;
    uint32_t turnFrames = 0;
    uint32_t turnTick = 0;
    uint32_t idleFrames = 0;
    uint32_t lastTick = g_World.GetTick();
    bool ok = true;
    while (g_World.GetTick() < endTick) {
        FrameClock::Advance(kFrameMs);
        const uint32_t turnsBefore = watch.turns;
        session.RunCommands();
        // A turn announced inside RunCommands gets its full share of frames, and its tick becomes
        // the one that time is checked against.
        if (watch.turns != turnsBefore) {
            turnFrames = 0;
            turnTick = g_World.GetTick();
        }
        // A player has the turn while time stands: after a while the player is done.
        if (!session.m_running && session.m_currentPlayer < g_World.GetTraderCount()) {
            if (g_World.GetTick() != turnTick)
                std::printf("hot seat: world time moved during the turn of player %u\n",
                            session.m_currentPlayer);
            // The tenth frame ends the turn, which is 200 ms on the frame clock.
            if (++turnFrames >= kTurnFrames) {
                const uint32_t before = watch.turns;
                session.ProcessPendingTurns();
                turnFrames = 0;
                turnTick = g_World.GetTick();
                // An unchanged count means ProcessPendingTurns announced no next player.
                if (watch.turns == before)
                    std::printf("run day %u  tick %u  nobody waits: time runs\n", RunDay(turnTick), turnTick);
            }
        }
        const uint32_t tick = g_World.GetTick();
        // Frames in a player's turn count as idle too, but a turn lasts only 10 of them, far below
        // the limit of 10000. A single tick of progress sets the count back to zero.
        idleFrames = tick == lastTick ? idleFrames + 1 : 0;
        lastTick = tick;
        if (idleFrames > kMaxIdleFrames) {
            std::fprintf(stderr, "kvdriver: hot-seat time stopped at tick %u\n", tick);
            ok = false;
            break;
        }
    }
    // Also reached after a stall: Views().parchment points at the local watch, so the views must
    // be reset before this function returns.
    ResetViews();
    return ok;
}
