/*
 * Draws line charts of recorded statistics: one town's population, supply, ships or goods, or a
 * figure of all traders at once. Each button changes the period, the type or the town, then calls
 * Changed, which recomputes m_scale and copies the texts to the controls. OnPaint draws the axes
 * and picks one of three painters by m_type. The town painter and the company value and capacity
 * charts rely on the m_scale that ComputeScale left behind, so it has to run after each change and
 * before painting; the goods charts work out their own scale while painting. Samples are collected
 * newest first, so the newest point lies at the left axis.
 */
#include "debug/StatisticsGraphDialog.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/Goods.h"
#include "common/Indexes.h"
#include "debug/DebugPages.h"
#include "world/StatHistory.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

// Colours are written 0xRRGGBB.
constexpr uint32_t kRed = 0xFF0000, kYellow = 0xFFFF19, kBlue = 0x6464FF, kWhite = 0xFFFFFF,
                   kBlack = 0x000000;
constexpr uint32_t kComputerPen = 0x3232FF, kShipsPen = 0xFFFF64;
constexpr uint32_t kBalanceOutPen = 0x0000C8, kBalanceInPen = 0xC80000, kConsumptionPen = 0xFF6464;
// The further samples of a trader history that a chart reads at most.
constexpr size_t kMaxFurtherSamples = 1000;

// The town snapshots of a period, newest first: the daily ring from today's slot backwards,
// the weekly or monthly snapshots from the newest, or the yearly list. The weekly and
// monthly rings give `ringPoints` of their 24.
std::vector<const CTownStatSnapshot*> TownPoints(int32_t period, int ringPoints = CStatHistory::kRing) {
    // The result holds pointers into the history, not copies. It is meant for use at once, as the
    // callers here do, and must not be kept while the history changes.
    std::vector<const CTownStatSnapshot*> points;
    const CStatHistory& h = g_StatHistory;
    switch (period) {
    case CStatisticsGraphDialog::PERIOD_DAYS:
        // The index runs below slot 0 once i exceeds m_dailySlot: with slot 2, i = 3 asks for -1.
        // The loop relies on Daily to wrap it.
        for (int i = 0; i < CStatHistory::kDays; ++i)
            points.push_back(&h.Daily(h.m_dailySlot - i));
        break;
    case CStatisticsGraphDialog::PERIOD_WEEKS:
        for (int i = 0; i < ringPoints; ++i)
            points.push_back(&h.Weekly(i));
        break;
    case CStatisticsGraphDialog::PERIOD_MONTHS:
        for (int i = 0; i < ringPoints; ++i)
            points.push_back(&h.Monthly(i));
        break;
    // Any period other than the first three reads the yearly list, which has no fixed length and
    // may be empty.
    default:
        for (const CTownStatSnapshot& s : h.Yearly())
            points.push_back(&s);
        break;
    }
    return points;
}

// A ring of trader samples from the newest slot backwards, `count` of them.
template <size_t N>
void RingPoints(std::vector<const CTraderStatSample*>& points, const std::array<CTraderStatSample, N>& ring,
                uint32_t newest, int count) {
    // The arithmetic is unsigned, so 2 * N is added before subtracting to keep the index from
    // passing below zero. With N = 31, newest = 2 and i = 5 this gives (2 + 62 - 5) % 31 = 28, the
    // slot five steps back across the start. A count above N would repeat samples.
    for (int i = 0; i < count; ++i)
        points.push_back(&ring[(newest + N * 2 - static_cast<uint32_t>(i) % N) % N]);
}

// A trader history's samples of a period, newest first: 31 daily, 23 weekly, 23 monthly, or
// the further samples (at most 1000).
std::vector<const CTraderStatSample*> TraderPoints(const CTraderHistory& h, int32_t period) {
    std::vector<const CTraderStatSample*> points;
    switch (period) {
    case CStatisticsGraphDialog::PERIOD_DAYS: RingPoints(points, h.m_daily, h.m_dailyPos, 31); break;
    case CStatisticsGraphDialog::PERIOD_WEEKS: RingPoints(points, h.m_weekly, h.m_weeklyPos, 23); break;
    case CStatisticsGraphDialog::PERIOD_MONTHS: RingPoints(points, h.m_monthly, h.m_monthlyPos, 23); break;
    default:
        for (const CTraderStatSample& s : h.m_yearly) {
            // The limit keeps the first samples of the list and drops its tail.
            if (points.size() >= kMaxFurtherSamples)
                break;
            points.push_back(&s);
        }
        break;
    }
    return points;
}

// Every sample of a trader history: the three rings and the further samples (at most 1000).
template <class F> void ForEachSample(const CTraderHistory& h, F f) {
    // Walks the rings in storage order and without regard to the period, which is enough for
    // finding a maximum but not for drawing a line.
    for (const CTraderStatSample& s : h.m_daily)
        f(s);
    for (const CTraderStatSample& s : h.m_weekly)
        f(s);
    for (const CTraderStatSample& s : h.m_monthly)
        f(s);
    size_t n = 0;
    for (const CTraderStatSample& s : h.m_yearly) {
        if (n++ >= kMaxFurtherSamples)
            break;
        f(s);
    }
}

// The trader of a history when it is one; null for an index that names none.
const CTrader* HistoryTrader(const CTraderHistory& h) {
    // The index is checked against the current trader count first, so a caller must expect null
    // and skip that history.
    return h.m_trader < g_World.GetTraderCount() ? g_World.GetTrader(h.m_trader) : nullptr;
}

// Any set flag selects the computer pen; only a value of zero gives white.
uint32_t TraderPen(const CTrader& trader) { return trader.m_flags != 0 ? kComputerPen : kWhite; }

// y of a point drawn `product` pixels above `base`: the product is cut toward zero, after it is
// clamped so that the point stays inside the client area; a product that is no number puts
// the point on the upper edge.
int32_t ChartY(int32_t base, float product) {
    // The limits are heights above the base, not y values: a height equal to base ends at y = 0,
    // and base - kClientHeight, which may be negative, ends at the lower edge. With base 500 a
    // product of 120.7 gives y = 380, and a product of 900 is cut to 500 and gives y = 0.
    const float highest = static_cast<float>(base);                                         // y = 0
    const float lowest = static_cast<float>(base - CStatisticsGraphDialog::kClientHeight);  // y = height
    // This test must come before the clamp: comparisons with NaN are false, so std::clamp would
    // hand it through, and converting NaN to an integer is undefined.
    if (std::isnan(product))
        product = highest;
    // Clamping before the cast also keeps infinite or huge values out of the integer conversion,
    // which is undefined outside the range of int32_t.
    product = std::clamp(product, lowest, highest);
    return base - static_cast<int32_t>(product);
}

// One step of a value kept in 0..count - 1, wrapping at both ends; a value outside the range
// steps onto the end it would wrap to.
int32_t StepWrapped(int32_t value, int32_t delta, int32_t count) {
    // With count 20, a stored value of 25 steps to 0 going forward and to 19 going back.
    if (value < 0 || value >= count)
        return delta < 0 ? count - 1 : 0;
    // Adding count keeps the dividend from being negative for steps of one: value 0, delta -1,
    // count 20 gives 19 % 20 = 19.
    return (value + delta + count) % count;
}

}  // namespace

std::string CStatisticsGraphDialog::Title(int32_t type) {
    static const char* const kTitles[10] = {"Einwohnerzahl",
                                            "Einwohner gesamt",
                                            "Lebensqualität",
                                            "Bewertung der Versorgung",
                                            "soziales Ansehen der Händler",
                                            "gesellschaftliches Ansehen der Händler",
                                            "unbenutzt",
                                            "Vermögen der Händler",
                                            "Transportkapazität der Händler",
                                            "täglich anlegende Schiffe"};
    if (type >= 0 && type < 10)
        return kTitles[type];
    // Types 10 to 33 and 34 to 57 both map onto goods 0 to 23, so type 12 is the stock chart and
    // type 36 the production chart of good 2. PaintGoodChart uses the same offsets; change them
    // together.
    if (type >= 10 && type < 34)
        return debugpages::Format("Warenbestand von %s", g_GoodNames[type - 10]);
    if (type >= 34 && type < kChartTypes)
        return debugpages::Format("Warenproduktion von %s", g_GoodNames[type - 34]);
    return "";
}

// The rectangles are in dialog units, while the chart itself is painted in pixels. The town is
// stored without a range check, so ComputeScale and the painters test it before they index with
// it. The two statics start empty and get their text from WriteTexts.
CStatisticsGraphDialog::CStatisticsGraphDialog(uint16_t town)
    : CDebugDialog(152, "", 521, 335, true), m_town(town) {
    Add<CDebugButton>(IDC_TOWN_PREV, DialogRect(7, 7, 16, 14), "<<");
    Add<CDebugStatic>(IDC_TOWN_TEXT, DialogRect(29, 7, 66, 14), "", true);
    Add<CDebugButton>(IDC_TOWN_NEXT, DialogRect(101, 7, 16, 14), ">>");
    Add<CDebugButton>(IDC_TYPE_PREV, DialogRect(132, 7, 16, 14), "<<");
    Add<CDebugStatic>(IDC_TITLE, DialogRect(154, 7, 116, 14), "", true);
    Add<CDebugButton>(IDC_TYPE_NEXT, DialogRect(276, 7, 16, 14), ">>");
    Add<CDebugButton>(IDC_DAYS, DialogRect(307, 7, 45, 14), "Tage");
    Add<CDebugButton>(IDC_WEEKS, DialogRect(361, 7, 45, 14), "Wochen");
    Add<CDebugButton>(IDC_MONTHS, DialogRect(415, 7, 45, 14), "Monate");
    Add<CDebugButton>(IDC_YEARS, DialogRect(469, 7, 45, 14), "Jahre");
}

void CStatisticsGraphDialog::OnCommand(uint32_t id, uint16_t code) {
    // Only clicks are handled here; other notifications, and clicks with an id not listed below,
    // go to the base class.
    if (code != BN_CLICKED) {
        CDebugDialog::OnCommand(id, code);
        return;
    }
    switch (id) {
    case IDC_DAYS: OnDays(); break;
    case IDC_WEEKS: OnWeeks(); break;
    case IDC_MONTHS: OnMonths(); break;
    case IDC_YEARS: OnYears(); break;
    case IDC_TYPE_PREV: OnTypePrev(); break;
    case IDC_TYPE_NEXT: OnTypeNext(); break;
    case IDC_TOWN_PREV: OnTownPrev(); break;
    case IDC_TOWN_NEXT: OnTownNext(); break;
    default: CDebugDialog::OnCommand(id, code); break;
    }
}

void CStatisticsGraphDialog::WriteTexts() {
    // A control that is not found is skipped, and its text stays in the member.
    if (CDebugControl* town = GetDlgItem(IDC_TOWN_TEXT))
        town->SetText(m_townText);
    if (CDebugControl* title = GetDlgItem(IDC_TITLE))
        title->SetText(m_title);
}

// Resets everything except m_town, which keeps the constructor's value. The type, period and
// geometry must be set before ComputeScale, which reads them.
bool CStatisticsGraphDialog::OnInitDialog() {
    m_townText = GetTownName(m_town);
    m_period = PERIOD_DAYS;
    m_type = 0;
    m_title = Title(m_type);
    m_left = 30;
    m_top = 50;
    m_right = 780;
    m_bottom = 500;
    m_step = 25;
    ComputeScale();
    WriteTexts();
    return true;
}

// Callers store the new period, type or town and its text first, because both calls read only the
// members.
void CStatisticsGraphDialog::Changed() {
    ComputeScale();
    WriteTexts();
}

void CStatisticsGraphDialog::OnDays() {
    m_period = PERIOD_DAYS;
    // 750 / 31 is cut to 24 pixels, so the 31st point lies at 30 + 30 * 24 = 750, still left of
    // the right edge at 780.
    m_step = (780 - 30) / 31;
    Changed();
}

void CStatisticsGraphDialog::OnWeeks() {
    m_period = PERIOD_WEEKS;
    // 750 / 23 is cut to 32 pixels, which leaves room for a 24th point as well, at 30 + 23 * 32 =
    // 766.
    m_step = 750 / 23;
    Changed();
}

void CStatisticsGraphDialog::OnMonths() {
    m_period = PERIOD_MONTHS;
    m_step = 750 / 23;
    Changed();
}

void CStatisticsGraphDialog::OnYears() {
    m_period = PERIOD_YEARS;
    const uint16_t n = g_StatHistory.CountSnapshots();
    // Ten snapshots give 75 pixels each. With none, the division is avoided and a step of 780 is
    // wider than the axis, so only the number 0 is written below it. Above 750 snapshots the step
    // becomes 0, which the drawing loops catch by stopping after one pass.
    m_step = n != 0 ? 750 / n : 780;
    Changed();
}

void CStatisticsGraphDialog::OnTownPrev() { StepTown(-1); }
void CStatisticsGraphDialog::OnTownNext() { StepTown(+1); }
void CStatisticsGraphDialog::OnTypePrev() { StepType(-1); }
void CStatisticsGraphDialog::OnTypeNext() { StepType(+1); }

void CStatisticsGraphDialog::StepTown(int32_t delta) {
    // m_town may still hold an out-of-range value from the constructor; StepWrapped brings it back
    // into the valid towns.
    m_town = StepWrapped(m_town, delta, kTownCount);
    m_townText = GetTownName(m_town);
    Changed();
}

void CStatisticsGraphDialog::StepType(int32_t delta) {
    // Stepping runs through all 58 types in a circle: forward from 57 leads to 0, back from 0 to
    // 57.
    m_type = StepWrapped(m_type, delta, kChartTypes);
    m_title = Title(m_type);
    Changed();
}

// Sets m_scale to pixels per unit, so that a value times m_scale is its height above the base
// line. The maxima start at 1, so an empty or all-zero history cannot cause a division by zero.
// Charts 2 and 3 also set m_zeroLine, which only they read.
void CStatisticsGraphDialog::ComputeScale() {
    const float height = static_cast<float>(m_bottom - m_top);
    const bool town = m_town >= 0 && m_town < kTownCount;
    switch (m_type) {
    case 0:
    case 1: {
        // 64 bits, because the sum of four 32-bit class counts may not fit in 32.
        int64_t most = 1;
        // Chart 0 reads 23 of the weekly and monthly snapshots, chart 1 all 24.
        if (town)
            for (const CTownStatSnapshot* s : TownPoints(m_period, m_type == 0 ? 23 : CStatHistory::kRing)) {
                const int32_t* c = s->m_citizens[m_town];
                if (m_type == 0)
                    most = std::max<int64_t>({most, c[0], c[1], c[2], c[3]});
                else
                    most = std::max<int64_t>(most, int64_t(c[0]) + c[1] + c[2] + c[3]);
            }
        // With a chart height of 450 and a maximum of 900, chart 0 gets 0.5 pixels per citizen and
        // its peak touches the top. Chart 1 divides by 5 percent more, so its peak stays at about
        // 428 pixels.
        m_scale =
            m_type == 0 ? height / static_cast<float>(most) : height / (static_cast<float>(most) * 1.05f);
        break;
    }
    case 2:
        // 450 / 50 gives 9 pixels per point, and the zero line lies at 50 + 300 = 350. That leaves
        // room for about 33 points above it and 16 below.
        m_scale = height / 50.0f;
        m_zeroLine = m_top + (m_bottom - m_top) * 2 / 3;
        break;
    case 3:
        // 450 / 100 gives 4.5 pixels per point, with the zero line at y = 225.
        m_scale = height / 100.0f;
        m_zeroLine = (m_bottom - m_top) / 2;  // measured from the dialog's edge, not from the top
        break;
    case 7: {
        float most = 1.0f;
        // The maximum covers the samples of every period and every history, so all traders share
        // one scale and switching the period does not change it.
        for (const CTraderHistory& h : g_StatHistory.TraderHistories())
            ForEachSample(h, [&](const CTraderStatSample& s) { most = std::max(most, s.m_companyValue); });
        m_scale = height / most;
        break;
    }
    case 8: {
        int32_t most = 1;
        for (const CTraderHistory& h : g_StatHistory.TraderHistories())
            ForEachSample(h, [&](const CTraderStatSample& s) { most = std::max(most, s.m_fleetCapacity); });
        m_scale = height / static_cast<float>(most);
        break;
    }
    // 450 * 0.05 is 22.5 pixels per ship, so 20 ships reach the top of the chart. Higher counts
    // run above it until ChartY holds them at the edge of the client area.
    case 9: m_scale = height * 0.05f; break;
    // Types 4 to 6 and the goods charts do not read m_scale: the standings use a fixed scale of
    // their own and PaintGoodChart derives one from its points.
    default: m_scale = 0.0f; break;
    }
}

void CStatisticsGraphDialog::OnPaint(CDebugCanvas& dc) {
    // The painters leave their own pen selected, so the caller's colour is saved here and put back
    // at the end.
    const uint32_t oldPen = dc.PenColor();
    dc.SetPenColor(kBlack);
    dc.MoveTo(m_left, m_top);
    dc.LineTo(m_left, m_bottom);
    dc.LineTo(m_right, m_bottom);
    // With a step of 0 (more than 750 yearly snapshots) only the first number is written.
    for (int32_t i = 0, x = m_left; x < m_right; ++i, x += m_step) {
        dc.Text(x, m_bottom + 10, "%i", i);
        if (m_step <= 0)
            break;
    }
    // Types 0 to 3 and 9 are left for the town chart.
    if (m_type >= 10 && m_type < kChartTypes)
        PaintGoodChart(dc);
    else if (m_type >= 4 && m_type <= 8)
        PaintTraderChart(dc);
    else
        PaintTownChart(dc);
    dc.SetPenColor(oldPen);
}

void CStatisticsGraphDialog::PaintValueLabels(CDebugCanvas& dc) {
    // Written as a negation so that NaN is refused along with zero and negative scales; the labels
    // divide by m_scale.
    if (!(m_scale > 0.0f))
        return;
    // Turns the scale round: at 0.5 pixels per unit each label, 20 pixels above the last, is 40
    // higher.
    for (int32_t y = m_bottom; y > m_top; y -= 20)
        dc.Text(5, y, "%.0f", static_cast<double>(static_cast<float>(m_bottom - y) / m_scale));
}

// One line over points newest first: from x = left by the step, up to the right edge.
template <class Points, class YOf>
static void PaintLine(CDebugCanvas& dc, const Points& points, int32_t left, int32_t right, int32_t step,
                      YOf yOf) {
    int32_t x = left;
    // Points that would start at or beyond the right edge are dropped, and these are the oldest
    // ones.
    for (size_t i = 0; i < points.size() && x < right; ++i, x += step) {
        const int32_t y = yOf(*points[i]);
        // The first point only moves the pen, so a line is not joined to the end of the previous
        // one. A single point therefore draws no segment.
        if (i == 0)
            dc.MoveTo(x, y);
        else
            dc.LineTo(x, y);
        if (step <= 0)
            break;
    }
}

void CStatisticsGraphDialog::PaintTownChart(CDebugCanvas& dc) {
    // m_town indexes the snapshot arrays directly below, so a town out of range draws nothing but
    // the axes.
    if (m_town < 0 || m_town >= kTownCount)
        return;
    const int t = m_town;
    const std::vector<const CTownStatSnapshot*> points = TownPoints(m_period);
    auto line = [&](uint32_t pen, auto yOf) {
        dc.SetPenColor(pen);
        PaintLine(dc, points, m_left, m_right, m_step, yOf);
    };
    // Measures from the bottom axis; charts 2 and 3 call ChartY themselves because they measure
    // from m_zeroLine.
    auto at = [&](float v) { return ChartY(m_bottom, v * m_scale); };
    switch (m_type) {
    case 0: {
        PaintValueLabels(dc);
        const uint32_t pens[4] = {kRed, kYellow, kBlue, kWhite};
        // Later classes are drawn over earlier ones where their lines meet.
        for (int c = 0; c < 4; ++c)
            line(pens[c],
                 [&](const CTownStatSnapshot& s) { return at(static_cast<float>(s.m_citizens[t][c])); });
        break;
    }
    case 1: {
        PaintValueLabels(dc);
        // Adds up the first `classes` citizen classes. The blue line takes all four and the white
        // one the first three, so the gap between them is the class at index 3.
        auto sum = [&](const CTownStatSnapshot& s, int classes) {
            int64_t n = 0;
            for (int c = 0; c < classes; ++c)
                n += s.m_citizens[t][c];
            return static_cast<float>(n);
        };
        line(kBlue, [&](const CTownStatSnapshot& s) { return at(sum(s, 4)); });
        line(kWhite, [&](const CTownStatSnapshot& s) { return at(sum(s, 3)); });
        break;
    }
    case 2:
    case 3: {
        dc.SetPenColor(kBlack);
        dc.Line(m_left, m_zeroLine, m_right, m_zeroLine);
        // Satisfaction, or the supply value kept beside it.
        const int field = m_type == 2 ? 0 : 1;
        const uint32_t pens[3] = {kRed, kYellow, kBlue};
        for (int c = 0; c < 3; ++c)
            line(pens[c], [&](const CTownStatSnapshot& s) {
                const float v = static_cast<float>(s.m_satisfaction[t][c][field]);
                // ChartY only limits to the client area, so negative values could run below the
                // axis into its numbers. With the zero line at 350 and 9 pixels per point, -20
                // would be y = 530 and is held at 500.
                return std::min(ChartY(m_zeroLine, v * m_scale), m_bottom);
            });
        break;
    }
    case 9:
        line(kShipsPen,
             [&](const CTownStatSnapshot& s) { return at(static_cast<float>(s.m_shipCounter[t])); });
        break;
    default: break;  // 6 has no town line
    }
}

void CStatisticsGraphDialog::ReferenceLine(CDebugCanvas& dc, const char* label, float value, float scale) {
    // A value beyond the chart is not left out: ChartY moves its line and label to the edge of the
    // client area.
    const int32_t y = ChartY(m_bottom, value * scale);
    dc.SetPenColor(kBlack);
    dc.Line(m_left, y, m_right, y);
    dc.Text(5, y, "%s", label);
}

void CStatisticsGraphDialog::PaintTraderChart(CDebugCanvas& dc) {
    const bool town = m_town >= 0 && m_town < kTownCount;
    // 100 points of standing fill the chart height. At 450 pixels that is 4.5 per point, so the
    // line for 40 lies at 500 - 180 = 320.
    const float standingScale = static_cast<float>(m_bottom - m_top) * 0.01f;
    for (const CTraderHistory& h : g_StatHistory.TraderHistories()) {
        const CTrader* trader = HistoryTrader(h);
        if (!trader)
            continue;
        dc.SetPenColor(TraderPen(*trader));
        const std::vector<const CTraderStatSample*> points = TraderPoints(h, m_period);
        auto line = [&](auto yOf) { PaintLine(dc, points, m_left, m_right, m_step, yOf); };
        switch (m_type) {
        case 4:
        case 5:
            // The standings are kept per town, so they need a valid town; the company value and
            // capacity lines do not depend on it.
            if (town)
                line([&](const CTraderStatSample& s) {
                    const float v = m_type == 4 ? s.m_standingA[m_town] : s.m_standingB[m_town];
                    return ChartY(m_bottom, v * standingScale);
                });
            break;
        case 6: {
            int32_t x = m_left;
            // Reads no value from the samples: only their number decides how far the trader's pen
            // runs along the bottom axis.
            for (size_t i = 0; i < points.size() && x < m_right; ++i, x += m_step) {
                dc.Line(x, m_bottom, x + m_step, m_bottom);
                if (m_step <= 0)
                    break;
            }
            break;
        }
        case 7:
            line([&](const CTraderStatSample& s) { return ChartY(m_bottom, s.m_companyValue * m_scale); });
            break;
        case 8:
            line([&](const CTraderStatSample& s) {
                return ChartY(m_bottom, static_cast<float>(s.m_fleetCapacity) * m_scale);
            });
            break;
        default: break;
        }
    }
    // The reference lines come after the loop, so they are drawn once and lie over the traders'
    // lines. Types 4 and 5 differ only in the two lower marks.
    if (m_type == 4 || m_type == 5) {
        const bool societal = m_type == 5;
        ReferenceLine(dc, "ÄM", 40.0f, standingScale);
        ReferenceLine(dc, "BM", 30.0f, standingScale);
        ReferenceLine(dc, "RH", societal ? 15.0f : 10.0f, standingScale);
        ReferenceLine(dc, "PZ", societal ? 10.0f : 5.0f, standingScale);
    } else if (m_type == 7) {
        // With a largest company value of 1000000 this line would be 900 pixels high and is held
        // at y = 0, while the one for 500000 lies at 500 - 225 = 275.
        ReferenceLine(dc, "ÄM", 2000000.0f, m_scale);
        ReferenceLine(dc, "BM", 500000.0f, m_scale);
        ReferenceLine(dc, "RH", 300000.0f, m_scale);
        ReferenceLine(dc, "PZ", 200000.0f, m_scale);
    }
}

void CStatisticsGraphDialog::PaintGoodChart(CDebugCanvas& dc) {
    if (m_town < 0 || m_town >= kTownCount)
        return;
    const int t = m_town;
    const bool stockChart = m_type < 34;
    const int g = stockChart ? m_type - 10 : m_type - 34;
    const std::vector<const CTownStatSnapshot*> points = TownPoints(m_period);
    static const float kDivisors[4] = {1.0f, 7.0f, 30.5f, 365.0f};
    // Only the stock is divided by the length of the period in days: 700 in a weekly snapshot is
    // drawn as 100. Production, demand and trade balance are drawn as recorded. The clamp keeps
    // the table index in range.
    const float d = kDivisors[std::clamp(m_period, 0, 3)];

    // Starts at 1 so that a good without any figures does not lead to a division by zero.
    float most = 1.0f;
    for (const CTownStatSnapshot* s : points) {
        most = std::max(
            {most, static_cast<float>(s->m_demand[t][g]), static_cast<float>(s->m_production[t][g])});
        // The balance counts by its absolute value because both of its directions are drawn
        // upwards from the bottom axis. A production chart leaves out balance and stock, so they
        // must not shrink its scale.
        if (stockChart)
            most = std::max({most, std::fabs(static_cast<float>(s->m_tradeBalance[t][g])),
                             static_cast<float>(s->m_stock[t][g]) / d});
    }
    const float scale = static_cast<float>(m_bottom - m_top) / most;
    auto line = [&](uint32_t pen, auto yOf) {
        dc.SetPenColor(pen);
        PaintLine(dc, points, m_left, m_right, m_step, yOf);
    };
    auto at = [&](float v) { return ChartY(m_bottom, v * scale); };
    if (stockChart) {
        // Already returns pixels, so the two lines below pass it straight to ChartY; going through
        // `at` would scale it twice.
        auto balance = [&](const CTownStatSnapshot& s) {
            return static_cast<float>(s.m_tradeBalance[t][g]) * scale;
        };
        // Splits the balance by sign: -40 pixels gives 40 on this line and 0 on the next, and +40
        // the reverse.
        line(kBalanceOutPen,
             [&](const CTownStatSnapshot& s) { return ChartY(m_bottom, -std::min(0.0f, balance(s))); });
        line(kBalanceInPen,
             [&](const CTownStatSnapshot& s) { return ChartY(m_bottom, std::max(0.0f, balance(s))); });
        line(kWhite, [&](const CTownStatSnapshot& s) { return at(static_cast<float>(s.m_stock[t][g]) / d); });
    }
    // Production and demand belong to both kinds of goods chart and are drawn last, over the stock
    // lines.
    line(kBlue, [&](const CTownStatSnapshot& s) { return at(static_cast<float>(s.m_production[t][g])); });
    line(kConsumptionPen,
         [&](const CTownStatSnapshot& s) { return at(static_cast<float>(s.m_demand[t][g])); });
}
