// The new game screen and its details: the settings file read and written back, the tables
// behind the choices, the arrows, Escape, the details round trip and the single-player start
// with the commands it posts.
#include "AnsweringMessage.h"
#include "FrontEndFixture.h"

#include "common/ByteIO.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "common/SaveVersions.h"
#include "gamescreen/GameScreen.h"
#include "platform/PrivateProfile.h"
#include "session/GameSession.h"
#include "shell/LaterScreens.h"
#include "shell/MessageScreen.h"
#include "shell/NewGameScreen.h"
#include "shell/SinglePlayerStart.h"
#include "world/World.h"

#include <numeric>

using namespace kvtest;

namespace {

constexpr const char* kConfig = ".\\KV.CFG";

// Tests write the public fields of the global new game screen directly and then drive it with
// clicks and frames. A field written this way does not refresh the buttons that depend on it,
// which is why some tests call an update method themselves. The frame and click results read
// throughout are -1 to stay on the screen, -2 to go back and -3 to go on.
class NewGame : public FrontEndTest {
protected:
    // A game a test started is left as the session loop leaves it, before the window goes.
    void TearDown() override {
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    CNewGameScreen& Screen() { return *g_NewGameScreen; }
    // The screen shown as the menu shows it, one frame drawn.
    void Open() {
        // The menu leaves the screen list first, so that the frames and clicks that follow reach
        // the new game screen.
        g_ScreenList.Remove(&Menu());
        Screen().Show();
        Screen().Prepare(3);
        Step();
    }
    // The settings file holds exactly these keys of [SPIELEINST] (and ZEIT of [OPTIONS]).
    void WriteConfig(const std::vector<std::pair<const char*, const char*>>& keys) {
        // Removing the file keeps keys of an earlier case from surviving into this one. With an
        // empty key list no value is written at all, which is how the missing-key defaults are
        // tested.
        std::filesystem::remove("KV.CFG");
        for (const auto& [key, value] : keys)
            kvplat::WritePrivateProfileString(std::string(key) == "ZEIT" ? "OPTIONS" : kNewGameSection, key,
                                              value, kConfig);
        // A call with section, key and value all null is the profile API's way of flushing its
        // cached copy to the file, so that the next read sees the new keys.
        kvplat::WritePrivateProfileString(nullptr, nullptr, nullptr, kConfig);
    }
};

// Missing and invalid values are replaced differently, so each range is tried at its edges. A
// missing start year gives 1345, while 1299 and 1401, one outside either end, give 1350; 1400 is
// still accepted and 1347 comes back as 1345.
TEST_F(NewGame, TheSettingsFileIsReadWithItsRangesAndReplacements) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> keys;
        int32_t year, difficulty, objective, duration, town;
        std::array<int32_t, kDetailCount> details;
    };
    const std::array<int32_t, kDetailCount> first = {1, 1, 1, 1, 1, 1, 1, 2};
    // Details are held to 1..3, the eighth to 1..2: "0|9" becomes 1 and 3 with the absent rest at
    // 1, and eight 3s end in a 2. Objective 6 cannot be chosen here and falls back to 0, which
    // takes the duration to 0 as well. Objective 4 has no endless game, so duration 14 is cut to
    // 13. Town 11 is the last valid one; 12 falls back to 0.
    const Case cases[] = {
        {{}, 1345, 0, 0, 0, 0, first},
        {{{"STARTJAHR", "1347"}}, 1345, 0, 0, 0, 0, first},
        {{{"STARTJAHR", "1299"}}, 1350, 0, 0, 0, 0, first},
        {{{"STARTJAHR", "1401"}}, 1350, 0, 0, 0, 0, first},
        {{{"STARTJAHR", "1400"}, {"SCHWIERIGKEIT", "5"}}, 1400, 2, 0, 0, 0, first},
        {{{"DETAILS", "3|3|3|3|3|3|3|3"}}, 1345, 0, 0, 0, 0, {3, 3, 3, 3, 3, 3, 3, 2}},
        {{{"DETAILS", "0|9"}}, 1345, 0, 0, 0, 0, {1, 3, 1, 1, 1, 1, 1, 1}},
        {{{"ZIEL", "6"}, {"LAUFZEIT", "5"}}, 1345, 0, 0, 0, 0, first},
        {{{"ZIEL", "4"}, {"LAUFZEIT", "14"}}, 1345, 0, 4, 13, 0, first},
        {{{"ZIEL", "3"}, {"LAUFZEIT", "-2"}, {"STADT", "11"}}, 1345, 0, 3, 0, 11, first},
        {{{"STADT", "12"}}, 1345, 0, 0, 0, 0, first},
    };
    for (const Case& c : cases) {
        WriteConfig(c.keys);
        Screen().ReadSettings();
        // The first key names the case in failure messages.
        const std::string shown =
            c.keys.empty() ? "(empty)" : std::string(c.keys[0].first) + "=" + c.keys[0].second;
        EXPECT_EQ(Screen().m_startYear, c.year) << shown;
        EXPECT_EQ(Screen().m_difficulty, c.difficulty) << shown;
        EXPECT_EQ(Screen().m_objective, c.objective) << shown;
        EXPECT_EQ(Screen().m_duration, c.duration) << shown;
        EXPECT_EQ(Screen().m_homeTown, c.town) << shown;
        // Details are compared just for cases whose first key is DETAILS; in the other rows that
        // column has no effect. A new case about details therefore has to list that key first.
        if (!c.keys.empty() && std::string(c.keys[0].first) == "DETAILS") {
            for (int32_t i = 0; i < kDetailCount; ++i)
                EXPECT_EQ(Screen().m_details[i], c.details[size_t(i)]) << shown << " detail " << i;
        }
    }
    // Without the keys the names are the defaults; a speed out of range keeps the game's.
    WriteConfig({{"ZEIT", "9"}});
    // ReadSettings falls back to the speed in g_GameSettings when ZEIT is out of range, so a
    // recognisable 3 is put there before the 9 is read.
    g_GameSettings.m_speedOption = 3;
    Screen().ReadSettings();
    EXPECT_EQ(Screen().GetFirstName(), "Jorin");
    EXPECT_EQ(Screen().GetSurname(), "Haldeck");
    EXPECT_EQ(Screen().m_speed, 3);
}

// Writes the choices, checks the order of the keys in the raw text, then reads them back. Keys
// whose fields are not set here, such as SCHWIERIGKEIT and STADT, are looked for without a value.
TEST_F(NewGame, TheSettingsAreWrittenBackInTheirOrder) {
    std::filesystem::remove("KV.CFG");
    Screen().SetNames("Ada", "Brand");
    Screen().m_startYear = 1370;
    Screen().m_objective = 5;
    Screen().m_duration = 13;
    Screen().m_production = 1;
    Screen().m_speed = 4;
    const int32_t details[kDetailCount] = {2, 3, 1, 2, 3, 1, 2, 1};
    std::copy(details, details + kDetailCount, Screen().m_details);
    ASSERT_TRUE(Screen().SaveSettings());
    const std::string text = ReadText("KV.CFG");
    size_t at = 0;
    for (const char* line : {"VORNAME=Ada", "NAME=Brand", "STARTJAHR=1370", "GESCHLECHT=0", "SCHWIERIGKEIT=",
                             "ZIEL=5", "LAUFZEIT=13", "STADT=", "PRODUKTION=1", "DETAILS=2|3|1|2|3|1|2|1"}) {
        // Each search starts where the previous key was found, so a key written too early is not
        // found and the test fails. Key names overlap, and the values tell them apart:
        // "NAME=Brand" cannot match inside "VORNAME=Ada".
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after byte " << at << " in\n" << text;
        at = found;
    }
    // LAUFZEIT also ends in ZEIT, but its value here is 13, so "ZEIT=4" can match the speed and
    // not the duration.
    EXPECT_NE(text.find("ZEIT=4"), std::string::npos);
    // Saving also hands the speed to the running settings, not just to the file.
    EXPECT_EQ(g_GameSettings.m_speedOption, 4);

    // Read back, the screen has the same choices.
    Screen().m_startYear = 1300;
    // The start year was changed to 1300 after saving, so 1370 can come back from the file alone.
    Screen().ReadSettings();
    EXPECT_EQ(Screen().m_startYear, 1370);
    EXPECT_EQ(Screen().m_duration, 13);
    EXPECT_EQ(Screen().GetFirstName(), "Ada");
}

// The objective kind decides how a duration becomes a code. For the timed kinds the code equals
// the duration, 13 giving "50 years", except that 14 becomes 15, "endless". Kind 6 with duration
// 12 gives 28, which is 16 + 12, and kind 7 with 3 gives 32, which is 29 + 3. Kind 0 has no goal
// and is endless whatever its duration of 0 would mean elsewhere.
TEST(NewGameTables, GoalCodesAndTheirTexts) {
    struct Case {
        int32_t kind, duration;
        uint8_t code;
        const char* goal;
        const char* objective;
    };
    const Case cases[] = {
        {5, 13, 13, "50 years", "Balance of capital after 50 years"},
        {3, 14, 15, "endless", "Fleet commander no time limit"},
        {0, 0, 15, "endless", "none no time limit"},
        {2, 0, 0, "1 year", "Lord Mayor after 1 year"},
        {4, 10, 10, "15 years", "Balance of points after 15 years"},
        {6, 12, 28, "10.000.000 gold", "Total Value of 10.000.000 gold"},
        {7, 3, 32, "1.000 load", "Capacity of 1.000 load"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GoalCode(c.kind, c.duration), c.code) << c.kind << "/" << c.duration;
        EXPECT_EQ(GetGoalText(c.code), c.goal) << int(c.code);
        EXPECT_EQ(GetObjectiveText(c.kind, c.code), c.objective) << int(c.code);
    }
    // 14 is a gap between the years and "endless", and 34 lies past the capacity goals. Codes
    // without a goal give empty texts, even with a valid kind.
    for (int32_t code : {14, 34, 255, -1}) {
        EXPECT_EQ(GetGoalText(code), "") << code;
        EXPECT_EQ(GetObjectiveText(2, code), "") << code;
    }
}

TEST(NewGameTables, TheNearestPresetTakesTheLowerDifficultyOnATie) {
    struct Case {
        int32_t sum, difficulty;
    };
    for (const Case c :
         {Case{14, 1}, Case{10, 0}, Case{21, 3}, Case{9, 0}, Case{23, 4}, Case{8, 0}, Case{17, 2}}) {
        // Eight details summing to the value (each 1..3).
        int32_t details[kDetailCount] = {1, 1, 1, 1, 1, 1, 1, 1};
        // Fills from the left, adding at most 2 to a detail so that none exceeds 3. For sum 14, 6
        // are left over the eight 1s, giving 3, 3, 3, 1, 1, 1, 1, 1; for 23 it gives seven 3s and
        // a 2.
        for (int32_t i = 0, left = c.sum - kDetailCount; i < kDetailCount && left > 0; ++i) {
            const int32_t add = std::min(left, 2);
            details[i] += add;
            left -= add;
        }
        ASSERT_EQ(std::accumulate(details, details + kDetailCount, 0), std::max(c.sum, kDetailCount));
        EXPECT_EQ(NearestDifficulty(details), c.difficulty) << "sum " << c.sum;
    }
    // The sums are a table of their own beside the presets, so a changed preset needs its sum
    // changed too.
    for (int32_t d = 0; d < kDifficultyCount; ++d)
        EXPECT_EQ(std::accumulate(kDifficultyPresets[d], kDifficultyPresets[d] + kDetailCount, 0),
                  kPresetSums[d]);
}

// The screen counts home towns 0..11, the world counts all towns. The two agree up to 8, then the
// world index jumps: choice 9 is town 16. An index outside 0..11 gives -1.
TEST(NewGameTables, HomeTownsAreTheTownsWithTheHomeFlag) {
    const int32_t expected[kHomeTownCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 16, 17, 18};
    for (int32_t n = 0; n < kHomeTownCount; ++n)
        EXPECT_EQ(HomeTownWorldIndex(n), expected[n]) << n;
    EXPECT_EQ(HomeTownWorldIndex(12), -1);
    EXPECT_EQ(HomeTownWorldIndex(-1), -1);
}

// Checks the settings through the save layout instead of the struct in memory, so that a field
// moved to another byte of the saved form is noticed. Offsets missing from the table are not
// checked.
TEST_F(NewGame, TheGameSettingsTakeTheChoicesAtTheirOffsets) {
    Screen().Prepare(3);
    Screen().m_startYear = 1385;
    Screen().m_speed = 1;
    Screen().m_objective = 5;
    Screen().m_duration = 13;
    Screen().m_difficulty = 3;
    Screen().m_production = 1;
    const int32_t details[kDetailCount] = {1, 2, 3, 2, 3, 1, 3, 1};
    std::copy(details, details + kDetailCount, Screen().m_details);
    // Starting from cleared settings, the choices found in the bytes must come from
    // FillGameSettings and not from an earlier game.
    g_GameSettings = GameSettings{};
    g_GameSettings.m_campaignPosition = 0x5A;  // byte 20 is left as it is
    Screen().FillGameSettings();

    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    fields::Write(GameSettings::SaveLayout(), g_GameSettings, out, kSaveVersion);
    // The size is asserted before any byte is read, since the offsets below index the vector
    // directly.
    ASSERT_EQ(bytes.size(), 40u);
    // The year is stored low byte first: 1385 is 0x0569, so byte 0 is 0x69 and byte 1 is 0x05.
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 1385);
    EXPECT_EQ(bytes[4], 1);
    const std::pair<size_t, int> expected[] = {{8, 13},    {9, 2},  {10, 1}, {11, 12}, {12, 1}, {13, 3},
                                               {14, 3},    {15, 5}, {16, 0}, {17, 1},  {18, 1}, {19, 2},
                                               {20, 0x5A}, {22, 0}, {23, 2}, {25, 1}};
    for (const auto& [offset, value] : expected)
        EXPECT_EQ(bytes[offset], value) << "byte " << offset;
}

// The stored number is not the order of speed. Option 5 is the slowest and 0 comes next, so the
// faster arrow goes from 5 to 0 and the slower one back from 0 to 5, where it is switched off.
TEST_F(NewGame, SpeedArrowsRunFromTheSlowestToTheFastest) {
    // Set before Open, which takes the speed over from the game settings.
    g_GameSettings.m_speedOption = 5;
    Open();
    CViperButton& slower = Screen().GetArrow(CNewGameScreen::kSpeedPair, false);
    CViperButton& faster = Screen().GetArrow(CNewGameScreen::kSpeedPair, true);
    EXPECT_FALSE(slower.IsEnabled());
    EXPECT_EQ(ClickOn(faster), -1);
    EXPECT_EQ(Screen().m_speed, 0);
    EXPECT_TRUE(slower.IsEnabled());
    EXPECT_EQ(ClickOn(slower), -1);
    EXPECT_EQ(Screen().m_speed, 5);
    EXPECT_FALSE(slower.IsEnabled());
}

// Escape means "back" just when no name box has the focus. The key's effect shows in the result of
// the next frame, hence the Step after each OnKey.
TEST_F(NewGame, EscapeInANameBoxStaysOnTheScreen) {
    Open();
    Screen().SetActiveChild(&Screen().GetFirstNameBox());
    ASSERT_TRUE(Screen().GetFirstNameBox().IsActive());
    Screen().OnKey(kvplat::VK_ESCAPE, 0, 0);
    EXPECT_EQ(Step(), -1);
    // Without the focus Escape goes back.
    Screen().ClearActiveChild();
    Screen().OnKey(kvplat::VK_ESCAPE, 0, 0);
    EXPECT_EQ(Step(), -2);
}

// Choosing a difficulty overwrites all eight details with its preset, so earlier changes by hand
// are lost. The caption's asterisk tells that the details no longer match the preset.
TEST_F(NewGame, ADifficultySetsItsPresetAndOtherDetailsMarkTheCaption) {
    Open();
    Screen().m_difficulty = 0;
    ClickOn(Screen().GetArrow(CNewGameScreen::kDifficultyPair, true));
    EXPECT_EQ(Screen().m_difficulty, 1);
    for (int32_t i = 0; i < kDetailCount; ++i)
        EXPECT_EQ(Screen().m_details[i], kDifficultyPresets[1][i]) << i;
    EXPECT_EQ(Screen().GetDetailsButton().GetText(), "Details");
    Screen().m_details[0] = 3;
    // The detail was written straight into the field, so the caption has to be brought up to date
    // by hand.
    Screen().UpdateDetailsCaption();
    EXPECT_EQ(Screen().GetDetailsButton().GetText(), "Details (*)");
}

// Kind 1 is skipped in both directions: right goes 0, 2, 3, 4 and left goes 4, 3, 2, 0. The
// duration follows the objective, being cut to the new kind's highest value and set to 0 when
// there is no objective.
TEST_F(NewGame, TheObjectiveSkipsKindsThatCannotBeChosenAndCutsTheDuration) {
    Open();
    Screen().m_objective = 0;
    // Needed because the objective was written directly; without an objective the duration arrow
    // is hidden, not just switched off.
    Screen().UpdateDurationArrows();
    EXPECT_FALSE(Screen().GetArrow(CNewGameScreen::kDurationPair, true).IsVisible());
    ClickOn(Screen().GetArrow(CNewGameScreen::kObjectivePair, true));
    EXPECT_EQ(Screen().m_objective, 2);
    // 14 is the endless duration. Two steps lead over kind 3 to kind 4, which ends at 13, so the
    // duration drops to 13 and its right arrow is switched off.
    Screen().m_duration = 14;
    ClickOn(Screen().GetArrow(CNewGameScreen::kObjectivePair, true));
    ClickOn(Screen().GetArrow(CNewGameScreen::kObjectivePair, true));
    EXPECT_EQ(Screen().m_objective, 4);
    EXPECT_EQ(Screen().m_duration, 13);
    EXPECT_FALSE(Screen().GetArrow(CNewGameScreen::kDurationPair, true).IsEnabled());
    ClickOn(Screen().GetArrow(CNewGameScreen::kObjectivePair, false));
    ClickOn(Screen().GetArrow(CNewGameScreen::kObjectivePair, false));
    ClickOn(Screen().GetArrow(CNewGameScreen::kObjectivePair, false));
    EXPECT_EQ(Screen().m_objective, 0);
    EXPECT_EQ(Screen().m_duration, 0);
}

// ---- the details screen ----

TEST_F(NewGame, DetailsArrowsFollowTheirDirectionsAndTexts) {
    // Prepare copies the new game screen's details into the details screen, so they have to be set
    // before it.
    Screen().m_details[6] = 1;
    Screen().m_details[7] = 2;
    CSettingsScreen& details = Screen().GetSettingsScreen();
    details.Prepare();
    // Starting capital 1 is "high": its right arrow (lower) is off, the left one (raise) on.
    EXPECT_FALSE(details.GetArrow(6, true).IsEnabled());
    EXPECT_TRUE(details.GetArrow(6, false).IsEnabled());
    EXPECT_STREQ(CSettingsScreen::ValueText(6, 1), "high");
    EXPECT_STREQ(CSettingsScreen::ValueText(6, 3), "low");
    EXPECT_STREQ(CSettingsScreen::ValueText(7, 2), "low");
    EXPECT_STREQ(CSettingsScreen::ValueText(7, 1), "high");
    EXPECT_STREQ(CSettingsScreen::ValueText(0, 1), "low");
    // The ships detail runs from 1 to 2. At 2 the left arrow, which raises the number in this row,
    // has nowhere to go.
    EXPECT_FALSE(details.GetArrow(7, false).IsEnabled());
    EXPECT_TRUE(details.GetArrow(7, true).IsEnabled());
}

// The details screen edits a copy of its own: Cancel drops it and OK writes all eight values back
// to the new game screen.
TEST_F(NewGame, DetailsCancelKeepsAndOkCopiesAllEight) {
    const int32_t before[kDetailCount] = {2, 2, 2, 2, 2, 2, 2, 2};
    std::copy(before, before + kDetailCount, Screen().m_details);
    CSettingsScreen& details = Screen().GetSettingsScreen();
    g_ScreenList.Remove(&Menu());
    details.Show();
    details.Prepare();
    Step();
    for (int32_t row = 0; row < kDetailCount; ++row)
        ClickOn(details.GetArrow(row, false));
    EXPECT_EQ(ClickOn(details.GetCancelButton()), -2);
    for (int32_t i = 0; i < kDetailCount; ++i)
        EXPECT_EQ(Screen().m_details[i], 2) << i;

    // Loads the copy afresh, so the second round starts again from the eight 2s and not from the
    // cancelled edits.
    details.Prepare();
    for (int32_t row = 0; row < kDetailCount; ++row)
        ClickOn(details.GetArrow(row, false));
    EXPECT_EQ(ClickOn(details.GetOkButton()), -3);
    // Left lowers the first six and raises the capital and the ships.
    const int32_t after[kDetailCount] = {1, 1, 1, 1, 1, 1, 3, 2};
    for (int32_t i = 0; i < kDetailCount; ++i)
        EXPECT_EQ(Screen().m_details[i], after[i]) << i;
    details.Hide();
}

// ---- the single-player start ----

TEST_F(NewGame, NamePiecesBreakAfterEveryEleventhCharacter) {
    struct Case {
        std::string name;
        std::vector<std::pair<uint32_t, std::string>> pieces;  // offset, text
    };
    const Case cases[] = {
        {"", {{0, ""}}},
        {"Jorin", {{0, "Jorin"}}},
        {"Abcdefghijk", {{0, "Abcdefghijk"}}},
        {"Abcdefghijkl", {{0, "Abcdefghijkl"}, {12, ""}}},
        {"Abcdefghijklmnopqrstuvw", {{0, "Abcdefghijkl"}, {12, "mnopqrstuvw"}, {23, ""}}},
    };
    for (const Case& c : cases) {
        // The journal size is compared with this case's pieces alone, so recording is switched on
        // and off and the world reset around every name.
        g_GameSession.SetCommandJournal(true);
        ASSERT_TRUE(PostStartNamePieces(CMD_SET_TRADER_FIRST_NAME, 21, c.name));
        const std::vector<JournalEntry>& journal = g_GameSession.GetCommandJournal();
        ASSERT_EQ(journal.size(), c.pieces.size()) << c.name;
        for (size_t i = 0; i < journal.size(); ++i) {
            const GameCommand& cmd = journal[i].command;
            EXPECT_EQ(cmd.type, uint32_t(CMD_SET_TRADER_FIRST_NAME));
            EXPECT_EQ(cmd.p1 & 0xFFFF, 21u);
            // p1 carries the trader in its low 16 bits and the piece's offset in the high 16.
            EXPECT_EQ(cmd.p1 >> 16, c.pieces[i].first) << c.name << " piece " << i;
            // Twelve characters of the longest piece and the closing zero.
            char text[13] = {};
            UnpackCommandText(cmd, 2, text, 13);
            EXPECT_EQ(std::string(text), c.pieces[i].second) << c.name << " piece " << i;
        }
        g_GameSession.SetCommandJournal(false);
        g_GameSession.ResetWorld();
    }
}

// Follows a start from the screen's choices to the posted commands, then runs them and looks at
// the world they made. The journal is switched on first so that it holds the start from its first
// command.
TEST_F(NewGame, StartPostsTheNewWorldThePlayerAndTheNamesAndRunsTheGame) {
    g_GameSession.SetCommandJournal(true);
    Screen().Prepare(3);
    // Twelve letters, the shortest first name that needs a second command.
    Screen().SetNames("Abcdefghijkl", "Brand");
    Screen().m_homeTown = 9;  // the tenth home town is world town 16
    Screen().m_gender = 1;
    Screen().m_speed = 2;
    Screen().m_difficulty = 2;
    std::copy(kDifficultyPresets[2], kDifficultyPresets[2] + kDetailCount, Screen().m_details);
    // The start year and the objective are not handed over in the choice below; they reach the
    // game through g_GameSettings, which this call fills.
    Screen().FillGameSettings();
    SinglePlayerChoice choice;
    choice.firstName = Screen().GetFirstName();
    choice.surname = Screen().GetSurname();
    choice.gender = 1;
    choice.homeTown = HomeTownWorldIndex(9);
    choice.difficulty = 2;
    std::copy(Screen().m_details, Screen().m_details + kDetailCount, choice.details);
    choice.speed = 2;
    std::string why;
    ASSERT_TRUE(StartSinglePlayerGame(choice, &why)) << why;

    std::vector<uint32_t> types;
    // These point into the journal's entries, so they are used before RunCommands and before
    // recording is switched off, either of which can change the journal.
    const GameCommand* create = nullptr;
    const GameCommand* speed = nullptr;
    std::vector<const GameCommand*> firstNames;
    for (const JournalEntry& entry : g_GameSession.GetCommandJournal()) {
        const uint32_t type = CommandTypeOf(entry.command);
        types.push_back(type);
        if (type == CMD_CREATE_PLAYER_TRADER)
            create = &entry.command;
        // Keeps the first speed command, so one that follows later does not replace it.
        if (type == CMD_SET_SPEED && !speed)
            speed = &entry.command;
        if (type == CMD_SET_TRADER_FIRST_NAME)
            firstNames.push_back(&entry.command);
    }
    ASSERT_FALSE(types.empty());
    // The new world comes first because the player trader is created in it.
    EXPECT_EQ(types.front(), uint32_t(CMD_NEW_WORLD));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->p1, 0u);
    // p3 packs four bytes, from the lowest: difficulty, home town, capital and ships. Here that is
    // 2, 16, 1 and 1, together 0x01011002. The ships are stored reversed, the preset's 2 as 3 - 2
    // = 1.
    EXPECT_EQ(create->p3 & 0xFF, 2u);          // difficulty
    EXPECT_EQ((create->p3 >> 8) & 0xFF, 16u);  // the home town's world index
    EXPECT_EQ((create->p3 >> 16) & 0xFF, 1u);  // starting capital option
    EXPECT_EQ(create->p3 >> 24, 1u);           // 3 - ships
    // The choice's gender 1 arrives as 0 in the command.
    EXPECT_EQ(create->p4 & 0xFF, 0u);          // female
    ASSERT_NE(speed, nullptr);
    // The whole command is compared; 60000 / 256 is an integer division and gives 234.
    EXPECT_EQ(*speed, GameCommand(CMD_SET_SPEED, 60000 / 256, 2, 0, 0xFFFFFFFFu));
    ASSERT_EQ(firstNames.size(), 2u);
    // The second piece is the empty remainder, its offset 12 being the length of the name.
    EXPECT_EQ(firstNames[1]->p1 >> 16, 12u);

    // The game runs: the player is the trader with the chosen names and home town.
    g_GameSession.RunCommands();
    const uint32_t player = g_GameSession.m_currentPlayer;
    // Also rules out an unset player before the number is used to fetch the trader.
    ASSERT_LT(player, g_World.m_traderCount);
    const CTrader& trader = *g_World.GetTrader(uint16_t(player));
    EXPECT_EQ(trader.m_homeTown, 16);
    EXPECT_NE(g_GameSession.m_flags & kSessionGameRunning, 0u);
    g_GameSession.SetCommandJournal(false);
}

// A failed start has to leave nothing behind: no current player and no traders, so that the player
// can try again. It is checked first by a direct call and then through the Start button.
TEST_F(NewGame, AStartWhoseRouterFailsStaysOnTheScreenWithTheReason) {
    // Renames the key the start looks for in the map script, so the router cannot be set up.
    ReplaceInFile("scripts/scrollmaps.ini", "Navigationsmatrix", "Navigationsmatrix_gone");
    SinglePlayerChoice choice;
    std::string why;
    EXPECT_FALSE(StartSinglePlayerGame(choice, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(g_GameSession.m_currentPlayer, kNoPlayer);
    EXPECT_EQ(g_World.m_traderCount, 0);

    // Through the Start button: the box says why, and the screen stays for another try.
    AnsweringMessage& message = UseAnsweringMessage(-3);
    Open();
    EXPECT_EQ(ClickOn(Screen().GetStartButton()), -1);
    ASSERT_EQ(message.lines.size(), 1u);
    // The script is still changed, so the second attempt fails for the same reason and the text
    // from the direct call can be expected again.
    EXPECT_EQ(message.lines[0], "The game could not be started. " + why);
    // One more frame shows that the failed start left no delayed change of screen, and the check
    // after it that the box is off the screen list.
    EXPECT_EQ(Step(), -1);
    EXPECT_EQ(g_ScreenList.GetTopScreen(), &Screen());
    EXPECT_EQ(g_World.m_traderCount, 0);
}

}  // namespace
