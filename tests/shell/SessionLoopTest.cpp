// The session loop between menu and games, with stand-in screens that answer scripted results.
#include "ShellFixture.h"

#include "2DLib/Graphics.h"
#include "2DLib/ScreenList.h"
#include "common/FrameClock.h"
#include "common/GameSettings.h"
#include "gamescreen/GameScreen.h"
#include "session/GameSession.h"
#include "shell/OptionsScreen.h"

#include <deque>

using namespace kvtest;

namespace {

// A result that stands for the window system's quit message arriving during the run.
constexpr int32_t kQuitArrives = 1000;

// Takes the next scripted result off the front, so the loop's steps follow the script's order. A
// script of {-3, -5} answers -3, then -5, and -5 again on each later call, because an empty script
// also answers -5, the result that ends the session. A loop that runs more often than the case
// planned therefore still ends, and the run counts show the difference.
int32_t NextResult(std::deque<int32_t>* results) {
    if (results->empty())
        return -5;
    const int32_t result = results->front();
    results->pop_front();
    // The marker itself is not returned: the global flag is set and the caller sees -2, so the
    // session loop has to stop even though results may be left in the script.
    if (result == kQuitArrives) {
        g_QuitRequested = true;
        return -2;
    }
    return result;
}

// A menu whose modal loop answers from the script at once instead of waiting for input. It also
// plants the case's options, so that the session finds them as if the player had set them.
class FakeMenu : public CMainMenuScreen {
public:
    FakeMenu(std::deque<int32_t> results, std::map<std::string, int32_t> options)
        : m_results(std::move(results)), m_options(std::move(options)) {}
    bool LoadFromIni(const char* file, int32_t index) override {
        if (!CMainMenuScreen::LoadFromIni(file, index))
            return false;
        // The options go in only after the base class has loaded, and a failed load leaves them
        // untouched. g_OptionsScreen has to exist by this time.
        for (const auto& [key, value] : m_options)
            g_OptionsScreen->SetOption(key.c_str(), value);
        return true;
    }
    void Prepare() override {}
    void ReleaseRegionMap() override { ++released; }
    int32_t ModalLoop() override {
        ++runs;
        return NextResult(&m_results);
    }
    int runs = 0;
    int released = 0;

private:
    std::deque<int32_t> m_results;
    std::map<std::string, int32_t> m_options;
};

// A game screen that runs no game: each run takes one scripted result. Layout and teardown are
// replaced by counters and do not reach the base class, while GetWidth and GetHeight stay the real
// ones, which lets the test read the size the session gave the screen.
class FakeGame : public CGameScreen {
public:
    explicit FakeGame(std::deque<int32_t> results) : m_results(std::move(results)) {}
    void LayoutForResolution() override { ++layouts; }
    bool Teardown() override {
        ++teardowns;
        return true;
    }
    int32_t ModalLoop() override {
        ++runs;
        return NextResult(&m_results);
    }
    int runs = 0;
    int layouts = 0;
    int teardowns = 0;

private:
    std::deque<int32_t> m_results;
};

// The main window with the display switch recorded, and refused when asked to.
class TestWindow : public CMainWindow {
public:
    bool SwitchDisplayMode(GraphicsConfig& mode) override {
        // Recorded before the refusal is decided, so a refused mode is in the list too: the
        // failing case expects {1280, 1024, 32} there. When refused, the base class is not called
        // and the display stays as it was.
        switches.push_back({mode.width, mode.height, mode.colourDepth});
        return !refuseSwitch && CMainWindow::SwitchDisplayMode(mode);
    }
    struct Mode {
        int32_t width, height, depth;
        // Lets the whole list of switches be compared with one EXPECT_EQ, order included.
        bool operator==(const Mode&) const = default;
    };
    std::vector<Mode> switches;
    bool refuseSwitch = false;
};

// One row of the table: the scripts and options fed in, then what the run must show. The rows are
// filled by position, so a new field has to go into each of them at the same place.
struct LoopCase {
    const char* name;
    std::map<std::string, int32_t> options;
    std::deque<int32_t> menuResults;
    std::deque<int32_t> gameResults;
    bool refuseSwitch;
    // Expected.
    int menuRuns;
    int gameRuns;
    std::vector<TestWindow::Mode> switches;
    int32_t gameWidth, gameHeight;
};
// GoogleTest finds this by the argument's type and prints the case name in place of the struct's
// raw bytes.
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class SessionLoop : public ShellTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(SessionLoop, RunsMenuAndGamesAsTheResultsSay) {
    const LoopCase& c = GetParam();
    TestWindow window;
    CGameApp app(&window);
    app.SetCommandLine("/norescheck /nointro");
    ASSERT_TRUE(window.StartUp());
    // Set after StartUp, so that the refusal applies to the session's switches and not to the
    // start of the window.
    window.refuseSwitch = c.refuseSwitch;
    FakeMenu menu(c.menuResults, c.options);
    g_MainMenuScreen = &menu;
    // The screen from before is deleted first, since the global pointer to it is overwritten next.
    // The local pointer keeps the derived type, whose counters are read before Shutdown.
    delete g_GameScreen;
    auto* game = new FakeGame(c.gameResults);
    g_GameScreen = game;

    EXPECT_EQ(window.RunSession(), 0);
    EXPECT_EQ(menu.runs, c.menuRuns);
    EXPECT_EQ(game->runs, c.gameRuns);
    // Each game run is followed by exactly one teardown, also when the quit message ended the run.
    EXPECT_EQ(game->teardowns, c.gameRuns);
    EXPECT_EQ(window.switches, c.switches);
    // Without a game run there is no size to compare, and the case's 0 x 0 is only a filler.
    if (c.gameRuns > 0) {
        EXPECT_EQ(game->GetWidth(), c.gameWidth);
        EXPECT_EQ(game->GetHeight(), c.gameHeight);
    }
    const std::vector<kvplat::DialogRecord> boxes = kvplat::GetDialogSink();
    if (c.refuseSwitch) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Fehler beim Start von Korvalen 2");
        EXPECT_EQ(boxes[0].text,
                  "Der eingestellte Grafikmodus ist ungültig. Bitte starten Sie \"KVSetup.exe\" erneut!");
        // Both options fall back together, on the options screen and in the game settings: 2 and 1
        // become 0 and 0, which matches the 800 x 600 the game screen reports.
        EXPECT_EQ(g_OptionsScreen->GetOption("AUFLOESUNG"), 0);
        EXPECT_EQ(g_OptionsScreen->GetOption("FARBTIEFE"), 0);
        EXPECT_EQ(g_GameSettings.m_resolutionOption, 0);
        EXPECT_EQ(g_GameSettings.m_colourDepthOption, 0);
    } else {
        EXPECT_TRUE(boxes.empty());
    }
    window.Shutdown();
}

// Menu {-3, -5} with game {-3} reads: the menu starts a game, the game returns to the menu, the
// menu ends the session, hence two menu runs and one game run. In the quit message cases the -3
// left in the script must not be taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionLoop,
    ::testing::Values(
        // 800 x 600 x 16: the front end's mode stays, no switch.
        LoopCase{"FrontEndModeMakesNoSwitch", {}, {-3, -5}, {-3}, false, 2, 1, {}, 800, 600},
        LoopCase{"HigherModeIsSwitchedOn",
                 {{"AUFLOESUNG", 1}},
                 {-3, -5},
                 {-3},
                 false,
                 2,
                 1,
                 {{1024, 768, 16}},
                 1024,
                 768},
        LoopCase{"QuitFromTheGameSkipsTheMenu", {}, {-3}, {-5}, false, 1, 1, {}, 800, 600},
        LoopCase{"TwoGamesInARow", {}, {-3, -3, -5}, {-3, -3}, false, 3, 2, {}, 800, 600},
        LoopCase{"FailedSwitchFallsBackTo800x600",
                 {{"AUFLOESUNG", 2}, {"FARBTIEFE", 1}},
                 {-3, -5},
                 {-3},
                 true,
                 2,
                 1,
                 {{1280, 1024, 32}},
                 800,
                 600},
        LoopCase{
            "QuitMessageInTheGameEndsTheLoop", {}, {-3, -3}, {kQuitArrives, -3}, false, 1, 1, {}, 800, 600},
        LoopCase{"QuitMessageInTheMenuEndsTheLoop", {}, {kQuitArrives, -3}, {-3}, false, 1, 0, {}, 0, 0}),
    [](const ::testing::TestParamInfo<LoopCase>& param) { return std::string(param.param.name); });

TEST_F(ShellTest, OptionsReachTheGameSettingsBeforeTheGame) {
    TestWindow window;
    CGameApp app(&window);
    app.SetCommandLine("/norescheck /nointro");
    ASSERT_TRUE(window.StartUp());
    // The three volumes differ, so a mix-up between music, film and sound would show in the bytes.
    // The order of the pairs does not matter here, as the map sorts them by key.
    FakeMenu menu({-3, -5}, {{"AUFLOESUNG", 0},
                             {"FARBTIEFE", 1},
                             {"LSMUSIK", 70},
                             {"LSVIDEO", 60},
                             {"LSSOUND", 50},
                             {"DETAILS", 2},
                             {"TOOLTIPS", 1},
                             {"VIDEOS", 1}});
    g_MainMenuScreen = &menu;
    window.RunSession();
    const GameSettings& s = g_GameSettings;
    const uint8_t bytes[8] = {s.m_resolutionOption, s.m_colourDepthOption, s.m_musicVolume, s.m_filmVolume,
                              s.m_soundVolume,      s.m_detailLevel,       s.m_tooltipsOn,  s.m_filmsOn};
    const uint8_t expected[8] = {0, 1, 70, 60, 50, 2, 1, 1};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bytes[i], expected[i]) << "byte " << 31 + i;
    // The start values of the rest stay.
    EXPECT_EQ(s.m_startYear, 1345);
    EXPECT_EQ(s.m_competitorParam, 12);
    window.Shutdown();
}

}  // namespace

namespace {

// Three commands are posted and two entries expected, each carrying the frame set just before its
// post. Switching the journal off also drops what it held.
TEST(CommandJournal, KeepsEveryPostWithItsFrameOnlyWhileOn) {
    const GameCommand first(1, 5, 3, 2, 0);
    const GameCommand second(92, 20, 4);
    ASSERT_TRUE(g_GameSession.PostCommand(first));  // off by default: not kept
    g_GameSession.SetCommandJournal(true);
    FrameClock::SetFrame(7);
    ASSERT_TRUE(g_GameSession.PostCommand(first));
    FrameClock::SetFrame(9);
    ASSERT_TRUE(g_GameSession.PostCommand(second));
    const std::vector<JournalEntry>& journal = g_GameSession.GetCommandJournal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].frame, 7u);
    EXPECT_EQ(journal[0].command, first);
    EXPECT_EQ(journal[1].frame, 9u);
    EXPECT_EQ(journal[1].command, second);
    g_GameSession.SetCommandJournal(false);
    EXPECT_TRUE(g_GameSession.GetCommandJournal().empty());
}

}  // namespace
