// The depth, culling, draw-mode and fog switches of 3D drawing, the constant depth and
// colour that the render surface's 2D quads carry, and the developer switch.
#include "pixmoor/scene3d/RenderStateSetters.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/device2d/screen/RenderSurface.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/scene3d/Device3D.h"
#include "pixmoor/scene3d/PolygonPath.h"
#include "pixmoor/scene3d/PrimitiveBatch.h"

#include <algorithm>

uint8_t& CullingEnabled = g_RenderState.cullingEnabled;
uint32_t& ConstantColour = g_RenderState.constantColour;

void GetQuadDepthRange(float* low, float* high) {
    // The render surface of every screen is a CVideoOffscreenTexture.
    const auto* surface = static_cast<const CVideoOffscreenTexture*>(GetRenderSurface());
    *low = surface ? surface->m_DepthLow : 0.0f;
    *high = surface ? surface->m_DepthHigh : 1.0f;
}

void RefreshQuadVertices() {
    if (!GetRenderSurface())
        return;
    float low = 0.0f, high = 1.0f;
    GetQuadDepthRange(&low, &high);
    // The constant depth is held inside the surface's range: with a range of 0 to 1, a depth of
    // 100 becomes 1.
    const float depth = std::max(low, std::min(ConstantZ, high));
    // Entries 0 and 1 keep their depth and colour; only their specular is set, below.
    for (int32_t i = 2; i < 8; ++i) {
        QuadVertices[i].sz = depth;
        QuadVertices[i].rhw = 1.0f / depth;
        QuadVertices[i].colour = ConstantColour;
    }
    // Alpha 255 in the specular colour is the fog factor for no fog.
    for (QuadDeviceVertex& v : QuadVertices)
        v.specular = 0xFF000000u;
}

DOD_API int32_t dod_SetZWrite(int32_t on) {
    // The state is -1 until first set, which counts as off here. Callers pass the returned value
    // back to restore the switch.
    const int32_t wasOn = ZWriteState == 11;
    SetZWriteState(on ? 11 : 12);
    return wasOn;
}

DOD_API uint8_t dod_SetZBufferMode(uint8_t mode) {
    // An unset mode of -1 is returned as 255, and passing that back stores 255, not -1.
    const uint8_t previous = uint8_t(ZBufferMode & 0xFF);
    SetZBufferMode(mode);
    return previous;
}

DOD_API uint8_t dod_EnableBackfaceCulling(uint8_t on) {
    const uint8_t previous = CullingEnabled;
    CullingEnabled = on;
    return previous;
}

DOD_API void dod_SetPolygonDrawMode(int32_t mode) {
    // Any other mode leaves both callbacks as they are; strip and fan change as a pair.
    if (mode != 0 && mode != 1)
        return;
    DrawStripCallback = kPolygonDrawPairs[mode].strip;
    DrawFanCallback = kPolygonDrawPairs[mode].fan;
}

DOD_API int32_t dod_EnableFog(int32_t on) {
    // Like the depth-write switch, a state never set reports off.
    const int32_t wasOn = FogRenderMode == 7;
    SetFogRenderMode(on ? 7 : 8);
    return wasOn;
}

int32_t CheckDebugKeys() { return 0; }
