#pragma once
// Helpers of the town tests: a cleared world at a chosen date and small hand-made towns.
#include <cstdint>

#include "common/Goods.h"
#include "common/Views.h"
#include "session/SimulationState.h"
#include "world/LabourRequestList.h"
#include "world/Town.h"
#include "world/World.h"

namespace towntest {

// An empty world on the given day of the year and all 20 towns reset.
inline void ResetWorld(uint16_t dayOfYear, uint16_t year = 1300) {
    ResetViews();
    ResetSimulation();
    g_World.SetDate(dayOfYear, year);
}

// Thresholds at the floors every good reaches without demand: 10000/20000/30000/40000 for
// loads, 1000/2000/3000/4000 for barrels.
inline void SetFloorThresholds(CTown& town) {
    for (int g = 0; g < kGoodsCount; ++g) {
        const int32_t e = g_GoodIsBarrel[g] ? 1000 : 10000;
        for (int k = 0; k < 4; ++k)
            town.m_thresholds[g][k] = (k + 1) * e;
    }
}

inline void SetCitizens(CTown& town, int32_t rich, int32_t wealthy, int32_t poor, int32_t beggars) {
    town.m_citizens[CITIZENS_RICH] = rich;
    town.m_citizens[CITIZENS_WEALTHY] = wealthy;
    town.m_citizens[CITIZENS_POOR] = poor;
    town.m_citizens[CITIZENS_BEGGARS] = beggars;
    town.RecountPopulation();
}

}  // namespace towntest
