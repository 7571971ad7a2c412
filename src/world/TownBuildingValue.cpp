#include "world/Town.h"

// Built with the building-type table of the town's lots; until then a building adds nothing.
int32_t CTown::GetBuildingValue(uint16_t /*lot*/) const { return 0; }
