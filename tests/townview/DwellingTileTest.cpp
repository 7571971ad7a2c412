// The dwelling houses: the class-wide record a tile file and a placement key select, with the
// fall-back to region 2 for values and regions without a picture, the facing the build preview
// finds and orders, the smaller picture of a burning house, and the gabled house's sound.
#include "AnimatedTileFixture.h"

#include <algorithm>
#include <typeinfo>

#include "townview/AnimState.h"
#include "townview/DwellingTile.h"
#include "townview/SpriteFrameSet.h"
#include "world/TavernTables.h"
#include "world/Town.h"

using namespace animtest;

namespace {

// A town of the region group, its index set as a new world sets it.
int TownOfRegion(int group) {
    const int town = g_TownGroups[group][0];
    g_Towns[town].m_index = uint8_t(town);
    return town;
}

class DwellingTileTest : public AnimatedTileTest {
protected:
    // A house file: texture flags, size variant, facing, region; its picture `height` high.
    void House(uint16_t id, uint32_t category, uint32_t variant, uint32_t facing, uint32_t region,
               uint32_t height = 40) {
        Tile(id, category, {1, variant, facing, region}, {Site()}, LetRect{0, 40 - height, 34, height});
    }
    static CDwellingTile& AsHouse(CIsoAnim* tile) { return *dynamic_cast<CDwellingTile*>(tile); }
};

TEST_F(DwellingTileTest, AFileAndAKeySelectTheirRecordAndOutOfRangeValuesFallBack) {
    struct Case {
        uint32_t category;
        std::vector<uint32_t> params;
        uint32_t record;
    };
    const Case files[] = {
        {81, {1, 2, 224, 4}, 89},  // merchant's house, variant 2, facing 224, region 4
        {42, {1, 0, 32, 0}, 0},
        {80, {1, 1, 224, 3}, 3 * 18 + 9 + 3 + 1},
        {42, {1}, 2 * 18},                      // without region: region 2, variant 0, facing 32
        {80, {1, 1, 224}, 2 * 18 + 9 + 3 + 1},  // three values: region 2
        {81, {1, 1, 224, 1, 77, 78}, 18 + 9 + 6 + 1},
        // Values beyond their tables: region 2, variant 0, facing 32.
        {42, {1, 7, 224, 4}, 4 * 18 + 9},
        {42, {1, 1, 224, 9}, 2 * 18 + 9 + 1},
        {81, {1, 2, 100, 3}, 3 * 18 + 6 + 2},
        {42, {1, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, 2 * 18},
    };
    for (const Case& c : files) {
        LetFile file;
        file.category = c.category;
        file.params = c.params;
        const std::vector<uint8_t> bytes = WriteLetFile(file);
        EXPECT_EQ(CDwellingTile::IndexOfFile(bytes.data(), bytes.size()), c.record)
            << c.category << " with " << c.params.size() << " values";
    }
    EXPECT_EQ(CDwellingTile::IndexOfFile(nullptr, 0), 2u * 18);

    // Loaded, the house file fills its record; a key finds it in the view's region.
    House(1, 81, 2, 224, 4);
    CLightningView& view = Load();
    view.ShowMap(TownOfRegion(4), false, false);
    ASSERT_EQ(view.GetRegionGroup(), 4);
    CDwellingTile& loaded = AsHouse(view.GetTiles().Get(1));
    EXPECT_EQ(loaded.GetRecordIndex(), 89u);
    EXPECT_EQ(loaded.GetVariant(), 2u);
    EXPECT_EQ(loaded.GetFacing(), 224u);
    std::unique_ptr<CIsoAnim> placed = CreateIsoAnim(81, 224u << 16 | 2, false);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(AsHouse(placed.get()).GetRecordIndex(), 89u);
    EXPECT_EQ(placed->GetTileId(), 1);
    // Keys beyond the tables: variant 0 and facing 32 of the view's region when it has them,
    // else region 2's.
    struct Key {
        uint32_t key, record;
    };
    for (const Key& k : {Key{0xE000FF, 2 * 18 + 9 + 6}, Key{0x550002, 2 * 18 + 6 + 2}, Key{0xE00002, 89}}) {
        std::unique_ptr<CIsoAnim> house = CreateIsoAnim(81, k.key, false);
        EXPECT_EQ(AsHouse(house.get()).GetRecordIndex(), k.record) << std::hex << k.key;
    }
}

TEST_F(DwellingTileTest, ARegionWithoutAHouseShowsRegion2sAndTheKeyFindsItsFacingAndSize) {
    House(1, 42, 0, 32, 2, 30);
    House(2, 42, 0, 224, 2, 32);
    House(3, 42, 1, 224, 2, 34);
    House(4, 80, 0, 32, 4, 36);
    CLightningView& view = Load();
    struct Case {
        int group;
        uint32_t category, key;
        uint16_t found;   // FindTile's tile
        uint32_t region;  // the placed house's region
        uint32_t height;  // and its picture
    };
    const Case cases[] = {
        {4, 42, 0x200000, 1, 2, 30},  // region 4 has no half-timbered houses
        {4, 42, 0xE00000, 2, 2, 32},
        {4, 42, 0xE00001, 3, 2, 34},
        {4, 42, 0xE00002, 0, 2, 0},  // no such size anywhere: nothing to show
        // The search asks the region's first record (its half-timbered house), the placement
        // the house's own: region 4's gabled house is placed but not found.
        {4, 80, 0x200000, 0, 4, 36},
        {2, 80, 0x200000, 0, 2, 0},
        {1, 42, 0xE00000, 2, 2, 32},  // a region without any house finds region 2's
    };
    for (const Case& c : cases) {
        view.ShowMap(TownOfRegion(c.group), false, false);
        EXPECT_EQ(view.FindTile(c.category, c.key, 1), c.found) << c.group << " " << std::hex << c.key;
        std::unique_ptr<CIsoAnim> house = CreateIsoAnim(c.category, c.key, false);
        EXPECT_EQ(AsHouse(house.get()).GetRegion(), c.region) << c.group << " " << std::hex << c.key;
        EXPECT_EQ(house->GetPictureHeight(), c.height) << c.group << " " << std::hex << c.key;
    }
    // A placed house is an object of its own above the loaded tiles, showing its record.
    view.ShowMap(TownOfRegion(4), false, false);
    view.CreateDefaultGrid(20, 40);
    ASSERT_TRUE(view.PlaceLotTile(5, 20, 42, 0xE00001, 255));
    ASSERT_TRUE(view.PlaceLotTile(7, 20, 42, 0xE00001, 255));
    EXPECT_EQ(view.GetTiles().GetHighestIndex(), 6);
    EXPECT_EQ(view.GetTiles().Get(6)->GetPictureHeight(), 34u);
    EXPECT_EQ(DrawnAt(20, 40, [&] { view.GetTiles().Get(6)->Draw(10, 50, 0); }), kColourA);
}

TEST_F(DwellingTileTest, ABurningLargeHouseAt44ShowsItsSmallestPicture) {
    House(1, 42, 0, 32, 2, 30);
    House(2, 42, 2, 32, 2, 40);
    CLightningView& view = Load();
    view.ShowMap(TownOfRegion(2), false, false);
    struct Step {
        uint16_t done;
        bool burning;
        uint32_t variant, height;
    };
    // Building and the fire's first stages keep the large house; 44 of a fire makes it small.
    const Step steps[] = {
        {10, false, 2, 40}, {80, true, 2, 40}, {45, true, 2, 40}, {44, true, 0, 30}, {0, true, 0, 30}};
    std::unique_ptr<CIsoAnim> house = CreateIsoAnim(42, 0x200002, false);
    for (const Step& s : steps) {
        house->SetOverlay(s.done, 100, 10, 50, s.burning);
        EXPECT_EQ(AsHouse(house.get()).GetVariant(), s.variant) << s.done;
        EXPECT_EQ(house->GetPictureHeight(), s.height) << s.done;
    }
    EXPECT_EQ(house->GetOverlayState(), 2);
}

TEST_F(DwellingTileTest, OnlyGabledHousesAskForTheirSoundAndNotWhileBuiltOrBurning) {
    House(1, 42, 0, 32, 2);
    House(2, 80, 0, 32, 2);
    House(3, 81, 0, 32, 2);
    CLightningView& view = Load();
    view.ShowMap(TownOfRegion(2), false, false);
    struct Case {
        uint32_t category;
        uint16_t done;
        bool burning;
        bool sound;
    };
    const Case cases[] = {
        {42, 100, false, false}, {80, 100, false, true},
        {81, 100, false, false}, {80, 10, false, false},  // under construction
        {80, 80, true, false},                            // burning
    };
    for (const Case& c : cases) {
        std::unique_ptr<CIsoAnim> house = CreateIsoAnim(c.category, 0x200000, false);
        house->SetOverlay(c.done, 100, 10, 50, c.burning);
        m_sounds.asked.clear();
        house->Tick(10, 50, 0);
        const bool asked =
            std::find(m_sounds.asked.begin(), m_sounds.asked.end(), 80u) != m_sounds.asked.end();
        EXPECT_EQ(asked, c.sound) << c.category << " at " << c.done;
    }
}

TEST_F(DwellingTileTest, HousesAreGreyedForOtherOwnersAndCarryTheSharedFireSets) {
    LetFrameSet fire = Frames(0, 3, {90, 1}, 0, 0);
    Tile(1, 80, {1, 0, 32, 2},
         {Site(), Record(kDwellingRecordFire1, fire), Record(kDwellingRecordFire2, fire)});
    CLightningView& view = Load();
    view.ShowMap(TownOfRegion(2), false, false);
    view.CreateDefaultGrid(20, 40);
    ASSERT_NE(g_FireFrameSets[0], nullptr);
    ASSERT_NE(g_FireFrameSets[1], nullptr);
    EXPECT_EQ(g_FireFrameSets[1]->GetFrameCount(), 3u);
    CIsoAnim& house = *view.GetTiles().Get(1);
    view.ToggleOwnBuildingsTint();
    SetTilePassCell(4, 6);
    for (uint8_t owner : {0, 2}) {
        view.CellAt(4, 6, kFigureLayer)->overdraw = owner;
        EXPECT_EQ(DrawnAt(20, 20, [&] { house.Draw(10, 50, 0); }) == kColourA, owner == 0) << int(owner);
        EXPECT_EQ(DrawnAt(20, 20, [&] { house.DrawMasked(10, 50, 0); }) == kColourA, owner == 0)
            << int(owner);
    }
}

}  // namespace
