#pragma once
// The library's render state of 3D drawing and 2D scaling, and the per-screen blocks that
// keep a copy of it (with the drawing state's colour, blend mode, clip state and font) while a
// screen is not active.
#include "pixmoor/device2d/core/DodTypes.h"

#include <cstdint>

struct RenderState {
    // The state codes of 3D drawing: fog 7 on / 8 off, depth writes 11 on / 12 off, the
    // depth-buffer mode byte; -1 until first set.
    int32_t fogRenderMode = -1;
    int32_t zBufferMode = -1;
    int32_t zWriteState = -1;
    // Fog parameters: mode 0 none, 1 linear, 2 exponential, 3 squared exponential.
    int32_t fogMode = 0;
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    float fogDensity = 0.0f;
    uint32_t fogColour = 0;
    uint8_t cullingEnabled = 0xFF;  // non-zero culls back faces of triangle lists
    float constantZ = 0.0f;
    uint32_t constantColour = 0;  // the 3D constant colour; the blitters keep their own copy
    float objectMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float pivot[3] = {0, 0, 0};
    float translation[3] = {0, 0, 0};
    float effectiveTranslation[3] = {0, 0, 0};  // translation - matrix x pivot
    float lightMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int32_t scaling = 0;       // 2D scale state: on/off
    int32_t scaleX = 0x10000;  // 16.16 factors from logical to surface pixels
    int32_t scaleY = 0x10000;
};
// A device vertex of the render surface's 2D quads: the first eight words of a polygon vertex.
struct QuadDeviceVertex {
    float sx, sy, sz, rhw;
    uint32_t colour, specular;
    float tu, tv;
};

// The projection and scene state that each screen keeps apart.
struct SceneStateSnapshot {
    float projCentreX = 0, projCentreY = 0, clipMaxX = 0, clipMaxY = 0;
    float nearZ = 0, invNearZ = 0, farZ = 0, invFarZ = 0;
    float projScaleX = 0, projScaleY = 0, lodDistanceScale = 0;
    uint32_t sortFlags = 0;
    float sortScale = 1.0f;
    void* activeWorld = nullptr;  // restored only while it is still a live world
    void* lightList = nullptr;    // the head of the screen's light list; removed lights leave it
    uint32_t ambientColor = 0;
    float frustumPlanes[6][4] = {};
    int32_t nodeWorkCount = 100;
    int32_t sortBits = 0;
    int32_t sortBufferSize = 0;
};

struct RenderStateBlock {
    RenderState render;
    uint32_t constantColor = 0xFFFFFFFFu;  // the blitters' colour
    uint8_t blendMode = 0;
    // Screen state.
    int32_t screenW = 0, screenH = 0;
    float blitScaleXf = 1.0f, blitScaleYf = 1.0f;
    // The 2D drawing state. Clipper and font are restored only while they exist; the default
    // clipper and no font take their place otherwise.
    DodRect drawBounds{};  // the current clip, the rectangle the next blit was clipped to
    DodRect clipRect{};
    void* activeClipper = nullptr;  // null: the default clipper is installed on restore
    int32_t clipMode = 0;
    uint8_t blitterClip = 0;
    void* font = nullptr;
    SceneStateSnapshot scene;
    uint32_t colourKey = 0xFF000000u;
    QuadDeviceVertex quadVertices[8] = {};
};

extern RenderState g_RenderState;

// The render surface's 2D quads: their depth, 1/depth, colour and specular are kept current.
extern QuadDeviceVertex QuadVertices[8];
// The colour key of 2D drawing that the blocks keep.
extern uint32_t g_ColourKey;

// Allocates a block with the start values and stores it in *owner; also sets the live fog
// parameters to their defaults.
void CreateRenderStateBlock(RenderStateBlock** owner);
void SaveRenderState(RenderStateBlock* block);
void RestoreRenderState(const RenderStateBlock* block);
// Frees *owner and clears it.
void FreeRenderStateBlock(RenderStateBlock** owner);
