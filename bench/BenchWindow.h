#pragma once
// The graphics start-up of the benchmarks that draw: the game folder's graphics library at
// width x height in 32 bits, a window, the back buffer's clippers and the frame clock, as the
// game's frames have them.
#include <cstdint>

#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsBinding.h"

// With `clipRegion` drawing goes through the clip region (clipping mode 2), as in the game's
// frames. False when any step fails.
inline bool StartBenchWindow(CGameWindow& window, int32_t width, int32_t height, bool clipRegion = true) {
    g_GraphicsConfig.dllName = KV_GAME_DIR "/libpixmoor.so";
    g_GraphicsConfig.width = width;
    g_GraphicsConfig.height = height;
    g_GraphicsConfig.colourDepth = 32;
    if (!StartGraphics(g_GraphicsConfig))
        return false;
    if (!window.Create(g_GraphicsConfig, width, height, "bench"))
        return false;
    for (CClipRegion*& clipper : g_BackBufferClippers)
        clipper = dod_GetRectClipper();
    if (!SetDisplayMode(window.GetWindow(), g_GraphicsConfig))
        return false;
    dod_SetActiveClipper(g_BackBufferClippers[0]);
    if (clipRegion)
        dod_Set2dClippingMode(2);
    StartFrameClock();
    return true;
}
