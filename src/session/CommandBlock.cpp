/*
 * Moves commands between packets, converts packets to and from their wire image, and manages the
 * chain of blocks that forms a queue. Append fills the chain from the front; once the head has
 * been emptied, ShiftChain pulls the second block's commands into it, so the head object itself
 * stays in place. TakeFrom and DropFront keep the commands in order throughout.
 */
#include "session/CommandBlock.h"

#include <new>

void CCommandPacket::Reset() {
    m_count = 0;
    m_destSlot = 0xFFFF;
    for (GameCommand& c : m_cmds)
        c.type = kEmptyCommandSlot;
}

bool CCommandPacket::TakeFrom(CCommandPacket& src) {
    uint32_t have = CommandCount();
    uint32_t srcCount = src.CommandCount();
    // With 50 commands here and 5 in src, 2 are moved and 3 remain at the front of src.
    uint32_t n = kCommandBlockSlots - have;
    if (n > srcCount)
        n = srcCount;
    for (uint32_t i = 0; i < n; ++i)
        m_cmds[have + i] = src.m_cmds[i];
    m_count = static_cast<uint16_t>(have + n);
    src.DropFront(n);
    return src.m_count > 0;
}

void CCommandPacket::DropFront(uint32_t n) {
    const uint32_t count = CommandCount();
    if (n > count)
        n = count;
    // Copying upwards is safe in place because each target lies at or before its source.
    for (uint32_t i = n; i < count; ++i)
        m_cmds[i - n] = m_cmds[i];
    m_count = static_cast<uint16_t>(count - n);
}

size_t CCommandPacket::WireSize() const {
    if (IsStateChunk())
        return kCommandPacketSize;
    return kCommandPacketHeaderSize + CommandCount() * sizeof(GameCommand);
}

void CCommandPacket::WriteTo(ByteWriter& w) const {
    w.U32(m_reserved0);
    w.U32(m_reserved1);
    w.U32(m_sequence);
    w.U16(m_destSlot);
    w.U16(IsStateChunk() ? m_count : static_cast<uint16_t>(CommandCount()));
    uint32_t slots = IsStateChunk() ? kCommandBlockSlots : CommandCount();
    for (uint32_t i = 0; i < slots; ++i) {
        w.U32(m_cmds[i].type);
        w.U32(m_cmds[i].p1);
        w.U32(m_cmds[i].p2);
        w.U32(m_cmds[i].p3);
        w.U32(m_cmds[i].p4);
    }
}

bool CCommandPacket::ReadFrom(const void* data, size_t size) {
    if (!data || size < kCommandPacketHeaderSize)
        return false;
    ByteReader r(data, size);
    // Parsed into a local packet, so that a rejected message leaves this one untouched.
    CCommandPacket in;
    in.m_reserved0 = r.U32();
    in.m_reserved1 = r.U32();
    in.m_sequence = r.U32();
    in.m_destSlot = r.U16();
    in.m_count = r.U16();
    uint32_t slots;
    if (in.IsStateChunk()) {
        if (size != kCommandPacketSize)
            return false;
        slots = kCommandBlockSlots;
    } else {
        // This limit keeps the loop below inside m_cmds. A count of 3 then needs exactly 76 bytes.
        if (in.m_count > kCommandBlockSlots)
            return false;
        if (size != kCommandPacketHeaderSize + in.m_count * sizeof(GameCommand))
            return false;
        slots = in.m_count;
    }
    for (uint32_t i = 0; i < slots; ++i) {
        in.m_cmds[i].type = r.U32();
        in.m_cmds[i].p1 = r.U32();
        in.m_cmds[i].p2 = r.U32();
        in.m_cmds[i].p3 = r.U32();
        in.m_cmds[i].p4 = r.U32();
    }
    if (!r.Ok())
        return false;
    *this = in;
    return true;
}

bool CCommandBlock::Append(const GameCommand& cmd) {
    CCommandBlock* b = this;
    for (;;) {
        // A block whose count is a chunk mark is above the limit too, and is passed over as full.
        if (b->m_count < kCommandBlockSlots) {
            b->m_cmds[b->m_count++] = cmd;
            return true;
        }
        if (!b->m_next)
            break;
        b = b->m_next;
    }
    CCommandBlock* added = CommandQueueAlloc::Allow() ? new (std::nothrow) CCommandBlock : nullptr;
    if (!added)
        return false;
    added->m_cmds[0] = cmd;
    added->m_count = 1;
    b->m_next = added;
    return true;
}

void CCommandBlock::ShiftChain() {
    m_count = 0;
    CCommandBlock* second = m_next;
    if (!second)
        return;
    // The head is empty here, so all commands of the second block fit.
    TakeFrom(*second);
    m_next = second->m_next;
    // Must be cleared before the delete, as the destructor would otherwise free the rest of the
    // chain, which the head now owns.
    second->m_next = nullptr;
    delete second;
}

void CCommandBlock::FreeChain() {
    // Walk the chain instead of recursing through the destructors: a long backlog must
    // not exhaust the stack.
    CCommandBlock* b = m_next;
    m_next = nullptr;
    while (b) {
        CCommandBlock* following = b->m_next;
        b->m_next = nullptr;
        delete b;
        b = following;
    }
}

uint32_t CCommandBlock::ChainLength() const {
    uint32_t n = 0;
    for (const CCommandBlock* b = this; b; b = b->m_next)
        ++n;
    return n;
}
