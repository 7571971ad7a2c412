#pragma once
// The video half of the texture cache: hardware textures made resident for 3D drawing, each
// held by an entry that keeps it locked for reading, least recently used first. Entries are
// dropped from the front while the video counter is not below gl.cfg "VideoMemorySize".
// Without a 3D device nothing is copied anywhere: residency is this bookkeeping and the
// blend mode the bound texture selects.
#include <cstdint>

class CMemoryTexture;
class CHardwareTextureBase;
class CVideoTextureList;

class CVideoTextureEntry {
public:
    explicit CVideoTextureEntry(CVideoTextureList* owner) : m_Owner(owner) {}
    virtual ~CVideoTextureEntry();
    CVideoTextureEntry(const CVideoTextureEntry&) = delete;
    CVideoTextureEntry& operator=(const CVideoTextureEntry&) = delete;

    // Holds the texture: both point to each other, the texture is locked for reading and
    // the video counter grows by its mipmap chain. A texture held before is let go first.
    void Attach(CHardwareTextureBase* texture);
    // Lets the texture go: counter lowered, the texture unlocked and without entry.
    void Detach();

    CHardwareTextureBase* GetTexture() const { return m_Texture; }
    bool IsLinked() const { return m_Next != nullptr; }

private:
    friend class CVideoTextureList;
    CVideoTextureEntry* m_Next = nullptr;
    CVideoTextureEntry* m_Prev = nullptr;
    CVideoTextureList* m_Owner;
    uint8_t m_Busy = 0;  // set while attaching
    CHardwareTextureBase* m_Texture = nullptr;
    bool m_Locked = false;    // the read lock was granted (an undecodable picture gets none)
    int64_t m_ChainSize = 0;  // what was added to the video counter
};

class CVideoTextureList {
public:
    CVideoTextureList();
    ~CVideoTextureList();
    CVideoTextureList(const CVideoTextureList&) = delete;
    CVideoTextureList& operator=(const CVideoTextureList&) = delete;

    // Makes the texture the current 3D texture (null: the null texture). A texture that is
    // not a hardware texture binds the null texture; one that fits no more into the video
    // budget, even with every other entry dropped, is marked unplaceable and never placed.
    void BindTexture3D(CMemoryTexture* texture);
    // Binds the null texture and drops every entry (screen switches, flips, restores).
    void FreeAllVideoTextures();
    // The texture's entry, when it has one, is dropped (the texture goes away).
    void DropEntryOf(CHardwareTextureBase* texture);

    int32_t Count() const;
    // Least and most recently used resident textures; null when none.
    CHardwareTextureBase* Front() const;
    CHardwareTextureBase* Back() const;

    // The video counter: bytes of the mipmap chains of resident textures.
    int64_t GetVideoMemory() const { return m_VideoMemory; }
    void AddVideoMemory(int64_t delta);

    // The blend mode the last selected texture gave the blitters.
    uint32_t GetSelectedBlendMode() const { return m_SelectedBlendMode; }

private:
    void Link(CVideoTextureEntry* entry);
    void Unlink(CVideoTextureEntry* entry);
    void Select(CHardwareTextureBase* texture);

    CVideoTextureEntry m_Head{this};  // m_Head.m_Next is the least recently used
    CVideoTextureEntry m_Tail{this};
    int64_t m_VideoMemory = 0;
    uint32_t m_SelectedBlendMode = 0;
};

extern CVideoTextureList g_VideoTextureList;

// The texture id of the current render source, -1 when it has none.
int32_t GetCurrentTextureId();
