// Start-up and shutdown of the texture manager's standing objects.
#include "pixmoor/device2d/exports/TextureManager.h"

#include "pixmoor/device2d/core/DrawState.h"
#include "pixmoor/device2d/core/StartupLog.h"
#include "pixmoor/device2d/screen/VideoPrimarySurface.h"
#include "pixmoor/device2d/texture/MemoryTexture.h"
#include "pixmoor/device2d/texture/NullTexture.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/device2d/texture/TextureCache.h"
#include "pixmoor/device2d/texture/TextureIds.h"
#include "pixmoor/device2d/texture/VideoTextureList.h"

// The null texture and the offscreen buffer; the null texture is render source, render
// destination and current 3D texture until others are chosen. Then the placeholder screen.
void InitTextureManager() {
    ClearTextureIdTable();
    if (!g_NullTexture)
        g_NullTexture = new CNullTexture;
    if (!g_OffscreenBuffer)
        g_OffscreenBuffer = new COffscreenBuffer;
    CurrentDrawState().renderSource = g_NullTexture;
    CurrentDrawState().renderDest = g_NullTexture;
    g_TextureCache.m_Current3DTexture = g_NullTexture;
    CreatePlaceholderScreen();
    LogStartupStep("InitTextureManager");
}

// Frees the application's textures as dod_FreeAllTextures does, then the standing objects.
void ReleaseAllTextures() {
    FreeApplicationTextures();
    g_VideoTextureList.FreeAllVideoTextures();
    CurrentDrawState().renderSource = nullptr;
    CurrentDrawState().renderDest = nullptr;
    g_TextureCache.m_Current3DTexture = nullptr;
    delete g_OffscreenBuffer;
    g_OffscreenBuffer = nullptr;
    DeletePlaceholderScreen();
    delete g_NullTexture;
    g_NullTexture = nullptr;
    LogStartupStep("ReleaseAllTextures");
}
