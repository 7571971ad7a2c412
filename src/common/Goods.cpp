/*
 * Constant tables indexed by the Good number, so the three arrays must keep the enum's order.
 */
#include "common/Goods.h"

const char* const g_GoodNames[kGoodsCount] = {
    "grain",    "meat",  "fish",      "beer",   "salt",       "honey",   "spices",   "wine",
    "cloth",    "skins", "train oil", "timber", "iron goods", "leather", "wool",     "pitch",
    "iron ore", "hemp",  "pottery",   "tiles",  "sword",      "bow",     "crossbow", "carbine"};

// GoodUnitSize picks 200 or 2000 units by this flag.
const uint8_t g_GoodIsBarrel[kGoodsCount] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0,
                                             1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1};

// Priced per unit: a 2000-unit load of grain starts from 0.0552 * 2000 = 110.4.
const float g_GoodBasePrice[kGoodsCount] = {
    0.0552f, 0.4784f, 0.22f, 0.174f,  0.1404f, 0.55f, 1.4f,    1.1f,    1.034f, 3.3824f, 0.4124f, 0.0276f,
    1.278f,  1.1216f, 0.44f, 0.1676f, 0.44f,   0.22f, 0.8552f, 0.0288f, 10.0f,  8.0f,    12.0f,   14.0f};
