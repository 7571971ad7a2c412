#pragma once
// The production buildings of the tile kit (categories 83..100): their pictures, their
// parameters and the typed records their kinds' animations read, in the order each kind's
// list indexes expect: people at work, animals, smoke, fire, water and the farms' fields.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Canvas.h"
#include "TileArt.h"
#include "TownPlan.h"
#include "townview/LetWriter.h"

class StripFont;

bool IsProductionCategory(uint32_t category);
// The letters on a production building's sign.
const char* ProductionSign(uint32_t category);
// The parameter block: the texture flags, then the farms' days per stage or the large well's
// key.
std::vector<uint32_t> ProductionParams(const TileInfo& tile, uint32_t flags);
// The building's picture: the farms on a yard, the others as a building of the kit.
Canvas8 DrawProductionPicture(const TileDrawing& d, const StripFont* font);

// Places a frame's picture in the family's atlas and returns where its top-left lies.
using FramePlacer = std::function<Point(Canvas8 picture)>;
// The kind's typed records for a picture whose top-left lies at `at` in the atlas; the frames
// use the tile's own texture.
std::vector<LetRecord> ProductionRecords(const TileInfo& tile, Point at, const FramePlacer& place);
