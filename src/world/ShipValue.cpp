#include "world/ShipValue.h"

// Built with the shipyard's material table; until then a ship adds nothing to a company value.
int32_t EstimateShipValue(int /*town*/, uint16_t /*ship*/) { return 0; }
