// Per-vertex fog: a 4096-entry table of fog factors by camera depth, filled for linear fog
// only (the exponential modes are stored but fog nothing), looked up for every vertex that
// enters the primitive batch.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/device2d/screen/RenderSurface.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/scene3d/PrimitiveBatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

uint8_t FogTable[kFogTableSize];
int32_t FogTableUnusable = 1;
uint32_t& FogColour = g_RenderState.fogColour;

namespace {

// The parameters the table was last built for. The far distance is among them: the table's
// entries stand for fractions of it, so a new far distance needs a new table.
struct FogCache {
    int32_t mode = 0;
    float start = 0.0f, end = 0.0f, density = 0.0f;
    uint32_t colour = 0;
    float farZ = 0.0f;
};
FogCache g_fogCache;

bool CacheHolds(const RenderState& r) {
    const FogCache& c = g_fogCache;
    return c.mode == r.fogMode && c.start == r.fogStart && c.end == r.fogEnd && c.density == r.fogDensity &&
           c.colour == r.fogColour && c.farZ == g_FarZ;
}

void BuildLinearTable(float start, float end) {
    const float step = g_FarZ / 4096.0f;
    int32_t i = 0;
    float z = 0.0f;
    if (start > 0.0f) {
        do {
            FogTable[i++] = 255;
            z += step;
        } while (!(start <= z) && i < kFogTableSize);
    }
    // An end not beyond the start would divide by zero or give factors above 255: the fog is
    // then a step, complete from the start on.
    if (end > start) {
        const float k = 255.0f / (end - start);
        for (; i < kFogTableSize; ++i, z += step) {
            const float f = std::nearbyint((z - start) * k);
            if (f > 255.0f)
                break;
            FogTable[i] = uint8_t(255 - int32_t(f));
        }
    }
    std::fill(FogTable + i, FogTable + kFogTableSize, uint8_t(0));
    FogTableUnusable = (end < 0.0f || g_FarZ < start) ? 1 : 0;
}

uint32_t UpdateFogTable() {
    const RenderState& r = g_RenderState;
    if (CacheHolds(r))
        return r.fogColour;
    if (r.fogMode == 1) {
        BuildLinearTable(r.fogStart, r.fogEnd);
    } else {
        std::fill(FogTable, FogTable + kFogTableSize, uint8_t(255));
        FogTableUnusable = 1;
    }
    if (CMemoryTexture* surface = GetRenderSurface())
        static_cast<CVideoOffscreenTexture*>(surface)->SetFogColour(r.fogColour);
    g_fogCache = FogCache{r.fogMode, r.fogStart, r.fogEnd, r.fogDensity, r.fogColour, g_FarZ};
    return r.fogColour;
}

// The table index of a depth: rounded, and kept within the table, so that a depth beyond the
// far distance takes the last entry rather than wrapping round to an unfogged one.
int32_t FogIndex(float depth, float scale) {
    const float f = std::nearbyint(depth * scale);
    if (!(f > 0.0f))
        return 0;
    return f >= float(kFogTableSize - 1) ? kFogTableSize - 1 : int32_t(f);
}

}  // namespace

uint32_t BuildFogTable() { return UpdateFogTable(); }

void ApplyVertexFog(BatchVertex* first, int32_t count) {
    if (FogRenderMode == 7 && !FogTableUnusable) {
        const float scale = 4095.0f * g_InvFarZ;
        for (int32_t i = 0; i < count; ++i)
            first[i].specular = uint32_t(FogTable[FogIndex(first[i].sz, scale)]) << 24;
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        first[i].specular = 0xFF000000u;
}

DOD_API uint32_t dod_SetFogLinear(float start, float end) {
    FlushPrimitiveBatch();
    g_RenderState.fogMode = 1;
    g_RenderState.fogStart = start;
    g_RenderState.fogEnd = end;
    return UpdateFogTable();
}

DOD_API uint32_t dod_SetFogExp(float density) {
    FlushPrimitiveBatch();
    g_RenderState.fogMode = 2;
    g_RenderState.fogDensity = density;
    return UpdateFogTable();
}

DOD_API uint32_t dod_SetFogExp2(float density) {
    FlushPrimitiveBatch();
    g_RenderState.fogMode = 3;
    g_RenderState.fogDensity = density;
    return UpdateFogTable();
}

DOD_API void dod_SetFogColor(uint32_t colour) {
    FlushPrimitiveBatch();
    g_RenderState.fogColour = colour;
    UpdateFogTable();
}
