#include "pixmoor/device2d/core/RenderState.h"

RenderState g_RenderState;

void CreateRenderStateBlock(RenderStateBlock** owner) {
    if (owner)
        *owner = new RenderStateBlock{};
}

void SaveRenderState(RenderStateBlock* block) {
    if (block)
        *block = g_RenderState;
}

void RestoreRenderState(const RenderStateBlock* block) {
    if (block)
        g_RenderState = *block;
}

void FreeRenderStateBlock(RenderStateBlock** owner) {
    if (!owner)
        return;
    delete *owner;
    *owner = nullptr;
}
