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

// Gives o a node tree of one node, turned a quarter about z, and the triangle above as one
// skinned run with the node's weight 1: its corners land at (1, -1), (1, 1) and (-1, 0) in
// the object's plane. Its normals (1, 0, 0) turn with the node to (0, 1, 0). With lit, the
// group brings its normals and the triangle is lit.
inline void GiveSkinnedTriangle(WorldObject* o, uint32_t colour, bool lit) {
    GiveTriangleMesh(o, colour, 1.0e6f);
    AllocationGroup* group = FindAllocationGroup(o);
    o->kind = 100;
    auto* node = static_cast<ObjectNode*>(AllocGroupBlock(group, sizeof(ObjectNode)));
    std::memset(node, 0, sizeof *node);
    node->flags = 6;  // the matrix as given
    const float quarter[3][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};
    std::memcpy(node->localMatrix, quarter, sizeof quarter);
    o->rootNode = node;
    // One run {last 2, node at 0, no second node}, its pack, the group end and the block end.
    const float corners[3][3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    for (void** block : {&o->pointBlock, &o->secondPointBlock}) {
        auto* b = static_cast<unsigned char*>(AllocGroupBlock(group, 16 + 64 + 16 + 16));
        std::memset(b, 0, 112);
        const int32_t heads[3][4] = {{2, 0, -1, 0}, {-1, 0, 0, 0}, {-2, 0, 0, 0}};
        std::memcpy(b, heads[0], 16);
        std::memcpy(b + 80, heads[1], 16);
        std::memcpy(b + 96, heads[2], 16);
        float pack[16] = {};
        for (int i = 0; i < 3; ++i) {
            for (int c = 0; c < 3; ++c)
                pack[c * 4 + i] = block == &o->pointBlock ? corners[i][c] : (c == 0 ? 1.0f : 0.0f);
            pack[12 + i] = 1.0f;
        }
        std::memcpy(b + 16, pack, sizeof pack);
        *block = b;
    }
    auto* list = static_cast<unsigned char*>(o->polygons);
    list[3] = lit ? 1 : 0;
    list[9] = lit ? 1 : 0;
}
