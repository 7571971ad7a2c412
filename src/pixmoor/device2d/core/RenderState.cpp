/*
 * Copies the live render state and the drawing state's colour and blend mode into a screen's block
 * and back; a null block or owner makes the call do nothing.
 */
#include "pixmoor/device2d/core/RenderState.h"

#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/DrawState.h"

RenderState g_RenderState;

void CreateRenderStateBlock(RenderStateBlock** owner) {
    if (owner)
        *owner = new RenderStateBlock{};
}

void SaveRenderState(RenderStateBlock* block) {
    if (!block)
        return;
    block->render = g_RenderState;
    block->constantColor = CurrentDrawState().constantColor;
    block->blendMode = CurrentDrawState().blendMode;
}

void RestoreRenderState(const RenderStateBlock* block) {
    if (!block)
        return;
    g_RenderState = block->render;
    CurrentDrawState().constantColor = block->constantColor;
    CurrentDrawState().blendMode = block->blendMode;
    // Runs last, once the restored matrix and translation are in place again.
    UpdatePolygonTransform();
}

void FreeRenderStateBlock(RenderStateBlock** owner) {
    if (!owner)
        return;
    delete *owner;
    *owner = nullptr;
}
