// The 2D drawing exports: each hands its arguments to one drawing operation of the current
// render destination, whose class decides what happens (software blits into textures and
// the offscreen buffer, display copies into the screen and the render surface, nothing in
// the null texture).
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/DrawState.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/device2d/texture/TextureCache.h"

namespace {
// The render destination; the null texture when none is chosen (null only outside a
// start-up of the library).
CMemoryTexture* Destination() {
    return CurrentDrawState().renderDest ? CurrentDrawState().renderDest : GetNullTexture();
}
}  // namespace

DOD_API int32_t dod_DrawBitmapRect(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t width,
                                   int32_t height) {
    CMemoryTexture* dest = Destination();
    return dest ? dest->DrawBitmapRect(sx, sy, dx, dy, width, height, width, height) : 0;
}

DOD_API int32_t dod_StretchBitmapRect(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t sourceWidth,
                                      int32_t sourceHeight, int32_t destWidth, int32_t destHeight) {
    CMemoryTexture* dest = Destination();
    return dest ? dest->DrawBitmapRect(sx, sy, dx, dy, sourceWidth, sourceHeight, destWidth, destHeight) : 0;
}

DOD_API int32_t dod_DrawBitmapRectWithAlphaMask(intptr_t alphaMap, int32_t sx, int32_t sy, int32_t dx,
                                                int32_t dy, int32_t width, int32_t height) {
    if (CMemoryTexture* dest = Destination())
        dest->DrawBitmapRectAlphaMap(alphaMap, sx, sy, dx, dy, width, height, width, height);
    return 1;
}

DOD_API int32_t dod_Blt(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t width, int32_t height,
                        uint32_t blitFlags) {
    FlushPrimitiveBatch();
    CMemoryTexture* dest = Destination();
    return dest ? dest->CopyFromRenderSource(sx, sy, dx, dy, width, height, blitFlags) : 0;
}

DOD_API int32_t dod_Blt_RC(uint32_t blitFlags) {
    FlushPrimitiveBatch();
    CMemoryTexture* dest = Destination();
    return dest ? dest->CopyClipFromRenderSource(blitFlags) : 0;
}

DOD_API void dod_DrawBackdrop(int32_t value) {
    if (CMemoryTexture* dest = Destination())
        dest->CopyAllFromRenderSource(value);
}

DOD_API void dod_DrawLine(float x1, float y1, float x2, float y2) {
    if (CMemoryTexture* dest = Destination())
        dest->DrawLine(x1, y1, x2, y2);
}

DOD_API void dod_FillSolidRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (CMemoryTexture* dest = Destination())
        dest->FillSolidRect(x, y, width, height);
}

DOD_API void dod_DrawShadedRect() {}
