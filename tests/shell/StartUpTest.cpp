// Start-up and shutdown of the game program: the fatal report of every step that can fail, the
// intro player's command line, the goods' display order and a scripted run to the start screen.
#include "ShellFixture.h"
#include "graphics/FakeLibrary.h"

#include "2DLib/Graphics.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/SGLFont.h"
#include "gamescreen/GameScreen.h"
#include "session/GameSession.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace kvtest;

namespace {

struct FailingStep {
    const char* name;
    const char* commandLine;
    std::function<void()> arrange;
    const char* message;
};
void PrintTo(const FailingStep& c, std::ostream* os) { *os << c.name; }

// Past the title with a key, the quit entry of the menu clicked, and a key on the farewell
// picture: the program ends with 0.
constexpr const char* kQuitFromTheMenu = "2 key 0x20\n4 move 60 430\n5 down left\n6 up left\n8 key 0x20\n";

class StartUpFailure : public ShellTest, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(StartUpFailure, ReportsOnceAfterTheLibraryIsUnloadedAndQuitsWithOne) {
    const FailingStep& step = GetParam();
    step.arrange();
    // Should the start-up get through after all, the run still ends (and the test fails).
    UseScript("50 quit\n");
    // What holds at the moment the box is shown.
    std::vector<bool> libraryLoadedAtBox;
    kvplat::SetDialogObserver([&](const kvplat::DialogRecord&) {
        libraryLoadedAtBox.push_back(GetGraphicsModule() != nullptr || IsScreenOpened());
    });
    CMainWindow window;
    CGameApp app(&window);
    app.SetCommandLine(step.commandLine);

    EXPECT_EQ(app.Run(), 1);
    const std::string expected = std::string("Korvalen 2: ") + step.message;
    EXPECT_TRUE(app.HasFatalError());
    EXPECT_EQ(app.GetErrorText(), expected);
    const std::vector<kvplat::DialogRecord> boxes = kvplat::GetDialogSink();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Korvalen 2");
    EXPECT_EQ(boxes[0].text, expected);
    EXPECT_EQ(libraryLoadedAtBox, std::vector<bool>{false});
    EXPECT_EQ(g_GameScreen, nullptr);

    // The report's shutdown ran already: a second one finds nothing left to do.
    EXPECT_TRUE(window.Shutdown());
    EXPECT_EQ(kvplat::GetDialogSink().size(), 1u);
    EXPECT_EQ(GetGraphicsModule(), nullptr);
}

// Holds the stand-in library loaded across the start-up's two starts, so it can count them.
std::unique_ptr<FakeLibrary> g_heldFake;

INSTANTIATE_TEST_SUITE_P(
    Steps, StartUpFailure,
    ::testing::Values(
        FailingStep{"NoModeTested", "", [] {}, kNoModeTestedMessage},
        FailingStep{"BaseModeNotOk", "",
                    [] {
                        WriteResults({{"800x600x16", "INAVAILABLE"}, {"1024x768x16", "OK"}});
                    },
                    kBaseModeMessage},
        FailingStep{"SettingsNameNoLibrary", "/norescheck",
                    [] { ReplaceInFile("gl.cfg", "libpixmoor.so", "libnothing.so"); }, kSettingsMessage},
        FailingStep{"LibraryDoesNotStart", "/norescheck",
                    [] {
                        // The settings probe starts the library once; the second start fails.
                        ::setenv("KVFAKE_INIT_FAILS_AFTER", "1", 1);
                        g_heldFake = std::make_unique<FakeLibrary>(KV_FAKE_COMPLETE);
                        WriteText("gl.cfg", std::string("DLL = ") + KV_FAKE_COMPLETE + "\n");
                    },
                    kLibraryMessage},
        FailingStep{"FontFiveMissing", "/norescheck",
                    [] { ReplaceInFile("scripts/fonts.ini", "art/fonts/font5.tga", "art/fonts/none.tga"); },
                    kFontMessage},
        FailingStep{"CursorListMissing", "/norescheck",
                    [] { std::filesystem::remove("scripts/default.ini"); }, kCursorsMessage}),
    [](const ::testing::TestParamInfo<FailingStep>& param) { return std::string(param.param.name); });

TEST_F(ShellTest, AnotherFontThatFailsIsReportedAndTheStartGoesOn) {
    ReplaceInFile("scripts/fonts.ini", "art/fonts/font2.tga", "art/fonts/none.tga");
    UseScript(kQuitFromTheMenu);
    CMainWindow window;
    CGameApp app(&window);
    app.SetCommandLine("/norescheck /nointro");
    EXPECT_EQ(app.Run(), 0);
    const std::vector<kvplat::DialogRecord> boxes = kvplat::GetDialogSink();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("Font 2 of \"./scripts/fonts.ini\""), std::string::npos) << boxes[0].text;
    EXPECT_FALSE(app.HasFatalError());
}

// ---- the intro films ----

struct IntroCase {
    const char* name;
    const char* commandLine;
    bool withNextTrailer;
    const char* expectedLine;  // null: the player is not started
};
void PrintTo(const IntroCase& c, std::ostream* os) { *os << c.name; }

class IntroFilms : public ShellTest, public ::testing::WithParamInterface<IntroCase> {};

TEST_P(IntroFilms, PlayerGetsTheWholeArgumentLine) {
    const IntroCase& c = GetParam();
    // A stand-in player that writes down how it was called.
    WriteText("binkplay.exe", "#!/bin/sh\necho \"$0 $*\" > intro-args.txt\n");
    ::chmod("binkplay.exe", 0755);
    for (const char* film : {"trailer.bik", "intro.bik", "nxtrailer.bik"})
        if (c.withNextTrailer || std::string(film) != "nxtrailer.bik")
            WriteText(film, "");
    // The quit message ends the run where it stands: the title, if any, is not passed.
    UseScript("2 quit\n");
    CMainWindow window;
    CGameApp app(&window);
    app.SetCommandLine(c.commandLine);
    ASSERT_EQ(app.Run(), 0);

    EXPECT_EQ(window.IsIntroPlayed(), c.expectedLine != nullptr);
    if (c.expectedLine)
        EXPECT_EQ(ReadText("intro-args.txt"), std::string(c.expectedLine) + "\n");
    else
        EXPECT_FALSE(std::filesystem::exists("intro-args.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Switches, IntroFilms,
    ::testing::Values(
        IntroCase{"NoIntroInCapitals", "/NOREScheck /NOINTRO", true, nullptr},
        IntroCase{"LowIntro", "/norescheck /lowintro", true,
                  "binkplay.exe trailer.bik nxtrailer.bik intro.bik /k /r /c /e10000000 /u1 /d408"},
        IntroCase{"Normal", "/norescheck", true,
                  "binkplay.exe trailer.bik nxtrailer.bik intro.bik /k /r /c /e10000000 /u1 /d508"},
        IntroCase{"ThirdFilmMissing", "/norescheck", false, nullptr}),
    [](const ::testing::TestParamInfo<IntroCase>& param) { return std::string(param.param.name); });

TEST_F(ShellTest, QuitEndsTheWaitForAHungPlayer) {
    WriteText("binkplay.exe", "#!/bin/sh\nexec sleep 60\n");
    ::chmod("binkplay.exe", 0755);
    for (const char* film : {"trailer.bik", "intro.bik", "nxtrailer.bik"})
        WriteText(film, "");
    kvplat::InjectQuit();
    CMainWindow window;
    CGameApp app(&window);
    app.SetCommandLine("/norescheck");
    // The quit also ends the menu's first run at once, so the program ends normally.
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(window.IsIntroPlayed());
}

TEST(GoodsDisplayOrder, TradeGoodsThenWeaponsEachByName) {
    SortGoodsDisplayOrder();
    const char* expected[kGoodsCount] = {
        "beer",    "cloth",     "fish",  "grain",   "hemp", "honey",   "iron goods", "iron ore",
        "leather", "meat",      "pitch", "pottery", "salt", "skins",   "spices",     "tiles",
        "timber",  "train oil", "wine",  "wool",    "bow",  "carbine", "crossbow",   "sword"};
    for (int i = 0; i < kGoodsCount; ++i)
        EXPECT_STREQ(g_GoodNames[GoodsDisplayOrder[i]], expected[i]) << "position " << i;
}

// ---- a scripted run through the title picture to the menu ----

struct EndingInput {
    const char* name;
    const char* events;
};
void PrintTo(const EndingInput& c, std::ostream* os) { *os << c.name; }

class StartScreen : public ShellTest, public ::testing::WithParamInterface<EndingInput> {};

// Points inside a letter of the title picture's heading and of the menu picture's heading.
constexpr int32_t kTitleHeadingX = 413, kTitleHeadingY = 156;
constexpr int32_t kMenuHeadingX = 633, kMenuHeadingY = 66;

TEST_P(StartScreen, ShowsTheTitleUntilTheInputThenTheMenuAndEndsWithZero) {
    const std::string probes =
        "3 pixel " + std::to_string(kTitleHeadingX) + " " + std::to_string(kTitleHeadingY) + "\n3 pixel " +
        std::to_string(kMenuHeadingX) + " " + std::to_string(kMenuHeadingY) + "\n10 pixel " +
        std::to_string(kTitleHeadingX) + " " + std::to_string(kTitleHeadingY) + "\n10 pixel " +
        std::to_string(kMenuHeadingX) + " " + std::to_string(kMenuHeadingY) + "\n";
    UseScript(probes + GetParam().events + "12 move 60 430\n13 down left\n14 up left\n16 key 0x20\n");
    g_GameSession.SetCommandJournal(true);
    CMainWindow window;
    CGameApp app(&window);
    app.SetCommandLine("/norescheck /nointro");
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(kvplat::GetDialogSink().empty());
    EXPECT_TRUE(g_GameSession.GetCommandJournal().empty());
    EXPECT_EQ(kvplat::PendingScriptEvents(), 0u);

    const std::vector<kvplat::ProbeRecord> probeRecords = kvplat::GetScriptProbes();
    ASSERT_EQ(probeRecords.size(), 4u);
    for (const kvplat::ProbeRecord& probe : probeRecords)
        EXPECT_TRUE(probe.ok);
    // Gold letters are bright in red, dark blue sea is not.
    const auto gold = [](uint64_t pixel) { return ((pixel >> 16) & 0xFF) >= 0xD0; };
    EXPECT_TRUE(gold(probeRecords[0].value)) << std::hex << probeRecords[0].value;
    EXPECT_FALSE(gold(probeRecords[1].value)) << std::hex << probeRecords[1].value;
    EXPECT_FALSE(gold(probeRecords[2].value)) << std::hex << probeRecords[2].value;
    EXPECT_TRUE(gold(probeRecords[3].value)) << std::hex << probeRecords[3].value;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, StartScreen,
    ::testing::Values(EndingInput{"Key", "6 key 0x41\n"},
                      EndingInput{"LeftRelease", "5 move 600 500\n5 down left\n6 up left\n"},
                      EndingInput{"RightRelease", "5 move 600 500\n5 down right\n6 up right\n"}),
    [](const ::testing::TestParamInfo<EndingInput>& param) { return std::string(param.param.name); });

}  // namespace
