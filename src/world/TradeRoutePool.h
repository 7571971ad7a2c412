#pragma once
// The stops of every automatic trade route, kept in one pool: each stop names a town and what
// to trade there, and links to the next stop of its ring. Ships hold the index of their
// current stop. Free stops are chained through their next link; the free list ends at a
// value not below the count.
#include <cstdint>
#include <string>
#include <vector>

#include "common/FieldLayout.h"
#include "common/Indexes.h"

class ByteReader;
class ByteWriter;
class CKontor;

struct TradeRouteStop {
    static constexpr int kSlots = 24;
    static constexpr uint32_t kSaveSize = 220;
    static constexpr uint8_t kRepair = 0x01;    // repair the ship here
    static constexpr uint8_t kLastStop = 0x02;  // the automatic trade ends after this stop
    static constexpr uint8_t kBalance = 0x04;   // the ring's trip report is made here

    // Goods in order, the new-stop price limits (a unit's base price), amounts 0.
    void SetDefaultContents();
    static fields::Layout<TradeRouteStop> SaveLayout();

    uint16_t m_next = 0;                // next stop of the ring; a new stop points to itself
    uint8_t m_town = kNone8;            // 255 in a stop never used
    uint8_t m_flags = 0;                // kRepair, kLastStop, kBalance
    uint8_t m_goods[kSlots] = {};       // the good handled in each slot; 24 or more: unused slot
    int32_t m_priceLimit[kSlots] = {};  // > 0 sell above, < 0 buy below, 0 office transfer
    int32_t m_amount[kSlots] = {};      // most to trade; transfer: > 0 load, < 0 unload
};

class CTradeRoutePool {
public:
    static constexpr uint16_t kGrowth = 150;
    static constexpr uint32_t kHeaderSize = 4;

    uint16_t GetCount() const { return static_cast<uint16_t>(m_stops.size()); }
    // Null for an index not below the count.
    TradeRouteStop* GetStop(uint32_t index) { return index < m_stops.size() ? &m_stops[index] : nullptr; }
    const TradeRouteStop* GetStop(uint32_t index) const {
        return index < m_stops.size() ? &m_stops[index] : nullptr;
    }

    // A new stop pointing to itself, or none when the pool cannot grow.
    uint16_t AllocateStop();
    // Returns the whole ring holding the stop to the free list; with detach, ships standing
    // at one of its stops lose it first.
    void FreeRoute(uint16_t stop, bool detach);
    // Takes one stop out of its ring and frees it.
    void RemoveStop(uint16_t stop);
    // Reorders a ring: stop a goes after stop b (see the definition for the cases); current is
    // the ship's current stop, which may change.
    void MoveStop(uint16_t& current, uint16_t a, uint16_t b, bool balance);
    // Whether the ship's current stop has something to do in its town.
    bool StopHasWork(uint16_t ship);
    // Carries out the ship's current stop; office is the owner's office in its town or null.
    void TradeAtStop(uint16_t ship, CKontor* office);

    // The stop whose next is stop, walking from from (bounded by the count); none when the
    // walk does not meet it.
    uint16_t FindPredecessor(uint16_t stop, uint16_t from) const;
    // Whether stop lies in the ring that holds from (walk bounded by the count).
    bool RingHolds(uint16_t from, uint16_t stop) const;
    // Whether the stop is in the free list.
    bool IsFree(uint16_t stop) const;

    // --- save section: u16 free head, u16 count, count records of 220 bytes ---
    uint32_t GetSaveSize() const { return kHeaderSize + TradeRouteStop::kSaveSize * GetCount(); }
    void Save(ByteWriter& out) const;
    // A section with a count beyond its bytes or links outside the pool fails with why set and
    // leaves the pool as it was.
    bool Load(ByteReader& in, std::string* why);
    void Clear();

    uint16_t m_freeHead = 0;
    std::vector<TradeRouteStop> m_stops;
};

// The amount of a purchase cut to the money: money x amount / charged in 64 bits, rounded down
// to whole units of the good.
int32_t MoneyLimitedAmount(int32_t money, int32_t amount, int32_t charged, int good);

extern CTradeRoutePool g_TradeRoutePool;
