// The trader and office records: set-up, names, presence, and their save sections (round
// trips byte for byte, short input refused without a change, older versions).
#include <cstring>
#include <vector>

#include "TraderFixture.h"
#include "common/ByteIO.h"
#include "common/Random.h"

namespace {
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    CRandom random(seed);
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random.Next());
    return bytes;
}

template <class Record> std::vector<uint8_t> SaveOf(const Record& record) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    record.Save(w);
    return bytes;
}

constexpr size_t kWeeklyFlagAt = 37;  // read as 0 or 1

// Brings the office's bounded 32-bit figures (goods amounts, keep amounts, average prices)
// of a random image into their bounds: their places are found by saving a record that marks
// them, and their random values are cut to below 2^19 (a tiny positive float for a price).
void BoundOfficeFigures(std::vector<uint8_t>& image) {
    constexpr uint32_t kMark = 0x01020304u;
    float markF;
    std::memcpy(&markF, &kMark, 4);
    CKontor marked;
    marked.m_owner = 21;
    for (int g = 0; g < kGoodsCount; ++g) {
        marked.m_goods.m_stock[g] = marked.m_goods.m_usedToday[g] = marked.m_goods.m_producedToday[g] =
            static_cast<int32_t>(kMark);
        marked.m_keepAmount[g] = static_cast<int32_t>(kMark);
        marked.m_averagePrice[g] = markF;
    }
    const std::vector<uint8_t> marks = SaveOf(marked);
    ASSERT_EQ(marks.size(), image.size());
    for (size_t at = 0; at + 4 <= marks.size(); ++at) {
        if (marks[at] == 4 && marks[at + 1] == 3 && marks[at + 2] == 2 && marks[at + 3] == 1) {
            image[at + 2] &= 0x07;
            image[at + 3] = 0;
        }
    }
}
}  // namespace

class RecordSaveTest : public TraderTest {};

// Every byte of a current record comes back as it was written.
TEST_F(RecordSaveTest, TraderRoundTripIsByteEqual) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::vector<uint8_t> image = RandomBytes(CTrader::kSaveSize, seed);
        image[kWeeklyFlagAt] = 1;
        CTrader first;
        ByteReader r(image);
        ASSERT_TRUE(first.Load(r, 86));
        EXPECT_EQ(r.Pos(), CTrader::kSaveSize);
        const std::vector<uint8_t> saved = SaveOf(first);
        EXPECT_EQ(saved, image);
        CTrader second;
        ByteReader r2(saved);
        ASSERT_TRUE(second.Load(r2, 86));
        EXPECT_EQ(SaveOf(second), saved);
    }
}

TEST_F(RecordSaveTest, KontorRoundTripIsByteEqual) {
    for (uint32_t seed : {4u, 5u}) {
        std::vector<uint8_t> image = RandomBytes(CKontor::kUsedSaveSize, seed);
        image[0] = 0x15;  // owner 21, a used record
        image[1] = 0x00;
        BoundOfficeFigures(image);
        CKontor first;
        ByteReader r(image);
        ASSERT_TRUE(first.Load(r, 86));
        EXPECT_EQ(r.Pos(), CKontor::kUsedSaveSize);
        EXPECT_EQ(SaveOf(first), image);
    }
    CKontor free;
    free.m_nextOfOwner = 9;
    free.m_nextInTown = 4;
    const std::vector<uint8_t> bytes = SaveOf(free);
    ASSERT_EQ(bytes.size(), CKontor::kFreeSaveSize);
    CKontor back;
    ByteReader r(bytes);
    ASSERT_TRUE(back.Load(r, 86));
    EXPECT_TRUE(back.IsFree());
    EXPECT_EQ(back.m_nextOfOwner, 9);
    EXPECT_EQ(back.m_nextInTown, 4);
}

// A record cut short is refused and the record keeps what it held.
TEST_F(RecordSaveTest, TruncatedRecordsAreRefusedWithoutAChange) {
    CTrader trader;
    trader.m_money = 777;
    trader.m_waypoints.reset(new uint16_t[64]);
    const std::vector<uint8_t> before = SaveOf(trader);
    for (uint32_t v : {86u, 60u, 30u, 10u}) {
        std::vector<uint8_t> image(CTrader::SaveSizeForVersion(v) - 1, 0x11);
        ByteReader r(image);
        EXPECT_FALSE(trader.Load(r, v)) << "version " << v;
        EXPECT_TRUE(r.Failed());
        EXPECT_EQ(SaveOf(trader), before);
        EXPECT_NE(trader.m_waypoints, nullptr);
    }

    CKontor kontor;
    kontor.m_owner = 3;
    kontor.m_goods.m_stock[5] = 99;
    const std::vector<uint8_t> kontorBefore = SaveOf(kontor);
    for (uint32_t v : {86u, 50u, 9u}) {
        std::vector<uint8_t> image(CKontor::UsedSaveSizeForVersion(v) - 1, 0x22);
        image[0] = 1;
        image[1] = 0;
        ByteReader r(image);
        EXPECT_FALSE(kontor.Load(r, v)) << "version " << v;
        EXPECT_EQ(SaveOf(kontor), kontorBefore);
    }
    std::vector<uint8_t> shortFree = {0xFF, 0xFF, 1, 0, 2};
    ByteReader r(shortFree);
    EXPECT_FALSE(kontor.Load(r, 86));
    EXPECT_EQ(SaveOf(kontor), kontorBefore);
}

// Each version reads exactly the bytes its layout holds.
TEST_F(RecordSaveTest, KontorReadSizeMatchesEveryVersion) {
    std::vector<uint8_t> zeros(2000, 0);
    for (uint32_t v = 0; v <= 86; ++v) {
        ByteReader r(zeros);
        CKontor k;
        ASSERT_TRUE(k.Load(r, v));
        EXPECT_EQ(r.Pos(), CKontor::UsedSaveSizeForVersion(v)) << "version " << v;
    }
    EXPECT_EQ(CKontor::UsedSaveSizeForVersion(86), 1060u);
}

TEST_F(RecordSaveTest, OlderKontorVersions) {
    // Version 60: houses followed by two skipped bytes, no housing capacity (a copy of the
    // tenants), two bytes after the first house lot.
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    w.U16(7);               // owner
    CGoodsStore().Save(w);  // 688 bytes in version 60
    w.U32(1234);            // founding tick
    w.U16(1);
    w.U16(2);
    w.U16(3);
    w.U16(4);
    w.U16(5);  // next, town, next in town, business, buildings
    w.U16(6);
    w.U16(0xEEEE);  // houses, skipped
    w.U16(8);       // first production lot
    w.U16(10);
    w.U16(20);
    w.U16(30);  // tenants
    w.U16(9);
    w.U16(0xEEEE);  // first house lot, skipped
    w.U16(0x11);    // flags
    w.U8(2);
    w.U8(5);  // extension level, build days
    w.U16(0xFFFF);
    w.Zeros(96 * 3 + 44);
    ASSERT_EQ(bytes.size(), CKontor::UsedSaveSizeForVersion(60));
    CKontor k;
    ByteReader r(bytes);
    ASSERT_TRUE(k.Load(r, 60));
    EXPECT_EQ(k.m_foundingTick, 1234u);
    EXPECT_EQ(k.m_houses, 6);
    EXPECT_EQ(k.m_firstProductionLot, 8);
    EXPECT_EQ(k.m_tenants[2], 30);
    EXPECT_EQ(k.m_housingCapacity[1], 20);
    EXPECT_EQ(k.m_firstHouseLot, 9);
    EXPECT_EQ(k.m_flags, 0x11);
    EXPECT_EQ(k.m_extensionLevel, 2);
    EXPECT_EQ(k.m_buildDays, 5);
}

// Version 82 has no candidate field: every trader stands. Version 50 has no standing parts,
// so the first day after loading builds the standing from holdings alone.
TEST_F(RecordSaveTest, OlderTraderVersions) {
    std::vector<uint8_t> image = RandomBytes(CTrader::SaveSizeForVersion(82), 9);
    CTrader t;
    ByteReader r(image);
    ASSERT_TRUE(t.Load(r, 82));
    EXPECT_EQ(t.m_candidate, 1);

    AddTraders();
    std::vector<uint8_t> old = RandomBytes(CTrader::SaveSizeForVersion(50), 10);
    CTrader& p = Trader(kPlayer);
    ByteReader r2(old);
    ASSERT_TRUE(p.Load(r2, 50));
    for (int town = 0; town < kTownCount; ++town) {
        EXPECT_EQ(p.m_standingPartsA[town][0], 0.0f);
        EXPECT_EQ(p.m_standingPartsB[town][1], 0.0f);
    }
    p.m_flags = 1;
    p.m_money = 0;
    p.m_firstKontor = kNone16;
    p.m_firstShip = kNone16;
    p.m_spouseTown = 255;
    g_World.SetDate(10, 1300);
    p.DailyUpdate(kPlayer);
    for (int town = 0; town < kTownCount; ++town) {
        EXPECT_EQ(p.m_standingA[town], 0.0f);
        EXPECT_EQ(p.m_standingB[town], 0.0f);
    }
}

TEST_F(RecordSaveTest, NewTraderAndPersonalData) {
    CTrader t;
    EXPECT_EQ(t.m_homeTown, 255);
    EXPECT_EQ(t.m_firstLetter, kNone16);
    EXPECT_EQ(t.m_firstKontor, kNone16);
    EXPECT_EQ(t.m_firstShip, kNone16);
    EXPECT_EQ(t.m_letterOptions, 63);
    EXPECT_EQ(t.m_townBytes[7], 50);
    EXPECT_NE(t.m_firstName, nullptr);
    EXPECT_NE(t.m_familyName, nullptr);

    g_World.SetDate(0, 1300);
    t.m_homeTown = 4;
    t.InitPersonalData(400, 30, true, true);
    EXPECT_EQ(t.m_birthTick, ((1270u * 365 + 35) << 8));
    EXPECT_EQ(t.m_birthTown, 4);
    EXPECT_EQ(t.m_male, 1);
    EXPECT_EQ(t.m_dayCounter, 15);
    EXPECT_EQ(t.m_reputation, 1);
    EXPECT_EQ(t.m_spouseTown, 255);
    EXPECT_EQ(t.m_spouseFirstName, 255);
    EXPECT_EQ(t.m_word, 0xFFFF);
    EXPECT_EQ(t.m_value1, -1);
    EXPECT_EQ(t.m_value2, -1);
    t.InitPersonalData(3, 40, false, false);  // 1300 - 8 - 25
    EXPECT_EQ(t.m_birthTick, ((1267u * 365 + 3) << 8));
    EXPECT_EQ(t.m_male, 0);
}

// The female bit of a name index follows the sex; a spouse's name comes from the other list.
TEST_F(RecordSaveTest, NameBits) {
    CTrader t;
    t.m_male = 0;
    t.m_firstNameIndex = 5;
    t.UpdateFirstName();
    EXPECT_EQ(t.m_firstNameIndex, 0x85);
    t.m_male = 1;
    t.UpdateFirstName();
    EXPECT_EQ(t.m_firstNameIndex, 0x05);

    t.m_spouseFirstName = 0x03;
    t.GetSpouseFirstName();  // a male trader's spouse: the female list
    EXPECT_EQ(t.m_spouseFirstName, 0x83);
    t.m_male = 0;
    t.GetSpouseFirstName();  // a female trader's spouse never from the female list
    EXPECT_EQ(t.m_spouseFirstName, 0x03);
}

TEST_F(RecordSaveTest, PresenceAndCandidacy) {
    AddTraders();
    CTrader& p = Trader(kPlayer);  // home town 0
    Office(kPlayer, 5);
    Office(kPlayer, 9);
    AddShip(kPlayer, 12, 3);
    AddShip(kPlayer, 13, 10);  // leaving: not in port
    AddShip(kPlayer, 255, 0);
    EXPECT_EQ(p.GetPresenceTownMask(), (1u << 0) | (1u << 5) | (1u << 9) | (1u << 12));

    p.SetElectionCandidate(0);
    EXPECT_EQ(p.IsElectionCandidate(), 0);
    CTrader& c = Trader(kComputer);
    c.SetElectionCandidate(0);
    EXPECT_EQ(c.m_candidate, 1);
    c.m_candidate = 0;
    EXPECT_EQ(c.IsElectionCandidate(), 1);
    EXPECT_EQ(c.m_candidate, 1);
}

// The limited computer trader carries flag bits of the values 2 and 4.
TEST_F(RecordSaveTest, LimitedComputerTraderMask) {
    EXPECT_EQ(CTrader::kLimitedAiMask, 6);
    CTrader t;
    for (uint16_t flags : {2, 4, 6, 7}) {
        t.m_flags = flags;
        EXPECT_TRUE(t.IsLimitedComputer()) << flags;
    }
    for (uint16_t flags : {0, 1, 8, 0x10}) {
        t.m_flags = flags;
        EXPECT_FALSE(t.IsLimitedComputer()) << flags;
    }
}
