#pragma once
// The one table of the packed textures that are loaded, keyed by texture id over all layout
// files, with a reference count per texture and per texture list ("TEXLIST<id>"). A texture
// named by two lists is loaded once and counted twice.
#include <cstdint>
#include <vector>

#include "2DLib/PackedTexture.h"

// A list "Count" above this fails the list's load.
constexpr int32_t kMaxTextureListCount = 65536;

class CTextureRegistry {
public:
    CTextureRegistry() = default;
    virtual ~CTextureRegistry();
    CTextureRegistry(const CTextureRegistry&) = delete;
    CTextureRegistry& operator=(const CTextureRegistry&) = delete;

    // The registered texture, or null.
    CPackedTexture* Find(int32_t id) const;
    // The image and the rectangle of a sub-rectangle; false when the id is not registered, the
    // index is outside the texture's rectangles or the texture has no image.
    bool GetSubTexture(int32_t id, int32_t index, CMemoryTexture** image, TexRect* rect) const;
    bool HasSubTexture(int32_t id, int32_t index) const;
    // A registered id is counted once more without reading the file; else TEX<id> of the file
    // is loaded and registered with count 1. False when that load fails.
    bool AddTexture(const char* file, int32_t id);
    // Counts the texture down (not below 0) and deletes it at 0. False when its id is not
    // registered.
    bool ReleaseTexture(CPackedTexture* texture);
    // Loads the textures of TEXLIST<id> of the file, or counts a registered list once more.
    // A texture that fails to load is left out and the list goes on. False for a negative id
    // or a count above kMaxTextureListCount; a count of 0 or less registers nothing.
    bool LoadList(const char* file, int32_t id);
    // Counts the list down; at 0 releases each of its textures once and forgets the list.
    // False when the list is not registered.
    bool ReleaseList(const char* file, int32_t id);
    // Frees the images of every entry and keeps the entries (image memory was lost).
    void FreeAllImages();
    // Reloads every entry; stops at the first failure.
    bool ReloadAll();
    // Deletes every texture and forgets every list.
    void Clear();

    // The reference counts; -1 when not registered.
    int32_t GetTextureRefCount(int32_t id) const;
    int32_t GetListRefCount(int32_t id) const;
    int32_t GetTextureCount() const { return static_cast<int32_t>(m_textures.size()); }
    int32_t GetListCount() const { return static_cast<int32_t>(m_lists.size()); }

private:
    struct TextureEntry {
        CPackedTexture* texture;
        int32_t id;
        int32_t count;
    };
    struct ListEntry {
        int32_t id;
        int32_t count;
    };
    // Index of the first entry with the id, or -1.
    int32_t TextureIndex(int32_t id) const;
    int32_t ListIndex(int32_t id) const;
    // The ids of TEXLIST<id> (-1 where "IDs" runs out) and the file of each; false when the
    // count is above the bound.
    static bool ReadList(const char* file, int32_t id, std::vector<int32_t>* ids,
                         std::vector<std::string>* files);

    std::vector<TextureEntry> m_textures;
    std::vector<ListEntry> m_lists;
};

extern CTextureRegistry g_TextureRegistry;
