#pragma once
// A production business: the workforce of one kind of production building in one place.
// Towns own 21 of them (one per workforce type); trading offices chain theirs out of the
// world's business pool. The in-memory fields follow the 20-byte save record.
#include <cstdint>

class ByteReader;
class ByteWriter;
class CGoodsStore;

constexpr int kWorkforceTypeCount = 21;

// Output good of a workforce type; -1 for the soldiers, shipyard workers and bricklayers.
int GetWorkforceOutputGood(int type);

class CBusiness {
public:
    static constexpr uint32_t kSaveSize = 20;

    void Save(ByteWriter& out) const;
    // Current record; versions below 77 lack the two capacities at offsets 12 and 14,
    // which then take the value at offset 10.
    void Load(ByteReader& in, uint32_t version);
    // Records of the oldest world sections: 8 leading bytes, the fields of offsets 0..11,
    // (two spare bytes in the 26-byte form,) then the f32.
    void LoadOld24(ByteReader& in);
    void LoadOld26(ByteReader& in);

    // A town business's day of production into the town's goods store.
    void ProduceDaily(CGoodsStore& store);

    uint32_t m_productivity = 0;  // output factor per worker
    uint16_t m_workers = 0;
    uint8_t m_type = 0;           // workforce type 0..20
    uint8_t m_town = 0;           // 0..19
    // Office business: next business of the same office (free list: next free record);
    // town business: the base productivity that offices in the town start from.
    uint16_t m_next = 0xFFFF;
    // Office business: capacity of its favoured buildings; town business: idle reserve.
    uint16_t m_favouredCapacity = 0;
    uint16_t m_finishedCapacity = 0;
    uint16_t m_totalCapacity = 0;
    // Office business: production level (1.0 at set-up); town business: reserve fraction.
    float m_level = 0.0f;
};
