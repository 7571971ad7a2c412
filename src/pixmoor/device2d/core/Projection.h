#pragma once
// The projection state: what the active viewport's Apply computes and the 3D paths, the
// blits, the presenting exports and the cursor read. The 16.16 blit scales and their flag
// live in the render state, so that each screen's block keeps them; the names below are
// the one place the rest of the library reads them by.
#include "pixmoor/device2d/core/RenderState.h"

#include <cstdint>

extern int32_t g_ScreenW, g_ScreenH;
// Screen pixels per viewport pixel in 16.16, and whether either differs from 1.
extern int32_t& g_BlitScaleX;
extern int32_t& g_BlitScaleY;
extern int32_t& g_BlitScaled;
extern float g_BlitScaleXf, g_BlitScaleYf;
extern float g_ProjScaleX, g_ProjScaleY;
extern float g_YAxis;
extern float g_ProjCentreX, g_ProjCentreY;
extern float g_NearZ, g_FarZ, g_InvFarZ, g_InvNearZ;
extern float g_LodDistanceScale;
extern float g_ClipMaxX, g_ClipMaxY;
// Near, far, left, right, top, bottom: {a, b, c, d}, inside where a x + b y + c z + d > 0.
extern float g_FrustumPlanes[6][4];

// The depth of 2D drawing on the render surface (dod_SetConstantZVal).
extern float& ConstantZ;
