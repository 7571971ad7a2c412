// The options screen: the [OPTIONS] keys as read from ".\KV.CFG", the writes and their stop at
// a failure, Cancel, the speed arrows and the toggles through the screen stack, the speed
// command posted on OK, and the client's locked speed.
#include "FrontEndFixture.h"

#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "common/Paths.h"
#include "common/Views.h"
#include "gamescreen/GameTutorial.h"
#include "session/GameSession.h"
#include "shell/GameHooks.h"
#include "shell/LaterScreens.h"
#include "shell/OptionsScreen.h"
#include "world/World.h"

#include <array>
#include <filesystem>

using namespace kvtest;

namespace {

// Checks the options screen on two levels. The parameterised cases load a bare COptionsScreen and
// compare what it read from the configuration file, while the later fixtures click through the
// global g_OptionsScreen and look at what reaches the settings record, the sound manager and the
// command journal. PrepareForShow takes over the current settings and role, so tests set those
// globals first and prepare the screen afterwards. ClickOn hands back the screen's result: -3 when
// it closes, -1 when it stays open.
struct ConfigCase {
    // Becomes the end of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    const char* file;  // null: no configuration file at all
    const char* commandLine;
    // The speed already in the settings record, which ZEIT falls back to when its key is missing
    // or outside 0 to 5.
    int32_t settingsSpeed;
    // Keys left out of a case are not checked.
    std::map<std::string, int32_t> expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ConfigCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

class OptionsConfig : public FrontEndTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(OptionsConfig, ReadsTheKeysWithTheirDefaultsAndReplacements) {
    const ConfigCase& c = GetParam();
    // Removed even when a file is written next, so that a case with a null file really runs
    // without one.
    std::filesystem::remove("KV.CFG");
    if (c.file)
        WriteText("KV.CFG", std::string("[OPTIONS]\r\n") + c.file);
    // The command line and the speed must be in place before the load, which takes defaults from
    // both: with no file AUFLOESUNG becomes 1, but 0 under /norescheck.
    m_app.SetCommandLine(c.commandLine);
    g_GameSettings.m_speedOption = c.settingsSpeed;
    COptionsScreen options;
    ASSERT_TRUE(options.LoadFromIni("./scripts/options.ini", 0));
    for (const auto& [key, value] : c.expected)
        EXPECT_EQ(options.GetOption(key.c_str()), value) << key;
    // No value may lie outside its slider.
    EXPECT_EQ(options.GetSlider(COptionsScreen::kMusic).GetNumber(), options.m_musicVolume);
    EXPECT_EQ(options.GetSlider(COptionsScreen::kSound).GetNumber(), options.m_soundVolume);
}

// Values out of range are not handled alike. LSMUSIK=200 is cut to its slider's end, 101, and
// LSSOUND=200 to 127, but LSVIDEO=300 goes back to its default of 80. DETAILS, VIDEOS and TOOLTIPS
// also return to their defaults, ZEIT=6 takes the settings' speed, and SWAPSPEAKER=7 counts as 1.
INSTANTIATE_TEST_SUITE_P(
    Files, OptionsConfig,
    ::testing::Values(
        // Musik is 80: the music default is 64 and its slider runs to 101.
        ConfigCase{"FirstStart",
                   nullptr,
                   "/nointro",
                   0,
                   {{"AUFLOESUNG", 1},
                    {"FARBTIEFE", 0},
                    {"DETAILS", 2},
                    {"LSMUSIK", 64},
                    {"LSSOUND", 80},
                    {"LSVIDEO", 80},
                    {"VIDEOS", 1},
                    {"TOOLTIPS", 1},
                    {"ZEIT", 0},
                    {"SWAPSPEAKER", 0}}},
        ConfigCase{
            "FirstStartNoResCheck", nullptr, "/norescheck /nointro", 3, {{"AUFLOESUNG", 0}, {"ZEIT", 3}}},
        ConfigCase{"SwapSpeakerSevenIsOn", "SWAPSPEAKER=7\r\n", "", 0, {{"SWAPSPEAKER", 1}}},
        ConfigCase{"ZeitFiveIsKept", "ZEIT=5\r\n", "", 2, {{"ZEIT", 5}}},
        ConfigCase{"ZeitSixTakesTheSettings", "ZEIT=6\r\n", "", 2, {{"ZEIT", 2}}},
        ConfigCase{"VolumesAreKeptInTheirSliders",
                   "LSMUSIK=200\r\nLSSOUND=200\r\nLSVIDEO=300\r\n",
                   "",
                   0,
                   {{"LSMUSIK", 101}, {"LSSOUND", 127}, {"LSVIDEO", 80}}},
        ConfigCase{"OutOfRangeReplaced",
                   "DETAILS=3\r\nVIDEOS=2\r\nTOOLTIPS=-1\r\n",
                   "",
                   0,
                   {{"DETAILS", 2}, {"VIDEOS", 1}, {"TOOLTIPS", 1}}}),
    [](const ::testing::TestParamInfo<ConfigCase>& param) { return std::string(param.param.name); });

TEST_F(FrontEndTest, SaveOptionsWritesEveryKeyAndFailsWithoutAFileToWrite) {
    COptionsScreen& options = *g_OptionsScreen;
    options.PrepareForShow();
    options.m_details = 1;
    options.m_speed = 4;
    EXPECT_TRUE(options.SaveOptions());
    const std::string text = ReadText("KV.CFG");
    // LSMUSIK is looked for without a number because the test does not set the volume itself.
    for (const char* line : {"DETAILS=1", "ZEIT=4", "LSMUSIK=", "SWAPSPEAKER=0", "AUFLOESUNG=0"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
    EXPECT_EQ(g_GameSettings.m_detailLevel, 1);

    // A folder where the file should be: the first write fails and SaveOptions says so; the
    // settings record still takes the values.
    std::filesystem::remove("KV.CFG");
    // The file from the first save has to be gone by now, as no folder can be made while a regular
    // file holds the name.
    std::filesystem::create_directory("KV.CFG");
    // Differs from the 1 saved above; otherwise the last check would pass on the value left by the
    // first save.
    options.m_details = 0;
    EXPECT_FALSE(options.SaveOptions());
    EXPECT_EQ(g_GameSettings.m_detailLevel, 0);
}

// The options screen shown from the menu, driven through the stack.
class OptionsOnScreen : public FrontEndTest {
protected:
    // The base fixture comes first because it provides g_OptionsScreen.
    void SetUp() override {
        FrontEndTest::SetUp();
        g_GameSession.SetCommandJournal(true);
        Options().PrepareForShow();
        Options().Show();
        Step();
    }
    void TearDown() override {
        // The session is a global that outlives the test, so a journal left on would go on
        // recording in the next one.
        g_GameSession.SetCommandJournal(false);
        FrontEndTest::TearDown();
    }
    COptionsScreen& Options() { return *g_OptionsScreen; }
};

TEST_F(OptionsOnScreen, CancelAfterTheMusicSliderRestoresTheVolumeAtOnce) {
    const int32_t before = Options().GetSlider(COptionsScreen::kMusic).GetNumber();
    ClickOn(Options().GetSliderButton(COptionsScreen::kMusic, true));
    ClickOn(Options().GetSliderButton(COptionsScreen::kMusic, true));
    // Two clicks raise the volume by one each and are heard before OK, so Cancel has something to
    // undo. The start must lie at least two below the slider's end.
    EXPECT_EQ(g_SoundManager->GetMusicVolume(), before + 2);
    EXPECT_EQ(ClickOn(Options().GetTextButton(COptionsScreen::kCancel)), -3);
    EXPECT_EQ(g_SoundManager->GetMusicVolume(), before);
    EXPECT_EQ(Options().GetSlider(COptionsScreen::kMusic).GetNumber(), before);
}

TEST_F(OptionsOnScreen, SpeedArrowsWrapBetweenTheSlowestAndVerySlow) {
    // The arrows do not follow the numbers: from slowest to fastest the order is 5, 0, 1, 2, 3, 4.
    // "Slower" therefore goes from 0 to 5 and is disabled there, and "faster" is disabled at 4.
    CViperButton& slower = Options().GetArrow(COptionsScreen::kSpeed, false);
    CViperButton& faster = Options().GetArrow(COptionsScreen::kSpeed, true);
    // The new game screen's load took ZEIT of the folder's settings file as the game's speed.
    g_GameSettings.m_speedOption = 0;
    Options().PrepareForShow();
    ASSERT_EQ(Options().m_speed, 0);
    ClickOn(slower);
    EXPECT_EQ(Options().m_speed, 5);
    EXPECT_FALSE(slower.IsEnabled());
    EXPECT_TRUE(faster.IsEnabled());
    ClickOn(faster);
    EXPECT_EQ(Options().m_speed, 0);
    EXPECT_TRUE(slower.IsEnabled());
    for (int32_t expected : {1, 2, 3, 4}) {
        ClickOn(faster);
        EXPECT_EQ(Options().m_speed, expected);
    }
    EXPECT_FALSE(faster.IsEnabled());
}

TEST_F(OptionsOnScreen, ToggleRowsSwitchTheirValueAndTheirButtons) {
    struct Row {
        COptionsScreen::Pair pair;
        // A pointer to member lets the same steps run on three different fields.
        int32_t COptionsScreen::*value;
    };
    const Row rows[] = {{COptionsScreen::kVideos, &COptionsScreen::m_videos},
                        {COptionsScreen::kTooltips, &COptionsScreen::m_tooltips},
                        {COptionsScreen::kStereo, &COptionsScreen::m_swapSpeaker}};
    for (const Row& row : rows) {
        CViperButton& off = Options().GetArrow(row.pair, false);
        CViperButton& on = Options().GetArrow(row.pair, true);
        const int32_t start = Options().*row.value;
        // Clicks the arrow that is enabled, so the row works from either start. With a start of 1,
        // "off" is clicked, the value becomes 0, "off" is disabled and "on" enabled; the second
        // click brings back 1.
        ClickOn(start ? off : on);
        EXPECT_EQ(Options().*row.value, start ? 0 : 1) << row.pair;
        EXPECT_EQ(off.IsEnabled(), !start) << row.pair;
        EXPECT_EQ(on.IsEnabled(), bool(start)) << row.pair;
        ClickOn(start ? on : off);
        EXPECT_EQ(Options().*row.value, start) << row.pair;
    }
    // Tooltips and stereo act at once.
    ClickOn(Options().GetArrow(COptionsScreen::kTooltips, false));
    EXPECT_EQ(g_TooltipsOn, 0);
    ClickOn(Options().GetArrow(COptionsScreen::kStereo, true));
    EXPECT_TRUE(g_SoundManager->m_swappedSpeakers);
}

TEST_F(OptionsOnScreen, OkPostsTheSpeedCommandEvenWithoutAChange) {
    // The command's first parameter, indexed by the speed option. Index 5, the slowest, has the
    // largest value, 3515, and index 4 the smallest, 78.
    const uint32_t perTick[kGameSpeedCount] = {468, 351, 234, 117, 78, 3515};
    g_GameSession.m_role = 0;
    for (int32_t speed = 0; speed < kGameSpeedCount; ++speed) {
        // Switching the journal on again has to start it empty, since every pass expects exactly
        // one entry.
        g_GameSession.SetCommandJournal(true);
        g_GameSettings.m_speedOption = speed;
        Options().PrepareForShow();
        Options().Show();
        Step();
        EXPECT_EQ(ClickOn(Options().GetTextButton(COptionsScreen::kOk)), -3);
        const std::vector<JournalEntry>& journal = g_GameSession.GetCommandJournal();
        ASSERT_EQ(journal.size(), 1u) << "speed " << speed;
        EXPECT_EQ(journal[0].command,
                  GameCommand(CMD_SET_SPEED, perTick[speed], 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu))
            << "speed " << speed;
        Options().Hide();
    }
}

TEST_F(FrontEndTest, ANetworkClientCannotChangeTheSpeed) {
    g_GameSession.SetCommandJournal(true);
    // Set before PrepareForShow, which disables the arrows according to the role.
    g_GameSession.m_role = 2;
    COptionsScreen& options = *g_OptionsScreen;
    options.PrepareForShow();
    EXPECT_FALSE(options.GetArrow(COptionsScreen::kSpeed, false).IsEnabled());
    EXPECT_FALSE(options.GetArrow(COptionsScreen::kSpeed, true).IsEnabled());
    g_GameSettings.m_speedOption = 1;
    // Calls the setter directly, past the disabled arrows: the lock must hold there too, so the
    // record keeps its 1.
    options.SetGameSpeed(4);
    EXPECT_EQ(g_GameSettings.m_speedOption, 1);
    // Saving still succeeds for a client; only the speed command is held back.
    EXPECT_TRUE(options.SaveOptions());
    EXPECT_TRUE(g_GameSession.GetCommandJournal().empty());
    g_GameSession.m_role = -1;
}

// ---- in a game: a stand-in town view makes the screen's in-game path run ----

class StandInTownView : public ILightningView {
public:
    bool Exists() const override { return true; }
};

// Stands for the load screen: records how it was prepared and answers as told.
class LoadWitness : public CLoadGameScreen {
public:
    // Does not pass the call on to CLoadGameScreen.
    void Prepare(int32_t context, int32_t first, int32_t second) override {
        prepared.push_back({context, first, second});
    }
    int32_t Update() override { return answer; }
    std::vector<std::array<int32_t, 3>> prepared;
    // What Update returns: -2 leaves the options open, -3 closes them as well.
    int32_t answer = -2;
};

class OptionsInGame : public OptionsOnScreen {
protected:
    void SetUp() override {
        // Must precede the base SetUp, which already prepares the screen and so decides whether it
        // runs as in a game.
        Views().townView = &m_townView;
        OptionsOnScreen::SetUp();
    }
    void TearDown() override {
        // The overlay may point to a local of the test body, which is gone by now, so it is
        // cleared before the base fixture tears down.
        g_TutorialOverlay = nullptr;
        OptionsOnScreen::TearDown();
        // Drops the pointer to m_townView before the fixture that holds it is destroyed.
        ResetViews();
    }
    // Buttons are shown and enabled during PrepareForShow, so a change to the game type or
    // tutorial shows only after reopening.
    void Reopen() {
        Options().Hide();
        Options().PrepareForShow();
        Options().Show();
        Step();
    }
    StandInTownView m_townView;
};

TEST_F(OptionsInGame, SaveGamePostsAManualSaveNamedByTheDateAndTheCommandWritesIt) {
    g_GameSettings = GameSettings{};
    g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
    ASSERT_EQ(g_GameSession.StartHost(1, false, "solo"), 1u);
    ASSERT_TRUE(g_GameSession.StartNewGame(7));
    // The save is named by the date, so the world must have one first; the check on the year makes
    // sure of it.
    for (int i = 0; i < 5; ++i)
        g_GameSession.RunCommands();
    ASSERT_GT(g_World.m_year, 0);
    // Starts the journal afresh after the game's start, so the save is its only entry.
    g_GameSession.SetCommandJournal(true);
    Reopen();
    CTextButton& save = Options().GetTextButton(COptionsScreen::kSaveGame);
    ASSERT_TRUE(save.IsVisible());
    ASSERT_TRUE(save.IsEnabled());
    EXPECT_EQ(ClickOn(save), -1);

    const std::vector<JournalEntry>& journal = g_GameSession.GetCommandJournal();
    ASSERT_EQ(journal.size(), 1u);
    const GameCommand& cmd = journal[0].command;
    EXPECT_EQ(cmd.type, uint32_t(CMD_SAVE_GAME));
    EXPECT_EQ(cmd.p1, 0u);  // the local player's role, bit 31 clear
    // Twelve characters of text and the terminator.
    char name[13] = {};
    UnpackCommandText(cmd, 2, name, 12);
    // The month counts from 0. Month 11, day 31 and year 1450 give "12-31-1450", whose 10
    // characters are the most a four-digit year can need.
    const std::string expected = std::to_string(g_World.m_month + 1) + "-" + std::to_string(g_World.m_day) +
                                 "-" + std::to_string(g_World.m_year);
    EXPECT_EQ(std::string(name), expected);
    EXPECT_LE(expected.size(), 10u);

    // The click only posted the command; the files are written when it runs.
    g_GameSession.RunCommands();
    // In the single-player games' folder.
    for (const char* ext : {".kvg", ".kvh"})
        EXPECT_TRUE(GameFileExists(("Save\\Ein\\" + expected + ext).c_str())) << expected << ext;
}

TEST_F(OptionsInGame, LoadAndSaveFollowTheGameTypeAndTheTutorial) {
    struct Case {
        uint8_t gameType;
        bool tutorial;
        bool loadEnabled;
        bool saveEnabled;
    };
    // Loading is open to single-player and campaign games only, saving to every type listed, and a
    // running tutorial blocks both.
    const Case cases[] = {
        {GameSettings::kSinglePlayer, false, true, true}, {GameSettings::kCampaign, false, true, true},
        {GameSettings::kHotSeat, false, false, true},     {GameSettings::kLanHost, false, false, true},
        {GameSettings::kMission, false, false, true},     {GameSettings::kSinglePlayer, true, false, false},
    };
    // Declared outside the loop so that it outlives each Reopen that sees it through the overlay
    // pointer.
    CGameTutorial tutorial;
    for (const Case& c : cases) {
        g_GameSettings.m_gameType = c.gameType;
        g_TutorialOverlay = c.tutorial ? &tutorial : nullptr;
        Reopen();
        EXPECT_TRUE(Options().GetTextButton(COptionsScreen::kQuit).IsVisible());
        EXPECT_EQ(Options().GetTextButton(COptionsScreen::kLoadGame).IsEnabled(), c.loadEnabled)
            << int(c.gameType) << " tutorial " << c.tutorial;
        EXPECT_EQ(Options().GetTextButton(COptionsScreen::kSaveGame).IsEnabled(), c.saveEnabled)
            << int(c.gameType) << " tutorial " << c.tutorial;
    }
}

TEST_F(OptionsInGame, LoadGameRunsTheLoadScreenAndALoadClosesTheOptions) {
    delete g_LoadGameScreen;
    // Stays in the global after the test, so it must be on the heap and not a local.
    auto* witness = new LoadWitness;
    g_LoadGameScreen = witness;
    witness->LoadFromIni("./scripts/options.ini", 0);
    // A game type that allows loading; with a hot-seat game the button would be disabled.
    g_GameSettings.m_gameType = GameSettings::kCampaign;
    Reopen();
    // Back from the load screen without a load: the options stay.
    EXPECT_EQ(ClickOn(Options().GetTextButton(COptionsScreen::kLoadGame)), -1);
    ASSERT_EQ(witness->prepared.size(), 1u);
    EXPECT_EQ(witness->prepared[0], (std::array<int32_t, 3>{0, 0, 0}));
    // A game loaded: the options close as on OK.
    witness->answer = -3;
    EXPECT_EQ(ClickOn(Options().GetTextButton(COptionsScreen::kLoadGame)), -3);
}

TEST_F(FrontEndTest, OptionsOutsideAGameHideLoadSaveAndQuit) {
    // Without a town view the screen counts as outside a game, and preparing it is enough to hide
    // the buttons.
    g_OptionsScreen->PrepareForShow();
    for (auto b : {COptionsScreen::kLoadGame, COptionsScreen::kSaveGame, COptionsScreen::kQuit})
        EXPECT_FALSE(g_OptionsScreen->GetTextButton(b).IsVisible()) << b;
}

}  // namespace
