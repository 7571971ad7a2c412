#pragma once
// Runs the world the way the game does, headless: a fresh local single-player session, time
// started at fast speed, frames of 20 ms whose commands step the world. The driver, the
// determinism tests and the benchmarks share it.
#include <cstdint>
#include <functional>

// Called after each finished game day (1-based) with the commands executed during it.
using DemoDayCallback = std::function<void(uint32_t day, uint32_t commands)>;

// Runs whatever world is set up for the given number of days from its current day. False
// when the start command cannot be queued or world time stops moving.
bool RunDemoDays(uint32_t days, const DemoDayCallback& onDay = {});
