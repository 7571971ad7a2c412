/*
 * Fills the caller's state record from the active screen's mode query, the adapter globals and the
 * gl.cfg settings. The fill functions build on each other: large uses medium, and medium uses the
 * common part.
 */
#include "pixmoor/device2d/core/StateQuery.h"

#include "pixmoor/device2d/core/Adapters.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/GlConfig.h"

namespace {
ActiveScreenModeQuery g_screenModeQuery = nullptr;

// Texture size limits: only a 3D device could report others, and none is created.
constexpr uint32_t kMinTextureSide = 2;
constexpr uint32_t kMaxTextureSide = 256;

// The record starts zeroed, so without a query the size and depth are 0.
ScreenMode ActiveScreenMode() {
    ScreenMode mode{};
    if (g_screenModeQuery)
        g_screenModeQuery(&mode);
    return mode;
}

// The fields the small and the medium record share.
template <class State> void FillCommon(State* state) {
    const ScreenMode mode = ActiveScreenMode();
    state->renderer = kRendererName;
    state->width = mode.width;
    state->height = mode.height;
    state->bitsPerPixel = mode.bitsPerPixel;
    state->adapterSelected = static_cast<uint32_t>(g_AdapterSelected);
    state->reserved = 0;
}

void FillMedium(DodStateMedium* state) {
    FillCommon(state);
    state->adapterText = g_AdapterString;
    state->fullscreenRedraw = static_cast<uint32_t>(g_GlSettings.FullscreenRedraw);
}
}  // namespace

void SetActiveScreenModeQuery(ActiveScreenModeQuery query) { g_screenModeQuery = query; }

DOD_API void dod_GetState(void* record) {
    if (!record)
        return;
    // The first field is read before the record's type is known; an unknown code leaves the record
    // untouched. The codes match the struct sizes only with 4-byte pointers: the small record's 7
    // fields make 28 bytes.
    switch (*static_cast<const uint32_t*>(record)) {
    case kStateRecordSmall: FillCommon(static_cast<DodStateSmall*>(record)); break;
    case kStateRecordMedium: FillMedium(static_cast<DodStateMedium*>(record)); break;
    case kStateRecordLarge: {
        auto* state = static_cast<DodStateLarge*>(record);
        // The medium record is the large one's first member, so the size code lies at the same
        // place in both.
        FillMedium(&state->medium);
        state->minTextureWidth = kMinTextureSide;
        state->minTextureHeight = kMinTextureSide;
        state->maxTextureWidth = kMaxTextureSide;
        state->maxTextureHeight = kMaxTextureSide;
        state->forceSquareTextures = static_cast<uint32_t>(g_GlSettings.ForceSquareTextures);
        break;
    }
    default: break;
    }
}
