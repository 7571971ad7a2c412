#pragma once
// dod_GetState: the renderer, the display mode of the active screen and a few settings, in
// one of three records. The caller sets the first field to the record's size code (28, 36
// or 56); pointer fields take their natural size.
#include "pixmoor/device2d/core/DodTypes.h"

#include <cstdint>

constexpr uint32_t kStateRecordSmall = 28;
constexpr uint32_t kStateRecordMedium = 36;
constexpr uint32_t kStateRecordLarge = 56;

// The renderer's name; it also names the block of gl.cfg the library reads.
constexpr const char* kRendererName = "D3D";

struct DodStateSmall {
    uint32_t size;
    const char* renderer;
    uint32_t width;
    uint32_t height;
    uint32_t bitsPerPixel;
    uint32_t adapterSelected;
    uint32_t reserved;
};

struct DodStateMedium {
    uint32_t size;
    const char* renderer;
    const char* adapterText;
    uint32_t width;
    uint32_t height;
    uint32_t bitsPerPixel;
    uint32_t adapterSelected;
    uint32_t reserved;
    uint32_t fullscreenRedraw;
};

struct DodStateLarge {
    DodStateMedium medium;
    uint32_t minTextureWidth;
    uint32_t minTextureHeight;
    uint32_t maxTextureWidth;
    uint32_t maxTextureHeight;
    uint32_t forceSquareTextures;
};

// The active screen reports its display mode through this query; the screen installs it
// while it is active. Without one the mode reads as all zeros.
using ActiveScreenModeQuery = void (*)(ScreenMode* mode);
void SetActiveScreenModeQuery(ActiveScreenModeQuery query);
