#pragma once
// The 100 chart points the missions name by index (map pixels).
#include <cstdint>

struct MissionPoint {
    int32_t x;
    int32_t y;
};

constexpr int kMissionPointCount = 100;
extern const MissionPoint MissionPoints[kMissionPointCount];
