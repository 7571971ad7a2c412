#pragma once
// The stops of every automatic trade route, kept in one pool: each stop names a town and what
// to trade there, and links to the next stop of its ring. Ships hold the index of their
// current stop. The stop operations and the save section come with the route dialog's work;
// until then the pool holds no stops and every operation finds nothing to do.
#include <cstdint>
#include <vector>

#include "common/Indexes.h"

class CKontor;

struct TradeRouteStop {
    static constexpr int kSlots = 24;
    uint16_t m_next = 0;      // next stop of the ring; a new stop points to itself
    uint8_t m_town = kNone8;  // 20 or more: a freed stop
    uint8_t m_flags = 0;      // bit 0 repair here, bit 1 route ends after this stop, bit 2 balance
    uint8_t m_goods[kSlots] = {};
    int32_t m_priceLimit[kSlots] = {};
    int32_t m_amount[kSlots] = {};
};

class CTradeRoutePool {
public:
    uint16_t GetCount() const { return static_cast<uint16_t>(m_stops.size()); }
    // Null for an index not below the count.
    TradeRouteStop* GetStop(uint32_t index) { return index < m_stops.size() ? &m_stops[index] : nullptr; }

    // A new stop pointing to itself, or none when the pool cannot grow.
    uint16_t AllocateStop();
    // Returns the whole ring holding the stop to the free list; with detach, ships standing
    // at one of its stops lose it first.
    void FreeRoute(uint16_t stop, bool detach);
    // Takes one stop out of its ring and frees it.
    void RemoveStop(uint16_t stop);
    // Whether the ship's current stop has something to do in its town.
    bool StopHasWork(uint16_t ship);
    // Carries out the ship's current stop; office is the owner's office in its town or null.
    void TradeAtStop(uint16_t ship, CKontor* office);
    void Clear();

    uint16_t m_freeHead = 0;
    std::vector<TradeRouteStop> m_stops;
};

extern CTradeRoutePool g_TradeRoutePool;
