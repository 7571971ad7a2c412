#pragma once
// What a scripted LAN client sends: its join request and its command messages to the host.
#include <cstdint>
#include <vector>

#include "common/ByteIO.h"
#include "common/GameCommand.h"
#include "session/GameSession.h"

inline std::vector<uint8_t> JoinData(uint32_t version = kLanProtocolVersion) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.U32(version);
    w.U32(0);
    return out;
}

inline std::vector<uint8_t> ClientMessage(std::vector<GameCommand> cmds) {
    CCommandPacket packet;
    packet.m_destSlot = kFromClient;
    for (const GameCommand& c : cmds)
        packet.m_cmds[packet.m_count++] = c;
    std::vector<uint8_t> out;
    ByteWriter w(out);
    packet.WriteTo(w);
    return out;
}
