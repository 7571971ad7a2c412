#include "fleet/Fleet.h"

CFleet g_Fleet;

// Filled in with the ship and convoy state machine.
void CFleet::Tick(uint32_t /*tick*/) {}
