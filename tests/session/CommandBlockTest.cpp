/*
 * Checks the command queue's building blocks: a packet with 52 command slots, the block that links
 * such packets into a chain, and the packet's byte form. Commands are appended to the chain's
 * tail, taken from its head with TakeFrom, and ShiftChain then brings the next block forward. The
 * byte tests write a packet, read it back and feed in damaged messages. Numbered commands make any
 * loss, doubling or change of order visible.
 */
#include <gtest/gtest.h>

#include <vector>

#include "session/CommandBlock.h"

namespace {
GameCommand Numbered(uint32_t n) { return GameCommand(5, n, n * 3, 0, 0); }

// Fills a packet with commands numbered from `first`.
void Fill(CCommandPacket& p, uint32_t count, uint32_t first) {
    // Only the count is reset, so slots past `count` keep their old contents; `count` must not
    // exceed 52, as nothing here checks it.
    p.m_count = 0;
    for (uint32_t i = 0; i < count; ++i)
        p.m_cmds[p.m_count++] = Numbered(first + i);
}

// Restores unlimited allocation when a test that starves the queue ends.
struct AllocBudget {
    // The budget is the number of block allocations that may still succeed: with 0 the very next
    // one fails.
    explicit AllocBudget(int budget) { CommandQueueAlloc::s_budget = budget; }
    ~AllocBudget() { CommandQueueAlloc::s_budget = -1; }
};
}  // namespace

TEST(CommandBlock, ConstructedAndResetBlocksAreEmpty) {
    CCommandBlock b;
    EXPECT_EQ(b.m_reserved0, 0u);
    EXPECT_EQ(b.m_sequence, 0u);
    EXPECT_EQ(b.m_count, 0u);
    EXPECT_EQ(b.m_destSlot, 0xFFFF);
    EXPECT_EQ(b.Next(), nullptr);
    for (const GameCommand& c : b.m_cmds)
        EXPECT_EQ(c.type, kEmptyCommandSlot);

    Fill(b, 3, 7);
    b.m_destSlot = 2;
    b.Reset();
    EXPECT_EQ(b.m_count, 0u);
    EXPECT_EQ(b.m_destSlot, 0xFFFF);
    // Reset marks a slot empty through its type alone. Fill numbered the slots 7, 8 and 9, so slot
    // 1 still has 8 as its p1.
    EXPECT_EQ(b.m_cmds[1].type, kEmptyCommandSlot);
    EXPECT_EQ(b.m_cmds[1].p1, 8u);  // parameters stay
}

TEST(CommandBlock, AppendChainsAFurtherBlockPerFiftyTwoCommands) {
    struct Case {
        uint32_t commands;
        uint32_t blocks;
    };
    // The counts lie on both sides of a block's end: 52 fills the head, 53 needs a second block,
    // and 105 = 52 + 52 + 1 needs a third.
    for (Case c : {Case{52, 1}, Case{53, 2}, Case{104, 2}, Case{105, 3}}) {
        CCommandBlock head;
        for (uint32_t i = 0; i < c.commands; ++i)
            ASSERT_TRUE(head.Append(Numbered(i)));
        EXPECT_EQ(head.ChainLength(), c.blocks) << c.commands;
        // The head stays at 52 once it is full, so its count alone does not tell how much is
        // queued.
        EXPECT_EQ(head.m_count, 52u);
        // The last command sits in the last block, in posting order.
        const CCommandBlock* last = &head;
        while (last->Next())
            last = last->Next();
        EXPECT_EQ(last->m_cmds[last->m_count - 1], Numbered(c.commands - 1));
    }
}

TEST(CommandBlock, AppendReportsACommandThatCannotBeQueued) {
    CCommandBlock head;
    for (uint32_t i = 0; i < 52; ++i)
        ASSERT_TRUE(head.Append(Numbered(i)));
    {
        AllocBudget none(0);
        EXPECT_FALSE(head.Append(Numbered(52)));
        EXPECT_EQ(head.ChainLength(), 1u);
        EXPECT_EQ(head.m_count, 52u);
    }
    // The refused command left the chain as it was, so the same command can be appended again once
    // memory is available.
    EXPECT_TRUE(head.Append(Numbered(52)));
    ASSERT_EQ(head.ChainLength(), 2u);
    EXPECT_EQ(head.Next()->m_cmds[0], Numbered(52));
}

TEST(CommandBlock, TakeFromMovesIntoFreeSlotsAndCompactsTheSource) {
    struct Case {
        uint32_t dst;
        uint32_t src;
        uint32_t moved;
        bool srcLeft;
    };
    // The number moved is the smaller of the source's count and the destination's free slots: 40
    // used slots leave room for 12, so 40 of 52 stay behind. The result tells whether the source
    // still holds commands, which is why a full destination with an empty source gives false.
    for (Case c : {Case{0, 52, 52, false}, Case{40, 52, 12, true}, Case{52, 5, 0, true},
                   Case{52, 0, 0, false}, Case{10, 20, 20, false}}) {
        CCommandPacket dst;
        CCommandPacket src;
        Fill(dst, c.dst, 1000);
        Fill(src, c.src, 0);
        EXPECT_EQ(dst.TakeFrom(src), c.srcLeft) << c.dst << "/" << c.src;
        EXPECT_EQ(dst.m_count, c.dst + c.moved);
        EXPECT_EQ(src.m_count, c.src - c.moved);
        for (uint32_t i = 0; i < c.moved; ++i)
            EXPECT_EQ(dst.m_cmds[c.dst + i], Numbered(i));
        // What stays behind slides to the front: after 12 of 52 have moved, slot 0 holds number
        // 12.
        for (uint32_t i = 0; i < src.m_count; ++i)
            EXPECT_EQ(src.m_cmds[i], Numbered(c.moved + i));
    }
}

TEST(CommandBlock, ShiftChainPullsTheSecondBlockForward) {
    CCommandBlock alone;
    Fill(alone, 30, 0);
    // With no second block to pull forward, the shift simply drops the 30 commands, so a caller
    // must take them out first.
    alone.ShiftChain();
    EXPECT_EQ(alone.m_count, 0u);
    EXPECT_EQ(alone.Next(), nullptr);

    CCommandBlock head;
    for (uint32_t i = 0; i < 120; ++i)
        ASSERT_TRUE(head.Append(Numbered(i)));
    ASSERT_EQ(head.ChainLength(), 3u);
    CCommandPacket exec;
    // False speaks for the head block only; 68 of the 120 commands still wait in the blocks behind
    // it.
    EXPECT_FALSE(exec.TakeFrom(head));
    head.ShiftChain();
    EXPECT_EQ(head.ChainLength(), 2u);
    EXPECT_EQ(head.m_count, 52u);
    // The head object stays in place and takes over the second block's commands, 52 to 103; the
    // former third block, with the last 16, now follows it directly.
    EXPECT_EQ(head.m_cmds[0], Numbered(52));
    EXPECT_EQ(head.Next()->m_count, 16u);
    EXPECT_EQ(head.Next()->m_cmds[0], Numbered(104));
}

TEST(CommandBlock, FreeChainKeepsOnlyTheHead) {
    CCommandBlock head;
    for (uint32_t i = 0; i < 52 * 300; ++i)
        ASSERT_TRUE(head.Append(GameCommand(1, i)));
    EXPECT_EQ(head.ChainLength(), 300u);
    head.FreeChain();
    EXPECT_EQ(head.Next(), nullptr);
    EXPECT_EQ(head.m_count, 52u);
}

TEST(CommandPacket, WireImageCarriesTheUsedSlotsOnly) {
    CCommandPacket p;
    p.m_sequence = 0x01020304;
    p.m_destSlot = 3;
    Fill(p, 3, 10);
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    p.WriteTo(w);
    // The header takes 16 bytes and each command five 4-byte fields, so three commands make 76
    // bytes.
    ASSERT_EQ(bytes.size(), 16u + 3 * 20);
    EXPECT_EQ(p.WireSize(), bytes.size());
    EXPECT_EQ(bytes[8], 0x04);  // sequence, little-endian
    EXPECT_EQ(bytes[12], 3);    // destination slot
    EXPECT_EQ(bytes[14], 3);    // count
    EXPECT_EQ(bytes[16], 5);    // first command's type
    EXPECT_EQ(bytes[20], 10);   // and its p1

    CCommandPacket back;
    ASSERT_TRUE(back.ReadFrom(bytes.data(), bytes.size()));
    EXPECT_EQ(back.m_sequence, p.m_sequence);
    EXPECT_EQ(back.m_destSlot, 3);
    ASSERT_EQ(back.m_count, 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(back.m_cmds[i], Numbered(10 + i));

    CCommandPacket empty;
    std::vector<uint8_t> none;
    ByteWriter we(none);
    empty.WriteTo(we);
    EXPECT_EQ(none.size(), 16u);
    // A bare header is a valid message, and reading it replaces the three commands held before
    // with none.
    EXPECT_TRUE(back.ReadFrom(none.data(), none.size()));
    EXPECT_EQ(back.m_count, 0u);
}

TEST(CommandPacket, StateChunkTravelsWhole) {
    CCommandPacket chunk;
    // The mark sits in the count field, so code must ask CommandCount for the number of commands
    // and not use m_count as a loop limit.
    chunk.m_count = kWorldStateChunkMark;
    chunk.m_sequence = 9;
    for (uint32_t i = 0; i < kCommandBlockSlots; ++i)
        chunk.m_cmds[i] = GameCommand(i, i + 1, i + 2, i + 3, i + 4);
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    chunk.WriteTo(w);
    ASSERT_EQ(bytes.size(), kCommandPacketSize);
    CCommandPacket back;
    ASSERT_TRUE(back.ReadFrom(bytes.data(), bytes.size()));
    EXPECT_TRUE(back.IsStateChunk());
    EXPECT_EQ(back.CommandCount(), 0u);  // a chunk is never executed as commands
    EXPECT_EQ(back.m_cmds[51], chunk.m_cmds[51]);
}

TEST(CommandPacket, MalformedMessagesAreRejectedWhole) {
    struct Case {
        const char* what;
        uint16_t count;
        size_t size;
    };
    // The size must match the count exactly: three commands need 76 bytes, so both 56 and 96 are
    // refused.
    const Case cases[] = {
        {"shorter than a header", 0, 15},
        {"one command missing", 3, 16 + 2 * 20},
        {"one command too many", 3, 16 + 4 * 20},
        {"count over 52", 53, 16 + 53 * 20},
        {"count far over 52 in a full packet", 400, kCommandPacketSize},
        {"short world-state chunk", kWorldStateChunkMark, kCommandPacketSize - 1},
        {"short statistics chunk", kStatisticsChunkMark, 16},
        {"unknown chunk mark", 0xFFFD, kCommandPacketSize},
        {"bit 15 alone", 0x8000, kCommandPacketSize},
    };
    for (const Case& c : cases) {
        // The spare 1100 bytes let a read past c.size land in 0xAB filler inside the vector, so
        // the outcome depends on the size passed in.
        std::vector<uint8_t> msg(c.size + 1100, 0xAB);
        if (c.size >= 16) {
            msg[12] = 1;
            msg[13] = 0;
            msg[14] = static_cast<uint8_t>(c.count);
            msg[15] = static_cast<uint8_t>(c.count >> 8);
        }
        // The target starts with known contents, so that a message refused halfway through would
        // show up as a changed field.
        CCommandPacket target;
        Fill(target, 2, 77);
        target.m_sequence = 42;
        EXPECT_FALSE(target.ReadFrom(msg.data(), c.size)) << c.what;
        EXPECT_EQ(target.m_count, 2u) << c.what;
        EXPECT_EQ(target.m_sequence, 42u) << c.what;
        EXPECT_EQ(target.m_destSlot, 0xFFFF) << c.what;
        EXPECT_EQ(target.m_cmds[0], Numbered(77)) << c.what;
    }
    CCommandPacket target;
    // 16 is a valid size for an empty packet, so here the null pointer alone causes the refusal.
    EXPECT_FALSE(target.ReadFrom(nullptr, 16));
}
