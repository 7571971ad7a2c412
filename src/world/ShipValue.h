#pragma once
// What a ship is worth: its materials at base prices, scaled by its hull condition.
#include <cstdint>

int32_t EstimateShipValue(int town, uint16_t ship);
