// The shipyard window itself: loading, opening and closing, the page choice, the ship-list
// browsing, the picture cross-fade, and the two pages of new ships (commissioning and the
// contracts). The pages for the player's own ships are in ShipyardServices.cpp.
#include "buildings/ShipyardParchment.h"

#include "2DLib/DialogParchment.h"
#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/MenuBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/BuildingPages.h"
#include "buildings/InfoPageDraw.h"
#include "buildings/ShipyardShared.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "files/IniCache.h"
#include "fleet/Fleet.h"
#include "gamescreen/AnimationPanel.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldDate.h"

#include <algorithm>
#include <cstdio>

using namespace infopage;
using namespace shipyard;

// Indexed by ship type, quality level and material, the last in the order of kBuildGoods. Entry
// [2][1] is a cog at level 1: 15 timber, 3 cloth, 4 iron goods, 1 hemp and 6 pitch. LoadBuildCosts
// copies one such row into m_need for the table on the page.
const uint8_t ShipMaterialNeeds[4][3][5] = {
    {{5, 1, 1, 1, 2}, {6, 1, 2, 1, 3}, {7, 1, 2, 1, 3}},
    {{8, 2, 2, 1, 4}, {9, 2, 2, 1, 4}, {10, 2, 3, 1, 4}},
    {{14, 3, 4, 1, 6}, {15, 3, 4, 1, 6}, {16, 3, 4, 1, 7}},
    {{17, 3, 5, 1, 7}, {19, 4, 5, 1, 8}, {21, 4, 5, 1, 9}},
};

const uint8_t ShipExtensionNeeds[4][3] = {{2, 1, 1}, {3, 2, 2}, {4, 3, 3}, {5, 4, 4}};

namespace {

// Both tables are indexed by ship type in the order of kTypeNames, so a cog, type 2, shows a crew
// of 10 and 4 knots.
constexpr int32_t kCrewByType[4] = {5, 8, 10, 12};
constexpr uint8_t kKnotsByType[4] = {6, 7, 4, 5};
constexpr int32_t kDepth = 100;
// The 2D clipping modes: none, the rectangle, the clip region, both.
constexpr int32_t kClipNone = 0;
constexpr int32_t kClipRect = 1;
constexpr int32_t kClipClipperAndRect = 3;
constexpr int32_t kRowsTop = 112;
constexpr int32_t kScrollSection = 1;
constexpr int32_t kNameBoxSection = 0;
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
// The escaped bytes are the German umlauts and sharp s in Latin-1. A hex escape swallows any hex
// digits that follow it, so a digit or a letter from A to F must not be put straight after one of
// them.
constexpr const char* kNameChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890"
                                   "\xC4\xD6\xDC\xE4\xF6\xFC\xDF-+";
// Indexed by page number, like kConfirmCaptions below. A new page needs an entry at the same place
// in both.
const char* const kBanners[CShipyardParchment::kPageCount] = {"Repair ship", "Commission building contract",
                                                              "List of contracts", "Extend ship",
                                                              "Change ship\xB4s name"};
const char* const kConfirmCaptions[CShipyardParchment::kPageCount] = {"Repair", "Execute", "Cancel contract",
                                                                      "Upgrade ship", "Change name"};
// The five materials of a new ship in the table's order.
constexpr int kBuildGoods[5] = {GOOD_TIMBER, GOOD_CLOTH, GOOD_IRON_GOODS, GOOD_HEMP, GOOD_PITCH};

// The ordering trader as the first letter of the first name, ". " and the family name.
std::string TraderShortName(uint8_t owner) {
    // The bounds test comes first because an owner number may lie outside the trader table. Such a
    // ship gets an empty name.
    if (owner >= g_World.GetTraderCount())
        return "";
    const CTrader* trader = g_World.GetTrader(owner);
    std::string name;
    if (trader->m_firstName && trader->m_firstName[0] != '\0')
        name = std::string(1, trader->m_firstName[0]) + ". ";
    if (trader->m_familyName)
        name += trader->m_familyName;
    return name;
}

}  // namespace

namespace shipyard {

const char* const kTypeNames[4] = {"snaikka", "crayer", "cog", "holk"};

// The format must hold exactly one int conversion, since one argument is passed. Longer results
// are cut to 63 characters.
std::string Format(const char* format, int32_t a) {
    char text[64];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

// Month, day and year in the same order as on the side page, so that one date reads alike in both
// places.
std::string DateText(uint32_t tick) {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    SplitDate(tick, day, month, year);
    char text[32];
    std::snprintf(text, sizeof text, "%i-%i-%i", month, day, year);
    return text;
}

uint16_t LocalTrader() { return static_cast<uint16_t>(LocalPlayer()); }

// A local player who is no trader counts as having no money, which also keeps GetTrader from being
// called with a number that is not a trader's.
int32_t LocalMoney() {
    if (!IsTraderOwner(LocalPlayer()))
        return 0;
    return g_World.GetTrader(LocalTrader())->m_money;
}

// Draws one packed image at its own size. The alpha goes into the top byte of the constant colour
// and the rest stays white, so 128 gives 0x80FFFFFF. A missing texture or frame, an empty frame or
// alpha 0 draws nothing.
void DrawImage(intptr_t target, int32_t textureId, int32_t image, int32_t x, int32_t y, uint8_t alpha) {
    const CPackedTexture* texture = g_TextureRegistry.Find(textureId);
    CMemoryTexture* memory = nullptr;
    TexRect rect{};
    if (!texture || alpha == 0 || !texture->GetFrame(image, &memory, &rect) || rect.width <= 0 ||
        rect.height <= 0)
        return;
    // Target, source and colour are global drawing state. The old values are kept and put back, so
    // a caller such as Draw can go on with its own settings.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(memory));
    const uint32_t oldColour = dod_SetConstantColor(uint32_t{alpha} << 24 | 0x00FFFFFFu);
    dod_DrawBitmapRect(rect.x, rect.y, x, y, rect.width, rect.height);
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
}

// A missing texture or image yields a rectangle of zeros, which the layout code can use without a
// further check.
TexRect ImageRect(int32_t textureId, int32_t image) {
    TexRect rect{};
    const CPackedTexture* texture = g_TextureRegistry.Find(textureId);
    if (!texture || !texture->GetRect(image, &rect))
        rect = {};
    return rect;
}

}  // namespace shipyard

// Cuts a name into commands of up to 12 bytes, because one command has three 32-bit words free for
// text. The first sets the name and later ones append, so they must be posted in this order.
// "Seagull of Kiel" has 15 characters: the first command takes "Seagull of K" and the second
// "iel". The loop tests at its end, so an empty name still gives one command.
std::vector<GameCommand> ShipNameCommands(const std::string& name, uint16_t ship) {
    std::vector<GameCommand> out;
    size_t at = 0;
    do {
        GameCommand cmd;
        cmd.type = out.empty() ? CMD_SET_SHIP_NAME : CMD_APPEND_SHIP_NAME;
        uint32_t* words[3] = {&cmd.p1, &cmd.p2, &cmd.p3};
        // Four characters fill a word from its lowest byte up: "Seag" becomes 0x67616553. The cast
        // to uint8_t matters for umlauts, which are negative where char is signed and would
        // otherwise set the higher bytes too. The words must start at zero, since the bytes are
        // only or-ed in.
        for (size_t k = 0; k < 12 && at + k < name.size(); ++k)
            *words[k / 4] |= uint32_t{static_cast<uint8_t>(name[at + k])} << (8 * (k % 4));
        cmd.p4 = ship;
        out.push_back(cmd);
        at += 12;
    } while (at < name.size());
    return out;
}

CShipyardParchment* g_ShipyardParchment = nullptr;

CShipyardParchment::CShipyardParchment() : CBuildingWindow("CShipyardParchment") {
    // The controls stay hidden until Open has placed them and SelectPage has chosen which of them
    // a page needs.
    for (CViperButton* b : {&m_close, &m_previous, &m_next, &m_minus, &m_plus, &m_confirm})
        b->SetVisible(false);
    m_nameBox.SetVisible(false);
}

CShipyardParchment::~CShipyardParchment() = default;

std::string CShipyardParchment::GetClassName() const { return "CShipyardParchment"; }

bool CShipyardParchment::LoadFromIni(const char* file, int32_t section) {
    CBuildingWindow::LoadFromIni(file, section);
    if (!file)
        return false;
    constexpr const char* kSection = "Werftparchment";
    m_chartFile = ReadLayoutString(kSection, "ChartFile", "", file);
    if (m_chartFile.empty())
        return false;
    // The flag keeps a second load from taking the texture list again, and tells ReleaseControls
    // whether there is a list to give back.
    if (!m_listLoaded)
        m_listLoaded = g_TextureRegistry.LoadList(file, kBuildingWindowList);
    // Kept because the list must be released under the same file name as it was loaded with.
    m_listFile = file;
    // The minus and plus positions are read and not used: the buttons sit by the window's middle.
    int32_t pos[3] = {(m_size.x - 96) / 2, 470, 0};
    // sscanf leaves a number it cannot read untouched, so a missing key keeps the defaults:
    // centred for a width of 96, and 470 down.
    std::sscanf(ReadLayoutString(kSection, "Bestaet2DPos", "", file).c_str(), "%d %d %d", &pos[0], &pos[1],
                &pos[2]);
    m_confirmX = pos[0];
    m_confirmY = pos[1];
    const auto id = [&](const char* key) { return g_IniCache.GetInt(kSection, key, 0, file); };
    m_warenId = id("WarenID");
    m_kohleId = id("KohleID");
    m_schniggeId = id("SchniggeID");
    m_knotenId = id("KnotenID");
    m_crewId = id("CrewID");
    m_smallWeaponsId = id("BewaffnungKleinID");
    m_largeWeaponsId = id("BewaffnungGrossID");
    m_timeId = id("TimeID");
    m_herzId = id("HerzID");
    m_konvoiId = id("KonvoiID");
    m_kapitaenId = id("KapitaenID");
    m_previous.LoadFromIni(file, 0);
    m_next.LoadFromIni(file, 1);
    m_previous.SetText("<");
    m_next.SetText(">");
    m_nameBox.LoadFromIni(file, kNameBoxSection);
    m_nameBox.BindValue(&m_nameValue);
    m_nameBox.SetFont(0);
    m_nameBox.SetAllowedChars(kNameChars);
    m_nameBox.SetWidthFont(1);
    m_nameBox.SetMaxWidth(104);
    m_nameBox.SetWidthLimit(true);
    m_nameBox.SetCaretColor(0xFF000000u);
    m_nameBox.SetCaretSize(2, std::max(1, m_nameBox.GetHeight() - 4));
    m_nameBox.SetVisible(false);
    // The scroll bar's layout comes from parchment.ini and not from the file passed in.
    m_scroll.GetScrollbar().LoadFromIni(kParchmentIni, kScrollSection);
    m_scroll.GetScrollbar().SetVisible(false);
    return m_chart.LoadFromIni(m_chartFile.c_str(), 0);
}

// ---- controls ----

void CShipyardParchment::PlaceControls() {
    // Positions are worked out from the window's place and the buttons' own widths. Open therefore
    // moves the window and copies the shared buttons before calling this.
    const int32_t x = m_position.x, y = m_position.y, w = m_size.x, h = m_size.y;
    m_close.SetPosition(x + w - m_close.GetWidth() - 3, y + h - m_close.GetHeight() - 3, kDepth);
    m_previous.SetPosition(x + 12, y + 154, kDepth + 1);
    m_next.SetPosition(x + 374, y + 154, kDepth + 1);
    m_minus.SetPosition(x + w / 2 - m_minus.GetWidth() - 30, y + h / 2, kDepth + 1);
    m_plus.SetPosition(x + w / 2 + 30, y + h / 2, kDepth + 1);
    m_confirm.SetPosition(x + m_confirmX, y + m_confirmY, kDepth + 1);
    m_nameBox.SetPosition(x + w / 2 - m_nameBox.GetWidth() / 3, y + h * 3 / 5, kDepth + 1);
    m_chart.SetPosition(x + 70, y + h / 2);
    // At least 1, so that a font without a height cannot give a scroll step of zero.
    const int32_t line = std::max(1, FontOrFirst(1).GetCellHeight());
    m_scroll.GetScrollbar().Setup({x + w - 20, y + 80 + 2 * line, x + w - 20, y + 80 + 20 * line}, 0, line,
                                  nullptr);
}

void CShipyardParchment::AddControls() {
    // The flag keeps the controls from being added to the screen twice when the window is opened
    // again without a close in between.
    if (m_controlsAdded)
        return;
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_close, &m_previous, &m_next, &m_minus, &m_plus,
                                                          &m_confirm, &m_nameBox, &m_scroll.GetScrollbar()})
        AddToTopScreen(d);
    m_controlsAdded = true;
}

void CShipyardParchment::RemoveControls() {
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_close, &m_previous, &m_next, &m_minus, &m_plus,
                                                          &m_confirm, &m_nameBox, &m_scroll.GetScrollbar()})
        RemoveFromTopScreen(d);
    m_controlsAdded = false;
}

void CShipyardParchment::ShowBrowse(bool shown) {
    m_previous.SetVisible(shown);
    m_next.SetVisible(shown);
    m_previous.SetEnabled(shown);
    m_next.SetEnabled(shown);
}

void CShipyardParchment::Changed() { g_ScreenList.AddDirtyRect(ScreenRect()); }

// The fading ship picture lies in the upper half, so a fade step need not repaint the material
// table below it.
void CShipyardParchment::ChangedUpperHalf() {
    DodRect rect = ScreenRect();
    rect.bottom = rect.top + m_size.y / 2;
    g_ScreenList.AddDirtyRect(rect);
}

// Null for a town number out of range. Callers test for it before they use the shipyard.
const CTown* CShipyardParchment::Town() const {
    return m_town >= 0 && m_town < kTownCount ? &g_Towns[m_town] : nullptr;
}

// Follows the town's construction list from its head through m_nextInList. Rows on the contracts
// page are positions in this list, so a row number holds only until the list changes.
std::vector<uint16_t> CShipyardParchment::BuildList() const {
    std::vector<uint16_t> ships;
    if (const CTown* town = Town())
        for (uint16_t i : g_Fleet.ShipChain(town->m_shipyard.constructionList, &CShip::m_nextInList))
            ships.push_back(i);
    return ships;
}

// The kinds are the side page's: 0 for renaming, 1 for repairs, 2 for extending. The list is
// emptied first and stays empty for a player who is no trader.
void CShipyardParchment::FetchList(int kind) {
    m_list.clear();
    if (IsTraderOwner(LocalPlayer()) && Town())
        m_list = g_Fleet.ListTraderShipsInTown(LocalTrader(), static_cast<uint8_t>(m_town), kind, 0);
}

// ---- opening and closing ----

void CShipyardParchment::Open() {
    AddToTopScreen(this);
    // The window is centred in the town view if there is one, else on the whole screen. A window
    // 400 wide in a view 800 wide starts 200 from the view's left edge.
    Point3 viewPos{};
    Point3 view{g_ScreenWidth, g_ScreenHeight, 0};
    if (CDrawable* townView = GetParchmentViews().townView) {
        townView->GetPosition(&viewPos);
        townView->GetSize(&view);
    }
    SetPosition(viewPos.x + (view.x - m_size.x) / 2, viewPos.y + (view.y - m_size.y) / 2, kDepth);
    CParchmentBase::Open();
    g_SharedButtons[5].CopyTo(&m_close);
    g_SharedButtons[0].CopyTo(&m_minus);
    g_SharedButtons[0].CopyTo(&m_plus);
    m_minus.SetText("-");
    m_plus.SetText("+");
    g_SharedButtons[4].CopyTo(&m_confirm);
    m_confirm.SetTextColours(m_confirm.GetTextColour(), m_confirm.GetHighlightColour(), 0xFF808080u);
    PlaceControls();
    AddControls();
    m_close.SetVisible(true);
    for (CViperButton* b : {&m_previous, &m_next, &m_minus, &m_plus, &m_confirm})
        b->SetVisible(false);
    m_nameBox.SetVisible(false);
    m_type = 0;
    // The fleet's capacity is one past the last ship index and stands for "no ship" in m_ship.
    // Code that indexes m_ships tests against it.
    m_ship = g_Fleet.GetShipCapacity();
    m_stage = 0;
    SetVisible(true);
    const uint8_t town = ShownTown();
    m_town = town < kTownCount ? town : 0;
    m_list.clear();
    LoadBuildCosts();
    m_scroll.Reset();
    m_scroll.GetScrollbar().SetContentSize(0);
    m_scroll.GetScrollbar().SetVisible(false);
    m_awaitingReply = false;
    m_ordered = false;
    m_page = PAGE_NONE;
    // A row count of -1 can match no real count, so the first TickContracts sets up the scroll bar
    // even when the list is empty.
    m_hoveredRow = m_selectedRow = m_contractShip = m_firstRow = m_rowCount = -1;
    m_previousSelection = -1;
    m_fadeStart = g_FrameTime;
    Changed();
}

void CShipyardParchment::Close() {
    if (IsOpen())
        CParchmentBase::Close();
    if (m_nameBox.IsActive())
        m_nameBox.Deactivate();
    RemoveFromTopScreen(this);
    RemoveControls();
    // WasClicked is called here only to use up a click still pending, which would otherwise act
    // when the window is next opened.
    m_previous.WasClicked();
    m_next.WasClicked();
    SetVisible(false);
    m_page = PAGE_NONE;
    for (CViperButton* b : {&m_close, &m_minus, &m_plus, &m_confirm})
        b->WasClicked();
    m_list.clear();
    m_scroll.GetScrollbar().RemoveFromScreen();
    // The side menu is closed along with the window, but only while it is opening or open. One
    // already on its way out is left alone.
    if (g_ShipyardPage) {
        const int32_t state = g_ShipyardPage->GetMenuState();
        if (state == kMenuOpening || state == kMenuOpen)
            CMenuBase::SwitchTo(nullptr, 0);
    }
}

void CShipyardParchment::ReleaseControls() {
    // Released only if the load succeeded, so that loads and releases of the list stay in pairs.
    if (m_listLoaded)
        g_TextureRegistry.ReleaseList(m_listFile.c_str(), kBuildingWindowList);
    m_listLoaded = false;
    for (CViperButton* b : {&m_close, &m_previous, &m_next, &m_minus, &m_plus, &m_confirm})
        b->Reset();
    m_nameBox.Reset();
    m_nameValue.SetText("");
    m_scroll.Reset();
    m_list.clear();
}

// Takes the window's rectangle out of the clip region, so that what is drawn under that region
// afterwards leaves the window's area untouched. A hidden window leaves the region whole.
void CShipyardParchment::ExcludeFromClip() {
    if (!IsVisible())
        return;
    const DodRect rect = ScreenRect();
    dod_SubClipRect_4i(rect.left, rect.top, rect.right, rect.bottom);
}

void CShipyardParchment::InvalidateRect(const DodRect&) {}

// ---- pages ----

void CShipyardParchment::SelectPage(int page) {
    // A number outside the pages means none. The tables of banners and captions are indexed by
    // m_page, so it must never hold another value.
    m_page = page >= 0 && page < kPageCount ? page : PAGE_NONE;
    m_close.SetVisible(true);
    m_type = 0;
    m_selectedRow = -1;
    m_contractShip = -1;
    // Ends a running fade. The remembered selection is a ship type on the page for new ships and a
    // fleet index on the others, so it must not be carried from one page to another.
    m_previousSelection = -1;
    m_nameSent = false;
    if (m_nameBox.IsActive())
        m_nameBox.Deactivate();
    m_nameBox.SetVisible(false);
    m_minus.SetVisible(false);
    m_plus.SetVisible(false);
    m_scroll.GetScrollbar().SetVisible(false);
    ShowBrowse(m_page != PAGE_CONTRACTS && m_page != PAGE_NONE);
    m_confirm.SetVisible(m_page != PAGE_NONE);
    // On the contracts page the button waits for a row to be selected. On the other pages their
    // own ticks take over from here.
    m_confirm.SetEnabled(m_page != PAGE_CONTRACTS);
    if (m_page != PAGE_NONE)
        m_confirm.SetText(kConfirmCaptions[m_page]);
    m_list.clear();
    m_ship = g_Fleet.GetShipCapacity();
    switch (m_page) {
    case PAGE_REPAIR: FetchList(1); break;
    case PAGE_NEW_SHIP:
        m_ordered = false;
        LoadBuildCosts();
        break;
    case PAGE_CONTRACTS:
        m_awaitingReply = false;
        // The count is the one from the last TickContracts, or -1 after Open. The next tick
        // corrects the bar if the list has changed.
        m_scroll.GetScrollbar().SetVisible(m_rowCount > kVisibleRows);
        break;
    case PAGE_EXTEND:
        m_minus.SetVisible(true);
        m_plus.SetVisible(true);
        m_minus.SetEnabled(true);
        m_plus.SetEnabled(true);
        FetchList(2);
        break;
    case PAGE_RENAME:
        FetchList(0);
        m_nameBox.SetVisible(true);
        m_nameBox.SetEnabled(true);
        break;
    default: break;
    }
    // The first ship found becomes the shown one. With an empty list m_ship keeps the capacity,
    // meaning no ship.
    if (!m_list.empty()) {
        m_ship = m_list.front();
        const CShip& s = g_Fleet.m_ships[m_ship];
        if (m_page == PAGE_EXTEND)
            m_stage = s.m_level;
        if (m_page == PAGE_RENAME) {
            // The name field may fill its array without a closing zero, so the length is bounded
            // by the array's size.
            m_nameBox.SetText(std::string(s.m_name, strnlen(s.m_name, sizeof s.m_name)));
            m_nameBox.Activate();
        }
    } else if (m_page == PAGE_RENAME) {
        m_nameBox.SetText("");
    }
    Changed();
}

void CShipyardParchment::Tick() {
    switch (m_page) {
    case PAGE_REPAIR: TickRepair(); break;
    case PAGE_NEW_SHIP: TickNewShip(); break;
    case PAGE_CONTRACTS: TickContracts(); break;
    case PAGE_EXTEND: TickExtend(); break;
    case PAGE_RENAME: TickRename(); break;
    default: break;
    }
    // The contracts page has no ship picture, hence nothing to fade.
    if (m_page != PAGE_CONTRACTS && m_page != PAGE_NONE)
        TickFade();
    if (m_close.WasClicked())
        Close();
}

// Takes the selection that is being left, a type or a ship index depending on the page. With -1
// the new picture appears at once.
void CShipyardParchment::StartFade(int32_t previous) {
    m_previousSelection = previous;
    m_fadeStart = g_FrameTime;
    Changed();
}

void CShipyardParchment::TickFade() {
    if (m_previousSelection < 0)
        return;
    const uint32_t e = g_FrameTime - m_fadeStart;
    // The product is taken in 64 bits because a long pause could overflow 32. The repaint below
    // also runs in the tick that ends the fade, so the new picture is drawn once more at full
    // strength.
    if (int64_t{e} * 255 / kFadeMs > 255)
        m_previousSelection = -1;
    ChangedUpperHalf();
}

// Both buttons are read before either is tested, so a click on the second is not left over for a
// later tick. Returns true only when the shown ship was chosen anew.
bool CShipyardParchment::BrowseShips() {
    const bool previous = m_previous.WasClicked();
    const bool next = m_next.WasClicked();
    if ((!previous && !next) || m_list.empty())
        return false;
    const auto at = std::find(m_list.begin(), m_list.end(), static_cast<uint16_t>(m_ship));
    const int32_t n = static_cast<int32_t>(m_list.size());
    int32_t index;
    // If the shown ship has left the list, "previous" goes to the last entry and "next" to the
    // first.
    if (at == m_list.end())
        index = previous ? n - 1 : 0;
    else {
        const int32_t i = static_cast<int32_t>(at - m_list.begin());
        // Adding n keeps the left side from going negative: with 3 ships, going back from index 0
        // gives (0 + 3 - 1) % 3 = 2.
        index = previous ? (i + n - 1) % n : (i + 1) % n;
    }
    const int32_t old = m_ship;
    m_ship = m_list[index];
    StartFade(old < g_Fleet.GetShipCapacity() ? old : -1);
    return true;
}

// ---- page 1: a new ship ----

void CShipyardParchment::LoadBuildCosts() {
    const CTown* town = Town();
    // Cleared first, because the condition below can fail before the town fills the costs in. The
    // page then shows zeros and not the figures of the type shown before.
    m_buildCosts = {};
    m_affordable =
        town && IsTraderOwner(LocalPlayer()) && town->GetShipBuildCosts(m_buildCosts, m_type, LocalTrader());
    const int32_t type = std::clamp(m_type, 0, 3);
    // The needs table has three levels, so a higher quality uses the last one.
    const int32_t level = std::min<int32_t>(m_buildCosts.quality, 2);
    m_capacity = m_buildCosts.capacityFigure;
    m_days = m_buildCosts.days;
    m_largeSlots = m_buildCosts.slotValues[0];
    m_smallSlots = m_buildCosts.slotValues[1];
    // The price covers wages and purchases together, so the wages are what is left after the loop
    // takes off each material. A price of 1000 with purchases of 200, 150 and 50 leaves 600.
    m_wages = m_buildCosts.price;
    for (int k = 0; k < 5; ++k) {
        m_held[k] = m_buildCosts.available[k];
        m_toBuy[k] = m_buildCosts.toBuy[k];
        m_purchase[k] = m_buildCosts.marketCost[k];
        m_wages -= m_purchase[k];
        m_need[k] = ShipMaterialNeeds[type][level][k];
    }
    m_crew = kCrewByType[type];
    m_knots = kKnotsByType[type];
}

void CShipyardParchment::TickNewShip() {
    const CTown* town = Town();
    if (!town)
        return;
    const int32_t old = m_type;
    if (m_previous.WasClicked()) {
        // Steps back from type 0 to 3. If the yard cannot build the type reached, it shows 2 when
        // that can be built and otherwise 1, so going back from a snaikka without holks leads to
        // the cog or the crayer.
        m_type = m_type == 0 ? 3 : m_type - 1;
        if (!town->CanBuildShipType(m_type))
            m_type = town->CanBuildShipType(2) ? 2 : 1;
        StartFade(old);
    }
    if (m_next.WasClicked()) {
        // Going forward, a type the yard cannot build leads straight back to the snaikka.
        m_type = m_type == 3 ? 0 : m_type + 1;
        if (!town->CanBuildShipType(m_type))
            m_type = 0;
        StartFade(old);
    }
    // The costs are fetched again in each tick of this page, since stocks and prices can move
    // while it is open. A change in the total triggers the repaint.
    const int32_t oldTotal = m_buildCosts.price;
    LoadBuildCosts();
    if (m_buildCosts.price != oldTotal)
        Changed();
    m_totalCost = m_buildCosts.price;
    m_confirm.SetEnabled(m_affordable);
    // Visibility is tested first: once an order has hidden the button, its click state is no
    // longer looked at.
    if (m_confirm.IsVisible() && m_confirm.WasClicked()) {
        GameCommand cmd;
        cmd.type = CMD_ORDER_SHIP;
        cmd.p1 = static_cast<uint32_t>(m_type);
        cmd.p2 = LocalPlayer();
        cmd.p3 = static_cast<uint32_t>(m_town);
        cmd.p4 = 0;
        static_cast<void>(g_GameSession.PostCommand(cmd));
        // From here DrawNewShip shows the order's dates in place of the material table, until the
        // page is selected again or the window reopened.
        m_ordered = true;
        Changed();
        m_confirm.SetVisible(false);
        ShowBrowse(false);
        if (g_ShipyardPage)
            g_ShipyardPage->ClearSelection();
        // The start of building is the tick at which the whole queue is done. A zero means that
        // nothing is queued, so the current time is used.
        const uint32_t ready = town->GetBuildQueueInfo(CTown::kWholeBuildList);
        m_buildBegin = ready != 0 ? ready : g_World.GetTick();
    }
}

// ---- page 2: the contracts ----

int32_t CShipyardParchment::RowAreaBottom() const {
    // The count is -1 before the first tick of the contracts page, hence the lower bound. With no
    // rows the area ends where it begins, at 112, and no point lies inside it. However many rows
    // there are, it ends 400 below the window's top at the latest.
    const int32_t rows = std::max(0, m_rowCount);
    return m_position.y + std::min(kRowsTop + kRowPitch * rows, 400);
}

int32_t CShipyardParchment::FirstDrawnRow() const { return std::max(0, m_scroll.GetFirstRow()); }

int32_t CShipyardParchment::EndDrawnRow() const {
    const int32_t rows = std::max(0, m_rowCount);
    // One row more than fits is included, because a list scrolled by part of a row shows a piece
    // of one at either end.
    return std::min(rows, FirstDrawnRow() + kVisibleRows + 1);
}

void CShipyardParchment::TickContracts() {
    // The list is built anew in each tick of this page, as ships join and leave it while the
    // window is open. A change in its length sets up the scroll bar again.
    const std::vector<uint16_t> ships = BuildList();
    const int32_t count = static_cast<int32_t>(ships.size());
    if (count != m_rowCount) {
        m_rowCount = count;
        m_scroll.SetRowCount(count);
        m_scroll.GetScrollbar().SetVisible(count > kVisibleRows);
        Changed();
    }
    if (m_scroll.Update())
        Changed();
    m_firstRow = m_scroll.GetFirstRow();
    if (g_AnimationPanel)
        g_AnimationPanel->m_textAreaTop = static_cast<uint16_t>(count == 0 ? m_size.y - 100 : 80);
    m_confirm.SetVisible(count != 0);
    // While the question is open the button stays disabled, so the same order cannot be put to the
    // player twice.
    if (!m_awaitingReply)
        m_confirm.SetEnabled(m_contractShip >= 0);
    if (m_confirm.IsVisible() && m_confirm.WasClicked() && m_contractShip >= 0) {
        m_confirm.SetEnabled(false);
        // A hull above zero means that building has begun. The player then gets a note without a
        // choice, the selection is dropped, and no command follows.
        if (g_DialogParchment && g_Fleet.GetShip(m_contractShip) &&
            g_Fleet.m_ships[m_contractShip].m_hull > 0) {
            ParchmentParams p;
            p.text = "\\n\\nNote\\n\\nWork is already being done on this ship.";
            p.framed = 1;
            p.aspect = 0.6f;
            g_DialogParchment->Show(p);
            m_selectedRow = -1;
            m_contractShip = -1;
            Changed();
        } else if (g_DialogParchment) {
            static const char* const kAnswers[2] = {"Yes", "No"};
            ParchmentParams p;
            p.text = "\\n\\n\\f0Note\\n\\n\\f1The raw materials and 10% of wages cost will be "
                     "retained!\\nReally cancel order?";
            p.framed = 1;
            p.aspect = 0.6f;
            p.buttonCount = 2;
            p.captions = kAnswers;
            g_DialogParchment->Show(p);
            // The order itself is not touched yet. The block below sends the command once the
            // question has been answered.
            m_awaitingReply = true;
        }
    }
    // The reply is read when the question is no longer visible. This test also runs in the tick
    // that opened it, so Show has to make the dialog visible at once.
    if (m_awaitingReply && (!g_DialogParchment || !g_DialogParchment->IsVisible())) {
        // Only "Yes" posts the command. Any other way of ending the question keeps the contract,
        // and in both cases the selection is cleared.
        if (g_DialogParchment && g_DialogParchment->GetResult() == kParchmentFirstAnswer) {
            GameCommand cmd;
            cmd.type = CMD_CANCEL_SHIP_ORDER;
            cmd.p1 = LocalPlayer();
            cmd.p2 = static_cast<uint32_t>(m_town);
            cmd.p3 = static_cast<uint32_t>(m_contractShip);
            static_cast<void>(g_GameSession.PostCommand(cmd));
        } else {
            m_confirm.SetEnabled(true);
        }
        m_awaitingReply = false;
        m_selectedRow = -1;
        m_contractShip = -1;
        Changed();
    }
}

void CShipyardParchment::OnMouse(const Point3& point, int32_t event) {
    CBuildingWindow::OnMouse(point, event);
    // Mouse input is ignored while the question is open, so m_contractShip stays the ship the
    // question was about.
    if (m_page != PAGE_CONTRACTS || m_awaitingReply || !IsVisible())
        return;
    const int32_t left = m_position.x, top = m_position.y;
    const bool inside = point.x >= left + 50 && point.x < left + 370 && point.y >= top + kRowsTop &&
                        point.y < RowAreaBottom();
    const int32_t oldHover = m_hoveredRow, oldSelected = m_selectedRow;
    if (!inside) {
        m_hoveredRow = -1;
        // Releasing the button outside the rows drops the selection, and with it the ship that
        // could be cancelled.
        if (event == kMouseLeftReleased) {
            m_selectedRow = -1;
            m_contractShip = -1;
            m_confirm.SetEnabled(false);
        }
    } else {
        // Whole-number division turns the distance below the first row's top into a row, counted
        // from the first one drawn.
        m_hoveredRow = FirstDrawnRow() + (point.y - top - kRowsTop) / kRowPitch;
        if (event == kMouseLeftReleased) {
            const std::vector<uint16_t> ships = BuildList();
            // The list is read again at the click and may be shorter than at the last tick, so the
            // row is checked before it is used as an index. Only the local player's own contracts
            // can be selected; other traders' rows merely react to hovering.
            if (m_hoveredRow < static_cast<int32_t>(ships.size()) &&
                g_Fleet.m_ships[ships[m_hoveredRow]].m_owner == LocalPlayer() &&
                IsTraderOwner(LocalPlayer())) {
                m_selectedRow = m_hoveredRow;
                m_contractShip = ships[m_hoveredRow];
                m_confirm.SetEnabled(true);
            }
        }
    }
    if (oldHover != m_hoveredRow || oldSelected != m_selectedRow)
        Changed();
}

// ---- drawing ----

int32_t CShipyardParchment::FrameHeight() const { return ImageRect(m_schniggeId, 0).height; }
// Taken from image 0 of the frame's texture, as the height is. A missing texture gives 0, and the
// picture then starts at the window's middle.
int32_t CShipyardParchment::FrameWidth() const { return ImageRect(m_schniggeId, 0).width; }

void CShipyardParchment::Draw(intptr_t target, Point3) {
    if (!IsVisible())
        return;
    // The target and colour are put back at the end, so the pages may set both as they need.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    if (m_page != PAGE_NONE)
        m_text.DrawTitleBanner(kBanners[m_page], *this);
    switch (m_page) {
    case PAGE_REPAIR: DrawRepair(target); break;
    case PAGE_NEW_SHIP: DrawNewShip(target); break;
    case PAGE_CONTRACTS: DrawContracts(target); break;
    case PAGE_EXTEND: DrawExtend(target); break;
    case PAGE_RENAME: DrawRename(target); break;
    default: break;
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}

void CShipyardParchment::DrawShipFrame(intptr_t target, int32_t shipType, bool convoy, uint8_t alpha) {
    const int32_t x = m_position.x + m_size.x / 2 - FrameWidth() / 2;
    DrawImage(target, m_schniggeId, 0, x, m_position.y + 60, alpha);
    // Types 1 to 3 lay image 3, 4 or 5 over the frame. Type 0 has no second image.
    if (shipType > 0)
        DrawImage(target, m_schniggeId, shipType + 2, x + 45, m_position.y + 74, alpha);
    const char* name = convoy ? "Convoy" : kTypeNames[std::clamp(shipType, 0, 3)];
    // The caption fades with the picture: the alpha becomes the top byte over black, so 128 gives
    // 0x80000000.
    DrawTextIn(target, 3, m_position.x + 310, m_position.y + 65, name, kAlignCentre,
               (uint32_t{alpha} << 24) | (kBlack & 0x00FFFFFFu));
}

void CShipyardParchment::DrawShipPicture(intptr_t target) {
    const uint32_t e = g_FrameTime - m_fadeStart;
    // The old picture is drawn at 255 - rise and the new one over it at rise. Halfway through the
    // fade that is 128 and 127. Both are clamped, as a frame can be drawn after the time is up and
    // before the tick that ends the fade.
    const int64_t rise = int64_t{e} * 255 / kFadeMs;
    const uint8_t in = m_previousSelection < 0 ? 255 : static_cast<uint8_t>(std::min<int64_t>(rise, 255));
    // Turns a selection into a ship type: on the page for new ships it is one already, elsewhere
    // it is looked up in the fleet, with 0 for no ship. Convoys are told apart only on the repair
    // page. The flag is reset on each call, so the old picture's answer does not reach the new
    // one.
    const auto typeOf = [&](int32_t selection, bool& convoy) {
        convoy = false;
        if (m_page == PAGE_NEW_SHIP)
            return std::clamp(selection, 0, 3);
        const CShip* s =
            selection >= 0 && selection < g_Fleet.GetShipCapacity() ? &g_Fleet.m_ships[selection] : nullptr;
        if (!s)
            return 0;
        convoy = m_page == PAGE_REPAIR && s->m_convoy < g_Fleet.GetConvoyCapacity();
        return s->Class();
    };
    bool convoy = false;
    if (m_previousSelection >= 0) {
        const int32_t t = typeOf(m_previousSelection, convoy);
        DrawShipFrame(target, t, convoy, static_cast<uint8_t>(std::max<int64_t>(0, 255 - rise)));
    }
    const int32_t t = typeOf(m_page == PAGE_NEW_SHIP ? m_type : m_ship, convoy);
    DrawShipFrame(target, t, convoy, in);
    if (m_page == PAGE_NEW_SHIP || m_ship >= g_Fleet.GetShipCapacity())
        return;
    const CShip& s = g_Fleet.m_ships[m_ship];
    // Once a new name has been sent, the box's text is shown, because the ship itself keeps the
    // old name until the command is carried out.
    const std::string name = m_page == PAGE_RENAME && m_nameSent
                                 ? m_nameBox.GetText()
                                 : std::string(s.m_name, strnlen(s.m_name, sizeof s.m_name));
    DrawTextIn(target, 1, m_position.x + 320, m_position.y + 162, name.c_str(), kAlignCentre, kBlack);
}

void CShipyardParchment::DrawIconRow(intptr_t target, const std::vector<std::pair<int32_t, int32_t>>& left,
                                     const std::vector<std::pair<int32_t, int32_t>>& right,
                                     int32_t captainAfter) {
    const int32_t y = m_position.y + FrameHeight() + 70;
    int32_t x = m_position.x + 30;
    for (size_t i = 0; i < left.size(); ++i) {
        const TexRect r = ImageRect(left[i].first, 0);
        // The least width of 24, and the least height of 20 below, keep the numbers apart and
        // under their icons even when an image is missing and measures 0.
        const int32_t w = std::max(r.width, 24);
        DrawImage(target, left[i].first, 0, x, y, 255);
        DrawTextIn(target, 0, x + w / 2, y + std::max(r.height, 20) + 2, Format("%i", left[i].second).c_str(),
                   kAlignCentre, kBlack);
        // The captain's picture follows the icon with this index and pushes the rest to the right
        // by its width and 2. With -1 no index matches and it is left out.
        if (static_cast<int32_t>(i) == captainAfter) {
            DrawImage(target, m_kapitaenId, 0, x + w + 2, y, 255);
            x += ImageRect(m_kapitaenId, 0).width + 2;
        }
        x += w + 20;
    }
    // The right group is laid from the edge inwards, so its first entry ends up rightmost. With
    // two icons 24 wide, they start 54 and 98 from the window's right edge.
    int32_t rx = m_position.x + m_size.x - 30;
    for (const auto& [id, value] : right) {
        const TexRect r = ImageRect(id, 0);
        const int32_t w = std::max(r.width, 24);
        rx -= w;
        DrawImage(target, id, 0, rx, y, 255);
        DrawTextIn(target, 0, rx + w / 2, y + std::max(r.height, 20) + 2, Format("%i", value).c_str(),
                   kAlignCentre, kBlack);
        rx -= 20;
    }
}

// goods holds indices into m_need, m_held, m_toBuy and m_purchase, so a page can show a choice of
// materials in its own order. yShift moves the whole table, the closing sentence included.
void CShipyardParchment::DrawMaterialTable(intptr_t target, int rows, const int* goods, int32_t yShift) {
    Point3 at{};
    m_chart.GetPosition(&at);
    const int32_t y0 = at.y + yShift;
    int32_t c[12] = {};
    c[0] = m_position.x + 20;
    // Each column starts where the last one ends plus its spacing. With widths of 40 and spacings
    // of 5, the starts are 20, 65 and 110 from the window's left edge.
    for (int i = 0; i < 11; ++i)
        c[i + 1] = c[i] + m_chart.GetColumnWidth(i) + m_chart.GetColumnSpacing(i);
    const CSGLFont& head = FontOrFirst(0);
    const int32_t wStock = head.GetTextWidth("in stock"), wBuy = head.GetTextWidth("buy"),
                  wCosts = head.GetTextWidth("Costs");
    DrawTextIn(target, 0, c[0], y0, "Raw material requirement", kAlignLeft, kBlack);
    DrawTextIn(target, 0, c[4], y0, "in stock", kAlignLeft, kBlack);
    DrawTextIn(target, 0, c[7], y0, "buy", kAlignLeft, kBlack);
    DrawTextIn(target, 0, c[10], y0, "Costs", kAlignLeft, kBlack);
    const int32_t pitch = m_chart.GetRowHeight() + m_chart.GetRowSpacing();
    // The numbers are aligned to the right at these positions, with the unit's sign drawn beside
    // them. They follow from the headings' measured widths, so they shift with the font.
    const int32_t x1 = c[1] + 20;
    const int32_t x2 = x1 + (c[4] - c[1]) + wStock - 50;
    const int32_t x3 = x2 + (c[7] - c[4]) + wBuy - 50;
    const int32_t x4 = x3 + (c[10] - c[7]) + wCosts - 40;
    for (int k = 0; k < rows; ++k) {
        const int m = goods[k];
        // The same index means a different good on the extension page, which has its own table of
        // goods.
        const int good = m_page == PAGE_EXTEND ? kExtensionGoods[m] : kBuildGoods[m];
        const int32_t y = y0 + (k + 1) * pitch;
        // A row turns red when stock and purchase together do not cover the need: 15 needed, 4
        // held and 10 to buy leave one short.
        const uint32_t colour = m_need[m] > m_held[m] + m_toBuy[m] ? 0xFF960000u : kBlack;
        const CPackedTexture* unit = g_GoodIsBarrel[good] ? g_BarrelSignTexture : g_LoadSignTexture;
        DrawTextIn(target, 1, c[0], y, g_GoodNames[good], kAlignLeft, colour);
        DrawTextIn(target, 1, x1, y, Format("%i", m_need[m]).c_str(), kAlignRight, colour);
        DrawPicture(target, unit, x1, y);
        DrawTextIn(target, 1, x2, y, Format("%i", m_held[m]).c_str(), kAlignRight, colour);
        DrawPicture(target, unit, x2 + 2, y);
        DrawTextIn(target, 1, x3, y, Format("%i", m_toBuy[m]).c_str(), kAlignRight, colour);
        DrawPicture(target, unit, x3 + 2, y);
        DrawTextIn(target, 1, x4, y, Format("%i", m_purchase[m]).c_str(), kAlignRight, colour);
        DrawPicture(target, g_CurrencySignTexture, x4 + 2, y);
    }
    // The chart's own row count is used here, not the rows drawn, so the sentence keeps its height
    // when a page lists fewer materials.
    const int32_t sentenceY = y0 + (m_chart.GetRows() + 1) * pitch + m_chart.GetRowHeight();
    // An extension that costs nothing is never shown in red, even if the player's money is below
    // zero. For a new ship the plain comparison applies.
    const bool red =
        m_page == PAGE_EXTEND ? m_totalCost != 0 && m_totalCost > LocalMoney() : m_totalCost > LocalMoney();
    m_text.Draw(Format("\\f0_The total costs amount to %i\\C.", m_totalCost).c_str(), m_position.x + 20,
                sentenceY, m_size.x - 40, red ? 0xFF960000u : kBlack);
}

void CShipyardParchment::DrawNewShip(intptr_t target) {
    DrawShipPicture(target);
    DrawIconRow(target,
                {{m_warenId, m_capacity * 10},
                 {m_largeWeaponsId, m_largeSlots},
                 {m_smallWeaponsId, m_smallSlots},
                 {m_knotenId, m_knots},
                 {m_crewId, m_crew}},
                {{m_kohleId, m_wages}, {m_timeId, m_days}}, -1);
    if (!m_ordered) {
        static const int kRows[5] = {0, 1, 2, 3, 4};
        DrawMaterialTable(target, 5, kRows, 0);
        return;
    }
    const int32_t x = m_position.x + 100, y = m_position.y + m_size.y / 2 + 40;
    const char* type = kTypeNames[std::clamp(m_type, 0, 3)];
    DrawTextIn(target, 0, x, y, type, kAlignLeft, kBlack);
    // The sentence is drawn in two fonts, so its second part starts at the measured width of the
    // first. The two date lines below work the same way.
    DrawTextIn(target, 1, x + FontOrFirst(0).GetTextWidth(type), y, " was ordered", kAlignLeft, kBlack);
    const char* begin = "Construction begin is the ";
    DrawTextIn(target, 1, x, y + 20, begin, kAlignLeft, kBlack);
    DrawTextIn(target, 0, x + FontOrFirst(1).GetTextWidth(begin), y + 20, DateText(m_buildBegin).c_str(),
               kAlignLeft, kBlack);
    const char* completion = "Completion is on ";
    DrawTextIn(target, 1, x, y + 40, completion, kAlignLeft, kBlack);
    // Completion is the begin tick plus the building days turned into ticks. m_buildBegin was
    // fixed when the order was posted.
    DrawTextIn(target, 0, x + FontOrFirst(1).GetTextWidth(completion), y + 40,
               DateText(m_buildBegin + static_cast<uint32_t>(m_days) * kTicksPerDay).c_str(), kAlignLeft,
               kBlack);
}

void CShipyardParchment::DrawContracts(intptr_t target) {
    const int32_t left = m_position.x, top = m_position.y;
    const std::vector<uint16_t> ships = BuildList();
    if (ships.empty()) {
        DrawTextIn(target, 1, left + m_size.x / 2, top + m_size.y - 100,
                   "No ships were commissioned at this shipyard.", kAlignCentre, kBlack);
        return;
    }
    DrawTextIn(target, 0, left + 50, top + 80, "Date", kAlignLeft, kBlack);
    DrawTextIn(target, 0, left + 150, top + 80, "Trader", kAlignLeft, kBlack);
    DrawTextIn(target, 0, left + 320, top + 80, "Type", kAlignLeft, kBlack);
    const int32_t line = std::max(1, FontOrFirst(1).GetCellHeight());
    const int32_t bandTop = top + kRowsTop, bandBottom = bandTop + kVisibleRows * line;
    const CTown* town = Town();
    const int32_t first = FirstDrawnRow();
    // One row beyond the visible ones is drawn, and the clipping below cuts off what sticks out of
    // the band.
    const int32_t end = std::min<int32_t>(static_cast<int32_t>(ships.size()), first + kVisibleRows + 1);
    for (int32_t r = first; r < end; ++r) {
        const int32_t y = bandTop - m_scroll.GetRemainder() + (r - first) * line;
        const CShip& s = g_Fleet.m_ships[ships[r]];
        // Selection goes before hovering, so a selected row keeps its colour under the mouse.
        const uint32_t colour = r == m_selectedRow ? 0xFF003C8Cu : r == m_hoveredRow ? 0xFF0020CCu : kBlack;
        const std::string texts[3] = {DateText(town ? town->GetBuildQueueInfo(ships[r]) : 0),
                                      TraderShortName(s.m_owner), kTypeNames[s.Class()]};
        const int32_t columns[4] = {left + 50, left + 150, left + 320, left + m_size.x - 40};
        for (int col = 0; col < 3; ++col) {
            // Each text is cut to its column and to the band of rows: the clip rectangle joins
            // whatever clipping is in force, and both are put back afterwards.
            const int32_t cutTop = std::max(y, bandTop), cutBottom = std::min(y + line, bandBottom);
            // A row wholly outside the band would give an empty or inverted clip rectangle, so it
            // is passed over.
            if (cutTop >= cutBottom)
                continue;
            int32_t cl = 0, ct = 0, cr = 0, cb = 0;
            dod_GetClipRect_4i(&cl, &ct, &cr, &cb);
            const int32_t mode = dod_Get2dClippingMode();
            // Adds the rectangle to the mode in force: no clipping or the rectangle alone becomes
            // the rectangle, while a mode with the clip region becomes both, so the region keeps
            // its effect.
            dod_Set2dClippingMode(mode == kClipNone || mode == kClipRect ? kClipRect : kClipClipperAndRect);
            // Only a rectangle already in force is narrowed further. If it spans 100 to 300 and
            // the column 150 to 320, the text is cut to 150 to 300. In the other modes the stored
            // rectangle has no effect and is ignored.
            if (mode == kClipRect || mode == kClipClipperAndRect)
                dod_SetClipRect_4i(std::max(cl, columns[col]), std::max(ct, cutTop),
                                   std::min(cr, columns[col + 1]), std::min(cb, cutBottom));
            else
                dod_SetClipRect_4i(columns[col], cutTop, columns[col + 1], cutBottom);
            DrawTextIn(target, 1, columns[col], y, texts[col].c_str(), kAlignLeft, colour);
            // Must happen before the next column, which reads the rectangle again. Left narrowed
            // to this column, it would have no overlap with the next one and that text would
            // vanish.
            dod_SetClipRect_4i(cl, ct, cr, cb);
            dod_Set2dClippingMode(mode);
        }
    }
}
