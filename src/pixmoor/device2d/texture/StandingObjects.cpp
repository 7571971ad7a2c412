/*
 * Holds the global pointers to the standing surfaces and converts between them and render handles.
 * Resolving falls back to the null texture, so its result is null only while that pointer itself
 * is unset.
 */
#include "pixmoor/device2d/texture/StandingObjects.h"

CMemoryTexture* g_NullTexture = nullptr;
CMemoryTexture* g_OffscreenBuffer = nullptr;
CMemoryTexture* g_ActiveScreen = nullptr;
CMemoryTexture* g_ActiveRenderSurface = nullptr;

CMemoryTexture* GetNullTexture() { return g_NullTexture; }
CMemoryTexture* GetActiveScreen() { return g_ActiveScreen; }
CMemoryTexture* GetRenderSurface() { return g_ActiveScreen ? g_ActiveRenderSurface : nullptr; }

CMemoryTexture* ResolveSurfaceHandle(intptr_t handle) {
    CMemoryTexture* surface = nullptr;
    switch (handle) {
    case -1:
    case -4: surface = g_OffscreenBuffer; break;
    case -2: surface = GetActiveScreen(); break;
    case -3: surface = GetRenderSurface(); break;
    // Zero and negative values without a case keep surface null and end at the null texture.
    default:
        if (handle > 0)
            surface = reinterpret_cast<CMemoryTexture*>(handle);
        break;
    }
    return surface ? surface : g_NullTexture;
}

// Does not give back -1: the offscreen buffer is encoded as -4, though both resolve to it.
intptr_t EncodeSurfaceHandle(const CMemoryTexture* surface) {
    if (!surface || surface == g_NullTexture)
        return 0;
    if (surface == GetRenderSurface())
        return -3;
    if (surface == GetActiveScreen())
        return -2;
    if (surface == g_OffscreenBuffer)
        return -4;
    return reinterpret_cast<intptr_t>(surface);
}
