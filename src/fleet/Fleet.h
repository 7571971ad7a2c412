#pragma once
// The store of everything that sails: ships, convoys, captains, pirate bands, weather.
#include <cstdint>

class CFleet {
public:
    // Per-tick state machine of every ship and convoy.
    void Tick(uint32_t tick);
};

extern CFleet g_Fleet;
