// The trading window's loading, opening, closing and drawing. The frame's input and the
// refreshers are in TradeParchmentTick.cpp.
#include "dialogs/TradeParchment.h"

#include "2DLib/AnimButton.h"
#include "2DLib/GameWindow.h"
#include "2DLib/MenuBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureRegistry.h"
#include "common/Goods.h"
#include "common/Indexes.h"
#include "files/IniCache.h"
#include "fleet/Convoy.h"
#include "fleet/Fleet.h"
#include "gamescreen/SideMenuShip.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "shell/GameApp.h"
#include "world/Kontor.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

// Loads a goods table with a buy and a sell button per row from an ini section, opens it for one
// of six pairings of ship, convoy, town and office, and paints it. LoadFromIni fills the layout,
// table, buttons and pictures; Open then checks the subject and stores the mode, by which the
// drawing code picks heads, pictures and counts. The buttons are children of the top screen beside
// the window, so PlaceControls and RemoveControls have to cover the same set. The table keeps
// screen coordinates, from which button positions and invalidation are derived. Loading has to
// come before opening, and Reset returns to the unloaded state.
CTradeParchment* g_TradeParchment = nullptr;

namespace {
constexpr int32_t kTitleFont = 3;
constexpr uint32_t kTitleShadow = 0xFFEFD7C0u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
// The rows' texts: the hovered row's and the others'.
constexpr uint32_t kHoverText = 0xFF0020CCu;
constexpr int32_t kCloseTemplate = 5;
constexpr int32_t kStepTemplate = 1;
constexpr const char* kStepCaptions[3] = {"1", "5", "Max"};
// The ship weapon kinds' names, which follow the 24 goods in the goods name table.
constexpr const char* kShipWeaponNames[6] = {"small catapult", "small ballista", "large catapult",
                                             "large ballista", "bombardment",    "canon"};
// Ships, convoys and offices whose state is this or more are not lying in port.
constexpr uint16_t kFirstAwayState = 4;

// Two numbers are enough: "12 40" gives x 12, y 40 and z 0. With fewer than two readable numbers
// the whole position falls back to zero, so a lone "12" does not leave a half-read point.
Point3 ReadPos(const char* section, const char* key, const char* file) {
    char text[64];
    g_IniCache.GetString(section, key, "0 0 0", text, sizeof text, file);
    Point3 p{};
    if (std::sscanf(text, "%d %d %d", &p.x, &p.y, &p.z) < 2)
        p = {};
    return p;
}

// The template for a column: by its width up to 16, 32, 48, 96 pixels, or wider.
int32_t TemplateForWidth(int32_t width) {
    if (width <= 16)
        return 0;
    if (width <= 32)
        return 1;
    if (width <= 48)
        return 2;
    return width <= 96 ? 3 : 4;
}

// An id of 0 or less means no picture. A missing key reads as 0, so it ends here as null without a
// registry lookup.
CPackedTexture* Texture(int32_t id) { return id > 0 ? g_TextureRegistry.Find(id) : nullptr; }

// Draws nothing for a null texture, one without an image or an unknown frame, so callers can pass
// optional pictures unchecked. The constant colour and render source are global drawing state and
// are put back afterwards.
void DrawTexture(CPackedTexture* texture, int32_t frame, int32_t x, int32_t y, uint32_t colour) {
    TexRect rect{};
    if (!texture || !texture->GetImage() || !texture->GetRect(frame, &rect))
        return;
    const uint32_t oldColour = dod_SetConstantColor(colour);
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(texture->GetImage()));
    dod_DrawBitmapRect(rect.x, rect.y, x, y, rect.width, rect.height);
    dod_SetRenderSource(oldSource);
    dod_SetConstantColor(oldColour);
}

// Width of frame 0, or 0 without a picture, so that texts placed beside a missing picture close up
// to where it would have been.
int32_t TextureWidth(CPackedTexture* texture) {
    TexRect rect{};
    return texture && texture->GetRect(0, &rect) ? rect.width : 0;
}

void DrawIn(intptr_t target, const CSGLFont& font, int32_t x, int32_t y, const char* text, int32_t mode,
            uint32_t colour) {
    const uint32_t old = dod_SetConstantColor(colour);
    font.DrawText(target, x, y, text, mode);
    dod_SetConstantColor(old);
}

// The sign is tested before the cast, because -1 would turn into 4294967295 as an unsigned index.
CShip* LiveShip(int32_t index) { return index >= 0 ? g_Fleet.GetLiveShip(uint32_t(index)) : nullptr; }

// The area the window centres on: the town view, or the screen without one.
DodRect ViewArea() {
    if (CDrawable* view = GetParchmentViews().townView) {
        Point3 at{};
        view->GetPosition(&at);
        return {at.x, at.y, at.x + view->GetWidth(), at.y + view->GetHeight()};
    }
    return {0, 0, g_ScreenWidth, g_ScreenHeight};
}
}  // namespace

CTradeParchment::CTradeParchment() : CDialogBG("CTradeParchment") {}

CTradeParchment::~CTradeParchment() = default;

std::string CTradeParchment::GetClassName() const { return "CTradeParchment"; }

bool CTradeParchment::SaveToIni(const char*, int32_t) { return false; }

// Only columns 2 (buy) and 3 (sell) hold buttons; any other column or a row outside the loaded
// ones gives null. The pointer is valid until the next LoadFromIni or Reset replaces the arrays.
CViperButton* CTradeParchment::GetRowButton(int32_t row, int32_t column) {
    if (row < 0 || row >= m_rowCount || (column != 2 && column != 3))
        return nullptr;
    return column == 2 ? &m_buyButtons[row] : &m_sellButtons[row];
}

// ---- loading ----

bool CTradeParchment::LoadFromIni(const char* file, int32_t section) {
    char name[32];
    std::snprintf(name, sizeof name, "Tradeparchment%u", static_cast<uint32_t>(section));
    TradeParchmentLayout& l = m_layout;
    // Starts from an empty layout, so nothing of an earlier load survives. Numbers missing in the
    // file read as 0.
    l = TradeParchmentLayout{};
    const auto num = [&](const char* key) { return g_IniCache.GetInt(name, key, 0, file); };
    l.fassTexId = num("FassTexID");
    l.lastTexId = num("LastTexID");
    l.moneyTexId = num("MoneyTexID");
    l.chartId = num("ChartID");
    l.kontorTexId = num("KontorTexID");
    l.marktTexId = num("MarktTexID");
    l.schiffTexId = num("SchiffTexID");
    l.titleYPos = num("TitleYPos");
    l.infoYPos = num("InfoYPos");
    l.infoXOffs = num("InfoXOffs");
    l.quantitySpacing = num("QuantitySpacing");
    l.chart2DPos = ReadPos(name, "Chart2DPos", file);
    l.quantity2DPos = ReadPos(name, "Quantity2DPos", file);
    l.price2DPos = ReadPos(name, "Price2DPos", file);
    l.close2DPos = ReadPos(name, "Close2DPos", file);
    l.leftImg2DPos = ReadPos(name, "LeftImg2DPos", file);
    l.rightImg2DPos = ReadPos(name, "RightImg2DPos", file);
    char chartFile[260];
    g_IniCache.GetString(name, "ChartFile", "", chartFile, sizeof chartFile, file);
    l.chartFile = chartFile;

    // The table, one row per good: a file's row count beyond the goods makes no more rows.
    m_chart.Clear();
    if (!l.chartFile.empty())
        m_chart.LoadFromIni(l.chartFile.c_str(), static_cast<uint32_t>(std::max(l.chartId, 0)));
    // m_rowCount is the size of both button arrays and the bound of the loops over them; it must
    // change together with them. A table of 40 rows is cut to kRows, and one that was not loaded
    // gives no rows.
    m_rowCount = std::clamp(m_chart.GetRows(), 0, kRows);
    m_buyButtons = std::make_unique<CViperButton[]>(size_t(m_rowCount));
    m_sellButtons = std::make_unique<CViperButton[]>(size_t(m_rowCount));
    // The button template follows the column's width with inclusive limits: a column 48 wide takes
    // template 2, one of 49 takes template 3.
    const int32_t buyTemplate = TemplateForWidth(m_chart.GetColumnWidth(2));
    const int32_t sellTemplate = TemplateForWidth(m_chart.GetColumnWidth(3));
    for (int32_t r = 0; r < m_rowCount; ++r) {
        // Each button begins as a copy of a shared template; type and caption are then set on the
        // copy, which leaves the template unchanged for its other users.
        g_SharedButtons[buyTemplate].CopyTo(&m_buyButtons[r]);
        g_SharedButtons[sellTemplate].CopyTo(&m_sellButtons[r]);
        for (CViperButton* b : {&m_buyButtons[r], &m_sellButtons[r]}) {
            b->SetType(kButtonPermanent);
            b->SetText("0");
        }
    }
    for (int32_t j = 0; j < 3; ++j) {
        CViperButton& b = m_stepButtons[j];
        g_SharedButtons[kStepTemplate].CopyTo(&b);
        b.SetType(kButtonCheck);
        // The first step starts selected, which agrees with m_step 0 in PlaceControls. The caption
        // is set for the plain and the checked look alike, so it stays the same when the button is
        // ticked.
        m_stepValues[j].SetFlag(j == 0);
        b.BindValue(&m_stepValues[j]);
        b.SetText(kStepCaptions[j]);
        b.SetCheckText(kStepCaptions[j]);
    }
    g_SharedButtons[kCloseTemplate].CopyTo(&m_closeButton);

    m_barrelTex = Texture(l.fassTexId);
    m_loadTex = Texture(l.lastTexId);
    m_moneyTex = Texture(l.moneyTexId);
    m_kontorTex = Texture(l.kontorTexId);
    m_marketTex = Texture(l.marktTexId);
    m_shipTex = Texture(l.schiffTexId);
    // Only the chart file's name and the barrel, load and money pictures decide the result. The
    // office, market and ship pictures may be missing and are then simply not drawn. Even on
    // false, everything that could be read has been set up.
    return !l.chartFile.empty() && m_barrelTex && m_loadTex && m_moneyTex;
}

// ---- opening and closing ----

void CTradeParchment::ClearCounts() {
    std::fill(std::begin(m_leftUnits), std::end(m_leftUnits), 0);
    std::fill(std::begin(m_rightUnits), std::end(m_rightUnits), 0);
    std::fill(std::begin(m_buyUnitPrice), std::end(m_buyUnitPrice), 0);
    std::fill(std::begin(m_sellUnitPrice), std::end(m_sellUnitPrice), 0);
    std::fill(std::begin(m_averagePrice), std::end(m_averagePrice), 0);
    std::fill(std::begin(m_shipWeaponCount), std::end(m_shipWeaponCount), 0);
    std::fill(std::begin(m_kontorWeaponCount), std::end(m_kontorWeaponCount), 0);
    // The captions go back to "0" with the counts. Modes without a town need their arrows again
    // afterwards, so SetArrowCaptions has to run later than this.
    for (int32_t r = 0; r < m_rowCount; ++r) {
        m_buyButtons[r].SetText("0");
        m_sellButtons[r].SetText("0");
    }
}

bool CTradeParchment::Open(int32_t mode, uint16_t id, uint8_t town) {
    // A refused opening leaves the window as it was.
    if (mode < ShipKontor || mode > ShipKontorWeapons || town >= kTownCount)
        return false;
    const CShip* ship = nullptr;
    // Ship modes need a live ship, and all but the weapons mode also need it in port: state 3
    // passes, state 4 is refused.
    if (mode == ShipKontor || mode == TownShip || mode == ShipKontorWeapons) {
        ship = LiveShip(id);
        if (!ship || (mode != ShipKontorWeapons && ship->m_state >= kFirstAwayState))
            return false;
    } else if (mode == ConvoyKontor || mode == TownConvoy) {
        // A convoy has no state of its own here; its leader stands for it. A dead convoy, a
        // missing leader or a leader that is away all refuse the opening.
        const CConvoy* convoy = g_Fleet.GetLiveConvoy(id);
        const CShip* leader = convoy ? LiveShip(convoy->m_leader) : nullptr;
        if (!leader || leader->m_state >= kFirstAwayState)
            return false;
    }
    m_mode = mode;
    m_subjectId = id;
    m_townIndex = town;

    ClearCounts();
    InvalidateSidePictures();
    // Cleared first because the switch sets only what the mode has: TownShip leaves the left side
    // at 0, and TownConvoy leaves both.
    m_leftCapacity = m_rightCapacity = 0;
    m_forceRefresh = true;
    switch (mode) {
    case ShipKontor:
    case ShipKontorWeapons:
        // The ship is not null here or in TownShip, since exactly these three modes looked it up
        // above. A new mode that reads it must join that check.
        m_leftCapacity = ship->m_capacity;
        m_rightCapacity = OfficeCapacity();
        break;
    case TownShip: m_rightCapacity = ship->m_capacity; break;
    case TownKontor: {
        // An office that is not found does not refuse the opening; its capacity just becomes 0.
        const CKontor* office = g_World.FindKontor(id, town, false);
        m_rightCapacity = office ? office->GetFreeStorage() : 0;
        break;
    }
    case ConvoyKontor: m_rightCapacity = OfficeCapacity(); break;
    default: break;
    }
    if (mode == ShipKontorWeapons)
        RefreshWeaponsMode();
    m_moneyFrame = 0;
    m_priceColour = kPriceHidden;
    InvalidateColumn(-1);
    SetRowButtonsShown();

    // Already on screen, the window keeps its place, its children and the chosen step. ClearCounts
    // has just written "0" on the row buttons, so only the arrows must be restored.
    if (m_shown) {
        SetArrowCaptions();
        InvalidateColumn(-1);
        return true;
    }
    PlaceControls();
    return true;
}

void CTradeParchment::SetRowButtonsShown() {
    for (int32_t r = 0; r < m_rowCount; ++r) {
        // The weapons mode has ten rows, four from the goods and six ship weapon kinds. Draw stops
        // at the same 10, so the two limits must change together.
        const bool shown = r < 10 || m_mode != ShipKontorWeapons;
        m_buyButtons[r].SetVisible(shown);
        m_sellButtons[r].SetVisible(shown);
    }
}

void CTradeParchment::SetArrowCaptions() {
    // In town modes the row buttons keep their number captions; the arrows are for moving goods
    // between two stores.
    if (IsTownMode())
        return;
    for (int32_t r = 0; r < m_rowCount; ++r) {
        m_buyButtons[r].SetText("<");
        m_sellButtons[r].SetText(">");
    }
}

void CTradeParchment::PlaceControls() {
    // Must be set before the invalidation at the end, because InvalidateWindowRect ignores a
    // window that is not shown.
    m_shown = true;
    SetVisible(true);
    // The size in whole tiles: the table with its left margin on both sides, down to the lowest
    // of the table, the step buttons and the close button with half a margin under it.
    const int32_t t = std::max(GetTileSize(), 1);
    const int32_t margin = std::max(m_layout.chart2DPos.x, 0);
    const int32_t contentW = std::max(2 * margin + m_chart.GetWidth(), t);
    const int32_t bottom = std::max({m_layout.chart2DPos.y + m_chart.GetHeight(),
                                     m_layout.close2DPos.y + m_closeButton.GetHeight(),
                                     m_layout.quantity2DPos.y + m_stepButtons[0].GetHeight()});
    const int32_t contentH = std::max(bottom + margin / 2, t);
    // Rounds up to whole tiles: with tiles of 32, a content width of 325 gives (325 + 31) / 32 *
    // 32 = 352, and 320 stays 320. The tile size is at least 1, so the division is defined.
    const int32_t w = (contentW + t - 1) / t * t;
    const int32_t h = (contentH + t - 1) / t * t;
    CreateTileMap(w, h, false);
    const int32_t width = w;
    const DodRect area = ViewArea();
    int32_t x = area.left + (area.right - area.left - width) / 2;
    // Toward zero to a multiple of 4.
    x = x / 4 * 4;
    const int32_t y = area.top + (area.bottom - area.top - h) / 2;
    SetPosition(x, y, 0);
    SetSize(width, h, 0);
    CParchmentBase::Open();
    // The table has to stand at its screen position before the loop below asks it for the cells
    // where the buttons go.
    m_chart.SetPosition(x + m_layout.chart2DPos.x, y + m_layout.chart2DPos.y);

    CScreen* top = g_ScreenList.GetTopScreen();
    if (top && top->FindChild(this) < 0)
        top->AddChildAt(this, {0, 0, 0});
    // Adds a control only if the screen does not hold it yet, so no child is entered twice.
    // Without a top screen the positions are still set.
    const auto add = [&](CViperButton& b, int32_t bx, int32_t by) {
        b.SetPosition(bx, by, 0);
        if (top && top->FindChild(&b) < 0)
            top->AddChildXYZ(&b, 0, 0, 0);
    };
    for (int32_t r = 0; r < m_rowCount; ++r)
        for (int32_t c : {2, 3}) {
            Point3 at{};
            m_chart.GetCellPos(c, r, &at);
            add(*GetRowButton(r, c), at.x, at.y);
        }
    SetArrowCaptions();
    const Point3 q = m_layout.quantity2DPos;
    int32_t stepX = x + q.x;
    // Lays the step buttons out from left to right by their own widths: widths of 40 with a
    // spacing of 6 put them at offsets 0, 46 and 92.
    for (int32_t j = 0; j < 3; ++j) {
        add(m_stepButtons[j], stepX, y + q.y);
        m_stepButtons[j].SetVisible(true);
        m_stepButtons[j].SetChecked(j == 0);
        stepX += m_stepButtons[j].GetWidth() + m_layout.quantitySpacing;
    }
    m_step = 0;
    // The middle in screen coordinates, kept for Draw, which centres the title and the info line
    // on it.
    m_centreX = x + width / 2;
    add(m_closeButton, x + m_layout.close2DPos.x, y + m_layout.close2DPos.y);
    m_closeButton.SetVisible(true);
    // The ship menu may stay beside the window; any other active menu is switched off.
    if (CMenuBase::GetActive() != g_ShipMenu)
        CMenuBase::SwitchTo(nullptr, 0);
    InvalidateColumn(-1);
}

void CTradeParchment::RemoveControls() {
    // Works on the screen that is on top now, so it undoes PlaceControls only while that is still
    // the screen the controls were added to.
    CScreen* top = g_ScreenList.GetTopScreen();
    if (!top)
        return;
    top->RemoveChild(this);
    for (int32_t r = 0; r < m_rowCount; ++r) {
        top->RemoveChild(&m_buyButtons[r]);
        top->RemoveChild(&m_sellButtons[r]);
    }
    for (CViperButton& b : m_stepButtons)
        top->RemoveChild(&b);
    top->RemoveChild(&m_closeButton);
}

void CTradeParchment::Close() {
    if (!m_shown)
        return;
    CDialogBG::Close();
    m_shown = false;
    SetVisible(false);
    RemoveControls();
    // Put back to neutral so that the look left by the closing click does not show at the next
    // opening.
    m_closeButton.SetState(kStateNeutral);
    m_hoverRow = m_hoverColumn = -1;
}

void CTradeParchment::Reset() {
    // Has to come first: closing takes the row buttons off the screen by m_rowCount and the
    // arrays, both of which are dropped below.
    Close();
    Clear();
    m_chart.Clear();
    m_buyButtons.reset();
    m_sellButtons.reset();
    // Must be 0 before ClearCounts, whose loop would otherwise reach into the released arrays.
    m_rowCount = 0;
    for (CViperButton& b : m_stepButtons)
        b.Reset();
    m_closeButton.Reset();
    ClearCounts();
    m_leftText.clear();
    m_rightText.clear();
    m_priceText = "0";
    m_tooExpensive = false;
    m_noRoomSide = 0;
    m_leftCapacity = m_rightCapacity = 0;
    // With mode -1 the tables in DrawHeads must not be indexed; Draw returns early because m_shown
    // is false by now.
    m_mode = m_subjectId = m_townIndex = -1;
    m_hoverRow = m_hoverColumn = -1;
    m_step = 0;
    m_priceColour = kPriceHidden;
    m_layout = TradeParchmentLayout{};
    m_barrelTex = m_loadTex = m_moneyTex = m_kontorTex = m_marketTex = m_shipTex = nullptr;
}

void CTradeParchment::ExcludeFromClip() {
    if (!m_shown)
        return;
    ExcludeInnerFromClip();
}

// ---- invalidation, in the window's coordinates ----

void CTradeParchment::InvalidateWindowRect(const DodRect& r) {
    // Takes a rectangle in screen coordinates and hands it on relative to the window: with the
    // window at x 200, a left edge of 260 becomes 60. Empty rectangles and a hidden window are
    // ignored.
    if (!m_shown || r.right <= r.left || r.bottom <= r.top)
        return;
    CDrawable::InvalidateRect(
        {r.left - m_position.x, r.top - m_position.y, r.right - m_position.x, r.bottom - m_position.y});
}

void CTradeParchment::InvalidateColumn(int32_t column) {
    DodRect table{};
    m_chart.GetRect(&table);
    // A negative column means the whole table. Otherwise the strip runs over the table's full
    // height, and a column the table does not know changes nothing.
    if (column < 0) {
        InvalidateWindowRect(table);
        return;
    }
    Point3 at{};
    if (!m_chart.GetColumnPos(column, &at))
        return;
    // The buttons reach into the spacing after their column.
    const int32_t right = at.x + m_chart.GetColumnWidth(column) + m_chart.GetColumnSpacing(column);
    InvalidateWindowRect({at.x, table.top, right, table.bottom});
}

void CTradeParchment::InvalidateRowCells(int32_t row) {
    // Columns 0, 1, 4 and 5 are painted by DrawRow, so their cells are invalidated here; columns 2
    // and 3 are buttons and invalidate themselves.
    for (int32_t c : {0, 1, 4, 5}) {
        DodRect cell{};
        if (m_chart.GetCellRect(c, row, &cell))
            InvalidateWindowRect(cell);
    }
    for (int32_t c : {2, 3})
        if (CViperButton* b = GetRowButton(row, c))
            b->Invalidate();
}

void CTradeParchment::InvalidatePriceArea() {
    const Point3 p = m_layout.price2DPos;
    const int32_t x = m_position.x + p.x;
    const int32_t y = m_position.y + p.y;
    const CSGLFont& font = FontOrFirst(m_chart.GetFont());
    // Reserves the width of eight digits whatever the price is, so a longer old number is wiped
    // when a shorter one follows. The gap of 4 is the same as in Draw.
    InvalidateWindowRect({x, y, x + TextureWidth(m_moneyTex) + 4 + font.GetTextWidth("00000000"),
                          y + std::max(font.GetCellHeight(), 16)});
}

void CTradeParchment::InvalidateInfoLine() {
    const CSGLFont& font = FontOrFirst(m_chart.GetFont());
    const int32_t y = m_position.y + m_layout.infoYPos;
    // Covers the window's full width, because the two texts grow outward from the middle and their
    // old lengths are not known here.
    InvalidateWindowRect({m_position.x, y, m_position.x + m_size.x, y + std::max(font.GetCellHeight(), 16)});
}

void CTradeParchment::InvalidateSidePictures() {
    for (const Point3& p : {m_layout.leftImg2DPos, m_layout.rightImg2DPos}) {
        const int32_t x = m_position.x + p.x;
        const int32_t y = m_position.y + p.y;
        InvalidateWindowRect({x, y, x + 128, y + 128});
    }
}

// ---- drawing ----

void CTradeParchment::DrawHeads(intptr_t target) {
    const bool town = IsTownMode();
    const char* heads[kColumns] = {"Goods", "", "", "", "", "@-price"};
    // Both lists are indexed by m_mode, so their order must follow the mode values: mode 3 reads
    // "Convoy" on the left and "Office" on the right.
    const char* const sides[6] = {"Ship", "Town", "Town", "Convoy", "Town", "Ship"};
    const char* const rights[6] = {"Office", "Ship", "Office", "Office", "Convoy", "Office"};
    heads[1] = sides[m_mode];
    heads[4] = rights[m_mode];
    const CSGLFont& font = FontOrFirst(m_chart.GetHeadFont());
    DodRect table{};
    m_chart.GetRect(&table);
    const int32_t y = table.top + (m_chart.GetHeadHeight() - font.GetCellHeight()) / 2;
    for (int32_t c = 0; c < kColumns; ++c) {
        DodRect cell{};
        if (!m_chart.GetCellRect(c, 0, &cell))
            continue;
        // Between two stores, one "Loading" spans both button columns: cells 200 to 240 and 250 to
        // 290 centre it at 245, and column 3 draws nothing itself. Town modes give each column its
        // own head.
        if (c == 2 || c == 3) {
            DodRect next{};
            if (!town && c == 2 && m_chart.GetCellRect(3, 0, &next))
                DrawIn(target, font, (cell.left + next.right) / 2, y, "Loading", kAlignCentre, kBlack);
            else if (town)
                DrawIn(target, font, (cell.left + cell.right) / 2, y, c == 2 ? "Buy" : "Sell", kAlignCentre,
                       kBlack);
            continue;
        }
        DrawIn(target, font, cell.right, y, heads[c], kAlignRight, kBlack);
    }
}

void CTradeParchment::DrawRow(intptr_t target, const DodRect&, int32_t row) {
    const int32_t g = GoodOfRow(row);
    if (g < 0)
        return;
    // From row 4 on in the weapons mode, g counts ship weapon kinds and no longer goods, so names
    // and amounts must come from the weapon arrays.
    const bool shipWeapon = m_mode == ShipKontorWeapons && row >= 4;
    const CSGLFont& font = FontOrFirst(m_chart.GetFont());
    const uint32_t colour = row == m_hoverRow ? kHoverText : kBlack;
    DodRect cell{};
    if (!m_chart.GetCellRect(0, row, &cell))
        return;
    const int32_t ty = cell.top + (cell.bottom - cell.top - font.GetCellHeight()) / 2;
    const auto cellRect = [&](int32_t c) {
        DodRect r{};
        m_chart.GetCellRect(c, row, &r);
        return r;
    };
    DrawIn(target, font, cell.left, ty, shipWeapon ? kShipWeaponNames[g] : g_GoodNames[g], kAlignLeft,
           colour);
    CPackedTexture* icon = g < kTradeGoodsCount ? (g_GoodIsBarrel[g] ? m_barrelTex : m_loadTex) : nullptr;
    const int32_t iconW = TextureWidth(icon);
    const int32_t iconY = cell.top + (cell.bottom - cell.top - 16) / 2;
    // A zero amount leaves the cell blank. With an icon the number moves left: for a right edge of
    // 300 and an icon 16 wide, the icon starts at 284 and the number ends at 282.
    const auto amount = [&](int32_t c, int32_t value) {
        if (value == 0)
            return;
        const DodRect r = cellRect(c);
        // The mode is tested too, because for ship weapon rows the icon was looked up with a
        // weapon kind as if it were a good.
        const bool withIcon = m_mode != ShipKontorWeapons && icon;
        const int32_t right = withIcon ? r.right - iconW - 2 : r.right;
        DrawIn(target, font, right, ty, std::to_string(static_cast<uint32_t>(value)).c_str(), kAlignRight,
               colour);
        if (withIcon)
            DrawTexture(icon, 0, r.right - iconW, iconY, kOpaqueWhite);
    };
    const int32_t left = shipWeapon ? m_shipWeaponCount[g] : m_leftUnits[g];
    const int32_t right = shipWeapon ? m_kontorWeaponCount[g] : m_rightUnits[g];
    amount(1, left);
    amount(4, right);
    // The average price belongs to the stock on the right side, so it appears only when there is
    // some, and not for ship weapons.
    if (right != 0 && !shipWeapon) {
        const DodRect r = cellRect(5);
        const int32_t coinW = TextureWidth(g_CurrencySignTexture);
        DrawIn(target, font, r.right - coinW - 2, ty,
               std::to_string(static_cast<uint32_t>(m_averagePrice[g])).c_str(), kAlignRight, colour);
        DrawTexture(g_CurrencySignTexture, 0, r.right - coinW, iconY, kOpaqueWhite);
    }
}

void CTradeParchment::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!m_shown || !VisibleAreaAt(*this, origin, &r))
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(kOpaqueWhite);
    DrawBackground(r);
    DrawShadows(r);
    // The table's coordinates are the screen's; a target elsewhere moves everything alike.
    const int32_t dx = r.left - m_position.x;
    const int32_t dy = r.top - m_position.y;
    // When the target is placed elsewhere, the table is moved for this drawing so that its cells
    // line up with the rest of the window.
    const bool moved = dx != 0 || dy != 0;
    if (moved)
        m_chart.SetPosition(r.left + m_layout.chart2DPos.x, r.top + m_layout.chart2DPos.y);

    const bool town = IsTownMode();
    const Point3 li = m_layout.leftImg2DPos;
    const Point3 ri = m_layout.rightImg2DPos;
    DrawTexture(town ? m_marketTex : m_shipTex, 0, r.left + li.x, r.top + li.y, kOpaqueWhite);
    // The right side is the office except in the two modes where a town trades with a ship or
    // convoy.
    const bool officeRight = m_mode != TownShip && m_mode != TownConvoy;
    DrawTexture(officeRight ? m_kontorTex : m_shipTex, 0, r.left + ri.x, r.top + ri.y, kOpaqueWhite);

    const CSGLFont& titleFont = FontOrFirst(kTitleFont);
    // m_centreX was fixed for the window's screen position, so the shift of this target is added.
    const int32_t cx = m_centreX + dx;
    const int32_t titleY = r.top + m_layout.titleYPos;
    // The shadow is drawn first, one pixel right and down, so that the black title lies over it.
    DrawIn(target, titleFont, cx + 1, titleY + 1, "Trading goods", kAlignCentre, kTitleShadow);
    DrawIn(target, titleFont, cx, titleY, "Trading goods", kAlignCentre, kBlack);

    DrawHeads(target);
    const int32_t rows = m_mode == ShipKontorWeapons ? std::min(m_rowCount, 10) : m_rowCount;
    for (int32_t row = 0; row < rows; ++row)
        DrawRow(target, r, row);

    const CSGLFont& font = FontOrFirst(m_chart.GetFont());
    if (town) {
        const Point3 p = m_layout.price2DPos;
        const int32_t px = r.left + p.x;
        const int32_t py = r.top + p.y;
        DrawTexture(m_moneyTex, m_moneyFrame, px, py, m_priceColour);
        const uint32_t alpha = m_priceColour & 0xFF000000u;
        // Unless it is red, the number takes its alpha from m_priceColour and fades with the
        // picture: 0x80FFFFFF gives the text 0x80000000.
        const uint32_t textColour = m_tooExpensive ? kRed : (kBlack & 0x00FFFFFFu) | alpha;
        DrawIn(target, font, px + TextureWidth(m_moneyTex) + 4, py, m_priceText.c_str(), kAlignLeft,
               textColour);
    }
    const int32_t infoY = r.top + m_layout.infoYPos;
    const uint32_t normal = kBlack;
    // The left text ends and the right one begins infoXOffs from the middle, leaving room for the
    // barrel between them. m_noRoomSide reddens the side that is full: 1 is left, 2 is right.
    DrawIn(target, font, cx - m_layout.infoXOffs, infoY, m_leftText.c_str(), kAlignRight,
           m_noRoomSide == 1 ? kRed : normal);
    DrawIn(target, font, cx + m_layout.infoXOffs, infoY, m_rightText.c_str(), kAlignLeft,
           m_noRoomSide == 2 ? kRed : normal);
    DrawTexture(m_barrelTex, 0, cx - TextureWidth(m_barrelTex) / 2, infoY, kOpaqueWhite);

    // The table must return to its screen position, since the invalidation methods take their
    // rectangles from it.
    if (moved)
        m_chart.SetPosition(m_position.x + m_layout.chart2DPos.x, m_position.y + m_layout.chart2DPos.y);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
