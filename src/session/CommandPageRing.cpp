/*
 * Queues commands in a ring of fixed-size pages linked by slot numbers in m_next. Write copies a
 * packet's commands in at the write position and Read fills a packet from the read position. Slots
 * 0 to 2 hold permanent pages; when the writer would run into the reader, NextWritePage inserts an
 * extra page, and it frees extra pages again once the reader is past them. Init has to succeed
 * first: without pages, Write refuses commands and Read does nothing.
 */
#include "session/CommandPageRing.h"

#include <new>

GameCommand* CCommandPageRing::AllocatePage() {
    if (!CommandQueueAlloc::Allow())
        return nullptr;
    return new (std::nothrow) GameCommand[kPageCommands];
}

bool CCommandPageRing::Init() {
    Release();
    GameCommand** pages =
        CommandQueueAlloc::Allow() ? new (std::nothrow) GameCommand*[kInitialCapacity]() : nullptr;
    uint8_t* next = CommandQueueAlloc::Allow() ? new (std::nothrow) uint8_t[kInitialCapacity]() : nullptr;
    // Stored before the test so that Release frees whichever array was allocated. m_capacity is
    // still 0, so it looks at no pages.
    m_pages = pages;
    m_next = next;
    if (!pages || !next) {
        Release();
        return false;
    }
    m_capacity = kInitialCapacity;
    // The page array starts out all null, so Release can also clean up after a failure partway.
    for (uint32_t i = 0; i < 3; ++i) {
        m_pages[i] = AllocatePage();
        if (!m_pages[i]) {
            Release();
            return false;
        }
    }
    m_next[0] = 1;
    m_next[1] = 2;
    m_next[2] = 0;
    return true;
}

void CCommandPageRing::Release() {
    if (m_pages) {
        for (uint32_t i = 0; i < m_capacity; ++i)
            delete[] m_pages[i];
    }
    delete[] m_pages;
    delete[] m_next;
    m_pages = nullptr;
    m_next = nullptr;
    m_capacity = 0;
    m_readPage = m_readPos = 0;
    m_writePage = m_writePos = 0;
}

bool CCommandPageRing::IsEmpty() const { return m_readPage == m_writePage && m_readPos >= m_writePos; }

bool CCommandPageRing::Grow() {
    uint32_t grown = m_capacity + kGrowBy;
    if (!m_pages || grown > kMaxCapacity)
        return false;
    GameCommand** pages = CommandQueueAlloc::Allow() ? new (std::nothrow) GameCommand*[grown]() : nullptr;
    uint8_t* next = CommandQueueAlloc::Allow() ? new (std::nothrow) uint8_t[grown]() : nullptr;
    // The old arrays are kept until both new ones exist, so a failed growth leaves the ring
    // working.
    if (!pages || !next) {
        delete[] pages;
        delete[] next;
        return false;
    }
    for (uint32_t i = 0; i < m_capacity; ++i) {
        pages[i] = m_pages[i];
        next[i] = m_next[i];
    }
    delete[] m_pages;
    delete[] m_next;
    m_pages = pages;
    m_next = next;
    m_capacity = grown;
    return true;
}

// Picks the page to follow the write page but leaves m_writePage for Write to advance.
bool CCommandPageRing::NextWritePage(uint32_t& page) {
    uint32_t nx = m_next[m_writePage];
    if (nx == m_readPage) {
        // The ring is full: insert an extra page behind the write page.
        uint32_t slot = 3;
        for (;; ++slot) {
            // Slots added by Grow are null, so the search ends at the first of them.
            if (slot >= m_capacity && !Grow())
                return false;
            if (!m_pages[slot])
                break;
        }
        GameCommand* added = AllocatePage();
        if (!added)
            return false;
        m_pages[slot] = added;
        // With the writer on 2 and the reader on 0, the links 2 -> 0 become 2 -> 3 -> 0.
        m_next[slot] = static_cast<uint8_t>(nx);
        m_next[m_writePage] = static_cast<uint8_t>(slot);
        page = slot;
        return true;
    }
    // The extra page is kept if the reader is on the page right after it, since removing it would
    // put the writer on the reader's page. With 0 -> 1 -> 2 -> 3 -> 0, the writer on 2 and the
    // reader on 1, page 3 is freed and 0 comes next.
    if (nx >= 3 && m_next[nx] != m_readPage) {
        // An extra page the reader has left behind: no longer needed.
        m_next[m_writePage] = m_next[nx];
        delete[] m_pages[nx];
        // Null marks the slot as free for a later insertion.
        m_pages[nx] = nullptr;
        page = m_next[m_writePage];
        return true;
    }
    page = nx;
    return true;
}

bool CCommandPageRing::Write(CCommandPacket& block) {
    uint32_t count = block.CommandCount();
    if (count == 0)
        return true;
    if (!m_pages)
        return false;
    uint32_t k = 0;
    bool ok = true;
    while (k < count) {
        uint32_t room = kPageCommands - m_writePos;
        uint32_t n = count - k < room ? count - k : room;
        uint32_t following = m_writePage;
        // Filling the page needs the page after it first, so that a failed allocation
        // never leaves the writer at the end of a full page.
        if (n == room && !NextWritePage(following)) {
            ok = false;
            break;
        }
        GameCommand* page = m_pages[m_writePage];
        for (uint32_t i = 0; i < n; ++i)
            page[m_writePos + i] = block.m_cmds[k + i];
        k += n;
        if (n == room) {
            m_writePage = following;
            m_writePos = 0;
        } else {
            m_writePos += n;
        }
    }
    // Whatever could not be written stays in the block, in order.
    block.DropFront(k);
    return ok;
}

void CCommandPageRing::Read(CCommandPacket& block) {
    if (!m_pages || block.m_count > kCommandBlockSlots)
        return;  // no ring, or not a command block
    for (;;) {
        // Pages other than the write page are full, because the writer leaves a page only when it
        // has filled it.
        uint32_t end = m_readPage == m_writePage ? m_writePos : kPageCommands;
        uint32_t available = end > m_readPos ? end - m_readPos : 0;
        uint32_t have = block.CommandCount();
        uint32_t n = kCommandBlockSlots - have;
        if (n > available)
            n = available;
        const GameCommand* page = m_pages[m_readPage];
        for (uint32_t i = 0; i < n; ++i)
            block.m_cmds[have + i] = page[m_readPos + i];
        block.m_count = static_cast<uint16_t>(have + n);
        m_readPos += n;
        // Stopping inside a page means that the block is full or the ring is drained. If the block
        // filled exactly at a page's end, one more pass copies nothing and returns here.
        if (m_readPos < kPageCommands)
            return;
        m_readPos = 0;
        m_readPage = m_next[m_readPage];
    }
}
