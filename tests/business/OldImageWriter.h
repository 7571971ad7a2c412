#pragma once
// Writes the running world as a world-state image of an older version, for load tests. The
// image's own parts (head, settings, separators, old words, the empty battle and siege forms,
// the names without player-given ship names) are written here by their tables; each town and
// the world section by the tests' own writer of older world sections (OldWorldWriter.h), the
// letters by its writer of older letter sections, the fleet by the tests' own writer of older
// fleet sections at the chosen fleet format.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "fleet/FleetFormats.h"

// fleetAt, when given, receives where the fleet section starts. The letter section, which
// carries its own version, is written at letterVersion.
std::vector<uint8_t> WriteOldImage(uint32_t version, uint32_t fleetFormat = kFleetFormat,
                                   size_t* fleetAt = nullptr, uint32_t letterVersion = 5);

// The image packed as a saved game's ".kvg" file (the game's packer), written at path.
void WriteOldSaveFile(const std::filesystem::path& path, uint32_t version, uint32_t fleetFormat);

// The running world's image as the game saves it (the current version).
std::vector<uint8_t> SaveCurrentImage();
