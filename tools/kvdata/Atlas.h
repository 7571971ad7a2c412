#pragma once
// A shelf packer for atlases: pieces are placed tallest first (ties by their order given) left
// to right on shelves of a fixed width. The same pieces always give the same places.
#include <vector>

#include "Canvas.h"

struct AtlasResult {
    std::vector<Rect> places;  // in the order of the pieces given
    int height = 0;            // height used
};

// False when a piece is wider than the atlas or has no area.
bool PackShelves(const std::vector<Point>& sizes, int atlasWidth, int padding, AtlasResult& out);
