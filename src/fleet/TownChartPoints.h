#pragma once
// Where the 20 towns lie on the sea chart (map pixels): the top-left corner of the 22 x 22
// square the chart draws for the town, and the harbour point where ships lie in port and where
// every voyage to or from the town begins and ends.
#include <cstdint>

#include "common/Indexes.h"

struct TownChartPoint {
    int16_t boxX, boxY;
    int16_t harbourX, harbourY;
};

constexpr int kTownBoxSize = 22;
extern const TownChartPoint g_TownChartPoints[kTownCount];
