#pragma once
// Records of the 3D exports as callers see them. The vertex records, the bounding box and the
// projection record have their final layout; the scene's objects, lights and meshes stay
// opaque to the callers, who only hold their addresses.
#include <cstdint>

struct WorldObject;
struct ZObject;
struct LightRecord;
struct QuorlMesh;
struct RotatedPoint;
struct SceneStatistics;

struct Vertex3D {
    float x, y, z;
};
struct Vertex3D_COL {
    float x, y, z;
    uint32_t colour;
};
struct Vertex3D_UV {
    float x, y, z, u, v;
};
struct Vertex3D_COLUV {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// A box in object space: a corner and the extents along the three axes.
struct BoundingBox {
    float ox, oy, oz;
    float ex, ey, ez;
};
// A vertex of an indexed set: its position record (position and colour), and the places of
// its u and v in the set's table of values.
struct IndexedVertex {
    uint8_t position, u, v;
};

// The projection as the 2D layer reads it: [0], [1] the x and y scale and [4], [5] the
// projection centre in viewport pixels, [2], [3] their reciprocals; [6] to [11] the same
// scales, reciprocals and centre in screen pixels.
struct ProjectionData {
    float values[12];
};
