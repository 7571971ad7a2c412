/*
 * Checks that a world saved to bytes loads back unchanged, that a cut or damaged section is
 * refused as a whole, and that sections and records of older versions load with set defaults for
 * what they lack. The section tests share g_World, which the fixture resets around each test:
 * BuildWorld fills it, SaveWorld turns it into bytes, and Load reads those bytes or a patched
 * copy. Comparing SaveWorld's bytes before and after a refused Load shows whether the world was
 * touched, as far as its state is saved. The last tests load and save single traders, offices and
 * businesses without the world.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "common/ByteIO.h"

namespace {
std::vector<uint8_t> SaveWorld() {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    g_World.Save(w);
    return bytes;
}

// Offsets in a current section.
constexpr size_t kBusinessCountAt = 10;
constexpr size_t kKontorCountAt = 12;
constexpr size_t kTraderCountAt = 14;
// A version 70 section lacks the standing factor and option bytes and has its two heads at 24 and
// 26, so these offsets do not fit it.
constexpr size_t kBusinessFreeHeadAt = 32;
constexpr size_t kKontorFreeHeadAt = 34;
constexpr size_t kMonthAt = 5;
// The business pool starts here with 20 bytes a record, so business 7 begins at 142 + 140 = 282.
constexpr size_t kFirstBusinessAt = 142;

// Low byte first, as the section holds its counts and links: 60000 = 0xEA60 becomes 0x60, 0xEA.
// Both at and at + 1 must lie inside the vector.
void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

class WorldSaveTest : public WorldTest {
protected:
    // A world with something in every store.
    void BuildWorld() {
        g_World.Reset(3 * kTicksPerYear + 100 * kTicksPerDay + 17);
        g_World.m_standingFactor = 0.8f;
        g_World.m_moneyScale = 3;
        g_World.m_optionByte3 = 5;
        g_World.m_optionByte4 = 1;
        g_World.m_expeditionFeatDone = 1;
        g_World.m_alderman = 21;
        g_World.m_aldermanTown = 4;
        g_World.m_deliveryOffers[6] = TownDeliveryOffer{3, 7, 1, 12, 123456, -99};
        g_World.m_shortageMasks[19] = 0x2A;
        // Gives merchants 0..19 and players 20..22, 23 traders in all. The trader numbers used
        // below and in the tests depend on this.
        AddTraders(3);
        g_World.GetTrader(20)->m_reputation = -2;
        g_World.GetTrader(21)->m_standingA[5] = 12.5f;
        g_World.GetTrader(22)->m_exploration.m_bits[11] = 0x80000001u;
        for (uint16_t town = 0; town < 5; ++town)
            g_World.FindKontor(20, town, true);
        // Trader 20 took offices 0 to 4 in the loop above, so this is office 5. The damage tests
        // rely on that order.
        CKontor* k = g_World.FindKontor(21, 2, true);
        k->m_goods.m_stock[GOOD_WINE] = 4000;
        k->m_tradePrice[3] = -17;
        k->m_averagePrice[9] = 0.25f;
        uint16_t b1 = g_World.AllocateBusiness();
        uint16_t b2 = g_World.AllocateBusiness();
        // Businesses in use hold values in their bounds (a new pool record is all 0xFF).
        for (uint16_t b : {b1, b2}) {
            g_World.GetBusiness(b)->m_productivity = 1024;
            g_World.GetBusiness(b)->m_workers = 12;
            g_World.GetBusiness(b)->m_level = 0.5f;
        }
        g_World.GetBusiness(b1)->m_type = 5;
        g_World.GetBusiness(b1)->m_town = 2;
        // b1 leads to b2, and the office gets b1 as its first business below. Both links are
        // needed: Load refuses a world with a business that is on no list.
        g_World.GetBusiness(b1)->m_next = b2;
        g_World.GetBusiness(b2)->m_type = 13;
        g_World.GetBusiness(b2)->m_town = 2;
        g_World.GetBusiness(b2)->m_level = 1.0f;
        g_World.FindKontor(21, 2, false)->m_firstBusiness = b1;
        // The section now mixes short free office records with full ones, and trader 20's chain
        // has lost a middle member.
        g_World.RemoveKontor(20, 3);  // one office back on the free list
        g_World.m_townInfo.m_ring[7][3] = 0x12345678u;
        // Rows 0 and 2 stay null, so the section has to tell absent rows from present ones.
        g_World.m_townInfo.m_rows.resize(3);
        g_World.m_townInfo.m_rows[1] = std::make_unique<CTownInfoHistory::Row>();
        (*g_World.m_townInfo.m_rows[1])[19] = 15;
        g_World.m_destinations[4].Init(62, 0, 1, 2);
        g_World.m_destinations[11].m_discoverer = 22;
        CPlayerOffer offer;
        offer.m_id = 9;
        offer.m_price = 5000;
        offer.m_seller = 20;
        offer.m_buyer = 21;
        offer.m_kind = CPlayerOffer::KIND_MONEY;
        g_World.m_offers.push_back(offer);
        // The second offer has the smaller id, so a load that sorted the offers by id would show.
        offer.m_id = 8;
        g_World.m_offers.push_back(offer);
    }
};
}  // namespace

// Comparing the bytes covers all saved fields at once. The single fields checked after it catch a
// mistake that Save and Load would make alike, such as both leaving a field out.
TEST_F(WorldSaveTest, RoundTripGivesTheSameBytes) {
    BuildWorld();
    std::vector<uint8_t> first = SaveWorld();
    // GetSaveSize is held to be an upper bound, not the exact length.
    EXPECT_LE(first.size(), g_World.GetSaveSize());
    // The version sits in the high half of the first word: 0x56 is 86, the number passed to Load
    // below.
    EXPECT_EQ(first[0] | first[1] << 8 | first[2] << 16 | first[3] << 24, 0x0056AFFE);

    // Emptying the world first makes sure that what is checked below came from the bytes.
    g_World.Reset(0);
    ByteReader r(first);
    std::string error;
    ASSERT_TRUE(g_World.Load(r, 86, &error)) << error;
    EXPECT_EQ(r.Pos(), first.size());
    EXPECT_EQ(SaveWorld(), first);

    EXPECT_EQ(g_World.GetTraderCount(), 23);
    EXPECT_EQ(g_World.GetTraderCapacity(), 23);  // the capacity becomes the count
    EXPECT_EQ(g_World.GetTrader(20)->m_reputation, -2);
    EXPECT_EQ(g_World.m_offers.size(), 2u);
    EXPECT_EQ(g_World.m_offers[1].m_id, 8u);
    EXPECT_EQ(g_World.m_standingFactor, 0.8f);
    EXPECT_EQ(g_World.m_deliveryOffers[6].m_price, -99);
    EXPECT_EQ(g_World.m_townInfo.m_rows.size(), 3u);
    EXPECT_EQ(g_World.m_townInfo.m_rows[0], nullptr);
    CKontor* k = g_World.FindKontor(21, 2, false);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->m_goods.m_stock[GOOD_WINE], 4000);
    // The loaded pools go on working.
    uint16_t freeOffice = g_World.m_kontorFreeHead;
    // The free head was read before this call because handing out an office moves it. Trader 22
    // has no office yet, so FindKontor with true has to create one, and it must take the head of
    // the loaded free list.
    EXPECT_EQ(g_World.GetKontorIndex(g_World.FindKontor(22, 9, true)), freeOffice);
}

// -2 is 0xFFFE, so 0xFF has to come before 0xFE, the reverse of the order PutU16 uses for the
// section's counts.
TEST_F(WorldSaveTest, ReputationIsWrittenHighByteFirst) {
    CTrader t;
    t.m_reputation = -2;
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    t.Save(w);
    ASSERT_EQ(bytes.size(), CTrader::kSaveSize);
    EXPECT_EQ(bytes[34], 0xFF);
    EXPECT_EQ(bytes[35], 0xFE);
}

// Every cut of the section fails and leaves the world as it was.
TEST_F(WorldSaveTest, TruncatedSectionsLeaveTheWorldUntouched) {
    // The bytes to load come from the full world and those to compare with from a small one of 21
    // traders, so a partly applied load would show.
    BuildWorld();
    std::vector<uint8_t> full = SaveWorld();
    g_World.Reset(55);
    AddTraders(1);
    g_World.FindKontor(20, 0, true);
    std::vector<uint8_t> before = SaveWorld();
    // The fixed cuts fall in and right after the version word and around the first business record
    // at 142, and the last one drops a single byte. The loop below adds a cut every 211 bytes from
    // 150 on.
    std::vector<size_t> cuts = {0, 3, 4, 100, 141, 142, 143, full.size() - 1};
    for (size_t cut = 150; cut < full.size(); cut += 211)
        cuts.push_back(cut);
    for (size_t cut : cuts) {
        ByteReader r(full.data(), cut);
        std::string error;
        EXPECT_FALSE(g_World.Load(r, 86, &error)) << "cut at " << cut;
        EXPECT_FALSE(error.empty());
        // ASSERT ends the test at the first change, since later cuts would be compared with a
        // world that is already altered.
        ASSERT_EQ(SaveWorld(), before) << "cut at " << cut;
    }
}

TEST_F(WorldSaveTest, InconsistentSectionsAreRejected) {
    BuildWorld();
    const std::vector<uint8_t> good = SaveWorld();
    uint16_t businesses = static_cast<uint16_t>(good[kBusinessCountAt] | good[kBusinessCountAt + 1] << 8);
    ASSERT_EQ(businesses, 128);
    // With 128 businesses this is 142 + 20 * 128 = 2702.
    size_t firstOffice = kFirstBusinessAt + 20u * businesses;
    ASSERT_EQ(good[firstOffice] | good[firstOffice + 1] << 8, 20);  // office 0: trader 20's first

    struct Damage {
        const char* what;
        // The lambdas below capture nothing, which lets them convert to this plain function
        // pointer. That is why firstOffice is passed in as an argument.
        void (*apply)(std::vector<uint8_t>&, size_t firstOffice);
    };
    const Damage damages[] = {
        {"business pool larger than the section",
         [](std::vector<uint8_t>& b, size_t) { PutU16(b, kBusinessCountAt, 60000); }},
        {"office pool larger than the section",
         [](std::vector<uint8_t>& b, size_t) { PutU16(b, kKontorCountAt, 65000); }},
        {"trader count larger than the section",
         [](std::vector<uint8_t>& b, size_t) { PutU16(b, kTraderCountAt, 5000); }},
        {"month 12", [](std::vector<uint8_t>& b, size_t) { b[kMonthAt] = 12; }},
        {"business free list in a circle",
         [](std::vector<uint8_t>& b, size_t) {
             // The head points to business 7, and that record's link, at its byte 8 (142 + 140 + 8
             // = 290), points to 7 again. A walk that only waits for the end mark would never
             // stop.
             PutU16(b, kBusinessFreeHeadAt, 7);
             PutU16(b, kFirstBusinessAt + 20 * 7 + 8, 7);
         }},
        {"office in use on the free list",
         [](std::vector<uint8_t>& b, size_t) { PutU16(b, kKontorFreeHeadAt, 0); }},
        {"office owned by no trader", [](std::vector<uint8_t>& b, size_t at) { PutU16(b, at, 200); }},
        {"office in no town",
         [](std::vector<uint8_t>& b, size_t at) { PutU16(b, at + 2 + 688 + 4 + 2, 20); }},
        {"business of an office on the free list",
         [](std::vector<uint8_t>& b, size_t) {
             // Office 5 is trader 21's; its first business becomes the business free head.
             PutU16(b, kBusinessFreeHeadAt, 0);
         }},
    };
    g_World.Reset(99);
    AddTraders(2);
    std::vector<uint8_t> before = SaveWorld();
    for (const Damage& d : damages) {
        // Each case damages a fresh copy, so a refusal can only come from its own damage.
        std::vector<uint8_t> bytes = good;
        d.apply(bytes, firstOffice);
        ByteReader r(bytes);
        std::string error;
        EXPECT_FALSE(g_World.Load(r, 86, &error)) << d.what;
        // The reader has to be marked as failed too, so that a caller who looks only at the reader
        // also sees the refusal.
        EXPECT_TRUE(r.Failed()) << d.what;
        EXPECT_FALSE(error.empty()) << d.what;
        ASSERT_EQ(SaveWorld(), before) << d.what;
    }
    // The undamaged section still loads.
    ByteReader r(good);
    // The error text may be left out. Loading here also shows that the refusals before it do not
    // hinder a good section.
    EXPECT_TRUE(g_World.Load(r, 86));
}

// Damage that the older checks let through: lists that lose records (an office pool of 0
// leaves the offices' businesses on no list), values whose arithmetic would overflow. Each
// is refused with its reason and the world stays as it was.
TEST_F(WorldSaveTest, ListsAndValuesAreCheckedAgainstTheirRecords) {
    BuildWorld();
    const std::vector<uint8_t> good = SaveWorld();
    // Where the records lie: offices after the business pool, then the traders.
    const size_t firstOffice = kFirstBusinessAt + 20u * g_World.GetBusinessPoolSize();
    // Office records differ in length (6 bytes when free, 1060 in use), so their offsets have to
    // be summed and cannot be multiplied out.
    std::vector<size_t> officeAt;
    size_t at = firstOffice;
    for (const CKontor& k : g_World.m_kontors) {
        officeAt.push_back(at);
        at += k.GetSaveSize();
    }
    const size_t firstTrader = at;
    // Finds where a trader record holds m_firstKontor: a trader saved with the marker 0xBEEF shows
    // the bytes EF BE at that offset. This relies on no earlier field of a default trader giving
    // the same pair.
    CTrader marked;
    marked.m_firstKontor = 0xBEEF;
    std::vector<uint8_t> traderBytes;
    ByteWriter tw(traderBytes);
    marked.Save(tw);
    size_t firstKontorAt = 0;
    while (!(traderBytes[firstKontorAt] == 0xEF && traderBytes[firstKontorAt + 1] == 0xBE))
        ++firstKontorAt;
    // These indices must be read before Reset(99) below, while g_World still holds the world that
    // good was saved from.
    const uint16_t office20 = g_World.GetTrader(20)->m_firstKontor;
    const uint16_t office21 = g_World.GetTrader(21)->m_firstKontor;
    const uint16_t freeBusiness = g_World.m_businessFreeHead;
    const size_t stockAt = officeAt[office21] + 2 + 4;  // owner, status word, then the stock
    const size_t businessAt = kFirstBusinessAt + 20u * g_World.GetKontor(office21)->m_firstBusiness;

    auto u16 = [](uint32_t v) {
        return std::vector<uint8_t>{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    };
    // Four 0xFF bytes are a NaN when read as a float and 2^32 - 1 as an unsigned number, so they
    // serve two cases. A NaN is neither below nor above a limit, so a range check has to be
    // written to refuse it.
    const std::vector<uint8_t> all = {0xFF, 0xFF, 0xFF, 0xFF};
    // Adding one more kSaveSize to this offset, as a case below does, reaches the same field of
    // trader 22, who owns no office in BuildWorld.
    const size_t trader21 = firstTrader + 21 * CTrader::kSaveSize + firstKontorAt;
    struct Damage {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const Damage damages[] = {
        {"office pool of 0", kKontorCountAt, u16(0), "the business free list skips a free business"},
        {"office free list skips the free office", kKontorFreeHeadAt, u16(kNone16),
         "the office free list skips a free office"},
        {"business free list skips its first record", kBusinessFreeHeadAt, u16(freeBusiness + 1u),
         "the business free list skips a free business"},
        {"trader's first office belongs to another", trader21, u16(office20),
         "a trader's office chain is broken"},
        {"trader's office chain ends inside nothing", trader21 + CTrader::kSaveSize, u16(9000),
         "a trader's office chain is broken"},
        {"office stock of 2^31 - 1", stockAt, {0xFF, 0xFF, 0xFF, 0x7F}, "a stock out of range"},
        {"business in use at level NaN", businessAt + 16, all, "a business's level out of range"},
        {"business in use with productivity 2^32 - 1", businessAt, all,
         "a business's productivity out of range"},
    };
    g_World.Reset(99);
    AddTraders(2);
    const std::vector<uint8_t> before = SaveWorld();
    for (const Damage& d : damages) {
        std::vector<uint8_t> bytes = good;
        // Bytes are overwritten in place, so the length stays the same and no later record moves.
        std::copy(d.bytes.begin(), d.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(d.at));
        ByteReader r(bytes);
        std::string error;
        EXPECT_FALSE(g_World.Load(r, 86, &error)) << d.what;
        // The exact reason is compared, so a case refused by some other check fails here.
        EXPECT_EQ(error, std::string("world section: ") + d.reason) << d.what;
        ASSERT_EQ(SaveWorld(), before) << d.what;
    }
}

TEST_F(WorldSaveTest, LoadKeepsTheFeastSchedule) {
    BuildWorld();
    std::vector<uint8_t> bytes = SaveWorld();
    // Set after the save, so the bytes cannot hold these values. They survive only if Load leaves
    // both fields alone.
    g_World.m_feastTown = 11;
    g_World.m_feastDueTick = 31337;
    ByteReader r(bytes);
    ASSERT_TRUE(g_World.Load(r, 86));
    EXPECT_EQ(g_World.m_feastTown, 11);
    EXPECT_EQ(g_World.m_feastDueTick, 31337u);
}

// A version 70 section: no standing factor or option bytes, five 12-byte delivery offers,
// ten expedition destinations.
TEST_F(WorldSaveTest, Version70Section) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    // 0x46 in the high half is 70. The fields have no tags, so each write below must keep its
    // place and width.
    w.U32(0x0046AFFE);
    w.U8(1);
    w.U8(0);
    w.U16(1400);
    w.U16(0);
    w.U16(0);
    w.U16(0);
    w.U16(0);
    w.U32(1400 * kTicksPerYear);  // start tick
    w.U32(1400 * kTicksPerYear);  // tick
    w.U16(0);
    w.U16(0);
    w.U8(255);
    w.U8(0);
    for (int i = 0; i < 5; ++i) {
        w.U8(static_cast<uint8_t>(i));
        w.U8(2);
        w.U8(0);
        w.U8(10);
        w.U32(500);
        w.I32(100 + i);
    }
    // The business, office and trader counts above are 0, so no records stand between these 20
    // bytes and the town information.
    w.Zeros(20);
    w.Zeros(1280);  // town information ring
    w.U32(0);       // no rows
    for (int i = 0; i < 10; ++i) {
        CExpeditionDestination d;
        d.Init(static_cast<uint8_t>(20 + i), 0, 0, 0);
        d.Save(w);
    }
    w.U8(0);  // no offers
    // Puts a wrong value in place, so the 1.0 expected below can only be the default that Load
    // sets.
    g_World.m_standingFactor = 0.0f;
    ByteReader r(bytes);
    std::string error;
    ASSERT_TRUE(g_World.Load(r, 70, &error)) << error;
    EXPECT_EQ(r.Pos(), bytes.size());
    EXPECT_EQ(g_World.m_standingFactor, 1.0f);
    EXPECT_EQ(g_World.m_optionByte4, 0);
    EXPECT_EQ(g_World.m_year, 1400);
    // The fifth offer was written with the price 100 + 4. Offers 5 and 6 have no bytes in this
    // version and have to come out empty, marked by 255.
    EXPECT_EQ(g_World.m_deliveryOffers[4].m_price, 104);
    EXPECT_EQ(g_World.m_deliveryOffers[5].m_town, 255);
    EXPECT_EQ(g_World.m_deliveryOffers[6].m_good, 255);
    EXPECT_EQ(g_World.m_destinations[9].m_id, 29);
    // The last two destinations are set up fresh from (id, 255, 0, 1): Rome and Naples with
    // their default types 0 and 1.
    for (int i = 10; i < 12; ++i) {
        const CExpeditionDestination& d = g_World.m_destinations[i];
        EXPECT_EQ(d.m_id, i);
        EXPECT_EQ(d.m_type, i - 10);
        EXPECT_EQ(d.m_discoverer, 255);
        EXPECT_EQ(d.m_discoveryTick, 0xFFFFFFFFu);
        EXPECT_EQ(d.m_offered[0], GOOD_CLOTH);
        EXPECT_EQ(d.m_wanted[0], GOOD_BEER);
        EXPECT_EQ(d.m_wanted[1], GOOD_PITCH);
    }
}

// Versions 60..66 hold five 8-byte delivery offers with a signed byte price.
TEST_F(WorldSaveTest, Version62DeliveryOffers) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    w.U32(0x003EAFFE);
    // Two single bytes and five 16-bit fields, the same start as in version 70, with all counts 0.
    w.Zeros(2 + 10);
    w.U32(0);
    w.U32(0);
    w.Zeros(4);
    w.U8(255);
    w.U8(0);
    for (int i = 0; i < 5; ++i) {
        w.U8(static_cast<uint8_t>(i + 1));
        w.U8(4);
        w.I8(-3);
        w.U8(9);
        w.U32(77);
    }
    w.Zeros(20);
    // The 1280 bytes of the ring and a four-byte row count of 0.
    w.Zeros(1284);
    // Ten destinations of 28 bytes each.
    w.Zeros(10 * 28);
    w.U8(0);
    ByteReader r(bytes);
    ASSERT_TRUE(g_World.Load(r, 62));
    EXPECT_EQ(r.Pos(), bytes.size());
    EXPECT_EQ(g_World.m_deliveryOffers[0].m_town, 1);
    EXPECT_EQ(g_World.m_deliveryOffers[0].m_price, -3);
    // This layout has no byte for the flag, so it must be 0 and not one of the bytes 1, 4, -3 or 9
    // written for the offer.
    EXPECT_EQ(g_World.m_deliveryOffers[0].m_flag, 0);
    EXPECT_EQ(g_World.m_deliveryOffers[4].m_dueTick, 77u);
    EXPECT_EQ(g_World.m_deliveryOffers[5].m_town, 255);
}

// The reader of each trader layout consumes exactly the bytes the section check counts on.
TEST(TraderRecord, ReadSizeMatchesEveryVersion) {
    std::vector<uint8_t> zeros(4000, 0);
    for (uint32_t v = 0; v <= 86; ++v) {
        ByteReader r(zeros);
        CTrader t;
        ASSERT_TRUE(t.Load(r, v));
        ASSERT_TRUE(r.Ok());
        // A reader that took more or fewer bytes than this would shift every record after the
        // trader.
        EXPECT_EQ(r.Pos(), CTrader::SaveSizeForVersion(v)) << "version " << v;
    }
    EXPECT_EQ(CTrader::SaveSizeForVersion(86), 840u);
}

TEST(TraderRecord, OldVersionsGetTheirDefaults) {
    // With all-zero input, a value other than 0 after loading can only be a default.
    std::vector<uint8_t> zeros(4000, 0);
    ByteReader r(zeros);
    CTrader t;
    t.m_waypoints.reset(new uint16_t[64]);
    EXPECT_TRUE(t.Load(r, 50));
    EXPECT_EQ(t.m_waypoints, nullptr);  // loading frees the waypoint buffer
    EXPECT_EQ(t.m_candidate, 1);        // before 83 every trader stands for election
    EXPECT_EQ(t.m_townBytes[0], 0);     // read from 46 on
    // The same trader is loaded again, so the 0 just read into m_townBytes has to be replaced by
    // the default 50.
    ByteReader r2(zeros);
    EXPECT_TRUE(t.Load(r2, 42));
    EXPECT_EQ(t.m_dayCounter, 15);
    EXPECT_EQ(t.m_townBytes[0], 50);
}

TEST(TraderRecord, RoundTrip) {
    CTrader t;
    t.m_money = -12345;
    t.m_flags = 0x8001;
    t.m_birthTick = 0xA1B2C3D4u;
    t.m_weeklyFlag = 1;
    t.m_value1 = -1;
    t.m_value2 = 42;
    t.m_standingPartsB[19][1] = 3.5f;
    t.m_accounts[21] = 777;
    t.m_exploration.m_flags = 9;
    t.m_caution = 200;
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    t.Save(w);
    ASSERT_EQ(bytes.size(), 840u);
    CTrader u;
    ByteReader r(bytes);
    EXPECT_TRUE(u.Load(r, 86));
    EXPECT_TRUE(r.Ok());
    std::vector<uint8_t> again;
    // Saving the loaded trader again and comparing bytes checks each saved field, including those
    // not set above.
    ByteWriter w2(again);
    u.Save(w2);
    EXPECT_EQ(again, bytes);
}

// Both records go into one buffer and are read back in turn, so a free record that took more or
// less than its 6 bytes would garble the used one after it.
TEST(KontorRecord, FreeAndUsedRecords) {
    CKontor free;
    free.m_nextOfOwner = 17;
    free.m_nextInTown = 3;
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    free.Save(w);
    EXPECT_EQ(bytes.size(), 6u);
    CKontor used;
    used.m_owner = 20;
    used.m_town = 4;
    used.m_flags = 0x13;
    used.m_weeklyStats[4][1] = -8;
    used.m_workerCapacity = 31;
    used.Save(w);
    EXPECT_EQ(bytes.size(), 6u + 1060u);
    ByteReader r(bytes);
    CKontor a, b;
    EXPECT_TRUE(a.Load(r, 86));
    EXPECT_TRUE(b.Load(r, 86));
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(a.IsFree());
    EXPECT_EQ(a.m_nextOfOwner, 17);
    EXPECT_EQ(a.m_nextInTown, 3);
    EXPECT_EQ(b.m_owner, 20);
    EXPECT_EQ(b.m_weeklyStats[4][1], -8);
    EXPECT_EQ(b.m_workerCapacity, 31);
}

// The 16 bytes are 4 + 2 + 1 + 1 + 2 + 2 + 4. The single capacity, 60, has to fill all three
// capacity fields.
TEST(BusinessRecord, VersionsBefore77LackTheTwoCapacities) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    w.U32(900);
    w.U16(12);
    w.U8(4);
    w.U8(7);
    w.U16(0xFFFF);
    w.U16(60);
    w.F32(1.25f);
    ByteReader r(bytes);
    CBusiness b;
    b.Load(r, 76);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Pos(), 16u);
    EXPECT_EQ(b.m_productivity, 900u);
    EXPECT_EQ(b.m_favouredCapacity, 60);
    EXPECT_EQ(b.m_finishedCapacity, 60);
    EXPECT_EQ(b.m_totalCapacity, 60);
    EXPECT_EQ(b.m_level, 1.25f);
}
