// The statistics history: the daily snapshot and its weekly, monthly and yearly averages, the
// traders' samples that close their period accounts, and the ".kvh" body with its older
// versions and the bodies it refuses.
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "TraderFixture.h"
#include "common/ByteIO.h"
#include "common/MessageSink.h"
#include "world/StatHistory.h"

namespace {

constexpr uint32_t kYear = 1300;
constexpr uint32_t kFirstOfJanuary = kYear * 365;
constexpr uint32_t kFirstOfMarch = kYear * 365 + 59;

// Sets the clock to the start of the day (its date too) and takes the day's sample.
void SampleDay(uint32_t day) {
    g_World.m_tick = day * kTicksPerDay;
    g_World.UpdateDate();
    g_StatHistory.DailySample();
}

// Town 0's stock of grain on each day: a figure that tells the days apart.
int32_t GrainOn(uint32_t day) { return static_cast<int32_t>(day % 1000) * 10; }

class StatHistoryTest : public TraderTest {
protected:
    void SetUp() override {
        TraderTest::SetUp();
        m_old = SetMessageReceiver([this](const std::string& m) { m_messages.push_back(m); });
    }
    void TearDown() override {
        SetMessageReceiver(m_old);
        TraderTest::TearDown();
    }
    // Samples every day from first to last, town 0's grain following GrainOn.
    static void SampleDays(uint32_t first, uint32_t last) {
        for (uint32_t d = first; d <= last; ++d) {
            g_Towns[0].m_goods.m_stock[GOOD_GRAIN] = GrainOn(d);
            SampleDay(d);
        }
    }
    MessageReceiver m_old;
    std::vector<std::string> m_messages;
};

// On the first of a month the monthly snapshot averages the days of the month before; on
// 1 January a yearly snapshot of the 12 newest months is added as well.
TEST_F(StatHistoryTest, TheFirstOfAMonthAveragesThePreviousMonth) {
    struct Case {
        const char* what;
        uint32_t day;
        int32_t length;
        bool yearly;
    };
    for (const Case& c :
         {Case{"1 March", kFirstOfMarch, 28, false}, Case{"1 January", kFirstOfJanuary, 31, true}}) {
        SCOPED_TRACE(c.what);
        g_StatHistory.Clear();
        SampleDays(c.day - 40, c.day);
        int64_t sum = 0;
        for (int32_t i = 0; i < c.length; ++i)
            sum += GrainOn(c.day - static_cast<uint32_t>(i));
        EXPECT_EQ(g_StatHistory.Monthly(0).m_stock[0][GOOD_GRAIN], sum / c.length);
        // The month before is one place further up.
        EXPECT_NE(g_StatHistory.Monthly(1).m_stock[0][GOOD_GRAIN],
                  g_StatHistory.Monthly(0).m_stock[0][GOOD_GRAIN]);
        ASSERT_EQ(g_StatHistory.Yearly().size(), c.yearly ? 1u : 0u);
        EXPECT_EQ(g_StatHistory.m_yearsAdded, c.yearly ? 1 : 0);
        EXPECT_EQ(g_StatHistory.m_newData[3], c.yearly ? 1 : 0);
        if (c.yearly) {
            int64_t months = 0;
            for (int k = 0; k < 12; ++k)
                months += g_StatHistory.Monthly(k).m_stock[0][GOOD_GRAIN];
            EXPECT_EQ(g_StatHistory.Yearly().front().m_stock[0][GOOD_GRAIN], months / 12);
        }
    }
}

// Day 146 (146 mod 7 = 6) adds the towns' weekly snapshot; day 147 (mod 7 = 0) the traders'
// weekly samples and the week mark.
TEST_F(StatHistoryTest, WeeklyTownSnapshotOnDaySixAndTraderSamplesOnDaySeven) {
    AddTraders();
    SampleDays(140, 145);
    ASSERT_EQ(g_StatHistory.TraderHistories().size(), 2u);
    const uint8_t weeks = g_StatHistory.m_weeksSampled;
    const uint8_t traderWeek = g_StatHistory.TraderHistories().front().m_weeklyPos;
    g_StatHistory.m_newData[1] = 0;

    SampleDays(146, 146);
    EXPECT_EQ(g_StatHistory.m_weeksSampled, weeks + 1);
    int64_t sum = 0;
    for (uint32_t d = 140; d <= 146; ++d)
        sum += GrainOn(d);
    EXPECT_EQ(g_StatHistory.Weekly(0).m_stock[0][GOOD_GRAIN], sum / 7);
    EXPECT_EQ(g_StatHistory.TraderHistories().front().m_weeklyPos, traderWeek);
    EXPECT_EQ(g_StatHistory.m_newData[1], 0);

    SampleDays(147, 147);
    EXPECT_EQ(g_StatHistory.m_weeksSampled, weeks + 1);
    EXPECT_EQ(g_StatHistory.TraderHistories().front().m_weeklyPos, (traderWeek + 1) % 24);
    EXPECT_EQ(g_StatHistory.m_newData[1], 1);
}

// The state flags of a weekly snapshot are the OR of the seven days, bits 0..2 cleared where
// bits 1 and 2 were both seen.
TEST_F(StatHistoryTest, WeeklyStateFlagsAreTheDaysOrWithoutIceAndWinterTogether) {
    struct Case {
        uint32_t flags[7];
        uint32_t week;
    };
    const Case cases[] = {
        {{0x40, 0x42, 0x40, 0x44, 0x41, 0x40, 0x40}, 0x40},
        {{0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x10}, 0x13},
        {{0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0x00},
    };
    for (const Case& c : cases) {
        g_StatHistory.Clear();
        for (uint32_t i = 0; i < 7; ++i) {
            g_Towns[4].m_stateFlags = c.flags[i];
            SampleDay(140 + i);
        }
        EXPECT_EQ(g_StatHistory.Weekly(0).m_stateFlags[4], c.week) << std::hex << c.week;
    }
}

// After a clear the daily slot is 31; the first sample writes slot d AND 31 all the same and
// counts one day.
TEST_F(StatHistoryTest, TheFirstSampleAfterAClearWritesTheDaysSlot) {
    g_StatHistory.Clear();
    EXPECT_EQ(g_StatHistory.m_dailySlot, 31);
    g_Towns[0].m_goods.m_stock[GOOD_GRAIN] = 777;
    g_Towns[0].m_shipCounter = 3;
    SampleDay(100);
    EXPECT_EQ(g_StatHistory.m_dailySlot, 100 & 31);
    EXPECT_EQ(g_StatHistory.m_daysSampled, 1);
    EXPECT_EQ(g_StatHistory.Daily(100).m_stock[0][GOOD_GRAIN], 777);
    EXPECT_EQ(g_StatHistory.Daily(100).m_shipCounter[0], 3);
    EXPECT_EQ(g_Towns[0].m_shipCounter, 0);  // counted again from the sample on
}

// A trader's sample closes the period accounts and leaves the weekly ones to the settlement.
TEST_F(StatHistoryTest, TheSampleClosesThePeriodAccountsOnly) {
    AddTraders();
    CTrader& p = Trader(kPlayer);
    for (int a = 0; a < CTrader::kAccountCount; ++a)
        p.m_accounts[a] = 100 + a;
    p.m_companyValue = 2'000'000'000;
    p.m_money = 0;
    CTraderStatSample s;
    s.Take(kPlayer);
    const std::vector<int> kept = {CTrader::ACC_OFFICE_WAGES_WEEK,   CTrader::ACC_RENT_WEEK,
                                   CTrader::ACC_SHIP_WAGES_WEEK,     CTrader::ACC_OFFICE_TAX_WEEK,
                                   CTrader::ACC_WAREHOUSE_RENT_WEEK, CTrader::ACC_HOUSE_TAX_WEEK};
    for (int a = 0; a < CTrader::kAccountCount; ++a) {
        const bool week = std::find(kept.begin(), kept.end(), a) != kept.end();
        EXPECT_EQ(p.m_accounts[a], week ? 100 + a : 0) << "account " << a + 1;
    }
    EXPECT_EQ(s.m_officeWages, 100 + CTrader::ACC_OFFICE_WAGES_PERIOD);
    EXPECT_EQ(s.m_sums[CTraderStatSample::kWarehouseRent], 100 + CTrader::ACC_WAREHOUSE_RENT_PERIOD);
    EXPECT_EQ(s.m_debt, static_cast<float>(100 + CTrader::ACC_DEBT));
    EXPECT_EQ(s.m_money, 0.0f);
    // A year of a rich trader's samples: the f32 company value averages, the i32 sums stop at
    // their bound instead of turning negative.
    CTraderStatSample year;
    CTraderStatSample month = s;
    month.m_sums[CTraderStatSample::kOtherIncome] = 400'000'000;
    month.m_fleetCapacity = 1200;
    month.m_usableShips = 5;
    for (int i = 0; i < 12; ++i)
        year.Add(month, 12);
    year.Average(12);
    EXPECT_NEAR(year.m_companyValue, 2e9f, 2e3f);
    EXPECT_EQ(year.m_sums[CTraderStatSample::kOtherIncome], INT32_MAX);
    EXPECT_EQ(year.m_fleetCapacity, 1200);
    EXPECT_EQ(year.m_usableShips, 5);
}

// --- the ".kvh" body ---

// A body of the version, written field by field as the older versions lay it out: 80 zero
// snapshots, no yearly ones, one trader history of 80 samples of 260 bytes whose first daily
// sample holds integer figures.
std::vector<uint8_t> OldBody(uint32_t version) {
    std::vector<uint8_t> body;
    ByteWriter w(body);
    w.U32(0xAFFE0000u + version);
    w.U16(1);  // days
    w.U8(1);   // weeks
    w.U8(1);   // months
    w.U16(0);  // daily slot
    w.U16(0);  // years added
    w.U16(0);  // yearly snapshots
    w.U16(1);  // trader histories
    w.Zeros(80 * CTownStatSnapshot::kSaveSize);
    w.U16(20);  // trader
    w.U16(0);
    w.U8(0);
    w.U8(0);
    w.U16(0);  // yearly samples
    std::vector<uint8_t> sample(260);
    ByteWriter s(sample);
    sample.clear();
    if (version == 8) {
        s.I32(12345);  // company value
        s.I32(678);    // money
    } else {
        s.F32(12345.0f);
        s.F32(678.0f);
    }
    s.I32(5);      // office wages
    s.I32(6);      // ship wages
    s.I32(1500);   // debt
    s.I32(2500);   // sales
    s.I32(-3500);  // purchases
    s.Zeros(44);
    s.I32(40);     // produced
    s.I32(90);     // produced value
    s.I32(80000);  // fleet capacity
    s.Zeros(12);
    s.U16(9);  // fleet crew
    s.U16(7);  // the standings' sum
    s.Zeros(160);
    EXPECT_EQ(sample.size(), 260u);
    w.Bytes(sample.data(), sample.size());
    w.Zeros(79 * 260);
    const uint32_t length = static_cast<uint32_t>(body.size());
    w.U32(0xAFFEAFFEu);
    w.U32(length);
    return body;
}

TEST_F(StatHistoryTest, OlderBodiesAreConvertedAndVersionSevenIsRefused) {
    for (uint32_t version : {8u, 9u}) {
        SCOPED_TRACE(version);
        g_StatHistory.Clear();
        g_StatHistory.LoadImage(OldBody(version), "the old body");
        ASSERT_EQ(g_StatHistory.TraderHistories().size(), 1u)
            << (m_messages.empty() ? "" : m_messages.back());
        const CTraderStatSample& s = g_StatHistory.TraderHistories().front().m_daily[0];
        EXPECT_EQ(s.m_companyValue, 12345.0f);
        EXPECT_EQ(s.m_money, 678.0f);
        EXPECT_EQ(s.m_officeWages, 5);
        EXPECT_EQ(s.m_debt, 1500.0f);
        EXPECT_EQ(s.m_sales, 2500.0f);
        EXPECT_EQ(s.m_purchases, -3500.0f);
        EXPECT_EQ(s.m_produced, 40.0f);
        EXPECT_EQ(s.m_producedValue, 90.0f);
        EXPECT_EQ(s.m_fleetCapacity, 80000);
        EXPECT_EQ(s.m_fleetCrew, 9);
        EXPECT_EQ(s.m_standingSum, 7.0f);
        // Written again, the body is of the current version.
        const std::vector<uint8_t> now = g_StatHistory.SaveImage();
        EXPECT_EQ(now[0], 10);
        EXPECT_EQ(now.size(), 24 + 80 * CTownStatSnapshot::kSaveSize + 8 + 80 * 264u);
    }
    std::vector<uint8_t> seven = OldBody(9);
    seven[0] = 7;
    g_StatHistory.InitNewGame();
    m_messages.clear();
    g_StatHistory.LoadImage(seven, "the old body");
    EXPECT_EQ(g_StatHistory.m_daysSampled, 0);
    EXPECT_TRUE(g_StatHistory.TraderHistories().empty());
    EXPECT_EQ(m_messages.size(), 1u);
}

// A body that holds more than its bytes, a trader index or position out of range, or a bad
// end mark or length clears the history with a message; nothing is allocated for counts the
// bytes cannot hold.
TEST_F(StatHistoryTest, MalformedBodiesClearTheHistory) {
    AddTraders();
    g_StatHistory.InitNewGame();
    SampleDays(kFirstOfJanuary - 2, kFirstOfJanuary);  // a yearly snapshot and yearly samples
    ASSERT_EQ(g_StatHistory.Yearly().size(), 1u);
    const std::vector<uint8_t> good = g_StatHistory.SaveImage();
    const size_t histories = 16 + 81 * size_t{CTownStatSnapshot::kSaveSize};
    const size_t trailer = good.size() - 8;

    struct Case {
        const char* what;
        size_t at;  // byte patched (or the length cut to, for a cut)
        uint32_t value;
        int width;  // 0: cut the body at "at"
    };
    const Case cases[] = {
        {"no header", 6, 0, 0},
        {"cut in the snapshots", 5000, 0, 0},
        {"cut in a trader history", histories + 100, 0, 0},
        {"cut before the end mark", trailer, 0, 0},
        {"yearly snapshots beyond the bytes", 12, 0xFFFF, 2},
        {"trader histories beyond the bytes", 14, 0xFFFF, 2},
        {"daily slot 32", 8, 32, 2},
        {"days sampled 33", 4, 33, 2},
        {"trader index 256", histories, 256, 2},
        {"daily position 32", histories + 2, 32, 2},
        {"weekly position 24", histories + 4, 24, 1},
        {"yearly samples beyond the bytes", histories + 6, 0xFFFF, 2},
        {"bad end mark", trailer, 0xAFFEAFFD, 4},
        {"bad length", trailer + 4, static_cast<uint32_t>(trailer - 1), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> body = good;
        if (c.width == 0)
            body.resize(c.at);
        for (int i = 0; i < c.width; ++i)
            body[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
        g_StatHistory.LoadImage(good, "the good body");
        ASSERT_EQ(g_StatHistory.SaveImage(), good);
        m_messages.clear();
        g_StatHistory.LoadImage(body, "the body");
        EXPECT_EQ(g_StatHistory.m_daysSampled, 0);
        EXPECT_TRUE(g_StatHistory.Yearly().empty());
        EXPECT_TRUE(g_StatHistory.TraderHistories().empty());
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].find("the body"), std::string::npos) << m_messages[0];
    }
}

// Save counts its lists itself: a history saved without asking its size first writes what it
// holds, and the size it gives afterwards is the body's.
TEST_F(StatHistoryTest, SaveCountsItsListsItself) {
    AddTraders();
    SampleDays(kFirstOfJanuary - 1, kFirstOfJanuary);
    EXPECT_EQ(g_StatHistory.m_historiesListed, 2);
    const std::vector<uint8_t> body = g_StatHistory.SaveImage();
    EXPECT_EQ(body[12] | body[13] << 8, 1);  // the yearly snapshot
    EXPECT_EQ(body[14] | body[15] << 8, 2);  // the two trader histories
    EXPECT_EQ(g_StatHistory.GetSaveSize(), body.size());
}

}  // namespace
