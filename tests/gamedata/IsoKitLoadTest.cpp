// The town view's tile kit of build/game as the view reads it: every file of "files.lst" loads
// through the tile loader from the data archives with its textures, shadow and site, files
// naming one atlas share its texture, and the atlases with roofs and open ground keep their
// palettes for winter. Runs in a copy of the game folder on the real graphics library.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "2DLib/GraphicsArchives.h"
#include "IsoKit.h"
#include "drawables/DrawFixture.h"
#include "files/ArchiveFile.h"
#include "platform/DisplaySurface.h"
#include "platform/DisplayWindow.h"
#include "townview/AnimatedTiles.h"
#include "townview/DwellingTile.h"
#include "townview/IsoAnim.h"
#include "townview/LightningView.h"
#include "townview/TileBase.h"
#include "townview/TileTextureCache.h"

namespace fs = std::filesystem;

namespace {

// A kind that only loads its file through the base loader.
class KitTile : public CObjectTile {};

class IsoKitData : public DrawTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists("kvarch0_eng_demo.cpr")) << "not run in a game folder";
        g_GraphicsConfig = GraphicsConfig{};
        ASSERT_TRUE(ProbeGraphicsConfig(".", g_GraphicsConfig));
        g_GraphicsConfig.fullScreen = true;
        g_GraphicsConfig.width = 800;
        g_GraphicsConfig.height = 600;
        g_GraphicsConfig.colourDepth = 32;
        ASSERT_TRUE(StartGraphics(g_GraphicsConfig));
        ASSERT_TRUE(m_window.Create(g_GraphicsConfig, 800, 600, "tile kit test"));
        MountArchives("kvarch%d_eng_demo.cpr");
        ASSERT_NE(GetArchiveContainer(), nullptr);
        for (CClipRegion*& clipper : g_BackBufferClippers)
            clipper = dod_GetRectClipper();
        ASSERT_TRUE(SetDisplayMode(m_window.GetWindow(), g_GraphicsConfig));
        dod_SetActiveClipper(g_BackBufferClippers[0]);
    }
    void TearDown() override {
        m_tiles.clear();
        TileTextureCache::FreeAll();
        UnmountArchives();
        DrawTest::TearDown();
    }

    static std::vector<std::string> ListedFiles() {
        CArchiveFile file;
        std::vector<std::string> names;
        if (!file.Open((std::string(kIsoTilePath) + kIsoTileList).c_str()))
            return names;
        std::vector<char> bytes(file.GetLength());
        bytes.resize(file.Read(bytes.data(), uint32_t(bytes.size())));
        std::string name;
        for (char c : bytes) {
            if (c == 0) {
                names.push_back(std::string(kIsoTilePath) + name);
                name.clear();
            } else {
                name.push_back(c);
            }
        }
        return names;
    }

    static uint16_t TileIdOf(const std::string& name) {
        CArchiveFile file;
        uint8_t header[4] = {};
        if (!file.Open(name.c_str()) || file.Read(header, 4) != 4)
            return 0;
        return uint16_t(header[2] | header[3] << 8);
    }

    std::map<std::string, std::unique_ptr<KitTile>> m_tiles;
};

}  // namespace

TEST_F(IsoKitData, EveryListedTileLoadsWithItsTexturesShadowAndSite) {
    const std::vector<std::string> names = ListedFiles();
    ASSERT_FALSE(names.empty()) << "no files.lst in the archives";
    std::map<uint32_t, int> perCategory;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        auto tile = std::make_unique<KitTile>();
        ASSERT_TRUE(tile->LoadFile(name.c_str()));
        const uint32_t category = tile->GetCategory();
        ++perCategory[category];
        EXPECT_NE(tile->GetTileId(), 0);
        EXPECT_NE(tile->GetTexture(), nullptr);
        EXPECT_EQ(tile->GetPictureWidth(), 17 * (tile->GetFootprintWidth() + tile->GetFootprintHeight()));
        const bool ground = category == 40 || category == 16 || category == 14 || category == 23 ||
                            category == 24 || category == 25;
        // The wall's parts stand in a line: the towers of its gates cast the shadows. The sea
        // battles' islands lie flat in the water.
        EXPECT_EQ(tile->HasShadow(), !ground && category != 46 && category != 18);
        const bool building = category < 12 || category == 21 || category == 22 || category == 41 ||
                              category == 42 || category == 44 || category == 45 || category == 80 ||
                              category == 81 || category == 101 || (category >= 83 && category <= 100) ||
                              category == 46 || category == 47;
        TileRect site{};
        const bool hasSite = tile->GetSecondSprite(&site) != nullptr;
        // The bath house and the harbour master read their type-1 records as their own moving
        // parts, which the base reader here takes for a site without a fog mask.
        const bool ownSets = category == 9 || category == 21;
        EXPECT_EQ(hasSite, building);
        if (hasSite && !ownSets) {
            EXPECT_GT(site.w, 0u);
            EXPECT_NE(tile->GetGraphics()->m_siteFogMask, nullptr) << "the site's fog mask";
        }
        // The object layer's tiles are drawn again through their fog masks in fog.
        EXPECT_EQ(tile->GetGraphics()->m_fogMask != nullptr, !ground);
        m_tiles[name] = std::move(tile);
    }
    EXPECT_EQ(perCategory.size(), 52u);
    EXPECT_EQ(perCategory[42] + perCategory[80] + perCategory[81], 90);

    // Eight atlases, the fog masks of six, the shadows and the public buildings' moving parts:
    // every file naming one shares it.
    EXPECT_EQ(TileTextureCache::GetEntryCount(), 16u);
    for (const auto& [name, tile] : m_tiles) {
        SCOPED_TRACE(name);
        const bool water = tile->GetCategory() == 14;
        EXPECT_EQ(TileTextureCache::GetFlags(tile->GetTexture()) != 0, !water);
        EXPECT_EQ(TileTextureCache::HasSavedPalette(tile->GetTexture()), !water) << "kept for winter";
    }
}

// The view's own loading: every listed file is registered under its id and none is dropped, each
// category has its count, and the keyed kinds are found for every key.
TEST_F(IsoKitData, TheViewRegistersEveryListedTileAndFindsTheKeyedKinds) {
    auto view = std::make_unique<CLightningView>();
    view->SetPosition(0, 40, 0);
    view->SetSize(800, 500, 0);
    EXPECT_TRUE(view->LoadData());
    const CIsoAnimRegistry& tiles = view->GetTiles();
    const std::vector<std::string> names = ListedFiles();
    ASSERT_FALSE(names.empty());
    uint16_t highest = 0;
    for (const std::string& name : names) {
        const uint16_t id = TileIdOf(name);
        highest = std::max(highest, id);
        EXPECT_NE(tiles.Get(id), nullptr) << name << " was dropped";
    }
    EXPECT_EQ(tiles.GetLoadedCount(), highest);
    // With the sea battles' islands (18, their sand counted in 16) and rocks (19).
    const std::map<uint32_t, size_t> want = {
        {40, 4},  {16, 8}, {14, 4}, {23, 4},  {24, 2},  {25, 4},  {50, 3}, {51, 2}, {0, 1},  {1, 1},  {2, 1},
        {3, 1},   {4, 5},  {5, 1},  {6, 1},   {7, 1},   {8, 1},   {9, 1},  {10, 1}, {11, 1}, {21, 1}, {22, 1},
        {101, 1}, {44, 5}, {45, 1}, {42, 30}, {80, 30}, {81, 30}, {41, 5}, {82, 1}, {83, 1}, {84, 1}, {85, 1},
        {86, 1},  {87, 1}, {88, 1}, {89, 1},  {90, 1},  {91, 1},  {92, 1}, {93, 1}, {94, 1}, {95, 2}, {96, 1},
        {97, 1},  {98, 1}, {99, 1}, {100, 1}, {46, 50}, {47, 30}, {18, 8}, {19, 4}};
    size_t listed = 0;
    for (uint32_t category = 0; category < 104; ++category) {
        const size_t n = tiles.GetCategoryList(category).size();
        listed += n;
        EXPECT_EQ(n, want.count(category) ? want.at(category) : 0u) << "category " << category;
    }
    EXPECT_EQ(listed, names.size());
    for (uint32_t key = 0; key < 5; ++key) {
        const uint16_t church = view->FindTile(4, key, 1);
        ASSERT_NE(church, 0) << "church of region " << key;
        EXPECT_EQ(tiles.Get(church)->GetCategory(), 4u);
        const uint16_t office = view->FindTile(44, key, 1);
        ASSERT_NE(office, 0) << "office of rank class " << key;
        EXPECT_EQ(tiles.Get(office)->GetCategory(), 44u);
        EXPECT_EQ(view->FindTile(4, key, 1), church) << "one church per region";
        for (uint32_t other = 0; other < key; ++other) {
            EXPECT_NE(view->FindTile(4, other, 1), church);
            EXPECT_NE(view->FindTile(44, other, 1), office);
        }
    }
    EXPECT_EQ(view->FindTile(4, 5, 1), 0) << "no church of a sixth region";
    // The large well's two variants by the site's orientation.
    const uint16_t wellA = view->FindTile(95, 96, 1), wellB = view->FindTile(95, 160, 1);
    EXPECT_NE(wellA, 0);
    EXPECT_NE(wellB, 0);
    EXPECT_NE(wellA, wellB);
    // --- t5-walls ---
    // Every wall code and gate piece of the shown region has its tile.
    for (uint32_t code : {0u, 64u, 128u, 192u, 32u, 224u, 33u, 97u, 161u, 225u})
        EXPECT_NE(view->FindTile(46, code, 1), 0) << "wall code " << code;
    for (uint32_t direction : {32u, 224u})
        for (uint32_t piece = 0; piece < 3; ++piece)
            EXPECT_NE(view->FindTile(47, direction << 16 | piece, 1), 0)
                << "gate " << direction << " " << piece;
    EXPECT_NE(view->FindTile(41, 0, 1), 0);
    // --- end of t5-walls ---
    view->Reset();
}

// The kinds of the animated public buildings find the moving parts they play in their files,
// and the houses fill all 90 records, each file its own, with the shared fire sets.
TEST_F(IsoKitData, TheAnimatedBuildingsFindTheirSetsAndTheHousesFillEveryRecord) {
    auto view = std::make_unique<CLightningView>();
    view->SetPosition(0, 40, 0);
    view->SetSize(800, 500, 0);
    ASSERT_TRUE(view->LoadData());
    const CIsoAnimRegistry& tiles = view->GetTiles();
    const auto first = [&](uint32_t category) { return tiles.Get(tiles.GetCategoryList(category).at(0)); };
    EXPECT_TRUE(CShipyardTile::IsLoaded());
    EXPECT_GE(CShipyardTile::s_listA.size(), 2u);
    EXPECT_GT(CTavernTile::s_setC.GetFrameCount(), 1u);
    EXPECT_TRUE(CArsenalTile::IsLoaded());
    EXPECT_TRUE(dynamic_cast<const CBathHouseTile&>(*first(9)).IsLoaded());
    EXPECT_GT(dynamic_cast<const CHarbourTile&>(*first(21)).m_set.GetFrameCount(), 1u);
    // The players choose among sets with a start chance of at least 1 and a frame time.
    for (const FrameSetList* list : {&CShipyardTile::s_listA, &CShipyardTile::s_listB, &CArsenalTile::s_setB})
        for (const auto& set : *list) {
            EXPECT_GE(set->GetParam(3), 1u);
            EXPECT_GT(set->GetParam(0), 0u);
        }

    std::set<uint32_t> records;
    for (uint32_t category : {42u, 80u, 81u})
        for (uint16_t id : tiles.GetCategoryList(category))
            records.insert(dynamic_cast<const CDwellingTile&>(*tiles.Get(id)).GetRecordIndex());
    EXPECT_EQ(records.size(), kDwellingRecordCount);
    for (uint32_t i = 0; i < kDwellingRecordCount; ++i)
        EXPECT_TRUE(CDwellingTile::HasGraphics(i)) << "record " << i;
    ASSERT_NE(g_FireFrameSets[0], nullptr);
    ASSERT_NE(g_FireFrameSets[1], nullptr);
    EXPECT_GT(g_FireFrameSets[0]->GetFrameCount(), g_FireFrameSets[0]->GetParam(1));
    view->Reset();
}
