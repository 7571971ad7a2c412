#pragma once
// Positions, sizes and offsets of the 2D layer.
#include <cstdint>

struct Point3 {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;

    friend bool operator==(const Point3&, const Point3&) = default;
};
