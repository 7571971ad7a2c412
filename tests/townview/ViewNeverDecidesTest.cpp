// The view never decides: a battle shown on recording fakes and commanded through simulated
// clicks and keys runs on the commands it posted alone. Replayed on a second world without a
// view (and with another view generator), the same commands give the same world digest.
#include <gtest/gtest.h>

#include <vector>

#include "battle/BattleShip.h"
#include "battle/SeaBattleWorld.h"
#include "common/CommandTypes.h"
#include "common/Random.h"
#include "session/CommandTable.h"
#include "session/SimulationState.h"
#include "townview/FakeTownView.h"
#include "townview/ShownBattle.h"

namespace {

constexpr uint32_t kSpace = 0x20, kPageDown = 0x22, kEnd = 0x23;

class ViewNeverDecidesTest : public SeaBattleWorldTest {
protected:
    // Runs what this machine posted since the last call, in order, and keeps it.
    void RunPosted() {
        std::vector<GameCommand> posted;
        posted.swap(m_session.posted);
        for (GameCommand cmd : posted)
            Run(cmd);
    }
    void Run(GameCommand cmd) {
        m_stream.push_back(cmd);
        m_results.push_back(ExecuteCommand(cmd).IsDone());
    }

    std::vector<GameCommand> m_stream;
    std::vector<bool> m_results;
};

TEST_F(ViewNeverDecidesTest, ABattleCommandedThroughTheViewReplaysWithoutItToTheSameDigest) {
    g_UiRandom.Seed(5);
    uint64_t shownDigest = 0;
    {
        FakeViews views;
        const uint8_t human = HumanDuel();
        const CSeaBattle& battle = BattleIn(0);
        const uint8_t own = battle.m_sideBHead;
        const uint8_t enemy = battle.m_usedHead;
        RunPosted();  // the start hands the player's ships to the computer

        // The player clicks the battle's marker and answers the information with its first
        // button: the battle is shown and commanded.
        g_SeaBattleList.ShowBattleInfo(0);
        ASSERT_TRUE(views.parchment.visible);
        views.parchment.CloseWith(0);
        g_SeaBattleList.Tick();
        ASSERT_EQ(g_SeaBattleList.m_shownBattle, 0);
        EXPECT_EQ(views.townView.FiguresOfKind(20).size(), 56u);
        RunPosted();
        ASSERT_EQ(battle.m_fastMode, 0);

        // The town view's figures of the two ships, and the side menu selects the player's ship.
        battle.GetShip(own)->m_figure = views.townView.AddCreature(0, 0, 13, 0, 0, 0);
        battle.GetShip(enemy)->m_figure = views.townView.AddCreature(0, 0, 13, 0, 0, 0);
        views.sideMenu.Select({static_cast<uint16_t>(battle.GetShip(own)->m_shipIndex)});

        // Frames of the town view with the player's pointing, clicks and keys.
        for (int frame = 0; frame < 300 && g_SeaBattleList.GetBattle(0); ++frame) {
            if (frame == 2)
                shown_battle::PointAtWater(1400, 776, false);  // pointing: course arrows only
            if (frame == 3)
                shown_battle::PointAtWater(1400, 776, true);  // the click: sail there
            if (frame == 20)
                shown_battle::ClickFigure(BattleIn(0).GetShip(enemy)->m_figure);
            if (frame == 30)
                views.keyboard.Press(kPageDown);
            if (frame == 40)
                views.keyboard.Press(kSpace);
            if (frame == 50)
                views.keyboard.Press(kEnd);
            shown_battle::Frame();
            shown_battle::DrawEffects();
            RunPosted();
            if (g_SeaBattleList.GetBattle(0))
                Run(GameCommand(CMD_STEP_SEA_BATTLES, 5));
            RunPosted();
        }
        EXPECT_FALSE(views.townView.courseArrows.empty());
        EXPECT_FALSE(views.townView.draws.empty());
        for (uint32_t type :
             {CMD_BATTLE_MOVE_TO, CMD_BATTLE_SET, CMD_BATTLE_SET_B, CMD_BATTLE_ORDER, CMD_BATTLE_SET_A}) {
            bool posted = false;
            for (size_t i = 0; i < m_stream.size(); ++i)
                posted = posted || (CommandTypeOf(m_stream[i]) == type && m_results[i]);
            EXPECT_TRUE(posted) << "no order of type " << type << " was carried out";
        }
        EXPECT_EQ(human, m_session.m_currentPlayer);
        shownDigest = HashSimulation();
    }

    // The second world: no view installed, another view generator; only the commands.
    const std::vector<GameCommand> stream = m_stream;
    const std::vector<bool> results = m_results;
    g_SeaBattleList.Clear();
    ResetSimulation();
    g_UiRandom.Seed(977);
    HumanDuel();
    m_session.posted.clear();
    for (size_t i = 0; i < stream.size(); ++i) {
        GameCommand cmd = stream[i];
        EXPECT_EQ(ExecuteCommand(cmd).IsDone(), results[i]) << i;
    }
    EXPECT_EQ(HashSimulation(), shownDigest);
}

}  // namespace
