#pragma once
// What the building information page shows of one production building: filled by the town's
// building information (the offices of the town first, then the town's own lots).
#include <cstdint>

struct BuildingInfoRecord {
    uint16_t workers = 0;
    uint16_t maxWorkers = 0;
    uint8_t level = 0;  // production level in percent
    uint8_t rate = 0;   // production rate in percent (0 = on hold)
    uint8_t producedGoods[2] = {0xFF, 0xFF};
    uint32_t producedAmounts[2] = {};  // tenths of a barrel or load per week
    uint32_t consumedAmounts[2] = {};
    uint8_t consumedGoods[2] = {0xFF, 0xFF};
    uint8_t shortage[2] = {};
    int32_t weeklyCost = 0;
    uint16_t buildingCount = 0;  // finished buildings of this type of the owner
    uint8_t type = 27;
    uint8_t owner = 0xFF;  // 0xFF or any value above the trader count: the town
    uint16_t remainingDays = 0;
    uint8_t finished = 1;
};
