#pragma once
// The built-in tables of a new world's towns: what each town can produce and how well, how
// the workforce is shared out, and the extra supply sources. One copy of each, read by the
// new-world set-up.
#include <cstdint>

#include "common/Indexes.h"
#include "world/Business.h"

namespace town_setup {

// Productivity word of a type in a town that produces it at the type's own level, and the
// multiplier that turns a productivity word into the business's productivity.
extern const uint16_t kTypeProductivity[kWorkforceTypeCount];
extern const float kTypeMultiplier[kWorkforceTypeCount];

// A new world's state flags and town word (train-oil productivity) per town.
extern const uint32_t kInitialStateFlags[kTownCount];
extern const uint32_t kInitialTownWords[kTownCount];

// Share of the workforce per type 3..20 (type 17 takes the remainder and its entry is unused);
// the fishermen's share depends on whether the town hunts whales (non-zero town word).
extern const float kWorkerShare[kWorkforceTypeCount];
extern const float kFishermenShareWhaling;
constexpr int kRemainderType = WF_TILE_MAKERS;
// Workers a town takes per step of the distribution.
extern const uint8_t kWorkersPerStep[kTownCount];

// Production code per type and town: bits 0..2 the fixed set-up's code, bits 3..4 the town's
// class 0..3 in the seeded set-up.
extern const uint8_t kProductionCodes[kWorkforceTypeCount][kTownCount];
inline int FixedCode(int type, int town) { return kProductionCodes[type][town] & 7; }
inline int TownClass(int type, int town) { return (kProductionCodes[type][town] >> 3) & 3; }

// Seeded places per type and class: bits 0..3 places at productivity 1024, bits 4..7 at the
// type's productivity, bits 8..11 places with factor 10/11, bits 12..15 with factor 10/9.
constexpr int kClassCount = 4;
extern const uint16_t kClassWords[kWorkforceTypeCount][kClassCount];

// Extra supply records of the fixed set-up.
struct ExtraSupply {
    uint8_t town;
    uint8_t type;
    uint16_t rate;
};
extern const ExtraSupply kFixedSupplies[8];

// A group of the seeded set-up: three records of one type, placed among six candidate towns.
struct SupplyGroup {
    uint8_t type;
    uint16_t rates[3];
    uint8_t candidates[6];
};
extern const SupplyGroup kSupplyGroups[3];

}  // namespace town_setup
