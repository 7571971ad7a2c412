#pragma once
// Command packets and the chained queue blocks built on them. A packet holds up to 52
// commands behind a 16-byte header; its byte image is also the LAN message, so one
// frame's commands, one queue block and one network message are the same thing.
#include <cstddef>
#include <cstdint>

#include "common/ByteIO.h"
#include "common/GameCommand.h"

constexpr uint32_t kCommandBlockSlots = 52;
constexpr size_t kCommandPacketHeaderSize = 16;
constexpr size_t kCommandPacketSize =
    kCommandPacketHeaderSize + kCommandBlockSlots * sizeof(GameCommand);  // 1056
static_assert(kCommandPacketSize == 1056, "the command packet is a 1056-byte image");

// Count words with bit 15 set mark a state-transfer chunk instead of commands.
constexpr uint16_t kWorldStateChunkMark = 0xFFFE;
constexpr uint16_t kStatisticsChunkMark = 0xFFFF;

// Allocation of chained blocks, ring pages and ring tables goes through this budget so
// tests can make a chosen allocation fail. A negative budget never fails; otherwise each
// allocation uses one unit and fails once the budget is used up.
struct CommandQueueAlloc {
    static inline int s_budget = -1;
    static bool Allow() {
        if (s_budget < 0)
            return true;
        if (s_budget == 0)
            return false;
        --s_budget;
        return true;
    }
};

// The packet image: header words and 52 command slots. The session's execution block is
// a bare packet.
struct CCommandPacket {
    uint32_t m_reserved0 = 0;  // 0 when a block is constructed
    uint32_t m_reserved1 = 0;  // never set
    uint32_t m_sequence = 0;   // peer message counter, sender's world tick or chunk counter
    uint16_t m_destSlot = 0xFFFF;
    uint16_t m_count = 0;  // 0..52 commands, or a chunk mark
    GameCommand m_cmds[kCommandBlockSlots];

    CCommandPacket() { Reset(); }

    // Count 0, no destination, every slot marked empty (the parameters stay).
    void Reset();
    // Number of meaningful command slots: the count, but never more than 52 (a chunk or
    // a damaged count yields 0 commands).
    uint32_t CommandCount() const { return m_count <= kCommandBlockSlots ? m_count : 0; }
    bool IsStateChunk() const { return m_count == kWorldStateChunkMark || m_count == kStatisticsChunkMark; }

    // Moves commands from the front of src into the free slots of this packet, in order,
    // until this one holds 52 or src is empty; the rest of src moves to its front.
    // Returns true when src still holds commands.
    bool TakeFrom(CCommandPacket& src);
    // Drops the first n commands; the rest move to the front, in order.
    void DropFront(uint32_t n);

    // Bytes this packet occupies on the wire: 16 + 20 x count for commands, the whole
    // 1056 bytes for a state chunk.
    size_t WireSize() const;
    // Appends the wire image to the writer.
    void WriteTo(ByteWriter& w) const;
    // Takes a received message. The whole message is rejected (false, this packet
    // unchanged) unless it is a command message of exactly 16 + 20 x count bytes with a
    // count of at most 52, or a state chunk of exactly 1056 bytes.
    [[nodiscard]] bool ReadFrom(const void* data, size_t size);
};

// A packet followed by the next block of a chain. The chain behind a block is owned by it.
class CCommandBlock : public CCommandPacket {
public:
    CCommandBlock() = default;
    ~CCommandBlock() { FreeChain(); }
    CCommandBlock(const CCommandBlock&) = delete;
    CCommandBlock& operator=(const CCommandBlock&) = delete;

    // Appends the command to the first block of the chain (from this one) that has room;
    // links a new block behind the last one when all are full. False when that block
    // cannot be allocated: the command was not queued and nothing changed.
    [[nodiscard]] bool Append(const GameCommand& cmd);
    // On the head of a chain: count 0, then the second block's commands move into the head
    // and the second block is unlinked and freed. Used right after the head was emptied.
    void ShiftChain();
    // Frees every block behind this one.
    void FreeChain();

    CCommandBlock* Next() const { return m_next; }
    // Number of blocks in the chain starting at this one.
    uint32_t ChainLength() const;

private:
    CCommandBlock* m_next = nullptr;
};
