// The mission and campaign screens with the campaign progress in "optionen.dat", and the game
// end screen's lines and rows, on small "missions_eng.ini" files written by the tests.
#include "AnsweringMessage.h"
#include "FrontEndFixture.h"
#include "PreparedSave.h"

#include "files/IniCache.h"
#include "session/GameSession.h"
#include "shell/LaterScreens.h"
#include "world/Trader.h"
#include "world/World.h"

#include <fstream>
#include <iterator>

using namespace kvtest;

namespace {

// A file that is missing or cannot be opened gives an empty vector rather than an error;
// SetProgress relies on this when no progress file exists yet.
std::vector<uint8_t> ReadBytes(const char* file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file, so a shorter vector leaves a shorter file. The test of a wrong length
// depends on that.
void WriteBytes(const char* file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class MissionScreenTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // The progress file outlives a test, so it is removed to let each one begin without any
        // progress. The result is ignored because the file may not be there.
        std::remove("optionen.dat");
    }
    // The missions file in place of the game's, read afresh.
    static void UseMissions(const std::string& text) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the cache is cleared and the text is read again.
        std::ofstream("scripts/missions_eng.ini", std::ios::trunc) << text;
        g_IniCache.Clear();
    }
    // Sets one campaign's byte, with the campaign number as the offset, and keeps the other bytes.
    // The resize fills a missing or short file with zeros to full length, so the screen does not
    // take it for a damaged one and reset it.
    static void SetProgress(int32_t campaign, uint8_t progress) {
        std::vector<uint8_t> bytes = ReadBytes("optionen.dat");
        bytes.resize(kProgressFileSize, 0);
        bytes[size_t(campaign)] = progress;
        WriteBytes("optionen.dat", bytes);
    }
    static CMissionScreen& Missions() { return *g_MissionScreen; }
};

// CampaignCount includes Campaign_0, the tutorial, so 3 here means two campaigns on the campaign
// screen. The doubled backslash puts a literal backslash and "n" into the file, since a real line
// break would end the ini value.
constexpr const char* kThreeMissions = "[GENERAL]\nCampaignCount = 3\n"
                                       "[Campaign_1]\nName = The Sound\nQuestCount = 3\n"
                                       "QuestName_0 = First\nQuestText_0 = One line\\nand the next\n"
                                       "QuestName_1 = Second\nQuestName_2 = Third\n"
                                       "[Campaign_2]\nName = The Belt\nQuestCount = 2\n"
                                       "QuestName_0 = A\nQuestName_1 = B\n";

TEST_F(MissionScreenTest, TheProgressFileIsMadeOrRepairedAndTheProgressOnlyRises) {
    UseMissions(kThreeMissions);
    Missions().LoadCampaign(1);
    EXPECT_EQ(ReadBytes("optionen.dat"), std::vector<uint8_t>(137, 0));
    // Progress 0 still leaves the first mission open: the open count is the progress plus one, as
    // long as there are that many missions.
    EXPECT_EQ(Missions().GetOpenCount(), 1);

    // A file of another length counts as zeros and is written so at once.
    WriteBytes("optionen.dat", std::vector<uint8_t>(10, 9));
    EXPECT_EQ(Missions().ReadProgress(), 0);
    EXPECT_EQ(ReadBytes("optionen.dat"), std::vector<uint8_t>(137, 0));

    SetProgress(100, 7);  // a byte the game does not use is kept
    Missions().SetSelected(0);
    Missions().RecordMissionWon();
    // The byte holds the number of the next mission, so winning mission 0 stores 1.
    EXPECT_EQ(ReadBytes("optionen.dat")[1], 1);
    Missions().LoadCampaign(2);
    Missions().LoadCampaign(1);
    EXPECT_EQ(Missions().GetOpenCount(), 2);
    // Winning mission 0 again leaves the progress at 1.
    EXPECT_TRUE(Missions().WriteProgress(0));
    // The file is read back whole to show that the lower value changed neither its length, nor
    // campaign 1's byte, nor the unused byte 100.
    const std::vector<uint8_t> bytes = ReadBytes("optionen.dat");
    ASSERT_EQ(bytes.size(), 137u);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[100], 7);
}

TEST_F(MissionScreenTest, TheSelectionFollowsTheProgressAndSurvivesAVisit) {
    UseMissions(kThreeMissions);
    // Beyond the missions: every one open, the last selected.
    SetProgress(1, 5);
    SetProgress(2, 1);
    Missions().LoadCampaign(1);
    // Progress 5 would open six missions; the count is cut to the three that exist, and the
    // selection to the last index, 2.
    EXPECT_EQ(Missions().GetOpenCount(), 3);
    EXPECT_EQ(Missions().GetSelected(), 2);
    EXPECT_EQ(Missions().GetCampaignName(), "The Sound");

    Missions().SetSelected(0);
    Missions().LoadCampaign(1);
    // Loading the campaign that is already loaded keeps the player's choice instead of jumping
    // back to the furthest open mission.
    EXPECT_EQ(Missions().GetSelected(), 0);
    // Another campaign starts at its progress, and coming back there keeps the selection.
    Missions().LoadCampaign(2);
    EXPECT_EQ(Missions().GetSelected(), 1);
    Missions().SetSelected(0);
    Missions().LoadCampaign(2);
    EXPECT_EQ(Missions().GetSelected(), 0);

    // "\n" breaks the description there.
    Missions().LoadCampaign(1);
    Missions().SetSelected(0);
    EXPECT_EQ(Missions().DescriptionLines(), (std::vector<std::string>{"One line", "and the next"}));
}

// The settings byte holds the campaign in its upper four bits and the mission in its lower four.
// The save name writes each as two decimal digits: 2 * 16 + 11 = 43 gives campaign 2, mission 11
// and "0211".
TEST_F(MissionScreenTest, TheSettingsByteNamesTheCampaignMissionAndSave) {
    struct Case {
        uint8_t position;
        const char* save;
    } const cases[] = {{1 * 16 + 3, "0103"}, {12 * 16 + 3, "1203"}, {2 * 16 + 11, "0211"}};
    for (const Case& c : cases) {
        g_GameSettings.m_campaignPosition = c.position;
        Missions().SetCampaignFromGame();
        EXPECT_EQ(Missions().CampaignNumber(), c.position >> 4) << c.save;
        EXPECT_EQ(Missions().MissionNumber(), c.position & 15) << c.save;
        EXPECT_EQ(Missions().GetMissionSaveName(), c.save);
        // The campaign screen leaves out the tutorial, so its row is the campaign number less one:
        // campaign 12 is row 11.
        EXPECT_EQ(g_CampaignScreen->GetSelected(), (c.position >> 4) - 1) << c.save;
    }
    // Below 16 no campaign is named: nothing changes.
    g_GameSettings.m_campaignPosition = 15;
    Missions().SetCampaignFromGame();
    // "0211" is left over from the last case of the table, so this expectation changes if the
    // cases are reordered.
    EXPECT_EQ(Missions().GetMissionSaveName(), "0211");
}

// Four bits hold missions 0 to 15, hence 16 entries. Campaigns have the same range, but 0 is the
// tutorial, which leaves 15 to list. Entries count even where the ini file has no section or name
// for them.
TEST_F(MissionScreenTest, CountsAreCutToWhatTheSettingsByteHolds) {
    std::string text = "[GENERAL]\nCampaignCount = 20\n[Campaign_1]\nQuestCount = 20\n";
    UseMissions(text);
    Missions().LoadCampaign(1);
    EXPECT_EQ(Missions().GetEntries().size(), 16u);
    g_CampaignScreen->LoadFromIni("./scripts/options.ini", 0);
    EXPECT_EQ(g_CampaignScreen->GetEntries().size(), 15u);
}

TEST_F(MissionScreenTest, AnEmptyCampaignSelectsAndStartsNothing) {
    UseMissions("[GENERAL]\nCampaignCount = 1\n[Campaign_0]\nQuestCount = 0\n[Campaign_1]\nQuestCount = 0\n");
    // The replacement message box answers at once and records its lines, so a box that should not
    // appear shows up as a recorded line instead of halting the test.
    AnsweringMessage& message = UseAnsweringMessage(-3);
    Missions().LoadCampaign(1);
    EXPECT_EQ(Missions().GetSelected(), -1);
    Missions().Show();
    // -1 means the screen stays open; a started game gives -3.
    EXPECT_EQ(ClickOn(Missions().GetStartButton()), -1);
    Missions().Hide();
    EXPECT_TRUE(message.lines.empty());

    // The tutorial alone: no campaign to list, Continue does nothing.
    g_CampaignScreen->LoadFromIni("./scripts/options.ini", 0);
    g_CampaignScreen->Prepare(false);
    EXPECT_TRUE(g_CampaignScreen->GetEntries().empty());
    g_CampaignScreen->Show();
    EXPECT_EQ(ClickOn(g_CampaignScreen->GetStartButton()), -1);
    g_CampaignScreen->Hide();
}

TEST_F(MissionScreenTest, AMissingMissionSaveStaysOnTheScreenWithTheReason) {
    UseMissions(kThreeMissions);
    AnsweringMessage& message = UseAnsweringMessage(-3);
    // The shipped data has no start state for a second campaign.
    Missions().LoadCampaign(2);
    Missions().Show();
    EXPECT_EQ(ClickOn(Missions().GetStartButton()), -1);
    Missions().Hide();
    ASSERT_EQ(message.lines.size(), 1u);
    // The message names the save that was looked for: campaign 2, mission 0.
    EXPECT_NE(message.lines[0].find("0200"), std::string::npos) << message.lines[0];
    EXPECT_NE(Missions().GetStartFailure().find("missing"), std::string::npos);
}

TEST_F(MissionScreenTest, ACampaignMissionStartsFromItsPreparedSaveWithThePlayersSpeed) {
    UseMissions(kThreeMissions);
    // The 3 is the home town put into the save; finding it on the player's trader below proves
    // that this save was loaded.
    PrepareMissionSave("0200", 3);
    // The player's own speed, which the mission's save does not bring.
    g_GameSettings.m_speedOption = 4;
    Missions().LoadCampaign(2);
    Missions().Show();
    EXPECT_EQ(ClickOn(Missions().GetStartButton()), -3);
    Missions().Hide();
    EXPECT_EQ(g_GameSettings.m_gameType, GameSettings::kCampaign);
    EXPECT_EQ(g_GameSettings.m_campaignPosition, 2 * 16 + 0);
    EXPECT_EQ(g_GameSettings.m_speedOption, 4);
    const uint32_t player = g_GameSession.m_currentPlayer;
    ASSERT_LT(player, g_World.m_traderCount);
    EXPECT_EQ(g_World.GetTrader(uint16_t(player))->m_homeTown, 3);
    // A successful start leaves a game screen behind, and this fixture has no TearDown of its own,
    // so it is taken down here.
    if (CGameScreen* game = TheGameScreen())
        game->Teardown();
}

TEST_F(MissionScreenTest, BackFromTheMissionsKeepsTheCampaignAndTheAutoStartStartsAtOnce) {
    UseMissions(kThreeMissions);
    g_CampaignScreen->LoadFromIni("./scripts/options.ini", 0);
    ASSERT_EQ(g_CampaignScreen->GetEntries().size(), 2u);
    g_CampaignScreen->SetSelected(1);
    g_CampaignScreen->Prepare(true);
    // The auto-start opens the mission screen of campaign 2 at once; Escape there comes back.
    Press(kvplat::VK_ESCAPE);
    // The key is pressed beforehand because the mission screen runs inside this Update and takes
    // the Escape there. The campaign screen itself then stays open with -1.
    EXPECT_EQ(g_CampaignScreen->Update(), -1);
    // The auto-start is used up by one pass; if it stayed set, the next Update would open the
    // missions again.
    EXPECT_FALSE(g_CampaignScreen->IsAutoStart());
    EXPECT_EQ(Missions().CampaignNumber(), 2);
    EXPECT_EQ(g_CampaignScreen->GetSelected(), 1);
}

// ---- the game end screen ----

class GameEndTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        // The world is global, so it is emptied before the twenty computer traders go in, one for
        // each town from 0 to 19. Traders a test adds come after them.
        g_GameSession.ResetWorld();
        for (int t = 0; t < 20; ++t)
            g_World.AddTrader(uint8_t(t), 1, 0, 0);
    }
    void TearDown() override {
        g_GameSession.ResetWorld();
        FrontEndTest::TearDown();
    }
};

// The current player's row, another player's row and a computer trader's row each have their own
// colour. The computer row is marked by the entry's own flag, which is set along with the trader.
TEST_F(GameEndTest, TheRowsNameTheTradersInTheirColours) {
    const uint16_t player = g_World.AddTrader(3, 0, 0, 0);
    const uint16_t other = g_World.AddTrader(4, 0, 0, 0);
    const uint16_t computer = g_World.AddTrader(kNone8, 1, 0, 0);
    g_GameSession.m_currentPlayer = player;
    TraderRankEntry entry;
    entry.trader = player;
    EXPECT_EQ(CGameEndScreen::RowColour(entry), 0xFF5555FFu);
    entry.trader = other;
    EXPECT_EQ(CGameEndScreen::RowColour(entry), 0xFFFF0000u);
    entry.trader = computer;
    entry.computer = 1;
    EXPECT_EQ(CGameEndScreen::RowColour(entry), 0xFFFFFFFFu);

    // Without a home town there is no rank title (nor a town); the reputation is bounded.
    CTrader& homeless = *g_World.GetTrader(computer);
    homeless.m_firstName = "Ada";
    homeless.m_familyName = "Brand";
    const std::string line = CGameEndScreen::NameLine(computer);
    EXPECT_EQ(line, std::string("The ") + CTrader::GetRankLevelText(homeless.GetRankLevel()) + " Ada Brand.");
    CTrader& home = *g_World.GetTrader(other);
    home.m_firstName = "Jorin";
    home.m_familyName = "Haldeck";
    // The social rank is kept per town, so the title comes from index 4, the home town given to
    // this trader above, and its form depends on the gender.
    EXPECT_NE(CGameEndScreen::NameLine(other).find(
                  CTrader::GetSocialRankTitle(home.m_socialRank[4], home.m_male == 1)),
              std::string::npos);
}

// In a campaign the result line appears even with objective 0, while the objective line stays
// empty. In a single player game objective 0 leaves both empty.
TEST_F(GameEndTest, ACampaignGameShowsTheResultWithoutTheObjective) {
    struct Case {
        uint8_t type, objective;
        bool achieved;
        const char* result;
        bool objectiveShown;
    } const cases[] = {
        {GameSettings::kSinglePlayer, 2, false, "The game objective was not achieved.", true},
        {GameSettings::kCampaign, 0, false, "The game objective was not achieved.", false},
        {GameSettings::kCampaign, 2, true, "Ada Brand has achieved game objective.", false},
        {GameSettings::kSinglePlayer, 0, false, "", false},
    };
    const uint16_t winner = g_World.AddTrader(3, 0, 0, 0);
    g_World.GetTrader(winner)->m_firstName = "Ada";
    g_World.GetTrader(winner)->m_familyName = "Brand";
    for (const Case& c : cases) {
        g_GameSettings.m_gameType = c.type;
        g_GameSettings.m_objective = c.objective;
        g_GameSettings.m_objectiveParam = 0;
        g_GameEndScreen->Prepare(c.achieved, uint8_t(winner));
        EXPECT_EQ(g_GameEndScreen->ResultLine(), c.result);
        EXPECT_EQ(!g_GameEndScreen->ObjectiveLine().empty(), c.objectiveShown) << c.result;
    }
    // One row is listed although the world holds 21 traders, twenty of them computer traders.
    EXPECT_EQ(g_GameEndScreen->GetEntries().size(), 1u);
    EXPECT_FALSE(g_GameEndScreen->GetMusicName().empty());
    // Return closes it.
    Press(kvplat::VK_RETURN);
    EXPECT_EQ(g_GameEndScreen->Update(), -3);
}

}  // namespace
