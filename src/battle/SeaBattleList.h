#pragma once
// The list of running sea battles. So far only the battle speed of a fleet ship, which the
// battle ships and the pirates read.
#include <cstdint>

class CSeaBattleList {
public:
    // Battle speed of a fleet ship from its class, hull, load and captain; 1 for a ship
    // without capacity or maximum hull (or not a ship).
    static uint32_t GetShipSpeed(uint32_t shipIndex);
};
