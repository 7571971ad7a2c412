// The home town of a new game with the town's answers and weather: the market crier clicked
// shows his remark in a bubble laid out in the game's fonts, and a light fog over the town is
// written to the shots folder (fog.png) for review.
#include "FrontEndFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "2DLib/Graphics.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "gamescreen/GameScreen.h"
#include "platform/Image.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/LightningView.h"
#include "townview/creatures/Creature.h"
#include "world/Town.h"

using namespace kvtest;

namespace {

class AmbienceGameTest : public FrontEndTest {
protected:
    void TearDown() override {
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    void StartGame() {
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
        MoveTo(g_ScreenWidth - 60, g_ScreenHeight / 2);
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            kvplat::AdvanceTestClock(20);
            Step();
        }
    }
    void Shot(const char* name) {
        kvplat::PresentedFrame frame;
        ASSERT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        const char* env = std::getenv("KORVALEN_SHOTS");
        const std::filesystem::path folder = env && *env ? env : KV_GAME_DIR "/../shots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(kvplat::VexSaveArgbPixels(frame.pixels.data(), frame.width, frame.height,
                                              kvplat::kVexSavePng, (folder / name).string().c_str()));
    }
    const CCreature* Crier() const {
        const CCreatureRegistry& figures = g_TownView->GetCreatures();
        for (uint32_t id = 1; id <= figures.GetHighestId(); ++id)
            if (const CCreature* figure = figures.Get(id); figure && figure->GetTypeId() == 5)
                return figure;
        return nullptr;
    }
};

TEST_F(AmbienceGameTest, TheCrierAnswersAndALightFogCoversTheTown) {
    g_UiRandom.Seed(11);
    StartGame();
    CLightningView& view = *g_TownView;
    Frames(10);
    // The crier, in the middle of the view, clicked a little above his feet.
    const CCreature* crier = Crier();
    ASSERT_NE(crier, nullptr);
    uint32_t column = 0, row = 0;
    ASSERT_TRUE(view.MapToCell(crier->MapX(), crier->MapY(), &column, &row));
    view.ScrollTo(int32_t(column) - view.GetVisibleColumns() / 2,
                  (int32_t(row) - view.GetVisibleRows() / 2) & ~1);
    Frames(2);
    // The crier's remark in the game's fonts: a bubble over him, as wide as its text.
    view.OnCreatureClick(crier->m_id, -2);
    Frames(2);
    bool spoke = false;
    for (const auto& bubble : view.m_speechBubbles)
        spoke = spoke || (bubble.inUse && bubble.figure == crier->m_id && bubble.w > 4 && bubble.h > 4);
    EXPECT_TRUE(spoke);

    // A light fog: its picture found, its tint light, the town still seen through it.
    g_Towns[view.ShownTown()].m_stateFlags &= ~0x8u;
    view.SetDisplayOptions(1, 1, 1, 1, 1, 1);
    view.StartFog();
    view.InvalidateView(true);
    Frames(5);
    EXPECT_TRUE(view.IsFogRunning());
    EXPECT_NE(view.m_fogTexture, nullptr);
    EXPECT_GT(view.GetFogTint() & 0xFF, 70u);
    Shot("fog.png");
}

}  // namespace
