#pragma once
// The sea chart's pictures: the 8-bit background painted from the chart geography, and the
// sprites the chart draws over it (ship sheets, town buttons, plates, markers and icons).
#include <array>
#include <cstdint>
#include <vector>

#include "Canvas.h"

struct ChartGeography;
struct FontSet;

// Palette entries of the background with a meaning of their own.
constexpr uint8_t kChartCoastInk = 128;   // the coast line, on the land's edge
constexpr uint8_t kChartWaterLine = 130;  // a faint line in the sea along the coast
constexpr uint8_t kChartSandFirst = 132;  // 8 shades of the sand rim, nearest the water first
constexpr uint8_t kChartRiver = 146;      // the river channels
constexpr uint8_t kChartParchment = 160;  // 16 shades of the frame's parchment
constexpr uint8_t kChartInk = 176;        // rules, compass rose
constexpr uint8_t kChartNeatLine = 177;   // the chart's edge
constexpr uint8_t kChartGridSea = 178;    // graticule over water
constexpr uint8_t kChartGridLand = 179;   // graticule over land (dotted)
constexpr uint8_t kChartRoseRed = 180;    // the rose's north point
constexpr uint8_t kChartRoseLight = 181;  // the rose's lit halves

// The 256 colours of the background: 0-63 sea from the coast out to the deep, 64-127 land
// (16 tones by 4 lights), 128-159 coast, sand and rivers, 160-191 frame and parchment; the
// rest unused (black).
std::array<uint32_t, 256> ChartPalette();

struct ChartBackground {
    Canvas8 picture{0, 0};
    Point roseCentre;  // where the compass rose stands (map pixels)
    int roseRadius = 0;
};
// Paints the background from the geography's mask, projection and rivers.
ChartBackground PaintChartBackground(const ChartGeography& geo);

// The sprites, each a strip or sheet of frames as ChartLayout.h gives them.
// Ship sheets of one ship type (0 snaikka .. 3 holk): 16 headings, 4 frames a row.
Canvas32 DrawShipSheet(int type);
Canvas32 DrawTownButtons();
Canvas32 DrawNamePlate();
Canvas32 DrawDragPoint();
Canvas32 DrawEventIcons();
Canvas32 DrawMissingGoodIcons(const FontSet* fonts);
Canvas32 DrawHarbourIcons();
Canvas32 DrawPins();
Canvas32 DrawBattleMarker();
Canvas32 DrawSelectionMarker();
Canvas32 DrawWaypointFlag();
// The rectangle of frame f of a ship sheet.
Rect ShipFrameRect(int frame);
