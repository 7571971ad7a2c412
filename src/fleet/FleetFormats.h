#pragma once
// The fleet section's format numbers: every format at which a record of the fleet section
// changed its layout, by name, with what changed. The section is written at kFleetFormat and
// read by the format it was written at.
#include <cstdint>

// The first layout.
inline constexpr uint32_t kFleetFormatFirst = 0;
// Captain: the word, the flag and the reserved player (20-byte records).
inline constexpr uint32_t kFleetFormatCaptain20 = 4;
// Ship: the attack flag, the former owner and the ship-name index.
inline constexpr uint32_t kFleetFormatShipNames = 17;
// Ship: the passenger loads are kept.
inline constexpr uint32_t kFleetFormatPassengerLoads = 20;
// Pirate band: 104-byte records without the 2 bytes after the home position.
inline constexpr uint32_t kFleetFormatBand104 = 21;

// The format the fleet section is written at, and the only one read so far.
inline constexpr uint32_t kFleetFormat = kFleetFormatBand104;
