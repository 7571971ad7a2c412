// The citizen statistics of the shown town, the letter settings with their commands and KV.CFG,
// and the chat entry line's characters and place, on the headless widgets' fixture.
#include "buildings/TownDialogFixture.h"

#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "common/CommandTypes.h"
#include "dialogs/ChatEntryLine.h"
#include "dialogs/CitizenStatsDialog.h"
#include "dialogs/LetterSettingsDialog.h"
#include "platform/PrivateProfile.h"
#include "platform/WindowMessages.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A level's lower bound belongs to it: -10 opens level 1, 0 level 2, 10 level 3, 20 level 4 and 30
// level 5, while -11 and 80 fall into the open-ended first and last levels. The pair -1 and 0
// guards the step at zero, where a plain division by ten would truncate both to 0 and merge two
// levels.
TEST(CitizenStatsRules, MoodLevelsByTheirHalfWayBounds) {
    const struct {
        int32_t satisfaction;
        int16_t level;
        const char* name;
    } cases[] = {{-40, 0, "annoyed"},       {-11, 0, "annoyed"},       {-10, 1, "dissatisfied"},
                 {-1, 1, "dissatisfied"},   {0, 2, "satisfied"},       {9, 2, "satisfied"},
                 {10, 3, "very satisfied"}, {19, 3, "very satisfied"}, {20, 4, "happy"},
                 {29, 4, "happy"},          {30, 5, "very happy"},     {80, 5, "very happy"}};
    for (const auto& c : cases) {
        EXPECT_EQ(CCitizenStatsDialog::MoodLevel(c.satisfaction), c.level) << c.satisfaction;
        EXPECT_STREQ(CCitizenStatsDialog::MoodName(c.level), c.name);
    }
}

class CitizenStatsTest : public TownDialogTest {};

// Town() hands out a reference, so the writes below change the very town that ValuesOf reads.
// Three classes get 100 dwellings; the fourth entry, 77, is set without any here and is checked
// just as a count.
TEST_F(CitizenStatsTest, ShortageTrendAndBeggarsFromTheTown) {
    CTown& town = Town();
    for (int c = 0; c < 3; ++c)
        town.m_housing[c] = 100;
    town.m_citizens[0] = 95;  // exactly 95 % of the dwellings: no warning
    town.m_citizens[1] = 40;
    town.m_citizens[2] = 10;
    town.m_citizens[3] = 77;
    town.m_satisfaction[0] = 10, town.m_satisfactionTarget[0] = 5;  // equal to twice the reference
    town.m_satisfaction[1] = 11, town.m_satisfactionTarget[1] = 5;  // above
    town.m_satisfaction[2] = -3, town.m_satisfactionTarget[2] = 0;  // below
    // Each trend compares the satisfaction with twice its target: 10 against 2 * 5 is equal and
    // gives 2, 11 against 10 is above and gives 1, -3 against 0 is below and gives 0.
    CitizenStatsValues v = CCitizenStatsDialog::ValuesOf(town);
    EXPECT_FALSE(v.shortage);
    EXPECT_EQ(v.trend[0], 2);
    EXPECT_EQ(v.trend[1], 1);
    EXPECT_EQ(v.trend[2], 0);
    EXPECT_EQ(v.count[3], 77);
    // With 100 dwellings, 96 citizens pass the 95 % mark, and one class over it is enough, as the
    // others stay at 40 and 10. The values in v were taken earlier, so ValuesOf has to be called
    // again.
    town.m_citizens[0] = 96;
    EXPECT_TRUE(CCitizenStatsDialog::ValuesOf(town).shortage);
}

TEST_F(CitizenStatsTest, TheOpenDialogFollowsTheShownTownAndClosesByItsButton) {
    CCitizenStatsDialog dialog;
    UseTiles();
    ASSERT_TRUE(dialog.LoadFromIni("./scripts/parchment.ini", 0));
    // Set before Open, so the 300 checked below shows that opening already fills the values,
    // without waiting for a Tick.
    Town().m_citizens[2] = 300;
    dialog.Open();
    ASSERT_TRUE(dialog.IsShown());
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(dialog.GetWidth(), CCitizenStatsDialog::kWidth);
    EXPECT_EQ(dialog.GetHeight(), CCitizenStatsDialog::kHeight);
    EXPECT_EQ(dialog.GetValues().count[2], 300);
    // A second opening changes nothing; the values follow the town every frame.
    dialog.Open();
    Town().m_citizens[2] = 301;
    dialog.Tick();
    EXPECT_EQ(dialog.GetValues().count[2], 301);
    Click(dialog.GetCloseButton());
    dialog.Tick();
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_FALSE(dialog.IsOpen());
}

class LetterSettingsTest : public TownDialogTest {
protected:
    void SetUp() override {
        TownDialogTest::SetUp();
        // KV.CFG outlives a test, so it is removed first; otherwise a test expecting no entry
        // could read what an earlier one saved.
        std::remove("KV.CFG");
        // The section number has to match the index 3 passed to LoadFromIni below.
        WriteFile("scripts/letters.ini", "[Parchment3]\nSizeX = 11\nSizeY = 16\n");
        m_dialog = std::make_unique<CLetterSettingsDialog>();
        UseTiles();
        ASSERT_TRUE(m_dialog->LoadFromIni("./scripts/letters.ini", 3));
        // The first three bytes are the keep settings and the fourth is the event sound. The last
        // four differ from one another, so a swapped or shifted byte shows up in the packed
        // command and in the config text.
        const uint8_t settings[8] = {0, 2, 5, 1, 9, 8, 7, 6};
        std::memcpy(Player().m_letterSettings, settings, 8);
        // 63 sets the six low bits, which cover three notices and three sounds; the event sound
        // has its own byte in the settings instead.
        Player().m_letterOptions = 63;
    }
    void TearDown() override {
        // The dialog goes before the base fixture is torn down, so its destructor still runs with
        // the fixture's world in place.
        m_dialog.reset();
        TownDialogTest::TearDown();
    }
    // Reads a key back from the file the dialog writes. The default is empty, so a missing file,
    // section or key gives an empty string, which the no-trader test relies on.
    static std::string Config(const char* key) {
        char text[64] = {};
        kvplat::GetPrivateProfileString("BRIEFEINST", key, "", text, sizeof text, ".\\KV.CFG");
        return text;
    }
    std::unique_ptr<CLetterSettingsDialog> m_dialog;
};

TEST_F(LetterSettingsTest, ClosingAtOnceSendsTheUnchangedSettingsAndKeepsThemInTheConfig) {
    m_dialog->Open();
    ASSERT_TRUE(m_dialog->IsShown());
    // The default flags: every notice and sound is on, every mark shown.
    EXPECT_EQ(m_dialog->GetCopy().flags, 63);
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(m_dialog->GetNoticeMark(c).IsVisible() && m_dialog->GetSoundMark(c).IsVisible()) << c;
    EXPECT_TRUE(m_dialog->GetEventMark().IsVisible());
    // Drops whatever was queued up to here, so the two commands counted below come from Close
    // alone.
    Posted();
    m_dialog->Close();
    const std::vector<GameCommand> cmds = Posted();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].type, uint32_t(CMD_SET_LETTER_SETTINGS));
    // The eight setting bytes follow the 16-bit player number in order: 0 and 2 fill the upper
    // half of p1, then 5, 1, 9, 8 fill p2 from the low byte up, making 0x08090105. p3 takes 7 and
    // 6, with the flags 63 from bit 16, making 0x003F0607.
    EXPECT_EQ(cmds[0].p1, uint32_t(m_player) | 0u << 16 | 2u << 24);
    EXPECT_EQ(cmds[0].p2, 5u | 1u << 8 | 9u << 16 | 8u << 24);
    EXPECT_EQ(cmds[0].p3, 7u | 6u << 8 | 63u << 16);
    EXPECT_EQ(cmds[0].p4, 0u);
    EXPECT_EQ(cmds[1].type, uint32_t(CMD_EXPIRE_LETTERS));
    EXPECT_EQ(cmds[1].p1, m_player);
    EXPECT_EQ(cmds[1].p2, 1u);
    // The file holds the same state as text: the eight bytes in decimal, joined by bars, and the
    // flags as a decimal number under their own key.
    EXPECT_EQ(Config("OPTIONEN"), "0|2|5|1|9|8|7|6");
    EXPECT_EQ(Config("SOUND"), "63");
}

TEST_F(LetterSettingsTest, MinusReachesDeleteImmediatelyAndTheTogglesFlipTheirBits) {
    m_dialog->Open();
    // Minus raises the stored number: setting 0 starts at 0 and five clicks bring it to 5, the
    // last choice. The button must still be enabled before each click and is disabled once 5 is
    // reached.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(m_dialog->GetMinusButton(0).IsEnabled()) << i;
        Click(m_dialog->GetMinusButton(0));
        m_dialog->Tick();
    }
    EXPECT_EQ(m_dialog->GetCopy().keep[0], 5);
    EXPECT_STREQ(CLetterSettingsDialog::KeepText(5), "delete immediately");
    EXPECT_FALSE(m_dialog->GetMinusButton(0).IsEnabled());
    EXPECT_TRUE(m_dialog->GetPlusButton(0).IsEnabled());
    Click(m_dialog->GetNoticeToggle(1));
    m_dialog->Tick();
    Click(m_dialog->GetSoundToggle(2));
    m_dialog->Tick();
    Click(m_dialog->GetEventToggle());
    m_dialog->Tick();
    // The notice and the sound toggle each clear one bit, 16 and 4, so 63 becomes 43. The event
    // toggle leaves the flags alone and clears eventSound, seen below as the 0 in fourth place of
    // the saved settings.
    EXPECT_EQ(m_dialog->GetCopy().flags, 63 & ~(1 << 4) & ~(1 << 2));
    EXPECT_FALSE(m_dialog->GetNoticeMark(1).IsVisible());
    EXPECT_FALSE(m_dialog->GetSoundMark(2).IsVisible());
    EXPECT_TRUE(m_dialog->GetSoundMark(1).IsVisible());
    EXPECT_FALSE(m_dialog->GetEventMark().IsVisible());
    EXPECT_FALSE(m_dialog->GetCopy().eventSound);
    Click(m_dialog->GetCloseButton());
    m_dialog->Tick();
    EXPECT_FALSE(m_dialog->IsShown());
    EXPECT_EQ(Config("OPTIONEN"), "5|2|5|0|9|8|7|6");
    EXPECT_EQ(Config("SOUND"), std::to_string(63 & ~(1 << 4) & ~(1 << 2)));
}

TEST_F(LetterSettingsTest, APlayerWhoIsNoTraderSeesNothingAndClosingSendsNothing) {
    // Set before Open, which then leaves the dialog hidden. Close is still called on it and must
    // neither post a command nor write the config.
    g_GameSession.m_currentPlayer = 0xFFFF;
    m_dialog->Open();
    EXPECT_FALSE(m_dialog->IsShown());
    m_dialog->Close();
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(Config("OPTIONEN"), "");
}

class ChatLineTest : public TownDialogTest {
protected:
    // Text typed as the window delivers it: each character its own key-down.
    void Type(const char* utf8) {
        // The step runs before returning, so a caller can read the entry text straight after
        // typing.
        kvplat::InjectText(m_window.GetWindow(), utf8);
        Step();
    }
};

TEST_F(ChatLineTest, TheLineTakesItsCharactersUpToTheViewsWidth) {
    WriteFile("scripts/chat.ini", "[TextBox0]\nSize = 200 18\nFont = 0\n");
    CChatEntryLine line;
    ASSERT_TRUE(line.LoadFromIni("./scripts/chat.ini", 0));
    EXPECT_EQ(line.GetClassName(), "CParchmentBase");
    line.Open();
    ASSERT_TRUE(line.IsOpen());
    CViperEditBox& edit = line.GetEditBox();
    // a, the at sign, a-umlaut, the section sign, caret, grave accent, e-acute, Z.
    Type("a@\xC3\xA4\xC2\xA7^`\xC3\xA9Z");
    // The at sign, caret, grave accent and e-acute are dropped. The umlaut and the section sign
    // arrive as two UTF-8 bytes each but are stored as the single bytes E4 and A7, so four
    // characters remain.
    EXPECT_EQ(line.GetEntryText(), "a\xE4\xA7Z");
    // The text stops short of the view's width.
    const int32_t limit = edit.GetMaxWidth();
    EXPECT_GT(limit, 0);
    Type(std::string(300, 'M').c_str());
    EXPECT_LT(FontOrFirst(0).GetTextWidth(line.GetEntryText().c_str()), limit);
    // The entry held four characters before the run of M, so a longer text proves that the line
    // took the letters that fitted and did not refuse the whole run.
    EXPECT_GT(line.GetEntryText().size(), 4u);
    // Closed by the parchment list, the next opening starts empty.
    line.Close();
    EXPECT_FALSE(line.IsOpen());
    line.Open();
    EXPECT_EQ(line.GetEntryText(), "");
    line.Close();
}

}  // namespace
