#include "fleet/Fleet.h"

CFleet g_Fleet;

// Filled in with the ship and convoy state machine.
void CFleet::Tick(uint32_t /*tick*/) {}

// Filled in with the shipyard operations, once ships can be under construction or repair.
void CFleet::AdvanceShipConstruction(uint8_t /*town*/, int32_t /*work*/) {}
void CFleet::AdvanceShipRepairs(uint8_t /*town*/, int32_t /*work*/) {}
