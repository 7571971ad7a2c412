#pragma once
// The town view's kit: scripts/iso.ini (section LIGHTNINGVIEW0), the mouse map, the lot
// overlay's sample tile and the sea battles' shader picture; and the tile catalogue the town
// plans and the tile pictures are made from.
#include <cstdint>
#include <vector>

#include "Canvas.h"
#include "DataBuild.h"
#include "TownPlan.h"

// Folders and extensions of iso.ini's string keys, shared with the town stage that writes the
// per-map files.
constexpr const char* kIsoTilePath = "iso/tiles/";
constexpr const char* kIsoTileFormat = "let";
constexpr const char* kIsoShaderFormat = "tga";
constexpr const char* kIsoCreaturePath = "iso/figures/";
constexpr const char* kIsoCreatureFormat = "lcr";
constexpr const char* kIsoSpawnFormat = "spw";
constexpr const char* kIsoNodesFormat = "nod";
constexpr const char* kIsoTownFormat = "grd";
constexpr const char* kIsoTownPath = "iso/maps";
constexpr const char* kIsoSampleTile = "iso/sampletile.tga";
constexpr const char* kIsoMouseMapFile = "iso/mousemap.bmp";
constexpr int kIsoMouseMapTexture = 22000;  // DetectBitmap
// The fog pictures (8-bit, the density in the palette's red channel) and the water sparkle.
constexpr int kIsoFogTextureBase = 22010;  // FogTexBase
constexpr int kIsoFogTextureCount = 3;     // FogTexCnt
constexpr int kIsoSparkleTexture = 22020;  // WaterSparkleTexID
constexpr int kIsoSparkleFrames = 5;
constexpr int kIsoSparkleSide = 9;
constexpr int kSeaBattleShaderMap = 255;
// The tile kit: the list of tile files in TilePath, the folder of their atlases, the font of
// the buildings' signs, and the dwelling records carrying the two shared fire frame sets.
constexpr const char* kIsoTileList = "files.lst";
constexpr const char* kIsoTileArtPath = "iso/art/";
constexpr int kTileSignFont = 2;
constexpr uint32_t kLetRecordFire1 = 3;
constexpr uint32_t kLetRecordFire2 = 4;

// The mouse map: (W + 2) x (H + 3) = 36 x 24 pixels, one diamond's rectangle with a margin of
// one pixel; above 224 the diamond itself, else the direction of the neighbour owning the pixel.
Canvas8 MakeMouseMap();

// Reads data/art/tiles.txt into the catalogue.
bool LoadTileCatalogue(const BuildContext& ctx, TileCatalogue& tiles, SourceError& error);

// Draws the tile atlases and writes a tile file for every catalogue row and "files.lst".
bool WriteTileKit(BuildContext& ctx, const TileCatalogue& tiles, SourceError& error);

// Writes scripts/iso.ini, the mouse map (its TEX section through ctx.generatedTextures, so the
// stage runs before the art stage), the sample tile, the sea battles' shader picture and the
// tile kit (none when the data set has no tile catalogue).
bool StageIsoKit(BuildContext& ctx, SourceError& error);
// The fog pictures and the water sparkle's frames, as files and generated textures.
bool WriteWeatherTextures(BuildContext& ctx, SourceError& error);
