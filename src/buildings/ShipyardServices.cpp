// The shipyard window's pages for the ships the player keeps in the town: repair (of a ship or
// a whole convoy), extension to a higher stage, and a new name.
#include "2DLib/GameWindow.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "buildings/InfoPageDraw.h"
#include "buildings/ShipyardParchment.h"
#include "buildings/ShipyardShared.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "fleet/Convoy.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"

#include <algorithm>
#include <cstring>

using namespace infopage;
using namespace shipyard;

namespace {

// TickRename polls for this key and OnKey compares against it, so both ways of confirming a name
// with the keyboard use the same code.
constexpr uint32_t kReturnKey = 13;

// strnlen stops at the array's size, so a name that fills the whole field without a terminating
// zero is still read correctly.
std::string ShipName(const CShip& s) { return std::string(s.m_name, strnlen(s.m_name, sizeof s.m_name)); }

// Whole percent, rounded down: a hull of 150 out of 400 gives 37. A maximum of zero gives 0
// instead of a division by zero.
int32_t ConditionOf(const CShip& s) { return s.m_maxHull > 0 ? s.m_hull * 100 / s.m_maxHull : 0; }

// The convoy the ship leads, or null.
const CConvoy* LedConvoy(const CShip& s) {
    // An index at or past the pool's capacity means the ship has no convoy. The test must come
    // before the array is indexed.
    if (s.m_convoy >= g_Fleet.GetConvoyCapacity())
        return nullptr;
    const CConvoy& c = g_Fleet.m_convoys[s.m_convoy];
    // A slot that is no longer live counts as no convoy, and the callers then treat the ship as
    // sailing alone.
    return c.IsLive() ? &c : nullptr;
}

}  // namespace

// ---- page 0: repair ----

void CShipyardParchment::TickRepair() {
    // The size before the refetch tells a list that has just filled from one that was already
    // there. Only the former selects its first ship; otherwise the player's choice stays.
    const size_t oldCount = m_list.size();
    FetchList(1);
    bool changed = m_list.size() != oldCount;
    if (changed && oldCount == 0 && !m_list.empty())
        m_ship = m_list.front();
    // The |= runs BrowseShips even when a change is already noted; with || a click on the browse
    // buttons could go unread for a tick.
    changed |= BrowseShips();
    const CTown* town = Town();
    if (!m_list.empty() && town && m_ship < g_Fleet.GetShipCapacity()) {
        const CShip& s = g_Fleet.m_ships[m_ship];
        const CConvoy* convoy = LedConvoy(s);
        // The click is handled before the figures are gathered, so the page already shows the next
        // ship's values in the same tick.
        if (m_confirm.IsVisible() && m_confirm.WasClicked()) {
            GameCommand cmd;
            cmd.type = convoy ? CMD_REPAIR_CONVOY : CMD_REPAIR_SHIP;
            // The number's meaning depends on the command: a convoy index for a convoy repair, a
            // ship index for a single ship.
            cmd.p1 = convoy ? s.m_convoy : static_cast<uint32_t>(m_ship);
            static_cast<void>(g_GameSession.PostCommand(cmd));
            changed = true;
            if (m_list.size() > 1) {
                const auto at = std::find(m_list.begin(), m_list.end(), static_cast<uint16_t>(m_ship));
                // Steps to the following ship and wraps at the end: position 2 of 3 gives (2 + 1)
                // % 3 = 0. A ship that is not in the list also leads to the first entry.
                const size_t next = at == m_list.end() ? 0 : (at - m_list.begin() + 1) % m_list.size();
                // The fade takes the outgoing ship, so it has to start before m_ship is
                // overwritten.
                StartFade(m_ship);
                m_ship = m_list[next];
            }
        }
        // Looked up afresh because the click above may have moved m_ship; s and convoy still refer
        // to the ship just sent for repair.
        const CShip& shown = g_Fleet.m_ships[m_ship];
        const CConvoy* group = LedConvoy(shown);
        m_confirm.SetVisible(true);
        ShowBrowse(m_list.size() > 1);
        m_inConvoy = group != nullptr;
        m_hasCaptain = shown.m_captain < g_Fleet.GetCaptainCapacity();
        int32_t crew = 0, condition = 0, capacity = 0, ships = 0;
        if (group) {
            // For a convoy, crew and condition become averages while capacity is a sum. Each
            // member's capacity is divided before adding, so two ships of 350 give 1 + 1 = 2, not
            // 700 / 200 = 3.
            for (uint16_t i : g_Fleet.ShipChain(group->m_firstMember, &CShip::m_nextInList)) {
                const CShip& member = g_Fleet.m_ships[i];
                crew += member.m_crew;
                condition += ConditionOf(member);
                capacity += member.m_capacity / 200;
                ++ships;
            }
            // An empty chain leaves all figures at zero and must not reach the divisions.
            if (ships > 0) {
                crew /= ships;
                condition /= ships;
            }
        } else {
            crew = shown.m_crew;
            condition = ConditionOf(shown);
            capacity = shown.m_capacity / 200;
            ships = 1;
        }
        const int32_t cost = town->GetRepairCostOfGroup(static_cast<uint16_t>(m_ship));
        const int32_t days = town->GetRepairDays(static_cast<uint16_t>(m_ship), true);
        // The new figures are compared with the stored ones before those are replaced; assigning
        // first would hide each difference and the page would not be redrawn.
        changed |= crew != m_crew || condition != m_condition || capacity != m_capacity ||
                   ships != m_convoyShips || cost != m_totalCost || days != m_days;
        m_crew = crew;
        m_condition = condition;
        m_capacity = capacity;
        m_convoyShips = ships;
        m_totalCost = cost;
        m_days = days;
        // Money equal to the cost is enough. LocalMoney gives 0 for a player who is no trader,
        // which leaves the button off for any positive cost.
        m_confirm.SetEnabled(LocalMoney() >= cost);
    } else if (m_confirm.IsVisible()) {
        // Guarded by the button's visibility, so the page reports the change once, when it becomes
        // empty, and not on each tick afterwards.
        m_confirm.SetVisible(false);
        ShowBrowse(false);
        changed = true;
    }
    if (changed)
        Changed();
}

// The caller supplies the first half of the sentence, and the shared second half follows 20 pixels
// lower.
void CShipyardParchment::DrawNoShips(intptr_t target, const char* first) {
    const int32_t x = m_position.x + m_size.x / 2, y = m_position.y + m_size.y / 2;
    DrawTextIn(target, 1, x, y, first, kAlignCentre, kBlack);
    DrawTextIn(target, 1, x, y + 20, "are no further ships available.", kAlignCentre, kBlack);
}

void CShipyardParchment::DrawRepair(intptr_t target) {
    if (m_list.empty() || m_ship >= g_Fleet.GetShipCapacity()) {
        DrawNoShips(target, "For repairs at this shipyard");
        return;
    }
    DrawShipPicture(target);
    std::vector<std::pair<int32_t, int32_t>> left = {
        {m_warenId, m_capacity}, {m_herzId, m_condition}, {m_crewId, m_crew}};
    if (m_inConvoy)
        left.push_back({m_konvoiId, m_convoyShips});
    // The 2 is the position of the crew entry in the left group. The convoy entry is appended
    // behind it, so that position holds in both cases; -1 selects no entry.
    DrawIconRow(target, left, {{m_kohleId, m_totalCost}, {m_timeId, m_days}},
                m_hasCaptain || m_inConvoy ? 2 : -1);
    m_text.Draw(Format("\\c\\f1_The costs of repairs amount to %i\\C.", m_totalCost).c_str(),
                m_position.x + 20, m_position.y + m_size.y / 2 + 40, m_size.x - 40, kBlack);
}

// ---- page 3: extension ----

void CShipyardParchment::TickExtend() {
    const size_t oldCount = m_list.size();
    FetchList(2);
    bool changed = m_list.size() != oldCount;
    const CTown* town = Town();
    if (!m_list.empty() && town) {
        // m_stage is the stage being chosen, not the one the ship has. It starts at the ship's own
        // level, so a newly selected ship has no extension pending.
        if (oldCount == 0 || m_ship >= g_Fleet.GetShipCapacity()) {
            m_ship = m_list.front();
            m_stage = g_Fleet.m_ships[m_ship].m_level;
        }
        m_hasShips = true;
        if (BrowseShips()) {
            m_stage = g_Fleet.m_ships[m_ship].m_level;
            changed = true;
        }
        const CShip& s = g_Fleet.m_ships[m_ship];
        const int32_t current = s.m_level;
        if (m_minus.WasClicked()) {
            // The choice runs in a ring from the ship's current level to 2. For a ship at level 1,
            // minus goes from 2 to 1 and from 1 back to 2; at level 2 both buttons leave it at 2.
            m_stage = m_stage - 1 < current ? 2 : m_stage - 1;
            changed = true;
        }
        if (m_plus.WasClicked()) {
            m_stage = m_stage + 1 > 2 ? current : m_stage + 1;
            changed = true;
        }
        const int32_t added = m_stage - current;
        int32_t total = 0;
        // With no stage added, the cost figures are cleared and the page shows the ship as it is.
        if (added <= 0) {
            m_upgradeCosts = {};
            m_affordable = false;
            for (int k = 0; k < 3; ++k)
                m_need[k] = m_held[k] = m_toBuy[k] = m_purchase[k] = 0;
            changed |= m_totalCost != 0 || m_days != 0;
            m_totalCost = m_days = m_wages = 0;
            // This page keeps capacity in units ten times coarser than the other pages, because
            // DrawExtend multiplies by 10: 35000 gives 17 here and is drawn as 170.
            m_capacity = s.m_capacity / 2000;
            m_largeSlots = m_smallSlots = 0;
        } else {
            // Asked again on each tick while a stage is chosen, so the result follows changes in
            // the town and in the player's means.
            m_affordable = town->GetShipUpgradeCosts(m_upgradeCosts, static_cast<uint16_t>(m_ship), added);
            total = m_upgradeCosts.money;
            if (total != m_totalCost) {
                m_totalCost = total;
                const int cls = s.Class();
                for (int k = 0; k < 3; ++k)
                    m_need[k] = ShipExtensionNeeds[cls][k] * added;
                m_days = m_upgradeCosts.days & 0xFFFF;
                // What remains of the total after the material purchases: 5000 with purchases of
                // 800, 200 and 400 leaves 3600.
                m_wages = total - m_upgradeCosts.marketCost[0] - m_upgradeCosts.marketCost[1] -
                          m_upgradeCosts.marketCost[2];
                changed = true;
            }
            for (int k = 0; k < 3; ++k) {
                m_held[k] = m_upgradeCosts.available[k];
                m_toBuy[k] = m_upgradeCosts.toBuy[k];
                m_purchase[k] = m_upgradeCosts.marketCost[k];
            }
            m_capacity = m_upgradeCosts.capacityAfter;
            m_largeSlots = m_upgradeCosts.slotValues[0];
            m_smallSlots = m_upgradeCosts.slotValues[1];
        }
        m_confirm.SetEnabled(added > 0 && m_affordable);
        m_crew = s.m_crew;
        m_hasCaptain = s.m_captain < g_Fleet.GetCaptainCapacity();
        // The condition shown is the one expected after the work, 115 for one added stage and 130
        // for two; without an extension it is the present hull percentage.
        m_condition = added > 0 ? 100 + 15 * added : ConditionOf(s);
        if (m_confirm.IsVisible() && m_confirm.WasClicked() && added > 0) {
            GameCommand cmd;
            cmd.type = CMD_SHIPYARD_REPAIR;  // the extension: ship and target stage
            cmd.p1 = static_cast<uint32_t>(m_ship);
            // The target stage is sent, not the number of stages added: going from 1 to 2 posts 2.
            cmd.p2 = static_cast<uint32_t>(m_stage);
            static_cast<void>(g_GameSession.PostCommand(cmd));
            // With its only ship ordered, the page turns empty at once instead of waiting for a
            // later fetch to drop the ship from the list.
            if (m_list.size() == 1) {
                m_hasShips = false;
                for (CViperButton* b : {&m_previous, &m_next, &m_confirm, &m_minus, &m_plus})
                    b->SetVisible(false);
                Changed();
                return;
            }
            const auto at = std::find(m_list.begin(), m_list.end(), static_cast<uint16_t>(m_ship));
            const size_t next = at == m_list.end() ? 0 : (at - m_list.begin() + 1) % m_list.size();
            StartFade(m_ship);
            m_ship = m_list[next];
            // The next ship starts at its own level, so the stage chosen for the previous one does
            // not carry over.
            m_stage = g_Fleet.m_ships[m_ship].m_level;
            changed = true;
        }
        ShowBrowse(m_list.size() > 1);
        if (!m_confirm.IsVisible()) {
            for (CViperButton* b : {&m_confirm, &m_minus, &m_plus})
                b->SetVisible(true);
            changed = true;
        }
    } else if (m_confirm.IsVisible()) {
        m_hasShips = false;
        for (CViperButton* b : {&m_previous, &m_next, &m_confirm, &m_minus, &m_plus})
            b->SetVisible(false);
        changed = true;
    } else {
        m_hasShips = false;
    }
    if (changed)
        Changed();
}

void CShipyardParchment::DrawExtend(intptr_t target) {
    // m_hasShips is tested rather than the list, which may still hold the last ship just after its
    // extension was ordered.
    if (!m_hasShips || m_ship >= g_Fleet.GetShipCapacity()) {
        DrawNoShips(target, "For an upgrade at this shipyard");
        return;
    }
    Point3 minusAt{}, plusAt{};
    m_minus.GetPosition(&minusAt);
    m_plus.GetPosition(&plusAt);
    // The midpoint of the gap between the buttons: minus at 100 with width 20 and plus at 200 give
    // (120 + 200) / 2 = 160.
    const int32_t middle = (minusAt.x + m_minus.GetWidth() + plusAt.x) / 2;
    // Levels count from 0 but are shown from 1, so level 2 reads as Stage 3.
    const std::string stage = std::string("Stage ") + std::to_string(m_stage + 1);
    DrawTextIn(target, 0, middle, minusAt.y + 2, stage.c_str(), kAlignCentre, kBlack);
    DrawShipPicture(target);
    // The row carries m_wages rather than m_totalCost, so the material purchases are left out of
    // that figure.
    DrawIconRow(target,
                {{m_warenId, m_capacity * 10},
                 {m_largeWeaponsId, m_largeSlots},
                 {m_smallWeaponsId, m_smallSlots},
                 {m_herzId, m_condition},
                 {m_crewId, m_crew}},
                {{m_kohleId, m_wages}, {m_timeId, m_days}}, m_hasCaptain ? 4 : -1);
    DrawTextIn(target, 0, m_position.x + 20, minusAt.y + 2, "New extension stage", kAlignLeft, kBlack);
    // Swaps the last two materials of kExtensionGoods: timber, iron goods, pitch.
    static const int kRows[3] = {0, 2, 1};
    DrawMaterialTable(target, 3, kRows, 30);
}

// ---- page 4: a new name ----

void CShipyardParchment::PostName() {
    if (m_ship >= g_Fleet.GetShipCapacity())
        return;
    // One name may need several commands, which are posted in the order they were built.
    for (const GameCommand& cmd : ShipNameCommands(m_nameBox.GetText(), static_cast<uint16_t>(m_ship)))
        static_cast<void>(g_GameSession.PostCommand(cmd));
    m_nameSent = true;
}

void CShipyardParchment::TickRename() {
    const size_t oldCount = m_list.size();
    FetchList(0);
    bool changed = m_list.size() != oldCount;
    if (m_list.size() < 2) {
        ShowBrowse(false);
    } else {
        ShowBrowse(true);
    }
    if ((oldCount == 0 || m_ship >= g_Fleet.GetShipCapacity()) && !m_list.empty()) {
        m_ship = m_list.front();
        m_nameBox.SetText(ShipName(g_Fleet.m_ships[m_ship]));
    }
    // Browsing replaces whatever was typed with the new ship's name and gives the box the focus
    // again.
    if (BrowseShips()) {
        m_nameBox.SetText(ShipName(g_Fleet.m_ships[m_ship]));
        m_nameSent = false;
        m_nameBox.Activate();
        changed = true;
    }
    if (m_list.empty() || m_ship >= g_Fleet.GetShipCapacity()) {
        m_confirm.SetEnabled(false);
        if (changed)
            Changed();
        return;
    }
    const CShip& s = g_Fleet.m_ships[m_ship];
    m_crew = s.m_crew;
    m_condition = ConditionOf(s);
    m_capacity = s.m_capacity / 200;
    m_hasCaptain = s.m_captain < g_Fleet.GetCaptainCapacity();
    // An unchanged name leaves nothing to confirm, so the button waits until the text differs from
    // the stored one.
    m_confirm.SetEnabled(m_nameBox.GetText() != ShipName(s));
    const bool clicked = m_confirm.IsVisible() && m_confirm.WasClicked();
    // The key state is consumed only when there was no click, because the || stops at the first
    // true side.
    if (clicked || ConsumeKeyState(kReturnKey)) {
        PostName();
        m_nameBox.Activate();
        changed = true;
    }
    if (changed) {
        // Only a strip of the frame's width is redrawn, from 60 below the window's top to 60 below
        // its middle; all four edges of the initial rectangle are replaced.
        DodRect rect = ScreenRect();
        const int32_t w = FrameWidth();
        rect.left = m_position.x + m_size.x / 2 - w / 2;
        rect.right = rect.left + w;
        rect.top = m_position.y + 60;
        rect.bottom = m_position.y + m_size.y / 2 + 60;
        g_ScreenList.AddDirtyRect(rect);
    }
}

void CShipyardParchment::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    CBuildingWindow::OnKey(key, repeat, flags);
    if (m_page == PAGE_RENAME && m_nameBox.IsActive() && key == kReturnKey) {
        PostName();
        Changed();
    }
}

void CShipyardParchment::DrawRename(intptr_t target) {
    if (m_list.empty() || m_ship >= g_Fleet.GetShipCapacity())
        return;
    DrawShipPicture(target);
    const int32_t y = m_position.y + FrameHeight() + 120;
    const int32_t cx = m_position.x + m_size.x / 2;
    const TexRect heart = ImageRect(m_herzId, 0);
    const int32_t hw = std::max(heart.width, 24);
    // Draws an image with its value centred below and returns the width used, so the caller can
    // place the next one. A missing image still takes 24 pixels.
    const auto icon = [&](int32_t id, int32_t x, int32_t value) {
        const TexRect r = ImageRect(id, 0);
        const int32_t w = std::max(r.width, 24);
        DrawImage(target, id, 0, x, y, 255);
        DrawTextIn(target, 0, x + w / 2, y + std::max(r.height, 20) + 2, Format("%i", value).c_str(),
                   kAlignCentre, kBlack);
        return w;
    };
    icon(m_herzId, cx - hw / 2, m_condition);
    const TexRect cap = ImageRect(m_warenId, 0);
    // Laid out from the heart in the centre: with a heart 40 wide and a cargo image 32 wide, the
    // cargo starts at cx - 20 - 30 - 32 = cx - 82 and the crew at cx + 60.
    icon(m_warenId, cx - hw / 2 - 30 - std::max(cap.width, 24), m_capacity);
    const int32_t crewX = cx + hw / 2 + 40;
    const int32_t crewW = icon(m_crewId, crewX, m_crew);
    if (m_hasCaptain)
        DrawImage(target, m_kapitaenId, 0, crewX + crewW + 2, y, 255);
    Point3 box{};
    m_nameBox.GetPosition(&box);
    DrawTextIn(target, 0, box.x - 20, box.y + 2, "New name", kAlignRight, kBlack);
}
