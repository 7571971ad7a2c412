// The town view's tile kit as the data build writes it: "files.lst" names a sound tile file for
// every catalogue row and nothing else; every file points into a texture that exists, with
// strips, shadow and site frames inside it; the kinds find the keys they look for; roofs and
// open ground sit in the palette's winter entries; ground pieces tile the view's grid without
// gaps; and two builds give the same bytes.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "DataStages.h"
#include "IsoKit.h"
#include "TileArt.h"
#include "TownPlan.h"
#include "platform/ImageCodec.h"
#include "townview/LetWriter.h"

namespace {

using Files = std::map<std::string, std::vector<uint8_t>>;

const Files& Kit() {
    static const Files files = [] {
        BuildContext ctx;
        ctx.dataDir = KV_DATA_DIR;
        SourceError error;
        EXPECT_TRUE(StageIsoKit(ctx, error)) << error.Text();
        return ctx.outputs.Files();
    }();
    return files;
}

const TileCatalogue& Catalogue() {
    static const TileCatalogue tiles = [] {
        BuildContext ctx;
        ctx.dataDir = KV_DATA_DIR;
        TileCatalogue t;
        SourceError error;
        EXPECT_TRUE(LoadTileCatalogue(ctx, t, error)) << error.Text();
        return t;
    }();
    return tiles;
}

std::vector<std::string> ListedNames() {
    const std::vector<uint8_t>& list = Kit().at(std::string(kIsoTilePath) + kIsoTileList);
    std::vector<std::string> names;
    std::string name;
    for (uint8_t b : list) {
        if (b == 0) {
            names.push_back(name);
            name.clear();
        } else {
            name.push_back(char(b));
        }
    }
    EXPECT_TRUE(name.empty()) << "the list ends with a NUL";
    return names;
}

// Every listed tile file, parsed.
const std::map<uint16_t, LetFile>& Lets() {
    static const std::map<uint16_t, LetFile> lets = [] {
        std::map<uint16_t, LetFile> out;
        for (const std::string& name : ListedNames()) {
            const auto found = Kit().find(std::string(kIsoTilePath) + name);
            EXPECT_NE(found, Kit().end()) << name;
            if (found == Kit().end())
                continue;
            LetFile f;
            EXPECT_TRUE(ParseLetFile(found->second.data(), found->second.size(), f)) << name;
            EXPECT_TRUE(out.emplace(f.id, f).second) << name << ": id " << f.id << " twice";
        }
        return out;
    }();
    return lets;
}

const kvplat::DecodedImage& Texture(const std::string& name) {
    static std::map<std::string, kvplat::DecodedImage> cache;
    auto found = cache.find(name);
    if (found == cache.end()) {
        kvplat::DecodedImage image;
        const auto file = Kit().find(name);
        EXPECT_NE(file, Kit().end()) << name;
        if (file != Kit().end()) {
            std::string why;
            EXPECT_TRUE(kvplat::DecodeImage(kvplat::ImageTypeFromName(name.c_str()), file->second.data(),
                                            file->second.size(), image, why))
                << name << ": " << why;
        }
        found = cache.emplace(name, std::move(image)).first;
    }
    return found->second;
}

bool Inside(const LetRect& r, const kvplat::DecodedImage& image) {
    return r.w > 0 && r.h > 0 && uint64_t(r.x) + r.w <= uint64_t(image.info.width) &&
           uint64_t(r.y) + r.h <= uint64_t(image.info.height);
}

const LetRecord* RecordOf(const LetFile& f, uint32_t type) {
    for (const LetRecord& r : f.records)
        if (r.type == type)
            return &r;
    return nullptr;
}

bool IsBuilding(uint32_t category) {
    return category < 14 || category == 21 || category == 22 || category == 41 || category == 42 ||
           category == 44 || category == 45 || category == 80 || category == 81 || category == 101 ||
           (category >= 83 && category <= 100) || category == 46 || category == 47;
}

}  // namespace

TEST(TileKit, FilesListNamesEveryCatalogueTileOnceAndNothingElse) {
    const std::vector<std::string> names = ListedNames();
    EXPECT_EQ(names.size(), Catalogue().Tiles().size());
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size()) << "a file listed twice";
    for (const TileInfo& t : Catalogue().Tiles()) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(Lets().count(t.id)) << "not listed or not parsed";
        const LetFile& f = Lets().at(t.id);
        EXPECT_EQ(f.category, t.category);
        EXPECT_EQ(f.fw, t.fw);
        EXPECT_EQ(f.fh, t.fh);
        EXPECT_EQ(int(f.picture.h), t.height);
        EXPECT_EQ(f.picture.w, 17 * (t.fw + t.fh));
    }
    // Every tile file in the tile folder is listed: none would be left out of the registry.
    size_t lets = 0;
    for (const auto& [name, bytes] : Kit())
        lets += name.rfind(kIsoTilePath, 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".let";
    EXPECT_EQ(lets, names.size());
}

// What the loader reads from the texture must lie inside it, and the strips are the view's cut.
TEST(TileKit, PicturesStripsShadowsAndSitesLieInsideTheirTextures) {
    for (const auto& [id, f] : Lets()) {
        SCOPED_TRACE(testing::Message() << "tile " << id);
        ASSERT_FALSE(f.params.empty());
        EXPECT_EQ(f.colourKey, 0xFFFF00FFu);
        const kvplat::DecodedImage& tex = Texture(f.texture);
        ASSERT_TRUE(tex.info.paletted) << f.texture << " is an 8-bit atlas";
        EXPECT_TRUE(Inside(f.picture, tex));
        const std::vector<LetRect> strips = LetStripRects(f.picture, f.fw, f.fh);
        ASSERT_EQ(f.strips.size(), strips.size());
        for (size_t i = 0; i < strips.size(); ++i) {
            EXPECT_EQ(f.strips[i].x, strips[i].x);
            EXPECT_EQ(f.strips[i].h, strips[i].h);
            if (f.strips[i].h > 0) {
                EXPECT_TRUE(Inside(f.strips[i], tex)) << "strip " << i;
            }
        }
        for (const LetRecord& r : f.records) {
            const kvplat::DecodedImage& own = r.set.texture.empty() ? tex : Texture(r.set.texture);
            for (const LetRect& frame : r.set.frames)
                EXPECT_TRUE(Inside(frame, own)) << "record " << r.type;
        }
        const bool building = IsBuilding(f.category);
        // The wall's parts stand in a line and cast none; the towers of its gates do. The sea
        // battles' islands lie flat.
        EXPECT_EQ(RecordOf(f, kLetRecordShadow) != nullptr,
                  f.category != 14 && f.category != 16 && f.category != 23 && f.category != 24 &&
                      f.category != 25 && f.category != 40 && f.category != 46 && f.category != 18);
        // The bath house and the harbour read record 1 as an animation of their own.
        const bool ownSets = f.category == 9 || f.category == 21;
        const LetRecord* site = ownSets ? nullptr : RecordOf(f, kLetRecordSite);
        EXPECT_EQ(site != nullptr, building && !ownSets);
        if (site) {
            ASSERT_EQ(site->set.frames.size(), 1u);
            EXPECT_EQ(site->set.texture, f.texture)
                << "the site lies in the tile's atlas, beside its fog mask";
            EXPECT_EQ(site->set.params.size(), 4u) << "four fire points";
            for (uint32_t point : site->set.params) {
                EXPECT_NE(point, 0u);
                EXPECT_LE(point >> 16, site->set.frames[0].w);
                EXPECT_LE(point & 0xFFFF, site->set.frames[0].h);
            }
            // The site sits on the picture's bottom rows.
            EXPECT_EQ(site->set.x, int32_t(f.picture.x));
            EXPECT_EQ(site->set.y + int32_t(site->set.frames[0].h), int32_t(f.picture.y + f.picture.h));
        }
    }
}

// Each kind reads its own parameters; the view finds its tiles by them.
TEST(TileKit, EveryCategoryHasItsCountAndTheKeysTheKindsLookFor) {
    std::map<uint32_t, int> count;
    std::set<uint32_t> churches, offices, towers, wells;
    std::set<std::tuple<uint32_t, uint32_t>> walls;            // region, code
    std::set<std::tuple<uint32_t, uint32_t, uint32_t>> gates;  // region, direction, piece
    std::map<uint32_t, std::set<std::tuple<uint32_t, uint32_t, uint32_t>>>
        dwellings;  // region, facing, variant
    bool fireSets = false;
    for (const auto& [id, f] : Lets()) {
        ++count[f.category];
        if (f.category == 4) {
            ASSERT_EQ(f.params.size(), 3u);
            churches.insert((f.params[2] << 16) | (f.params[1] & 0xFFFF));
        } else if (f.category == 44) {
            ASSERT_EQ(f.params.size(), 2u);
            offices.insert(f.params[1]);
        } else if (f.category == 41) {
            ASSERT_EQ(f.params.size(), 2u);
            towers.insert(f.params[1]);
        } else if (f.category == 46) {
            ASSERT_EQ(f.params.size(), 3u);
            walls.insert({f.params[2], f.params[1]});
        } else if (f.category == 47) {
            ASSERT_EQ(f.params.size(), 4u);
            gates.insert({f.params[3], f.params[2], f.params[1]});
        } else if (f.category == 42 || f.category == 80 || f.category == 81) {
            ASSERT_EQ(f.params.size(), 4u);
            dwellings[f.category].insert({f.params[3], f.params[2], f.params[1]});
            const LetRecord* fire = RecordOf(f, kLetRecordFire1);
            const LetRecord* fire2 = RecordOf(f, kLetRecordFire2);
            ASSERT_TRUE(fire && fire2);
            fireSets = true;
            for (const LetRecord* r : {fire, fire2}) {
                ASSERT_GE(r->set.params.size(), 2u);
                EXPECT_GT(r->set.params[0], 0u) << "frame time";
                EXPECT_LT(r->set.params[1], r->set.frames.size()) << "the loop starts inside the set";
            }
        } else if (f.category == 83 || f.category == 84) {
            ASSERT_EQ(f.params.size(), 2u) << "the farms' days per stage";
            EXPECT_GE(f.params[1], 1u);
        } else if (f.category == 95) {
            ASSERT_EQ(f.params.size(), 2u);
            wells.insert(f.params[1]);
            // --- t6b-islands ---
        } else if (f.category == 18) {
            // The island's companion: the sand of its own footprint.
            ASSERT_EQ(f.params.size(), 2u);
            const auto companion = Lets().find(uint16_t(f.params[1]));
            ASSERT_NE(companion, Lets().end()) << "tile " << id;
            EXPECT_EQ(companion->second.category, 16u);
            EXPECT_EQ(companion->second.fw, f.fw);
            EXPECT_EQ(companion->second.fh, f.fh);
            // --- end of t6b-islands ---
        } else {
            EXPECT_EQ(f.params.size(), 1u) << "category " << f.category;
        }
    }
    EXPECT_TRUE(fireSets);
    EXPECT_EQ(wells, (std::set<uint32_t>{96, 160})) << "the large well's two variants";
    // With the sea battles' islands (18, their sand counted in 16) and rocks (19).
    const std::map<uint32_t, int> want = {
        {40, 4},  {16, 8}, {14, 4}, {23, 4},  {24, 2},  {25, 4},  {50, 3}, {51, 2}, {0, 1},  {1, 1},  {2, 1},
        {3, 1},   {4, 5},  {5, 1},  {6, 1},   {7, 1},   {8, 1},   {9, 1},  {10, 1}, {11, 1}, {21, 1}, {22, 1},
        {101, 1}, {44, 5}, {45, 1}, {42, 30}, {80, 30}, {81, 30}, {41, 5}, {82, 1}, {83, 1}, {84, 1}, {85, 1},
        {86, 1},  {87, 1}, {88, 1}, {89, 1},  {90, 1},  {91, 1},  {92, 1}, {93, 1}, {94, 1}, {95, 2}, {96, 1},
        {97, 1},  {98, 1}, {99, 1}, {100, 1}, {46, 50}, {47, 30}, {18, 8}, {19, 4}};
    EXPECT_EQ(count, want);
    std::set<std::tuple<uint32_t, uint32_t>> allWalls;
    std::set<std::tuple<uint32_t, uint32_t, uint32_t>> allGates;
    for (uint32_t region = 0; region < 5; ++region) {
        for (uint32_t code : {0u, 64u, 128u, 192u, 32u, 224u, 33u, 97u, 161u, 225u})
            allWalls.insert({region, code});
        for (uint32_t direction : {32u, 224u})
            for (uint32_t piece = 0; piece < 3; ++piece)
                allGates.insert({region, direction, piece});
    }
    EXPECT_EQ(walls, allWalls) << "a wall part for each region and orientation code";
    EXPECT_EQ(gates, allGates) << "the three gate pieces for each region and direction";
    EXPECT_EQ(churches, (std::set<uint32_t>{0, 1, 2, 3, 4})) << "a church for each region, stage 0";
    EXPECT_EQ(offices, (std::set<uint32_t>{0, 1, 2, 3, 4})) << "an office for each rank class";
    EXPECT_EQ(towers, (std::set<uint32_t>{0, 1, 2, 3, 4})) << "a port tower for each region";
    for (uint32_t category : {42u, 80u, 81u}) {
        std::set<std::tuple<uint32_t, uint32_t, uint32_t>> all;
        for (uint32_t region = 0; region < 5; ++region)
            for (uint32_t facing : {32u, 224u})
                for (uint32_t variant = 0; variant < 3; ++variant)
                    all.insert({region, facing, variant});
        EXPECT_EQ(dwellings[category], all) << "dwellings " << category;
    }
}

// Winter rewrites palette entries 224..255 of the textures whose flags are set: open ground
// lies there whole, and every building's roof has pixels there; water keeps its colours.
TEST(TileKit, RoofsAndOpenGroundUseTheWinterEntries) {
    for (const auto& [id, f] : Lets()) {
        SCOPED_TRACE(testing::Message() << "tile " << id);
        const kvplat::DecodedImage& tex = Texture(f.texture);
        int winter = 0, opaque = 0;
        for (uint32_t y = f.picture.y; y < f.picture.y + f.picture.h; ++y)
            for (uint32_t x = f.picture.x; x < f.picture.x + f.picture.w; ++x) {
                const uint8_t i = tex.indices[size_t(y) * tex.info.width + x];
                opaque += (tex.palette[i] & 0xFFFFFF) != 0xFF00FF;
                winter += i >= 224;
            }
        ASSERT_GT(opaque, 0) << "an empty picture";
        if (f.category == 14) {
            EXPECT_EQ(f.params[0], 0u) << "water takes no winter";
            EXPECT_EQ(winter, 0);
        } else {
            EXPECT_NE(f.params[0], 0u) << "the texture flags enable the winter palette";
        }
        if (f.category == 40 || f.category == 16) {
            EXPECT_EQ(winter, opaque) << "open ground is whitened whole";
        } else if (IsBuilding(f.category) && f.category != 6 && f.category != 22 && f.category != 46) {
            EXPECT_GT(winter * 10, opaque) << "a roof that winter whitens";
        }
    }
    // The colour key is palette entry 0, nowhere else.
    const kvplat::DecodedImage& ground = Texture(Lets().at(1).texture);
    EXPECT_EQ(ground.palette[0] & 0xFFFFFF, 0xFF00FFu);
    for (int i = 1; i < 256; ++i)
        EXPECT_NE(ground.palette[size_t(i)] & 0xFFFFFF, 0xFF00FFu) << i;
}

// The object layer's atlases carry fog masks beside them ("fogmaps/"), of their size, weighing
// exactly their drawn pixels; the ground and water draw no fog pass and have none.
TEST(TileKit, ObjectAtlasesHaveFogMasksOfTheirShape) {
    std::set<std::string> textures;
    for (const auto& [id, f] : Lets())
        textures.insert(f.texture);
    int masks = 0;
    for (const std::string& name : textures) {
        SCOPED_TRACE(name);
        const std::string maskName =
            name.substr(0, name.rfind('/') + 1) + "fogmaps/" + name.substr(name.rfind('/') + 1);
        const bool object =
            name.find("ground") == std::string::npos && name.find("water") == std::string::npos;
        ASSERT_EQ(Kit().count(maskName) == 1, object);
        if (!object)
            continue;
        ++masks;
        const kvplat::DecodedImage& atlas = Texture(name);
        const kvplat::DecodedImage& mask = Texture(maskName);
        ASSERT_TRUE(mask.info.paletted);
        ASSERT_EQ(mask.info.width, atlas.info.width);
        ASSERT_EQ(mask.info.height, atlas.info.height);
        for (size_t i = 0; i < atlas.indices.size(); ++i)
            ASSERT_EQ(mask.indices[i] != 0, atlas.indices[i] != 0) << "pixel " << i;
    }
    EXPECT_EQ(masks, 6);  // nature, public buildings, houses, production, walls and the sea's
}

// Ground pieces laid as the view lays its cells (columns 34 apart, rows 11 apart, odd rows half
// a cell to the right) cover every pixel between them: no gaps at the diamonds' tips.
TEST(TileKit, GroundPiecesTileTheGridWithoutGaps) {
    for (uint16_t id : {uint16_t(1), uint16_t(10), uint16_t(20), uint16_t(24)}) {
        SCOPED_TRACE(testing::Message() << "tile " << id);
        const LetFile& f = Lets().at(id);
        const kvplat::DecodedImage& tex = Texture(f.texture);
        const int W = 6 * 34, H = 8 * 11 + 21;
        std::vector<uint8_t> covered(size_t(W) * H, 0);
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 6; ++column) {
                const int ox = column * 34 + (row % 2 ? 17 : 0) - 17,
                          oy = (row / 2) * 22 + (row % 2 ? 11 : 0) - 11;
                for (uint32_t y = 0; y < f.picture.h; ++y)
                    for (uint32_t x = 0; x < f.picture.w; ++x) {
                        const uint8_t i =
                            tex.indices[size_t(f.picture.y + y) * tex.info.width + f.picture.x + x];
                        const int px = ox + int(x), py = oy + int(y);
                        if (i != 0 && px >= 0 && py >= 0 && px < W && py < H)
                            covered[size_t(py) * W + px] = 1;
                    }
            }
        for (int y = 11; y < 4 * 22; ++y)
            for (int x = 17; x < 5 * 34; ++x)
                ASSERT_TRUE(covered[size_t(y) * W + x]) << "gap at " << x << "," << y;
    }
}

TEST(TileKit, TwoBuildsGiveTheSameBytes) {
    BuildContext ctx;
    ctx.dataDir = KV_DATA_DIR;
    SourceError error;
    ASSERT_TRUE(StageIsoKit(ctx, error)) << error.Text();
    EXPECT_TRUE(ctx.outputs.Files() == Kit());
}

namespace {

// The typed records of a production tile as (type, number of records) runs, in file order.
std::vector<std::pair<uint32_t, int>> RecordRuns(const LetFile& f) {
    std::vector<std::pair<uint32_t, int>> runs;
    for (const LetRecord& r : f.records) {
        if (r.type <= kLetRecordSite)
            continue;
        if (runs.empty() || runs.back().first != r.type)
            runs.push_back({r.type, 0});
        ++runs.back().second;
    }
    return runs;
}

}  // namespace

// Each production kind finds the records its animation reads, as many as its lists use, and
// every frame set stands over its building's picture, where the strips draw it.
TEST(TileKit, ProductionTilesCarryTheRecordsTheirKindsRead) {
    using Runs = std::vector<std::pair<uint32_t, int>>;
    const std::map<uint32_t, Runs> want = {
        {83, {{2, 1}, {3, 2}, {4, 2}}},  // stages; field work (two: the first sows); harvest
        {84, {{2, 1}, {3, 2}}},
        {85, {{2, 2}, {3, 1}, {4, 1}}},
        {86, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}},
        {87, {{2, 1}, {3, 1}}},
        {88, {{2, 1}, {3, 1}}},
        {89, {{2, 2}, {3, 1}}},
        {90, {{2, 1}, {3, 1}}},
        {91, {{2, 2}, {3, 1}}},
        {92, {{2, 2}, {3, 1}}},
        {93, {{2, 2}}},
        {94, {{2, 1}, {3, 1}, {4, 1}}},
        {95, {{2, 1}}},
        {96, {{2, 2}, {3, 6}, {4, 1}}},  // two furnace sets; the workers' animation 5 exists
        {97, {{2, 1}, {3, 2}, {4, 1}}},
        {98, {{2, 2}}},
        {99, {{2, 1}, {3, 2}}},
        {100, {{2, 1}, {3, 1}, {4, 1}, {7, 1}, {5, 1}, {6, 1}}},  // S0..S5 in the sawmill's order
    };
    std::set<uint32_t> seen;
    for (const auto& [id, f] : Lets()) {
        if (f.category < 83 || f.category > 100)
            continue;
        SCOPED_TRACE(testing::Message() << "tile " << id << " category " << f.category);
        seen.insert(f.category);
        EXPECT_EQ(RecordRuns(f), want.at(f.category));
        for (const LetRecord& r : f.records) {
            if (r.type <= kLetRecordSite)
                continue;
            EXPECT_TRUE(r.set.texture.empty()) << "the frames lie in the tile's atlas";
            ASSERT_FALSE(r.set.frames.empty());
            EXPECT_GT(r.set.params.size(), 4u);
            if (!(f.category == 83 && r.type == 2) && !(f.category == 84 && r.type == 2)) {
                EXPECT_GT(r.set.params[0], 0u) << "frame time of record " << r.type;
            }
            const int64_t left = r.set.x, right = r.set.x + int64_t(r.set.frames[0].w);
            EXPECT_GE(left, int64_t(f.picture.x)) << "record " << r.type;
            EXPECT_LE(right, int64_t(f.picture.x + f.picture.w)) << "record " << r.type;
            EXPECT_GE(r.set.y, int64_t(f.picture.y)) << "record " << r.type;
        }
        // The farms' stage sets have one frame per stage.
        if (f.category == 83 || f.category == 84) {
            EXPECT_EQ(RecordOf(f, 2)->set.frames.size(), f.category == 83 ? 5u : 4u);
        }
    }
    EXPECT_EQ(seen.size(), want.size());
}
