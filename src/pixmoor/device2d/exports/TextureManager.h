#pragma once
// The texture manager's internal operations, shared by its exports and the library's
// start-up and shutdown.
#include <cstdint>

class CMemoryTexture;

// Like ResolveSurfaceHandle, but a pointer value that names no live texture also gives the
// null texture; null only before the library made its null texture.
CMemoryTexture* ResolveTextureHandle(intptr_t handle);
// The pointer when it names a live texture, else null.
CMemoryTexture* CheckedTexture(const CMemoryTexture* texture);

// Frees every texture made by the application (the null texture excepted), oldest first,
// after resetting the render source and destination; then empties the id table. False when
// the texture registry was empty.
bool FreeApplicationTextures();
// Destroys one texture (flushing the pending 3D batch first).
void DestroyTexture(CMemoryTexture* texture);

// Start-up and shutdown of the texture manager's standing objects, and the destruction of
// the active screen (the placeholder screen becomes active).
void InitTextureManager();
void ReleaseAllTextures();
void DestroyActiveScreen();
