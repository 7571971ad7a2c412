#pragma once
// What the siege controller's files share: the tables of the abstract battle and small helpers.
#include <cstdint>

#include "battle/TownSiege.h"
#include "common/SessionLink.h"
#include "common/Views.h"

namespace siege {

constexpr uint8_t kLetterSiegeEnded = 56;
constexpr uint8_t kLetterSiegeBegun = 83;
constexpr uint32_t kUnitFraction = 0xFFFF;
constexpr uint32_t kRamBlow = 26;

// Losses per unit and tick (1/65536 unit) of a hitter against swordsmen, the ranged pool, the
// towers and the catapults (only the ram hits the gate).
struct Rates {
    uint32_t swordsmen;
    uint32_t ranged;
    uint32_t towers;
    uint32_t catapults;
};
constexpr Rates kSwordsmanRates = {68, 137, 20, 29};
constexpr Rates kRangedRates[3] = {{34, 68, 10, 15}, {46, 91, 14, 20}, {51, 102, 15, 22}};
constexpr Rates kCatapultRates = {114, 228, 34, 0};
constexpr Rates kTowerRates = {123, 246, 0, 53};
// Towers and catapults act three times a tick.
constexpr uint32_t kEngineVolleys = 3;

// Strength of swordsmen, archers, crossbowmen, musketeers, catapults; and of a standing tower.
constexpr uint32_t kStrengthWeights[CTownSiege::kKinds] = {72, 18, 24, 27, 280};
constexpr uint32_t kTowerWeight = 432;

inline uint32_t Whole(uint32_t word) { return word >> 16; }

// The siege is mirrored only where the view shows its town and the game does not run fast.
inline bool ViewShowsTown(int town) {
    return Views().townSiege->ShowsTown(town) && CurrentSession().m_speedMode != kSpeedFast;
}

}  // namespace siege
