#pragma once
// Writes the running world as a world-state image of an older version, for load tests. The
// image's own parts (head, settings, separators, old words, the empty battle and siege forms,
// the names without player-given ship names) are written here by their tables; each town and
// the world section are written by their field tables at the chosen version.
#include <cstdint>
#include <vector>

std::vector<uint8_t> WriteOldImage(uint32_t version);

// The running world's image as the game saves it (the current version).
std::vector<uint8_t> SaveCurrentImage();
