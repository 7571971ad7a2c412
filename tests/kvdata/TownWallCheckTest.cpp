// The town walls of the shipped plans, checked with the simulation's wall code: broken wall
// lines fail the check naming the cell, and a new world stands inside the first stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CprWriter.h"
#include "TownPlan.h"
#include "TownWalls.h"
#include "common/MessageSink.h"
#include "files/ArchiveFile.h"
#include "files/IniCache.h"
#include "platform/Archive.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/Town.h"
#include "world/TownLotMap.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kWallPart = 36;

std::string ReadSource(const char* name) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadFileBytes(fs::path(KV_DATA_DIR) / name, bytes)) << name;
    return std::string(bytes.begin(), bytes.end());
}

// Town 0's plan, made once.
const TownPlan& Plan() {
    static const TownPlan plan = [] {
        TileCatalogue tiles;
        int line = 0;
        std::string why;
        EXPECT_TRUE(tiles.Read(ReadSource("art/tiles.txt"), line, why)) << why;
        std::vector<TownSource> towns;
        EXPECT_TRUE(ReadTownSources(ReadSource("towns/towns.txt"), towns, line, why)) << why;
        TownPlan p;
        EXPECT_TRUE(MakeTownPlan(towns.at(0), tiles, p, why)) << why;
        return p;
    }();
    return plan;
}

std::string At(int row, int column) {
    return "row " + std::to_string(row) + " column " + std::to_string(column);
}

TEST(TownWallCheck, BrokenWallLinesFailNamingTheCell) {
    const CTownLotMap& good = Plan().lots;
    std::string why;
    uint32_t room = 0, queue = 0;
    ASSERT_TRUE(CheckTownWalls(good, why, room, queue)) << why;
    EXPECT_EQ(queue, 4u * (96 + 192));

    CWaypointList path;
    good.TraceWallPath(0, path);
    ASSERT_GT(path.Count(), 20u);
    // A part in the middle of a straight run of the first stage, and a cell of each gate code.
    uint32_t middle = 0;
    for (uint32_t i = 2; i + 2 < path.Count() && middle == 0; ++i)
        if (path[i - 1].kind == kWallPart && path[i].kind == kWallPart && path[i + 1].kind == kWallPart &&
            path[i - 1].orientation == path[i].orientation && path[i].orientation == path[i + 1].orientation)
            middle = i;
    ASSERT_NE(middle, 0u);
    const WallPathEntry gapAt = path[middle];
    std::pair<int, int> code7{-1, -1}, code9{-1, -1};
    for (int r = 0; r < good.m_rows; ++r)
        for (int c = 0; c < good.m_columns; ++c) {
            if (good.Cell(r, c) == 7 && code7.first < 0)
                code7 = {r, c};
            if (good.Cell(r, c) == 9 && code9.first < 0)
                code9 = {r, c};
        }
    ASSERT_GE(code7.first, 0);
    ASSERT_GE(code9.first, 0);
    // A cell far from any line: open ground outside the wall; and the plan's centre.
    std::pair<int, int> outside{-1, -1};
    for (int r = 0; r < good.m_rows && outside.first < 0; ++r)
        for (int c = 0; c < good.m_columns && outside.first < 0; ++c)
            if (good.Cell(r, c) == 32)
                outside = {r, c};
    ASSERT_GE(outside.first, 0);
    const TownPoint centre = good.m_points[0];

    struct Case {
        const char* fault;
        int row, column;
        uint8_t value;
        std::string names;
    };
    const Case cases[] = {
        {"a gap", gapAt.row, gapAt.column, 32, "gap at " + At(gapAt.row, gapAt.column)},
        {"a turn-and-gate code for the other direction", code7.first, code7.second, 9,
         "the code 9 at " + At(code7.first, code7.second)},
        {"a gate code for the other direction", code9.first, code9.second, 7,
         "the code 7 at " + At(code9.first, code9.second)},
        {"a gate code off the line", outside.first, outside.second, 8,
         At(outside.first, outside.second) + " (code 8)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        CTownLotMap broken = good;
        broken.Cell(c.row, c.column) = c.value;
        EXPECT_FALSE(CheckTownWalls(broken, why, room, queue));
        EXPECT_NE(why.find(c.names), std::string::npos) << why << " / wanted: " << c.names;
    }
    // An entry point off the line, and a town without a first stage.
    CTownLotMap moved = good;
    moved.m_entryPoints[0] = centre;
    EXPECT_FALSE(CheckTownWalls(moved, why, room, queue));
    EXPECT_NE(why.find("wall stage 0: its entry point (" + At(centre.row, centre.column)), std::string::npos)
        << why;
    CTownLotMap none = good;
    none.m_entryPoints[0] = TownPoint{};
    EXPECT_FALSE(CheckTownWalls(none, why, room, queue));
}

// Every town's three arrival paths and three through paths (node classes 1 and 2) cross its
// first wall stage through a gate: each passes its middle piece, where the street goes through.
TEST(TownWallCheck, EveryArrivalAndThroughPathPassesAGateOfTheFirstStage) {
    TileCatalogue tiles;
    int line = 0;
    std::string why;
    ASSERT_TRUE(tiles.Read(ReadSource("art/tiles.txt"), line, why)) << why;
    std::vector<TownSource> towns;
    ASSERT_TRUE(ReadTownSources(ReadSource("towns/towns.txt"), towns, line, why)) << why;
    for (const TownSource& source : towns) {
        SCOPED_TRACE(source.index);
        TownPlan plan;
        ASSERT_TRUE(MakeTownPlan(source, tiles, plan, why)) << why;
        CWaypointList path;
        plan.lots.TraceWallPath(0, path);
        // The middle pieces' map positions (lot row, column = grid column, row).
        std::vector<GridCell> middles;
        for (const WallPathEntry& e : path)
            if (e.kind != kWallPart) {
                const int side = e.kind == 37 ? 1 : -1;
                middles.push_back(GridCellToMap({e.row + side, e.column - 2}));
            }
        ASSERT_FALSE(middles.empty());
        for (int nodeClass : {1, 2}) {
            ASSERT_EQ(plan.nodes[size_t(nodeClass)].size(), 3u);
            for (const std::vector<GridCell>& points : plan.nodes[size_t(nodeClass)]) {
                // The nearest a segment of the path comes to a middle piece.
                double nearest = 1e9;
                for (size_t i = 0; i + 1 < points.size(); ++i)
                    for (const GridCell& m : middles) {
                        const double ax = points[i].column, ay = points[i].row;
                        const double bx = points[i + 1].column, by = points[i + 1].row;
                        const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
                        const double t =
                            len > 0 ? std::clamp(((m.column - ax) * dx + (m.row - ay) * dy) / len, 0.0, 1.0)
                                    : 0.0;
                        nearest = std::min(nearest, std::hypot(ax + t * dx - m.column, ay + t * dy - m.row));
                    }
                EXPECT_LT(nearest, 20.0) << "class " << nodeClass << " path misses every gate";
            }
        }
    }
}

// The siege machines roll down the middle of the street between an arrival path and its
// through path run backwards: through path p is arrival path p's other lane, point by point
// beside it.
TEST(TownWallCheck, ThroughPathsRunBesideTheirArrivals) {
    TileCatalogue tiles;
    int line = 0;
    std::string why;
    ASSERT_TRUE(tiles.Read(ReadSource("art/tiles.txt"), line, why)) << why;
    std::vector<TownSource> towns;
    ASSERT_TRUE(ReadTownSources(ReadSource("towns/towns.txt"), towns, line, why)) << why;
    for (const TownSource& source : towns) {
        SCOPED_TRACE(source.index);
        TownPlan plan;
        ASSERT_TRUE(MakeTownPlan(source, tiles, plan, why)) << why;
        const auto cellOf = [](const GridCell& point) {
            GridCell cell;
            EXPECT_TRUE(MapToGridCell(point, cell));
            return cell;
        };
        for (size_t p = 0; p < 3; ++p) {
            const auto& in = plan.nodes[1][p];
            const auto& out = plan.nodes[2][p];
            ASSERT_EQ(in.size(), out.size()) << "path " << p;
            for (size_t k = 0; k < in.size(); ++k) {
                const GridCell a = cellOf(in[k]), b = cellOf(out[out.size() - 1 - k]);
                EXPECT_LE(std::abs(a.column - b.column) + std::abs(a.row - b.row), 2)
                    << "path " << p << " point " << k;
            }
        }
    }
}

// A new world builds every town's first stage from the shipped maps: its parts and gates stand
// on the line as the tracer gives it, the entry point is used, and the inside the fill finds
// with the wall standing is the inside the map was shipped with.
class ShippedWalls : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldCwd = fs::current_path();
        fs::current_path(KV_GAME_DIR);
        g_IniCache.Clear();
        m_oldReceiver = SetMessageReceiver([](const std::string&) {});
        m_container = kvplat::ArcCreateContainerEx("wall-test", 0);
        ASSERT_NE(m_container, nullptr);
        ASSERT_TRUE(kvplat::ArcAppendArchive(m_container, "kvarch0_eng_demo.cpr"));
        m_oldContainer = g_GameArchiveContainer;
        g_GameArchiveContainer = m_container;
        ResetSimulation();
    }
    void TearDown() override {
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

TEST_F(ShippedWalls, ANewWorldBuildsEveryTownsFirstStageAndTheInsideIsTheMapsCore) {
    CGameSession session;
    GameCommand command{};
    session.SetUpNewWorld(command);
    for (int t = 0; t < kTownCount; ++t) {
        SCOPED_TRACE(t);
        const CTown& town = g_Towns[t];
        CTownLotMap shipped;
        ASSERT_TRUE(shipped.LoadFromFile(t));
        CWaypointList path;
        shipped.TraceWallPath(0, path);
        ASSERT_GT(path.Count(), 0u);
        EXPECT_FALSE(town.m_lotMap.HasEntryPoint(0)) << "the first stage is used";
        // The count starts at 1 for a town without a wall; a part adds 1, a gate 3.
        EXPECT_EQ(town.m_wallSize, 1 + path.Count() - path.m_second + 3 * path.m_second);
        for (const WallPathEntry& e : path)
            EXPECT_EQ(town.m_lotMap.Cell(e.row, e.column) & 0x3F, 5)
                << "built wall at " << At(e.row, e.column);
        // The fill with the wall standing gives the shipped inside bits, and every house lot
        // of the map lies inside.
        CTownLotMap filled = town.m_lotMap;
        filled.MarkInsideWall();
        size_t houseLots = 0;
        for (int r = 0; r < filled.m_rows; ++r)
            for (int c = 0; c < filled.m_columns; ++c) {
                ASSERT_EQ(filled.Cell(r, c) & 0x80, shipped.Cell(r, c) & 0x80) << At(r, c);
                if ((shipped.Cell(r, c) & 0xE3) == 0xA0 + (shipped.Cell(r, c) & 3) &&
                    (shipped.Cell(r, c) & 3)) {
                    ++houseLots;
                    EXPECT_TRUE(filled.Cell(r, c) & 0x80) << "house lot at " << At(r, c);
                }
            }
        EXPECT_GT(houseLots, 0u);
    }
}

}  // namespace
