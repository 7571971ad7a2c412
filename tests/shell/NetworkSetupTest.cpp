// The multiplayer set-up screen: the connection page, the personal settings, the chat input's
// history and Tab, the double click, the game description drawn from outside bytes, and the
// hot-seat page with its players and the start that posts one trader per player.
#include "AnsweringMessage.h"
#include "FrontEndFixture.h"

#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "gamescreen/GameScreen.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "shell/NetworkSetupScreen.h"
#include "shell/NewGameScreen.h"
#include "shell/NewGameTables.h"
#include "world/World.h"

#include <cstring>
#include <set>

using namespace kvtest;

namespace {

// Every test starts on the global set-up screen, reset and shown. Some tests go through clicks and
// keys, others write the screen's fields and call its methods directly. The screen and the session
// are globals shared by all the tests, so what a test leaves in them has to be undone by the
// set-up of the next one or by the tear-down.
class NetworkSetup : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        g_ScreenList.Remove(&Menu());
        Screen().Reset();
        Screen().Show();
        Step();
    }
    void TearDown() override {
        // Only a test that starts a game can leave a game screen behind, so the pointer may be
        // null here.
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        // The start test switches the journal on and leaves it on. Doing this here also covers a
        // test that a failed ASSERT ends early.
        g_GameSession.SetCommandJournal(false);
        FrontEndTest::TearDown();
    }
    CNetworkSetupScreen& Screen() { return *g_NetworkSetupScreen; }
    // The text goes in between key down and key up, apart from the key itself, so one call can
    // type a whole string. Without a text only the key is sent, as for Tab.
    void Type(uint32_t key, const char* text = nullptr) {
        kvplat::InjectKey(Window(), key, true);
        if (text)
            kvplat::InjectText(Window(), text);
        kvplat::InjectKey(Window(), key, false);
        Step();
    }
    // The hot-seat page as the new game screen's OK leaves it, with slot 0 from these values.
    void OpenHotSeat(const char* first = "Ada", const char* family = "Brand", int32_t homeTown = 2) {
        // The page takes slot 0 from the new game screen, so the values must be there before the
        // page opens.
        g_NewGameScreen->SetNames(first, family);
        g_NewGameScreen->m_homeTown = homeTown;
        g_NewGameScreen->m_gender = 0;
        Screen().OpenHotSeatPage();
        Step();
    }
    // Writes the texts behind the boxes without any typing. A slot changes only when
    // AcceptPersonalSettings() is called afterwards.
    void SetFields(const std::string& first, const std::string& family) {
        Screen().m_firstName.SetText(first);
        Screen().m_familyName.SetText(family);
    }
};

TEST_F(NetworkSetup, TheConnectionChoiceEnablesTheChoicesAndHotseatLeavesJoinDisabled) {
    // After a reset no connection is chosen, and without one none of the choices can be made.
    for (CTextButton& choice : Screen().m_choiceButtons)
        EXPECT_FALSE(choice.IsEnabled());
    ClickOn(Screen().m_connectionButtons[kConnectionHotSeat]);
    EXPECT_EQ(Screen().m_connection, kConnectionHotSeat);
    EXPECT_TRUE(Screen().m_choiceButtons[0].IsEnabled());
    EXPECT_FALSE(Screen().m_choiceButtons[1].IsEnabled());
    EXPECT_TRUE(Screen().m_choiceButtons[2].IsEnabled());
    EXPECT_TRUE(Screen().m_connectionButtons[kConnectionHotSeat].IsChecked());

    // "Network" takes over: one connection at a time, and every choice can be made.
    ClickOn(Screen().m_connectionButtons[kConnectionNetwork]);
    EXPECT_EQ(Screen().m_connection, kConnectionNetwork);
    EXPECT_FALSE(Screen().m_connectionButtons[kConnectionHotSeat].IsChecked());
    for (CTextButton& choice : Screen().m_choiceButtons)
        EXPECT_TRUE(choice.IsEnabled());
}

TEST_F(NetworkSetup, BackAndEscapeLeaveForTheMenuWithTheSessionFlagsCleared) {
    for (bool escape : {false, true}) {
        Screen().Reset();
        ClickOn(Screen().m_connectionButtons[kConnectionHotSeat]);
        // Set by hand, so that the zero checked below can only come from leaving the screen.
        g_GameSession.m_flags = kSessionHotSeat;
        int32_t result = 0;
        if (escape) {
            Press(kvplat::VK_ESCAPE);
            // ClickOn() hands back the screen's result itself; after a key press it has to be
            // fetched with Update().
            result = Screen().Update();
        } else {
            result = ClickOn(Screen().m_backButton);
        }
        EXPECT_EQ(result, -2) << escape;
        EXPECT_EQ(g_GameSession.m_flags, 0u) << escape;
        for (CTextButton& choice : Screen().m_choiceButtons)
            EXPECT_FALSE(choice.IsEnabled()) << escape;
    }
}

TEST_F(NetworkSetup, HomeTownArrowsStopAtTheFirstAndTheTwelfthTown) {
    OpenHotSeat("Ada", "Brand", 0);
    // Nine towns, 0 to 8, and three more, 16 to 18, make the twelve positions. The numbers between
    // 8 and 16 are no home towns.
    const std::set<int32_t> allowed = {0, 1, 2, 3, 4, 5, 6, 7, 8, 16, 17, 18};
    EXPECT_FALSE(Screen().m_townLeft.IsEnabled());
    std::set<int32_t> seen = {Screen().m_currentHomeTown};
    // Eleven steps reach the last position. The other three push the position past the end, and
    // UpdateHomeTownArrows() must pull it back each time as well as derive the town and the arrows
    // from it.
    for (int32_t step = 0; step < 14; ++step) {
        Screen().m_homeTownPosition++;
        Screen().UpdateHomeTownArrows();
        seen.insert(Screen().m_currentHomeTown);
    }
    EXPECT_EQ(Screen().m_homeTownPosition, kHomeTownCount - 1);
    EXPECT_FALSE(Screen().m_townRight.IsEnabled());
    EXPECT_TRUE(Screen().m_townLeft.IsEnabled());
    EXPECT_EQ(seen, allowed);
    for (int32_t step = 0; step < 14; ++step) {
        Screen().m_homeTownPosition--;
        Screen().UpdateHomeTownArrows();
    }
    EXPECT_EQ(Screen().m_currentHomeTown, 0);
    EXPECT_FALSE(Screen().m_townLeft.IsEnabled());

    // A town from elsewhere that cannot be a home town shows none.
    Screen().SetCurrentHomeTown(12);
    // 12 lies in the gap between 8 and 16.
    EXPECT_EQ(Screen().m_currentHomeTown, kNoHomeTown);
    Screen().SetCurrentHomeTown(17);
    EXPECT_EQ(Screen().m_currentHomeTown, 17);
    // Counted in ascending order, 0 to 8 take the positions 0 to 8 and 16 takes 9, so 17 is at 10,
    // one short of the last. That is why the right arrow is enabled again.
    EXPECT_EQ(Screen().m_homeTownPosition, 10);
    EXPECT_TRUE(Screen().m_townRight.IsEnabled());
}

TEST_F(NetworkSetup, DisplayNamesAndTheGameName) {
    EXPECT_EQ(CNetworkSetupScreen::DisplayName("John", "Smith"), "J. Smith");
    // Without a first name the initial goes together with its dot and space.
    EXPECT_EQ(CNetworkSetupScreen::DisplayName("", "Smith"), "Smith");
    EXPECT_EQ(CNetworkSetupScreen::BuildGameName("John", "Smith"), "John Smith");
}

TEST_F(NetworkSetup, NameFieldsTakeOnlyTheirCharactersAndSixteenOfThem) {
    OpenHotSeat("", "");
    ClickOn(Screen().m_firstNameBox);
    // "é" and "!" are refused; the umlauts are kept in their single-byte form.
    Type('A', "A\xC3\xA9!\xC3\xB6 x-");
    // The typed bytes are UTF-8: C3 A9 is the refused letter, and C3 B6 is kept as the single byte
    // F6.
    EXPECT_EQ(Screen().m_firstNameBox.GetValue()->GetText(), "A\xF6 x-");
    Type('B', "abcdefghijklmnopqrstuvwxyz");
    // Five characters are already in the field, so only the first eleven of the 26 letters fit.
    EXPECT_EQ(Screen().m_firstNameBox.GetValue()->GetText().size(), 16u);
}

TEST_F(NetworkSetup, AcceptRefusesAnEmptyFirstNameOrNoHomeTown) {
    OpenHotSeat();
    Screen().ChooseHotSeatRow(2);
    SetFields("", "Brand");
    EXPECT_FALSE(Screen().AcceptPersonalSettings(2));
    SetFields("Cora", "Brand");
    // The names are good now, so only the missing town can be the reason for the refusal.
    Screen().m_currentHomeTown = kNoHomeTown;
    EXPECT_FALSE(Screen().AcceptPersonalSettings(2));
    EXPECT_EQ(Screen().m_slots[2].accepted, 0);
    Screen().SetCurrentHomeTown(5);
    EXPECT_TRUE(Screen().AcceptPersonalSettings(2));
    // The slot stores the display name built from the two fields, not the fields themselves.
    EXPECT_EQ(Screen().m_slots[2].name, "C. Brand");
    EXPECT_EQ(Screen().m_slots[2].options, 5);
}

TEST_F(NetworkSetup, ChatHistoryKeepsTenTextsOnceEachAndDownAtTheNewestEmpties) {
    Screen().m_ownSlotIndex = 0;
    const auto send = [&](const std::string& text) {
        Screen().m_chatText.SetText(text);
        Screen().SendChatInput();
    };
    for (int32_t i = 0; i < 12; ++i)
        send("line " + std::to_string(i));
    send("line 11");
    EXPECT_EQ(Screen().m_history[0], "line 11");
    EXPECT_EQ(Screen().m_history[1], "line 10");
    EXPECT_EQ(Screen().m_history[9], "line 2");
    EXPECT_TRUE(Screen().m_chatText.GetText().empty());

    Screen().ChatHistoryUp();
    Screen().ChatHistoryUp();
    EXPECT_EQ(Screen().m_chatText.GetText(), "line 10");
    Screen().ChatHistoryDown();
    EXPECT_EQ(Screen().m_chatText.GetText(), "line 11");
    Screen().ChatHistoryDown();
    EXPECT_TRUE(Screen().m_chatText.GetText().empty());
    // -1 means that no history text is shown; stepping down from index 0 leads there and empties
    // the input.
    EXPECT_EQ(Screen().m_historyPos, -1);
    for (int32_t i = 0; i < 12; ++i)
        Screen().ChatHistoryUp();
    // Twelve steps for ten texts: the position stops at index 9, the oldest, and does not wrap
    // round.
    EXPECT_EQ(Screen().m_historyPos, kChatHistorySize - 1);
    EXPECT_EQ(Screen().m_chatText.GetText(), "line 2");
}

TEST_F(NetworkSetup, TabGoesFromTheChatToTheFirstNameToTheFamilyNameAndBack) {
    OpenHotSeat();
    Screen().m_chatInput.SetVisible(true);
    ClickOn(Screen().m_chatInput);
    ASSERT_EQ(Screen().GetActiveChild(), &Screen().m_chatInput);
    const CDrawable* expected[] = {&Screen().m_firstNameBox, &Screen().m_familyNameBox,
                                   &Screen().m_chatInput};
    for (const CDrawable* next : expected) {
        Type(kvplat::VK_TAB);
        EXPECT_EQ(Screen().GetActiveChild(), next);
    }
}

TEST_F(NetworkSetup, ASecondClickOnTheSameRowWithinHalfASecondIsADoubleClick) {
    // Page and game count are set by hand, so that the rows 0 to 2 can be clicked without any game
    // having been found.
    Screen().m_page = kPageJoin;
    Screen().m_gameCount = 3;
    const CNetworkSetupScreen& s = Screen();
    const int32_t x = s.m_gameRect.left + 10;
    const auto rowY = [&](int32_t row) { return s.m_gameRect.top + row * s.m_gameRowHeight + 2; };
    struct Case {
        int32_t firstRow, secondRow;
        uint32_t gapMs;
        bool doubleClick;
    };
    // The same row within the time, the same row too late, and two clicks that are quick enough
    // but on different rows.
    const Case cases[] = {{1, 1, 200, true}, {1, 1, 600, false}, {0, 2, 100, false}};
    for (const Case& c : cases) {
        // The first case ends on row 1 and the second begins there with the clock standing still.
        // Without this line those two clicks would form a pair.
        Screen().m_lastClickRow = -1;
        Screen().OnMouse({x, rowY(c.firstRow), 0}, -2);
        kvplat::AdvanceTestClock(c.gapMs);
        Screen().OnMouse({x, rowY(c.secondRow), 0}, -2);
        EXPECT_EQ(Screen().m_doubleClick, c.doubleClick)
            << c.firstRow << " " << c.secondRow << " " << c.gapMs;
        // The choice follows the latest click, whether or not it made a double click.
        EXPECT_EQ(Screen().m_chosenGame, c.secondRow);
    }
    Screen().OnMouse({x, rowY(1), 0}, 0);
    EXPECT_FALSE(Screen().m_doubleClick);
}

TEST_F(NetworkSetup, TheGameDescriptionOfBytesBeyondEveryTableShowsNothingForThem) {
    GameSettings settings{};
    settings.m_startYear = 1390;
    settings.m_difficulty = 200;
    settings.m_objective = 99;
    settings.m_townProduction = 7;
    // A negative value must be caught as well as one that is too large.
    settings.m_speedOption = -3;
    settings.m_startingCapital = 3;
    settings.m_citizenNeeds = 255;
    const auto lines = DescribeGameSettings(settings, true);
    // The lines stay complete: a value without a table entry keeps its label and only its text is
    // empty. The year is printed as a number and needs no table.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].second, "1390");
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].second.empty()) << lines[i].first;
    // Drawn with them (the sanitizer run reads nothing outside a table).
    g_GameSettings = settings;
    // The settings are in place before the page opens, so its drawing already uses them.
    OpenHotSeat();
    Screen().Invalidate();
    Step();
}

TEST_F(NetworkSetup, EmptyNamesRemoveAHotSeatPlayerButOnlyRefuseOnSlotZero) {
    OpenHotSeat();
    Screen().ChooseHotSeatRow(3);
    SetFields("Cora", "Vell");
    Screen().SetCurrentHomeTown(4);
    ASSERT_TRUE(Screen().AcceptPersonalSettings(3));
    SetFields("", "");
    // False does not mean that nothing changed: with both names empty the accepted player is
    // removed from the slot, home town included.
    EXPECT_FALSE(Screen().AcceptPersonalSettings(3));
    EXPECT_EQ(Screen().m_slots[3].accepted, 0);
    EXPECT_EQ(Screen().m_slots[3].options, kNoHomeTown);

    Screen().ChooseHotSeatRow(0);
    SetFields("", "");
    // Slot 0 also returns false but keeps the player it got when the page opened.
    EXPECT_FALSE(Screen().AcceptPersonalSettings(0));
    EXPECT_EQ(Screen().m_slots[0].accepted, 1);
    EXPECT_EQ(Screen().m_slots[0].name, "A. Brand");
}

TEST_F(NetworkSetup, DeletingTheChosenPlayerMovesTheChoiceBackToSlotZero) {
    // The message answers itself with -3, which the deletion takes as consent, and records the
    // lines it was asked to show.
    AnsweringMessage& message = UseAnsweringMessage(-3);
    OpenHotSeat();
    Screen().ChooseHotSeatRow(4);
    SetFields("Dirk", "Olm");
    Screen().SetCurrentHomeTown(6);
    ASSERT_TRUE(Screen().AcceptPersonalSettings(4));
    EXPECT_TRUE(Screen().m_deleteButton.IsEnabled());
    ClickOn(Screen().m_deleteButton);
    ASSERT_EQ(message.lines.size(), 1u);
    EXPECT_EQ(message.lines[0], "Should the player really be deleted?");
    EXPECT_EQ(Screen().ChosenRow(), 0);
    EXPECT_EQ(Screen().m_slots[4].accepted, 0);
    EXPECT_EQ(Screen().m_slots[4].options, kNoHomeTown);
    EXPECT_FALSE(Screen().m_deleteButton.IsEnabled());
    // The fields follow the choice: they show slot 0's names again, not those of the deleted
    // player.
    EXPECT_EQ(Screen().m_firstName.GetText(), "Ada");
}

TEST_F(NetworkSetup, AThreePlayerStartPostsEachTraderWithItsNamesThenTheSpeedAndTheHotSeat) {
    // The first names of 16, 12 and 3 characters cover a long name, one that exactly fills a piece
    // and a short one. The slots 0, 1 and 5 leave a gap that the start has to skip.
    OpenHotSeat("Abcdefghijklmnop", "Brand", 0);
    const struct {
        int32_t slot;
        const char* first;
        const char* family;
        int32_t town;
    } others[] = {{1, "Abcdefghijkl", "Vell", 4}, {5, "Ola", "Nordby", 17}};
    for (const auto& o : others) {
        Screen().ChooseHotSeatRow(o.slot);
        SetFields(o.first, o.family);
        Screen().SetCurrentHomeTown(o.town);
        ASSERT_TRUE(Screen().AcceptPersonalSettings(o.slot));
    }
    // Switched on only after the players are accepted, so that the journal shows what the start
    // itself posts.
    g_GameSession.SetCommandJournal(true);
    ASSERT_TRUE(Screen().StartHotSeatGame());
    EXPECT_TRUE(Screen().m_leave);
    EXPECT_EQ(Screen().Update(), -3);

    std::vector<uint32_t> sequence;
    std::vector<GameCommand> pieces;
    // Stays null if the start posts no speed command, which is checked before it is read.
    const GameCommand* speed = nullptr;
    for (const JournalEntry& entry : g_GameSession.GetCommandJournal()) {
        const uint32_t type = CommandTypeOf(entry.command);
        if (type == CMD_CREATE_PLAYER_TRADER || type == CMD_SET_SPEED || type == CMD_START_HOT_SEAT)
            sequence.push_back(type);
        if (type == CMD_SET_TRADER_FIRST_NAME) {
            sequence.push_back(type);
            pieces.push_back(entry.command);
        }
        // Surname pieces that follow each other count as one entry, so their number is not tested
        // here. Two traders cannot merge, because the next trader's creation comes between their
        // surnames.
        if (type == CMD_SET_TRADER_SURNAME && (sequence.empty() || sequence.back() != type))
            sequence.push_back(type);
        if (type == CMD_SET_SPEED)
            speed = &entry.command;
    }
    const std::vector<uint32_t> expected = {
        CMD_CREATE_PLAYER_TRADER,  CMD_SET_TRADER_FIRST_NAME, CMD_SET_TRADER_FIRST_NAME,
        CMD_SET_TRADER_SURNAME,    CMD_CREATE_PLAYER_TRADER,  CMD_SET_TRADER_FIRST_NAME,
        CMD_SET_TRADER_FIRST_NAME, CMD_SET_TRADER_SURNAME,    CMD_CREATE_PLAYER_TRADER,
        CMD_SET_TRADER_FIRST_NAME, CMD_SET_TRADER_SURNAME,    CMD_SET_SPEED,
        CMD_START_HOT_SEAT};
    EXPECT_EQ(sequence, expected);
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(*speed, GameCommand(CMD_SET_SPEED, 125, 25, 0, 0xFFFFFFFFu));
    // Sixteen characters go as 0..11 and 12..15; twelve as 0..11 and an empty piece at 12.
    ASSERT_EQ(pieces.size(), 5u);
    // A piece holds at most twelve characters; the thirteenth byte is for the closing zero.
    const auto text = [](const GameCommand& cmd) {
        char out[13] = {};
        UnpackCommandText(cmd, 2, out, 13);
        return std::string(out);
    };
    EXPECT_EQ(text(pieces[0]), "Abcdefghijkl");
    // The upper half of p1 is the place in the name where the piece begins.
    EXPECT_EQ(pieces[1].p1 >> 16, 12u);
    EXPECT_EQ(text(pieces[1]), "mnop");
    EXPECT_EQ(text(pieces[2]), "Abcdefghijkl");
    EXPECT_EQ(pieces[3].p1 >> 16, 12u);
    // A piece with fewer than twelve characters ends the name, so a name of exactly twelve needs
    // an empty one after it. "Ola" ends with its first piece, which makes five pieces in all.
    EXPECT_EQ(text(pieces[3]), "");

    // The three traders exist as players with their home towns once the session runs (their
    // names are the pieces above).
    g_GameSession.RunCommands();
    // Posting alone creates no trader, so the world is read only after the commands have run. The
    // towns come in the order of the slots 0, 1 and 5.
    std::vector<int> homeTowns;
    for (uint16_t t = 0; t < g_World.m_traderCount; ++t)
        if (g_World.GetTrader(t)->IsHuman())
            homeTowns.push_back(g_World.GetTrader(t)->m_homeTown);
    EXPECT_EQ(homeTowns, (std::vector<int>{0, 4, 17}));
    EXPECT_NE(g_GameSession.m_flags & kSessionHotSeat, 0u);
}

}  // namespace
