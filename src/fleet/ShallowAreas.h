#pragma once
// The three shallow waters where a cog or a holk does not follow a chase (chart pixels).
#include <algorithm>
#include <cstdint>
#include <iterator>

struct ShallowArea {
    int32_t x0, x1, y0, y1;
};
inline constexpr ShallowArea kShallowAreas[] = {
    {2235, 2290, 358, 534},
    {1479, 1564, 1300, 1520},
    {615, 715, 1490, 1680},
};

// Whether the point lies in one of the areas; the pursuit counts the borders out, the hunting
// pirates' choice of prey counts them in.
inline bool InShallowArea(int32_t x, int32_t y, bool bordersInside = false) {
    return std::any_of(std::begin(kShallowAreas), std::end(kShallowAreas), [=](const ShallowArea& a) {
        return bordersInside ? x >= a.x0 && x <= a.x1 && y >= a.y0 && y <= a.y1
                             : x > a.x0 && x < a.x1 && y > a.y0 && y < a.y1;
    });
}
