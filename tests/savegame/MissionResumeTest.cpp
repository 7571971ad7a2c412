// A free-play mission saved while it waits and loaded again goes on as the run that never
// stopped: its registers and position come back and its file is found again by number and
// letter.
#include <string>
#include <vector>

#include "MissionFileWriter.h"
#include "SaveGameFixture.h"
#include "fleet/EventQueue.h"
#include "fleet/MissionList.h"
#include "fleet/MissionScript.h"
#include "world/MessageList.h"
#include "world/World.h"

namespace {

// The mission record of the fixture mission, or null.
const EventRecord* FixtureRecord() {
    for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head)) {
        const EventRecord& r = g_EventQueue.m_records[i];
        if (r.m_type == EREIGNIS_MISSION && r.U16(kMissionNumberAt) == FixtureMission::kNumber)
            return &r;
    }
    return nullptr;
}

// The mission writes to the player at this machine: here a town's merchant stands in for one.
constexpr uint16_t kReader = 3;

TEST_F(SaveGameTest, AMissionSavedWhileItWaitsGoesOnAsTheUninterruptedRun) {
    std::string error;
    ASSERT_TRUE(WriteMissionFile(MakeFixtureMission(), m_folder.string(), FixtureMission::kNumber,
                                 FixtureMission::kLetter, &error))
        << error;
    GameSettings settings;
    settings.m_startYear = 1300;
    settings.m_gameType = GameSettings::kSinglePlayer;
    ASSERT_TRUE(StartDemoGame(settings, 3));
    g_GameSession.m_currentPlayer = kReader;
    int payments = 0;
    SetMissionTrace([&payments](const MissionStep& step) { payments += step.opcode == 248; });

    // Day 25: the mission wrote its letter, paid, and waits.
    ASSERT_TRUE(RunDemoDays(25));
    ASSERT_NE(FixtureRecord(), nullptr);
    EXPECT_EQ(payments, 1);
    EXPECT_GE(g_Letters.CountLetters(kReader), 1u);
    ASSERT_TRUE(SaveDemoGame("mission", &error)) << error;
    ASSERT_TRUE(RunDemoDays(60));
    EXPECT_EQ(payments, 2);  // again after the repeat
    const uint64_t digest = HashSimulation();
    SetMissionTrace({});

    SetUpDemoWorld(8, 1310);
    ASSERT_TRUE(RunDemoDays(2));
    ASSERT_TRUE(LoadDemoGame("mission", &error)) << error;
    g_GameSession.m_currentPlayer = kReader;
    const EventRecord* record = FixtureRecord();
    ASSERT_NE(record, nullptr);
    const LoadedMission* mission = g_MissionList.GetMission(record->U32(kMissionIdAt));
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->letter, FixtureMission::kLetter);
    ASSERT_TRUE(RunDemoDays(60));
    EXPECT_EQ(HashSimulation(), digest);
}

}  // namespace
