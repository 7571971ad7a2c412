#pragma once
// What travels between the machines of a LAN game besides the command blocks themselves:
// the published game description, the checks every received message passes before it
// reaches a queue, and the rule which session commands a client may have relayed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/GameCommand.h"
#include "common/GameSettings.h"
#include "common/LzPacker.h"
#include "session/CommandBlock.h"

constexpr uint16_t kLanProtocolVersion = 86;
constexpr uint16_t kLanPublishPort = 18576;
constexpr uint16_t kLanSearchPort = 18577;
constexpr size_t kGameInfoSize = 84;
// The host publishes the description from this offset on; the bytes before it are the
// library's own.
constexpr size_t kGameInfoPublishedFrom = 20;
constexpr size_t kGameInfoPublishedSize = kGameInfoSize - kGameInfoPublishedFrom;
constexpr size_t kGameNameBytes = 16;  // at most 15 characters and the terminating zero
constexpr uint32_t kMaxGamesFound = 50;
constexpr size_t kGameListBytes = kMaxGamesFound * kGameInfoSize;  // 4200
// Destination word of a client's message.
constexpr uint16_t kFromClient = 0xFFFF;
// Join data: the protocol version and a zero word.
constexpr size_t kJoinDataSize = 8;
// Bytes of file in one state chunk, and where they start in the message.
constexpr size_t kChunkBytes = 1024;
constexpr size_t kChunkDataOffset = 20;
// The largest transferred file a client takes: the same cap as the save loaders'.
constexpr uint32_t kMaxTransferSize = kLzMaxImageSize;

// The published description of a hosted game.
struct GameInfoBlock {
    uint8_t library[kGameInfoPublishedFrom] = {};
    GameSettings settings;
    uint16_t openSlots = 8;
    uint16_t players = 1;
    uint16_t loadedGame = 0;
    uint16_t version = kLanProtocolVersion;
    char name[kGameNameBytes] = {};

    // Keeps at most 15 characters of the name.
    void SetName(std::string_view text);
    std::string Name() const;
    // The 84-byte image.
    void WriteTo(std::vector<uint8_t>& out) const;
    // Takes one 84-byte entry. False (this block unchanged) on a short entry or a name that
    // does not end within its 16 bytes.
    [[nodiscard]] bool ReadFrom(const uint8_t* data, size_t size);
};

// The whole entries of a search list: at most 50, never more than the bytes hold, each
// with a terminated name. Entries that fail are left out, so indexes name good entries.
// indexes (when given) receives each kept entry's position in the list.
std::vector<GameInfoBlock> ParseGameList(const uint8_t* data, size_t size, uint32_t count,
                                         std::vector<uint32_t>* indexes = nullptr);

// Host side: whether a received client message may enter the merge: a command message of
// 1..52 commands addressed to the host. Chunks, empty or malformed messages fail.
[[nodiscard]] bool ReadClientMessage(CCommandPacket& out, const uint8_t* data, size_t size);

// Client side: checks a message of the host. The slot at offset 12 must be 1..7 and equal
// the slot learnt before (0 when none was learnt yet).
[[nodiscard]] bool ReadHostMessage(CCommandPacket& out, const uint8_t* data, size_t size, uint32_t knownSlot);

// Whether the host relays a command that the client in the given slot sent (the stamp, if
// any, is not read: the host writes it after this check).
[[nodiscard]] bool ClientMayRelay(const GameCommand& cmd, uint32_t senderSlot);
