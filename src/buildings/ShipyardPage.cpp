/*
 * Runs the shipyard's side menu: five entries, three of them enabled only while the player has
 * ships in town that fit, and a text saying whether the yard is free or what it is building. Show
 * settles the town before the base menu opens the page, then RefreshYard and UpdateEnabledStates
 * bring the figures and buttons up to date, and TickAfterSelection repeats both. RefreshYard keeps
 * the two dates as ready text. BodyLines joins that text with the ship read live from the town, so
 * a refresh has to come before drawing.
 */
#include "buildings/BuildingPages.h"

#include "2DLib/ScreenList.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldDate.h"

#include <cstdio>

namespace {

const char* const kCaptions[5] = {"Repair ship", "Building contract", "List of contracts", "Extend ship",
                                  "Ship's name"};
// These numbers index kCaptions, m_buttons and m_values, and the repair one is also handed to the
// window's Select, so the order here and in the captions must change together.
enum { kRepair, kContract, kContracts, kExtend, kName };
const char* const kShipTypes[4] = {"snaikka", "crayer", "cog", "holk"};
constexpr uint16_t kFirstCurtain = 210;
constexpr uint16_t kChangeCurtain = 260;
constexpr uint32_t kDisabledCaption = 0xFF808080u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint16_t kWholeList = CTown::kWholeBuildList;

// The month comes first: day 3 of month 5 in 1300 gives "5-3-1300", without leading zeros.
std::string DateText(uint32_t tick) {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    SplitDate(tick, day, month, year);
    char text[32];
    std::snprintf(text, sizeof text, "%i-%i-%i", month, day, year);
    return text;
}

}  // namespace

CShipyardPage::CShipyardPage()
    : CBuildingSidePage("CShipyardPage", {BuildingPageKind::Shipyard, 5, kCaptions, 2, kFirstCurtain,
                                          kChangeCurtain, true, false, false}) {}

std::string CShipyardPage::GetClassName() const { return "CShipyardPage"; }

std::string CShipyardPage::Heading() const { return "Shipyard"; }

int32_t CShipyardPage::FirstRowOffset() const { return 6 * m_headingFontHeight; }

bool CShipyardPage::LoadFromIni(const char* file, int32_t section) {
    CBuildingSidePage::LoadFromIni(file, section);
    for (int i = 0; i < m_count; ++i)
        m_buttons[i].SetTextColours(m_buttons[i].GetTextColour(), m_buttons[i].GetHighlightColour(),
                                    kDisabledCaption);
    return true;
}

bool CShipyardPage::ResetSelection() {
    m_selected = kNoPageSelection;
    return CBuildingSidePage::ResetSelection();
}

// The tick of the whole queue and the ship at the head of the list serve as the change test. While
// both stay the same, the date texts are kept and no repaint is asked for.
void CShipyardPage::RefreshYard() {
    const CTown& town = g_Towns[m_town % kTownCount];
    const uint32_t listTick = town.GetBuildQueueInfo(kWholeList);
    const uint32_t ship = town.m_shipyard.constructionList;
    if (listTick == m_listTick && ship == m_ship)
        return;
    m_listTick = listTick;
    m_ship = ship;
    m_shipTick = town.GetBuildQueueInfo(static_cast<uint16_t>(ship));
    g_ScreenList.AddDirtyRect({m_position.x, m_position.y, m_position.x + m_size.x, m_position.y + m_size.y});
    m_listDate = DateText(m_listTick);
    m_shipDate = DateText(m_shipTick);
}

// The kind passed to the fleet picks the ships that count: 0 for renaming, 1 for repairs, 2 for
// extending. A player number outside the trader table disables the three entries without asking
// the fleet.
void CShipyardPage::UpdateEnabledStates() {
    const uint32_t player = CurrentSession().m_currentPlayer;
    const auto lists = [&](int kind) {
        return player < g_World.GetTraderCount() &&
               !g_Fleet
                    .ListTraderShipsInTown(static_cast<uint16_t>(player), static_cast<uint8_t>(m_town), kind,
                                           0)
                    .empty();
    };
    m_buttons[kName].SetEnabled(lists(0));
    m_buttons[kRepair].SetEnabled(lists(1));
    m_buttons[kExtend].SetEnabled(lists(2));
}

void CShipyardPage::Show(intptr_t ownerKey) {
    // Known before the side menu's switch, which opens the page at once in an empty area.
    m_town = ShownTownOfView();
    m_startSelected = ownerKey != 0;
    CMenuBase::Show(ownerKey);
    RefreshYard();
    UpdateEnabledStates();
    // Ordering a ship and reading the contracts need no ship of the player's own, so these two do
    // not depend on the lists.
    m_buttons[kContract].SetEnabled(true);
    m_buttons[kContracts].SetEnabled(true);
}

void CShipyardPage::BeginOpen() {
    CBuildingSidePage::BeginOpen();
    // Opened with a key, the page starts on the repairs.
    if (m_startSelected) {
        Panel().Close();
        m_panelShown = false;
        m_selected = kRepair;
        m_firstChoiceMade = true;
        m_values[kRepair].SetFlag(true);
        Window().Select(kRepair);
    }
    InvalidateArea();
}

void CShipyardPage::StartOpenAnimations() {
    for (int n = 0; n <= 4; ++n)
        Panel().StartAnimation(n, 0);
}

void CShipyardPage::TickAfterSelection() {
    RefreshYard();
    UpdateEnabledStates();
}

// The shipyard window calls this after posting an order, so that no entry stays checked for a job
// that is done.
void CShipyardPage::ClearSelection() {
    UncheckAll();
    m_selected = kNoPageSelection;
}

std::vector<PageTextLine> CShipyardPage::BodyLines(int32_t left, int32_t top) const {
    const CTown& town = g_Towns[m_town % kTownCount];
    const uint16_t ship = town.m_shipyard.constructionList;
    // An index at or past the fleet's capacity marks an empty construction list. The test must
    // precede the access to m_ships below.
    if (ship >= g_Fleet.GetShipCapacity())
        return {{1, left + m_size.x / 2, top + 60, "The shipyard is free", kAlignCentre}};
    const int32_t x = left + 15;
    const CShip& s = g_Fleet.m_ships[ship];
    std::string line = std::string(kShipTypes[s.Class()]) + " for ";
    if (s.m_owner < g_World.GetTraderCount()) {
        const CTrader* owner = g_World.GetTrader(s.m_owner);
        // A cog ordered by Johann Berg reads "cog for J. Berg". A missing or empty first name
        // drops the initial and its dot.
        if (owner->m_firstName && owner->m_firstName[0] != '\0')
            line += std::string(1, owner->m_firstName[0]) + ". ";
        if (owner->m_familyName)
            line += owner->m_familyName;
    }
    return {{1, x, top + 46, "The shipyard will be free on " + m_listDate + ".", kAlignLeft},
            {0, x, top + 66, "Currently under construction", kAlignLeft},
            {1, x, top + 82, line, kAlignLeft},
            {1, x, top + 98, "Completion on " + m_shipDate, kAlignLeft}};
}

void CShipyardPage::DrawBody(intptr_t target, int32_t left, int32_t top) {
    for (const PageTextLine& line : BodyLines(left, top))
        DrawTextAt(target, line.font, line.x, line.y, line.text, line.mode, kBlack);
}
