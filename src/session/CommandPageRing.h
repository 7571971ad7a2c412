#pragma once
// The network thread's overflow queue: a ring of 256-command pages that grows by extra
// pages while the reader lags behind and drops them again once the writer passes them.
// Slots 0..2 always hold the base ring 0 -> 1 -> 2 -> 0.
#include <cstdint>

#include "session/CommandBlock.h"

class CCommandPageRing {
public:
    static constexpr uint32_t kPageCommands = 256;
    static constexpr uint32_t kInitialCapacity = 8;
    static constexpr uint32_t kGrowBy = 16;
    // Page links are bytes, so no more slots than a byte can name.
    static constexpr uint32_t kMaxCapacity = 256;

    CCommandPageRing() = default;
    ~CCommandPageRing() { Release(); }
    CCommandPageRing(const CCommandPageRing&) = delete;
    CCommandPageRing& operator=(const CCommandPageRing&) = delete;

    // Sets up the base ring of three pages in a table of 8 slots. False when an allocation
    // fails; the ring is then released and unusable.
    [[nodiscard]] bool Init();
    // Frees every page and both tables.
    void Release();
    // Appends the block's commands and sets its count to 0 (an empty block is left alone).
    // False when a needed page or larger table cannot be allocated (or the ring is not set
    // up): the commands not yet written stay at the front of the block, in order.
    [[nodiscard]] bool Write(CCommandPacket& block);
    // Appends to the block as many commands as the ring holds and the block can take.
    void Read(CCommandPacket& block);
    bool IsEmpty() const;
    // Drops every command not yet read; the pages stay.
    void Clear() {
        m_readPage = m_writePage;
        m_readPos = m_writePos;
    }
    // Tables of capacity + 16 slots, the old entries kept. False (nothing changed) when the
    // allocation fails or the tables would outgrow a byte's range of slots.
    [[nodiscard]] bool Grow();

    uint32_t Capacity() const { return m_capacity; }
    uint32_t ReadPage() const { return m_readPage; }
    uint32_t ReadPosition() const { return m_readPos; }
    uint32_t WritePage() const { return m_writePage; }
    uint32_t WritePosition() const { return m_writePos; }
    bool HasPage(uint32_t slot) const { return slot < m_capacity && m_pages[slot] != nullptr; }
    uint32_t NextOf(uint32_t slot) const { return slot < m_capacity ? m_next[slot] : 0; }

private:
    // Step of the writer when its page is full: picks (and, when the reader sits in the
    // following page, allocates and links in) the page to continue in.
    bool NextWritePage(uint32_t& page);
    static GameCommand* AllocatePage();

    uint32_t m_capacity = 0;
    uint32_t m_readPage = 0;
    uint32_t m_readPos = 0;
    uint32_t m_writePage = 0;
    uint32_t m_writePos = 0;
    GameCommand** m_pages = nullptr;
    uint8_t* m_next = nullptr;
};
