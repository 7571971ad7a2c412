#include "pixmoor/device2d/core/RenderState.h"

#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/DrawState.h"
#include "pixmoor/device2d/core/HandleRegistry.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/scene3d/PolygonPath.h"
#include "pixmoor/scene3d/Scene.h"
#include "pixmoor/scene3d/SceneBuffers.h"

#include <cstring>

RenderState g_RenderState;
QuadDeviceVertex QuadVertices[8] = {};
uint32_t g_ColourKey = 0xFF000000u;

namespace {

// Copies each field of the scene snapshot one way or the other.
template <typename Snapshot, typename F> void EachSceneField(Snapshot& s, F f) {
    f(s.projCentreX, g_ProjCentreX);
    f(s.projCentreY, g_ProjCentreY);
    f(s.clipMaxX, g_ClipMaxX);
    f(s.clipMaxY, g_ClipMaxY);
    f(s.nearZ, g_NearZ);
    f(s.invNearZ, g_InvNearZ);
    f(s.farZ, g_FarZ);
    f(s.invFarZ, g_InvFarZ);
    f(s.projScaleX, g_ProjScaleX);
    f(s.projScaleY, g_ProjScaleY);
    f(s.lodDistanceScale, g_LodDistanceScale);
    f(s.sortFlags, g_SortFlags);
    f(s.sortScale, g_SortScale);
    f(s.ambientColor, g_AmbientColor);
    f(s.nodeWorkCount, g_NodeWorkCount);
    f(s.sortBits, g_SortBits);
    f(s.sortBufferSize, g_SortBufferSize);
}

}  // namespace

void CreateRenderStateBlock(RenderStateBlock** owner) {
    if (!owner)
        return;
    RenderStateBlock* block = new RenderStateBlock{};
    *owner = block;
    // A new screen starts from the projection and scene as they stand, so that a screen that
    // never applies a viewport of its own still projects as the library's viewport does.
    block->screenW = g_ScreenW;
    block->screenH = g_ScreenH;
    block->blitScaleXf = g_BlitScaleXf;
    block->blitScaleYf = g_BlitScaleYf;
    EachSceneField(block->scene, [](auto& saved, const auto& live) { saved = live; });
    std::memcpy(block->scene.frustumPlanes, g_FrustumPlanes, sizeof g_FrustumPlanes);
    block->scene.activeWorld = g_ActiveWorld;
    g_RenderState.fogStart = 0.0f;
    g_RenderState.fogEnd = 100.0f;
    g_RenderState.fogDensity = 0.1f;
    g_RenderState.fogMode = 1;
}

void SaveRenderState(RenderStateBlock* block) {
    if (!block)
        return;
    block->render = g_RenderState;
    block->constantColor = CurrentDrawState().constantColor;
    block->blendMode = CurrentDrawState().blendMode;
    block->screenW = g_ScreenW;
    block->screenH = g_ScreenH;
    block->blitScaleXf = g_BlitScaleXf;
    block->blitScaleYf = g_BlitScaleYf;
    block->activeClipper = CurrentDrawState().clip.activeClipper;
    EachSceneField(block->scene, [](auto& saved, const auto& live) { saved = live; });
    std::memcpy(block->scene.frustumPlanes, g_FrustumPlanes, sizeof g_FrustumPlanes);
    block->scene.activeWorld = g_ActiveWorld;
    block->colourKey = g_ColourKey;
    std::memcpy(block->quadVertices, QuadVertices, sizeof QuadVertices);
}

void RestoreRenderState(const RenderStateBlock* block) {
    if (!block)
        return;
    g_RenderState = block->render;
    CurrentDrawState().constantColor = block->constantColor;
    CurrentDrawState().blendMode = block->blendMode;
    g_ScreenW = block->screenW;
    g_ScreenH = block->screenH;
    g_BlitScaleXf = block->blitScaleXf;
    g_BlitScaleYf = block->blitScaleYf;
    // A clipper is installed again only through the export, which checks it; none given
    // installs the default clipper.
    dod_SetActiveClipper(static_cast<CClipRegion*>(block->activeClipper));
    EachSceneField(block->scene, [](const auto& saved, auto& live) { live = saved; });
    std::memcpy(g_FrustumPlanes, block->scene.frustumPlanes, sizeof g_FrustumPlanes);
    // The world may have been freed while another screen was active.
    auto* world = static_cast<WorldObject*>(block->scene.activeWorld);
    g_ActiveWorld = world && IsObjectHandle(world) && world->kind == kKindWorld ? world : nullptr;
    g_ColourKey = block->colourKey;
    std::memcpy(QuadVertices, block->quadVertices, sizeof QuadVertices);
    UpdatePolygonTransform();
}

void FreeRenderStateBlock(RenderStateBlock** owner) {
    if (!owner)
        return;
    delete *owner;
    *owner = nullptr;
}
