#pragma once
// Sets of whole images found by file masks, defined by a section "TEXCOL<index>" of a layout
// file: the frames of animated buttons and the pictures of formatted text. Collections can
// share their sets; the last holder frees the images.
#include <cstdint>
#include <vector>

class CMemoryTexture;

// A "Count" above this (or below 0) fails the collection's load.
constexpr int32_t kMaxCollectionSets = 4096;

class CTextureCollection {
public:
    CTextureCollection() = default;
    virtual ~CTextureCollection();
    CTextureCollection(const CTextureCollection&) = delete;
    CTextureCollection& operator=(const CTextureCollection&) = delete;

    // Clears the collection, then loads each set from the files its mask names, in byte order
    // of their names. An empty mask ends the load with false; the sets loaded so far stay.
    bool LoadFromIni(const char* file, uint32_t index);
    int32_t GetSetCount() const;
    // 0 for a set outside the collection.
    int32_t GetFrameCount(int32_t set) const;
    // Null outside the collection (or for an image that failed to load).
    CMemoryTexture* GetTexture(int32_t set, int32_t frame) const;
    // The handles of a set; null outside the collection.
    CMemoryTexture* const* GetSet(int32_t set) const;
    // Shares the other's sets (this collection's own are cleared first).
    void Assign(const CTextureCollection& other);
    // Gives the sets up; the last holder frees the images.
    void Clear();
    // The number of collections holding these sets; 0 when nothing is loaded.
    int32_t GetShareCount() const;

private:
    struct Shared {
        int32_t holders = 1;
        std::vector<std::vector<CMemoryTexture*>> sets;
    };
    const std::vector<CMemoryTexture*>* SetAt(int32_t set) const;

    Shared* m_shared = nullptr;
};
