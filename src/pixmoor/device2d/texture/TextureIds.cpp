/*
 * Maps texture numbers to plain pointers in one file-wide array; the table neither owns nor frees
 * what it points at, so a slot has to be cleared before its texture dies.
 */
#include "pixmoor/device2d/texture/TextureIds.h"

namespace {
CHardwareTexture* g_TextureIds[kTextureIdCount] = {};
}

CHardwareTexture* GetTextureIdSlot(int32_t id) { return IsValidTextureId(id) ? g_TextureIds[id] : nullptr; }

void SetTextureIdSlot(int32_t id, CHardwareTexture* texture) {
    if (IsValidTextureId(id))
        g_TextureIds[id] = texture;
}

// The comparison protects a newer texture that has taken over the same number.
void ClearTextureIdSlotOf(int32_t id, const CHardwareTexture* texture) {
    if (IsValidTextureId(id) && g_TextureIds[id] == texture)
        g_TextureIds[id] = nullptr;
}

void ClearTextureIdTable() {
    for (auto& slot : g_TextureIds)
        slot = nullptr;
}

int32_t CountUsedTextureIds() {
    int32_t used = 0;
    for (const auto* slot : g_TextureIds)
        used += slot ? 1 : 0;
    return used;
}
