/*
 * Lists the traders who have offices in the town and lets the local player send a human one an
 * offer: gold, goods or a ship for a sum of gold. Open fills and sorts the list, OnMouse selects a
 * row, and TurnToForm turns the same window into the form, which TickForm then polls. The item
 * comes from a separate choice list that answers through m_choiceDone and m_choiceResult; its row
 * number has meaning only against the goods and ships gathered for that choice. SendOffer checks
 * the offer again, posts one command and closes the dialog.
 */
#include "buildings/RivalOfficeDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "2DLib/AnimButton.h"
#include "2DLib/DialogParchment.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/InfoPageDraw.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Goods.h"
#include "files/IniCache.h"
#include "fleet/Fleet.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "shell/GameApp.h"
#include "world/Kontor.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldDate.h"

using namespace infopage;

namespace {

constexpr const char* kButtonsIni = "./scripts/buttons.ini";
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr int32_t kCloseSection = 5;
constexpr int32_t kWideSection = 4;
// The item button: the narrower template, so that its row of controls fits the 13 tiles.
constexpr int32_t kItemSection = 3;
constexpr int32_t kStepSection = 0;
constexpr int32_t kBoxSection = 2;
constexpr int32_t kScrollSection = 1;
constexpr int32_t kDepth = 100;
constexpr int32_t kListTop = 100;
constexpr int32_t kListLeft = 80;
constexpr int32_t kListRight = 350;
constexpr int32_t kBarShownAbove = 10;
constexpr uint32_t kDisabledCaption = 0xFF808080u;
constexpr uint32_t kHovered = 0xFF0020CCu;
constexpr uint32_t kSelected = 0xFF003C8Cu;
constexpr uint32_t kShipNotInPort = 1;
// The shared ships of kind 7: every ship of the trader in the town.
constexpr int kAllShipsKind = 7;
// The kind byte of the command by the form's kind.
constexpr uint8_t kCommandGoods = 0, kCommandShip = 1, kCommandGold = 2;
// A goods amount travels as 16 bits.
constexpr int32_t kMaxGoodsAmount = 0xFFFF;

std::string Lower(const char* s) {
    std::string out = TextOrEmpty(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Gives null for an index that is no trader's, so callers test just the result. The check precedes
// the cast, which could otherwise fold a large index onto a valid 16-bit one.
const CTrader* TraderAt(uint32_t index) {
    return IsTraderOwner(index) ? g_World.GetTrader(static_cast<uint16_t>(index)) : nullptr;
}

// Debt and a missing trader both count as 0, so the result can serve directly as the upper limit
// of the amount box.
int32_t LocalMoney() {
    const CTrader* trader = TraderAt(LocalPlayer());
    return trader ? std::max<int32_t>(trader->m_money, 0) : 0;
}

// Reads the box's text and clamps it before narrowing to 32 bits: a parsed -5 gives 0, and a
// parsed 3000000000 gives 2147483647.
int32_t BoxValue(const CNumberEditBox& box) {
    return static_cast<int32_t>(std::clamp<int64_t>(ReadLeadingNumber(box.GetText()), 0, INT32_MAX));
}

void DrawFrame(intptr_t target, const CPackedTexture* texture, int32_t frame, int32_t x, int32_t y) {
    TexRect rect{};
    // A missing texture, image or frame draws nothing, and the test comes before any render state
    // is changed.
    if (!texture || !texture->GetImage() || !texture->GetRect(frame, &rect))
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(texture->GetImage()));
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    dod_DrawBitmapRect(rect.x, rect.y, x, y, rect.width, rect.height);
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
}

// Right of a box: the sign's picture 5 pixels away.
void DrawSignRightOf(intptr_t target, const CNumberEditBox& box, const CPackedTexture* sign) {
    Point3 at{};
    box.GetPosition(&at);
    DrawPicture(target, sign, at.x + box.GetWidth() + 5, at.y);
}

// The trader's list name: title in his home town, the initial of the first name and the family name.
std::string ListName(const CTrader& trader) {
    // Rank is held per town, so a home town outside the table falls back to rank 0 instead of
    // reading past the array.
    const uint8_t rank = trader.m_homeTown < kTownCount ? trader.m_socialRank[trader.m_homeTown] : 0;
    std::string name = TextOrEmpty(CTrader::GetSocialRankTitle(rank, (trader.m_male & 1) != 0));
    name += ' ';
    // With the title Merchant, Anna Berg becomes "Merchant A. Berg"; without a first name the
    // initial and its dot are dropped and "Merchant Berg" remains.
    if (trader.m_firstName && trader.m_firstName[0]) {
        name += trader.m_firstName[0];
        name += ". ";
    }
    return name + TextOrEmpty(trader.m_familyName);
}

}  // namespace

CRivalOfficeDialog::CRivalOfficeDialog() : CTownDialogFrame("CRivalOfficeDialog") {
    // The controls are drawables of their own, so hiding the dialog does not replace hiding them;
    // Open and TurnToForm show those a page needs.
    for (CViperButton* b :
         {&m_closeButton, &m_nextButton, &m_itemButton, &m_goldMinus, &m_goldPlus, &m_itemMinus, &m_itemPlus})
        b->SetVisible(false);
    m_goldBox.SetVisible(false);
    m_itemBox.SetVisible(false);
}

CRivalOfficeDialog::~CRivalOfficeDialog() = default;

std::string CRivalOfficeDialog::GetClassName() const { return "CRivalOfficeDialog"; }

bool CRivalOfficeDialog::LoadFromIni(const char* file, int32_t section) {
    CBuildingWindow::LoadFromIni(file, section);
    // Taken once until released; the stored file name is what ReleaseControls passes back.
    if (file && !m_listLoaded) {
        m_listLoaded = g_TextureRegistry.LoadList(file, kBuildingWindowList);
        m_listFile = file;
    }
    m_houseId = file ? g_IniCache.GetInt("GegnerKontorparchment", "HausID", 0, file) : 0;
    m_closeButton.LoadFromIni(kButtonsIni, kCloseSection);
    m_nextButton.LoadFromIni(kButtonsIni, kWideSection);
    // Only the disabled colour is new. The call takes three colours, so the other two are read
    // back from the button, which must be loaded by then.
    m_nextButton.SetTextColours(m_nextButton.GetTextColour(), m_nextButton.GetHighlightColour(),
                                kDisabledCaption);
    m_itemButton.LoadFromIni(kButtonsIni, kItemSection);
    for (CViperButton* b : {&m_goldMinus, &m_goldPlus, &m_itemMinus, &m_itemPlus}) {
        b->LoadFromIni(kButtonsIni, kStepSection);
        b->SetType(kButtonPermanent);
    }
    for (CViperButton* b : {&m_goldMinus, &m_itemMinus})
        b->SetText("-");
    for (CViperButton* b : {&m_goldPlus, &m_itemPlus})
        b->SetText("+");
    if (file) {
        m_goldBox.LoadFromIni(file, kBoxSection);
        m_itemBox.LoadFromIni(file, kBoxSection);
    }
    m_goldBox.BindValue(&m_goldValue);
    m_itemBox.BindValue(&m_itemValue);
    m_list.GetScrollbar().LoadFromIni(kParchmentIni, kScrollSection);
    // The section to load is itself a value in the same file, with 0 as the default.
    m_choice.LoadFromIni(kParchmentIni,
                         g_IniCache.GetInt("SIDEMENU_STATISTIK", "ParchmentID", 0, kParchmentIni));
    for (CViperButton* b :
         {&m_closeButton, &m_nextButton, &m_itemButton, &m_goldMinus, &m_goldPlus, &m_itemMinus, &m_itemPlus})
        b->SetVisible(false);
    m_goldBox.SetVisible(false);
    m_itemBox.SetVisible(false);
    SetVisible(false);
    return true;
}

void CRivalOfficeDialog::ReleaseControls() {
    if (m_listLoaded)
        g_TextureRegistry.ReleaseList(m_listFile.c_str(), kBuildingWindowList);
    m_listLoaded = false;
    m_closeButton.Reset();
    m_nextButton.Reset();
    m_traders.clear();
    m_buildings.clear();
    m_offerGoods.clear();
    m_offerShips.clear();
}

// ---- opening ----

void CRivalOfficeDialog::SortTraders() {
    // Insertion: an entry goes before the first one that compares greater, so equal names keep
    // their order; the building counts move with their traders.
    std::vector<uint16_t> traders, buildings;
    // Compares by family name, then first name, ignoring case. A trader who cannot be found gets
    // two empty strings and so sorts to the front.
    const auto key = [](uint16_t t) {
        const CTrader* trader = TraderAt(t);
        return trader ? std::make_pair(Lower(trader->m_familyName), Lower(trader->m_firstName))
                      : std::make_pair(std::string(), std::string());
    };
    // Both lists are rebuilt with the same insert positions. m_buildings must be at least as long
    // as m_traders, which Open ensures by taking n entries for each.
    for (size_t i = 0; i < m_traders.size(); ++i) {
        const auto k = key(m_traders[i]);
        size_t at = 0;
        while (at < traders.size() && !(k < key(traders[at])))
            ++at;
        traders.insert(traders.begin() + static_cast<std::ptrdiff_t>(at), m_traders[i]);
        buildings.insert(buildings.begin() + static_cast<std::ptrdiff_t>(at), m_buildings[i]);
    }
    m_traders = std::move(traders);
    m_buildings = std::move(buildings);
}

int32_t CRivalOfficeDialog::ListBottom() const {
    const auto count = static_cast<int32_t>(m_traders.size());
    return m_position.y + (count > kListRows ? 370 : kListTop + kListRows * count);
}

void CRivalOfficeDialog::PlaceList() {
    CKVScrollbar& bar = m_list.GetScrollbar();
    m_list.Reset();
    const int32_t x = ContentX() + ContentWidth() - 40, y = m_position.y + kListTop;
    const auto count = static_cast<int32_t>(m_traders.size());
    // The bar is set up in pixels: the height of all rows together, with one row as the step.
    bar.Setup({x, y, x, y + kListRows * kRowHeight}, count * kRowHeight, kRowHeight,
              g_ScreenList.GetTopScreen());
    m_list.SetRowCount(count);
    bar.SetVisible(count > kBarShownAbove);
}

void CRivalOfficeDialog::Open() {
    if (IsVisible())
        return;
    const uint8_t town = ShownTown();
    // Without a valid town the dialog stays closed, since m_town later goes into office lookups
    // and the command.
    if (town >= kTownCount)
        return;
    m_town = town;
    // Count n, then n traders, then n building counts; a short list is read as far as it goes.
    const std::vector<uint16_t> list = g_World.ListRivalKontors(m_town, static_cast<uint16_t>(LocalPlayer()));
    // The list {2, 5, 9, 3, 1} gives n = 2, traders 5 and 9, and building counts 3 and 1. An empty
    // list gives n = 0, and both ranges below are then empty.
    const size_t n = list.empty() ? 0 : std::min<size_t>(list[0], (list.size() - 1) / 2);
    m_traders.assign(list.begin() + (n ? 1 : 0), list.begin() + (n ? 1 + static_cast<std::ptrdiff_t>(n) : 0));
    m_buildings.assign(list.begin() + (n ? 1 + static_cast<std::ptrdiff_t>(n) : 0),
                       list.begin() + (n ? 1 + 2 * static_cast<std::ptrdiff_t>(n) : 0));
    SortTraders();

    // At least 1, because the tile size is a divisor in the height below.
    const int32_t t = std::max(GetTileSize(), 1);
    const auto count = static_cast<int32_t>(m_traders.size());
    // Height in tiles: if rows were 20 pixels and tiles 40, six traders would need 120 / 40 + 7 =
    // 10. From ten traders on the height stays at 14 and the list scrolls when it has to.
    OpenFramed(count < 10 ? kRowHeight * count / t + 7 : 14);
    // Read after OpenFramed, as the layout below depends on the window's final place and size.
    const int32_t x = m_position.x, y = m_position.y, w = m_size.x, h = m_size.y;
    PlaceCloseButton(m_closeButton);
    m_nextButton.SetText("Send offer");
    m_nextButton.SetPosition(x + (w - m_nextButton.GetWidth()) / 2, y + h - 80, kDepth + 1);
    AddToTopScreen(&m_nextButton);
    m_nextButton.SetVisible(true);
    // Stays disabled until OnMouse has a human trader selected.
    m_nextButton.SetEnabled(false);
    SetVisible(true);
    PlaceList();
    m_hovered = m_selected = -1;
    m_page = PAGE_TRADERS;

    m_itemButton.SetText("Offer");
    // These places hold just until TurnToForm, which sets them anew for the smaller window; on the
    // list page the form's controls are hidden.
    m_itemButton.SetPosition(ContentX() + 50, y + 190, kDepth + 1);
    const int32_t minusX = ContentX() + 50 + m_itemButton.GetWidth() + 55;
    m_itemMinus.SetPosition(minusX, y + 190, kDepth + 1);
    m_itemBox.SetPosition(minusX + m_itemMinus.GetWidth() + 5, y + 190, kDepth + 1);
    m_itemPlus.SetPosition(minusX + m_itemMinus.GetWidth() + 5 + m_itemBox.GetWidth() + 30, y + 190,
                           kDepth + 1);
    m_goldMinus.SetPosition(ContentX() + 50, y + 250, kDepth + 1);
    m_goldBox.SetPosition(ContentX() + 50 + m_goldMinus.GetWidth() + 5, y + 250, kDepth + 1);
    m_goldPlus.SetPosition(ContentX() + 50 + m_goldMinus.GetWidth() + 5 + m_goldBox.GetWidth() + 5, y + 250,
                           kDepth + 1);
    // The form's controls join the screen here once, and later steps switch nothing but their
    // visibility.
    for (CDrawable* d : std::initializer_list<CDrawable*>{
             &m_itemButton, &m_itemMinus, &m_itemBox, &m_itemPlus, &m_goldMinus, &m_goldBox, &m_goldPlus}) {
        AddToTopScreen(d);
        d->SetVisible(false);
    }
    m_goldBox.SetMinimum(0);
    m_goldBox.SetMaximum(kMaxGoldAsked);
    // The gold box keeps its earlier content up to the limit, while the item box starts at 0 with
    // a maximum of 0 because no item has been chosen yet.
    m_goldBox.SetValue(std::min(BoxValue(m_goldBox), kMaxGoldAsked));
    m_itemBox.SetMinimum(0);
    m_itemBox.SetMaximum(0);
    m_itemBox.SetValue(0);
    m_choiceDone = 0;
    m_choiceResult = kSelectNothing;
    m_choiceOpen = false;
    m_kind = KIND_NONE;
    m_chosenGood = -1;
    m_chosenShip = 0xFFFF;
    Invalidate();
}

// ---- the trader list ----

void CRivalOfficeDialog::InvalidateRow(int32_t row) const {
    // Turns a list row into a screen row: with first row 3, row 5 is the third line shown. Rows
    // scrolled out of view and -1 are ignored, so callers can pass m_selected or m_hovered
    // unchecked.
    const int32_t shown = row - m_list.GetFirstRow();
    if (row < 0 || shown < 0 || shown >= kListRows)
        return;
    const int32_t top = m_position.y + kListTop + shown * kRowHeight;
    g_ScreenList.AddDirtyRect({ContentX() + 20, top, ContentX() + 380, top + kRowHeight});
}

void CRivalOfficeDialog::OnMouse(const Point3& point, int32_t code) {
    CDialogBG::OnMouse(point, code);
    if (!IsVisible() || m_page != PAGE_TRADERS)
        return;
    const bool inside = point.x >= ContentX() + kListLeft && point.x < ContentX() + kListRight &&
                        point.y >= m_position.y + kListTop && point.y < ListBottom();
    if (inside) {
        // With rows of 20 pixels and first row 3, a pointer 45 pixels below the list's top hovers
        // row 3 + 45 / 20 = 5. The result may lie past the last trader, so it is tested before
        // m_traders is read.
        m_hovered = m_list.GetFirstRow() + (point.y - m_position.y - kListTop) / kRowHeight;
        InvalidateRow(m_hovered);
        if (code != kMouseLeftReleased || m_hovered >= static_cast<int32_t>(m_traders.size()))
            return;
        // The old selection is marked for repainting while m_selected still names it; the newly
        // chosen row was marked above as the hovered one.
        InvalidateRow(m_selected);
        const CTrader* trader = TraderAt(m_traders[static_cast<size_t>(m_hovered)]);
        if (!trader || !trader->IsHuman()) {
            // A computer trader takes no offers.
            m_selected = -1;
            m_nextButton.SetEnabled(false);
            return;
        }
        m_selected = m_hovered;
        m_nextButton.SetEnabled(true);
        return;
    }
    // The row is marked before the index is cleared, since afterwards nothing would tell which one
    // to repaint.
    InvalidateRow(m_hovered);
    m_hovered = -1;
    // A click released outside the rows also drops the selection, and with it the right to go on
    // to the form.
    if (code == kMouseLeftReleased) {
        InvalidateRow(m_selected);
        m_selected = -1;
        m_nextButton.SetEnabled(false);
    }
}

// Needs a selected row and does nothing without one. Keeps the window but gives it a new height,
// new places for the controls and the second page.
void CRivalOfficeDialog::TurnToForm() {
    if (m_selected < 0 || m_selected >= static_cast<int32_t>(m_traders.size()))
        return;
    Resize(10);
    // Taken after Resize, since the old place and height no longer hold.
    const int32_t x = m_position.x, y = m_position.y, w = m_size.x, h = m_size.y;
    m_closeButton.SetPosition(x + w - 60, y + h - 60, kDepth + 1);
    m_nextButton.SetPosition(x + (w - m_nextButton.GetWidth()) / 2, y + h - 80, kDepth + 1);
    m_nextButton.SetText("Send offer");
    m_nextButton.SetState(kStateNeutral);
    m_page = PAGE_OFFER;
    // The bar belongs to the list page and is taken off the screen separately, as the dialog
    // itself stays open.
    m_list.GetScrollbar().SetVisible(false);
    m_list.GetScrollbar().RemoveFromScreen();
    // Fixes the moment of the letter: the date drawn on the form and the first parameter of the
    // command both come from this tick, however long the form stays open.
    m_formTick = g_World.GetTick();
    // Copied out of the list, so the form no longer depends on the selection.
    m_addressee = m_traders[static_cast<size_t>(m_selected)];

    m_itemButton.SetPosition(ContentX() + 50, y + 130, kDepth + 1);
    const int32_t minusX = ContentX() + 50 + m_itemButton.GetWidth() + 55;
    m_itemMinus.SetPosition(minusX, y + 130, kDepth + 1);
    const int32_t itemBoxX = minusX + m_itemMinus.GetWidth() + 5;
    m_itemBox.SetPosition(itemBoxX, y + 130, kDepth + 1);
    m_itemPlus.SetPosition(itemBoxX + m_itemBox.GetWidth() + 30, y + 130, kDepth + 1);
    m_goldMinus.SetPosition(ContentX() + 50, y + 190, kDepth + 1);
    const int32_t goldBoxX = ContentX() + 50 + m_goldMinus.GetWidth() + 5;
    m_goldBox.SetPosition(goldBoxX, y + 190, kDepth + 1);
    // Lines up with the item's minus button above it, not with the end of the gold box as in Open.
    m_goldPlus.SetPosition(minusX, y + 190, kDepth + 1);
    m_itemButton.SetVisible(true);
    m_itemButton.SetEnabled(true);
    m_goldMinus.SetVisible(true);
    m_goldPlus.SetVisible(true);
    m_goldBox.SetVisible(true);
    // No item is chosen yet; TickForm enables the button once IsOfferValid agrees.
    m_nextButton.SetEnabled(false);
    Invalidate();
}

// ---- the offer form ----

void CRivalOfficeDialog::OpenItemChoice() {
    // Gathers what can be offered, in the row order the choice uses: gold, then goods, then ships.
    // TakeChoice relies on that order and on these lists staying unchanged while the choice is
    // open.
    const uint16_t local = static_cast<uint16_t>(LocalPlayer());
    m_offerGoods.clear();
    m_offerShips.clear();
    m_goldRows = LocalMoney() >= 1 ? 1 : 0;
    const CTrader* player = TraderAt(local);
    const CKontor* office = player ? g_World.FindKontor(local, m_town, false) : nullptr;
    for (int i = 0; i < kTradeGoodsCount && player; ++i) {
        const uint8_t good = GoodsDisplayOrder[i];
        if (good >= kTradeGoodsCount)
            continue;
        // Office stock and ship cargo are added before dividing by the unit size: at 10 to a unit,
        // 6 in the office and 7 aboard make one whole unit, though neither does alone.
        int64_t units = office ? office->m_goods.m_stock[good] : 0;
        // Follows the owner's chain of ships. The guard ends the walk after 65535 steps if the
        // links ever form a ring, and a ship that cannot be found ends it too.
        for (uint16_t s = player->m_firstShip, guard = 0; s != kNone16 && guard < 0xFFFF; ++guard) {
            const CShip* ship = g_Fleet.GetShip(s);
            if (!ship)
                break;
            // Cargo counts only from ships that are in this town and in port.
            if (ship->m_currentTown == m_town && (ship->m_flags & kShipNotInPort) == 0)
                units += ship->m_cargo[good];
            s = ship->m_nextOfOwner;
        }
        const bool barrels = g_GoodIsBarrel[good] != 0;
        const auto amount =
            static_cast<int32_t>(std::clamp<int64_t>(units / GoodUnitSize(good), 0, INT32_MAX));
        if (amount > 0)
            m_offerGoods.push_back({good, amount, barrels});
    }
    if (player)
        m_offerShips = g_Fleet.ListTraderShipsInTown(local, m_town, kAllShipsKind, 0);
    // The choice shows at most this many entries; the rest cannot be chosen anyway.
    while (m_goldRows + m_offerGoods.size() + m_offerShips.size() > kMaxSelectionEntries)
        m_offerShips.pop_back();

    SelectionRequest request;
    request.kind = SELECT_OFFER;
    request.goldCount = static_cast<uint16_t>(m_goldRows);
    // The three vectors run in parallel, one entry per good in the same order as m_offerGoods.
    for (const OfferGood& g : m_offerGoods) {
        request.offerGoods.push_back(g.good);
        request.offerAmounts.push_back(g.amount);
        request.offerUnitFlags.push_back(g.barrels ? 1 : 0);
    }
    request.offerShips = m_offerShips;
    // The choice writes its answer through these pointers into the dialog, so it must be closed
    // before the dialog goes away.
    request.done = &m_choiceDone;
    request.result = &m_choiceResult;
    // Reset before opening, because TickForm takes any value other than 0 as the answer having
    // arrived.
    m_choiceDone = 0;
    m_choiceResult = kSelectNothing;
    m_choiceOpen = true;
    // Locks the form behind the choice. The close button is not part of this, so the dialog can
    // still be closed.
    EnableForm(false);
    m_choice.Open(std::move(request));
}

void CRivalOfficeDialog::EnableForm(bool enabled) {
    for (CViperButton* b :
         {&m_nextButton, &m_itemButton, &m_goldMinus, &m_goldPlus, &m_itemMinus, &m_itemPlus})
        b->SetEnabled(enabled);
    m_goldBox.SetEnabled(enabled);
    m_itemBox.SetEnabled(enabled);
}

void CRivalOfficeDialog::ShowItemAmount(bool shown) {
    m_itemMinus.SetVisible(shown);
    m_itemBox.SetVisible(shown);
    m_itemPlus.SetVisible(shown);
}

// Decodes a row by subtracting the groups before it. With a gold row, three goods and two ships,
// row 0 is gold, rows 1 to 3 are goods 0 to 2, and rows 4 and 5 are ships 0 and 1. A row beyond
// that leaves the form as it was.
void CRivalOfficeDialog::TakeChoice(uint8_t row) {
    const auto goods = static_cast<int32_t>(m_offerGoods.size());
    const auto ships = static_cast<int32_t>(m_offerShips.size());
    const int32_t r = row;
    if (r < m_goldRows) {
        m_kind = KIND_GOLD;
        m_itemCaption = "Gold";
        ShowItemAmount(true);
        m_itemBox.SetMaximum(LocalMoney());
        // An amount entered earlier is kept as far as the new item's maximum allows.
        m_itemBox.SetValue(std::min(BoxValue(m_itemBox), m_itemBox.GetMaximum()));
    } else if (r < m_goldRows + goods) {
        m_kind = KIND_GOODS;
        m_chosenGood = r - m_goldRows;
        const OfferGood& g = m_offerGoods[static_cast<size_t>(m_chosenGood)];
        m_itemCaption = g_GoodNames[g.good];
        ShowItemAmount(true);
        // Capped at 65535, since SendOffer packs the amount into 16 bits.
        m_itemBox.SetMaximum(std::min(g.amount, kMaxGoodsAmount));
        m_itemBox.SetValue(std::min(BoxValue(m_itemBox), m_itemBox.GetMaximum()));
    } else if (r < m_goldRows + goods + ships) {
        m_chosenShip = m_offerShips[static_cast<size_t>(r - m_goldRows - goods)];
        const CShip* ship = g_Fleet.GetShip(m_chosenShip);
        // The ship may have vanished since the list was made; KIND_NONE then keeps the offer from
        // being valid.
        m_kind = ship ? KIND_SHIP : KIND_NONE;
        m_itemCaption = ship ? ship->m_name : "";
        // A ship is offered whole, so the amount controls are hidden.
        ShowItemAmount(false);
    } else {
        return;
    }
    m_itemButton.SetText(m_itemCaption);
    Invalidate();
}

// The gold asked for plays no part: an offer for 0 gold is valid. Gold and goods need an amount
// above 0, a ship needs none.
bool CRivalOfficeDialog::IsOfferValid() const {
    if (m_page != PAGE_OFFER)
        return false;
    switch (m_kind) {
    case KIND_GOLD:
    case KIND_GOODS: return BoxValue(m_itemBox) > 0;
    case KIND_SHIP: return true;
    default: return false;
    }
}

void CRivalOfficeDialog::TickForm() {
    if (m_choiceOpen) {
        // No button or box is read until the choice has answered.
        if (m_choiceDone == 0)
            return;
        m_choiceOpen = false;
        EnableForm(true);
        // A choice that ended without a positive result or without a row keeps the item chosen
        // before.
        if (m_choiceDone > 0 && m_choiceResult != kSelectNothing)
            TakeChoice(m_choiceResult);
    } else if (m_itemButton.WasClicked()) {
        OpenItemChoice();
        // The form has just been locked; going on would enable the step buttons again below.
        return;
    }
    if (m_kind == KIND_GOLD || m_kind == KIND_GOODS) {
        // The player's money can change while the form is open, so the limit is renewed and the
        // value below is cut to it.
        if (m_kind == KIND_GOLD)
            m_itemBox.SetMaximum(LocalMoney());
        const int32_t maximum = m_itemBox.GetMaximum();
        int32_t value = std::min(BoxValue(m_itemBox), maximum);
        if (m_itemPlus.WasClicked())
            value = std::min(value + 1, maximum);
        if (m_itemMinus.WasClicked())
            value = std::max(value - 1, 0);
        // Written back only when the number differs, so text that already stands for the value is
        // left as the player typed it.
        if (value != BoxValue(m_itemBox))
            m_itemBox.SetValue(value);
        // Runs after EnableForm(true) as well, so a button at its limit is disabled again in the
        // same tick.
        m_itemMinus.SetEnabled(value > 0);
        m_itemPlus.SetEnabled(value < maximum);
    }
    int32_t gold = std::min(BoxValue(m_goldBox), kMaxGoldAsked);
    if (m_goldPlus.WasClicked())
        gold = std::min(gold + 1, kMaxGoldAsked);
    if (m_goldMinus.WasClicked())
        gold = std::max(gold - 1, 0);
    if (gold != BoxValue(m_goldBox))
        m_goldBox.SetValue(gold);
    m_goldMinus.SetEnabled(gold > 0);
    m_goldPlus.SetEnabled(gold < kMaxGoldAsked);
    const bool valid = IsOfferValid();
    m_nextButton.SetEnabled(valid);
    // The click is fetched before validity is considered, and the state just computed decides, not
    // the button's look from the tick before.
    if (m_nextButton.WasClicked() && valid)
        SendOffer();
}

// Packs the form into one command and closes the dialog whether or not it was posted. The
// conditions are tested again here, because traders and ships may have changed since the choice
// was made.
void CRivalOfficeDialog::SendOffer() {
    const uint32_t local = LocalPlayer();
    const CTrader* addressee = TraderAt(m_addressee);
    GameCommand cmd;
    cmd.type = CMD_MAKE_PLAYER_OFFER;
    cmd.p1 = m_formTick;
    cmd.p2 = static_cast<uint32_t>(std::min(BoxValue(m_goldBox), kMaxGoldAsked));
    uint8_t kind = kCommandGold;
    // Sender and addressee must both be traders, the addressee a human player and not the sender
    // himself.
    bool ok = IsTraderOwner(local) && addressee && addressee->IsHuman() && m_addressee != local;
    const int32_t amount = BoxValue(m_itemBox);
    switch (m_kind) {
    case KIND_GOLD:
        kind = kCommandGold;
        cmd.p4 = static_cast<uint32_t>(amount);
        break;
    case KIND_GOODS: {
        kind = kCommandGoods;
        ok = ok && m_chosenGood >= 0 && m_chosenGood < static_cast<int32_t>(m_offerGoods.size()) &&
             amount <= kMaxGoodsAmount;
        // Reads the list only once ok has confirmed the index; otherwise 0 stands in and the
        // command is not posted.
        const uint8_t good = ok ? m_offerGoods[static_cast<size_t>(m_chosenGood)].good : 0;
        ok = ok && good < kTradeGoodsCount;
        // Good in the low 16 bits, amount in the high 16: good 3 with amount 5 gives 5 * 65536 + 3
        // = 327683.
        cmd.p4 = good | static_cast<uint32_t>(amount & 0xFFFF) << 16;
        break;
    }
    case KIND_SHIP: {
        kind = kCommandShip;
        const CShip* ship = g_Fleet.GetShip(m_chosenShip);
        // The ship must still exist, belong to the sender and be in this town at the moment of
        // sending.
        ok = ok && ship && ship->m_owner == local && ship->m_currentTown == m_town;
        cmd.p4 = m_chosenShip;
        break;
    }
    default: ok = false; break;
    }
    // One byte each from the lowest up: sender, addressee, town, kind. Sender 2, addressee 5, town
    // 7 and a ship give 0x01070502.
    cmd.p3 = (local & 0xFF) | (m_addressee & 0xFFu) << 8 | static_cast<uint32_t>(m_town) << 16 |
             static_cast<uint32_t>(kind) << 24;
    if (ok)
        static_cast<void>(g_GameSession.PostCommand(cmd));
    // Worked out before Close, which sets m_kind back to KIND_NONE.
    const bool goods = ok && m_kind == KIND_GOODS;
    const bool office = g_World.FindKontor(static_cast<uint16_t>(local), m_town, false) != nullptr;
    Close();
    // Without an office here the goods on offer were counted from ship cargo alone, so the player
    // is told to keep the ship in port.
    if (goods && !office) {
        ParchmentParams params;
        params.text =
            "\\f1_\n\nLeave the ship in the harbour, as long as the offer was not accepted. Otherwise you "
            "could loose the goods, because you have no trading office in this town.";
        ShowGameParchment(params);
    }
}

void CRivalOfficeDialog::Tick() {
    CTownDialogFrame::Tick();
    if (!IsVisible())
        return;
    // Looked at before either page, so closing works from the list, from the form and while the
    // item choice is open.
    if (m_closeButton.WasClicked()) {
        Close();
        return;
    }
    if (m_page == PAGE_TRADERS) {
        if (m_list.Update())
            Invalidate();
        if (m_nextButton.WasClicked())
            TurnToForm();
        // The form is first polled on the next tick, even when this one turned the page.
        return;
    }
    TickForm();
}

void CRivalOfficeDialog::Close() {
    // The choice goes first, as it holds pointers into this dialog and its answer would no longer
    // be wanted.
    m_choice.Close();
    m_choiceOpen = false;
    if (IsOpen())
        CDialogBG::Close();
    for (CViperButton* b : {&m_closeButton, &m_nextButton}) {
        // Called for its side effect: a click still waiting is used up here and cannot act when
        // the dialog opens again.
        b->WasClicked();
        b->SetState(kStateNeutral);
    }
    for (CDrawable* d :
         std::initializer_list<CDrawable*>{&m_closeButton, &m_nextButton, &m_itemButton, &m_itemMinus,
                                           &m_itemBox, &m_itemPlus, &m_goldMinus, &m_goldBox, &m_goldPlus}) {
        RemoveFromTopScreen(d);
        d->SetVisible(false);
    }
    for (CViperButton* b : {&m_itemButton, &m_itemMinus, &m_itemPlus, &m_goldMinus, &m_goldPlus})
        b->WasClicked();
    m_list.GetScrollbar().SetVisible(false);
    m_list.GetScrollbar().RemoveFromScreen();
    RemoveFromTopScreen(this);
    SetVisible(false);
    // Opening builds the trader lists anew, and the goods and ships are gathered afresh for each
    // choice, so nothing here has to outlast the window.
    m_traders.clear();
    m_buildings.clear();
    m_offerGoods.clear();
    m_offerShips.clear();
    m_kind = KIND_NONE;
}

void CRivalOfficeDialog::InvalidateRect(const DodRect&) {}

// ---- drawing ----

void CRivalOfficeDialog::DrawTraders(intptr_t target) {
    const int32_t x = ContentX(), y = m_position.y;
    DrawTitle(target, "Traders in this town", 30);
    DrawTextIn(target, 0, x + 80, y + 80, "Name", kAlignLeft, kBlack);
    DrawTextIn(target, 0, x + 330, y + 80, "Buildings", kAlignLeft, kBlack);
    const CPackedTexture* house = g_TextureRegistry.Find(m_houseId);
    const int32_t first = std::max(m_list.GetFirstRow(), 0);
    for (int32_t row = first; row < static_cast<int32_t>(m_traders.size()) && row < first + kListRows;
         ++row) {
        const CTrader* trader = TraderAt(m_traders[static_cast<size_t>(row)]);
        // A trader who cannot be found leaves his line blank; the others keep their places.
        if (!trader)
            continue;
        // The remainder shifts the rows up by the part of a row already scrolled: with a remainder
        // of 5, the first row starts 5 pixels above the list's top.
        const int32_t ry = y + kListTop + (row - first) * kRowHeight - m_list.GetRemainder();
        // Two marks stand before the name, frame 1 for a human trader and frame 0 for one whose
        // home town this is. They have separate places, so one trader can show both.
        if (trader->IsHuman())
            DrawFrame(target, house, 1, x + 20, ry);
        if (trader->m_homeTown == m_town)
            DrawFrame(target, house, 0, x + 40, ry);
        // Selection wins over hovering when both fall on the same row.
        const uint32_t colour = row == m_selected ? kSelected : row == m_hovered ? kHovered : kBlack;
        DrawTextIn(target, 1, x + kListLeft, ry, ListName(*trader).c_str(), kAlignLeft, colour);
        DrawTextIn(target, 1, x + 330, ry, DialogText("%i", m_buildings[static_cast<size_t>(row)]).c_str(),
                   kAlignLeft, colour);
    }
}

void CRivalOfficeDialog::DrawForm(intptr_t target) {
    const int32_t x = ContentX(), y = m_position.y, w = ContentWidth();
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    // Uses the tick saved by TurnToForm, so the date does not move while the player fills in the
    // form.
    SplitDate(m_formTick, day, month, year);
    const std::string date =
        std::string(GetTownName(m_town)) + ", " + "the" + DialogText(" %i-%i-%i", day, month, year);
    DrawTextIn(target, 1, x + w - 30, y + 60, date.c_str(), kAlignRight, kBlack);
    DrawTextIn(target, 1, x + 30, y + 60, "To", kAlignLeft, kBlack);
    if (const CTrader* addressee = TraderAt(m_addressee))
        DrawTextIn(
            target, 1, x + 30, y + 80,
            (std::string(TextOrEmpty(addressee->m_firstName)) + " " + TextOrEmpty(addressee->m_familyName))
                .c_str(),
            kAlignLeft, kBlack);
    DrawTextIn(target, 1, x + 30, y + 100, "I would like to offer you the following:", kAlignLeft, kBlack);
    DrawTextIn(target, 1, x + 30, y + 160, "For which I expect from you:", kAlignLeft, kBlack);
    DrawSignRightOf(target, m_goldBox, g_CurrencySignTexture);
    if (m_itemBox.IsVisible()) {
        const CPackedTexture* sign = g_CurrencySignTexture;
        // Gold keeps the currency sign. For goods the index is checked first, and the unit flag
        // saved with the entry decides between barrel and load.
        if (m_kind == KIND_GOODS && m_chosenGood >= 0 &&
            m_chosenGood < static_cast<int32_t>(m_offerGoods.size()))
            sign = m_offerGoods[static_cast<size_t>(m_chosenGood)].barrels ? g_BarrelSignTexture
                                                                           : g_LoadSignTexture;
        DrawSignRightOf(target, m_itemBox, sign);
    }
}

void CRivalOfficeDialog::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!IsOpen() || !VisibleAreaAt(*this, origin, &r))
        return;
    // Old destination and colour are kept and put back at the end, since other drawing shares
    // them.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    DrawBackground(r);
    if (m_page == PAGE_TRADERS)
        DrawTraders(target);
    else
        DrawForm(target);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
