#include "gamescreen/SideMenuShip.h"

#include "fleet/Fleet.h"
#include "townview/ShownBattle.h"

#include <algorithm>

CSideMenu_Ship* g_ShipMenu = nullptr;

CSideMenu_Ship::CSideMenu_Ship() : CMenuBase("CSideMenu_Ship") { Reset(); }

CSideMenu_Ship::~CSideMenu_Ship() = default;

std::string CSideMenu_Ship::GetClassName() const { return "CSideMenu_Ship"; }

// The menu's own pages and their layout come later; the base reads nothing.
bool CSideMenu_Ship::LoadFromIni(const char* file, int32_t section) {
    return CMenuBase::LoadFromIni(file, section);
}

void CSideMenu_Ship::Reset() {
    if (m_ships) {
        m_ships.reset();
        ++m_generation;
    }
    m_kind = 0;
    m_currentMember = 0;
    m_displayedSail = 0;
    CMenuBase::Reset();
}

void CSideMenu_Ship::SetSelection(ShipSelection* selection) {
    // The new list is made before the old one is freed, so a reader holding the old list's
    // address never sees the same address for a different selection.
    std::unique_ptr<std::vector<uint16_t>> next;
    uint8_t kind = 0;
    if (selection && !selection->ships.empty()) {
        next = std::make_unique<std::vector<uint16_t>>(std::move(selection->ships));
        kind = selection->kind;
    }
    if (selection)
        selection->ships.clear();
    m_ships = std::move(next);
    m_kind = m_ships ? kind : 0;
    // Until the convoy's member chain is walked, the first ship is the current member.
    m_currentMember = 0;
    ++m_generation;
}

uint32_t CSideMenu_Ship::GetSelectedShips(const uint16_t** ships, uint8_t* kind, bool wholeConvoy) const {
    if (kind)
        *kind = m_kind;
    if (!m_ships || m_ships->empty()) {
        if (ships)
            *ships = nullptr;
        return 0;
    }
    if (m_kind == SEL_CONVOY && !wholeConvoy) {
        const uint32_t member = m_currentMember < m_ships->size() ? m_currentMember : 0;
        if (ships)
            *ships = m_ships->data() + member;
        return 1;
    }
    if (ships)
        *ships = m_ships->data();
    return static_cast<uint32_t>(m_ships->size());
}

uint8_t CSideMenu_Ship::GetSelectionKind(uint16_t ship) const {
    if (shown_battle::Get())
        return SEL_BATTLE;
    const CShip* record = SelectedShipRecord(ship);
    if (!record || !g_Fleet.GetLiveConvoy(record->m_convoy))
        return 0;
    // Already showing that convoy: the ship is picked as a single one.
    if (m_ships && !m_ships->empty() && m_kind == SEL_CONVOY) {
        const CShip* shown = SelectedShipRecord(m_ships->front());
        if (shown && shown->m_convoy == record->m_convoy)
            return 0;
    }
    return SEL_CONVOY;
}

const std::vector<uint16_t>* CSideMenu_Ship::GetSelectedShips() const {
    return m_ships && !m_ships->empty() ? m_ships.get() : nullptr;
}

void CSideMenu_Ship::SetDisplayedSailLevel(uint8_t level) { m_displayedSail = level; }

// The deck page's speed display is drawn with the menu's pages.
void CSideMenu_Ship::InvalidateKnots() {}

bool RemoveIndexFromArray(std::vector<uint16_t>& ships, uint16_t value) {
    const auto it = std::find(ships.begin(), ships.end(), value);
    if (it == ships.end())
        return false;
    ships.erase(it);
    return true;
}

CShip* SelectedShipRecord(uint16_t ship) { return g_Fleet.GetLiveShip(ship); }
