#pragma once
// Timer and sleep in place of the system's multimedia timer and Sleep.
#include <cstdint>

namespace kvplat {
// Milliseconds since the layer was first used (wraps like a 32-bit tick count).
uint32_t TimeGetTime();
// Sleeps the calling thread for ms milliseconds (0 yields).
void Sleep(uint32_t ms);
// Timer resolution requests; kept for the callers' symmetry, std::chrono needs none.
void TimeBeginPeriod(uint32_t ms);
void TimeEndPeriod(uint32_t ms);
// The test clock: while it is on, TimeGetTime reads it and Sleep advances it at once instead
// of waiting, so paced loops run in no time and exactly.
void UseTestClock(bool on, uint32_t start = 0);
void AdvanceTestClock(uint32_t ms);
// The computer's local time of day (the church bells strike its hours). While the test clock
// is on it is the test's local time instead: minutes since midnight set by SetTestLocalTime,
// moved on by the test clock's milliseconds.
struct LocalTimeOfDay {
    uint8_t hour = 0;
    uint8_t minute = 0;
};
LocalTimeOfDay GetLocalTime();
void SetTestLocalTime(uint8_t hour, uint8_t minute);
// True when KORVALEN_HEADLESS=1: no window, frames in memory, null audio.
bool IsHeadless();
}  // namespace kvplat
