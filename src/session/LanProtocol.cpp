#include "session/LanProtocol.h"

#include <algorithm>
#include <cstring>

#include "common/ByteIO.h"
#include "common/CommandTypes.h"
#include "common/FieldLayout.h"
#include "common/SaveVersions.h"
#include "session/CommandTable.h"

void GameInfoBlock::SetName(std::string_view text) {
    std::memset(name, 0, sizeof(name));
    std::memcpy(name, text.data(), std::min(text.size(), kGameNameBytes - 1));
}

std::string GameInfoBlock::Name() const { return std::string(name, strnlen(name, kGameNameBytes)); }

void GameInfoBlock::WriteTo(std::vector<uint8_t>& out) const {
    ByteWriter w(out);
    w.Bytes(library, sizeof(library));
    fields::Write(GameSettings::SaveLayout(), settings, w, kSaveVersion);
    w.U16(openSlots);
    w.U16(players);
    w.U16(loadedGame);
    w.U16(version);
    w.Bytes(name, sizeof(name));
}

bool GameInfoBlock::ReadFrom(const uint8_t* data, size_t size) {
    if (!data || size < kGameInfoSize)
        return false;
    const char* text = reinterpret_cast<const char*>(data + kGameInfoSize - kGameNameBytes);
    if (strnlen(text, kGameNameBytes) >= kGameNameBytes)
        return false;
    ByteReader r(data, kGameInfoSize);
    GameInfoBlock in;
    std::memcpy(in.library, data, sizeof(in.library));
    r.Skip(sizeof(in.library));
    fields::Read(GameSettings::SaveLayout(), in.settings, r, kSaveVersion);
    in.openSlots = r.U16();
    in.players = r.U16();
    in.loadedGame = r.U16();
    in.version = r.U16();
    std::memcpy(in.name, text, kGameNameBytes);
    if (!r.Ok())
        return false;
    *this = in;
    return true;
}

std::vector<GameInfoBlock> ParseGameList(const uint8_t* data, size_t size, uint32_t count,
                                         std::vector<uint32_t>* indexes) {
    std::vector<GameInfoBlock> games;
    if (indexes)
        indexes->clear();
    if (!data)
        return games;
    const size_t whole = std::min<size_t>({count, kMaxGamesFound, size / kGameInfoSize});
    for (size_t i = 0; i < whole; ++i) {
        GameInfoBlock game;
        if (game.ReadFrom(data + i * kGameInfoSize, kGameInfoSize)) {
            games.push_back(game);
            if (indexes)
                indexes->push_back(static_cast<uint32_t>(i));
        }
    }
    return games;
}

bool ReadClientMessage(CCommandPacket& out, const uint8_t* data, size_t size) {
    CCommandPacket in;
    if (!in.ReadFrom(data, size))
        return false;
    if (in.IsStateChunk() || in.m_count == 0 || in.m_destSlot != kFromClient)
        return false;
    out = in;
    return true;
}

bool ReadHostMessage(CCommandPacket& out, const uint8_t* data, size_t size, uint32_t knownSlot) {
    CCommandPacket in;
    if (!in.ReadFrom(data, size))
        return false;
    if (in.m_destSlot < 1 || in.m_destSlot >= 8)
        return false;
    if (knownSlot != 0 && in.m_destSlot != knownSlot)
        return false;
    out = in;
    return true;
}

// The host relays every client's commands to all peers, so a client could otherwise run
// the host's session commands or speak for another player. What a client may send:
// - never: building or starting the world (149..152), time steps (156), the game start
//   (158), stopping time (161), the lobby's slot list and its closing (129), and speed
//   changes (160) other than a speed-mode request that keeps the three other values;
// - only for its own slot: lobby player, chat and slot pieces (127, 128, 130), its trader
//   (131, 132), chunk acknowledgements (157), its own leaving (159), chat text (162) and a
//   manual save it asks for (153 with its slot in p1);
// - world commands whose peer rule (next to the command table) says host only: never.
// Everything else is left to the handlers' own checks.
bool ClientMayRelay(const GameCommand& cmd, uint32_t senderSlot) {
    constexpr uint32_t kKeep = 0xFFFFFFFF;
    const uint32_t byteSlot = cmd.p1 & 0xFF;
    const uint32_t type = CommandTypeOf(cmd);
    switch (type) {
    case CMD_NEW_WORLD:
    case CMD_CREATE_TOWN_TRADERS:
    case CMD_CREATE_COMPETITORS:
    case CMD_START_HOT_SEAT:
    case CMD_ADVANCE_TIME:
    case CMD_START_NETWORK_GAME:
    case CMD_STOP_TIME:
    case CMD_LOBBY_SLOTS: return false;
    case CMD_SET_SPEED: return cmd.p1 == kKeep && cmd.p2 == kKeep && cmd.p4 == kKeep;
    case CMD_LOBBY_PLAYER:
    case CMD_LOBBY_CHAT:
    case CMD_CHAT_TEXT: return byteSlot == senderSlot;
    case CMD_LOBBY_RESET_SLOT:
    case CMD_CREATE_PLAYER_TRADER:
    case CMD_TAKE_OVER_TRADER:
    case CMD_STATE_CHUNK_ACK:
    case CMD_PLAYER_LEFT:
    case CMD_SAVE_GAME: return cmd.p1 == senderSlot;
    default: break;
    }
    if (type <= kLastWorldCommand)
        return PeerRuleOf(type).rule != PeerRule::HostOnly;
    return true;
}
