#pragma once
// The sea chart's pictures as the chart reads them from "./scripts/scrollmaps.ini": texture list
// 30000 with the background, the ship sheets, the town buttons, plates, markers and icons, and
// the waypoint flag ANIM18. Shared by the chart stage and the tests of its data.
#include "common/Goods.h"
#include "fleet/ChartExtent.h"

constexpr const char* kChartIni = "./scripts/scrollmaps.ini";
constexpr const char* kChartIniOutput = "scripts/scrollmaps.ini";
constexpr int kChartTextureList = 30000;

constexpr int kChartBackgroundId = 30000;
constexpr int kChartDragPointId = 30001;
constexpr int kChartButtonId = 30002;
constexpr int kChartPlateId = 30003;
constexpr int kChartEventIconId = 30004;
constexpr int kChartMissingGoodId = 30005;
// Ship sheets by ship type: snaikka, crayer, cog, holk.
constexpr int kChartShipSheetIds[4] = {30006, 30007, 30008, 30009};
constexpr int kChartHarbourIconId = 30010;
constexpr int kChartFlagId = 30011;
constexpr int kChartPinId = 30033;
constexpr int kChartBattleMarkerId = 30034;
constexpr int kChartSelectionMarkerId = 30039;

// The sections and keys of the ship sheets, by ship type.
constexpr const char* kShipSheetSections[4] = {"Schnigge", "Kraier", "Kogge", "Holk"};
constexpr const char* kShipSheetKeys[4] = {"Schnigge0ID", "Kraier0ID", "Kogge0ID", "Holk0ID"};

// Sizes of one frame, and the frame counts.
constexpr int kShipFrameWidth = 52;
constexpr int kShipFrameHeight = 56;
constexpr int kShipFramesPerRow = 4;
constexpr int kShipHeadings = 16;
constexpr int kShipSheetWidth = 256;
constexpr int kShipSheetHeight = 224;
constexpr int kButtonSize = 26;
constexpr int kButtonFrames = 9;  // 3 x look + state
constexpr int kPlateWidth = 24;
constexpr int kPlateHeight = 13;
constexpr int kIconSize = 20;
constexpr int kEventIconFrames = 12;
constexpr int kMissingGoodFrames = kGoodsCount;
constexpr int kHarbourIconWidth = 55;
constexpr int kHarbourIconHeight = 25;
constexpr int kDragPointSize = 17;
constexpr int kPinSize = 18;
constexpr int kPinFrames = 8;  // frame 7: the waypoint label's background
constexpr int kBattleMarkerSize = 28;
constexpr int kSelectionMarkerWidth = 15;
constexpr int kSelectionMarkerHeight = 10;
constexpr int kFlagWidth = 16;
constexpr int kFlagHeight = 22;
constexpr int kFlagFrames = 4;
constexpr int kFlagAnim = 18;

// How far the selection marker bobs (pixels) and how often it moves (ms).
constexpr int kBobHeight = 6;
constexpr int kBobPeriodMs = 60;

// The background's palette bands (first index, count).
constexpr int kSeaFirst = 0, kSeaCount = 64;
constexpr int kLandFirst = 64, kLandCount = 64;
constexpr int kCoastFirst = 128, kCoastCount = 32;
constexpr int kFrameFirst = 160, kFrameCount = 32;
