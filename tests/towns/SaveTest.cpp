// The town's save section: round trip, sizes, the extra records, rejected sections and the
// layouts of older versions.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "TownTestUtil.h"
#include "common/ByteIO.h"

using namespace towntest;

namespace {

// Sections written by SaveTown are read back with this version number, because Load takes the
// version as an argument and picks the layout from it.
constexpr uint32_t kVersion = CWorld::kSaveVersion;

// The section is captured as plain bytes, so two towns can be compared through their images. The
// tests use this to show that a refused load changed nothing that Save writes.
std::vector<uint8_t> SaveTown(const CTown& town) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    town.Save(w);
    return bytes;
}

// The two rates follow the amount in the order maximum, then current, which is also their order in
// the saved record.
CTownExtraRecord ExtraRecord(uint32_t amount, uint16_t maxRate, uint16_t rate, uint8_t type, uint8_t town,
                             uint16_t value) {
    CTownExtraRecord rec;
    rec.m_amount = amount;
    rec.m_maximumRate = maxRate;
    rec.m_currentRate = rate;
    rec.m_type = type;
    rec.m_town = town;
    rec.m_value = value;
    return rec;
}

// A town with something in every part of its record.
void FillTown(CTown& town) {
    // Loading clamps or refuses figures outside their bounds, so the values set here have to stay
    // inside them or the round trip would not give the same bytes. Satisfaction runs from -20 to
    // 10 and the famine counter is 12, both below the cap of 80.
    SetCitizens(town, 120, 340, 2100, 57);
    for (int g = 0; g < kGoodsCount; ++g) {
        // Each good gets its own value in each table, so a good or a table read from the wrong
        // place shows up as a difference. For good 3 the stock is 3007, used 3, produced 6, demand
        // 9 and trade balance -3.
        town.m_goods.m_stock[g] = 1000 * g + 7;
        town.m_goods.m_usedToday[g] = g;
        town.m_goods.m_producedToday[g] = 2 * g;
        for (int d = 0; d < 8; ++d)
            town.m_goods.m_history[g][d] = static_cast<uint16_t>(g * 8 + d);
        town.m_demandToday[g] = 3 * g;
        town.m_tradeBalance[g] = -g;
        town.m_consumptionBalance[g] = 500 + g;
        town.m_averageOutflow[g] = g - 5;
        town.m_pendingProduction[g] = 11 * g;
    }
    town.m_goods.m_status = 0x00010001;
    town.m_goods.m_shipWeapons[2] = 4;
    town.m_famineCounter = 12;
    town.m_upkeepRate = 40;
    town.m_stateFlags = TSF_LEAGUE | TSF_PLANNING;
    town.m_townWord = 720;
    town.m_feastWord = 123456;
    for (int c = 0; c < 4; ++c) {
        town.m_yesterdayCitizens[c] = town.m_citizens[c] - 1;
        town.m_housing[c] = static_cast<uint16_t>(1000 + c);
        town.m_satisfaction[c] = static_cast<int16_t>(10 * c - 20);
        town.m_satisfactionTarget[c] = static_cast<int16_t>(-c);
    }
    town.m_smithProgress[5] = 99;
    // The thresholds are derived rather than set by hand. It runs after SetCitizens, and
    // UnusableThresholdsAreRecomputed relies on it: recomputing on load has to give these same
    // numbers again.
    town.ComputeStockThresholds();

    town.m_tavern.informant = 7;
    town.m_tavern.captainListHead = 3;
    town.m_tavern.deliveryOrders[1] = 12;
    town.m_tavern.travellerDestination = 4;
    town.m_tavern.travellerFare = 900;
    town.m_tavern.travellerDeadline = 7777777;
    town.m_tavern.burglar = 255;
    town.m_tavern.traveller = 21;

    // Four records: 0 and 2 are filled in, while 1 and 3 stay at their defaults and are chained
    // from m_lotFreeHead. The capacity of 4 gives the 4 x 8 bytes in the size test.
    town.m_lots.assign(4, TownLot{});
    town.m_lots[0] = TownLot{10, 12, 255, 8, 2, 0, 0};
    town.m_lots[2] = TownLot{14, 16, 21, 24, kNone16, 30, 32};
    town.m_lots[1].next = 3;  // the free list: 1, 3
    town.m_lotFreeHead = 1;
    town.m_productionList = 0;
    town.m_publicList = kNone16;
    town.m_constructionSlots[0] = 2;
    town.m_wells = 3;
    town.m_hospitals = 1;
    town.m_houseBalance = -2;
    town.m_pavedStreetCells = 3;
    town.m_streetCells = 5;
    town.m_townOccupants[2] = 280;
    town.m_church.m_fund = 1500;
    town.m_church.m_dayCounter = 101;
    town.m_church.m_stage = 1;
    town.m_lotMap.m_rows = 3;
    town.m_lotMap.m_columns = 4;
    // The number of cells has to equal rows x columns, here 3 x 4 = 12. The size test counts one
    // byte for each cell.
    town.m_lotMap.m_cells = {32, 33, 34, 129, 130, 11, 139, 5, 7, 8, 10, 160};
    town.m_lotMap.m_points[0] = TownPoint{1, 2};
    town.m_lotMap.m_entryPoints[3] = TownPoint{2, 0};

    town.m_shipyard.totalWork = 140000;
    town.m_shipyard.experience = 2.5f;
    town.m_shipyard.repairList = 17;
    town.m_shipyard.qualityLevels[3] = -1;
    town.m_shipyard.capacityBonus[1] = 2;
    town.m_council.m_seats[2] = 25;
    town.m_council.m_mayor = 253;
    town.m_council.m_furtherNames[7] = 9;
    town.m_council.m_terms = 3;

    for (int t = 0; t < kWorkforceTypeCount; ++t) {
        town.m_businesses[t].m_productivity = 600 + t;
        town.m_businesses[t].m_workers = static_cast<uint16_t>(t * 3);
        town.m_businesses[t].m_next = static_cast<uint16_t>(683 + t);
        town.m_businesses[t].m_favouredCapacity = static_cast<uint16_t>(t);
        // Multiples of 0.25 have an exact float value, so the loaded level can be compared with
        // ==. Type 20 gives 5.0, which LoadedStateMatches checks.
        town.m_businesses[t].m_level = 0.25f * t;
    }
    for (int d = 0; d < 8; ++d)
        town.m_immigrationRing[d] = static_cast<uint16_t>(d * 1000);
    town.m_harbourGuardPay = 350;
    town.m_harbourGuardShip = 42;
    town.m_shipCounter = 61;
    town.m_guardStanding[0] = 1;
    town.m_guardRecruited[3] = 2;
    town.m_reservedWord = 600;
    town.m_auctionRecord = 9;
    town.m_winterValue = 0x03000000;
    town.m_loanOffers[1] = TownLoanOffer{{1, 2, 3}, 8, 5000};
    town.m_depositRequests[2] = TownLoanOffer{{4, 5, 6}, 12, 800};
    // Both records go in at the front, so the list order is the reverse of these two lines: type
    // 12 first, then type 3. The byte offsets in the extra record test depend on that order.
    town.m_extraRecords.push_front(ExtraRecord(5, 150, 140, 3, town.m_index, 0x0102));
    town.m_extraRecords.push_front(ExtraRecord(7, 300, 290, 12, town.m_index, 0));
}

// Each test starts from a fresh world in which town 8 is filled and its section is held in image.
// Town 8 still has that state when the test body begins, so tests that need proof of loading reset
// it first or load into another town.
class TownSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld(100);
        FillTown(g_Towns[8]);
        image = SaveTown(g_Towns[8]);
    }
    std::vector<uint8_t> image;
};

TEST_F(TownSaveTest, SizeFollowsTheParts) {
    // 1652 + 20 + lots (68 + 4 x 8 + 32 + 12 cells) + 26 + 32 + 21 x 20 + 78 + 2 x 12.
    const uint32_t expected = 1652 + 20 + (68 + 32 + 32 + 12) + 26 + 32 + 420 + 78 + 24;
    // GetSaveSize has to agree with what Save really writes, so the computed figure and the length
    // of the image are checked against the same number.
    EXPECT_EQ(g_Towns[8].GetSaveSize(), expected);
    EXPECT_EQ(image.size(), expected);
}

TEST_F(TownSaveTest, RoundTripGivesTheSameBytes) {
    CTown& other = g_Towns[8];
    // Emptying the town first means that the matching bytes below can only come from the section,
    // not from what FillTown left behind.
    other.Reset(8);
    ByteReader r(image);
    ASSERT_TRUE(other.Load(r, kVersion));
    EXPECT_EQ(r.Pos(), image.size());
    // The extra records come back in reverse order; saving again reverses them once more.
    std::vector<uint8_t> again = SaveTown(other);
    // This has to stop the test on a mismatch, since the std::equal calls below read from again as
    // many bytes as image has.
    ASSERT_EQ(again.size(), image.size());
    const size_t extras = image.size() - 24;
    // The last 24 bytes are two records of 12. Everything before them must match in place; then
    // the first record of image is looked for in the second position of again, and the second
    // record in the first.
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + extras, again.begin()));
    EXPECT_TRUE(std::equal(image.begin() + extras, image.begin() + extras + 12, again.begin() + extras + 12));
    EXPECT_TRUE(std::equal(image.begin() + extras + 12, image.end(), again.begin() + extras));

    // A second round restores the original order, byte for byte.
    CTown& third = g_Towns[8];
    // No reset comes before this load, so it also shows that loading replaces the existing extra
    // records. If they were added to the old ones, the saved count would be 4 instead of 2.
    ByteReader r2(again);
    ASSERT_TRUE(third.Load(r2, kVersion));
    EXPECT_EQ(SaveTown(third), image);
}

TEST_F(TownSaveTest, ExtraRecordsAreTwelveBytesAndComeBackReversed) {
    // List order: the type-12 record (A), then the type-3 record (B).
    const size_t count = image.size() - 24 - 2;
    EXPECT_EQ(image[count] | (image[count + 1] << 8), 2);
    const uint8_t a[12] = {7, 0, 0, 0, 0x01, 0x2C, 0x01, 0x22, 12, 8, 0, 0};  // rates high byte first
    // The amount is stored low byte first, but the rates and the value are high byte first: 150 is
    // 00 96, 140 is 00 8C and 0x0102 is 01 02. The town byte is 8, the index of the saved town.
    const uint8_t b[12] = {5, 0, 0, 0, 0x00, 0x96, 0x00, 0x8C, 3, 8, 0x01, 0x02};
    EXPECT_TRUE(std::equal(a, a + 12, image.begin() + count + 2));
    EXPECT_TRUE(std::equal(b, b + 12, image.begin() + count + 14));

    CTown& town = g_Towns[8];
    ByteReader r(image);
    ASSERT_TRUE(town.Load(r, kVersion));
    std::vector<uint8_t> types;
    for (const CTownExtraRecord& rec : town.m_extraRecords)
        types.push_back(rec.m_type);
    EXPECT_EQ(types, (std::vector<uint8_t>{3, 12}));
    EXPECT_EQ(town.m_extraRecords.front(), ExtraRecord(5, 150, 140, 3, 8, 0x0102));
}

TEST_F(TownSaveTest, LoadedStateMatches) {
    CTown& town = g_Towns[8];
    town.Reset(8);
    ByteReader r(image);
    ASSERT_TRUE(town.Load(r, kVersion));
    EXPECT_EQ(town.m_index, 8);
    EXPECT_EQ(town.m_citizens[CITIZENS_POOR], 2100);
    EXPECT_EQ(town.m_lots[2], (TownLot{14, 16, 21, 24, kNone16, 30, 32}));
    EXPECT_EQ(town.m_lots[1].row, 255);  // free records carry no cell
    EXPECT_EQ(town.m_lotMap.m_cells[6], 139);
    EXPECT_EQ(town.m_lotMap.m_entryPoints[3], (TownPoint{2, 0}));
    EXPECT_EQ(town.m_church.m_stage, 1);
    EXPECT_EQ(town.m_shipyard.experience, 2.5f);
    EXPECT_EQ(town.m_council.m_mayor, 253);
    EXPECT_EQ(town.m_tavern.travellerDeadline, 7777777u);
    EXPECT_EQ(town.m_businesses[20].m_level, 5.0f);
    EXPECT_EQ(town.m_guardRecruited[3], 2);
    EXPECT_EQ(town.m_depositRequests[2], (TownLoanOffer{{4, 5, 6}, 12, 800}));
    EXPECT_EQ(town.m_harbourGuardShip, 42);
}

// Every cut of the section fails and leaves the town as it was.
TEST_F(TownSaveTest, TruncatedSectionIsRejected) {
    CTown& town = g_Towns[3];
    SetCitizens(town, 5, 6, 7, 8);
    // One snapshot serves for all cuts, because each load must fail and leave the town alone. A
    // load that wrote fields before reaching the end of the data would differ from it at some cut.
    const std::vector<uint8_t> before = SaveTown(town);
    // The cuts run from 0 bytes to one byte short of the full section, so the end of the data
    // falls once inside or before each field.
    for (size_t cut = 0; cut < image.size(); ++cut) {
        ByteReader r(image.data(), cut);
        ASSERT_FALSE(town.Load(r, kVersion)) << cut;
        EXPECT_TRUE(r.Failed());
        ASSERT_EQ(SaveTown(town), before) << cut;
    }
}

// Counts read from the section must fit into the bytes that follow them.
TEST_F(TownSaveTest, CountsBeyondTheSectionAreRejected) {
    // The lots start after the goods block and fixed part (1652) and the tavern (20), at 1672. The
    // map then starts at 1672 + 56 + 32 + 12 = 1772, with rows in its first four bytes and columns
    // in the next four.
    const size_t lots = 1652 + 20;
    const size_t map = lots + 56 + 4 * 8 + 12;  // counters and church, 4 lots, 6 slots
    const size_t extraCount = image.size() - 24 - 2;
    struct Patch {
        const char* name;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // Each patch changes one count and keeps the rest of the image valid. With the 4 saved
    // columns, huge rows is 65536 x 4 = 262144 cells, far more than the bytes left, and the
    // overflow case is 2147483647 x 4, which does not fit in 32 bits. Three extra records is just
    // one more than the section holds.
    const Patch patches[] = {
        {"lot capacity", lots, {0xFF, 0xFF}},
        {"negative rows", map, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"huge rows", map, {0x00, 0x00, 0x01, 0x00}},
        {"negative columns", map + 4, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"rows x columns overflow", map, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"extra records", extraCount, {3, 0}},
        {"extra records far beyond", extraCount, {0xFF, 0xFF}},
    };
    CTown& town = g_Towns[3];
    const std::vector<uint8_t> before = SaveTown(town);
    for (const Patch& p : patches) {
        std::vector<uint8_t> bad = image;
        std::copy(p.bytes.begin(), p.bytes.end(), bad.begin() + p.offset);
        ByteReader r(bad);
        EXPECT_FALSE(town.Load(r, kVersion)) << p.name;
        EXPECT_EQ(SaveTown(town), before) << p.name;
    }
}

// Figures that feed the daily arithmetic: counts and goods figures out of range are refused;
// satisfaction and the famine counter are clamped to what the daily update keeps them in;
// thresholds out of range are recomputed.
TEST_F(TownSaveTest, FiguresOutOfTheirBoundsAreRefusedOrClamped) {
    // Offsets in the current layout: the goods block takes 688 bytes, then come the index byte and
    // the famine counter at 689. The citizens at 708 are four 32-bit counts, with the poor third
    // at +8. Each 96-byte table holds 24 goods of four bytes; pending production is the fifth
    // table from the demand, and the thresholds follow it.
    constexpr size_t kFamineAt = 689;
    constexpr size_t kCitizensAt = 708;
    constexpr size_t kSatisfactionAt = 748;
    constexpr size_t kDemandAt = 764;
    constexpr size_t kPendingAt = kDemandAt + 4 * 96;
    constexpr size_t kThresholdsAt = kDemandAt + 5 * 96;
    struct Case {
        const char* name;
        size_t offset;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    // The byte lists are low byte first, so 0x30, 0x75 is 0x7530 = 30000. The last field says
    // whether the load is expected to succeed: extreme counts and goods figures refuse the
    // section, while the other three are repaired.
    const Case cases[] = {
        {"poor citizens 2^31 - 1", kCitizensAt + 8, {0xFF, 0xFF, 0xFF, 0x7F}, false},
        {"rich citizens -2^31", kCitizensAt, {0x00, 0x00, 0x00, 0x80}, false},
        {"grain demand 2^31 - 1", kDemandAt, {0xFF, 0xFF, 0xFF, 0x7F}, false},
        {"timber pending production -2^31", kPendingAt + 4 * GOOD_TIMBER, {0x00, 0x00, 0x00, 0x80}, false},
        {"satisfaction 30000", kSatisfactionAt, {0x30, 0x75}, true},
        {"famine counter 255", kFamineAt, {0xFF}, true},
        {"grain T3 2^31 - 1", kThresholdsAt + 12, {0xFF, 0xFF, 0xFF, 0x7F}, true},
    };
    CTown& town = g_Towns[3];
    for (const Case& c : cases) {
        // A case that loads replaces the town's state with the one from the image, so the citizens
        // are set and the snapshot is taken again for each case.
        SetCitizens(town, 5, 6, 7, 8);
        const std::vector<uint8_t> before = SaveTown(town);
        std::vector<uint8_t> bad = image;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + c.offset);
        ByteReader r(bad);
        ASSERT_EQ(town.Load(r, kVersion), c.loads) << c.name;
        if (!c.loads) {
            EXPECT_EQ(SaveTown(town), before) << c.name;
            continue;
        }
        if (c.offset == kSatisfactionAt) {
            EXPECT_EQ(town.m_satisfaction[0], 80);
        }
        if (c.offset == kFamineAt) {
            EXPECT_EQ(town.m_famineCounter, 80);
        }
        // These two hold for each case that loads, not just the threshold one. There, T3 was saved
        // as 2147483647 and must come back below 1000000000, with T0 still positive.
        EXPECT_LT(town.T(GOOD_GRAIN, 3), 1000000000) << c.name;
        EXPECT_GT(town.T(GOOD_GRAIN, 0), 0) << c.name;
    }
}

// A shipyard experience that is not a number would be truncated to an integer in the worker
// target of the daily update.
TEST_F(TownSaveTest, AShipyardExperienceThatIsNotANumberIsRefused) {
    CTown& town = g_Towns[4];
    const float experience = town.m_shipyard.experience;
    for (const float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        // Save writes the value as it is and only Load checks it, so the town can produce its own
        // damaged image. Comparing bytes afterwards also works for a NaN, which would not equal
        // itself as a float.
        town.m_shipyard.experience = bad;
        const std::vector<uint8_t> damagedImage = SaveTown(town);
        ByteReader damaged(damagedImage);
        EXPECT_FALSE(town.Load(damaged, kVersion)) << bad;
        // The refused load changed nothing.
        EXPECT_EQ(SaveTown(town), damagedImage) << bad;
        town.m_shipyard.experience = experience;
    }
}

// Thresholds that could not drive the prices are recomputed on loading.
TEST_F(TownSaveTest, UnusableThresholdsAreRecomputed) {
    CTown& saved = g_Towns[8];
    // 688 for the goods block, 20 up to the citizens, 56 for citizens, housing and satisfaction,
    // and five tables of 96 give 1244. This is the same place as kThresholdsAt in the bounds test.
    const size_t t0Grain = 688 + 20 + 56 + 5 * 96;
    std::vector<uint8_t> bad = image;
    for (int i = 0; i < 4; ++i)
        bad[t0Grain + i] = 0;
    CTown& town = g_Towns[8];
    // saved and town are the same object, so the expected thresholds must be copied before Load
    // overwrites them.
    int32_t expected[4];
    for (int k = 0; k < 4; ++k)
        expected[k] = saved.T(GOOD_GRAIN, k);
    ByteReader r(bad);
    ASSERT_TRUE(town.Load(r, kVersion));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(town.T(GOOD_GRAIN, k), expected[k]);
    for (int g = 0; g < kGoodsCount; ++g)
        EXPECT_GT(town.T(g, 0), 0);
}

// --- older layouts ---

// Writes a town section of an older version with the gates of each part; the content is
// zero except for the fields a test sets.
struct OldTown {
    uint16_t reservedWord = 600;
    int32_t extraRecordRate = 0;
    bool withExtraRecord = false;
    int32_t poor = 0;
    uint32_t businessProductivity = 0;
};

// Each condition on v is a part that came, went or changed size at that version, and the reader
// has to apply the same ones in the same order. At the newest version the sizes add up to those of
// the current layout: the goods block is 4 + 300 + 384 = 688.
std::vector<uint8_t> OldImage(uint32_t v, const OldTown& o) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    // Goods block.
    w.Zeros(v > 23 ? 4 : 0);
    w.Zeros(3 * 96 + 12);
    w.Zeros(v > 20 ? 384 : 0);
    // Fixed part.
    w.U8(0);  // index
    w.U8(0);
    w.U16(40);
    w.U32(0);
    if (v >= 74)
        w.U32(0);
    w.U32(0);
    // The first number stands before the four class counts and is their sum; as only the poor are
    // set, both are the same value. The poor are the third of the four counts.
    w.I32(o.poor);
    w.I32(0);
    w.I32(0);
    w.I32(o.poor);
    w.I32(0);
    if (v >= 47)
        w.Zeros(16);
    w.Zeros(24);
    if (v >= 52 && v <= 54)
        w.Zeros(12);
    w.Zeros(5 * 96 + 384);
    if (v >= 17)
        w.Zeros(24);
    // Tavern.
    if (v >= 11) {
        // The tavern is missing before version 11 and its size varies afterwards: 24 bytes at 11,
        // 28 at 13, 32 at 17, 36 at 34 and 20 from 62 on.
        if (v <= 61)
            w.Zeros(16);
        w.Zeros(8);
        if (v < 34) {
            if (v >= 13)
                w.Zeros(4);
            if (v >= 17)
                w.Zeros(4);
        } else {
            w.Zeros(12);
        }
    }
    // Lots: no records, an empty map.
    w.Zeros(8);
    if (v >= 54)
        w.U16(0xFFFF);
    w.U16(0xFFFF);
    w.U16(0xFFFF);
    w.Zeros(4);
    if (v >= 42)
        w.Zeros(4);
    if (v >= 53)
        w.Zeros(8);
    if (v >= 44)
        w.Zeros(4);
    if (v >= 1)
        w.Zeros(6);
    if (v >= 10)
        w.Zeros(v >= 12 && v <= 48 ? 20 : 16);
    w.Zeros(12);
    if (v >= 2) {
        // Rows and columns are both zero, so no cell bytes follow the map.
        w.Zeros(8);
        if (v >= 15)
            w.Zeros(8);
        if (v >= 15 && v <= 40)
            w.Zeros(4);
        w.Zeros(8);
        if (v >= 19)
            w.Zeros(4);
        if (v >= 48)
            w.Zeros(4);
    }
    // Shipyard.
    w.Zeros(v >= 9 ? 26 : 24);
    // Council.
    if (v >= 56) {
        w.Zeros(12);
        if (v >= 61)
            w.Zeros(4);
        if (v >= 62)
            w.Zeros(4);
        if (v > 62)
            w.Zeros(8);
        w.U8(255);
        if (v >= 57)
            w.Zeros(3);
    }
    // Businesses.
    for (int t = 0; t < kWorkforceTypeCount; ++t) {
        if (v < 6)
            w.Zeros(8);
        w.U32(o.businessProductivity);
        w.U16(0);
        // The type is written as the business's own position, so a record read at a shifted offset
        // would fail the check that business 20 has type 20.
        w.U8(static_cast<uint8_t>(t));
        w.U8(0);
        w.U16(0);
        w.U16(0);
        if (v >= 77)
            w.Zeros(4);
        w.F32(0.0f);
    }
    if (v < 49)
        w.Zeros(96);
    w.Zeros(16);
    if (v < 57)
        w.Zeros(4);
    if (v >= 62)
        w.I32(0);
    w.U16(0xFFFF);
    w.U16(0);
    w.Zeros(v >= 65 ? 8 : 16);
    w.U16(o.reservedWord);
    w.U16(0xFFFF);
    if (v >= 7)
        w.U32(0);
    if (v >= 29 && v < 45)
        w.Zeros(4);
    if (v >= 45)
        w.Zeros(36);
    // Extra records.
    w.U16(o.withExtraRecord ? 1 : 0);
    if (o.withExtraRecord) {
        if (v < 6)
            w.Zeros(8);
        if (v >= 69) {
            w.U32(77);
            w.U16BE(static_cast<uint16_t>(o.extraRecordRate));
            w.U16BE(static_cast<uint16_t>(o.extraRecordRate));
            w.U8(15);
            w.U8(0);
            w.U16(0);
        } else {
            // Before version 69 a record takes 16 bytes, with one 32-bit rate and the amount at
            // the end; before version 6 another 8 bytes precede it. From 69 on it takes 12, with
            // the amount first and two 16-bit rates.
            w.Zeros(6);
            w.U8(15);  // type
            w.U8(0);   // town
            w.I32(o.extraRecordRate);
            w.U32(77);  // amount
        }
    }
    // Versions 30 to 83 have 52 more bytes after the extra records. They must be consumed too, or
    // the position check in EveryLayoutIsReadToItsEnd fails.
    if (v >= 30 && v <= 83)
        w.Zeros(52);
    return bytes;
}

TEST(TownOldVersions, EveryLayoutIsReadToItsEnd) {
    for (uint32_t v = 1; v <= kVersion; ++v) {
        ResetWorld(100);
        OldTown o;
        o.poor = 321;
        o.businessProductivity = 683;
        o.withExtraRecord = true;
        o.extraRecordRate = 100;
        const std::vector<uint8_t> bytes = OldImage(v, o);
        CTown& town = g_Towns[0];
        ByteReader r(bytes);
        ASSERT_TRUE(town.Load(r, v)) << v;
        // Ending exactly at the last byte shows that each size condition matches. The field checks
        // below catch errors that cancel out, and they look at places near the start, middle and
        // end of the section.
        EXPECT_EQ(r.Pos(), bytes.size()) << v;
        EXPECT_EQ(town.m_citizens[CITIZENS_POOR], 321) << v;
        // Yesterday's citizens are stored only from version 47 on, where this image has zeros.
        // Older sections have no such figures, so the loaded town starts with today's count of
        // 321.
        EXPECT_EQ(town.m_yesterdayCitizens[CITIZENS_POOR], v >= 47 ? 0 : 321) << v;
        EXPECT_EQ(town.m_businesses[20].m_productivity, 683u) << v;
        EXPECT_EQ(town.m_businesses[20].m_type, 20) << v;
        ASSERT_FALSE(town.m_extraRecords.empty()) << v;
        EXPECT_EQ(town.m_extraRecords.front().m_amount, 77u) << v;
        EXPECT_EQ(town.m_extraRecords.front().m_type, 15) << v;
        // Thresholds of old sections are recomputed: usable whatever was saved.
        EXPECT_EQ(town.T(GOOD_GRAIN, 0), 10000) << v;
    }
}

TEST(TownOldVersions, Version73TakesTheTownWordFromTheTable) {
    // The word is in the section only from version 74 on. The image says index 0 in each case, yet
    // town 3 gets 614 and keeps index 3, so both the word and the index follow the town that is
    // loaded into.
    const std::pair<int, uint32_t> words[] = {{0, 0},     {3, 614},   {7, 614},   {8, 0},
                                              {10, 1024}, {12, 1024}, {13, 1024}, {19, 1024}};
    for (const auto& [index, word] : words) {
        ResetWorld(100);
        const std::vector<uint8_t> bytes = OldImage(73, OldTown{});
        CTown& town = g_Towns[index];
        ByteReader r(bytes);
        ASSERT_TRUE(town.Load(r, 73));
        EXPECT_EQ(town.m_townWord, word) << index;
        EXPECT_EQ(town.m_index, index);
    }
}

TEST(TownOldVersions, Version10KeptTheCaptainListInTheReservedWord) {
    ResetWorld(100);
    OldTown o;
    o.reservedWord = 0x0123;
    const std::vector<uint8_t> bytes = OldImage(10, o);
    CTown& town = g_Towns[1];
    ByteReader r(bytes);
    ASSERT_TRUE(town.Load(r, 10));
    // Version 10 has no tavern part, so the reserved word supplies the list head and is itself set
    // back to 600. From version 11 the tavern has its own field.
    EXPECT_EQ(town.m_tavern.captainListHead, 0x0123);
    EXPECT_EQ(town.m_reservedWord, 600);
    EXPECT_EQ(town.m_tavern.weaponsDealer, 255);  // a reset tavern

    const std::vector<uint8_t> newer = OldImage(11, o);
    ByteReader r2(newer);
    // The same town is loaded again without a reset, so the list head of 0x0123 from the first
    // load must be replaced by the zero in the new tavern part, while the reserved word now keeps
    // its saved value.
    ASSERT_TRUE(town.Load(r2, 11));
    EXPECT_EQ(town.m_tavern.captainListHead, 0);
    EXPECT_EQ(town.m_reservedWord, 0x0123);
}

TEST(TownOldVersions, Version68ExtraRecordsHoldOneClampedRate) {
    // Pairs of saved and loaded rate. The single old rate is limited to 0 to 1024 and fills both
    // the maximum and the current rate: 500 stays, 5000 becomes 1024 and -3 becomes 0.
    const std::pair<int32_t, uint16_t> rates[] = {{500, 500}, {5000, 1024}, {-3, 0}};
    for (const auto& [saved, loaded] : rates) {
        ResetWorld(100);
        OldTown o;
        o.withExtraRecord = true;
        o.extraRecordRate = saved;
        const std::vector<uint8_t> bytes = OldImage(68, o);
        CTown& town = g_Towns[0];
        ByteReader r(bytes);
        ASSERT_TRUE(town.Load(r, 68));
        const CTownExtraRecord& rec = town.m_extraRecords.front();
        EXPECT_EQ(rec.m_maximumRate, loaded) << saved;
        EXPECT_EQ(rec.m_currentRate, loaded) << saved;
        EXPECT_EQ(rec.m_amount, 77u);
        EXPECT_EQ(rec.m_type, 15);
    }
}

}  // namespace
