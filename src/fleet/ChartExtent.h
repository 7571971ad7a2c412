#pragma once
// The chart's extent in map pixels.
#include <cstdint>

constexpr int32_t kChartWidth = 2400;
constexpr int32_t kChartHeight = 1800;
