#pragma once
// A ship's route: the chart points it steers to in turn (signed 16-bit map pixels).
#include <cstdint>
#include <vector>

struct RoutePoint {
    int16_t x = 0;
    int16_t y = 0;
    bool operator==(const RoutePoint&) const = default;
};

struct RoutePointList {
    std::vector<RoutePoint> m_points;

    int32_t Count() const { return static_cast<int32_t>(m_points.size()); }
};
