#pragma once
// The system half of the texture cache: every texture in least-recently-used order, the
// memory counters of their pixel blocks, and the current 3D texture. A texture that goes is
// forgotten by the cache and by the drawing state's render source and destination. Reloadable
// textures that are neither locked nor static lose their pixels, least recently used first,
// while the cache counter exceeds gl.cfg "TextureCacheSize".
#include <cstdint>

#include "pixmoor/device2d/texture/MemoryTexture.h"

class CTextureCache {
public:
    CTextureCache();
    CTextureCache(const CTextureCache&) = delete;
    CTextureCache& operator=(const CTextureCache&) = delete;

    // Links the texture at the most recently used end.
    int32_t AddTexture(CMemoryTexture* texture);
    // When linked: unlinks it and lets it discard its pixels.
    void RemoveTexture(CMemoryTexture* texture);
    // The eviction step of a first lock: discards older textures while over budget, loads
    // the touched one and makes it the most recently used.
    void TouchTexture(CMemoryTexture* texture);
    void MoveToBack(CMemoryTexture* texture);
    // A texture going away: out of the list and out of every slot that names it.
    void Forget(CMemoryTexture* texture);

    int32_t Count() const { return m_Count; }
    // Least and most recently used textures; null when the list is empty.
    CMemoryTexture* Front() const;
    CMemoryTexture* Back() const;
    bool IsLinked(const CMemoryTexture* texture) const;

    // Memory counters (bytes of pixel blocks of memory and hardware textures); each change
    // is shown by the memory watch.
    int64_t GetSystemMemory() const { return m_SystemMemory; }
    int64_t GetCacheMemory() const { return m_CacheMemory; }
    void AddSystemMemory(int64_t delta);
    void AddCacheMemory(int64_t delta);
    // Bytes of the keyed textures' span lists; they count in the system memory as well.
    int64_t GetKeyRunMemory() const { return m_KeyRunMemory; }
    void AddKeyRunMemory(int64_t delta);

    CMemoryTexture* m_Current3DTexture = nullptr;

private:
    void Unlink(CMemoryTexture* texture);
    void LinkBack(CMemoryTexture* texture);

    TextureCacheLink m_Head;  // front sentinel: m_Head.next is the least recently used
    TextureCacheLink m_Tail;  // back sentinel
    int32_t m_Count = 0;
    int64_t m_SystemMemory = 0;
    int64_t m_CacheMemory = 0;
    int64_t m_KeyRunMemory = 0;
};

extern CTextureCache g_TextureCache;
