#pragma once
// The world the headless driver runs until the new-world set-up exists: the 20 towns of the
// league primed the way a new world primes them, the towns' merchants and, with offices, three
// computer competitors whose trading offices in four towns each run production buildings and
// balance their stock against the town. The seed varies the towns' trades and the offices;
// seed 0 gives the fixed league.
#include <cstdint>

void SetUpDemoWorld(uint32_t seed, uint16_t year, bool withOffices = true);
