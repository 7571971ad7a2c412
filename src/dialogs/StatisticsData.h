#pragma once
// What the statistics window shows, worked out from the statistics history without drawing:
// the table of the 28 statistics, the samples of a period, the series and their scale, the
// labels of the time and value axes, the column of figures, the balance sheet and the
// residents table. The history is only read; a trader's node is looked up, never made.
#include <cstdint>
#include <string>
#include <vector>

#include "common/Goods.h"
#include "common/Indexes.h"

class CStatHistory;
class CTraderHistory;
struct CTownStatSnapshot;
struct CTraderStatSample;

constexpr int kStatisticCount = 28;
constexpr int kStatGroupCount = 6;
constexpr uint32_t kStatMaxSamples = 128;
constexpr int kStatMaxSeries = 4;
constexpr uint8_t kStatFreeTrader = 0xFF;

enum StatPeriod : uint16_t { kStatDays = 0, kStatWeeks = 1, kStatMonths = 2, kStatYears = 3 };

struct StatisticInfo {
    const char* shortCaption;
    const char* longCaption;
    uint8_t group;
    uint8_t unitKind;  // 0 load, 1 people, 2 gold, 3 ships, 4 none, 5 and 6 max./min.
};
extern const StatisticInfo g_Statistics[kStatisticCount];
// The first statistic of each group, and the end of the last.
extern const uint8_t g_StatGroupStart[kStatGroupCount + 1];
extern const char* const g_StatGroupTitles[4];

struct StatSeries {
    uint32_t colour = 0;
    int32_t item = -1;  // good, town, class or trader; -1 for the offset line
    float values[kStatMaxSamples] = {};
};

// The player's choices of what the series show.
struct StatChoices {
    uint8_t goods[kStatMaxSeries] = {0, 2, 3, 11};
    uint8_t towns[kStatMaxSeries] = {14, 15, 12, 9};
    uint8_t traders[kStatMaxSeries] = {kStatFreeTrader, kStatFreeTrader, kStatFreeTrader, kStatFreeTrader};
    uint8_t switches[kStatMaxSeries] = {1, 1, 1, 1};
    uint8_t good = 0;
    uint8_t town = 0;
};

// One chart: raw values first, pixels once scaled.
struct StatChart {
    std::vector<StatSeries> series;
    uint32_t sampleCount = 0;
    uint32_t firstValid = 0;
    // The value of the zero line above the bottom (an offset line's height before scaling).
    float offset = 0.0f;
    bool hasOffsetLine = false;
    float scaleTop = 1.0f;  // the floor raised to the largest value
    float yScale = 1.0f;
    std::vector<std::string> legend;
};

// The samples of a period, oldest first; a null entry lies before the start of the game.
std::vector<const CTownStatSnapshot*> TownSamples(const CStatHistory& history, int period,
                                                  uint32_t* firstValid);
std::vector<const CTraderStatSample*> TraderSamples(const CStatHistory& history, const CTraderHistory* node,
                                                    int period, uint32_t count, uint32_t* firstValid);
// The trader's node in the history's list, null without one (never made here).
const CTraderHistory* FindTraderHistory(const CStatHistory& history, uint32_t trader);

// The series of a statistic over the period (tables 6 and 11 give none).
StatChart CollectChart(const CStatHistory& history, int statistic, int period, const StatChoices& choices,
                       uint32_t player);
// The floor of the statistic's scale before the series raise it.
float ScaleFloor(int statistic);
// Raises the floor to the largest value and turns the values into pixels of the height.
void ScaleChart(StatChart& chart, int statistic, float chartHeight);

// The time axis's label of sample i (oldest first) for a period, "" for none; now is the
// world's tick, spacing the pixels between samples and labelWidth the width a label needs.
std::vector<std::string> TimeAxisLabels(int period, uint32_t sampleCount, uint32_t tick, uint16_t year,
                                        float spacing, int32_t labelWidth);
// The value axis's step in label units: the smallest of 1, 2, 5, 10, ... whose height on the
// chart is above 1.5 line heights.
float ValueAxisStep(float unitValue, float yScale, int32_t lineHeight);
// The value one label unit stands for by unit kind (loads of 2000, thousands of gold).
float LabelUnit(int unitKind);

struct StatFigure {
    std::string label;
    std::string value;
    int sign = 0;  // 0 none, 1 currency, 2 barrel, 3 load, 4 " %", 5 none aligned as with a sign
};
std::vector<StatFigure> ColumnOfFigures(const CStatHistory& history, int statistic, int period,
                                        const StatChoices& choices, uint32_t player);

// One row of the balance sheet or the residents table.
struct StatTableRow {
    std::string label;
    std::string value;
    bool heading = false;
};
// The 21 rows of the balance sheet over the balance period (0 four weeks, 1..3 three, six
// and twelve months); empty without the player's history.
std::vector<StatTableRow> BalanceSheet(const CStatHistory& history, uint32_t player, int balancePeriod,
                                       uint32_t tick);
// The towns sorted by name with their residents of the newest weekly snapshot, and "Total".
std::vector<StatTableRow> ResidentsTable(const CStatHistory& history);
