#pragma once
// The 24 goods in their fixed order, with the barrel flag and base prices.
#include <cstdint>

// Bounds of goods amounts (units) that a save may hold: one good's stock in a store, and one
// good's figures of a day (used, produced, demanded, pending). Far above anything a game
// reaches, low enough that the sums and products of the daily arithmetic stay in 32 bits.
constexpr int32_t kStockAmountLimit = 100000000;
constexpr int32_t kDailyAmountLimit = 1000000;

constexpr int kGoodsCount = 24;
constexpr int kTradeGoodsCount = 20;  // 0..19; 20..23 are the hand weapons
constexpr int32_t kUnitsPerLoad = 2000;
constexpr int32_t kUnitsPerBarrel = 200;
constexpr int32_t kUnitsPerWeapon = 10;

enum Good : uint8_t {
    GOOD_GRAIN,
    GOOD_MEAT,
    GOOD_FISH,
    GOOD_BEER,
    GOOD_SALT,
    GOOD_HONEY,
    GOOD_SPICES,
    GOOD_WINE,
    GOOD_CLOTH,
    GOOD_SKINS,
    GOOD_TRAIN_OIL,
    GOOD_TIMBER,
    GOOD_IRON_GOODS,
    GOOD_LEATHER,
    GOOD_WOOL,
    GOOD_PITCH,
    GOOD_IRON_ORE,
    GOOD_HEMP,
    GOOD_POTTERY,
    GOOD_TILES,
    GOOD_SWORD,
    GOOD_BOW,
    GOOD_CROSSBOW,
    GOOD_CARBINE
};

extern const char* const g_GoodNames[kGoodsCount];
extern const uint8_t g_GoodIsBarrel[kGoodsCount];  // 1 = counted in barrels of 200 units
extern const float g_GoodBasePrice[kGoodsCount];   // f32 price of one unit at factor 1.0

inline bool IsValidGood(uint32_t good) { return good < kGoodsCount; }
// Units of one load or barrel of the good (trade windows and commands count in these).
inline int32_t GoodUnitSize(int good) { return g_GoodIsBarrel[good] ? kUnitsPerBarrel : kUnitsPerLoad; }
// A holder gives whole units of the size toward a wanted count: all its whole units when they
// fall short (the part below one unit stays), else the count; wanted keeps what is still due.
inline void TakeWholeUnits(int32_t& held, int32_t unit, int32_t& wanted) {
    const int32_t whole = held > 0 ? held / unit : 0;
    if (whole < wanted) {
        held -= whole * unit;
        wanted -= whole;
    } else {
        held -= wanted * unit;
        wanted = 0;
    }
}
// A stock grown (or lowered) by units, held within the bounds a store may keep.
inline void AddToStock(int32_t& stock, int64_t units) {
    const int64_t sum = stock + units;
    stock = static_cast<int32_t>(
        sum > kStockAmountLimit ? kStockAmountLimit : (sum < -kStockAmountLimit ? -kStockAmountLimit : sum));
}
