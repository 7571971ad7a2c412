#pragma once
// The town view's tile pictures: iso boxes drawn into 8-bit canvases over one shared palette,
// their construction sites, their shadows (32-bit, translucent) and the two fire frame sets.
// Roofs, foliage and open ground use the palette's entries 224..255, the entries that winter
// whitening rewrites; everything else stays below 224.
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "TownPlan.h"

class StripFont;

// Palette entries of the tile atlases.
namespace tilepal {
constexpr uint8_t kKey = 0;  // the colour key 0xFF00FF: transparent
constexpr uint8_t kOutline = 1;
constexpr uint8_t kPlaster = 2;  // light, shade at +1
constexpr uint8_t kBrick = 4;
constexpr uint8_t kStone = 6;
constexpr uint8_t kWood = 8;
constexpr uint8_t kTimber = 10;
constexpr uint8_t kDoor = 11;
constexpr uint8_t kWindow = 12;
constexpr uint8_t kWindowLit = 13;
constexpr uint8_t kSignBoard = 14;
constexpr uint8_t kSignText = 15;
constexpr uint8_t kFoundation = 16;  // light, shade at +1
constexpr uint8_t kScaffold = 18;
constexpr uint8_t kEarth = 19;
constexpr uint8_t kStreet = 20;  // four shades
constexpr uint8_t kSquare = 24;  // four shades
constexpr uint8_t kWater = 28;   // five shades, the last foam
constexpr uint8_t kRock = 33;    // three shades
constexpr uint8_t kTrunk = 36;
constexpr uint8_t kOchre = 37;  // light, shade at +1
constexpr uint8_t kRose = 39;   // light, shade at +1
constexpr uint8_t kClothRed = 41;
constexpr uint8_t kClothWhite = 42;
constexpr uint8_t kClothBlue = 43;
constexpr uint8_t kGold = 44;
constexpr uint8_t kMetal = 45;
constexpr uint8_t kSlateWall = 46;  // light, shade at +1
constexpr uint8_t kDarkStone = 48;
// Whitened in winter.
constexpr uint8_t kFoliage = 224;     // six shades (weaker whitening)
constexpr uint8_t kRoof = 230;        // five roofs by region: light at 230 + 2r, shade at +1
constexpr uint8_t kGrass = 240;       // five shades (strongest whitening)
constexpr uint8_t kSand = 245;        // two shades
constexpr uint8_t kCopperRoof = 247;  // light, shade at +1
constexpr uint8_t kTileRoof = 249;
constexpr uint8_t kLeadRoof = 251;
constexpr uint8_t kOchreRoof = 253;
constexpr uint8_t kWinterFirst = 224;
}  // namespace tilepal

// The palette every tile atlas carries.
void SetTilePalette(Canvas8& c);

// How a tile is drawn, from its catalogue row.
enum class TileLook {
    Ground,
    Sand,
    Water,
    Street,
    Square,
    Road,  // the rough field-stone road to and through the gates
    Tree,
    Rock,
    Well,
    Building,
    Church,
    Tower,
    Stalls,
    Cross,
    // --- t5-walls ---
    Wall,  // variant: the orientation code
    Gate,  // variant: the piece, + 3 for the direction 224
    // --- end of t5-walls ---
    // --- t6b-islands ---
    Island,  // a sea-battle island (18)
    SeaRock  // a sea-battle reef (19)
    // --- end of t6b-islands ---
};

struct TileDrawing {
    const TileInfo* tile = nullptr;
    TileLook look = TileLook::Building;
    int variant = 0;  // ground variant, or the region of a church, tower or dwelling
    int region = 0;
    std::string sign;  // letters on the building's sign ("" = none)
};

// Chooses the look, variant, region and sign of a catalogue tile; region is the tile's region
// (dwellings, churches, towers), counted by the caller.
TileDrawing DescribeTile(const TileInfo& tile, int region);

// The tile's picture: width 17 x (fw + fh), the catalogue's height.
Canvas8 DrawTilePicture(const TileDrawing& d, const StripFont* font);

// A yard of the kit's style: the footprint in grass (with vine rows when vines is set) and the
// building on its cells [a0, a1) up-left x [c0, c1) up-right, with the drawing's sign.
Canvas8 DrawYardPicture(const TileDrawing& d, double a0, double a1, double c0, double c1, bool vines,
                        const StripFont* font);

// The construction site of a building: the bottom rows of the picture's size; siteHeight rows.
int SiteHeight(const TileInfo& tile);
Canvas8 DrawSitePicture(const TileDrawing& d);
// Up to four fire points, relative to the site picture's top-left; x in the high and y in the
// low 16 bits.
std::vector<uint32_t> SiteFirePoints(const TileDrawing& d);

// The shadow on the ground, and where its top-left lies relative to the picture's top-left.
struct TileShadow {
    Canvas32 picture{0, 0};
    int dx = 0;
    int dy = 0;
    std::string key;  // equal keys draw equal shadows
};
TileShadow DrawTileShadow(const TileDrawing& d);

// The fire frame sets: set 1 (fire points 0 and 1) large, set 2 (points 2 and 3) small. Frames lie
// side by side; the first kFireLoopFirst frames are the ignition.
constexpr int kFireFrames = 12;
constexpr int kFireLoopFirst = 4;
constexpr int kFireFrameMs = 90;
Canvas32 DrawFireStrip(int set, int& frameWidth, int& frameHeight);
