#include "battle/SeaBattleList.h"

#include <algorithm>

#include "battle/BattleShip.h"
#include "fleet/Fleet.h"

uint32_t CSeaBattleList::GetShipSpeed(uint32_t shipIndex) {
    const CShip* ship = g_Fleet.GetShip(shipIndex);
    if (!ship || ship->m_capacity == 0 || ship->m_maxHull == 0)
        return 1;
    const int64_t hullFactor =
        std::clamp<int64_t>(int64_t{ship->m_hull} * 179 / ship->m_maxHull + 113, 166, 256);
    // A load past 6.7 times the capacity would make the factor negative: such a ship stands.
    const int64_t loadFactor =
        std::max<int64_t>(4096 - int64_t{ship->m_cargoLoad} * 614 / ship->m_capacity, 0);
    const int64_t base = g_ShipClassSpeed[ship->Class()];
    int64_t speed = hullFactor * ((loadFactor * base) >> 12) >> 10;
    if (const CCaptain* captain = BattleCaptain(*ship))
        speed = speed * (CaptainNavigation(*captain) + 2550) / 2550;
    return static_cast<uint32_t>(speed);
}
