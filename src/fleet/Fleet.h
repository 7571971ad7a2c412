#pragma once
// The store of everything that sails: ships, convoys, captains, pirate bands, weather.
#include <cstdint>

class CFleet {
public:
    // Per-tick state machine of every ship and convoy.
    void Tick(uint32_t tick);
    // Ship indexes are valid below the ship capacity (none exist until the ship pool does).
    uint16_t GetShipCapacity() const { return 0; }
    // Owner byte of a ship, 255 when the index is not a ship.
    uint8_t GetShipOwner(uint16_t /*ship*/) const { return 255; }
};

extern CFleet g_Fleet;
