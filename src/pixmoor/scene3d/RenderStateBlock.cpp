#include "pixmoor/device2d/core/RenderState.h"

#include "pixmoor/device2d/clip/Clipping.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/DrawState.h"
#include "pixmoor/device2d/core/HandleRegistry.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/device2d/text/GameFont.h"
#include "pixmoor/scene3d/PolygonPath.h"
#include "pixmoor/scene3d/Scene.h"
#include "pixmoor/scene3d/SceneBuffers.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

// The 2D drawing state and the scene group, as they stand, into the block.
void SaveLiveGroups(RenderStateBlock* block) {
    const ClipState& clip = CurrentDrawState().clip;
    block->drawBounds = clip.currentClip;
    block->clipRect = clip.clipRect;
    block->activeClipper = clip.activeClipper;
    block->clipMode = clip.mode;
    block->blitterClip = clip.blitterClip;
    block->font = GetCurrentFont();
    EachSceneField(block->scene, [](auto& saved, const auto& live) { saved = live; });
    std::memcpy(block->scene.frustumPlanes, g_FrustumPlanes, sizeof g_FrustumPlanes);
    block->scene.activeWorld = g_ActiveWorld;
    block->scene.lightList = g_LightList;
}

// Every block made and not yet freed: the lights a block keeps are taken out of it when they
// are removed.
std::vector<RenderStateBlock*>& LiveBlocks() {
    static std::vector<RenderStateBlock*> blocks;
    return blocks;
}

}  // namespace

bool UnlinkLight(LightRecord* light) {
    // Lists only ever link to lights made before them, so each holds a light at most once;
    // lists that share their tail see an unlinking done through another one.
    auto unlink = [light](LightRecord** link) {
        for (int32_t left = 4096; *link && left-- > 0; link = &(*link)->next) {
            if (*link == light) {
                *link = light->next;
                return true;
            }
        }
        return false;
    };
    bool held = unlink(&g_LightList);
    for (RenderStateBlock* block : LiveBlocks()) {
        auto** head = reinterpret_cast<LightRecord**>(&block->scene.lightList);
        held = unlink(head) || held;
    }
    return held;
}

void CreateRenderStateBlock(RenderStateBlock** owner) {
    if (!owner)
        return;
    RenderStateBlock* block = new RenderStateBlock{};
    *owner = block;
    LiveBlocks().push_back(block);
    // A new screen starts from the projection, scene and 2D drawing state as they stand, so
    // that a screen that never sets them itself draws as the library did before it.
    block->screenW = g_ScreenW;
    block->screenH = g_ScreenH;
    block->blitScaleXf = g_BlitScaleXf;
    block->blitScaleYf = g_BlitScaleYf;
    SaveLiveGroups(block);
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
    SaveLiveGroups(block);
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
    ClipState& clip = CurrentDrawState().clip;
    clip.currentClip = block->drawBounds;
    clip.clipRect = block->clipRect;
    // A clipper or font freed while another screen was active is not installed again: the
    // default clipper and no font stand in. Through the export, a null clipper also installs
    // the default one.
    auto* clipper = static_cast<CClipRegion*>(block->activeClipper);
    dod_SetActiveClipper(IsLiveClipper(clipper) ? clipper : nullptr);
    clip.mode = block->clipMode;
    clip.blitterClip = block->blitterClip;
    dod_SetFont(static_cast<CGameFont*>(block->font));
    EachSceneField(block->scene, [](const auto& saved, auto& live) { live = saved; });
    std::memcpy(g_FrustumPlanes, block->scene.frustumPlanes, sizeof g_FrustumPlanes);
    // The world may have been freed while another screen was active.
    auto* world = static_cast<WorldObject*>(block->scene.activeWorld);
    g_ActiveWorld = world && IsObjectHandle(world) && world->kind == kKindWorld ? world : nullptr;
    // Removing a light takes it out of every block's list, so the head is a live light or
    // null; it is checked all the same before the scene walks it.
    auto* lights = static_cast<LightRecord*>(block->scene.lightList);
    g_LightList = lights && IsLightHandle(lights) ? lights : nullptr;
    g_ColourKey = block->colourKey;
    std::memcpy(QuadVertices, block->quadVertices, sizeof QuadVertices);
    UpdatePolygonTransform();
}

void FreeRenderStateBlock(RenderStateBlock** owner) {
    if (!owner)
        return;
    auto& blocks = LiveBlocks();
    blocks.erase(std::remove(blocks.begin(), blocks.end(), *owner), blocks.end());
    delete *owner;
    *owner = nullptr;
}
