// The demo save the game folder ships: the load screen lists it and its Load button enters the
// game screen; saving, loading and saving again gives the same bytes; an automatic save posted
// while the loaded game runs loads back.
#include "FrontEndFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "common/SessionLink.h"
#include "gamescreen/GameScreen.h"
#include "platform/DiskPath.h"
#include "session/GameSession.h"
#include "shell/LoadGameScreen.h"
#include "townview/LightningView.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace kvtest;
namespace fs = std::filesystem;

namespace {

class DemoSave : public FrontEndTest {
protected:
    void TearDown() override {
        g_GameSession.SetCommandJournal(false);
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    CLoadGameScreen& Screen() { return *g_LoadGameScreen; }
    static std::vector<uint8_t> Bytes(const std::string& file) {
        std::ifstream in(kvplat::ResolveDiskPath("Save/Ein/" + file), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The save command as the game's save dialog posts it, run at once.
    static void Save(const char* name, bool automatic = false) {
        GameCommand save(CMD_SAVE_GAME, automatic ? 0x80000000u : 0u);
        PackCommandText(save, 2, name, 12);
        ASSERT_TRUE(g_GameSession.PostCommand(save));
        g_GameSession.RunCommands();
        ASSERT_FALSE(Bytes(std::string(name) + ".kvg").empty()) << name;
    }
};

TEST_F(DemoSave, TheLoadScreenListsItAndItsLoadButtonEntersTheGameScreen) {
    g_ScreenList.Remove(&Menu());
    Screen().Show();
    Screen().Prepare(0, 0, 0);
    Step();
    const std::vector<std::string>& names = Screen().GetNames();
    const auto row = std::find(names.begin(), names.end(), "DEMO");
    ASSERT_NE(row, names.end());
    const int32_t index = int32_t(row - names.begin());
    // Only a row on screen can be pressed; the shipped folder holds the demo save and the
    // siege save.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(std::find(names.begin(), names.end(), "SIEGE"), names.end());
    ASSERT_LT(index, 2);
    Screen().OnMouse({500, Screen().RowTop(index) + 1, 0}, kMouseLeftReleased);
    ASSERT_EQ(Screen().GetSelectedRow(), index);
    Step();
    ASSERT_TRUE(Screen().GetLoadButton().IsEnabled());
    EXPECT_EQ(ClickOn(Screen().GetLoadButton()), -3);

    // The game screen of the demo's single player, in his home town 0.
    CGameScreen* game = TheGameScreen();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->IsSetUp());
    EXPECT_EQ(g_GameSettings.m_gameType, GameSettings::kSinglePlayer);
    const uint32_t player = g_GameSession.m_currentPlayer;
    ASSERT_LT(player, g_World.GetTraderCount());
    EXPECT_GE(player, 20u);
    EXPECT_EQ(g_World.GetTrader(uint16_t(player))->m_homeTown, 0);
    ASSERT_NE(g_TownView, nullptr);
    EXPECT_EQ(g_TownView->GetMapId(), 0);
    // Its date is the one its header tells the load screen.
    uint8_t header[GameSettings::kSaveSize] = {};
    ASSERT_TRUE(g_GameSession.ReadSaveHeader("DEMO", header, GameSettings::kSinglePlayer));
    EXPECT_EQ(header[26], g_World.m_day);
    EXPECT_EQ(header[27], g_World.m_month + 1);
    EXPECT_EQ(header[28] | header[29] << 8, g_World.m_year);
}

// Loaded as the load screen loads it (the player taking his trader over), saved, loaded and
// saved again: both files come out as the first save wrote them.
TEST_F(DemoSave, SaveLoadAndSaveAgainGiveTheSameBytesInBothFiles) {
    ASSERT_TRUE(Screen().LoadSave("DEMO", CLoadGameScreen::kFolderSingle));
    g_GameSession.RunCommands();
    Save("First");
    ASSERT_TRUE(Screen().LoadSave("First", CLoadGameScreen::kFolderSingle));
    g_GameSession.RunCommands();
    Save("Second");
    EXPECT_EQ(Bytes("Second.kvh"), Bytes("First.kvh"));
    // A load turns the towns' extra records round, so the world image repeats every second
    // round.
    ASSERT_TRUE(Screen().LoadSave("Second", CLoadGameScreen::kFolderSingle));
    g_GameSession.RunCommands();
    Save("Third");
    EXPECT_EQ(Bytes("Third.kvg"), Bytes("First.kvg"));
    EXPECT_EQ(Bytes("Third.kvh"), Bytes("First.kvh"));
}

// The automatic save of a running game, as the session posts it, lands in the single-player
// folder and loads back at the day it was made.
TEST_F(DemoSave, AnAutomaticSaveDuringTheGameLoadsBack) {
    ASSERT_TRUE(Screen().LoadSave("DEMO", CLoadGameScreen::kFolderSingle));
    const uint32_t loadedTick = g_World.GetTick();
    // Time running at fast speed for a while.
    ASSERT_TRUE(g_GameSession.PostCommand(
        GameCommand(CMD_SET_SPEED, 0xFFFFFFFF, 0xFFFFFFFF, kSpeedFast, 0xFFFFFFFF)));
    Frames(200);
    ASSERT_GT(g_World.GetTick(), loadedTick);
    g_GameSession.m_autosaveOn = 1;
    g_GameSession.SetCommandJournal(true);
    GameCommand save(CMD_SAVE_GAME, 0x80000000u);
    PackCommandText(save, 2, "AUTO", 4);
    ASSERT_TRUE(g_GameSession.PostCommand(save));
    Frames(1);
    bool saved = false;
    for (const JournalEntry& e : g_GameSession.GetCommandJournal())
        saved = saved || (CommandTypeOf(e.command) == CMD_SAVE_GAME && (e.command.p1 & 0x80000000u) != 0);
    EXPECT_TRUE(saved);
    ASSERT_FALSE(Bytes("AUTO.kvg").empty());
    ASSERT_FALSE(Bytes("AUTO.kvh").empty());
    uint8_t header[GameSettings::kSaveSize] = {};
    ASSERT_TRUE(g_GameSession.ReadSaveHeader("AUTO", header, GameSettings::kSinglePlayer));
    const uint32_t day = header[26], month = header[27], year = uint32_t(header[28] | header[29] << 8);

    Frames(100);
    ASSERT_TRUE(Screen().LoadSave("AUTO", CLoadGameScreen::kFolderSingle));
    EXPECT_EQ(g_World.m_day, day);
    EXPECT_EQ(g_World.m_month + 1u, month);
    EXPECT_EQ(g_World.m_year, year);
    EXPECT_GT(g_World.GetTick(), loadedTick);
    const uint32_t player = g_GameSession.m_currentPlayer;
    ASSERT_LT(player, g_World.GetTraderCount());
    EXPECT_EQ(g_World.GetTrader(uint16_t(player))->m_homeTown, 0);
}

}  // namespace
