// The ship list's layout file, the placing of the dialog over the town view with its tables,
// scroll bars and buttons, and the drawing of its head rows and rows.
#include "gamescreen/ShipList.h"

#include "2DLib/AnimButton.h"
#include "2DLib/GameWindow.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "fleet/Convoy.h"
#include "fleet/Fleet.h"
#include "fleet/Ship.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/SideMenuShip.h"
#include "gamescreen/SideMenuShipPaint.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "world/NameGenerator.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

using namespace ship_menu_paint;

namespace {

// Index into g_SharedButtons. LoadFromIni copies that entry into the list's own close button.
constexpr int32_t kCloseTemplate = 5;
// Sub-rectangle of the dialog tiles the two image buttons show.
constexpr int32_t kImageButtonTile = 30;
constexpr int32_t kTitleFont = 3;
// Drawn one pixel right of and below the title, before the black text goes on top.
constexpr uint32_t kTitleShadow = 0xFFEFD7C0u;
// RowColour puts the selection first, so a row that is both selected and hovered shows
// kSelectedRow.
constexpr uint32_t kHoveredRow = 0xFF0020CCu;
constexpr uint32_t kSelectedRow = 0xFF003C8Cu;
constexpr uint32_t kGrey = 0xFF808080u;
// Cargo units in one barrel. Loads and capacities are divided by it with the remainder dropped, so
// 999 units show as 4 barrels.
constexpr int32_t kBarrel = 200;
// Room between a status icon and its text, and before the captain's number.
constexpr int32_t kIconGap = 2;

// The game screen's status pictures (g_ShipStatusTextures).
constexpr int32_t kAngebotenTex = 3;
constexpr int32_t kGildeTex = 4;
constexpr int32_t kAusbauTex = 5;
constexpr int32_t kAusliegTex = 6;

// Whole tiles of a length; without a tile size the length stays.
int32_t Tiles(int32_t value, int32_t tile) { return tile < 1 ? value : value / tile * tile; }

// A head font of -1 means the table has no head row, so its rows start right at the table's top.
int32_t HeadOf(const CChartLayout& table) { return table.GetHeadFont() != -1 ? table.GetHeadHeight() : 0; }

// Distance from the top of one row to the top of the next. Placing, hit areas and drawing all use
// it, so that they agree on where a row lies.
int32_t StepOf(const CChartLayout& table) { return table.GetRowHeight() + table.GetRowSpacing(); }

Point3 TableOrigin(const CChartLayout& table) {
    Point3 at{};
    table.GetPosition(&at);
    return at;
}

// The column's left edge and width on screen; the table's origin for a missing column.
struct Column {
    int32_t x = 0;
    int32_t width = 0;
    int32_t Right() const { return x + width; }
};
Column ColumnOf(const CChartLayout& table, int32_t column) {
    Point3 at = TableOrigin(table);
    table.GetColumnPos(column, &at);
    return {at.x, table.GetColumnWidth(column)};
}

// The area the list centres on: the town view, else the logical screen.
void ViewArea(Point3* position, Point3* size) {
    const ParchmentViews& views = GetParchmentViews();
    if (views.townView) {
        views.townView->GetPosition(position);
        views.townView->GetSize(size);
        return;
    }
    *position = {0, 0, 0};
    *size = {g_ScreenWidth, g_ScreenHeight, 0};
}

// A widget at a screen position, the newest child of the top screen, so that it stays above
// the dialog when the dialog comes to the top again.
void Put(CDrawable& widget, int32_t x, int32_t y) {
    // Taking the widget out before adding it again moves it to the end of the child list and keeps
    // it from being listed twice. Without a game screen only its position and its dirty mark
    // change.
    widget.SetPosition(x, y, 0);
    if (g_GameScreen) {
        g_GameScreen->RemoveChild(&widget);
        g_GameScreen->AddChildXYZ(&widget, 0, 0, 0);
    }
    widget.Invalidate();
}

// Without a game screen there is no parent to leave, and the call does nothing.
void Remove(CDrawable& widget) {
    if (g_GameScreen)
        g_GameScreen->RemoveChild(&widget);
}

// A button whose section did not load stays 1 x 1.
bool TemplateLoaded(const CViperButton& button) { return button.GetWidth() > 1 || button.GetHeight() > 1; }

// What the status column shows for an own ship.
struct Status {
    std::string text;
    CPackedTexture* icon = nullptr;
    // The ship's name and status text are drawn in grey, even when the row is selected or hovered.
    bool grey = false;
};

// A ship has a course through its own route or, failing that, through the route of its convoy's
// leader. A ship without a live convoy, or whose convoy has no live leader, has only its own.
bool HasCourse(const CShip& ship) {
    if (ship.m_route)
        return true;
    const CConvoy* convoy = g_Fleet.GetLiveConvoy(ship.m_convoy);
    const CShip* leader = convoy ? g_Fleet.GetLiveShip(convoy->m_leader) : nullptr;
    return leader && leader->m_route;
}

// Translates the ship's state into the text, picture and greying of the status column. A state
// without a case, such as 16, gives an empty text and no picture, and the drawing copes with both.
Status StatusOf(const CShip& ship, const ShipListLayout& l) {
    const std::string town = GetTownName(ship.m_currentTown);
    switch (ship.m_state) {
    case 0:
    case 1:
    case 4:
    case 5: return {town, l.anchorTex};
    case 2:
    case 3:
    case 13:
    case 14:
    case 19:
        if (ship.m_destTown < kTownCount)
            return {GetTownName(ship.m_destTown), l.sailingTex};
        // Without a valid destination town the text is the same for all, and only the picture
        // tells a ship with a course from one lying still.
        return {"at sea", HasCourse(ship) ? l.sailingTex : l.anchorTex};
    case 6: return {town, l.repairTex};
    case 7: return {town, g_ShipStatusTextures[kAusbauTex]};
    case 8:
    case 9: return {town, g_ShipStatusTextures[kAusliegTex]};
    case 10: return {"Auction", g_ShipStatusTextures[kGildeTex], true};
    case 11: return {"Offered", g_ShipStatusTextures[kAngebotenTex], true};
    case 12: return {town, l.buildTex, true};
    case 15: return {"Sunk", l.sunkenTex};
    case 17: return {"Expedition", l.sailingTex, true};
    case 18: return {"Sea battle", l.sailingTex};
    default: return {};
    }
}

}  // namespace

// ---- the image button ----

CShipListImageButton::CShipListImageButton() : CViperButton("CShipListImageButton") {}

// The button only points at its image and never deletes it, so the texture must outlive the
// picture set here.
CShipListImageButton::~CShipListImageButton() = default;

void CShipListImageButton::SetPicture(const CPackedTexture* texture, int32_t frame) {
    // Cleared first, so that a failed lookup leaves no picture from an earlier call. Draw then
    // skips the button.
    m_image = nullptr;
    m_source = {};
    TexRect rect{};
    // Only the corner of the frame is kept, because Draw copies an area of the button's own size
    // from there. On failure the pointer is cleared again, in case GetFrame had already written
    // it.
    if (texture && texture->GetFrame(frame, &m_image, &rect))
        m_source = {rect.x, rect.y, 0};
    else
        m_image = nullptr;
}

void CShipListImageButton::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!m_image || !VisibleAreaAt(*this, origin, &r))
        return;
    // Destination, source and colour are state shared by all drawing, so the old values are kept
    // and put back in reverse order. The early return above comes before the first change and has
    // nothing to restore.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(m_image));
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    dod_DrawBitmapRect(m_source.x, m_source.y, r.left, r.top, GetWidth(), GetHeight());
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
}

// ---- figures ----

uint32_t CShipList::EstimateLoad(int32_t load, int32_t capacity, uint32_t index) {
    // In 64 bits: L x 65536 x 35 passes 32 bits for loads above about 187 barrels.
    const int64_t l = load / kBarrel;
    // A percentage from -35 to 34, fixed by the ship's index, so the figure does not jump from
    // frame to frame. For 20000 units l is 100: index 0 gives p = -35 and an estimate of 135,
    // index 45 gives p = 10 and an estimate of 90.
    const int64_t p = static_cast<int64_t>(index % 70) - 35;
    const int64_t estimate = l - ((p * (l << 16)) / 100 >> 16);
    // The estimate never exceeds what the ship can hold: 135 barrels become 120 for a capacity of
    // 24000 units. The inner max keeps the upper bound from falling below 0, which std::clamp
    // requires.
    return static_cast<uint32_t>(std::clamp<int64_t>(estimate, 0, std::max(capacity / kBarrel, 0)));
}

// Works like EstimateLoad with a narrower spread of -10 to 9 percent and no capacity to cap it.
// Strength 50 at index 0 has p = -10 and gives 55.
int32_t CShipList::EstimateStrength(int32_t strength, uint32_t index) {
    const int64_t s = strength;
    const int64_t p = static_cast<int64_t>(index % 20) - 10;
    // The right shift rounds down, so small strengths lean upwards: strength 5 at -10 percent
    // shifts to -1 and gives 6, while at 9 percent it shifts to 0 and stays 5.
    const int64_t estimate = s - (((s << 16) * p) / 100 >> 16);
    return static_cast<int32_t>(std::clamp<int64_t>(estimate, 0, INT32_MAX));
}

bool CShipList::IsHullLow(const CShip& ship) {
    // A ship without a maximum hull has no share to compare.
    if (ship.m_maxHull == 0)
        return false;
    // Computed in double, so no fraction is lost before the comparison. The limit itself is not
    // low: 40 of 100 gives false, 39 of 100 gives true.
    return static_cast<double>(ship.m_hull) * 100.0 / static_cast<double>(ship.m_maxHull) < 40.0;
}

std::string CShipList::OwnerText(const CShip& ship) {
    // The range check has to come first, as the trader is used below without a null test. A ship
    // with its attack flag set shows as a pirate even when its owner is a valid trader.
    if (ship.m_owner >= g_World.GetTraderCount() || ship.m_attackFlag != 0)
        return "Pirate";
    const CTrader* trader = g_World.GetTrader(ship.m_owner);
    // Missing names become empty strings, so the test and the formatting below never see a null
    // pointer.
    const char* first = trader->m_firstName ? trader->m_firstName : "";
    const char* family = trader->m_familyName ? trader->m_familyName : "";
    if (first[0] == 0)
        return family;
    char text[96];
    // Only the first character of the first name is printed, so "Hans" and "Meyer" give "H.
    // Meyer". A longer result is cut to fit the buffer.
    std::snprintf(text, sizeof text, "%.1s. %s", first, family);
    return text;
}

// ---- the layout file ----

bool CShipList::LoadFromIni(const char* file, int32_t index) {
    // The string must stay alive for the whole function, because f points into it and is passed to
    // every read below.
    const std::string ownFile = LayoutFileOrDefault(file);
    const char* f = ownFile.c_str();
    char section[32];
    // A negative index reads section "ShipList0".
    std::snprintf(section, sizeof section, "ShipList%u", static_cast<uint32_t>(index < 0 ? 0 : index));
    char probe[8];
    // GetInt returns its default of 0 for a missing key, which looks the same as a stored 0. This
    // lookup is what tells whether the section exists; the text in probe is not used.
    const bool found = g_IniCache.Lookup(section, "ChartID", probe, sizeof probe, f);
    // The fields are overwritten even when the section is missing, then with the defaults, so
    // after a false result the previous layout is gone.
    ShipListLayout& l = m_layout;
    const auto texture = [&](const char* key) {
        return g_TextureRegistry.Find(g_IniCache.GetInt(section, key, 0, f));
    };
    l.sunkenTex = texture("SunkenTexID");
    l.sailingTex = texture("SailingTexID");
    l.anchorTex = texture("AnchorTexID");
    l.kaptainTex = texture("KaptainTexID");
    l.moneyTex = texture("MoneyTexID");
    l.goodsTex = texture("GoodsTexID");
    l.crewTex = texture("CrewTexID");
    l.weaponsTex = texture("WeaponsTexID");
    l.repairTex = texture("RepairTexID");
    l.buildTex = texture("BuildTexID");
    l.chartId = g_IniCache.GetInt(section, "ChartID", 0, f);
    l.deleteBtnId = g_IniCache.GetInt(section, "DeleteBtnID", 0, f);
    l.gotoBtnId = g_IniCache.GetInt(section, "GotoBtnID", 0, f);
    l.scrollbarId = g_IniCache.GetInt(section, "ScrollbarID", 0, f);
    l.changeBtnId = g_IniCache.GetInt(section, "ChangeBtnID", 0, f);
    l.changeBtn2Id = g_IniCache.GetInt(section, "ChangeBtn2ID", 0, f);
    l.buttonsXOffset = g_IniCache.GetInt(section, "ButtonsXOffset", 0, f);
    l.titleYPos = g_IniCache.GetInt(section, "TitleYPos", 0, f);
    int32_t triple[3] = {};
    const auto point = [&](const char* key) {
        // Cleared before each read, so that a missing key gives zeros and not the numbers of the
        // point read before it.
        triple[0] = triple[1] = triple[2] = 0;
        ReadIntTriple(triple, section, key, f);
        return Point3{triple[0], triple[1], triple[2]};
    };
    l.chart2DPos = point("Chart2DPos");
    l.closeBtn2DPos = point("CloseBtn2DPos");
    l.changeBtn2DPos = point("ChangeBtn2DPos");
    l.chartFile = ReadLayoutString(section, "ChartFile", "", f);

    // Both lists load their bar from the same section.
    for (CScrollListHelper& list : m_lists)
        list.GetScrollbar().LoadFromIni(f, l.scrollbarId);
    // The two templates are copied by CreateRowButtons, one copy per own row. The width of the
    // delete template also sets the width of the button column left of the own table.
    m_deleteTemplate.LoadFromIni(f, l.deleteBtnId);
    m_gotoTemplate.LoadFromIni(f, l.gotoBtnId);
    m_changeButtons[0].LoadFromIni(f, l.changeBtnId);
    m_changeButtons[1].LoadFromIni(f, l.changeBtn2Id);
    // This takes the shared button as it is now, so the shared buttons have to be loaded before
    // the list.
    g_SharedButtons[kCloseTemplate].CopyTo(&m_closeButton);

    // A table file that lacks the section gives a table without columns: not loaded.
    bool charts = false;
    // Emptied up front, so that without a chart file no columns of an earlier load remain.
    for (CChartLayout& table : m_tables)
        table.Clear();
    if (!l.chartFile.empty()) {
        charts = true;
        // Both tables load the same chart section and so start with the same columns and row
        // sizes. The old value of charts is tested last, so the second table is loaded even when
        // the first one failed, and the result is true only if both succeeded.
        for (CChartLayout& table : m_tables)
            charts = table.LoadFromIni(l.chartFile.c_str(), static_cast<uint32_t>(l.chartId)) &&
                     table.GetColumns() > 0 && charts;
    }
    const TexRect icon = FrameRect(l.sailingTex, 0);
    l.statusIconWidth = icon.width;
    l.statusIconHeight = icon.height;
    // The scroll bars and the change buttons do not count towards the result.
    return found && charts && TemplateLoaded(m_deleteTemplate) && TemplateLoaded(m_gotoTemplate);
}

// ---- widgets ----

void CShipList::AttachWidgets(bool attach) {
    // Detaching takes down the dialog, its fixed buttons and the scroll bars. The row buttons are
    // not among them; they leave the screen through FreeRowButtons.
    if (!attach) {
        for (CDrawable* widget :
             {static_cast<CDrawable*>(this), static_cast<CDrawable*>(&m_closeButton),
              static_cast<CDrawable*>(&m_changeButtons[0]), static_cast<CDrawable*>(&m_changeButtons[1]),
              static_cast<CDrawable*>(&m_imageButtons[0]), static_cast<CDrawable*>(&m_imageButtons[1])})
            Remove(*widget);
        for (CScrollListHelper& list : m_lists) {
            list.GetScrollbar().RemoveFromScreen();
            list.GetScrollbar().SetVisible(false);
            list.Reset();
        }
        m_attached = false;
        return;
    }
    // The dialog comes to the top of the screen, under its own widgets.
    Remove(*this);
    // Widgets have to be placed after this call, since a later child lies above an earlier one.
    if (g_GameScreen)
        g_GameScreen->AddChild(this);
    m_attached = true;
}

// The buttons must leave the game screen before they are destroyed, or the screen would keep
// pointers to deleted children.
void CShipList::FreeRowButtons() {
    for (std::unique_ptr<CViperButton>& button : m_rowButtons)
        Remove(*button);
    m_rowButtons.clear();
}

// Makes one button per own ship, so that m_rowButtons[row] belongs to m_ships[row]. It only
// appends; FreeRowButtons must have emptied the list before.
void CShipList::CreateRowButtons() {
    for (uint32_t row = 0; row < m_ownCount && row < m_ships.size(); ++row) {
        // A null ship still gets a button, the go-to one, because skipping it would shift every
        // later button to the wrong row.
        const CShip* ship = g_Fleet.GetShip(m_ships[row]);
        auto button = std::make_unique<CViperButton>();
        const bool sunk = ship && ship->m_state == kShipStateSunk;
        (sunk ? m_deleteTemplate : m_gotoTemplate).CopyTo(button.get());
        // State 17 is the one StatusOf shows as "Expedition". Its button is there but cannot be
        // used.
        button->SetEnabled(!(ship && ship->m_state == 17));
        // Hidden until PlaceRowButtons has given it a position.
        button->SetVisible(false);
        m_rowButtons.push_back(std::move(button));
    }
}

// Moves the buttons to their rows for the current scroll position and hides the rest. It needs the
// own table's position and row count, and the list's first row and remainder.
void CShipList::PlaceRowButtons() {
    const CChartLayout& table = m_tables[0];
    const CScrollListHelper& list = m_lists[0];
    Point3 cell = TableOrigin(table);
    cell.y += HeadOf(table);
    table.GetCellPos(0, 0, &cell);
    const int32_t step = StepOf(table);
    const int32_t first = std::max(list.GetFirstRow(), 0);
    // Only as many rows as fit the table get a button. The extra, partly visible row that Draw
    // adds at the bottom while scrolling has none.
    const int32_t end = first + table.GetRows();
    const int32_t x = cell.x - (m_deleteTemplate.GetWidth() + m_layout.buttonsXOffset);
    // This is where row 0 would lie, often above the table. With a step of 20, first row 3 and
    // remainder 5 it is 65 above the first cell, which puts row 3 at 5 above it.
    int32_t y = cell.y - step * first - list.GetRemainder();
    for (int32_t row = 0; row < GetRowButtonCount(); ++row, y += step) {
        CViperButton& button = *m_rowButtons[static_cast<size_t>(row)];
        // The step in the loop header also runs for hidden rows, so y stays in line with row.
        if (row < first || row >= end) {
            button.SetVisible(false);
            continue;
        }
        Put(button, x, y);
        button.SetVisible(true);
    }
}

// ---- the layout ----

void CShipList::Layout() {
    // The old buttons match the previous rows, and both the number and the order of ships may have
    // changed since.
    FreeRowButtons();
    const int32_t t = GetTileSize();
    const ShipListLayout& l = m_layout;
    CChartLayout& t1 = m_tables[0];
    CChartLayout& t2 = m_tables[1];
    const int32_t own = static_cast<int32_t>(m_ownCount);
    const int32_t other = static_cast<int32_t>(m_otherCount);
    const int32_t step1 = StepOf(t1);
    const int32_t step2 = StepOf(t2);
    const int32_t head1 = HeadOf(t1);
    const int32_t head2 = HeadOf(t2);

    // closeBtn2DPos.y is measured from the bottom edge, so a negative value adds a strip below the
    // tables. With a chart at 40, a close button at -30, five rows of 20 and a head of 20, the
    // content is 40 + 30 + 100 + 20 = 190. The 64-bit sum keeps long lists from overflowing.
    int64_t content = int64_t{l.chart2DPos.y} - l.closeBtn2DPos.y + int64_t{own} * step1 + head1;
    if (other > 0)
        // The second table's head is counted twice, as the layout always has.
        content += int64_t{t1.GetRowHeight()} + t1.GetRowSpacing() + int64_t{other} * step2 + head2 + head2;
    // One tile is added before cutting to whole tiles, so the cut never goes below the needed
    // width: 500 with tiles of 32 becomes 532 and then 512.
    const int32_t width = Tiles(t1.GetWidth() + m_gotoTemplate.GetWidth() +
                                    m_lists[0].GetScrollbar().GetThumbWidth() + std::max(t, 0),
                                t);
    Point3 viewPos{};
    Point3 view{};
    ViewArea(&viewPos, &view);
    int32_t height = 0;
    int32_t rows1 = own;
    int32_t rows2 = other;
    // When the content is lower than the view, both tables keep all their rows. Otherwise the
    // dialog takes the view's height and the rows are shared out below.
    if (content < view.y) {
        height = Tiles(static_cast<int32_t>(content) + std::max(t, 0), t);
    } else {
        height = Tiles(view.y, t);
        // The content sum turned round: what remains of the height for rows after the space above
        // the table, the strip at the bottom and the first head.
        const int32_t space = l.closeBtn2DPos.y - l.chart2DPos.y + height - head1;
        // Rows of no height: no rows.
        if (step1 <= 0) {
            rows1 = rows2 = 0;
        } else if (own > 0 && other > 0) {
            // Rows for both tables together, after taking off the second head and the gap of one
            // row between the tables. Too little space gives 0, not a negative count.
            const int32_t r = std::max((space - head2 - t1.GetRowHeight() - t1.GetRowSpacing()) / step1, 0);
            const int32_t half = r / 2;
            // A table with fewer ships than half the rows keeps them all and leaves the rest to
            // the other. With r = 11, half is 5: 3 own ships give 3 and 8 rows, 2 other ships give
            // 9 and 2, and two long lists give 5 and 6.
            if (own < half) {
                rows1 = own;
                rows2 = r - own;
            } else if (other < half) {
                rows2 = other;
                rows1 = r - other;
            } else {
                rows1 = half;
                rows2 = r - half;
            }
        } else {
            // With ships in only one table, that table gets all the rows.
            const int32_t r = std::max(space / step1, 0);
            rows1 = own > 0 ? r : 0;
            rows2 = other > 0 ? r : 0;
        }
    }

    int32_t x = viewPos.x + (view.x - width) / 2;
    // Kept as the layout has always placed it: this does not align x to 4.
    if (x % 4 != 0)
        x += x % 4;
    // Centred in height, but starting at most half a tile below the top of the view.
    const int32_t y = viewPos.y + std::min((view.y - height) / 2, t / 2);
    SetPosition(x, y, 0);
    SetSize(width, height, 0);
    CreateTileMap(width, height, false);
    m_framed = false;
    // Must come before the Put calls below, or the dialog would cover its own widgets.
    AttachWidgets(true);

    const int32_t right = x + width;
    const int32_t bottom = y + height;
    Put(m_closeButton, right + l.closeBtn2DPos.x, bottom + l.closeBtn2DPos.y);
    // Both change buttons share one place, and only the one whose index equals m_view is visible.
    for (int32_t i = 0; i < 2; ++i) {
        Put(m_changeButtons[i], right + l.changeBtn2DPos.x, bottom + l.changeBtn2DPos.y);
        m_changeButtons[i].SetVisible(static_cast<uint32_t>(i) == m_view);
    }
    t1.SetPosition(x + l.chart2DPos.x, y + l.chart2DPos.y);
    t1.SetRows(rows1);
    t2.SetRows(rows2);
    const Point3 at1 = TableOrigin(t1);
    // This uses the height of the first table, so its rows have to be set before. The gap between
    // the tables is one row height; without own ships the second table moves up into the first
    // one's place.
    t2.SetPosition(at1.x, at1.y + (own > 0 ? t1.GetHeight() + t1.GetRowHeight() : 0));

    // Scroll bars along the right edge, from the first row to the bottom plus one spacing.
    for (int32_t i = 0; i < 2; ++i) {
        CChartLayout& table = m_tables[i];
        CScrollListHelper& list = m_lists[i];
        CKVScrollbar& bar = list.GetScrollbar();
        const int32_t count = i == 0 ? own : other;
        // Drops the scroll state of the previous layout. A table without ships stops here with its
        // bar hidden.
        list.Reset();
        if (count == 0) {
            bar.SetVisible(false);
            continue;
        }
        const Point3 at = TableOrigin(table);
        const int32_t top = at.y + HeadOf(table);
        const int32_t barX = right - t / 2;
        // The bar stands half a tile inside the right edge and moves by one row step.
        bar.Setup({barX, top, barX, at.y + table.GetHeight() + table.GetRowSpacing()}, 0, StepOf(table),
                  g_GameScreen);
        bar.SetVisible(false);
        list.SetRowCount(count);
    }

    // Comes after the loop above, as the buttons are placed by the first row and remainder of the
    // freshly reset list.
    if (own > 0) {
        CreateRowButtons();
        PlaceRowButtons();
    }

    // The row-button column's corner beside each head row.
    const int32_t columnWidth = m_deleteTemplate.GetWidth() + l.buttonsXOffset;
    for (int32_t i = 0; i < 2; ++i) {
        CShipListImageButton& button = m_imageButtons[i];
        button.SetPicture(GetTileTexture(), kImageButtonTile);
        button.SetSize(columnWidth, step1, 0);
        const Point3 at = TableOrigin(m_tables[i]);
        Put(button, at.x - columnWidth, at.y);
        button.SetVisible((i == 0 ? own : other) > 0);
    }

    // A hover index past the end of a shortened list is dropped: with 4 ships left, row 4 becomes
    // -1.
    for (int32_t i = 0; i < 2; ++i)
        if (m_hover[i] >= (i == 0 ? own : other))
            m_hover[i] = -1;
}

// ---- invalidation ----

void CShipList::InvalidateScreenRect(const DodRect& rect) {
    // Turns a screen rectangle into dialog coordinates and cuts it to the dialog. What lies wholly
    // outside marks nothing dirty.
    DodRect local{rect.left - m_position.x, rect.top - m_position.y, rect.right - m_position.x,
                  rect.bottom - m_position.y};
    local.left = std::max(local.left, 0);
    local.top = std::max(local.top, 0);
    local.right = std::min(local.right, m_size.x);
    local.bottom = std::min(local.bottom, m_size.y);
    if (local.right <= local.left || local.bottom <= local.top)
        return;
    // An empty dirty rectangle is replaced, because joining with its coordinates would stretch the
    // area towards them.
    if (IsDirtyRectEmpty()) {
        m_dirtyRect = local;
        return;
    }
    // One rectangle holds all changes, so two distant rows also bring everything between them into
    // the repaint.
    m_dirtyRect.left = std::min(m_dirtyRect.left, local.left);
    m_dirtyRect.top = std::min(m_dirtyRect.top, local.top);
    m_dirtyRect.right = std::max(m_dirtyRect.right, local.right);
    m_dirtyRect.bottom = std::max(m_dirtyRect.bottom, local.bottom);
}

void CShipList::InvalidateWhole() {
    // Names the base class on purpose of the call: the list's own InvalidateRect override is not
    // used here.
    if (m_size.x > 0 && m_size.y > 0)
        CDrawable::InvalidateRect({0, 0, m_size.x, m_size.y});
}

DodRect CShipList::RowRect(int32_t table, int32_t row) const {
    const CChartLayout& t = m_tables[table & 1];
    const CScrollListHelper& list = m_lists[table & 1];
    const int32_t first = std::max(list.GetFirstRow(), 0);
    // One row past the full ones is accepted, because Draw shows a part of it while the list
    // stands between two rows.
    if (row < first || row > first + t.GetRows())
        return {};
    const Point3 at = TableOrigin(t);
    // With first row 3, step 20 and remainder 5, row 4 starts 15 below the top of the rows, the
    // same place where Draw puts it.
    const int32_t top = at.y + HeadOf(t) + (row - first) * StepOf(t) - list.GetRemainder();
    const int32_t left = table == 0 ? at.x - (m_deleteTemplate.GetWidth() + m_layout.buttonsXOffset) : at.x;
    return {left, top, at.x + t.GetWidth() + 1, top + t.GetRowHeight() + 1};
}

void CShipList::InvalidateRow(int32_t table, int32_t row) {
    // A hover index of -1 may be passed directly and does nothing.
    if (row < 0)
        return;
    const DodRect rect = RowRect(table, row);
    if (rect.right > rect.left)
        InvalidateScreenRect(rect);
}

void CShipList::InvalidateTableArea(int32_t table, bool withButtons) {
    const CChartLayout& t = m_tables[table & 1];
    const Point3 at = TableOrigin(t);
    // With buttons, the area reaches left over the row-button column.
    const int32_t left = withButtons ? at.x - (m_deleteTemplate.GetWidth() + m_layout.buttonsXOffset) : at.x;
    InvalidateScreenRect({left, at.y, at.x + t.GetWidth() + 1, at.y + t.GetHeight() + 1});
}

// Covers columns 3 and 4 of the own table, head included. These are the only parts whose content
// depends on m_view; the other table looks the same in both views.
void CShipList::InvalidateValueColumns() {
    const CChartLayout& t = m_tables[0];
    const Column load = ColumnOf(t, 3);
    const Column value = ColumnOf(t, 4);
    const Point3 at = TableOrigin(t);
    InvalidateScreenRect({load.x, at.y, value.Right() + 1, at.y + t.GetHeight() + 1});
}

void CShipList::ExcludeFromClip() { ExcludeInnerFromClip(); }

// ---- drawing ----

uint32_t CShipList::RowColour(int32_t table, int32_t row, uint16_t ship) const {
    // The ships come from the list's copy of the selection, so the colour follows the last
    // selection mirrored into it.
    if (std::find(m_selection.begin(), m_selection.end(), ship) != m_selection.end())
        return kSelectedRow;
    return row == m_hover[table & 1] ? kHoveredRow : kBlack;
}

void CShipList::DrawHeadRow(intptr_t target, int32_t table) {
    const CChartLayout& t = m_tables[table & 1];
    const CSGLFont& font = FontOrFirst(t.GetHeadFont());
    const Point3 at = TableOrigin(t);
    const ShipListLayout& l = m_layout;
    const bool own = table == 0;
    const char* texts[3] = {"Ship", "Type", own ? "Status" : "Trader"};
    for (int32_t c = 0; c < 3; ++c)
        DrawTextIn(target, font, ColumnOf(t, c).x, at.y, texts[c], kLeftAligned, kBlack);
    // The own table shows goods and money in view 0, crew and weapons in view 1. The other table
    // keeps goods and weapons in both views, matching what DrawOtherRow prints.
    CPackedTexture* icons[2] = {own && m_view == 1 ? l.crewTex : l.goodsTex,
                                own && m_view == 0 ? l.moneyTex : l.weaponsTex};
    const int32_t head = std::max(HeadOf(t), 1);
    for (int32_t c = 0; c < 2; ++c) {
        const Column column = ColumnOf(t, 3 + c);
        const TexRect rect = FrameRect(icons[c], 0);
        DrawFrame(target, icons[c], 0, column.x + (column.width - rect.width) / 2,
                  at.y + (head - rect.height) / 2);
    }
}

void CShipList::DrawOwnRow(intptr_t target, int32_t row, int32_t y) {
    const uint16_t index = m_ships[static_cast<size_t>(row)];
    // A ship that is no longer live leaves its row blank until the rows are rebuilt.
    const CShip* ship = g_Fleet.GetLiveShip(index);
    if (!ship)
        return;
    const CChartLayout& t = m_tables[0];
    const CSGLFont& font = FontOrFirst(t.GetFont());
    const ShipListLayout& l = m_layout;
    const uint32_t colour = RowColour(0, row, index);
    const Status status = StatusOf(*ship, l);
    const bool plainRow = colour == kBlack;
    // Grey wins over everything, then the selection or hover colour. Red for a low hull appears
    // only on a row that would otherwise be black.
    uint32_t nameColour = colour;
    if (status.grey)
        nameColour = kGrey;
    else if (plainRow && IsHullLow(*ship))
        nameColour = kRed;
    DrawTextIn(target, font, ColumnOf(t, 0).x, y, ship->m_name, kLeftAligned, nameColour);
    DrawTextIn(target, font, ColumnOf(t, 1).x, y, CNameGenerator::GetShipClassName(ship->Class()),
               kLeftAligned, colour);
    const Column statusColumn = ColumnOf(t, 2);
    const int32_t rowHeight = t.GetRowHeight();
    if (status.icon)
        DrawFrame(target, status.icon, 0, statusColumn.x, y + (rowHeight - l.statusIconHeight) / 2);
    // The text starts after the common icon size, so it lines up in every row, even where there is
    // no icon.
    DrawTextIn(target, font, statusColumn.x + l.statusIconWidth + kIconGap, y, status.text.c_str(),
               kLeftAligned, status.grey ? kGrey : colour);

    const Column first = ColumnOf(t, 3);
    const Column second = ColumnOf(t, 4);
    char text[32];
    if (m_view == 0) {
        // A ship in state 17 leaves both columns empty in this view, while the crew and weapons
        // view still shows its figures.
        if (ship->m_state != 17) {
            // A negative load is raised to 0 before the cast, since as an unsigned number it would
            // become huge.
            std::snprintf(text, sizeof text, "%u",
                          static_cast<uint32_t>(std::max(ship->m_cargoLoad, 0)) / kBarrel);
            DrawTextIn(target, font, first.Right(), y, text, kRightAligned, colour);
            if (g_ShipMenu)
                g_ShipMenu->DrawValueStack(target, second.Right(), y,
                                           static_cast<uint32_t>(std::max(ship->m_cargoValue, 0)));
        }
    } else {
        std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(ship->m_crew));
        DrawTextIn(target, font, first.Right(), y, text, kRightAligned, colour);
        // A captain index below the capacity means there is a captain. The picture goes left of
        // the right-aligned crew number, so it moves with the number's width.
        if (ship->m_captain < g_Fleet.GetCaptainCapacity()) {
            const TexRect captain = FrameRect(l.kaptainTex, 0);
            DrawFrame(target, l.kaptainTex, 0,
                      first.Right() - font.GetTextWidth(text) - kIconGap - captain.width,
                      y + (rowHeight - captain.height) / 2);
        }
        if (g_ShipMenu) {
            // The rating is five pictures wide and is drawn from its left edge, so that width is
            // taken off to end it at the column's right edge.
            const int32_t ratingWidth = 5 * FrameRect(g_ShipMenu->m_layout.kugelBigTex, 0).width;
            g_ShipMenu->DrawRating(target, {second.Right() - ratingWidth, y, 0}, ship->m_weaponStrength);
        }
    }
    if (g_ShipMenu)
        g_ShipMenu->DrawShipMarker(target, second.Right() + t.GetColumnSpacing(4) + kIconGap, y, index);
}

void CShipList::DrawOtherRow(intptr_t target, int32_t row, int32_t y) {
    // The other ships follow the own ones in m_ships, so row 0 here is entry m_ownCount.
    const uint16_t index = m_ships[m_ownCount + static_cast<size_t>(row)];
    const CShip* ship = g_Fleet.GetLiveShip(index);
    if (!ship)
        return;
    const CChartLayout& t = m_tables[1];
    const CSGLFont& font = FontOrFirst(t.GetFont());
    const uint32_t colour = RowColour(1, row, index);
    DrawTextIn(target, font, ColumnOf(t, 0).x, y, ship->m_name, kLeftAligned, colour);
    DrawTextIn(target, font, ColumnOf(t, 1).x, y, CNameGenerator::GetShipClassName(ship->Class()),
               kLeftAligned, colour);
    DrawTextIn(target, font, ColumnOf(t, 2).x, y, OwnerText(*ship).c_str(), kLeftAligned, colour);
    const Column first = ColumnOf(t, 3);
    const Column second = ColumnOf(t, 4);
    char text[40];
    // The deviation depends on the ship's index and not on its row, so it stays the same when the
    // list is sorted anew.
    std::snprintf(text, sizeof text, "%s %u", "ca.",
                  EstimateLoad(ship->m_cargoLoad, ship->m_capacity, index));
    DrawTextIn(target, font, first.Right(), y, text, kRightAligned, colour);
    if (g_ShipMenu) {
        const int32_t ratingWidth = 5 * FrameRect(g_ShipMenu->m_layout.kugelBigTex, 0).width;
        g_ShipMenu->DrawRating(target, {second.Right() - ratingWidth, y, 0},
                               EstimateStrength(ship->m_weaponStrength, index));
        g_ShipMenu->DrawShipMarker(target, second.Right() + t.GetColumnSpacing(4) + kIconGap, y, index);
    }
}

void CShipList::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!VisibleAreaAt(*this, origin, &r))
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    DrawBackground(r);

    std::string title = "Ship overview";
    // The town is added only for a town list with a valid town; the default of 0xFFFF fails the
    // range check.
    if (m_mode == kShipListTownShips && m_town < kTownCount)
        title += std::string(" ") + GetTownName(static_cast<int>(m_town));
    const CSGLFont& titleFont = FontOrFirst(kTitleFont);
    const int32_t tx = r.left + (m_size.x - titleFont.GetTextWidth(title.c_str())) / 2;
    const int32_t ty = r.top + m_layout.titleYPos;
    DrawTextIn(target, titleFont, tx + 1, ty + 1, title.c_str(), kLeftAligned, kTitleShadow);
    DrawTextIn(target, titleFont, tx, ty, title.c_str(), kLeftAligned, kBlack);

    const int32_t counts[2] = {static_cast<int32_t>(m_ownCount), static_cast<int32_t>(m_otherCount)};
    for (int32_t i = 0; i < 2; ++i) {
        if (counts[i] == 0)
            continue;
        const CChartLayout& t = m_tables[i];
        const CScrollListHelper& list = m_lists[i];
        // The head row is drawn before the clip is set, because it lies above the clipped area.
        DrawHeadRow(target, i);
        const Point3 at = TableOrigin(t);
        const int32_t rowsTop = at.y + HeadOf(t);
        // Cuts off the parts of the first and last rows that scrolling pushes beyond the table. It
        // ends with each pass of the loop, so the second table's head is not clipped by the first
        // table.
        const ScopedClip clip({at.x, rowsTop, at.x + t.GetWidth(), at.y + t.GetHeight()});
        const int32_t first = std::max(list.GetFirstRow(), 0);
        // While the list stands between two rows, one more row is drawn to fill the gap at the
        // bottom. First row 3, 10 visible rows and remainder 5 give rows 3 to 13, or fewer when
        // the list ends earlier.
        const int32_t end = std::min(first + t.GetRows() + (list.GetRemainder() > 0 ? 1 : 0), counts[i]);
        int32_t y = rowsTop - list.GetRemainder();
        for (int32_t row = first; row < end; ++row, y += StepOf(t)) {
            if (i == 0)
                DrawOwnRow(target, row, y);
            else
                DrawOtherRow(target, row, y);
        }
    }
    if (counts[0] == 0 && counts[1] == 0) {
        const Point3 at = TableOrigin(m_tables[0]);
        DrawTextIn(target, FontOrFirst(m_tables[0].GetFont()), at.x, at.y, "No ships available", kLeftAligned,
                   kBlack);
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
