#pragma once
// The library's standing surfaces (null texture, offscreen buffer, active screen and its
// render surface) and the render handles that name them:
//   0 the null texture, -1 and -4 the offscreen buffer, -2 the active screen,
//   -3 the active screen's render surface, anything else the object itself.
#include <cstdint>

class CMemoryTexture;

extern CMemoryTexture* g_NullTexture;
extern CMemoryTexture* g_OffscreenBuffer;
extern CMemoryTexture* g_ActiveScreen;
extern CMemoryTexture* g_ActiveRenderSurface;

CMemoryTexture* GetNullTexture();
// The active screen; null before the first screen exists.
CMemoryTexture* GetActiveScreen();
// The active screen's render surface; null when there is no active screen.
CMemoryTexture* GetRenderSurface();

// A handle whose object does not exist gives the null texture.
CMemoryTexture* ResolveSurfaceHandle(intptr_t handle);
intptr_t EncodeSurfaceHandle(const CMemoryTexture* surface);
