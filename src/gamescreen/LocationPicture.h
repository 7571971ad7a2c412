#pragma once
// The picture of a location letter: a 3 x 3 cut-out of the sea chart around the letter's point in
// sepia, the frame picture over the revealed cells, the marker on the point and the hidden cells
// cleared. The caller owns the picture (dod_FreeMemoryTexture).
#include <cstdint>

#include "2DLib/PackedTexture.h"

class CMemoryTexture;
class CMessage;

// The frame picture of one cell, and the marker (its frame 7).
constexpr int32_t kLocationFrameTexture = 21004;
constexpr int32_t kLocationMarkerTexture = 30033;
constexpr int32_t kLocationMarkerFrame = 7;
// The part of the chart a cut-out may show.
constexpr int32_t kLocationAreaLeft = 68;
constexpr int32_t kLocationAreaRight = 2332;
constexpr int32_t kLocationAreaTop = 66;
constexpr int32_t kLocationAreaBottom = 1735;

// Where a cut-out of 3w x 3h around the chart point lies, and the point inside it.
struct LocationCutOut {
    int32_t left = 0;
    int32_t top = 0;
    int32_t markerX = 0;
    int32_t markerY = 0;
};
LocationCutOut PlaceLocationCutOut(int32_t x, int32_t y, int32_t cellWidth, int32_t cellHeight);

// A palette colour (0xAARRGGBB) in the chart's sepia; alpha is kept.
uint32_t SepiaColour(uint32_t colour);

// From the sea chart's picture. Null when the frame picture is not registered, the chart has no
// 8-bit picture or the picture cannot be made.
CMemoryTexture* BuildLocationPicture(const CMessage& letter);
// From a chart picture given as an image and the chart's rectangle in it.
CMemoryTexture* BuildLocationPicture(const CMessage& letter, CMemoryTexture* chart, const TexRect& chartRect);
