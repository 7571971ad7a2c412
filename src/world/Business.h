#pragma once
// A production business: the workforce of one kind of production building in one place.
// Towns own 21 of them (one per workforce type); trading offices chain theirs out of the
// world's business pool. The in-memory fields follow the 20-byte save record.
#include <cstdint>

class ByteReader;
class ByteWriter;
class CGoodsStore;
class CKontor;
struct BuildingInfoRecord;

constexpr int kWorkforceTypeCount = 21;

// Output good of a workforce type; -1 for the soldiers, shipyard workers and bricklayers.
int GetWorkforceOutputGood(int type);
// Workers one building of the workforce type employs.
int32_t GetWorkersPerBuilding(int type);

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

    // --- office businesses ---
    // A fresh business of an office's first finished buildings of the type; returns the
    // worker capacity of the finished buildings.
    uint16_t Init(uint8_t town, uint8_t type, uint16_t buildings);
    // Productivity and finished capacity for a new count of finished buildings.
    void SetBuildingCount(uint16_t buildings);
    // The three capacities from the counts of all, finished and favoured buildings.
    void SetCapacities(uint16_t all, uint16_t finished, uint16_t favoured);
    uint16_t GetBuildingCount() const;
    // Asks the town for the workers the business lacks, or lets the surplus go.
    void RequestWorkers(uint16_t poolIndex);
    // Lets workers go into the town's beggars; without force one worker stays.
    void DismissWorkers(int32_t count, bool forced);
    // A day of production into an office's store; sets bit (type) of the idle mask when the
    // business had workers but produced nothing.
    void ProduceForKontor(CGoodsStore& store, uint32_t& idleMask);
    // The day's wages, booked to the owner and counted in the office's figures.
    void PayWages(uint16_t owner, CKontor& office);
    // The business part of a building information record.
    void DescribeProduction(BuildingInfoRecord& info, const CGoodsStore& store) const;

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
