#pragma once
// The ship states the fleet's passes and the sailing commands handle by name (a ship's m_state).
#include <cstdint>

namespace ShipState {
enum : uint16_t {
    kIdle = 0,
    kWaiting = 1,
    kLeaving = 2,
    kEntering = 3,
    kToShipyard = 4,
    kRepaired = 5,
    kQueuedForRepair = 6,
    kHarbourGuard = 8,
    kHarbourGuardToo = 9,
    kLaidUp = 10,
    kAtSeaToo = 14,
    kSunk = 15,
    kExpedition = 17,
};
}  // namespace ShipState
