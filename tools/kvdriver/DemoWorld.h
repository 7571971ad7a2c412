#pragma once
// The world the headless driver runs until the new-world set-up exists: the 20 towns of the
// league primed the way a new world primes them. The seed varies the towns' trades.
#include <cstdint>

void SetUpDemoWorld(uint32_t seed, uint16_t year);
