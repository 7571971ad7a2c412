// Texture exports that choose, query and change textures: render source and destination,
// lock and unlock, flags, palettes, colour keys, residency and the id lookup.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/DrawState.h"
#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/core/HandleRegistry.h"
#include "pixmoor/device2d/exports/TextureManager.h"
#include "pixmoor/device2d/texture/HardwareTexture.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/device2d/texture/TextureCache.h"
#include "pixmoor/device2d/texture/TextureIds.h"

// Positive values are taken as pointers and must be registered before anyone follows them. Zero
// and negative values are not pointers here and go straight to ResolveSurfaceHandle.
CMemoryTexture* ResolveTextureHandle(intptr_t handle) {
    if (handle > 0 && !IsTextureHandle(reinterpret_cast<const void*>(handle)))
        return GetNullTexture();
    return ResolveSurfaceHandle(handle);
}

// Unlike ResolveTextureHandle, gives null for a dead pointer, so its callers do nothing instead of
// working on the null texture.
CMemoryTexture* CheckedTexture(const CMemoryTexture* texture) {
    return texture && IsTextureHandle(texture) ? const_cast<CMemoryTexture*>(texture) : nullptr;
}

// ---- render source and destination ----

DOD_API intptr_t dod_SetRenderSource(intptr_t handle) {
    CMemoryTexture* texture = ResolveTextureHandle(handle);
    // The old source is encoded as a handle, so that the caller can pass it back to this function
    // to restore it, as the text drawing does.
    const intptr_t previous = EncodeSurfaceHandle(CurrentDrawState().renderSource);
    // Without a texture the selection stays as it is. A newly chosen source also moves to the back
    // of the texture cache's order.
    if (texture && texture != CurrentDrawState().renderSource) {
        CurrentDrawState().renderSource = texture;
        g_TextureCache.MoveToBack(texture);
    }
    return previous;
}

DOD_API intptr_t dod_SetRenderDest(intptr_t handle) {
    CMemoryTexture* texture = ResolveTextureHandle(handle);
    const intptr_t previous = EncodeSurfaceHandle(CurrentDrawState().renderDest);
    // Choosing the current destination again must stop here: going on would unlock and relock a
    // texture that is already held for writing.
    if (!texture || texture == CurrentDrawState().renderDest)
        return previous;

    // The null texture stands in as render source meanwhile, so that the lock below cannot
    // discard the real source's pixels.
    CMemoryTexture* source = CurrentDrawState().renderSource;
    CMemoryTexture* nullTexture = GetNullTexture();
    CurrentDrawState().renderSource = nullTexture;
    // Ends the lock that was taken when the old destination was selected.
    if (CurrentDrawState().renderDest)
        CurrentDrawState().renderDest->Unlock();
    // The destination stays locked for writing while it is selected; 8-bit pictures cannot
    // be drawn into.
    if ((texture->m_Flags & TEXF_PALETTIZED) || !texture->Lock(nullptr, LOCK_WRITE))
        texture = nullTexture;
    // A refused texture is not reported in the return value, which is the previous destination
    // either way; dod_GetRenderDest shows what was really selected.
    CurrentDrawState().renderDest = texture;
    CurrentDrawState().renderSource = source;
    if (source)
        g_TextureCache.MoveToBack(source);
    return previous;
}

DOD_API intptr_t dod_GetRenderSource() { return EncodeSurfaceHandle(CurrentDrawState().renderSource); }
DOD_API intptr_t dod_GetRenderDest() { return EncodeSurfaceHandle(CurrentDrawState().renderDest); }

// ---- lookups and small settings ----

DOD_API void dod_CreateTextureStart() {}
DOD_API void dod_CreateTextureFinish() {}

DOD_API CMemoryTexture* dod_GetTexture(int32_t id) {
    CHardwareTexture* texture = GetTextureIdSlot(id);
    if (!texture || texture == GetNullTexture())
        return nullptr;
    return texture;
}

DOD_API void dod_SetMaxMipMapCount(intptr_t handle, int32_t count) {
    // The pending batch goes out first, so that what was queued earlier is drawn with the old mip
    // count.
    FlushPrimitiveBatch();
    // Only the low eight bits count: 256 becomes 0 and 257 becomes 1.
    if (CMemoryTexture* texture = ResolveTextureHandle(handle))
        texture->SetMipCount(count & 0xFF);
}

DOD_API int32_t dod_SetTextureDetail(int32_t detail) {
    const int32_t previous = g_GlSettings.TextureDetail;
    g_GlSettings.TextureDetail = detail;
    return previous;
}

// For a pointer that names no live texture the record is still written, with zero sizes and a null
// texture, so `info->texture` tells the caller whether the pointer was good.
DOD_API void dod_GetTextureInfo(CMemoryTexture* texture, TextureInfoRecord* info) {
    if (!info)
        return;
    texture = CheckedTexture(texture);
    info->width = texture ? texture->GetWidth() : 0;
    info->height = texture ? texture->GetHeight() : 0;
    info->texture = texture;
}

DOD_API int32_t dod_ReLoadTexture() { return 0; }

// ---- colour key ----

DOD_API uint32_t dod_SetColorKey(uint32_t key) {
    const uint32_t previous = g_GlobalColorKey;
    // Keeps the low 24 bits and drops the top byte: 0xFF00FF00 is stored as 0x0000FF00.
    g_GlobalColorKey = key & 0xFFFFFF;
    return previous;
}

// Gives 0 when the texture has no colour key, which looks the same as a key of 0.
DOD_API uint32_t dod_GetColorKey(intptr_t handle) {
    const CMemoryTexture* texture = ResolveTextureHandle(handle);
    return texture && (texture->m_Flags & TEXF_COLORKEY) ? texture->m_ColorKey : 0;
}

// ---- working on one texture ----

DOD_API void dod_PrefetchTexture(CMemoryTexture* texture) {
    if (CMemoryTexture* checked = CheckedTexture(texture))
        checked->Prefetch();
}

DOD_API uint32_t dod_ChangeTextureFlags(CMemoryTexture* texture, uint32_t flags) {
    CMemoryTexture* checked = CheckedTexture(texture);
    return checked ? checked->ChangeFlags(flags) : 0;
}

DOD_API int32_t dod_ChangePalette(CMemoryTexture* texture, const uint32_t* entries) {
    CMemoryTexture* checked = CheckedTexture(texture);
    // Null entries are refused here, so SetPalette always gets a table to read.
    return checked && entries ? checked->SetPalette(entries) : 0;
}

// Takes a handle, so a dead pointer locks the null texture instead of failing here. The 0 below is
// only for when there is no texture at all; otherwise the result is the texture's own.
DOD_API int32_t dod_LockTexture(intptr_t handle, TextureLockRecord* record, int32_t mode) {
    CMemoryTexture* texture = ResolveTextureHandle(handle);
    return texture ? texture->Lock(record, mode) : 0;
}

DOD_API void dod_UnlockTexture(intptr_t handle) {
    // Resolves the handle as dod_LockTexture does, so pass the same handle to both while the
    // texture lives.
    if (CMemoryTexture* texture = ResolveTextureHandle(handle))
        texture->Unlock();
}

DOD_API int32_t dod_SaveTexture(intptr_t handle, int32_t format, const char* fileName) {
    CMemoryTexture* texture = ResolveTextureHandle(handle);
    return texture ? texture->SaveImage(format, fileName) : 0;
}
