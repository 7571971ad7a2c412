#pragma once
// Calendar of the world clock: 365-day years without leap years, months by day of year.
#include <cstdint>

// First day of year (0-based) of each month; the 13th entry closes December.
inline constexpr uint16_t kMonthStart[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

// Splits a tick into day of month (1-based), month (1..12) and year, for letters and windows.
void SplitDate(uint32_t tick, uint8_t& day, uint8_t& month, uint16_t& year);
