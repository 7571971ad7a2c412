#pragma once
// The render surface's 2D depth range, and the developer switch.
#include <cstdint>

// The active render surface's 2D depth range; (0, 1) when there is none.
void GetQuadDepthRange(float* low, float* high);
// The texture-channel switch for developers: never on in this library (0).
int32_t CheckDebugKeys();
