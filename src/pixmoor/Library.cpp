/*
 * Starts and stops the library's global objects and answers the small system exports. The started
 * flag ties them together: dod_InitHardware_vid runs the whole sequence once, and dod_ShotDown
 * releases what was built and clears the flag, so a later start-up runs in full again. dod_CleanUp
 * destroys only the active screen and leaves the library started.
 */
#include "pixmoor/Library.h"

#include "pixmoor/device2d/clip/Clipping.h"
#include "pixmoor/device2d/core/Adapters.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/core/MemoryWatch.h"
#include "pixmoor/device2d/core/StartupLog.h"
#include "pixmoor/device2d/exports/TextureManager.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/scene3d/SceneFrame.h"
#include "pixmoor/scene3d/VertexRoutines.h"

#include <cstring>

namespace {
bool g_started = false;
}

bool IsLibraryStarted() { return g_started; }

// Must run after LoadGlConfig, whose settings it reads, and before InitBlitters, whose set-ups
// choose their versions from g_CpuFeatures.
void InitCpuFeatures() {
    uint32_t features = ReadCpuFeatures();
    if (g_GlSettings.NoISSE)
        features &= ~kCpuSSE;
    if (g_GlSettings.NoMMX)
        features &= ~kCpuMMX;
    g_CpuFeatures = features;
    LogStartupStep("InitCpuFeatures");
}

DOD_API int32_t dod_InitHardware_vid(int32_t, int32_t) {
    // A second start-up in the same load would build every object twice; it answers as
    // the first one did.
    if (g_started)
        return g_AdapterList ? 1 : 0;
    g_started = true;
    ClearStartupLog();
    ResetSceneBuffers();
    CreateDefaultClipper();
    LogStartupStep("CreateDefaultClipper");
    BuildReciprocalTable();
    InitTextureManager();
    LoadGlConfig();
    LogStartupStep("LoadGlConfig");
    // Cleared after LoadGlConfig so that a value left by the loading does not survive.
    g_GlSettings.CompressedTextureFormatGiven = 0;
    AllocMeshVertexBuffer();
    InitCpuFeatures();
    InitBlitters();
    ResetPipelineState();
    InitVertexScaleConstants();
    CreateMemoryWatchDialog();
    LogStartupStep("CreateMemoryWatchDialog");
    EnumerateAdapters();
    LogStartupStep("EnumerateAdapters");
    return g_AdapterList ? 1 : 0;
}

DOD_API int32_t dod_InitHardware() { return dod_InitHardware_vid(0, 0); }

DOD_API int32_t dod_ShotDown() {
    if (!g_started)
        return 0;
    DestroyActiveScreen();
    ReleaseAllTextures();
    FreeAdapterList();
    LogStartupStep("FreeAdapterList");
    DestroyMemoryWatchDialog();
    LogStartupStep("DestroyMemoryWatchDialog");
    FreeSceneBuffers();
    DeleteDefaultClipper();
    LogStartupStep("DeleteDefaultClipper");
    g_started = false;
    return 0;
}

DOD_API int32_t dod_CleanUp() {
    DestroyActiveScreen();
    return 0;
}

// Returns the previous container so that the caller can put it back.
DOD_API void* dod_SetArchive(void* container) {
    void* previous = g_ArchiveContainer;
    g_ArchiveContainer = container;
    return previous;
}

DOD_API void dod_GetDllInfo(char* buffer) {
    if (buffer)
        std::memcpy(buffer, kDllInfoText, std::strlen(kDllInfoText) + 1);
}

// Hands out the library's own list, not a copy, so the pointer must not be used after
// dod_ShotDown, which calls FreeAdapterList.
DOD_API int32_t dod_GetAdapterInfos(AdapterRecord** adapters) {
    if (adapters)
        *adapters = g_AdapterList;
    return static_cast<int32_t>(g_AdapterCount);
}
