#pragma once
// Constant tables of the towns' citizens and consumption.
#include <cstdint>

#include "common/Goods.h"

// Satisfaction weight per good and class (rich, wealthy, poor).
extern const uint8_t g_SatisfactionWeights[kGoodsCount][3];
// Daily consumption per citizen in hundredths of a unit, per good and class (rich, wealthy,
// poor); beggars consume nothing.
extern const uint8_t g_ConsumptionRates[kGoodsCount][3];
// Workforce type whose town business produces the good; -1 for none (train oil).
extern const int8_t g_ProducerType[kTradeGoodsCount];

// Base targets and daily steps of the satisfaction per level of the citizens' needs.
struct SatisfactionLevel {
    int16_t base[3];  // rich, wealthy, poor
    int16_t stepUp;
    int16_t stepDown;
};
extern const SatisfactionLevel g_SatisfactionLevels[4];
