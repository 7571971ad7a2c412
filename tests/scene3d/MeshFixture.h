#pragma once
// A small mesh for the drawing and object file tests: a kind-101 object whose one point group
// holds a triangle facing the camera, drawn in palette colour 7.
#include "SceneFixture.h"

#include "pixmoor/scene3d/Hierarchy.h"
#include "pixmoor/scene3d/MeshHandlers.h"
#include "pixmoor/scene3d/ObjectMemory.h"

#include <cstring>

// Gives o the triangle, in its own group's blocks. With uv, the triangle carries texture
// coordinates and takes texture slot 0.
inline void GiveTriangleMesh(WorldObject* o, uint32_t colour, float maxDistance, bool uv = false) {
    AllocationGroup* group = FindAllocationGroup(o);
    o->kind = 101;
    o->maxDistanceSq = maxDistance;
    auto* points = static_cast<float*>(AllocGroupBlock(group, kMeshBlockBytes));
    std::memset(points, 0, kMeshBlockBytes);
    const float corners[3][3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            points[(SoaOffsetTable[i] + 16 * c) / 4] = corners[i][c];
    o->pointBlock = points;
    o->pointCount = 3;
    auto* palette = static_cast<uint32_t*>(AllocGroupBlock(group, 1024));
    std::memset(palette, 0, 1024);
    palette[7] = colour;
    o->extraBlock = palette;
    // The point group (next at 8), then the triangle in strip order, then its coordinates
    // (0, 1), (1, 0), (1, 1).
    unsigned char records[48] = {kPointGroup, 0, 2, 0, 8, 0, 0, 0, kPolygonList, 0, 0, 3, 0, 0, 0, 0,
                                 0,           7, 1, 7, 2, 7, 0, 0};
    const float coordinates[6] = {0, 1, 1, 0, 1, 1};
    std::memcpy(records + 24, coordinates, sizeof coordinates);
    records[9] = uv ? 2 : 0;
    const int32_t bytes = uv ? 48 : 24;
    auto* list = static_cast<unsigned char*>(AllocGroupBlock(group, bytes));
    std::memcpy(list, records, size_t(bytes));
    o->polygons = list;
}
