#include "world/WorldDate.h"

void SplitDate(uint32_t tick, uint8_t& day, uint8_t& month, uint16_t& year) {
    // The tick is taken as a signed count of ticks (arithmetic shift).
    int32_t days = static_cast<int32_t>(tick) >> 8;
    int32_t y = days / 365;
    int32_t d = days - 365 * y;
    int m = 1;
    while (m < 12 && kMonthStart[m] <= d)
        ++m;
    day = static_cast<uint8_t>(d - kMonthStart[m - 1] + 1);
    month = static_cast<uint8_t>(m);
    year = static_cast<uint16_t>(y);
}
