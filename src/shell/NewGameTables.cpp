/*
 * Holds the tables behind the choices of a new game and turns a choice into a number or a text. An
 * objective and its list position go through DurationText for display and through GoalCode for the
 * one-byte code; GetGoalText and GetObjectiveText turn that code back into words. The text arrays
 * are indexed directly, so their lengths, kLargestDuration and the goal code constants have to
 * change together. Nothing here keeps state.
 */
#include "shell/NewGameTables.h"

#include <cstdlib>

const int32_t kDifficultyPresets[kDifficultyCount][kDetailCount] = {
    {1, 1, 1, 1, 1, 1, 1, 2}, {1, 1, 1, 1, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 2, 2, 3, 3, 3, 2}, {3, 3, 3, 3, 3, 3, 3, 2},
};
// Each entry is the sum of the same row above, for example 1+1+1+1+2+2+2+2 = 12, and has to be
// updated with it.
const int32_t kPresetSums[kDifficultyCount] = {9, 12, 16, 19, 23};
const char* const kDifficultyNames[kDifficultyCount] = {"Shopkeeper", "Trader", "Merchant", "Councillor",
                                                        "Korvalen"};

const char* const kObjectiveNames[kObjectiveKindCount] = {
    "none",        "Councillor", "Lord Mayor", "Fleet commander", "Balance of points", "Balance of capital",
    "Total Value", "Capacity"};
// An index, not a count: 14 reaches "endless" in kYearTexts while 13 stops at "50 years", so the
// lists of kinds 4 and 5 have no endless entry.
const int32_t kLargestDuration[kObjectiveKindCount] = {0, 14, 14, 14, 13, 13, 12, 4};

namespace {
constexpr int32_t kYearCount = 14;
const char* const kYearTexts[kYearCount + 1] = {"1 year",   "2 years",  "3 years",  "4 years",  "5 years",
                                                "6 years",  "7 years",  "8 years",  "9 years",  "10 years",
                                                "15 years", "20 years", "30 years", "50 years", "endless"};
const char* const kAfterTexts[kYearCount] = {
    "after 1 year",   "after 2 years",  "after 3 years",  "after 4 years", "after 5 years",
    "after 6 years",  "after 7 years",  "after 8 years",  "after 9 years", "after 10 years",
    "after 15 years", "after 20 years", "after 30 years", "after 50 years"};
constexpr int32_t kGoldCount = 13;
const char* const kGoldTexts[kGoldCount] = {
    "100.000 gold",   "200.000 gold",   "300.000 gold",   "400.000 gold", "500.000 gold",
    "600.000 gold",   "700.000 gold",   "800.000 gold",   "900.000 gold", "1.000.000 gold",
    "2.000.000 gold", "5.000.000 gold", "10.000.000 gold"};
constexpr int32_t kLoadCount = 5;
const char* const kLoadTexts[kLoadCount] = {"200 load", "300 load", "500 load", "1.000 load", "2.000 load"};
constexpr uint32_t kHomeTownFlag = 0x40;
constexpr int32_t kTotalValueKind = 6;
constexpr int32_t kCapacityKind = 7;

bool InKind(int32_t kind) { return kind >= 0 && kind < kObjectiveKindCount; }
}  // namespace

int32_t NearestDifficulty(const int32_t details[kDetailCount]) {
    int32_t sum = 0;
    for (int32_t i = 0; i < kDetailCount; ++i)
        sum += details[i];
    // The strict comparison below decides ties: a sum of 14 is 2 away from both 12 and 16 and
    // stays at index 1.
    int32_t best = 0;
    for (int32_t d = 1; d < kDifficultyCount; ++d)
        if (std::abs(sum - kPresetSums[d]) < std::abs(sum - kPresetSums[best]))
            best = d;
    return best;
}

bool IsPresetRow(const int32_t details[kDetailCount], int32_t difficulty) {
    if (difficulty < 0 || difficulty >= kDifficultyCount)
        return false;
    for (int32_t i = 0; i < kDetailCount; ++i)
        if (details[i] != kDifficultyPresets[difficulty][i])
            return false;
    return true;
}

bool IsChoosableObjective(int32_t kind) { return kind == 0 || (kind >= 2 && kind <= 5); }

const char* DurationText(int32_t kind, int32_t index) {
    if (!InKind(kind) || kind == 0 || index < 0 || index > kLargestDuration[kind])
        return "";
    if (kind == kTotalValueKind)
        return kGoldTexts[index];
    if (kind == kCapacityKind)
        return kLoadTexts[index];
    // Kinds 1 to 5 share the year list; the check above ends it at 13 or 14, depending on the
    // kind.
    return kYearTexts[index];
}

uint8_t GoalCode(int32_t kind, int32_t duration) {
    if (!InKind(kind) || kind == 0 || duration < 0 || duration > kLargestDuration[kind])
        return kGoalEndless;
    // Target 10 of kind 6 becomes 16 + 10 = 26; the last one, 12, gives 28, just below
    // kFirstLoadGoal.
    if (kind == kTotalValueKind)
        return uint8_t(kFirstGoldGoal + duration);
    if (kind == kCapacityKind)
        return uint8_t(kFirstLoadGoal + duration);
    // The year list's last entry of kinds 1..3 is "endless".
    return duration == kYearCount ? kGoalEndless : uint8_t(duration);
}

std::string GetGoalText(int32_t code) {
    // Code 14 falls through every branch and gives "", since GoalCode turns list position 14 into
    // 15.
    if (code >= 0 && code < kYearCount)
        return kYearTexts[code];
    if (code == kGoalEndless)
        return kYearTexts[kYearCount];
    if (code >= kFirstGoldGoal && code < kFirstLoadGoal)
        return kGoldTexts[code - kFirstGoldGoal];
    if (code >= kFirstLoadGoal && code <= kLastGoalCode)
        return kLoadTexts[code - kFirstLoadGoal];
    return "";
}

std::string GetObjectiveText(int32_t kind, int32_t code) {
    std::string text;
    if (code >= 0 && code < kYearCount)
        text = kAfterTexts[code];
    else if (code == kGoalEndless)
        text = "no time limit";
    else if (code >= kFirstGoldGoal && code <= kLastGoalCode)
        text = GetGoalText(code);
    else
        return "";
    std::string head = InKind(kind) ? kObjectiveNames[kind] : "";
    head += ' ';
    // Kind 6 with code 26 reads "Total Value of 2.000.000 gold"; the time limits need no "of".
    if (kind == kTotalValueKind || kind == kCapacityKind)
        head += "of ";
    return head + text;
}

int32_t HomeTownWorldIndex(int32_t n) {
    if (n < 0 || n >= kHomeTownCount)
        return -1;
    // The flag is tested first, so n drops only at flagged towns. With n = 1 the first flagged
    // town is passed over and the second is returned.
    for (int32_t town = 0; town < kTownCount; ++town)
        if ((kTownStartFlags[town] & kHomeTownFlag) != 0 && n-- == 0)
            return town;
    return -1;
}
