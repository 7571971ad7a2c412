#include <gtest/gtest.h>

#include "common/Random.h"
#include "session/CommandPageRing.h"

namespace {
struct AllocBudget {
    explicit AllocBudget(int budget) { CommandQueueAlloc::s_budget = budget; }
    ~AllocBudget() { CommandQueueAlloc::s_budget = -1; }
};

// Writes numbered commands into a ring and reads them back, checking that they come
// out complete and in order.
class RingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ring.Init()); }

    // Writes n commands in blocks of at most 52; false when a write failed (the block's
    // unwritten commands are then given back to the numbering).
    bool WriteN(uint32_t n) {
        while (n > 0) {
            CCommandPacket block;
            uint32_t k = n < 52 ? n : 52;
            for (uint32_t i = 0; i < k; ++i)
                block.m_cmds[block.m_count++] = GameCommand(1, nextWrite + i);
            bool ok = ring.Write(block);
            uint32_t written = k - block.m_count;
            // Unwritten commands stay at the block's front, in order.
            for (uint32_t i = 0; i < block.m_count; ++i)
                EXPECT_EQ(block.m_cmds[i].p1, nextWrite + written + i);
            nextWrite += written;
            n -= written;
            EXPECT_LT(ring.WritePosition(), 256u);
            if (!ok)
                return false;
            EXPECT_EQ(block.m_count, 0u);
        }
        return true;
    }

    // Reads up to n commands; returns the number read.
    uint32_t ReadN(uint32_t n) {
        uint32_t got = 0;
        while (got < n) {
            CCommandPacket block;
            uint32_t want = n - got < 52 ? n - got : 52;
            block.m_count = static_cast<uint16_t>(52 - want);  // room for `want` commands only
            ring.Read(block);
            uint32_t k = block.m_count - (52 - want);
            for (uint32_t i = 0; i < k; ++i)
                EXPECT_EQ(block.m_cmds[52 - want + i].p1, nextRead + i);
            nextRead += k;
            got += k;
            if (k == 0)
                break;
        }
        return got;
    }

    CCommandPageRing ring;
    uint32_t nextWrite = 0;
    uint32_t nextRead = 0;
};
}  // namespace

TEST_F(RingTest, InitBuildsTheBaseRing) {
    EXPECT_EQ(ring.Capacity(), 8u);
    for (uint32_t s = 0; s < 8; ++s)
        EXPECT_EQ(ring.HasPage(s), s < 3) << s;
    EXPECT_EQ(ring.NextOf(0), 1u);
    EXPECT_EQ(ring.NextOf(1), 2u);
    EXPECT_EQ(ring.NextOf(2), 0u);
    EXPECT_TRUE(ring.IsEmpty());
}

TEST_F(RingTest, ExactlyOnePageMovesTheWriterToTheNextPage) {
    ASSERT_TRUE(WriteN(256));
    EXPECT_EQ(ring.WritePage(), 1u);
    EXPECT_EQ(ring.WritePosition(), 0u);
    EXPECT_FALSE(ring.IsEmpty());
    EXPECT_EQ(ReadN(1000), 256u);
    EXPECT_TRUE(ring.IsEmpty());
    EXPECT_EQ(ring.ReadPage(), 1u);
}

TEST_F(RingTest, ReadingFromAnEmptyRingOrIntoAFullBlockChangesNothing) {
    CCommandPacket block;
    block.m_cmds[0] = GameCommand(9, 9);
    block.m_count = 1;
    ring.Read(block);
    EXPECT_EQ(block.m_count, 1u);
    EXPECT_EQ(block.m_cmds[1].type, kEmptyCommandSlot);

    ASSERT_TRUE(WriteN(10));
    CCommandPacket full;
    full.m_count = 52;
    ring.Read(full);
    EXPECT_EQ(full.m_count, 52u);
    EXPECT_EQ(ring.ReadPosition(), 0u);

    // A partly filled block takes only what it has room for.
    CCommandPacket part;
    part.m_count = 48;
    ring.Read(part);
    EXPECT_EQ(part.m_count, 52u);
    EXPECT_EQ(part.m_cmds[48].p1, 0u);
    EXPECT_EQ(ring.ReadPosition(), 4u);

    CCommandPacket empty;
    EXPECT_TRUE(ring.Write(empty));
    EXPECT_EQ(ring.WritePosition(), 10u);
}

TEST_F(RingTest, ExtraPageAppearsWhileTheReaderLagsAndGoesOnceTheWriterPassesIt) {
    // Three pages written, reader still in page 0: the third page's successor is the
    // reader's page, so the writer continues in an extra page in slot 3.
    ASSERT_TRUE(WriteN(768));
    EXPECT_TRUE(ring.HasPage(3));
    EXPECT_EQ(ring.WritePage(), 3u);
    EXPECT_EQ(ring.NextOf(2), 3u);
    EXPECT_EQ(ring.NextOf(3), 0u);

    // Reader catches up into the extra page, the writer moves on around the ring.
    EXPECT_EQ(ReadN(768), 768u);
    EXPECT_EQ(ring.ReadPage(), 3u);
    ASSERT_TRUE(WriteN(256));  // fills page 3, continues in page 0
    EXPECT_EQ(ring.WritePage(), 0u);
    EXPECT_EQ(ReadN(256), 256u);
    ASSERT_TRUE(WriteN(512));  // pages 0 and 1
    EXPECT_EQ(ReadN(512), 512u);
    EXPECT_EQ(ring.ReadPage(), 2u);

    // Filling page 2 reaches the extra page while the reader is elsewhere: it is freed.
    ASSERT_TRUE(WriteN(256));
    EXPECT_FALSE(ring.HasPage(3));
    EXPECT_EQ(ring.NextOf(2), 0u);
    EXPECT_EQ(ring.WritePage(), 0u);
    EXPECT_EQ(ReadN(1000), 256u);
    EXPECT_TRUE(ring.IsEmpty());
}

TEST_F(RingTest, CommandsSurviveAnyMixOfWritesAndReads) {
    CRandom rnd(12345);
    for (int round = 0; round < 4000; ++round) {
        ASSERT_TRUE(WriteN(static_cast<uint32_t>(rnd.Below(53))));
        // The reader lags for long stretches so that extra pages come and go.
        uint32_t lag = (round / 500) % 2 == 0 ? 20 : 60;
        ReadN(static_cast<uint32_t>(rnd.Below(static_cast<int>(lag))));
    }
    ReadN(0xFFFFFFFF);
    EXPECT_EQ(nextRead, nextWrite);
    EXPECT_TRUE(ring.IsEmpty());
}

TEST(CommandPageRing, FailedInitLeavesAnUnusableEmptyRing) {
    for (int budget : {0, 1, 2, 3, 4}) {  // tables, then the three pages
        CCommandPageRing ring;
        {
            AllocBudget limited(budget);
            EXPECT_FALSE(ring.Init()) << budget;
        }
        EXPECT_EQ(ring.Capacity(), 0u);
        CCommandPacket block;
        block.m_cmds[0] = GameCommand(3, 3);
        block.m_count = 1;
        EXPECT_FALSE(ring.Write(block));
        EXPECT_EQ(block.m_count, 1u);
        ring.Read(block);
        EXPECT_EQ(block.m_count, 1u);
    }
}

TEST_F(RingTest, MissingExtraPageKeepsTheCommandsInTheBlock) {
    ASSERT_TRUE(WriteN(512 + 204));  // writer in page 2 at 204, reader in page 0
    {
        AllocBudget none(0);
        EXPECT_FALSE(WriteN(52));  // would fill page 2 and needs a page behind it
    }
    EXPECT_EQ(ring.WritePage(), 2u);
    EXPECT_EQ(ring.WritePosition(), 204u);
    EXPECT_FALSE(ring.HasPage(3));
    ASSERT_TRUE(WriteN(52 + 300));
    EXPECT_EQ(ReadN(0xFFFFFFFF), nextWrite);
}

TEST_F(RingTest, FailedGrowKeepsTheTablesAndTheCommands) {
    // Base pages plus the extra slots 3..7 full: the next extra page needs larger tables.
    ASSERT_TRUE(WriteN(8 * 256 - 10));
    EXPECT_EQ(ring.WritePage(), 7u);
    EXPECT_EQ(ring.Capacity(), 8u);
    for (int budget : {0, 1, 2}) {  // page table, link table, then the page itself
        AllocBudget limited(budget);
        EXPECT_FALSE(WriteN(52)) << budget;
        EXPECT_EQ(ring.WritePage(), 7u);
        EXPECT_EQ(ring.WritePosition(), 246u);
    }
    // Only the grown tables survive a missing page; nothing was linked in.
    EXPECT_EQ(ring.Capacity(), 24u);
    EXPECT_FALSE(ring.HasPage(8));
    ASSERT_TRUE(WriteN(52));
    EXPECT_TRUE(ring.HasPage(8));
    EXPECT_EQ(ReadN(0xFFFFFFFF), nextWrite);
}

TEST_F(RingTest, RingStopsGrowingWhereAPageLinkCannotNameTheSlot) {
    // Without a reader the ring fills every slot a byte link can name, then refuses.
    while (WriteN(52)) {
    }
    uint32_t capacity = ring.Capacity();
    EXPECT_LE(capacity, CCommandPageRing::kMaxCapacity);
    EXPECT_GT(capacity + CCommandPageRing::kGrowBy, CCommandPageRing::kMaxCapacity);
    EXPECT_LT(ring.WritePosition(), 256u);
    // Every page full except the end of the last one, which the refused block would fill.
    EXPECT_LT(nextWrite, capacity * 256u);
    EXPECT_GE(nextWrite, capacity * 256u - 52);
    EXPECT_EQ(ReadN(0xFFFFFFFF), nextWrite);
    EXPECT_TRUE(ring.IsEmpty());
    // Once read, writing goes on without further growth.
    ASSERT_TRUE(WriteN(1000));
    EXPECT_EQ(ReadN(0xFFFFFFFF), 1000u);
}

TEST(CommandPageRing, ReleaseClearsEverything) {
    CCommandPageRing ring;
    ASSERT_TRUE(ring.Init());
    CCommandPacket block;
    block.m_count = 1;
    block.m_cmds[0] = GameCommand(1, 1);
    ASSERT_TRUE(ring.Write(block));
    ring.Release();
    EXPECT_EQ(ring.Capacity(), 0u);
    EXPECT_TRUE(ring.IsEmpty());
    EXPECT_FALSE(ring.HasPage(0));
    // A second Init starts over.
    ASSERT_TRUE(ring.Init());
    EXPECT_TRUE(ring.IsEmpty());
}
