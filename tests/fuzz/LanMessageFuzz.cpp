// Messages between LAN peers are outside input. The input is a run of messages, each behind a
// two-byte length, read either by the host gathering a client's messages or by a client
// receiving the host's, whose chunks go on into a real session's transfer. What passes the
// checks must be exactly what the checks promise; the first refused message ends the run,
// as it ends the session.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "session/CommandBlock.h"
#include "session/GameSession.h"
#include "session/LanProtocol.h"

namespace {
void Check(bool ok) {
    if (!ok)
        std::abort();
}

// The next message of the input, or false when it is used up.
bool NextMessage(const uint8_t*& data, size_t& size, const uint8_t*& message, size_t& length) {
    if (size < 2)
        return false;
    length = static_cast<size_t>(data[0] | data[1] << 8) % (kCommandPacketSize + 2);
    data += 2;
    size -= 2;
    if (length > size)
        length = size;
    message = data;
    data += length;
    size -= length;
    return true;
}

void HostGathers(const uint8_t* data, size_t size) {
    const uint8_t* message = nullptr;
    size_t length = 0;
    while (NextMessage(data, size, message, length)) {
        CCommandPacket packet;
        if (!ReadClientMessage(packet, message, length))
            return;
        Check(packet.m_count >= 1 && packet.m_count <= kCommandBlockSlots);
        Check(packet.m_destSlot == kFromClient && !packet.IsStateChunk());
        Check(length == 16 + 20 * static_cast<size_t>(packet.m_count));
    }
}

void ClientReceives(uint32_t knownSlot, const uint8_t* data, size_t size) {
    CGameSession session;
    session.m_role = static_cast<int32_t>(knownSlot);
    const uint8_t* message = nullptr;
    size_t length = 0;
    while (NextMessage(data, size, message, length)) {
        CCommandPacket packet;
        const uint32_t known = session.m_role > 0 ? static_cast<uint32_t>(session.m_role) : 0;
        if (!ReadHostMessage(packet, message, length, known))
            return;
        Check(packet.m_destSlot >= 1 && packet.m_destSlot < kMaxPeers);
        Check(known == 0 || packet.m_destSlot == known);
        Check(length == packet.WireSize());
        session.m_role = packet.m_destSlot;
        if (!packet.IsStateChunk())
            continue;
        Check(length == kCommandPacketSize);
        if (!session.ReceiveStateChunk(message))
            return;
        const NetworkPeer& host = session.m_peers[0];
        Check(session.m_receivedWorldState.size() <= kMaxTransferSize);
        Check(session.m_receivedStatistics.size() <= kMaxTransferSize);
        if (session.m_receivingMark != 0) {
            const auto& file = session.m_receivingMark == kWorldStateChunkMark ? session.m_receivedWorldState
                                                                               : session.m_receivedStatistics;
            Check(host.transferOffset < file.size());
        }
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    if (mode & 0x80)
        HostGathers(data, size);
    else
        ClientReceives(mode % kMaxPeers, data, size);
    return 0;
}
