#pragma once
// A trader's trading office in one town: a warehouse with its own goods block, the anchor of
// the trader's buildings and businesses there, automatic trade settings and weekly figures.
// Offices live in the world's office pool and sit on two lists by pool index: the owner's
// office chain and the town's office list.
#include <cstdint>

#include "common/Goods.h"
#include "common/Indexes.h"
#include "world/GoodsStore.h"

class ByteReader;
class ByteWriter;
class CTrader;
struct BuildingInfoRecord;

// What an extension of the office costs (the caller puts the requested level 0..3 in).
// Materials are counted in whole loads (timber, tiles) and barrels (iron goods).
struct KontorExtensionCosts {
    enum Material { TIMBER, IRON_GOODS, TILES, kMaterialCount };

    int32_t money = 0;
    int32_t moneyMissing = 0;
    int32_t buildDays = 0;
    uint16_t level = 0;
    uint16_t spare = 0;
    int32_t marketCost[kMaterialCount] = {};
    uint16_t needed[kMaterialCount] = {};
    uint16_t available[kMaterialCount] = {};  // office stock and ships in port
    uint16_t bought[kMaterialCount] = {};     // at the town's market
    uint16_t missing[kMaterialCount] = {};
};

class CKontor {
public:
    static constexpr uint32_t kUsedSaveSize = 1060;
    static constexpr uint32_t kFreeSaveSize = 6;
    static constexpr uint8_t kFoundingBuildDays = 40;
    static constexpr int kMaxExtensionLevel = 3;
    // The base value of an office outside its owner's home town: the office building's
    // timber (20 loads), iron goods (20 barrels) and tiles (50 loads) at base prices, cut to
    // whole coins (1,103 + 5,111 + 2,880), plus its money of 13,000.
    static constexpr int32_t kBaseValue = 22094;

    enum Flags : uint16_t {
        KF_AUTO_TRADE = 0x0001,
        KF_BUY_MISSING = 0x0002,
        KF_EXTENSION_MASK = 0x000C,  // extension level being built
        KF_STOCK_BALANCING = 0x0010,
    };
    // The five weekly sums.
    enum Statistic { STAT_RENT, STAT_PURCHASES, STAT_WAGES, STAT_OFFICE_TAX, STAT_FIFTH, kStatisticCount };

    CKontor();

    // Empties the record; with the founding flag the office starts with 40 build days.
    void Reset(bool founding);
    bool IsFree() const { return m_owner == 0xFFFF; }
    // The level being built while build days run, else the extension level.
    uint8_t GetExtensionLevel() const;
    // Storage free of warehouse rent at the current extension level, in units.
    int32_t GetFreeStorage() const;

    // --- save section ---
    uint32_t GetSaveSize() const { return IsFree() ? kFreeSaveSize : kUsedSaveSize; }
    // Bytes of a used record in a section of the given version.
    static uint32_t UsedSaveSizeForVersion(uint32_t version);
    void Save(ByteWriter& out) const;
    // Reads one pool record of the given section version (a free record is 6 bytes). A short
    // record sets the reader's error flag and leaves this record as it was.
    [[nodiscard]] bool Load(ByteReader& in, uint32_t version);
    // The record's saved fields: the owner word, then the free or the used record.
    static fields::Layout<CKontor> SaveLayout();

    // --- lists and buildings ---
    // Counts the finished buildings and houses and brings the business chain in line.
    void RecountBuildings();
    // The staffing pass from the town's day; returns the workers of the office's
    // coal-mining business.
    int32_t StaffBusinesses();
    // Fills the building information of the office's production building at (column x,
    // row y); false when the office has no building there.
    bool DescribeBuildingAt(BuildingInfoRecord& info, int x, int y) const;

    // --- stock and prices ---
    void AddStockAtUnitPrice(int good, int32_t amount, float unitPrice);
    void AddStockAtTotalCost(int good, int32_t amount, int32_t totalCost);
    // Average purchase prices per barrel or load (per piece for the hand weapons).
    void GetAveragePrices(int32_t out[kGoodsCount]) const;
    // The week's production at today's rate, in barrels or loads.
    void GetWeeklyProduction(float out[kTradeGoodsCount]) const;
    // Takes material for a building project from the owner's ships in the town, then from
    // the office; the amount is lowered by what was taken.
    void TakeBuildingMaterial(int good, int32_t& amount);

    // --- costs and people ---
    // Daily office tax, from the world tick's new-day step.
    void ChargeDailyCosts();
    void UpdateAdministratorWage();
    // Every seventh day: this week's sums become last week's.
    void ShiftWeeklyStatistics();

    // --- extension ---
    void GetExtensionCosts(KontorExtensionCosts& costs) const;
    // Starts building the requested level; false when money or material is missing or the
    // level is not above the one reached or being built.
    bool BuildExtension(uint8_t level);

    // --- daily ---
    // The office's day, from its town's daily update.
    void DailyUpdate(uint16_t dayOfYear);
    void RunAutoTradeDaily();
    void BalanceStockDaily();
    void BuyMissingDaily();
    // The office's share of the owner's company value.
    int32_t GetValue(uint8_t ownerHomeTown) const;
    // Takes the feast's food and drink for the guests; returns their value at the town's prices.
    int32_t ConsumeFeastSupplies(int32_t guests);

    CGoodsStore m_goods;
    uint32_t m_foundingTick = 0;
    uint16_t m_owner = 0xFFFF;        // trader index; 0xFFFF marks a free record
    uint16_t m_nextOfOwner = 0xFFFF;  // free record: next free record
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
    uint16_t m_administrator = 0xFFFF;  // captain record, 0xFFFF none
    int32_t m_tradePrice[kGoodsCount] = {};
    int32_t m_keepAmount[kGoodsCount] = {};
    float m_averagePrice[kGoodsCount] = {};
    // Five sums as (this week, last week): rent, goods bought, wages, office tax, a fifth.
    int32_t m_weeklyStats[kStatisticCount][2] = {};
    uint16_t m_workersToday = 0;
    uint16_t m_workerCapacity = 0;

private:
    // The named steps of the daily pass, in the order DailyUpdate runs them.
    void StartDay(CTrader& owner, uint32_t dayNumber);
    void CollectRent(CTrader& owner);
    void RunBusinesses(CTrader& owner);
    void PayAdministrator(CTrader& owner);
    void RunAutomaticTrade(const CTrader& owner);
    void ChargeWarehouseRent(CTrader& owner);
    void CountDownBuilding();
    // The owner's record, or null when the owner is no trader.
    CTrader* Owner() const;
    bool HasTown() const { return m_town < kTownCount; }
};
