// The exports of the 3D scene. No 3D device exists, so the scene holds no worlds, objects,
// lights, meshes or vertex sets yet: each of those entry points answers its failure value
// (0, null, or -3 for the vertex sets). The few the 2D layer calls in its 3D pass do their
// share: the zoom and the viewport are kept for the projection record, the clear goes to the
// render destination, and a scene pass draws nothing because no world is active.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/RenderState.h"
#include "pixmoor/device2d/screen/RenderSurface.h"
#include "pixmoor/device2d/texture/MemoryTexture.h"
#include "pixmoor/device2d/texture/StandingObjects.h"

namespace {

// The projection parameters the exports set: zoom in viewport pixels per unit, the viewport
// size and the projection centre in viewport pixels (the centre of the viewport).
struct ProjectionParams {
    float zoomX = 256.0f;
    float zoomY = 256.0f;
    int32_t viewportWidth = 640;
    int32_t viewportHeight = 480;
    int32_t centreX = 320;
    int32_t centreY = 240;
    float nearZ = 0.1f;
    float farZ = 100.0f;
};
ProjectionParams g_projection;

CVideoOffscreenTexture* ActiveRenderSurface() {
    return static_cast<CVideoOffscreenTexture*>(GetRenderSurface());
}

// Screen pixels per viewport pixel along one axis: the render surface's screen size over the
// viewport size, 1 without a render surface or for an empty viewport.
float ScreenScale(int32_t screenSize, int32_t viewportSize) {
    if (screenSize <= 0 || viewportSize < 1)
        return 1.0f;
    return float(int32_t((int64_t(screenSize) * 65536) / viewportSize)) * (1.0f / 65536.0f);
}

}  // namespace

// ---- meshes, vertex buffers and polygons ----
DOD_API void dod_DrawQuorlMesh(QuorlMesh*, const uint32_t*) {}
DOD_API int32_t dod_GetLocalTextureList(const QuorlMesh*, uint32_t*, int32_t) { return 0; }
DOD_API void dod_FreeQuorlMesh(QuorlMesh*) {}
DOD_API QuorlMesh* dod_LoadQuorlMesh(const char*) { return nullptr; }
DOD_API int32_t dod_DrawMesh(void*) { return -3; }
DOD_API int32_t dod_DrawIndexedTriangleListVB(const uint8_t*, int32_t) { return -3; }
DOD_API int32_t dod_DrawTriangleListVB(int32_t) { return -3; }
DOD_API int32_t dod_SetVertexBuffer_COLUV(const Vertex3D_COLUV*, int32_t, const BoundingBox*) { return -3; }
DOD_API int32_t dod_SetIndexedVertexBuffer(const Vertex3D*, int32_t, const float*, int32_t,
                                           const IndexedVertex*, int32_t, const BoundingBox*) {
    return -3;
}
DOD_API int32_t dod_IsBBoxVisible(const BoundingBox*) { return 0; }
DOD_API int32_t dod_3dLine(const Vertex3D*, const Vertex3D*) { return 0; }
DOD_API int32_t dod_3dLine_COL(const Vertex3D_COL*, const Vertex3D_COL*) { return 0; }
DOD_API int32_t dod_3dPoly(const Vertex3D*, int32_t) { return 0; }
DOD_API int32_t dod_3dPoly_COL(const Vertex3D_COL*, int32_t) { return 0; }
DOD_API int32_t dod_3dPoly_COLUV(const Vertex3D_COLUV*, int32_t) { return 0; }
DOD_API int32_t dod_3dPoly_UV(const Vertex3D_UV*, int32_t) { return 0; }
DOD_API int32_t dod_3dPoly_indexed_dw(const Vertex3D*, const uint32_t*, int32_t) { return 0; }
DOD_API int32_t dod_3dPoly_COL_indexed_dw(const Vertex3D_COL*, const uint32_t*, int32_t) { return 0; }
DOD_API int32_t dod_3dPoly_COLUV_indexed_dw(const Vertex3D_COLUV*, const uint32_t*, int32_t) { return 0; }
DOD_API int32_t dod_3dPoly_UV_indexed_dw(const Vertex3D_UV*, const uint32_t*, int32_t) { return 0; }
DOD_API int32_t dod_2dPoly(const Vertex3D*, int32_t) { return 0; }
DOD_API int32_t dod_2dPoly_COL(const Vertex3D_COL*, int32_t) { return 0; }
DOD_API int32_t dod_2dPoly_COLUV(const Vertex3D_COLUV*, int32_t) { return 0; }
DOD_API int32_t dod_2dPoly_UV(const Vertex3D_UV*, int32_t) { return 0; }
DOD_API int32_t dod_2dPoly_indexed_dw(const Vertex3D*, const uint32_t*, int32_t) { return 0; }
DOD_API int32_t dod_2dPoly_COL_indexed_dw(const Vertex3D_COL*, const uint32_t*, int32_t) { return 0; }
DOD_API int32_t dod_2dPoly_COLUV_indexed_dw(const Vertex3D_COLUV*, const uint32_t*, int32_t) { return 0; }
DOD_API int32_t dod_2dPoly_UV_indexed_dw(const Vertex3D_UV*, const uint32_t*, int32_t) { return 0; }
DOD_API void dod_RotatePointBuffer(WorldObject*, RotatedPoint*, int32_t) {}

// ---- transforms, worlds, objects, lights, fog and depth ----
DOD_API void dod_3dTrans_FromObject(const WorldObject*) {}
DOD_API void dod_3dTrans_LoadIdentityMatrix() {}
DOD_API void dod_3dTrans_LoadMatrix(const float*) {}
DOD_API void dod_3dTrans_SetPivotPoint(float, float, float) {}
DOD_API void dod_3dTrans_SetTranslation(float, float, float) {}
DOD_API void dod_3dTrans_SetLightMatrix(const float*) {}
DOD_API WorldObject* dod_AddChildObject(WorldObject*, WorldObject*, float, float, float, int32_t, float) {
    return nullptr;
}
DOD_API LightRecord* dod_AddDirectionalLight(float, float, float, uint32_t, uint32_t) { return nullptr; }
DOD_API WorldObject* dod_AddNullObject(WorldObject*, float, float, float, int32_t, float) { return nullptr; }
DOD_API LightRecord* dod_AddPointLight(float, float, float, uint32_t, uint32_t, float) { return nullptr; }
DOD_API int32_t dod_AddZObjectToObject(ZObject*, WorldObject*) { return 0; }
DOD_API intptr_t dod_RemoveZObject(ZObject*, WorldObject*) { return 0; }
DOD_API int32_t dod_CleanupSorttable() { return 0; }
DOD_API WorldObject* dod_CloneObject(WorldObject*) { return nullptr; }
DOD_API WorldObject* dod_CreateWorld() { return nullptr; }
DOD_API WorldObject* dod_SetActiveWorld(WorldObject*) { return nullptr; }
DOD_API int32_t dod_FreeWorld(WorldObject*) { return 0; }
DOD_API uint32_t dod_DisableSortFlags(uint32_t) { return 0; }
DOD_API void dod_DrawSingleObject(WorldObject*) {}
DOD_API int32_t dod_EnableFog(int32_t) { return 0; }
DOD_API uint32_t dod_EnableSortFlags(uint32_t) { return 0; }
DOD_API uint8_t dod_EnableBackfaceCulling(uint8_t) { return 0; }
DOD_API int32_t dod_InitSorttable(int32_t, int32_t) { return 0; }
DOD_API WorldObject* dod_LoadObject(const char*, uint32_t, double) { return nullptr; }
DOD_API int32_t dod_FreeObject(WorldObject*) { return 0; }
DOD_API int32_t dod_FreeZObject(ZObject*) { return 0; }
DOD_API void dod_FreeAllObjects() {}
DOD_API ZObject* dod_LoadZObject(const char*, uint32_t, double) { return nullptr; }
DOD_API void dod_RecalcHirarchy() {}
DOD_API int32_t dod_RemoveChildObject(WorldObject*) { return 0; }
DOD_API int32_t dod_RemoveLight(LightRecord*) { return 0; }
DOD_API void dod_SetFogColor(uint32_t) {}
DOD_API uint32_t dod_SetFogExp(float) { return 0; }
DOD_API uint32_t dod_SetFogExp2(float) { return 0; }
DOD_API uint32_t dod_SetFogLinear(float, float) { return 0; }
DOD_API LightRecord* dod_SetLightColor(LightRecord*, uint32_t) { return nullptr; }
DOD_API uint32_t dod_SetLightColorAmbient(uint32_t) { return 0; }
DOD_API int32_t dod_SetLightDirection(LightRecord*, float, float, float) { return 0; }
DOD_API int32_t dod_SetLightPosition(LightRecord*, float, float, float) { return 0; }
DOD_API void dod_SetPolygonDrawMode(int32_t) {}
DOD_API int32_t dod_Set3DOrigin(int32_t, int32_t) { return 0; }
DOD_API float dod_SetSortScaleValue(float) { return 0.0f; }
DOD_API int32_t dod_SetYAxis(int32_t) { return 0; }
DOD_API uint8_t dod_SetZBufferMode(uint8_t) { return 0; }
DOD_API int32_t dod_SetZWrite(int32_t) { return 0; }

// ---- what the 2D layer's 3D pass calls ----
DOD_API void dod_Begin3D() {}
DOD_API void dod_Finish3D() {}

DOD_API int32_t dod_SetZoomFactor(float zoomX, float zoomY, float) {
    FlushPrimitiveBatch();
    g_projection.zoomX = zoomX;
    g_projection.zoomY = zoomY;
    return 1;
}

DOD_API int32_t dod_ClearBuffer(int32_t flags, uint32_t colour, float depth) {
    ResolveSurfaceHandle(dod_GetRenderDest())->Clear(uint32_t(flags), colour, depth);
    return 0;
}

// No world is ever active, so the scene is never begun: the render state it would change for
// the pass is left as it was.
DOD_API int32_t dod_DrawScene(SceneStatistics*) { return 0; }

DOD_API float dod_SetConstantZVal(float z) {
    const float previous = g_RenderState.constantZ;
    g_RenderState.constantZ = z;
    return previous;
}

// The viewport origin is always 0, 0; the third and fourth values are its size, and the
// projection centre moves to the viewport's middle.
DOD_API int32_t dod_SetScreenDimensions(int32_t, int32_t, int32_t right, int32_t bottom, float nearZ,
                                        float farZ) {
    FlushPrimitiveBatch();
    g_projection.viewportWidth = right;
    g_projection.viewportHeight = bottom;
    g_projection.centreX = right / 2;
    g_projection.centreY = bottom / 2;
    g_projection.nearZ = nearZ;
    g_projection.farZ = farZ;
    if (CVideoOffscreenTexture* surface = ActiveRenderSurface()) {
        surface->m_Viewport.m_Rect = DodRect{0, 0, right, bottom};
        surface->m_Viewport.m_ConstantZ = nearZ;
    }
    dod_SetConstantZVal(nearZ);
    return 0;
}

DOD_API ProjectionData* dod_GetProjectionData(ProjectionData* out) {
    if (!out)
        return nullptr;
    const ProjectionParams& p = g_projection;
    int32_t screenWidth = p.viewportWidth;
    int32_t screenHeight = p.viewportHeight;
    if (CVideoOffscreenTexture* surface = ActiveRenderSurface()) {
        if (surface->m_Viewport.m_ScreenWidth > 0 && surface->m_Viewport.m_ScreenHeight > 0) {
            screenWidth = surface->m_Viewport.m_ScreenWidth;
            screenHeight = surface->m_Viewport.m_ScreenHeight;
        }
    }
    const float scaleX = ScreenScale(screenWidth, p.viewportWidth);
    const float scaleY = ScreenScale(screenHeight, p.viewportHeight);
    // Screen y grows downwards while camera y grows upwards: the y scale is negative.
    const float projX = p.zoomX * scaleX;
    const float projY = -p.zoomY * scaleY;
    const float centreX = float(p.centreX) * scaleX;
    const float centreY = float(p.centreY) * scaleY;
    float* v = out->values;
    v[0] = projX / scaleX;
    v[1] = projY / scaleY;
    v[2] = 1.0f / v[0];
    v[3] = 1.0f / v[1];
    v[4] = centreX / scaleX;
    v[5] = centreY / scaleY;
    v[6] = projX;
    v[7] = projY;
    v[8] = 1.0f / projX;
    v[9] = 1.0f / projY;
    v[10] = centreX;
    v[11] = centreY;
    return out;
}
