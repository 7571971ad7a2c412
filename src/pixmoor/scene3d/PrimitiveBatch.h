#pragma once
// The primitive batch: two buffers of transformed vertices, u16 triangle indices and a run
// list, filled by the triangle-list and mesh paths and flushed before anything else touches
// the render target. The batches exist only while a 3D device does.
#include "pixmoor/device2d/core/RenderState.h"

#include <cstdint>

// A transformed vertex as the batch keeps it (the first eight words of a PolyVertex).
struct BatchVertex {
    float sx, sy, sz, rhw;
    uint32_t colour, specular;
    float tu, tv;
};
static_assert(sizeof(BatchVertex) == 32);

constexpr int32_t kBatchVertices = 2048;
constexpr int32_t kBatchRunBytes = 2048;
constexpr int32_t kBatchIndices = 6144;

struct PrimitiveBatch {
    int32_t unused0 = 0;
    int32_t runStart = -1;  // run-list position just after the run being filled
    int32_t runState = -1;
    BatchVertex* writePointer = nullptr;
    BatchVertex* vertexArray = nullptr;
    int32_t unused1 = 0;
    int32_t vertexCount = 0;
    int32_t runCount = 0;     // bytes used in runs
    int32_t foggedCount = 0;  // leading vertices whose fog is computed
    int32_t indexCount = 0;
    uint8_t* runs = nullptr;  // pairs {3, triangle count}
    uint16_t* indices = nullptr;
};

// Whether the batch triangle a, b, c faces the screen: the screen-space cross product, times
// the y-axis sign and stored as f32, has its sign bit clear.
bool FacesScreen(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c);

extern PrimitiveBatch* CurrentBatch;
extern PrimitiveBatch* OtherBatch;

// Installs the two batches with their own arrays when none are; 1.
int32_t InitPrimitiveBatches();
// Adds count triangles (3 x count indices) to the current batch and counts them into the run
// list. False, with nothing added, when there is no batch or they do not fit.
bool AddBatchTriangles(const uint16_t* indices, int32_t count);
// Fogs the vertices added since the last call.
void FogNewBatchVertices();
// Writes each vertex's specular colour: the fog factor in its alpha byte.
void ApplyVertexFog(BatchVertex* first, int32_t count);
// Index in the current batch of the current vertex set's first vertex, -1 when none is there.
extern int32_t BatchBase;
void ForgetBatchVertexBuffer();

// The fog table: entry i holds the fog factor (255 none, 0 full) of camera depth
// i x far / 4096. Set while it cannot be used, every vertex gets the factor 255.
constexpr int32_t kFogTableSize = 4096;
extern uint8_t FogTable[kFogTableSize];
extern int32_t FogTableUnusable;
extern uint32_t& FogColour;
// Rebuilds the fog table when the fog parameters or the far distance differ from those it was
// last built for, and hands the colour to the render surface; the fog colour.
uint32_t BuildFogTable();

// The render-state codes: fog render mode 8 off, 7 on; depth writes 11 on, 12 off; the
// depth-buffer mode. -1 until first set. Each switch writes only a changed value.
extern int32_t& FogRenderMode;
extern int32_t& ZWriteState;
extern int32_t& ZBufferMode;
// Non-zero culls back faces of triangle lists.
extern uint8_t& CullingEnabled;
// The 3D constant colour (the blitters keep their own copy).
extern uint32_t& ConstantColour;
void SetFogRenderMode(int32_t code);
void SetZWriteState(int32_t code);
void SetZBufferMode(int32_t mode);
