// The shipped missions on the game folder's own data: the tutorial from the menu's Tutorial
// entry (its start state from the archive, its windows, Next) played through by sailing the
// ship to Rostock until the mission is won and Next leads on to the second lesson; and the
// campaign screen's campaign with the start state and missions of its first mission.
#include "FrontEndFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/MissionList.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameTutorial.h"
#include "platform/DisplayWindow.h"
#include "platform/Image.h"
#include "session/GameSession.h"
#include "shell/MissionScreen.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace kvtest;

namespace {

constexpr uint8_t kLubeck = 0;
constexpr uint8_t kRostock = 6;

class MissionDataGameTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        std::remove("optionen.dat");
    }
    void TearDown() override {
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    static uint16_t Player() { return uint16_t(g_GameSession.m_currentPlayer); }
    static uint16_t PlayerShip() {
        for (uint16_t i = 0; i < g_Fleet.m_ships.size(); ++i)
            if (g_Fleet.m_ships[i].IsLive() && g_Fleet.m_ships[i].m_owner == Player())
                return i;
        return kNone16;
    }
    // The missions the event queue holds, as (number, letter).
    static std::vector<std::pair<uint16_t, uint8_t>> QueuedMissions() {
        std::vector<std::pair<uint16_t, uint8_t>> out;
        for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head)) {
            const EventRecord& r = g_EventQueue.m_records[i];
            if (r.m_type == EREIGNIS_MISSION)
                out.emplace_back(r.U16(kMissionNumberAt), r.U8(kMissionLetterAt));
        }
        return out;
    }
    static std::vector<uint8_t> Progress() {
        std::ifstream in("optionen.dat", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(MissionDataGameTest, TheFirstTutorialPlaysThroughAndNextLeadsToTheSecond) {
    // The menu's Tutorial entry: the tutorial's missions, every one open.
    g_MissionScreen->LoadCampaign(0);
    ASSERT_EQ(g_MissionScreen->GetEntries().size(), 2u);
    EXPECT_EQ(g_MissionScreen->GetEntries()[0].name, "Setting sail");
    EXPECT_TRUE(g_MissionScreen->GetEntries()[0].hasPicture);
    g_MissionScreen->Show();
    ASSERT_EQ(ClickOn(g_MissionScreen->GetStartButton()), -3) << g_MissionScreen->GetStartFailure();
    g_MissionScreen->Hide();

    // The start state from the mission save folder of the archive, with its mission.
    ASSERT_NE(TheGameScreen(), nullptr);
    EXPECT_EQ(g_GameSettings.m_gameType, GameSettings::kMission);
    ASSERT_LT(Player(), g_World.GetTraderCount());
    EXPECT_EQ(g_World.GetTrader(Player())->m_homeTown, kLubeck);
    const std::vector<std::pair<uint16_t, uint8_t>> first = {{1, 't'}};
    EXPECT_EQ(QueuedMissions(), first);

    // The first window, then Next.
    ASSERT_NE(g_TutorialOverlay, nullptr);
    CGameTutorial& tutorial = *g_TutorialOverlay;
    EXPECT_EQ(tutorial.GetTutorial(), 0);
    ASSERT_EQ(tutorial.GetWindowCount(), 4);
    EXPECT_EQ(tutorial.GetWindow(0).text.rfind("Welcome to Lubeck", 0), 0u) << tutorial.GetWindow(0).text;
    EXPECT_FALSE(tutorial.GetWindow(0).speech.empty());
    ASSERT_EQ(tutorial.GetWindow(1).frames.size(), 1u);
    // The overlay over the game screen, for review.
    Frames(30);
    kvplat::PresentedFrame frame;
    ASSERT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
    for (uint32_t& p : frame.pixels)
        p |= 0xFF000000u;
    const char* env = std::getenv("KORVALEN_SHOTS");
    const std::filesystem::path folder = env && *env ? env : KV_GAME_DIR "/../shots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(kvplat::VexSaveArgbPixels(frame.pixels.data(), frame.width, frame.height, kvplat::kVexSavePng,
                                          (folder / "tutorial.png").string().c_str()));
    ClickOn(tutorial.GetNextButton());
    EXPECT_EQ(tutorial.GetCurrentWindow(), 1);

    // The lesson played: the ship sent to Rostock at fast speed wins the mission once it lies
    // there, which the tutorial's campaign byte of the progress file records.
    const uint16_t ship = PlayerShip();
    ASSERT_NE(ship, kNone16);
    ASSERT_EQ(g_Fleet.m_ships[ship].m_currentTown, kLubeck);
    ASSERT_TRUE(g_GameSession.PostCommand(GameCommand(CMD_SHIP_SAIL_TO, ship, kRostock, 0, 0)));
    ASSERT_TRUE(g_GameSession.PostCommand(
        GameCommand(CMD_SET_SPEED, 0xFFFFFFFF, 0xFFFFFFFF, kSpeedFast, 0xFFFFFFFF)));
    ASSERT_TRUE(FramesUntil(
        [&] {
            const std::vector<uint8_t> progress = Progress();
            return progress.size() == 137 && progress[0] == 1;
        },
        30000))
        << "the mission was not won";
    EXPECT_EQ(g_Fleet.m_ships[ship].m_currentTown, kRostock);
    EXPECT_TRUE(QueuedMissions().empty());

    // Next on the last window loads the second lesson's start state and windows.
    while (tutorial.GetCurrentWindow() < tutorial.GetWindowCount() - 1)
        tutorial.Next();
    ASSERT_TRUE(tutorial.GetNextButton().IsEnabled());
    tutorial.Next();
    EXPECT_EQ(tutorial.GetTutorial(), 1);
    EXPECT_EQ(tutorial.GetCurrentWindow(), 0);
    const std::vector<std::pair<uint16_t, uint8_t>> second = {{2, 't'}};
    EXPECT_EQ(QueuedMissions(), second);
    // The last lesson's last window has no Next.
    while (tutorial.GetCurrentWindow() < tutorial.GetWindowCount() - 1)
        tutorial.Next();
    EXPECT_FALSE(tutorial.GetNextButton().IsEnabled());
}

TEST_F(MissionDataGameTest, TheCampaignIsListedAndItsFirstMissionStartsFromItsSave) {
    g_CampaignScreen->Prepare(false);
    ASSERT_EQ(g_CampaignScreen->GetEntries().size(), 1u);
    EXPECT_EQ(g_CampaignScreen->GetEntries()[0].name, "The young merchant");
    EXPECT_TRUE(g_CampaignScreen->GetEntries()[0].hasPicture);

    g_MissionScreen->LoadCampaign(1);
    ASSERT_EQ(g_MissionScreen->GetEntries().size(), 2u);
    EXPECT_EQ(g_MissionScreen->GetOpenCount(), 1);
    g_MissionScreen->Show();
    ASSERT_EQ(ClickOn(g_MissionScreen->GetStartButton()), -3) << g_MissionScreen->GetStartFailure();
    g_MissionScreen->Hide();
    EXPECT_EQ(g_GameSettings.m_gameType, GameSettings::kCampaign);
    EXPECT_EQ(g_GameSettings.m_campaignPosition, 1 * 16 + 0);
    EXPECT_EQ(g_World.GetTrader(Player())->m_homeTown, kLubeck);
    // The scan after the load scheduled the campaign's first mission only.
    const std::vector<std::pair<uint16_t, uint8_t>> wanted = {{10001, 'k'}};
    EXPECT_EQ(QueuedMissions(), wanted);
}

}  // namespace
