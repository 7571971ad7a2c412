#pragma once
// The weather control's four routines, which the dispatcher runs for the standing weather
// record: storms in the warm season, icebergs and harbour ice in the cold one (these three
// draw and post commands, so only the machine that draws for the world runs them), and the
// towns' winter values (deterministic, on every machine).
#include <cstdint>

class CEventQueue;

void RunStorm(CEventQueue& queue);
void RunIcebergs(CEventQueue& queue);
void RunHarbourIce(CEventQueue& queue);
void RunWinter(CEventQueue& queue);

// The storm kind and zone order of a day of the year: the bit pattern of the single-precision
// day x 0.11111111 picks the first order (kind 0, calm zones first) or the second (kind 1,
// rough zones first).
bool StormUsesFirstOrder(uint32_t dayOfYear);
// Ticks a frozen harbour stays closed.
constexpr uint32_t kHarbourIceDays = 7;
