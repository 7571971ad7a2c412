#pragma once
// The 400 x 150 picture of a discovered area as a memory texture of the graphics library: the
// pixels and palette that the exploration chart renders, copied into an 8-bit texture. The guild
// window's trading centres and the expedition parchment show it.
struct ExplorationPicture;
class CMemoryTexture;

// A new palettized texture of the picture (the caller frees it with dod_FreeMemoryTexture), or
// null when none can be made or locked.
CMemoryTexture* CreateExplorationTexture(const ExplorationPicture& picture);
