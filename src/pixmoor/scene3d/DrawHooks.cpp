#include "pixmoor/device2d/core/DrawHooks.h"

// No 3D device exists, so there is nothing to hand the pieces to.
void BindTextureHook(int32_t) {}
void SubmitQuadHook(const QuadVertex*) {}
void SubmitClippedQuadHook(const QuadVertex*) {}
void SubmitLineHook(const QuadVertex*) {}
void ClearBufferHook(int32_t, int32_t, int32_t, int32_t) {}

MeshStatistics g_MeshStatistics;

void ResetMeshStatistics() { g_MeshStatistics = MeshStatistics{}; }
