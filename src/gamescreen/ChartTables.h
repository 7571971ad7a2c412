#pragma once
// The sea chart's fixed places (map pixels): per town the harbour marker, the event icons and
// the name label; the river areas closed to large ships; the expedition area; and the weighted
// areas where the chart's ambient animations appear. Header only, so that the data generator
// can use the same values. The harbour points are the harbour column of g_TownChartPoints.
#include <cstdint>

#include "common/Indexes.h"
#include "fleet/TownChartPoints.h"

struct ChartPoint {
    int16_t x, y;
};

// Top-left corner of the town's button; the fast-forward map draws its town marks there too.
inline ChartPoint TownButtonPos(int town) {
    return {g_TownChartPoints[town].boxX, g_TownChartPoints[town].boxY};
}

// An open rectangle: a point is inside when left < x < right and top < y < bottom.
struct ChartArea {
    int16_t left, top, right, bottom;
    constexpr bool Contains(int x, int y) const { return left < x && x < right && top < y && y < bottom; }
};

// An area of a weighted set; the weight is in percent.
struct WeightedChartArea {
    ChartArea area;
    double weight;
};

// Top-left corner of the 55 x 25 harbour marker.
inline constexpr ChartPoint kHarbourMarkerPos[kTownCount] = {
    {937, 1294}, {1182, 1379}, {1471, 651}, {861, 1355},  {1822, 762}, {1456, 1263}, {1106, 1307},
    {793, 1407}, {1426, 341},  {2179, 503}, {897, 804},   {1203, 950}, {750, 140},   {1051, 358},
    {436, 1552}, {154, 1434},  {625, 1628}, {1541, 1482}, {1851, 483}, {124, 846},
};
// The event icons; the new game also centres the chart here at the start (home town).
inline constexpr ChartPoint kEventIconPos[kTownCount] = {
    {990, 1339}, {1193, 1426}, {1461, 725}, {911, 1404},  {1765, 814}, {1485, 1312}, {1081, 1355},
    {811, 1452}, {1398, 392},  {2188, 550}, {898, 858},   {1204, 908}, {753, 191},   {989, 332},
    {393, 1580}, {188, 1368},  {703, 1606}, {1463, 1502}, {1793, 517}, {80, 847},
};
// The point the chart is centred on when a game starts or is loaded in the town: the town's
// event icon.
inline constexpr const ChartPoint (&kTownChartPos)[kTownCount] = kEventIconPos;
inline constexpr ChartPoint kNameLabelPos[kTownCount] = {
    {987, 1317}, {1193, 1404}, {1457, 698}, {864, 1379},  {1803, 811}, {1503, 1287}, {1074, 1333},
    {810, 1429}, {1465, 369},  {2230, 524}, {955, 830},   {1210, 973}, {751, 165},   {1021, 377},
    {431, 1555}, {181, 1384},  {673, 1651}, {1500, 1479}, {1840, 518}, {73, 826},
};
// Per town 'r' or 'l': which side of its label point the name is written.
inline constexpr char kNameLabelAlign[] = "rllllrllrrrllrrrrrll";

// The river areas and the town each leads to (town 5 lies beside area 2, not in it).
constexpr int kRiverAreaCount = 3;
inline constexpr ChartArea kRiverAreas[kRiverAreaCount] = {
    {2235, 358, 2290, 534},
    {1479, 1300, 1564, 1520},
    {615, 1490, 715, 1680},
};
inline constexpr uint8_t kRiverAreaTown[kRiverAreaCount] = {9, 17, 16};

inline constexpr ChartArea kExpeditionArea = {68, 1464, 118, 1685};

// Where the three kinds of ambient animation appear.
constexpr int kAnimAreaCountA = 30;
inline constexpr WeightedChartArea kAnimAreasA[kAnimAreaCountA] = {
    {{68, 68, 634, 350}, 23.62},      {{344, 350, 648, 741}, 17.62},    {{648, 540, 701, 600}, 0.47},
    {{648, 604, 776, 748}, 2.72},     {{779, 621, 1023, 646}, 0.89},    {{779, 650, 839, 713}, 0.56},
    {{931, 555, 984, 618}, 0.5},      {{1009, 650, 1037, 791}, 0.59},   {{1037, 720, 1076, 882}, 0.93},
    {{287, 752, 722, 1006}, 16.34},   {{333, 1013, 464, 1196}, 3.55},   {{475, 1013, 761, 1228}, 9.12},
    {{383, 1200, 461, 1376}, 2.03},   {{468, 1235, 517, 1309}, 0.54},   {{372, 1379, 425, 1443}, 0.5},
    {{1462, 68, 1522, 188}, 1.07},    {{1518, 188, 1543, 329}, 0.52},   {{1525, 332, 1596, 466}, 1.4},
    {{1596, 382, 1851, 410}, 1.06},   {{1596, 410, 1720, 470}, 1.1},    {{1483, 466, 1596, 583}, 1.95},
    {{1533, 583, 1564, 773}, 0.9},    {{1504, 777, 1557, 844}, 0.53},   {{1430, 844, 1536, 914}, 1.11},
    {{1324, 914, 1536, 974}, 1.88},   {{1384, 974, 1536, 1126}, 3.41},  {{1235, 1126, 1483, 1196}, 2.58},
    {{1235, 1196, 1313, 1253}, 0.65}, {{1158, 1048, 1225, 1196}, 1.47}, {{1225, 1045, 1257, 1126}, 0.39},
};
constexpr int kAnimAreaCountB = 8;
inline constexpr WeightedChartArea kAnimAreasB[kAnimAreaCountB] = {
    {{72, 72, 621, 348}, 40.5},    {{300, 351, 624, 570}, 18.9},  {{300, 573, 705, 870}, 32.1},
    {{708, 564, 801, 690}, 3.1},   {{1461, 75, 1503, 183}, 1.2},  {{1521, 312, 1548, 390}, 0.6},
    {{1521, 393, 1698, 429}, 1.7}, {{1521, 429, 1596, 522}, 1.9},
};
// The last area is written right to left; its x range is empty as an open rectangle.
constexpr int kAnimAreaCountC = 14;
inline constexpr WeightedChartArea kAnimAreasC[kAnimAreaCountC] = {
    {{68, 216, 309, 350}, 5.71},      {{312, 216, 645, 1221}, 59.16},  {{383, 1224, 471, 1390}, 2.59},
    {{652, 579, 744, 1217}, 10.39},   {{744, 576, 836, 717}, 2.3},     {{839, 579, 1027, 621}, 1.4},
    {{998, 621, 1041, 791}, 1.27},    {{1041, 773, 1090, 893}, 1.05},  {{1147, 1027, 1239, 1179}, 2.47},
    {{1239, 1115, 1430, 1168}, 1.79}, {{1370, 889, 1458, 1115}, 3.53}, {{1462, 829, 1536, 1136}, 4.03},
    {{1444, 477, 1603, 583}, 2.98},   {{1550, 586, 1518, 819}, 1.33},
};
