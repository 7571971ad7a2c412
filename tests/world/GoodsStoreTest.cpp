/*
 * Pins down the byte layout in which a goods store is saved and how blocks of earlier save
 * versions are loaded. A helper fills a store with values that differ from slot to slot, a
 * ByteWriter turns it into bytes, and a ByteReader feeds bytes back through Load together with a
 * version number. That number decides which sections Load expects, so bytes and version must
 * belong together. The round trip and the cleared store are compared as saved bytes, which covers
 * the saved fields without naming them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../LayoutCheck.h"
#include "common/ByteIO.h"
#include "world/GoodsStore.h"

namespace {
CGoodsStore Filled() {
    CGoodsStore s;
    s.m_status = 0x00010001u;
    for (int g = 0; g < kGoodsCount; ++g) {
        // Good 0 gets -7, so a negative stock goes through the round trip too.
        s.m_stock[g] = 1000 * g - 7;
        s.m_usedToday[g] = g;
        s.m_producedToday[g] = 2 * g;
        for (int d = 0; d < CGoodsStore::kHistoryDays; ++d)
            s.m_history[g][d] = static_cast<uint16_t>(g * 8 + d);
    }
    for (int i = 0; i < CGoodsStore::kShipWeaponKinds; ++i)
        s.m_shipWeapons[i] = static_cast<uint16_t>(i + 1);
    return s;
}
}  // namespace

TEST(GoodsStore, CurrentBlockRoundTripsIn688Bytes) {
    CGoodsStore a = Filled();
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    a.Save(w);
    ASSERT_EQ(bytes.size(), 688u);
    EXPECT_EQ(bytes[0], 0x01);                                  // status word first
    // 993 is 0x3E1, so this byte is 0xE1: numbers are stored low byte first.
    EXPECT_EQ(bytes[4 + 4], static_cast<uint8_t>(993 & 0xFF));  // stock of good 1 at offset 8
    ByteReader r(bytes);
    CGoodsStore b;
    b.Load(r, 24);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Pos(), 688u);
    std::vector<uint8_t> again;
    ByteWriter w2(again);
    b.Save(w2);
    EXPECT_EQ(again, bytes);
}

// Older blocks lack the status word (versions up to 23) and the production ring (up to 20).
TEST(GoodsStore, VersionGates) {
    struct Case {
        uint32_t version;
        size_t size;
        bool status, ring;
    };
    // The sizes add up from 24 goods: three 4-byte numbers each make 288, and six 2-byte weapon
    // counts bring that to 300. The ring adds 24 x 8 x 2 = 384 (684), the status word 4 more
    // (688).
    const Case cases[] = {{20, 300, false, false}, {21, 684, false, true}, {22, 684, false, true},
                          {23, 684, false, true},  {24, 688, true, true},  {86, 688, true, true}};
    for (const Case& c : cases) {
        CGoodsStore source = Filled();
        std::vector<uint8_t> bytes;
        ByteWriter w(bytes);
        if (c.status)
            w.U32(0xABCD0001u);
        for (int32_t v : source.m_stock)
            w.I32(v);
        for (int32_t v : source.m_usedToday)
            w.I32(v);
        for (int32_t v : source.m_producedToday)
            w.I32(v);
        for (uint16_t v : source.m_shipWeapons)
            w.U16(v);
        if (c.ring)
            for (const auto& ring : source.m_history)
                for (uint16_t v : ring)
                    w.U16(v);
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(CGoodsStore::SizeForVersion(c.version), c.size);
        bytes.push_back(0x5A);  // the next section's first byte stays unread

        CGoodsStore loaded = Filled();
        // Both fields start with marker values because missing sections are treated differently:
        // without a status word the 77 stays, without a ring the 999 must be zeroed.
        loaded.m_status = 77;
        loaded.m_history[3][2] = 999;
        ByteReader r(bytes);
        loaded.Load(r, c.version);
        ASSERT_TRUE(r.Ok()) << "version " << c.version;
        EXPECT_EQ(r.Pos(), c.size) << "version " << c.version;
        EXPECT_EQ(loaded.m_status, c.status ? 0xABCD0001u : 77u) << "version " << c.version;
        EXPECT_EQ(loaded.m_history[3][2], c.ring ? 3 * 8 + 2 : 0) << "version " << c.version;
        EXPECT_EQ(loaded.m_stock[23], source.m_stock[23]);
        EXPECT_EQ(loaded.m_shipWeapons[5], 6);
    }
}

TEST(GoodsStore, ShortBlockSetsTheErrorFlag) {
    // One byte less than the 688 that a version 86 block needs.
    std::vector<uint8_t> bytes(687, 0);
    ByteReader r(bytes);
    CGoodsStore s;
    s.Load(r, 86);
    EXPECT_TRUE(r.Failed());
}

TEST(GoodsStore, ClearZeroesEverything) {
    CGoodsStore s = Filled();
    s.Clear();
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    s.Save(w);
    EXPECT_EQ(bytes, std::vector<uint8_t>(688, 0));
}

TEST(GoodsStore, DescribedFieldsRoundTripAtEveryVersion) {
    layoutcheck::CheckLayout<CGoodsStore>(CGoodsStore::SaveLayout(),
                                          [] { return std::make_unique<CGoodsStore>(); });
    // Ties the size added up from the field description to the constant, so changing one without
    // the other fails here.
    EXPECT_EQ(fields::SizeOf(CGoodsStore::SaveLayout(), kSaveVersion), CGoodsStore::kSaveSize);
}
