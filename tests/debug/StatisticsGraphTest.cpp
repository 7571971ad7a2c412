// The debug statistics chart: steps and stepping, the scales per chart, and the lines it
// draws over a small fixture history, including samples that are no number or too large.
#include <cmath>
#include <limits>
#include <memory>

#include "DebugFixture.h"
#include "common/ByteIO.h"
#include "debug/StatisticsGraphDialog.h"
#include "world/StatHistory.h"

namespace {

// A town history written as a ".kvh" body and loaded into the global history; the rings hold
// zeros except where a case sets a figure. Trader histories are added afterwards.
struct TownHistory {
    std::vector<CTownStatSnapshot> daily = std::vector<CTownStatSnapshot>(CStatHistory::kDays);
    std::vector<CTownStatSnapshot> weekly = std::vector<CTownStatSnapshot>(CStatHistory::kRing);
    std::vector<CTownStatSnapshot> monthly = std::vector<CTownStatSnapshot>(CStatHistory::kRing);
    std::vector<CTownStatSnapshot> yearly;
    uint16_t slot = 5;

    void Install() const {
        std::vector<uint8_t> image;
        ByteWriter out(image);
        out.U32(CStatHistory::kMagic | kStatVersion);
        out.U16(CStatHistory::kDays);
        out.U8(CStatHistory::kRing);
        out.U8(CStatHistory::kRing);
        out.U16(slot);
        out.U16(static_cast<uint16_t>(yearly.size()));
        out.U16(static_cast<uint16_t>(yearly.size()));
        out.U16(0);
        for (const auto* list : {&daily, &weekly, &monthly, &yearly})
            for (const CTownStatSnapshot& s : *list)
                s.Save(out);
        const uint32_t length = static_cast<uint32_t>(image.size());
        out.U32(CStatHistory::kTrailer);
        out.U32(length);
        g_StatHistory.LoadImage(image, "the chart fixture");
        ASSERT_EQ(g_StatHistory.m_dailySlot, slot);
    }
};

constexpr uint32_t kRed = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0x000000, kComputer = 0x3232FF;

class StatisticsGraph : public DebugTest {
protected:
    // A dialog for town 0, opened, on the given chart type and period button.
    std::unique_ptr<CStatisticsGraphDialog> Open(int32_t type, uint32_t period = 0) {
        auto d = std::make_unique<CStatisticsGraphDialog>(0);
        EXPECT_TRUE(d->Open());
        d->m_type = type;
        if (period) {
            EXPECT_TRUE(d->Press(period));
        }
        d->ComputeScale();
        return d;
    }
    static std::vector<DebugCanvasItem> Lines(const CRecordingCanvas& c, uint32_t pen) {
        std::vector<DebugCanvasItem> out;
        for (const DebugCanvasItem& i : c.Items())
            if (i.kind == DebugCanvasItem::LINE && i.color == pen)
                out.push_back(i);
        return out;
    }
    static bool HasLine(const CRecordingCanvas& c, uint32_t pen, int32_t x1, int32_t y1, int32_t x2,
                        int32_t y2) {
        for (const DebugCanvasItem& i : Lines(c, pen))
            if (i.x == x1 && i.y == y1 && i.x2 == x2 && i.y2 == y2)
                return true;
        return false;
    }
    static CRecordingCanvas Draw(CStatisticsGraphDialog& d) {
        CRecordingCanvas c;
        d.OnPaint(c);
        return c;
    }
};

TEST_F(StatisticsGraph, PeriodButtonsSetTheStep) {
    TownHistory history;
    history.Install();
    CStatisticsGraphDialog d(0);
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(d.m_step, 25);
    struct Case {
        uint32_t button;
        int32_t period;
        int32_t step;
    } cases[] = {
        {CStatisticsGraphDialog::IDC_WEEKS, CStatisticsGraphDialog::PERIOD_WEEKS, 32},
        {CStatisticsGraphDialog::IDC_DAYS, CStatisticsGraphDialog::PERIOD_DAYS, 24},
        {CStatisticsGraphDialog::IDC_MONTHS, CStatisticsGraphDialog::PERIOD_MONTHS, 32},
        {CStatisticsGraphDialog::IDC_YEARS, CStatisticsGraphDialog::PERIOD_YEARS, 780},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(d.Press(c.button));
        EXPECT_EQ(d.m_period, c.period);
        EXPECT_EQ(d.m_step, c.step);
    }
    history.yearly.resize(3);
    history.Install();
    d.Press(CStatisticsGraphDialog::IDC_YEARS);
    EXPECT_EQ(d.m_step, 250);
}

TEST_F(StatisticsGraph, TownAndTypeWrapWithTheirTexts) {
    CStatisticsGraphDialog d(0);
    ASSERT_TRUE(d.Open());
    EXPECT_EQ(d.GetDlgItem(CStatisticsGraphDialog::IDC_TITLE)->GetText(), "Einwohnerzahl");
    EXPECT_EQ(d.GetDlgItem(CStatisticsGraphDialog::IDC_TOWN_TEXT)->GetText(), "Lubeck");
    d.Press(CStatisticsGraphDialog::IDC_TYPE_PREV);
    EXPECT_EQ(d.m_type, 57);
    EXPECT_EQ(d.GetDlgItem(CStatisticsGraphDialog::IDC_TITLE)->GetText(),
              std::string("Warenproduktion von ") + g_GoodNames[23]);
    d.OnTypeNext();
    EXPECT_EQ(d.m_type, 0);
    d.m_type = 33;
    d.OnTypeNext();
    EXPECT_EQ(d.m_title, std::string("Warenproduktion von ") + g_GoodNames[0]);
    d.OnTypePrev();
    EXPECT_EQ(d.m_title, std::string("Warenbestand von ") + g_GoodNames[23]);
    d.Press(CStatisticsGraphDialog::IDC_TOWN_PREV);
    EXPECT_EQ(d.m_town, 19);
    EXPECT_EQ(d.GetDlgItem(CStatisticsGraphDialog::IDC_TOWN_TEXT)->GetText(), "Edinburgh");
    d.Press(CStatisticsGraphDialog::IDC_TOWN_NEXT);
    EXPECT_EQ(d.m_town, 0);
}

TEST_F(StatisticsGraph, ZeroLinesOfTheTwoChartsThatGoNegative) {
    TownHistory().Install();
    for (auto [type, y] : {std::pair{2, 350}, std::pair{3, 225}}) {
        auto d = Open(type);
        EXPECT_EQ(d->m_zeroLine, y);
        EXPECT_TRUE(HasLine(Draw(*d), kBlack, 30, y, 780, y)) << type;
    }
}

// The newest day at x = left, the day before one step to the right; chart 0's scale is the
// height over the largest class count.
TEST_F(StatisticsGraph, FixtureHistoryDrawsItsLinesInThePens) {
    TownHistory history;
    history.daily[5].m_citizens[0][0] = 100;  // today's slot
    history.daily[4].m_citizens[0][0] = 50;
    history.daily[3].m_citizens[0][3] = 20;
    history.Install();
    auto d = Open(0);
    EXPECT_FLOAT_EQ(d->m_scale, 4.5f);
    const CRecordingCanvas c = Draw(*d);
    EXPECT_TRUE(HasLine(c, kRed, 30, 50, 55, 275));
    EXPECT_TRUE(HasLine(c, kRed, 55, 275, 80, 500));
    EXPECT_TRUE(HasLine(c, kWhite, 55, 500, 80, 410));
    // x = 30 + 25 i stays left of 780 for 30 points: 29 segments.
    EXPECT_EQ(Lines(c, kRed).size(), 29u);
    const DebugCanvasItem* label = c.TextAt(5, 480);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "4");

    // A goods chart: the export and the import parts of the balance both rise from the axis.
    TownHistory goods;
    goods.daily[5].m_tradeBalance[0][GOOD_GRAIN] = -450;
    goods.daily[4].m_tradeBalance[0][GOOD_GRAIN] = 225;
    goods.Install();
    auto g = Open(10);
    const CRecordingCanvas gc = Draw(*g);
    EXPECT_TRUE(HasLine(gc, 0x0000C8, 30, 50, 55, 500));
    EXPECT_TRUE(HasLine(gc, 0xC80000, 30, 500, 55, 275));
}

TEST_F(StatisticsGraph, NoEntriesDrawOnlyTheAxes) {
    TownHistory().Install();
    for (int type : {0, 9, 13, 40, 8}) {
        auto d = Open(type, CStatisticsGraphDialog::IDC_YEARS);
        const CRecordingCanvas c = Draw(*d);
        size_t lines = 0;
        for (const DebugCanvasItem& i : c.Items())
            lines += i.kind == DebugCanvasItem::LINE;
        EXPECT_EQ(lines, 2u) << type;
        EXPECT_TRUE(HasLine(c, kBlack, 30, 50, 30, 500));
        EXPECT_TRUE(HasLine(c, kBlack, 30, 500, 780, 500));
        EXPECT_EQ(c.TextAt(30, 510)->text, "0");
    }
    // On the window the chart lies in the panel's client area.
    auto d = Open(0);
    CRecordingCanvas panel;
    d->Paint(panel);
    const DebugRect client = d->ClientRect();
    EXPECT_TRUE(
        HasLine(panel, kBlack, client.left + 30, client.top + 500, client.left + 780, client.top + 500));
}

// Before the first yearly snapshot the step is 780: a trader's further samples give one point
// each, which draws no segment.
TEST_F(StatisticsGraph, YearsBeforeTheFirstSnapshotFitOnePoint) {
    TownHistory().Install();
    CTraderHistory* h = g_StatHistory.GetTraderHistory(0);
    ASSERT_NE(h, nullptr);
    h->m_yearly.assign(3, CTraderStatSample());
    h->m_yearly.front().m_companyValue = 1000.0f;
    auto d = Open(7, CStatisticsGraphDialog::IDC_YEARS);
    EXPECT_EQ(d->m_step, 780);
    const CRecordingCanvas c = Draw(*d);
    EXPECT_TRUE(Lines(c, kComputer).empty());
    EXPECT_TRUE(Lines(c, kWhite).empty());
    EXPECT_EQ(c.TextAt(810, 510), nullptr);
    // With weeks the 23 weekly samples are drawn.
    d->Press(CStatisticsGraphDialog::IDC_WEEKS);
    EXPECT_EQ(Lines(Draw(*d), g_World.GetTrader(0)->m_flags != 0 ? kComputer : kWhite).size(), 22u);
}

// A standing that is no number, or far too large, puts its point on the client area's upper
// edge; the line goes on from there.
TEST_F(StatisticsGraph, SamplesThatAreNoNumberOrHugeDrawAtTheEdge) {
    TownHistory().Install();
    CTraderHistory* h = g_StatHistory.GetTraderHistory(m_player);
    ASSERT_NE(h, nullptr);
    for (CTraderStatSample& s : h->m_daily)
        s.m_standingA[0] = 10.0f;
    h->m_daily[h->m_dailyPos].m_standingA[0] = std::numeric_limits<float>::quiet_NaN();
    h->m_daily[(h->m_dailyPos + 31) % 32].m_standingA[0] = 1e30f;
    h->m_daily[(h->m_dailyPos + 30) % 32].m_standingA[0] = -1e30f;
    auto d = Open(4);
    const CRecordingCanvas c = Draw(*d);
    EXPECT_TRUE(HasLine(c, kWhite, 30, 0, 55, 0));
    EXPECT_TRUE(HasLine(c, kWhite, 55, 0, 80, CStatisticsGraphDialog::kClientHeight));
    EXPECT_TRUE(HasLine(c, kWhite, 80, CStatisticsGraphDialog::kClientHeight, 105, 455));
    // The reference lines of the social standing, with their labels at the left.
    EXPECT_TRUE(HasLine(c, kBlack, 30, 320, 780, 320));
    EXPECT_EQ(c.TextAt(5, 320)->text, "ÄM");
    EXPECT_EQ(c.TextAt(5, 455)->text, "RH");
}

}  // namespace
