/*
 * Runs the lender's window, where the local player takes out and pays off loans, lends to citizens
 * and trades company shares. Open places the window and its controls with no page chosen; SetMode
 * then picks a page and fetches its list. From there Tick refreshes the page's data, reads the
 * buttons and, on most pages, moves on to a result page once the player confirms. OnMouse records
 * the hovered and selected row, which the page ticks check against the list before using it and
 * the draw functions colour. Loans and shares are not changed here: every order leaves as a posted
 * game command, and later fetches show its outcome.
 */
#include "buildings/LenderDialog.h"

#include "2DLib/GameWindow.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/MenuBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/BuildingPageLinks.h"
#include "buildings/BuildingPages.h"
#include "buildings/InfoPageDraw.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "fleet/Fleet.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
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

// The window's own depth; its buttons are placed at this depth plus one to keep them apart from
// the parchment they lie on.
constexpr int32_t kDepth = 100;
constexpr int32_t kScrollBarSection = 1;
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr const char* kButtonsIni = "./scripts/buttons.ini";
constexpr uint32_t kHover = 0xFF0020CCu, kSelected = 0xFF003C8Cu, kDisabledCaption = 0xFF808080u;
// Marks a woman in a citizen's first name byte; CitizenName tests it to choose the form of the
// title.
constexpr uint8_t kFemaleNameBit = 0x80;

// Captions of the confirm button, indexed by the mode number in SetMode, so their order must
// follow that of the first five modes.
const char* const kCaptions[5] = {"Take out", "Pay off", "Offer loan", "Buy shares", "Sell shares"};
// Indexed by the interest level 0 to 4 that TickTerms steps through; the starting level 2 reads
// "normal".
const char* const kLevelWords[5] = {"very low", "low", "normal", "high", "very high"};
// Day of the year (0-based) of 1 April, 1 July and 1 October.
constexpr uint32_t kQuarterDays[3] = {90, 181, 273};

// Cuts the text after 511 characters, since the buffer also holds the closing zero. The arguments
// go straight to snprintf, so strings must be passed as char pointers, not as std::string.
std::string Format(const char* format, auto... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The full 32-bit index is checked before it is narrowed to 16 bits; otherwise 65536 would turn
// into trader 0. Callers have to handle null, which also stands for a local player without a
// trader.
const CTrader* TraderAt(uint32_t index) {
    return index < g_World.GetTraderCount() ? g_World.GetTrader(static_cast<uint16_t>(index)) : nullptr;
}

// Turns a null name into an empty text, because a null pointer must not reach a %s in Format.
const char* Name(const char* text) { return text ? text : ""; }

// The format must take three integers in the order day, month, year; the pages use it with and
// without a leading zero for the month.
std::string DateText(uint32_t tick, const char* format) {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    SplitDate(tick, day, month, year);
    return Format(format, day, month, year);
}

// Drops the result of posting. The pages therefore move on to their result text without waiting
// for the command to be carried out.
void Post(const GameCommand& cmd) { static_cast<void>(g_GameSession.PostCommand(cmd)); }

}  // namespace

CLenderDialog* g_LenderDialog = nullptr;

// Finds the first quarter start strictly after the given tick. On day 100 of a year, day 90 has
// passed and the result is day 181; a tick exactly at the start of day 90 also gives day 181.
uint32_t NextDividendDate(uint32_t now) {
    const uint32_t yearTicks = kDaysPerYear * kTicksPerDay;
    // Taking off the remainder gives the first tick of the current year, which needs all years to
    // have the same length.
    const uint32_t yearStart = now - now % yearTicks;
    for (uint32_t day : kQuarterDays)
        if (yearStart + day * kTicksPerDay > now)
            return yearStart + day * kTicksPerDay;
    // After 1 October no quarter start is left in this year, so the next date is 1 January of the
    // following one.
    return yearStart + yearTicks;
}

// Packs a list entry into the command that both TickBuy and TickSell post; the seller and buyer
// fields tell the two directions apart, not the command type.
GameCommand ShareCommand(const ShareListEntry& e) {
    GameCommand cmd;
    cmd.type = CMD_BUY_SHARES;
    // One byte each, from the lowest: company, share on offer, seller, buyer. Company 3, 5
    // percent, seller 2 and buyer 7 give 0x07020503. A value above 255 would spill into its
    // neighbour.
    cmd.p1 =
        uint32_t(e.company) | uint32_t(e.available) << 8 | uint32_t(e.seller) << 16 | uint32_t(e.buyer) << 24;
    cmd.p2 = static_cast<uint32_t>(e.price);
    cmd.p3 = static_cast<uint32_t>(e.held);
    return cmd;
}

CLenderDialog::CLenderDialog() : CBuildingWindow("CLenderDialog") {}

CLenderDialog::~CLenderDialog() = default;

std::string CLenderDialog::GetClassName() const { return "CLenderDialog"; }

// Without a file only the buttons and scroll bars are set up, from their own ini files, and the
// call still succeeds.
bool CLenderDialog::LoadFromIni(const char* file, int32_t section) {
    CBuildingWindow::LoadFromIni(file, section);
    m_close.LoadFromIni(kButtonsIni, 5);
    m_confirm.LoadFromIni(kButtonsIni, 4);
    m_confirm.SetTextColours(m_confirm.GetTextColour(), m_confirm.GetHighlightColour(), kDisabledCaption);
    for (CScrollListHelper* list : {&m_listA, &m_listB, &m_listC}) {
        list->GetScrollbar().LoadFromIni(kParchmentIni, kScrollBarSection);
        list->GetScrollbar().SetVisible(false);
    }
    if (!file)
        return true;
    // The flag keeps a second call from loading the textures again; ReleaseControls clears it
    // after giving them back.
    if (!m_listLoaded)
        m_listLoaded = g_TextureRegistry.LoadList(file, kBuildingWindowList);
    // Kept because ReleaseControls must release the list under the same file name it was loaded
    // from.
    m_listFile = file;
    const std::string pos = ReadLayoutString("Bankparchment", "Bestaet2DPos", "", file);
    // The position is relative to the window's corner and Open adds the corner. Numbers that
    // cannot be read leave their entries as they were.
    std::sscanf(pos.c_str(), "%d %d %d", &m_confirmPos[0], &m_confirmPos[1], &m_confirmPos[2]);
    return true;
}

// ---- life cycle ----

void CLenderDialog::Changed() const {
    // A hidden window asks for no redraw, so state may be changed freely while it is closed.
    if (IsVisible())
        g_ScreenList.AddDirtyRect(ScreenRect());
}

void CLenderDialog::SetCurtain(int32_t line) const {
    PageLinks().panel->SetCurtain(static_cast<uint16_t>(line));
}

const CTrader* CLenderDialog::Local() const { return TraderAt(LocalPlayer()); }

// Returns 0 when the local player has no trader, which makes the affordability checks fail for any
// positive amount.
int32_t CLenderDialog::Money() const {
    const CTrader* t = Local();
    return t ? static_cast<int32_t>(t->m_money) : 0;
}

// Called after an order has been posted or refused, so that the side page no longer marks the
// finished action; the side page may be missing.
void CLenderDialog::ClearSidePage() const {
    if (g_LenderPage)
        g_LenderPage->ClearSelection();
}

// Centres the window, places its controls and fetches first lists, but leaves the mode closed:
// nothing is ticked for a page until SetMode chooses one.
void CLenderDialog::Open() {
    Point3 viewPos{};
    // The whole screen serves as the area to centre on when there is no town view. With a view
    // 1024 wide at x 0 and a window 600 wide, the left edge lands at 212.
    Point3 view{g_ScreenWidth, g_ScreenHeight, 0};
    if (CDrawable* townView = GetParchmentViews().townView) {
        townView->GetPosition(&viewPos);
        townView->GetSize(&view);
    }
    AddToTopScreen(this);
    SetPosition(viewPos.x + (view.x - m_size.x) / 2, viewPos.y + (view.y - m_size.y) / 2, kDepth);
    CParchmentBase::Open();
    // Read only after the window has been positioned, because all the controls below are placed
    // relative to this corner.
    const int32_t x = m_position.x, y = m_position.y, w = m_size.x, h = m_size.y;
    m_close.SetPosition(x + w - m_close.GetWidth() - 3, y + h - m_close.GetHeight() - 3, kDepth + 1);
    m_close.SetVisible(true);
    m_confirm.SetPosition(x + m_confirmPos[0], y + m_confirmPos[1], kDepth + 1);
    m_confirm.SetVisible(false);
    SetVisible(true);
    const uint8_t town = ShownTown();
    // A town number outside the table falls back to town 0, so that later lookups by m_town stay
    // in range.
    m_town = town < kTownCount ? town : 0;

    const int32_t line = FontOrFirst(1).GetHeight();
    // Height and step in text lines. A row takes one line in list A, three in B and four in C, so
    // the bars show 9, 3 and 3 rows and a step moves by one whole row.
    const struct {
        CScrollListHelper* list;
        int32_t lines, step;
    } bars[3] = {{&m_listA, 9, 1}, {&m_listB, 9, 3}, {&m_listC, 12, 4}};
    for (const auto& b : bars) {
        // All three bars start at the middle of the window. OnMouse and the draw functions rely on
        // this shared top edge when they place or find rows.
        b.list->GetScrollbar().Setup(DodRect{x + w - 40, y + h / 2, x + w - 40, y + h / 2 + b.lines * line},
                                     b.lines * line, b.step * line, nullptr);
        b.list->GetScrollbar().SetVisible(false);
    }
    m_loans = LocalPlayer() < g_World.GetTraderCount()
                  ? g_EventQueue.ListLoansOfBorrower(static_cast<uint16_t>(LocalPlayer()))
                  : std::vector<EventRecord>{};
    m_listA.SetRowCount(static_cast<int32_t>(m_loans.size()));
    m_listA.GetScrollbar().SetVisible(false);
    FetchOffers(nullptr);
    FetchShares(m_ownShares, true);
    FetchShares(m_offeredShares, false);

    // Copied on every opening, because Close resets both buttons; position, text and visibility
    // must be set after the copy.
    g_SharedButtons[0].CopyTo(&m_minus);
    g_SharedButtons[0].CopyTo(&m_plus);
    m_minus.SetPosition(x + w / 2 - m_minus.GetWidth() - 50, y + h / 2, kDepth + 1);
    m_plus.SetPosition(x + w / 2 + 50, y + h / 2, kDepth + 1);
    m_minus.SetText("-");
    m_plus.SetText("+");
    m_minus.SetVisible(false);
    m_plus.SetVisible(false);
    // Opening an already open window must not put the buttons on the screen a second time; Close
    // clears the flag when it removes them.
    if (!m_controlsAdded) {
        for (CDrawable* d : std::initializer_list<CDrawable*>{&m_close, &m_confirm, &m_minus, &m_plus})
            AddToTopScreen(d);
        m_controlsAdded = true;
    }
    m_level = 2;
    // Looked up once per opening. TickTerms and DrawTerms use the stored answer, so the right to
    // lend does not change while the window stays open.
    m_hasOffice =
        LocalPlayer() < g_World.GetTraderCount() &&
        g_World.FindKontor(static_cast<uint16_t>(LocalPlayer()), static_cast<uint16_t>(m_town), false);
    m_mode = MODE_CLOSED;
    Changed();
}

// Undoes Open. The window and buttons leave the screen, the fetched lists are emptied and the mode
// is closed, so the next Tick does no page work.
void CLenderDialog::Close() {
    if (IsOpen())
        CParchmentBase::Close();
    RemoveFromTopScreen(this);
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_close, &m_confirm, &m_minus, &m_plus})
        RemoveFromTopScreen(d);
    m_controlsAdded = false;
    m_close.SetState(0);
    m_confirm.SetState(0);
    m_minus.Reset();
    m_plus.Reset();
    // The answers are ignored here on purpose: a click from before the closing must not be taken
    // for a new one at the next opening.
    m_close.WasClicked();
    m_confirm.WasClicked();
    SetVisible(false);
    m_mode = MODE_CLOSED;
    for (CScrollListHelper* list : {&m_listA, &m_listB, &m_listC})
        list->GetScrollbar().RemoveFromScreen();
    m_loans.clear();
    m_ownShares.clear();
    m_offeredShares.clear();
    if (g_LenderPage) {
        // The side menu is switched away along with the window, but only if it is open or still
        // opening; in any other state it is left alone.
        const int32_t state = g_LenderPage->GetMenuState();
        if (state == kMenuOpening || state == kMenuOpen)
            CMenuBase::SwitchTo(nullptr, 0);
    }
}

// Gives back the textures and resets the controls. The flag guards the release, so a repeated call
// does not release the same list twice.
void CLenderDialog::ReleaseControls() {
    if (m_listLoaded)
        g_TextureRegistry.ReleaseList(m_listFile.c_str(), kBuildingWindowList);
    m_listLoaded = false;
    m_close.Reset();
    m_confirm.Reset();
    m_minus.Reset();
    m_plus.Reset();
    for (CScrollListHelper* list : {&m_listA, &m_listB, &m_listC})
        list->Reset();
}

// Takes the window's rectangle out of the clipping region, so that what is drawn under it
// afterwards leaves that area alone.
void CLenderDialog::ExcludeFromClip() {
    if (!IsVisible())
        return;
    const DodRect rect = ScreenRect();
    dod_SubClipRect_4i(rect.left, rect.top, rect.right, rect.bottom);
}

// ---- lists ----

void CLenderDialog::FetchOffers(bool* changed) {
    bool diff = false;
    // The count can be negative: DrawTake reads -1 as a refusal for bad payment and -2 as one for
    // too much debt. Callers must not use it as a size without checking.
    const int32_t n = m_town < kTownCount ? g_Towns[m_town].GetLoanOffers(m_offers, diff) : 0;
    // A different count is a change too, even if the town reports none; this catches a switch from
    // one refusal to another.
    if (n != m_offerCount)
        diff = true;
    m_offerCount = n;
    if (changed)
        *changed = diff;
}

// Fills the list with the player's own shares or with those offered to him. Without a valid trader
// the list is emptied, so no stale entries remain.
void CLenderDialog::FetchShares(std::vector<ShareListEntry>& out, bool own) const {
    if (LocalPlayer() >= g_World.GetTraderCount()) {
        out.clear();
        return;
    }
    const uint16_t player = static_cast<uint16_t>(LocalPlayer());
    out = own ? g_EventQueue.ListLocalPlayerShares(player) : g_EventQueue.ListShareOffers(player);
}

// Fits list B to new entries at three text lines each. Five entries at a line height of 16 give a
// content of 240 pixels in a view of 144, so the bar appears; up to three entries fit without it.
void CLenderDialog::ResetListB(const std::vector<ShareListEntry>& list) {
    const int32_t line = FontOrFirst(1).GetHeight();
    const int32_t n = static_cast<int32_t>(list.size());
    m_listB.GetScrollbar().SetContentSize(3 * n * line);
    m_listB.SetRowCount(n);
    m_listB.GetScrollbar().SetVisible(n > 3);
}

// As for list B, but with four lines per loan; the view of twelve lines again holds three rows.
void CLenderDialog::ResetListC() {
    const int32_t line = FontOrFirst(1).GetHeight();
    const int32_t n = static_cast<int32_t>(m_loans.size());
    m_listC.GetScrollbar().SetContentSize(4 * n * line);
    m_listC.SetRowCount(n);
    m_listC.GetScrollbar().SetVisible(n > 3);
}

// Enters a page from a clean state: selection and hover are dropped, all scroll bars and the level
// buttons are hidden, and the page then shows what it needs. Rows of one page mean nothing on
// another, so the selection must not survive.
void CLenderDialog::SetMode(int mode) {
    m_mode = mode;
    m_close.SetVisible(true);
    m_confirm.SetVisible(true);
    // Stays disabled until the page's tick has found a valid selection.
    m_confirm.SetEnabled(false);
    if (mode >= 0 && mode < 5)
        m_confirm.SetText(kCaptions[mode]);
    m_hovered = m_selected = -1;
    for (CScrollListHelper* list : {&m_listA, &m_listB, &m_listC})
        list->GetScrollbar().SetVisible(false);
    m_minus.SetVisible(false);
    m_plus.SetVisible(false);
    const int32_t line = FontOrFirst(1).GetHeight();
    const uint16_t player = static_cast<uint16_t>(LocalPlayer());
    const bool trader = LocalPlayer() < g_World.GetTraderCount();
    switch (mode) {
    case MODE_TAKE:
        FetchOffers(nullptr);
        // Counted once on entry; TickTake adds to it after an order, so that the limit of three
        // holds without another count.
        m_ownLoanCount = trader ? static_cast<int32_t>(g_EventQueue.ListLoansOfBorrower(player).size()) : 0;
        break;
    case MODE_REPAY: {
        m_loans = trader ? g_EventQueue.ListLoansOfBorrower(player) : std::vector<EventRecord>{};
        const int32_t n = static_cast<int32_t>(m_loans.size());
        m_listA.GetScrollbar().SetContentSize(n * line);
        m_listA.SetRowCount(n);
        // Nine one-line rows fit the view, so the bar is needed from the tenth loan on.
        m_listA.GetScrollbar().SetVisible(n > 9);
        break;
    }
    case MODE_GRANT: m_level = 2; break;
    case MODE_BUY:
        FetchShares(m_offeredShares, false);
        ResetListB(m_offeredShares);
        break;
    case MODE_SELL:
        FetchShares(m_ownShares, true);
        ResetListB(m_ownShares);
        break;
    case MODE_GRANTED:
        // This page is a plain list with nothing to confirm.
        m_confirm.SetVisible(false);
        m_loans = trader ? g_EventQueue.ListLoansOfLender(player) : std::vector<EventRecord>{};
        ResetListC();
        break;
    default: break;
    }
    Changed();
}

// ---- per frame ----

void CLenderDialog::Tick() {
    switch (m_mode) {
    case MODE_TAKE: TickTake(); break;
    case MODE_REPAY: TickRepay(); break;
    case MODE_GRANT: TickGrant(); break;
    case MODE_TERMS: TickTerms(); break;
    case MODE_BUY: TickBuy(); break;
    case MODE_SELL: TickSell(); break;
    case MODE_GRANTED: TickGranted(); break;
    default: break;
    }
    // Handled last because Close empties the lists the page ticks index. It works in every mode,
    // so result pages can be left too.
    if (m_close.WasClicked())
        Close();
}

// Refreshes the offers on each tick and posts the chosen one. With three loans already running,
// the confirm button is hidden and DrawTake shows the refusal instead.
void CLenderDialog::TickTake() {
    bool changed = false;
    FetchOffers(&changed);
    if (changed)
        Changed();
    if (m_ownLoanCount >= 3) {
        m_confirm.SetVisible(false);
        return;
    }
    // The range check also covers refusals: with a count of -1 or -2 no row is below it, and the
    // button stays disabled.
    m_confirm.SetEnabled(m_selected >= 0 && m_selected < m_offerCount);
    if (m_confirm.WasClicked() && m_selected >= 0 && m_selected < m_offerCount) {
        GameCommand cmd;
        m_offers[m_selected].ToCommand(cmd);
        // Set after ToCommand, so that the type stands whatever the record has written into the
        // command. Borrowing and lending share this command type; the record says who is who.
        cmd.type = CMD_GRANT_LOAN;
        Post(cmd);
        // The new loan is counted by hand, so the page shown next can already say that it was the
        // third.
        ++m_ownLoanCount;
        m_mode = MODE_RECEIVED;
        m_confirm.SetVisible(false);
        ClearSidePage();
        Changed();
    }
}

// A loan can be paid off if the player is in its town, has an office there or has a suitable ship
// there. The checks run from cheap to costly.
bool CLenderDialog::CanReachLoanTown(const EventRecord& loan) const {
    // The lowest byte of this field holds the town of the loan; the repay and granted pages read
    // it in the same way.
    const uint8_t town = static_cast<uint8_t>(loan.U32(kLoanTickAt) & 0xFF);
    if (town == m_town)
        return true;
    if (LocalPlayer() >= g_World.GetTraderCount() || town >= kTownCount)
        return false;
    const uint16_t player = static_cast<uint16_t>(LocalPlayer());
    if (g_World.FindKontor(player, town, false))
        return true;
    const CTrader& t = *g_World.GetTrader(player);
    // The walk along the owner's ships ends after 4096 steps, so a chain that leads back into
    // itself cannot hang the game.
    int guard = 0;
    for (uint16_t s = t.m_firstShip; s != kNone16 && guard < 4096; ++guard) {
        const CShip* ship = g_Fleet.GetShip(s);
        if (!ship)
            break;
        // The ship must be in the town with a state below 4 and its lowest flag bit clear; any
        // other ship is passed over.
        if (ship->m_currentTown == town && ship->m_state < 4 && (ship->m_flags & 1) == 0)
            return true;
        s = ship->m_nextOfOwner;
    }
    return false;
}

// Pays off the selected loan if the money suffices, and otherwise moves to the same result page
// with a refusal.
void CLenderDialog::TickRepay() {
    const int32_t n = static_cast<int32_t>(m_loans.size());
    if (m_listA.Update())
        Changed();
    if (m_confirm.WasClicked() && m_selected >= 0 && m_selected < n) {
        // A reference into m_loans, so the sum, the town and the command must be taken from it
        // before the list is cleared below.
        const EventRecord& loan = m_loans[static_cast<size_t>(m_selected)];
        m_sumRepaid = loan.U16(kLoanToRepayAt);
        m_repaidTown = static_cast<uint8_t>(loan.U32(kLoanTickAt) & 0xFF);
        if (Money() < m_sumRepaid) {
            // Marks the refusal: DrawRepaid's case in Draw tests for -1 and shows the lack of cash
            // instead of the sum.
            m_sumRepaid = -1;
            m_listA.GetScrollbar().SetVisible(false);
        } else {
            GameCommand cmd;
            cmd.type = CMD_REPAY_LOAN;
            cmd.p1 = LocalPlayer();
            cmd.p2 = loan.m_next;
            Post(cmd);
            m_loans.clear();
            m_listA.GetScrollbar().SetVisible(false);
            m_selected = -1;
        }
        m_mode = MODE_REPAID;
        Changed();
        m_confirm.SetVisible(false);
        ClearSidePage();
        return;
    }
    // Drops a selection beyond the end, as from a click on the blank space under the last loan,
    // and one whose town the player cannot reach. The confirm button then stays disabled.
    if (m_selected >= n || (m_selected >= 0 && !CanReachLoanTown(m_loans[static_cast<size_t>(m_selected)])))
        m_selected = -1;
    m_confirm.SetEnabled(m_selected >= 0 && m_selected < n);
    SetCurtain(n > 0 ? 205 : 425);
}

// Refreshes the loan requests of the town until one is confirmed. After that the mode is the terms
// page and this tick no longer runs, so the chosen request is not overwritten while its terms are
// set.
void CLenderDialog::TickGrant() {
    bool changed = false;
    const int32_t n = m_town < kTownCount ? g_Towns[m_town].GetDepositOffers(m_requests, changed) : 0;
    if (n != m_requestCount)
        changed = true;
    m_requestCount = n;
    if (changed)
        Changed();
    if (m_confirm.WasClicked() && m_selected >= 0 && m_selected < n) {
        // Decides which text the terms page shows; a player short of money gets there as well, but
        // without the buttons.
        m_enoughMoney = Money() >= m_requests[m_selected].amount;
        m_mode = MODE_TERMS;
        if (m_enoughMoney)
            m_confirm.SetText("Confirm");
        Changed();
        return;
    }
    m_confirm.SetEnabled(m_selected >= 0 && m_selected < n);
}

// Lets the player set the interest level for the chosen request and lends the money on
// confirmation. Works directly on the entry in m_requests, which DrawTerms shows.
void CLenderDialog::TickTerms() {
    // The selection comes from the request page and indexes m_requests, so it must lie in 0 to 2.
    if (m_selected < 0 || m_selected >= 3)
        return;
    LoanRecord& entry = m_requests[m_selected];
    const bool allowed = m_hasOffice && m_enoughMoney;
    m_confirm.SetVisible(allowed);
    m_minus.SetVisible(allowed);
    m_plus.SetVisible(allowed);
    m_minus.SetEnabled(m_level > 0);
    m_plus.SetEnabled(m_level < 4);
    // Changes are collected in a local level, so a click on both buttons in one tick cancels out
    // and nothing is recomputed.
    int32_t level = m_level;
    if (m_minus.WasClicked() && level > 0)
        --level;
    if (m_plus.WasClicked() && level < 4)
        ++level;
    if (level != m_level) {
        m_level = level;
        // The level must be in the record before the repayment is computed, since the record is
        // all the computation is given.
        entry.kind = static_cast<uint8_t>(level);
        CTown::ComputeLoanRepayment(entry);
        m_minus.SetEnabled(m_level > 0);
        m_plus.SetEnabled(m_level < 4);
        Changed();
    }
    if (!m_confirm.WasClicked())
        return;
    // Checked again because the money may have been spent since the request was picked. The next
    // tick then hides the buttons, and DrawTerms gives the refusal.
    if (Money() < entry.amount) {
        m_enoughMoney = false;
        Changed();
        return;
    }
    // A copy, because DrawTerms still shows these terms after the mode has changed to lent.
    m_granted = entry;
    // The entry's level is written only when the player changes it, so it is set here for the case
    // that the starting level was kept.
    m_granted.kind = static_cast<uint8_t>(m_level);
    GameCommand cmd;
    m_granted.ToCommand(cmd);
    cmd.type = CMD_GRANT_LOAN;
    Post(cmd);
    ClearSidePage();
    m_mode = MODE_LENT;
    m_confirm.SetVisible(false);
    m_minus.SetVisible(false);
    m_plus.SetVisible(false);
    Changed();
}

// Refreshes the shares on offer and posts the purchase of the selected entry. The new list is
// compared with the old one first, so the scroll list is rebuilt and redrawn only when something
// has changed.
void CLenderDialog::TickBuy() {
    SetCurtain(m_offeredShares.empty() ? 425 : 205);
    std::vector<ShareListEntry> now;
    FetchShares(now, false);
    const bool differs =
        now.size() != m_offeredShares.size() ||
        !std::equal(now.begin(), now.end(), m_offeredShares.begin(), [](const auto& a, const auto& b) {
            return a.company == b.company && a.available == b.available && a.price == b.price &&
                   a.held == b.held;
        });
    if (differs) {
        m_offeredShares = std::move(now);
        ResetListB(m_offeredShares);
        Changed();
    }
    if (m_listB.Update())
        Changed();
    const int32_t n = static_cast<int32_t>(m_offeredShares.size());
    // An entry with nothing on offer cannot be selected.
    if (m_selected >= 0 && m_selected < n && m_offeredShares[static_cast<size_t>(m_selected)].available == 0)
        m_selected = -1;
    const bool ok = m_selected >= 0 && m_selected < n &&
                    Money() >= m_offeredShares[static_cast<size_t>(m_selected)].price;
    // The price counts too: with 500 in the chest, an entry at 501 leaves the button disabled.
    m_confirm.SetEnabled(ok);
    if (m_confirm.WasClicked() && ok) {
        // Copied before the page changes, since the result text needs the share and the holding as
        // they stood before the purchase.
        m_bought = m_offeredShares[static_cast<size_t>(m_selected)];
        Post(ShareCommand(m_bought));
        ClearSidePage();
        m_mode = MODE_BOUGHT;
        m_confirm.SetVisible(false);
        m_listB.GetScrollbar().SetVisible(false);
        // Fixed at the moment of purchase, so the date in the result text does not move on while
        // the page is shown.
        m_dividend = NextDividendDate(g_World.GetTick());
        Changed();
    }
}

// Works like TickBuy on the player's own shares, but has no result page: after a sale the list
// stays and shows the new holding as soon as a fetch returns it.
void CLenderDialog::TickSell() {
    std::vector<ShareListEntry> now;
    FetchShares(now, true);
    const bool differs =
        now.size() != m_ownShares.size() ||
        !std::equal(now.begin(), now.end(), m_ownShares.begin(), [](const auto& a, const auto& b) {
            return a.company == b.company && a.available == b.available && a.price == b.price &&
                   a.held == b.held;
        });
    if (differs) {
        m_ownShares = std::move(now);
        ResetListB(m_ownShares);
        Changed();
    }
    if (m_listB.Update())
        Changed();
    const int32_t n = static_cast<int32_t>(m_ownShares.size());
    // A holding without an interested buyer has nothing available; it stays in the list with a
    // note, but it cannot be picked.
    if (m_selected >= 0 && m_selected < n && m_ownShares[static_cast<size_t>(m_selected)].available == 0)
        m_selected = -1;
    m_confirm.SetEnabled(m_selected >= 0 && m_selected < n);
    if (m_confirm.WasClicked() && m_selected >= 0 && m_selected < n)
        Post(ShareCommand(m_ownShares[static_cast<size_t>(m_selected)]));
}

// Reloads the list when the number of loans granted changes, then lets it scroll.
void CLenderDialog::TickGranted() {
    const std::vector<EventRecord> now =
        LocalPlayer() < g_World.GetTraderCount()
            ? g_EventQueue.ListLoansOfLender(static_cast<uint16_t>(LocalPlayer()))
            : std::vector<EventRecord>{};
    if (now.size() != m_loans.size()) {
        m_loans = now;
        ResetListC();
        Changed();
    }
    if (m_listC.Update())
        Changed();
    SetCurtain(m_loans.empty() ? 425 : 205);
}

// ---- mouse ----

void CLenderDialog::OnMouse(const Point3& point, int32_t code) {
    CBuildingWindow::OnMouse(point, code);
    if (m_mode < 0 || m_mode > 5)
        return;
    Point3 bar{};
    m_listA.GetScrollbar().GetPosition(&bar);
    const int32_t barH = m_listA.GetScrollbar().GetHeight();
    // The area of the rows: from the left text margin to 20 pixels before the scroll bar, and from
    // 20 above the bar to 50 below it. List A's bar serves all pages, since Open gives the three
    // the same top, and its position counts even while it is hidden.
    const bool inside = point.x >= m_position.x + 70 && point.x < bar.x - 20 && point.y >= bar.y - 20 &&
                        point.y < bar.y + barH + 50;
    const bool left = code == kMouseLeftHeld || code == kMouseLeftReleased;
    if (!inside) {
        if (m_hovered != -1) {
            m_hovered = -1;
            Changed();
        }
        // A left click outside the rows clears the selection; merely moving out clears the hover
        // alone.
        if (left && m_selected != -1) {
            m_selected = -1;
            Changed();
        }
        return;
    }
    // At least 1, because the repay page divides by it.
    const int32_t line = std::max(1, FontOrFirst(1).GetHeight());
    int32_t row = -1;
    switch (m_mode) {
    // DrawTake starts its offers 20 pixels above the bar, 70 apart. With the bar at 300, a click
    // at 400 gives (400 - 280) / 70 = 1, the second offer.
    case MODE_TAKE: row = (point.y - (bar.y - 20)) / 70; break;
    case MODE_REPAY: row = (point.y - bar.y) / line + m_listA.GetFirstRow(); break;
    // Requests are drawn 50 pixels apart from the bar's top. The strip of 20 pixels above it also
    // gives row 0, as the division rounds towards zero.
    case MODE_GRANT: row = (point.y - bar.y) / 50; break;
    case MODE_BUY:
    // The first visible row is added, so a click on a scrolled list picks the entry drawn there.
    case MODE_SELL: row = m_listB.GetFirstRow() + (point.y - bar.y) / 48; break;
    default: return;
    }
    m_hovered = row;
    if (left)
        m_selected = row;
    Changed();
}

// ---- drawing ----

uint32_t CLenderDialog::RowColour(int32_t row) const {
    if (row == m_selected)
        return kSelected;
    return row == m_hovered ? kHover : kBlack;
}

void CLenderDialog::DrawRow(intptr_t target, int32_t font, int32_t x, int32_t y, const std::string& text,
                            uint32_t colour) const {
    DrawTextIn(target, font, x, y, text.c_str(), kAlignLeft, colour);
}

// Draws an amount with the currency sign behind it and returns where the following text may start.
// At x 100 with a text 30 wide, the sign stands at 132 and the result is 150.
int32_t CLenderDialog::DrawAmount(intptr_t target, int32_t font, int32_t x, int32_t y, int32_t amount,
                                  uint32_t colour) const {
    const std::string text = Format("%i", amount);
    DrawTextIn(target, font, x, y, text.c_str(), kAlignLeft, colour);
    const int32_t after = x + FontOrFirst(font).GetTextWidth(text.c_str()) + 2;
    DrawPicture(target, g_CurrencySignTexture, after, y);
    return after + 18;
}

// Needs just the rank and the two name bytes of the record, which lets DrawGranted pass one with
// nothing else filled in.
std::string CLenderDialog::CitizenName(const LoanRecord& e) const {
    const bool female = (e.names[0] & kFemaleNameBit) != 0;
    const char* title = CTrader::GetSocialRankTitle(e.rank, !female);
    return Format("%s %s %s", title ? title : "", Name(g_NameGenerator.GetFirstName(e.names[0])),
                  Name(g_NameGenerator.GetFamilyName(e.names[1])));
}

void CLenderDialog::Draw(intptr_t target, Point3) {
    // Leaves before the render target is touched; past this point every path must reach the two
    // restoring calls at the end.
    if (!IsVisible() || m_mode < 0)
        return;
    const DodRect rect = ScreenRect();
    if (!dod_IsRectInClippingRegion(&rect))
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    // Indexed by the mode number, the result pages after the six list pages. A new mode needs its
    // title at the matching place.
    static const char* const kTitles[11] = {"Take out loan",      "Pay off loan",        "Grant loan",
                                            "Buy company shares", "Sell company shares", "Loans granted",
                                            "Take out loan",      "Pay off loan",        "Buy company shares",
                                            "Grant loan",         "Grant loan"};
    if (m_mode <= MODE_LENT)
        m_text.DrawTitleBanner(kTitles[m_mode], *this);
    const int32_t L = m_position.x + 70, T = m_position.y + m_size.y / 2 - 50;
    switch (m_mode) {
    case MODE_TAKE: DrawTake(target); break;
    case MODE_RECEIVED:
        DrawRow(target, 0, L, T, "\"You have received the loan.\"", kBlack);
        // TickTake has already counted the new loan, so this text appears together with the third
        // one.
        if (m_ownLoanCount >= 3)
            m_text.Draw(
                Format("With that, you have taken a %i. loan. I cannot offer you anymore.", 3).c_str(), L,
                T + 40, 300, kBlack);
        break;
    case MODE_REPAY: DrawRepay(target); break;
    case MODE_REPAID:
        if (m_sumRepaid == -1) {
            DrawTextIn(target, 0, m_position.x + m_size.x / 2, m_position.y + m_size.y / 2,
                       "\"You do not enough cash to pay off the loan.\"", kAlignCentre, kBlack);
        } else {
            const int32_t y = m_position.y + m_size.y / 2;
            const std::string text = Format("The loan of %i", m_sumRepaid);
            DrawRow(target, 0, L, y, text, kBlack);
            DrawPicture(target, g_CurrencySignTexture, L + FontOrFirst(0).GetTextWidth(text.c_str()) + 2, y);
            DrawRow(target, 0, L, y + 20, Format("was repaid in %s.", GetTownName(m_repaidTown)), kBlack);
        }
        break;
    case MODE_GRANT: DrawGrant(target); break;
    case MODE_TERMS:
    case MODE_LENT: DrawTerms(target); break;
    case MODE_BUY: DrawBuy(target); break;
    case MODE_BOUGHT: DrawBought(target); break;
    case MODE_SELL: DrawSell(target); break;
    case MODE_GRANTED: DrawGranted(target); break;
    default: break;
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}

// The refusals are tested from the most specific to the general: three running loans, bad payment,
// too much debt, then no offer at all.
void CLenderDialog::DrawTake(intptr_t target) {
    const int32_t L = m_position.x + 70, T = m_position.y + m_size.y / 2 - 50;
    if (m_ownLoanCount >= 3) {
        DrawRow(target, 0, L, T, "\"You should pay off a loan first", kBlack);
        DrawRow(target, 0, L, T + 20, "before asking for a new one.\"", kBlack);
        return;
    }
    if (m_offerCount == -1) {
        DrawRow(target, 0, L, T + 30, "\"Unfortunately, I cannot offer you a loan because", kBlack);
        DrawRow(target, 0, L, T + 50, "of your bad payment practice.\"", kBlack);
        return;
    }
    if (m_offerCount == -2) {
        const CTrader* t = Local();
        const std::string text = Format("\\f1_\"Believe me, %s %s\nfrom %s, I would very much like to help "
                                        "you. However, with your mountain of "
                                        "debts, it is too great a risk.\"",
                                        t ? Name(t->m_firstName) : "", t ? Name(t->m_familyName) : "",
                                        t ? GetTownName(t->m_homeTown) : "");
        m_text.Draw(text.c_str(), L, T + 30, m_size.x - 140, kBlack);
        return;
    }
    if (m_offerCount <= 0) {
        DrawRow(target, 0, L, T, "\"At present, I cannot offer you a loan.\"", kBlack);
        return;
    }
    DrawRow(target, 0, L, T, "The following loans are available", kBlack);
    for (int32_t i = 0; i < m_offerCount; ++i) {
        const LoanRecord& e = m_offers[i];
        // The distance of 70 and the start at T + 30 must match the row computation in OnMouse, or
        // clicks would pick the wrong offer.
        const int32_t y = T + 30 + 70 * i;
        const uint32_t colour = RowColour(i);
        const int32_t after = DrawAmount(target, 1, L, y, e.amount, colour);
        DrawRow(target, 1, after, y, Format("%s %i %s", "for a period of", e.term, "weeks."), colour);
        DrawRow(target, 1, L, y + 20, Format("%s %i", "The repayment amounts to", e.repayment), colour);
        // The rate is kept in tenths of a percent: 25 is shown as 2.5%.
        DrawRow(target, 1, L, y + 40, Format("(%s %1.1f%%)", "weekly interest", e.rate / 10.0), colour);
    }
}

void CLenderDialog::DrawRepay(intptr_t target) {
    const int32_t L = m_position.x + 70, T = m_position.y + m_size.y / 2 - 50;
    if (m_loans.empty()) {
        DrawTextIn(target, 0, m_position.x + m_size.x / 2, m_position.y + m_size.y - 100,
                   "Praise God for a debt free life", kAlignCentre, kBlack);
        return;
    }
    DrawRow(target, 0, L, T, "You have the following debts outstanding", kBlack);
    Point3 bar{};
    m_listA.GetScrollbar().GetPosition(&bar);
    const int32_t line = FontOrFirst(1).GetHeight();
    const int32_t first = m_listA.GetFirstRow();
    // Draws the nine rows that fit the view, starting at the first one scrolled to; their height
    // of one line agrees with OnMouse.
    for (int32_t row = first; row < static_cast<int32_t>(m_loans.size()) && row < first + 9; ++row) {
        const EventRecord& loan = m_loans[static_cast<size_t>(row)];
        const int32_t y = bar.y + (row - first) * line;
        const uint32_t colour = RowColour(row);
        // Right-aligned in front of a sign at a fixed place, so that the amounts line up in a
        // column.
        DrawTextIn(target, 1, L + 35, y, Format("%i", loan.U16(kLoanToRepayAt)).c_str(), kAlignRight, colour);
        DrawPicture(target, g_CurrencySignTexture, L + 37, y);
        DrawRow(target, 1, L + 55, y, Format("%s, due", GetTownName(loan.U32(kLoanTickAt) & 0xFF)), colour);
        DrawRow(target, 1, L + 230, y, DateText(loan.m_due, "%i-%.2i-%i"), colour);
    }
}

void CLenderDialog::DrawGrant(intptr_t target) {
    const int32_t L = m_position.x + 70, T = m_position.y + m_size.y / 2 - 50;
    if (m_requestCount <= 0) {
        DrawTextIn(target, 0, m_position.x + m_size.x / 2, T, "Nobody in this town wants to take a loan.",
                   kAlignCentre, kBlack);
        return;
    }
    DrawRow(target, 0, L, T, "I can arrange the following parties interested", kBlack);
    DrawRow(target, 0, L, T + 20, "in a loan for you", kBlack);
    for (int32_t i = 0; i < m_requestCount; ++i) {
        const LoanRecord& e = m_requests[i];
        // The window's middle is also the top of the scroll bars, from which OnMouse counts its
        // steps of 50 pixels.
        const int32_t y = m_position.y + m_size.y / 2 + 50 * i;
        const uint32_t colour = RowColour(i);
        DrawRow(target, 1, L, y, "The " + CitizenName(e) + " request", colour);
        const int32_t after = DrawAmount(target, 1, L, y + 20, e.amount, colour);
        DrawRow(target, 1, after, y + 20, Format("%s %i %s", "at term of", e.term, "weeks"), colour);
    }
}

// Shows the terms while they are set and again after lending. The missing office is reported
// before the missing money, as without an office the money does not matter.
void CLenderDialog::DrawTerms(intptr_t target) {
    const int32_t L = m_position.x + 70, U = m_position.y + m_size.y / 2 - 30;
    if (!m_hasOffice) {
        DrawRow(target, 0, L, U, "You have to be resident In this town", kBlack);
        DrawRow(target, 0, L, U + 20, "in order to be able to grant a loan", kBlack);
        return;
    }
    if (!m_enoughMoney) {
        DrawRow(target, 0, L, U, "Perhaps you should take out a loan yourself", kBlack);
        DrawRow(target, 0, L, U + 20, "before offering an amount of this hight.", kBlack);
        return;
    }
    // While the terms are being set, the live request shows each new level at once; afterwards the
    // copy of what was lent is used.
    const LoanRecord& e =
        m_mode == MODE_TERMS && m_selected >= 0 && m_selected < 3 ? m_requests[m_selected] : m_granted;
    DrawRow(target, 0, L, U, "How high should the interest be?", kBlack);
    Point3 minus{}, plus{};
    m_minus.GetPosition(&minus);
    m_plus.GetPosition(&plus);
    // Centred between the right edge of the minus button and the left edge of the plus button.
    // With minus at 200 and 30 wide and plus at 330, the middle is 280.
    DrawTextIn(target, 1, (minus.x + m_minus.GetWidth() + plus.x) / 2, minus.y,
               kLevelWords[std::clamp(m_level, 0, 4)], kAlignCentre, kBlack);
    int32_t after =
        DrawAmount(target, 1, L + FontOrFirst(1).GetTextWidth("Sum loaned: "), U + 100, e.amount, kBlack);
    DrawRow(target, 1, L, U + 100, "Sum loaned:", kBlack);
    DrawRow(target, 1, after, U + 100, Format(", Term %i weeks", e.term), kBlack);
    const std::string interest = Format("Interest: %1.1f%%", e.rate / 10.0);
    DrawRow(target, 1, L, U + 120, interest + ", Sum to be repaid:", kBlack);
    after = L + FontOrFirst(1).GetTextWidth((interest + ", Sum to be repaid: ").c_str());
    DrawAmount(target, 1, after, U + 120, e.repayment, kBlack);
}

void CLenderDialog::DrawBuy(intptr_t target) {
    const int32_t L = m_position.x + 70, T = m_position.y + m_size.y / 2 - 50;
    if (m_offeredShares.empty()) {
        DrawTextIn(target, 0, m_position.x + m_size.x / 2, m_position.y + m_size.y - 100,
                   "No shares are on offer at the moment.", kAlignCentre, kBlack);
        return;
    }
    DrawRow(target, 0, L, T, "Shares of the following companies are currently ", kBlack);
    DrawRow(target, 0, L, T + 20, "being offered for sale", kBlack);
    Point3 bar{};
    m_listB.GetScrollbar().GetPosition(&bar);
    const int32_t line = FontOrFirst(1).GetHeight(), first = m_listB.GetFirstRow();
    for (int32_t row = first; row < static_cast<int32_t>(m_offeredShares.size()) && row < first + 3; ++row) {
        const ShareListEntry& e = m_offeredShares[static_cast<size_t>(row)];
        // Three lines per entry, the same row height that ResetListB uses for the scroll bar's
        // content.
        const int32_t y = bar.y + (row - first) * 3 * line;
        const uint32_t colour = RowColour(row);
        const CTrader* owner = TraderAt(e.company);
        if (e.company == LocalPlayer() || !owner)
            DrawRow(target, 1, L, y, Format("%i%% of your own company", e.available), colour);
        else
            DrawRow(target, 1, L, y,
                    Format("%i%% %s %s %s %s", e.available, Name(owner->m_firstName),
                           Name(owner->m_familyName), "from", GetTownName(owner->m_homeTown)),
                    colour);
        const std::string price = Format("%s %i", "for", e.price);
        DrawRow(target, 1, L, y + line, price, colour);
        DrawPicture(target, g_CurrencySignTexture, L + FontOrFirst(1).GetTextWidth(price.c_str()) + 2,
                    y + line);
    }
}

void CLenderDialog::DrawBought(intptr_t) {
    const int32_t L = m_position.x + 70, T = m_position.y + m_size.y / 2 - 50;
    std::string text;
    if (m_bought.company == LocalPlayer()) {
        // The holding from before the purchase plus the part just bought: 85 and 10 give "95%",
        // and from 100 on the text says "all".
        const int32_t sum = m_bought.available + m_bought.held;
        text =
            Format("\\f1_You have just bought back %i%% shares of your own company. You now own %s shares.",
                   m_bought.available, sum >= 100 ? "all" : Format("%i%%", sum).c_str());
    } else {
        const CTrader* owner = TraderAt(m_bought.company);
        // The title is the owner's rank in his home town; the remainder keeps the town index
        // inside the rank table.
        text = Format(
            "\\f1_Thou hast just bought %i%% shares in the firm of %s %s %s. The next dividend will be paid "
            "on %s.",
            m_bought.available,
            owner ? CTrader::GetSocialRankTitle(owner->m_socialRank[owner->m_homeTown % kTownCount],
                                                (owner->m_male & 1) != 0)
                  : "",
            owner ? Name(owner->m_firstName) : "", owner ? Name(owner->m_familyName) : "",
            DateText(m_dividend, "%i-%i-%i").c_str());
    }
    m_text.Draw(text.c_str(), L, T, m_size.x - 140, kBlack);
}

void CLenderDialog::DrawSell(intptr_t target) {
    const int32_t L = m_position.x + 70, T = m_position.y + m_size.y / 2 - 50;
    if (m_ownShares.empty()) {
        DrawRow(target, 0, L, T, "No shares are on offer at the moment.", kBlack);
        return;
    }
    DrawRow(target, 0, L, T, "I would be interested in the following shares", kBlack);
    DrawRow(target, 0, L, T + 20, "in your possession", kBlack);
    Point3 bar{};
    m_listB.GetScrollbar().GetPosition(&bar);
    const int32_t line = FontOrFirst(1).GetHeight(), first = m_listB.GetFirstRow();
    for (int32_t row = first; row < static_cast<int32_t>(m_ownShares.size()) && row < first + 3; ++row) {
        const ShareListEntry& e = m_ownShares[static_cast<size_t>(row)];
        const int32_t y = bar.y + (row - first) * 3 * line;
        const CTrader* owner = TraderAt(e.company);
        std::string text;
        if (row == 0 || e.company == LocalPlayer())
            text = e.available > 0
                       ? Format("\\f1_%i%% of your own company\nfor %i\\C", e.available, e.price)
                       : std::string(
                             "\\f1_Nobody is interested in buying shares of your company at the moment.");
        else if (e.available > 0)
            text = Format("\\f1_%i%% %s %s %s %s\n%s %i\\C", e.available,
                          owner ? Name(owner->m_firstName) : "", owner ? Name(owner->m_familyName) : "",
                          "from", owner ? GetTownName(owner->m_homeTown) : "", "for", e.price);
        else
            text = Format("\\f1_Nobody is interested in buying shares in the company of %s %s at the moment.",
                          owner ? Name(owner->m_firstName) : "", owner ? Name(owner->m_familyName) : "");
        // Added to each variant of the text, so the player sees his holding even where nobody
        // wants to buy.
        text += Format(" (Owns %i%%)", e.held);
        m_text.Draw(text.c_str(), L, y, m_size.x - 140, RowColour(row));
    }
}

void CLenderDialog::DrawGranted(intptr_t target) {
    const int32_t L = m_position.x + 70, T = m_position.y + m_size.y / 2 - 50;
    if (m_loans.empty()) {
        DrawTextIn(target, 0, m_position.x + m_size.x / 2, m_position.y + m_size.y - 100,
                   "You have not granted a loan.", kAlignCentre, kBlack);
        return;
    }
    m_text.Draw("\\f0_You have granted the following loans.", L, T, m_size.x - 140, kBlack);
    Point3 bar{};
    m_listC.GetScrollbar().GetPosition(&bar);
    const int32_t line = FontOrFirst(1).GetHeight(), first = m_listC.GetFirstRow();
    for (int32_t row = first; row < static_cast<int32_t>(m_loans.size()) && row < first + 3; ++row) {
        const EventRecord& loan = m_loans[static_cast<size_t>(row)];
        // A temporary record for CitizenName: rank and names are taken from bytes 9 to 11 of the
        // loan event, and the other fields are not read.
        LoanRecord e;
        e.rank = loan.U8(9);
        e.names[0] = loan.U8(10);
        e.names[1] = loan.U8(11);
        const std::string text = Format("\\f1_To %s %s from %s at the sum of %i\\C repayable by %s.\n", "the",
                                        CitizenName(e).c_str(), GetTownName(loan.U32(kLoanTickAt) & 0xFF),
                                        loan.U16(kLoanToRepayAt), DateText(loan.m_due, "%i-%i-%i").c_str());
        m_text.Draw(text.c_str(), L, bar.y + (row - first) * 4 * line, m_size.x - 140, kBlack);
    }
}
