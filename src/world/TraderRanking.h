#pragma once
// The ranking of the traders from index 20 up (the players and the computer competitors; the
// towns' own merchants are never ranked): the score each stands at, and the table of the end of
// a game. The game's objective names its winner by it, and the end screen shows it.
#include <cstdint>
#include <vector>

struct TraderRankEntry {
    uint16_t trader = 0;
    int32_t score = 0;
    int32_t standing = 0;  // league standing score
    int32_t value = 0;     // company value
    uint16_t ships = 0;
    uint8_t offices = 0;
    int32_t buildings = 0;  // production buildings and houses of all offices
    int32_t employees = 0;
    uint8_t computer = 0;  // a computer trader (not a player's, not one held for a player)
    uint8_t listed = 0;    // takes part in the final table
};

// The final table holds this many entries.
constexpr int kRankTableSize = 8;

// One entry per trader from index 20 up, in trader order before sorting. With sortAll every
// entry is sorted by score, highest first (ties keep the earlier one first); otherwise the
// players' traders and the best others up to eight are listed, and the first eight positions
// hold the listed entries by score: the final table. The objective's achievement counts the
// standing once more in the score.
std::vector<TraderRankEntry> RankTraders(bool sortAll, bool objectiveAchieved = false);
// The first trader of the final table; the trader count when there is none.
uint16_t GetWinningTrader();
