// The attack maps as the game reads them from the game folder: the view takes every town's attack
// offset from the attack map's grid file (and the battle's own reader the same), and a town
// shown on its attack map has its port towers and its harbour at that offset, where the lot
// cells plus the offset put them. The siege's path data reach the view with the town: its entry
// paths lead through the gates the new game built, its camp sites lie on open ground. The first
// town's waterfront, as the view draws it at the start of an attack, is written to
// build/shots/townattack-map.png for review.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

#include "2DLib/GraphicsArchives.h"
#include "2DLib/ScreenList.h"
#include "battle/AttackMapData.h"
#include "drawables/DrawFixture.h"
#include "kvdriver/DemoWorld.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/DisplayWindow.h"
#include "platform/InputScript.h"
#include "session/SimulationState.h"
#include "townview/LightningView.h"
#include "townview/TileTextureCache.h"
#include "townview/TownMap.h"
#include "townview/TownViewPorts.h"
#include "world/BuildingTypes.h"
#include "world/Town.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPortTowerCategory = 41;
constexpr uint32_t kShipyardCategory = 1;
constexpr uint32_t kHarbourmasterCategory = 21;

class TownAttackMapShot : public DrawTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists("kvarch0_eng_demo.cpr")) << "not run in a game folder";
        DrawTest::SetUp();
        MountArchives("kvarch%d_eng_demo.cpr");
        ResetSimulation();
        ASSERT_TRUE(GameFolderHasTownMaps());
        SetUpDemoWorld(0, 1300, false);
        m_view = std::make_unique<CLightningView>();
        m_map = std::make_unique<CTownMap>();
        g_TownView = m_view.get();
        g_TownMap = m_map.get();
        m_map->SetPosition(600, 40, 0);
        m_map->SetSize(200, 200, 0);
        m_view->SetPosition(0, 0, 0);
        m_view->SetSize(800, 600, 0);
        ASSERT_TRUE(m_view->LoadData());
        // The towns place their buildings through the seam.
        InstallPorts(m_view.get(), nullptr, nullptr);
    }
    void TearDown() override {
        ResetPorts();
        g_TownMap = nullptr;
        g_TownView = nullptr;
        m_map.reset();
        m_view.reset();
        TileTextureCache::FreeAll();
        UnmountArchives();
        ResetSimulation();
        DrawTest::TearDown();
    }

    // The object-layer cells of a map whose tile is of one of the categories.
    std::map<std::pair<uint32_t, uint32_t>, TownCell> ObjectsOf(std::set<uint32_t> categories) const {
        std::map<std::pair<uint32_t, uint32_t>, TownCell> cells;
        for (uint32_t row = 0; row < m_view->m_grid.rows; ++row)
            for (uint32_t column = 0; column < m_view->m_grid.columns; ++column) {
                const TownCell* cell = m_view->CellAt(column, row, kObjectLayer);
                const CIsoAnim* tile = cell ? m_view->TileOf(*cell) : nullptr;
                if (tile && categories.count(tile->GetCategory()))
                    cells[{column, row}] = *cell;
            }
        return cells;
    }

    std::unique_ptr<CLightningView> m_view;
    std::unique_ptr<CTownMap> m_map;
};

TEST_F(TownAttackMapShot, EveryAttackMapHoldsItsTownsTowersAndHarbourAtItsOffset) {
    const attackmap::Settings settings = attackmap::ReadSettings();
    for (int town = 0; town < kTownCount; ++town) {
        SCOPED_TRACE(town);
        int32_t dx = 0, dy = 0, bx = 0, by = 0;
        m_view->GetAttackMapOffset(town, dx, dy);
        attackmap::ReadAttackOffset(settings, static_cast<uint8_t>(town), bx, by);
        EXPECT_EQ(bx, dx);
        EXPECT_EQ(by, dy);
        EXPECT_TRUE(dx != 0 || dy != 0) << "the attack map lies shifted in its town's map";
        EXPECT_EQ(dy % 2, 0) << "an odd row offset flips the rows' stagger";

        // The port towers the new game built, by their lots (each placement is a tile object of
        // its own, so the cells compare by category and strip).
        const CTown& t = g_Towns[town];
        std::vector<std::pair<int, int>> towers;
        for (uint16_t head : {t.m_publicList, t.m_productionList, t.m_wallList})
            for (uint16_t i = head; i != 0xFFFF && i < t.GetLotCapacity(); i = t.m_lots[i].next)
                if (t.m_lots[i].type == BT_PORT_TOWER)
                    towers.push_back({t.m_lots[i].row, t.m_lots[i].column});
        ASSERT_FALSE(towers.empty()) << "a new town has a port tower";

        m_view->ShowMap(static_cast<uint16_t>(town), true, false);
        const auto harbour = ObjectsOf({kShipyardCategory, kHarbourmasterCategory});
        ASSERT_FALSE(harbour.empty()) << "the town map has its harbour";
        std::vector<TownCell> towerCells;
        for (const auto& [row, column] : towers) {
            const TownCell* cell = m_view->CellAt(uint32_t(row), uint32_t(column), kObjectLayer);
            ASSERT_NE(cell, nullptr);
            const CIsoAnim* tile = m_view->TileOf(*cell);
            ASSERT_NE(tile, nullptr);
            ASSERT_EQ(tile->GetCategory(), kPortTowerCategory);
            towerCells.push_back(*cell);
        }

        m_view->ShowTownAttackMap(town);
        ASSERT_EQ(m_view->GetMapId(), town | 0x80);
        EXPECT_EQ(m_view->m_grid.columns, 124u);
        EXPECT_EQ(m_view->m_grid.rows, 220u);
        EXPECT_EQ(m_view->m_attackColumn, dx);
        EXPECT_EQ(m_view->m_attackRow, dy);
        for (size_t k = 0; k < towers.size(); ++k) {
            const auto [row, column] = towers[k];
            const TownCell* cell = m_view->CellAt(uint32_t(row + dx), uint32_t(column + dy), kObjectLayer);
            ASSERT_NE(cell, nullptr) << "tower " << k << " lies off the attack map";
            const CIsoAnim* tile = m_view->TileOf(*cell);
            ASSERT_NE(tile, nullptr) << "tower " << k;
            EXPECT_EQ(tile->GetCategory(), kPortTowerCategory) << "tower " << k;
            EXPECT_EQ(cell->strip, towerCells[k].strip) << "tower " << k;
        }
        for (const auto& [at, want] : harbour) {
            const TownCell* cell =
                m_view->CellAt(at.first + uint32_t(dx), at.second + uint32_t(dy), kObjectLayer);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->index, want.index) << at.first << ", " << at.second;
            EXPECT_EQ(cell->strip, want.strip) << at.first << ", " << at.second;
        }
        // The shore path of the battle: on the water of this map.
        const std::vector<NodePath> shore = m_view->LoadNodePaths(town | 0x80, 5);
        ASSERT_EQ(shore.size(), 1u);
        EXPECT_GE(shore[0].size(), 10u);
        EXPECT_LE(shore[0].size(), 50u);
        for (const MapPoint& p : shore[0])
            EXPECT_EQ(m_view->GroundCategoryAt(p.x, p.y), 14) << p.x << ", " << p.y;
    }
}

TEST_F(TownAttackMapShot, EveryTownsEntryPathsLeadThroughItsGatesAndItsCampsLieOnOpenGround) {
    constexpr uint16_t kGateCategory = 47;
    constexpr uint16_t kGroundCategory = 40;
    for (int town = 0; town < kTownCount; ++town) {
        SCOPED_TRACE(town);
        m_view->ShowMap(static_cast<uint16_t>(town), true, false);
        const uint32_t width = m_view->m_grid.columns;
        // Walkable ground and objects, whatever figure (a guard, a walker) stands there now.
        const auto openCell = [&](uint32_t column, uint32_t row) {
            const TownCell* figure = m_view->CellAt(column, row, kFigureLayer);
            return m_view->IsCellWalkable(column + row * width, figure ? figure->index : 0xFFFF);
        };
        const std::vector<NodePath> entries = m_view->LoadNodePaths(town, kNodeClassEntryOrShore);
        ASSERT_FALSE(entries.empty());
        for (const NodePath& path : entries) {
            ASSERT_GE(path.size(), 2u);
            uint32_t column = 0, row = 0;
            ASSERT_TRUE(m_view->MapToCell(path.front().x, path.front().y, &column, &row));
            EXPECT_TRUE(openCell(column, row)) << "the start is open street";
            ASSERT_TRUE(m_view->MapToCell(path.back().x, path.back().y, &column, &row));
            EXPECT_EQ(m_view->ObjectCategory(column + row * width), kGateCategory) << "the end is a gate";
        }
        // The siege's way in: from the first path's first point toward its second over open
        // ground into the closed gate, across it, onto open ground inside the wall.
        {
            const NodePath& path = entries.front();
            const uint8_t direction = path[0].x < path[1].x ? (path[0].y < path[1].y ? 0x60 : 0x20)
                                                            : (path[0].y < path[1].y ? 0xA0 : 0xE0);
            uint32_t column = 0, row = 0;
            ASSERT_TRUE(m_view->MapToCell(path[0].x, path[0].y, &column, &row));
            const auto walkable = [&] { return openCell(column, row); };
            int steps = 0;
            while (walkable() && steps < 100 && m_view->StepCell(&column, &row, direction))
                ++steps;
            EXPECT_EQ(m_view->ObjectCategory(column + row * width), kGateCategory)
                << "the walk meets the gate";
            while (!walkable() && steps < 100 && m_view->StepCell(&column, &row, direction))
                ++steps;
            EXPECT_LT(steps, 100);
            EXPECT_TRUE(walkable());
            EXPECT_NE(g_Towns[town].m_lotMap.Cell(int(column), int(row)) & 0x80, 0) << "the walk ends inside";
        }
        const std::vector<uint32_t> camps = m_view->LoadSpawnCells(town, kSpawnClassCampSites);
        ASSERT_FALSE(camps.empty());
        for (uint32_t cell : camps) {
            EXPECT_EQ(m_view->GroundCategory(cell), kGroundCategory) << cell % width << ", " << cell / width;
            EXPECT_EQ(m_view->ObjectCategory(cell), 0) << cell % width << ", " << cell / width;
        }
    }
}

TEST_F(TownAttackMapShot, TheFirstTownsWaterfrontFromTheSea) {
    m_view->ShowTownAttackMap(0);
    m_view->SetVisible(true);
    g_ScreenList.AddDirtyRect({0, 0, 800, 600});
    m_view->Draw(-1, {});
    g_ScreenList.PresentFrame();
    kvplat::PresentedFrame frame;
    ASSERT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
    // Open water above, the town's shore below it.
    const auto bluish = [&](int x0, int y0, int x1, int y1) {
        size_t n = 0, blue = 0;
        for (int y = y0; y < y1; y += 4)
            for (int x = x0; x < x1; x += 4, ++n) {
                const uint32_t p = frame.Pixel(x, y);
                const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
                blue += b > r + 20 && b > g ? 1 : 0;
            }
        return double(blue) / double(n);
    };
    EXPECT_GT(bluish(0, 0, 800, 150), 0.9);
    EXPECT_LT(bluish(0, 450, 800, 600), 0.5);
    fs::create_directories(KV_SHOTS_DIR);
    EXPECT_TRUE(
        kvplat::WriteFramePng(frame, (fs::path(KV_SHOTS_DIR) / "townattack-map.png").string().c_str()));
}

}  // namespace
