// After a new world every town stands inside the first stage of its wall: in forty seconds of
// game clock per town, with the townsfolk from the shipped figure files, no walker stands on a
// wall part or a gate's tower, and walkers come in from outside the wall and go out again, so
// they pass its gates.
#include "FrontEndFixture.h"

#include <map>
#include <string>

#include "2DLib/Graphics.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "gamescreen/GameScreen.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/LightningView.h"
#include "townview/WallTiles.h"
#include "townview/creatures/Creature.h"
#include "world/Town.h"

using namespace kvtest;

namespace {

constexpr uint32_t kOfficial = 7;

class WallWalkersGameTest : public FrontEndTest {
protected:
    void TearDown() override {
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    // Whether the map point lies on a wall part or a gate's tower of the shown town.
    static bool OnWall(int32_t x, int32_t y) {
        const CLightningView& view = *g_TownView;
        uint32_t column = 0, row = 0;
        if (!view.MapToCell(x, y, &column, &row))
            return false;
        const TownCell* object = view.CellAt(column, row, kObjectLayer);
        const CIsoAnim* tile = object ? view.TileOf(*object) : nullptr;
        if (!tile)
            return false;
        if (const auto* gate = dynamic_cast<const CWallGateTile*>(tile))
            return gate->GetPiece() != 1;
        return tile->GetCategory() == kCategoryWall;
    }
    // Whether the map point lies inside the town's wall (the lot map's inside bit).
    static bool Inside(int town, int32_t x, int32_t y) {
        uint32_t column = 0, row = 0;
        if (!g_TownView->MapToCell(x, y, &column, &row))
            return false;
        const CTownLotMap& lots = g_Towns[town].m_lotMap;
        return lots.InGrid(int(column), int(row)) && (lots.Cell(int(column), int(row)) & 0x80) != 0;
    }
};

TEST_F(WallWalkersGameTest, InEveryTownWalkersEnterAndLeaveThroughTheGates) {
    GraphicsConfig mode = g_GraphicsConfig;
    mode.colourDepth = 32;
    ASSERT_TRUE(SetDisplayMode(g_GraphicsConfig.window, mode));
    SinglePlayerChoice choice;
    choice.firstName = "Ada";
    choice.surname = "Brand";
    choice.homeTown = HomeTownWorldIndex(2);
    std::string why;
    ASSERT_TRUE(StartSinglePlayerGame(choice, &why)) << why;
    ASSERT_NE(g_TownView, nullptr);
    CLightningView& view = *g_TownView;
    int enteredAll = 0, leftAll = 0;
    for (int town = 0; town < kTownCount; ++town) {
        SCOPED_TRACE(town);
        g_UiRandom.Seed(uint32_t(1000 + town));
        view.ShowMap(town, true, false);
        Frames(2);
        std::map<uint16_t, bool> wasInside;
        int entered = 0, left = 0;
        // Forty seconds, looked at every 100 ms: arrivals take a while from the map's edge to a
        // gate, and the guards walking the streets shift the view's random draws.
        for (int step = 0; step < 400; ++step) {
            Frames(5);
            const CCreatureRegistry& figures = view.GetCreatures();
            for (uint32_t id = 1; id <= figures.GetHighestId(); ++id) {
                const CCreature* f = figures.Get(id);
                if (!f || f->GetTypeId() > kOfficial)
                    continue;
                EXPECT_FALSE(OnWall(f->MapX(), f->MapY()))
                    << "figure " << id << " of type " << f->GetTypeId() << " on the wall at " << f->MapX()
                    << ", " << f->MapY();
                const bool inside = Inside(town, f->MapX(), f->MapY());
                const auto before = wasInside.find(uint16_t(id));
                if (before != wasInside.end() && before->second != inside)
                    ++(inside ? entered : left);
                wasInside[uint16_t(id)] = inside;
            }
        }
        enteredAll += entered;
        leftAll += left;
    }
    // Arrivals come in from the edge of the map, through walkers go out again (the view keeps
    // its walkers near the screen, so only some towns see one cross in forty seconds).
    EXPECT_GT(enteredAll, 0);
    EXPECT_GT(leftAll, 0);
}

}  // namespace
