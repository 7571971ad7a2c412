/*
 * Checks the small building blocks that the saved and transmitted data rest on. A writer appends
 * to a byte vector and a reader takes the same values back in the same order, low byte first
 * unless the call says otherwise. Once a read runs short, the reader stays failed and gives zeros.
 * Further tests cover text packed into command parameters, the unit sizes of goods and the
 * repeatable random numbers.
 */
#include <gtest/gtest.h>

#include "common/ByteIO.h"
#include "common/GameCommand.h"
#include "common/Goods.h"
#include "common/Random.h"

TEST(ByteIO, RoundTripAndEndianness) {
    std::vector<uint8_t> buf;
    ByteWriter w(buf);
    w.U8(0x12);
    w.U16(0x3456);
    w.U32(0x789ABCDEu);
    w.U16BE(0x0102);
    w.F32(1.5f);
    // 1 + 2 + 4 + 2 + 4 bytes: nothing is padded or aligned.
    ASSERT_EQ(buf.size(), 13u);
    EXPECT_EQ(buf[1], 0x56);
    EXPECT_EQ(buf[2], 0x34);
    EXPECT_EQ(buf[7], 0x01);
    ByteReader r(buf);
    EXPECT_EQ(r.U8(), 0x12);
    EXPECT_EQ(r.U16(), 0x3456);
    EXPECT_EQ(r.U32(), 0x789ABCDEu);
    EXPECT_EQ(r.U16BE(), 0x0102);
    EXPECT_EQ(r.F32(), 1.5f);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteIO, ShortInputFailsSticky) {
    const uint8_t data[3] = {1, 2, 3};
    ByteReader r(data, sizeof data);
    EXPECT_EQ(r.U16(), 0x0201);
    EXPECT_EQ(r.U32(), 0u);  // only one byte left
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.U8(), 0);  // stays failed even though a byte remains
    EXPECT_FALSE(ByteReader(data, 3).NeedRecords(2, 2));
    ByteReader big(data, 3);
    EXPECT_FALSE(big.NeedRecords(0xFFFFFFFFFFFFull, 0x10000));  // no overflow in the check
}

TEST(Common, GameCommandTextAndGoods) {
    GameCommand c(153, 0xFFFFFFFFu);
    PackCommandText(c, 2, "NETWORK", 12);
    char text[16];
    EXPECT_EQ(UnpackCommandText(c, 2, text, sizeof text), 7);
    EXPECT_STREQ(text, "NETWORK");
    // Text packed from parameter 2 onward must leave parameter 1 as it was.
    EXPECT_EQ(c.p1, 0xFFFFFFFFu);

    int barrels = 0;
    for (int g = 0; g < kGoodsCount; ++g)
        barrels += g_GoodIsBarrel[g];
    EXPECT_EQ(barrels, 16);
    EXPECT_EQ(GoodUnitSize(GOOD_GRAIN), 2000);
    EXPECT_EQ(GoodUnitSize(GOOD_SWORD), 200);
}

TEST(Common, RandomIsFifteenBitAndReproducible) {
    CRandom a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        int v = a.Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        // Equal seeds must give equal sequences, number by number.
        ASSERT_EQ(v, b.Next());
    }
    CRandom c(7);
    for (int i = 0; i < 1000; ++i) {
        int v = c.Below(20);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 20);
    }
}
