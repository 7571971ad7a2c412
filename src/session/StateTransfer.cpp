// Sending a loaded game to a joining client: the host sends its kept files byte for byte in
// chunks of 1024 bytes, at most four ahead of the client's acknowledgement; the client
// collects them on the network thread and the main thread loads them once both have arrived.
#include <algorithm>
#include <cstring>
#include <string>

#include "common/ByteIO.h"
#include "common/CommandTypes.h"
#include "common/Indexes.h"
#include "common/LzPacker.h"
#include "common/MessageSink.h"
#include "common/Random.h"
#include "common/Views.h"
#include "session/GameSession.h"
#include "session/RunningGame.h"
#include "world/LabourRequestList.h"
#include "world/StatHistory.h"
#include "world/World.h"

namespace {
constexpr uint32_t kCreditsPerAck = 4;
constexpr uint16_t kComputerFreeToTake = 0x8001;
constexpr uint16_t kFirstPlayerTraderIndex = 20;

// The unpacked content of a transferred file; false when its header is damaged, too large,
// or the memory cannot be had.
bool UnpackFile(const std::vector<uint8_t>& file, std::vector<uint8_t>& image, std::string& why) {
    const LzStatus status = LzUnpackImage(file.data(), file.size(), &image);
    if (status != LzStatus::Ok)
        why = LzStatusText(status);
    return status == LzStatus::Ok;
}
}  // namespace

bool CGameSession::SendStateChunk(uint32_t slot) {
    if (slot < 1 || slot >= kMaxPeers)
        return false;
    NetworkPeer& peer = m_peers[slot];
    if (peer.chunkCredits == 0)
        return false;
    const bool world = peer.state == 4;
    const std::vector<uint8_t>& file = world ? m_keptWorldState : m_keptStatistics;
    const uint32_t size = static_cast<uint32_t>(file.size());
    const uint32_t offset = std::min(peer.transferOffset, size);
    const bool last = !(offset + kChunkBytes < size);
    const uint32_t count = last ? size - offset : static_cast<uint32_t>(kChunkBytes);
    if (last && !world)
        peer.chunkCredits = 1;

    std::vector<uint8_t> message;
    message.reserve(kCommandPacketSize);
    ByteWriter w(message);
    w.Zeros(8);
    w.U32(peer.sequence + 1);
    w.U16(static_cast<uint16_t>(slot));
    w.U16(world ? kWorldStateChunkMark : kStatisticsChunkMark);
    w.U32(size);
    w.Bytes(file.data() + offset, count);
    w.Zeros(kCommandPacketSize - message.size());

    uint32_t length = kCommandPacketSize;
    const int32_t result =
        kvplat::NetSendMessage(m_networkHandle, message.data(), length, &peer.link, &length);
    if (result == kvplat::kNetOk) {
        --peer.chunkCredits;
        ++peer.sequence;
        peer.transferOffset = last ? 0 : offset + count;
        if (last)
            peer.state = world ? 5 : 3;
        return true;
    }
    if (result == kvplat::kNetClosed || result == kvplat::kNetBroken) {
        // The transfer is given up; the next failed command send frees the slot.
        peer.state = 3;
        return false;
    }
    return true;
}

bool CGameSession::ReceiveStateChunk(const uint8_t* message) {
    NetworkPeer& host = m_peers[0];
    if (StateArrived())
        return false;  // one transfer per join; the main thread still reads the last one
    ByteReader r(message, kCommandPacketSize);
    r.Skip(14);
    const uint16_t mark = r.U16();
    const uint32_t total = r.U32();
    if (mark != kWorldStateChunkMark && mark != kStatisticsChunkMark)
        return false;
    const bool world = mark == kWorldStateChunkMark;
    std::vector<uint8_t>& file = world ? m_receivedWorldState : m_receivedStatistics;

    if (m_receivingMark == 0) {
        // The first chunk of a file: the world state comes first, then the statistics.
        if (mark != m_expectedMark || total > kMaxTransferSize) {
            ReportMessage("The host's state transfer starts with a wrong or oversized file");
            return false;
        }
        try {
            file.assign(total, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_receivingMark = mark;
        host.state = world ? 4 : 5;
        host.transferOffset = 0;
        if (world)
            host.chunkCredits = 0;
    } else if (mark != m_receivingMark || total != file.size()) {
        ReportMessage("The host's state transfer changed its file or size midway");
        return false;
    }

    const uint32_t offset = host.transferOffset;
    const uint32_t remaining = total - offset;  // offset < total: it only grows in whole chunks below total
    const uint32_t ownSlot = m_role > 0 ? static_cast<uint32_t>(m_role) : 0;
    if (remaining > kChunkBytes) {
        std::memcpy(file.data() + offset, message + kChunkDataOffset, kChunkBytes);
        host.transferOffset = offset + static_cast<uint32_t>(kChunkBytes);
        if (++host.chunkCredits == kCreditsPerAck) {
            host.chunkCredits = 0;
            PostFromNetwork(GameCommand(CMD_STATE_CHUNK_ACK, ownSlot));
        }
        return true;
    }
    if (remaining > 0)
        std::memcpy(file.data() + offset, message + kChunkDataOffset, remaining);
    host.transferOffset = 0;
    m_receivingMark = 0;
    if (world) {
        host.state = 5;
        host.chunkCredits = 0;
        m_expectedMark = kStatisticsChunkMark;
        PostFromNetwork(GameCommand(CMD_STATE_CHUNK_ACK, ownSlot));
        return true;
    }
    // Both files are here: the main thread loads them; command blocks wait until it has.
    host.state = 3;
    m_expectedMark = kWorldStateChunkMark;
    m_stateArrived.store(1, std::memory_order_release);
    return true;
}

bool CGameSession::LoadTransferredState() {
    std::string why;
    std::vector<uint8_t> image;
    if (!UnpackFile(m_receivedWorldState, image, why)) {
        ReportMessage("The host's saved game could not be unpacked: " + why);
        return false;
    }
    if (const RouterLoadResult router = EnsureSeaRouter(); !router.ok) {
        ReportMessage("The host's saved game cannot be loaded: " + router.reason);
        return false;
    }
    // The world is emptied as for every load; the session's role, queues and connections stay.
    // A load that fails puts the running world back, so the ended session leaves it whole.
    RunningGame running(*this);
    m_running = 0;
    ResetWorldStores();
    if (!LoadState(image.data(), image.size(), &why)) {
        running.Restore();
        ReportMessage("The host's saved game could not be loaded: " + why);
        return false;
    }
    for (uint32_t t = kFirstPlayerTraderIndex; t < g_World.GetTraderCount(); ++t) {
        CTrader* trader = g_World.GetTrader(static_cast<uint16_t>(t));
        if (trader->m_flags == 0)
            trader->m_flags = kComputerFreeToTake;
    }
    running.KeepRandom();
    StartSharedGame();
    return true;
}

void CGameSession::StartSharedGame() {
    // Neither the generator nor the towns' daily scratch (emptied before each use) is part of a
    // saved game, yet the digest every machine compares covers both. So the host that offers a
    // loaded game and each client that loads the files it sends start them alike: the generator
    // from the loaded world's tick, the scratch empty.
    g_SimRandom.Seed(g_World.GetTick());
    g_LabourRequests.Clear();
    // Nor are the waypoint lists: a list half built on one machine would later send a ship
    // there alone.
    for (uint32_t t = 0; t < g_World.GetTraderCount(); ++t)
        g_World.GetTrader(static_cast<uint16_t>(t))->m_waypoints.reset();
}

void CGameSession::LoadTransferredStats() {
    // A history that does not arrive whole or cannot be read leaves the client with an empty
    // one; the game goes on.
    std::string why;
    std::vector<uint8_t> image;
    if (m_receivedStatistics.empty()) {
        g_StatHistory.Clear();
    } else if (!UnpackFile(m_receivedStatistics, image, why)) {
        ReportMessage("The host's statistics could not be unpacked: " + why);
        g_StatHistory.Clear();
    } else {
        g_StatHistory.LoadImage(image, "the host's game");
    }
}

void CGameSession::LoadArrivedState() {
    if (!StateArrived())
        return;
    const bool loaded = LoadTransferredState();
    // A world that failed to load keeps the running game's history with it.
    if (loaded)
        LoadTransferredStats();
    {
        std::lock_guard<std::mutex> lock(m_netMutex);
        m_receivedWorldState.clear();
        m_receivedStatistics.clear();
        if (!loaded)
            EndSession();
    }
    m_stateArrived.store(0, std::memory_order_release);
    if (loaded)
        Views().networkSetup->MarkStateArrived();
}
