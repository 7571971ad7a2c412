#pragma once
// The polygon handlers of object meshes: list polygons over the mesh vertex buffer, tree
// polygons through a small transform cache, camera-facing sprites; and vertex lighting.
#include "pixmoor/scene3d/WorldObject.h"

#include <cstdint>

// Polygon record kinds: list polygon, sprite, tree polygon, and the point group of a list.
constexpr uint8_t kPolygonList = 4;
constexpr uint8_t kPolygonSprite = 8;
constexpr uint8_t kPolygonTree = 20;
constexpr uint8_t kPointGroup = 120;
constexpr int32_t kSpriteRecordBytes = 68;

// What the handlers read while one level of one object is drawn.
struct MeshDrawContext {
    const WorldObject* object = nullptr;  // placement, texture list
    const unsigned char* points = nullptr;
    const unsigned char* normals = nullptr;
    const uint32_t* palette = nullptr;  // 256 colours, or null for white
};
extern MeshDrawContext g_MeshContext;

using MeshPolygonHandler = void (*)(const unsigned char* record);
// Indexed by kind / 4.
extern const MeshPolygonHandler MeshPolygonHandlers[8];

void DrawListPolygon(const unsigned char* record);
void DrawTreePolygon(const unsigned char* record);
void DrawSprite(const unsigned char* record);
// Marks every entry of the tree cache empty (transform key all ones, colour key 0).
void ResetTreeCache();

// The lit colour of an unlit colour for a camera-space unit normal; to be called inside the
// pipeline's rounding mode.
uint32_t LightVertex(const float* normal, uint32_t colour);
// How many times the lights were evaluated (for the cache's checks).
extern uint32_t g_LightEvaluations;
