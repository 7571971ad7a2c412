#pragma once
// World time: a u32 tick; 256 ticks a day, years of 365 days without leap years.
#include <cstdint>

constexpr uint32_t kTicksPerDay = 256;
constexpr uint32_t kDaysPerWeek = 7;
constexpr uint32_t kTicksPerWeek = kTicksPerDay * kDaysPerWeek;  // 1792
constexpr uint32_t kDaysPerYear = 365;
constexpr uint32_t kTicksPerYear = kTicksPerDay * kDaysPerYear;  // 93440

static_assert(kTicksPerWeek == 1792);
static_assert(kTicksPerYear == 93440);

constexpr uint32_t TickToDay(uint32_t tick) { return tick / kTicksPerDay; }
constexpr uint32_t TickInDay(uint32_t tick) { return tick % kTicksPerDay; }
