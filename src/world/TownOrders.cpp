// What the guild and the shipyard ask before their own orders are in: the computer traders'
// planners call these and, while they refuse, post no guild entry and order no ship.
#include <cstdint>

#include "world/Town.h"

int32_t CTown::GetGuildEntryFee(uint16_t /*trader*/) const { return INT32_MAX; }

bool CTown::CanBuildShipType(int /*type*/) const { return false; }

bool CTown::GetShipBuildCosts(uint16_t /*trader*/, int /*type*/) const { return false; }
