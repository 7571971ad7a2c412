// The render-state exports that 2D drawing shares with the 3D side: the constant colour
// that tints blits, lines, fills and text, and the blend mode of lines and fills.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/DrawState.h"

DOD_API uint32_t dod_SetConstantColor(uint32_t color) {
    const uint32_t previous = CurrentDrawState().constantColor;
    CurrentDrawState().constantColor = color;
    return previous;
}

DOD_API uint32_t dod_GetConstantColor() { return CurrentDrawState().constantColor; }

DOD_API uint32_t dod_SetBlendMode(uint32_t mode) {
    const uint32_t previous = CurrentDrawState().blendMode;
    if ((mode & 0xFF) != previous) {
        FlushPrimitiveBatch();
        CurrentDrawState().blendMode = uint8_t(mode & 0xFF);
    }
    return previous;
}
