#pragma once
// The shell's calls into parts of the game that do not exist yet. Each does what its part
// does while that part holds nothing: the town view does not exist before a game screen sets
// one up, and the sea router lives as long as the program.
#include <cstdint>

// The town view's effects by detail level (one six-byte row); nothing while no town view exists.
void ApplyTownViewDisplayOptions(const uint8_t details[6]);
// Frees the sea router at shutdown: it is the program's own object here, nothing to delete.
void ReleaseSeaRouter();
