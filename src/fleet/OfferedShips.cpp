// A ship offered by one player to another: held out of the fleet's lists while the offer is
// open, then back in port with its owner or with the buyer.
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "world/PlayerOffer.h"
#include "world/World.h"

namespace {
constexpr uint16_t kHeld = CPlayerOffer::kOfferedShipState;

// Stops at zero, as the unsigned count would otherwise wrap from 0 to 65535.
void Decrement(uint16_t& count) {
    if (count > 0)
        --count;
}
void Decrement(int32_t& count) {
    if (count > 0)
        --count;
}
}  // namespace

// Accepts only a live ship that belongs to no convoy and is in the port list; on false nothing has
// changed.
bool CFleet::HoldShipForOffer(uint16_t ship) {
    CShip* s = GetLiveShip(ship);
    if (!s || s->m_convoy != kNone16 || !InPortList(ship))
        return false;
    RemoveFromPortList(ship);
    s->m_nextInList = kNone16;
    s->m_state = kHeld;
    s->m_changeFlags |= SHIP_CHANGED_STATE;
    Views().shipList->OnShipStateChanged(ship, s->m_state);
    return true;
}

// Works only on a ship in the held state and puts it at the head of the port list, not back at its
// former place.
bool CFleet::ReleaseOfferedShip(uint16_t ship) {
    CShip* s = GetLiveShip(ship);
    if (!s || s->m_state != kHeld)
        return false;
    s->m_state = kShipStateInPort;
    s->m_changeFlags |= SHIP_CHANGED_STATE;
    s->m_nextInList = m_portListHead;
    m_portListHead = ship;
    Views().shipList->OnShipStateChanged(ship, s->m_state);
    return true;
}

bool CFleet::HandOverOfferedShip(uint16_t ship, uint8_t seller, uint8_t buyer) {
    CShip* s = GetLiveShip(ship);
    if (!s || s->m_state != kHeld || seller >= g_World.GetTraderCount() || buyer >= g_World.GetTraderCount())
        return false;
    CTrader& from = *g_World.GetTrader(seller);
    CTrader& to = *g_World.GetTrader(buyer);
    // This fails when the ship is not in the seller's list, so a wrong seller is turned away
    // before anything has changed.
    if (!UnlinkShip(from.m_firstShip, &CShip::m_nextOfOwner, ship))
        return false;
    // The menu is told while the ship still carries its old owner and the held state.
    Views().shipSideMenu->OnShipRemoved(ship, s->m_state);
    s->m_nextOfOwner = to.m_firstShip;
    to.m_firstShip = ship;
    s->m_owner = buyer;
    s->m_changeFlags |= SHIP_CHANGED_OWNER | SHIP_CHANGED_CARGO;
    Decrement(from.m_usableShips);
    Decrement(from.m_shipCount);
    ++to.m_usableShips;
    ++to.m_shipCount;
    // Must come while the state is still kHeld, since the release refuses any other state.
    ReleaseOfferedShip(ship);
    return true;
}
