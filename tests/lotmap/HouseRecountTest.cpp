// Houses: how many citizens each finished house holds and the level that follows, and the
// recount that spreads each class's citizens over the houses of the town and of its offices.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>

#include "LotMapFixture.h"
#include "world/BuildingInfo.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/WorldChains.h"

namespace {

// Records what the town view is given.
struct TileRecorder : ILightningView {
    struct Tile {
        int row, column, category;
        uint32_t key;
    };
    bool Exists() const override { return true; }
    int ShownTown() const override { return shown; }
    void PlaceTile(int row, int column, int category, uint32_t key, uint8_t) override {
        tiles.push_back({row, column, category, key});
    }
    void SetTileOverlay(int row, int column, int done, int total, int burning) override {
        overlays.push_back({row, column, done, total, burning});
    }
    void SetWinterLevel(int level) override { winter.push_back(level); }
    int shown = 255;
    std::vector<Tile> tiles;
    std::vector<std::array<int, 5>> overlays;
    std::vector<int> winter;
    bool Has(int row, int column, int category) const {
        for (const Tile& t : tiles)
            if (t.row == row && t.column == column && t.category == category)
                return true;
        return false;
    }
};

class HouseRecountTest : public TownTraderTest {
protected:
    void SetUp() override {
        TownTraderTest::SetUp();
        SetUpTraderAndMarket(100000000, 2000000);
        CTown& town = g_Towns[kTown];
        town.ClearLots();
        town.m_index = kTown;
        town.m_lotMap = Drawn(std::vector<std::string>(40, std::string(40, '+')),
                              std::vector<std::string>(40, std::string(40, '*')));
    }
    // A house of the class built by the owner (255 the town) at the next free site, finished.
    uint16_t House(uint8_t owner, int houseClass, bool finish = true) {
        CTown& town = g_Towns[kTown];
        const int type = BT_MERCHANTS_HOUSE + 3 * houseClass;
        int row = 20, column = 20;
        EXPECT_TRUE(town.m_lotMap.FindBuildSite(row, column, type, 32, false));
        EXPECT_EQ(town.StartBuilding(owner, row, column, type, 32), 1);
        uint16_t lot = 0xFFFF;
        for (uint16_t i = 0; i < town.GetLotCapacity(); ++i)
            if (town.m_lots[i].row == row && town.m_lots[i].column == column)
                lot = i;
        if (finish)
            town.FinishAllConstructions();
        return lot;
    }
    CKontor& Office() { return *g_World.FindKontor(m_trader, kTown, true); }
    static int64_t Housed(int c) {
        const CTown& town = g_Towns[kTown];
        int64_t sum = town.m_townOccupants[c];
        for (uint16_t k : TownKontors(town))
            sum += g_World.GetKontor(k)->m_tenants[c];
        return sum;
    }
};

TEST(HouseLevel, ThresholdsPerClass) {
    struct Case {
        int houseClass;
        int32_t citizens;
        int level;
    };
    const Case cases[] = {
        {0, 0, 0},   {0, 20, 0},  {0, 21, 1},  {0, 50, 1},  {0, 51, 2},   {0, 80, 2},
        {1, 35, 0},  {1, 36, 1},  {1, 100, 1}, {1, 101, 2}, {2, 70, 0},   {2, 71, 1},
        {2, 200, 1}, {2, 201, 2}, {2, 280, 2}, {3, 500, 0}, {-1, 500, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HouseLevelFor(c.houseClass, c.citizens), c.level) << c.houseClass << " " << c.citizens;
}

// Two merchant's houses with 60 rich citizens: the first holds 20, the second 40 (k x a with
// a = 60 / 3), so they stand at levels 0 and 1. A house still building stays at level 0.
TEST_F(HouseRecountTest, HousesFillUnevenlyAndTakeTheirLevels) {
    CTown& town = g_Towns[kTown];
    const uint16_t second = House(255, 0);
    const uint16_t first = House(255, 0);  // the list is walked from its head, the newest
    const uint16_t building = House(255, 0, false);
    town.m_citizens[CITIZENS_RICH] = 60;
    town.RecountPublicBuildings();
    EXPECT_EQ(town.m_housing[CITIZENS_RICH], 160);
    EXPECT_EQ(town.m_townOccupants[CITIZENS_RICH], 60);
    EXPECT_EQ(town.m_lots[building].type, BT_MERCHANTS_HOUSE);
    EXPECT_EQ(town.m_lots[first].type, BT_MERCHANTS_HOUSE + 0);
    EXPECT_EQ(town.m_lots[second].type, BT_MERCHANTS_HOUSE + 1);

    // Full houses: every one at the top level; the citizens beyond the places stay unhoused.
    town.m_citizens[CITIZENS_RICH] = 500;
    town.RecountPublicBuildings();
    EXPECT_EQ(town.m_townOccupants[CITIZENS_RICH], 160);
    EXPECT_EQ(town.m_lots[first].type, BT_MERCHANTS_HOUSE + 2);
    EXPECT_EQ(town.m_lots[second].type, BT_MERCHANTS_HOUSE + 2);
    EXPECT_EQ(town.m_lots[building].type, BT_MERCHANTS_HOUSE);

    // Fewer citizens move out of the houses again.
    town.m_citizens[CITIZENS_RICH] = 10;
    town.RecountPublicBuildings();
    EXPECT_EQ(town.m_townOccupants[CITIZENS_RICH], 10);
    EXPECT_EQ(town.m_lots[first].type, BT_MERCHANTS_HOUSE);
    EXPECT_EQ(town.m_lots[second].type, BT_MERCHANTS_HOUSE);
}

// The shown town's view gets the new tile of each house whose level changed, and only then.
TEST_F(HouseRecountTest, TheShownTownReplacesTheTilesOfChangedHouses) {
    CTown& town = g_Towns[kTown];
    const uint16_t lot = House(255, 2);
    TileRecorder view;
    view.shown = kTown;
    Views().townView = &view;
    town.m_citizens[CITIZENS_POOR] = 150;
    town.RecountPublicBuildings();
    ASSERT_EQ(view.tiles.size(), 1u);
    EXPECT_EQ(view.tiles[0].row, town.m_lots[lot].row);
    EXPECT_EQ(view.tiles[0].category, g_BuildingTypes[BT_HALF_TIMBERED_HOUSE + 1].category);
    EXPECT_EQ(view.tiles[0].key, 1u | 32u << 16);
    town.RecountPublicBuildings();
    EXPECT_EQ(view.tiles.size(), 1u);
    view.shown = kTown + 1;
    town.m_citizens[CITIZENS_POOR] = 250;
    town.RecountPublicBuildings();
    EXPECT_EQ(view.tiles.size(), 1u);
    EXPECT_EQ(town.m_lots[lot].type, BT_HALF_TIMBERED_HOUSE + 2);
    ResetViews();
}

// Citizens spread over the town's own houses and two offices' houses. Whatever the occupants
// were before, no recount houses more citizens than the class has or puts an office above its
// places (an office over them gives the rest back to be placed elsewhere), and within a few
// daily recounts every citizen with room is housed.
TEST_F(HouseRecountTest, CitizensAreConservedAcrossTownAndOffices) {
    CTown& town = g_Towns[kTown];
    const uint16_t other = g_World.AddTrader(kTown, 0, 0, 0);
    g_World.GetTrader(other)->m_money = 100000000;
    CKontor& mine = Office();
    CKontor& theirs = *g_World.FindKontor(other, kTown, true);
    for (int i = 0; i < 2; ++i) {
        House(static_cast<uint8_t>(m_trader), 1);
        House(other, 1);
        House(255, 1);
    }
    House(static_cast<uint8_t>(m_trader), 2);
    House(255, 2);
    struct Case {
        int32_t citizens[3];
        uint16_t mine[3], theirs[3], town[3];
    };
    const Case cases[] = {
        {{0, 500, 300}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},            // room for all
        {{0, 100, 100}, {0, 280, 280}, {0, 280, 0}, {0, 280, 280}},  // too many housed
        {{0, 800, 560}, {0, 200, 0}, {0, 100, 0}, {0, 0, 0}},        // more than the places
        {{0, 700, 400}, {0, 900, 900}, {0, 0, 0}, {0, 0, 0}},        // an office above its places
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; ++k) {
            town.m_citizens[k] = c.citizens[k];
            mine.m_tenants[k] = c.mine[k];
            theirs.m_tenants[k] = c.theirs[k];
            town.m_townOccupants[k] = c.town[k];
        }
        for (int round = 0; round < 3; ++round) {
            town.RecountPublicBuildings();
            for (int k = 0; k < 3; ++k) {
                const int64_t housed = Housed(k);
                EXPECT_LE(housed, c.citizens[k]) << "class " << k << " round " << round;
                if (round == 2) {
                    EXPECT_EQ(housed, std::min<int64_t>(c.citizens[k], town.m_housing[k]))
                        << "class " << k << " citizens " << c.citizens[k];
                }
                EXPECT_LE(mine.m_tenants[k], mine.m_housingCapacity[k]);
                EXPECT_LE(theirs.m_tenants[k], theirs.m_housingCapacity[k]);
            }
        }
    }
    EXPECT_EQ(town.m_housing[CITIZENS_WEALTHY], 6 * 140);
    EXPECT_EQ(town.m_housing[CITIZENS_POOR], 2 * 280);
    EXPECT_EQ(mine.m_houses, 3);
}

}  // namespace

namespace {
// A building's worth is its money and materials: a house of any level the same; a fisherman's
// house in a town without whaling half its money and half its hemp less; a free or unknown
// lot nothing.
TEST_F(HouseRecountTest, BuildingValues) {
    CTown& town = g_Towns[kTown];
    const uint16_t house = House(255, 1);
    const int32_t gabled = town.GetBuildingValue(house);
    // Table value 80 x 200 and the materials (40 loads of tiles, 10 of timber, 10 barrels of iron goods).
    const int32_t materials = static_cast<int32_t>(80000.0f * g_GoodBasePrice[GOOD_TILES]) +
                              static_cast<int32_t>(20000.0f * g_GoodBasePrice[GOOD_TIMBER]) +
                              static_cast<int32_t>(2000.0f * g_GoodBasePrice[GOOD_IRON_GOODS]);
    EXPECT_EQ(gabled, 16000 + materials);
    town.m_lots[house].type = BT_GABLED_HOUSE + 2;
    EXPECT_EQ(town.GetBuildingValue(house), gabled);

    town.m_lots[house].type = BT_FISHERMAN;
    town.m_townWord = 1;
    const int32_t whaling = town.GetBuildingValue(house);
    town.m_townWord = 0;
    const int32_t plain = town.GetBuildingValue(house);
    EXPECT_EQ(whaling - plain, 5000 + static_cast<int32_t>(40000.0f * g_GoodBasePrice[GOOD_HEMP]) -
                                   static_cast<int32_t>(20000.0f * g_GoodBasePrice[GOOD_HEMP]));

    town.m_lots[house].type = 255;
    EXPECT_EQ(town.GetBuildingValue(house), 0);
    EXPECT_EQ(town.GetBuildingValue(town.GetLotCapacity()), 0);
}
}  // namespace

namespace {
// The shown town gets every lot of the town and of its offices, the player's office marker, a
// rival's marker, each paved street cell and the church, framed by the winter level; another
// town gets nothing.
TEST_F(HouseRecountTest, TheShownTownGetsEveryBuildingMarkerStreetAndTheChurch) {
    CTown& town = g_Towns[kTown];
    town.m_lotMap.m_points[1] = TownPoint{2, 2};
    town.m_lotMap.m_points[2] = TownPoint{3, 30};
    town.m_lotMap.m_points[3] = TownPoint{30, 4};
    town.m_lotMap.Cell(38, 38) = 129;
    town.m_winterValue = 3u << 24;
    CKontor& mine = Office();
    mine.m_buildDays = 15;
    const uint16_t rival = g_World.AddTrader(kTown, 0, 0, 0);
    g_World.FindKontor(rival, kTown, true);
    const uint16_t own = House(255, 0);
    const uint16_t office = House(static_cast<uint8_t>(m_trader), 1, false);
    ASSERT_EQ(town.StartBuilding(static_cast<uint8_t>(m_trader), 10, 10, 3, 32), 1);

    TileRecorder view;
    Views().townView = &view;
    view.shown = kTown + 1;
    town.BuildTownViewObjects(m_trader);
    EXPECT_TRUE(view.tiles.empty());
    EXPECT_TRUE(view.winter.empty());

    view.shown = kTown;
    town.BuildTownViewObjects(m_trader);
    EXPECT_EQ(view.winter, (std::vector<int>{3, 3}));
    const TownLot& a = town.m_lots[own];
    const TownLot& b = town.m_lots[office];
    EXPECT_TRUE(view.Has(a.row, a.column, g_BuildingTypes[BT_MERCHANTS_HOUSE].category));
    EXPECT_TRUE(view.Has(b.row, b.column, g_BuildingTypes[BT_GABLED_HOUSE].category));
    EXPECT_TRUE(view.Has(10, 10, g_BuildingTypes[3].category));
    EXPECT_TRUE(view.Has(2, 2, 44));
    EXPECT_TRUE(view.Has(3, 30, 45));
    EXPECT_TRUE(view.Has(38, 38, 23));
    EXPECT_TRUE(view.Has(30, 4, 4));
    EXPECT_EQ(view.tiles.size(), 7u);
    // Overlays: the office's 25 of 40 days, the buildings still going up (an unfinished house
    // keyed by its orientation alone).
    EXPECT_NE(std::find(view.overlays.begin(), view.overlays.end(), std::array<int, 5>{2, 2, 25, 40, 0}),
              view.overlays.end());
    EXPECT_EQ(view.overlays.size(), 3u);
    for (const TileRecorder::Tile& t : view.tiles) {
        if (t.row == b.row && t.column == b.column) {
            EXPECT_EQ(t.key, 32u << 16);
        }
    }
    ResetViews();
}
}  // namespace

namespace {
// Building information: an office's building at the cell answers first (with its business);
// the town's own production lot next, with the count of the town's lots of its type; a house
// or an empty cell gives nothing. The town map lists every lot with its owner's kind.
TEST_F(HouseRecountTest, BuildingInformationAndTheTownMapsList) {
    CTown& town = g_Towns[kTown];
    Office();
    ASSERT_EQ(town.StartBuilding(static_cast<uint8_t>(m_trader), 10, 10, 3, 32), 1);
    ASSERT_EQ(town.StartBuilding(255, 20, 20, 3, 32), 1);
    ASSERT_EQ(town.StartBuilding(255, 30, 20, 3, 32), 1);
    const uint16_t house = House(255, 2);
    BuildingInfoRecord info;
    ASSERT_TRUE(town.GetBuildingInfo(info, 10, 10));
    EXPECT_EQ(info.owner, m_trader);
    EXPECT_EQ(info.type, 3);
    ASSERT_TRUE(town.GetBuildingInfo(info, 20, 20));
    EXPECT_EQ(info.owner, 255);
    EXPECT_EQ(info.buildingCount, 2);
    EXPECT_EQ(info.finished, 1);
    EXPECT_FALSE(town.GetBuildingInfo(info, town.m_lots[house].row, town.m_lots[house].column));
    EXPECT_EQ(info.type, 27);
    EXPECT_FALSE(town.GetBuildingInfo(info, 0, 0));

    uint32_t count = 5;
    const std::vector<TownMapLot> lots = town.ListLotsForMap(m_trader, count);
    ASSERT_EQ(lots.size(), 4u);
    EXPECT_EQ(count, 9u);
    EXPECT_EQ(lots.back().ownerKind, 3);
    EXPECT_EQ(lots.back().row, 10);
    EXPECT_EQ(lots.back().width, kLotClassWidth[0]);
    EXPECT_EQ(lots.front().ownerKind, 0);
    uint32_t none = 0;
    EXPECT_EQ(town.ListLotsForMap(static_cast<uint16_t>(m_trader - 1), none).back().ownerKind, 2);
}
}  // namespace
