/*
 * Resets a pool entry for reuse, releases its route and works out its 16-bit index from its
 * address in the fleet's ship array.
 */
#include "fleet/Ship.h"

#include "fleet/Fleet.h"
#include "fleet/RoutePointList.h"

const int32_t g_WeaponWeight[kShipWeaponKinds] = {1000, 1000, 2000, 2000, 2000, 1000};
const int32_t g_WeaponStrength[kShipWeaponKinds] = {9, 10, 22, 24, 30, 18};
const int32_t g_NormalCrewByClass[4] = {10, 16, 30, 24};
const int32_t g_CrewPerLevelByClass[4] = {3, 5, 8, 10};

void CShip::Init(uint32_t now) {
    // Must come before the reset, which overwrites the route pointer and would leak an owned
    // route.
    DropRoute();
    *this = CShip();
    m_arrivalTick = now;
    m_lastDecisionTick = now;
}

void CShip::DropRoute() {
    if (m_routeOwned && m_route)
        delete m_route;
    m_route = nullptr;
    m_routeOwned = 0;
}

uint16_t CShip::GetIndex() const {
    const CShip* base = g_Fleet.m_ships.data();
    if (this < base || this >= base + g_Fleet.m_ships.size())
        return kNone16;
    return static_cast<uint16_t>(this - base);
}
