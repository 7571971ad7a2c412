/*
 * Keeps textures in a doubly linked list between two sentinels, so linking and unlinking need no
 * special case at the ends. A touch first evicts from the front, then loads the texture and moves
 * it to the back. The counters are fed from outside through the Add methods, and the eviction loop
 * reads the cache counter.
 */
#include "pixmoor/device2d/texture/TextureCache.h"

#include "pixmoor/device2d/core/DrawState.h"
#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/core/MemoryWatch.h"
#include "pixmoor/device2d/texture/StandingObjects.h"

CTextureCache g_TextureCache;

CTextureCache::CTextureCache() {
    m_Head.next = &m_Tail;
    m_Tail.prev = &m_Head;
}

bool CTextureCache::IsLinked(const CMemoryTexture* texture) const {
    return texture && texture->m_CacheLink.next;
}

void CTextureCache::Unlink(CMemoryTexture* texture) {
    TextureCacheLink& link = texture->m_CacheLink;
    // A null next marks an unlinked texture, which is why both pointers are cleared below; a
    // second call changes neither list nor count.
    if (!link.next)
        return;
    link.prev->next = link.next;
    link.next->prev = link.prev;
    link.next = link.prev = nullptr;
    --m_Count;
}

void CTextureCache::LinkBack(CMemoryTexture* texture) {
    TextureCacheLink& link = texture->m_CacheLink;
    link.owner = texture;
    link.prev = m_Tail.prev;
    link.next = &m_Tail;
    m_Tail.prev->next = &link;
    m_Tail.prev = &link;
    ++m_Count;
}

int32_t CTextureCache::AddTexture(CMemoryTexture* texture) {
    if (!texture)
        return 0;
    Unlink(texture);
    LinkBack(texture);
    return 1;
}

void CTextureCache::RemoveTexture(CMemoryTexture* texture) {
    if (!IsLinked(texture))
        return;
    Unlink(texture);
    texture->DiscardImage();
}

// Also links a texture that was not in the list yet.
void CTextureCache::MoveToBack(CMemoryTexture* texture) { AddTexture(texture); }

void CTextureCache::TouchTexture(CMemoryTexture* texture) {
    const int64_t budget = g_GlSettings.TextureCacheSize;
    // DiscardImage may free nothing, so the loop is bounded by the count at its start: each
    // texture is tried at most once, even if the counter stays over budget.
    for (int32_t n = m_Count; m_CacheMemory > budget && n > 0; --n) {
        CMemoryTexture* oldest = m_Head.next->owner;
        oldest->DiscardImage();  // frees only reloadable, unlocked, non-static pixels
        MoveToBack(oldest);
    }
    // Must follow the eviction, which may have discarded this very texture's pixels when it was
    // among the oldest.
    texture->EnsureLoaded();
    MoveToBack(texture);
}

// The null texture is exempt because it is what the emptied slots are pointed at.
void CTextureCache::Forget(CMemoryTexture* texture) {
    if (!texture || texture == GetNullTexture())
        return;
    RemoveTexture(texture);
    CMemoryTexture* null = GetNullTexture();
    if (m_Current3DTexture == texture)
        m_Current3DTexture = null;
    DrawState& state = CurrentDrawState();
    if (state.renderSource == texture)
        state.renderSource = null;
    if (state.renderDest == texture)
        state.renderDest = null;
}

CMemoryTexture* CTextureCache::Front() const { return m_Count ? m_Head.next->owner : nullptr; }
CMemoryTexture* CTextureCache::Back() const { return m_Count ? m_Tail.prev->owner : nullptr; }

void CTextureCache::AddSystemMemory(int64_t delta) {
    if (!delta)
        return;
    m_SystemMemory += delta;
    CMemoryWatchDialog::SetSystemMemory(m_SystemMemory);
}

void CTextureCache::AddKeyRunMemory(int64_t delta) {
    m_KeyRunMemory += delta;
    AddSystemMemory(delta);
}

void CTextureCache::AddCacheMemory(int64_t delta) {
    if (!delta)
        return;
    m_CacheMemory += delta;
    CMemoryWatchDialog::SetCacheMemory(m_CacheMemory);
}
