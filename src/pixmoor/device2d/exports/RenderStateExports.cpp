// The render-state exports that 2D drawing shares with the 3D side: the constant colour
// that tints blits, lines, fills and text, and the blend mode of lines and fills.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/texture/MemoryTextureDraw.h"
#include "pixmoor/device2d/core/DrawHooks.h"

DOD_API uint32_t dod_SetConstantColor(uint32_t color) {
    const uint32_t previous = CurrentConstantColor();
    SetCurrentConstantColor(color);
    return previous;
}

DOD_API uint32_t dod_GetConstantColor() { return CurrentConstantColor(); }

DOD_API uint32_t dod_SetBlendMode(uint32_t mode) {
    const uint32_t previous = CurrentBlendMode();
    if ((mode & 0xFF) != previous) {
        FlushPrimitiveBatch();
        SetCurrentBlendMode(uint8_t(mode & 0xFF));
    }
    return previous;
}
