#pragma once
// The polygon path's vertex: the first eight words are a transformed-and-lit device vertex,
// the rest is the path's own working data.
#include <cstdint>

struct PolyVertex {
    float sx, sy;  // screen position in pixels
    float sz;      // camera-space depth
    float rhw;     // 1 / sz
    uint32_t colour;
    uint32_t specular;
    float tu, tv;
    uint32_t unused[6];
    float cx, cy;      // camera-space x and y
    float ox, oy, oz;  // object-space input position
    uint32_t colourKey;
    uint32_t litColour;
};
static_assert(sizeof(PolyVertex) == 84);

// A draw callback: count vertices as a strip or a fan.
using PolygonDrawFn = void (*)(int32_t count, PolyVertex* const* vertices);
