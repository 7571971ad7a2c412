/*
 * Parchment window with the six pages of the local player's trading office in one town. Open
 * places the window and its controls, SelectPage picks a page and decides which controls it shows,
 * and Tick then copies the office's figures into members and asks for a repaint when something
 * shown has changed. The draw methods paint largely from those members. Changes to the office are
 * not written here but posted to the session as game commands. The office is looked up anew
 * through Office() whenever it is needed, and no pointer to it is kept.
 */
#include "buildings/KontorParchment.h"

#include "2DLib/GameWindow.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/MenuBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/BuildingPages.h"
#include "buildings/InfoPageDraw.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "files/IniCache.h"
#include "fleet/Fleet.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "world/Business.h"
#include "world/NameGenerator.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldDate.h"

#include <algorithm>
#include <cstdio>

using namespace infopage;

namespace {

constexpr const char* kFacesIni = "./scripts/Gesichter.ini";
// Base id of the face pictures; DrawPersonal adds a byte of the trader record to it to find one.
constexpr int32_t kFaceList = 35000;
constexpr int32_t kAmountBoxSection = 1;
constexpr int32_t kDepth = 100;
constexpr uint32_t kRed = 0xFF960000u;
constexpr uint32_t kDisabledCaption = 0xFF808080u;
constexpr int32_t kCloseTemplate = 5;
constexpr int32_t kActionTemplate = 4;
constexpr int32_t kStepTemplate = 0;
constexpr int32_t kRowTemplate = 1;
// Bit 7 of a first name index picks the female list: 0x05 is a male name, 0x85 a female one with
// the same low bits.
constexpr uint8_t kFemaleNameBit = 0x80;

// Indexed by page number, so the order must follow the PAGE_ values.
const char* const kPageNames[CKontorParchment::kPageCount] = {
    "Overview", "Stock of goods", "Stock of weapons", "Warehouse capacity", "Autom. purchase", "Personal"};
// Same order as the statistics in m_weeklyStats. The sum in TickOverview subtracts entries 1 to 3
// and adds 0 and 4, so a reordering changes the signs too.
const char* const kBalanceLabels[5] = {"Rental income", "Automatic purchase", "Wages cost", "Basic tax",
                                       "Miscellaneous"};
// The first four are hand weapons read from the goods stock, the rest ship weapons, in the order
// TickWeapons fills its values.
const char* const kWeaponNames[10] = {"sword",          "bow",
                                      "crossbow",       "carbine",
                                      "small catapult", "small ballista",
                                      "large catapult", "large ballista",
                                      "bombardment",    "canon"};
const char* const kMaterialNames[3] = {"timber", "iron goods", "tiles"};
const char* const kStandingWords[4] = {"unknown", "known", "respected", "extremely respected"};
const char* const kInfluenceTexts[4] = {
    "does not have anything to do with councillors.", "in contact with only a few councillors.",
    "enjoys high respect among many councillors.", "enjoys the highest respect among councillors."};
// Weeks of the extension steps from level L to L + 1.
constexpr int32_t kStepWeeks[3] = {6, 7, 8};

// Loads a warehouse of this level holds: 50 at level 0, 100 at 1, 150 at 2 and 200 at 3, which
// still fits the byte m_targetCapacity is cast to.
int32_t Capacity(int level) { return 50 * (level + 1); }

// Text longer than 255 characters is cut off. The arguments go straight to snprintf, so they must
// match the format, and strings must be passed as c_str().
std::string Format(const char* format, auto... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

uint16_t LocalTrader() { return static_cast<uint16_t>(LocalPlayer()); }

const CTrader* LocalTraderRecord() {
    return IsTraderOwner(LocalPlayer()) ? g_World.GetTrader(LocalTrader()) : nullptr;
}

// The title of the trader in a town: the rank there for his sex.
const char* TitleIn(const CTrader& trader, int town) {
    const uint8_t rank = town >= 0 && town < kTownCount ? trader.m_socialRank[town] : 0;
    const char* title = CTrader::GetSocialRankTitle(rank, (trader.m_male & 1) != 0);
    return title ? title : "";
}

// Writes month, day and year in that order, so the 3rd of May 1350 becomes 5-3-1350.
std::string DateText(uint32_t tick) {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    SplitDate(tick, day, month, year);
    return Format("%i-%i-%i", month, day, year);
}

// Clamps in 64 bits before narrowing, so a very long typed number ends at kKontorMaxAmount instead
// of wrapping round. The result lies between 0 and kKontorMaxAmount, which the stepping and
// posting code relies on.
int32_t BoxValue(const CNumberEditBox& box) {
    return static_cast<int32_t>(std::clamp<int64_t>(ReadLeadingNumber(box.GetText()), 0, kKontorMaxAmount));
}

// Floor division, so that the first ticks of a game give a day of the week too.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Day of the week from 0 to 6. With FloorDiv a tick just before 0 falls on day -1, whose remainder
// -1 is lifted to 6, so the weeks run on unbroken across tick 0.
int32_t WeekDay(int64_t ticks) {
    const int64_t day = FloorDiv(ticks, kTicksPerDay) % 7;
    return static_cast<int32_t>(day < 0 ? day + 7 : day);
}

}  // namespace

CKontorParchment* g_KontorParchment = nullptr;

// Projects a full week from the amount so far. With k = 3 and 100 so far the result is 100 / 4 * 7
// = 175, or 100 / 3 * 7 = 231 with chargedAtDayStart, since the integer division comes first and
// drops the remainder. On day 0 the amount is taken seven times, and if there is none yet last
// week's figure stands in; this branch also keeps k from being a zero divisor.
int32_t KontorForecast(int32_t thisWeek, int32_t lastWeek, int32_t k, bool chargedAtDayStart) {
    if (k <= 0)
        return thisWeek != 0 ? thisWeek * 7 : lastWeek;
    return chargedAtDayStart ? thisWeek / k * 7 : thisWeek / (k + 1) * 7;
}

CKontorParchment::CKontorParchment() : CBuildingWindow("CKontorParchment") {
    m_closeButton.SetVisible(false);
    m_actionButton.SetVisible(false);
    m_minus.SetVisible(false);
    m_plus.SetVisible(false);
}

CKontorParchment::~CKontorParchment() = default;

std::string CKontorParchment::GetClassName() const { return "CKontorParchment"; }

bool CKontorParchment::LoadFromIni(const char* file, int32_t section) {
    CBuildingWindow::LoadFromIni(file, section);
    if (!file)
        return false;
    // The flag keeps a second call from loading the list again and tells ReleaseControls whether
    // there is something to release; a failed load is tried again next time.
    if (!m_listLoaded)
        m_listLoaded = g_TextureRegistry.LoadList(file, kBuildingWindowList);
    m_listFile = file;
    if (!m_facesLoaded)
        m_facesLoaded = g_TextureRegistry.LoadList(kFacesIni, kFaceList);
    // Without the key the action button sits centred for a button of the template's width.
    int32_t pos[3] = {(m_size.x - 200) / 2, 480, 0};
    const std::string position = ReadLayoutString("Kontorparchment", "Bestaet2DPos", "", file);
    // Numbers the string lacks keep the defaults set above. Only the first one is used, as
    // PlaceControls has a fixed height of 480 for the button.
    std::sscanf(position.c_str(), "%d %d %d", &pos[0], &pos[1], &pos[2]);
    m_actionX = pos[0];
    m_kohleId = g_IniCache.GetInt("Kontorparchment", "KohleID", 0, file);
    m_timeId = g_IniCache.GetInt("Kontorparchment", "TimeID", 0, file);
    m_chartFile = ReadLayoutString("Kontorparchment", "ChartFile", "", file);
    for (int row = 0; row < kKontorRows; ++row) {
        CNumberEditBox& box = m_boxes[row];
        box.LoadFromIni(file, kAmountBoxSection);
        box.BindValue(&m_boxValues[row]);
        box.SetFont(0);
        box.SetCaretColor(0xFF000000u);
        box.SetMinimum(0);
        box.SetMaximum(kKontorMaxAmount);
        box.SetVisible(false);
    }
    if (m_chartFile.empty())
        return false;
    return m_chart.LoadFromIni(m_chartFile.c_str(), static_cast<uint32_t>(section));
}

// ---- controls ----

void CKontorParchment::CopyControls() {
    // The templates are copied before PlaceControls runs, because that measures the buttons, and
    // before the captions are set, because a copy could replace them.
    g_SharedButtons[kCloseTemplate].CopyTo(&m_closeButton);
    g_SharedButtons[kActionTemplate].CopyTo(&m_actionButton);
    m_actionButton.SetTextColours(m_actionButton.GetTextColour(), m_actionButton.GetHighlightColour(),
                                  kDisabledCaption);
    g_SharedButtons[kStepTemplate].CopyTo(&m_minus);
    g_SharedButtons[kStepTemplate].CopyTo(&m_plus);
    m_minus.SetText("-");
    m_plus.SetText("+");
    for (int row = 0; row < kKontorRows; ++row) {
        g_SharedButtons[kRowTemplate].CopyTo(&m_rowMinus[row]);
        g_SharedButtons[kRowTemplate].CopyTo(&m_rowPlus[row]);
        m_rowMinus[row].SetText("-");
        m_rowPlus[row].SetText("+");
        m_rowMinus[row].SetType(kButtonPermanent);
        m_rowPlus[row].SetType(kButtonPermanent);
    }
}

// Lays the controls out relative to the window, so the window needs its final position and the
// buttons their size first.
void CKontorParchment::PlaceControls() {
    const int32_t x = m_position.x, y = m_position.y;
    const int32_t w = m_size.x, h = m_size.y;
    m_closeButton.SetPosition(x + w - 3 - m_closeButton.GetWidth(), y + h - 3 - m_closeButton.GetHeight(),
                              kDepth + 1);
    m_actionButton.SetPosition(x + m_actionX, y + 480, kDepth + 1);
    m_minus.SetPosition(x + w / 2 - 40, y + 200, kDepth + 1);
    m_plus.SetPosition(x + w / 2 + 40, y + 200, kDepth + 1);
    for (int row = 0; row < kKontorRows; ++row) {
        // The rows start at 70 and are 20 apart, the same as in DrawPurchase, so row 3 sits at
        // 130. Change both together or the boxes leave their text rows.
        const int32_t ry = y + 70 + 20 * row;
        m_rowMinus[row].SetPosition(x + 230, ry, kDepth + 1);
        const int32_t boxX = x + 230 + m_rowMinus[row].GetWidth() + 5;
        m_boxes[row].SetPosition(boxX, ry, kDepth + 1);
        m_rowPlus[row].SetPosition(boxX + m_boxes[row].GetWidth() + 31, ry, kDepth + 1);
    }
}

// With the flag set a second Open adds no control twice; RemoveControls clears it.
void CKontorParchment::AddControls() {
    if (m_controlsAdded)
        return;
    AddToTopScreen(&m_closeButton);
    AddToTopScreen(&m_actionButton);
    AddToTopScreen(&m_minus);
    AddToTopScreen(&m_plus);
    for (int row = 0; row < kKontorRows; ++row) {
        AddToTopScreen(&m_rowMinus[row]);
        AddToTopScreen(&m_boxes[row]);
        AddToTopScreen(&m_rowPlus[row]);
    }
    m_controlsAdded = true;
}

void CKontorParchment::RemoveControls() {
    RemoveFromTopScreen(&m_closeButton);
    RemoveFromTopScreen(&m_actionButton);
    RemoveFromTopScreen(&m_minus);
    RemoveFromTopScreen(&m_plus);
    for (int row = 0; row < kKontorRows; ++row) {
        RemoveFromTopScreen(&m_rowMinus[row]);
        RemoveFromTopScreen(&m_boxes[row]);
        RemoveFromTopScreen(&m_rowPlus[row]);
    }
    m_controlsAdded = false;
}

// The boxes are disabled as well as hidden, so that an unseen one does not stay editable. The
// visibility of the first box is also what DrawPurchase goes by when it chooses between the table
// and the hint.
void CKontorParchment::ShowRows(bool shown) {
    for (int row = 0; row < kKontorRows; ++row) {
        m_rowMinus[row].SetVisible(shown);
        m_rowPlus[row].SetVisible(shown);
        m_boxes[row].SetVisible(shown);
        m_boxes[row].SetEnabled(shown);
    }
}

// Marks the whole window for repainting; the tick methods call it only after something they show
// has changed.
void CKontorParchment::Changed() {
    const DodRect rect = ScreenRect();
    g_ScreenList.AddDirtyRect(rect);
}

// ---- opening and closing ----

const CKontor* CKontorParchment::Office() const {
    // The checks come before FindKontor because the player and the town are narrowed for that
    // call. Null means there is no office, and each caller has to allow for it, for instance when
    // the office is gone between two ticks.
    if (!IsTraderOwner(LocalPlayer()) || m_town < 0 || m_town >= kTownCount)
        return nullptr;
    return g_World.FindKontor(LocalTrader(), static_cast<uint16_t>(m_town), false);
}

void CKontorParchment::Open() {
    AddToTopScreen(this);
    Point3 viewPos{};
    Point3 view{g_ScreenWidth, g_ScreenHeight, 0};
    if (CDrawable* townView = GetParchmentViews().townView) {
        townView->GetPosition(&viewPos);
        townView->GetSize(&view);
    }
    // Centres the window over the town view, or over the screen without one: a view 800 wide at x
    // 200 and a window 600 wide give 200 + 100 = 300. This has to precede PlaceControls, which
    // reads m_position.
    SetPosition(viewPos.x + (view.x - m_size.x) / 2, viewPos.y + (view.y - m_size.y) / 2, kDepth);
    CParchmentBase::Open();
    CopyControls();
    PlaceControls();
    AddControls();
    m_closeButton.SetVisible(true);
    m_actionButton.SetVisible(false);
    m_minus.SetVisible(false);
    m_plus.SetVisible(false);
    ShowRows(false);
    SetVisible(true);
    const uint8_t town = ShownTown();
    // ShownTown gives 255 when no town is shown; town 0 is taken then, so m_town is a valid index
    // after this.
    m_town = town < kTownCount ? town : 0;
    m_page = PAGE_NONE;
    const CKontor* office = Office();
    for (int row = 0; row < kKontorRows; ++row) {
        // The office keeps amounts in small units and the box shows whole ones: 1000 kept at a
        // unit size of 200 gives 5. PostAutotrade multiplies the other way.
        const int32_t keep = office ? office->m_keepAmount[row] / GoodUnitSize(row) : 0;
        m_boxes[row].SetValue(std::clamp(keep, 0, kKontorMaxAmount));
    }
    m_chart.SetPosition(m_position.x + 70, m_position.y + m_size.y / 2);
    m_selection = 0;
    m_remainingDays = 0;
    m_targetCapacity = 0;
    m_ordered = false;
    m_focusedRow = -1;
    m_postedValue = -1;
    Changed();
}

void CKontorParchment::Close() {
    // A box that still holds the focus leaves it now: its value is posted once more.
    if (m_page == PAGE_PURCHASE && m_focusedRow >= 0)
        PostAutotrade(m_focusedRow, BoxValue(m_boxes[m_focusedRow]));
    m_focusedRow = -1;
    if (IsOpen())
        CParchmentBase::Close();
    RemoveFromTopScreen(this);
    RemoveControls();
    // The results are dropped: reading them uses up a click that is still waiting, which would
    // otherwise act at the next opening.
    m_closeButton.WasClicked();
    m_actionButton.WasClicked();
    m_minus.WasClicked();
    m_plus.WasClicked();
    for (int row = 0; row < kKontorRows; ++row) {
        m_rowMinus[row].WasClicked();
        m_rowPlus[row].WasClicked();
        if (m_boxes[row].IsActive())
            m_boxes[row].Deactivate();
    }
    SetVisible(false);
    m_page = PAGE_NONE;
    if (g_KontorPage) {
        const int32_t state = g_KontorPage->GetMenuState();
        // Closes the side page too, but only while it is opening or open, so a page already on its
        // way out is not switched a second time.
        if (state == kMenuOpening || state == kMenuOpen)
            CMenuBase::SwitchTo(nullptr, 0);
    }
}

void CKontorParchment::ReleaseControls() {
    // Only lists that were loaded are released, the window's own under the file name kept in
    // m_listFile; clearing the flags lets LoadFromIni load them again.
    if (m_facesLoaded)
        g_TextureRegistry.ReleaseList(kFacesIni, kFaceList);
    m_facesLoaded = false;
    if (m_listLoaded)
        g_TextureRegistry.ReleaseList(m_listFile.c_str(), kBuildingWindowList);
    m_listLoaded = false;
    m_closeButton.Reset();
    m_actionButton.Reset();
    m_minus.Reset();
    m_plus.Reset();
    for (int row = 0; row < kKontorRows; ++row) {
        m_rowMinus[row].Reset();
        m_rowPlus[row].Reset();
        m_boxes[row].Reset();
    }
}

// Takes the window's rectangle out of the clip region, so that what is drawn next leaves the
// parchment alone.
void CKontorParchment::ExcludeFromClip() {
    if (!IsVisible())
        return;
    const DodRect rect = ScreenRect();
    dod_SubClipRect_4i(rect.left, rect.top, rect.right, rect.bottom);
}

void CKontorParchment::InvalidateRect(const DodRect&) {}

// ---- pages ----

void CKontorParchment::SelectPage(int page) {
    // A page number out of range becomes PAGE_NONE. The optional controls are hidden first and
    // each page then shows what it needs, so nothing is left over from the page before.
    m_page = page >= 0 && page < kPageCount ? page : PAGE_NONE;
    m_closeButton.SetVisible(true);
    m_actionButton.SetVisible(false);
    m_actionButton.SetEnabled(true);
    m_minus.SetVisible(false);
    m_plus.SetVisible(false);
    ShowRows(false);
    const CKontor* office = Office();
    if (office) {
        // The choice starts at the level reached, and the costs below are asked for the level
        // after it.
        m_selection = static_cast<int8_t>(office->GetExtensionLevel());
        m_remainingDays = office->m_buildDays;
    }
    if (m_page == PAGE_WAREHOUSE && office) {
        m_costs.level = static_cast<uint16_t>(m_selection + 1);
        office->GetExtensionCosts(m_costs);
        // Taken as ordered until the build days show otherwise; m_ordered decides whether
        // DrawWarehouse shows the running order or the choice.
        m_ordered = true;
        if (office->m_buildDays == 0) {
            // A fully extended office offers no order at all.
            const bool more = m_selection < CKontor::kMaxExtensionLevel;
            m_minus.SetVisible(more);
            m_plus.SetVisible(more);
            m_actionButton.SetVisible(more);
            m_ordered = false;
        } else {
            // While works run, GetExtensionLevel is taken as the level being built, so the target
            // is the capacity of that level and not of the next one: 1 gives 100.
            m_targetCapacity = static_cast<uint8_t>(Capacity(m_selection));
        }
        m_actionButton.SetText("Distribute order");
    }
    if (m_page == PAGE_PURCHASE) {
        m_actionButton.SetVisible(true);
        m_actionButton.SetText("Employ administrator");
        // An administrator index at or beyond the fleet's captain capacity stands for no
        // administrator.
        const bool admin = office && office->m_administrator < g_Fleet.GetCaptainCapacity();
        ShowRows(admin);
        if (admin)
            m_actionButton.SetText("Dismiss administrator");
        m_focusedRow = -1;
    }
    Changed();
}

void CKontorParchment::Tick() {
    // The personal page has no case here, as its lines are made afresh when it is drawn.
    switch (m_page) {
    case PAGE_OVERVIEW: TickOverview(); break;
    case PAGE_GOODS: TickGoods(); break;
    case PAGE_WEAPONS: TickWeapons(); break;
    case PAGE_WAREHOUSE: TickWarehouse(); break;
    case PAGE_PURCHASE: TickPurchase(); break;
    default: break;
    }
    // Comes last because Close resets the page; a change made in this tick has been handled by
    // then.
    if (m_closeButton.WasClicked())
        Close();
}

void CKontorParchment::TickOverview() {
    const CKontor* office = Office();
    if (!office)
        return;
    const uint32_t tick = g_World.m_tick;
    const int32_t d = WeekDay(tick);
    // d is the number of days into this week, so last week runs from d + 7 to d + 1 days ago: on
    // day 2 that is 9 to 3 days ago, seven days with both ends.
    const uint32_t start = tick - static_cast<uint32_t>(d + 7) * kTicksPerDay;
    const uint32_t end = tick - static_cast<uint32_t>(d + 1) * kTicksPerDay;
    uint8_t sd = 0, sm = 0, ed = 0, em = 0;
    uint16_t year = 0;
    SplitDate(start, sd, sm, year);
    SplitDate(end, ed, em, year);
    const std::string week = Format("%i-%i %s %i-%i", sm, sd, "to", em, ed);

    // k is the day of the week at a tick set back by 8 per town number plus 7, which is 31 ticks
    // for town 3. The shift is done in 64 bits because it can go below 0 at the start of a game.
    const int32_t k = WeekDay(static_cast<int64_t>(tick) - 8 * m_town - 7);
    int32_t balance[10];
    // Each statistic fills two places, the forecast at 2 * s and last week's amount at 2 * s + 1.
    // The office tax is projected from the unshifted day d, the others from k.
    for (int s = 0; s < CKontor::kStatisticCount; ++s) {
        const int32_t c = office->m_weeklyStats[s][0], l = office->m_weeklyStats[s][1];
        const bool tax = s == CKontor::STAT_OFFICE_TAX;
        balance[2 * s] = KontorForecast(c, l, tax ? d : k, tax);
        balance[2 * s + 1] = l;
    }
    const auto sum = [&](int column) {
        // Entries 0 and 8 are added and the three costs between them subtracted: 500 rent, 100
        // purchases, 150 wages, 50 tax and 20 miscellaneous make 220.
        return balance[column] - balance[2 + column] - balance[4 + column] - balance[6 + column] +
               balance[8 + column];
    };
    const int32_t forecastSum = sum(0), lastSum = sum(1);
    const int32_t buildings[4] = {office->m_productionBuildings, office->m_houses, office->m_workersToday,
                                  office->m_tenants[0] + office->m_tenants[1] + office->m_tenants[2]};
    const bool changed = !std::equal(balance, balance + 10, m_balance) || forecastSum != m_forecastSum ||
                         lastSum != m_lastWeekSum || !std::equal(buildings, buildings + 4, m_buildings) ||
                         week != m_weekText;
    std::copy(balance, balance + 10, m_balance);
    std::copy(buildings, buildings + 4, m_buildings);
    m_forecastSum = forecastSum;
    m_lastWeekSum = lastSum;
    m_weekText = week;
    if (changed)
        Changed();
}

void CKontorParchment::TickGoods() {
    const CKontor* office = Office();
    if (!office)
        return;
    bool changed = false;
    float production[kTradeGoodsCount];
    office->GetWeeklyProduction(production);
    for (int row = 0; row < kKontorRows; ++row) {
        const int32_t stock = office->m_goods.m_stock[row] / GoodUnitSize(row);
        const float consumption =
            static_cast<float>(office->m_goods.m_usedToday[row]) * (g_GoodIsBarrel[row] ? 0.035f : 0.0035f);
        changed |= stock != m_rowValues[row] || consumption != m_consumption[row] ||
                   production[row] != m_production[row];
        m_rowValues[row] = stock;
        m_consumption[row] = consumption;
        m_production[row] = production[row];
    }
    bool marks[kKontorRows] = {};
    const uint16_t businesses = g_World.GetBusinessPoolSize();
    // Walks the office's linked list of businesses. guard ends the walk after as many steps as the
    // pool has entries, so a chain that loops back cannot hang the tick.
    for (uint16_t b = office->m_firstBusiness, guard = 0; b < businesses && guard < businesses;
         b = g_World.GetBusiness(b)->m_next, ++guard) {
        const CBusiness& business = *g_World.GetBusiness(b);
        // The workers it wants: the capacity of its favoured buildings.
        const bool short_ = business.m_workers < business.m_favouredCapacity;
        // Gives the row of the good this workforce makes; a result outside the rows is passed
        // over.
        const int good = GetWorkforceOutputGood(business.m_type);
        if (good >= 0 && good < kKontorRows)
            marks[good] = short_;
        if (business.m_type == WF_FISHERMEN)
            marks[GOOD_TRAIN_OIL] = short_;
        if (business.m_type == WF_CATTLE_BREEDERS)
            marks[GOOD_LEATHER] = short_;
    }
    changed |= !std::equal(marks, marks + kKontorRows, m_understaffed);
    std::copy(marks, marks + kKontorRows, m_understaffed);
    if (changed)
        Changed();
}

void CKontorParchment::TickWeapons() {
    const CKontor* office = Office();
    if (!office)
        return;
    // Four hand weapons turned from stock units into pieces, then the ship weapons as stored.
    // m_rowValues is shared with the goods and purchase pages, so its figures belong to the page
    // that ticked last.
    int32_t values[10];
    for (int k = 0; k < 4; ++k)
        values[k] = office->m_goods.m_stock[GOOD_SWORD + k] / kUnitsPerWeapon;
    for (int k = 0; k < CGoodsStore::kShipWeaponKinds; ++k)
        values[4 + k] = office->m_goods.m_shipWeapons[k];
    if (!std::equal(values, values + 10, m_rowValues)) {
        std::copy(values, values + 10, m_rowValues);
        Changed();
    }
}

bool CKontorParchment::WarehouseFullyExtended() const {
    const CKontor* office = Office();
    return m_selection >= CKontor::kMaxExtensionLevel && (!office || office->m_buildDays == 0);
}

void CKontorParchment::TickWarehouse() {
    const CKontor* office = Office();
    if (!office)
        return;
    bool changed = false;
    const uint8_t level = office->m_extensionLevel;
    // From level 2 on a single choice is left, so the steppers have nothing to step through.
    if (level >= 2) {
        m_minus.SetEnabled(false);
        m_plus.SetEnabled(false);
    }
    int64_t held = 0;
    for (int g = 0; g < kGoodsCount; ++g) {
        const int32_t unit = g < kTradeGoodsCount ? GoodUnitSize(g) : kUnitsPerWeapon;
        // Each stock is rounded down to whole units first: 450 at a unit size of 200 counts as
        // 400. The sum is kept in 64 bits so that many large stocks do not overflow it.
        held += office->m_goods.m_stock[g] / unit * unit;
    }
    const int32_t required = static_cast<int32_t>(held / kUnitsPerLoad);
    const int32_t own = Capacity(level);
    // Whatever exceeds the own capacity is rented: 130 loads at level 1 are 30 over the 100.
    // DrawWarehouse shows the same number as the daily cost, one currency unit for each load.
    const int32_t rented = required > own ? required - own : 0;
    changed |= required != m_required || own != m_own || rented != m_rented;
    m_required = required;
    m_own = own;
    m_rented = rented;

    if (m_selection >= CKontor::kMaxExtensionLevel && office->m_buildDays == 0) {
        m_actionButton.SetVisible(false);
        m_minus.SetVisible(false);
        m_plus.SetVisible(false);
        if (changed)
            Changed();
        return;
    }
    // m_extensionLevel above gives the capacity in use now, while GetExtensionLevel is the lowest
    // value the choice may take.
    const int8_t building = static_cast<int8_t>(office->GetExtensionLevel());
    const int8_t before = m_selection;
    if (m_minus.WasClicked()) {
        --m_selection;
        // The choice wraps round between the level reached and 2: at level 1, minus goes from 1 to
        // 2 and plus from 2 back to 1. The level ordered is one more than the choice, so 2 stands
        // for level 3 with 200 loads.
        if (m_selection < building)
            m_selection = 2;
    }
    if (m_plus.WasClicked()) {
        ++m_selection;
        if (m_selection > 2)
            m_selection = building;
    }
    changed |= before != m_selection;
    m_costs.level = static_cast<uint16_t>(m_selection + 1);
    office->GetExtensionCosts(m_costs);
    changed |= !std::equal(m_costs.marketCost, m_costs.marketCost + 3, m_marketCosts);
    std::copy(m_costs.marketCost, m_costs.marketCost + 3, m_marketCosts);

    // The office's own counter replaces the one shown. A value above 0 means that works are
    // running and hides the choice; 0 after an order brings the controls back.
    if (office->m_buildDays != m_remainingDays) {
        m_remainingDays = office->m_buildDays;
        changed = true;
        if (m_remainingDays != 0) {
            m_targetCapacity = static_cast<uint8_t>(Capacity(building));
            m_ordered = true;
            m_actionButton.SetVisible(false);
            m_minus.SetVisible(false);
            m_plus.SetVisible(false);
        } else if (m_ordered) {
            m_ordered = false;
            m_actionButton.SetVisible(true);
            m_minus.SetVisible(true);
            m_plus.SetVisible(true);
        }
    }
    const bool missing = m_costs.missing[0] || m_costs.missing[1] || m_costs.missing[2];
    // Ordering needs all three materials and the money; DrawWarehouse shows what is missing in
    // red.
    m_actionButton.SetEnabled(!missing && m_costs.moneyMissing == 0);

    if (m_actionButton.WasClicked()) {
        const int32_t target = m_selection + 1;
        GameCommand cmd;
        cmd.type = CMD_BUILD_KONTOR_EXTENSION;
        cmd.p1 = LocalPlayer();
        cmd.p2 = static_cast<uint32_t>(m_town);
        cmd.p3 = static_cast<uint32_t>(target);
        static_cast<void>(g_GameSession.PostCommand(cmd));
        m_ordered = true;
        m_minus.SetVisible(false);
        m_plus.SetVisible(false);
        m_actionButton.SetVisible(false);
        int32_t days = 0;
        // Adds up the steps from the finished level to the target: 0 to 2 takes 7 * 6 + 7 * 7 = 91
        // days and 0 to 3 takes 147, within the byte it is stored in. This is an estimate, which
        // the next tick replaces with the office's count.
        for (int step = level; step < target && step < CKontor::kMaxExtensionLevel; ++step)
            days += 7 * kStepWeeks[step];
        m_remainingDays = static_cast<uint8_t>(days);
        m_selection = static_cast<int8_t>(target);
        m_targetCapacity = static_cast<uint8_t>(Capacity(target));
        changed = true;
    }
    if (changed)
        Changed();
}

// Posts the amount to keep of one good, turned from whole units into the office's small ones: 5 at
// a unit size of 200 is sent as 1000. The command names the office by its index, not by player and
// town. Without an office nothing is posted.
void CKontorParchment::PostAutotrade(int row, int32_t amount) const {
    const CKontor* office = Office();
    if (!office)
        return;
    GameCommand cmd;
    cmd.type = CMD_SET_KONTOR_AUTOTRADE;
    cmd.p1 = static_cast<uint32_t>(std::min(amount, kKontorMaxAmount) * GoodUnitSize(row));
    cmd.p2 = kKontorBuyAnyPrice;
    cmd.p3 = g_World.GetKontorIndex(office);
    cmd.p4 = static_cast<uint32_t>(row);
    static_cast<void>(g_GameSession.PostCommand(cmd));
}

void CKontorParchment::TickPurchase() {
    const CKontor* office = Office();
    if (!office)
        return;
    bool changed = false;
    const bool admin = office->m_administrator < g_Fleet.GetCaptainCapacity();
    const char* caption = admin ? "Dismiss administrator" : "Employ administrator";
    // The caption doubles as the remembered state: when it no longer fits, an administrator has
    // come or gone since the last tick, and the rows are shown or hidden to match.
    if (m_actionButton.GetText() != caption) {
        m_actionButton.SetText(caption);
        ShowRows(admin);
        changed = true;
    }
    for (int row = 0; row < kKontorRows; ++row) {
        const int32_t stock = office->m_goods.m_stock[row] / GoodUnitSize(row);
        changed |= stock != m_rowValues[row];
        m_rowValues[row] = stock;
    }
    if (admin) {
        int clicked = -1;
        // Stops at the first row with a click, so at most one row is stepped in a tick, and plus
        // wins over minus in the same row.
        for (int row = 0; row < kKontorRows && clicked < 0; ++row) {
            int32_t v = BoxValue(m_boxes[row]);
            const bool plus = m_rowPlus[row].WasClicked();
            const bool minus = !plus && m_rowMinus[row].WasClicked();
            if (plus || minus) {
                if (plus && v + 1 <= kKontorMaxAmount)
                    m_boxes[row].SetValue(++v);
                if (minus && v - 1 >= 0)
                    m_boxes[row].SetValue(--v);
                PostAutotrade(row, v);
                // The value was just posted, so the focus code below must not find a difference
                // and post it again.
                if (row == m_focusedRow)
                    m_postedValue = v;
                clicked = row;
                changed = true;
            } else {
                m_rowMinus[row].SetEnabled(v != 0);
                m_rowPlus[row].SetEnabled(v != kKontorMaxAmount);
            }
        }
        // The focused box posts when its value changed since its last post, and once more when
        // the focus leaves it, rather than on every tick.
        int focused = -1;
        for (int row = 0; row < kKontorRows && focused < 0; ++row)
            if (m_boxes[row].IsActive())
                focused = row;
        // The box left behind posts its last value. The new one only records its present value, so
        // that gaining the focus posts nothing by itself.
        if (focused != m_focusedRow) {
            if (m_focusedRow >= 0)
                PostAutotrade(m_focusedRow, BoxValue(m_boxes[m_focusedRow]));
            m_focusedRow = focused;
            m_postedValue = focused >= 0 ? BoxValue(m_boxes[focused]) : -1;
        } else if (focused >= 0) {
            const int32_t v = BoxValue(m_boxes[focused]);
            if (v != m_postedValue) {
                PostAutotrade(focused, v);
                m_postedValue = v;
                changed = true;
            }
        }
    }
    if (m_actionButton.WasClicked()) {
        GameCommand cmd;
        cmd.type = CMD_KONTOR_ADMINISTRATOR;
        cmd.p1 = LocalPlayer();
        cmd.p2 = static_cast<uint32_t>(m_town);
        cmd.p3 = admin ? 1 : 0;
        if (admin) {
            // Clears each amount and posts the zeros ahead of the dismissal, so the commands reach
            // the session in that order.
            for (int row = 0; row < kKontorRows; ++row) {
                m_boxes[row].SetValue(0);
                PostAutotrade(row, 0);
            }
            // Forgets the focused row, so that losing the focus is not taken as a reason to post
            // it once more.
            m_focusedRow = -1;
        }
        static_cast<void>(g_GameSession.PostCommand(cmd));
        changed = true;
    }
    if (changed)
        Changed();
}

// ---- drawing ----

const CPackedTexture* CKontorParchment::UnitSign(int good) const {
    return g_GoodIsBarrel[good] ? g_BarrelSignTexture : g_LoadSignTexture;
}

// The text ends at x and the sign begins there, so a column of figures lines up whatever their
// length.
void CKontorParchment::DrawFigure(intptr_t target, int32_t font, int32_t x, int32_t y, const char* text,
                                  uint32_t colour, const CPackedTexture* sign) {
    DrawTextIn(target, font, x, y, text, kAlignRight, colour);
    DrawPicture(target, sign, x, y);
}

void CKontorParchment::Draw(intptr_t target, Point3) {
    if (!IsVisible())
        return;
    // The destination is set for the whole page because m_text takes no target of its own; it and
    // the colour are put back at the end.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    // The banner spells out what kPageNames shortens for the purchase page. A negative m_page must
    // not reach the array.
    const char* title = m_page == PAGE_PURCHASE ? "Automatic purchase"
                        : m_page >= 0           ? kPageNames[m_page]
                                                : "";
    if (m_page >= 0)
        m_text.DrawTitleBanner(title, *this);
    switch (m_page) {
    case PAGE_OVERVIEW: DrawOverview(target); break;
    case PAGE_GOODS: DrawGoods(target); break;
    case PAGE_WEAPONS: DrawWeapons(target); break;
    case PAGE_WAREHOUSE: DrawWarehouse(target); break;
    case PAGE_PURCHASE: DrawPurchase(target); break;
    case PAGE_PERSONAL: DrawPersonal(target); break;
    default: break;
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}

void CKontorParchment::DrawOverview(intptr_t target) {
    const CKontor* office = Office();
    if (!office)
        return;
    const int32_t x0 = m_position.x + 50, y0 = m_position.y + 100;
    DrawTextIn(target, 0, x0, y0, ("Balance " + m_weekText).c_str(), kAlignLeft, kBlack);
    DrawTextIn(target, 0, x0 + 300, y0, "Prognose", kAlignCentre, kBlack);
    for (int s = 0; s < 5; ++s) {
        const int32_t y = y0 + 20 + 20 * s;
        DrawTextIn(target, 1, x0, y, kBalanceLabels[s], kAlignLeft, kBlack);
        DrawFigure(target, 1, x0 + 200, y, Format("%i", m_balance[2 * s + 1]).c_str(), kBlack,
                   g_CurrencySignTexture);
        DrawFigure(target, 1, x0 + 300, y, Format("%i", m_balance[2 * s]).c_str(), kBlack,
                   g_CurrencySignTexture);
    }
    DrawTextIn(target, 0, x0, y0 + 130, "Sum", kAlignLeft, kBlack);
    DrawFigure(target, 0, x0 + 200, y0 + 130, Format("%i", m_lastWeekSum).c_str(), kBlack,
               g_CurrencySignTexture);
    DrawFigure(target, 0, x0 + 300, y0 + 130, Format("%i", m_forecastSum).c_str(), kBlack,
               g_CurrencySignTexture);
    DrawTextIn(target, 0, x0, y0 + 160, "Buildings", kAlignLeft, kBlack);
    const int32_t housing =
        office->m_housingCapacity[0] + office->m_housingCapacity[1] + office->m_housingCapacity[2];
    const struct {
        const char* left;
        int32_t count;
        const char* right;
        int32_t value;
        int32_t max;
    } rows[2] = {{"Businesses", m_buildings[0], "Workers", m_buildings[2], office->m_workerCapacity},
                 {"Dwellings", m_buildings[1], "Tenants", m_buildings[3], housing}};
    for (int r = 0; r < 2; ++r) {
        const int32_t y = y0 + 180 + 20 * r;
        DrawTextIn(target, 1, x0, y, rows[r].left, kAlignLeft, kBlack);
        DrawTextIn(target, 1, x0 + 130, y, Format("%i", rows[r].count).c_str(), kAlignRight, kBlack);
        DrawTextIn(target, 1, x0 + 150, y, rows[r].right, kAlignLeft, kBlack);
        DrawTextIn(target, 1, x0 + 250, y, Format("%i", rows[r].value).c_str(), kAlignRight, kBlack);
        DrawTextIn(target, 1, x0 + 255, y, Format("(max. %i)", rows[r].max).c_str(), kAlignLeft, kBlack);
    }
    int32_t y = y0 + 240;
    // Nonzero upper 16 bits of m_status mark the shortage; the two lines of notice push what
    // follows down by 40.
    if ((office->m_goods.m_status >> 16) != 0) {
        DrawTextIn(target, 1, x0, y0 + 220, "A few businesses did not get all the required", kAlignLeft,
                   kRed);
        DrawTextIn(target, 1, x0, y0 + 240, "raw materials last week.", kAlignLeft, kRed);
        y += 40;
    }
    const CTrader* trader = LocalTraderRecord();
    DrawTextIn(target, 0, x0, y, "Social status in this town", kAlignLeft, kBlack);
    if (trader)
        DrawTextIn(target, 1, x0, y + 20, TitleIn(*trader, m_town), kAlignLeft, kBlack);
    const CCaptain* admin = g_Fleet.GetCaptain(office->m_administrator);
    if (admin) {
        const std::string line = Format("%s %i", "The trading office administrator receives", admin->m_wage);
        DrawTextIn(target, 1, x0, y + 40, line.c_str(), kAlignLeft, kBlack);
        // The sentence is drawn in three parts, so its first part is measured to set the currency
        // sign and the rest behind it.
        const int32_t after = x0 + FontOrFirst(1).GetTextWidth(line.c_str()) + 2;
        DrawPicture(target, g_CurrencySignTexture, after, y + 40);
        DrawTextIn(target, 1, after + 18, y + 40, "per day.", kAlignLeft, kBlack);
    } else {
        DrawTextIn(target, 1, x0, y + 40, "No trading office administrator employed.", kAlignLeft, kBlack);
    }
}

void CKontorParchment::DrawGoods(intptr_t target) {
    const int32_t x0 = m_position.x + 100, y = m_position.y + 50;
    DrawTextIn(target, 0, x0, y, "Goods", kAlignRight, kBlack);
    DrawTextIn(target, 0, x0 + 80, y, "Stock", kAlignRight, kBlack);
    DrawTextIn(target, 0, x0 + 160, y, "Production", kAlignRight, kBlack);
    DrawTextIn(target, 0, x0 + 240, y, "Consumption", kAlignRight, kBlack);
    for (int row = 0; row < kKontorRows; ++row) {
        const int32_t ry = y + 20 + 20 * row;
        const float stock = static_cast<float>(m_rowValues[row]);
        // Stock below the consumption turns red, for instance 3 in stock against 3.5.
        const bool low = stock < m_consumption[row];
        DrawTextIn(target, 1, x0, ry, g_GoodNames[row], kAlignRight,
                   low || m_understaffed[row] ? kRed : kBlack);
        // Zero figures are left blank, except that an understaffed good still gets its production
        // of 0.0 in red.
        if (m_rowValues[row] != 0)
            DrawFigure(target, 1, x0 + 60, ry, Format("%i", m_rowValues[row]).c_str(), low ? kRed : kBlack,
                       UnitSign(row));
        if (m_production[row] != 0.0f || m_understaffed[row])
            DrawFigure(target, 1, x0 + 140, ry,
                       Format("%10.1f", static_cast<double>(m_production[row])).c_str(),
                       m_understaffed[row] ? kRed : kBlack, UnitSign(row));
        if (m_consumption[row] != 0.0f)
            DrawFigure(target, 1, x0 + 220, ry,
                       Format("%10.1f", static_cast<double>(m_consumption[row])).c_str(),
                       m_consumption[row] > stock ? kRed : kBlack, UnitSign(row));
    }
}

void CKontorParchment::DrawWeapons(intptr_t target) {
    const int32_t w = m_size.x;
    const int32_t left = m_position.x + w / 2 - w / 6, right = m_position.x + w / 2 + w / 6;
    const int32_t y = m_position.y + 50;
    DrawTextIn(target, 0, left, y, "Goods", kAlignCentre, kBlack);
    DrawTextIn(target, 0, right, y, "Stock", kAlignCentre, kBlack);
    for (int k = 0; k < 10; ++k) {
        DrawTextIn(target, 1, left, y + 20 + 20 * k, kWeaponNames[k], kAlignCentre, kBlack);
        DrawTextIn(target, 1, right, y + 20 + 20 * k, Format("%i", m_rowValues[k]).c_str(), kAlignCentre,
                   kBlack);
    }
}

void CKontorParchment::DrawWarehouse(intptr_t target) {
    const int32_t wx = m_position.x, wy = m_position.y;
    const int32_t y0 = wy + 70;
    const struct {
        const char* label;
        int32_t value;
        const CPackedTexture* sign;
    } block[4] = {{"Required storage capacity", m_required, g_LoadSignTexture},
                  {"Own warehouse", m_own, g_LoadSignTexture},
                  {"additionally rented", m_rented, g_LoadSignTexture},
                  {"Cost (per day)", m_rented, g_CurrencySignTexture}};
    for (int i = 0; i < 4; ++i) {
        DrawTextIn(target, 1, wx + 80, y0 + 20 * i, block[i].label, kAlignLeft, kBlack);
        DrawFigure(target, 1, wx + 280, y0 + 20 * i, Format("%i", block[i].value).c_str(), kBlack,
                   block[i].sign);
    }
    const CKontor* office = Office();
    const bool running = office && office->m_buildDays != 0;
    if (m_selection >= CKontor::kMaxExtensionLevel && !running) {
        m_text.Draw("\\c\\f1_This trading office cannot be extended any more.", wx + 20, wy + m_size.y / 2,
                    m_size.x - 40, kBlack);
        return;
    }
    if (m_ordered) {
        const std::string line = Format("%s %i", "Extension to", m_targetCapacity);
        const int32_t y = wy + m_size.y / 2;
        DrawTextIn(target, 1, wx + 40, y, line.c_str(), kAlignLeft, kBlack);
        const int32_t after = wx + 40 + FontOrFirst(1).GetTextWidth(line.c_str()) + 2;
        DrawPicture(target, g_LoadSignTexture, after, y);
        DrawTextIn(target, 1, after + 20, y, "Was ordered.", kAlignLeft, kBlack);
        DrawTextIn(target, 1, wx + 40, y + 20,
                   Format("%s %i %s.", "Remaining construction time", m_remainingDays, "days").c_str(),
                   kAlignLeft, kBlack);
        return;
    }
    Point3 minusAt{}, plusAt{};
    m_minus.GetPosition(&minusAt);
    m_plus.GetPosition(&plusAt);
    DrawTextIn(target, 0, wx + 20, minusAt.y - 20, "Extend warehouse", kAlignLeft, kBlack);
    DrawTextIn(target, 1, wx + 20, minusAt.y, "Extend warehouse to", kAlignLeft, kBlack);
    // Centre of the gap between the buttons: minus at 300 and 20 wide with plus at 380 gives 350.
    const int32_t middle = (minusAt.x + m_minus.GetWidth() + plusAt.x) / 2;
    DrawFigure(target, 1, middle + 6, minusAt.y + 5, Format("%i", Capacity(m_selection + 1)).c_str(), kBlack,
               g_LoadSignTexture);
    const CPackedTexture* kohle = g_TextureRegistry.Find(m_kohleId);
    const CPackedTexture* time = g_TextureRegistry.Find(m_timeId);
    const int32_t minusMid = minusAt.x + m_minus.GetWidth() / 2, plusMid = plusAt.x + m_plus.GetWidth() / 2;
    TexRect rect{};
    int32_t pictureHeight = 32;
    if (kohle && kohle->GetRect(0, &rect)) {
        DrawPicture(target, kohle, minusMid - rect.width / 2, minusAt.y + 30);
        pictureHeight = rect.height;
    }
    if (time && time->GetRect(0, &rect))
        DrawPicture(target, time, plusMid - rect.width / 2, plusAt.y + 30);
    DrawTextIn(target, 1, minusMid, minusAt.y + 32 + pictureHeight, Format("%i", m_costs.money).c_str(),
               kAlignCentre, kBlack);
    DrawTextIn(target, 1, plusMid, plusAt.y + 32 + pictureHeight,
               Format("%i %s", m_costs.buildDays, "days").c_str(), kAlignCentre, kBlack);

    Point3 table{};
    m_chart.GetPosition(&table);
    const int32_t headY = table.y + 30;
    DrawTextIn(target, 0, wx + 20, headY, "Raw material requirement", kAlignLeft, kBlack);
    // The headings end where their column groups of the table end.
    const int32_t groups[3][2] = {{0, 3}, {4, 6}, {7, 9}};
    const char* headings[3] = {"in stock", "buy", "Costs"};
    for (int g = 0; g < 3; ++g) {
        int32_t edge = table.x;
        // Adds the widths up to the group's last column and the spacing between them, but not the
        // one behind it: four columns of 40 with a spacing of 5 end 175 from the table's left.
        for (int c = 0; c <= groups[g][1]; ++c)
            edge += m_chart.GetColumnWidth(c) + (c < groups[g][1] ? m_chart.GetColumnSpacing(c) : 0);
        DrawTextIn(target, 0, edge, headY, headings[g], kAlignRight, kBlack);
    }
    const int32_t pitch = std::max(1, m_chart.GetRowHeight() + m_chart.GetRowSpacing());
    for (int m = 0; m < 3; ++m) {
        const int32_t y = headY + 20 + pitch * m;
        const uint32_t colour = m_costs.missing[m] ? kRed : kBlack;
        const CPackedTexture* sign =
            m == KontorExtensionCosts::IRON_GOODS ? g_BarrelSignTexture : g_LoadSignTexture;
        DrawTextIn(target, 1, wx + 20, y, kMaterialNames[m], kAlignLeft, colour);
        DrawFigure(target, 1, wx + 20 + 120, y, Format("%i", m_costs.needed[m]).c_str(), colour, sign);
        DrawFigure(target, 1, wx + 20 + 200, y, Format("%i", m_costs.available[m]).c_str(), colour, sign);
        DrawFigure(target, 1, wx + 20 + 260, y, Format("%i", m_costs.bought[m]).c_str(), colour, sign);
        DrawFigure(target, 1, wx + 20 + 345, y, Format("%i", m_costs.marketCost[m]).c_str(), colour,
                   g_CurrencySignTexture);
    }
    // The price of the extension itself plus the market costs of the three materials; the line
    // turns red when money is missing.
    const int32_t total =
        m_costs.money + m_costs.marketCost[0] + m_costs.marketCost[1] + m_costs.marketCost[2];
    m_text.Draw(Format("\\f0_The total costs amount to %i\\C.", total).c_str(), wx + 20,
                headY + 20 + pitch * 3 + 10, m_size.x - 40, m_costs.moneyMissing != 0 ? kRed : kBlack);
}

void CKontorParchment::DrawPurchase(intptr_t target) {
    const int32_t x0 = m_position.x + 100, y = m_position.y + 50;
    if (!m_boxes[0].IsVisible()) {
        m_text.Draw(
            "\\f1_You have to employ a trading office administator in order to make automatic purchases "
            "possible.",
            m_position.x + 50, m_position.y + 440, m_size.x - 100, kBlack);
        return;
    }
    DrawTextIn(target, 0, x0, y, "Goods", kAlignRight, kBlack);
    DrawTextIn(target, 0, x0 + 80, y, "Stock", kAlignRight, kBlack);
    DrawTextIn(target, 0, x0 + 243, y, "Minimum amount", kAlignRight, kBlack);
    for (int row = 0; row < kKontorRows; ++row) {
        const int32_t ry = m_position.y + 70 + 20 * row;
        DrawTextIn(target, 1, x0, ry, g_GoodNames[row], kAlignRight, kBlack);
        if (m_rowValues[row] != 0)
            DrawFigure(target, 1, x0 + 60, ry, Format("%i", m_rowValues[row]).c_str(), kBlack, UnitSign(row));
        DrawPicture(target, UnitSign(row), x0 + 208, ry);
    }
}

// Builds headings and texts in turn, six lines for a trader without a spouse. With one, six more
// follow and then two closing lines without a heading, fourteen in all. DrawPersonal depends on
// this order and on the positions 6 and 12. An empty list means there is no trader.
std::vector<std::string> CKontorParchment::PersonalLines() const {
    std::vector<std::string> lines;
    const CTrader* trader = LocalTraderRecord();
    if (!trader)
        return lines;
    const uint32_t tick = g_World.m_tick;
    const bool male = (trader->m_male & 1) != 0;
    const char* word = CTrader::GetRankLevelText(trader->GetRankLevel());
    lines.push_back("Name");
    lines.push_back(Format("\\f1_%s %s (%s %s)\nage %i", trader->m_firstName ? trader->m_firstName : "",
                           trader->m_familyName ? trader->m_familyName : "", word ? word : "",
                           TitleIn(*trader, trader->m_homeTown),
                           (tick - trader->m_birthTick) / kTicksPerYear));
    lines.push_back("Date of birth");
    lines.push_back(
        Format("on %s in %s", DateText(trader->m_birthTick).c_str(), GetTownName(trader->m_birthTown)));
    lines.push_back("Home town");
    lines.push_back(GetTownName(trader->m_homeTown));
    // A spouse town outside the table means that there is no spouse.
    if (trader->m_spouseTown >= kTownCount)
        return lines;
    // The spouse's first name from the list of the other sex, read without touching the record.
    const uint8_t firstIndex = male ? static_cast<uint8_t>(trader->m_spouseFirstName | kFemaleNameBit)
                                    : static_cast<uint8_t>(trader->m_spouseFirstName & ~kFemaleNameBit);
    const char* spouseName = g_NameGenerator.GetFirstName(firstIndex);
    const uint32_t spouseBirth = static_cast<uint32_t>(trader->m_value1);
    lines.push_back(std::string("Name ") + (male ? "of wife" : "of husband"));
    // The unsigned subtraction still gives the right age when the birth lies before tick 0 and is
    // stored wrapped round: birth -100 and tick 50 make 150 ticks.
    lines.push_back(
        Format("%s, %s %i", spouseName ? spouseName : "", "Age", (tick - spouseBirth) / kTicksPerYear));
    lines.push_back("Date of birth");
    lines.push_back(Format("on %s in %s", DateText(spouseBirth).c_str(), GetTownName(trader->m_spouseTown)));
    lines.push_back("Children");
    const uint8_t children = trader->m_spouseBytes[0];
    lines.push_back(children ? Format("%i", children) : std::string("none"));
    const uint8_t standing = trader->m_spouseStandingA;
    // A standing from 4 up leaves the word out instead of reading past the array.
    lines.push_back(std::string(male ? "Your wife is" : "Your husband is") + " " +
                    (standing < 4 ? kStandingWords[standing] : "") + " by the citizens of " +
                    GetTownName(m_town));
    const uint8_t influence = trader->m_spouseStandingB;
    lines.push_back(influence < 4 ? std::string("and ") + kInfluenceTexts[influence] : std::string("and"));
    return lines;
}

void CKontorParchment::DrawPersonal(intptr_t target) {
    const std::vector<std::string> lines = PersonalLines();
    // Fewer than six lines means there is no trader record, and lines[1] must not be read then.
    if (lines.size() < 6)
        return;
    const int32_t x = m_position.x + 40;
    int32_t y = m_position.y + 60;
    DrawTextIn(target, 0, x, y, lines[0].c_str(), kAlignLeft, kBlack);
    // This text has a line break and may wrap further, so the next pair starts from the height
    // Draw reports.
    y = m_text.Draw(lines[1].c_str(), x, y + 20, m_size.x - 80, kBlack) + 20;
    for (size_t i = 2; i + 1 < lines.size() && i < 12; i += 2) {
        DrawTextIn(target, 0, x, y, lines[i].c_str(), kAlignLeft, kBlack);
        DrawTextIn(target, 1, x, y + 20, lines[i + 1].c_str(), kAlignLeft, kBlack);
        // Index 6 is the heading of the spouse's name, so the page of a trader without a spouse,
        // which has only six lines, shows no face.
        if (i == 6) {
            const CTrader* trader = LocalTraderRecord();
            if (const CPackedTexture* face =
                    trader ? g_TextureRegistry.Find(kFaceList + trader->m_byteAfterOptions) : nullptr)
                DrawPicture(target, face, x + 247, y);
        }
        y += 40;
    }
    for (size_t i = 12; i < lines.size(); ++i, y += 20)
        DrawTextIn(target, 1, x, y, lines[i].c_str(), kAlignLeft, kBlack);
}
