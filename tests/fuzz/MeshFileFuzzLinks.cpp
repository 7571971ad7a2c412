// What mesh drawing links against beyond its own sources, for the fuzz build: the render and
// projection state of a 640 x 480 viewport, no render surface, no registered objects, and the
// disk in place of an archive.
#include "pixmoor/device2d/core/CpuFeatures.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/device2d/core/RenderState.h"
#include "pixmoor/device2d/screen/RenderSurface.h"
#include "pixmoor/scene3d/Scene.h"

RenderState g_RenderState;
uint8_t& CullingEnabled = g_RenderState.cullingEnabled;
int32_t g_ScreenW = 640, g_ScreenH = 480;
float g_ProjScaleX = 256.0f, g_ProjScaleY = -256.0f, g_YAxis = -1.0f;
float g_ProjCentreX = 320.0f, g_ProjCentreY = 240.0f;
float g_NearZ = 0.1f, g_FarZ = 100.0f, g_InvFarZ = 0.01f, g_InvNearZ = 10.0f;
float g_ClipMaxX = 639.0f, g_ClipMaxY = 479.0f;
uint32_t g_CpuFeatures = kCpuSSE;
uint32_t g_AmbientColor = 0xFF202020u;
LightRecord* g_LightList = nullptr;
void* g_ArchiveContainer = nullptr;

CMemoryTexture* GetRenderSurface() { return nullptr; }
bool IsObjectHandle(const void*) { return false; }
void CVideoOffscreenTexture::SetFogColour(uint32_t) {}
