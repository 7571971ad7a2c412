#pragma once
// A small buffer of 4-byte entries with two counters: the entry count and a second counter
// that the filler keeps (the wall tracer counts its gates there). The list knows the room
// it reserved and refuses an entry past it.
#include <cstdint>
#include <memory>

struct WaypointEntry {
    uint8_t row = 0;
    uint8_t column = 0;
    uint8_t kind = 0;
    uint8_t orientation = 0;
    bool operator==(const WaypointEntry&) const = default;
};

class CWaypointList {
public:
    CWaypointList() = default;
    CWaypointList(const CWaypointList&) = delete;
    CWaypointList& operator=(const CWaypointList&) = delete;

    // Both counters 0; the buffer is given back.
    void Free();
    // Both counters 0 and a fresh buffer of room for n entries; false (no buffer) when it
    // cannot be had.
    bool Reserve(uint32_t n);
    // Adds an entry; false, changing nothing, when the reserved room is used up.
    bool Append(const WaypointEntry& entry);

    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    bool HasBuffer() const { return m_entries != nullptr; }
    WaypointEntry& operator[](uint32_t i) { return m_entries[i]; }
    const WaypointEntry& operator[](uint32_t i) const { return m_entries[i]; }
    const WaypointEntry* begin() const { return m_entries.get(); }
    const WaypointEntry* end() const { return m_entries.get() + m_count; }

    uint32_t m_second = 0;

private:
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
    std::unique_ptr<WaypointEntry[]> m_entries;
};
