// The render-state exports that 2D drawing shares with the 3D side: the constant colour
// that tints blits, lines, fills and text, and the blend mode of lines and fills.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/DrawState.h"
#include "pixmoor/device2d/core/RenderState.h"

// The blitters' colour is written on every call; the 3D colour and the quads only on a change.
DOD_API uint32_t dod_SetConstantColor(uint32_t color) {
    CurrentDrawState().constantColor = color;
    uint32_t& current = g_RenderState.constantColour;
    if (color == current)
        return color;
    const uint32_t previous = current;
    current = color;
    RefreshQuadVertices();
    return previous;
}

DOD_API uint32_t dod_GetConstantColor() { return g_RenderState.constantColour; }

DOD_API uint32_t dod_SetBlendMode(uint32_t mode) {
    const uint32_t previous = CurrentDrawState().blendMode;
    if ((mode & 0xFF) != previous) {
        FlushPrimitiveBatch();
        CurrentDrawState().blendMode = uint8_t(mode & 0xFF);
    }
    return previous;
}
