/*
 * Shows a list of goods, towns, traders or trade offers on a parchment and reports the row the
 * player releases the mouse on. A request is trimmed by SetRequest, laid out by Open, then served
 * by Tick for scrolling and buttons and by OnMouse for the choice, until Close takes the list off
 * the screen. The owner learns the outcome through two pointers in the request: done is 0 while
 * the list is open, 1 after a choice and -1 when it closes without one, and result receives the
 * chosen byte. Rows are plain numbers, so the functions that count, name and evaluate them have to
 * agree on the same order.
 */
#include "gamescreen/SelectionParchment.h"

#include "2DLib/AnimButton.h"
#include "2DLib/GameWindow.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "common/Goods.h"
#include "common/Indexes.h"
#include "common/SessionLink.h"
#include "files/IniCache.h"
#include "fleet/Fleet.h"
#include "gamescreen/NavMap.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "world/NameGenerator.h"
#include "world/TownNames.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {
constexpr const char* kButtonsFile = "./scripts/buttons.ini";
constexpr int32_t kCloseButton = 5;
constexpr int32_t kSortButton = 4;
constexpr int32_t kTitleFont = 3;
constexpr uint32_t kHoverColour = 0xFF0020CCu;
constexpr uint32_t kTextColour = 0xFF000000u;
constexpr uint32_t kOwnTraderColour = 0xFF0000FFu;
constexpr uint32_t kTitleShadow = 0xFFEFD7C0u;
// Goods amounts end and the unit signs start this far right of the list's left edge.
constexpr int32_t kAmountColumn = 100;

const char* const kTitles[4] = {"choose goods", "choose town", "choose trader", "choose offer"};
const char* const kCriteria[kSortCriterionCount] = {
    "population",       "ship's movements", "production", "stock", "wealth",
    "loading capacity", "popularity",       "7",          "8",     "9"};

// An index past the goods table gives an empty text, which keeps odd requests from reading beyond
// the table.
const char* GoodName(uint8_t good) { return good < kGoodsCount ? g_GoodNames[good] : ""; }

const CTrader* ValidTrader(uint8_t index) { return g_World.FindTrader(index); }

// Names may be null; the text functions and the comparison both rely on getting a real string.
const char* NameOr(const char* name) { return name ? name : ""; }

// The sea chart's area, where the list stands; the logical screen while there is no chart.
DodRect SeaChartArea() {
    if (g_NavMap)
        return {g_NavMap->GetX(), g_NavMap->GetY(), g_NavMap->GetX() + g_NavMap->GetWidth(),
                g_NavMap->GetY() + g_NavMap->GetHeight()};
    return {0, 0, g_ScreenWidth, g_ScreenHeight};
}

// Builds "First Family (Town)" and leaves out a missing first name and a home town outside the
// range. An index without a trader gives "no trader", the same text as the extra row at the end.
std::string TraderText(uint8_t index) {
    const CTrader* trader = ValidTrader(index);
    if (!trader)
        return "no trader";
    std::string text;
    if (trader->m_firstName && trader->m_firstName[0] != 0)
        text = std::string(trader->m_firstName) + " ";
    text += NameOr(trader->m_familyName);
    if (trader->m_homeTown < kTownCount)
        text += std::string(" (") + GetTownName(trader->m_homeTown) + ")";
    return text;
}

void DrawIn(intptr_t target, const CSGLFont& font, int32_t x, int32_t y, const char* text, int32_t mode,
            uint32_t colour) {
    // The old colour is put back after each text, so a drawing colour set by the caller survives
    // the call.
    const uint32_t old = dod_SetConstantColor(colour);
    font.DrawText(target, x, y, text, mode);
    dod_SetConstantColor(old);
}
}  // namespace

CSelectionParchment::CSelectionParchment() : CDialogBG("CSelectionParchment") {}

// The request's containers go with the list.
CSelectionParchment::~CSelectionParchment() = default;

std::string CSelectionParchment::GetClassName() const { return "CSelectionParchment"; }

bool CSelectionParchment::LoadFromIni(const char* file, int32_t section) {
    char name[32];
    std::snprintf(name, sizeof name, "Parchment%i", section);
    m_fontIndex = g_IniCache.GetInt(name, "Font", 0, file);
    m_scrollId = g_IniCache.GetInt(name, "ScrollID", 0, file);
    m_list.GetScrollbar().LoadFromIni(file, m_scrollId);
    m_closeButton.LoadFromIni(kButtonsFile, kCloseButton);
    m_sortButton.LoadFromIni(kButtonsFile, kSortButton);
    // Only the hover colour is replaced, so that the button lights up like a row under the mouse;
    // the other two are passed back unchanged.
    m_sortButton.SetTextColours(m_sortButton.GetTextColour(), kHoverColour, m_sortButton.GetDisabledColour());
    // A font index outside the six fonts gives rows of one pixel rather than a read past them.
    const bool fontKnown = m_fontIndex >= 0 && m_fontIndex < kFontCount;
    // One pixel is added to the cell height as a gap between the rows.
    m_rowHeight = (fontKnown ? g_Fonts[m_fontIndex].GetCellHeight() : 0) + 1;
    m_request = SelectionRequest{};
    m_open = 0;
    return true;
}

bool CSelectionParchment::SaveToIni(const char*, int32_t) { return false; }

// Rectangles arriving through the virtual call are ignored. The list's own functions name
// CDrawable::InvalidateRect explicitly to get past this override; without the class name their
// calls would do nothing.
void CSelectionParchment::InvalidateRect(const DodRect&) {}

// Brings the request into the shape the other functions count on, so they can index the lists
// without further checks.
void CSelectionParchment::SetRequest(SelectionRequest request) {
    m_request = std::move(request);
    SelectionRequest& r = m_request;
    // The result is one byte with 255 for nothing: longer lists are cut.
    if (r.items.size() > kMaxSelectionEntries)
        r.items.resize(kMaxSelectionEntries);
    // An empty values list means there is nothing to sort by and must stay empty, as Open hides
    // the sort button then. Otherwise it is padded with zeros or cut to one value per item.
    if (!r.values.empty())
        r.values.resize(r.items.size(), 0);
    // Gold is a single row, whatever count was passed.
    r.goldCount = std::min<uint16_t>(r.goldCount, 1);
    // The three goods lists are cut to the shortest of them, so one index fits all three. Gold
    // comes off the limit first, and the ships get what gold and goods leave over, which keeps the
    // total at or below kMaxSelectionEntries.
    const size_t goods = std::min({r.offerGoods.size(), r.offerAmounts.size(), r.offerUnitFlags.size(),
                                   size_t{kMaxSelectionEntries - r.goldCount}});
    r.offerGoods.resize(goods);
    r.offerAmounts.resize(goods);
    r.offerUnitFlags.resize(goods);
    r.offerShips.resize(std::min(r.offerShips.size(), size_t{kMaxSelectionEntries - r.goldCount - goods}));
    // An offer has no extra row for choosing nothing; its blank rows and empty lines already have
    // that result.
    if (r.kind == SELECT_OFFER)
        r.noneRow = 0;
    if (r.kind == SELECT_TRADER)
        for (uint8_t& item : r.items)
            if (!ValidTrader(item))
                item = kSelectNothing;
}

void CSelectionParchment::Open(SelectionRequest request) {
    SetRequest(std::move(request));
    Open();
}

int32_t CSelectionParchment::GetRowCount() const {
    const SelectionRequest& r = m_request;
    if (r.kind != SELECT_OFFER)
        return static_cast<int32_t>(r.items.size()) + (r.noneRow ? 1 : 0);
    // Each group with entries counts as one, and a blank row stands between neighbours: gold, 3
    // goods and 2 ships make 6 entries and 2 blanks, 8 rows.
    const int32_t groups = (r.goldCount > 0) + !r.offerGoods.empty() + !r.offerShips.empty();
    return r.goldCount + static_cast<int32_t>(r.offerGoods.size() + r.offerShips.size()) +
           std::max(groups - 1, 0);
}

// Walks the groups and takes the rows of each off the number until it falls inside one. With gold,
// 3 goods and 2 ships, row 0 is gold, 1 blank, 2 to 4 goods, 5 blank, and 6 and 7 ships. Row 6
// becomes 5 after gold, 4 after the blank, 1 after the goods and 0 after the second blank: the
// first ship. The row must not be negative; one past the end gives Blank.
CSelectionParchment::OfferRow CSelectionParchment::OfferRowAt(int32_t row, int32_t* index) const {
    const SelectionRequest& r = m_request;
    // Gold, goods and ships in this order, a blank row between two groups that have entries.
    const std::pair<OfferRow, int32_t> groups[3] = {
        {OfferRow::Gold, r.goldCount},
        {OfferRow::Good, static_cast<int32_t>(r.offerGoods.size())},
        {OfferRow::Ship, static_cast<int32_t>(r.offerShips.size())}};
    bool earlier = false;
    *index = 0;
    for (const auto& [kind, count] : groups) {
        if (count == 0)
            continue;
        if (earlier) {
            if (row == 0)
                return OfferRow::Blank;
            --row;
        }
        if (row < count) {
            *index = row;
            return kind;
        }
        row -= count;
        earlier = true;
    }
    return OfferRow::Blank;
}

// For an offer the result is the position among the entries without the blank rows: with gold and
// 3 goods, the first ship gives 4. For the other kinds it is the item itself, and the extra row
// behind the items gives kSelectNothing.
uint8_t CSelectionParchment::ResultOfRow(int32_t row) const {
    const SelectionRequest& r = m_request;
    if (row < 0)
        return kSelectNothing;
    if (r.kind != SELECT_OFFER)
        return static_cast<size_t>(row) < r.items.size() ? r.items[static_cast<size_t>(row)] : kSelectNothing;
    int32_t index = 0;
    switch (OfferRowAt(row, &index)) {
    case OfferRow::Gold: return static_cast<uint8_t>(index);
    case OfferRow::Good: return static_cast<uint8_t>(r.goldCount + index);
    case OfferRow::Ship: return static_cast<uint8_t>(r.goldCount + r.offerGoods.size() + index);
    // A blank row chooses nothing.
    case OfferRow::Blank: break;
    }
    return kSelectNothing;
}

std::string CSelectionParchment::RowText(int32_t row) const {
    const SelectionRequest& r = m_request;
    if (row < 0 || row >= GetRowCount())
        return {};
    if (r.kind != SELECT_OFFER) {
        // A valid row behind the last item can only be the extra one, as GetRowCount adds no
        // other.
        if (static_cast<size_t>(row) >= r.items.size())
            return r.kind == SELECT_TRADER ? "no trader" : "none";
        const uint8_t item = r.items[static_cast<size_t>(row)];
        if (r.kind == SELECT_GOODS)
            return GoodName(item);
        if (r.kind == SELECT_TOWN)
            return GetTownName(item);
        return TraderText(item);
    }
    int32_t index = 0;
    switch (OfferRowAt(row, &index)) {
    case OfferRow::Gold: return "Gold";
    case OfferRow::Good: return GoodName(r.offerGoods[static_cast<size_t>(index)]);
    case OfferRow::Ship: {
        // A ship may have gone since the offer was made. Its row stays but is empty, so the rows
        // after it keep their numbers and results.
        const CShip* ship = g_Fleet.GetLiveShip(r.offerShips[static_cast<size_t>(index)]);
        if (!ship)
            return {};
        return std::string(CNameGenerator::GetShipClassName(ship->Class())) + " " + ship->m_name;
    }
    case OfferRow::Blank: break;
    }
    return {};
}

// ---- opening and closing ----

void CSelectionParchment::Open() {
    SelectionRequest& r = m_request;
    // Set before the layout, because the early Close below returns halfway when the list is not
    // marked open and would then leave the owner waiting.
    m_open = 1;
    SetVisible(true);
    CScreen* top = g_ScreenList.GetTopScreen();
    // The list may still be a child of the screen when it is opened twice; it must not be added
    // again.
    if (top && top->FindChild(this) < 0)
        top->AddChildAt(this, {0, 0, 0});
    m_visibleRows = 0;
    m_hovered = -1;
    m_sortMode = 1;
    // Zero tells the owner that the choice is pending, and Close relies on it to recognise that
    // none was made.
    if (r.done)
        *r.done = 0;

    // 1. Widths: the title's, the sort button's, and by kind the rows'.
    const CSGLFont& titleFont = FontOrFirst(kTitleFont);
    const CSGLFont& font = FontOrFirst(m_fontIndex);
    // The title table ends with the offer, so a kind beyond that is shown with the offer's title.
    const char* title = kTitles[std::min<uint16_t>(r.kind, SELECT_OFFER)];
    int32_t width = std::max(titleFont.GetTextWidth(title), m_sortButton.GetWidth() + 5);
    if (r.kind == SELECT_OFFER) {
        // Counts one spare line after the gold and one after the goods, even if no group follows.
        // With gold and 3 goods this makes 6 lines, while GetRowCount gives 5, so the last line is
        // empty.
        const int32_t rows = (r.goldCount > 0) + !r.offerGoods.empty() + r.goldCount +
                             static_cast<int32_t>(r.offerGoods.size() + r.offerShips.size());
        m_visibleRows = std::min(rows, kMaxOfferRows);
        // Offers ignore the title and the texts and take their width from the sort button alone.
        width = m_sortButton.GetWidth() + 5;
    } else {
        for (size_t i = 0; i < r.items.size(); ++i)
            width = std::max(width, font.GetTextWidth(RowText(static_cast<int32_t>(i)).c_str()) +
                                        (r.kind == SELECT_TRADER ? 20 : 0));
        m_visibleRows = static_cast<int32_t>(r.items.size()) + (r.noneRow ? 1 : 0);
    }
    // 2. Every opening starts sorted by name.
    if (!r.items.empty())
        SortByName();

    // 3. Layout in whole tiles; without a tile size there is none, and the list closes.
    const int32_t t = GetTileSize();
    if (t < 1) {
        m_visibleRows = 0;
        Close();
        return;
    }
    const DodRect chart = SeaChartArea();
    const int32_t chartHeight = chart.bottom - chart.top;
    const int32_t h = titleFont.GetHeight();
    m_listLeft = t;
    m_listTop = h + h / 2 + t;
    // Rounds up to whole tiles and always adds some room: with tiles of 16, a width of 100 gives
    // 112, and so does 96. One more tile at each side makes w 144.
    m_listWidth = (width / t + 1) * t;
    const int32_t w = m_listWidth + 2 * t;
    m_titleX = w / 2;
    m_titleY = t;
    // With a list top of 46, ten rows of 15 and tiles of 16, the rows end at 196; that is 12 whole
    // tiles, and 3 more for the lower part give 240.
    int32_t height = t * ((m_listTop + m_rowHeight * m_visibleRows) / t + 3);
    if (height > chartHeight) {
        // A list taller than the chart is cut to whole tiles and shows fewer rows. On a chart 200
        // high, the 240 above become 192, which leaves room for (192 - 32 - 46) / 15 = 7 rows; the
        // others are reached by scrolling.
        height = t * (std::max(chartHeight, 0) / t);
        m_visibleRows = std::max((height - 2 * t - m_listTop) / std::max(m_rowHeight, 1), 0);
    }
    // Three quarters of the list's width from the chart's right edge, but kept on the chart:
    // the frame and the side menus beside it do not draw again where a list has been.
    const int32_t corner = GetCornerWidth();
    const int32_t x = std::max(std::min(chart.right - 3 * w / 4, chart.right - w - 2 * corner), chart.left);
    const int32_t y = chart.top + (chartHeight - height) / 2;
    SetPosition(x, y, 0);
    SetSize(w + 2 * corner, height, 0);
    CreateTileMap(w, height, true);
    CParchmentBase::Open();

    // 4. The scroll bar along the rows at the right edge.
    const int32_t rows = GetRowCount();
    CKVScrollbar& bar = m_list.GetScrollbar();
    m_list.Reset();
    const int32_t barX = x + m_size.x - t;
    // Both ends have the same x, so the bar stands upright along the visible rows. Its content is
    // given in pixels, the total row count times the row height, and it moves by one row height.
    bar.Setup({barX, y + m_listTop, barX, y + m_listTop + m_visibleRows * m_rowHeight}, rows * m_rowHeight,
              m_rowHeight, top);
    bar.SetVisible(false);
    m_list.SetRowCount(rows);

    // 5. The close button at the right and the sort button at the left, under the rows.
    const int32_t buttonsY = y + m_listTop + m_visibleRows * m_rowHeight + 3;
    m_closeButton.SetPosition(x + m_size.x - t - m_closeButton.GetHeight(), buttonsY, 0);
    m_sortButton.SetPosition(x + t, buttonsY, 0);
    for (CViperButton* button : {&m_closeButton, &m_sortButton})
        if (top && top->FindChild(button) < 0)
            top->AddChildXYZ(button, 0, 0, 0);
    m_closeButton.SetEnabled(true);
    m_closeButton.SetVisible(true);
    // Without values a click could not change the order, so the button is hidden as well as
    // disabled.
    const bool sortable = !r.values.empty();
    m_sortButton.SetEnabled(sortable);
    m_sortButton.SetVisible(sortable);
    // The caption names the order a click will switch to, not the current one. The criterion is
    // clamped because it indexes the caption table.
    const char* caption = kCriteria[std::clamp(r.sortCriterion, 0, kSortCriterionCount - 1)];
    m_sortButton.SetText(caption);
    m_sortButton.SetCheckText(caption);
    InvalidateAll();
}

// Takes the bar and the buttons away even if the list is not open, then stops. Only an open list
// goes on to report to its owner and leave the screen.
void CSelectionParchment::Close() {
    CKVScrollbar& bar = m_list.GetScrollbar();
    bar.SetVisible(false);
    bar.RemoveFromScreen();
    m_list.Reset();
    m_closeButton.SetVisible(false);
    m_sortButton.SetVisible(false);
    CScreen* top = g_ScreenList.GetTopScreen();
    if (top) {
        top->RemoveChild(&m_closeButton);
        top->RemoveChild(&m_sortButton);
    }
    if (!m_open)
        return;
    CDialogBG::Close();
    SetVisible(false);
    if (top)
        top->RemoveChild(this);
    // OnMouse writes 1 before it calls Close, so a 0 here means that nothing was chosen. The
    // owner's flag therefore has to stay valid for as long as the list can be opened or closed.
    if (m_request.done && *m_request.done == 0)
        *m_request.done = -1;
    // The containers live from the opening to the closing; the owner's flag and byte stay known.
    int32_t* done = m_request.done;
    uint8_t* result = m_request.result;
    m_request = SelectionRequest{};
    m_request.done = done;
    m_request.result = result;
    m_hovered = -1;
    m_open = 0;
}

// Unlike Close, this drops the owner's pointers without writing to them, so an owner waiting for
// an answer gets none.
void CSelectionParchment::Reset() {
    m_list.Reset();
    m_closeButton.Reset();
    m_sortButton.Reset();
    Clear();
    m_request = SelectionRequest{};
    m_hovered = -1;
    m_open = 0;
}

void CSelectionParchment::ExcludeFromClip() { ExcludeInnerFromClip(); }

// ---- sorting ----

int32_t CSelectionParchment::CompareNames(const char* a, const char* b) {
    a = NameOr(a);
    b = NameOr(b);
    for (;; ++a, ++b) {
        const auto ca = static_cast<signed char>(*a);
        const auto cb = static_cast<signed char>(*b);
        if (ca != cb || ca == 0)
            return ca == cb ? 0 : ca == 0 ? -1 : cb == 0 ? 1 : ca < cb ? -1 : 1;
    }
}

// Sorts items and values in step. The test receives two positions and reads the lists through
// references, so it sees the entries as they stand after earlier swaps. It must be a strict
// comparison: equal neighbours then keep their order, and a pass without swaps ends the work
// early.
template <typename Before> void CSelectionParchment::BubbleSort(Before before) {
    std::vector<uint8_t>& items = m_request.items;
    std::vector<int32_t>& values = m_request.values;
    const bool withValues = values.size() == items.size();
    for (size_t end = items.size(); end > 1; --end) {
        bool swapped = false;
        for (size_t i = 0; i + 1 < end; ++i) {
            if (!before(i + 1, i))
                continue;
            std::swap(items[i], items[i + 1]);
            if (withValues)
                std::swap(values[i], values[i + 1]);
            swapped = true;
        }
        if (!swapped)
            return;
    }
}

void CSelectionParchment::SortGoodsByName() {
    const auto& items = m_request.items;
    BubbleSort([&](size_t a, size_t b) { return CompareNames(GoodName(items[a]), GoodName(items[b])) < 0; });
}

void CSelectionParchment::SortTownsByName() {
    const auto& items = m_request.items;
    BubbleSort(
        [&](size_t a, size_t b) { return CompareNames(GetTownName(items[a]), GetTownName(items[b])) < 0; });
}

// Compares family names first and uses first names to separate relatives. A trader that cannot be
// found counts as an empty name and so moves to the front.
void CSelectionParchment::SortTradersByName() {
    const auto& items = m_request.items;
    const auto name = [](uint8_t item, bool family) {
        const CTrader* trader = ValidTrader(item);
        return trader ? (family ? trader->m_familyName : trader->m_firstName) : "";
    };
    BubbleSort([&](size_t a, size_t b) {
        const int32_t family = CompareNames(name(items[a], true), name(items[b], true));
        return family != 0 ? family < 0 : CompareNames(name(items[a], false), name(items[b], false)) < 0;
    });
}

void CSelectionParchment::SortByValue() {
    const auto& values = m_request.values;
    if (values.size() != m_request.items.size())
        return;
    // The largest value comes first, and equal ones keep the order by name they had before the
    // click.
    BubbleSort([&](size_t a, size_t b) { return values[a] > values[b]; });
}

void CSelectionParchment::SortByName() {
    switch (m_request.kind) {
    case SELECT_GOODS: SortGoodsByName(); break;
    case SELECT_TOWN: SortTownsByName(); break;
    case SELECT_TRADER: SortTradersByName(); break;
    // Offers keep the order of the request, since their groups and their results depend on it.
    default: break;
    }
}

// ---- per frame and mouse ----

int32_t CSelectionParchment::ListRight() const { return m_size.x - GetTileSize(); }

void CSelectionParchment::InvalidateAll() { CDrawable::InvalidateRect({0, 0, m_size.x, m_size.y}); }

void CSelectionParchment::InvalidateListArea() {
    CDrawable::InvalidateRect(
        {m_listLeft, m_listTop, ListRight(), m_listTop + m_visibleRows * m_rowHeight + 1});
}

void CSelectionParchment::InvalidateRow(int32_t row) {
    const int32_t shown = row - m_list.GetFirstRow();
    // One row more than m_visibleRows is let through, because a list scrolled by part of a row
    // shows a piece of another at the bottom. A row of -1, meaning none is hovered, stops here.
    if (row < 0 || shown < 0 || shown > m_visibleRows)
        return;
    // The row is cut to the list's area: with rows of 15 and a remainder of 5, the first row
    // starts 5 pixels too high and only its lower 10 are marked.
    const int32_t top = m_listTop + shown * m_rowHeight - m_list.GetRemainder();
    CDrawable::InvalidateRect({m_listLeft, std::max(top, m_listTop), m_size.x,
                               std::min(top + m_rowHeight, m_listTop + m_visibleRows * m_rowHeight)});
}

// Deals with one event per call, in the order scrolling, closing, sorting. Returning after Close
// matters, as the request is empty by then.
void CSelectionParchment::Tick() {
    if (!m_open)
        return;
    if (m_list.Update()) {
        // After scrolling, another row lies under the mouse, so the highlight is dropped until the
        // next mouse event.
        m_hovered = -1;
        InvalidateListArea();
        return;
    }
    if (m_closeButton.WasClicked()) {
        Close();
        return;
    }
    if (m_sortButton.WasClicked()) {
        // Mode 1 means the rows are sorted by name. The click switches to the values and offers
        // the name as the next order, or the other way round.
        if (m_sortMode == 1) {
            m_sortMode = 0;
            m_sortButton.SetText("according to name");
            m_sortButton.SetCheckText("according to name");
            SortByValue();
        } else {
            m_sortMode = 1;
            const char* caption = kCriteria[std::clamp(m_request.sortCriterion, 0, kSortCriterionCount - 1)];
            m_sortButton.SetText(caption);
            m_sortButton.SetCheckText(caption);
            SortByName();
        }
        InvalidateAll();
        return;
    }
    // Pointing at the sort button lets go of the row.
    const int32_t first = m_list.GetFirstRow();
    if (m_hovered >= first && m_hovered < first + m_visibleRows &&
        m_sortButton.GetDrawState() == kStateHover) {
        m_hovered = -1;
        InvalidateAll();
    }
}

void CSelectionParchment::OnMouse(const Point3& point, int32_t code) {
    if (!m_open)
        return;
    const int32_t x = point.x - m_position.x;
    const int32_t y = point.y - m_position.y;
    const int32_t bottom = m_listTop + m_visibleRows * m_rowHeight;
    // Outside the rows the highlight goes and a click chooses nothing. The test of the row height
    // belongs here because the division below needs it above zero.
    if (x < m_listLeft || x >= m_size.x || y < m_listTop || y >= bottom || m_rowHeight < 1) {
        InvalidateRow(m_hovered);
        m_hovered = -1;
        return;
    }
    // Counts whole rows from the top of the list: with the list top at 46 and rows of 15, y 80 is
    // the third line, r = 2, and with first row 4 that is row 6.
    const int32_t r = (y - m_listTop) / m_rowHeight;
    const int32_t row = r >= 0 && r < m_visibleRows ? m_list.GetFirstRow() + r : -1;
    if (row != m_hovered) {
        InvalidateRow(m_hovered);
        m_hovered = row;
        InvalidateRow(m_hovered);
    }
    if (code != kMouseLeftReleased)
        return;
    // Both values must be written before Close, which otherwise reports -1 and empties the
    // request. Releasing on a blank row or an empty line counts as a choice too and hands over
    // kSelectNothing. Without a result pointer there is nowhere to put the choice, and the owner
    // sees -1.
    if (m_request.result) {
        *m_request.result = ResultOfRow(m_hovered);
        if (m_request.done)
            *m_request.done = 1;
    }
    Close();
}

// ---- drawing ----

void CSelectionParchment::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!m_open || !VisibleAreaAt(*this, origin, &r))
        return;
    const SelectionRequest& req = m_request;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    DrawBackground(r);

    const CSGLFont& titleFont = FontOrFirst(kTitleFont);
    const char* title = kTitles[std::min<uint16_t>(req.kind, SELECT_OFFER)];
    // The title is drawn twice, first in a light colour one pixel to the right and below, so the
    // second text appears with a shadow.
    DrawIn(target, titleFont, r.left + m_titleX + 1, r.top + m_titleY + 1, title, kAlignCentre, kTitleShadow);
    DrawIn(target, titleFont, r.left + m_titleX, r.top + m_titleY, title, kAlignCentre, kTextColour);

    const int32_t left = r.left + m_listLeft;
    const int32_t top = r.top + m_listTop;
    const DodRect area{left, top, left + m_listWidth, top + m_visibleRows * m_rowHeight};
    const int32_t oldMode = dod_Set2dClippingMode(3);
    DodRect oldClip{};
    dod_GetClipRect_r(&oldClip);
    // Clipping to the rows cuts off the parts of the first and last row that a partly scrolled
    // list would draw over the title and the buttons.
    dod_SetClipRect_r(&area);

    const CSGLFont& font = FontOrFirst(m_fontIndex);
    const uint32_t local = CurrentSession().m_currentPlayer;
    const int32_t rows = GetRowCount();
    // Starts above the list by the scrolled part of the first row; the loop ends at the last row
    // or at the lower edge, whichever comes first.
    int32_t y = top - m_list.GetRemainder();
    for (int32_t row = std::max(m_list.GetFirstRow(), 0); row < rows && y < area.bottom;
         ++row, y += m_rowHeight) {
        uint32_t colour = row == m_hovered ? kHoverColour : kTextColour;
        // The local player's own entry stands out in its own colour, but the hover colour takes
        // precedence. The size test leaves out the extra row, which has no item.
        if (req.kind == SELECT_TRADER && row != m_hovered && static_cast<size_t>(row) < req.items.size() &&
            req.items[static_cast<size_t>(row)] == local)
            colour = kOwnTraderColour;
        const std::string text = RowText(row);
        DrawIn(target, font, left, y, text.c_str(), kAlignLeft, colour);
        int32_t index = 0;
        // Only goods rows have an amount and a unit sign. The index fits the amounts and the flags
        // because SetRequest cut the three lists to one length.
        if (req.kind != SELECT_OFFER || OfferRowAt(row, &index) != OfferRow::Good)
            continue;
        char amount[16];
        std::snprintf(amount, sizeof amount, "%i", req.offerAmounts[static_cast<size_t>(index)]);
        DrawIn(target, font, left + kAmountColumn, y, amount, kAlignRight, colour);
        CPackedTexture* sign =
            req.offerUnitFlags[static_cast<size_t>(index)] ? g_BarrelSignTexture : g_LoadSignTexture;
        TexRect rect{};
        if (sign && sign->GetImage() && sign->GetRect(0, &rect)) {
            // The sign is drawn in full white so that the text colour does not tint it; a sign
            // texture that is not loaded is left out and the amount still appears.
            dod_SetConstantColor(0xFFFFFFFFu);
            const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(sign->GetImage()));
            dod_DrawBitmapRect(rect.x, rect.y, left + kAmountColumn, y, rect.width, rect.height);
            dod_SetRenderSource(oldSource);
        }
    }
    // Clip rectangle, clipping mode, colour and destination go back to what they were, since other
    // drawables use the same drawing state.
    dod_SetClipRect_r(&oldClip);
    dod_Set2dClippingMode(oldMode);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
