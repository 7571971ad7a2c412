#pragma once
// Fixed tables of the tavern: the informants, the town groups they know, the weapons
// dealer's prices and the goods the surplus buyer and the informant talk about.
#include <cstdint>

#include "common/Indexes.h"
#include "world/TownNames.h"

// One informant identity: where he sits, which towns he tells about, and his names.
struct InformantRow {
    uint8_t homeGroup;
    uint8_t newsGroup;
    uint8_t firstName;
    uint8_t familyName;
};
constexpr int kInformantCount = 20;
extern const InformantRow g_Informants[kInformantCount];

// Five groups of up to six towns; kTownCount marks an empty place.
constexpr int kTownGroupCount = 5;
constexpr int kTownGroupSize = 6;
extern const uint8_t g_TownGroups[kTownGroupCount][kTownGroupSize];

// The weapons dealer's price curve of one side of a deal.
struct HandWeaponCurve {
    int32_t base;
    int32_t slope;
    int32_t floor;
};
struct HandWeaponPrices {
    HandWeaponCurve dealerBuys;
    HandWeaponCurve dealerSells;
};
constexpr int kHandWeaponKinds = 4;
extern const HandWeaponPrices g_HandWeaponPrices[kHandWeaponKinds];

// Trade goods the surplus buyer takes: grain, meat, fish, beer, honey, wine, cloth, skins,
// train oil, timber, iron goods, leather, wool, pottery.
constexpr uint32_t kSurplusGoodsMask = 0x47FAF;
// A good is surplus above T1 plus this many units.
constexpr int64_t kSurplusMargin = 40000;
// Goods whose plenty the informant mentions: meat, fish, beer, honey, cloth, skins, train oil,
// wool, pottery.
constexpr uint32_t kPlentyGoodsMask = 0x4472E;
// ... once their stock lies this far above T1.
constexpr int64_t kPlentyMargin = 20000;
