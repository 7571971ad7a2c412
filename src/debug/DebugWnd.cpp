/*
 * Runs the debug window: it turns menu commands, keys, clicks and timer ticks into changes of a
 * few selections and repaints the chosen page from them. A command passes the enable test and then
 * sets a page number, runs a world command or opens a dialog; OnPaint picks the painter by that
 * number. Town, ship or convoy, watched ship and map origin are the state the handlers share with
 * the painters. Changes show through Invalidate, which does nothing until Create has stored a
 * host. At most one dialog is held; while open it takes keys and clicks, and once ended it is
 * released at a later event.
 */
#include "debug/DebugWnd.h"

#include "common/GameTime.h"
#include "common/SessionLink.h"
#include "debug/DebugChoiceDialogs.h"
#include "debug/DebugPages.h"
#include "debug/DebugWorldCommands.h"
#include "fleet/Fleet.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/World.h"
#include "world/WorldChains.h"

// Virtual-key codes of the keys the window acts on.
namespace {
constexpr uint32_t kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;
constexpr uint32_t kKeyPad2 = 0x62, kKeyPad4 = 0x64, kKeyPad6 = 0x66, kKeyPad8 = 0x68;
constexpr uint32_t kKeyMultiply = 0x6A, kKeyAdd = 0x6B, kKeySubtract = 0x6D, kKeyDivide = 0x6F;
constexpr uint32_t kKeyPlus = 0xBB;  // the "=+" key

constexpr DebugMenuItem kFileItems[] = {{"&Symbolleiste", ID_VIEW_TOOLBAR}};
constexpr DebugMenuItem kHelpItems[] = {
    {"Händlerliste", ID_TRADER_LIST},
    {"Gegnerinfo", ID_TRADER_INFO},
    {"Statistik", ID_STATISTICS},
    {nullptr, 0},
    {"Kontor&autohandel", ID_KONTOR_AUTOTRADE},
};
constexpr DebugMenuItem kViewItems[] = {
    {"Waren der Stadt", ID_PAGE_TOWN_GOODS},
    {"Gebäude der Stadt", ID_PAGE_TOWN_BUILDINGS},
    {"Gebäude des Händlers", ID_PAGE_TRADER_BUILDINGS},
    {"Waren im Händlerkontor", ID_PAGE_KONTOR_GOODS},
    {"Mangelwaren", ID_PAGE_SHORTAGES},
    {nullptr, 0},
    {"Welt-Einwohner", ID_PAGE_WORLD_PEOPLE},
    {"Welt-Handelsmengen", ID_PAGE_WORLD_TRADE},
    {"Welt-Ausgleichsmengen", ID_PAGE_WORLD_BALANCE},
    {nullptr, 0},
    {"Übersicht", ID_PAGE_OVERVIEW},
    {debugpages::kTradePairsCaption, ID_PAGE_TRADE_PAIRS},
    {"Waren der Stadt in kg", ID_PAGE_TOWN_UNITS},
    {"mein Ansehen", ID_PAGE_STANDING},
    {"Weiter", ID_NEXT_PAGE},
    {nullptr, 0},
    {"Piraten", ID_PAGE_PIRATES},
    {"Schiffsbeobachtung", ID_PAGE_SHIP_WATCH},
    {"Bauplätze", ID_PAGE_LOT_MAP},
    {"Ereignisse", ID_PAGE_EVENTS},
    {"Konvois", ID_PAGE_CONVOYS},
};
// Entries with a debugcommands id go to RunWorldCommand with the selected town and ship. The
// choices of speed, town, ship and convoy open dialogs through OpenDialog instead.
constexpr DebugMenuItem kSettingsItems[] = {
    {"Zeitablauf", ID_GAME_SPEED},
    {"aktueller Ort", ID_CHOOSE_TOWN},
    {"Schiff auswählen", ID_CHOOSE_SHIP},
    {"Konvoi auswähen", ID_CHOOSE_CONVOY},
    {nullptr, 0},
    {"Nur im Netzwerktest!!", ID_NETWORK_TEST},
    {"Netzwertneustart", ID_NETWORK_RESTART},
    {nullptr, 0},
    {"soziale Händler", debugcommands::ID_SOCIAL_TRADERS},
    {"Gewinnhändler", debugcommands::ID_PROFIT_TRADERS},
    {nullptr, 0},
    {"Bürgermeister", debugcommands::ID_MAYOR},
    {"Reisender", debugcommands::ID_TRAVELLER},
    {"Kapitän", debugcommands::ID_CAPTAIN},
    {"gute Lebensqualitaet", debugcommands::ID_GOOD_LIFE},
    {"miese Lebensqualität", debugcommands::ID_BAD_LIFE},
    {"Feuer", debugcommands::ID_FIRE},
    {"Neue Waffen", debugcommands::ID_NEW_WEAPONS},
    {"Schatzkarte", debugcommands::ID_TREASURE_MAP},
    {"Piratenangriff", debugcommands::ID_PIRATE_ATTACK},
    {"Belagerung", debugcommands::ID_SIEGE},
    {"Mauer fertigstellen", debugcommands::ID_FINISH_WALL},
};

// Takes the length from the array's type, so an entry added to a menu table is counted without a
// number to keep in step.
template <size_t N> constexpr int Count(const DebugMenuItem (&)[N]) { return static_cast<int>(N); }

// The pages the view commands show.
struct PageCommand {
    uint32_t id;
    uint16_t page;
};
// The numbers must match the cases in OnPaint. Pages 10 to 14 and 17 have no entry and are reached
// by stepping with ID_NEXT_PAGE, which is missing here because its target depends on the current
// page.
constexpr PageCommand kPageCommands[] = {
    {ID_PAGE_TOWN_GOODS, 0},   {ID_PAGE_TOWN_BUILDINGS, 1}, {ID_PAGE_TRADER_BUILDINGS, 2},
    {ID_PAGE_KONTOR_GOODS, 3}, {ID_PAGE_SHORTAGES, 22},     {ID_PAGE_WORLD_PEOPLE, 4},
    {ID_PAGE_WORLD_TRADE, 5},  {ID_PAGE_WORLD_BALANCE, 6},  {ID_PAGE_OVERVIEW, 7},
    {ID_PAGE_TRADE_PAIRS, 9},  {ID_PAGE_TOWN_UNITS, 8},     {ID_PAGE_STANDING, 20},
    {ID_PAGE_PIRATES, 19},     {ID_PAGE_SHIP_WATCH, 15},    {ID_PAGE_LOT_MAP, 16},
    {ID_PAGE_EVENTS, 18},      {ID_PAGE_CONVOYS, 21},
};

const PageCommand* FindPageCommand(uint32_t id) {
    for (const PageCommand& c : kPageCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The free capacity of a ship with its load figures brought up to date, worked out on a copy
// so the window changes no record.
int32_t FreeCapacity(const CShip& ship) {
    CShip copy = ship;
    return copy.UpdateLoad();
}

// "<label>: first family" of a captain at 650,308; nothing for an index that is no captain.
void CaptainLine(CDebugCanvas& dc, const char* label, uint16_t captain) {
    const CCaptain* c = g_Fleet.GetCaptain(captain);
    if (!c)
        return;
    const char* first = g_NameGenerator.GetFirstName(c->m_firstName);
    const char* family = g_NameGenerator.GetFamilyName(c->m_familyName);
    // A name lookup can give null, and null must not reach %s, so an empty string takes its place.
    dc.Text(650, 308, "%s: %s %s", label, first ? first : "", family ? family : "");
}

}  // namespace

const DebugMenuPopup g_DebugMenu[kDebugMenuPopups] = {
    {"&Datei", kFileItems, Count(kFileItems)},
    {"&?", kHelpItems, Count(kHelpItems)},
    {"Ansicht", kViewItems, Count(kViewItems)},
    {"Einstellungen", kSettingsItems, Count(kSettingsItems)},
};

// Static, so all windows share it and the cursor is switched on at the first hit test alone. Later
// ones return early.
bool CDebugWnd::s_cursorShown = false;

CDebugWnd::~CDebugWnd() {
    // Without a host Create has not succeeded, and there is neither timer nor window to give back.
    // Otherwise the timer goes first, while its window still exists.
    if (!m_host)
        return;
    if (m_timerId != 0)
        m_host->KillTimer(m_timerId);
    m_menu = nullptr;
    m_host->DestroyWindow();
}

// Works once per object: a second call is refused while a host is set. The host is stored only
// after the frame window exists, so a failed call leaves the object unchanged and may be repeated.
// The pointer is kept without ownership, so the host has to outlive this window.
bool CDebugWnd::Create(IDebugWindowHost* host) {
    if (!host || m_host)
        return false;
    if (!host->CreateFrameWindow(kTitle, kMenuResource))
        return false;
    m_host = host;
    m_menu = g_DebugMenu;
    m_host->MoveToCornerAndShow();
    m_watchedShip = 0;
    // The id the host returns is kept, as OnTimer compares against it and the destructor hands it
    // back. 0 stands for no timer.
    if (m_timerId == 0)
        m_timerId = m_host->SetTimer(kTimerId, kTimerPeriod);
    m_mapX0 = m_mapY0 = 0;
    return true;
}

void CDebugWnd::Invalidate() {
    if (m_host)
        m_host->Invalidate();
}

void CDebugWnd::SetPage(uint16_t page) {
    m_page = page;
    Invalidate();
}

// Opens the dialog and returns at once; the outcome arrives later through done. False means there
// was no dialog to show or another is still open. An ended dialog is released first, so it does
// not block the next one.
bool CDebugWnd::DoModal(std::unique_ptr<CDebugDialog> dialog, std::function<void(CDebugDialog&)> done) {
    ReleaseEndedDialog();
    if (!dialog || m_dialog)
        return false;
    // The handler gets the ended dialog itself and leaves m_dialog alone. Resetting it here would
    // destroy the object while its own end handler is still running, so that is left to
    // ReleaseEndedDialog.
    dialog->SetEndHandler([this, done = std::move(done)](CDebugDialog& ended) {
        if (done)
            done(ended);
        Invalidate();
    });
    // Stored before Open, so the window already knows its dialog while the dialog is opening.
    m_dialog = std::move(dialog);
    m_dialog->Open();
    Invalidate();
    return true;
}

// A dialog that has ended but is not yet released counts as none, so the menu is usable again from
// the moment it closes.
CDebugDialog* CDebugWnd::GetActiveDialog() const {
    return m_dialog && m_dialog->IsOpen() ? m_dialog.get() : nullptr;
}

void CDebugWnd::ReleaseEndedDialog() {
    if (m_dialog && !m_dialog->IsOpen())
        m_dialog.reset();
}

void CDebugWnd::OnLButtonDown(int32_t x, int32_t y) {
    ReleaseEndedDialog();
    if (!m_dialog)
        return;
    // The click may end the dialog. The object then stays until the next event releases it, which
    // is why the handlers begin with that step.
    m_dialog->Click(x, y);
    Invalidate();
}

void CDebugWnd::OnTimer(uint32_t id) {
    ReleaseEndedDialog();
    // The extra test for 0 matters when no timer was set: m_timerId is then 0 too, and an id of 0
    // would match it.
    if (id == 0 || id != m_timerId)
        return;
    // The lot map is not refreshed: it would jump back while the keys scroll it.
    if (m_page != 16 && (CurrentSession().m_flags & kSessionGameRunning) != 0)
        Invalidate();
}

void CDebugWnd::OnNcHitTest() {
    if (s_cursorShown)
        return;
    if (m_host)
        m_host->ShowCursor(true);
    s_cursorShown = true;
}

// Tells whether an id leads anywhere in OnCommand, whatever the state of the game.
// MeetsEnableCondition answers the other half, and a menu item needs both.
bool CDebugWnd::HasHandler(uint32_t id) {
    switch (id) {
    case ID_NEXT_PAGE:
    case ID_NETWORK_RESTART:
    case ID_GAME_SPEED:
    case ID_CHOOSE_TOWN:
    case ID_CHOOSE_SHIP:
    case ID_CHOOSE_CONVOY: return true;
    default:
        return FindPageCommand(id) != nullptr || debugcommands::IsWorldCommand(id) ||
               IsReportDialogCommand(id);
    }
}

// Judges the current state only. An id it does not know counts as allowed, so the answer is of use
// just together with HasHandler, as in IsCommandEnabled.
bool CDebugWnd::MeetsEnableCondition(uint32_t id) const {
    using namespace debugpages;
    const uint32_t player = LocalPlayer();
    switch (id) {
    case ID_VIEW_TOOLBAR: return false;  // the window has no toolbar
    case ID_NETWORK_RESTART: return false;
    case ID_TRADER_INFO: return g_World.GetTraderCount() > 0;
    case ID_KONTOR_AUTOTRADE:
        return ValidTrader(player) && ValidTown(m_town) &&
               g_World.FindKontor(static_cast<uint16_t>(player), m_town, false) != nullptr;
    case ID_PAGE_SHIP_WATCH: return g_Fleet.GetShipCapacity() > 0;
    case ID_CHOOSE_SHIP: {
        if (!ValidTrader(player))
            return false;
        for (uint16_t s : TraderShips(*g_World.GetTrader(static_cast<uint16_t>(player)))) {
            // One ship in state 0 to 3 or 13 is enough, and the search stops there. A player with
            // no such ship cannot open the ship choice.
            const uint16_t state = g_Fleet.m_ships[s].m_state;
            if (state < 4 || state == 13)
                return true;
        }
        return false;
    }
    case ID_CHOOSE_CONVOY: return ValidTrader(player) && ValidConvoy(g_Fleet.m_convoyListHead);
    default:
        if (debugcommands::IsWorldCommand(id))
            return debugcommands::IsWorldCommandEnabled(id, m_town);
        return true;
    }
}

bool CDebugWnd::IsCommandEnabled(uint32_t id) const {
    // A modal dialog disables the whole menu.
    return !GetActiveDialog() && HasHandler(id) && MeetsEnableCondition(id);
}

// Tests the enable state again, so a command that arrives while its item is disabled is refused.
// The result is false when nothing was done, including when a dialog could not be opened.
bool CDebugWnd::OnCommand(uint32_t id) {
    if (!IsCommandEnabled(id))
        return false;
    if (const PageCommand* c = FindPageCommand(id)) {
        SetPage(c->page);
        return true;
    }
    if (id == ID_NEXT_PAGE) {
        // From pages 0 to 9 this jumps to 10 and from there counts up: 7 goes to 10 and 14 to 15.
        // After 22 comes 23, which has no painter; OnPaint then sets the page back to 10.
        SetPage(static_cast<uint16_t>(m_page > 9 ? m_page + 1 : 10));
        return true;
    }
    if (debugcommands::IsWorldCommand(id)) {
        debugcommands::RunWorldCommand(id, m_town, m_ship);
        Invalidate();
        return true;
    }
    if (IsReportDialogCommand(id))
        return OpenReportDialog(id);
    return OpenDialog(id);
}

bool CDebugWnd::OpenDialog(uint32_t id) {
    using namespace debugpages;
    const uint32_t player = LocalPlayer();
    switch (id) {
    case ID_GAME_SPEED: return DoModal(std::make_unique<CDebugOptionsDialog>(), nullptr);
    case ID_CHOOSE_TOWN: {
        // The towns where the player is present; every town without a player.
        const uint32_t mask = ValidTrader(player)
                                  ? g_World.GetTrader(static_cast<uint16_t>(player))->GetPresenceTownMask()
                                  : 0xFFFFFFu;
        // The dialog gets the address of m_town, so no end handler is needed to copy a result. The
        // pointer stays good because the window owns the dialog.
        return DoModal(std::make_unique<CTownSelectDialog>(&m_town, mask), nullptr);
    }
    case ID_CHOOSE_SHIP:
        return DoModal(std::make_unique<CSelectShipDialog>(CSelectShipDialog::kShipsOfTrader,
                                                           static_cast<uint16_t>(player), m_ship),
                       [this](CDebugDialog& d) {
                           if (d.GetResult() != CDebugDialog::IDOK)
                               return;
                           m_ship = static_cast<CSelectShipDialog&>(d).m_selection;
                           // Ship and convoy exclude each other. OnPaint looks at the ship first,
                           // so choosing a convoy has to clear m_ship, or the convoy's pane would
                           // stay hidden behind a valid ship. Cancelling leaves both as they were.
                           m_convoy = kNone;
                       });
    case ID_CHOOSE_CONVOY:
        return DoModal(std::make_unique<CSelectShipDialog>(CSelectShipDialog::kConvoysOfTrader,
                                                           static_cast<uint16_t>(player), m_ship, kNone),
                       [this](CDebugDialog& d) {
                           if (d.GetResult() != CDebugDialog::IDOK)
                               return;
                           m_convoy = static_cast<CSelectShipDialog&>(d).m_selection;
                           m_ship = kNone;
                       });
    default: return false;
    }
}

void CDebugWnd::OnKeyDown(uint32_t key, uint32_t repeatCount) {
    ReleaseEndedDialog();
    if (m_dialog) {
        m_dialog->KeyDown(key);
        Invalidate();
        return;
    }
    // Stands after the dialog branch on purpose: a dialog receives repeats of a held key too,
    // while the window's own keys act on a repeat count of exactly 1.
    if (repeatCount != 1)
        return;
    using namespace debugpages;
    const uint32_t shipCount = g_Fleet.GetShipCapacity();
    const uint32_t traderCount = g_World.GetTraderCount();
    // The first ship of a trader, unchanged when there is no such trader.
    auto firstShipOf = [&](uint32_t trader, uint16_t fallback) {
        // A trader without ships can hand back an index that is no ship. The handlers therefore
        // test the watched ship with ValidShip before they read its record.
        return ValidTrader(trader) ? g_World.GetTrader(static_cast<uint16_t>(trader))->m_firstShip : fallback;
    };
    switch (key) {
    // Raising the origin moves the map right, so the left key brings columns further left into
    // view. One step is 16 pixels in PaintLotMap, so an arrow key moves 96 and a number pad key
    // 16. The origin changes on every page, though page 16 alone shows it.
    case kKeyLeft: m_mapX0 += 6; break;
    case kKeyPad4: m_mapX0 += 1; break;
    case kKeyRight: m_mapX0 -= 6; break;
    case kKeyPad6: m_mapX0 -= 1; break;
    case kKeyUp: m_mapY0 += 6; break;
    case kKeyPad8: m_mapY0 += 1; break;
    case kKeyDown: m_mapY0 -= 6; break;
    case kKeyPad2: m_mapY0 -= 1; break;
    case kKeyMultiply:
        if (ValidShip(m_watchedShip)) {
            const CShip& ship = g_Fleet.m_ships[m_watchedShip];
            // Goes along the owner's chain of ships and starts again at the owner's first ship
            // after the last one.
            m_watchedShip =
                ValidShip(ship.m_nextOfOwner) ? ship.m_nextOfOwner : firstShipOf(ship.m_owner, m_watchedShip);
        } else {
            m_watchedShip = firstShipOf(0, m_watchedShip);
        }
        break;
    case kKeyDivide:
        if (ValidShip(m_watchedShip)) {
            uint32_t trader = g_Fleet.m_ships[m_watchedShip].m_owner;
            // Tries the following traders in a circle until one has a ship. With 4 traders and
            // owner 3 the order is 0, 1, 2, 3, so the present owner comes last. The step count
            // ends the search even if no trader has a valid first ship.
            for (uint32_t step = 0; step < traderCount; ++step) {
                trader = trader + 1 >= traderCount ? 0 : trader + 1;
                const uint16_t first = g_World.GetTrader(static_cast<uint16_t>(trader))->m_firstShip;
                if (ValidShip(first)) {
                    m_watchedShip = first;
                    break;
                }
            }
        } else {
            m_watchedShip = firstShipOf(0, m_watchedShip);
        }
        break;
    case kKeyAdd:
    // Towns run in a circle: past the last comes 0, and the subtract key goes from 0 to the last,
    // so m_town stays a valid index.
    case kKeyPlus: m_town = static_cast<uint16_t>(m_town + 1 >= kTownCount ? 0 : m_town + 1); break;
    case kKeySubtract: m_town = static_cast<uint16_t>(m_town == 0 ? kTownCount - 1 : m_town - 1); break;
    default:
        if (key >= '0' && key <= '9') {
            // Digits typed one after another build a ship number: 4 followed by 2 gives 42. If
            // that reaches the ship count, say 40, the number falls back to 0 and typing starts
            // afresh.
            m_watchedShip = static_cast<uint16_t>(m_watchedShip * 10 + (key - '0'));
            if (m_watchedShip >= shipCount)
                m_watchedShip = 0;
            break;
        }
        return;
    }
    Invalidate();
}

void CDebugWnd::OnPaint(CDebugCanvas& dc) {
    using namespace debugpages;
    // Pages 0 to 3 share the header and the pane of the selection, where a valid ship goes before
    // a convoy. Page 10 draws the header itself and has no pane.
    if (m_page < 4) {
        PaintHeader(dc, m_town, m_ship);
        if (ValidShip(m_ship))
            PaintShipPane(dc, m_ship);
        else if (ValidConvoy(m_convoy))
            PaintConvoyPane(dc, m_convoy);
    }
    switch (m_page) {
    case 0: PaintTownGoods(dc, m_town); break;
    case 1: PaintTownBuildings(dc, m_town); break;
    case 2: PaintTraderBuildings(dc, m_town); break;
    case 3: PaintKontorGoods(dc, m_town); break;
    case 4: PaintWorldPeople(dc); break;
    case 5: PaintWorldTrade(dc); break;
    case 6: PaintWorldBalance(dc, m_town); break;
    case 7: PaintOverview(dc, m_town); break;
    case 8: PaintTownUnits(dc, m_town); break;
    case 9: PaintTradePairs(dc, m_town); break;
    case 10:
        PaintHeader(dc, m_town, m_ship);
        PaintSupplyForecast(dc, m_town);
        break;
    case 11: PaintBusinessTable(dc, m_town, true); break;
    case 12: PaintBusinessTable(dc, m_town, false); break;
    case 13: PaintThresholdChart(dc, m_town); break;
    case 14: PaintRawFigures(dc, m_town); break;
    case 15: PaintShipWatch(dc, m_watchedShip); break;
    case 16: PaintLotMap(dc, m_town, m_mapX0, m_mapY0); break;
    case 17: PaintGoodsGrid(dc); break;
    case 18: PaintEvents(dc); break;
    case 19: PaintPirates(dc); break;
    case 20: PaintStanding(dc); break;
    case 21: PaintConvoys(dc); break;
    case 22: PaintShortages(dc, m_town); break;
    default: m_page = 10; break;  // no page: page 10 from the next paint on
    }
    // The dialog is painted last so that it lies over the page. Releasing first keeps one that has
    // already ended from being drawn again.
    ReleaseEndedDialog();
    if (m_dialog)
        m_dialog->Paint(dc);
}

void CDebugWnd::PaintHeader(CDebugCanvas& dc, uint16_t town, uint16_t ship) {
    using namespace debugpages;
    const uint32_t player = LocalPlayer();
    dc.Text(3, 3, "%u. %s %u (ID %u) (Nr %u)", g_World.m_day, MonthName(g_World.m_month), g_World.m_year,
            static_cast<uint32_t>(CurrentSession().m_role), player);
    uint32_t inTown = 0;
    if (ValidTrader(player)) {
        const CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(player));
        for (uint16_t s : TraderShips(trader)) {
            const CShip& sh = g_Fleet.m_ships[s];
            if (sh.m_currentTown != town)
                continue;
            // Just the first five ships get a line, at y 138 to 210, but the count below goes on
            // and gives the full number at the end.
            if (inTown < 5) {
                const int32_t y = 138 + 18 * static_cast<int32_t>(inTown);
                const int32_t free = FreeCapacity(sh);
                // Multiplied in 64 bits before dividing, so the percentage neither overflows nor
                // drops to 0: hull 45 of 60 gives 4500 / 60 = 75. A ship with a maximum of 0 shows
                // 0 instead of dividing by it.
                const int32_t hull =
                    sh.m_maxHull != 0 ? static_cast<int32_t>(int64_t(sh.m_hull) * 100 / sh.m_maxHull) : 0;
                // The load is the capacity less what FreeCapacity reports. The factor 0.0005 makes
                // one L out of 2000, so a capacity of 40000 prints as 20.
                dc.Text(650, y, "%.31s  %s  %i%c  ( %.1f L / %.0f L )", sh.m_name, ShipTypeName(sh.Class()),
                        hull, '%', (sh.m_capacity - free) * 0.0005, sh.m_capacity * 0.0005);
                if (s == ship)
                    dc.Text(620, y, "***");
            }
            ++inTown;
        }
        dc.Text(300, 3, "%i G   - %u S. in Häfen   - %u S. auf See  - %u S. gesamt", int32_t(trader.m_money),
                g_Fleet.m_localCounts[0], g_Fleet.m_localCounts[1],
                static_cast<uint32_t>(trader.m_shipCount));
    }
    // The town is tested this late because date, money and ship figures do not need one. The loop
    // above merely compares the number and does not index with it.
    if (!ValidTown(town))
        return;
    const CTown& t = g_Towns[town];
    dc.Text(3, 23, "%s  mit %i Einwohnern (Zuwachs %i)", GetTownName(town), t.m_population,
            PopulationChange(town));
    CitizenRows(dc, town, 620, 700, 800, 900, 23, 18);
    dc.Text(620, 120, "Anzahl der eigenen Schiffe im Ort: %u", inTown);
}

void CDebugWnd::PaintShipPane(CDebugCanvas& dc, uint16_t ship) {
    using namespace debugpages;
    if (!ValidShip(ship))
        return;
    const CShip& sh = g_Fleet.m_ships[ship];
    dc.Text(620, 290, "Warenliste des selektierten Schiffes");
    CaptainLine(dc, "Kapitän", sh.m_captain);
    int32_t y = 326;
    for (int g = 0; g < kGoodsCount; ++g) {
        if (sh.m_cargo[g] <= 0)
            continue;
        // The flag picks between two whole format strings, which must both take a floating amount
        // and then a name, as the arguments are the same for either.
        dc.Text(650, y, g_GoodIsBarrel[g] ? "%.0f Fass %s" : "%.0f Last %s", sh.m_cargo[g] * UnitFactor(g),
                g_GoodNames[g]);
        // Lines lie at 326, 344, 362, 380 and 398, and the last of these ends the loop, so at most
        // five goods are shown.
        if (y > 397)
            break;  // the counter then shares the last cargo line
        y += 18;
    }
    dc.Text(650, y, "%u", sh.m_stateTimer);
    const uint16_t first = sh.m_shipsInSight[0], second = sh.m_shipsInSight[1];
    if (ValidShip(first))
        dc.Text(650, y + 18, "1. Schiff %u - %.31s", first, g_Fleet.m_ships[first].m_name);
    // The second ship moves up to the first one's line when there is no valid first, so no gap is
    // left.
    if (ValidShip(second))
        dc.Text(650, ValidShip(first) ? y + 36 : y + 18, "2. Schiff %u - %.31s", second,
                g_Fleet.m_ships[second].m_name);
}

void CDebugWnd::PaintConvoyPane(CDebugCanvas& dc, uint16_t convoy) {
    using namespace debugpages;
    if (!ValidConvoy(convoy))
        return;
    const CConvoy& c = g_Fleet.m_convoys[convoy];
    dc.Text(620, 290, "Schiffsliste des selektierten Konvois");
    int32_t y = 326;
    // The captain is picked up on the way through the members and printed after the loop, although
    // that line stands above the list. It stays kNone if no ship visited is the leader.
    uint16_t leaderCaptain = kNone;
    for (uint16_t s : ShipChain(c.m_firstMember, &CShip::m_nextInList)) {
        // Rows start at 326 and stop before 498, which leaves room for ten ships.
        if (y >= 498)
            break;
        const CShip& sh = g_Fleet.m_ships[s];
        const bool leader = s == c.m_leader;
        dc.Text(650, y, "%s %.31s ( %s )  %s", ShipTypeName(sh.Class()), sh.m_name,
                TraderFamilyName(sh.m_owner), leader ? "Führer" : "Konvoi");
        if (leader)
            leaderCaptain = sh.m_captain;
        y += 18;
    }
    dc.Text(620, y, "%i", c.m_timer);
    CaptainLine(dc, "Konvoiführer", leaderCaptain);
}
