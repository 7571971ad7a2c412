#pragma once
// The sixteen places on the chart (map pixels) where pirate bands keep their home.
#include <cstdint>

struct BandPosition {
    int16_t x, y;
};
constexpr int kBandPositionCount = 16;
inline constexpr BandPosition kBandPositions[kBandPositionCount] = {
    {117, 1499}, {140, 1699}, {181, 600},  {233, 1244}, {267, 436},   {618, 1428}, {689, 1334}, {764, 388},
    {854, 1205}, {865, 1285}, {946, 1165}, {965, 990},  {1066, 1152}, {1309, 876}, {1660, 332}, {1941, 319},
};
