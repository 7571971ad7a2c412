#pragma once
// The chart's weather and ambient pictures (storm, calm and iceberg frames, the storm's shadow,
// ANIM1..17 and ANIM19 of "./scripts/scrollmaps.ini"), the overview picture of the game
// screen's side panel and the fast-forward map's backgrounds, town marks and date box: all made
// from the chart background or drawn small and simple.
#include <string>
#include <vector>

#include "Canvas.h"
#include "IniWriter.h"

// Texture ids of the chart's list 30000.
constexpr int kStormFramesId = 30012;
constexpr int kCalmFramesId = 30013;
constexpr int kIcebergFramesId = 30014;
constexpr int kStormShadowId = 30015;
constexpr int kAmbientSheetId = 30016;
// The fast-forward map's town marks (800 and 1024 wide; 1280 wide) and its date box.
constexpr int kAccelTownsId = 30037;
constexpr int kAccelTowns1280Id = 30021;
constexpr int kAccelBoxId = 30038;
// The fast-forward backgrounds, one list each in "./scripts/accelMap.ini".
constexpr int kAccelBackgroundIds[3] = {30040, 30041, 30042};
constexpr int kAccelWidths[3] = {800, 1024, 1280};
constexpr int kAccelHeights[3] = {600, 768, 1024};
constexpr const char* kAccelMapIniOutput = "scripts/accelMap.ini";
constexpr const char* kOverviewFile = "art/chart/overview.tga";
constexpr int kOverviewWidth = 260;
constexpr int kOverviewHeight = 227;
// How far chart sounds pan and fade (map pixels).
constexpr int kChartPanDist = 600;
constexpr int kChartVolDist = 900;

struct ChartPicture {
    int id;
    std::string file;
    Canvas32 picture;
    std::vector<Rect> rects;
};

// The weather frames, the storm shadow and the ambient sheet, with their frame rectangles.
std::vector<ChartPicture> DrawChartAmbientPictures();
// The fast-forward map's town marks and box.
std::vector<ChartPicture> DrawAccelMarks();
// The chart background resampled to a size (area average of the palette colours).
Canvas32 ResampleChart(const Canvas8& chart, int width, int height);

// "Wetter", PanDist and VolDist keys go into [Navmap0] by the caller; this writes the [Wetter]
// section and ANIM1..17 and ANIM19 with their timers.
bool EmitChartAmbientSections(IniWriter& ini);
// "./scripts/accelMap.ini": Screen0..2 with the size, AnimBGID, FontID and TexList, the three
// backgrounds as ANIM sections and their texture lists.
bool WriteAccelMapIni(std::string& text, std::string& why);
