#pragma once
// The ship side menu's art: the icons of its pages, the cargo barrel, the spyglass pictures
// and mask, the own-ship drawings, its seven menu buttons, the route rows' town button and the
// automatic-trade sign, drawn as registry recipes; and the deck sheet, whose frames differ in
// size and which the ship menu's own stage draws.
#include <map>
#include <string>
#include <vector>

#include "FrontEndRecipes.h"

void AddShipMenuRecipes(std::map<std::string, RecipeFn>& recipes);

namespace shipmenu {

// The deck sheet's frames in order: 0 speed symbol, 1 speed scale, 2 scale end, 3 hovered
// cell, 4 unused, 5 deck picture, 6..11 upper-row guns by kind, 12..17 lower-row guns, 18 the
// empty slot.
constexpr int kDeckFrames = 19;
constexpr int kDeckWidth = 200;
constexpr int kDeckHeight = 80;
// The gun rows' lines within the deck picture.
constexpr int kDeckTopLine = 24;
constexpr int kDeckBottomLine = 56;
// The speed scale: a mark is as wide as the sailing icon.
constexpr int kScaleWidth = 120;
constexpr int kMarkWidth = 16;

// The frame rectangles of the deck sheet, left to right in one picture.
std::vector<Rect> DeckFrameRects();
Canvas32 DrawDeckSheet();

// The automatic-trade sign's frames (ANIM29): a check mark in a ring that a light runs round,
// so that it reads as a running route and as a ticked box.
constexpr int kSignSize = 16;
constexpr int kSignFrames = 8;

}  // namespace shipmenu
