// The navigation data that kvdata makes: a small walled sea planned, written, loaded by the
// router and sailed across; the shipped data's 380 fixed routes sailed to their harbours; the
// shipped name lists as the name generator reads them; the shipped town maps as a new game
// loads them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CprWriter.h"
#include "NavPlan.h"
#include "TownMapWriter.h"
#include "TownPlan.h"
#include "common/ByteIO.h"
#include "common/Indexes.h"
#include "common/MessageSink.h"
#include "files/ArchiveFile.h"
#include "files/IniCache.h"
#include "fleet/Fleet.h"
#include "fleet/Ship.h"
#include "fleet/TownChartPoints.h"
#include "platform/Archive.h"
#include "session/SimulationState.h"
#include "world/BuildingTypes.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/World.h"

namespace fs = std::filesystem;

namespace {

// 40 x 30 cells of sea with a wall of land down column 20 that leaves a gap in rows 26..28.
NavGrid WalledGrid() {
    NavGrid grid;
    grid.width = 40;
    grid.height = 30;
    grid.cells.assign(size_t(40) * 30, kWater);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool edge = x == 0 || y == 0 || x == 39 || y == 29;
            const bool wall = x == 20 && (y < 26 || y > 28);
            if (edge || wall)
                grid.cells[size_t(y) * 40 + size_t(x)] = kLand;
        }
    }
    return grid;
}

// Runs in a folder of its own (the router reads the INI and files of the current folder) and
// collects the simulation's messages.
class NavDataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() / ("kv_navdata_" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_oldCwd = fs::current_path();
        fs::current_path(m_folder);
        g_IniCache.Clear();
        m_oldReceiver = SetMessageReceiver([](const std::string&) {});
        ResetSimulation();
    }
    void TearDown() override {
        g_SeaRouter.FreeArrays();
        ResetSimulation();
        SetMessageReceiver(m_oldReceiver);
        fs::current_path(m_oldCwd);
        g_IniCache.Clear();
        fs::remove_all(m_folder);
    }
    fs::path m_folder, m_oldCwd;
    MessageReceiver m_oldReceiver;
};

int32_t Fixed(int32_t pixel) { return pixel * 65536; }

// Sails the ship along its route until it stops; the ticks it took (0 when it never stopped).
uint32_t SailToTheEnd(CShip& s, uint16_t index, uint32_t most) {
    for (uint32_t ticks = 1; ticks <= most; ++ticks) {
        ++g_World.m_tick;
        if (!s.MoveStep(index))
            return ticks;
    }
    return 0;
}

TEST_F(NavDataFolder, AWalledSeaIsPlannedLoadedAndSailedAcross) {
    NavDataSet set;
    NavPlanCounts counts;
    SourceError error;
    ASSERT_TRUE(PlanNavigation(WalledGrid(), {}, set, counts, error)) << error.Text();
    const NavFindings findings = CheckNavigation(set);
    EXPECT_TRUE(findings.errors.empty()) << findings.errors.front();
    EXPECT_TRUE(findings.legErrors.empty()) << findings.legErrors.front();

    // The four files hold exactly what their headers give.
    std::vector<uint8_t> images[4];
    EncodeNavData(set, images);
    const size_t n = set.navPoints.size();
    EXPECT_EQ(images[0].size(), 4u + size_t(set.width) * set.height);
    EXPECT_EQ(images[1].size(), 4u + 4u * n);
    EXPECT_EQ(images[2].size(), 6u * n * n);
    size_t routeBytes = 0;
    for (const auto& r : set.fixedRoutes)
        routeBytes += 4 + 4 * r.size();
    EXPECT_EQ(images[3].size(), routeBytes);

    std::string why;
    ASSERT_TRUE(WriteNavData(set, m_folder.string(), &why)) << why;
    g_IniCache.Clear();
    ASSERT_TRUE(g_SeaRouter.Load().ok);
    EXPECT_TRUE(g_SeaRouter.IsLoaded());

    // From the top left to the top right: the way goes down through the gap.
    const RoutePoint a = CSeaRouter::CellToMap({5, 5}), b = CSeaRouter::CellToMap({35, 5});
    bool fixed = true;
    RoutePointList* route = g_SeaRouter.BuildFreePointRoute(a, b, fixed);
    ASSERT_FALSE(fixed);
    ASSERT_NE(route, nullptr);
    const RoutePoint gapTop = CSeaRouter::CellToMap({20, 25});
    bool belowTheWall = false;
    for (const RoutePoint& p : route->m_points)
        belowTheWall |= p.y > gapTop.y;
    EXPECT_TRUE(belowTheWall);
    EXPECT_EQ(route->m_points.front(), a);
    EXPECT_EQ(route->m_points.back(), b);

    uint16_t i = kNone16;
    CShip& s = *g_Fleet.CreateShip(i, 0, NEW_SHIP_PIRATE);
    s.m_state = kShipStateAtSea;
    s.m_currentTown = s.m_destTown = kNone8;
    s.m_maxHull = s.m_hull = 1000;
    s.m_x = Fixed(a.x);
    s.m_y = Fixed(a.y);
    s.m_route = route;
    s.m_routeOwned = 1;
    EXPECT_GT(SailToTheEnd(s, i, 20000), 0u);
    EXPECT_EQ(s.m_x >> 16, b.x);  // a point at sea keeps the fractions of the last step
    EXPECT_EQ(s.m_y >> 16, b.y);
}

// The game folder the build made, with its archives mounted as the game mounts them.
class ShippedData : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldCwd = fs::current_path();
        fs::current_path(KV_GAME_DIR);
        g_IniCache.Clear();
        m_oldReceiver = SetMessageReceiver([](const std::string&) {});
        m_container = kvplat::ArcCreateContainerEx("navdata-test", 0);
        ASSERT_NE(m_container, nullptr);
        ASSERT_TRUE(kvplat::ArcAppendArchive(m_container, "kvarch0_eng_demo.cpr"));
        m_oldContainer = g_GameArchiveContainer;
        g_GameArchiveContainer = m_container;
        ResetSimulation();
    }
    void TearDown() override {
        g_SeaRouter.FreeArrays();
        ResetSimulation();
        g_GameArchiveContainer = m_oldContainer;
        if (m_container)
            kvplat::ArcReleaseContainer(m_container);
        SetMessageReceiver(m_oldReceiver);
        fs::current_path(m_oldCwd);
        g_IniCache.Clear();
    }
    fs::path m_oldCwd;
    MessageReceiver m_oldReceiver;
    kvplat::ArcContainer* m_container = nullptr;
    kvplat::ArcContainer* m_oldContainer = nullptr;
};

// A snaikka puts to sea in each town for each other town, sails the router's fixed route and
// docks in its destination's harbour.
TEST_F(ShippedData, EveryFixedRouteArrivesAtItsHarbour) {
    const RouterLoadResult loaded = g_SeaRouter.Load();
    ASSERT_TRUE(loaded.ok) << loaded.reason;
    ASSERT_NE(g_World.AddTrader(0, 0, 0, 0), kNone16);
    int arrived = 0;
    for (int from = 0; from < kTownCount; ++from) {
        for (int to = 0; to < kTownCount; ++to) {
            if (from == to)
                continue;
            uint16_t i = kNone16;
            CShip& s = *g_Fleet.CreateShip(i, static_cast<uint8_t>(from), NEW_SHIP_IN_PORT);
            s.m_owner = 0;
            s.m_capacity = 10000;
            s.m_maxHull = s.m_hull = 100000;
            s.m_destTown = static_cast<uint8_t>(to);
            g_Fleet.RemoveFromPortList(i);
            g_Fleet.PutShipToSea(i);
            ASSERT_NE(s.m_route, nullptr);
            const uint32_t ticks = SailToTheEnd(s, i, 200000);
            const TownChartPoint& h = g_TownChartPoints[to];
            const bool docked = ticks > 0 && s.m_currentTown == to && s.m_x == Fixed(h.harbourX) &&
                                s.m_y == Fixed(h.harbourY);
            EXPECT_TRUE(docked) << "route " << from << " -> " << to;
            arrived += docked;
            g_Fleet.RemoveShip(i);
        }
    }
    EXPECT_EQ(arrived, 380);
}

TEST_F(ShippedData, TheNameListsLoadWithTheirCountsAndNames) {
    CNameGenerator names;
    names.LoadFromIni();
    EXPECT_EQ(names.GetMaleCount(), 80);
    EXPECT_EQ(names.GetFemaleCount(), 80);
    EXPECT_EQ(names.GetFamilyCount(), 80);
    EXPECT_EQ(names.GetFamilyAndPirateCount(), 86);
    EXPECT_EQ(names.GetShipNameCount(), 300);

    struct Case {
        const char* list;
        int index;
        const char* name;
    };
    const Case cases[] = {
        {"first", 0x00, "Arnold"},     {"first", 0x09, "J\xFCrgen"},  // CP1252 kept
        {"first", 0x4F, "Gunter"},     {"first", 0x80, "Adelheid"},
        {"first", 0x85, "Friederike"}, {"family", 0, "Ackerhof"},
        {"family", 79, "Zitterbeck"},  {"family", 82, "Nebelwolf"},  // the third pirate
        {"family", 85, "Rabenfurcht"}, {"ship", 0, "Brave Gull"},
        {"ship", 299, "Fair Tide"},
    };
    for (const Case& c : cases) {
        const std::string list = c.list;
        const char* got = list == "first"    ? names.GetFirstName(static_cast<uint8_t>(c.index))
                          : list == "family" ? names.GetFamilyName(static_cast<uint8_t>(c.index))
                                             : names.GetShipName(static_cast<uint16_t>(c.index));
        EXPECT_STREQ(got, c.name) << c.list << " " << c.index;
    }
    std::set<std::string> ships;
    for (uint16_t k = 0; k < names.GetShipNameCount(); ++k)
        ships.insert(names.GetShipName(k));
    EXPECT_EQ(ships.size(), 300u);
}

// Each town loads the plan generated for it from data/towns, and a new game's searches find room
// on it: a house near the church, a production building near the centre, a fisherman's site,
// and the entry points of its wall's stages.
TEST_F(ShippedData, EachTownLoadsThePlanMadeForIt) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadFileBytes(fs::path(KV_DATA_DIR) / "art/tiles.txt", bytes));
    TileCatalogue tiles;
    int line = 0;
    std::string why;
    ASSERT_TRUE(tiles.Read(std::string(bytes.begin(), bytes.end()), line, why)) << line << ": " << why;
    ASSERT_TRUE(ReadFileBytes(fs::path(KV_DATA_DIR) / "towns/towns.txt", bytes));
    std::vector<TownSource> sources;
    ASSERT_TRUE(ReadTownSources(std::string(bytes.begin(), bytes.end()), sources, line, why))
        << line << ": " << why;
    for (int t = 0; t < kTownCount; ++t) {
        SCOPED_TRACE(t);
        TownPlan plan;
        ASSERT_TRUE(MakeTownPlan(sources[static_cast<size_t>(t)], tiles, plan, why)) << why;

        CTown& town = g_Towns[t];
        town.ResetLots(static_cast<uint8_t>(t));
        const CTownLotMap& map = town.m_lotMap;
        EXPECT_EQ(map.m_cells, plan.lots.m_cells);
        EXPECT_EQ(map.m_rows, plan.lots.m_rows);
        for (int p = 0; p < 8; ++p)
            EXPECT_EQ(map.m_points[p], plan.lots.m_points[p]) << "point " << p;

        int row = map.m_points[3].row, column = map.m_points[3].column;
        EXPECT_TRUE(map.FindBuildSite(row, column, BT_GABLED_HOUSE, 32, false));
        row = map.m_points[0].row;
        column = map.m_points[0].column;
        EXPECT_TRUE(map.FindBuildSite(row, column, 3, 32, false));
        EXPECT_TRUE(map.FindShoreSite(row, column));
        // Every town has the first stage of its wall; the later ones where the map has room.
        EXPECT_TRUE(map.HasEntryPoint(0));
        for (int stage = 0; stage < 4; ++stage)
            EXPECT_EQ(map.m_entryPoints[stage], plan.lots.m_entryPoints[stage]) << "stage " << stage;
    }
}

}  // namespace
