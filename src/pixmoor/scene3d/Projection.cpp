// The projection state computed by the active viewport, and the projection exports. The
// exports act on the viewport of the current render surface; with no screen open they act on
// the library's own viewport, whose screen size follows its viewport size.
#include "pixmoor/device2d/core/Projection.h"

#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/screen/RenderSurface.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/scene3d/PrimitiveBatch.h"

#include <cmath>
#include <cstdint>
#include <limits>

int32_t g_ScreenW = 640, g_ScreenH = 480;
// These references point into g_RenderState, so copying that struct whole carries the integer
// scales along; the float scales beside them are separate globals and must be copied on their own.
int32_t& g_BlitScaleX = g_RenderState.scaleX;
int32_t& g_BlitScaleY = g_RenderState.scaleY;
int32_t& g_BlitScaled = g_RenderState.scaling;
float g_BlitScaleXf = 1.0f, g_BlitScaleYf = 1.0f;
float g_ProjScaleX = 256.0f, g_ProjScaleY = -256.0f;
float g_YAxis = -1.0f;
float g_ProjCentreX = 320.0f, g_ProjCentreY = 240.0f;
float g_NearZ = 0.1f, g_FarZ = 100.0f, g_InvFarZ = 1.0f / 100.0f, g_InvNearZ = 1.0f / 0.1f;
float g_LodDistanceScale = 6.25f;
float g_ClipMaxX = 639.0f, g_ClipMaxY = 479.0f;
float g_FrustumPlanes[6][4];
float& ConstantZ = g_RenderState.constantZ;

namespace {

// Screen size x 65536 / viewport size in 64 bits, kept within the i32 range.
int32_t BlitScale(int32_t screen, int32_t viewport) {
    // The result is 16.16 fixed point: a 640-pixel screen over a 320-pixel viewport gives 131072,
    // which is 2.0. The viewport size must not be zero; Apply calls this only with sizes of at
    // least 1.
    const int64_t v = int64_t(screen) * 65536 / viewport;
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

void SetPlane(float* plane, float a, float b, float c) {
    // Unit normals make a plane's value a true distance, so a sphere's radius can be added to it
    // directly. The fourth term is zero because the side planes pass through the eye.
    const float length = std::sqrt(a * a + b * b + c * c);
    plane[0] = a / length;
    plane[1] = b / length;
    plane[2] = c / length;
    plane[3] = 0.0f;
}

CRenderViewport& LibraryViewport() {
    static CRenderViewport viewport;
    return viewport;
}

// The viewport the exports act on.
CViewport& TargetViewport() {
    if (CMemoryTexture* surface = GetRenderSurface())
        return static_cast<CVideoOffscreenTexture*>(surface)->m_Viewport;
    CRenderViewport& own = LibraryViewport();
    // Another viewport that is already active keeps its place; the library's own one is activated
    // only when there is none.
    if (!g_ActiveViewport)
        own.Activate();
    return own;
}

}  // namespace

void CViewport::Apply() {
    // The order matters: the blit scales come before the centre that uses them, the planes are
    // built from the finished scales, centre and depth range, and UpdatePolygonTransform runs once
    // all of them are set.
    g_ScreenW = screenWidth;
    g_ScreenH = screenHeight;
    const int32_t width = viewportRight - viewportLeft;
    const int32_t height = viewportBottom - viewportTop;
    if (width < 1 || height < 1) {
        g_BlitScaleX = g_BlitScaleY = 65536;
    } else {
        g_BlitScaleX = BlitScale(screenWidth, width);
        g_BlitScaleY = BlitScale(screenHeight, height);
    }
    g_BlitScaleXf = float(g_BlitScaleX) * (1.0f / 65536.0f);
    g_BlitScaleYf = float(g_BlitScaleY) * (1.0f / 65536.0f);
    // Two scales of 1.0 combine to 65536 and turn scaling off; 131072 with 65536 gives 196608 and
    // leaves it on.
    g_BlitScaled = (g_BlitScaleX | g_BlitScaleY) == 65536 ? 0 : 1;

    // With a 640-pixel screen, a viewport width of 320 and zoomX 256 this is 640 x 256 / 320 = 512
    // pixels. The vertical scale also takes the sign of yAxis.
    g_ProjScaleX = float(screenWidth) * zoomX / float(width);
    g_ProjScaleY = float(screenHeight) * yAxis * zoomY / float(height);
    g_YAxis = yAxis;
    g_ProjCentreX = float(centreX) * g_BlitScaleXf;
    g_ProjCentreY = float(centreY) * g_BlitScaleYf;
    g_NearZ = nearZ;
    // A far distance of at least 0.1 keeps the reciprocal finite and no greater than about 10.
    g_FarZ = farZ < 0.1f ? 0.1f : farZ;
    g_InvFarZ = 1.0f / g_FarZ;
    const float m = g_ProjScaleX > g_ProjScaleY ? g_ProjScaleX : g_ProjScaleY;
    // For m = 256 the ratio is 2.5 and the scale 6.25. Below 0.64 in magnitude the division is
    // skipped and the scale is 1.
    if (std::fabs(m / 640.0f) < 0.001f) {
        g_LodDistanceScale = 1.0f;
    } else {
        const float q = 640.0f / m;
        g_LodDistanceScale = q * q;
    }
    g_InvNearZ = g_NearZ < 0.00001f ? 1.0f : 1.0f / g_NearZ;
    g_ClipMaxX = float(screenWidth - 1);
    g_ClipMaxY = float(screenHeight - 1);

    float(&p)[6][4] = g_FrustumPlanes;
    // Every plane points inwards: a point gives a negative value when it lies outside.
    p[0][0] = 0.0f, p[0][1] = 0.0f, p[0][2] = 1.0f, p[0][3] = -g_NearZ;
    p[1][0] = 0.0f, p[1][1] = 0.0f, p[1][2] = -1.0f, p[1][3] = g_FarZ;
    // Left edge: x x scale + z x centre >= 0 means a screen x of at least 0. With scale 256 and
    // centre 320, the point x = -1.25, z = 1 lies exactly on it.
    SetPlane(p[2], g_ProjScaleX, 0.0f, g_ProjCentreX);
    SetPlane(p[3], -g_ProjScaleX, 0.0f, float(screenWidth) - g_ProjCentreX);
    SetPlane(p[4], 0.0f, g_ProjScaleY, g_ProjCentreY);
    SetPlane(p[5], 0.0f, -g_ProjScaleY, float(screenHeight) - g_ProjCentreY);

    UpdatePolygonTransform();
}

DOD_API int32_t dod_SetZoomFactor(float zoomX, float zoomY, float) {
    // Vertices in the batch are already transformed, so they are sent out before the projection
    // changes under them.
    FlushPrimitiveBatch();
    TargetViewport().SetZoom(zoomX, zoomY);
    return 1;
}

// The constant depth, then the fog table, follow the near distance.
DOD_API int32_t dod_SetScreenDimensions(int32_t left, int32_t top, int32_t width, int32_t height, float nearZ,
                                        float farZ) {
    FlushPrimitiveBatch();
    CViewport& viewport = TargetViewport();
    viewport.SetViewport(left, top, width, height, nearZ, farZ);
    if (&viewport == &LibraryViewport())
        viewport.SetScreenSize(width, height);
    dod_SetConstantZVal(nearZ);
    return int32_t(BuildFogTable());
}

DOD_API int32_t dod_Set3DOrigin(int32_t x, int32_t y) {
    FlushPrimitiveBatch();
    TargetViewport().SetCentre(x, y);
    return 0;
}

DOD_API int32_t dod_SetYAxis(int32_t mode) {
    FlushPrimitiveBatch();
    TargetViewport().SetYAxis(mode);
    return 0;
}

DOD_API float dod_SetConstantZVal(float z) {
    // An equal value leaves the quads alone; z is then also the previous value, so the return
    // value means the same on both paths.
    if (z == ConstantZ)
        return z;
    const float previous = ConstantZ;
    ConstantZ = z;
    RefreshQuadVertices();
    return previous;
}

DOD_API ProjectionData* dod_GetProjectionData(ProjectionData* out) {
    if (!out)
        return nullptr;
    float* v = out->values;
    // The first six values have the blit scale divided out, the last six are in screen pixels. A
    // scale of 512 with a blit scale of 2 gives 256 in v[0] and 512 in v[6].
    v[0] = g_ProjScaleX / g_BlitScaleXf;
    v[1] = g_ProjScaleY / g_BlitScaleYf;
    v[2] = 1.0f / v[0];
    v[3] = 1.0f / v[1];
    v[4] = g_ProjCentreX / g_BlitScaleXf;
    v[5] = g_ProjCentreY / g_BlitScaleYf;
    v[6] = g_ProjScaleX;
    v[7] = g_ProjScaleY;
    v[8] = 1.0f / g_ProjScaleX;
    v[9] = 1.0f / g_ProjScaleY;
    v[10] = g_ProjCentreX;
    v[11] = g_ProjCentreY;
    return out;
}
