/*
 * Turns the recorded town and trader samples into chart lines, axis labels, figure columns and
 * tables. CollectChart picks a collector by statistic number; the collectors fetch sample
 * pointers, oldest first, through TownSamples or TraderSamples and copy the figures into series.
 * ScaleChart then converts those series to pixels in place, so it belongs after collecting and
 * must run once per chart. The columns and tables are built directly from the history and don't
 * need a chart. Sample pointers lead into the history itself and are used up before each function
 * here returns to its chart or table caller.
 */
#include "dialogs/StatisticsData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/GameTime.h"
#include "fleet/Fleet.h"
#include "world/StatHistory.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldDate.h"

// The position in this table is the statistic number that the switches and range checks below are
// written for, so a row can't be moved or inserted without changing them. The third column repeats
// the group given by g_StatGroupStart.
const StatisticInfo g_Statistics[kStatisticCount] = {
    {"population", "population of the town", 0, 1},
    {"covering requirement", "covering requirement in ", 0, 5},
    {"quality of life", "quality of life in ", 0, 5},
    {"export balance", "export balance in ", 0, 5},
    {"production", "production in ", 0, 0},
    {"stock", "stock in ", 0, 0},
    {"residents", "number of residents of the town ", 1, 5},
    {"population", "number of residents", 1, 1},
    {"movement of ship's", "incoming ships", 1, 3},
    {"production", "production of ", 1, 0},
    {"stock", "stock of ", 1, 0},
    {"overview", "balance", 2, 2},
    {"wealth", "company value", 2, 2},
    {"ships", "ships data", 2, 0},
    {"production", "total goods production", 2, 0},
    {"value of company", "value of the merchant companies", 3, 2},
    {"loading capacity", "ship's loading capacity", 3, 0},
    {"popularity", "popularity of traders", 3, 6},
    {"consumption", "goods consumed in ", 4, 0},
    {"overview of Goods", "overview of goods for ", 4, 0},
    {"consumption", "consumption of goods ", 4, 0},
    {"number of workers", "number of worker", 5, 1},
    {"sailors", "number of sailors", 5, 1},
    {"ships", "number of ships", 5, 3},
    {"business", "number of cottage industries", 5, 4},
    {"houses", "number of houses", 5, 4},
    {"social status", "social status in ", 5, 6},
    {"social standing", "social standing in ", 5, 6},
};

// Group g covers the numbers from entry g up to, but not including, entry g + 1: group 1 is 6 to
// 10. The closing 28 ends the last group.
const uint8_t g_StatGroupStart[kStatGroupCount + 1] = {0, 6, 11, 15, 18, 21, 28};
const char* const g_StatGroupTitles[4] = {"town data", "town comparison", "company overview", "competition"};

namespace {

const char* const kClassNames[4] = {"rich citizens", "wealthy citizens", "poor people", "Beggars"};
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// A text longer than 63 characters is cut off, not overrun. The format has to take exactly one
// double.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The format must contain a long long conversion such as %lld, since the value is passed as one.
std::string FormatInt(const char* format, long long value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// For years it returns the maximum, so a caller that asks would treat the yearly samples as
// completely recorded.
uint32_t DaysRecorded(const CStatHistory& h, int period) {
    switch (period) {
    case kStatDays: return h.m_daysSampled;
    case kStatWeeks: return h.m_weeksSampled;
    case kStatMonths: return h.m_monthsSampled;
    default: return kStatMaxSamples;
    }
}

// Samples stand with the newest at the right end, so the unrecorded ones are at the left. Of 30
// places with 12 recorded, the first valid one is 18; with nothing recorded it is 30, past the
// end.
uint32_t FirstValid(uint32_t count, uint32_t recorded) { return recorded < count ? count - recorded : 0; }

// A single year gives 0 because one point makes no line. Two or more are kept up to
// kStatMaxSamples.
uint32_t YearlyCount(size_t listed) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(listed, kStatMaxSamples));
    return n < 2 ? 0 : n;
}

// Numbers 6 and 11 belong to none of these three groups, so CollectChart returns an untouched
// chart for them.
bool IsTownStatistic(int s) { return (s >= 0 && s <= 5) || (s >= 7 && s <= 10) || (s >= 18 && s <= 20); }
bool IsCompanyStatistic(int s) { return s >= 12 && s <= 14; }
bool IsTraderStatistic(int s) { return (s >= 15 && s <= 17) || (s >= 21 && s <= 27); }

// A trader comparison's figure of a sample.
float TraderFigure(const CTraderStatSample& x, int statistic, uint8_t town) {
    // A town out of range falls back to town 0, which keeps the two standing arrays in bounds. The
    // other figures don't depend on the town.
    const int t = town < kTownCount ? town : 0;
    switch (statistic) {
    case 15: return x.m_companyValue;
    case 16: return static_cast<float>(x.m_fleetCapacity);
    case 17: return std::max(0.0f, x.m_standingSum);
    case 21: return static_cast<float>(x.m_officeStaff);
    case 22: return static_cast<float>(x.m_fleetCrew);
    case 23: return x.m_usableShips;
    case 24: return x.m_productionBuildings;
    case 25: return x.m_houses;
    case 26: return x.m_standingA[t];
    case 27: return x.m_standingB[t];
    default: return 0.0f;
    }
}

// The meaning of item depends on the statistic: a citizen class for 0, an index from 0 to 2 for 1
// and 2, a good for the goods figures, and unused for 7 and 8. Nothing is range-checked here, so
// callers must pass a valid town and item.
float TownFigure(const CTownStatSnapshot& s, int statistic, int town, int item) {
    switch (statistic) {
    case 0: return static_cast<float>(s.m_citizens[town][item]);
    case 1: return s.m_satisfaction[town][item][1];
    case 2: return s.m_satisfaction[town][item][0];
    case 3: return static_cast<float>(s.m_tradeBalance[town][item]);
    case 4:
    case 9: return static_cast<float>(s.m_production[town][item]);
    case 5:
    case 10: return static_cast<float>(s.m_stock[town][item]);
    case 18:
    case 20: return static_cast<float>(s.m_demand[town][item]);
    case 7: {
        float sum = 0.0f;
        for (int c = 0; c < 4; ++c)
            sum += static_cast<float>(s.m_citizens[town][c]);
        return sum;
    }
    case 8: return s.m_shipCounter[town];
    default: return 0.0f;
    }
}

// Shifts every series (and adds the offset line) so that the lowest value stands at 0.
void ShiftUp(StatChart& chart, float by, bool line) {
    // Shifts the samples before firstValid too, so the whole line moves together.
    for (StatSeries& s : chart.series)
        for (uint32_t i = 0; i < chart.sampleCount; ++i)
            s.values[i] += by;
    chart.offset = by;
    if (line) {
        chart.hasOffsetLine = true;
        // The offset line is added after the shift, or it would be shifted itself. With a lowest
        // value of -40 and a shift of 40, -40 comes to 0 and the old zero is marked at 40. Its
        // item of -1 tells it apart from real series.
        StatSeries& zero = chart.series.emplace_back();
        zero.item = -1;
        for (uint32_t i = 0; i < chart.sampleCount; ++i)
            zero.values[i] = by;
    }
}

// Starts from 0, so the result is never positive: a chart with only positive values gives 0 and
// needs no shift. Samples before firstValid are left out.
float Lowest(const StatChart& chart) {
    float low = 0.0f;
    for (const StatSeries& s : chart.series)
        for (uint32_t i = chart.firstValid; i < chart.sampleCount; ++i)
            low = std::min(low, s.values[i]);
    return low;
}

// The counterpart of Lowest: never below 0, even when the valid values are all negative.
float Highest(const StatChart& chart) {
    float high = 0.0f;
    for (const StatSeries& s : chart.series)
        for (uint32_t i = chart.firstValid; i < chart.sampleCount; ++i)
            high = std::max(high, s.values[i]);
    return high;
}

// First lists the wanted pairs of town and item, then makes a series for each valid pair, and last
// shifts the statistics that can go below zero.
void CollectTowns(StatChart& chart, const CStatHistory& h, int statistic, int period, const StatChoices& c) {
    const std::vector<const CTownStatSnapshot*> samples = TownSamples(h, period, &chart.firstValid);
    chart.sampleCount = static_cast<uint32_t>(samples.size());
    // (town, item) per series.
    std::vector<std::pair<int, int>> wanted;
    switch (statistic) {
    case 0:
        for (int k = 0; k < 4; ++k)
            wanted.push_back({c.town, k});
        break;
    // These two have three items per town, one fewer than the four citizen classes of statistic 0.
    case 1:
    case 2:
        for (int k = 0; k < 3; ++k)
            wanted.push_back({c.town, k});
        break;
    case 3:
    case 4:
    case 5:
    case 18:
        for (uint8_t g : c.goods)
            wanted.push_back({c.town, g});
        break;
    case 7:
    case 8:
        for (uint8_t t : c.towns)
            wanted.push_back({t, 0});
        break;
    case 9:
    case 10:
    case 20:
        for (uint8_t t : c.towns)
            wanted.push_back({t, c.good});
        break;
    // Here the items are not goods but the four fields of one good: stock, production, demand and
    // trade balance.
    case 19:
        for (int k = 0; k < 4; ++k)
            wanted.push_back({c.town, k});
        break;
    default: break;
    }
    for (const auto& [town, item] : wanted) {
        // Choices out of range are skipped, so there may be fewer series than choices. The item
        // stored in a series, not its position, says what it stands for.
        if (town >= kTownCount)
            continue;
        const bool goodItem = statistic == 3 || statistic == 4 || statistic == 5 || statistic == 18 ||
                              statistic == 9 || statistic == 10 || statistic == 20;
        if (goodItem && item >= kGoodsCount)
            continue;
        if (statistic == 19 && c.good >= kGoodsCount)
            continue;
        StatSeries& s = chart.series.emplace_back();
        // When towns are compared the series is named by its town, otherwise by its class, good or
        // field.
        s.item = (statistic == 7 || statistic == 8 || statistic == 9 || statistic == 10 || statistic == 20)
                     ? town
                     : item;
        for (uint32_t i = 0; i < chart.sampleCount; ++i) {
            // No null check is needed: TownSamples takes its yearly count from the same list that
            // it fills from, so it leaves no gap.
            const CTownStatSnapshot& snap = *samples[i];
            float v;
            if (statistic == 19) {
                const int g = c.good;
                const int32_t fields[4] = {snap.m_stock[town][g], snap.m_production[town][g],
                                           snap.m_demand[town][g], snap.m_tradeBalance[town][g]};
                // The trade balance is drawn by its size, so -300 becomes 300, while a negative
                // stock, production or demand is drawn as 0.
                v = item == 3 ? std::fabs(static_cast<float>(fields[3]))
                              : std::max(0.0f, float(fields[item]));
            } else {
                v = TownFigure(snap, statistic, town, item);
            }
            s.values[i] = v;
        }
    }
    // The zero line is added even when nothing is negative and the shift is 0.
    if (statistic == 1 || statistic == 2) {
        ShiftUp(chart, -Lowest(chart), true);
    } else if (statistic == 3) {
        const float low = Lowest(chart);
        const float high = Highest(chart);
        // Keeps the zero line visible above the bottom where possible: a lowest value of -500
        // shifts by 500, a highest of 900 without negatives shifts by 90, and a chart of nothing
        // but zeros shifts by 100.
        ShiftUp(chart, low < 0.0f ? -low : (high > 0.0f ? high / 10.0f : 100.0f), true);
    }
}

// Draws the player's own figures. Without a history for that player it returns early and leaves
// the chart without series or legend.
void CollectCompany(StatChart& chart, const CStatHistory& h, int statistic, int period, uint32_t player) {
    const CTraderHistory* node = FindTraderHistory(h, player);
    if (!node)
        return;
    const std::vector<const CTraderStatSample*> samples =
        TraderSamples(h, node, period, 0, &chart.firstValid);
    chart.sampleCount = static_cast<uint32_t>(samples.size());
    // Statistic 12 draws four lines and the other two draw one, so k matters in the chain below
    // just for 12.
    const int count = statistic == 12 ? 4 : 1;
    for (int k = 0; k < count; ++k) {
        StatSeries& s = chart.series.emplace_back();
        s.item = k;
        for (uint32_t i = 0; i < chart.sampleCount; ++i) {
            // Safe to follow because the count of 0 passed above lets TraderSamples use the length
            // of this trader's own list, which leaves no null entries.
            const CTraderStatSample& x = *samples[i];
            float v = 0.0f;
            if (statistic == 13) {
                v = static_cast<float>(x.m_fleetCapacity);
            } else if (statistic == 14) {
                v = x.m_produced;
            } else if (k == 0) {
                v = x.m_companyValue;
            } else if (k == 1) {
                v = x.m_debt;
            } else if (k == 2) {
                // The volume of trade adds sales and purchases, both by hand and automatic, so
                // buying raises it as much as selling.
                v = x.m_sales + x.m_purchases + static_cast<float>(x.m_sums[CTraderStatSample::kAutoSales]) +
                    static_cast<float>(x.m_sums[CTraderStatSample::kAutoPurchases]);
            } else {
                v = x.m_money;
            }
            // Negative figures, such as cash below zero, are drawn on the base line.
            s.values[i] = std::max(0.0f, v);
        }
    }
    // The legend texts must stay in the order of k above.
    if (statistic == 12)
        chart.legend = {"value of company", "debts", "volume of trade", "cash"};
    else
        chart.legend = {statistic == 13 ? "capacity" : "production"};
}

// Fixes one sample count for everybody, so that the same index means the same time in each
// trader's series. The first valid sample also comes from the shared history, not from the single
// trader.
void CollectTraders(StatChart& chart, const CStatHistory& h, int statistic, int period,
                    const StatChoices& c) {
    uint32_t count = 0;
    switch (period) {
    case kStatDays:
        // One day more than the 30 that TownSamples and TraderSamples use by default.
        count = 31;
        chart.firstValid = FirstValid(count, h.m_daysSampled);
        break;
    case kStatWeeks:
    case kStatMonths:
        count = CTraderHistory::kRing;
        chart.firstValid = FirstValid(count, DaysRecorded(h, period));
        break;
    default:
        // Counts the years of the town history. A trader with a shorter list is padded at the old
        // end by TraderSamples.
        count = YearlyCount(h.Yearly().size());
        chart.firstValid = 0;
        break;
    }
    chart.sampleCount = count;
    for (uint8_t trader : c.traders) {
        if (trader == kStatFreeTrader)
            continue;
        // The series is added before the history is looked up, so a chosen trader without a
        // history still has its place in the chart.
        StatSeries& s = chart.series.emplace_back();
        s.item = trader;
        const CTraderHistory* node = FindTraderHistory(h, trader);
        if (!node)
            continue;
        uint32_t ignored = 0;
        const std::vector<const CTraderStatSample*> samples = TraderSamples(h, node, period, count, &ignored);
        // A null sample is a year the trader has no record of, and it is drawn as 0.
        for (uint32_t i = 0; i < count && i < samples.size(); ++i)
            s.values[i] = samples[i] ? TraderFigure(*samples[i], statistic, c.town) : 0.0f;
    }
    // Standing can be negative, so the lines are lifted until the lowest touches 0, this time
    // without a zero line.
    if (statistic == 26 || statistic == 27) {
        const float low = Lowest(chart);
        if (low < 0.0f)
            ShiftUp(chart, -low, false);
    }
}

}  // namespace

// Searches the list from the start. The pointer leads into the history and is null for a trader
// without an entry, which callers here check.
const CTraderHistory* FindTraderHistory(const CStatHistory& history, uint32_t trader) {
    for (const CTraderHistory& node : history.TraderHistories())
        if (node.m_trader == trader)
            return &node;
    return nullptr;
}

// Returns pointers in time order, oldest first, and reports in firstValid how many at the start
// were not recorded yet.
std::vector<const CTownStatSnapshot*> TownSamples(const CStatHistory& h, int period, uint32_t* firstValid) {
    std::vector<const CTownStatSnapshot*> out;
    *firstValid = 0;
    switch (period) {
    case kStatDays: {
        const uint32_t n = 30;
        // The last entry is the current slot and the first lies 29 before it. From slot 5 the
        // numbers run from -24 to 5, so Daily has to accept negative ones.
        for (uint32_t i = 0; i < n; ++i)
            out.push_back(&h.Daily(static_cast<int>(h.m_dailySlot) - static_cast<int>(n - 1 - i)));
        *firstValid = FirstValid(n, h.m_daysSampled);
        break;
    }
    case kStatWeeks:
    case kStatMonths: {
        // Weekly and Monthly count backwards from 0, the newest, so the index is turned round to
        // put the oldest first.
        const int n = CStatHistory::kRing;
        for (int i = 0; i < n; ++i)
            out.push_back(period == kStatWeeks ? &h.Weekly(n - 1 - i) : &h.Monthly(n - 1 - i));
        *firstValid = FirstValid(n, DaysRecorded(h, period));
        break;
    }
    default: {
        // The yearly list has its newest entry in front, so the result is filled from the back. If
        // the list is longer than the count, the oldest years are left out.
        const uint32_t n = YearlyCount(h.Yearly().size());
        out.assign(n, nullptr);
        uint32_t i = n;
        for (auto it = h.Yearly().begin(); it != h.Yearly().end() && i > 0; ++it)
            out[--i] = &*it;
        break;
    }
    }
    return out;
}

// A count of 0 means the natural length. Weeks and months take the whole ring whatever count is
// passed. Only yearly results can hold null pointers, and only when a count is given.
std::vector<const CTraderStatSample*> TraderSamples(const CStatHistory& h, const CTraderHistory* node,
                                                    int period, uint32_t count, uint32_t* firstValid) {
    std::vector<const CTraderStatSample*> out;
    *firstValid = 0;
    if (!node)
        return out;
    switch (period) {
    case kStatDays: {
        const uint32_t n = count ? count : 30;
        // The mask wraps positions before the start to the end of the ring, which works for a
        // power of two: in a ring of 32, position 2 less 5 gives 29.
        for (uint32_t i = 0; i < n; ++i)
            out.push_back(&node->m_daily[(node->m_dailyPos - (n - 1 - i)) & (CTraderHistory::kDays - 1)]);
        *firstValid = FirstValid(n, h.m_daysSampled);
        break;
    }
    case kStatWeeks:
    case kStatMonths: {
        const int n = CTraderHistory::kRing;
        const int pos = period == kStatWeeks ? node->m_weeklyPos : node->m_monthlyPos;
        const auto& ring = period == kStatWeeks ? node->m_weekly : node->m_monthly;
        // The remainder of a negative number is negative in C++, hence the second one. In a ring
        // of 12 at position 1, the oldest entry is -10, which becomes 2.
        for (int i = 0; i < n; ++i)
            out.push_back(&ring[((pos - (n - 1 - i)) % n + n) % n]);
        *firstValid = FirstValid(n, DaysRecorded(h, period));
        break;
    }
    default: {
        // Padded with nothing (zeros) at the old end when the node's list is shorter.
        const uint32_t n = count ? count : YearlyCount(node->m_yearly.size());
        // Five years asked of a list of three give two nulls, then the oldest, the middle and the
        // newest. A caller that passes its own count must check for null.
        out.assign(n, nullptr);
        uint32_t i = n;
        for (auto it = node->m_yearly.begin(); it != node->m_yearly.end() && i > 0; ++it)
            out[--i] = &*it;
        break;
    }
    }
    return out;
}

// The player matters for the company statistics alone; towns and traders are picked by the
// choices. An unknown number gives an untouched chart.
StatChart CollectChart(const CStatHistory& history, int statistic, int period, const StatChoices& choices,
                       uint32_t player) {
    StatChart chart;
    if (IsTownStatistic(statistic))
        CollectTowns(chart, history, statistic, period, choices);
    else if (IsCompanyStatistic(statistic))
        CollectCompany(chart, history, statistic, period, player);
    else if (IsTraderStatistic(statistic))
        CollectTraders(chart, history, statistic, period, choices);
    return chart;
}

// The least value the top of the axis may have, so that a chart of tiny figures isn't stretched to
// the full height.
float ScaleFloor(int statistic) {
    if (statistic == 1)
        return 110.0f;
    if (statistic == 2)
        return 150.0f;
    // Must come before the table is read, as the number is used as its index.
    if (statistic < 0 || statistic >= kStatisticCount)
        return 1.0f;
    switch (g_Statistics[statistic].unitKind) {
    case 0: return 2000.0f;
    case 2: return 1000.0f;
    default: return 1.0f;
    }
}

// Overwrites the series with pixel heights. scaleTop keeps the unscaled top and yScale the factor,
// for whoever labels the axis.
void ScaleChart(StatChart& chart, int statistic, float chartHeight) {
    float top = ScaleFloor(statistic);
    for (const StatSeries& s : chart.series)
        for (uint32_t i = 0; i < chart.sampleCount; ++i)
            top = std::max(top, s.values[i]);
    chart.scaleTop = top;
    chart.yScale = 1.0f;
    if (top <= 0.0f)
        return;
    // Leaves 5 percent free at the top. A height of 200 and a top of 2000 give 0.095, so the value
    // 2000 stands 190 pixels high and 1000 stands 95.
    chart.yScale = chartHeight * 0.95f / top;
    for (StatSeries& s : chart.series)
        for (uint32_t i = 0; i < chart.sampleCount; ++i)
            s.values[i] *= chart.yScale;
    // The offset has to be scaled like the values, or it would no longer match the zero line.
    chart.offset *= chart.yScale;
}

// Returns one text per sample, empty where no label belongs. The loop runs backwards in time from
// the newest sample, so the dates are counted down as it goes.
std::vector<std::string> TimeAxisLabels(int period, uint32_t n, uint32_t tick, uint16_t year, float spacing,
                                        int32_t labelWidth) {
    std::vector<std::string> labels(n);
    const uint32_t today = tick / kTicksPerDay;
    // Large enough that the newest sample gets a label whatever its width.
    float sinceLabel = 1e9f;
    // From the newest sample at the right to the oldest.
    // The current week: the day of the year less the weekday, by 7 (week 01 at the least).
    const int dayOfYear = static_cast<int>(today % 365);
    // On day 100 the weekday is 2, so the week is 98 / 7 = 14. The first days of a year would give
    // 0 and are raised to 1.
    const int weekday = static_cast<int>(today % 7);
    int week = std::max(1, std::max(0, dayOfYear - weekday) / 7);
    uint8_t d = 0, m = 0;
    uint16_t y = 0;
    SplitDate(tick, d, m, y);
    int month = m - 1;
    int shownYear = year;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t i = n - 1 - k;
        switch (period) {
        case kStatDays: {
            // Days before the start of time get no label. Without this test the unsigned
            // subtraction below would wrap round. The break leaves the switch, not the loop.
            if (today < k + 1)
                break;
            // The newest daily sample is yesterday's, since k starts at 0 and one day is taken
            // off. Days of the month divisible by 5 are labelled.
            SplitDate((today - (k + 1)) * kTicksPerDay, d, m, y);
            if (d % 5 == 0)
                labels[i] = std::to_string(d) + "." + std::to_string(m) + ".";
            break;
        }
        case kStatWeeks: {
            // Labels are set only when there is room since the last one. With samples 10 pixels
            // apart and a width of 25, the distance reaches 30 after three samples, so each third
            // one is labelled.
            if (sinceLabel >= static_cast<float>(labelWidth)) {
                char text[8];
                std::snprintf(text, sizeof text, "%02d.", week);
                labels[i] = text;
                sinceLabel = 0.0f;
            }
            // The week before week 1 is taken as 52.
            week = week <= 1 ? 52 : week - 1;
            break;
        }
        case kStatMonths:
            // The newest month is the current one, shown by its first letter; before January comes
            // December.
            labels[i] = std::string(1, kMonthNames[month][0]);
            month = month == 0 ? 11 : month - 1;
            break;
        default:
            if (sinceLabel >= static_cast<float>(labelWidth)) {
                labels[i] = std::to_string(shownYear);
                sinceLabel = 0.0f;
            }
            --shownYear;
            break;
        }
        sinceLabel += spacing;
    }
    return labels;
}

// How many raw units one step of the axis label stands for. The figures match the floors that
// ScaleFloor uses for the same kinds.
float LabelUnit(int unitKind) { return unitKind == 0 ? 2000.0f : unitKind == 2 ? 1000.0f : 1.0f; }

// Tries 1, 2, 5, 10, 20, 50 and so on, and takes the first step that is more than one and a half
// text lines high. At 4 pixels per unit and a line height of 12 it needs over 18 pixels: 1 gives
// 4, 2 gives 8 and 5 gives 20, so the step is 5.
float ValueAxisStep(float unitValue, float yScale, int32_t lineHeight) {
    const float need = 1.5f * static_cast<float>(lineHeight);
    float decade = 1.0f;
    // The limit ends the search when the scale is zero or tiny, since then no step would ever be
    // high enough.
    for (int guard = 0; guard < 12; ++guard, decade *= 10.0f)
        for (float f : {1.0f, 2.0f, 5.0f})
            if (f * decade * unitValue * yScale > need)
                return f * decade;
    return decade;
}

// Builds the rows beside a chart, with different sources: town figures from the newest week,
// comparisons from the chosen period, company and trader figures from the latest day. Invalid
// choices mostly give an empty list.
std::vector<StatFigure> ColumnOfFigures(const CStatHistory& h, int statistic, int period,
                                        const StatChoices& c, uint32_t player) {
    std::vector<StatFigure> rows;
    // These six statistics share one column, the citizens by class, whichever of them is charted.
    if (statistic >= 0 && statistic <= 5) {
        if (c.town >= kTownCount)
            return rows;
        for (int k = 0; k < 4; ++k)
            rows.push_back({kClassNames[k], FormatInt("%lld", h.Weekly(0).m_citizens[c.town][k]), 0});
    } else if (statistic >= 7 && statistic <= 10) {
        uint32_t first = 0;
        const std::vector<const CTownStatSnapshot*> samples = TownSamples(h, period, &first);
        const int good = c.good < kGoodsCount ? c.good : 0;
        float high = -1.0f, low = 0.0f;
        int highTown = -1, lowTown = -1;
        // Looks through each town and each valid sample of the period, not just the towns chosen
        // for the chart, so the extremes may come from different times.
        for (int t = 0; t < kTownCount; ++t)
            for (uint32_t i = first; i < samples.size(); ++i) {
                const float v = TownFigure(*samples[i], statistic, t, good);
                // The first value is accepted whatever it is. After that a tie keeps the town
                // found earlier.
                if (highTown < 0 || v > high)
                    high = v, highTown = t;
                // A town that produces nothing doesn't count as the smallest producer. The test
                // stands after the one for the highest, so zeros can still fill that.
                if (statistic == 9 && v <= 0.0f)
                    continue;
                if (lowTown < 0 || v < low)
                    low = v, lowTown = t;
            }
        if (highTown < 0)
            return rows;
        const char* labels[4][2] = {
            {"largest town", "smallest town"},
            {"highest value", "lowest value"},
            {"largest production", "smallest production"},
            {"largest amount of goods in stock", "smallest amount of goods in stock"}};
        auto text = [&](float v) {
            if (statistic == 7)
                return Format("%.0f inhabitants", v);
            if (statistic == 8)
                return Format("%.0f ships", v);
            // Goods from 20 on are counted in pieces of 10 units, barrels hold 200 and loads 2000.
            const bool weapon = good >= 20;
            const int unit = weapon ? 10 : g_GoodIsBarrel[good] ? 200 : 2000;
            const char* word = weapon                 ? "pieces"
                               : g_GoodIsBarrel[good] ? (statistic == 9 ? "barrels" : "barrel")
                                                      : "load";
            if (statistic == 9)
                return Format((std::string("%.1f ") + word).c_str(), v / unit);
            // Cut down before formatting, because %.0f alone would round: 5900 units at 2000 per
            // load are 2.95 and show as 2 load. Production above keeps one decimal instead.
            return Format((std::string("%.0f ") + word).c_str(), std::trunc(v / unit));
        };
        const char* const* l = labels[statistic - 7];
        rows.push_back({std::string(l[0]) + " " + GetTownName(highTown), "", 0});
        rows.push_back({"", text(high), 0});
        // If no town had a production above zero, the label stands without a name and the value is
        // 0.
        rows.push_back(
            {std::string(l[1]) + (lowTown >= 0 ? std::string(" ") + GetTownName(lowTown) : ""), "", 0});
        rows.push_back({"", text(lowTown >= 0 ? low : 0.0f), 0});
    } else if (statistic == 19) {
        if (c.town >= kTownCount || c.good >= kGoodsCount)
            return rows;
        const CTownStatSnapshot& w = h.Weekly(0);
        const int t = c.town, g = c.good;
        const int unit = g_GoodIsBarrel[g] ? 200 : 2000;
        const char* word = g_GoodIsBarrel[g] ? "barrel" : "load";
        const int32_t balance = w.m_tradeBalance[t][g];
        // Imports are a negative balance, exports a positive one, as in the export balance chart.
        const int32_t values[5] = {w.m_stock[t][g], w.m_production[t][g], w.m_demand[t][g],
                                   balance < 0 ? -balance : 0, balance > 0 ? balance : 0};
        const char* labels[5] = {"goods in stock", "production", "consumption", "imports", "exports"};
        // Whole units only: 3900 at 2000 per load shows as 1 load.
        for (int k = 0; k < 5; ++k)
            rows.push_back({labels[k], std::to_string(values[k] / unit) + " " + word, 0});
    } else if (IsCompanyStatistic(statistic)) {
        const CTraderHistory* node = FindTraderHistory(h, player);
        if (!node)
            return rows;
        // The latest daily sample, whatever period the chart shows.
        const CTraderStatSample& x = node->m_daily[node->m_dailyPos & (CTraderHistory::kDays - 1)];
        if (statistic == 12) {
            rows.push_back(
                {"value of company", x.m_companyValue > 0.0f ? Format("%.0f", x.m_companyValue) : "0", 1});
            rows.push_back({"number of ships", std::to_string(x.m_usableShips), 5});
            rows.push_back({"number of workers", std::to_string(x.m_officeStaff + x.m_fleetCrew), 5});
            rows.push_back({"number of trading offices", std::to_string(x.m_offices), 5});
            rows.push_back({"number of workshops", std::to_string(x.m_productionBuildings), 5});
        } else if (statistic == 13) {
            // Crew, captains, load and condition come from the ships as they are now, while
            // capacity and wages come from the latest daily sample, so the two can differ
            // slightly. A player outside the trader list gets zeros.
            ShipChainStats fleet{};
            int32_t ships = 0;
            if (player < g_World.GetTraderCount()) {
                const CTrader* trader = g_World.GetTrader(static_cast<uint16_t>(player));
                fleet = g_Fleet.SumShipChainStats(trader->m_firstShip);
                ships = trader->m_shipCount;
            }
            rows.push_back({"ships", std::to_string(ships), 5});
            rows.push_back({"total capacity", std::to_string(x.m_fleetCapacity / 2000), 3});
            rows.push_back({"sailors", std::to_string(fleet.crew), 5});
            rows.push_back({"captains", std::to_string(fleet.withCaptain), 5});
            rows.push_back({"daily labour costs", std::to_string(x.m_shipWages), 1});
            rows.push_back({"Medium workload", std::to_string(fleet.averageLoad), 4});
            rows.push_back({"Medium condition", std::to_string(fleet.hullPercent), 4});
        } else {
            rows.push_back({"daily production", Format("%.0f", x.m_produced / 200.0f), 2});
            rows.push_back({"daily production value", Format("%.0f", x.m_producedValue), 1});
            rows.push_back({"number of business", std::to_string(x.m_productionBuildings), 5});
            rows.push_back({"local trading tax", std::to_string(x.m_sums[CTraderStatSample::kOfficeTax]), 1});
            rows.push_back({"number of workers", std::to_string(x.m_officeStaff), 5});
            rows.push_back({"labour cost", std::to_string(x.m_officeWages), 1});
        }
    } else if (IsTraderStatistic(statistic)) {
        // Averages over each trader that has a history, taken from its own latest day.
        int64_t count = 0, value64 = 0, ships = 0, capacity8 = 0, offices = 0, businesses = 0;
        for (const CTraderHistory& node : h.TraderHistories()) {
            const CTraderStatSample& x = node.m_daily[node.m_dailyPos & (CTraderHistory::kDays - 1)];
            ++count;
            // Summed in steps of 64 and multiplied back later, which rounds down. Values of 1000
            // and 2000 give 15 + 31 = 46, halved 23, and so an average of 1472.
            value64 += static_cast<int64_t>(x.m_companyValue / 64.0f);
            ships += x.m_usableShips;
            capacity8 += x.m_fleetCapacity / 8;
            offices += x.m_offices;
            businesses += x.m_productionBuildings;
        }
        // Prevents a division by zero when there are no histories; the averages are then 0.
        const int64_t n = std::max<int64_t>(count, 1);
        rows.push_back({"competing traders", FormatInt("%lld traders", count), 0});
        rows.push_back({"average value of companies", FormatInt("%lld", value64 / n * 64), 1});
        rows.push_back({"average number of ships", FormatInt("%lld ships", ships / n), 0});
        // Capacities of 30000 and 50000 are added as 3750 + 6250. Half of that times 8 is 40000,
        // shown as 20 load.
        rows.push_back({"average loading capacity", FormatInt("%lld load", capacity8 / n * 8 / 2000), 0});
        rows.push_back(
            {"average number of trading offices", FormatInt("%lld trading offices", offices / n), 0});
        rows.push_back({"average number of businesses", FormatInt("%lld businesses", businesses / n), 0});
    }
    return rows;
}

namespace {
// Writes month, day and year in that order for a day counted from the start of time.
std::string DateText(const char* prefix, uint32_t day) {
    uint8_t d = 0, m = 0;
    uint16_t y = 0;
    SplitDate(day * kTicksPerDay, d, m, y);
    char text[48];
    std::snprintf(text, sizeof text, "%s%i-%i-%i", prefix, m, d, y);
    return text;
}
}  // namespace

// Adds up the samples of a period and lists them as income and expenditure. Here the samples run
// newest first, the reverse of TraderSamples, so front is the end of the period and back its
// start.
std::vector<StatTableRow> BalanceSheet(const CStatHistory& h, uint32_t player, int balancePeriod,
                                       uint32_t tick) {
    std::vector<StatTableRow> rows;
    const CTraderHistory* node = FindTraderHistory(h, player);
    if (!node)
        return rows;
    std::vector<const CTraderStatSample*> samples;  // newest first
    const uint32_t today = tick / kTicksPerDay;
    uint32_t firstDay = 0, lastDay = 0;
    // Period 0 is the last 30 days, 1 is three months, 2 is six and anything higher twelve.
    if (balancePeriod <= 0) {
        for (int i = 0; i < 30; ++i)
            samples.push_back(&node->m_daily[(node->m_dailyPos - i) & (CTraderHistory::kDays - 1)]);
        // The range runs from 30 days ago to yesterday. Near the start of time it is held at day
        // 0, as the unsigned subtraction would wrap.
        firstDay = today >= 30 ? today - 30 : 0;
        lastDay = today >= 1 ? today - 1 : 0;
    } else {
        const int months = balancePeriod == 1 ? 3 : balancePeriod == 2 ? 6 : 12;
        for (int i = 0; i < months; ++i)
            samples.push_back(
                &node->m_monthly[((node->m_monthlyPos - i) % CTraderHistory::kRing + CTraderHistory::kRing) %
                                 CTraderHistory::kRing]);
        // From the first day of the first month to the last day of the month before this one.
        uint8_t d = 0, m = 0;
        uint16_t y = 0;
        SplitDate(today * kTicksPerDay, d, m, y);
        const uint32_t monthStart = today - (d - 1);
        lastDay = monthStart >= 1 ? monthStart - 1 : 0;
        // Steps back month by month and changes the year on reaching December. Three months back
        // from March lead to December of the year before, so the sheet covers December to
        // February.
        int month = m - 1, year = y;
        for (int i = 0; i < months; ++i) {
            month = month == 0 ? 11 : month - 1;
            if (month == 11)
                --year;
        }
        // A year has 365 days in this reckoning, without leap days, so the first day follows from
        // year and month alone.
        const int32_t start = year * 365 + kMonthStart[month];
        firstDay = start > 0 ? static_cast<uint32_t>(start) : 0;
    }
    const std::string period = DateText("from ", firstDay) + DateText(" to ", lastDay);
    using S = CTraderStatSample;
    auto sumInt = [&](auto field) {
        long long total = 0;
        for (const S* x : samples)
            total += field(*x);
        return total;
    };
    auto sumFloat = [&](auto field) {
        double total = 0;
        for (const S* x : samples)
            total += field(*x);
        return total;
    };
    auto i = [](long long v) { return FormatInt("%lld", v); };
    const double sales = sumFloat([](const S& x) { return x.m_sales; });
    const double purchases = sumFloat([](const S& x) { return x.m_purchases; });
    const long long rent = sumInt([](const S& x) { return x.m_sums[S::kRent]; });
    const long long autoSales = sumInt([](const S& x) { return x.m_sums[S::kAutoSales]; });
    const long long bonuses = sumInt([](const S& x) { return x.m_sums[S::kServicePay]; });
    const long long otherIn = sumInt([](const S& x) { return x.m_sums[S::kOtherIncome]; });
    // Widened before adding, so that office and ship wages can't overflow an int together.
    const long long wages =
        sumInt([](const S& x) { return static_cast<long long>(x.m_officeWages) + x.m_shipWages; });
    const long long repairs = sumInt([](const S& x) { return x.m_sums[S::kRepairs]; });
    const long long tax = sumInt([](const S& x) { return x.m_sums[S::kOfficeTax]; });
    const long long autoBuy = sumInt([](const S& x) { return x.m_sums[S::kAutoPurchases]; });
    const long long otherOut = sumInt([](const S& x) {
        return static_cast<long long>(x.m_sums[S::kOtherExpenses]) + x.m_sums[S::kWarehouseRent];
    });
    // The fractions of sales and purchases are dropped here, but their own rows are rounded: sales
    // of 10.6 show as 11 and add 10 to the total.
    const long long income = rent + static_cast<long long>(sales) + autoSales + bonuses + otherIn;
    // Building and shipyard costs are listed under the balance heading and are not part of this
    // sum.
    const long long spent = wages + repairs + static_cast<long long>(purchases) + tax + autoBuy + otherOut;
    rows.push_back({"balance ", period, true});
    // The sample list always has at least three entries by now, so front and back exist.
    rows.push_back({"company value ",
                    Format("%.0f", samples.front()->m_companyValue) + DateText(" on ", lastDay), false});
    rows.push_back({"", Format("%.0f", samples.back()->m_companyValue) + DateText(" on ", firstDay), false});
    rows.push_back(
        {"buildings construction", i(sumInt([](const S& x) { return x.m_sums[S::kBuilding]; })), false});
    rows.push_back({"ship building", i(sumInt([](const S& x) { return x.m_sums[S::kShipyard]; })), false});
    rows.push_back({"income ", period, true});
    rows.push_back({"rental income", i(rent), false});
    rows.push_back({"goods sold", Format("%.0f", sales), false});
    rows.push_back({"automatic trading", i(autoSales), false});
    rows.push_back({"bonusses", i(bonuses), false});
    rows.push_back({"miscellaneous", i(otherIn), false});
    rows.push_back({"total", i(income), false});
    rows.push_back({"expenditure ", period, true});
    rows.push_back({"wages payments", i(wages), false});
    rows.push_back({"ship repairs", i(repairs), false});
    rows.push_back({"goods purchased", Format("%.0f", purchases), false});
    rows.push_back({"trading tax", i(tax), false});
    rows.push_back({"automatic trading", i(autoBuy), false});
    rows.push_back({"miscellaneous", i(otherOut), false});
    rows.push_back({"total", i(spent), false});
    rows.push_back({"Total (income - expenditure)", i(income - spent), true});
    return rows;
}

// Lists the towns by name with their citizens in the newest week, and the sum of them all in the
// last row.
std::vector<StatTableRow> ResidentsTable(const CStatHistory& h) {
    int order[kTownCount];
    for (int t = 0; t < kTownCount; ++t)
        order[t] = t;
    // Sorts town numbers, not names, so each number still finds its figures. The comparison goes
    // by character codes.
    std::stable_sort(order, order + kTownCount,
                     [](int a, int b) { return std::strcmp(GetTownName(a), GetTownName(b)) < 0; });
    std::vector<StatTableRow> rows;
    double total = 0;
    const CTownStatSnapshot& w = h.Weekly(0);
    for (int t : order) {
        double sum = 0;
        // A negative count is taken as 0, so it can't reduce the town's sum or the total.
        for (int c = 0; c < 4; ++c)
            sum += std::max<int32_t>(0, w.m_citizens[t][c]);
        total += sum;
        rows.push_back({GetTownName(t), Format("%.0f inhabitants", sum), false});
    }
    rows.push_back({"Total", Format("%.0f inhabitants", total), false});
    return rows;
}
