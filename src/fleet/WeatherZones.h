#pragma once
// Where the weather control places storms and icebergs: rectangles in navigation cells. (The
// winter's town positions are the harbour points of g_TownChartPoints.)
#include <cstdint>

// A storm's cell is (x + r1 x dx / 32768, y + r2 x dy / 32768); the group sets its chance.
struct StormZone {
    int16_t x, y, dx, dy;
    uint8_t group;
};
constexpr int kStormZoneCount = 14;
inline constexpr StormZone kStormZones[kStormZoneCount] = {
    {208, 130, 87, 81, 1},  {250, 212, 71, 131, 1}, {64, 385, 55, 30, 1},  {63, 409, 61, 39, 1},
    {48, 130, 159, 221, 2}, {72, 353, 107, 31, 2},  {322, 273, 68, 79, 2}, {441, 81, 121, 31, 2},
    {448, 113, 53, 22, 2},  {30, 30, 154, 99, 3},   {345, 233, 44, 39, 3}, {391, 233, 47, 94, 3},
    {384, 113, 63, 119, 3}, {384, 30, 55, 83, 3},
};

// An iceberg zone: its weight, the days of the year between which it stays closed, its cells.
struct IcebergZone {
    int16_t weight, closedFrom, closedTo;
    int16_t x, y, dx, dy;
};
constexpr int kIcebergZoneCount = 4;
inline constexpr IcebergZone kIcebergZones[kIcebergZoneCount] = {
    {51, 90, 330, 24, 35, 191, 95},
    {21, 90, 364, 101, 131, 114, 90},
    {5, 59, 364, 215, 199, 120, 23},
    {21, 59, 364, 96, 242, 146, 73},
};
