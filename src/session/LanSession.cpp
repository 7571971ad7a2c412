// The LAN session: hosting, searching and joining, the lobby's posts, the network thread
// "NetzCommunication" and the teardown. The network thread does every library call except
// the slot, listening, address and teardown calls of the main thread, which take the lock
// the thread holds for each of its passes.
#include <cstring>
#include <string>
#include <system_error>

#include "common/ByteIO.h"
#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "common/MessageSink.h"
#include "common/Views.h"
#include "platform/Time.h"
#include "session/GameSession.h"

namespace {
constexpr uint32_t kSearchIntervalMs = 5000;
constexpr uint32_t kKeepAliveMs = 1000;
constexpr uint32_t kSendRetries = 4;
constexpr uint32_t kIdleSleepMs = 10;
constexpr uint32_t kWaitStepMs = 50;
constexpr uint32_t kPostWaitStepMs = 10;
// Bounds of the main thread's waits on the network thread.
constexpr uint32_t kJoinWaitMs = 10000;          // the join itself (the library waits 3 s at most)
constexpr uint32_t kFirstMessageWaitMs = 10000;  // the host's first message naming the slot
constexpr uint32_t kPostWaitMs = 2000;           // room in the outgoing block for one post
constexpr uint32_t kLeaveSendMs = 500;
constexpr uint32_t kChunkCreditsAtStart = 4;
constexpr uint32_t kNoMemory = 500;
constexpr int32_t kRoleJoined = -4097;
constexpr int32_t kRoleJoinBase = -4096;
constexpr uint32_t kJoinedGamesClient[3] = {0x20000, 0x10000, 4096};
constexpr uint32_t kHostConnect[3] = {0x10000, 0x10000, 4096};
constexpr size_t kNamePiece = 12;
constexpr size_t kChatPiece = 14;

bool Gone(int32_t result) { return result == kvplat::kNetClosed || result == kvplat::kNetBroken; }
bool Joining(int32_t role) { return role >= kRoleJoinBase && role <= -2; }

// Writes text bytes into the command's parameter bytes from byte `at` (0 = the low byte of p1).
void PutTextBytes(GameCommand& cmd, size_t at, const std::string& text, size_t from, size_t count) {
    uint32_t* params[4] = {&cmd.p1, &cmd.p2, &cmd.p3, &cmd.p4};
    for (size_t i = 0; i < count; ++i) {
        const uint8_t c = from + i < text.size() ? static_cast<uint8_t>(text[from + i]) : 0;
        const size_t byte = at + i;
        uint32_t& word = *params[byte / 4];
        const uint32_t shift = 8 * (byte % 4);
        word = (word & ~(0xFFu << shift)) | (uint32_t(c) << shift);
    }
}

std::vector<uint8_t> Image(const CCommandPacket& packet) {
    std::vector<uint8_t> out;
    out.reserve(kCommandPacketSize);
    ByteWriter w(out);
    packet.WriteTo(w);
    return out;
}
}  // namespace

CGameSession::~CGameSession() { CloseNetwork(); }

// --- main thread: starting ---

bool CGameSession::StartNetworkThread() {
    m_stopNetwork = false;
    if (m_networkThreadOff)
        return true;
    try {
        m_threadRunning = true;
        m_networkThread = std::make_unique<std::thread>([this] { NetworkThreadMain(); });
    } catch (const std::system_error&) {
        m_threadRunning = false;
        return false;
    }
    return true;
}

void CGameSession::WaitForNetworkThread() {
    if (m_networkThread && m_networkThread->joinable())
        m_networkThread->join();
    m_networkThread.reset();
    m_threadRunning = false;
}

int32_t CGameSession::StartLibrary() {
    int32_t result = kvplat::NetInitialize();
    if (result != kvplat::kNetOk)
        return result;
    result = kvplat::NetInitializeCom(1, 1, 1, &m_networkHandle);
    if (result != kvplat::kNetOk) {
        m_networkHandle = nullptr;
        kvplat::NetShutdown();
    }
    return result;
}

uint32_t CGameSession::StartHost(uint32_t playerCount, bool networked, const char* name) {
    if (networked) {
        // A thread of an earlier session ends first. Its teardown frees the kept files, which
        // belong to the game offered now, so they are set aside until it has ended.
        std::vector<uint8_t> world, statistics;
        {
            std::lock_guard<std::mutex> lock(m_netMutex);
            StoreFlags(0);
            world.swap(m_keptWorldState);
            statistics.swap(m_keptStatistics);
        }
        WaitForNetworkThread();
        m_keptWorldState = std::move(world);
        m_keptStatistics = std::move(statistics);
    }
    m_gameInfo = GameInfoBlock();
    m_gameInfo.settings = g_GameSettings;
    m_gameInfo.SetName(name ? name : "");
    m_gameInfo.loadedGame = m_keptWorldState.empty() ? 0 : 1;
    if (!networked) {
        m_role = 0;
        m_flags = playerCount > 1 ? kSessionHotSeat : kSessionSinglePlayer;
        return 1;
    }

    for (uint32_t slot = 0; slot < kMaxPeers; ++slot) {
        m_peers[slot] = NetworkPeer();
        m_peers[slot].state = slot < playerCount ? 1 : 0;
        m_peers[slot].chunkCredits = kChunkCreditsAtStart;
    }
    int32_t result = StartLibrary();
    if (result != kvplat::kNetOk)
        return static_cast<uint32_t>(result);
    std::vector<uint8_t> image;
    m_gameInfo.WriteTo(image);
    const kvplat::NetSettings settings = kvplat::NetGetSettings();
    result = kvplat::NetLanStartGame(m_networkHandle, image.data() + kGameInfoPublishedFrom,
                                     kGameInfoPublishedSize, settings.hostPort, settings.searchPort);
    if (result != kvplat::kNetOk) {
        kvplat::NetShutdownCom(m_networkHandle);
        m_networkHandle = nullptr;
        kvplat::NetShutdown();
        return static_cast<uint32_t>(result);
    }
    m_inputRing.Release();
    m_outputRing.Release();
    m_role = 0;
    m_listening = 1;
    m_lastSendTime = FrameClock::Now();
    m_flags |= kSessionNetwork;
    if (!m_inputRing.Init() || !m_outputRing.Init() || !StartNetworkThread()) {
        std::lock_guard<std::mutex> lock(m_netMutex);
        EndNetworkThread();
        return kNoMemory;
    }
    return 1;
}

uint32_t CGameSession::StartLanSearch() {
    {
        std::lock_guard<std::mutex> lock(m_netMutex);
        StoreFlags(0);
        StoreRole(-1);
    }
    WaitForNetworkThread();
    m_gamesFound.clear();
    m_gameListIndex.clear();
    m_gameListCount = 0;
    m_lastSearchTime = 0;
    m_joinError = 0;
    try {
        m_gameList.assign(kGameListBytes, 0);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    if (const int32_t result = StartLibrary(); result != kvplat::kNetOk)
        return static_cast<uint32_t>(result);
    m_peers[0] = NetworkPeer();
    m_inputRing.Release();
    m_flags = kSessionNetwork;
    if (!m_inputRing.Init() || !StartNetworkThread()) {
        std::lock_guard<std::mutex> lock(m_netMutex);
        EndNetworkThread();
        return kNoMemory;
    }
    return 1;
}

bool CGameSession::WaitWhileRole(bool (*test)(int32_t), uint32_t timeoutMs) {
    for (uint32_t waited = 0;; waited += kWaitStepMs) {
        {
            std::lock_guard<std::mutex> lock(m_netMutex);
            if (!test(m_role))
                return true;
            if (!IsNetworked())
                return false;
        }
        if (m_networkThreadOff)
            NetworkPass();
        else if (!m_threadRunning)
            return false;
        if (waited >= timeoutMs)
            return false;
        kvplat::Sleep(m_networkThreadOff ? 0 : kWaitStepMs);
    }
}

std::vector<GameInfoBlock> CGameSession::GamesFound() {
    std::lock_guard<std::mutex> lock(m_netMutex);
    return m_gamesFound;
}

uint32_t CGameSession::JoinLanGame(uint32_t game) {
    {
        std::lock_guard<std::mutex> lock(m_netMutex);
        if (m_role == -1 && game < kMaxGamesFound)
            m_role = static_cast<int32_t>(game) + kRoleJoinBase;
        else if (m_role == -1)
            return 1;
    }
    WaitWhileRole(Joining, kJoinWaitMs);
    {
        std::lock_guard<std::mutex> lock(m_netMutex);
        if (Joining(m_role))
            m_role = -1;  // the join did not finish in time
        if (m_role == -1)
            return m_joinError != 0 ? m_joinError : 4;
    }
    if (!PostWhenRoom(GameCommand(CMD_BROADCAST_LOBBY)))
        return 4;
    if (!WaitWhileRole([](int32_t role) { return role == kRoleJoined; }, kFirstMessageWaitMs))
        return 4;
    return 0;
}

void CGameSession::LeaveGame() {
    if (!IsNetworked())
        return;
    static_cast<void>(
        PostCommand(GameCommand(CMD_PLAYER_LEFT, static_cast<uint32_t>(Role()), m_currentPlayer)));
    if (m_networkThreadOff)
        NetworkPass();
    else
        kvplat::Sleep(kLeaveSendMs);
}

bool CGameSession::PostWhenRoom(const GameCommand& cmd) {
    for (uint32_t waited = 0; OutgoingHeadCount() > kCommandBlockSlots - 1; waited += kPostWaitStepMs) {
        if (waited >= kPostWaitMs || (!m_networkThreadOff && !m_threadRunning && IsNetworked()))
            return false;
        if (m_networkThreadOff && IsNetworked())
            NetworkPass();
        kvplat::Sleep(kPostWaitStepMs);
    }
    return PostCommand(cmd);
}

void CGameSession::BroadcastLobbyState() {
    if (IsHotSeat() || !IsNetworked())
        return;
    const INetworkSetupView& setup = *Views().networkSetup;
    const int32_t role = Role();
    const uint32_t ownSlot = role > 0 ? static_cast<uint32_t>(role) : 0;
    if (role == 0 && !PostWhenRoom(GameCommand(CMD_LOBBY_SLOTS, setup.ConnectedSlotMask() & 0xFF, 0)))
        return;
    if (const uint32_t trader = setup.ChosenTrader(); trader != 0xFFFF)
        if (!PostWhenRoom(GameCommand(CMD_TAKE_OVER_TRADER, ownSlot, trader)))
            return;
    const std::string name = setup.PlayerName();
    for (size_t offset = 0; offset <= name.size(); offset += kNamePiece) {
        GameCommand piece(CMD_LOBBY_PLAYER, ownSlot | uint32_t(setup.OwnOptions()) << 8 |
                                                uint32_t(setup.OwnFlags()) << 16 | uint32_t(offset) << 24);
        PutTextBytes(piece, 4, name, offset, kNamePiece);
        if (!PostWhenRoom(piece))
            return;
    }
}

void CGameSession::SendChatText(const char* text, uint32_t slot) {
    const std::string line = text ? text : "";
    if (const int32_t role = Role(); slot > 7)
        slot = role > 0 ? static_cast<uint32_t>(role) : 0;
    uint32_t piece = 0;
    for (size_t offset = 0; offset <= line.size(); offset += kChatPiece, ++piece) {
        GameCommand cmd(CMD_LOBBY_CHAT, slot | (piece & 0xFF) << 8);
        PutTextBytes(cmd, 2, line, offset, kChatPiece);
        if (!PostWhenRoom(cmd))
            return;
    }
}

// --- main thread: slots and teardown ---

void CGameSession::ClosePlayerSlot(uint32_t slot) {
    std::lock_guard<std::mutex> lock(m_netMutex);
    if (m_role != 0 || slot < 1 || slot >= kMaxPeers || !m_networkHandle)
        return;
    NetworkPeer& peer = m_peers[slot];
    if (peer.state >= 2)
        kvplat::NetCloseConnect(m_networkHandle, &peer.link);
    peer = NetworkPeer();
    peer.chunkCredits = kChunkCreditsAtStart;
    peer.state = 0;
    RecountSlots();
}

void CGameSession::ReservePlayerSlot(uint32_t slot) {
    std::lock_guard<std::mutex> lock(m_netMutex);
    if (m_role != 0 || slot < 1 || slot >= kMaxPeers || m_peers[slot].state != 0)
        return;
    m_peers[slot] = NetworkPeer();
    m_peers[slot].chunkCredits = kChunkCreditsAtStart;
    m_peers[slot].state = 1;
    RecountSlots();
}

void CGameSession::SetSlotTrader(uint32_t slot, uint32_t trader) {
    std::lock_guard<std::mutex> lock(m_netMutex);
    if (slot < kMaxPeers)
        m_peers[slot].playedTrader = trader < kStampNoTrader ? static_cast<uint8_t>(trader) : kStampNoTrader;
}

void CGameSession::EndTraderWait(uint32_t slot) {
    std::lock_guard<std::mutex> lock(m_netMutex);
    if (slot < kMaxPeers)
        m_peers[slot].awaitingTrader = false;
}

uint32_t CGameSession::SlotTrader(uint32_t slot) {
    std::lock_guard<std::mutex> lock(m_netMutex);
    return slot < kMaxPeers ? m_peers[slot].playedTrader : kStampNoTrader;
}

uint32_t CGameSession::CountConnectedPeers() {
    std::lock_guard<std::mutex> lock(m_netMutex);
    uint32_t count = 0;
    for (uint32_t slot = 1; slot < kMaxPeers; ++slot)
        count += m_peers[slot].state >= 2 ? 1 : 0;
    return count;
}

void CGameSession::StopListening() {
    std::lock_guard<std::mutex> lock(m_netMutex);
    m_keptWorldState.clear();
    m_keptWorldState.shrink_to_fit();
    m_keptStatistics.clear();
    m_keptStatistics.shrink_to_fit();
    if (m_role == 0 && m_listening && m_networkHandle)
        kvplat::NetStopRequestListening(m_networkHandle);
    m_listening = 0;
}

uint32_t CGameSession::GetLocalIpAddress() {
    std::lock_guard<std::mutex> lock(m_netMutex);
    if (!IsNetworked() || !m_networkHandle)
        return 0;
    return kvplat::NetGetIPAddress(m_networkHandle);
}

void CGameSession::CloseNetwork() {
    m_stopNetwork = true;
    WaitForNetworkThread();
    std::lock_guard<std::mutex> lock(m_netMutex);
    if (m_networkHandle)
        EndNetworkThread();
    m_keptWorldState.clear();
    m_keptStatistics.clear();
    m_receivedWorldState.clear();
    m_receivedStatistics.clear();
}

// --- the network thread ---

void CGameSession::NetworkThreadMain() {
    while (!m_stopNetwork) {
        bool moved;
        {
            std::lock_guard<std::mutex> lock(m_netMutex);
            if (!IsNetworked())
                break;
            moved = NetworkPass();
        }
        if (!moved)
            kvplat::Sleep(kIdleSleepMs);
    }
    {
        std::lock_guard<std::mutex> lock(m_netMutex);
        EndNetworkThread();
    }
    m_threadRunning = false;
}

bool CGameSession::NetworkPass() {
    std::unique_lock<std::mutex> lock(m_netMutex, std::defer_lock);
    if (m_networkThreadOff)
        lock.lock();
    if (!IsNetworked() || !m_networkHandle)
        return false;
    const uint32_t now = FrameClock::Now();
    if (m_role == -1) {
        SearchPass(now);
        return false;
    }
    if (Joining(m_role)) {
        JoinPass();
        return false;
    }
    if (m_role == 0)
        return HostPass(now);
    return ClientPass(now);
}

void CGameSession::EndNetworkThread() {
    m_inputRing.Release();
    m_outputRing.Release();
    m_gameListCount = 0;
    m_gameList.clear();
    m_gamesFound.clear();
    m_gameListIndex.clear();
    if (m_networkHandle) {
        if (m_role == 0) {
            kvplat::NetStopRequestListening(m_networkHandle);
            for (uint32_t slot = 1; slot < kMaxPeers; ++slot)
                if (m_peers[slot].remoteId != 0)
                    kvplat::NetCloseConnect(m_networkHandle, &m_peers[slot].link);
        } else if (m_peers[0].link.link != 0) {
            kvplat::NetCloseConnect(m_networkHandle, &m_peers[0].link);
        }
        kvplat::NetShutdownCom(m_networkHandle);
        m_networkHandle = nullptr;
        kvplat::NetShutdown();
    }
    for (NetworkPeer& peer : m_peers)
        peer = NetworkPeer();
    m_listening = 0;
    StoreRole(-1);
    StoreFlags(0);
    m_keptWorldState.clear();
    m_keptStatistics.clear();
    m_receivedWorldState.clear();
    m_receivedStatistics.clear();
    m_receivingMark = 0;
    m_expectedMark = kWorldStateChunkMark;
}

void CGameSession::EndSession() {
    StoreFlags(0);
    m_gameListCount = 0;
    StoreRole(-1);
}

void CGameSession::SearchPass(uint32_t now) {
    if (m_lastSearchTime != 0 && now >= m_lastSearchTime && now - m_lastSearchTime < kSearchIntervalMs)
        return;
    m_lastSearchTime = now == 0 ? 1 : now;
    uint32_t count = 0;
    m_gameList.resize(kGameListBytes);
    const int32_t result = kvplat::NetLanSearchForGames(m_networkHandle, m_gameList.data(), kGameListBytes,
                                                        &count, kvplat::NetGetSettings().searchPort);
    if (result != kvplat::kNetOk) {
        EndSession();
        return;
    }
    m_gamesFound = ParseGameList(m_gameList.data(), m_gameList.size(), count, &m_gameListIndex);
    m_gameListCount = static_cast<uint32_t>(m_gamesFound.size());
}

void CGameSession::JoinPass() {
    const uint32_t game = static_cast<uint32_t>(m_role - kRoleJoinBase);
    auto fail = [&](uint32_t error) {
        m_joinError = error;
        StoreRole(-1);
    };
    const uint8_t* entry = m_gameList.data();
    if (game >= m_gameListCount || game >= m_gameListIndex.size() ||
        kvplat::NetGetInfoBlock(m_networkHandle, static_cast<int32_t>(m_gameListIndex[game]), &entry) < 0 ||
        !entry)
        return fail(1);
    if (m_gamesFound[game].version != kLanProtocolVersion)
        return fail(5);
    NetworkPeer& host = m_peers[0];
    host = NetworkPeer();
    if (kvplat::NetInitConnect(m_networkHandle, &host.link) != kvplat::kNetOk)
        return fail(3);
    uint8_t joinData[kJoinDataSize] = {kLanProtocolVersion, 0, 0, 0, 0, 0, 0, 0};
    if (kvplat::NetLanJoinGame(m_networkHandle, &host.link, entry, joinData, kJoinDataSize,
                               kvplat::NetGetSettings().searchPort) != kvplat::kNetOk)
        return fail(4);
    kvplat::NetConnectSettings(m_networkHandle, &host.link, kJoinedGamesClient[0], kJoinedGamesClient[1],
                               kJoinedGamesClient[2]);
    host.state = 3;
    host.chunkCredits = kChunkCreditsAtStart;
    m_expectedMark = kWorldStateChunkMark;
    m_receivingMark = 0;
    m_joinError = 0;
    StoreRole(kRoleJoined);
}

// --- host ---

bool CGameSession::HostPass(uint32_t now) {
    if (m_listening)
        AcceptRequest();
    Gather();
    return Broadcast(now);
}

void CGameSession::RecountSlots() {
    uint16_t players = 1;
    uint16_t open = 1;
    for (uint32_t slot = 1; slot < kMaxPeers; ++slot) {
        players += m_peers[slot].state >= 2 ? 1 : 0;
        open += m_peers[slot].state != 0 ? 1 : 0;
    }
    if (players == m_gameInfo.players && open == m_gameInfo.openSlots)
        return;
    m_gameInfo.players = players;
    m_gameInfo.openSlots = open;
    if (!m_networkHandle)
        return;
    std::vector<uint8_t> image;
    m_gameInfo.WriteTo(image);
    kvplat::NetUpdateInfoBlock(m_networkHandle, image.data() + kGameInfoPublishedFrom,
                               kGameInfoPublishedSize);
}

void CGameSession::AcceptRequest() {
    uint8_t request[kvplat::kNetRequestBufferSize] = {};
    if (kvplat::NetCheckForRequests(m_networkHandle, request, sizeof(request)) > 0) {
        ByteReader r(request, sizeof(request));
        r.Skip(kvplat::kNetRequestIdOffset);
        const uint32_t requester = r.U32();
        r.Skip(kvplat::kNetRequestDataOffset - kvplat::kNetRequestIdOffset - 4);
        const uint32_t version = r.U32();
        bool owned = false;
        for (uint32_t slot = 1; slot < kMaxPeers; ++slot)
            owned = owned || (m_peers[slot].state >= 2 && m_peers[slot].remoteId == requester);
        if (version != kLanProtocolVersion) {
            kvplat::NetKickRequest(m_networkHandle, requester);
        } else if (!owned) {
            uint32_t free = 0;
            for (uint32_t slot = 1; slot < kMaxPeers && free == 0; ++slot)
                if (m_peers[slot].state == 1)
                    free = slot;
            NetworkPeer* peer = free ? &m_peers[free] : nullptr;
            if (!peer || kvplat::NetInitConnect(m_networkHandle, &peer->link) != kvplat::kNetOk) {
                kvplat::NetKickRequest(m_networkHandle, requester);
            } else if (kvplat::NetAcceptRequest(m_networkHandle, &peer->link, requester) == kvplat::kNetOk) {
                peer->remoteId = requester;
                peer->sequence = 0;
                kvplat::NetConnectSettings(m_networkHandle, &peer->link, kHostConnect[0], kHostConnect[1],
                                           kHostConnect[2]);
                peer->transferOffset = 0;
                peer->chunkCredits = kChunkCreditsAtStart;
                peer->state = 2;
            } else {
                kvplat::NetKickRequest(m_networkHandle, requester);
                kvplat::NetCloseConnect(m_networkHandle, &peer->link);
            }
        }
    }
    RecountSlots();
}

void CGameSession::FreeSlot(uint32_t slot) {
    NetworkPeer& peer = m_peers[slot];
    kvplat::NetCloseConnect(m_networkHandle, &peer.link);
    peer = NetworkPeer();
    peer.chunkCredits = kChunkCreditsAtStart;
    peer.state = 1;
}

void CGameSession::Gather() {
    for (uint32_t slot = 1; slot < kMaxPeers; ++slot) {
        NetworkPeer& peer = m_peers[slot];
        if (peer.state < 2 || peer.awaitingTrader)
            continue;
        uint8_t message[kCommandPacketSize];
        uint32_t length = 0;
        const int32_t result =
            kvplat::NetReceiveMessage(m_networkHandle, message, sizeof(message), &peer.link, &length);
        if (Gone(result)) {
            // Nothing more comes from a connection that is gone: the slot is free for a new player.
            FreeSlot(slot);
            RecountSlots();
            continue;
        }
        if (result != kvplat::kNetOk)
            continue;
        CCommandPacket block;
        if (!ReadClientMessage(block, message, length)) {
            ReportMessage("Peer " + std::to_string(slot) + " sent a malformed message (" +
                          std::to_string(length) + " bytes) and was disconnected");
            FreeSlot(slot);
            RecountSlots();
            continue;
        }
        // The host relays the commands to every peer, so what a client may not send stops here.
        // What it may send carries the sender's stamp: its slot and the trader it plays, over
        // whatever the client wrote there.
        uint32_t kept = 0;
        for (uint32_t i = 0; i < block.m_count; ++i) {
            GameCommand cmd = block.m_cmds[i];
            if (ClientMayRelay(cmd, slot)) {
                StampCommand(cmd, slot, peer.playedTrader);
                block.m_cmds[kept++] = cmd;
                if (CommandTypeOf(cmd) == CMD_CREATE_PLAYER_TRADER)
                    peer.awaitingTrader = true;
            } else {
                ReportMessage("Dropped command " + std::to_string(CommandTypeOf(cmd)) + " of peer " +
                              std::to_string(slot) + ": only the host or its own slot may send it");
            }
        }
        block.m_count = static_cast<uint16_t>(kept);
        if (peer.state == 2)
            peer.state = m_keptWorldState.empty() ? 3 : 4;
        if (!m_outputRing.Write(block))
            ReportMessage("Commands of peer " + std::to_string(slot) + " were lost: no memory for the queue");
    }

    // The host's own commands follow the clients' of this pass.
    LockOutgoingNet();
    while (m_outgoing.m_count > 0) {
        if (!m_outputRing.Write(m_outgoing))
            break;  // what was not written stays queued for the next pass
        m_outgoing.ShiftChain();
    }
    m_outgoingBusyNet.store(0, std::memory_order_seq_cst);
}

bool CGameSession::SendBlockTo(uint32_t slot, const CCommandPacket& block) {
    NetworkPeer& peer = m_peers[slot];
    CCommandPacket out = block;
    out.m_sequence = peer.sequence + 1;
    out.m_destSlot = static_cast<uint16_t>(slot);
    const std::vector<uint8_t> image = Image(out);
    for (uint32_t attempt = 0; attempt <= kSendRetries; ++attempt) {
        uint32_t length = static_cast<uint32_t>(image.size());
        const int32_t result =
            kvplat::NetSendMessage(m_networkHandle, image.data(), length, &peer.link, &length);
        if (result == kvplat::kNetOk) {
            ++peer.sequence;
            return true;
        }
        if (Gone(result))
            break;
    }
    FreeSlot(slot);
    RecountSlots();
    return false;
}

bool CGameSession::Broadcast(uint32_t now) {
    CCommandPacket block;
    bool send = false;
    if (!m_outputRing.IsEmpty()) {
        m_outputRing.Read(block);
        send = true;
    } else if (now < m_lastSendTime || now - m_lastSendTime > kKeepAliveMs) {
        send = true;
    }
    if (send)
        m_lastSendTime = now;
    bool moved = block.m_count == kCommandBlockSlots;
    for (uint32_t slot = 1; slot < kMaxPeers; ++slot) {
        NetworkPeer& peer = m_peers[slot];
        if (peer.state < 3)
            continue;
        if (peer.state >= 4 && SendStateChunk(slot))
            moved = true;
        if (send && peer.state >= 3)
            SendBlockTo(slot, block);
    }
    if (send)
        FeedExecution(block);
    DrainIncoming();
    return moved;
}

// --- feeding the execution block (host and client alike) ---

bool CGameSession::HoldingBack() const {
    return m_role != 0 && (m_peers[0].state >= 4 || m_stateArrived.load(std::memory_order_acquire) != 0);
}

void CGameSession::FeedExecution(CCommandPacket& block) {
    if (block.CommandCount() == 0)
        return;
    auto toRing = [&] {
        if (!m_inputRing.Write(block))
            ReportMessage("Received commands were lost: no memory for the queue");
    };
    if (HoldingBack())
        return toRing();
    // The execution block's count is read only inside the handshake: the main thread empties
    // the block inside its own.
    m_executionBusyNet.store(1, std::memory_order_seq_cst);
    if (m_executionBusyMain.load(std::memory_order_seq_cst) != 0 ||
        m_execution.m_count >= kCommandBlockSlots) {
        m_executionBusyNet.store(0, std::memory_order_seq_cst);
        return toRing();
    }
    m_inputRing.Read(m_execution);
    if (m_inputRing.IsEmpty())
        m_execution.TakeFrom(block);
    m_executionBusyNet.store(0, std::memory_order_seq_cst);
    if (block.m_count > 0)
        toRing();
}

void CGameSession::DrainIncoming() {
    if (m_inputRing.IsEmpty() || HoldingBack())
        return;
    m_executionBusyNet.store(1, std::memory_order_seq_cst);
    if (m_executionBusyMain.load(std::memory_order_seq_cst) == 0 && m_execution.m_count < kCommandBlockSlots)
        m_inputRing.Read(m_execution);
    m_executionBusyNet.store(0, std::memory_order_seq_cst);
}

// --- client ---

void CGameSession::LockOutgoingNet() {
    for (;;) {
        m_outgoingBusyNet.store(1, std::memory_order_seq_cst);
        if (m_outgoingBusyMain.load(std::memory_order_seq_cst) == 0)
            return;
        m_outgoingBusyNet.store(0, std::memory_order_seq_cst);
        kvplat::Sleep(1);
    }
}

void CGameSession::PostFromNetwork(const GameCommand& cmd) {
    LockOutgoingNet();
    if (!m_outgoing.Append(cmd))
        ReportMessage("A network command could not be queued: no memory");
    m_outgoingBusyNet.store(0, std::memory_order_seq_cst);
}

bool CGameSession::ClientPass(uint32_t now) {
    bool moved = false;
    NetworkPeer& host = m_peers[0];
    for (;;) {
        uint8_t message[kCommandPacketSize];
        uint32_t length = 0;
        const int32_t result =
            kvplat::NetReceiveMessage(m_networkHandle, message, sizeof(message), &host.link, &length);
        if (Gone(result)) {
            EndSession();
            return false;
        }
        if (result != kvplat::kNetOk)
            break;
        CCommandPacket block;
        const uint32_t known = m_role > 0 ? static_cast<uint32_t>(m_role) : 0;
        if (!ReadHostMessage(block, message, length, known)) {
            ReportMessage("The host sent a malformed message (" + std::to_string(length) +
                          " bytes); the network game ends");
            EndSession();
            return false;
        }
        host.sequence = block.m_sequence;
        if (m_role != block.m_destSlot)
            StoreRole(block.m_destSlot);  // the first message names the slot; it never changes
        if (block.IsStateChunk()) {
            if (!ReceiveStateChunk(message)) {
                EndSession();
                return false;
            }
            moved = true;
            continue;
        }
        moved = moved || block.m_count == kCommandBlockSlots;
        FeedExecution(block);
    }
    DrainIncoming();
    ClientSend(now);
    return moved;
}

void CGameSession::ClientSend(uint32_t now) {
    // A joined client speaks first: the host sends nothing to a connection until its first
    // message has arrived, and that message carries no slot, so it goes before the slot is known.
    if (m_role < 1 && m_role != kRoleJoined)
        return;
    m_outgoingBusyNet.store(1, std::memory_order_seq_cst);
    if (m_outgoingBusyMain.load(std::memory_order_seq_cst) != 0) {
        m_outgoingBusyNet.store(0, std::memory_order_seq_cst);
        kvplat::Sleep(1);
        m_outgoingBusyNet.store(1, std::memory_order_seq_cst);
        if (m_outgoingBusyMain.load(std::memory_order_seq_cst) != 0) {
            m_outgoingBusyNet.store(0, std::memory_order_seq_cst);
            return;
        }
    }
    if (m_outgoing.m_count > 0) {
        m_lastSendTime = now;
        CCommandPacket out = m_outgoing;
        out.m_sequence = m_tickForPeers.load(std::memory_order_relaxed);
        out.m_destSlot = kFromClient;
        const std::vector<uint8_t> image = Image(out);
        bool sent = false;
        for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
            uint32_t length = static_cast<uint32_t>(image.size());
            const int32_t result =
                kvplat::NetSendMessage(m_networkHandle, image.data(), length, &m_peers[0].link, &length);
            if (result == kvplat::kNetOk)
                sent = true;
            else if (Gone(result)) {
                m_outgoingBusyNet.store(0, std::memory_order_seq_cst);
                EndSession();
                return;
            }
        }
        if (sent) {
            m_outgoing.m_count = 0;
            m_outgoing.ShiftChain();
        }
    }
    m_outgoingBusyNet.store(0, std::memory_order_seq_cst);
}
