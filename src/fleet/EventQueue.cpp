#include "fleet/EventQueue.h"

CEventQueue g_EventQueue;

EventRecord* CEventQueue::Schedule(uint32_t due) {
    if (m_freeHead >= m_records.size()) {
        const size_t old = m_records.size();
        if (old + kGrowth > kMaxRecords)
            return nullptr;
        m_records.resize(old + kGrowth);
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
            record.m_type = kEventTypeFree;
            record.m_next = m_freeHead;
            m_freeHead = at;
        } else {
            prev = at;
        }
    }
}

void CEventQueue::Clear() {
    m_records.clear();
    m_records.shrink_to_fit();
    m_head = kNone16;
    m_freeHead = 0;
}

// Filled in with the dispatcher and the event types.
void CEventQueue::Dispatch(uint32_t /*tick*/) {}
bool CEventQueue::FindTownFeast(uint8_t /*town*/, uint8_t* /*host*/, uint32_t* /*due*/) const {
    return false;
}
// No loan records exist until the queue does.
void CEventQueue::SumLoansOfTrader(uint16_t /*trader*/, int32_t* net, int32_t* debt) const {
    *net = 0;
    *debt = 0;
}
