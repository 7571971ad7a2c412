#pragma once
// Hands out items of one fixed size from blocks of n items, keeping freed items on a free
// list (newest freed first). Nothing goes back to the system until Destroy.
#include <cstddef>
#include <cstdint>

class CFixedMemBlockManager {
public:
    CFixedMemBlockManager() = default;
    CFixedMemBlockManager(int itemsPerBlock, int itemSize) { Setup(itemsPerBlock, itemSize); }
    virtual ~CFixedMemBlockManager() { Destroy(); }
    CFixedMemBlockManager(const CFixedMemBlockManager&) = delete;
    CFixedMemBlockManager& operator=(const CFixedMemBlockManager&) = delete;

    // All counts 0, no blocks, empty free list. A size or count below 1 leaves the
    // manager unusable (Allocate returns null).
    void Setup(int itemsPerBlock, int itemSize);
    // An item of the set-up size (not cleared), or null when out of memory or not set up.
    void* Allocate();
    // Puts an item handed out by Allocate at the head of the free list; null is ignored.
    void Free(void* item);
    // Releases every block; all fields zero.
    void Destroy();

    bool IsSetUp() const { return m_Stride > 0; }
    int GetStride() const { return m_Stride; }
    int GetBlockSize() const { return m_BlockSize; }
    int GetHandedOutCount() const { return m_HandedOut; }
    int GetFreeCount() const { return m_FreeCount; }

private:
    // Free-list links in front of every item.
    struct ItemHeader {
        ItemHeader* next;
        ItemHeader* prev;
    };
    static constexpr int kHeaderSize = static_cast<int>(sizeof(ItemHeader));
    // Each block starts with the link to the next block.
    static constexpr int kBlockLinkSize = static_cast<int>(sizeof(void*));

    int m_Stride = 0;     // header + item, rounded up to pointer alignment
    int m_HandedOut = 0;  // items taken from fresh block space
    int m_FreeCount = 0;
    uint8_t* m_FirstBlock = nullptr;
    uint8_t* m_CurrentBlock = nullptr;
    int m_Offset = 0;     // next fresh item in the current block
    int m_BlockSize = 0;  // link + items per block x stride
    ItemHeader* m_FreeHead = nullptr;
    ItemHeader* m_FreeTail = nullptr;
};
