// The sea chain: every moving object at sea (single ships, convoy leaders, weather objects)
// doubly linked in ascending integer x, so that neighbourhood searches can walk it from a
// ship in both directions and stop as soon as the x distance exceeds their window.
#include <cstddef>

#include "fleet/Fleet.h"

void CFleet::LinkIntoSeaChain(uint16_t ship, uint16_t after) {
    const uint16_t capacity = GetShipCapacity();
    if (ship >= capacity)
        return;
    if (after >= capacity) {
        after = m_seaListHead;
        if (after >= capacity)
            return;
    }
    CShip& s = m_ships[ship];
    bool stays = false;
    if (s.m_seaPrev < capacity) {
        const uint16_t prev = s.m_seaPrev;
        const uint16_t next = s.m_seaNext;
        const bool prevPointsBack = m_ships[prev].m_seaNext == ship;
        const bool nextPointsBack = next >= capacity || m_ships[next].m_seaPrev == ship;
        if (prevPointsBack && nextPointsBack) {
            stays = true;
        } else {
            if (prevPointsBack)
                m_ships[prev].m_seaNext = kNone16;
            if (next < capacity && m_ships[next].m_seaPrev == ship)
                m_ships[next].m_seaPrev = kNone16;
            s.m_seaPrev = kNone16;
            s.m_seaNext = kNone16;
        }
    }
    if (!stays && after != ship) {
        const uint16_t oldNext = m_ships[after].m_seaNext;
        s.m_seaPrev = after;
        s.m_seaNext = oldNext;
        m_ships[after].m_seaNext = ship;
        if (oldNext < capacity)
            m_ships[oldNext].m_seaPrev = ship;
    }
    ResortInSeaChain(ship);
}

void CFleet::UnlinkShipChain(uint16_t ship) {
    const uint16_t capacity = GetShipCapacity();
    if (ship >= capacity)
        return;
    CShip& s = m_ships[ship];
    const uint16_t prev = s.m_seaPrev;
    const uint16_t next = s.m_seaNext;
    if (prev < capacity && m_ships[prev].m_seaNext == ship)
        m_ships[prev].m_seaNext = next;
    if (next < capacity && m_ships[next].m_seaPrev == ship)
        m_ships[next].m_seaPrev = prev;
    s.m_seaPrev = kNone16;
    s.m_seaNext = kNone16;
}

void CFleet::ResortInSeaChain(uint16_t ship) {
    const uint16_t capacity = GetShipCapacity();
    if (ship >= capacity)
        return;
    CShip& s = m_ships[ship];
    const int32_t x = ShipX(ship);
    bool movedBack = false;

    // Toward the head while the predecessor's x is not below our own.
    for (size_t guard = 0; guard <= capacity; ++guard) {
        const uint16_t prev = s.m_seaPrev;
        if (prev >= capacity)
            break;
        if (m_ships[prev].m_seaNext != ship) {
            s.m_seaPrev = kNone16;
            break;
        }
        if (ShipX(prev) < x)
            break;
        // prevprev <-> prev <-> ship <-> next  becomes  prevprev <-> ship <-> prev <-> next
        const uint16_t prevPrev = m_ships[prev].m_seaPrev;
        const uint16_t next = s.m_seaNext;
        if (prevPrev < capacity && m_ships[prevPrev].m_seaNext == prev) {
            m_ships[prevPrev].m_seaNext = ship;
            s.m_seaPrev = prevPrev;
        } else {
            s.m_seaPrev = kNone16;
        }
        s.m_seaNext = prev;
        m_ships[prev].m_seaPrev = ship;
        if (next < capacity && m_ships[next].m_seaPrev == ship) {
            m_ships[next].m_seaPrev = prev;
            m_ships[prev].m_seaNext = next;
        } else {
            m_ships[prev].m_seaNext = kNone16;
        }
        movedBack = true;
    }
    if (movedBack)
        return;

    // Toward the tail while the successor's x is below our own.
    for (size_t guard = 0; guard <= capacity; ++guard) {
        const uint16_t next = s.m_seaNext;
        if (next >= capacity)
            break;
        if (m_ships[next].m_seaPrev != ship) {
            s.m_seaNext = kNone16;
            break;
        }
        if (ShipX(next) >= x)
            break;
        // prev <-> ship <-> next <-> nextNext  becomes  prev <-> next <-> ship <-> nextNext
        const uint16_t nextNext = m_ships[next].m_seaNext;
        const uint16_t prev = s.m_seaPrev;
        if (nextNext < capacity && m_ships[nextNext].m_seaPrev == next) {
            m_ships[nextNext].m_seaPrev = ship;
            s.m_seaNext = nextNext;
        } else {
            s.m_seaNext = kNone16;
        }
        s.m_seaPrev = next;
        m_ships[next].m_seaNext = ship;
        if (prev < capacity && m_ships[prev].m_seaNext == ship) {
            m_ships[prev].m_seaNext = next;
            m_ships[next].m_seaPrev = prev;
        } else {
            m_ships[next].m_seaPrev = kNone16;
        }
    }
}
