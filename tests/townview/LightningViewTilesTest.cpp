// The table of loaded tiles and per-map instances.
#include "LightningViewFixture.h"

#include <typeinfo>

#include "townview/AnimatedTiles.h"
#include "townview/DwellingTile.h"
#include "townview/ProductionTiles.h"
#include "townview/PublicTiles.h"
#include "townview/WallTiles.h"

using namespace lvtest;

namespace {

std::unique_ptr<CIsoAnim> Tile(uint32_t category) { return std::make_unique<TestTile>(category); }

TEST(IsoAnimRegistry, LoadedTilesStayWhileInstancesComeAndGo) {
    const int alive = TestTile::s_alive;
    const int released = TestTile::s_released;
    {
        CIsoAnimRegistry tiles;
        EXPECT_EQ(tiles.NextFreeIndex(), 1);
        EXPECT_FALSE(tiles.Add(Tile(40), 0));  // index 0 is never used
        ASSERT_TRUE(tiles.Add(Tile(40), 9));
        ASSERT_TRUE(tiles.Add(Tile(14), 5));
        ASSERT_TRUE(tiles.Add(Tile(40), 2));
        EXPECT_FALSE(tiles.Add(Tile(16), 5));  // taken: the first stays
        EXPECT_EQ(tiles.Get(5)->GetCategory(), 14u);
        EXPECT_EQ(tiles.GetCapacity(), 29u);
        tiles.FinishLoading();
        EXPECT_EQ(tiles.GetLoadedCount(), 9);
        EXPECT_EQ(tiles.GetCategoryList(40), (std::vector<uint16_t>{2, 9}));
        EXPECT_EQ(tiles.GetCategoryList(14), (std::vector<uint16_t>{5}));
        EXPECT_TRUE(tiles.GetCategoryList(200).empty());
        EXPECT_EQ(tiles.GetHighestIndex(), 9);

        // Instances go above the loaded tiles, into the gaps left there first.
        EXPECT_EQ(tiles.NextFreeIndex(), 10);
        ASSERT_TRUE(tiles.Add(Tile(42), tiles.NextFreeIndex()));
        ASSERT_TRUE(tiles.Add(Tile(42), tiles.NextFreeIndex()));
        EXPECT_EQ(tiles.GetHighestIndex(), 11);
        tiles.Remove(10, false);
        EXPECT_EQ(tiles.NextFreeIndex(), 10);
        EXPECT_EQ(tiles.GetHighestIndex(), 11);
        tiles.Remove(11, false);
        EXPECT_EQ(tiles.GetHighestIndex(), 9);

        // A loaded tile leaves only when forced.
        tiles.Remove(5, false);
        EXPECT_NE(tiles.Get(5), nullptr);
        tiles.Remove(5, true);
        EXPECT_EQ(tiles.Get(5), nullptr);
        tiles.Remove(5, true);

        ASSERT_TRUE(tiles.Add(Tile(42), 12));
        ASSERT_TRUE(tiles.Add(Tile(42), 30));
        EXPECT_EQ(tiles.GetCapacity(), 50u);
        tiles.ReleaseInstances();
        EXPECT_EQ(tiles.Get(12), nullptr);
        EXPECT_EQ(tiles.Get(30), nullptr);
        EXPECT_NE(tiles.Get(9), nullptr);
        EXPECT_EQ(tiles.GetCapacity(), 10u);
        EXPECT_EQ(tiles.GetHighestIndex(), 9);
        EXPECT_EQ(tiles.NextFreeIndex(), 10);
        EXPECT_EQ(TestTile::s_alive, alive + 2);

        tiles.Clear();
        EXPECT_EQ(TestTile::s_alive, alive);
        EXPECT_EQ(TestTile::s_released, released + 2);
        EXPECT_EQ(tiles.GetCapacity(), 0u);
        EXPECT_EQ(tiles.NextFreeIndex(), 1);
        EXPECT_TRUE(tiles.GetCategoryList(40).empty());
        EXPECT_EQ(tiles.Get(9), nullptr);
    }
    EXPECT_EQ(TestTile::s_alive, alive);
}

TEST(IsoAnimRegistry, TheFactoryMakesEveryKindAtLoadingAndOnlyPerPlacementKindsLater) {
    const IsoAnimMaker old = SetIsoAnimMaker(nullptr);
    struct Case {
        uint32_t category;
        const std::type_info& kind;
        bool everyPlacement = false;
    };
    const Case cases[] = {
        {0, typeid(CMarketHallTile)},
        {3, typeid(CTownHallTile)},
        {4, typeid(CStadtKirche)},
        {5, typeid(CLenderTile)},
        {6, typeid(CCelebrationTile)},
        {7, typeid(CGuildTile)},
        {8, typeid(CWeaponSmithTile)},
        {10, typeid(CTownInfoTile)},
        {22, typeid(CMarketPlaceTile)},
        {44, typeid(CKontorTile)},
        {45, typeid(CRivalKontorTile)},
        {14, typeid(CDefaultTile)},
        {40, typeid(CDefaultTile)},
        {82, typeid(CDefaultTile)},
        {103, typeid(CDefaultTile)},
        {1, typeid(CShipyardTile)},
        {2, typeid(CTavernTile)},
        {9, typeid(CBathHouseTile)},
        {11, typeid(CArsenalTile)},
        {18, typeid(CRiff)},
        {21, typeid(CHarbourTile)},
        // Houses and hospitals: an object for every placement.
        {42, typeid(CDwellingTile), true},
        {80, typeid(CDwellingTile), true},
        {81, typeid(CDwellingTile), true},
        {101, typeid(CHospitalTile), true},
        // Towers, walls and gates are built and destroyed piece by piece: one object each.
        {41, typeid(CPortTowerTile), true},
        {46, typeid(CMauer), true},
        {47, typeid(CWallGateTile), true},
        // The production buildings and the large well: an object of its kind per placement.
        {83, typeid(CGrainFarmTile), true},
        {84, typeid(CBauernhofHanf), true},
        {95, typeid(CLargeWellTile), true},
        {96, typeid(CSmeltingWorksTile), true},
        {100, typeid(CSawmillTile), true},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CIsoAnim> loaded = CreateIsoAnim(c.category, 0, true);
        ASSERT_NE(loaded, nullptr) << c.category;
        const CIsoAnim& tile = *loaded;
        EXPECT_EQ(typeid(tile), c.kind) << c.category;
        // A placement makes an object only of a kind with state of its own: the town hall
        // (which then has no graphics; no lot ever builds one).
        EXPECT_EQ(CreateIsoAnim(c.category, 0, false) != nullptr, c.category == 3 || c.everyPlacement)
            << c.category;
    }
    SetIsoAnimMaker(old);
}

}  // namespace
