#pragma once
// The animation panel's pictures: one interior scene per building window (the tavern room, the
// trading office, the shipyard slip, the church, the lender's counting table, the market hall,
// the guild hall, the town hall, the bath house, the weapon smith and the tavern's back room),
// the panel's frame and the four decoration pieces the church and tavern windows draw round
// their pictures. Scenes keep their busy parts in the upper half: the windows lay a tan
// curtain over the lower part to write on.
#include <string>
#include <vector>

#include "Canvas.h"

namespace scenes {

// A scene fills the panel's inner area.
constexpr int kSceneWidth = 425;
constexpr int kSceneHeight = 510;
// The panel's size and its frame: 12 pixels at the left and top, 14 at the right and 15 at
// the bottom; the edge pieces are tiled 17 times along the top and bottom and 34 times down
// the sides.
constexpr int kPanelWidth = 451;
constexpr int kPanelHeight = 537;
constexpr int kFrameLeft = 12;
constexpr int kFrameTop = 12;
constexpr int kFrameRight = 14;
constexpr int kFrameBottom = 15;
constexpr int kTopTiles = 17;
constexpr int kSideTiles = 34;
// The window decoration: a frame of 280 x 160 pixels, 8 wide.
constexpr int kDecoWidth = 280;
constexpr int kDecoHeight = 160;
constexpr int kDecoBar = 8;

// The scenes' names, in the order the generator knows them.
std::vector<std::string> SceneNames();
// Draws a scene by name; false for an unknown name.
bool DrawBuildingScene(const std::string& name, Canvas32& out);

// The frame's eight pieces side by side, their rectangles in the panel's order: corners top
// left, top right, bottom right, bottom left; edges top, bottom, right, left.
Canvas32 DrawPanelFrame(std::vector<Rect>& rects);
// The decoration's top and bottom bars (texture 31013) and its left and right sides (31014).
Canvas32 DrawDecorationBars(std::vector<Rect>& rects);
Canvas32 DrawDecorationSides(std::vector<Rect>& rects);

}  // namespace scenes
