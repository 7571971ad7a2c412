// What the statistics window shows, worked out from fixture histories: the samples and first
// valid sample of each period, the series and their scale floors, the shifted export balance,
// the axis labels, the column of figures, the balance sheet and the residents table, and that
// none of it changes the history.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "StatisticsFixture.h"
#include "common/GameTime.h"
#include "dialogs/StatisticsData.h"
#include "session/SimulationState.h"
#include "world/TownNames.h"
#include "world/World.h"
#include "world/WorldDate.h"

namespace {

// Each case fills a StatFixtureHistory, installs it as the global g_StatHistory and hands that to
// the free functions under test, so no window is opened here. Install() writes the fixture's
// vectors out and loads them back, so ring edits must come before it and a later edit needs
// another Install(). Trader nodes work the other way round: they are fetched from the installed
// history and filled in place. The statistic number given to CollectChart() chooses the chart, and
// StatChoices the towns or traders that become its series.
constexpr uint32_t kPlayer = 0;

class StatisticsData : public ::testing::Test {
protected:
    // The reset has to come before AddTrader(): in an emptied world the new trader gets index 0,
    // the value of kPlayer. If the index differs, the fatal assertion keeps the test body from
    // running.
    void SetUp() override {
        ResetSimulation();
        ASSERT_EQ(g_World.AddTrader(0, 1, 0, 0), kPlayer);
    }
    void TearDown() override { ResetSimulation(); }
    // Both arguments count from 0 and a year has 365 days, with no leap day. Tick(78) is the 20th
    // of March: 31 + 28 = 59 days before March and 19 more.
    static uint32_t Tick(int dayOfYear, int year = 0) {
        return uint32_t(year * 365 + dayOfYear) * kTicksPerDay;
    }
};

TEST_F(StatisticsData, AnEmptyHistoryKeepsTheFloorOfEachKind) {
    StatFixtureHistory h;
    ASSERT_TRUE(h.Install());
    struct Case {
        int statistic;
        float floor;
    };
    // Loads, people, the two citizen charts, gold, ships.
    const Case cases[] = {{4, 2000.0f}, {7, 1.0f}, {1, 110.0f}, {2, 150.0f}, {15, 1000.0f}, {8, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statistic);
        StatChart chart = CollectChart(g_StatHistory, c.statistic, kStatWeeks, StatChoices(), kPlayer);
        ScaleChart(chart, c.statistic, 200.0f);
        EXPECT_FLOAT_EQ(chart.scaleTop, c.floor);
        // The scale keeps 5 percent of the height free above the top value: for the loads, 200 x
        // 0.95 / 2000 gives 0.095 pixels a unit.
        EXPECT_FLOAT_EQ(chart.yScale, 200.0f * 0.95f / c.floor);
        for (const StatSeries& s : chart.series)
            EXPECT_TRUE(
                std::all_of(s.values, s.values + chart.sampleCount, [](float v) { return v == 0.0f; }));
    }
}

TEST_F(StatisticsData, PeriodsTakeTheirSamplesOldestFirstAndAYoungGameStartsAtItsFirstDay) {
    StatFixtureHistory h;
    // The four classes of town 14 get the same number, so its total in slot k is 400 x (k + 1) and
    // tells which slot a sample came from.
    for (int k = 0; k < CStatHistory::kRing; ++k)
        for (int c = 0; c < 4; ++c)
            h.weekly[k].m_citizens[14][c] = (k + 1) * 100;
    // Only 10 days and 3 weeks count as recorded, although the rings are full. firstValid is the
    // sample count less these: 30 - 10 = 20 for days, 31 - 10 = 21 for the trader comparison, 24 -
    // 3 = 21 for weeks.
    h.days = 10;
    h.weeks = 3;
    h.yearly.resize(3);
    h.yearly[0].m_shipCounter[15] = 7;  // the newest year
    ASSERT_TRUE(h.Install());
    StatChoices choices;
    choices.towns[3] = 25;  // no town: skipped

    StatChart weeks = CollectChart(g_StatHistory, 7, kStatWeeks, choices, kPlayer);
    // The slot without a town leaves no empty series behind; the other three keep their default
    // towns.
    ASSERT_EQ(weeks.series.size(), 3u);
    EXPECT_EQ(weeks.sampleCount, 24u);
    EXPECT_EQ(weeks.firstValid, 21u);
    EXPECT_EQ(weeks.series[0].item, 14);
    EXPECT_FLOAT_EQ(weeks.series[0].values[23], 400.0f);      // the newest week
    EXPECT_FLOAT_EQ(weeks.series[0].values[0], 24 * 400.0f);  // the oldest

    const struct {
        int statistic, period;
        uint32_t samples, firstValid;
    } cases[] = {
        {7, kStatDays, 30, 20},
        {15, kStatDays, 31, 21},  // the trader comparisons take one day more
        {8, kStatMonths, 24, 0},
        {8, kStatYears, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.statistic << " period " << c.period);
        const StatChart chart = CollectChart(g_StatHistory, c.statistic, c.period, choices, kPlayer);
        EXPECT_EQ(chart.sampleCount, c.samples);
        EXPECT_EQ(chart.firstValid, c.firstValid);
    }
    const StatChart years = CollectChart(g_StatHistory, 8, kStatYears, choices, kPlayer);
    // The fixture lists the years newest first and the chart runs oldest first, so yearly[0]
    // becomes the last of three samples, index 2.
    EXPECT_FLOAT_EQ(years.series[1].values[2], 7.0f);

    // One long-term snapshot is no chart.
    h.yearly.resize(1);
    // The resize changed only the fixture's vector; the global history keeps its three years until
    // it is loaded again.
    ASSERT_TRUE(h.Install());
    EXPECT_EQ(CollectChart(g_StatHistory, 8, kStatYears, choices, kPlayer).sampleCount, 0u);
}

// One offset lifts the whole chart so that no plotted value is below zero. With only imports, fish
// goes from -2000 to 0 and grain from -500 to 1500; with only exports, the offset of 100 puts them
// at 1100 and 400.
TEST_F(StatisticsData, TheExportBalanceStandsOnItsZeroLine) {
    struct Case {
        const char* what;
        int32_t grain, fish;
        float zeroLine;
    };
    const Case cases[] = {
        {"only imports: the zero line at the largest import", -500, -2000, 2000.0f},
        {"only exports: a tenth of the highest", 300, 1000, 100.0f},
        {"nothing traded", 0, 0, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatFixtureHistory h;
        for (CTownStatSnapshot& s : h.weekly) {
            s.m_tradeBalance[0][0] = c.grain;
            s.m_tradeBalance[0][2] = c.fish;
        }
        ASSERT_TRUE(h.Install());
        const StatChart chart = CollectChart(g_StatHistory, 3, kStatWeeks, StatChoices(), kPlayer);
        ASSERT_TRUE(chart.hasOffsetLine);
        ASSERT_EQ(chart.series.size(), 5u);  // four goods and the zero line
        EXPECT_FLOAT_EQ(chart.offset, c.zeroLine);
        EXPECT_EQ(chart.series.back().item, -1);
        EXPECT_FLOAT_EQ(chart.series[0].values[10], c.grain + c.zeroLine);
        // The series do not follow the index order of m_tradeBalance: entry 2 there holds the
        // fish, while series 2 is a good left at 0, which therefore lies on the zero line.
        EXPECT_FLOAT_EQ(chart.series[2].values[10], c.zeroLine);  // beer, not traded
        for (const StatSeries& s : chart.series)
            EXPECT_GE(*std::min_element(s.values, s.values + chart.sampleCount), 0.0f);
    }
}

// Days are labelled by date, here where the day of the month divides by 5: sample 29 is the 19th
// of March, so sample 25 is the 15th, and sample 7, 22 days back, is the 25th of February. Weeks
// and years are labelled by the pixels passed since the last label, counted back from the newest
// sample.
TEST_F(StatisticsData, TimeAxisLabelsPerPeriod) {
    struct Case {
        const char* what;
        int period;
        uint32_t samples, tick;
        uint16_t year;
        float spacing;
        int32_t width;
        std::vector<std::pair<uint32_t, std::string>> labels;  // sample, label; the rest empty
    };
    // With 10 pixels a week and a width of 25, two weeks (20) are too close and three (30) are
    // enough, hence samples 6, 3 and 0. With 30 pixels a year and a width of 40, every second year
    // gets a label.
    const Case cases[] = {
        // Today the 20th of March: the newest sample is the 19th, the 15th is labelled.
        {"days",
         kStatDays,
         30,
         Tick(78),
         1402,
         10,
         0,
         {{25, "15.3."}, {20, "10.3."}, {15, "5.3."}, {7, "25.2."}, {2, "20.2."}}},
        // Across the year's end: January the 2nd, back to the 30th of December.
        {"days over new year", kStatDays, 4, Tick(1, 1), 1403, 10, 0, {{1, "30.12."}}},
        // The first week of the year: after 01 comes 52; a label whenever 25 pixels have passed.
        {"weeks", kStatWeeks, 7, Tick(7, 1), 1403, 10, 25, {{6, "01."}, {3, "50."}, {0, "47."}}},
        {"months", kStatMonths, 4, Tick(70), 1402, 10, 0, {{3, "M"}, {2, "F"}, {1, "J"}, {0, "D"}}},
        {"years", kStatYears, 5, Tick(70), 1405, 30, 40, {{4, "1405"}, {2, "1403"}, {0, "1401"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> labels =
            TimeAxisLabels(c.period, c.samples, c.tick, c.year, c.spacing, c.width);
        ASSERT_EQ(labels.size(), c.samples);
        // Samples not listed stay empty, so comparing the whole vectors also catches a label where
        // none belongs.
        std::vector<std::string> expected(c.samples);
        for (const auto& [i, text] : c.labels)
            expected[i] = text;
        EXPECT_EQ(labels, expected);
    }
}

// The distance between two lines is the product of the first two arguments and the step, and it
// must exceed 1.5 times the line height. At 10 pixels a unit a step of 1 gives 10 and a step of 2
// gives 20, the first above 18.
TEST_F(StatisticsData, ValueAxisStepIsTheFirstAboveOneAndAHalfLines) {
    // 12-pixel lines: more than 18 pixels.
    EXPECT_FLOAT_EQ(ValueAxisStep(1.0f, 10.0f, 12), 2.0f);
    EXPECT_FLOAT_EQ(ValueAxisStep(1.0f, 3.0f, 12), 10.0f);
    EXPECT_FLOAT_EQ(ValueAxisStep(2000.0f, 0.001f, 12), 10.0f);  // loads: 20 pixels a step of 10
    EXPECT_FLOAT_EQ(ValueAxisStep(1.0f, 18.0f, 12), 2.0f);       // exactly 18 is not enough
}

// Apart from two entries the towns have 1000 to 1019 inhabitants. Town 6 peaks in slot 4 and town
// 11 drops in slot 7, so finding both takes a search through the whole period and not just the
// newest week.
TEST_F(StatisticsData, TheColumnNamesTheLargestAndSmallestTownOverThePeriod) {
    StatFixtureHistory h;
    for (int t = 0; t < kTownCount; ++t)
        for (CTownStatSnapshot& s : h.weekly)
            s.m_citizens[t][2] = 1000 + t;
    h.weekly[4].m_citizens[6][2] = 9000;
    h.weekly[7].m_citizens[11][2] = 10;
    ASSERT_TRUE(h.Install());
    const std::vector<StatFigure> rows =
        ColumnOfFigures(g_StatHistory, 7, kStatWeeks, StatChoices(), kPlayer);
    // Each extreme takes two rows: the town in the label of the first, its figure in the value of
    // the second.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].label, std::string("largest town ") + GetTownName(6));
    EXPECT_EQ(rows[1].value, "9000 inhabitants");
    EXPECT_EQ(rows[2].label, std::string("smallest town ") + GetTownName(11));
    EXPECT_EQ(rows[3].value, "10 inhabitants");
}

TEST_F(StatisticsData, TheResidentsTableIsSortedByNameAndTotalled) {
    StatFixtureHistory h;
    for (int t = 0; t < kTownCount; ++t)
        for (int c = 0; c < 4; ++c)
            h.weekly[0].m_citizens[t][c] = (t + 1) * 10;
    // Added as it stands, the negative number would lower the town's total; taken as 0 it leaves
    // three classes of 40, the 120 checked below.
    h.weekly[0].m_citizens[3][3] = -500;  // counts as none
    ASSERT_TRUE(h.Install());
    const std::vector<StatTableRow> rows = ResidentsTable(g_StatHistory);
    ASSERT_EQ(rows.size(), 21u);
    // The bound leaves out the last row, because the total stays at the end wherever its label
    // would sort. The strict comparison also rules out a town listed twice.
    for (size_t i = 1; i + 1 < rows.size(); ++i)
        EXPECT_LT(std::strcmp(rows[i - 1].label.c_str(), rows[i].label.c_str()), 0) << i;
    const auto town3 = std::find_if(rows.begin(), rows.end(),
                                    [](const StatTableRow& r) { return r.label == GetTownName(3); });
    ASSERT_NE(town3, rows.end());
    EXPECT_EQ(town3->value, "120 inhabitants");
    // 40 x (1 + ... + 20) less the 40 of the beggars who do not count.
    EXPECT_EQ(rows.back().label, "Total");
    EXPECT_EQ(rows.back().value, std::to_string(40 * 210 - 40) + " inhabitants");
}

TEST_F(StatisticsData, TheBalanceSheetSumsThePeriodAndDatesIt) {
    StatFixtureHistory h;
    ASSERT_TRUE(h.Install());
    CTraderHistory* node = g_StatHistory.GetTraderHistory(kPlayer);
    ASSERT_NE(node, nullptr);
    using S = CTraderStatSample;
    // The amounts are the same each day, so a sum shows how many days were taken: a rent of 10
    // comes to 300 only over 30 days. The company value alone differs by slot, to show which slot
    // is read as the newest.
    for (int i = 0; i < CTraderHistory::kDays; ++i) {
        S& x = node->m_daily[i];
        x = S();
        x.m_sums[S::kRent] = 10;
        x.m_sales = 100.0f;
        x.m_sums[S::kAutoSales] = 5;
        x.m_officeWages = 3;
        x.m_shipWages = 4;
        x.m_purchases = 50.0f;
        x.m_sums[S::kOtherExpenses] = 1;
        x.m_sums[S::kWarehouseRent] = 2;
        x.m_companyValue = 1000.0f + i;
    }
    // Slot 9 is the newest day, so the sheet must show its company value, 1000 + 9.
    node->m_dailyPos = 9;
    for (int i = 0; i < CTraderHistory::kRing; ++i)
        node->m_monthly[i].m_sums[S::kRent] = 100 * (i + 1);
    // Slot 2 is the newest month, so three months are slots 2, 1 and 0 with rents of 300, 200 and
    // 100.
    node->m_monthlyPos = 2;

    // Today the 20th of March of year 2.
    const uint32_t tick = Tick(78, 2);
    const std::vector<StatTableRow> days = BalanceSheet(g_StatHistory, kPlayer, 0, tick);
    ASSERT_EQ(days.size(), 21u);
    const char* labels[21] = {"balance ",
                              "company value ",
                              "",
                              "buildings construction",
                              "ship building",
                              "income ",
                              "rental income",
                              "goods sold",
                              "automatic trading",
                              "bonusses",
                              "miscellaneous",
                              "total",
                              "expenditure ",
                              "wages payments",
                              "ship repairs",
                              "goods purchased",
                              "trading tax",
                              "automatic trading",
                              "miscellaneous",
                              "total",
                              "Total (income - expenditure)"};
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(days[i].label, labels[i]) << i;
    // From the day 30 days before today (the 18th of February) to yesterday.
    EXPECT_EQ(days[0].value, "from 2-18-2 to 3-19-2");
    EXPECT_EQ(days[1].value, "1009 on 3-19-2");
    EXPECT_EQ(days[6].value, "300");
    EXPECT_EQ(days[7].value, "3000");
    EXPECT_EQ(days[11].value, std::to_string(300 + 3000 + 150));
    // Office and ship wages share one row, (3 + 4) x 30 = 210. The miscellaneous row below joins
    // other expenses and warehouse rent in the same way, (1 + 2) x 30 = 90.
    EXPECT_EQ(days[13].value, "210");
    EXPECT_EQ(days[18].value, "90");
    EXPECT_EQ(days[19].value, std::to_string(210 + 1500 + 90));
    EXPECT_EQ(days[20].value, std::to_string(3450 - 1800));

    // Three months: the newest three monthly samples, December to February.
    const std::vector<StatTableRow> months = BalanceSheet(g_StatHistory, kPlayer, 1, tick);
    EXPECT_EQ(months[0].value, "from 12-1-1 to 2-28-2");
    EXPECT_EQ(months[6].value, std::to_string(300 + 200 + 100));

    // No history of the player: no sheet, and no node is made for him.
    const size_t nodes = g_StatHistory.TraderHistories().size();
    EXPECT_TRUE(BalanceSheet(g_StatHistory, kPlayer + 1, 0, tick).empty());
    EXPECT_EQ(g_StatHistory.TraderHistories().size(), nodes);
}

TEST_F(StatisticsData, ATraderWithoutHistoryShowsZerosAndGetsNoNode) {
    StatFixtureHistory h;
    ASSERT_TRUE(h.Install());
    CTraderHistory* node = g_StatHistory.GetTraderHistory(kPlayer);
    ASSERT_NE(node, nullptr);
    for (CTraderStatSample& x : node->m_weekly)
        x.m_fleetCapacity = 40000;
    // Set beforehand, so that a chart which cleared the mark would be noticed below.
    g_StatHistory.m_newData[1] = 1;
    StatChoices choices;
    choices.traders[0] = kPlayer;
    choices.traders[1] = kPlayer + 3;  // never sampled
    const StatChart chart = CollectChart(g_StatHistory, 16, kStatWeeks, choices, kPlayer);
    // In a comparison a chosen trader without a node still gets a series, made of zeros, whereas
    // the company chart at the end has no series at all.
    ASSERT_EQ(chart.series.size(), 2u);
    EXPECT_FLOAT_EQ(chart.series[0].values[23], 40000.0f);
    EXPECT_TRUE(
        std::all_of(chart.series[1].values, chart.series[1].values + 24, [](float v) { return v == 0.0f; }));
    EXPECT_EQ(g_StatHistory.TraderHistories().size(), 1u);
    EXPECT_EQ(g_StatHistory.m_newData[1], 1);
    // The company charts of a player without a node stay empty.
    EXPECT_TRUE(CollectChart(g_StatHistory, 12, kStatWeeks, choices, kPlayer + 3).series.empty());
}

}  // namespace
