// The scene pass brackets, which have nothing to prepare or finish, and the clear, which goes
// to the render destination.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/texture/MemoryTexture.h"
#include "pixmoor/device2d/texture/StandingObjects.h"

// ---- what the 2D layer's 3D pass calls ----
DOD_API void dod_Begin3D() {}
DOD_API void dod_Finish3D() {}

DOD_API int32_t dod_ClearBuffer(int32_t flags, uint32_t colour, float depth) {
    ResolveSurfaceHandle(dod_GetRenderDest())->Clear(uint32_t(flags), colour, depth);
    return 0;
}
