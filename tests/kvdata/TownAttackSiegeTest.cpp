// The attack maps and the siege's path data of the shipped town plans: every town's files pass
// their checks and give the battle and the siege what they take from them, and the checks
// refuse each fault they are there for, naming the town.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "CprWriter.h"
#include "TownAttackMap.h"
#include "TownPlan.h"
#include "TownRoads.h"
#include "TownSiegePaths.h"
#include "TownTowerReach.h"
#include "common/IsoGeometry.h"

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

using Nodes = std::array<std::vector<std::vector<GridCell>>, 6>;
using Spawn = std::array<std::vector<GridCell>, 5>;

// One town's files as the game reads them.
struct TownFiles {
    TownPlan plan;
    PlanGrid grid;
    Spawn spawn;
    Nodes nodes;
    PlanGrid attack;
    int32_t dx = 0, dy = 0;
    Nodes shore;
};

TownFiles Files(const TownSource& source) {
    TownFiles f;
    std::string why;
    EXPECT_TRUE(MakeTownPlan(source, Tiles(), f.plan, why)) << why;
    EXPECT_TRUE(DecodeGridFile(EncodeGridFile(MakePlanGrid(f.plan, Tiles())), f.grid));
    EXPECT_TRUE(DecodeSpawnFile(EncodeSpawnFile(f.plan), f.spawn));
    EXPECT_TRUE(DecodeNodeFile(EncodeNodeFile(f.plan), f.nodes));
    AttackMap map;
    EXPECT_TRUE(MakeAttackMap(source, f.plan, f.grid, Tiles(), map, why)) << why;
    EXPECT_TRUE(DecodeAttackGridFile(EncodeAttackGridFile(map), f.attack, f.dx, f.dy));
    EXPECT_TRUE(DecodeNodeFile(EncodeAttackNodeFile(map), f.shore));
    return f;
}

iso::Grid AttackGeometry() {
    iso::Grid g;
    g.tileWidth = 34;
    g.tileHeight = 21;
    g.downX = 17;
    g.downY = 11;
    g.columns = kAttackMapColumns;
    g.rows = kAttackMapRows;
    return g;
}

// The ground category of the attack map under a point of the battle's plane.
int AttackGroundAt(const TownFiles& f, int32_t x, int32_t y) {
    uint32_t column = 0, row = 0;
    if (!iso::MapToCell(AttackGeometry(), x, y * 11 / 17, column, row))
        return -1;
    const TileInfo* t = Tiles().ById(f.attack.layers[0][size_t(row) * f.attack.columns + column].index);
    return t ? int(t->category) : -1;
}

TEST(TownAttackSiege, ShippedTownsGiveTheBattleAndTheSiegeWhatTheyTake) {
    for (const TownSource& source : Sources()) {
        SCOPED_TRACE(source.index);
        const TownFiles f = Files(source);
        std::string why;
        EXPECT_TRUE(CheckSiegePaths(source.index, f.plan.lots, f.grid, f.spawn, f.nodes, Tiles(), why))
            << why;
        EXPECT_TRUE(
            CheckAttackMap(source.index, f.plan.lots, f.grid, f.attack, f.dx, f.dy, f.shore, Tiles(), why))
            << why;

        // The siege walks from the first entry path's first point toward its second, over the
        // street and into the closed gate: every cell up to the gate is street outside the wall.
        const auto& entry = f.nodes[kEntryPathClass];
        ASSERT_GE(entry.size(), 1u);
        EXPECT_LE(entry.size(), 3u);
        {
            GridCell p0, p1;
            ASSERT_TRUE(MapToGridCell(entry[0][0], p0));
            ASSERT_TRUE(MapToGridCell(entry[0][1], p1));
            const uint8_t direction = entry[0][0].column < entry[0][1].column
                                          ? (entry[0][0].row < entry[0][1].row ? 0x60 : 0x20)
                                          : (entry[0][0].row < entry[0][1].row ? 0xA0 : 0xE0);
            iso::Grid g = AttackGeometry();
            g.columns = f.grid.columns;
            g.rows = f.grid.rows;
            uint32_t column = uint32_t(p0.column), row = uint32_t(p0.row);
            int steps = 0;
            while (!(column == uint32_t(p1.column) && row == uint32_t(p1.row)) && steps < 40) {
                const uint8_t lot = f.plan.lots.Cell(int(column), int(row));
                EXPECT_EQ(lot & 0x1F, 1) << "off the street at step " << steps;
                EXPECT_EQ(lot & 0x80, 0) << "inside the wall at step " << steps;
                ASSERT_TRUE(iso::StepCell(g, column, row, direction));
                ++steps;
            }
            EXPECT_LT(steps, 40) << "the walk does not reach the gate";
            EXPECT_GE(steps, 2);
        }
        // A camp near each approach path's start, as the siege looks for its camp points.
        for (const auto& approach : f.nodes[1]) {
            GridCell start;
            ASSERT_TRUE(MapToGridCell(approach.front(), start));
            int64_t nearest = INT64_MAX;
            for (const GridCell& site : f.spawn[kCampSiteClass]) {
                const int64_t dy = site.row - start.row, dx = 2 * int64_t(site.column - start.column);
                nearest = std::min(nearest, dx * dx + dy * dy);
            }
            // An arrival from the shore (to a gate whose street ends at the water) starts on the
            // narrow land by the water, and its camp may lie a little further off.
            const bool atEdge = start.column <= 1 || start.row <= 3 ||
                                start.column + 2 >= int(f.grid.columns) || start.row + 4 >= int(f.grid.rows);
            EXPECT_LT(nearest, atEdge ? 1225 : 2500) << "no camp site near the approach path's start";
        }
        EXPECT_LE(f.spawn[kCampSiteClass].size(), 18u);

        // The battle's two sides first line up 300 units either way of the plane's centre, along
        // the offset's direction: both first rows lie on open water.
        const int64_t a = f.dy, b = -2 * int64_t(f.dx);
        const int64_t c = int64_t(std::sqrt(double(a * a + b * b)));
        ASSERT_GT(c, 0);
        const int64_t e = a * -256 / c, d = b * 256 / c;
        for (int side : {1, -1}) {
            const int32_t x = int32_t(2108 + side * ((d * 300) >> 8)),
                          y = int32_t(1870 + side * ((e * 300) >> 8));
            EXPECT_EQ(AttackGroundAt(f, x, y), 14)
                << "side " << (side > 0 ? "A" : "B") << " at " << x << ", " << y;
        }
        // The shore runs from one edge of the map to another.
        ASSERT_EQ(f.shore[kShoreClass].size(), 1u);
        const auto nearEdge = [&](GridCell point) {
            GridCell cell;
            uint32_t column = 0, row = 0;
            iso::MapToCell(AttackGeometry(), point.column, point.row, column, row);
            cell = {int32_t(column), int32_t(row)};
            return cell.column <= 3 || cell.row <= 6 || cell.column >= int32_t(kAttackMapColumns) - 4 ||
                   cell.row >= int32_t(kAttackMapRows) - 7;
        };
        EXPECT_TRUE(nearEdge(f.shore[kShoreClass][0].front()));
        EXPECT_TRUE(nearEdge(f.shore[kShoreClass][0].back()));
    }
}

TEST(TownAttackSiege, ChecksRefuseBrokenFilesNamingTheTown) {
    constexpr int kTown = 3;
    const TownFiles good = Files(Sources()[kTown]);
    // A cell of the town's square (inside the wall) and of open water on the attack map.
    GridCell square{-1, -1};
    for (uint32_t r = 0; r < good.grid.rows && square.column < 0; ++r)
        for (uint32_t c = 0; c < good.grid.columns && square.column < 0; ++c)
            if (Tiles().ById(good.grid.layers[0][r * good.grid.columns + c].index)->category == 25)
                square = {int32_t(c), int32_t(r)};
    ASSERT_GE(square.column, 0);

    struct Case {
        const char* fault;
        void (*breakIt)(TownFiles&, GridCell square);
        const char* message;
    };
    const Case cases[] = {
        {"the attack map shifted by two rows", [](TownFiles& f, GridCell) { f.dy += 2; },
         "the harbour's cell"},
        {"an odd row offset", [](TownFiles& f, GridCell) { f.dy += 1; }, "is odd"},
        {"the towers' field off the map", [](TownFiles& f, GridCell) { f.dy += 200; }, "lies off the map"},
        {"a smaller map",
         [](TownFiles& f, GridCell) {
             f.attack.rows = 100;
             for (auto& layer : f.attack.layers)
                 layer.resize(size_t(f.attack.columns) * 100);
         },
         "not the battle's 124 x 220"},
        {"no shore path", [](TownFiles& f, GridCell) { f.shore[kShoreClass].clear(); },
         "holds no shore path"},
        {"a shore point on land",
         [](TownFiles& f, GridCell) {
             f.shore[kShoreClass][0][3].row += 600;  // 600 map pixels inland of the shore
         },
         "shore path 0 leaves the water"},
        {"no entry path", [](TownFiles& f, GridCell) { f.nodes[kEntryPathClass].clear(); },
         "holds no siege entry path"},
        {"an entry path short of the gate",
         [](TownFiles& f, GridCell) {
             f.nodes[kEntryPathClass][0].back() = f.nodes[kEntryPathClass][0].front();
         },
         "entry path 0 does not end at a gate"},
        {"an entry path starting inside",
         [](TownFiles& f, GridCell inner) { f.nodes[kEntryPathClass][0].front() = GridCellToMap(inner); },
         "entry path 0 does not start on walkable ground outside the wall"},
        {"no camp site", [](TownFiles& f, GridCell) { f.spawn[kCampSiteClass].clear(); },
         "spawn class 4 holds no camp site"},
        {"a camp site on the square",
         [](TownFiles& f, GridCell inner) { f.spawn[kCampSiteClass][0] = inner; }, "is not open ground"},
        {"a camp site inside the wall",
         [](TownFiles& f, GridCell) {
             // Free ground inside the wall: the house ground by the square.
             for (uint32_t r = 0; r < f.grid.rows; ++r)
                 for (uint32_t c = 0; c < f.grid.columns; ++c)
                     if ((f.plan.lots.Cell(int(c), int(r)) & 0xA0) == 0xA0 &&
                         f.grid.layers[1][r * f.grid.columns + c].index == 0 &&
                         Tiles().ById(f.grid.layers[0][r * f.grid.columns + c].index)->category == 40) {
                         f.spawn[kCampSiteClass][0] = {int32_t(c), int32_t(r)};
                         return;
                     }
         },
         "lies inside the wall"},
        {"a gate opening on plain ground",
         [](TownFiles& f, GridCell) {
             const GridCell c = GateOpeningCells(f.plan.lots, Tiles()).front();
             f.grid.layers[0][size_t(c.row) * f.grid.columns + size_t(c.column)].index = 1;
         },
         "is not on road (ground 24)"},
        {"the approach roads paved as streets",
         [](TownFiles& f, GridCell) {
             const std::vector<GridCell> openings = GateOpeningCells(f.plan.lots, Tiles());
             for (uint32_t r = 0; r < f.grid.rows; ++r)
                 for (uint32_t c = 0; c < f.grid.columns; ++c) {
                     TownCell& cell = f.grid.layers[0][r * f.grid.columns + c];
                     const bool opening =
                         std::any_of(openings.begin(), openings.end(), [&](const GridCell& o) {
                             return o.column == int32_t(c) && o.row == int32_t(r);
                         });
                     if (!opening && Tiles().ById(cell.index)->category == kRoadCategory)
                         cell.index = 20;
                 }
         },
         "so the siege's post stays put"},
    };
    std::string why;
    ASSERT_TRUE(CheckSiegePaths(kTown, good.plan.lots, good.grid, good.spawn, good.nodes, Tiles(), why))
        << why;
    ASSERT_TRUE(CheckAttackMap(kTown, good.plan.lots, good.grid, good.attack, good.dx, good.dy, good.shore,
                               Tiles(), why))
        << why;
    ASSERT_TRUE(CheckTownRoads(kTown, good.plan.lots, good.grid, good.nodes, Tiles(), why)) << why;
    int32_t reach = 0;
    ASSERT_TRUE(CheckTowerReach(kTown, good.plan.lots, good.attack, good.dx, good.dy, Tiles(), reach, why))
        << why;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TownFiles f = good;
        c.breakIt(f, square);
        std::string message;
        int32_t distance = 0;
        const bool ok =
            CheckSiegePaths(kTown, f.plan.lots, f.grid, f.spawn, f.nodes, Tiles(), message) &&
            CheckAttackMap(kTown, f.plan.lots, f.grid, f.attack, f.dx, f.dy, f.shore, Tiles(), message) &&
            CheckTownRoads(kTown, f.plan.lots, f.grid, f.nodes, Tiles(), message) &&
            CheckTowerReach(kTown, f.plan.lots, f.attack, f.dx, f.dy, Tiles(), distance, message);
        EXPECT_FALSE(ok);
        EXPECT_NE(message.find("town 3"), std::string::npos) << "got: " << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << "got: " << message;
    }

    // The free ground inside the wall offering the towers' class again, as far from the harbour
    // as the core's houses: town 0's search from the church stops by the church, out of reach.
    TownFiles far = Files(Sources()[0]);
    ASSERT_TRUE(CheckTowerReach(0, far.plan.lots, far.attack, far.dx, far.dy, Tiles(), reach, why)) << why;
    for (uint8_t& cell : far.plan.lots.m_cells)
        if ((cell & 0xA0) == 0xA0)
            cell |= 4;
    EXPECT_FALSE(CheckTowerReach(0, far.plan.lots, far.attack, far.dx, far.dy, Tiles(), reach, why));
    EXPECT_GT(reach, kTowerReach);
    EXPECT_NE(why.find("town 0: the new game's port tower stands"), std::string::npos) << why;
}

}  // namespace
