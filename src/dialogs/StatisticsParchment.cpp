/*
 * Shows one statistic at a time in a window, as a line chart with a legend and figures or, for two
 * of them, as a table. Open copies the button templates, lays the window out and ends in Reload,
 * which collects the data from g_StatHistory for the current statistic, period and choices, scales
 * it to the plot and sets the captions. Draw only paints what Reload left behind. Tick turns
 * clicks into a new period or a choice of town, good or trader, and each of these leads back to
 * Reload, as does a new sample in the history. Closing the open window also closes the statistics
 * menu.
 */
#include "dialogs/StatisticsParchment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "2DLib/AnimButton.h"
#include "2DLib/GameWindow.h"
#include "2DLib/MenuBase.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "common/SessionLink.h"
#include "dialogs/StatisticsMenu.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "world/NameGenerator.h"
#include "world/StatHistory.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldDate.h"

namespace {

constexpr const char* kButtonsIni = "./scripts/buttons.ini";
// Section numbers in the button file. The three templates loaded from them are never shown; Open
// copies them to the live buttons.
constexpr int32_t kCloseTemplate = 5;
constexpr int32_t kSubjectTemplate = 4;
constexpr int32_t kCheckTemplate = 3;
// Width and height are counted in background tiles, so the window's pixel size follows the tile
// size, while the plot's height below is fixed in pixels.
constexpr int32_t kColumns = 16;
constexpr int32_t kRows = 17;
constexpr int32_t kDepth = 100;
constexpr int32_t kPlotHeight = 200;
// The controls' distance from the frame.
constexpr int32_t kMargin = 8;
constexpr int32_t kTitleFont = 3;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kTitleShade = 0xFFEFD7C0u;
constexpr uint32_t kStripe = 0x64FFE6CAu;
constexpr uint32_t kFaint = 0x1F000000u;
// The first trader index that FillTraderSlots picks by itself; a lower one gets a slot only as the
// local player or by the user's choice.
constexpr uint32_t kTraderBase = 20;

// The order is the period number: entry i captions button i, and i is what goes to BalanceSheet or
// CollectChart as the period.
const char* const kBalancePeriods[4] = {"4 weeks", "3 months", "6 months", "12 months"};
const char* const kChartPeriods[4] = {"4 weeks", "6 months", "2 years", "playing time"};
// Statistic 0 uses all four captions, statistics 1 and 2 only the first three.
const char* const kClassCaptions[4] = {"rich citizens", "wealthy citizens", "poor people", "Beggars"};
// Indexed by the statistic's unitKind. DrawChart looks here only for kinds up to 4; higher kinds
// get marks in words instead.
const char* const kUnitWords[5] = {"load", "people", "gold", "ships", ""};

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

// These three tests tell what the four legend slots hold for a statistic. No number passes two of
// them, so the order in which callers ask does not matter.
bool ChoosesTowns(int s) { return s == 7 || s == 8 || s == 9 || s == 10 || s == 20; }
bool ChoosesGoods(int s) { return s == 3 || s == 4 || s == 5 || s == 18; }
bool ChoosesTraders(int s) { return (s >= 15 && s <= 17) || (s >= 21 && s <= 27); }
// The subject is the one town or good the whole chart is about, separate from the legend slots.
// Statistic 9 has both: a good as its subject and towns in the slots; statistic 3 has it the other
// way round.
bool SubjectIsTown(int s) { return (s >= 0 && s <= 5) || s == 18 || s == 19 || s == 26 || s == 27; }
bool SubjectIsGood(int s) { return s == 9 || s == 10 || s == 20; }

// Names stored with the trader win over the name generator's, separately for first name and family
// name. An index beyond the trader count gives an empty string, and a missing part leaves no stray
// space.
std::string TraderName(uint32_t trader) {
    if (trader >= g_World.GetTraderCount())
        return "";
    const CTrader* t = g_World.GetTrader(static_cast<uint16_t>(trader));
    const char* first = t->m_firstName ? t->m_firstName : g_NameGenerator.GetFirstName(t->m_firstNameIndex);
    const char* family =
        t->m_familyName ? t->m_familyName : g_NameGenerator.GetFamilyName(t->m_familyNameIndex);
    std::string name = first ? first : "";
    if (family)
        name += std::string(name.empty() ? "" : " ") + family;
    return name;
}

// Works on whichever screen is on top at the moment of the call, so a control has to be removed
// while the screen it was added to is on top. Without a top screen nothing happens.
void AddToTop(CDrawable* d, bool add) {
    if (CScreen* top = g_ScreenList.GetTopScreen()) {
        if (add)
            top->AddChild(d);
        else
            top->RemoveChild(d);
    }
}

// Leaves the constant colour changed. Code that fills or draws lines after a text has to set its
// own colour again.
void Text(intptr_t target, int32_t font, int32_t x, int32_t y, const std::string& text, int32_t mode,
          uint32_t colour) {
    dod_SetConstantColor(colour);
    FontOrFirst(font).DrawText(target, x, y, text.c_str(), mode);
}

}  // namespace

CStatisticsParchment::CStatisticsParchment() : CDialogBG("CStatisticsParchment") {
    // Hidden from the start without telling the screen list: a global owner may be built
    // before the screen list is.
    m_shown = false;
}

CStatisticsParchment::~CStatisticsParchment() = default;

std::string CStatisticsParchment::GetClassName() const { return "CStatisticsParchment"; }

// Section 3, for example, reads "Parchment3" for this window and hands 4 to the selection window.
// Choices, statistic and periods go back to their defaults, so the next Open fills the free slots
// anew.
bool CStatisticsParchment::LoadFromIni(const char* file, int32_t section) {
    m_file = file ? file : "";
    m_section = section;
    char name[32];
    std::snprintf(name, sizeof name, "Parchment%i", section);
    m_drawXmin = g_IniCache.GetInt(name, "DrawXmin", 20, file);
    m_drawYmin = g_IniCache.GetInt(name, "DrawYmin", 32, file);
    m_fontLarge = g_IniCache.GetInt(name, "FontGr", 0, file);
    m_fontSmall = g_IniCache.GetInt(name, "FontKl", 1, file);
    for (int i = 0; i < kStatMaxSeries; ++i) {
        char key[8];
        // Eight bytes hold the five letters, up to two digits and the terminator.
        std::snprintf(key, sizeof key, "Farbe%i", i);
        // The alpha byte is forced to opaque, so the file needs only the colour itself and a
        // missing key gives solid black.
        m_colours[i] = static_cast<uint32_t>(g_IniCache.GetInt(name, key, 0, file)) | 0xFF000000u;
    }
    m_linePosX = g_IniCache.GetInt(name, "LinePosX", 60, file);
    m_selection.LoadFromIni(file, section + 1);
    m_closeTemplate.LoadFromIni(kButtonsIni, kCloseTemplate);
    m_subjectTemplate.LoadFromIni(kButtonsIni, kSubjectTemplate);
    m_checkTemplate.LoadFromIni(kButtonsIni, kCheckTemplate);
    m_choices = StatChoices();
    m_statistic = 0;
    m_period = kStatDays;
    m_balancePeriod = 0;
    SetVisible(false);
    return true;
}

bool CStatisticsParchment::SaveToIni(const char*, int32_t) { return false; }

// The controls leave the screen before they are reset, so the screen is not left with children
// that have just been emptied. The templates are reset as well; LoadFromIni is what loads them.
void CStatisticsParchment::ReleaseControls() {
    AddControls(false);
    m_chart = StatChart();
    m_table.clear();
    m_figures.clear();
    for (CViperButton* b :
         {&m_closeTemplate, &m_subjectTemplate, &m_checkTemplate, &m_closeButton, &m_subjectButton})
        b->Reset();
    for (int i = 0; i < 4; ++i) {
        m_legendButtons[i].Reset();
        m_balanceButtons[i].Reset();
        m_periodButtons[i].Reset();
    }
    m_selection.Reset();
    Clear();
}

// The flag makes repeated calls harmless: Close and ReleaseControls both ask for removal, and only
// the first one touches the screen. The window goes in ahead of its buttons.
void CStatisticsParchment::AddControls(bool add) {
    if (add == m_controlsAdded)
        return;
    m_controlsAdded = add;
    AddToTop(this, add);
    for (int i = 0; i < 4; ++i) {
        AddToTop(&m_periodButtons[i], add);
        AddToTop(&m_balanceButtons[i], add);
        AddToTop(&m_legendButtons[i], add);
    }
    AddToTop(&m_subjectButton, add);
    AddToTop(&m_closeButton, add);
}

// Screen coordinates, worked out from position, size and m_yearWidth, so Layout has to set those
// first. The year width on the left is room for the value labels. With the window at y 100,
// m_drawYmin 32 and a title cell 20 high, the plot runs from 172 to 372. The right edge stays at
// least two pixels beyond the left, which keeps the width positive.
DodRect CStatisticsParchment::PlotRect() const {
    const int32_t inner = IsFramed() ? GetCornerWidth() : 0;
    const int32_t left = m_position.x + inner + m_drawXmin + m_yearWidth;
    const int32_t top = m_position.y + m_drawYmin + 2 * FontOrFirst(kTitleFont).GetCellHeight();
    const int32_t right = m_position.x + m_size.x - inner - m_drawXmin;
    return {left, top, std::max(right, left + 2), top + kPlotHeight};
}

// Needs the buttons already copied from their templates, because it places them by their sizes.
// The window's size comes first, then its position, then the text widths, since PlotRect uses all
// of them.
void CStatisticsParchment::Layout() {
    const int32_t t = std::max(GetTileSize(), 1);
    CreateTileMap(kColumns * t, kRows * t, true);
    SetSize(kColumns * t + 2 * GetCornerWidth(), kRows * t, kDepth);
    // Beside the side menus: centred in the screen left of them, vertically on the town view.
    const int32_t areaRight = CMenuBase::GetAnchor().x > 0 ? CMenuBase::GetAnchor().x : g_ScreenWidth;
    // Without a town view the whole screen serves as the area to centre on.
    Point3 viewAt{};
    Point3 view{g_ScreenWidth, g_ScreenHeight, 0};
    if (CDrawable* townView = GetParchmentViews().townView) {
        townView->GetPosition(&viewAt);
        townView->GetSize(&view);
    }
    // With the area ending at 1000 and a window 600 wide, x becomes 200; a window wider than the
    // area starts at 0. A view at y 50 and 700 high puts a window 500 high at 150.
    SetPosition(std::max(0, (areaRight - m_size.x) / 2), viewAt.y + (view.y - m_size.y) / 2, kDepth);
    const CSGLFont& small = FontOrFirst(m_fontSmall);
    // Sample texts with a space on each side. Reload passes these widths on as the room one time
    // label takes.
    m_yearWidth = small.GetTextWidth(" 1888 ");
    m_weekWidth = small.GetTextWidth(" 48 ");

    const DodRect plot = PlotRect();
    const int32_t inner = IsFramed() ? GetCornerWidth() : 0;
    const int32_t left = m_position.x + inner + kMargin;
    const int32_t right = m_position.x + m_size.x - inner - kMargin;
    // The chart periods under the time axis across the window: "4 weeks" at the left edge,
    // "playing time" at the right edge, the other two at the thirds between them.
    const int32_t rowY = plot.bottom + 2 * small.GetCellHeight() + 6;
    Point3 size{};
    // The four buttons are copies of one template, so the first one's size stands for the row.
    m_periodButtons[0].GetSize(&size);
    // The range the buttons' left edges may cover. From 100 to 700 with buttons 120 wide it is
    // 480, which puts them at 100, 260, 420 and 580, the last one ending exactly at 700.
    const int32_t span = std::max(0, right - left - size.x);
    for (int i = 0; i < 4; ++i) {
        m_periodButtons[i].SetPosition(left + span * i / 3, rowY, kDepth + 1);
        // The balance buttons share the columns of the period buttons but sit below the title.
        // Draw starts the balance table from the same 24 pixels, so the two have to change
        // together.
        m_balanceButtons[i].SetPosition(left + span * i / 3, m_position.y + m_drawYmin + 24, kDepth + 1);
    }
    // The subject and the legend in a column at the right, the figures to their left.
    Point3 subject{};
    m_subjectButton.GetSize(&subject);
    // The legend buttons are copies of the subject's template and so share its width. Captions
    // moves the legend again whenever the subject comes or goes.
    const int32_t legendX = right - subject.x;
    const int32_t legendTop = rowY + size.y + 10;
    m_subjectButton.SetPosition(legendX, legendTop, kDepth + 1);
    for (int i = 0; i < 4; ++i)
        m_legendButtons[i].SetPosition(legendX, legendTop + (i + 1) * (subject.y + 4), kDepth + 1);
    Point3 close{};
    m_closeButton.GetSize(&close);
    m_closeButton.SetPosition(right - close.x, m_position.y + m_drawYmin - 4, kDepth + 1);
}

// Slot 0 goes to the local player, the others to the traders with the highest company value that
// no slot shows yet. Slots that are already taken stay as they are. With the player 21 and the
// values 500 for trader 20, 900 for 21 and 700 for 22, slot 1 gets 22, slot 2 gets 20 and the next
// one stays free.
void CStatisticsParchment::FillTraderSlots() {
    const uint32_t player = LocalPlayer();
    if (m_choices.traders[0] == kStatFreeTrader && player < g_World.GetTraderCount())
        m_choices.traders[0] = static_cast<uint8_t>(player);
    for (int slot = 1; slot < kStatMaxSeries; ++slot) {
        if (m_choices.traders[slot] != kStatFreeTrader)
            continue;
        // Minus one means that no candidate has been found, so a trader worth nothing or less can
        // still be taken. Between equal values the lower index wins.
        int32_t best = -1;
        int32_t bestValue = 0;
        // The index also stops short of kStatFreeTrader, because a slot holding that value counts
        // as empty.
        for (uint32_t t = kTraderBase; t < g_World.GetTraderCount() && t < kStatFreeTrader; ++t) {
            // The search covers the slots filled in earlier rounds too, which is what makes each
            // round find the next best trader.
            if (std::find(std::begin(m_choices.traders), std::end(m_choices.traders), t) !=
                std::end(m_choices.traders))
                continue;
            const int32_t value = g_World.GetTrader(static_cast<uint16_t>(t))->m_companyValue;
            if (best < 0 || value > bestValue)
                best = static_cast<int32_t>(t), bestValue = value;
        }
        if (best >= 0)
            m_choices.traders[slot] = static_cast<uint8_t>(best);
    }
}

// Fills the open choices, then copies the templates, lays out, adds the controls and reloads, in
// that order, because each step uses what the one before it set up. Does nothing if the window is
// already open.
void CStatisticsParchment::Open() {
    if (IsOpen())
        return;
    const uint32_t player = LocalPlayer();
    // A slot value at or beyond the town count means not chosen yet; the first town is then the
    // player's home town.
    if (m_choices.towns[0] >= kTownCount && player < g_World.GetTraderCount())
        m_choices.towns[0] = g_World.GetTrader(static_cast<uint16_t>(player))->m_homeTown;
    if (m_choices.goods[0] >= kGoodsCount)
        m_choices.goods[0] = 0;
    FillTraderSlots();
    m_closeTemplate.CopyTo(&m_closeButton);
    m_subjectTemplate.CopyTo(&m_subjectButton);
    for (int i = 0; i < 4; ++i) {
        m_subjectTemplate.CopyTo(&m_legendButtons[i]);
        m_legendButtons[i].SetTextColours(m_colours[i], m_colours[i], m_colours[i]);
        // The tuples hold pointers to the member arrays, as an array decays when it is passed into
        // one, so the loop sets up the members themselves and not copies. Both button rows get the
        // same treatment.
        for (auto [buttons, cells, texts] : {std::tuple{m_periodButtons, m_periodCells, kChartPeriods},
                                             std::tuple{m_balanceButtons, m_balanceCells, kBalancePeriods}}) {
            m_checkTemplate.CopyTo(&buttons[i]);
            buttons[i].SetType(kButtonCheck);
            buttons[i].BindValue(&cells[i]);
            buttons[i].SetText(texts[i]);
            // The same caption for both states, so checking a button does not change its words.
            buttons[i].SetCheckText(texts[i]);
        }
        // The flags follow the remembered periods, so a period chosen earlier is still checked
        // when the window opens again.
        m_periodCells[i].SetFlag(i == m_period);
        m_balanceCells[i].SetFlag(i == m_balancePeriod);
    }
    Layout();
    AddControls(true);
    m_closeButton.SetVisible(true);
    m_closeButton.SetEnabled(true);
    CParchmentBase::Open();
    SetVisible(true);
    // Has to come after SetVisible(true): Captions shows a button only while the window itself is
    // visible.
    Reload();
}

// On a window that is not open this still hides and removes the controls but leaves the menu
// alone. The menu is told last, when the window's own state is already settled.
void CStatisticsParchment::Close() {
    if (m_selection.IsListOpen())
        m_selection.Close();
    // Read before the base class closes the window, since the answer is needed again at the end.
    const bool wasOpen = IsOpen();
    if (wasOpen)
        CDialogBG::Close();
    SetVisible(false);
    AddControls(false);
    for (CViperButton* b : {&m_closeButton, &m_subjectButton})
        b->SetVisible(false);
    for (int i = 0; i < 4; ++i)
        for (CViperButton* b : {&m_periodButtons[i], &m_balanceButtons[i], &m_legendButtons[i]})
            b->SetVisible(false);
    if (wasOpen)
        g_StatisticsMenu.Close();
}

void CStatisticsParchment::SelectStatistic(int statistic) {
    if (statistic < 0 || statistic >= kStatisticCount)
        return;
    // An open list was built for the statistic being left, so it goes before the number changes.
    if (m_selection.IsListOpen())
        m_selection.Close();
    m_statistic = statistic;
    Reload();
}

// Sets the four flags itself, so exactly one button is checked even when the call does not come
// from a click. Numbers outside 0 to 3 are ignored.
void CStatisticsParchment::SelectPeriod(int period) {
    if (period < 0 || period > 3)
        return;
    m_period = period;
    for (int i = 0; i < 4; ++i)
        m_periodCells[i].SetFlag(i == period);
    Reload();
}

void CStatisticsParchment::SelectBalancePeriod(int period) {
    if (period < 0 || period > 3)
        return;
    m_balancePeriod = period;
    for (int i = 0; i < 4; ++i)
        m_balanceCells[i].SetFlag(i == period);
    Reload();
}

// Compares four counters with those noted at the last Reload. Day count and daily slot share one
// number, the slot in the low byte: 5 days and slot 4 give 1284. RememberHistory has to build the
// same numbers in the same order, or the window would reload on every tick.
bool CStatisticsParchment::HistoryChanged() const {
    const CStatHistory& h = g_StatHistory;
    const uint32_t now[4] = {uint32_t(h.m_daysSampled) << 8 | h.m_dailySlot, h.m_weeksSampled,
                             h.m_monthsSampled, static_cast<uint32_t>(h.Yearly().size())};
    return !std::equal(now, now + 4, m_seen);
}

void CStatisticsParchment::RememberHistory() {
    const CStatHistory& h = g_StatHistory;
    m_seen[0] = uint32_t(h.m_daysSampled) << 8 | h.m_dailySlot;
    m_seen[1] = h.m_weeksSampled;
    m_seen[2] = h.m_monthsSampled;
    m_seen[3] = static_cast<uint32_t>(h.Yearly().size());
}

// Rebuilds everything Draw uses. Collecting comes before scaling, and Captions comes near the end
// because it reads the legend that CollectChart delivers.
void CStatisticsParchment::Reload() {
    ++m_reloads;
    RememberHistory();
    m_chart = StatChart();
    m_table.clear();
    m_figures.clear();
    m_timeLabels.clear();
    const uint32_t player = LocalPlayer();
    const CStatHistory& h = g_StatHistory;
    if (m_statistic == 11)
        m_table = BalanceSheet(h, player, m_balancePeriod, g_World.GetTick());
    else if (m_statistic == 6)
        m_table = ResidentsTable(h);
    else
        m_chart = CollectChart(h, m_statistic, m_period, m_choices, player);
    // A line over the playing time needs at least two yearly entries.
    m_periodButtons[3].SetEnabled(h.Yearly().size() > 1);
    const DodRect plot = PlotRect();
    // The samples span one gap fewer than their number: 25 samples on a plot 480 wide lie 20
    // pixels apart. With a single sample or none the step is 0, which avoids dividing by zero.
    m_xStep = m_chart.sampleCount > 1 ? float(plot.right - plot.left) / float(m_chart.sampleCount - 1) : 0.0f;
    // From here on the series' values are pixel heights above the plot's lower edge, which is how
    // DrawChart uses them.
    ScaleChart(m_chart, m_statistic, float(plot.bottom - plot.top));
    // A series with a negative item is drawn in black; the others take the colour of their place,
    // starting over when there are more series than colours.
    for (size_t i = 0; i < m_chart.series.size(); ++i)
        m_chart.series[i].colour = m_chart.series[i].item < 0 ? kBlack : m_colours[i % kStatMaxSeries];
    uint8_t d = 0, m = 0;
    uint16_t y = 0;
    SplitDate(g_World.GetTick(), d, m, y);
    m_timeLabels = TimeAxisLabels(m_period, m_chart.sampleCount, g_World.GetTick(), y, m_xStep,
                                  m_period == kStatWeeks ? m_weekWidth : m_yearWidth);
    if (m_statistic != 6 && m_statistic != 11)
        m_figures = ColumnOfFigures(h, m_statistic, m_period, m_choices, player);
    Captions();
    Invalidate();
}

void CStatisticsParchment::Captions() {
    const int s = m_statistic;
    m_title = g_Statistics[s].longCaption;
    // Statistic 0 keeps its caption without a town name, although its subject button still shows
    // the town.
    if (SubjectIsTown(s) && m_choices.town < kTownCount && s != 0)
        m_title += GetTownName(m_choices.town);
    else if (SubjectIsGood(s) && m_choices.good < kGoodsCount)
        m_title += g_GoodNames[m_choices.good];
    m_title += " ";
    const bool table = s == 6 || s == 11;
    std::string subject;
    if (SubjectIsTown(s) && m_choices.town < kTownCount)
        subject = GetTownName(m_choices.town);
    else if (SubjectIsGood(s) && m_choices.good < kGoodsCount)
        subject = g_GoodNames[m_choices.good];
    m_subjectButton.SetText(subject);
    m_subjectButton.SetVisible(!subject.empty() && IsVisible());
    m_subjectButton.SetEnabled(!subject.empty());
    // Only where the slots can be chosen do the legend buttons react to clicks; elsewhere they are
    // plain captions.
    const bool chooser = ChoosesTowns(s) || ChoosesGoods(s) || ChoosesTraders(s);
    for (int i = 0; i < kStatMaxSeries; ++i) {
        std::string caption;
        // Tables have no legend, so their captions stay empty and the buttons are hidden below. An
        // empty caption hides a slot in a chart too, such as a trader slot that is still free.
        if (!table) {
            if (ChoosesTowns(s))
                caption = GetTownName(m_choices.towns[i]);
            else if (ChoosesGoods(s))
                caption = m_choices.goods[i] < kGoodsCount ? g_GoodNames[m_choices.goods[i]] : "";
            else if (ChoosesTraders(s))
                caption = m_choices.traders[i] == kStatFreeTrader ? "" : TraderName(m_choices.traders[i]);
            else if (s <= 2)
                caption = i < (s == 0 ? 4 : 3) ? kClassCaptions[i] : "";
            else if (s == 19)
                caption = std::vector<const char*>{"goods in stock", "production", "consumption",
                                                   "export balance"}[i];
            else if (i < static_cast<int>(m_chart.legend.size()))
                caption = m_chart.legend[i];
        }
        // The legend moves up into the subject's place when there is no subject.
        Point3 top{}, size{};
        m_subjectButton.GetPosition(&top);
        m_subjectButton.GetSize(&size);
        // With the subject at y 400 and buttons 20 high, the first legend entry lies at 424, or at
        // 400 when there is no subject.
        m_legendButtons[i].SetPosition(top.x, top.y + (i + (subject.empty() ? 0 : 1)) * (size.y + 4),
                                       kDepth + 1);
        m_legendButtons[i].SetText(caption);
        m_legendButtons[i].SetVisible(!caption.empty() && IsVisible());
        m_legendButtons[i].SetEnabled(chooser && !caption.empty());
    }
    // Statistic 11 has its own periods, the charts have theirs, and the table of statistic 6 has
    // none.
    for (int i = 0; i < 4; ++i) {
        m_balanceButtons[i].SetVisible(s == 11 && IsVisible());
        m_periodButtons[i].SetVisible(!table && IsVisible());
    }
}

// Slots 0 to 3 are the legend entries, 4 is the subject. The request only starts the choice; Tick
// waits for the answer and FinishChoice applies it.
void CStatisticsParchment::OpenChoice(int slot) {
    const int s = m_statistic;
    SelectionRequest request;
    std::vector<int32_t> values;
    // Leaves out what the other slots show, so no line appears twice. The slot's own item stays on
    // offer.
    auto shownElsewhere = [&](const uint8_t* items, uint32_t item) {
        for (int k = 0; k < kStatMaxSeries; ++k)
            if (k != slot && items[k] == item)
                return true;
        return false;
    };
    if (slot == 4) {
        request.kind = SubjectIsGood(s) ? SELECT_GOODS : SELECT_TOWN;
        const int n = SubjectIsGood(s) ? kGoodsCount : kTownCount;
        for (int i = 0; i < n; ++i)
            request.items.push_back(static_cast<uint8_t>(i));
    } else if (ChoosesTowns(s)) {
        request.kind = SELECT_TOWN;
        for (int t = 0; t < kTownCount; ++t)
            if (!shownElsewhere(m_choices.towns, t))
                request.items.push_back(static_cast<uint8_t>(t));
    } else if (ChoosesGoods(s)) {
        request.kind = SELECT_GOODS;
        for (int g = 0; g < kGoodsCount; ++g)
            if (!shownElsewhere(m_choices.goods, g))
                request.items.push_back(static_cast<uint8_t>(g));
    } else if (ChoosesTraders(s)) {
        request.kind = SELECT_TRADER;
        // Only traders with a history are offered. Items and values are added together, so entry i
        // of one belongs to entry i of the other, and a skipped trader is missing from both.
        for (const CTraderHistory& node : g_StatHistory.TraderHistories()) {
            if (node.m_trader >= kStatFreeTrader || shownElsewhere(m_choices.traders, node.m_trader))
                continue;
            request.items.push_back(static_cast<uint8_t>(node.m_trader));
            // The mask wraps the position around the ring of daily samples, which works only while
            // kDays is a power of two. If it were 32, position 33 would read entry 1.
            const CTraderStatSample& x = node.m_daily[node.m_dailyPos & (CTraderHistory::kDays - 1)];
            values.push_back(s == 15   ? static_cast<int32_t>(x.m_companyValue)
                             : s == 16 ? x.m_fleetCapacity
                                       : static_cast<int32_t>(x.m_standingSum));
        }
        // The numbers go along only for statistics 15 to 17; for the later ones the list shows
        // traders without them.
        if (s <= 17)
            request.values = values;
    } else {
        return;
    }
    // With nothing to offer no list opens, and the buttons stay enabled.
    if (request.items.empty())
        return;
    // A slot of 0 or more marks a choice in progress for Tick. The result starts as nothing
    // chosen.
    m_choiceSlot = slot;
    m_choiceResult = kSelectNothing;
    // The selection window answers through these two members, so they have to stay in place for as
    // long as the list is open.
    request.done = &m_choiceDone;
    request.result = &m_choiceResult;
    // No second choice can start meanwhile. Captions enables the buttons again through the Reload
    // in FinishChoice.
    for (CViperButton& b : m_legendButtons)
        b.SetEnabled(false);
    m_subjectButton.SetEnabled(false);
    m_selection.Open(std::move(request));
}

// Reloads even when nothing was chosen, because that is what enables the legend and subject
// buttons again.
void CStatisticsParchment::FinishChoice() {
    const int slot = m_choiceSlot;
    m_choiceSlot = -1;
    const uint8_t r = m_choiceResult;
    // The answer counts only with a done value of 1 and a real result; anything else leaves the
    // choices as they were.
    if (m_choiceDone == 1 && r != kSelectNothing) {
        const int s = m_statistic;
        if (slot == 4 && SubjectIsGood(s) && r < kGoodsCount)
            m_choices.good = r;
        else if (slot == 4 && r < kTownCount)
            m_choices.town = r;
        else if (slot >= 0 && slot < 4 && ChoosesTowns(s) && r < kTownCount)
            m_choices.towns[slot] = r;
        else if (slot >= 0 && slot < 4 && ChoosesGoods(s) && r < kGoodsCount)
            m_choices.goods[slot] = r;
        else if (slot >= 0 && slot < 4 && ChoosesTraders(s))
            m_choices.traders[slot] = r;
    }
    Reload();
}

// Makes independent check buttons behave as one group. With 1 selected and 3 clicked, both flags
// are set: changed becomes 3 and flag 1 is cleared. A click on the selected button clears its
// flag, which is set again here, so one stays checked. The caller has to store the new selection.
void CStatisticsParchment::RadioGroup(CViperButton* buttons, CCellValue* cells, int count, int selected,
                                      int* changed) {
    *changed = -1;
    for (int i = 0; i < count; ++i)
        if (i != selected && cells[i].GetFlag())
            *changed = i;
    const int keep = *changed >= 0 ? *changed : selected;
    // Only cells whose flag is wrong are touched, so an idle tick redraws nothing.
    for (int i = 0; i < count; ++i)
        if (cells[i].GetFlag() != (i == keep)) {
            cells[i].SetFlag(i == keep);
            buttons[i].InvalidateRect({});
        }
}

// Handles at most one event per tick and returns after it, since each of them may rebuild or hide
// the controls that the later tests ask about.
void CStatisticsParchment::Tick() {
    CDialogBG::Tick();
    if (!IsVisible())
        return;
    if (m_closeButton.WasClicked()) {
        Close();
        return;
    }
    int changed = -1;
    if (m_statistic == 11) {
        RadioGroup(m_balanceButtons, m_balanceCells, 4, m_balancePeriod, &changed);
        if (changed >= 0) {
            SelectBalancePeriod(changed);
            return;
        }
    }
    RadioGroup(m_periodButtons, m_periodCells, 4, m_period, &changed);
    if (changed >= 0) {
        SelectPeriod(changed);
        return;
    }
    // While a choice is in progress only the selection window gets ticks. New samples wait too;
    // the Reload at the end of the choice picks them up.
    if (m_choiceSlot >= 0) {
        m_selection.Tick();
        if (m_choiceDone != 0)
            FinishChoice();
        return;
    }
    for (int i = 0; i < kStatMaxSeries; ++i)
        if (m_legendButtons[i].WasClicked()) {
            OpenChoice(i);
            return;
        }
    if (m_subjectButton.WasClicked()) {
        OpenChoice(4);
        return;
    }
    // New samples: the history's own counts tell, its marks stay the simulation's.
    if (HistoryChanged())
        Reload();
}

void CStatisticsParchment::Invalidate() const {
    if (IsVisible())
        g_ScreenList.AddDirtyRect(ScreenRect());
}

// Requests for a part of the window are ignored; a redraw comes from Invalidate, which marks the
// whole window.
void CStatisticsParchment::InvalidateRect(const DodRect&) {}

void CStatisticsParchment::ExcludeFromClip() {
    if (!IsVisible())
        return;
    // The translucent edge and the frame's sides stay in the clip, so what lies behind them is
    // still drawn. For a window at x 100 and 600 wide, with 10 alpha pixels and a corner width of
    // 20, the part cut out runs from 130 to 670.
    const int32_t e = GetAlphaPixels();
    const int32_t f = IsFramed() ? GetCornerWidth() : 0;
    const int32_t x = m_position.x, y = m_position.y;
    dod_SubClipRect_4i(x + e + f, y + e / 2, x + m_size.x - e - f, y + m_size.y - e);
}

void CStatisticsParchment::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!IsOpen() || !IsVisible() || !VisibleAreaAt(*this, origin, &r))
        return;
    // Destination, source and colour are shared drawing state. The old values are kept and put
    // back in reverse order at the end, after the last drawing call.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const intptr_t oldSource = dod_SetRenderSource(0);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    DrawBackground(r);
    dod_SetRenderSource(0);
    const int32_t mid = m_position.x + m_size.x / 2;
    const int32_t titleY = m_position.y + m_drawYmin;
    // Drawn twice: the light copy first, then the black one a pixel to the right and below, which
    // leaves a light edge at the upper left.
    Text(target, kTitleFont, mid, titleY, m_title, kAlignCentre, kTitleShade);
    Text(target, kTitleFont, mid + 1, titleY + 1, m_title, kAlignCentre, kBlack);
    if (m_statistic == 11) {
        Point3 size{};
        m_balanceButtons[0].GetSize(&size);
        // Starts 8 pixels under the balance buttons: with buttons 20 high, 52 pixels below the
        // title's top.
        DrawTable(target, m_table, titleY + 24 + size.y + 8);
    } else if (m_statistic == 6) {
        DrawTable(target, m_table, titleY + 2 * FontOrFirst(kTitleFont).GetCellHeight());
    } else {
        DrawChart(target);
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
}

void CStatisticsParchment::DrawChart(intptr_t target) {
    const DodRect plot = PlotRect();
    const CSGLFont& small = FontOrFirst(m_fontSmall);
    const int32_t lineHeight = std::max(small.GetCellHeight(), 1);
    dod_SetConstantColor(kStripe);
    dod_FillSolidRect(plot.left, plot.top, plot.right - plot.left, plot.bottom - plot.top);
    // The axes: three parallel lines each, fading outwards.
    const uint32_t alphas[3] = {255, 127, 63};
    // The first line lies on the plot's edge, the next two each a pixel further left and down.
    for (int k = 0; k < 3; ++k) {
        dod_SetConstantColor(alphas[k] << 24);
        const float x = float(plot.left - k), y = float(plot.bottom + k);
        dod_DrawLine(x, float(plot.top), x, y);
        dod_DrawLine(x, y, float(plot.right), y);
    }
    // Time axis.
    for (uint32_t i = 0; i < m_chart.sampleCount; ++i) {
        const float x = float(plot.left) + float(i) * m_xStep;
        dod_SetConstantColor(kFaint);
        dod_DrawLine(x, float(plot.top), x, float(plot.bottom + 2));
        if (i < m_timeLabels.size() && !m_timeLabels[i].empty())
            Text(target, m_fontSmall, int32_t(x), plot.bottom + 4, m_timeLabels[i], kAlignCentre, kBlack);
    }
    // Value axis.
    const int kind = g_Statistics[m_statistic].unitKind;
    const int32_t labelX = plot.left - 4;
    auto label = [&](float height, const std::string& text) {
        Text(target, m_fontSmall, labelX, plot.bottom - int32_t(height) - lineHeight / 2, text, kAlignRight,
             kBlack);
    };
    if (kind <= 4 && m_chart.sampleCount > 0) {
        const float unit = LabelUnit(kind);
        // v counts in label units, and v * unit * yScale is its height in pixels. The step has to
        // be above zero for the loop to end. With a unit of 1, a scale of 0.5 and a step of 50,
        // lines lie at 25, 50 and so on up to 175, as the limit of 200 minus a line height of 12
        // keeps the top free for the unit's word.
        const float step = ValueAxisStep(unit, m_chart.yScale, lineHeight);
        for (float v = step; v * unit * m_chart.yScale < float(plot.bottom - plot.top - lineHeight);
             v += step) {
            const float height = v * unit * m_chart.yScale;
            dod_SetConstantColor(kFaint);
            dod_DrawLine(float(plot.left), float(plot.bottom) - height, float(plot.right),
                         float(plot.bottom) - height);
            char text[32];
            std::snprintf(text, sizeof text, kind == 2 ? "%.0ft" : "%.0f", double(v));
            label(height, text);
        }
        label(0.0f, "0");
        label(float(plot.bottom - plot.top), kUnitWords[kind]);
    } else if (m_chart.sampleCount > 0) {
        // Higher kinds have no printed scale, only words at the top, at the bottom or at
        // m_chart.offset, the height of the zero or minimum mark.
        const float top = float(plot.bottom - plot.top);
        if (m_statistic == 1 || m_statistic == 2) {
            label(top, "max.");
            label(m_chart.offset, "min.");
        } else if (m_statistic == 3) {
            label(top, "exp.");
            label(m_chart.offset, "0");
            label(0.0f, "imp.");
        } else if (kind == 5) {
            label(m_chart.offset, "0");
        }
    }
    // The series, the last first.
    for (size_t k = m_chart.series.size(); k-- > 0;) {
        const StatSeries& s = m_chart.series[k];
        dod_SetConstantColor((s.colour & 0x00FFFFFFu) | 0xCC000000u);
        // Each stroke joins a sample to the one before it, so the first starts at firstValid and a
        // single valid sample draws nothing.
        for (uint32_t i = m_chart.firstValid + 1; i < m_chart.sampleCount; ++i)
            dod_DrawLine(float(plot.left) + float(i - 1) * m_xStep, float(plot.bottom) - s.values[i - 1],
                         float(plot.left) + float(i) * m_xStep, float(plot.bottom) - s.values[i]);
    }
    // A short line of each series' colour beside its legend entry.
    for (int i = 0; i < kStatMaxSeries; ++i) {
        if (!m_legendButtons[i].IsVisible())
            continue;
        Point3 at{}, size{};
        m_legendButtons[i].GetPosition(&at);
        m_legendButtons[i].GetSize(&size);
        dod_SetConstantColor(m_colours[i]);
        // Three lines one below the other make a stroke three pixels thick, centred on the
        // button's height.
        for (int d = -1; d <= 1; ++d)
            dod_DrawLine(float(at.x - 20), float(at.y + size.y / 2 + d), float(at.x - 4),
                         float(at.y + size.y / 2 + d));
    }
    Point3 periodAt{}, periodSize{};
    m_periodButtons[0].GetPosition(&periodAt);
    m_periodButtons[0].GetSize(&periodSize);
    DrawFigures(target, periodAt.y + periodSize.y + 10);
}

void CStatisticsParchment::DrawFigures(intptr_t target, int32_t top) {
    const CSGLFont& large = FontOrFirst(m_fontLarge);
    const int32_t rowHeight = std::max(FontOrFirst(m_fontSmall).GetCellHeight(), 1) + 4;
    const int32_t inner = IsFramed() ? GetCornerWidth() : 0;
    const int32_t left = m_position.x + inner + m_linePosX;
    Point3 legendAt{};
    m_subjectButton.GetPosition(&legendAt);
    // The 28 pixels keep the rows clear of the coloured strokes, which begin 20 pixels left of the
    // legend.
    const int32_t right = legendAt.x - 28;
    const int32_t signWidth = 16;
    int32_t y = top;
    for (const StatFigure& f : m_figures) {
        std::string value = f.value;
        // The percent sign is text and counts in the width tests below; signs 1 to 3 are pictures.
        if (f.sign == 4)
            value += " %";
        // A label too long to share its row with the value gets a row of its own above it.
        if (!f.label.empty() &&
            large.GetTextWidth(f.label.c_str()) + large.GetTextWidth(value.c_str()) + signWidth + 12 >
                right - left) {
            dod_SetConstantColor(kStripe);
            dod_FillSolidRect(left, y, right - left, rowHeight - 2);
            Text(target, m_fontLarge, left + 2, y, f.label, kAlignLeft, kBlack);
            y += rowHeight;
        }
        dod_SetConstantColor(kStripe);
        dod_FillSolidRect(left, y, right - left, rowHeight - 2);
        // The same test as above the other way round, so a label is drawn once, either here or in
        // its own row. With 200 pixels of room and a label of 120, a value of 50 needs 198 and
        // fits, while one of 60 needs 208 and does not.
        if (large.GetTextWidth(f.label.c_str()) + large.GetTextWidth(value.c_str()) + signWidth + 12 <=
            right - left)
            Text(target, m_fontLarge, left + 2, y, f.label, kAlignLeft, kBlack);
        // Any sign, the percent sign included, moves the value 16 pixels left, so the numbers line
        // up whether or not a picture follows.
        const int32_t valueRight = f.sign == 0 ? right - 2 : right - 2 - signWidth;
        Text(target, m_fontLarge, valueRight, y, value, kAlignRight, kBlack);
        CPackedTexture* sign = f.sign == 1   ? g_CurrencySignTexture
                               : f.sign == 2 ? g_BarrelSignTexture
                               : f.sign == 3 ? g_LoadSignTexture
                                             : nullptr;
        TexRect rect{};
        if (sign && sign->GetImage() && sign->GetRect(0, &rect)) {
            dod_SetRenderSource(reinterpret_cast<intptr_t>(sign->GetImage()));
            dod_SetConstantColor(0xFFFFFFFFu);
            const int32_t x = right - signWidth + (f.sign == 1 ? 4 : 0);
            // Centred on the text line: a picture 14 high in a cell of 20 starts 3 pixels down.
            dod_DrawBitmapRect(rect.x, rect.y, x, y + (large.GetCellHeight() - rect.height) / 2, rect.width,
                               rect.height);
            // The next row begins with a solid fill, which should not find the sign's picture
            // still set as the source.
            dod_SetRenderSource(0);
        }
        y += rowHeight;
    }
}

void CStatisticsParchment::DrawTable(intptr_t target, const std::vector<StatTableRow>& rows, int32_t top) {
    const int32_t inner = IsFramed() ? GetCornerWidth() : 0;
    const int32_t left = m_position.x + inner + m_drawXmin;
    const int32_t right = m_position.x + m_size.x - inner - m_drawXmin;
    // At least one pixel, so that y moves on with every row.
    const int32_t smallHeight = std::max(FontOrFirst(m_fontSmall).GetCellHeight(), 1);
    const int32_t largeHeight = std::max(FontOrFirst(m_fontLarge).GetCellHeight(), 1);
    int32_t y = top;
    for (const StatTableRow& row : rows) {
        // Only the balance sheet sets its headings apart, in the large font, without a stripe and
        // with a third of a line above. In the other table a heading row looks like any other.
        if (row.heading && m_statistic == 11) {
            y += largeHeight / 3;
            Text(target, m_fontLarge, left, y, row.label, kAlignLeft, kBlack);
            Text(target, m_fontLarge, right, y, row.value, kAlignRight, kBlack);
            y += largeHeight + 2;
            continue;
        }
        dod_SetConstantColor(kStripe);
        dod_FillSolidRect(left, y, right - left, smallHeight);
        Text(target, m_fontSmall, left + 2, y, row.label, kAlignLeft, kBlack);
        Text(target, m_fontSmall, right - 2, y, row.value, kAlignRight, kBlack);
        y += smallHeight + 2;
    }
}
