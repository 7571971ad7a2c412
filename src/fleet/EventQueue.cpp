/*
 * Keeps timed events as records in one growing pool, threaded by index into two lists: the due
 * list, sorted by due tick, and the free list. Both use the same m_next field, so a record must
 * leave one list before it joins the other. Scheduling takes a free record and sorts it in;
 * Dispatch takes the earliest off and either links it back or frees it. Mission records also own a
 * block of registers, held outside the pool and named by a number in their payload.
 */
#include "fleet/EventQueue.h"

CEventQueue g_EventQueue;

// Returns null, with the queue unchanged, once the pool may grow no further. The type and payload
// are left from the record's last use, so the caller must set them, and the pointer holds only
// until the next call that grows the pool.
EventRecord* CEventQueue::Schedule(uint32_t due) {
    if (m_freeHead >= m_records.size()) {
        const size_t old = m_records.size();
        if (old + kGrowth > kMaxRecords)
            return nullptr;
        m_records.resize(old + kGrowth);
        // The last new record points one past the pool, which ends the free list. Growth happens
        // only when that list is used up, so no free record still holds the old end mark, which
        // would now be a valid index.
        for (size_t i = old; i < m_records.size(); ++i)
            m_records[i].m_next = static_cast<uint16_t>(i + 1);
        m_freeHead = static_cast<uint16_t>(old);
    }
    const uint16_t index = m_freeHead;
    EventRecord& record = m_records[index];
    m_freeHead = record.m_next;
    record.m_next = m_head;
    m_head = index;
    record.m_due = due;
    SortInHead();
    return &m_records[index];
}

EventRecord* CEventQueue::Schedule(uint32_t due, uint16_t type) {
    EventRecord* record = Schedule(due);
    if (record) {
        record->m_type = type;
        std::memset(record->m_payload, 0, sizeof record->m_payload);
    }
    return record;
}

// Expects everything behind the head to be sorted already and moves only the head. Equal ticks
// keep their order of arrival: with 10, 20, 30 queued, a new 20 goes behind the old 20, as only a
// strictly later record stops the walk.
void CEventQueue::SortInHead() {
    const size_t capacity = m_records.size();
    if (m_head >= capacity)
        return;
    const uint16_t index = m_head;
    EventRecord& record = m_records[index];
    const uint16_t next = record.m_next;
    if (next >= capacity || record.m_due < m_records[next].m_due)
        return;
    // The successor becomes the head; the record goes in front of the first later record.
    m_head = next;
    for (uint16_t at : Chain(next)) {
        const uint16_t after = m_records[at].m_next;
        if (after >= capacity || m_records[after].m_due > record.m_due) {
            // The end is written as kNone16, since a mark just past the present pool would become
            // a real index after growth.
            record.m_next = after >= capacity ? kNone16 : after;
            m_records[at].m_next = index;
            return;
        }
    }
    // A queue that runs in a circle has no place for it: it stays the head rather than being lost.
    m_head = index;
}

void CEventQueue::RemoveByType(uint16_t type) {
    const size_t capacity = m_records.size();
    uint16_t prev = kNone16;
    for (uint16_t at : Chain(m_head)) {
        EventRecord& record = m_records[at];
        const uint16_t next = record.m_next;
        if (record.m_type == type) {
            if (prev < capacity)
                m_records[prev].m_next = next;
            else
                m_head = next;
            // Must come before PushFree, which overwrites the type; FreeRegisters ignores records
            // that are not missions, and the block would stay taken.
            if (type == EREIGNIS_MISSION)
                FreeRegisters(at);
            PushFree(at);
        } else {
            // Only a record that stays becomes prev, so neighbouring matches are unlinked
            // correctly one after another.
            prev = at;
        }
    }
}

void CEventQueue::Clear() {
    m_records.clear();
    m_records.shrink_to_fit();
    m_registerBlocks.clear();
    m_head = kNone16;
    // With an empty pool, index 0 already counts as past the end, so the next Schedule grows it.
    m_freeHead = 0;
}

// The record must be off the due list already; otherwise that list would run on into the free
// records. A register block is not released here.
void CEventQueue::PushFree(uint16_t index) {
    EventRecord& record = m_records[index];
    record.m_type = kEventTypeFree;
    record.m_next = m_freeHead;
    m_freeHead = index;
}

// False means the record was not on the list, which tells Dispatch that its handler has freed it.
// After true, the caller must relink or free the record.
bool CEventQueue::UnlinkFromDueList(uint16_t index) {
    const size_t capacity = m_records.size();
    uint16_t prev = kNone16;
    for (uint16_t at : Chain(m_head)) {
        if (at == index) {
            const uint16_t next = m_records[at].m_next;
            if (prev < capacity)
                m_records[prev].m_next = next;
            else
                m_head = next;
            return true;
        }
        prev = at;
    }
    return false;
}

void CEventQueue::LinkSorted(uint16_t index) {
    m_records[index].m_next = m_head;
    m_head = index;
    SortInHead();
}

std::vector<uint32_t>* CEventQueue::GetRegisters(uint16_t index) {
    const EventRecord* record = GetRecord(index);
    if (!record || record->m_type != EREIGNIS_MISSION)
        return nullptr;
    // The number is the slot plus one, so 0 can mean no block. Callers must not hold the returned
    // pointer across FreeRegisters, which may remove the slot.
    const uint32_t id = record->U32(kMissionRegistersAt);
    if (id == 0 || id > m_registerBlocks.size() || m_registerBlocks[id - 1].empty())
        return nullptr;
    return &m_registerBlocks[id - 1];
}

bool CEventQueue::AllocateRegisters(uint16_t index, uint16_t count) {
    EventRecord* record = GetRecord(index);
    if (!record || record->m_type != EREIGNIS_MISSION)
        return false;
    FreeRegisters(index);
    record->SetU16(kMissionRegisterCountAt, count);
    if (count == 0)
        return true;
    // An empty block marks a free slot, which is why a count of 0 returned earlier without taking
    // one. If slots 0 and 2 are filled and 1 is empty, the record gets slot 1 and number 2.
    size_t slot = 0;
    while (slot < m_registerBlocks.size() && !m_registerBlocks[slot].empty())
        ++slot;
    if (slot == m_registerBlocks.size())
        m_registerBlocks.emplace_back();
    m_registerBlocks[slot].assign(count, 0);
    m_records[index].SetU32(kMissionRegistersAt, static_cast<uint32_t>(slot + 1));
    return true;
}

void CEventQueue::FreeRegisters(uint16_t index) {
    EventRecord* record = GetRecord(index);
    if (!record || record->m_type != EREIGNIS_MISSION)
        return;
    const uint32_t id = record->U32(kMissionRegistersAt);
    if (id != 0 && id <= m_registerBlocks.size()) {
        m_registerBlocks[id - 1].clear();
        m_registerBlocks[id - 1].shrink_to_fit();
    }
    // Without this, a stale number could later reach a block given to another mission.
    record->SetU32(kMissionRegistersAt, 0);
    // Trailing free slots go, so an emptied queue holds no blocks.
    while (!m_registerBlocks.empty() && m_registerBlocks.back().empty())
        m_registerBlocks.pop_back();
}

// Only a feast a player ordered (film flag 2) counts; a wedding's feast does not.
bool CEventQueue::FindTownFeast(uint8_t town, uint8_t* host, uint32_t* due) const {
    // The walk follows due order, so the earliest matching feast is reported. Either output may be
    // null, and both stay untouched when none is found.
    for (uint16_t i : Chain(m_head)) {
        const EventRecord& record = m_records[i];
        if (record.m_type != EREIGNIS_STADTFEST || record.U32(12) != town || record.U32(16) != 2)
            continue;
        if (host)
            *host = static_cast<uint8_t>(record.U32(8));
        if (due)
            *due = record.m_due;
        return true;
    }
    return false;
}
