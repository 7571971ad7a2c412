#include "pixmoor/device2d/texture/StandingObjects.h"

#include "pixmoor/device2d/texture/MemoryTexture.h"
#include "pixmoor/device2d/texture/NullTexture.h"
#include "pixmoor/device2d/core/StartupLog.h"
#include "pixmoor/device2d/texture/TextureCache.h"
#include "pixmoor/device2d/texture/TextureIds.h"
#include "pixmoor/device2d/exports/TextureManager.h"
#include "pixmoor/device2d/screen/VideoPrimarySurface.h"
#include "pixmoor/device2d/texture/VideoTextureList.h"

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
    case -4:
        surface = g_OffscreenBuffer;
        break;
    case -2:
        surface = GetActiveScreen();
        break;
    case -3:
        surface = GetRenderSurface();
        break;
    default:
        if (handle > 0)
            surface = reinterpret_cast<CMemoryTexture*>(handle);
        break;
    }
    return surface ? surface : g_NullTexture;
}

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

// The null texture and the offscreen buffer; the null texture is render source, render
// destination and current 3D texture until others are chosen. Then the placeholder screen.
void InitTextureManager() {
    ClearTextureIdTable();
    if (!g_NullTexture)
        g_NullTexture = new CNullTexture;
    if (!g_OffscreenBuffer)
        g_OffscreenBuffer = new COffscreenBuffer;
    g_TextureCache.m_RenderSource = g_NullTexture;
    g_TextureCache.m_RenderDest = g_NullTexture;
    g_TextureCache.m_Current3DTexture = g_NullTexture;
    CreatePlaceholderScreen();
    LogStartupStep("InitTextureManager");
}

// Frees the application's textures as dod_FreeAllTextures does, then the standing objects.
void ReleaseAllTextures() {
    FreeApplicationTextures();
    g_VideoTextureList.FreeAllVideoTextures();
    g_TextureCache.m_RenderSource = nullptr;
    g_TextureCache.m_RenderDest = nullptr;
    g_TextureCache.m_Current3DTexture = nullptr;
    delete g_OffscreenBuffer;
    g_OffscreenBuffer = nullptr;
    DeletePlaceholderScreen();
    delete g_NullTexture;
    g_NullTexture = nullptr;
    LogStartupStep("ReleaseAllTextures");
}
