/*
 * Shows and edits the goods orders of one trade route stop, one table row for each good. Open
 * copies the stop's record into boxes and buttons; from then on Tick polls them each frame, first
 * ApplyEdits for amounts, prices, paging and undo, then InputStep for closing, row dragging and
 * order kinds. Changes are not written to the record but sent by Post as game commands. m_stop is
 * the open stop and -1 while closed, and either step can close the parchment, so it is tested
 * again after each. m_rowGood maps rows to goods, while the other tables are indexed by good.
 */
#include "dialogs/AutoTradeParchment.h"

#include "2DLib/AnimButton.h"
#include "2DLib/GameWindow.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "common/CommandTypes.h"
#include "common/Goods.h"
#include "files/IniCache.h"
#include "fleet/Fleet.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "world/TownNames.h"
#include "world/TradeRoutePool.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

CAutoTradeParchment* g_AutoTradeParchment = nullptr;

namespace {

constexpr uint32_t kGoodName = 0xFF006700u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kBoxPaper = 0xFFF4ECD4u;
constexpr uint32_t kTitleShadow = 0xFFEFD7C0u;
constexpr int32_t kTitleFont = 3;
// The table's columns.
constexpr int kHandleColumn = 0, kOrderColumn = 1, kAmountMinusColumn = 2, kAmountColumn = 3,
              kAmountPlusColumn = 5, kLimitColumn = 6, kPriceMinusColumn = 7, kPriceColumn = 8,
              kPricePlusColumn = 9;

// Two numbers are enough, the third then stays 0: "12 40" gives (12, 40, 0). With fewer than two
// the whole position falls back to zero.
Point3 ReadPos(const char* section, const char* key, const char* file) {
    char text[64];
    g_IniCache.GetString(section, key, "0 0 0", text, sizeof text, file);
    Point3 p{};
    if (std::sscanf(text, "%d %d %d", &p.x, &p.y, &p.z) < 2)
        p = {};
    return p;
}

// Picks the index of a shared button by the column's width; a width of 40 gives 2, and anything
// above 96 gives 4.
int32_t TemplateForWidth(int32_t width) {
    if (width <= 16)
        return 0;
    if (width <= 32)
        return 1;
    if (width <= 48)
        return 2;
    return width <= 96 ? 3 : 4;
}

// The number at the start of a box's text; -1 for an empty box.
int32_t BoxNumber(const CNumberEditBox& box) {
    const std::string& text = box.GetText();
    // Text that doesn't begin with a digit counts as empty too, so the "-" shown in the price box
    // of an office order reads as -1.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return -1;
    // The cap is applied while the value is still a long, so a very long number cannot overflow
    // the 32-bit result.
    return static_cast<int32_t>(std::min<long>(std::strtol(text.c_str(), nullptr, 10), 1000000000L));
}

void DrawText(intptr_t target, int32_t font, int32_t x, int32_t y, const char* text, uint8_t mode,
              uint32_t colour) {
    CSGLFont& f = FontOrFirst(font);
    const uint32_t old = dod_SetConstantColor(colour);
    f.DrawText(target, x, y, text, mode);
    dod_SetConstantColor(old);
}

// Town and player are checked against their counts before the lookup, so an out-of-range town
// simply has no office.
bool HasOffice(uint8_t town) {
    const uint32_t player = g_GameSession.m_currentPlayer;
    return town < kTownCount && player < g_World.GetTraderCount() &&
           g_World.FindKontor(static_cast<uint16_t>(player), town, false) != nullptr;
}

}  // namespace

// The order kind isn't stored; it follows from the signs. An amount of 0 is no order whatever the
// price. A negative price buys from the town and a positive one sells to it; at price 0 a positive
// amount is taken from the office and a negative one brought to it. So price -120 with amount 500
// is FromTown, and price 0 with amount -500 is ToKontor. AmountOf and PriceOf produce the same
// signs and must stay in step with this.
RouteOrder RouteOrderOf(int32_t price, int32_t amount) {
    if (amount == 0)
        return NoOrder;
    if (price < 0)
        return FromTown;
    if (price > 0)
        return ToTown;
    return amount > 0 ? FromKontor : ToKontor;
}

// With an office the clicks run NoOrder, FromTown, ToTown, FromKontor, ToKontor and back to
// NoOrder. Without one ToTown leads straight to NoOrder, and a FromKontor order left from earlier
// goes to ToTown.
RouteOrder NextRouteOrder(RouteOrder order, bool office) {
    switch (order) {
    case NoOrder: return FromTown;
    case FromTown: return ToTown;
    case ToTown: return office ? FromKontor : NoOrder;
    case FromKontor: return office ? ToKontor : ToTown;
    default: return NoOrder;
    }
}

// Checks the indices and packs the order into a command; cmd is untouched when it returns false.
bool MakeRouteStopGoodCommand(uint32_t stop, uint32_t good, uint32_t place, int32_t amount, int32_t price,
                              GameCommand& cmd) {
    if (stop >= g_TradeRoutePool.GetCount() || good >= static_cast<uint32_t>(CAutoTradeParchment::kGoods) ||
        place >= static_cast<uint32_t>(CAutoTradeParchment::kGoods))
        return false;
    cmd = GameCommand();
    cmd.type = CMD_SET_ROUTE_STOP_GOOD;
    cmd.p1 = stop;
    // The good takes the low 16 bits and its place in the handling order the high ones: good 3 at
    // place 5 is 0x00050003. Amount and price keep their signs through the casts to unsigned.
    cmd.p2 = good | place << 16;
    cmd.p3 = static_cast<uint32_t>(amount);
    cmd.p4 = static_cast<uint32_t>(price);
    return true;
}

// Rows start in the order of the good numbers, so m_rowGood is a valid permutation before the
// first Open.
CAutoTradeParchment::CAutoTradeParchment() : CDialogBG("CAutoTradeParchment") {
    for (int g = 0; g < kGoods; ++g)
        m_rowGood[g] = g;
}

CAutoTradeParchment::~CAutoTradeParchment() = default;

std::string CAutoTradeParchment::GetClassName() const { return "CAutoTradeParchment"; }

bool CAutoTradeParchment::SaveToIni(const char*, int32_t) { return false; }

bool CAutoTradeParchment::LoadFromIni(const char* file, int32_t section) {
    if (!file)
        return false;
    char name[40];
    std::snprintf(name, sizeof name, "Autotradeparchment%u", static_cast<uint32_t>(section));
    const auto num = [&](const char* key) { return g_IniCache.GetInt(name, key, 0, file); };
    char chartFile[260];
    g_IniCache.GetString(name, "ChartFile", "", chartFile, sizeof chartFile, file);
    // A section without a chart file is refused here, before any member has been changed.
    if (chartFile[0] == '\0')
        return false;
    m_offsetX = num("OffsetX");
    m_offsetY = num("OffsetY");
    m_headlineFont = num("HeadlineFontID");
    m_font = num("FontID");
    m_closePos = ReadPos(name, "Close2DPos", file);
    m_nextPos = ReadPos(name, "NextCityPos", file);
    m_prevPos = ReadPos(name, "PrevCityPos", file);
    // The table is the dialog's own chart section, whatever ChartID says.
    m_chart.Clear();
    m_chart.LoadFromIni(chartFile, static_cast<uint32_t>(section));
    // m_orders is indexed by order kind, so these entries must stand in the order of the
    // RouteOrder values; NoOrder has no entry and gets its button below.
    const int32_t kinds[4] = {num("AnKontorButtonID"), num("AnStadtButtonID"), num("VonKontorButtonID"),
                              num("VonStadtButtonID")};
    // One handle is loaded as a template and copied for each good, which then gets its own caption
    // and colours.
    CScrollButton handle;
    handle.LoadFromIni(chartFile, num("DragButtonID"));
    m_highlight = handle.GetHighlightColour();
    const int32_t rowH = m_chart.GetRowHeight();
    for (int g = 0; g < kGoods; ++g) {
        handle.CopyTo(&m_handles[g]);
        m_handles[g].SetText(g_GoodNames[g]);
        m_handles[g].SetTextColours(kGoodName, m_highlight, m_handles[g].GetHighlightColour());
        m_handles[g].SetDraggable(true);
        for (int k = 0; k < 4; ++k)
            m_orders[g][k].LoadFromIni(chartFile, kinds[k]);
        // The ini gives no button for NoOrder, so a shared one with a "---" caption stands in the
        // order column; clicking it starts the first order.
        g_SharedButtons[2].CopyTo(&m_orders[g][NoOrder]);
        m_orders[g][NoOrder].SetText("---");
        for (auto [button, column, caption] : {std::tuple{&m_amountMinus[g], kAmountMinusColumn, "-"},
                                               std::tuple{&m_amountPlus[g], kAmountPlusColumn, "+"},
                                               std::tuple{&m_priceMinus[g], kPriceMinusColumn, "-"},
                                               std::tuple{&m_pricePlus[g], kPricePlusColumn, "+"}}) {
            // The plus and minus buttons take the shared template that suits their column's width.
            // Caption and type are set after the copy, which would otherwise replace them.
            g_SharedButtons[TemplateForWidth(m_chart.GetColumnWidth(column))].CopyTo(button);
            button->SetText(caption);
            button->SetType(kButtonPermanent);
        }
        for (auto [box, value, column] : {std::tuple{&m_amountBoxes[g], &m_amountValues[g], kAmountColumn},
                                          std::tuple{&m_priceBoxes[g], &m_priceValues[g], kPriceColumn}}) {
            box->BindValue(value);
            box->SetFont(m_font);
            box->SetSize(m_chart.GetColumnWidth(column), rowH, 0);
            box->SetCaretColor(kBlack);
            box->SetBackgroundColor(kBoxPaper);
            box->SetTextColor(kBlack);
            box->SetMinimum(0);
            // This limit is final for the prices only; Open replaces the amount's maximum with the
            // capacity of the ship or convoy.
            box->SetMaximum(kMaxPrice);
        }
    }
    g_SharedButtons[5].CopyTo(&m_close);
    g_SharedButtons[1].CopyTo(&m_nextStop);
    g_SharedButtons[1].CopyTo(&m_previousStop);
    g_SharedButtons[2].CopyTo(&m_undo);
    m_nextStop.SetText(">");
    m_previousStop.SetText("<");
    m_undo.SetText("Undo");
    m_legend[0].LoadFromIni(chartFile, num("Legende1ID"));
    m_legend[1].LoadFromIni(chartFile, num("Legende2ID"));
    m_loaded = true;
    return true;
}

int32_t CAutoTradeParchment::RowPitch() const {
    // RowAt and Tick divide by the pitch, so it is never below 1, even with an empty chart.
    return std::max(1, m_chart.GetRowHeight() + m_chart.GetRowSpacing());
}

int32_t CAutoTradeParchment::FirstRowTop() const {
    Point3 at{};
    m_chart.GetPosition(&at);
    // The head row only takes up height when the chart has a head font; a negative font number
    // means no head.
    return at.y + (m_chart.GetHeadFont() >= 0 ? m_chart.GetHeadHeight() : 0);
}

// The inverse of m_rowGood, found by searching; -1 when no row holds the good.
int32_t CAutoTradeParchment::RowOf(int good) const {
    for (int r = 0; r < kGoods; ++r)
        if (m_rowGood[r] == good)
            return r;
    return -1;
}

int32_t CAutoTradeParchment::Unit(int good) const { return GoodUnitSize(good); }

// The box counts barrels or loads while the command wants base units. With a unit of 10, a box
// showing 5 gives 50, or -50 for ToKontor. An empty box counts as 0.
int32_t CAutoTradeParchment::AmountOf(int good) const {
    const int32_t units = std::max(0, BoxNumber(m_amountBoxes[good])) * Unit(good);
    return m_kind[good] == ToKontor ? -units : units;
}

// Office orders have price 0, which is how RouteOrderOf tells them from trades. A trade's price is
// at least 1, so an empty box can't turn it into an office order; 120 becomes -120 for FromTown.
int32_t CAutoTradeParchment::PriceOf(int good) const {
    if (m_kind[good] != FromTown && m_kind[good] != ToTown)
        return 0;
    const int32_t price = std::clamp(BoxNumber(m_priceBoxes[good]), 1, kMaxPrice);
    return m_kind[good] == FromTown ? -price : price;
}

// The good's current row goes along as its place in the handling order, so m_rowGood must already
// be up to date when this is called.
void CAutoTradeParchment::Post(int good, int32_t amount, int32_t price) const {
    GameCommand cmd;
    const int32_t row = RowOf(good);
    if (m_stop < 0 || row < 0 ||
        !MakeRouteStopGoodCommand(static_cast<uint32_t>(m_stop), static_cast<uint32_t>(good),
                                  static_cast<uint32_t>(row), amount, price, cmd))
        return;
    static_cast<void>(g_GameSession.PostCommand(cmd));
}

void CAutoTradeParchment::Changed() const { g_ScreenList.AddDirtyRect(ScreenRect()); }

// ---- opening and closing ----

void CAutoTradeParchment::AddControls() {
    // The flag is set only after the controls have gone in, so without a top screen a later call
    // tries again.
    if (m_controlsAdded)
        return;
    CScreen* top = g_ScreenList.GetTopScreen();
    if (!top)
        return;
    const auto add = [&](CDrawable* d) {
        // A drawable already on the screen is not added a second time.
        if (top->FindChild(d) < 0)
            top->AddChildXYZ(d, 0, 0, 0);
    };
    add(this);
    for (int g = 0; g < kGoods; ++g) {
        add(&m_handles[g]);
        for (CViperButton& b : m_orders[g])
            add(&b);
        for (CDrawable* d :
             std::initializer_list<CDrawable*>{&m_amountBoxes[g], &m_priceBoxes[g], &m_amountMinus[g],
                                               &m_amountPlus[g], &m_priceMinus[g], &m_pricePlus[g]})
            add(d);
    }
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_close, &m_nextStop, &m_previousStop, &m_undo,
                                                          &m_legend[0], &m_legend[1]})
        add(d);
    m_controlsAdded = true;
}

// Has to take out the same set of controls that AddControls puts in; a control added there must be
// removed here as well.
void CAutoTradeParchment::RemoveControls() {
    CScreen* top = g_ScreenList.GetTopScreen();
    m_controlsAdded = false;
    if (!top)
        return;
    top->RemoveChild(this);
    for (int g = 0; g < kGoods; ++g) {
        top->RemoveChild(&m_handles[g]);
        for (CViperButton& b : m_orders[g])
            top->RemoveChild(&b);
        for (CDrawable* d :
             std::initializer_list<CDrawable*>{&m_amountBoxes[g], &m_priceBoxes[g], &m_amountMinus[g],
                                               &m_amountPlus[g], &m_priceMinus[g], &m_pricePlus[g]})
            top->RemoveChild(d);
    }
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_close, &m_nextStop, &m_previousStop, &m_undo,
                                                          &m_legend[0], &m_legend[1]})
        top->RemoveChild(d);
}

void CAutoTradeParchment::Open(uint32_t stop, uint16_t ship, bool convoy) {
    // Closing first clears the state of the previous stop, including the remembered prices, before
    // the new one is loaded.
    if (m_stop >= 0)
        Close();
    ++m_openCount;
    m_lastStop = stop;
    m_ship = ship;
    m_convoy = convoy;
    const TradeRouteStop* record = g_TradeRoutePool.GetStop(stop);
    // With no such stop the parchment stays closed, since m_stop is still -1 here.
    if (!record)
        return;
    SetVisible(true);
    // The window: the table with its margin on both sides, down to the lowest button.
    const int32_t t = std::max(GetTileSize(), 1);
    const int32_t undoX = m_nextPos.x + m_nextStop.GetWidth() + 20;
    // Measured with the font and the 6 pixel gap that Draw uses for the legend; change them
    // together or the text may run past the edge.
    const int32_t legendEnd =
        undoX + m_legend[1].GetWidth() + 6 + FontOrFirst(1).GetTextWidth("Trade with office") + 12;
    const int32_t right =
        std::max({2 * m_offsetX + m_chart.GetWidth(), m_closePos.x + m_close.GetWidth() + 12,
                  undoX + m_undo.GetWidth() + 12, legendEnd});
    const int32_t bottom =
        std::max({m_offsetY + m_chart.GetHeight() + 12, m_closePos.y + m_close.GetHeight() + 12,
                  m_nextPos.y + m_nextStop.GetHeight() + 12});
    // Width and height are rounded up to whole tiles: with tiles of 64, a width of 500 becomes 563
    // / 64 * 64 = 512.
    const int32_t w = (std::max(right, t) + t - 1) / t * t, h = (std::max(bottom, t) + t - 1) / t * t;
    CreateTileMap(w, h, false);
    DodRect area{0, 0, g_ScreenWidth, g_ScreenHeight};
    // The parchment is centred in the town view when there is one, otherwise on the screen.
    if (CDrawable* view = GetParchmentViews().townView) {
        Point3 at{};
        view->GetPosition(&at);
        area = {at.x, at.y, at.x + view->GetWidth(), at.y + view->GetHeight()};
    }
    // The left edge is cut to a multiple of 4, so 203 becomes 200.
    const int32_t x = (area.left + (area.right - area.left - w) / 2) / 4 * 4;
    const int32_t y = area.top + (area.bottom - area.top - h) / 2;
    SetPosition(x, y, 0);
    SetSize(w, h, 0);
    // From here on the parchment counts as open. ShowByKind hides everything while m_stop is
    // negative, so this must come before the rows are shown.
    m_stop = static_cast<int32_t>(stop);
    // The chart has to be in place before PlaceRow, which takes the cell positions from it.
    m_chart.SetPosition(x + m_offsetX, y + m_offsetY);
    AddControls();
    CParchmentBase::Open();

    // Capacity of the ship, or of the local player's members of its convoy.
    m_barrels = m_loads = 0;
    if (const CShip* s = g_Fleet.GetShip(ship)) {
        if (convoy) {
            m_barrels = static_cast<int32_t>(g_Fleet.GetConvoyCargoSpace(s->m_convoy, kUnitsPerBarrel));
            m_loads = static_cast<int32_t>(g_Fleet.GetConvoyCargoSpace(s->m_convoy, kUnitsPerLoad));
        } else {
            m_barrels = static_cast<int32_t>(s->GetCargoSpace(kUnitsPerBarrel));
            // Multiplying before dividing keeps the rounding to the final step. A missing ship
            // leaves both capacities at 0, and with them the maximum of each amount box.
            m_loads = m_barrels * kUnitsPerBarrel / kUnitsPerLoad;
        }
    }
    // The rows in the stop's handling order; goods beyond the table keep their slots.
    int32_t row = 0;
    bool placed[kGoods] = {};
    for (int slot = 0; slot < TradeRouteStop::kSlots && row < kGoods; ++slot) {
        const uint8_t g = record->m_goods[slot];
        // A good listed twice keeps its first place, and goods the record doesn't list follow in
        // number order. Slots 5, 2, 5 give rows 5, 2, 0, 1, 3 and so on, so each good gets exactly
        // one row.
        if (g < kGoods && !placed[g]) {
            placed[g] = true;
            m_rowGood[row++] = g;
        }
    }
    for (int g = 0; g < kGoods && row < kGoods; ++g)
        if (!placed[g])
            m_rowGood[row++] = g;
    for (int g = 0; g < kGoods; ++g) {
        const int32_t price = record->m_priceLimit[g], amount = record->m_amount[g];
        m_kind[g] = m_kindAtOpen[g] = RouteOrderOf(price, amount);
        const int32_t max = g_GoodIsBarrel[g] ? m_barrels : m_loads;
        m_amountBoxes[g].SetMaximum(std::max(0, max));
        // Only whole units are shown; a remainder below one unit is dropped from the box but kept
        // in m_amountAtOpen for the undo.
        m_amountBoxes[g].SetValue(std::abs(amount) / Unit(g));
        m_priceBoxes[g].SetMaximum(kMaxPrice);
        if (price != 0) {
            m_priceBoxes[g].SetValue(std::min(std::abs(price), kMaxPrice));
            m_remembered[g] = std::min(std::abs(price), kMaxPrice);
        } else {
            m_priceBoxes[g].SetText("-");
            // The remembered price is what the box offers once the order becomes a trade. Without
            // one it starts at the base price of a whole unit, kept within 1 and the maximum.
            if (m_remembered[g] == 0)
                m_remembered[g] = std::clamp(
                    static_cast<int32_t>(g_GoodBasePrice[g] * static_cast<float>(Unit(g))), 1, kMaxPrice);
        }
        // ApplyEdits takes a difference between box and shown value for typing, so both are
        // recorded after the boxes are filled.
        m_shownAmount[g] = BoxNumber(m_amountBoxes[g]);
        m_shownPrice[g] = BoxNumber(m_priceBoxes[g]);
        m_amountAtOpen[g] = amount;
        m_priceAtOpen[g] = price;
    }
    for (int r = 0; r < kGoods; ++r) {
        // Remembers each good's opening row, from which the undo rebuilds m_rowGood.
        m_rowAtOpen[m_rowGood[r]] = r;
        PlaceRow(r);
    }
    for (int g = 0; g < kGoods; ++g)
        ShowByKind(g);
    // A stop that is its own successor is alone on its route, so there is nothing to page to.
    const bool ring = record->m_next != stop;
    m_nextStop.SetEnabled(ring);
    m_previousStop.SetEnabled(ring);
    m_close.SetPosition(x + m_closePos.x, y + m_closePos.y, 0);
    m_nextStop.SetPosition(x + m_nextPos.x, y + m_nextPos.y, 0);
    m_undo.SetPosition(x + m_nextPos.x + m_nextStop.GetWidth() + 20, y + m_nextPos.y, 0);
    m_legend[1].SetPosition(x + m_nextPos.x + m_nextStop.GetWidth() + 20, y + m_nextPos.y - 30, 0);
    m_previousStop.SetPosition(x + m_prevPos.x, y + m_prevPos.y, 0);
    m_legend[0].SetPosition(x + m_prevPos.x, y + m_prevPos.y - 30, 0);
    for (CViperButton* b : {&m_close, &m_nextStop, &m_previousStop, &m_undo, &m_legend[0], &m_legend[1]})
        b->SetVisible(true);
    m_dragRow = m_hoverRow = -1;
    Changed();
}

// Moves all controls of the row's good to that row. The columns come from the chart and the height
// from the row pitch, the same arithmetic RowAt uses to find a row under the cursor.
void CAutoTradeParchment::PlaceRow(int row) {
    const int g = m_rowGood[row];
    const auto cell = [&](int column) {
        Point3 at{};
        m_chart.GetCellPos(column, row, &at);
        return at;
    };
    const Point3 handle = cell(kHandleColumn);
    const int32_t y = FirstRowTop() + row * RowPitch();
    m_handles[g].SetPosition(handle.x, y, 0);
    // The handle is moved to the first row while its track is set and then put back on its own
    // row. One being dragged keeps the track it has.
    if (!m_handles[g].IsDragged()) {
        // The track runs from the first row to the last.
        m_handles[g].SetPosition(handle.x, FirstRowTop(), 0);
        m_handles[g].SetTrack((kGoods - 1) * RowPitch());
        m_handles[g].SetPosition(handle.x, y, 0);
    }
    for (CViperButton& b : m_orders[g])
        b.SetPosition(cell(kOrderColumn).x, y, 0);
    m_amountMinus[g].SetPosition(cell(kAmountMinusColumn).x, y, 0);
    m_amountBoxes[g].SetPosition(cell(kAmountColumn).x, y, 0);
    m_amountPlus[g].SetPosition(cell(kAmountPlusColumn).x, y, 0);
    m_priceMinus[g].SetPosition(cell(kPriceMinusColumn).x, y, 0);
    m_priceBoxes[g].SetPosition(cell(kPriceColumn).x, y, 0);
    m_pricePlus[g].SetPosition(cell(kPricePlusColumn).x, y, 0);
}

// Brings a good's controls in line with its order kind: just one of the five order buttons shows,
// and amount and price only with an order. With m_stop at -1 everything is hidden, which Close
// relies on.
void CAutoTradeParchment::ShowByKind(int g) {
    const RouteOrder kind = m_kind[g];
    m_handles[g].SetVisible(m_stop >= 0);
    for (int k = 0; k < 5; ++k)
        m_orders[g][k].SetVisible(m_stop >= 0 && k == kind);
    const bool order = m_stop >= 0 && kind != NoOrder;
    const bool trade = kind == FromTown || kind == ToTown;
    for (CDrawable* d :
         std::initializer_list<CDrawable*>{&m_amountBoxes[g], &m_priceBoxes[g], &m_amountMinus[g],
                                           &m_amountPlus[g], &m_priceMinus[g], &m_pricePlus[g]})
        d->SetVisible(order);
    for (CDrawable* d :
         std::initializer_list<CDrawable*>{&m_priceBoxes[g], &m_priceMinus[g], &m_pricePlus[g]})
        d->SetEnabled(trade);
    // A good that becomes a trade still has "-" in its price box, which reads as -1, so the
    // remembered price takes its place.
    if (trade && BoxNumber(m_priceBoxes[g]) < 1)
        m_priceBoxes[g].SetValue(m_remembered[g]);
    if (!trade)
        m_priceBoxes[g].SetText("-");
    // Records what was just written, so that ApplyEdits doesn't take the new text for a typed
    // price.
    m_shownPrice[g] = BoxNumber(m_priceBoxes[g]);
}

void CAutoTradeParchment::Close() {
    if (m_stop < 0)
        return;
    m_hoverRow = -1;
    CDialogBG::Close();
    // Must come before the ShowByKind calls below, which hide the controls because of it.
    m_stop = -1;
    RemoveControls();
    for (int g = 0; g < kGoods; ++g) {
        m_remembered[g] = 0;
        if (m_amountBoxes[g].IsActive())
            m_amountBoxes[g].Deactivate();
        if (m_priceBoxes[g].IsActive())
            m_priceBoxes[g].Deactivate();
        ShowByKind(g);
    }
    for (CViperButton* b : {&m_close, &m_nextStop, &m_previousStop, &m_undo, &m_legend[0], &m_legend[1]})
        b->SetVisible(false);
    m_close.SetState(kStateNeutral);
    // The result is dropped on purpose: a click still pending here would otherwise close the
    // parchment again on its next opening.
    m_close.WasClicked();
    SetVisible(false);
}

bool CAutoTradeParchment::Deactivate() {
    // A drag in progress is finished rather than lost: with the handle released, InputStep sees
    // the drag as ended and drops the row at the cursor.
    if (m_dragRow >= 0 && m_stop >= 0) {
        m_handles[m_rowGood[m_dragRow]].SetDragged(false);
        InputStep();
    }
    return CDialogBG::Deactivate();
}

void CAutoTradeParchment::Reset() {
    Close();
    Clear();
    m_loaded = false;
}

void CAutoTradeParchment::ExcludeFromClip() {
    if (m_stop < 0)
        return;
    const DodRect rect = ScreenRect();
    // Cuts the parchment's rectangle out of the clip area, so that what is drawn afterwards leaves
    // it alone.
    dod_SubClipRect_4i(rect.left, rect.top, rect.right, rect.bottom);
}

void CAutoTradeParchment::OpenStopAt(uint32_t stop) {
    const uint16_t ship = m_ship;
    const bool convoy = m_convoy;
    // Paging keeps ship and convoy and changes only the stop; Open closes the current one itself.
    Open(stop, ship, convoy);
}

// ---- each frame ----

int32_t CAutoTradeParchment::RowAt(int32_t y) const {
    // Gives -1 above the first row and kGoods below the last, so that a drop can tell the two
    // apart. With the first row at 100 and a pitch of 20, y = 145 is row 2.
    const int32_t top = FirstRowTop();
    if (y < top)
        return -1;
    const int32_t row = (y - top) / RowPitch();
    return row < kGoods ? row : kGoods;
}

void CAutoTradeParchment::Tick() {
    if (m_stop < 0)
        return;
    ApplyEdits();
    // Paging to a stop that doesn't exist leaves the parchment closed, and InputStep needs a valid
    // m_stop.
    if (m_stop < 0)
        return;
    const int32_t pitch = RowPitch();
    for (int r = 0; r < kGoods && m_stop >= 0; ++r) {
        const CScrollButton& h = m_handles[m_rowGood[r]];
        // A handle that is off its row without being dragged was moved and released between two
        // ticks. With a pitch of 20, one lying 33 below the first row leaves 13. Making it the
        // drag row lets InputStep finish the move.
        if ((h.GetY() - FirstRowTop()) % pitch != 0 && !h.IsDragged() && r != m_dragRow) {
            m_dragRow = r;
            InputStep();
        }
    }
    if (m_stop >= 0)
        InputStep();
    if (m_stop < 0)
        return;
    Point3 mouse{};
    g_ScreenList.GetCursorPos(&mouse);
    const int32_t row = mouse.x >= GetX() && mouse.x < GetX() + GetWidth() ? RowAt(mouse.y) : -1;
    const int32_t hover = row >= 0 && row < kGoods ? row : -1;
    if (hover != m_hoverRow) {
        // The row left behind gets its normal colour back and the new one is highlighted; -1 on
        // either side means no row.
        for (auto [r, on] : {std::pair{m_hoverRow, false}, std::pair{hover, true}}) {
            if (r < 0)
                continue;
            const int g = m_rowGood[r];
            m_handles[g].SetTextColours(on ? m_highlight : kGoodName, m_handles[g].GetHighlightColour(),
                                        m_handles[g].GetHighlightColour());
        }
        m_hoverRow = hover;
        Changed();
    }
}

void CAutoTradeParchment::InputStep() {
    // Closing comes first, and the return matters: the code below looks up the stop with m_stop,
    // which is now -1.
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    if (m_dragRow >= 0 && !m_handles[m_rowGood[m_dragRow]].IsDragged()) {
        const int32_t source = m_dragRow;
        Point3 mouse{};
        g_ScreenList.GetCursorPos(&mouse);
        const bool inWidth = mouse.x >= GetX() && mouse.x < GetX() + GetWidth();
        const int32_t under = RowAt(mouse.y);
        // Outside the parchment's width the row stays where it was. Inside it, a drop above the
        // table goes to the first row and one below it to the last.
        int32_t target = source;
        if (under >= 0 && under < kGoods && inWidth)
            target = under;
        else if (under < 0 && inWidth)
            target = 0;
        else if (under >= kGoods && inWidth)
            target = kGoods - 1;
        const int g = m_rowGood[source];
        // The rotation moves one good and shifts those between by one row. For A B C D, moving row
        // 3 to row 1 gives A D B C, and moving row 1 to row 3 gives A C D B.
        if (target < source)
            std::rotate(m_rowGood + target, m_rowGood + source, m_rowGood + source + 1);
        else if (target > source)
            std::rotate(m_rowGood + source, m_rowGood + source + 1, m_rowGood + target + 1);
        // Done even when the order is unchanged, because the released handle still has to snap
        // back to its row.
        for (int r = 0; r < kGoods; ++r)
            PlaceRow(r);
        // The amount and price are unchanged; the command is sent for the new row, which Post
        // looks up.
        if (target != source)
            Post(g, AmountOf(g), PriceOf(g));
        m_dragRow = -1;
        Changed();
    }
    // Remembers which row is being dragged, so that a later call can notice the release.
    for (int r = 0; r < kGoods; ++r)
        if (m_handles[m_rowGood[r]].IsDragged())
            m_dragRow = r;
    const bool office = HasOffice(g_TradeRoutePool.GetStop(static_cast<uint32_t>(m_stop))->m_town);
    for (int g = 0; g < kGoods; ++g) {
        // Only the button of the current kind is visible, so it is the only one asked.
        if (!m_orders[g][m_kind[g]].WasClicked())
            continue;
        const RouteOrder from = m_kind[g];
        const RouteOrder to = NextRouteOrder(from, office);
        m_kind[g] = to;
        if (to == FromTown || to == ToTown) {
            // ToTown can also follow FromKontor when the office is gone. The price box then holds
            // "-", and the second branch fills in the remembered price.
            if (from == NoOrder || from == FromTown)
                m_priceBoxes[g].SetValue(m_remembered[g]);
            else if (BoxNumber(m_priceBoxes[g]) < 1)
                m_priceBoxes[g].SetValue(m_remembered[g]);
        }
        ShowByKind(g);
        const bool none = to == NoOrder;
        // NoOrder is sent as zero amount and price, because the amount box may still hold a number
        // that AmountOf would pass on.
        Post(g, none ? 0 : AmountOf(g), none ? 0 : PriceOf(g));
        m_shownAmount[g] = BoxNumber(m_amountBoxes[g]);
        Changed();
    }
}

// Handles at most one button change and one typed change per call, then paging and undo. The first
// loop only enables the plus and minus buttons that still have room to move.
void CAutoTradeParchment::ApplyEdits() {
    for (int g = 0; g < kGoods; ++g) {
        if (m_kind[g] == NoOrder)
            continue;
        const int32_t amount = std::max(0, BoxNumber(m_amountBoxes[g]));
        const int32_t price = BoxNumber(m_priceBoxes[g]);
        if (m_kind[g] == FromTown || m_kind[g] == ToTown) {
            m_priceMinus[g].SetEnabled(price > 1);
            m_pricePlus[g].SetEnabled(price < kMaxPrice);
        }
        m_amountMinus[g].SetEnabled(amount != 0);
        m_amountPlus[g].SetEnabled(amount < m_amountBoxes[g].GetMaximum());
    }
    // One button change a frame, the first good first.
    for (int g = 0; g < kGoods; ++g) {
        if (m_kind[g] == NoOrder)
            continue;
        const bool trade = m_kind[g] == FromTown || m_kind[g] == ToTown;
        int32_t amount = std::max(0, BoxNumber(m_amountBoxes[g]));
        int32_t price = std::max(1, BoxNumber(m_priceBoxes[g]));
        if (trade && m_pricePlus[g].WasClicked())
            price = std::min(price + 1, kMaxPrice);
        else if (trade && m_priceMinus[g].WasClicked())
            price = std::max(price - 1, 1);
        else if (m_amountPlus[g].WasClicked())
            ++amount;
        else if (m_amountMinus[g].WasClicked())
            --amount;
        else
            continue;
        // Both steps are limited here: with a maximum of 50, a click at 50 gives 51 and is cut
        // back to 50.
        amount = std::clamp(amount, 0, m_amountBoxes[g].GetMaximum());
        m_amountBoxes[g].SetValue(amount);
        // The price box of an office order keeps its "-", and the remembered price is not touched.
        if (trade) {
            m_priceBoxes[g].SetValue(price);
            m_remembered[g] = price;
        }
        // Without this the loop for typed edits would find a difference and post the same change
        // again.
        m_shownAmount[g] = BoxNumber(m_amountBoxes[g]);
        m_shownPrice[g] = BoxNumber(m_priceBoxes[g]);
        Post(g, AmountOf(g), PriceOf(g));
        Changed();
        break;
    }
    // Typed edits: one a frame.
    for (int g = 0; g < kGoods; ++g) {
        if (m_kind[g] == NoOrder)
            continue;
        const int32_t amount = BoxNumber(m_amountBoxes[g]);
        if (amount != m_shownAmount[g]) {
            // Beyond the capacity the amount is cut to it; an emptied box is 0.
            m_amountBoxes[g].SetValue(std::clamp(amount, 0, m_amountBoxes[g].GetMaximum()));
            m_shownAmount[g] = BoxNumber(m_amountBoxes[g]);
            Post(g, AmountOf(g), PriceOf(g));
            Changed();
            // Other changed boxes still differ from their shown values, so the next frames pick
            // them up.
            break;
        }
        const bool trade = m_kind[g] == FromTown || m_kind[g] == ToTown;
        const int32_t price = BoxNumber(m_priceBoxes[g]);
        if (trade && price != m_shownPrice[g]) {
            // Prices stay in 1..10000; an emptied box shows 1.
            m_priceBoxes[g].SetValue(std::clamp(price, 1, kMaxPrice));
            m_shownPrice[g] = BoxNumber(m_priceBoxes[g]);
            // The corrected price is remembered, so it comes back when the good returns to a trade
            // after an office order.
            m_remembered[g] = m_shownPrice[g];
            Post(g, AmountOf(g), PriceOf(g));
            Changed();
            break;
        }
    }
    const TradeRouteStop* record = g_TradeRoutePool.GetStop(static_cast<uint32_t>(m_stop));
    if (m_nextStop.WasClicked() && record) {
        OpenStopAt(record->m_next);
        // The boxes now hold another stop, or the parchment is closed, so nothing below may run on
        // the old one.
        return;
    }
    if (m_previousStop.WasClicked() && record) {
        const uint16_t before =
            g_TradeRoutePool.FindPredecessor(static_cast<uint16_t>(m_stop), record->m_next);
        // With no predecessor found the parchment stays on its stop.
        if (before != kNone16)
            OpenStopAt(before);
        return;
    }
    if (m_undo.WasClicked()) {
        // The rows go back first, since the commands below carry each good's row as its place.
        for (int g = 0; g < kGoods; ++g)
            m_rowGood[m_rowAtOpen[g]] = g;
        for (int g = 0; g < kGoods; ++g) {
            m_kind[g] = m_kindAtOpen[g];
            m_amountBoxes[g].SetValue(std::abs(m_amountAtOpen[g]) / Unit(g));
            // An opening price of 0 means an office order or none, and for those ShowByKind writes
            // the "-".
            if (m_priceAtOpen[g] != 0)
                m_priceBoxes[g].SetValue(std::min(std::abs(m_priceAtOpen[g]), kMaxPrice));
            ShowByKind(g);
            m_shownAmount[g] = BoxNumber(m_amountBoxes[g]);
        }
        for (int r = 0; r < kGoods; ++r)
            PlaceRow(r);
        // Sends the recorded amounts rather than the boxes, so a remainder below one unit survives
        // the undo. Every good is posted, changed or not.
        for (int g = 0; g < kGoods; ++g)
            Post(g, m_amountAtOpen[g], m_priceAtOpen[g]);
        Changed();
    }
}

// ---- drawing ----

void CAutoTradeParchment::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    // Leaves when the parchment is closed or has no visible area; otherwise r holds the part to
    // draw.
    if (m_stop < 0 || !VisibleAreaAt(*this, origin, &r))
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    DrawBackground(r);
    DrawShadows(r);
    // Looked up again for each drawing; without a record, 255 is passed as the town number.
    const TradeRouteStop* record = g_TradeRoutePool.GetStop(static_cast<uint32_t>(m_stop));
    const std::string title = std::string("Automatic maritime trading") + " " + "in" + " " +
                              GetTownName(record ? record->m_town : 255);
    const int32_t cx = GetX() + GetWidth() / 2;
    // The shadow lies one pixel right and down and is drawn first, so that the black title covers
    // it.
    DrawText(target, kTitleFont, cx + 1, GetY() + 21, title.c_str(), kAlignCentre, kTitleShadow);
    DrawText(target, kTitleFont, cx, GetY() + 20, title.c_str(), kAlignCentre, kBlack);
    Point3 table{};
    m_chart.GetPosition(&table);
    const auto middle = [&](int column) {
        DodRect cell{};
        // Row 0 stands for the whole column, since only the horizontal middle is used.
        m_chart.GetCellRect(column, 0, &cell);
        return (cell.left + cell.right) / 2;
    };
    DrawText(target, m_headlineFont, middle(kHandleColumn), table.y, "Goods", kAlignCentre, kBlack);
    DrawText(target, m_headlineFont, middle(kAmountColumn), table.y, "Ammount", kAlignCentre, kBlack);
    DrawText(target, m_headlineFont, middle(kPriceColumn), table.y, "Price", kAlignCentre, kBlack);
    for (int row = 0; row < kGoods; ++row) {
        const int g = m_rowGood[row];
        // A good without an order shows neither a unit sign nor a limit word.
        if (m_kind[g] == NoOrder)
            continue;
        const int32_t y = FirstRowTop() + row * RowPitch();
        DodRect icon{};
        // Column 4 lies between the amount box and its plus button and holds the barrel or load
        // sign.
        m_chart.GetCellRect(4, row, &icon);
        const CPackedTexture* sign = g_GoodIsBarrel[g] ? g_BarrelSignTexture : g_LoadSignTexture;
        if (sign && sign->GetImage()) {
            TexRect rect{};
            if (sign->GetRect(0, &rect)) {
                dod_SetRenderSource(reinterpret_cast<intptr_t>(sign->GetImage()));
                // The sign is centred in the row's height: a pitch of 22 and a sign 16 high leave
                // 3 pixels above it.
                dod_DrawBitmapRect(rect.x, rect.y, icon.left + 1, y + (RowPitch() - rect.height) / 2,
                                   rect.width, rect.height);
            }
        }
        // The price is a lower limit when selling to the town and an upper one when buying from
        // it; office orders have no price and get no word.
        const char* limit = m_kind[g] == ToTown ? "min" : m_kind[g] == FromTown ? "max" : "";
        DrawText(target, m_font, middle(kLimitColumn), y + 3, limit, kAlignCentre,
                 row == m_hoverRow ? m_highlight : kBlack);
    }
    for (int n = 0; n < 2; ++n) {
        const char* text = n == 0 ? "Trade with town" : "Trade with office";
        DrawText(target, 1, m_legend[n].GetX() + m_legend[n].GetWidth() + 6, m_legend[n].GetY() + 2, text,
                 kAlignLeft, kBlack);
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
