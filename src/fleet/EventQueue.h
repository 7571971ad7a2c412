#pragma once
// The world's timed events: 24-byte records in one pool, threaded by 16-bit indexes into the
// due list (sorted by due tick) and the free list. Commands and event handlers schedule
// records; the world tick dispatches the due ones. Code outside keeps record indexes, never
// pointers, across a call that may schedule (the pool moves when it grows).
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/IndexChain.h"
#include "common/Indexes.h"

// Event types named by the code that uses them.
enum EventType : uint16_t {
    EREIGNIS_LIEFERUNG = 17,   // a delivery order accepted by a trader
    EREIGNIS_EXPEDITION = 18,  // a convoy away on an expedition off the chart
    kEventTypeFree = 0xFFFF,
};

struct EventRecord {
    uint32_t m_due = 0;
    uint16_t m_next = kNone16;
    uint16_t m_type = kEventTypeFree;
    uint8_t m_payload[16] = {};  // laid out per type; offsets below count from the record start

    // Little-endian fields at record offsets 8..23.
    uint8_t U8(int offset) const { return m_payload[offset - 8]; }
    uint16_t U16(int offset) const {
        return static_cast<uint16_t>(m_payload[offset - 8] | (m_payload[offset - 7] << 8));
    }
    uint32_t U32(int offset) const {
        return static_cast<uint32_t>(U16(offset)) | (static_cast<uint32_t>(U16(offset + 2)) << 16);
    }
    void SetU8(int offset, uint8_t v) { m_payload[offset - 8] = v; }
    void SetU16(int offset, uint16_t v) {
        m_payload[offset - 8] = static_cast<uint8_t>(v);
        m_payload[offset - 7] = static_cast<uint8_t>(v >> 8);
    }
    void SetU32(int offset, uint32_t v) {
        SetU16(offset, static_cast<uint16_t>(v));
        SetU16(offset + 2, static_cast<uint16_t>(v >> 16));
    }
};

class CEventQueue {
public:
    static constexpr uint16_t kGrowth = 128;
    // Indexes are 16 bits wide and 0xFFFF ends a list: the pool stops at 511 blocks.
    static constexpr uint32_t kMaxRecords = 65408;

    // A record linked into the due list at its place with its due tick set; the caller sets
    // the type and the payload. Null when the pool cannot grow any further.
    EventRecord* Schedule(uint32_t due);
    // Puts the head record at its place after it was linked in front or its due tick changed.
    void SortInHead();
    // Null when the index is not below the capacity.
    EventRecord* GetRecord(uint32_t index) { return index < m_records.size() ? &m_records[index] : nullptr; }
    uint16_t IndexOf(const EventRecord* record) const {
        return static_cast<uint16_t>(record - m_records.data());
    }
    // Frees every record of the type.
    void RemoveByType(uint16_t type);
    void Clear();
    // Runs every event that is due at the tick.
    void Dispatch(uint32_t tick);
    // True when a town feast of the town is waiting; only then are host and due written.
    bool FindTownFeast(uint8_t town, uint8_t* host, uint32_t* due) const;
    // Over the running loans: net = lent minus borrowed by the trader, debt = borrowed.
    void SumLoansOfTrader(uint16_t trader, int32_t* net, int32_t* debt) const;

    uint16_t GetCapacity() const { return static_cast<uint16_t>(m_records.size()); }
    // A bounded walk over the records linked from first (the due list, the free list).
    auto Chain(uint16_t first) const {
        return IndexChain(first, static_cast<uint32_t>(m_records.size()),
                          [this](uint16_t i) { return m_records[i].m_next; });
    }

    std::vector<EventRecord> m_records;
    uint16_t m_head = kNone16;
    uint16_t m_freeHead = 0;
};

extern CEventQueue g_EventQueue;
