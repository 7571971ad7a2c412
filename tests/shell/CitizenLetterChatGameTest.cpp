// A new game through the window layer: the citizens button opens the citizen statistics of the
// home town, the info menu's settings button the letter settings, whose close posts 94 and 95
// and writes KV.CFG, and Return opens the chat line, whose text goes out as 162 pieces.
#include "FrontEndFixture.h"

#include <string>
#include <vector>

#include "2DLib/Graphics.h"
#include "2DLib/MenuBase.h"
#include "common/CommandTypes.h"
#include "dialogs/ChatEntryLine.h"
#include "dialogs/CitizenStatsDialog.h"
#include "dialogs/LetterSettingsDialog.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameScreenRules.h"
#include "gamescreen/InfoMenu.h"
#include "platform/PrivateProfile.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/LightningView.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace kvtest;

namespace {

class CitizenLetterChatGameTest : public FrontEndTest {
protected:
    void TearDown() override {
        g_GameSession.SetCommandJournal(false);
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    void StartGame() {
        SinglePlayerChoice choice;
        choice.firstName = "Ada";
        choice.surname = "Brand";
        choice.homeTown = HomeTownWorldIndex(2);
        std::string why;
        ASSERT_TRUE(StartSinglePlayerGame(choice, &why)) << why;
        ASSERT_NE(g_TownView, nullptr);
        MoveTo(g_ScreenWidth - 60, g_ScreenHeight / 2);
        Frames(2);
        g_GameSession.SetCommandJournal(true);
    }
    std::vector<GameCommand> Posted(uint32_t type) {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            if (CommandTypeOf(e.command) == type)
                out.push_back(e.command);
        return out;
    }
    void PressKey(uint32_t key) {
        kvplat::InjectKey(Window(), key, true);
        Frames(1);
        kvplat::InjectKey(Window(), key, false);
        Frames(1);
    }
};

TEST_F(CitizenLetterChatGameTest, CitizensLetterSettingsAndAChatLine) {
    std::remove("KV.CFG");
    StartGame();
    CGameScreen* game = TheGameScreen();
    ASSERT_NE(game, nullptr);
    const uint16_t player = uint16_t(g_GameSession.m_currentPlayer);
    const CTown& home = g_Towns[g_World.GetTrader(player)->m_homeTown];

    // The citizens button: the home town's citizens, closed by the dialog's own button.
    ClickOn(game->m_citizensBtn);
    Frames(2);
    ASSERT_NE(g_CitizenStatsDialog, nullptr);
    ASSERT_TRUE(g_CitizenStatsDialog->IsShown());
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(g_CitizenStatsDialog->GetValues().count[c], home.m_citizens[c]) << c;
    ClickOn(g_CitizenStatsDialog->GetCloseButton());
    Frames(2);
    EXPECT_FALSE(g_CitizenStatsDialog->IsShown());

    // The info menu's settings button, "-" for the official writings, then close.
    g_InfoMenu.ShowLetters();
    Frames(30);
    ClickOn(g_InfoMenu.GetButton(kInfoSettingsBtn));
    Frames(2);
    CLetterSettingsDialog& letters = g_InfoMenu.GetLetterSettings();
    ASSERT_TRUE(letters.IsShown());
    const uint8_t before = letters.GetCopy().keep[0];
    ClickOn(letters.GetMinusButton(0));
    Frames(1);
    EXPECT_EQ(letters.GetCopy().keep[0], before + 1);
    ClickOn(letters.GetCloseButton());
    Frames(2);
    EXPECT_FALSE(letters.IsShown());
    const std::vector<GameCommand> set = Posted(CMD_SET_LETTER_SETTINGS);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].p1 & 0xFFFF, player);
    EXPECT_EQ((set[0].p1 >> 16) & 0xFF, before + 1u);
    // The expiry that applies the new keep periods (the game posts expiries of its own, too).
    bool expired = false;
    for (const GameCommand& c : Posted(CMD_EXPIRE_LETTERS))
        expired |= c.p1 == player && c.p2 == 1;
    EXPECT_TRUE(expired);
    char options[64] = {};
    kvplat::GetPrivateProfileString("BRIEFEINST", "OPTIONEN", "", options, sizeof options, ".\\KV.CFG");
    EXPECT_EQ(std::string(options).substr(0, 2), std::to_string(before + 1) + "|");
    Frames(30);
    while (CParchmentBase::IsAnyOpen())
        CParchmentBase::CloseTop();
    CMenuBase::SwitchTo(nullptr, 0);
    Frames(30);

    // Return opens the chat line; a text of 16 characters goes out as 14 and 2.
    g_GameSession.SetCommandJournal(true);
    PressKey(kvplat::VK_RETURN);
    ASSERT_TRUE(game->m_chatLine->IsOpen());
    const std::string text = "Fair winds, all!";
    for (const char c : text) {
        kvplat::InjectText(Window(), std::string(1, c).c_str());
        Frames(1);
        // Each character stays in the line: the Return that opened it is not seen again.
        ASSERT_TRUE(game->m_chatLine->IsOpen()) << c;
    }
    EXPECT_EQ(game->m_chatLine->GetEntryText(), text);
    PressKey(kvplat::VK_RETURN);
    EXPECT_FALSE(game->m_chatLine->IsOpen());
    const std::vector<GameCommand> chat = Posted(CMD_CHAT_TEXT);
    EXPECT_EQ(chat, ChatTextCommands(uint32_t(g_GameSession.Role()), player, text));
    EXPECT_EQ(chat.size(), 2u);
}

}  // namespace
