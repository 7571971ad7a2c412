// Lines and polygons drawn one at a time outside a scene: the exports check what they are
// given and hand it to the render destination; the render surface feeds the polygon path.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/DrawState.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/device2d/screen/RenderSurface.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/device2d/texture/VideoTextureList.h"
#include "pixmoor/scene3d/PolygonPath.h"
#include "pixmoor/scene3d/PrimitiveBatch.h"
#include "pixmoor/scene3d/Transform.h"

#include <bit>
#include <cstring>

namespace {

// Without indices a polygon has at most eight corners; with them at most the work area's.
constexpr int32_t kPlainCornerLimit = 8;

// One end of a line or one polygon corner in a common form, so the drawing code need not know
// which vertex layout the caller used.
struct Corner {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Fetches corner i through the index list if there is one, otherwise by position. A negative
// offset marks a field the layout lacks: the colour then stays ConstantColour, and u and v stay 0.
Corner ReadCorner(const PrimitiveCorners& c, int32_t i) {
    const uint32_t at = c.indices ? c.indices[i] : uint32_t(i);
    // The product is formed in size_t so that a large index cannot wrap in 32 bits. Index 5 with a
    // stride of 24 reads from byte 120.
    const uint8_t* p = c.base + size_t(at) * size_t(c.stride);
    Corner r{};
    // Copied bytewise, since the caller's stride need not keep the fields aligned; x, y and z fill
    // in one go because they are adjacent.
    std::memcpy(&r.x, p, 12);
    r.colour = ConstantColour;
    if (c.colourAt >= 0)
        std::memcpy(&r.colour, p + c.colourAt, 4);
    if (c.uvAt >= 0) {
        std::memcpy(&r.u, p + c.uvAt, 4);
        std::memcpy(&r.v, p + c.uvAt + 4, 4);
    }
    return r;
}

// Copies the corners into the work area in strip order: 0, 1, n-1, 2, n-2, ...
template <typename Place> void CopyStripOrder(const PrimitiveCorners& c, Place place) {
    BindTextureHook(c.uvAt >= 0 ? GetCurrentTextureId() : -1);
    // The two ends walk towards each other, which turns the outline of a convex polygon into a
    // strip. With five corners the slots receive 0, 1, 4, 2, 3, giving the triangles 0-1-4, 1-4-2
    // and 4-2-3.
    int32_t lo = 1, hi = c.count - 1, slot = 0;
    auto put = [&](int32_t corner) {
        PolyVertex& v = g_PolygonWork.slots[slot++];
        const Corner k = ReadCorner(c, corner);
        v.colour = k.colour;
        v.specular = 0xFF000000u;
        v.tu = k.u;
        v.tv = k.v;
        // The caller's place decides where the position goes: model coordinates for the 3D path,
        // finished screen coordinates for the 2D path.
        place(v, k);
    };
    put(0);
    while (lo <= hi) {
        put(lo++);
        // Tested again because lo has just moved. With four corners lo passes hi after corner 2,
        // which would otherwise be placed twice.
        if (lo <= hi)
            put(hi--);
    }
}

// Compares the bit patterns as signed integers. For positive floats this gives the same order as
// comparing the values, and a negative z has its sign bit set, so it sorts below a positive near
// plane. A z equal to near is inside.
bool InsideNear(float z) { return !(std::bit_cast<int32_t>(z) < std::bit_cast<int32_t>(g_NearZ)); }

// Cuts the line a-b where its depth crosses plane, keeping the part on the kept side.
void CutAtDepth(Corner& a, Corner& b, float plane, bool keepAbove) {
    // A point exactly on the plane counts as kept, so an end already cut to this plane is not cut
    // again.
    const bool aIn = keepAbove ? a.z >= plane : a.z <= plane;
    const bool bIn = keepAbove ? b.z >= plane : b.z <= plane;
    // Nothing to cut when both ends lie on the same side. That includes both being outside, which
    // the caller has to rule out beforehand.
    if (aIn == bIn)
        return;
    Corner& out = aIn ? b : a;
    const Corner& in = aIn ? a : b;
    // The fraction of the way from the kept end to the other. The depths lie on different sides,
    // so the divisor is not 0. With the plane at 1, in.z 3 and out.z -1, t is -2 / -4 = 0.5.
    const float t = (plane - in.z) / (out.z - in.z);
    out.x = in.x + (out.x - in.x) * t;
    out.y = in.y + (out.y - in.y) * t;
    // Set to the plane itself rather than interpolated, so that rounding cannot leave the end just
    // short of it.
    out.z = plane;
}

// Resolved anew at each draw, so a changed render destination takes effect with the next
// primitive.
CMemoryTexture* Destination() { return ResolveSurfaceHandle(dod_GetRenderDest()); }

// Describes the caller's array without copying it, so the vertices and indices must outlive the
// draw call.
PrimitiveCorners Corners(const void* base, int32_t stride, int32_t colourAt, int32_t uvAt,
                         const uint32_t* indices, int32_t count) {
    return PrimitiveCorners{static_cast<const uint8_t*>(base), stride, colourAt, uvAt, indices, count};
}

// Shared body of the polygon exports. It returns 0 for missing arrays or a corner count out of
// range; otherwise the stride comes from the vertex type and the destination draws.
template <typename V>
int32_t Poly(bool is2D, const V* vertices, const uint32_t* indices, int32_t count, int32_t colourAt,
             int32_t uvAt, bool indexed) {
    // The copy fills one work slot per corner, so the count must be bounded before it starts.
    const int32_t limit = indexed ? kPolygonMaxCorners : kPlainCornerLimit;
    if (!vertices || (indexed && !indices) || count < 3 || count > limit)
        return 0;
    const PrimitiveCorners c = Corners(vertices, int32_t(sizeof(V)), colourAt, uvAt, indices, count);
    return is2D ? Destination()->Draw2dPolygon(c) : Destination()->Draw3dPolygon(c);
}

}  // namespace

int32_t CVideoOffscreenTexture::Draw3dLine(const PrimitiveCorners& ends) {
    Corner a = ReadCorner(ends, 0), b = ReadCorner(ends, 1);
    TransformPoint(&a.x, &a.y, &a.z);
    TransformPoint(&b.x, &b.y, &b.z);
    // A line wholly before near or wholly beyond far is dropped here, because CutAtDepth leaves a
    // line alone when both ends are outside.
    if ((a.z < g_NearZ && b.z < g_NearZ) || (a.z > g_FarZ && b.z > g_FarZ))
        return 0;
    // One line may need both cuts. With near 1 and far 100, ends at depths -10 and 210 become 1
    // and 210, then 1 and 100.
    CutAtDepth(a, b, g_NearZ, true);
    CutAtDepth(a, b, g_FarZ, false);
    // The projection below divides by z, so the depths are checked once more after the cuts.
    if (!InsideNear(a.z) || !InsideNear(b.z))
        return 0;
    QuadVertex line[2];
    for (int32_t i = 0; i < 2; ++i) {
        const Corner& k = i ? b : a;
        // Perspective projection: with centre 320 and scale 320, x 2 at depth 4 lands on 480.
        line[i] = {g_ProjCentreX + g_ProjScaleX * k.x / k.z, g_ProjCentreY + g_ProjScaleY * k.y / k.z, k.z, 0,
                   0};
    }
    SubmitLineHook(line);
    return 1;
}

int32_t CVideoOffscreenTexture::Draw3dPolygon(const PrimitiveCorners& corners) {
    CopyStripOrder(corners, [](PolyVertex& v, const Corner& k) {
        v.ox = k.x;
        v.oy = k.y;
        v.oz = k.z;
    });
    // TransformPolygonVertices takes no arguments and finds its corner count here, so this must be
    // set before the call.
    g_PolygonWork.transformCount = corners.count;
    TransformPolygonVertices();
    return 1;
}

int32_t CVideoOffscreenTexture::Draw2dPolygon(const PrimitiveCorners& corners) {
    CopyStripOrder(corners, [](PolyVertex& v, const Corner& k) {
        // Positions are already on the screen and only take the blit scale, so the transform is
        // bypassed and the slots go straight to SubmitPolygon. The depth is a divisor for rhw and
        // so has to be nonzero.
        v.sx = k.x * g_BlitScaleXf;
        v.sy = k.y * g_BlitScaleYf;
        v.sz = k.z;
        v.rhw = 1.0f / k.z;
    });
    SubmitPolygon(corners.count);
    return 1;
}

DOD_API int32_t dod_3dLine(const Vertex3D* a, const Vertex3D* b) {
    if (!a || !b)
        return 0;
    // The two vertices may lie anywhere in memory, while ReadCorner steps by a stride, so they are
    // copied side by side first.
    const Vertex3D ends[2] = {*a, *b};
    return Destination()->Draw3dLine(Corners(ends, sizeof(Vertex3D), -1, -1, nullptr, 2));
}

DOD_API int32_t dod_3dLine_COL(const Vertex3D_COL* a, const Vertex3D_COL* b) {
    if (!a || !b)
        return 0;
    const Vertex3D_COL ends[2] = {*a, *b};
    // The colour follows the three position floats, hence offset 12.
    return Destination()->Draw3dLine(Corners(ends, sizeof(Vertex3D_COL), 12, -1, nullptr, 2));
}

// Builds eight exports per dimension, differing in vertex layout and in whether indices are used.
// The numbers are byte offsets of colour and texture coordinates, -1 for none: either one alone
// follows the position at 12, and with both the coordinates move to 16.
#define KV_POLY_EXPORTS(dim, is2D)                                                                           \
    DOD_API int32_t dod_##dim##Poly(const Vertex3D* v, int32_t n) {                                          \
        return Poly(is2D, v, nullptr, n, -1, -1, false);                                                     \
    }                                                                                                        \
    DOD_API int32_t dod_##dim##Poly_COL(const Vertex3D_COL* v, int32_t n) {                                  \
        return Poly(is2D, v, nullptr, n, 12, -1, false);                                                     \
    }                                                                                                        \
    DOD_API int32_t dod_##dim##Poly_UV(const Vertex3D_UV* v, int32_t n) {                                    \
        return Poly(is2D, v, nullptr, n, -1, 12, false);                                                     \
    }                                                                                                        \
    DOD_API int32_t dod_##dim##Poly_COLUV(const Vertex3D_COLUV* v, int32_t n) {                              \
        return Poly(is2D, v, nullptr, n, 12, 16, false);                                                     \
    }                                                                                                        \
    DOD_API int32_t dod_##dim##Poly_indexed_dw(const Vertex3D* v, const uint32_t* i, int32_t n) {            \
        return Poly(is2D, v, i, n, -1, -1, true);                                                            \
    }                                                                                                        \
    DOD_API int32_t dod_##dim##Poly_COL_indexed_dw(const Vertex3D_COL* v, const uint32_t* i, int32_t n) {    \
        return Poly(is2D, v, i, n, 12, -1, true);                                                            \
    }                                                                                                        \
    DOD_API int32_t dod_##dim##Poly_UV_indexed_dw(const Vertex3D_UV* v, const uint32_t* i, int32_t n) {      \
        return Poly(is2D, v, i, n, -1, 12, true);                                                            \
    }                                                                                                        \
    DOD_API int32_t dod_##dim##Poly_COLUV_indexed_dw(const Vertex3D_COLUV* v, const uint32_t* i,             \
                                                     int32_t n) {                                            \
        return Poly(is2D, v, i, n, 12, 16, true);                                                            \
    }

KV_POLY_EXPORTS(3d, false)
KV_POLY_EXPORTS(2d, true)
#undef KV_POLY_EXPORTS
