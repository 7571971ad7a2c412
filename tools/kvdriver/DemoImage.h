#pragma once
// The saved sections of the demo world after a month of play, in the order the world-state
// image holds them, as far as their stores save today: the 20 towns, the goods in transit,
// the world, the letters, the events and the names. A stand-in for the whole image where a
// test or a benchmark wants the bytes a real save packs.
#include <cstdint>
#include <vector>

std::vector<uint8_t> DemoStateSections(uint32_t seed, uint16_t year, uint32_t days);
