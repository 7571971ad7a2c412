/*
 * Runs the guild's parchment window, which shows joining, auctions, convoys, members and trading
 * centres as pages of one window. Open places the window and its controls with no page chosen;
 * SetPage then drops the old page's lists, builds those of the new page and shows its controls.
 * Tick handles clicks and compares the world with what was last shown, and Changed marks the
 * window for repainting when they differ. Draw paints from the prepared lists, so a page's data
 * must be built before it is drawn. FreeLists can run at any time, since it leaves everything
 * empty rather than dangling.
 */
#include "buildings/GuildParchment.h"

#include "2DLib/GameWindow.h"
#include "2DLib/MenuBase.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/BuildingPageLinks.h"
#include "buildings/BuildingPages.h"
#include "buildings/InfoPageDraw.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameSettings.h"
#include "common/GameTime.h"
#include "common/Goods.h"
#include "dialogs/ExplorationTexture.h"
#include "files/IniCache.h"
#include "fleet/Fleet.h"
#include "gamescreen/SideMenuShip.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "world/ExpeditionDestination.h"
#include "world/ExplorationMap.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldDate.h"

#include <algorithm>
#include <cstdio>

using namespace infopage;

namespace {

constexpr int32_t kDepth = 100;
// Indices into g_SharedButtons, whose entries are copied over the window's own buttons.
constexpr int32_t kCloseTemplate = 5, kActionTemplate = 4, kStepTemplate = 0, kArrowTemplate = 1;
// Section numbers for LoadFromIni. The first two are read from the file given to the window, the
// scroll bar's from kParchmentIni.
constexpr int32_t kHallShipButtons = 1, kBidBoxSection = 4, kScrollBarSection = 1;
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr int32_t kMapW = 400, kMapH = 150;
// The gap between the member page's paragraphs, which all fit above the arrows.
constexpr int32_t kMemberGap = 8;

// GuildNameOf indexes this table by town number, so the entries must stay in the order of the
// towns.
const char* const kGuildNames[kTownCount] = {
    "St. Jacobs Guild",     "Guild of St. John's",   "Guild of St. Mary's",
    "Maria's guild",        "Grotto Guild",          "Sword Brother's Guild",
    "Freemasons",           "Carmelites Guild",      "The Guild of St. Eric's",
    "Guild of St. Peter's", "St. Stephen's Guild",   "Danske Guild",
    "Mathilde Guild",       "Workers Guild",         "Weavers Guild",
    "Steelyard Guild",      "Guild of St. Nicholas", "Prussian Guild",
    "German Guild",         "Scottish Guild"};
// Both tables are indexed by the ship type, 0 to 3, and must keep the same order, because
// AuctionOfferSentence picks from one or the other by count.
const char* const kSingular[4] = {"snaikka", "crayer", "cog", "holk"};
const char* const kPlural[4] = {"snaikkas", "crayers", "cogs", "holks"};
const char* const kPlaceKinds[3] = {"harbour town", "military base", "indian tribe"};

// Builds the text in a fixed buffer, so anything beyond 511 characters is cut off. The arguments
// go straight to snprintf: they must match the format, and a std::string has to be passed through
// c_str().
std::string Format(const char* format, auto... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

bool IsHotSeat() { return g_GameSettings.m_gameType == GameSettings::kHotSeat; }

// An index outside the world's trader list gives null, which callers have to test before they read
// the record.
const CTrader* TraderAt(uint32_t index) {
    return index < g_World.GetTraderCount() ? g_World.GetTrader(static_cast<uint16_t>(index)) : nullptr;
}

const CTrader* LocalTraderRecord() { return TraderAt(LocalPlayer()); }

// Without a trader record the balance counts as 0. The fee then falls back to 10000 in
// GuildFeeForLocalPlayer, so TickJoin keeps the join button disabled.
int32_t LocalMoney() {
    const CTrader* t = LocalTraderRecord();
    return t ? static_cast<int32_t>(t->m_money) : 0;
}

// Turns null into an empty text, because the result is passed to %s, which must not receive a null
// pointer.
const char* Name(const char* text) { return text ? text : ""; }

std::string DateOf(uint32_t tick) {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    SplitDate(tick, day, month, year);
    return Format("%i-%i-%i", day, month, year);
}

// The rank is kept per town and the one in the home town counts. A home town out of range falls
// back to town 0, which keeps the index inside m_socialRank.
const char* TitleOf(const CTrader& trader) {
    const uint8_t home = trader.m_homeTown < kTownCount ? trader.m_homeTown : 0;
    const char* title = CTrader::GetSocialRankTitle(trader.m_socialRank[home], (trader.m_male & 1) != 0);
    return title ? title : "";
}

// Gives an empty rectangle when the texture or the frame is missing, so callers can work with the
// size without a test of their own.
TexRect FrameRect(const CPackedTexture* texture, int frame) {
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    if (!texture || !texture->GetFrame(frame, &image, &rect))
        return TexRect{};
    return rect;
}

}  // namespace

CGuildParchment* g_GuildParchment = nullptr;

const char* GuildNameOf(int town) { return town >= 0 && town < kTownCount ? kGuildNames[town] : ""; }

// Each limit belongs to the better word: 39 is "catastrophic" but 40 is "bad", and 79 is "need of
// repair" but 80 is "good". From 90 upwards the ship is "undamaged".
const char* ConditionWord(int32_t p) {
    if (p < 40)
        return "catastrophic";
    if (p < 60)
        return "bad";
    if (p < 80)
        return "need of repair";
    if (p < 90)
        return "good";
    return "undamaged";
}

// Lists the types from 3 down to 0, leaving out those with no ships. The counts {2, 0, 1, 3} give
// "3 holks, one cog and 2 snaikkas."
std::string AuctionOfferSentence(const uint8_t counts[4]) {
    std::string text = "\\f1_Offered will be ";
    int types[4], n = 0;
    for (int t = 3; t >= 0; --t)
        if (counts[t] > 0)
            types[n++] = t;
    for (int i = 0; i < n; ++i) {
        const int t = types[i];
        text += counts[t] == 1 ? std::string("one ") + kSingular[t] : Format("%i %s", counts[t], kPlural[t]);
        // The separator depends on how many entries still follow. With three types, the first has
        // two after it and gets a comma, the second has one and gets "and", and the last gets the
        // full stop.
        const int after = n - 1 - i;
        text += after >= 2 ? ", " : after == 1 ? " and " : ".";
    }
    return text;
}

// An unknown player or town yields 10000 instead of reading outside the trader or town tables.
int32_t GuildFeeForLocalPlayer(int town) {
    const uint32_t player = LocalPlayer();
    if (player >= g_World.GetTraderCount() || town < 0 || town >= kTownCount)
        return 10000;
    return g_Towns[town].GetGuildEntryFee(static_cast<uint16_t>(player));
}

CGuildParchment::CGuildParchment() : CBuildingWindow("CGuildParchment") {}

// Takes back the pointer to m_bidValue that LoadFromIni gave the bid box, so that the box no
// longer refers to it when the members are destroyed.
CGuildParchment::~CGuildParchment() {
    FreeLists();
    m_bidBox.BindValue(nullptr);
}

std::string CGuildParchment::GetClassName() const { return "CGuildParchment"; }

// A null file copies the shared button templates and stops there, still reporting success. With a
// file, the pictures, ids, hall buttons, bid box and scroll bar are set up as well.
bool CGuildParchment::LoadFromIni(const char* file, int32_t section) {
    CBuildingWindow::LoadFromIni(file, section);
    g_SharedButtons[kCloseTemplate].CopyTo(&m_close);
    g_SharedButtons[kActionTemplate].CopyTo(&m_join);
    g_SharedButtons[kActionTemplate].CopyTo(&m_offer);
    for (CViperButton& note : m_note)
        g_SharedButtons[kStepTemplate].CopyTo(&note);
    if (!file)
        return true;
    // The window's pictures; every building window's list, loaded once more here.
    if (!m_listLoaded)
        m_listLoaded = g_TextureRegistry.LoadList(file, kBuildingWindowList);
    // Kept because ReleaseControls has to release the texture list under the same file name it was
    // loaded with.
    m_listFile = file;
    m_idBack = g_IniCache.GetInt("Gildeparchment", "IDBack", 21000, file);
    m_parchmentId = g_IniCache.GetInt("Gildeparchment", "PergamentID", 32004, file);
    m_crewId = g_IniCache.GetInt("Gildeparchment", "CrewID", 0, file);
    m_heartId = g_IniCache.GetInt("Gildeparchment", "HerzID", 0, file);
    m_captainId = g_IniCache.GetInt("Gildeparchment", "KapitaenID", 0, file);
    m_bookId = g_IniCache.GetInt("Gildeparchment", "BuchID", 0, file);
    m_hookId = g_IniCache.GetInt("Gildeparchment", "HakenID", 0, file);
    // The three pictures have consecutive ids, 21000 to 21002 by default. DrawCentres uses the
    // first behind the normal map, the second behind the zoomed map and the third as the marker of
    // a centre.
    for (int i = 0; i < 3; ++i)
        m_back[i] = g_TextureRegistry.Find(m_idBack + i);
    m_hallPrev.LoadFromIni(file, kHallShipButtons);
    m_hallNext.LoadFromIni(file, kHallShipButtons);
    m_bidBox.LoadFromIni(file, kBidBoxSection);
    m_bidBox.BindValue(&m_bidValue);
    m_bidBox.SetFont(0);
    m_bidBox.SetCaretColor(0xFF000000u);
    // The caret stays 4 pixels shorter than the box: a height of 20 gives 16. The lower bound of 0
    // keeps a box of less than 4 pixels from producing a negative size.
    m_bidBox.SetCaretSize(2, std::max(0, m_bidBox.GetHeight() - 4));
    m_bidBox.SetVisible(false);
    m_convoyScroller.GetScrollbar().LoadFromIni(kParchmentIni, kScrollBarSection);
    m_convoyScroller.GetScrollbar().SetVisible(false);
    return true;
}

// ---- life cycle ----

void CGuildParchment::Changed() const {
    // A hidden window adds no dirty rectangle, so callers may report a change without checking
    // whether the window is shown.
    if (m_shown)
        g_ScreenList.AddDirtyRect(ScreenRect());
}

// The line is narrowed to 16 bits, so callers must pass 0 to 65535. SetPage gives it relative to
// the window's top, not to the screen.
void CGuildParchment::SetCurtain(int32_t line) const {
    PageLinks().panel->SetCurtain(static_cast<uint16_t>(line));
}

// Only the step from hidden to shown marks the area, so repeated calls with true cause no further
// repaint from here. The old state has to be saved before m_shown is overwritten.
bool CGuildParchment::SetVisible(bool visible) {
    const bool was = m_shown;
    m_shown = visible;
    const bool result = CBuildingWindow::SetVisible(visible);
    if (visible && !was)
        g_ScreenList.AddDirtyRect(ScreenRect());
    return result;
}

void CGuildParchment::Open() {
    Point3 viewPos{};
    // The whole screen is the area to centre in unless there is a town view, whose position and
    // size then replace these values.
    Point3 view{g_ScreenWidth, g_ScreenHeight, 0};
    if (CDrawable* townView = GetParchmentViews().townView) {
        townView->GetPosition(&viewPos);
        townView->GetSize(&view);
    }
    AddToTopScreen(this);
    // Centres the window in that area. With a view starting at x = 200 and 800 wide, a window 600
    // wide lands at 200 + (800 - 600) / 2 = 300. The position must be set before x and y are read
    // below, as the controls are placed from them.
    SetPosition(viewPos.x + (view.x - m_size.x) / 2, viewPos.y + (view.y - m_size.y) / 2, kDepth);
    CParchmentBase::Open();
    const int32_t x = m_position.x, y = m_position.y, w = m_size.x, h = m_size.y;

    // The copies come before the placing, which uses each button's own width and height, and
    // before SetText, whose captions belong to this window and not to the template.
    g_SharedButtons[kCloseTemplate].CopyTo(&m_close);
    g_SharedButtons[kActionTemplate].CopyTo(&m_join);
    g_SharedButtons[kActionTemplate].CopyTo(&m_offer);
    m_close.SetPosition(x + w - m_close.GetWidth() - 3, y + h - m_close.GetHeight() - 3, kDepth + 1);
    m_close.SetVisible(true);
    m_join.SetText("join");
    // Below the greeting's three lines rather than across them.
    m_join.SetPosition(x + (w - m_join.GetWidth()) / 2, y + h - 2 * m_join.GetHeight() - 3, kDepth + 1);
    m_join.SetVisible(false);
    m_offer.SetText("offer");
    m_offer.SetPosition(x + (w - m_offer.GetWidth()) / 2,
                        IsHotSeat() ? y + h / 2 + 150 : y + h - 2 * m_offer.GetHeight() - 3, kDepth + 1);
    m_offer.SetVisible(false);
    SetVisible(true);

    m_page = PAGE_NONE;
    m_memberTotal = 255;
    const uint8_t town = ShownTown();
    // A town number out of range becomes 0, so m_town can index the guild names and the town
    // table. Tick ignores such numbers too, so this fallback doesn't make the window close itself.
    m_town = town < kTownCount ? town : 0;
    m_hovered = -1;

    // The note buttons stand right of the word "Note", whose width is measured in the font in use.
    // Their rows lie 102 pixels apart, at 107, 209, 311 and 413 below the window's top.
    const int32_t noteX = x + 255 + FontOrFirst(1).GetTextWidth("Note");
    for (int k = 0; k < 4; ++k) {
        g_SharedButtons[kStepTemplate].CopyTo(&m_note[k]);
        m_note[k].SetType(1);
        m_note[k].SetPosition(noteX, y + 107 + 102 * k, kDepth + 1);
        m_note[k].SetVisible(false);
    }
    for (CViperButton* b : {&m_shipMinus, &m_shipPlus, &m_bidMinus, &m_bidPlus})
        g_SharedButtons[kStepTemplate].CopyTo(b);
    g_SharedButtons[kArrowTemplate].CopyTo(&m_memberPrev);
    g_SharedButtons[kArrowTemplate].CopyTo(&m_memberNext);
    m_shipMinus.SetPosition(x + 100, y + h - 100, kDepth + 1);
    m_shipPlus.SetPosition(x + w - 100, y + h - 100, kDepth + 1);
    m_shipMinus.SetText("-");
    m_shipPlus.SetText("+");
    m_memberPrev.SetPosition(x + w / 2 - m_memberPrev.GetWidth() - 50, y + h - 50, kDepth + 1);
    m_memberNext.SetPosition(x + w / 2 + 50, y + h - 50, kDepth + 1);
    m_memberPrev.SetText("<");
    m_memberNext.SetText(">");
    g_SharedButtons[kActionTemplate].CopyTo(&m_register);
    m_register.SetText("Register ship");
    m_register.SetPosition(x + (w - m_register.GetWidth()) / 2, y + h - 40, kDepth + 1);

    BuildMembers();
    // The bar runs beside the band in which DrawConvoys draws: both begin 100 pixels below the
    // window's top and are 20 text lines high. Change them together.
    const int32_t line = FontOrFirst(1).GetHeight();
    m_convoyScroller.GetScrollbar().Setup(DodRect{x + w - 30, y + 100, x + w - 30, y + 100 + 20 * line},
                                          20 * line, 4 * line, nullptr);
    m_convoyScroller.GetScrollbar().SetVisible(false);
    m_registered = false;
    for (bool& flag : m_interest)
        flag = false;

    m_hallPrev.SetText("<");
    m_hallNext.SetText(">");
    m_hallPrev.SetPosition(x + 12, y + 209, kDepth + 1);
    m_hallNext.SetPosition(x + 374, y + 209, kDepth + 1);
    m_bidBox.SetPosition(x + (w - m_bidBox.GetWidth()) / 2, y + h / 2 + 120, kDepth + 1);
    m_bidBox.SetMinimum(0);
    m_bidBox.SetMaximum(10000);
    m_bidBox.SetValue(0);
    // Minus and plus flank the centred box with a gap of 2 pixels. For x = 0, a window 600 wide, a
    // box of 100 and a minus button of 20, the box starts at 250, minus at 250 - 20 - 2 = 228 and
    // plus at 350 + 2 = 352.
    m_bidMinus.SetPosition(x + (w - m_bidBox.GetWidth()) / 2 - m_bidMinus.GetWidth() - 2, y + h / 2 + 120,
                           kDepth + 1);
    m_bidPlus.SetPosition(x + (w + m_bidBox.GetWidth()) / 2 + 2, y + h / 2 + 120, kDepth + 1);
    m_bidMinus.SetText("-");
    m_bidPlus.SetText("+");
    // The page controls start hidden, since no page is chosen yet; SetPage shows those its page
    // needs.
    for (CViperButton* b : {&m_shipMinus, &m_shipPlus, &m_memberPrev, &m_memberNext, &m_register, &m_bidMinus,
                            &m_bidPlus, &m_hallPrev, &m_hallNext})
        b->SetVisible(false);
    m_bidBox.SetVisible(false);
    m_hallShip = 0;
    m_hallShips = 0;
    // The flag keeps a second Open without a Close in between from adding the controls to the
    // screen twice.
    if (!m_controlsAdded) {
        for (CDrawable* d : std::initializer_list<CDrawable*>{
                 &m_close, &m_join, &m_offer, &m_note[0], &m_note[1], &m_note[2], &m_note[3], &m_shipMinus,
                 &m_shipPlus, &m_memberPrev, &m_memberNext, &m_register, &m_hallPrev, &m_hallNext, &m_bidBox,
                 &m_bidMinus, &m_bidPlus})
            AddToTopScreen(d);
        m_controlsAdded = true;
    }
    Changed();
}

// Undoes Open: the window and its controls leave the screen, button states are reset and the lists
// are freed. Tick returns straight after calling this, because the page it was handling is gone.
void CGuildParchment::Close() {
    SetVisible(false);
    if (IsOpen())
        CParchmentBase::Close();
    RemoveFromTopScreen(this);
    // This list must name the same controls as the one in Open; one missing here would stay on the
    // screen after the window has closed.
    for (CDrawable* d : std::initializer_list<CDrawable*>{
             &m_close, &m_join, &m_offer, &m_note[0], &m_note[1], &m_note[2], &m_note[3], &m_shipMinus,
             &m_shipPlus, &m_memberPrev, &m_memberNext, &m_register, &m_hallPrev, &m_hallNext, &m_bidBox,
             &m_bidMinus, &m_bidPlus})
        RemoveFromTopScreen(d);
    m_controlsAdded = false;
    m_hallPrev.SetState(0);
    m_hallNext.SetState(0);
    if (m_bidBox.IsActive())
        m_bidBox.Deactivate();
    for (CViperButton* b : {&m_note[0], &m_note[1], &m_note[2], &m_note[3], &m_shipMinus, &m_shipPlus,
                            &m_memberPrev, &m_memberNext, &m_register, &m_bidMinus, &m_bidPlus})
        b->Reset();
    m_close.WasClicked();
    m_join.WasClicked();
    m_offer.WasClicked();
    m_convoyScroller.GetScrollbar().RemoveFromScreen();
    FreeLists();
    m_page = PAGE_NONE;
    // Closing the parchment also closes the guild's side page, but only while that page is opening
    // or open. In other states the current menu is left alone.
    if (g_GuildPage) {
        const int32_t state = g_GuildPage->GetMenuState();
        if (state == kMenuOpening || state == kMenuOpen)
            CMenuBase::SwitchTo(nullptr, 0);
    }
}

// The flag makes sure that the texture list is released once per load, and clearing it lets a
// later LoadFromIni load the list again.
void CGuildParchment::ReleaseControls() {
    if (m_listLoaded)
        g_TextureRegistry.ReleaseList(m_listFile.c_str(), kBuildingWindowList);
    m_listLoaded = false;
    for (CViperButton* b : {&m_note[0], &m_note[1], &m_note[2], &m_note[3], &m_shipMinus, &m_shipPlus,
                            &m_memberPrev, &m_memberNext, &m_register, &m_bidMinus, &m_bidPlus, &m_hallPrev,
                            &m_hallNext, &m_close, &m_join, &m_offer})
        b->Reset();
    m_bidBox.Reset();
    m_bidValue.Clear();
    m_text.Reset();
    FreeLists();
}

// Takes the window's rectangle out of the clipping region, so that what is drawn afterwards leaves
// it untouched. A hidden window must not do so, or a hole would stay in the picture.
void CGuildParchment::ExcludeFromClip() {
    if (!m_shown)
        return;
    const DodRect rect = ScreenRect();
    dod_SubClipRect_4i(rect.left, rect.top, rect.right, rect.bottom);
}

// Called from SetPage, Close, ReleaseControls and the destructor, so it has to work on lists that
// are already empty. The map is set to null after being freed, which keeps the next call from
// freeing it twice.
void CGuildParchment::FreeLists() {
    m_auctions.clear();
    m_members.clear();
    m_centresBuilt = false;
    for (TradingCentre& c : m_centres)
        c = TradingCentre{};
    if (m_map) {
        dod_FreeMemoryTexture(m_map);
        m_map = nullptr;
    }
    m_ownShips.clear();
    m_convoys.clear();
}

// ---- pages ----

void CGuildParchment::SetPage(int page) {
    // A page above 5 can't replace another one above 5: with page 6 shown, SetPage(7) returns
    // before anything is touched. From pages 0 to 5 such a page can be reached.
    if (page > 5 && m_page > 5)
        return;
    const int32_t old = m_page;
    // Must run before the switch below, which fills the lists of the new page.
    FreeLists();
    m_memberTotal = 255;
    for (CViperButton* b : {&m_register, &m_shipMinus, &m_shipPlus, &m_memberPrev, &m_memberNext})
        b->SetVisible(false);
    m_convoyScroller.GetScrollbar().SetVisible(false);
    for (CViperButton* b : {&m_hallPrev, &m_hallNext}) {
        b->SetVisible(false);
        b->SetEnabled(false);
    }
    m_bidBox.SetVisible(false);
    m_registered = false;
    // These buttons are cleared by the page being left, so the test needs the old number, saved
    // before m_page changes. The hall's bid buttons are handled only in a hot-seat game, the one
    // case in which the hall shows them.
    if (old == PAGE_JOIN) {
        m_join.SetVisible(false);
        m_join.SetEnabled(false);
    }
    if (old == PAGE_HALL) {
        m_offer.SetVisible(false);
        m_offer.SetEnabled(false);
        if (IsHotSeat())
            for (CViperButton* b : {&m_bidMinus, &m_bidPlus}) {
                b->SetVisible(false);
                b->SetEnabled(false);
            }
    }
    // Numbers outside 0 to 7 become PAGE_NONE, for which nothing is built or drawn. The welcome
    // page has no case below, so after joining the curtain stays at h - 160, the height at which
    // DrawJoin starts both of its texts.
    m_page = page >= 0 && page <= 7 ? page : PAGE_NONE;
    const int32_t h = m_size.y;
    switch (m_page) {
    case PAGE_JOIN:
        // The fee is fixed when the page opens. The greeting, the check of the player's money and
        // the join command all use this one value, so the player pays the sum that was shown.
        m_fee = GuildFeeForLocalPlayer(m_town);
        m_join.SetVisible(true);
        m_join.SetEnabled(true);
        SetCurtain(h - 160);
        break;
    case PAGE_AUCTIONS: {
        m_auctions = g_EventQueue.ListShipAuctions();
        RefreshNotes();
        FetchOwnShips();
        // 0xFFFF stands for no ship; otherwise the first of the player's ships is preselected.
        m_chosenShip = m_ownShips.empty() ? 0xFFFF : m_ownShips[0];
        Point3 at{};
        m_shipMinus.GetPosition(&at);
        // The button's position is on the screen, so the window's y is taken off first. Open puts
        // the button 100 above the lower edge, which makes the curtain h - 150: for a height of
        // 600 it is 500 - 50 = 450.
        SetCurtain(at.y - m_position.y - 50);
        break;
    }
    case PAGE_HALL:
        if (IsHotSeat()) {
            for (CViperButton* b : {&m_hallPrev, &m_hallNext, &m_bidMinus, &m_bidPlus}) {
                b->SetVisible(true);
                b->SetEnabled(true);
            }
            m_bidBox.SetVisible(true);
        }
        m_offer.SetVisible(true);
        m_auctions = g_EventQueue.ListShipAuctions();
        SetCurtain(0);
        break;
    case PAGE_CONVOYS:
        FetchConvoys(m_convoys);
        // Reads the size of m_convoys, so the list must have been fetched first.
        ResetConvoyBar();
        SetCurtain(0);
        break;
    case PAGE_MEMBERS:
        BuildMembers();
        m_memberTotal = CountMembers();
        m_memberPrev.SetVisible(true);
        m_memberNext.SetVisible(true);
        SetCurtain(200);
        break;
    case PAGE_CENTRES:
        for (CViperButton& note : m_note)
            note.SetVisible(false);
        BuildCentres();
        SetCurtain(300);
        break;
    default: break;
    }
    Changed();
}

void CGuildParchment::Tick() {
    m_running = RunningAuction();
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    const uint8_t shown = ShownTown();
    // The window belongs to the town it was opened for and closes when another valid town is
    // shown. A number out of range doesn't count as a change.
    if (shown < kTownCount && shown != m_town) {
        Close();
        return;
    }
    switch (m_page) {
    case PAGE_JOIN: TickJoin(); break;
    case PAGE_AUCTIONS: TickAuctions(); break;
    case PAGE_HALL: TickHall(); break;
    case PAGE_CONVOYS: TickConvoys(); break;
    case PAGE_MEMBERS: TickMembers(); break;
    case PAGE_CENTRES:
        if (m_refresh) {
            // Cleared before the rebuild, so one request leads to one rebuild and not to one on
            // every tick.
            m_refresh = false;
            BuildCentres();
            Changed();
        }
        break;
    default: break;
    }
}

void CGuildParchment::TickJoin() {
    for (CViperButton& note : m_note)
        note.SetVisible(false);
    // Checked on every tick, because the balance can change while the page is open. Money equal to
    // the fee is enough: with a fee of 500, 500 enables the button and 499 disables it.
    if (LocalMoney() < m_fee) {
        m_join.SetEnabled(false);
        return;
    }
    m_join.SetEnabled(true);
    if (!m_join.WasClicked())
        return;
    // Membership isn't changed here but requested by a command carrying player, town and fee. The
    // welcome page follows at once, whatever PostCommand returns.
    GameCommand cmd;
    cmd.type = CMD_JOIN_GUILD;
    cmd.p1 = LocalPlayer();
    cmd.p2 = static_cast<uint32_t>(m_town);
    cmd.p3 = static_cast<uint32_t>(m_fee);
    static_cast<void>(g_GameSession.PostCommand(cmd));
    SetPage(PAGE_WELCOME);
}

// ---- convoys ----

void CGuildParchment::FetchConvoys(std::vector<uint16_t>& out) const {
    // Puts the convoys with state 0 or 1 first, ordered by time left, and the others after them in
    // the fleet's order. Timers of 30 and 10 in port plus one convoy at sea give 10, 30, sea.
    const std::vector<uint16_t> list = g_Fleet.ListConvoys();
    std::vector<uint16_t> inPort, atSea;
    for (uint16_t index : list) {
        const CConvoy* c = g_Fleet.GetConvoy(index);
        // Dropping missing records here is what allows the comparison below to dereference both
        // convoys without a test.
        if (!c)
            continue;
        (c->m_state <= 1 ? inPort : atSea).push_back(index);
    }
    // The sort is stable so that convoys with equal timers keep the fleet's order. Otherwise
    // TickConvoys could take a mere swap for a change and repaint.
    std::stable_sort(inPort.begin(), inPort.end(), [](uint16_t a, uint16_t b) {
        return g_Fleet.GetConvoy(a)->m_timer < g_Fleet.GetConvoy(b)->m_timer;
    });
    out = inPort;
    out.insert(out.end(), atSea.begin(), atSea.end());
}

void CGuildParchment::ResetConvoyBar() {
    const int32_t line = FontOrFirst(1).GetHeight();
    const int32_t count = static_cast<int32_t>(m_convoys.size());
    // Each convoy takes four text lines. Seven convoys at a line height of 16 make 7 * 4 * 16 =
    // 448 pixels, while the band shows 20 * 16 = 320. Five convoys fit exactly, so the bar appears
    // from the sixth.
    m_convoyScroller.GetScrollbar().SetContentSize(count * 4 * line);
    m_convoyScroller.SetRowCount(count);
    m_convoyScroller.GetScrollbar().SetVisible(count > 5);
}

void CGuildParchment::TickConvoys() {
    for (CViperButton& note : m_note)
        note.SetVisible(false);
    std::vector<uint16_t> now;
    FetchConvoys(now);
    const bool scrolled = m_convoyScroller.Update();
    // A different number of convoys also changes the length of the scroll bar, so the bar is set
    // up again. If only the order or the members of the list differ, or the player has scrolled, a
    // repaint is enough.
    if (now.size() != m_convoys.size()) {
        m_convoys = std::move(now);
        ResetConvoyBar();
        Changed();
    } else if (now != m_convoys || scrolled) {
        m_convoys = std::move(now);
        Changed();
    }
}

// ---- members ----

int32_t CGuildParchment::CountMembers() const {
    // Traders below kTownCount are left out, here as in BuildMembers; the two loops must start at
    // the same index to speak of the same people. Bit m_town of the guild mask marks a member.
    int32_t n = 0;
    for (uint32_t t = kTownCount; t < g_World.GetTraderCount(); ++t)
        if ((g_World.GetTrader(static_cast<uint16_t>(t))->m_guildMask >> m_town) & 1)
            ++n;
    return n;
}

void CGuildParchment::BuildMembers() {
    m_members.clear();
    // The list stops at 255 entries, a limit that CountMembers doesn't have.
    for (uint32_t t = kTownCount; t < g_World.GetTraderCount() && m_members.size() < 255; ++t) {
        const CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(t));
        if (((trader.m_guildMask >> m_town) & 1) == 0)
            continue;
        Member m;
        m.trader = static_cast<uint16_t>(t);
        // Starts at the largest value so that the first office found replaces it. A member without
        // an office gets 0 after the loop, because this marker is no real date.
        m.firstOfficeTick = 0xFFFFFFFFu;
        float best = 0.0f;
        for (int town = 0; town < kTownCount; ++town) {
            if (const CKontor* office = g_World.FindKontor(m.trader, static_cast<uint16_t>(town), false)) {
                ++m.officeTowns;
                if (office->m_foundingTick < m.firstOfficeTick) {
                    m.firstOfficeTick = office->m_foundingTick;
                    m.firstOfficeTown = static_cast<uint16_t>(town);
                }
            }
            // The town with the highest sum of both standings wins, and on a tie the lower town
            // number stays: sums of 3, 7 and 7 choose town 1. Since best starts at 0, a town needs
            // a positive sum to be chosen.
            const float sum = trader.m_standingA[town] + trader.m_standingB[town];
            if (sum > best) {
                best = sum;
                m.bestTown = static_cast<uint16_t>(town);
            }
        }
        if (m.officeTowns == 0)
            m.firstOfficeTick = 0;
        m_members.push_back(m);
    }
    m_shownMember = 0;
}

void CGuildParchment::TickMembers() {
    for (CViperButton& note : m_note)
        note.SetVisible(false);
    bool changed = false;
    const int32_t total = CountMembers();
    if (total != m_memberTotal) {
        m_memberTotal = total;
        changed = true;
    }
    const int32_t n = static_cast<int32_t>(m_members.size());
    m_memberPrev.SetEnabled(n > 1);
    m_memberNext.SetEnabled(n > 1);
    if (n > 0) {
        if (m_memberPrev.WasClicked()) {
            // Both directions wrap around. With three members, going back from 0 leads to 2, and
            // going on from 2 leads to 0.
            m_shownMember = m_shownMember == 0 ? n - 1 : m_shownMember - 1;
            changed = true;
        }
        if (m_memberNext.WasClicked()) {
            m_shownMember = m_shownMember + 1 >= n ? 0 : m_shownMember + 1;
            changed = true;
        }
        const Member& m = m_members[static_cast<size_t>(std::min(m_shownMember, n - 1))];
        const CTrader& t = *g_World.GetTrader(m.trader);
        const uint8_t home = t.m_homeTown < kTownCount ? t.m_homeTown : 0;
        // Holds values that can alter the text of the member shown. Comparing them with the last
        // tick's copy repaints the page when one changes, instead of on every tick; a value added
        // to MemberLines that can change belongs here as well.
        const int32_t cache[6] = {t.GetRankLevel(), t.m_socialRank[home], t.m_homeTown,
                                  t.m_shipCount,    m.bestTown,           t.m_spouseBytes[0]};
        if (!std::equal(cache, cache + 6, m_memberCache)) {
            std::copy(cache, cache + 6, m_memberCache);
            changed = true;
        }
    }
    if (changed)
        Changed();
}

// ---- trading centres ----

void CGuildParchment::BuildCentres() {
    // A refresh from Tick comes here without FreeLists, so the old texture has to be freed before
    // its pointer is replaced.
    if (m_map) {
        dod_FreeMemoryTexture(m_map);
        m_map = nullptr;
    }
    // Static storage keeps the picture off the stack, but it also keeps the last contents, so it
    // has to be cleared on each call.
    static ExplorationPicture picture;
    picture = ExplorationPicture{};
    // The map shows what the local player has explored; without a trader record the guild's shared
    // exploration is drawn instead.
    if (const CTrader* t = LocalTraderRecord())
        t->BuildExplorationPicture(picture);
    else
        g_GuildExploration.RenderPicture(picture);
    m_map = CreateExplorationTexture(picture);
    m_zoom = picture.zoom;
    m_mask = picture.flags;
    m_hovered = -1;
    const uint32_t now = g_World.GetTick();
    for (int i = 0; i < kCentreCount; ++i) {
        TradingCentre& c = m_centres[i];
        c = TradingCentre{};
        const CExpeditionDestination& d = g_World.m_destinations[i];
        // The mask goes by the slot i, whereas position and name go by d.m_id. A centre whose
        // discovery lies in the future is skipped even if its bit is set.
        if (((m_mask >> i) & 1) == 0 || d.m_discoveryTick > now)
            continue;
        int16_t x = 0, y = 0;
        if (!CExpeditionDestination::GetPosition(d.m_id, x, y))
            continue;
        int32_t px = x, py = y;
        // The zoomed map starts at (186, 16) and is enlarged by 100 / 53. A place at (292, 69)
        // moves to (106 * 100 / 53, 53 * 100 / 53) = (200, 100).
        if (m_zoom) {
            px = (px - 186) * 100 / 53;
            py = (py - 16) * 100 / 53;
        }
        // Tested after scaling, so places outside the zoomed section drop out. Their entry keeps
        // shown at false, and both Draw and OnMouse skip it.
        if (px < 0 || px >= kMapW || py < 0 || py >= kMapH)
            continue;
        c.shown = true;
        c.x = static_cast<int16_t>(px);
        c.y = static_cast<int16_t>(py);
        if (const CTrader* finder = TraderAt(d.m_discoverer))
            c.discoverer = Format("%s %s", Name(finder->m_firstName), Name(finder->m_familyName));
        // Only ids below kTradingPlaceCount have a name of their own. The type is capped at 2, the
        // last entry of kPlaceKinds, so that a higher one still finds a word.
        c.name = d.m_id < CExpeditionDestination::kTradingPlaceCount
                     ? Format("%s  ( %s )", CExpeditionDestination::GetName(d.m_id),
                              kPlaceKinds[std::min<int>(d.m_type, 2)])
                     : std::string("indian tribe");
        const auto good = [](uint8_t g) { return g < kGoodsCount ? g_GoodNames[g] : ""; };
        c.demand = Format("%s & %s", good(d.m_wanted[0]), good(d.m_wanted[1]));
        // A first good outside the goods table means that nothing is offered, shown as "-/-". An
        // invalid second good just leaves its side of the "&" empty.
        c.offer = d.m_offered[0] >= kGoodsCount
                      ? std::string("-/-")
                      : Format("%s & %s", good(d.m_offered[0]), good(d.m_offered[1]));
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        SplitDate(d.m_discoveryTick, day, month, year);
        c.dateLine = Format("Discovered on %u-%u-%u by", unsigned(day), unsigned(month), unsigned(year));
    }
    m_centresBuilt = true;
}

void CGuildParchment::OnMouse(const Point3& point, int32_t code) {
    CBuildingWindow::OnMouse(point, code);
    if (m_page != PAGE_CENTRES || !m_centresBuilt)
        return;
    // Converts the pointer to map coordinates. The origin must be the same as left and top in
    // DrawCentres, or the hover would miss the markers.
    const int32_t mx = point.x - (m_position.x + (m_size.x - kMapW) / 2);
    const int32_t my = point.y - (m_position.y + 100);
    // Squared distance, so a marker is hit within less than 15 pixels: offsets of 9 and 11 give
    // 202 and count, 9 and 12 give 225 and don't. The nearest marker wins, and on a tie the lower
    // index.
    int32_t best = -1, bestD = 225;
    for (int i = 0; i < kCentreCount; ++i) {
        if (!m_centres[i].shown)
            continue;
        const int32_t dx = mx - m_centres[i].x, dy = my - m_centres[i].y;
        const int32_t d = dx * dx + dy * dy;
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    if (best != m_hovered) {
        m_hovered = best;
        Changed();
    }
}

// ---- drawing ----

void CGuildParchment::Draw(intptr_t target, Point3) {
    if (!m_shown || !IsVisible())
        return;
    const DodRect rect = ScreenRect();
    if (!dod_IsRectInClippingRegion(&rect))
        return;
    // The render target and colour belong to the caller and are put back at the end, so the page
    // painters may change the colour freely. The early returns stand before this line and have
    // nothing to restore.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    dod_SetTextMode(1);
    const char* title = nullptr;
    switch (m_page) {
    case PAGE_JOIN:
    case PAGE_WELCOME: title = "Join"; break;
    case PAGE_AUCTIONS: title = "Auctions"; break;
    case PAGE_HALL:
    case PAGE_ENDED: title = "Auction hall"; break;
    case PAGE_CONVOYS: title = "public convoys"; break;
    case PAGE_MEMBERS: title = "Members"; break;
    case PAGE_CENTRES: title = "discovered trading centres"; break;
    default: break;
    }
    if (title)
        m_text.DrawTitleBanner(title, *this);
    switch (m_page) {
    case PAGE_JOIN:
    case PAGE_WELCOME: DrawJoin(target); break;
    case PAGE_AUCTIONS: DrawAuctions(target); break;
    case PAGE_HALL: DrawHall(target); break;
    case PAGE_ENDED: DrawEnded(target); break;
    case PAGE_CONVOYS: DrawConvoys(target); break;
    case PAGE_MEMBERS: DrawMembers(target); break;
    case PAGE_CENTRES: DrawCentres(target); break;
    default: break;
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}

void CGuildParchment::DrawJoin(intptr_t) {
    const int32_t x = m_position.x + 50, y = m_position.y + m_size.y - 160, w = m_size.x - 100;
    std::string text;
    if (m_page == PAGE_JOIN) {
        const CTrader* t = LocalTraderRecord();
        // Name turns a missing name into an empty text, and a missing trader record is handled the
        // same way, so each %s gets a valid string.
        text =
            Format("\\f1_The %s would like to greet you, %s %s, as new member. Are you willing to pay the "
                   "admission fee of %i\\C ?",
                   GuildNameOf(m_town), t ? Name(t->m_firstName) : "", t ? Name(t->m_familyName) : "", m_fee);
    } else {
        text = Format("\\f1_The %s welcomes you most heartily. The present members are pleased to have %s in "
                      "their midst.",
                      GuildNameOf(m_town), "such a respected trader");
    }
    m_text.Draw(text.c_str(), x, y, w, kBlack);
}

void CGuildParchment::DrawConvoys(intptr_t target) {
    const CSGLFont& font = FontOrFirst(1);
    const int32_t line = font.GetHeight();
    const int32_t x = m_position.x, w = m_size.x;
    const int32_t top = m_position.y + 100;
    bool changed = false;
    const int32_t scroll = m_convoyScroller.GetScrollbar().GetScrollPosition(&changed);
    // Clips to the scrolling band, so that rows half outside it are cut off and don't run into the
    // title or the lower edge. The old clip is saved first and put back after the loop, or
    // everything drawn later would be cut as well.
    const DodRect band{x, top, x + w, top + 20 * line};
    DodRect oldClip{};
    dod_GetClipRect_r(&oldClip);
    dod_SetClipRect_r(&band);
    const int32_t u = x + w / 2 - 30;
    int32_t y = top - scroll;
    const uint32_t now = g_World.GetTick();
    for (uint16_t index : m_convoys) {
        const CConvoy* c = g_Fleet.GetConvoy(index);
        if (!c)
            continue;
        // Rows wholly outside the band skip the costly walk through their ships, but y still moves
        // on below, or the following rows would slide up. A convoy without a record takes no row
        // at all.
        if (y + 4 * line >= top && y < top + 20 * line) {
            const CShip* leader = g_Fleet.GetShip(c->m_leader);
            int32_t ships = 0, hull = 0, maxHull = 0, crew = 0, strength = 0;
            int guard = 0;
            // Follows the linked list of ships up to kNone16. The guard ends the walk after 1024
            // ships, so a list that loops back on itself can't hang the drawing.
            for (uint16_t s = c->m_firstMember; s != kNone16 && guard < 1024; ++guard) {
                const CShip* ship = g_Fleet.GetShip(s);
                if (!ship)
                    break;
                ++ships;
                // Each ship counts towards the number, but hull, crew and strength are summed only
                // for the leader's owner. If the leader can't be found, all ships are summed.
                if (!leader || ship->m_owner == leader->m_owner) {
                    hull += ship->m_hull;
                    maxHull += ship->m_maxHull;
                    crew += ship->m_crew;
                    strength += ship->m_weaponStrength;
                }
                s = ship->m_nextInList;
            }
            m_text.Draw(Format("\\f1_Convoy %s", leader ? leader->m_name : "").c_str(), x + 30, y, 200,
                        kBlack);
            const char* icons[4] = {"\\c\\t32045_", "\\c\\t20013_", "\\c\\t20017_", "\\c\\t16054_"};
            const int32_t cols[4] = {u, u + 40, u + 80, u + 130};
            for (int i = 0; i < 4; ++i)
                m_text.Draw(icons[i], cols[i] - 25, y, 50, kBlack);
            // The hull is a percentage of the summed maximum: ships at 80 of 100 and 70 of 100
            // give 150 * 100 / 200 = 75. A maximum of 0 yields 0 rather than a division by zero.
            const int32_t values[3] = {ships, maxHull > 0 ? hull * 100 / maxHull : 0, crew};
            for (int i = 0; i < 3; ++i)
                m_text.Draw(Format("\\c%i", values[i]).c_str(), cols[i] - 25, y + line, 50, kBlack);
            if (g_ShipMenu)
                g_ShipMenu->DrawRating(target, Point3{u + 126, y + line, 0}, strength);
            m_text.Draw(
                Format("\\f1_%s -> %s", GetTownName(c->m_originTown), GetTownName(c->m_destTown)).c_str(),
                x + 30, y + line, 200, kBlack);
            // Uses the same limit as FetchConvoys, so convoys at sea stand below those in port.
            // The timer holds the ticks left until departure, and adding the current tick gives
            // the date.
            const std::string sail =
                c->m_state > 1 ? std::string("\\f1_at sea") : "\\f1_Sail: " + DateOf(now + c->m_timer);
            m_text.Draw(sail.c_str(), x + 30, y + 2 * line, 200, kBlack);
        }
        y += 4 * line;
    }
    dod_SetClipRect_r(&oldClip);
}

// Returns one string per paragraph, in the order in which DrawMembers sets them below each other,
// and no strings when the guild has no members.
std::vector<std::string> CGuildParchment::MemberLines() const {
    if (m_members.empty())
        return {};
    const Member& m =
        m_members[static_cast<size_t>(std::min<int32_t>(m_shownMember, int32_t(m_members.size()) - 1))];
    const CTrader& t = *g_World.GetTrader(m.trader);
    const bool male = (t.m_male & 1) != 0;
    const char* level = CTrader::GetRankLevelText(t.GetRankLevel());
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    SplitDate(m.firstOfficeTick, day, month, year);
    // Integer division counts completed years only: a trader born two and a half years ago is 2.
    const int32_t age = static_cast<int32_t>((g_World.GetTick() - t.m_birthTick) / kTicksPerYear);
    std::string married = "\\f1_not married";
    // A spouse's town within the valid range is the sign of a marriage; any other value leaves
    // "not married".
    if (t.m_spouseTown < kTownCount) {
        // The spouse's name comes from the list of the other sex; the record is only read.
        const uint8_t spouse = male ? static_cast<uint8_t>(t.m_spouseFirstName | 0x80)
                                    : static_cast<uint8_t>(t.m_spouseFirstName & 0x7F);
        married = Format("\\f1_Married to %s", Name(g_NameGenerator.GetFirstName(spouse)));
        if (t.m_spouseBytes[0] > 0)
            married += Format(", %i children", t.m_spouseBytes[0]);
    }
    // The number of towns is written out below two and as a figure from two upwards, which also
    // settles singular and plural.
    const std::string towns = m.officeTowns < 2 ? std::string("one town") : Format("%i towns", m.officeTowns);
    const std::string ships =
        t.m_shipCount == 1 ? Format("one %s.", "Ship") : Format("%i Ships.", t.m_shipCount);
    return {
        Format("\\c%s %s", Name(t.m_firstName), Name(t.m_familyName)),
        Format("\\f1_%s %s %s %s %s from %s openes %s first trading office on %i-%i-%i in %s.", "The",
               Name(level), TitleOf(t), Name(t.m_firstName), Name(t.m_familyName), GetTownName(t.m_homeTown),
               male ? "his" : "her", day, month, year, GetTownName(m.firstOfficeTown)),
        Format("\\f1_Age: %i years", age),
        married,
        Format("%s is in ", male ? "\\f1_He" : "\\f1_She") + towns +
            Format(" represented with a trading office, and %s merchant navy includes ",
                   male ? "his" : "her") +
            ships,
        Format("\\f1_%s is most highly respected by the citizens of %s.", male ? "He" : "She",
               GetTownName(m.bestTown)),
    };
}

void CGuildParchment::DrawMembers(intptr_t target) {
    const int32_t x = m_position.x + 50, w = m_size.x - 100;
    int32_t y = m_position.y + 200;
    if (m_members.empty()) {
        DrawTextIn(target, 1, x, y, "No important trader could decide to enter", kAlignLeft, kBlack);
        DrawTextIn(target, 1, x, y + FontOrFirst(1).GetHeight() * 3 / 2, "at this point in time.", kAlignLeft,
                   kBlack);
        return;
    }
    // Draw returns the y below the text it has set, so a paragraph that wraps onto more lines
    // pushes the next one down. kMemberGap is added after each.
    for (const std::string& text : MemberLines())
        y = m_text.Draw(text.c_str(), x, y, w, kBlack) + kMemberGap;
}

void CGuildParchment::DrawCentres(intptr_t target) {
    const int32_t left = m_position.x + (m_size.x - kMapW) / 2, top = m_position.y + 100;
    // Background first, then the explored map, then the markers; another order would cover the
    // markers. The zoomed background must go with m_zoom, as BuildCentres has scaled the positions
    // by the same flag.
    DrawPicture(target, m_back[m_zoom ? 1 : 0], left, top);
    if (m_map) {
        const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(m_map));
        dod_SetConstantColor(0xFFFFFFFFu);
        dod_DrawBitmapRect(0, 0, left, top, kMapW, kMapH);
        dod_SetRenderSource(oldSource);
    }
    // The marker's size is needed to centre it: one of 16 by 16 for a place at (200, 100) is drawn
    // at (192, 92) within the map.
    const TexRect marker = FrameRect(m_back[2], 0);
    for (const TradingCentre& c : m_centres)
        if (c.shown)
            DrawPicture(target, m_back[2], left + c.x - marker.width / 2, top + c.y - marker.height / 2);
    if (m_hovered < 0)
        return;
    const TradingCentre& c = m_centres[m_hovered];
    // The rows are one and a half text lines apart. A font height of 16 gives steps of 24, so the
    // name stands 72 pixels below the map.
    const int32_t s = FontOrFirst(1).GetHeight() * 3 / 2, bottom = top + kMapH;
    DrawTextIn(target, 1, left, bottom + 3 * s, c.name.c_str(), kAlignLeft, kBlack);
    DrawTextIn(target, 1, left, bottom + 4 * s, c.dateLine.c_str(), kAlignLeft, kBlack);
    DrawTextIn(target, 1, left + 50, bottom + 5 * s, c.discoverer.c_str(), kAlignLeft, kBlack);
    // The goods stand 120 pixels in, or further when a label is wider.
    const int32_t column = std::max(120, FontOrFirst(1).GetTextWidth("demand for goods") + 10);
    DrawTextIn(target, 1, left, bottom + 6 * s, "demand for goods", kAlignLeft, kBlack);
    DrawTextIn(target, 1, left + column, bottom + 6 * s, c.demand.c_str(), kAlignLeft, kBlack);
    DrawTextIn(target, 1, left, bottom + 7 * s, "offer of goods", kAlignLeft, kBlack);
    DrawTextIn(target, 1, left + column, bottom + 7 * s, c.offer.c_str(), kAlignLeft, kBlack);
}
