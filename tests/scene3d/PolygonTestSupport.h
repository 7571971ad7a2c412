#pragma once
// Helpers of the polygon path tests: vertices placed in the work area and the vertex lists
// read back from the recording device.
#include "SceneFixture.h"

#include <bit>
#include <cstring>
#include <vector>

// A vertex given in screen space at depth sz.
inline PolyVertex ScreenVertex(float sx, float sy, float sz = 1.0f, uint32_t colour = 0xFFFFFFFFu) {
    PolyVertex v{};
    v.sx = sx;
    v.sy = sy;
    v.sz = sz;
    v.rhw = 1.0f / sz;
    v.colour = colour;
    return v;
}

// A vertex given in camera space, projected as the path projects it.
inline PolyVertex CameraVertex(float x, float y, float z, uint32_t colour = 0xFFFFFFFFu) {
    PolyVertex v{};
    v.cx = x;
    v.cy = y;
    v.sz = z;
    v.colour = colour;
    if (!(std::bit_cast<int32_t>(z) < std::bit_cast<int32_t>(g_NearZ))) {
        v.rhw = 1.0f / z;
        v.sx = x * g_ProjScaleX * v.rhw + g_ProjCentreX;
        v.sy = y * g_ProjScaleY * v.rhw + g_ProjCentreY;
    }
    return v;
}

// Places the corners (already in strip order) in the work area and submits them.
inline void Submit(const std::vector<PolyVertex>& corners) {
    for (size_t i = 0; i < corners.size(); ++i)
        g_PolygonWork.slots[i] = corners[i];
    SubmitPolygon(int32_t(corners.size()));
}

// Boundary-order corners in the work area's strip order: c0, c1, c(n-1), c2, c(n-2), ...
inline std::vector<PolyVertex> StripOrder(const std::vector<PolyVertex>& boundary) {
    std::vector<PolyVertex> strip;
    size_t lo = 1, hi = boundary.size() - 1;
    strip.push_back(boundary[0]);
    while (lo <= hi) {
        strip.push_back(boundary[lo++]);
        if (lo <= hi)
            strip.push_back(boundary[hi--]);
    }
    return strip;
}

inline kvplat::TLWords Words(const PolyVertex& v) {
    kvplat::TLWords w;
    std::memcpy(w.data(), &v, sizeof w);
    return w;
}

inline float F(uint32_t word) { return std::bit_cast<float>(word); }

// Every strip and fan the device drew, in order.
inline std::vector<std::vector<kvplat::TLWords>> Drawn(const kvplat::RecordingDevice& device) {
    std::vector<std::vector<kvplat::TLWords>> lists;
    for (const kvplat::D3DRecord& r : device.Log())
        if (r.call == kvplat::D3DCall::Strip || r.call == kvplat::D3DCall::Fan)
            lists.push_back(r.vertices);
    return lists;
}
