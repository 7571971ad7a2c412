#include "pixmoor/device2d/core/FixedMemBlockManager.h"

#include <cstdlib>

void CFixedMemBlockManager::Setup(int itemsPerBlock, int itemSize) {
    Destroy();
    if (itemsPerBlock < 1 || itemSize < 1)
        return;
    constexpr int align = static_cast<int>(alignof(void*));
    m_Stride = (kHeaderSize + itemSize + align - 1) & ~(align - 1);
    m_BlockSize = itemsPerBlock * m_Stride + kBlockLinkSize;
}

void* CFixedMemBlockManager::Allocate() {
    if (m_Stride <= 0)
        return nullptr;
    if (m_FreeHead) {
        ItemHeader* item = m_FreeHead;
        m_FreeHead = item->next;
        if (m_FreeHead)
            m_FreeHead->prev = nullptr;
        else
            m_FreeTail = nullptr;
        --m_FreeCount;
        return reinterpret_cast<uint8_t*>(item) + kHeaderSize;
    }
    // A new block, linked after the current one, when there is none or it is full.
    if (!m_CurrentBlock || m_Offset + m_Stride > m_BlockSize) {
        auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(m_BlockSize)));
        if (!block)
            return nullptr;
        *reinterpret_cast<uint8_t**>(block) = nullptr;
        if (m_CurrentBlock)
            *reinterpret_cast<uint8_t**>(m_CurrentBlock) = block;
        else
            m_FirstBlock = block;
        m_CurrentBlock = block;
        m_Offset = kBlockLinkSize;
    }
    uint8_t* item = m_CurrentBlock + m_Offset;
    m_Offset += m_Stride;
    ++m_HandedOut;
    return item + kHeaderSize;
}

void CFixedMemBlockManager::Free(void* item) {
    if (!item)
        return;
    auto* header = reinterpret_cast<ItemHeader*>(static_cast<uint8_t*>(item) - kHeaderSize);
    header->prev = nullptr;
    header->next = m_FreeHead;
    if (m_FreeHead)
        m_FreeHead->prev = header;
    else
        m_FreeTail = header;
    m_FreeHead = header;
    ++m_FreeCount;
}

void CFixedMemBlockManager::Destroy() {
    uint8_t* block = m_FirstBlock;
    while (block) {
        uint8_t* next = *reinterpret_cast<uint8_t**>(block);
        std::free(block);
        block = next;
    }
    m_Stride = m_HandedOut = m_FreeCount = m_Offset = m_BlockSize = 0;
    m_FirstBlock = m_CurrentBlock = nullptr;
    m_FreeHead = m_FreeTail = nullptr;
}
