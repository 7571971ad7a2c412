// Finding loaded tiles by category and key, placing them on lot cells with their owner, the
// ghost tiles of wall sites, on test kinds.
#include <set>

#include "LightningViewFixture.h"
#include "common/Views.h"
#include "townview/TownViewPorts.h"
#include "world/World.h"

using namespace lvtest;

namespace {

constexpr uint32_t kPerPlacementCategory = 42;

// A test tile with a footprint of its own; category 42 stands for a kind with state of its own,
// made for every placement.
class SizedTile : public TestTile {
public:
    SizedTile(uint32_t category, uint32_t w, uint32_t h) : TestTile(category), m_w(w), m_h(h) {
        m_strips.assign(w + h - 1, TileRect{0, 0, 34, 21});
    }
    uint32_t GetFootprintWidth() const override { return m_w; }
    uint32_t GetFootprintHeight() const override { return m_h; }
    const TileRect* GetStripRects() const override { return m_strips.data(); }

    static std::unique_ptr<CIsoAnim> Make(uint32_t category, uint32_t, bool atLoading) {
        if (!atLoading && category != kPerPlacementCategory)
            return nullptr;
        return std::make_unique<SizedTile>(category, 1, 1);
    }
    uint32_t m_w, m_h;
    std::vector<TileRect> m_strips;
};

class TileRegistryPlaceTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        SetIsoAnimMaker(&SizedTile::Make);
        m_oldTraders = g_World.m_traderCount;
        g_World.m_traderCount = 4;
    }
    void TearDown() override {
        g_World.m_traderCount = m_oldTraders;
        ViewTest::TearDown();
    }
    // Loads the tiles (id, category, footprint) and shows town 6 on a 20 x 40 default grid.
    struct LoadedTile {
        uint16_t id;
        uint32_t category;
        uint32_t w = 1, h = 1;
    };
    CLightningView& Load(const std::vector<LoadedTile>& tiles) {
        std::string list;
        for (const LoadedTile& s : tiles) {
            const std::string name = std::to_string(s.id) + ".let";
            WriteFile("tiles/" + name, TileHeader(s.id, s.category));
            list += name + '\0';
        }
        WriteFile("tiles/files.lst", std::vector<uint8_t>(list.begin(), list.end()));
        // The footprint reaches each tile through its maker, in list order.
        m_loadedTiles = tiles;
        s_order = &m_loadedTiles;
        s_next = 0;
        const IsoAnimMaker previous = SetIsoAnimMaker(&MakeInOrder);
        CLightningView& view = LoadedView();
        SetIsoAnimMaker(previous);
        for (const LoadedTile& s : tiles)
            if (auto* tile = static_cast<TestTile*>(view.GetTiles().Get(s.id)))
                tile->m_id = s.id;
        view.ShowMap(6, false, false);
        view.CreateDefaultGrid(20, 40);
        return view;
    }
    static std::unique_ptr<CIsoAnim> MakeInOrder(uint32_t category, uint32_t, bool) {
        const LoadedTile& s = (*s_order)[s_next++];
        return std::make_unique<SizedTile>(category, s.w, s.h);
    }

    std::vector<LoadedTile> m_loadedTiles;
    static inline const std::vector<LoadedTile>* s_order = nullptr;
    static inline size_t s_next = 0;
    uint16_t m_oldTraders = 0;
};

TEST_F(TileRegistryPlaceTest, FindTileFollowsTheKeyRuleOfEachCategory) {
    CLightningView& view = Load({{3, 23},
                                 {5, 23},
                                 {9, 23},
                                 {10, 40},
                                 {12, 40},
                                 {20, 19, 2, 1},
                                 {21, 19, 1, 2},
                                 {22, 19, 1, 1},
                                 {40, 14},
                                 {41, 14},
                                 {900, 7}});
    struct Case {
        uint32_t category, key;
        uint16_t minIndex, found;
    };
    const Case cases[] = {
        {23, 0, 1, 3},        {23, 1, 1, 5},        {23, 5, 1, 9},     // key mod count, whatever the minimum
        {23, 7, 100, 5},      {40, 0, 1, 10},       {40, 99, 11, 12},  // the first at or above the minimum
        {40, 0, 13, 0},       {19, 0x10002, 1, 20}, {19, 0x20001, 1, 21},  // rocks by footprint h << 16 | w
        {19, 0x10001, 1, 22}, {19, 0x20002, 1, 0},  {19, 0x10001, 23, 0},  // no such rock, none above
        {7, 0, 1, 900},                                                    // the highest id like any other
        {8, 0, 1, 0},         {200, 0, 1, 0},                              // no tile of the category
    };
    for (const Case& c : cases)
        EXPECT_EQ(view.FindTile(c.category, c.key, c.minIndex), c.found)
            << "category " << c.category << " key " << std::hex << c.key << std::dec << " min " << c.minIndex;

    // Water is a random one of its tiles.
    std::set<uint16_t> water;
    for (int i = 0; i < 64; ++i)
        water.insert(view.FindTile(14, 0, 1));
    EXPECT_EQ(water, (std::set<uint16_t>{40, 41}));
}

TEST_F(TileRegistryPlaceTest, SharedTilesAreNamedByEveryCellAndInstancesGoAboveTheLoadedOnes) {
    CLightningView& view = Load({{5, 82}, {6, kPerPlacementCategory}, {7, kPerPlacementCategory}});
    const CIsoAnimRegistry& tiles = view.GetTiles();
    ASSERT_EQ(tiles.GetLoadedCount(), 7);

    // A shared kind: both cells name the loaded tile. Lot cell (row r, column c) is grid
    // cell (column r, row c).
    EXPECT_TRUE(view.PlaceLotTile(4, 10, 82, 0, 255));
    EXPECT_TRUE(view.PlaceLotTile(8, 20, 82, 0, 255));
    EXPECT_EQ(view.m_grid.At(kObjectLayer, 4, 10)->index, 5);
    EXPECT_EQ(view.m_grid.At(kObjectLayer, 8, 20)->index, 5);
    EXPECT_EQ(tiles.GetHighestIndex(), 7);

    // A kind with state of its own: one object per placement, above the loaded tiles.
    EXPECT_TRUE(view.PlaceLotTile(4, 30, kPerPlacementCategory, 0, 255));
    EXPECT_TRUE(view.PlaceLotTile(10, 30, kPerPlacementCategory, 0, 255));
    EXPECT_EQ(view.m_grid.At(kObjectLayer, 4, 30)->index, 8);
    EXPECT_EQ(view.m_grid.At(kObjectLayer, 10, 30)->index, 9);
    EXPECT_EQ(tiles.GetHighestIndex(), 9);

    // Leaving the map deletes the instances and keeps the loaded tiles.
    view.FreeGrid();
    EXPECT_EQ(tiles.Get(8), nullptr);
    EXPECT_EQ(tiles.Get(9), nullptr);
    EXPECT_NE(tiles.Get(5), nullptr);
    EXPECT_NE(tiles.Get(7), nullptr);
}

TEST_F(TileRegistryPlaceTest, PlacementFailsOffTheGridAndWithoutAMatchingTile) {
    CLightningView& view = Load({{5, 82}, {6, 40}});
    struct Case {
        int row, column, category;
    };
    for (const Case& c : {Case{-1, 4, 82}, Case{4, -1, 82}, Case{20, 4, 82}, Case{4, 40, 82}, Case{4, 4, 8},
                          Case{4, 4, 300}, Case{4, 4, -1}})
        EXPECT_FALSE(view.PlaceLotTile(c.row, c.column, c.category, 0, 255))
            << c.row << ", " << c.column << " category " << c.category;
    EXPECT_TRUE(view.PlaceLotTile(19, 39, 82, 0, 255));
    // A gate given as a whole is placed piece by piece by its own kind; none is loaded here.
    EXPECT_FALSE(view.PlaceLotTile(4, 4, 47, 0x200000 | 0xFFFF, 255));
}

TEST_F(TileRegistryPlaceTest, TheOwnerIsWrittenOverTheFootprintOnlyForATrader) {
    CLightningView& view = Load({{5, 7, 2, 3}, {6, 8, 2, 1}});
    auto owners = [&] {
        std::set<std::pair<uint32_t, uint32_t>> marked;
        for (uint32_t row = 0; row < 40; ++row)
            for (uint32_t column = 0; column < 20; ++column)
                if (view.m_grid.At(kFigureLayer, column, row)->overdraw == 3)
                    marked.insert({column, row});
        return marked;
    };
    // Four traders: 3 is one, 4 and 255 are not.
    ASSERT_TRUE(view.PlaceLotTile(5, 20, 8, 0, 4));
    ASSERT_TRUE(view.PlaceLotTile(5, 20, 8, 0, 255));
    EXPECT_TRUE(owners().empty());
    ASSERT_TRUE(view.PlaceLotTile(5, 20, 7, 0, 3));
    // From the front cell (5, 20): two cells up-left per row, three rows up-right.
    // (Odd rows lie half a cell to the right.)
    using Cells = std::set<std::pair<uint32_t, uint32_t>>;
    EXPECT_EQ(owners(), (Cells{{5, 20}, {4, 19}, {5, 19}, {5, 18}, {6, 18}, {5, 17}}));
    // At the grid's edge only the cells inside are marked.
    ASSERT_TRUE(view.PlaceLotTile(0, 1, 7, 0, 3));
    Cells expected = {{5, 20}, {4, 19}, {5, 19}, {5, 18}, {6, 18}, {5, 17}, {0, 1}, {0, 0}, {1, 0}};
    EXPECT_EQ(owners(), expected);
}

TEST_F(TileRegistryPlaceTest, OnAnAttackMapTheMapsOffsetMovesLotCellsAndGhostTiles) {
    CLightningView& view = Load({{5, 82}, {6, 46}});
    view.m_attackColumn = 2;
    view.m_attackRow = 4;
    EXPECT_TRUE(view.PlaceLotTile(7, 10, 82, 0, 255));
    EXPECT_EQ(view.m_grid.At(kObjectLayer, 9, 14)->index, 5);
    EXPECT_EQ(view.m_grid.At(kObjectLayer, 7, 10)->index, 0);
    // Off the grid only with the offset.
    EXPECT_FALSE(view.PlaceLotTile(18, 3, 82, 0, 255));
    EXPECT_TRUE(view.PlaceLotTile(-2, -4, 82, 0, 255));
    view.SetGhostTiles({{1, 1, 46, 0}});
    EXPECT_EQ(view.GetGhostTiles(), (std::vector<CLightningView::PlacedGhost>{{3, 5, 6}}));
}

TEST_F(TileRegistryPlaceTest, TheTownCodesCallsReachTheViewThroughTheSeam) {
    CLightningView& view = Load({{5, 82}, {6, 46}});
    InstallPorts(&view, nullptr, nullptr);
    ILightningView& seam = *Views().townView;
    seam.PlaceTile(4, 10, 82, 0, 255);
    EXPECT_EQ(view.m_grid.At(kObjectLayer, 4, 10)->index, 5);
    seam.SetGhostTiles({{1, 1, 46, 0}});
    EXPECT_EQ(view.GetGhostTiles().size(), 1u);
    seam.SetWinterLevel(3);
    EXPECT_EQ(view.GetWinterLevel(), 3);
    seam.SetWinterLevel(0);
    ResetPorts();
}

TEST_F(TileRegistryPlaceTest, GhostTilesResolveTheirTilesAndAGatesPiecesAlongItsDirection) {
    CLightningView& view = Load({{5, 46}, {6, 47}, {7, 41}});
    view.SetGhostTiles({{10, 5, 46, 64},
                        {10, 8, 47, 0x200000},
                        {10, 8, 47, 0x200001},
                        {10, 8, 47, 0x200002},
                        {4, 4, 41, 0x200000},
                        {4, 4, 41, 0x200001},
                        {4, 4, 41, 0x200002},
                        {2, 2, 45, 0},           // nothing loaded: kept, but names no tile
                        {-1, 2, 46, 0},          // off the grid
                        {3, 3, 47, 0x200003}});  // no fourth piece
    using G = CLightningView::PlacedGhost;
    // Two steps up-right per piece: two rows up and one column right from an even row.
    EXPECT_EQ(view.GetGhostTiles(),
              (std::vector<G>{{10, 5, 5}, {10, 8, 6}, {11, 6, 6}, {12, 4, 6}, {4, 4, 7}, {2, 2, 0}}));
    view.SetGhostTiles({});
    EXPECT_TRUE(view.GetGhostTiles().empty());
}

}  // namespace
