/*
 * Appends requests to one shared fixed array and sums their worker counts; a refused push returns
 * the unchanged size, its only sign of refusal.
 */
#include "world/LabourRequestList.h"

CLabourRequestList g_LabourRequests;

int CLabourRequestList::Push(int16_t key, int count) {
    if (m_size >= kMaxRequests || count <= 0)
        return m_size;
    m_entries[m_size].key = key;
    m_entries[m_size].count = static_cast<uint8_t>(count > kMaxCount ? kMaxCount : count);
    return ++m_size;
}

int CLabourRequestList::GetTotal() const {
    int total = 0;
    for (int i = 0; i < m_size; ++i)
        total += m_entries[i].count;
    return total;
}
