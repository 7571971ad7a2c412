#include "LanRun.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "DebugMenuReport.h"
#include "DriverOptions.h"
#include "HotSeatRun.h"
#include "PirateWatch.h"
#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "common/GameSettings.h"
#include "common/GameTime.h"
#include "common/MessageSink.h"
#include "common/Views.h"
#include "platform/Net.h"
#include "platform/Time.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "session/HeadlessLobby.h"
#include "session/SimulationState.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
constexpr uint32_t kFrameMs = 20;
constexpr uint32_t kKeep = 0xFFFFFFFF;
// Bounds of the waits, in real time: for the clients to join and receive the game, for a time
// step or any command to come through, and for the clients to leave at the end.
constexpr uint32_t kLobbyWaitMs = 60000;
constexpr uint32_t kStallMs = 30000;
constexpr uint32_t kLeaveWaitMs = 10000;
constexpr uint32_t kLobbyPollMs = 5;
// The saved game the host sends and plays.
constexpr char kTransferName[] = "LANRUN";

// The digests at the sync points, printed as the commands run.
class SyncLines {
public:
    explicit SyncLines(uint32_t every) : m_every(every) {}

    void Start() { Print("sync", 0); }
    void OnCommand(const GameCommand& cmd) {
        if (CommandTypeOf(cmd) == CMD_ADVANCE_TIME) {
            ++m_steps;
            if (m_steps % m_every == 0)
                Print("sync", m_steps / m_every);
        } else if (CommandTypeOf(cmd) == CMD_SYNC_CHECK) {
            ++m_reports;
        } else if (CommandTypeOf(cmd) == CMD_SHOW_SYNC_FAILURE) {
            std::printf("lan desync tick %u\n", g_World.GetTick());
        } else if (CommandTypeOf(cmd) == CMD_STOP_TIME && !m_ended) {
            m_ended = true;
            Print("end", 0);
        }
    }
    bool Ended() const { return m_ended; }

private:
    void Print(const char* what, uint32_t round) const {
        const unsigned long long digest = HashSimulation();
        if (what[0] == 's')
            std::printf("lan sync %u step %u tick %u digest %016llx\n", round, m_steps, g_World.GetTick(),
                        digest);
        else
            std::printf("lan end step %u tick %u digest %016llx reports %u\n", m_steps, g_World.GetTick(),
                        digest, m_reports);
        std::fflush(stdout);
    }

    uint32_t m_every;
    uint32_t m_steps = 0;
    uint32_t m_reports = 0;  // sync reports (164) run
    bool m_ended = false;
};

// The pirate lines of --pirate-lines, counted from the loaded game on every machine alike: a
// day ends when a time step moves the world into the next.
class LanPirateLines {
public:
    explicit LanPirateLines(bool on) : m_on(on) {}
    void Start() {
        if (!m_on)
            return;
        m_watch = std::make_unique<PirateWatch>();
        m_firstDay = m_lastDay = TickToDay(g_World.GetTick());
    }
    void OnCommand(const GameCommand& cmd) {
        if (!m_watch || CommandTypeOf(cmd) != CMD_ADVANCE_TIME)
            return;
        const uint32_t today = TickToDay(g_World.GetTick());
        if (today != m_lastDay) {
            m_lastDay = today;
            m_watch->Day(today - m_firstDay);
        }
    }
    void End() {
        if (m_watch)
            m_watch->PrintRun();
        m_watch.reset();
    }

private:
    bool m_on;
    std::unique_ptr<PirateWatch> m_watch;
    uint32_t m_firstDay = 0, m_lastDay = 0;
};

// Watches the commands while it lives: the session calls it after each command it runs.
class WatchCommands {
public:
    WatchCommands(CGameSession& session, std::function<void(const GameCommand&)> watch) : m_session(session) {
        m_session.m_onCommandDone = std::move(watch);
    }
    ~WatchCommands() { m_session.m_onCommandDone = nullptr; }
    WatchCommands(const WatchCommands&) = delete;
    WatchCommands& operator=(const WatchCommands&) = delete;

private:
    CGameSession& m_session;
};

// The commands of --post: each machine posts its own at the start of their day of the run
// (counted from the day the game was loaded), and reports those that run, with the peer that
// sent them and what became of them:
//   post day <d> type <t> p <p1> <p2> <p3> <p4>
//   run day <d> type <t> peer <slot> <done|refused|not built> p <p1> <p2> <p3> <p4>
// A refused command's reason follows as a "message" line.
class PostedCommands {
public:
    explicit PostedCommands(const DriverOptions& opts) : m_opts(opts) {}

    void Start() {
        m_firstDay = TickToDay(g_World.GetTick());
        SetMessageReceiver([](const std::string& text) { std::printf("message %s\n", text.c_str()); });
        SetCommandObserver([this](const GameCommand& cmd) {
            m_slot = IsPostedCommand(m_opts, cmd) ? static_cast<int32_t>(StampSlotOf(cmd)) : -1;
        });
    }
    void Stop() {
        SetCommandObserver({});
        SetMessageReceiver({});
    }
    uint32_t Day() const { return TickToDay(g_World.GetTick()) - m_firstDay + 1; }
    // Posts what is due up to today.
    void PostDue(CGameSession& session) {
        const uint32_t today = Day();
        for (; m_postedUpTo < today; ++m_postedUpTo)
            for (const DriverPost& post : m_opts.posts)
                if (post.day == m_postedUpTo + 1) {
                    const GameCommand& c = post.command;
                    const bool queued = session.PostCommand(c);
                    std::printf("post day %u  type %u  p %u %u %u %u%s\n", post.day, CommandTypeOf(c), c.p1,
                                c.p2, c.p3, c.p4, queued ? "" : "  not queued");
                }
    }
    // After a world command ran: the line of a posted one.
    void OnCommand(const CGameSession& session, const GameCommand& cmd) {
        if (m_slot < 0 || CommandTypeOf(cmd) > kLastWorldCommand)
            return;
        const CommandOutcome outcome = session.m_lastResult.outcome;
        std::printf("run day %u  type %u  peer %d  %s  p %u %u %u %u\n", Day(), CommandTypeOf(cmd), m_slot,
                    OutcomeWord(outcome), cmd.p1, cmd.p2, cmd.p3, cmd.p4);
        m_slot = -1;
    }

private:
    const DriverOptions& m_opts;
    uint32_t m_firstDay = 0;
    uint32_t m_postedUpTo = 0;
    int32_t m_slot = -1;
};

// This machine's set-up screen: its slot and the player's choices of the command line.
void InstallLobby(CHeadlessLobby& lobby, const DriverOptions& opts, int32_t role) {
    lobby.m_ownSlot = role > 0 ? static_cast<uint32_t>(role) : 0;
    lobby.m_ownFirstName = opts.firstName;
    lobby.m_ownFamilyName = opts.familyName;
    lobby.m_ownHomeTown = static_cast<uint8_t>(opts.homeTown);
    lobby.m_displayName = opts.firstName + " " + opts.familyName;
    Views().networkSetup = &lobby;
    if (opts.notices)
        InstallNoticePrinter();
}

// The players' traders with their names and ships, once every machine has made them.
void PrintPlayers() {
    for (uint16_t t = 20; t < g_World.GetTraderCount(); ++t) {
        const CTrader& trader = *g_World.GetTrader(t);
        if (!trader.IsHuman())
            continue;
        std::string ships;
        for (uint16_t s : TraderShips(trader))
            ships += " " + std::to_string(s);
        std::printf("lan player trader %u  %s %s  home %u  ships%s\n", t, trader.m_firstName,
                    trader.m_familyName, trader.m_homeTown, ships.c_str());
    }
    std::fflush(stdout);
}

bool Fail(const std::string& why) {
    std::fprintf(stderr, "kvdriver: %s\n", why.c_str());
    return false;
}

uint32_t ElapsedSince(uint32_t start) { return kvplat::TimeGetTime() - start; }

// Clients whose transfer is done: in the game.
uint32_t ClientsInGame(CGameSession& session) {
    std::lock_guard<std::mutex> lock(session.m_netMutex);
    uint32_t count = 0;
    for (uint32_t slot = 1; slot < kMaxPeers; ++slot)
        count += session.m_peers[slot].state == 3 ? 1 : 0;
    return count;
}

void NoteClients(CGameSession& session, uint32_t& known) {
    const uint32_t now = session.CountConnectedPeers();
    if (now != known)
        std::printf("lan clients %u\n", now);
    std::fflush(stdout);
    known = now;
}

// Runs the session's frames without moving its clock until the test holds or the wait ends.
template <class Test> bool RunUntil(CGameSession& session, uint32_t limitMs, Test test) {
    const uint32_t start = kvplat::TimeGetTime();
    while (!test()) {
        if (!session.IsNetworked() || ElapsedSince(start) > limitMs)
            return false;
        kvplat::Sleep(1);
        session.RunCommands();
    }
    return true;
}

void UseSockets(const DriverOptions& opts, const std::string& searchAddress, uint16_t searchPort) {
    kvplat::NetSettings net = kvplat::NetGetSettings();
    net.transport = kvplat::NetTransport::Sockets;
    net.searchPort = searchPort;
    if (opts.Hosting())
        net.hostPort = 0;  // the game port travels in the search answer
    if (!searchAddress.empty())
        net.searchAddress = searchAddress;
    if (!opts.bind.empty())
        net.bindAddress = opts.bind;
    kvplat::NetSetSettings(net);
}
}  // namespace

bool RunLanHost(const DriverOptions& opts) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    CGameSession& session = g_GameSession;
    // The clients get the files of a saved game; the host plays the world loaded from the same
    // bytes, so every machine holds its lists in the same order.
    g_GameSettings.m_gameType = GameSettings::kLanHost;
    GameCommand save(CMD_SAVE_GAME, 0);
    PackCommandText(save, 2, kTransferName, static_cast<int>(sizeof kTransferName - 1));
    if (session.SaveGame(save) != SaveResult::Written)
        return Fail("the game to send was not saved");
    std::string error;
    if (!session.LoadGame(kTransferName, 0, true, GameSettings::kLanHost, &error))
        return Fail(error);

    SyncLines sync(opts.syncSteps);
    PostedCommands posts(opts);
    LanPirateLines pirates(opts.pirateLines);
    const WatchCommands watch(session, [&](const GameCommand& cmd) {
        sync.OnCommand(cmd);
        posts.OnCommand(session, cmd);
        pirates.OnCommand(cmd);
    });
    sync.Start();
    posts.Start();
    pirates.Start();
    CHeadlessLobby lobby;
    InstallLobby(lobby, opts, 0);

    UseSockets(opts, "", static_cast<uint16_t>(opts.hostPort));
    if (const uint32_t result = session.StartHost(opts.players, true, "kvdriver"); result != 1)
        return Fail("the game could not be hosted: error " + std::to_string(result));
    uint16_t gamePort = 0, searchPort = 0;
    {
        std::lock_guard<std::mutex> lock(session.m_netMutex);
        kvplat::NetBoundPorts(session.m_networkHandle, &gamePort, &searchPort);
    }
    std::printf("lan host search port %u game port %u\n", searchPort, gamePort);
    std::fflush(stdout);

    const uint32_t clients = opts.players - 1;
    if (!RunUntil(session, kLobbyWaitMs, [&] { return ClientsInGame(session) >= clients; }))
        return Fail(std::to_string(ClientsInGame(session)) + " of " + std::to_string(clients) +
                    " clients received the game");
    uint32_t connected = 0;
    NoteClients(session, connected);

    // The new game's last step asks every machine for its player (133); each machine makes its
    // own through 131, and the host starts the game (158, 160) once every player is there.
    // Then time runs fast.
    const uint8_t ships = static_cast<uint8_t>(3 - std::min<uint8_t>(g_GameSettings.m_shipsPerTrader, 3));
    if (!session.PostCommand(GameCommand(CMD_REQUEST_PLAYER_TRADERS, g_GameSettings.m_startingCapital, ships,
                                         g_GameSettings.m_difficulty)))
        return Fail("the request for the players could not be queued");
    if (!RunUntil(session, kStallMs, [&] { return session.m_running != 0; }))
        return Fail("the game did not start");
    if (!session.PostCommand(GameCommand(CMD_SET_SPEED, kKeep, kKeep, kSpeedFast, kKeep)))
        return Fail("the speed could not be queued");
    if (!RunUntil(session, kStallMs, [&] { return session.m_speedMode == kSpeedFast; }))
        return Fail("the speed did not change");
    PrintPlayers();
    if (opts.debugMenu)
        PrintDebugMenu();
    const uint32_t endTick = (TickToDay(g_World.GetTick()) + opts.days) * kTicksPerDay;
    for (uint32_t frame = 0; opts.frames != 0 ? frame < opts.frames : g_World.GetTick() < endTick; ++frame) {
        posts.PostDue(session);
        FrameClock::Advance(kFrameMs);
        session.RunCommands();
        // Lockstep: the frame ends once its time step has gone out to every client and run here.
        if (!RunUntil(session, kStallMs, [&] { return session.m_stepPending == 0; }))
            return Fail("the time step of frame " + std::to_string(frame) + " did not come back");
        NoteClients(session, connected);
    }

    if (!session.PostCommand(GameCommand(CMD_STOP_TIME)))
        return Fail("the end of the run could not be queued");
    if (!RunUntil(session, kStallMs, [&] { return sync.Ended(); }))
        return Fail("the end of the run did not come back");
    // The clients leave once they have run the stream to its end.
    RunUntil(session, kLeaveWaitMs, [&] { return session.CountConnectedPeers() == 0; });
    NoteClients(session, connected);
    session.m_onCommandDone = nullptr;
    posts.Stop();
    pirates.End();
    session.CloseNetwork();
    ResetViews();
    return true;
}

bool RunLanClient(const DriverOptions& opts) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string address;
    uint16_t port = 0;
    if (!SplitAddressAndPort(opts.join, address, port))
        return Fail("--join " + opts.join + ": not an IPv4 ADDRESS:PORT");
    // No world of its own: it comes from the host.
    ResetViews();
    ResetSimulation();
    std::destroy_at(&g_GameSession);
    std::construct_at(&g_GameSession);
    FrameClock::Set(0);
    CGameSession& session = g_GameSession;
    g_GameSettings.m_gameType = GameSettings::kLanClient;

    UseSockets(opts, address, port);
    if (const uint32_t result = session.StartLanSearch(); result != 1)
        return Fail("the search could not start: error " + std::to_string(result));
    // The first search goes out at once, the next ones every few seconds.
    const uint32_t searchStart = kvplat::TimeGetTime();
    while (session.GamesFound().empty()) {
        if (!session.IsNetworked() || ElapsedSince(searchStart) > kLobbyWaitMs)
            return Fail("no game found at " + opts.join);
        kvplat::Sleep(kLobbyPollMs);
    }
    if (const uint32_t error = session.JoinLanGame(0); error != 0)
        return Fail("the game at " + opts.join + " was not joined: error " + std::to_string(error));
    std::printf("lan joined slot %d\n", session.m_role);
    std::fflush(stdout);

    SyncLines sync(opts.syncSteps);
    PostedCommands posts(opts);
    LanPirateLines pirates(opts.pirateLines);
    const WatchCommands watch(session, [&](const GameCommand& cmd) {
        sync.OnCommand(cmd);
        posts.OnCommand(session, cmd);
        pirates.OnCommand(cmd);
    });
    CHeadlessLobby lobby;
    InstallLobby(lobby, opts, session.m_role);
    bool loaded = false;
    bool playing = false;
    uint32_t lastCommand = kvplat::TimeGetTime();
    while (!sync.Ended()) {
        // The transferred game is loaded here rather than inside the frame step, so that the
        // first digest is taken before any command runs.
        if (!loaded && session.StateArrived()) {
            session.LoadArrivedState();
            if (!session.IsNetworked())
                return Fail("the game received from the host did not load");
            loaded = true;
            sync.Start();
            posts.Start();
            pirates.Start();
        }
        if (loaded && !playing && session.m_running && session.m_speedMode == kSpeedFast) {
            playing = true;
            PrintPlayers();
            if (opts.debugMenu)
                PrintDebugMenu();
        }
        if (playing)
            posts.PostDue(session);
        if (session.RunCommands() != 0)
            lastCommand = kvplat::TimeGetTime();
        else
            kvplat::Sleep(1);
        if (!session.IsNetworked())
            return Fail("the host is gone");
        if (ElapsedSince(lastCommand) > kLobbyWaitMs)
            return Fail("no command came from the host for " + std::to_string(kLobbyWaitMs / 1000) + " s");
    }
    session.m_onCommandDone = nullptr;
    posts.Stop();
    pirates.End();
    session.LeaveGame();
    session.CloseNetwork();
    ResetViews();
    return true;
}
