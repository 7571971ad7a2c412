// What the guild asks before its own orders are in: the computer traders' planners call this
// and, while it refuses, post no guild entry.
#include <cstdint>

#include "world/Town.h"

int32_t CTown::GetGuildEntryFee(uint16_t /*trader*/) const { return INT32_MAX; }
