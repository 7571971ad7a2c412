// The exports of the 3D scene that are not built yet: meshes, vertex sets, polygons, the
// scene pass, the sort table, fog and the render-state setters answer their failure value
// (0, null, or -3 for the vertex sets). The clear goes to the render destination.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/texture/MemoryTexture.h"
#include "pixmoor/device2d/texture/StandingObjects.h"

// ---- meshes, vertex buffers and polygons ----
DOD_API int32_t dod_DrawIndexedTriangleListVB(const uint8_t*, int32_t) { return -3; }
DOD_API int32_t dod_DrawTriangleListVB(int32_t) { return -3; }
DOD_API int32_t dod_SetVertexBuffer_COLUV(const Vertex3D_COLUV*, int32_t, const BoundingBox*) { return -3; }
DOD_API int32_t dod_SetIndexedVertexBuffer(const Vertex3D*, int32_t, const float*, int32_t,
                                           const IndexedVertex*, int32_t, const BoundingBox*) {
    return -3;
}
DOD_API int32_t dod_IsBBoxVisible(const BoundingBox*) { return 0; }

// ---- what the 2D layer's 3D pass calls ----
DOD_API void dod_Begin3D() {}
DOD_API void dod_Finish3D() {}

DOD_API int32_t dod_ClearBuffer(int32_t flags, uint32_t colour, float depth) {
    ResolveSurfaceHandle(dod_GetRenderDest())->Clear(uint32_t(flags), colour, depth);
    return 0;
}
