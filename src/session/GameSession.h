#pragma once
// The one controller of a running game: the command queue every part posts into, the
// per-frame execution of queued commands, the conversion of real time into world ticks,
// the session commands 149..164, the autosave timer and the state of hot-seat and LAN
// games.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/CommandResult.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "fleet/SeaRouter.h"
#include "platform/Net.h"
#include "session/CommandBlock.h"
#include "session/CommandPageRing.h"
#include "session/LanProtocol.h"

class ByteWriter;

// The outgoing head block is full; the session posts nothing of its own then.
constexpr uint32_t kOutgoingHeadFull = kCommandBlockSlots;
constexpr uint32_t kMaxPeers = 8;

// One connection of the peer table (slot 0 of the host's table stands for the host).
struct NetworkPeer {
    uint32_t remoteId = 0;        // accepted join request; 0 = no connection
    uint32_t sequence = 0;        // host: messages sent; client: the host's last sequence
    uint32_t state = 0;           // 0 closed, 1 free, 2 accepted, 3 in game, 4/5 sending state
    uint32_t transferOffset = 0;  // next byte of the state file under way
    uint32_t chunkCredits = 0;    // chunks that may still go out before an acknowledgement
    uint8_t playedTrader = 0xFF;  // host: the trader this slot plays (255 none), for the stamp
    // Host: the slot's player command is merged but has not run here yet; its next messages wait,
    // so that what the client sends once it has its trader carries that trader in the stamp.
    bool awaitingTrader = false;
    kvplat::NetConnect link;  // the library's connection

    void Reset() {
        remoteId = 0;
        sequence = 0;
        transferOffset = 0;
        playedTrader = 0xFF;
        awaitingTrader = false;
        state = 1;
    }
};

// What a save command did on this machine.
enum class SaveResult : uint8_t {
    Written,
    Skipped,  // nothing written on purpose (an automatic save while autosave is off)
    Failed,   // the files could not be written (the autosave timer counts it as a save)
};

// A hot-seat player waiting for the turn.
struct PendingTurn {
    uint16_t trader = 0xFFFF;  // 0xFFFF empty
    uint16_t placeX = 0;       // chart x of the event, or 0
    uint16_t placeY = 0;       // chart y, or a town index when x is 0
    uint8_t noticeKind = 0;
    // The notice's object (a ship, a town, a count). Slots are never saved or sent, so the
    // whole 16 bits are kept: a ship above index 255 is named and selected right.
    uint16_t noticeRow = 0;
};

// A chat piece carries 14 characters; a chat line (the sender's name and the text) is kept to
// 255 characters, and the pieces beyond are dropped up to the zero that ends the line.
constexpr int kChatPieceLength = 14;
constexpr size_t kChatLineMax = 255;

// One posted command as the command journal keeps it, with the frame it was posted in.
struct JournalEntry {
    uint32_t frame = 0;
    GameCommand command;
};

// The session owns the state record the world reads and receives the world's event calls;
// the program's session, g_GameSession, is linked in for the world from the start.
class CGameSession : public SessionState, public ISessionEvents {
public:
    CGameSession();
    ~CGameSession() override;
    CGameSession(const CGameSession&) = delete;
    CGameSession& operator=(const CGameSession&) = delete;

    // The only entry for posting. False when the command could not be queued (the chain
    // could not grow); the caller decides what to do with it.
    [[nodiscard]] bool PostCommand(const GameCommand& cmd);
    // The command journal (off by default): while on, every command posted is kept with the
    // frame it was posted in, so tests can read what a screen posted. Switching it clears it.
    void SetCommandJournal(bool on);
    const std::vector<JournalEntry>& GetCommandJournal() const { return m_commandJournal; }
    // The per-frame step: moves queued commands into the execution block (local games),
    // posts this frame's time step (host or local game) and executes the block. Returns
    // the number of commands processed.
    uint32_t RunCommands();
    // Posts this frame's time step; called from RunCommands when the role is 0.
    void StepTime();
    // Reads the autosave interval from "./autosave.ini" once per run.
    void LoadAutosaveInterval();

    // The game's settings and turns back to the constructor's values: speed mode, running,
    // tick lengths, autosave switches, hot seat and the waiting turns. The kind of game
    // (flags, role, players), the queues and the connections stay: they belong to this
    // machine's session, not to the simulation, and a new game or a load starts inside them.
    void ResetGameState();

    // Runs one session command (types 149..164; the command may be rewritten in place).
    void ExecuteSessionCommand(GameCommand& cmd);

    // This machine's report of a sync round: command 164 with the digest of the whole
    // simulation state in p1 (low half) and p3 (high half) and the round in the low 16 bits
    // of p2. The host compares the reports (SyncCheck).
    GameCommand SyncReport(uint16_t round) const;
    // The other two reports of a sync round: the totals (145) and the stock sums (163).
    GameCommand SyncTotals() const;
    GameCommand SyncStockSums() const;
    // Command 142 on this machine: posts 145 (when p2 is 1), 163 and 164, the last after
    // waiting at most kSyncWaitMs for room in the outgoing head.
    void RunSyncRound(const GameCommand& cmd);
    static constexpr uint32_t kSyncWaitMs = 2000;

    // Count of the outgoing head block, which posting callers compare with 50, 51 or 52.
    uint32_t OutgoingHeadCount();
    bool IsNetworked() const { return (Flags() & (kSessionNetwork | kSessionInternet)) != 0; }
    // The role and the flags read whole while the network thread may end the session or learn
    // the slot (it writes both the same way).
    int32_t Role() const { return std::atomic_ref<int32_t>(const_cast<int32_t&>(m_role)).load(); }
    uint32_t Flags() const { return std::atomic_ref<uint32_t>(const_cast<uint32_t&>(m_flags)).load(); }

    // Posts the command sequence of a new game from the game settings, drawing its values
    // from a generator seeded with the seed (the new-game screen passes the time in ms). Only
    // the host or a local game posts; false on a client or when a command could not be queued.
    bool StartNewGame(uint32_t seed);
    // The new world (command 149), the towns' own merchants (150) and the computer
    // competitors (151).
    void SetUpNewWorld(const GameCommand& cmd);
    void CreateTownTraders(const GameCommand& cmd);
    void CreateCompetitors(const GameCommand& cmd);
    // --- hot seat, interruptions, notices and chat lines ---
    // Command 152: every hot-seat record replaced by one per human trader from 20 up, due at
    // now + the trader index.
    void StartHotSeat();
    // Hot seat: the local player's turn ends (its timer reset, its waiting slots emptied) and
    // the first human waiting gets the turn; with nobody waiting time runs again at fast speed.
    void ProcessPendingTurns();
    // Hands the turn to the player: time stops, the views move to the place, the parchment
    // names the next player and the letters held back for the player are announced.
    void PassTurnToPlayer(uint32_t trader, uint32_t placeX, uint32_t placeY);
    // One ticker line of a notice for the local player (none for the kinds without a text).
    void ShowEventNotice(uint32_t kind, uint32_t row);
    // Command 159's message part: the trader goes to the computer and the ticker says so.
    void ShowPlayerLeft(uint32_t slot, uint32_t trader);
    // Command 162: a piece of a chat line; a line ends at its zero and goes to the ticker.
    void ShowChatLine(const GameCommand& cmd);
    // The sea chart's office marks for the local player's trading offices.
    void UpdateKontorTownMarks();
    [[nodiscard]] SaveResult SaveGame(const GameCommand& cmd);

    // --- the world-state image: the unpacked content of a saved game ---
    // Bytes SaveState writes now.
    uint32_t GetStateSize() const;
    // Writes the image at the current version, storing the moment of saving into the game
    // settings first (so the settings change: day, month, year and home town).
    void SaveState(ByteWriter& out);
    // Reads an image of size bytes into the cleared world (the caller has reset it). Every
    // section is bounded by the bytes left and the last one must end exactly at the end.
    // False at the first section that fails, with error naming it; the world is then partly
    // loaded and the caller restores or resets it.
    [[nodiscard]] bool LoadState(const uint8_t* image, size_t size, std::string* error = nullptr);

    // --- saved games: the ".kvg" (the packed image) and the ".kvh" (the packed history) ---
    // Loads the saved game of that name (at most 12 characters are used) for the kind of game:
    // from the data container first, then from the game folder. With an expected tick other
    // than 0 the loaded world must stand at it. Keeps packed copies of both files for joining
    // peers when asked. On any failure the running game stays as it was (world, towns, fleet,
    // session, queues) and the reason is reported and given in error; then false.
    [[nodiscard]] bool LoadGame(const char* name, uint32_t expectedTick, bool keepRawCopies, uint8_t gameType,
                                std::string* error = nullptr);
    // Copies the 40-byte settings record of a saved game for the load screen's list; false
    // when the file is missing or too short or does not unpack.
    [[nodiscard]] bool ReadSaveHeader(const char* name, uint8_t out[40], uint8_t gameType);
    // Empties every store of the world: before each new game and each load.
    void ResetWorld();
    // No role (unless the network thread runs) and no session flags.
    void ResetRole();
    // --- the LAN session ---
    // Hosts a game: without the networked flag a local or hot-seat game (1); else publishes
    // the game and starts the network thread: 1, or the library's error code, or 500.
    uint32_t StartHost(uint32_t playerCount, bool networked, const char* name);
    // Becomes a searching client: 1, 500 or the library's error code.
    uint32_t StartLanSearch();
    // A copy of the good entries of the last search, taken under the network thread's lock.
    std::vector<GameInfoBlock> GamesFound();
    // Joins entry n of the search results: 0, or the join error 1..5.
    uint32_t JoinLanGame(uint32_t game);
    void LeaveGame();
    void BroadcastLobbyState();
    void SendChatText(const char* text, uint32_t slot);
    void StopListening();
    void ClosePlayerSlot(uint32_t slot);
    void ReservePlayerSlot(uint32_t slot);
    uint32_t CountConnectedPeers();
    // Host: which trader a client's slot plays, written into the stamp of the slot's commands.
    // Learnt when 131 or 132 runs for the slot, forgotten at 159, when the slot closes and
    // when the world is reset (255: plays none). Out-of-range slots are ignored.
    void SetSlotTrader(uint32_t slot, uint32_t trader);
    uint32_t SlotTrader(uint32_t slot);
    // Host: the slot's player command has run here (done or refused); its messages go on.
    void EndTraderWait(uint32_t slot);
    uint32_t GetLocalIpAddress();
    // Main-thread teardown: stops and joins the network thread, then closes the connections
    // and releases the library.
    void CloseNetwork();
    // One pass of the network thread's loop; false when it moved neither a state chunk nor a
    // full block (the thread then idles). Sessions made with the thread off run passes by hand.
    bool NetworkPass();
    // Host: the next state chunk to the client of the slot. Client: one received chunk.
    bool SendStateChunk(uint32_t slot);
    bool ReceiveStateChunk(const uint8_t* message);
    // Main thread: loads the files a client received (the network thread holds back every
    // command block until then).
    bool LoadTransferredState();
    void LoadTransferredStats();
    // Main thread: loads a completely received transfer, once; called by the frame step.
    void LoadArrivedState();
    bool StateArrived() const { return m_stateArrived.load(std::memory_order_acquire) != 0; }
    void InterruptForEvent(uint32_t trader, uint32_t mode, uint32_t placeX, uint32_t placeY,
                           uint32_t noticeKind, uint32_t noticeRow) override;
    uint32_t FreeCommandSlots() override;
    void PostFromSimulation(const GameCommand& cmd) override;
    bool SteppingWorld() const override { return m_steppingWorld != 0; }
    CommandResult ExecuteNow(GameCommand& cmd) override;
    void StopWorldTime() override { m_running = 0; }

    uint32_t m_gameListCount = 0;
    std::vector<uint8_t> m_gameList;          // the library's search list (4200 bytes while searching)
    std::vector<GameInfoBlock> m_gamesFound;  // its good entries; m_gameListCount of them
    uint32_t m_listening = 0;
    // Raw copies of the loaded ".kvg" and ".kvh" kept for joining peers.
    std::vector<uint8_t> m_keptWorldState;
    std::vector<uint8_t> m_keptStatistics;
    uint32_t m_lastSendTime = 0;
    std::unique_ptr<std::thread> m_networkThread;
    kvplat::NetHandle* m_networkHandle = nullptr;
    NetworkPeer m_peers[kMaxPeers];
    GameInfoBlock m_gameInfo;
    std::vector<uint32_t> m_gameListIndex;  // the library's index of each good search result
    uint32_t m_joinError = 0;
    uint32_t m_lastSearchTime = 0;
    // Files received from the host, kept apart from the host's own kept files.
    std::vector<uint8_t> m_receivedWorldState;
    std::vector<uint8_t> m_receivedStatistics;
    uint16_t m_receivingMark = 0;  // the file under way, or 0
    uint16_t m_expectedMark = kWorldStateChunkMark;
    std::atomic<uint32_t> m_stateArrived{0};
    // The world tick after the last frame step, which a client writes into its messages: the
    // network thread never reads the world, which the main thread steps and swaps meanwhile.
    std::atomic<uint32_t> m_tickForPeers{0};
    // Peer table, library calls and the role between the main thread and the network thread.
    std::mutex m_netMutex;
    std::atomic<bool> m_stopNetwork{false};
    std::atomic<bool> m_threadRunning{false};
    // Tests run the network passes by hand.
    bool m_networkThreadOff = false;

    CCommandBlock m_outgoing;
    std::atomic<uint32_t> m_outgoingBusyNet{0};
    std::atomic<uint32_t> m_outgoingBusyMain{0};
    CCommandPacket m_execution;
    std::atomic<uint32_t> m_executionBusyMain{0};
    std::atomic<uint32_t> m_executionBusyNet{0};
    CCommandPageRing m_inputRing;
    CCommandPageRing m_outputRing;

    static constexpr uint32_t kMsPerTickNormal = 125;
    static constexpr uint32_t kMsPerTickFast = 25;
    std::string m_chatLines[kMaxPeers];
    uint32_t m_digest[4] = {0, 0, 0, 0};
    // Set by a sync round: the next report sets the reference digest whatever its round.
    uint32_t m_syncReferenceDue = 0;
    uint32_t m_running = 0;
    uint32_t m_steppingWorld = 0;
    uint32_t m_autosaveOn = 1;
    uint32_t m_saveOnEveryMachine = 1;
    uint32_t m_hotSeat = 0;
    uint32_t m_lastStepTime = 0;
    uint32_t m_stepPending = 0;
    uint32_t m_nextAutosave = 0xFFFFFFFF;
    uint32_t m_autosaveInterval = 0;
    PendingTurn m_pendingTurns[kMaxPeers];
    // What became of the world commands run on this machine: the last one's result (the
    // debug window shows why a command did nothing) and how many met a handler that is not
    // built yet.
    CommandResult m_lastResult;
    uint32_t m_notBuiltCommands = 0;
    // Set when the last new-world command built nothing: the traders of that game are not
    // made either.
    uint32_t m_newWorldFailed = 0;
    // Called after each command this machine executes, as it ran; none by default. A tool that
    // compares the machines of a network game takes its digests here, at the same point of the
    // command stream on every machine.
    std::function<void(const GameCommand&)> m_onCommandDone;

private:
    bool m_journalOn = false;
    std::vector<JournalEntry> m_commandJournal;

    // The steps of the world reset. A load runs the first half before it reads the saved game
    // and the second only once that game has loaded, so a failed load leaves the session's
    // players, role and queues as they were.
    // The world's stores, the battles, the harbour traffic, the names and the sieges.
    void ResetWorldStores();
    // The local player and hot-seat turns, the role, the command queues, chat and sync words.
    void ResetSessionSide();
    void ResetPlayers();
    void ResetStores();
    void EmptyCommandQueues();
    void ResetChatAndSync();
    // Writes of the role and the flags that the other thread may read meanwhile.
    void StoreRole(int32_t role) { std::atomic_ref<int32_t>(m_role).store(role); }
    void StoreFlags(uint32_t flags) { std::atomic_ref<uint32_t>(m_flags).store(flags); }
    void AddFlags(uint32_t flags) { std::atomic_ref<uint32_t>(m_flags).fetch_or(flags); }
    // NetInitialize and NetInitializeCom; on failure nothing stays started.
    int32_t StartLibrary();
    // After the load of a game that LAN machines share (the host's kept game, a client's
    // transferred one): the values no saved game holds start alike on every machine.
    void StartSharedGame();
    // The network thread's side of the outgoing chain's busy flags.
    void LockOutgoingNet();
    bool StartNetworkThread();
    void NetworkThreadMain();
    void WaitForNetworkThread();
    void EndNetworkThread();
    void SearchPass(uint32_t now);
    void JoinPass();
    bool HostPass(uint32_t now);
    bool ClientPass(uint32_t now);
    void AcceptRequest();
    void Gather();
    bool Broadcast(uint32_t now);
    bool SendBlockTo(uint32_t slot, const CCommandPacket& block);
    void FreeSlot(uint32_t slot);
    void RecountSlots();
    void FeedExecution(CCommandPacket& block);
    void DrainIncoming();
    bool HoldingBack() const;
    void ClientSend(uint32_t now);
    void EndSession();
    void PostFromNetwork(const GameCommand& cmd);
    // Waits in 50 ms steps (running passes itself when the thread is off) while the role
    // satisfies the test, at most timeoutMs; false on the timeout or once the thread ended.
    bool WaitWhileRole(bool (*test)(int32_t), uint32_t timeoutMs);
    bool PostWhenRoom(const GameCommand& cmd);
    // Busy-flag handshake of the outgoing chain, main-thread side: set the own flag, back
    // off (clear, sleep 1 ms, retry) while the network thread holds its flag.
    void LockOutgoing();
    void UnlockOutgoing();
    void SyncCheck(GameCommand& cmd);
    // Waits (in 25 ms steps) while the outgoing head is full, at most timeoutMs; false on the
    // timeout, at once in a local game and once the network thread has ended.
    bool WaitForRoomInHead(uint32_t timeoutMs);
};

extern CGameSession g_GameSession;

// Calls into the fleet that the session makes (provided by the fleet code).
// Loads the sea router unless it is loaded (the router itself lives as long as the program);
// the load's result with its reason.
RouterLoadResult EnsureSeaRouter();
// The world tick a new game of the start year begins at: 8 April of the year, 1250 at the
// earliest.
uint32_t NewGameStartTick(int32_t startYear);
// CFleet::UpdateNearbyShips.
void UpdateNearbyShips();
