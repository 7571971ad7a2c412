/*
 * Keeps a buffer that never grows: Reserve replaces it, Append fills it.
 */
#include "fleet/WaypointList.h"

#include <new>

void CWaypointList::Free() {
    m_count = 0;
    m_second = 0;
    m_capacity = 0;
    m_entries.reset();
}

// An n of 0 succeeds too, with one entry allocated but room for none.
bool CWaypointList::Reserve(uint32_t n) {
    Free();
    m_entries.reset(new (std::nothrow) WaypointEntry[n == 0 ? 1 : n]);
    if (!m_entries)
        return false;
    m_capacity = n;
    return true;
}

bool CWaypointList::Append(const WaypointEntry& entry) {
    if (m_count >= m_capacity)
        return false;
    m_entries[m_count++] = entry;
    return true;
}
