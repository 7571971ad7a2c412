#pragma once
// A trader's trading office in one town: a warehouse with its own goods block, the anchor of
// the trader's buildings and businesses there, automatic trade settings and weekly figures.
// Offices live in the world's office pool and sit on two lists by pool index: the owner's
// office chain and the town's office list.
#include <cstdint>

#include "common/Goods.h"
#include "world/GoodsStore.h"

class ByteReader;
class ByteWriter;

class CKontor {
public:
    static constexpr uint32_t kUsedSaveSize = 1060;
    static constexpr uint32_t kFreeSaveSize = 6;
    static constexpr uint8_t kFoundingBuildDays = 40;

    enum Flags : uint16_t {
        KF_AUTO_TRADE = 0x0001,
        KF_BUY_MISSING = 0x0002,
        KF_EXTENSION_MASK = 0x000C,  // extension level being built
        KF_STOCK_BALANCING = 0x0010,
    };

    CKontor();

    // Empties the record; with the founding flag the office starts with 40 build days.
    void Reset(bool founding);
    bool IsFree() const { return m_owner == 0xFFFF; }

    uint32_t GetSaveSize() const { return IsFree() ? kFreeSaveSize : kUsedSaveSize; }
    void Save(ByteWriter& out) const;
    // Reads one pool record of the given section version (a free record is 6 bytes).
    void Load(ByteReader& in, uint32_t version);

    // Daily office tax from the world tick's new-day step.
    void ChargeDailyCosts();
    // Every seventh day: this week's sums become last week's.
    void ShiftWeeklyStatistics();
    // Staffing pass from the town's day; returns the workers of the office's smelting works.
    int32_t StaffBusinesses();
    // The office's day, from its town's daily update.
    void DailyUpdate(uint16_t dayOfYear);

    CGoodsStore m_goods;
    uint32_t m_foundingTick = 0;
    uint16_t m_owner = 0xFFFF;         // trader index; 0xFFFF marks a free record
    uint16_t m_nextOfOwner = 0xFFFF;   // free record: next free record
    uint16_t m_town = 0xFFFF;
    uint16_t m_nextInTown = 0xFFFF;
    uint16_t m_firstBusiness = 0xFFFF;
    uint16_t m_firstProductionLot = 0xFFFF;
    uint16_t m_firstHouseLot = 0xFFFF;
    uint16_t m_productionBuildings = 0;
    uint16_t m_houses = 0;
    uint16_t m_housingCapacity[3] = {};  // rich, wealthy, poor
    uint16_t m_tenants[3] = {};
    uint16_t m_flags = 0;
    uint8_t m_extensionLevel = 0;
    uint8_t m_buildDays = 0;
    uint16_t m_administrator = 0xFFFF;   // captain record, 0xFFFF none
    int32_t m_tradePrice[kGoodsCount] = {};
    int32_t m_keepAmount[kGoodsCount] = {};
    float m_averagePrice[kGoodsCount] = {};
    // Five sums as (this week, last week): rent, goods bought, wages, office tax, a fifth.
    int32_t m_weeklyStats[5][2] = {};
    uint16_t m_workersToday = 0;
    uint16_t m_workerCapacity = 0;
};
