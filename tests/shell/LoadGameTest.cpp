// The load game screen: the list of a save folder with set file times, deleting, selecting and
// the double press, the description of a header, and loads of saves the game itself wrote,
// with the three ways a load fails.
#include "AnsweringMessage.h"
#include "FrontEndFixture.h"

#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "gamescreen/GameScreen.h"
#include "platform/DiskPath.h"
#include "session/GameSession.h"
#include "shell/LaterScreens.h"
#include "shell/LoadGameScreen.h"
#include "shell/NewGameTables.h"
#include "shell/OptionsScreen.h"
#include "shell/SinglePlayerStart.h"
#include "world/TownNames.h"
#include "world/World.h"

#include <chrono>
#include <map>

using namespace kvtest;
namespace fs = std::filesystem;

namespace {

class LoadGame : public FrontEndTest {
protected:
    // These tests list and load saves of their own: the demo and siege saves the game folder
    // ships are set aside.
    void SetUp() override {
        FrontEndTest::SetUp();
        for (const char* file :
             {"Save/Ein/DEMO.kvg", "Save/Ein/DEMO.kvh", "Save/Ein/SIEGE.kvg", "Save/Ein/SIEGE.kvh"})
            fs::remove(kvplat::ResolveDiskPath(file));
    }
    // A game a test started is left as the session loop leaves it, before the window goes.
    void TearDown() override {
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    CLoadGameScreen& Screen() { return *g_LoadGameScreen; }
    // A save file of the single-player folder (made with capitals, as the game writes it)
    // written at the given minute after a fixed moment.
    fs::path Folder() {
        const fs::path folder = kvplat::ResolveDiskPath("Save/Ein");
        fs::create_directories(folder);
        return folder;
    }
    void PutSave(const std::string& file, int minute) {
        const fs::path path = Folder() / file;
        WriteText(path.string(), "x");
        fs::last_write_time(path, m_base + std::chrono::minutes(minute));
    }
    // Two days back, on a whole minute, so saves of one minute share their time exactly.
    const fs::file_time_type m_base =
        std::chrono::floor<std::chrono::minutes>(fs::file_time_type::clock::now() - std::chrono::hours(48));
    // A single-player game started as the new game screen starts it, saved under the name.
    void SaveAGame(const char* name, uint8_t resolution) {
        g_GameSettings = GameSettings{};
        g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
        g_GameSettings.m_resolutionOption = resolution;
        SinglePlayerChoice choice;
        choice.firstName = "Ada";
        choice.surname = "Brand";
        choice.homeTown = 3;
        std::string why;
        ASSERT_TRUE(StartSinglePlayerGame(choice, &why)) << why;
        g_GameSession.RunCommands();
        GameCommand save(CMD_SAVE_GAME, 0);
        PackCommandText(save, 2, name, 12);
        ASSERT_TRUE(g_GameSession.PostCommand(save));
        g_GameSession.RunCommands();
        ASSERT_TRUE(fs::exists(Folder() / (std::string(name) + ".kvg")));
        g_GameSession.ResetWorld();
    }
};

TEST_F(LoadGame, SavesListNewestFirstAndEqualTimesInNameOrder) {
    PutSave("delta.kvg", 0);
    PutSave("bravo.kvg", 5);
    PutSave("alpha.kvg", 5);
    PutSave("Charlie.KVG", 9);
    PutSave("echo.kvh", 20);  // the history file alone is no save
    Screen().Prepare(0, 0, 0);
    const std::vector<std::string> expected = {"Charlie", "alpha", "bravo", "delta"};
    EXPECT_EQ(Screen().GetNames(), expected);
    ASSERT_EQ(Screen().GetTimes().size(), 4u);
    // Month-day, four blanks, hours:minutes.
    const std::string& time = Screen().GetTimes()[0];
    ASSERT_EQ(time.size(), 14u) << time;
    EXPECT_EQ(time.substr(2, 1), "-");
    EXPECT_EQ(time.substr(5, 4), "    ");
    EXPECT_EQ(time.substr(11, 1), ":");
    EXPECT_FALSE(Screen().GetDeleteButton().IsVisible());
    // The campaign folder is another list, empty here.
    Screen().SetContext(CLoadGameScreen::kContextMenu);
    g_GameSettings.m_gameType = GameSettings::kCampaign;
    Screen().Prepare(0, 0, 0);
    EXPECT_EQ(Screen().GetCurrentTab(), 2);
    EXPECT_TRUE(Screen().GetNames().empty());
}

TEST_F(LoadGame, DeleteRemovesBothFilesAndAMissingFileOnlyItsRow) {
    PutSave("first.kvg", 1);
    WriteText((Folder() / "first.kvh").string(), "h");
    PutSave("second.kvg", 2);
    Screen().Prepare(0, 0, 0);
    ASSERT_EQ(Screen().GetNames().size(), 2u);
    ASSERT_EQ(Screen().GetNames()[1], "first");
    Screen().DeleteSave(1);
    EXPECT_FALSE(fs::exists(Folder() / "first.kvg"));
    EXPECT_FALSE(fs::exists(Folder() / "first.kvh"));
    ASSERT_EQ(Screen().GetNames().size(), 1u);
    // The last save goes although its history file was never there; the list is empty.
    Screen().DeleteSave(0);
    EXPECT_FALSE(fs::exists(Folder() / "second.kvg"));
    EXPECT_TRUE(Screen().GetNames().empty());
    EXPECT_TRUE(Screen().GetTimes().empty());
    Screen().DeleteSave(0);  // no row: nothing happens
    EXPECT_TRUE(Screen().GetNames().empty());
}

TEST_F(LoadGame, APressOnAnotherRowSelectsAndOnlyASecondPressLoads) {
    PutSave("one.kvg", 1);
    PutSave("two.kvg", 2);
    Screen().Prepare(0, 0, 0);
    const Point3 row0{500, Screen().RowTop(0) + 1, 0};
    const Point3 row1{500, Screen().RowTop(1) + 1, 0};
    Screen().OnMouse(row0, kMouseLeftReleased);
    EXPECT_EQ(Screen().GetSelectedRow(), 0);
    EXPECT_EQ(Screen().GetPendingRow(), -1);
    EXPECT_TRUE(Screen().GetDeleteButton().IsVisible());
    Screen().OnMouse(row1, kMouseLeftReleased);
    EXPECT_EQ(Screen().GetSelectedRow(), 1);
    EXPECT_EQ(Screen().GetPendingRow(), -1);
    Screen().OnMouse(row1, kMouseLeftReleased);
    EXPECT_EQ(Screen().GetPendingRow(), 1);
    // A press outside the list and the buttons drops the selection.
    Screen().OnMouse({20, 20, 0}, kMouseLeftReleased);
    EXPECT_EQ(Screen().GetSelectedRow(), -1);
    EXPECT_FALSE(Screen().GetDeleteButton().IsVisible());
}

TEST(LoadGameDescription, AnAllZeroHeaderNamesNoTownAndAZeroDate) {
    const uint8_t zero[40] = {};
    std::map<std::string, std::string> lines;
    for (const auto& [label, value] : CLoadGameScreen::DescribeHeader(zero))
        lines[label] = value;
    EXPECT_EQ(lines["Home town"], "");
    EXPECT_EQ(lines["Level of difficulty"], "Shopkeeper");
    EXPECT_EQ(lines["Objective conditions"], "none");
    EXPECT_EQ(lines["Date of game"], "00-00-0");
    EXPECT_EQ(lines["Starting capital"], "high");

    // Bytes beyond their tables name nothing; a real header names its town and date.
    uint8_t header[40] = {};
    header[14] = 9;
    header[15] = 200;
    header[9] = 7;
    header[23] = 3;
    header[30] = 21;
    lines.clear();
    for (const auto& [label, value] : CLoadGameScreen::DescribeHeader(header))
        lines[label] = value;
    EXPECT_EQ(lines["Level of difficulty"], "");
    EXPECT_EQ(lines["Objective conditions"], "");
    EXPECT_EQ(lines["Starting capital"], "");
    EXPECT_EQ(lines["Needs of the citizens"], "");
    EXPECT_EQ(lines["Home town"], "");
    header[30] = 1;
    header[26] = 7;
    header[27] = 4;
    header[28] = uint8_t(1351 & 0xFF);
    header[29] = uint8_t(1351 >> 8);
    lines.clear();
    for (const auto& [label, value] : CLoadGameScreen::DescribeHeader(header))
        lines[label] = value;
    EXPECT_EQ(lines["Home town"], GetTownName(0));
    EXPECT_EQ(lines["Date of game"], "04-07-1351");
}

TEST_F(LoadGame, ASaveLoadsAtTheLocalDisplaySettingsAndThePlayerTakesItOver) {
    SaveAGame("Voyage", 1);
    ASSERT_EQ(g_World.m_traderCount, 0);
    g_OptionsScreen->m_resolution = 0;
    g_OptionsScreen->m_colourDepth = 1;
    g_OptionsScreen->m_details = 1;
    Screen().Prepare(0, 0, 0);
    ASSERT_FALSE(Screen().GetNames().empty());
    EXPECT_EQ(Screen().GetNames()[0], "Voyage");
    ASSERT_TRUE(Screen().LoadSave("Voyage", CLoadGameScreen::kFolderSingle));
    EXPECT_EQ(g_GameSettings.m_resolutionOption, 0);
    EXPECT_EQ(g_GameSettings.m_colourDepthOption, 1);
    EXPECT_EQ(g_GameSettings.m_detailLevel, 1);
    EXPECT_EQ(g_GameSettings.m_gameType, GameSettings::kSinglePlayer);
    const uint32_t player = g_GameSession.m_currentPlayer;
    ASSERT_LT(player, g_World.m_traderCount);
    EXPECT_GE(player, 20u);
    EXPECT_EQ(g_World.GetTrader(uint16_t(player))->m_homeTown, 3);
    EXPECT_EQ(g_GameSession.m_role, 0);
}

TEST_F(LoadGame, ALoadInsideARunningGameResetsTheGameScreenWithoutASecondSetUp) {
    SaveAGame("Again", 0);
    SinglePlayerChoice choice;
    choice.homeTown = 7;
    std::string why;
    ASSERT_TRUE(StartSinglePlayerGame(choice, &why)) << why;
    g_GameSession.RunCommands();
    CGameScreen* game = TheGameScreen();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->IsSetUp());
    game->m_shownMoney = 777;
    game->m_targetMoney = 777;
    ASSERT_TRUE(Screen().LoadSave("Again", CLoadGameScreen::kFolderSingle));
    EXPECT_TRUE(game->IsSetUp());
    EXPECT_EQ(game->m_shownMoney, 0);
    EXPECT_EQ(game->m_targetMoney, 0);
    // The loaded game's player, from home town 3, not the running one's.
    const uint32_t player = g_GameSession.m_currentPlayer;
    ASSERT_LT(player, g_World.m_traderCount);
    EXPECT_EQ(g_World.GetTrader(uint16_t(player))->m_homeTown, 3);
}

TEST_F(LoadGame, EveryFailedLoadLeavesTheWorldEmpty) {
    SaveAGame("Good", 0);
    // A save whose player's trader the computer holds: nobody to take over.
    {
        SinglePlayerChoice choice;
        std::string why;
        ASSERT_TRUE(StartSinglePlayerGame(choice, &why)) << why;
        g_GameSession.RunCommands();
        for (uint16_t t = 20; t < g_World.m_traderCount; ++t)
            g_World.GetTrader(t)->m_flags = 1;
        GameCommand save(CMD_SAVE_GAME, 0);
        PackCommandText(save, 2, "Nobody", 12);
        ASSERT_TRUE(g_GameSession.PostCommand(save));
        g_GameSession.RunCommands();
        g_GameSession.ResetWorld();
    }
    // A file whose header reads but whose game does not unpack.
    {
        std::string bytes(48, '\0');
        bytes += "not a packed world";
        WriteText((Folder() / "Broken.kvg").string(), bytes);
    }
    struct Case {
        const char* name;
        bool replaced;
    };
    for (const Case c : {Case{"Missing", false}, Case{"Broken", false}, Case{"Nobody", true}}) {
        EXPECT_FALSE(Screen().LoadSave(c.name, CLoadGameScreen::kFolderSingle)) << c.name;
        EXPECT_EQ(Screen().WorldReplaced(), c.replaced) << c.name;
        Screen().DropFailedLoad();
        EXPECT_EQ(g_World.m_traderCount, 0) << c.name;
        EXPECT_EQ(g_GameSession.m_currentPlayer, kNoPlayer) << c.name;
    }
    // The good one still loads after them.
    EXPECT_TRUE(Screen().LoadSave("Good", CLoadGameScreen::kFolderSingle));
}

class LoadGameOnScreen : public LoadGame {
protected:
    AnsweringMessage& Answer(int32_t answer) { return UseAnsweringMessage(answer); }
    void Open() {
        g_ScreenList.Remove(&Menu());
        Screen().Show();
        Screen().Prepare(0, 0, 0);
        Step();
    }
};

TEST_F(LoadGameOnScreen, DeletingTheLastSaveAfterYesEmptiesTheListAndHidesDelete) {
    PutSave("Lonely.kvg", 1);
    AnsweringMessage& message = Answer(-3);
    Open();
    ASSERT_EQ(Screen().GetNames().size(), 1u);
    Screen().OnMouse({500, Screen().RowTop(0) + 1, 0}, kMouseLeftReleased);
    ASSERT_TRUE(Screen().GetDeleteButton().IsVisible());
    EXPECT_EQ(ClickOn(Screen().GetDeleteButton()), -1);
    ASSERT_EQ(message.lines.size(), 1u);
    EXPECT_EQ(message.lines[0], "Do you really want to delete this savegame 'Lonely'?");
    EXPECT_TRUE(Screen().GetNames().empty());
    EXPECT_EQ(Screen().GetSelectedRow(), -1);
    EXPECT_FALSE(Screen().GetDeleteButton().IsVisible());
    Step();
    EXPECT_FALSE(Screen().GetLoadButton().IsEnabled());
    EXPECT_FALSE(fs::exists(Folder() / "Lonely.kvg"));
}

TEST_F(LoadGameOnScreen, AFailedLoadStaysOnTheScreenWithTheListReadAgain) {
    std::string bytes(48, '\0');
    WriteText((Folder() / "Broken.kvg").string(), bytes + "not a packed world");
    AnsweringMessage& message = Answer(-3);
    Open();
    Screen().OnMouse({500, Screen().RowTop(0) + 1, 0}, kMouseLeftReleased);
    ASSERT_EQ(Screen().GetSelectedRow(), 0);
    Step();
    ASSERT_TRUE(Screen().GetLoadButton().IsEnabled());
    EXPECT_EQ(ClickOn(Screen().GetLoadButton()), -1);
    ASSERT_EQ(message.lines.size(), 1u);
    EXPECT_EQ(Screen().GetPendingRow(), -1);
    EXPECT_EQ(Screen().GetSelectedRow(), -1);
    EXPECT_EQ(Screen().GetNames().size(), 1u);
    EXPECT_EQ(g_World.m_traderCount, 0);
    // Not tried again on the next frame.
    EXPECT_EQ(Step(), -1);
    EXPECT_EQ(message.lines.size(), 1u);
}

}  // namespace
