#pragma once
// The library's render state of 3D drawing and 2D scaling, and the per-screen blocks that
// keep a copy of it (with the drawing state's colour and blend mode) while a screen is not
// active.
#include <cstdint>

struct RenderState {
    float constantZ = 0.0f;
    int32_t polygonDrawMode = 0;
    int32_t backfaceCulling = 0;
    int32_t zBufferMode = 0;
    int32_t zWrite = 0;
    int32_t fog = 0;
    float objectMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float pivot[3] = {0, 0, 0};
    float translation[3] = {0, 0, 0};
    float effectiveTranslation[3] = {0, 0, 0};  // translation - matrix x pivot
    float lightMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int32_t scaling = 0;       // 2D scale state: on/off
    int32_t scaleX = 0x10000;  // 16.16 factors from logical to surface pixels
    int32_t scaleY = 0x10000;
};
struct RenderStateBlock {
    RenderState render;
    uint32_t constantColor = 0xFFFFFFFFu;
    uint8_t blendMode = 0;
};

extern RenderState g_RenderState;

// Allocates a block with the default state and stores it in *owner.
void CreateRenderStateBlock(RenderStateBlock** owner);
void SaveRenderState(RenderStateBlock* block);
void RestoreRenderState(const RenderStateBlock* block);
// Frees *owner and clears it.
void FreeRenderStateBlock(RenderStateBlock** owner);
