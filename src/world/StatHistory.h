#pragma once
// The statistics history of the towns and traders, sampled once a game day: a snapshot of the
// 20 towns and a sample of every player and competitor, with weekly, monthly and yearly
// averages built from them. Saved beside the game as the ".kvh" body.
#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "common/FieldLayout.h"
#include "common/Goods.h"
#include "common/Indexes.h"

class ByteReader;
class ByteWriter;

// The ".kvh" body's own version numbers (the low word of its first word).
// Samples with integer company value and money.
inline constexpr uint32_t kStatVersionIntegerMoney = 8;
// Samples with f32 company value and money, integer debt, sales, purchases and production.
inline constexpr uint32_t kStatVersionFloatMoney = 9;
// 264-byte samples: every sum in f32, the standings' sum at the end.
inline constexpr uint32_t kStatVersionFloatSums = 10;
inline constexpr uint32_t kStatVersion = kStatVersionFloatSums;

// The 20 towns on one day (10,360 bytes on file).
struct CTownStatSnapshot {
    static constexpr uint32_t kSaveSize = 10360;

    int32_t m_demand[kTownCount][kGoodsCount] = {};
    int32_t m_production[kTownCount][kGoodsCount] = {};
    int32_t m_stock[kTownCount][kGoodsCount] = {};
    int32_t m_tradeBalance[kTownCount][kGoodsCount] = {};
    int32_t m_averageOutflow[kTownCount][kGoodsCount] = {};
    int32_t m_citizens[kTownCount][4] = {};
    int16_t m_satisfaction[kTownCount][4][2] = {};  // satisfaction, then its target
    uint16_t m_shipCounter[kTownCount] = {};
    uint32_t m_stateFlags[kTownCount] = {};

    // Today's figures of the towns and their offices; the towns' trade balances and ship
    // counters start again from 0.
    void Take();
    void Add(const CTownStatSnapshot& other);
    // Averages over n days; the ship counter stays a sum.
    void Divide(int32_t n);
    void Clear() { *this = CTownStatSnapshot(); }
    void CopyFrom(const CTownStatSnapshot& other) { *this = other; }
    void Save(ByteWriter& out) const;
    void Load(ByteReader& in);
    static fields::Layout<CTownStatSnapshot> SaveLayout();
};

// One trader on one day (264 bytes on file; 260 before kStatVersionFloatSums).
struct CTraderStatSample {
    // The accounts kept as i32 sums at offsets 28..68.
    enum Sum {
        kOfficeTax,
        kRent,
        kRepairs,
        kBuilding,
        kShipyard,
        kServicePay,
        kOtherIncome,
        kOtherExpenses,
        kAutoSales,
        kAutoPurchases,
        kWarehouseRent,
        kSumCount,
    };

    float m_companyValue = 0.0f;
    float m_money = 0.0f;
    int32_t m_officeWages = 0;
    int32_t m_shipWages = 0;
    float m_debt = 0.0f;
    float m_sales = 0.0f;
    float m_purchases = 0.0f;
    int32_t m_sums[kSumCount] = {};
    float m_produced = 0.0f;       // units produced today by every office
    float m_producedValue = 0.0f;  // the same at the goods' base prices
    int32_t m_fleetCapacity = 0;
    uint16_t m_usableShips = 0;
    uint16_t m_productionBuildings = 0;
    uint16_t m_houses = 0;
    uint16_t m_offices = 0;
    int32_t m_officeStaff = 0;
    int32_t m_fleetCrew = 0;
    float m_standingA[kTownCount] = {};
    float m_standingB[kTownCount] = {};
    float m_standingSum = 0.0f;

    // The trader's figures of today; the period accounts read start again from 0.
    void Take(uint16_t trader);
    // Adds other; its fleet capacity divided by n.
    void Add(const CTraderStatSample& other, int32_t n);
    // Averages over n of the figures that are levels; the sums stay sums.
    void Average(int32_t n);
    void Clear() { *this = CTraderStatSample(); }
    void Save(ByteWriter& out) const;
    void Load(ByteReader& in, uint32_t version);
    static uint32_t SizeForVersion(uint32_t version);
    static fields::Layout<CTraderStatSample> SaveLayout();
};

// One trader's history: rings of daily, weekly and monthly samples and the yearly list.
class CTraderHistory {
public:
    static constexpr int kDays = 32;
    static constexpr int kRing = 24;

    // A fresh node: today's sample in every ring slot, positions 0, no yearly samples.
    void Init(uint16_t trader);
    // Today's sample, and the averages of the week, the month (over monthLength days) and the
    // year when they are due.
    void Sample(bool weekly, bool monthly, bool yearly, int32_t monthLength);
    uint32_t GetSaveSize() const;
    void Save(ByteWriter& out) const;
    // Reads a history of the body version; false (the reader failed, with a reason) when it
    // is cut short or holds a position or count that does not fit.
    bool Load(ByteReader& in, uint32_t version);

    uint16_t m_trader = 0;
    uint16_t m_dailyPos = 0;
    uint8_t m_weeklyPos = 0;
    uint8_t m_monthlyPos = 0;
    std::array<CTraderStatSample, kDays> m_daily;
    std::array<CTraderStatSample, kRing> m_weekly;
    std::array<CTraderStatSample, kRing> m_monthly;
    std::list<CTraderStatSample> m_yearly;  // newest first
};

class CStatHistory {
public:
    static constexpr int kDays = 32;
    static constexpr int kRing = 24;
    static constexpr uint32_t kMagic = 0xAFFE0000u;
    static constexpr uint32_t kTrailer = 0xAFFEAFFEu;
    static constexpr uint32_t kHeaderSize = 16;

    CStatHistory();

    // Daily snapshot from the world tick's new-day step.
    void DailySample();
    // Empties every sample and trader history (world reset, new game, a .kvh that fails).
    void Clear();
    // Fills the rings from the new world's first day.
    void InitNewGame();
    // The trader's history node, made when it has none; null when none can be had (the
    // history is then cleared and the fault reported).
    CTraderHistory* GetTraderHistory(uint16_t trader);
    // Counts the yearly snapshots (for the statistics windows).
    uint16_t CountSnapshots();
    // Bytes of the body Save writes.
    uint32_t GetSaveSize();
    // Writes the body at the current version; counts its lists itself.
    void Save(ByteWriter& out) const;
    // Reads a body into this (fresh) history. False with why when the body is not accepted:
    // a version of 7 or less, a count or position the bytes cannot hold, a bad trailer.
    bool Load(ByteReader& in, std::string* why = nullptr);

    // The body as one image, and a load of one: a failed load clears the history and
    // reports why (the game goes on without it).
    std::vector<uint8_t> SaveImage() const;
    void LoadImage(const std::vector<uint8_t>& image, const std::string& what);

    const CTownStatSnapshot& Daily(int slot) const { return m_daily[slot & (kDays - 1)]; }
    const CTownStatSnapshot& Weekly(int i) const { return m_weekly[i]; }
    const CTownStatSnapshot& Monthly(int i) const { return m_monthly[i]; }
    const std::list<CTownStatSnapshot>& Yearly() const { return m_yearly; }
    const std::list<CTraderHistory>& TraderHistories() const { return m_traders; }

    uint16_t m_daysSampled = 0;
    uint8_t m_weeksSampled = 0;
    uint8_t m_monthsSampled = 0;
    uint16_t m_dailySlot = kDays - 1;
    uint16_t m_yearsAdded = 0;
    uint16_t m_yearlyListed = 0;
    uint16_t m_historiesListed = 0;
    // New-data marks for the statistics windows: day, week, month, year. Each machine's
    // windows clear them; they are not saved.
    uint8_t m_newData[4] = {};

private:
    // The arrays live on the heap so that a loaded history moves in cheaply.
    std::vector<CTownStatSnapshot> m_daily;    // slot = day number AND 31
    std::vector<CTownStatSnapshot> m_weekly;   // index 0 the newest
    std::vector<CTownStatSnapshot> m_monthly;  // index 0 the newest
    std::list<CTownStatSnapshot> m_yearly;     // newest first
    std::list<CTraderHistory> m_traders;

    // The sum of the n daily snapshots up to today's slot, divided by n.
    void AverageDays(CTownStatSnapshot& into, int n) const;
    static void MoveUp(std::vector<CTownStatSnapshot>& ring);
    // An allocation that failed: the history is cleared and the fault reported.
    void ClearForLackOfMemory(const char* what);
};

extern CStatHistory g_StatHistory;

// Days of the month 0..11 (no leap years).
int32_t MonthLength(int month);
