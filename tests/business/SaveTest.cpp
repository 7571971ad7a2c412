// The business's 20-byte save record, its older forms, and the businesses in the world's
// section: an office's business chain and the free list come back as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/ByteIO.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// Writes business records to a byte vector, reads them back and compares, first one record at a
// time and then as the pool inside a whole world save. Sample gives the integer fields distinct
// non-zero values, and those wider than a byte differ in each byte, so a swapped field or wrong
// byte order shows up. Same is the yardstick for the round trips. The pool test works on the
// globals g_World and g_Towns, so it resets them before building its state and again at its end.
CBusiness Sample() {
    CBusiness b;
    b.m_productivity = 0x01020304;
    b.m_workers = 0x0506;
    b.m_type = 9;
    b.m_town = 17;
    b.m_next = 0x0A0B;
    b.m_favouredCapacity = 0x0C0D;
    b.m_finishedCapacity = 0x0E0F;
    b.m_totalCapacity = 0x1011;
    b.m_level = 0.75f;
    return b;
}

// The level is compared by its bits, not its value: identical NaNs count as equal, while 0.0f and
// -0.0f differ.
bool Same(const CBusiness& a, const CBusiness& b) {
    return a.m_productivity == b.m_productivity && a.m_workers == b.m_workers && a.m_type == b.m_type &&
           a.m_town == b.m_town && a.m_next == b.m_next && a.m_favouredCapacity == b.m_favouredCapacity &&
           a.m_finishedCapacity == b.m_finishedCapacity && a.m_totalCapacity == b.m_totalCapacity &&
           std::memcmp(&a.m_level, &b.m_level, sizeof a.m_level) == 0;
}

TEST(BusinessSave, TwentyBytesInFieldOrder) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    Sample().Save(w);
    const uint8_t level[4] = {0x00, 0x00, 0x40, 0x3F};  // 0.75f
    // Integers are stored low byte first, so m_workers 0x0506 becomes 06 05. The float starts at
    // offset 16, after one u32, two single bytes and five u16 fields.
    const std::vector<uint8_t> expected = {0x04, 0x03, 0x02,     0x01,     0x06,     0x05,    9,
                                           17,   0x0B, 0x0A,     0x0D,     0x0C,     0x0F,    0x0E,
                                           0x11, 0x10, level[0], level[1], level[2], level[3]};
    EXPECT_EQ(bytes, expected);
    ASSERT_EQ(bytes.size(), CBusiness::kSaveSize);

    CBusiness back;
    ByteReader r(bytes);
    back.Load(r, CWorld::kSaveVersion);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Pos(), 20u);
    EXPECT_TRUE(Same(back, Sample()));
}

// The records of the oldest sections: 8 leading bytes, the fields of offsets 0..11, two spare
// bytes in the 26-byte form, then the f32; the capacities take the word at offset 10.
TEST(BusinessSave, OldestRecordForms) {
    for (size_t spare : {0u, 2u}) {
        // The writer appends behind these 8 filler bytes. A loader that failed to skip them would
        // read 0xEE into the productivity.
        std::vector<uint8_t> bytes(8, 0xEE);
        ByteWriter w(bytes);
        w.U32(683);
        w.U16(12);
        w.U8(5);
        w.U8(2);
        w.U16(0xFFFF);
        w.U16(30);
        // If the 26-byte loader did not step over this filler, it would become part of the float
        // and m_level would not be 0.5.
        for (size_t i = 0; i < spare; ++i)
            w.U8(0xAA);
        w.F32(0.5f);
        ASSERT_EQ(bytes.size(), 24u + spare);

        CBusiness b;
        ByteReader r(bytes);
        if (spare == 0)
            b.LoadOld24(r);
        else
            b.LoadOld26(r);
        EXPECT_TRUE(r.Ok());
        EXPECT_EQ(r.Pos(), bytes.size());
        EXPECT_EQ(b.m_productivity, 683u);
        EXPECT_EQ(b.m_workers, 12);
        EXPECT_EQ(b.m_type, 5);
        EXPECT_EQ(b.m_town, 2);
        EXPECT_EQ(b.m_next, 0xFFFF);
        // The record holds a single capacity word, 30, which has to fill all three capacities.
        EXPECT_EQ(b.m_favouredCapacity, 30);
        EXPECT_EQ(b.m_finishedCapacity, 30);
        EXPECT_EQ(b.m_totalCapacity, 30);
        EXPECT_EQ(b.m_level, 0.5f);
    }
}

TEST(BusinessSave, ShortRecordFails) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    Sample().Save(w);
    // Only the last byte of m_level is cut off, so the reader runs short at the final field and
    // reports it through Ok().
    bytes.resize(19);
    CBusiness b;
    ByteReader r(bytes);
    b.Load(r, CWorld::kSaveVersion);
    EXPECT_FALSE(r.Ok());
}

// A town's reset clears its businesses down to type and town.
TEST(BusinessSave, TownResetKeepsOnlyTypeAndTown) {
    // Starting from a record with no zero field makes the zeros below prove that each was cleared.
    CBusiness b = Sample();
    b.InitTownBusiness(6, WF_SALT_MAKERS);
    EXPECT_EQ(b.m_type, WF_SALT_MAKERS);
    EXPECT_EQ(b.m_town, 6);
    EXPECT_EQ(b.m_productivity, 0u);
    EXPECT_EQ(b.m_workers, 0);
    EXPECT_EQ(b.m_next, 0);
    EXPECT_EQ(b.m_favouredCapacity, 0);
    EXPECT_EQ(b.m_finishedCapacity, 0);
    EXPECT_EQ(b.m_totalCapacity, 0);
    EXPECT_EQ(b.m_level, 0.0f);
}

// The business pool in the world's section: an office's chain of two, a freed record on the
// free list, and the untouched pool records all come back.
TEST(BusinessSave, PoolComesBackWithChainsAndFreeList) {
    g_World.Reset(0);
    for (int t = 0; t < kTownCount; ++t)
        g_Towns[t].Reset(static_cast<uint8_t>(t));
    g_World.AddTrader(4, 1, 0, 0);
    CKontor* office = g_World.FindKontor(0, 4, true);
    ASSERT_NE(office, nullptr);
    // In a town's own business m_next serves here as the base productivity that Init scales, not
    // as a link: 1024 x 105 / 100 = 1075 and 768 x 115 / 100 = 883.
    g_Towns[4].m_businesses[WF_WEAVERS].m_next = 1024;
    g_Towns[4].m_businesses[WF_POTTERS].m_next = 768;
    const uint16_t a = g_World.AllocateBusiness();
    // Allocated between the two chained records, so freeing it leaves a hole in the pool that the
    // chain must pass over.
    const uint16_t gone = g_World.AllocateBusiness();
    const uint16_t b = g_World.AllocateBusiness();
    g_World.GetBusiness(a)->Init(4, WF_WEAVERS, 3);
    g_World.GetBusiness(b)->Init(4, WF_POTTERS, 9);
    g_World.GetBusiness(a)->m_workers = 40;
    g_World.GetBusiness(a)->m_next = b;
    office->m_firstBusiness = a;
    g_World.FreeBusiness(gone);

    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    g_World.Save(w);
    // Copied now because the reset and load below replace the world's own pool.
    const std::vector<CBusiness> pool = g_World.m_businesses;
    const uint16_t freeHead = g_World.m_businessFreeHead;

    // Clears the world so that what is compared afterwards comes from the saved bytes.
    g_World.Reset(0);
    ByteReader r(bytes);
    std::string error;
    ASSERT_TRUE(g_World.Load(r, CWorld::kSaveVersion, &error)) << error;
    // Equal sizes are required before the loop indexes both pools.
    ASSERT_EQ(g_World.m_businesses.size(), pool.size());
    for (size_t i = 0; i < pool.size(); ++i)
        EXPECT_TRUE(Same(g_World.m_businesses[i], pool[i])) << i;
    EXPECT_EQ(g_World.m_businessFreeHead, freeHead);
    EXPECT_EQ(g_World.m_businessFreeHead, gone);
    EXPECT_EQ(g_World.GetKontor(0)->m_firstBusiness, a);
    EXPECT_EQ(g_World.GetBusiness(a)->m_productivity, 1024u * 105 / 100);
    EXPECT_EQ(g_World.GetBusiness(b)->m_productivity, 768u * 115 / 100);

    g_World.Reset(0);
    for (int t = 0; t < kTownCount; ++t)
        g_Towns[t].Reset(static_cast<uint8_t>(t));
}

}  // namespace
