/*
 * Decides which hardware textures are resident for 3D drawing and which one is current. Binding a
 * texture without an entry creates one, dropping the oldest entries until the video counter is
 * under budget; binding a resident one moves it to the back. Attaching an entry locks its texture
 * and raises the counter, and deleting the entry undoes both. The current texture itself is kept
 * in g_TextureCache, so the two caches have to stay in step.
 */
#include "pixmoor/device2d/texture/VideoTextureList.h"

#include "pixmoor/device2d/core/DrawState.h"
#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/core/MemoryWatch.h"
#include "pixmoor/device2d/texture/HardwareTexture.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/device2d/texture/TextureCache.h"

CVideoTextureList g_VideoTextureList;

// ---- entries ----

CVideoTextureEntry::~CVideoTextureEntry() { Detach(); }

void CVideoTextureEntry::Attach(CHardwareTextureBase* texture) {
    if (m_Texture)
        Detach();
    if (!texture)
        return;
    m_Busy = 1;
    // Both pointers are set before the lock, so code reached from Lock already finds the texture
    // with its entry.
    m_Texture = texture;
    texture->m_VideoEntry = this;
    // The read lock keeps the pixels loaded for as long as the texture is resident.
    m_Locked = texture->Lock(nullptr, LOCK_READ) != 0;
    // Remembered so that Detach subtracts exactly what was added, even if the texture's chain size
    // has changed since.
    m_ChainSize = texture->GetMipChainSize();
    m_Owner->AddVideoMemory(m_ChainSize);
    m_Busy = 0;
}

void CVideoTextureEntry::Detach() {
    CHardwareTextureBase* texture = m_Texture;
    if (!texture)
        return;
    m_Owner->AddVideoMemory(-m_ChainSize);
    m_ChainSize = 0;
    // The links are cut before Unlock, so code reached from there no longer sees the texture as
    // resident.
    m_Texture = nullptr;
    if (texture->m_VideoEntry == this)
        texture->m_VideoEntry = nullptr;
    // Only a granted lock is given back, which keeps the texture's lock calls balanced.
    if (m_Locked)
        texture->Unlock();
    m_Locked = false;
}

// ---- the list ----

CVideoTextureList::CVideoTextureList() {
    m_Head.m_Next = &m_Tail;
    m_Tail.m_Prev = &m_Head;
}

CVideoTextureList::~CVideoTextureList() {
    // Entries still linked at unload belong to textures that outlive the library's
    // shutdown; they are only unlinked here, never their textures touched.
    while (m_Head.m_Next != &m_Tail) {
        CVideoTextureEntry* entry = m_Head.m_Next;
        Unlink(entry);
        if (entry->m_Texture && entry->m_Texture->m_VideoEntry == entry)
            entry->m_Texture->m_VideoEntry = nullptr;
        // With no texture left, the entry's destructor returns early from Detach and neither
        // unlocks nor changes the counter.
        entry->m_Texture = nullptr;
        delete entry;
    }
    m_Head.m_Next = m_Tail.m_Prev = nullptr;
}

void CVideoTextureList::Link(CVideoTextureEntry* entry) {
    entry->m_Prev = m_Tail.m_Prev;
    entry->m_Next = &m_Tail;
    m_Tail.m_Prev->m_Next = entry;
    m_Tail.m_Prev = entry;
}

// Does not delete the entry or let go of its texture; callers that drop an entry unlink it first,
// since its destructor leaves the list alone.
void CVideoTextureList::Unlink(CVideoTextureEntry* entry) {
    if (!entry->IsLinked())
        return;
    entry->m_Prev->m_Next = entry->m_Next;
    entry->m_Next->m_Prev = entry->m_Prev;
    entry->m_Next = entry->m_Prev = nullptr;
}

int32_t CVideoTextureList::Count() const {
    int32_t n = 0;
    for (const CVideoTextureEntry* e = m_Head.m_Next; e && e != &m_Tail; e = e->m_Next)
        ++n;
    return n;
}

CHardwareTextureBase* CVideoTextureList::Front() const {
    return m_Head.m_Next != &m_Tail ? m_Head.m_Next->m_Texture : nullptr;
}

CHardwareTextureBase* CVideoTextureList::Back() const {
    return m_Tail.m_Prev != &m_Head ? m_Tail.m_Prev->m_Texture : nullptr;
}

void CVideoTextureList::AddVideoMemory(int64_t delta) {
    if (!delta)
        return;
    m_VideoMemory += delta;
    CMemoryWatchDialog::SetVideoMemory(m_VideoMemory);
}

void CVideoTextureList::Select(CHardwareTextureBase* texture) {
    m_SelectedBlendMode = texture->GetBlendMode();
}

void CVideoTextureList::BindTexture3D(CMemoryTexture* texture) {
    CMemoryTexture* nullTexture = GetNullTexture();
    CMemoryTexture* chosen = texture ? texture : nullTexture;
    // Binding the current texture again does nothing: its place in the list and the selected blend
    // mode stay as they are.
    if (!chosen || chosen == g_TextureCache.m_Current3DTexture)
        return;
    if (chosen->m_Kind != TEXKIND_HARDWARE) {
        if (chosen != nullTexture)
            BindTexture3D(nullptr);
        return;
    }
    auto* hw = static_cast<CHardwareTextureBase*>(chosen);

    if (!hw->m_VideoEntry && !(hw->m_Flags & TEXF_UNPLACEABLE)) {
        auto* entry = new CVideoTextureEntry(this);
        // Each turn either places the texture or drops one entry, so the loop ends at the latest
        // when the list is empty. With a budget of 100 and a counter of 90, a chain of 50 is
        // placed and makes 140; the next placement first drops entries until the counter is below
        // 100.
        for (;;) {
            // The budget is tested before the chain is added, so the last texture placed
            // may go over it.
            if (m_VideoMemory < g_GlSettings.VideoMemorySize) {
                entry->Attach(hw);
                Link(entry);
                break;
            }
            // Nothing is left to drop and the counter is still not below the budget; the flag
            // makes later binds skip the attempt.
            CVideoTextureEntry* oldest = m_Head.m_Next;
            if (oldest == &m_Tail) {
                hw->m_Flags |= TEXF_UNPLACEABLE;
                delete entry;
                break;
            }
            // The current texture is unbound before its entry goes, so it is not left current
            // without being resident.
            if (oldest->m_Texture && oldest->m_Texture == g_TextureCache.m_Current3DTexture)
                BindTexture3D(nullptr);
            Unlink(oldest);
            // Runs Detach, which lowers the counter tested on the next turn.
            delete oldest;
        }
    }

    if (hw->m_VideoEntry) {
        // The null texture's own entry is never linked, so it is selected without entering the
        // eviction order.
        if (hw->m_VideoEntry->IsLinked()) {
            Unlink(hw->m_VideoEntry);
            Link(hw->m_VideoEntry);
        }
        Select(hw);
    } else if (hw != nullTexture) {
        BindTexture3D(nullptr);
    }
    g_TextureCache.m_Current3DTexture = hw;
}

void CVideoTextureList::FreeAllVideoTextures() {
    // Comes first so that no texture stays current while its entry is deleted.
    BindTexture3D(nullptr);
    while (m_Head.m_Next != &m_Tail) {
        CVideoTextureEntry* entry = m_Head.m_Next;
        Unlink(entry);
        delete entry;
    }
}

void CVideoTextureList::DropEntryOf(CHardwareTextureBase* texture) {
    CVideoTextureEntry* entry = texture ? texture->m_VideoEntry : nullptr;
    if (!entry)
        return;
    // The null texture's own entry is not in the list; it goes with the null texture.
    if (!entry->IsLinked())
        return;
    Unlink(entry);
    delete entry;
}

int32_t GetCurrentTextureId() {
    const CMemoryTexture* source = CurrentDrawState().renderSource;
    return source ? source->m_TextureId : -1;
}
