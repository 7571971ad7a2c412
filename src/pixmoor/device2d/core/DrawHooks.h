#pragma once
// The hooks of the 3D half that 2D drawing calls; the 3D half defines them.
//
// The draw hooks of the primitive pipeline. They hand what the render surface prepares
// (quads, clipped quads, lines, clears, the texture to bind) to the 3D device when one was
// created, and do nothing otherwise; the library itself never creates one.
#include <cstdint>

struct QuadVertex {
    float x, y, z;
    float u, v;
};

// Submits a pending primitive batch. The batches exist only with a 3D device; without one
// this returns at once, and the callers keep calling it where a batch would be drawn first.
void FlushPrimitiveBatch();
// Rebuilds the polygon path's copy of the current transform.
void UpdatePolygonTransform();
// Writes the constant depth (clamped to the render surface's 2D depth range) and colour into
// the render surface's quad vertices; nothing while there is no render surface.
void RefreshQuadVertices();
// Forgets both batch buffers (without freeing).
void ResetPrimitiveBatches();

// Texture id -1 binds no texture.
void BindTextureHook(int32_t textureId);
// Four corners: top-left, top-right, bottom-right, bottom-left.
void SubmitQuadHook(const QuadVertex* corners);
void SubmitClippedQuadHook(const QuadVertex* corners);
void SubmitLineHook(const QuadVertex* ends);
void ClearBufferHook(int32_t flags, uint32_t colour, float depth);

// The render surface's scene bracket and fog colour, answered by the device. Without one a
// scene is never begun (0).
int32_t DeviceBeginScene();
void DeviceEndScene();
void DeviceSetFogColour(uint32_t colour);

// The per-frame counters of mesh drawing, set to 0 at every flip: draw blocks culled, draw
// blocks drawn, and vertices lit on the direct path.
struct MeshStatistics {
    uint32_t culled = 0;
    uint32_t drawn = 0;
    uint32_t litVertices = 0;
};
extern MeshStatistics g_MeshStatistics;
void ResetMeshStatistics();
