// The siege over the generated town plans: in every town the posts beside the camp move along
// the road the approach paths start on, and the road leads through the gates.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CprWriter.h"
#include "TownPlan.h"
#include "TownRoads.h"
#include "TownSiegePaths.h"
#include "battle/TownSiege.h"
#include "common/FrameClock.h"
#include "common/IsoGeometry.h"
#include "session/SimulationState.h"
#include "townview/FakeTownView.h"
#include "townview/TownSiegeView.h"
#include "townview/TownSiegeViews.h"
#include "world/Town.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be read marks the test as failed but does not stop it here; the caller goes
// on with whatever bytes were read.
std::string ReadSource(const char* name) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadFileBytes(fs::path(KV_DATA_DIR) / name, bytes)) << name;
    return std::string(bytes.begin(), bytes.end());
}

// Puts the real siege views in place for as long as it lives and restores the former pointer
// afterwards. The member initialiser saves that pointer before the constructor's body overwrites
// it.
struct InstalledSiegeSeam {
    CTownSiegeViews seam;
    ITownSiegeView* previous = Views().townSiege;
    InstalledSiegeSeam() { Views().townSiege = &seam; }
    ~InstalledSiegeSeam() { Views().townSiege = previous; }
};

class TownSiegeRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSimulation();
        // A fixed clock, so that nothing the siege derives from the frame time differs between
        // runs.
        FrameClock::Set(100000);
        int line = 0;
        std::string why;
        ASSERT_TRUE(tiles.Read(ReadSource("art/tiles.txt"), line, why)) << line << ": " << why;
        ASSERT_TRUE(ReadTownSources(ReadSource("towns/towns.txt"), towns, line, why)) << line << ": " << why;
    }
    void TearDown() override { ResetSimulation(); }

    // The town's generated files as the fake view's answers, and a siege on its first gate.
    void ShowTown(const TownSource& source, const TownPlan& plan) {
        // Turns the plan into the tile layers, node paths and camp sites that the fake view hands
        // out, then sets the town's lot map and a siege whose gate is the end of the first entry
        // path.
        const PlanGrid grid = MakePlanGrid(plan, tiles);
        FakeLightningView& v = views.townView;
        v.gridWidth = int32_t(grid.columns);
        v.gridHeight = int32_t(grid.rows);
        const auto category = [&](const TownCell& cell) -> uint16_t {
            // A cell whose tile is missing from the catalogue counts as category 0.
            const TileInfo* t = tiles.ById(cell.index);
            return t ? uint16_t(t->category) : 0;
        };
        v.ground.assign(grid.layers[0].size(), 0);
        v.objects.assign(grid.layers[1].size(), 0);
        // One loop fills both layers, so the object layer must be as long as the ground layer.
        for (size_t i = 0; i < v.ground.size(); ++i) {
            v.ground[i] = category(grid.layers[0][i]);
            v.objects[i] = category(grid.layers[1][i]);
        }
        v.shownMapId = source.index;
        v.shown = true;
        // The paths' map points in the fake view's own cell geometry.
        const auto points = [&](const std::vector<GridCell>& path) {
            NodePath out;
            for (const GridCell& p : path) {
                GridCell cell;
                // Each point goes from the plan's map coordinates to a grid cell and from there to
                // the fake view's own map point, so that the siege finds the same cell when it
                // converts back.
                EXPECT_TRUE(MapToGridCell(p, cell));
                int32_t x = 0, y = 0;
                iso::CellToMap(v.CellGrid(), uint32_t(cell.column), uint32_t(cell.row), x, y);
                out.push_back({x, y});
            }
            return out;
        };
        for (int nodeClass : {1, 2, kEntryPathClass}) {
            auto& paths = v.nodePaths[{source.index, nodeClass}];
            paths.clear();
            for (const auto& path : plan.nodes[size_t(nodeClass)])
                paths.push_back(points(path));
        }
        auto& sites = v.spawnCells[{source.index, kCampSiteClass}];
        sites.clear();
        // Sites are stored as one cell number, row by row: with 100 columns, row 2 and column 7
        // give 207.
        for (const GridCell& site : plan.spawn[kCampSiteClass])
            sites.push_back(uint32_t(site.row) * grid.columns + uint32_t(site.column));

        CTown& town = g_Towns[source.index];
        town.m_lotMap = plan.lots;
        CTownSiege& siege = g_TownSieges[source.index];
        GridCell gate;
        // Without an entry path there is no gate to take, and the line below would index an empty
        // list.
        ASSERT_FALSE(plan.nodes[kEntryPathClass].empty());
        ASSERT_TRUE(MapToGridCell(plan.nodes[kEntryPathClass][0].back(), gate));
        siege.m_gateCell = {uint16_t(gate.column), uint16_t(gate.row)};
        siege.m_gateInnerCell = siege.m_gateCell;
        siege.m_marchLength = 3000;
        siege.m_setOffTime = 2000;
        siege.m_withdrawalHalf = 2400;
        siege.m_occupationLength = 2560;
        siege.m_currentTarget = CTownSiege::kNoTarget;
        siege.m_campCount = 3;
        // Packs 5 into the upper 16 bits and sets all the lower ones, which gives 0x0005FFFF.
        siege.m_attackerUnits[0] = (5u << 16) | 0xFFFF;
    }

    // Declared before seam, so the fake views are built before the siege views are installed and
    // outlive them.
    FakeViews views;
    InstalledSiegeSeam seam;
    TileCatalogue tiles;
    std::vector<TownSource> towns;
};

TEST_F(TownSiegeRoadTest, ThePostsBesideTheCampMoveAlongTheRoadInEveryTown) {
    // Guards the loop as well: with an empty list the test would pass without looking at a town.
    ASSERT_EQ(towns.size(), 20u);
    for (const TownSource& source : towns) {
        SCOPED_TRACE(source.index);
        TownPlan plan;
        std::string why;
        ASSERT_TRUE(MakeTownPlan(source, tiles, plan, why)) << why;
        ShowTown(source, plan);
        CTownSiegeView& view = g_TownSiegeViews[source.index];
        // Must follow ShowTown, because the posts come from the paths and the siege set there. The
        // view is a global, so it is reset at the end of the round.
        view.EnterView();
        FakeLightningView& v = views.townView;
        const auto ground = [&](CTownSiegeView::Cell c) {
            return v.GroundCategory(uint32_t(c.y) * uint32_t(v.gridWidth) + uint32_t(c.x));
        };
        for (int c = 0; c < 2; ++c) {
            // Each side has four post numbers, and its first and third are compared: 0 and 2 for
            // side 0, 4 and 6 for side 1.
            const CTownSiegeView::Cell a = view.PostCell(4 * c), postC = view.PostCell(4 * c + 2);
            EXPECT_FALSE(a == postC) << "post C of side " << c << " stays at its path's start";
            EXPECT_EQ(ground(postC), kRoadCategory) << "side " << c;
            // It stepped along the post direction, toward the inside.
            CTownSiegeView::Cell along = a;
            uint32_t column = uint32_t(a.x), row = uint32_t(a.y);
            bool reached = false;
            // Walks from the first post, one cell at a time, until it meets the third. StepCell
            // moves column and row in place; leaving the grid ends the test, and 100 steps without
            // a meeting count as a failure.
            for (int k = 0; k < 100 && !reached; ++k) {
                ASSERT_TRUE(iso::StepCell(v.CellGrid(), column, row, view.PostDirection(c)));
                along = {int(column), int(row)};
                reached = along == postC;
            }
            EXPECT_TRUE(reached) << "side " << c;
        }
        view.Reset();
    }
}

TEST_F(TownSiegeRoadTest, EveryGateOpeningIsRoadAndTheWallsTowersAreNot) {
    for (const TownSource& source : towns) {
        SCOPED_TRACE(source.index);
        TownPlan plan;
        std::string why;
        ASSERT_TRUE(MakeTownPlan(source, tiles, plan, why)) << why;
        const std::vector<GridCell> openings = GateOpeningCells(plan.lots, tiles);
        // An empty list would let the check below pass with nothing compared.
        ASSERT_FALSE(openings.empty());
        // In these cells the column is the lot's row and the row is the lot's column: column 5,
        // row 9 means lot row 5, column 9. The comparison further down swaps them in the same way.
        for (const GridCell& c : openings)
            EXPECT_EQ(plan.ground[size_t(c.column) * kPlanLotColumns + size_t(c.row)], PlanGround::Road);
        // Inside the first stage no street turned to road but for the openings.
        for (int row = 0; row < kPlanLotRows; ++row)
            for (int column = 0; column < kPlanLotColumns; ++column)
                if (plan.ground[size_t(row) * kPlanLotColumns + size_t(column)] == PlanGround::Road &&
                    (plan.lots.Cell(row, column) & 0x80)) {
                    const bool opening =
                        std::any_of(openings.begin(), openings.end(),
                                    [&](const GridCell& c) { return c.column == row && c.row == column; });
                    EXPECT_TRUE(opening) << "road inside the wall at lot " << row << ", " << column;
                }
    }
}

}  // namespace
