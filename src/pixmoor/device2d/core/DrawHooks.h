#pragma once
// The hooks of the 3D half that 2D drawing calls; the 3D half defines them.
//
// The draw hooks of the primitive pipeline. Without a 3D device they take what the render
// surface prepares (quads, clipped quads, lines, clears, the texture to bind) and draw
// nothing; the render surface still prepares every piece so that a device could be given
// the same calls.
#include <cstdint>

struct QuadVertex {
    float x, y, z;
    float u, v;
};

// Submits a pending primitive batch. No batch buffers exist without a 3D device, so this
// returns at once; the callers keep calling it where a batch would have to be drawn first.
void FlushPrimitiveBatch();
// Forgets both batch buffers (without freeing).
void ResetPrimitiveBatches();

// Texture id -1 binds no texture.
void BindTextureHook(int32_t textureId);
// Four corners: top-left, top-right, bottom-right, bottom-left.
void SubmitQuadHook(const QuadVertex* corners);
void SubmitClippedQuadHook(const QuadVertex* corners);
void SubmitLineHook(const QuadVertex* ends);
void ClearBufferHook(int32_t left, int32_t top, int32_t right, int32_t bottom);

// The per-frame counters of mesh drawing, set to 0 at every flip.
struct MeshStatistics {
    uint32_t meshes = 0;
    uint32_t polygons = 0;
    uint32_t vertices = 0;
};
extern MeshStatistics g_MeshStatistics;
void ResetMeshStatistics();
