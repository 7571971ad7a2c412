#include "world/TownTables.h"

const uint8_t g_SatisfactionWeights[kGoodsCount][3] = {
    {2, 4, 8},  // grain
    {5, 4, 4},  // meat
    {2, 6, 6},  // fish
    {2, 6, 6},  // beer
    {2, 2, 4},  // salt
    {3, 2, 0},  // honey
    {3, 0, 0},  // spices
    {5, 2, 0},  // wine
    {5, 4, 0},  // cloth
    {3, 2, 0},  // skins
    {3, 4, 4},  // train oil
    {3, 4, 6},  // timber
    {2, 2, 0},  // iron goods
    {2, 2, 4},  // leather
    {2, 6, 4},  // wool
    {0, 0, 0},  // pitch
    {0, 0, 0},  // iron ore
    {0, 0, 0},  // hemp
    {3, 2, 4},  // pottery
    {0, 0, 0},  // tiles
    {0, 0, 0},  // sword
    {0, 0, 0},  // bow
    {0, 0, 0},  // crossbow
    {0, 0, 0},  // carbine
};

const uint8_t g_ConsumptionRates[kGoodsCount][3] = {
    {90, 120, 150},  // grain
    {110, 88, 11},   // meat
    {40, 80, 100},   // fish
    {65, 130, 65},   // beer
    {1, 1, 1},       // salt
    {50, 25, 5},     // honey
    {2, 1, 1},       // spices
    {150, 38, 0},    // wine
    {50, 35, 15},    // cloth
    {60, 30, 0},     // skins
    {50, 35, 10},    // train oil
    {80, 80, 40},    // timber
    {100, 75, 25},   // iron goods
    {44, 35, 5},     // leather
    {10, 40, 20},    // wool
    {0, 0, 0},       // pitch
    {0, 0, 0},       // iron ore
    {5, 3, 2},       // hemp
    {30, 18, 12},    // pottery
    {1, 1, 0},       // tiles
    {0, 0, 0},       // sword
    {0, 0, 0},       // bow
    {0, 0, 0},       // crossbow
    {0, 0, 0},       // carbine
};

const int8_t g_ProducerType[kTradeGoodsCount] = {
    8,   // grain: grain growers
    9,   // meat: cattle breeder
    4,   // fish: fisherman
    5,   // beer: brewer
    12,  // salt: salt maker
    7,   // honey: beekeeper
    0,   // spices (never produced in the league)
    15,  // wine: wine maker
    11,  // cloth: weaver
    3,   // skins: skin hunter
    -1,  // train oil: whaling, by the town word
    10,  // timber: forest warden
    6,   // iron goods: workshop
    9,   // leather: cattle breeder
    14,  // wool: shepard
    18,  // pitch: pitch distillery
    13,  // iron ore: coalminer
    20,  // hemp: hemp planters
    16,  // pottery: potter
    17,  // tiles: tile maker
};

const SatisfactionLevel g_SatisfactionLevels[4] = {
    {{-7, -12, -20}, 3, 1},
    {{-13, -18, -27}, 2, 1},
    {{-20, -25, -32}, 1, 2},
    {{3, 1, 2}, 1, 1},
};
