// The convoy operations the fleet tick calls. Wrapping a single ship is built, so that the
// pass never drops a pirate or a town attacker for want of it; the rest is filled in with the
// convoys: until then no convoy is freed or broken up, and a convoy neither departs nor moves.
#include "fleet/Fleet.h"

uint16_t CFleet::AllocateConvoyFor(uint16_t& listHead, uint16_t ship) {
    if (ship >= GetShipCapacity())
        return kNone16;
    const uint16_t index = TakeConvoyEntry();
    if (index == kNone16)
        return kNone16;
    CShip& s = m_ships[ship];
    CConvoy& c = m_convoys[index];
    c.m_next = listHead;
    listHead = index;
    c.m_owner = s.m_owner;
    c.m_classMask = s.m_class;
    c.m_currentTown = s.m_currentTown;
    c.m_originTown = s.m_originTown;
    c.m_destTown = s.m_destTown;
    c.m_capacity = s.m_capacity;
    c.m_changeFlags |= CONVOY_CHANGED_OWNER;
    s.m_convoy = index;
    c.m_firstMember = ship;
    c.m_leader = ship;
    c.m_flags = CONVOY_PRIVATE;
    c.UpdateFromMembers();
    c.m_changeFlags |= CONVOY_CHANGED_CREATED;
    c.m_timer = 256;
    c.m_state = s.m_state;
    c.m_voyageMoney = 0;
    c.m_farX = 0;
    c.m_farY = 0;
    c.m_expeditionWord = 0;
    return index;
}
void CFleet::FreeConvoy(uint16_t /*convoy*/) {}
void CFleet::LeaveConvoy(uint16_t /*ship*/) {}
void CFleet::DissolveConvoy(uint16_t /*convoy*/) {}

bool CConvoy::Depart() { return false; }
int CConvoy::MoveStep(bool /*every32*/) { return 1; }
void CConvoy::TradeAtRouteStop() {}

// Without convoys to join, the ship sails on its own.
bool CShip::JoinWaitingConvoy(uint16_t& /*next*/) { return false; }
