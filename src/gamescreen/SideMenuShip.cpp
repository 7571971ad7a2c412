#include "gamescreen/SideMenuShip.h"

#include "fleet/Fleet.h"
#include "townview/ShownBattle.h"

#include <algorithm>

CSideMenu_Ship* g_ShipMenu = nullptr;

CSideMenu_Ship::CSideMenu_Ship() : CMenuBase("CSideMenu_Ship") { Reset(); }

CSideMenu_Ship::~CSideMenu_Ship() = default;

std::string CSideMenu_Ship::GetClassName() const { return "CSideMenu_Ship"; }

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

void CSideMenu_Ship::ResetCaptions() {}
void CSideMenu_Ship::OnMouse(const Point3& point, int32_t code) { CMenuBase::OnMouse(point, code); }
void CSideMenu_Ship::Tick() { CMenuBase::Tick(); }
void CSideMenu_Ship::RenderToTexture() { CMenuBase::RenderToTexture(); }
void CSideMenu_Ship::BeginClose() { CMenuBase::BeginClose(); }
void CSideMenu_Ship::BeginOpen() { CMenuBase::BeginOpen(); }
void CSideMenu_Ship::OnCloseFinished() { CMenuBase::OnCloseFinished(); }
void CSideMenu_Ship::OnOpenFinished() { CMenuBase::OnOpenFinished(); }
bool CSideMenu_Ship::CanFormConvoy() const { return false; }
void CSideMenu_Ship::ShowPageWidgets(bool) {}
bool CSideMenu_Ship::RefreshConvoyMembers(bool) { return true; }
bool CSideMenu_Ship::PruneSelection() { return true; }
void CSideMenu_Ship::UpdateHoverRow() {}
bool CSideMenu_Ship::IsShipInspectable(uint16_t) const { return false; }
void CSideMenu_Ship::RefreshPage() {}
void CSideMenu_Ship::ShowConvoyOfShip() {}
void CSideMenu_Ship::EnableButtons() {}
void CSideMenu_Ship::OnShipRemoved(uint16_t, uint16_t) {}
void CSideMenu_Ship::OnConvoyRemoved(uint16_t) {}
void CSideMenu_Ship::InvalidateTable() {}

void CSideMenu_Ship::OpenTradeWindow() { ++m_tradeWindowOpens; }
void CSideMenu_Ship::SyncTrading() {}
void CSideMenu_Ship::OnCrewPage() {}
void CSideMenu_Ship::OnDeckPage() {}
void CSideMenu_Ship::SetBattleSpeed(uint8_t) {}
void CSideMenu_Ship::OnRoutePage() {}
void CSideMenu_Ship::LayoutRouteRows() {}
void CSideMenu_Ship::ApplyTownChoice() {}
void CSideMenu_Ship::OnRouteStopDropped() {}
void CSideMenu_Ship::OnTownChosen(uint8_t) {}
void CSideMenu_Ship::FormConvoy(bool, uint8_t) {}
void CSideMenu_Ship::JoinConvoy(uint16_t) {}
void CSideMenu_Ship::AskConvoyQuestion() {}
int32_t CSideMenu_Ship::OnConvoyQuestion(int32_t) { return 0; }
void CSideMenu_Ship::UpdateDepartureText() {}

bool RemoveIndexFromArray(std::vector<uint16_t>& ships, uint16_t value) {
    const auto it = std::find(ships.begin(), ships.end(), value);
    if (it == ships.end())
        return false;
    ships.erase(it);
    return true;
}

CShip* SelectedShipRecord(uint16_t ship) { return g_Fleet.GetLiveShip(ship); }
