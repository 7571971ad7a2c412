#pragma once
// The object hierarchy: rotations from cached sines and cosines, world matrices down the
// tree, sub-object node trees into the node work buffer, and the vertex group transforms
// into the mesh vertex buffer, each in a plain and a vector form.
#include "pixmoor/scene3d/WorldObject.h"

#include <cstdint>

// A node's per-frame record in the node work buffer (80 bytes).
struct NodeWork {
    float matrix[3][4];
    float translation[4];
    float pivot[4];
};
static_assert(sizeof(NodeWork) == 80);

// What dod_RotatePointBuffer writes per point; screen x and y only when not nearer than near.
struct RotatedPoint {
    float x, y, z;
    float cx, cy, cz;
    float sx, sy;
};
static_assert(sizeof(RotatedPoint) == 32);

// The head of a run of skinned points: its last point index, the work offsets of its one or
// two nodes (-1: one node), then packs of four points {x[4], y[4], z[4], weight[4]}.
struct SkinnedRunHeader {
    int32_t last;
    int32_t node1;
    int32_t node2;
    int32_t unused;
};
constexpr int32_t kSkinnedGroupEnd = -1;
constexpr int32_t kSkinnedBlockEnd = -2;
constexpr int32_t kSkinnedPackBytes = 64;

// The mesh vertex buffer: six blocks of 128 vertices, structure-of-arrays in packs of four.
constexpr int32_t kMeshBlockBytes = 1536;
constexpr int32_t kMeshGroupPoints = 128;
extern uint32_t SoaOffsetTable[128];
void BuildSoaOffsetTable();
// The start of block 1..6 of the mesh vertex buffer.
float* MeshBlock(int32_t block);

using RotationBuilder = void (*)(RotationAngle* rotation, float (*local)[4]);
using MatrixProduct = void (*)(const float (*a)[4], const float (*b)[4], float (*out)[4]);
using NodeTreeTransform = void (*)(ObjectNode* node, const float (*parentMatrix)[4],
                                   const float* parentTranslation);
// Points 0..last of a 1536-byte section into blocks 2 and 1.
using GroupTransform = void (*)(const float (*matrix)[4], const float* translation, const float* section,
                                int32_t last);
// One skinned run from vertex first on (into blocks 2 and 1, its normals into block 3, or into
// block 5); false when its nodes or its place in the buffer are refused.
using SkinnedTransform = bool (*)(const SkinnedRunHeader* run, int32_t first);
// Points 0..last of block 5 moved along a light's toLight onto the plane {a, b, c, d} (camera
// space) into blocks 2 and 1.
using ShadowProjection = void (*)(const float* plane, const float* toLight, int32_t last);

struct TransformRoutineTable {
    RotationBuilder rotation[8];        // slots 0..7: orders 0..5, then two that leave the matrix
    MatrixProduct product;              // 8: A x B
    MatrixProduct productSwapped;       // 9: B x A
    NodeTreeTransform nodeTree;         // 10
    GroupTransform group;               // 11
    GroupTransform groupNormals;        // 12
    GroupTransform groupShadow;         // 13
    SkinnedTransform skinned;           // 14
    SkinnedTransform skinnedNormals;    // 15
    SkinnedTransform skinnedShadow;     // 16
    ShadowProjection shadowProjection;  // 17
};
extern TransformRoutineTable TransformRoutines;
// The plain and the vector forms of slots 8..17.
extern const TransformRoutineTable kPlainTransformRoutines;
extern const TransformRoutineTable kSseTransformRoutines;
// Puts the vector forms in slots 8..17 when the processor feature word has SSE.
void SelectSseRoutines();

// Recomputes the sines and cosines of changed angles (compared as bit patterns) and builds
// the local matrix by the record's rotation order.
void UpdateLocalMatrix(WorldObject* object);
// The world root: local matrix (unless flag 0x8000) and a world translation that makes the
// world's position the camera.
void PlaceWorldRoot(WorldObject* world);
// worldMatrix = parent x local; the translation through the parent, with the pivot.
void PlaceUnderParent(WorldObject* object, const WorldObject* parent);
// The active world's tree without drawing; nothing without an active world.
void RecalcHierarchy();
void TransformNodeTree(ObjectNode* node, const WorldObject* parent);
// The node record at a work offset, or null when the offset is refused.
const NodeWork* NodeWorkAt(int32_t offset);
// A point through one node: matrix x (p - pivot) + translation.
void SkinPoint(const NodeWork& node, const float* p, float* out);
// Point lane of a pack {x[4], y[4], z[4], weight[4]} into p, and skinned into out: through n1
// alone, or weighted between n1 and n2.
void SkinPackPoint(const float* pack, int32_t lane, const NodeWork& n1, const NodeWork* n2, float* p,
                   float* out);
// The four-lane constants of the vector forms, on a 32-byte boundary.
struct SseConstantLayout {
    uint32_t laneMask1[4], laneMask01[4], laneMask2[4];
    float one[4], oneAgain[4], two[4];
    uint32_t sign[4];
    float projScaleX[4], projScaleY[4], projCentreX[4], projCentreY[4];
    float matrix[9][4];  // the object's matrix entries and translation, broadcast at each call
    float translation[3][4];
};
extern SseConstantLayout* SseConstantBlock;
// Lays the block out at the first 32-byte boundary of its area and fills the constant lanes.
void ResetSseConstantBlock();
// The four-lane projection values, refreshed before each frame.
void LoadSseProjectionConstants();
