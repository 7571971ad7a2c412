/*
 * Lets the user pick a game speed, a town, or a ship or convoy from small modal dialogs. Each
 * constructor adds the controls; the two choice dialogs then fill a sorted combo box in
 * OnInitDialog and store the town, ship or convoy number as item data, so the sort order of the
 * texts does not matter to the result. OK reads the data of the selected entry back and ends the
 * dialog. The speed dialog has no list and posts commands to the session instead.
 */
#include "debug/DebugChoiceDialogs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/CommandTypes.h"
#include "common/SessionLink.h"
#include "debug/DebugPages.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"
#include "world/TownNames.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {

using debugpages::Format;
using debugpages::ValidConvoy;
using debugpages::ValidShip;
using debugpages::ValidTown;
using debugpages::ValidTrader;

constexpr uint16_t kNone = 0xFFFF;

// A ship's name (the record's 32 bytes need not end in a zero).
std::string ShipName(const CShip& ship) {
    return std::string(ship.m_name, strnlen(ship.m_name, sizeof ship.m_name));
}

}  // namespace

// --- game speed ---

CDebugOptionsDialog::CDebugOptionsDialog() : CDebugDialog(142, "Optionen", 186, 50, true) {
    Add<CDebugButton>(IDC_PAUSE, DialogRect(7, 7, 49, 12), "Pause");
    Add<CDebugButton>(IDC_FAST, DialogRect(68, 7, 49, 12), "Vorlauf");
    Add<CDebugButton>(IDC_NORMAL, DialogRect(130, 7, 49, 12), "Normal");
    Add<CDebugCheckBox>(IDC_AUTOSAVE, DialogRect(7, 27, 49, 12), "Autosave");
}

void CDebugOptionsDialog::PostSpeed(uint32_t mode) {
    // Read before the dialog ends and kept in a public member, so the caller can still see the
    // choice afterwards.
    m_autosave = Item<CDebugCheckBox>(IDC_AUTOSAVE)->GetCheck();
    // -1 twice keeps the tick lengths.
    static_cast<void>(g_GameSession.PostCommand(
        GameCommand(CMD_SET_SPEED, 0xFFFFFFFFu, 0xFFFFFFFFu, mode, static_cast<uint32_t>(m_autosave))));
    EndDialog(IDOK);
}

void CDebugOptionsDialog::OnCommand(uint32_t id, uint16_t code) {
    // Only clicks are handled here; other notifications go to the base class unchanged.
    if (code != BN_CLICKED) {
        CDebugDialog::OnCommand(id, code);
        return;
    }
    switch (id) {
    case IDC_PAUSE:
        static_cast<void>(g_GameSession.PostCommand(GameCommand(CMD_STOP_TIME)));
        // The stop command is posted in any case, but the dialog closes only while the session's
        // running flag is set; otherwise it stays open.
        if ((CurrentSession().m_flags & kSessionGameRunning) != 0)
            EndDialog(IDOK);
        break;
    case IDC_NORMAL: PostSpeed(kSpeedNormal); break;
    case IDC_FAST: PostSpeed(kSpeedFast); break;
    default: CDebugDialog::OnCommand(id, code); break;
    }
}

// --- town choice ---

CTownSelectDialog::CTownSelectDialog(uint16_t* town, uint32_t townMask)
    : CDebugDialog(143, "Auswahl der angezeigten Stadt", 222, 49, false), m_town(town), m_mask(townMask) {
    Add<CDebugComboBox>(IDC_TOWNS, DialogRect(7, 7, 207, 161), true);
    Add<CDebugButton>(IDOK, DialogRect(150, 28, 64, 12), "OK", true);
    Add<CDebugButton>(IDCANCEL, DialogRect(7, 29, 64, 12), "alle", true);
}

// Selects the window's current town when it comes by. With selectFirst, the first town added is
// selected as a fallback, which the current town replaces if it follows. Later sorted inserts may
// move the selected entry, but AddString shifts the selection along with it.
void CTownSelectDialog::AddTown(uint16_t town, bool selectFirst) {
    auto* towns = Item<CDebugComboBox>(IDC_TOWNS);
    const bool first = towns->GetCount() == 0;
    const int at = towns->AddString(GetTownName(town));
    towns->SetItemData(at, town);
    if ((selectFirst && first) || (m_town && town == *m_town))
        towns->SetCurSel(at);
}

bool CTownSelectDialog::OnInitDialog() {
    // Bit t of the mask stands for town t: a mask of 5 offers towns 0 and 2.
    for (uint16_t t = 0; t < kTownCount; ++t)
        if ((m_mask >> t) & 1u)
            AddTown(t, true);
    return true;
}

void CTownSelectDialog::OnCancel() {
    // Emptied first, or the towns of the mask would be listed twice. The refill passes false, so
    // only the current town gets preselected.
    Item<CDebugComboBox>(IDC_TOWNS)->ResetContent();
    for (uint16_t t = 0; t < kTownCount; ++t)
        AddTown(t, false);
}

void CTownSelectDialog::OnOK() {
    const auto* towns = Item<CDebugComboBox>(IDC_TOWNS);
    uint32_t town = towns->GetItemData(towns->GetCurSel());
    // Data past the last town becomes town 0. The comparison is unsigned, so a negative error
    // value from a list without a selection counts as past the end too.
    if (town > kTownCount - 1)
        town = 0;
    if (m_town)
        *m_town = static_cast<uint16_t>(town);
    EndDialog(IDOK);
}

// --- ship or convoy choice ---

CSelectShipDialog::CSelectShipDialog(uint16_t mode, uint16_t trader, uint16_t selection, uint16_t townFilter)
    : CDebugDialog(158, "Schiff selektieren", 234, 55, false), m_mode(mode), m_townFilter(townFilter),
      m_selection(selection), m_trader(trader) {
    Add<CDebugComboBox>(IDC_ITEMS, DialogRect(7, 7, 220, 142), true);
    Add<CDebugButton>(IDOK, DialogRect(177, 34, 50, 14), "auswählen", true);
    Add<CDebugButton>(IDCANCEL, DialogRect(116, 34, 50, 14), "Abbruch");
}

bool CSelectShipDialog::OnInitDialog() {
    if (m_mode == kShipsOfTrader)
        return FillShips();
    FillConvoys();
    return true;
}

void CSelectShipDialog::FillConvoys() {
    auto* items = Item<CDebugComboBox>(IDC_ITEMS);
    // The incoming selection is dropped for convoys: unless OK finds a selected entry, the caller
    // gets kNone.
    m_selection = kNone;
    for (uint16_t c : ConvoyList()) {
        const CConvoy& convoy = g_Fleet.m_convoys[c];
        if (!ValidTrader(convoy.m_owner))
            continue;
        // The town mode filters by place and accepts convoys of every valid owner; the other
        // convoy mode filters by owner and accepts every place.
        if (m_mode == kConvoysInTown ? convoy.m_currentTown != m_townFilter : convoy.m_owner != m_trader)
            continue;
        const std::string where =
            ValidTown(convoy.m_currentTown) ? Format("in %s", GetTownName(convoy.m_currentTown)) : "auf See";
        std::string text = Format("Konvoi %i von %s %s %s", c, debugpages::TraderFirstName(convoy.m_owner),
                                  debugpages::TraderFamilyName(convoy.m_owner), where.c_str());
        text += '[';
        if (convoy.m_flags & 1)
            text += 'G';
        if (convoy.m_flags & 2)
            text += 'P';
        text += ']';
        const int at = items->AddString(text);
        items->SetItemData(at, c);
        // Each convoy is selected as it is added, so the last one in the order of ConvoyList ends
        // up chosen, wherever sorting has put it.
        items->SetCurSel(at);
    }
    // This entry is not selected. If the user picks it, the low 16 bits of 0xFFFFFF are 0xFFFF, so
    // OK stores kNone either way.
    if (items->GetCount() == 0)
        items->SetItemData(items->AddString("kein Konvoi gefunden"), kNoConvoyFound);
}

bool CSelectShipDialog::FillShips() {
    // Must come before GetTrader, whose result is dereferenced without a test.
    if (!ValidTrader(m_trader))
        return false;
    const CTrader& trader = *g_World.GetTrader(m_trader);
    // A trader without a ship has nothing to choose: the dialog ends as cancelled.
    if (!ValidShip(trader.m_firstShip))
        return false;
    auto* items = Item<CDebugComboBox>(IDC_ITEMS);
    int chosen = -1;
    for (uint16_t s : TraderShips(trader)) {
        const CShip& ship = g_Fleet.m_ships[s];
        // States 0 to 3 and state 13 are offered; a ship in state 5, for example, is left out.
        if (ship.m_state >= 4 && ship.m_state != 13)
            continue;
        const std::string where =
            ValidTown(ship.m_currentTown) ? Format(" in %s", GetTownName(ship.m_currentTown)) : "auf See";
        std::string text = Format("Nr.%i: %s '%s' %s ( %.0f L )", s, debugpages::ShipTypeName(ship.Class()),
                                  ShipName(ship).c_str(), where.c_str(), ship.m_capacity * 0.0005);
        if (ship.m_flags & SHIP_AUTO_ROUTE)
            text += " A";
        if (g_Fleet.GetCaptain(ship.m_captain))
            text += " K";
        if (ValidConvoy(ship.m_convoy))
            text += g_Fleet.m_convoys[ship.m_convoy].m_leader == s ? "[Führer]" : "[Konvoi]";
        const int at = items->AddString(text);
        items->SetItemData(at, s);
        // A later sorted insert moves the chosen entry; its place is found again below.
        if (s == m_selection)
            chosen = s;
    }
    // Entry 0 is the fallback when the current ship is not in the list. With an empty list
    // SetCurSel turns the 0 into no selection, and OK then leaves m_selection as it was.
    int select = 0;
    for (int i = 0; i < items->GetCount(); ++i)
        if (chosen >= 0 && items->GetItemData(i) == static_cast<uint32_t>(chosen))
            select = i;
    items->SetCurSel(select);
    return true;
}

void CSelectShipDialog::OnOK() {
    const auto* items = Item<CDebugComboBox>(IDC_ITEMS);
    if (items->GetCurSel() >= 0)
        m_selection = static_cast<uint16_t>(items->GetItemData(items->GetCurSel()));
    EndDialog(IDOK);
}
