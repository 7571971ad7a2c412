// A human-commanded sea battle run through its commands: decided, ordered, stepped, saved and
// loaded at several points, and replayed on a second world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SeaBattleWorld.h"
#include "battle/Salvo.h"
#include "common/CommandTypes.h"
#include "common/Random.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"

namespace {

class SeaBattleRunTest : public SeaBattleWorldTest {
protected:
    // The local human's armed holk against a computer trader's cog; the battle in slot 0.
    void Build() { m_human = HumanDuel(); }

    void Run(GameCommand cmd) {
        m_stream.push_back(cmd);
        ASSERT_TRUE(ExecuteCommand(cmd).IsDone()) << CommandTypeOf(cmd);
    }

    // The player takes command, steers, picks its target and sets its sails.
    void Command() {
        const CSeaBattle& b = BattleIn(0);
        const uint8_t own = b.m_sideBHead;
        Run(GameCommand(CMD_BATTLE_DECISION, 0, m_human, 0));
        Run(GameCommand(CMD_BATTLE_MOVE_TO, 0u | 1500u << 16, 1500, 0, 1u << own));
        Run(GameCommand(CMD_BATTLE_SET, 0u | static_cast<uint32_t>(b.m_usedHead) << 8, 0, 1u << own));
        Run(GameCommand(CMD_BATTLE_SET_B, 0u | 3u << 8, 0, 1u << own));
    }

    static int SalvosInFlight(const CSeaBattle& b) {
        int n = 0;
        for (const CSalvo* s : b.m_salvos)
            n += s != nullptr;
        return n;
    }

    static std::vector<uint8_t> WorldImage() {
        std::vector<uint8_t> image;
        ByteWriter out(image);
        g_GameSession.SaveState(out);
        return image;
    }
    static void LoadWorld(const std::vector<uint8_t>& image) {
        std::string error;
        ASSERT_TRUE(g_GameSession.LoadState(image.data(), image.size(), &error)) << error;
    }

    // Steps the battles until slot 0 is empty; the steps it took.
    int RunToEnd(int limit = 4000) {
        for (int i = 0; i < limit; ++i) {
            if (!g_SeaBattleList.GetBattle(0))
                return i;
            Run(GameCommand(CMD_STEP_SEA_BATTLES, 5));
        }
        return -1;
    }

    uint8_t m_human = 0;
    std::vector<GameCommand> m_stream;
};

TEST_F(SeaBattleRunTest, SavesAtEveryStageLoadAlikeAndRunOnAlike) {
    Build();
    std::vector<std::vector<uint8_t>> images, sections;
    auto keep = [&] {
        images.push_back(WorldImage());
        sections.push_back(SaveSection());
    };
    keep();  // waiting for the player's decision
    Command();
    ASSERT_EQ(BattleIn(0).m_fastMode, 0);
    for (int i = 0; i < 400 && SalvosInFlight(BattleIn(0)) == 0; ++i)
        Run(GameCommand(CMD_STEP_SEA_BATTLES, 5));
    ASSERT_GT(SalvosInFlight(BattleIn(0)), 0);
    keep();  // fighting, with salvos in flight
    while (g_SeaBattleList.GetBattle(0) && !BattleIn(0).m_ended)
        Run(GameCommand(CMD_STEP_SEA_BATTLES, 5));
    ASSERT_NE(g_SeaBattleList.GetBattle(0), nullptr);
    Run(GameCommand(CMD_STEP_SEA_BATTLES, 1));
    ASSERT_NE(g_SeaBattleList.GetBattle(0), nullptr);
    keep();  // during the end countdown

    for (size_t k = 0; k < images.size(); ++k) {
        const std::vector<uint8_t>& image = images[k];
        // The battles of a loaded world are saved as they were.
        LoadWorld(image);
        EXPECT_EQ(SaveSection(), sections[k]) << k;
        uint64_t digest[2] = {};
        for (uint64_t& d : digest) {
            LoadWorld(image);
            ASSERT_GE(RunToEnd(), 0);
            d = HashSimulation();
        }
        EXPECT_EQ(digest[0], digest[1]);
    }
}

TEST_F(SeaBattleRunTest, ARecordedCommandStreamReplaysToTheSameDigest) {
    // The salvos' splashes come from each machine's own generator, which differs here.
    g_UiRandom.Seed(1);
    Build();
    Command();
    ASSERT_GT(RunToEnd(), 0);
    const uint64_t first = HashSimulation();
    const std::vector<GameCommand> stream = m_stream;

    g_SeaBattleList.Clear();
    ResetSimulation();
    g_UiRandom.Seed(977);
    Build();
    for (GameCommand cmd : stream)
        ASSERT_TRUE(ExecuteCommand(cmd).IsDone());
    EXPECT_EQ(g_SeaBattleList.GetBattle(0), nullptr);
    EXPECT_EQ(HashSimulation(), first);
}

}  // namespace
