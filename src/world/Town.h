#pragma once
// One of the 20 towns of the league (index = position in g_Towns). The fields up to the
// smith progress form the record's fixed part, in save order.
#include <cstdint>

#include "common/Goods.h"
#include "common/Indexes.h"
#include "world/Business.h"
#include "world/GoodsStore.h"

enum CitizenClass { CITIZENS_RICH, CITIZENS_WEALTHY, CITIZENS_POOR, CITIZENS_BEGGARS, kCitizenClassCount };

// The council block (32 bytes, also its save layout).
struct TownCouncil {
    uint8_t m_firstNames[4] = {};
    uint8_t m_familyNames[4] = {};
    uint8_t m_seats[4] = {255, 255, 255, 255};
    uint8_t m_rankLevels[4] = {};
    uint8_t m_rankBytes[4] = {};
    uint8_t m_furtherNames[8] = {};
    uint8_t m_surchargeGood = 255;  // purchases of this good cost 15 % more; 255 none
    uint8_t m_mayor = 255;
    uint8_t m_spare = 255;
    uint8_t m_terms = 0;
};

class CTown {
public:
    static constexpr int kSmithWeaponKinds = 6;

    // Empties the record for a new world or a load.
    void Reset(uint8_t index);
    // The town's daily update, at its slot 8t + 7 of the day.
    void DailyUpdate(uint16_t dayOfYear);

    int32_t T(int good, int k) const { return m_thresholds[good][k]; }
    // Population := the sum of the four classes.
    void RecountPopulation();

    // --- fixed part ---
    CGoodsStore m_goods;
    uint8_t m_index = 0;
    uint8_t m_famineCounter = 0;
    uint16_t m_upkeepRate = 0;
    uint32_t m_stateFlags = 0;
    uint32_t m_townWord = 0;
    uint32_t m_feastWord = 0;
    int32_t m_population = 0;
    int32_t m_citizens[kCitizenClassCount] = {};
    int32_t m_yesterdayCitizens[kCitizenClassCount] = {};
    uint16_t m_housing[4] = {};
    int16_t m_satisfaction[4] = {};
    int16_t m_satisfactionTarget[4] = {};
    int32_t m_demandToday[kGoodsCount] = {};
    int32_t m_tradeBalance[kGoodsCount] = {};
    int32_t m_consumptionBalance[kGoodsCount] = {};
    int32_t m_averageOutflow[kGoodsCount] = {};
    int32_t m_pendingProduction[kGoodsCount] = {};
    int32_t m_thresholds[kGoodsCount][4] = {};  // T0..T3
    int32_t m_smithProgress[kSmithWeaponKinds] = {};

    // --- further parts (lot data, church, shipyard and tavern join them) ---
    TownCouncil m_council;
    uint16_t m_firstKontor = kNone16;   // head of the town's office list
    uint8_t m_kontorSites[4] = {};      // own-office site row, column; rivals' site row, column
    CBusiness m_businesses[kWorkforceTypeCount];
};

extern CTown g_Towns[kTownCount];
