// The generated town plans: the lot map and the view's grid agree cell for cell, the shipped
// plans pass their checks and the checks catch what they are for, the mouse map answers as the
// diamond test, a new world on the plans houses every class in every town, and two builds of
// the town files give the same bytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "CprWriter.h"
#include "DataStages.h"
#include "IsoKit.h"
#include "TownAttackMap.h"
#include "TownMapWriter.h"
#include "TownPlan.h"
#include "TownTowerReach.h"
#include "TownWalls.h"
#include "common/IsoGeometry.h"
#include "kvdriver/DemoWorld.h"
#include "platform/ImageCodec.h"
#include "world/BuildingTypes.h"
#include "world/Town.h"
#include "world/World.h"

namespace fs = std::filesystem;

namespace {

std::string ReadSource(const char* name) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadFileBytes(fs::path(KV_DATA_DIR) / name, bytes)) << name;
    return std::string(bytes.begin(), bytes.end());
}

const TileCatalogue& Tiles() {
    static TileCatalogue tiles = [] {
        TileCatalogue t;
        int line = 0;
        std::string why;
        EXPECT_TRUE(t.Read(ReadSource("art/tiles.txt"), line, why)) << line << ": " << why;
        return t;
    }();
    return tiles;
}

std::vector<TownSource> Sources() {
    std::vector<TownSource> towns;
    int line = 0;
    std::string why;
    EXPECT_TRUE(ReadTownSources(ReadSource("towns/towns.txt"), towns, line, why)) << line << ": " << why;
    return towns;
}

std::set<std::pair<int, int>> OccupiedLots(const CTownLotMap& map) {
    std::set<std::pair<int, int>> cells;
    for (int r = 0; r < map.m_rows; ++r)
        for (int c = 0; c < map.m_columns; ++c)
            if ((map.Cell(r, c) & 0x3F) == 11)
                cells.insert({r, c});
    return cells;
}

// A footprint placed in a 12 x 12 lot map by the simulation and the same tile written into a
// 12 x 12 grid through the footprint writer cover the same cells when lot (row, column) is grid
// (column = row, row = column): for every lot class, anchored on an even and an odd column, and
// for a house in both its facings.
TEST(TownAxes, LotFootprintAndGridFootprintCoverTheSameCells) {
    struct Case {
        int type, orientation, a, b;
    };
    // Types of lot class 0..4 (hunting lodge, brewery, port tower, sawmill, corn farm) and a house
    // facing 32 (class 0) and 224 (class 1).
    const Case cases[] = {{3, 0, 2, 3}, {5, 0, 3, 2},   {34, 0, 2, 2},  {10, 0, 4, 3},
                          {8, 0, 4, 5}, {21, 32, 2, 3}, {21, 224, 3, 2}};
    for (const Case& k : cases)
        for (const int column : {9, 10}) {
            SCOPED_TRACE(testing::Message()
                         << "type " << k.type << " facing " << k.orientation << " column " << column);
            const int row = 6;
            CTownLotMap lots;
            ASSERT_TRUE(lots.Resize(12, 12));
            std::fill(lots.m_cells.begin(), lots.m_cells.end(), uint8_t{191});  // inside, every class
            lots.OccupyFootprint(row, column, false, k.type, k.orientation);
            const std::set<std::pair<int, int>> fromLots = OccupiedLots(lots);
            ASSERT_EQ(fromLots.size(), static_cast<size_t>(k.a * k.b));

            std::vector<TownCell> layer(144);
            WriteFootprintCells(layer, 12, 12, static_cast<uint32_t>(row), static_cast<uint32_t>(column), 7,
                                static_cast<uint32_t>(k.a), static_cast<uint32_t>(k.b),
                                IsoStrips(k.a, k.b, 60), kIsoTileHeight);
            std::set<std::pair<int, int>> fromGrid;
            for (uint32_t gr = 0; gr < 12; ++gr)
                for (uint32_t gc = 0; gc < 12; ++gc)
                    if (layer[gr * 12 + gc].index != 0)
                        fromGrid.insert({static_cast<int>(gc), static_cast<int>(gr)});
            EXPECT_EQ(fromGrid, fromLots);
            // The lot anchor is the grid's front cell, the one drawing strip fw - 1.
            EXPECT_EQ(layer[static_cast<size_t>(column) * 12 + row].strip, k.a - 1);
        }
}

TEST(TownPlans, ShippedPlansPassTheirChecks) {
    for (const TownSource& source : Sources()) {
        SCOPED_TRACE(source.index);
        TownPlan plan;
        std::string why;
        ASSERT_TRUE(MakeTownPlan(source, Tiles(), plan, why)) << why;
        const PlanGrid grid = MakePlanGrid(plan, Tiles());
        PlanGrid read;
        std::array<std::vector<GridCell>, 5> spawn;
        std::array<std::vector<std::vector<GridCell>>, 6> nodes;
        ASSERT_TRUE(DecodeGridFile(EncodeGridFile(grid), read));
        ASSERT_TRUE(DecodeSpawnFile(EncodeSpawnFile(plan), spawn));
        ASSERT_TRUE(DecodeNodeFile(EncodeNodeFile(plan), nodes));
        EXPECT_TRUE(CheckTownFiles(plan.lots, read, spawn, nodes, Tiles(), why)) << why;
        EXPECT_EQ(read.columns, 96u);
        EXPECT_EQ(read.rows, 192u);
        EXPECT_EQ(plan.lots.m_rows, 96);
        EXPECT_EQ(plan.lots.m_columns, 192);
        // The centre is the market's, point 0; the wall's stages trace closed round it.
        EXPECT_EQ(read.centreColumn, plan.lots.m_points[0].row);
        EXPECT_EQ(read.centreRow, plan.lots.m_points[0].column);
        EXPECT_TRUE(plan.lots.HasEntryPoint(0));
        uint32_t room = 0, queue = 0;
        EXPECT_TRUE(CheckTownWalls(plan.lots, why, room, queue)) << why;
        EXPECT_GT(room, 0u) << "the fill's ring queue never ran full";
        // The trading office's site is the 4 x 3 footprint at point 1, kept at 160.
        int kept = 0;
        const TownPoint office = plan.lots.m_points[1];
        for (int r = 0; r < plan.lots.m_rows; ++r)
            for (int c = 0; c < plan.lots.m_columns; ++c)
                kept += plan.lots.Cell(r, c) == 160 && std::abs(r - office.row) <= 3 &&
                        std::abs(c - office.column) <= 7;
        EXPECT_GE(kept, 12);
        // Water at the chart's edges: the map's border cell on each water edge's middle is water.
        const auto lotWater = [&](int row, int column) { return plan.lots.Cell(row, column) == 13; };
        const int edgeCell[4][2] = {{48, 0}, {95, 96}, {48, 191}, {0, 96}};  // N, E, S, W
        for (int e = 0; e < 4; ++e) {
            if (source.water[e]) {
                EXPECT_TRUE(lotWater(edgeCell[e][0], edgeCell[e][1])) << "edge " << e;
            }
        }
        EXPECT_FALSE(nodes[4].empty()) << "the fishing boat has no rounds";
        // --- t7b-berths ---
        EXPECT_GE(nodes[0].size(), 2u) << "the harbour has berths for at least two ships";
        EXPECT_LE(nodes[0].size(), 255u);
        for (const auto& path : nodes[0])
            EXPECT_LE(path.size(), 7u) << "a berth path fits the harbour traffic's slot";
        // --- end of t7b-berths ---
    }
}

// The checks refuse each fault they are there for.
TEST(TownPlans, ChecksRefuseBrokenPlans) {
    const TownSource source = Sources()[0];
    TownPlan plan;
    std::string why;
    ASSERT_TRUE(MakeTownPlan(source, Tiles(), plan, why)) << why;
    const PlanGrid good = MakePlanGrid(plan, Tiles());
    std::array<std::vector<GridCell>, 5> goodSpawn;
    std::array<std::vector<std::vector<GridCell>>, 6> goodNodes;
    ASSERT_TRUE(DecodeSpawnFile(EncodeSpawnFile(plan), goodSpawn));
    ASSERT_TRUE(DecodeNodeFile(EncodeNodeFile(plan), goodNodes));

    // A free lot cell and a water cell of the plan.
    GridCell freeCell{-1, -1}, waterCell{-1, -1};
    for (int r = 0; r < plan.lots.m_rows; ++r)
        for (int c = 0; c < plan.lots.m_columns; ++c) {
            if (freeCell.column < 0 && (plan.lots.Cell(r, c) & 0x20))
                freeCell = {r, c};
            if (waterCell.column < 0 && plan.lots.Cell(r, c) == 13)
                waterCell = {r, c};
        }
    ASSERT_GE(freeCell.column, 0);
    ASSERT_GE(waterCell.column, 0);
    const size_t freeAt = static_cast<size_t>(freeCell.row) * good.columns + freeCell.column;

    struct Case {
        const char* fault;
        void (*breakIt)(CTownLotMap&, PlanGrid&, std::array<std::vector<GridCell>, 5>&,
                        std::array<std::vector<std::vector<GridCell>>, 6>&, size_t, GridCell);
        const char* message;
    };
    const Case cases[] = {
        {"a tree on free ground",
         [](CTownLotMap&, PlanGrid& g, auto&, auto&, size_t at, GridCell) { g.layers[1][at].index = 30; },
         "only occupied, barrier or water lots"},
        {"free ground under water",
         [](CTownLotMap&, PlanGrid& g, auto&, auto&, size_t at, GridCell) { g.layers[0][at].index = 10; },
         "is not walkable empty ground"},
        {"a tile the catalogue lacks",
         [](CTownLotMap&, PlanGrid& g, auto&, auto&, size_t at, GridCell) { g.layers[0][at].index = 999; },
         "which the catalogue lacks"},
        {"point 2 missing",
         [](CTownLotMap& l, PlanGrid&, auto&, auto&, size_t, GridCell) { l.m_points[2] = {}; },
         "point 2 is missing"},
        {"point 1 in the water",
         [](CTownLotMap& l, PlanGrid&, auto&, auto&, size_t, GridCell water) {
             l.m_points[1] = {static_cast<uint8_t>(water.column), static_cast<uint8_t>(water.row)};
         },
         "point 1 lies on lot value 13"},
        {"two arrival paths",
         [](CTownLotMap&, PlanGrid&, auto&, auto& n, size_t, GridCell) { n[1].pop_back(); },
         "node class 1 holds 2 paths, not 3"},
        {"a through path into the water",
         [](CTownLotMap&, PlanGrid&, auto&, auto& n, size_t, GridCell water) {
             n[2][0].push_back(GridCellToMap({water.column, water.row}));
         },
         "node class 2 passes the unwalkable"},
        // --- t7b-berths ---
        {"a berth path over land",
         [](CTownLotMap&, PlanGrid&, auto&, auto& n, size_t, GridCell) {
             n[0][0].back() = GridCellToMap({40, 95});
         },
         "berth path 0 passes land at grid cell"},
        {"a berth path ending out at sea",
         [](CTownLotMap&, PlanGrid&, auto&, auto& n, size_t, GridCell) { n[0][0].pop_back(); },
         "berth path 0 does not end at a berth on the shore"},
        // --- end of t7b-berths ---
        {"no juggler's cells",
         [](CTownLotMap&, PlanGrid&, auto& s, auto&, size_t, GridCell) { s[2].clear(); },
         "spawn class 2 is empty"},
        {"nothing inside the town",
         [](CTownLotMap& l, PlanGrid&, auto&, auto&, size_t, GridCell) {
             for (uint8_t& cell : l.m_cells)
                 if (!(cell & 0x20))
                     cell &= 0x7F;
                 else
                     cell = 32;
         },
         "fewer than 5 walkable cells inside"},
    };
    std::string okWhy;
    EXPECT_TRUE(CheckTownFiles(plan.lots, good, goodSpawn, goodNodes, Tiles(), okWhy)) << okWhy;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        CTownLotMap lots = plan.lots;
        PlanGrid grid = good;
        auto spawn = goodSpawn;
        auto nodes = goodNodes;
        c.breakIt(lots, grid, spawn, nodes, freeAt, waterCell);
        std::string message;
        EXPECT_FALSE(CheckTownFiles(lots, grid, spawn, nodes, Tiles(), message));
        EXPECT_NE(message.find(c.message), std::string::npos) << "got: " << message;
    }
}

// The mouse map the data ships (read back through the image layer) gives, at every pixel of a
// diamond's rectangle and its margin, the answer of the view's diamond test; and a cell found
// through it for every pixel of a small map is the cell the geometry's MapToCell finds.
TEST(IsoKit, MouseMapAgreesWithTheDiamondTest) {
    BuildContext ctx;
    ctx.dataDir = KV_DATA_DIR;
    SourceError error;
    ASSERT_TRUE(StageIsoKit(ctx, error)) << error.Text();
    const auto& files = ctx.outputs.Files();
    ASSERT_TRUE(files.count(kIsoMouseMapFile));
    const std::vector<uint8_t>& bytes = files.at(kIsoMouseMapFile);
    kvplat::DecodedImage image;
    std::string why;
    ASSERT_TRUE(kvplat::DecodeImage(kvplat::ImageTypeFromName(kIsoMouseMapFile), bytes.data(), bytes.size(),
                                    image, why))
        << why;
    ASSERT_EQ(image.info.width, 36);
    ASSERT_EQ(image.info.height, 24);
    ASSERT_EQ(image.indices.size(), 36u * 24u);

    iso::Grid grid;
    grid.tileWidth = 34;
    grid.tileHeight = 21;
    grid.downX = 17;
    grid.downY = 11;
    grid.columns = 6;
    grid.rows = 8;
    const auto mouse = [&](int lx, int ly) {
        return image.indices[static_cast<size_t>(ly + 1) * 36 + (lx + 1)];
    };
    for (int ly = -1; ly <= 22; ++ly)
        for (int lx = -1; lx <= 34; ++lx)
            ASSERT_EQ(mouse(lx, ly), iso::DiamondAt(grid, lx, ly)) << lx << "," << ly;
    for (int y = 0; y < grid.PixelHeight(); ++y)
        for (int x = 0; x < grid.PixelWidth(); ++x) {
            const int band = y / 22, column = x / 34;
            uint32_t c = static_cast<uint32_t>(column), r = static_cast<uint32_t>(2 * band);
            const uint8_t v = mouse(x - column * 34, y - band * 22);
            const bool inside = v > iso::kOwnDiamond || iso::StepCell(grid, c, r, v);
            uint32_t wc = 0, wr = 0;
            const bool wantInside = iso::MapToCell(grid, x, y, wc, wr);
            ASSERT_EQ(inside, wantInside) << x << "," << y;
            if (inside) {
                ASSERT_EQ(c, wc) << x << "," << y;
                ASSERT_EQ(r, wr) << x << "," << y;
            }
        }
}

TEST(IsoKit, TheTownFilesOfTwoBuildsAreTheSameBytes) {
    std::map<std::string, std::vector<uint8_t>> first;
    for (int build = 0; build < 2; ++build) {
        BuildContext ctx;
        ctx.dataDir = KV_DATA_DIR;
        SourceError error;
        ASSERT_TRUE(StageIsoKit(ctx, error)) << error.Text();
        ASSERT_TRUE(StageTowns(ctx, error)) << error.Text();
        if (build == 0)
            first = ctx.outputs.Files();
        else
            EXPECT_TRUE(first == ctx.outputs.Files());
    }
    // iso.ini names the ten string keys in the order the view reads them.
    const std::string ini(first.at("scripts/iso.ini").begin(), first.at("scripts/iso.ini").end());
    size_t at = ini.find("[LIGHTNINGVIEW0]");
    ASSERT_NE(at, std::string::npos);
    for (const char* key : {"TilePath", "TileFormat", "ShaderFormat", "CreaturePath", "CreatureFormat",
                            "SpawnFormat", "NodesFormat", "TownFormat", "TownPath", "SampleTile",
                            "TileSize = 34 21 0", "DownVector = 17 11 0", "SeaBattleShaderCnt = 4"}) {
        const size_t next = ini.find(std::string("\n") + key, at);
        ASSERT_NE(next, std::string::npos) << key << " missing or out of order";
        at = next + 1;
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(first.count("iso/maps/" + std::to_string(255 - k) + ".tga")) << "sea battle shader " << k;
    for (int t = 0; t < 20; ++t)
        for (const char* ext : {".grd", ".spw", ".nod", ".tga"})
            EXPECT_TRUE(first.count("iso/maps/" + std::to_string(t) + ext)) << t << ext;
}

// The catalogue has what the town places: ground of every kind in variants, every public
// building, a church for each region, an office for each rank class, the dwellings of every
// region, facing and size, a port tower for each region, the well; and a tile the town places on
// a lot covers exactly its lot class's footprint, or the view and the lot map would disagree.
TEST(TileCatalogueData, HoldsEveryTileTheTownsPlaceWithTheirLotFootprints) {
    const TileCatalogue& tiles = Tiles();
    for (uint32_t ground : {40u, 14u, 23u, 25u, 16u}) {
        // The one-cell variants a lot takes (the islands' larger sand lies only in sea battles).
        size_t n = 0;
        for (const TileInfo* t : tiles.OfCategory(ground))
            n += t->fw == 1 && t->fh == 1 ? 1 : 0;
        EXPECT_TRUE(n >= 2 && n <= 4) << "ground category " << ground << ": " << n;
    }
    for (uint32_t building : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 21u, 22u, 101u, 45u, 82u})
        EXPECT_EQ(tiles.OfCategory(building).size(), 1u) << "category " << building;
    const auto has = [&](uint32_t category, uint32_t key) {
        for (const TileInfo* t : tiles.OfCategory(category))
            if (t->key == key)
                return t;
        return static_cast<const TileInfo*>(nullptr);
    };
    struct Placed {
        uint32_t category, key;
        int type, orientation;  // the lot type whose class the tile's footprint must be
    };
    std::vector<Placed> placed = {{101, 0, 32, 0}, {11, 0, 0, 0}, {8, 0, 19, 0}, {82, 0, 31, 0}};
    for (uint32_t region = 0; region < 5; ++region) {
        EXPECT_TRUE(has(4, region)) << "church of region " << region;
        EXPECT_TRUE(has(44, region)) << "office of rank class " << region;
        placed.push_back({41, region, 34, 0});
    }
    for (uint32_t category : {42u, 80u, 81u}) {
        EXPECT_EQ(tiles.OfCategory(category).size(), 5u * 2u * 3u) << "dwellings " << category;
        for (uint32_t facing : {32u, 224u})
            for (uint32_t size = 0; size < 3; ++size)
                placed.push_back({category, facing << 16 | size, 21, static_cast<int>(facing)});
    }
    for (const Placed& p : placed) {
        SCOPED_TRACE(testing::Message() << "category " << p.category << " key " << p.key);
        const TileInfo* t = has(p.category, p.key);
        ASSERT_TRUE(t);
        const uint8_t lotClass = LotClassOf(p.type, p.orientation);
        EXPECT_EQ(t->fw, kLotClassWidth[lotClass]);
        EXPECT_EQ(t->fh, kLotClassDepth[lotClass]);
    }
    // The office's tile fills the 4 x 3 site at point 1.
    for (const TileInfo* office : tiles.OfCategory(44))
        EXPECT_TRUE(office->fw == 4 && office->fh == 3) << office->name;
}

// A new world on the twenty plans: every town's houses, started and finished at set-up, hold all
// its citizens of every class, and its lot lists are sound.
TEST(TownPlans, ANewWorldHousesEveryClassAndBuildsItsPortTowerInReachOfTheWater) {
    const fs::path dir = fs::temp_directory_path() / ("kv_plans_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::vector<AttackMap> attacks;
    for (const TownSource& source : Sources()) {
        TownPlan plan;
        std::string why;
        ASSERT_TRUE(MakeTownPlan(source, Tiles(), plan, why)) << why;
        ASSERT_TRUE(WriteTownMap(plan.lots, source.index, dir.string(), &why)) << why;
        attacks.emplace_back();
        ASSERT_TRUE(MakeAttackMap(source, plan, MakePlanGrid(plan, Tiles()), Tiles(), attacks.back(), why))
            << why;
    }
    const fs::path before = fs::current_path();
    fs::current_path(dir);  // the plain files of this folder stand in for the game folder's maps
    ASSERT_TRUE(GameFolderHasTownMaps());
    SetUpDemoWorld(0, 1300);
    fs::current_path(before);
    fs::remove_all(dir);

    constexpr int kPlaces[3] = {80, 140, 280};
    for (int t = 0; t < 20; ++t) {
        SCOPED_TRACE(t);
        CTown& town = g_Towns[t];
        ASSERT_EQ(town.m_lotMap.m_columns, 192) << "the town did not load its plan";
        int64_t capacity[3] = {};
        int houses = 0;
        std::set<uint16_t> seen;
        for (uint16_t head : {town.m_publicList, town.m_productionList, town.m_wallList})
            for (uint16_t i = head; i != 0xFFFF; i = town.m_lots[i].next) {
                ASSERT_LT(i, town.GetLotCapacity());
                ASSERT_TRUE(seen.insert(i).second) << "lot " << i << " is in two lists or a loop";
                const TownLot& lot = town.m_lots[i];
                ASSERT_LT(lot.row, town.m_lotMap.m_rows);
                ASSERT_LT(lot.column, town.m_lotMap.m_columns);
                if (lot.type >= 21 && lot.type <= 29) {
                    ++houses;
                    EXPECT_EQ(town.m_lotMap.Cell(lot.row, lot.column) & 0x3F, 11) << "a house off its lot";
                    if (lot.remaining == 0)
                        capacity[(lot.type - 21) / 3] += kPlaces[(lot.type - 21) / 3];
                }
            }
        EXPECT_GT(houses, 0);
        for (int c = 0; c < 3; ++c)
            EXPECT_GE(capacity[c], town.m_citizens[c]) << "class " << c;
        // The port tower the new game ordered stands where it fires on ships before the town.
        int towers = 0;
        for (uint16_t i = town.m_wallList; i != 0xFFFF; i = town.m_lots[i].next)
            if (town.m_lots[i].type == BT_PORT_TOWER) {
                ++towers;
                const TownLot& lot = town.m_lots[i];
                const AttackMap& a = attacks[size_t(t)];
                const int32_t d =
                    TowerWaterDistance(lot.row, lot.column, a.grid, a.offsetColumn, a.offsetRow, Tiles());
                EXPECT_GE(d, 0);
                EXPECT_LE(d, kTowerReach) << "the tower at lot " << int(lot.row) << ", " << int(lot.column);
            }
        EXPECT_EQ(towers, 1);
    }
}

}  // namespace
