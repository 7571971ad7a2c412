/*
 * Shows a town's trade goods on one of three pages: stock with prices, weekly production or weekly
 * consumption. Open fixes the town and leaves the page unset; SelectPage then chooses a page and
 * fills the figures. From there Tick recomputes them through ComputeColumns and asks for a repaint
 * when one has changed. Drawing reads the stored figures and computes none of its own except the
 * consumption total. Close also dismisses the side page that belongs to the window.
 */
#include "buildings/MarketHallParchment.h"

#include <cstdio>

#include "2DLib/GameWindow.h"
#include "2DLib/MenuBase.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/BuildingPages.h"
#include "buildings/InfoPageDraw.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldChains.h"

using namespace infopage;

namespace {

constexpr int32_t kDepth = 100;
constexpr int32_t kCloseTemplate = 5;
constexpr int32_t kNoProducer = -1;

const char* const kTitles[CMarketHallParchment::kPageCount] = {"Stock of goods", "Weekly production",
                                                               "Weekly consumption"};
// The workforce type that produces each trade good; spices come from no town business.
constexpr int32_t kProducerType[kTradeGoodsCount] = {8,           9,  4, 5, 12, 7,  0,  15, 11, 3,
                                                     kNoProducer, 10, 6, 9, 14, 18, 13, 20, 16, 17};

// Text beyond 63 characters is cut off, which a single integer cannot reach.
std::string Format(const char* format, auto... args) {
    char text[64];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Internal units as whole barrels or loads, rounded to the nearest.
int32_t Rounded(double units, int good) { return static_cast<int32_t>(units / GoodUnitSize(good) + 0.5); }

const CPackedTexture* UnitSign(int good) {
    return g_GoodIsBarrel[good] ? g_BarrelSignTexture : g_LoadSignTexture;
}

}  // namespace

CMarketHallParchment::CMarketHallParchment() : CBuildingWindow("CMarketHallParchment") {
    m_closeButton.SetVisible(false);
}

CMarketHallParchment::~CMarketHallParchment() = default;

std::string CMarketHallParchment::GetClassName() const { return "CMarketHallParchment"; }

bool CMarketHallParchment::LoadFromIni(const char* file, int32_t section) {
    CBuildingWindow::LoadFromIni(file, section);
    // The list is taken once until it is released, and the file name is kept because
    // ReleaseControls has to name the same file to give it back.
    if (file && !m_listLoaded) {
        m_listLoaded = g_TextureRegistry.LoadList(file, kBuildingWindowList);
        m_listFile = file;
    }
    return true;
}

void CMarketHallParchment::ReleaseControls() {
    if (m_listLoaded)
        g_TextureRegistry.ReleaseList(m_listFile.c_str(), kBuildingWindowList);
    // Clearing the flag lets a later LoadFromIni take the list again and keeps a second release
    // from giving it back twice.
    m_listLoaded = false;
    m_closeButton.Reset();
}

void CMarketHallParchment::Open() {
    if (IsVisible())
        return;
    const uint8_t town = ShownTown();
    // A town number outside the table becomes 0, so m_town can index g_Towns without further
    // checks.
    m_town = town < kTownCount ? town : 0;
    AddToTopScreen(this);
    Point3 viewAt{};
    Point3 view{g_ScreenWidth, g_ScreenHeight, 0};
    // Without a town view the window is centred on the screen instead. With a view starting at x
    // 200 and 600 wide, a window 400 wide gets its left edge at 200 + (600 - 400) / 2 = 300.
    if (CDrawable* townView = GetParchmentViews().townView) {
        townView->GetPosition(&viewAt);
        townView->GetSize(&view);
    }
    SetPosition(viewAt.x + (view.x - m_size.x) / 2, viewAt.y + (view.y - m_size.y) / 2, kDepth);
    CParchmentBase::Open();
    g_SharedButtons[kCloseTemplate].CopyTo(&m_closeButton);
    // The button's own width and height enter its place, so the template has to be copied before
    // this. It lies one depth step from the window.
    m_closeButton.SetPosition(m_position.x + m_size.x - 3 - m_closeButton.GetWidth(),
                              m_position.y + m_size.y - 3 - m_closeButton.GetHeight(), kDepth + 1);
    AddToTopScreen(&m_closeButton);
    m_closeButton.SetVisible(true);
    SetVisible(true);
    // With no page set, ComputeColumns returns at once and Draw puts out no text until SelectPage
    // is called.
    m_page = PAGE_NONE;
}

void CMarketHallParchment::Close() {
    if (IsOpen())
        CParchmentBase::Close();
    RemoveFromTopScreen(this);
    RemoveFromTopScreen(&m_closeButton);
    m_closeButton.Reset();
    SetVisible(false);
    m_page = PAGE_NONE;
    if (g_MarketHallPage) {
        const int32_t state = g_MarketHallPage->GetMenuState();
        // A side page that is opening or open is dismissed with the window; in other states the
        // menu is left as it is.
        if (state == kMenuOpening || state == kMenuOpen)
            CMenuBase::SwitchTo(nullptr, 0);
    }
}

void CMarketHallParchment::ExcludeFromClip() {
    if (!IsVisible())
        return;
    // Takes the window's rectangle out of the current clip area, so what is drawn afterwards under
    // that clip does not touch it.
    const DodRect rect = ScreenRect();
    dod_SubClipRect_4i(rect.left, rect.top, rect.right, rect.bottom);
}

void CMarketHallParchment::InvalidateRect(const DodRect&) {}

void CMarketHallParchment::SelectPage(int page) {
    m_page = page >= 0 && page < kPageCount ? page : PAGE_NONE;
    // The result is ignored on purpose: title and headings differ between pages even when the
    // figures happen to be equal, so the whole window is repainted.
    ComputeColumns();
    g_ScreenList.AddDirtyRect(ScreenRect());
}

bool CMarketHallParchment::TownHasProducer(int town, int good) {
    if (town < 0 || town >= kTownCount || good < 0 || good >= kTradeGoodsCount)
        return false;
    const CTown& t = g_Towns[town];
    // Train oil is decided by a value of the town itself, not by the workers of a business.
    if (good == GOOD_TRAIN_OIL)
        return t.m_townWord > 0;
    const int32_t type = kProducerType[good];
    // Spices and the first workforce types never count as the town's producers.
    if (type < 3)
        return false;
    return t.m_businesses[type].m_workers > 0;
}

// Builds the new figures in a local table first, then compares and stores them in one pass. With
// no page set the stored figures stay as they were.
bool CMarketHallParchment::ComputeColumns() {
    if (m_page == PAGE_NONE)
        return false;
    const CTown& town = g_Towns[m_town];
    int32_t next[3][kTradeGoodsCount] = {};
    for (int good = 0; good < kTradeGoodsCount; ++good) {
        const int32_t unit = GoodUnitSize(good);
        const int32_t stock = town.m_goods.m_stock[good];
        if (m_page == PAGE_STOCK) {
            // The stock page cuts to whole units while the other pages round: with a unit size of
            // 10, a stock of 19 shows as 1 here and as 2 there.
            next[0][good] = stock / unit;
            next[1][good] = g_PriceTable.GetPurchaseCost(good, m_town, unit);
            next[2][good] = g_PriceTable.GetSaleRevenue(good, m_town, unit);
            continue;
        }
        next[0][good] = Rounded(stock, good);
        if (m_page == PAGE_PRODUCTION) {
            // Today's amount times seven stands for the week, and it is scaled before rounding so
            // that small outputs survive. With a unit size of 10, 3 a day gives 21 / 10 + 0.5, cut
            // to 2; rounding first would give 0.
            next[1][good] = Rounded(7.0 * town.m_goods.m_producedToday[good], good);
            // The offices are summed in internal units and rounded once, so several small outputs
            // can add up to a visible one.
            int64_t offices = 0;
            for (uint16_t k : TownKontors(town))
                offices += g_World.GetKontor(k)->m_goods.m_producedToday[good];
            next[2][good] = Rounded(7.0 * static_cast<double>(offices), good);
        } else {
            next[1][good] = Rounded(7.0 * town.m_demandToday[good], good);
            const int32_t used = town.m_goods.m_usedToday[good];
            const int32_t businesses = Rounded(7.0 * used, good);
            // A little consumption still shows.
            next[2][good] = businesses == 0 && used != 0 ? 1 : businesses;
        }
    }
    // Outside the production page the flags are false, so changing the page clears them too.
    bool producer[kTradeGoodsCount] = {};
    for (int good = 0; good < kTradeGoodsCount; ++good)
        producer[good] = m_page == PAGE_PRODUCTION && TownHasProducer(m_town, good);
    bool changed = false;
    for (int c = 0; c < 3; ++c)
        for (int good = 0; good < kTradeGoodsCount; ++good) {
            // The loop does not stop at the first difference, because the remaining cells still
            // have to be stored.
            changed |= next[c][good] != m_columns[c][good];
            m_columns[c][good] = next[c][good];
        }
    for (int good = 0; good < kTradeGoodsCount; ++good) {
        changed |= producer[good] != m_producer[good];
        m_producer[good] = producer[good];
    }
    return changed;
}

void CMarketHallParchment::Tick() {
    if (m_closeButton.WasClicked()) {
        Close();
        return;
    }
    if (!IsVisible())
        return;
    if (ComputeColumns()) {
        DodRect rect = ScreenRect();
        // Figures end 140 pixels or more from the left edge, so a changed figure leaves the first
        // 60 pixels alone and they need no repaint.
        rect.left += 60;
        g_ScreenList.AddDirtyRect(rect);
    }
}

// A zero is left blank, except that a producing town shows its 0 in the town column of the
// production page. Column 3 is not stored: it is the total of columns 1 and 2 and exists on the
// consumption page alone.
bool CMarketHallParchment::ShowsFigure(int column, int good) const {
    if (m_page == PAGE_NONE || column < 0 || column > 3 || good < 0 || good >= kTradeGoodsCount)
        return false;
    if (m_page == PAGE_CONSUMPTION && column == 3)
        return m_columns[1][good] + m_columns[2][good] != 0;
    if (column == 3)
        return false;
    if (m_page == PAGE_PRODUCTION && column == 1 && m_producer[good])
        return true;
    return m_columns[column][good] != 0;
}

void CMarketHallParchment::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!IsVisible() || !VisibleAreaAt(*this, origin, &r))
        return;
    // Destination and colour are state shared with other drawing code, so the old values are put
    // back at the end.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    if (m_page != PAGE_NONE) {
        for (int good = 0; good < kTradeGoodsCount; ++good)
            DrawTextIn(target, 1, m_position.x + 100, m_position.y + 70 + 20 * good, g_GoodNames[good],
                       kAlignRight, kBlack);
        DrawPage(target);
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}

// Indexes its tables with m_page, so a page must be set; Draw checks that.
void CMarketHallParchment::DrawPage(intptr_t target) {
    m_text.DrawTitleBanner(kTitles[m_page], *this);
    const int32_t x0 = m_position.x + 100, y = m_position.y + 50;
    struct Column {
        int32_t heading;
        const char* text;
    };
    static const Column kHeadings[3][5] = {
        {{0, "Goods"}, {80, "Stock"}, {160, "buy from"}, {240, "sell to"}, {-1, nullptr}},
        {{0, "Goods"}, {80, "Stock"}, {160, "Town"}, {240, "Trader"}, {-1, nullptr}},
        {{0, "Goods"}, {60, "Stock"}, {120, "Citizen"}, {190, "Businesses"}, {250, "Total"}}};
    for (const Column& c : kHeadings[m_page])
        if (c.text)
            DrawTextIn(target, 0, x0 + c.heading, y, c.text, kAlignRight, kBlack);
    // The x where a figure ends and its sign is placed, 20 pixels left of the heading's right
    // edge; -1 marks a column the page does not have.
    static const int32_t kFigureX[3][4] = {{60, 140, 220, -1}, {60, 140, 220, -1}, {40, 100, 170, 230}};
    for (int good = 0; good < kTradeGoodsCount; ++good) {
        // Meets the goods names that Draw puts at 70 + 20 * good, since y already holds 50.
        const int32_t ry = y + 20 + 20 * good;
        for (int column = 0; column < 4; ++column) {
            if (kFigureX[m_page][column] < 0 || !ShowsFigure(column, good))
                continue;
            // The total adds the two rounded figures, so it agrees with what stands beside it.
            const int32_t value =
                column == 3 ? m_columns[1][good] + m_columns[2][good] : m_columns[column][good];
            const CPackedTexture* sign =
                m_page == PAGE_STOCK && column > 0 ? g_CurrencySignTexture : UnitSign(good);
            const int32_t x = x0 + kFigureX[m_page][column];
            DrawTextIn(target, 1, x, ry, Format("%i", value).c_str(), kAlignRight, kBlack);
            DrawPicture(target, sign, x, ry);
        }
    }
    if (m_page == PAGE_CONSUMPTION)
        m_text.Draw("\\c\\f0_Only city businesses taken into consideration.", m_position.x + 65,
                    y + 20 + 20 * kTradeGoodsCount + 30, m_size.x - 130, kBlack);
}
