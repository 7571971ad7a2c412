/*
 * Shows one trader at a time and lets the user step from trader to office and ship. The trader
 * index is the main state; the chosen office and ship live in the selections of their lists, whose
 * item data holds the world index. ShowTrader fills those lists first and then calls ShowKontor
 * and ShowShip, which read the selections back and ask shipinfo for the texts. OnCommand turns
 * button, edit and list notifications into a new index or a refresh of the part concerned. The
 * world's records are not touched here directly.
 */
#include "debug/ShipInfoDebugDialog.h"

#include <string>

#include "debug/ShipInfoTexts.h"

namespace {

// Fills a list or combo box; the entry at `select` (-1: the last added, -2: none) is selected.
void Fill(CDebugListControl* list, const std::vector<DebugListEntry>& entries, int select) {
    // Item lookups may come back null, and callers pass them on unchecked.
    if (!list)
        return;
    list->ResetContent();
    int last = kListError;
    for (const DebugListEntry& e : entries) {
        // The position comes from AddString, because a sorted list may put the row somewhere other
        // than at the end; the data must go to that row.
        last = list->AddString(e.text);
        list->SetItemData(last, e.data);
        if (select == -1)
            list->SetCurSel(last);  // each selected when added
    }
    // A row number, counted after filling: 0 selects whatever stands at the top once the list is
    // complete.
    if (select >= 0)
        list->SetCurSel(select);
}

// The item data of a list's selection; all bits set when nothing is selected.
uint32_t SelectedData(const CDebugListControl* list) {
    // The all-ones value is no usable index, so DescribeKontor and DescribeShip answer it with an
    // empty result and callers need no case for "nothing selected".
    return list && list->GetCurSel() >= 0 ? list->GetItemData(list->GetCurSel()) : 0xFFFFFFFFu;
}

}  // namespace

// The class given to Add has to fit what the handlers later ask Item for: the index field is
// fetched as CDebugEdit, and the list and combo boxes through their shared CDebugListControl.
CShipInfoDebugDialog::CShipInfoDebugDialog() : CDebugDialog(153, "Händlerinformationen", 418, 334, false) {
    Add<CDebugButton>(IDC_TRADER_PREV, DialogRect(7, 7, 27, 13), "<<");
    Add<CDebugEdit>(IDC_TRADER_INDEX, DialogRect(40, 7, 28, 13));
    Add<CDebugButton>(IDC_TRADER_NEXT, DialogRect(75, 7, 28, 13), ">>");
    Add<CDebugStatic>(IDC_NAME, DialogRect(111, 7, 109, 13), "", true);
    Add<CDebugStatic>(IDC_HOME_TOWN, DialogRect(230, 7, 58, 13), "", true);
    Add<CDebugComboBox>(IDC_SETTINGS, DialogRect(302, 7, 109, 254), false);
    Add<CDebugStatic>(IDC_FLEET, DialogRect(7, 29, 252, 33), "", true);
    Add<CDebugListBox>(IDC_SHIPS, DialogRect(7, 69, 126, 257), true, true, false);
    Add<CDebugStatic>(IDC_SHIP_STATE, DialogRect(142, 69, 117, 13), "");
    Add<CDebugStatic>(IDC_SHIP_ROUTE, DialogRect(141, 86, 118, 13), "");
    Add<CDebugStatic>(IDC_SHIP_HULL, DialogRect(141, 103, 118, 13), "");
    Add<CDebugStatic>(IDC_SHIP_CAPTAIN, DialogRect(141, 120, 118, 13), "");
    Add<CDebugStatic>(IDC_SHIP_MODE, DialogRect(141, 137, 118, 13), "");
    Add<CDebugStatic>(IDC_SHIP_LOAD, DialogRect(141, 154, 118, 13), "");
    Add<CDebugStatic>(IDC_SHIP_HOME, DialogRect(142, 171, 118, 13), "");
    Add<CDebugListBox>(IDC_CARGO, DialogRect(142, 190, 118, 136), true, false, true);
    Add<CDebugStatic>(IDC_MONEY, DialogRect(265, 29, 142, 13), "");
    Add<CDebugComboBox>(IDC_KONTORS, DialogRect(265, 50, 142, 111), true);
    Add<CDebugListBox>(IDC_BUSINESSES, DialogRect(265, 69, 142, 99), false, false, false);
    Add<CDebugListBox>(IDC_KONTOR_GOODS, DialogRect(265, 171, 142, 155), false, false, false);
    Add<CDebugStatic>(IDC_UNUSED, DialogRect(354, 89, 57, 13), "");
}

// An id without a control is ignored.
void CShipInfoDebugDialog::SetText(uint32_t id, const std::string& text) {
    if (CDebugControl* c = GetDlgItem(id))
        c->SetText(text);
}

// Writes the index in use, which also replaces a rejected entry by the number that is still being
// shown.
void CShipInfoDebugDialog::WriteIndex() {
    if (auto* edit = Item<CDebugEdit>(IDC_TRADER_INDEX))
        edit->SetInt(m_traderIndex);
}

bool CShipInfoDebugDialog::OnInitDialog() {
    m_traderIndex = 0;
    ShowTrader();
    return true;
}

void CShipInfoDebugDialog::OnCommand(uint32_t id, uint16_t code) {
    const uint32_t index = static_cast<uint32_t>(m_traderIndex);
    if (code == BN_CLICKED && id == IDC_TRADER_PREV) {
        m_traderIndex = static_cast<int32_t>(shipinfo::PrevTrader(index));
        ShowTrader();
    } else if (code == BN_CLICKED && id == IDC_TRADER_NEXT) {
        m_traderIndex = static_cast<int32_t>(shipinfo::NextTrader(index));
        ShowTrader();
    } else if (code == EN_KILLFOCUS && id == IDC_TRADER_INDEX) {
        // Text that is not a number becomes -1, which TypedTrader turns down in favour of the
        // previous index. ShowTrader then runs in either case and its last step rewrites the edit.
        bool ok = false;
        const auto* edit = Item<CDebugEdit>(IDC_TRADER_INDEX);
        const int32_t typed = edit ? edit->GetInt(&ok) : 0;
        m_traderIndex = static_cast<int32_t>(shipinfo::TypedTrader(ok ? typed : -1, index));
        ShowTrader();
    } else if (code == LBN_SELCHANGE && id == IDC_SHIPS) {
        ShowShip();
    } else if (code == CBN_KILLFOCUS && id == IDC_KONTORS) {
        // The office combo is handled when it loses focus, not while the selection moves.
        // ShowKontor leaves the index edit alone, so it is written separately here.
        ShowKontor();
        WriteIndex();
    } else {
        CDebugDialog::OnCommand(id, code);
    }
}

// The ship and office lists must be filled before ShowKontor and ShowShip run, since both work
// from the current selection; called earlier they would describe the previous trader's entries.
// The ship list starts on its first row and the office combo on the entry added last.
void CShipInfoDebugDialog::ShowTrader() {
    const shipinfo::TraderTexts t = shipinfo::DescribeTrader(static_cast<uint32_t>(m_traderIndex));
    SetText(IDC_NAME, t.name);
    SetText(IDC_HOME_TOWN, t.homeTown);
    Fill(Item<CDebugListControl>(IDC_SHIPS), t.ships, 0);
    SetText(IDC_FLEET, t.summary);
    Fill(Item<CDebugListControl>(IDC_KONTORS), t.offices, -1);
    SetText(IDC_MONEY, t.money);
    Fill(Item<CDebugListControl>(IDC_SETTINGS), t.settings, -2);
    ShowKontor();
    ShowShip();
}

void CShipInfoDebugDialog::ShowKontor() {
    const shipinfo::KontorTexts k =
        shipinfo::DescribeKontor(SelectedData(Item<CDebugListControl>(IDC_KONTORS)));
    auto lines = [](const std::vector<std::string>& texts) {
        std::vector<DebugListEntry> entries;
        // These rows are display text and are not looked up again, so their item data is just 0.
        for (const std::string& text : texts)
            entries.push_back({text, 0});
        return entries;
    };
    Fill(Item<CDebugListControl>(IDC_KONTOR_GOODS), lines(k.goods), -2);
    Fill(Item<CDebugListControl>(IDC_BUSINESSES), lines(k.businesses), -2);
}

void CShipInfoDebugDialog::ShowShip() {
    auto* cargo = Item<CDebugListControl>(IDC_CARGO);
    // Cleared before the ship is looked up, so the cargo list ends up empty when no valid ship is
    // selected.
    if (cargo)
        cargo->ResetContent();
    const shipinfo::ShipTexts s = shipinfo::DescribeShip(SelectedData(Item<CDebugListControl>(IDC_SHIPS)));
    if (s.valid) {
        SetText(IDC_SHIP_STATE, s.state);
        SetText(IDC_SHIP_ROUTE, s.route);
        SetText(IDC_SHIP_HOME, s.homePort);
        SetText(IDC_SHIP_HULL, s.hull);
        SetText(IDC_SHIP_MODE, s.mode);
        SetText(IDC_SHIP_CAPTAIN, s.captain);
        SetText(IDC_SHIP_LOAD, s.load);
        if (cargo) {
            // The sorted lines go in first. Rows inserted at a fixed position beforehand could be
            // passed by a later AddString, which picks its own place in a sorted list.
            for (const std::string& line : s.sortedLines)
                cargo->AddString(line);
            // The load and the name go on top, the name above the load.
            for (auto it = s.topLines.rbegin(); it != s.topLines.rend(); ++it)
                cargo->InsertString(0, *it);
        }
    } else {
        for (uint32_t id : {IDC_SHIP_STATE, IDC_SHIP_ROUTE, IDC_SHIP_HULL, IDC_SHIP_CAPTAIN, IDC_SHIP_MODE})
            SetText(id, "");
    }
    // Reached with or without a valid ship, so ShowTrader can rely on it to refresh the edit.
    WriteIndex();
}
