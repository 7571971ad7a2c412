#pragma once
// The world-state image of the demo world after the given days of play: the bytes a real save
// packs, for the tests and benchmarks of the packer.
#include <cstdint>
#include <vector>

std::vector<uint8_t> DemoStateSections(uint32_t seed, uint16_t year, uint32_t days);
