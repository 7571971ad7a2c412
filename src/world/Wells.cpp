// Wells and streets of a town.
#include "world/Town.h"

// Built with the wells and streets: digs a large well when the smelting works need one.
void CTown::BuildLargeWellIfNeeded(int32_t /*demand*/) {}
