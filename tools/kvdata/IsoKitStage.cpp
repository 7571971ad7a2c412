/*
 * Produces the town view's fixed files: its settings, the mouse map, the lot overlay's sample
 * tile, the sea battles' picture and, when the data set has a catalogue, the tile kit. StageIsoKit
 * runs the steps in turn and stops at the first failure, with the reason in the SourceError.
 * Finished files collect in ctx.outputs, while pictures that the settings name by texture id are
 * also queued in ctx.generatedTextures. The settings text is built completely, sound keys
 * included, before it is added.
 */
#include <filesystem>
#include <string>

#include "CprWriter.h"
#include "DataStages.h"
#include "IniWriter.h"
#include "IsoKit.h"
#include "SoundRegistry.h"
#include "common/IsoGeometry.h"
#include "platform/Image.h"

// Evaluates iso::DiamondAt once per pixel and stores the result as the palette index, so a lookup
// in the picture replaces the geometry test.
Canvas8 MakeMouseMap() {
    iso::Grid grid;
    grid.tileWidth = kIsoTileWidth;
    grid.tileHeight = kIsoTileHeight;
    // The same two constants go into iso.ini as DownVector; the map and the view must agree on the
    // step between rows, or clicks near a diamond's edge would pick the wrong tile.
    grid.downX = kIsoHalfWidth;
    grid.downY = kIsoHalfRow;
    Canvas8 map(kIsoTileWidth + 2, kIsoTileHeight + 3);
    // An opaque grey ramp makes every colour channel equal to the index: 224 becomes 0xFFE0E0E0.
    for (int i = 0; i < 256; ++i)
        map.Palette()[static_cast<size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(i) * 0x010101u;
    // Shifting by one puts the rectangle's corner at map pixel (1, 1). Pixel (0, 0) therefore asks
    // about point (-1, -1), which lies in the margin.
    for (int y = 0; y < map.Height(); ++y)
        for (int x = 0; x < map.Width(); ++x)
            map.Plot(x, y, iso::DiamondAt(grid, x - 1, y - 1));
    return map;
}

bool LoadTileCatalogue(const BuildContext& ctx, TileCatalogue& tiles, SourceError& error) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(ctx.dataDir / "art" / "tiles.txt", bytes))
        return error.Set("data/art/tiles.txt", 0, "cannot read");
    // Read fills in the line and the reason on a bad row, so the error can point into the
    // catalogue.
    int line = 0;
    std::string why;
    if (!tiles.Read(std::string(bytes.begin(), bytes.end()), line, why))
        return error.Set("data/art/tiles.txt", line, why);
    return true;
}

namespace {
// The building ambiences: heard within GebaeudeMinDist of the view's middle, silent at VolDist,
// full left or right at PanDist; a category waits GebaeudeTypLockTime (plus a random part) before
// it sounds again and holds its channel for GebaeudeKanalLockTime more.
constexpr int kGebaeudeMinDist = 450;
constexpr int kPanDist = 400;
constexpr int kVolDist = 600;
constexpr int kGebaeudeTypLockTime = 6000;
constexpr int kGebaeudeKanalLockTime = 1500;
// The registry's names the view reads, in the order it reads them.
constexpr const char* kSoundNames[] = {"GebaeudeSoundListBase", "SoundsProGebaeude",  "BuildingCollapseList",
                                       "ShipSelSoundID",        "ShipInOutSoundList", "ChurchSoundList"};

// The sound keys of the view's section; the list ids come from the sound registry (a data set
// without sounds has none).
bool WriteSoundKeys(const BuildContext& ctx, IniWriter& ini, SourceError& error) {
    const auto id = [](int v) { return std::to_string(v); };
    // These five keys need no registry and are written even for a data set without sounds.
    if (!ini.Key("GebaeudeMinDist", id(kGebaeudeMinDist)) || !ini.Key("PanDist", id(kPanDist)) ||
        !ini.Key("VolDist", id(kVolDist)) || !ini.Key("GebaeudeTypLockTime", id(kGebaeudeTypLockTime)) ||
        !ini.Key("GebaeudeKanalLockTime", id(kGebaeudeKanalLockTime)))
        return error.Set("scripts/iso.ini", 0, ini.Error());
    const std::filesystem::path registry = ctx.dataDir / "audio" / "lists.txt";
    // An absent registry is a valid data set and leaves the list keys out; one that exists but
    // cannot be read or parsed fails the stage.
    if (!std::filesystem::exists(registry))
        return true;
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(registry, bytes))
        return error.Set("data/audio/lists.txt", 0, "cannot read");
    SoundRegistry reg;
    if (!ParseSoundRegistry("data/audio/lists.txt", std::string(bytes.begin(), bytes.end()), reg, error))
        return false;
    // Once there is a registry, all of these names are required. They share the section with
    // StageIsoKit's keys, so a new name must not repeat one of those.
    for (const char* name : kSoundNames) {
        const auto it = reg.names.find(name);
        if (it == reg.names.end())
            return error.Set("data/audio/lists.txt", 0, std::string("the town view needs the name ") + name);
        if (!ini.Key(name, id(it->second)))
            return error.Set("scripts/iso.ini", 0, ini.Error());
    }
    return true;
}

// The lot overlay's mark: a translucent diamond on the colour key.
Canvas32 DrawSampleTile() {
    iso::Grid grid;
    grid.tileWidth = kIsoTileWidth;
    grid.tileHeight = kIsoTileHeight;
    // Pixels outside the diamond keep this opaque magenta; those inside get white at alpha 0x80,
    // about half.
    Canvas32 c(kIsoTileWidth, kIsoTileHeight + 1, 0xFFFF00FF);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (iso::DiamondAt(grid, x, y) > iso::kOwnDiamond)
                c.Plot(x, y, 0x80FFFFFF);
    return c;
}

bool AddFile(BuildContext& ctx, const std::string& name, const std::vector<uint8_t>& bytes,
             SourceError& error) {
    std::string why;
    if (!ctx.outputs.Add(name, bytes, why))
        return error.Set("data/art/tiles.txt", 0, why);
    return true;
}
}  // namespace

bool StageIsoKit(BuildContext& ctx, SourceError& error) {
    const char* shown = "scripts/iso.ini";
    IniWriter ini;
    ini.Comment("The town view: where its tiles, figures and maps lie, and its geometry.");
    // From here each step runs only while ok holds, so nothing is written after the first refused
    // key and ini.Error() still tells why.
    bool ok = ini.Section("LIGHTNINGVIEW0");
    // The ten string keys, in the order the view reads them.
    ok = ok && ini.Key("TilePath", kIsoTilePath) && ini.Key("TileFormat", kIsoTileFormat) &&
         ini.Key("ShaderFormat", kIsoShaderFormat) && ini.Key("CreaturePath", kIsoCreaturePath) &&
         ini.Key("CreatureFormat", kIsoCreatureFormat) && ini.Key("SpawnFormat", kIsoSpawnFormat) &&
         ini.Key("NodesFormat", kIsoNodesFormat) && ini.Key("TownFormat", kIsoTownFormat) &&
         ini.Key("TownPath", kIsoTownPath) && ini.Key("SampleTile", kIsoSampleTile);
    // Sizes and vectors are three numbers parted by spaces, the last one 0: a 34 by 21 tile gives
    // "34 21 0". Colours are written in decimal, so 0x6040FF40 appears as 1614872384.
    ok = ok &&
         ini.Key("TileSize", std::to_string(kIsoTileWidth) + " " + std::to_string(kIsoTileHeight) + " 0") &&
         ini.Key("DownVector", std::to_string(kIsoHalfWidth) + " " + std::to_string(kIsoHalfRow) + " 0") &&
         ini.Key("DetectBitmap", std::to_string(kIsoMouseMapTexture)) && ini.Key("ScrollDelay", "40") &&
         ini.Key("SiteColor", std::to_string(0x6040FF40)) && ini.Key("ShadowClipCorrect", "2") &&
         ini.Key("MaxCreatureStripHeight", "6") && ini.Key("SeaBattleShaderCnt", "1") &&
         ini.Key("FogTexBase", std::to_string(kIsoFogTextureBase)) &&
         ini.Key("FogTexCnt", std::to_string(kIsoFogTextureCount)) &&
         ini.Key("WaterSparkleTexID", std::to_string(kIsoSparkleTexture));
    if (!ok)
        return error.Set(shown, 0, ini.Error());
    if (!WriteSoundKeys(ctx, ini, error))
        return false;
    if (!AddFile(ctx, "scripts/iso.ini", std::vector<uint8_t>(ini.Text().begin(), ini.Text().end()), error))
        return false;

    std::string why;
    std::vector<uint8_t> bytes;
    const Canvas8 mouse = MakeMouseMap();
    if (!EncodeCanvas(mouse, kvplat::kVexSaveBmp8, bytes, why))
        return error.Set(kIsoMouseMapFile, 0, why);
    if (!AddFile(ctx, kIsoMouseMapFile, bytes, error))
        return false;
    // Queued under the id that DetectBitmap names, with one rectangle covering the whole picture.
    ctx.generatedTextures.push_back(
        {kIsoMouseMapTexture, kIsoMouseMapFile, {Rect{0, 0, mouse.Width(), mouse.Height()}}, false});

    // Must deliver the ids announced above: FogTexBase and the FogTexCnt - 1 ids after it, here
    // 22010 to 22012, and WaterSparkleTexID.
    if (!WriteWeatherTextures(ctx, error))
        return false;

    if (!EncodeCanvas(DrawSampleTile(), 4, bytes, why))
        return error.Set(kIsoSampleTile, 0, why);
    if (!AddFile(ctx, kIsoSampleTile, bytes, error))
        return false;

    // A data set without the tile catalogue has no tiles.
    TileCatalogue tiles;
    // The order of the tests matters: a missing catalogue skips both calls without an error, and
    // the kit is drawn only from a catalogue that loaded.
    if (std::filesystem::exists(ctx.dataDir / "art" / "tiles.txt") &&
        (!LoadTileCatalogue(ctx, tiles, error) || !WriteTileKit(ctx, tiles, error)))
        return false;

    // One plain sea under map id 255 for the sea battles.
    Canvas32 sea(128, 128, 0xFF4070A0);
    ValueNoise(sea, Rect{0, 0, 128, 128}, 255, 32, 0xFF3A6898, 0xFF5080B0);
    if (!EncodeCanvas(sea, 3, bytes, why))
        return error.Set("sea shader", 0, why);
    // kIsoTownPath has no closing slash, unlike kIsoTilePath, so one is added here; the name
    // becomes iso/maps/255.tga.
    return AddFile(
        ctx, std::string(kIsoTownPath) + "/" + std::to_string(kSeaBattleShaderMap) + "." + kIsoShaderFormat,
        bytes, error);
}
