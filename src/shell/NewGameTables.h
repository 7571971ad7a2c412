#pragma once
// The new game's fixed tables: the difficulty presets of the eight details, the objectives
// with their durations or targets, the goal codes that save headers and the end condition
// read, the game's home towns; and the texts that name an objective.
#include "common/Indexes.h"
#include "world/TownSetupTables.h"

#include <cstdint>
#include <string>

constexpr int32_t kDetailCount = 8;
constexpr int32_t kDifficultyCount = 5;
// The details of each difficulty, and their sums.
extern const int32_t kDifficultyPresets[kDifficultyCount][kDetailCount];
extern const int32_t kPresetSums[kDifficultyCount];
extern const char* const kDifficultyNames[kDifficultyCount];
// The difficulty whose preset sum lies nearest the details' sum (the lower one on a tie).
int32_t NearestDifficulty(const int32_t details[kDetailCount]);
// True when the details are exactly the difficulty's preset row.
bool IsPresetRow(const int32_t details[kDetailCount], int32_t difficulty);

// Objective kinds: 0 none, 1 councillor ... 7 capacity.
constexpr int32_t kObjectiveKindCount = 8;
extern const char* const kObjectiveNames[kObjectiveKindCount];
// The largest duration (or target) index of each kind.
extern const int32_t kLargestDuration[kObjectiveKindCount];
// Whether a kind can be chosen (the settings file and the arrows accept only these).
bool IsChoosableObjective(int32_t kind);
// The entry of a kind's duration or target list; "" outside it.
const char* DurationText(int32_t kind, int32_t index);

// Goal codes: 0..13 the time limits, 15 none, 16..28 the money targets, 29..33 the loads.
constexpr uint8_t kGoalEndless = 15;
constexpr uint8_t kFirstGoldGoal = 16;
constexpr uint8_t kFirstLoadGoal = 29;
constexpr uint8_t kLastGoalCode = 33;
uint8_t GoalCode(int32_t kind, int32_t duration);
// The short text of a goal code ("10 years", "endless", "2.000.000 gold"); "" for no code.
std::string GetGoalText(int32_t goalCode);
// The kind followed by the long text of the code ("Balance of capital after 50 years").
std::string GetObjectiveText(int32_t kind, int32_t goalCode);

// The towns' flags at the start of a game, the world's own table; a town whose flags carry 0x40
// can be a player's home town.
inline const uint32_t (&kTownStartFlags)[kTownCount] = town_setup::kInitialStateFlags;
// Home towns: the towns whose start flags carry 0x40, in town order.
constexpr int32_t kHomeTownCount = 12;
// The world's town index of home town n; -1 outside 0..11.
int32_t HomeTownWorldIndex(int32_t n);

// Game speeds, slowest first in the arrows' order 5, 0, 1, 2, 3, 4.
constexpr int32_t kSlowestGameSpeed = 5;
constexpr int32_t kFastestGameSpeed = 4;
