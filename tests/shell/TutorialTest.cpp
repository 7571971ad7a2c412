// The tutorial overlay in a running game: its windows and frames read from a small
// "tutorial_eng.ini", the box's layout, the pulse of the frames, the speech's conditions, the
// buttons and the step to the next tutorial's prepared save.
#include "AnsweringMessage.h"
#include "FrontEndFixture.h"
#include "PreparedSave.h"

#include "2DLib/FrameClockStep.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "files/IniCache.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameTutorial.h"
#include "platform/DiskPath.h"
#include "session/GameSession.h"
#include "shell/LoadGameScreen.h"
#include "shell/SinglePlayerStart.h"
#include "shell/SoundManager.h"
#include "townview/LightningView.h"
#include "world/World.h"

using namespace kvtest;
namespace fs = std::filesystem;

namespace {

// Next is Button1 of buttons.ini (56 x 26), Previous Button0 (40 x 26).
const char* const kTutorialText = R"([GameTutorialBase]
File = ./scripts/buttons.ini
UpButtonID = 0
DownButtonID = 1
LeftSpacing = 10
TopSpacing = 8
TutorialCount = 2
SpeechDelayMS = 500

[GameTutorialBase0]
SaveGame = TutA
WindowCnt = 2
WindowText0 = First window\nits second line
WindowMp3_0 = speech0.wav
WindowCode0 = RECT 700,40,90,30
WindowText1 = The last window of the first tutorial

[GameTutorialBase1]
SaveGame = TutB
WindowCnt = 1
WindowText0 = The only window

[GameTutorialBase2]
SaveGame = TutA
WindowCnt = 0

[GameTutorialBase3]
WindowCnt = -1

[GameTutorialBase4]
WindowCnt = 1001
)";

// One second of silence, 16-bit stereo at 44,100 Hz.
std::string SilentWav() {
    const uint32_t data = 44100u * 4u;
    std::string wav = "RIFF";
    auto put = [&wav](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav.push_back(char((v >> (8 * i)) & 0xFF));
    };
    put(36 + data, 4);
    wav += "WAVEfmt ";
    put(16, 4), put(1, 2), put(2, 2), put(44100, 4), put(44100 * 4, 4), put(4, 2), put(16, 2);
    wav += "data";
    put(data, 4);
    wav.append(data, '\0');
    return wav;
}

class Tutorial : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        WriteText("scripts/tutorial_eng.ini", kTutorialText);
        WriteText("speech0.wav", SilentWav());
        g_IniCache.Clear();
    }
    void TearDown() override {
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        delete g_TutorialOverlay;
        g_TutorialOverlay = nullptr;
        FrontEndTest::TearDown();
    }

    void StartGame(uint8_t homeTown) { StartPreparedGame(homeTown); }
    void PrepareSave(const char* name, uint8_t homeTown) { PrepareMissionSave(name, homeTown); }
    // The tutorial made and started as the mission screen does it, in a running game.
    CGameTutorial& StartTutorial(int32_t tutorial = 0) {
        g_TutorialOverlay = new CGameTutorial;
        EXPECT_TRUE(g_TutorialOverlay->LoadFromIni(kTutorialIni, tutorial));
        g_TutorialOverlay->Start();
        return *g_TutorialOverlay;
    }
    static uint16_t PlayerHomeTown() {
        const uint32_t player = g_GameSession.m_currentPlayer;
        EXPECT_LT(player, g_World.m_traderCount);
        return player < g_World.m_traderCount ? g_World.GetTrader(uint16_t(player))->m_homeTown : 0xFFFF;
    }
};

TEST(TutorialFrames, RectCodesInAnyCaseGiveTheFrameAndOthersNone) {
    const struct {
        const char* code;
        bool frame;
    } cases[] = {
        {"rect 700,40,90,30", true},
        {"RECT 700,40,90,30", true},
        {"Rect 700, 40, 90, 30", true},
        {"rect 700,40,90", false},
        {"rect a,b,c,d", false},
        {"rect 700;40;90;30", false},
        {"", false},
        {"circle 1,2,3,4", false},
        {"rect 70000,40,90,30", false},
        {"rect -1,40,90,30", false},
    };
    for (const auto& c : cases) {
        TutorialFrame frame;
        EXPECT_EQ(CGameTutorial::ParseFrameCode(c.code, &frame), c.frame) << c.code;
        if (!c.frame)
            continue;
        EXPECT_EQ(frame.x, 700);
        EXPECT_EQ(frame.y, 40);
        EXPECT_EQ(frame.width, 90);
        EXPECT_EQ(frame.height, 30);
        EXPECT_EQ(frame.brightness, 255);
        // The right edge lies 700 pixels from the right screen edge; 90 wide, 30 high from y 40.
        const DodRect r = CGameTutorial::FrameRect(frame, 1024, 768);
        EXPECT_EQ(1024 - 1 - r.right, 700) << c.code;
        EXPECT_EQ(r.right - r.left, 90);
        EXPECT_EQ(r.top, 40);
        EXPECT_EQ(r.bottom, 70);
    }
    // The left edge is cut at 0 and the bottom at the screen's last row.
    TutorialFrame wide;
    ASSERT_TRUE(CGameTutorial::ParseFrameCode("rect 10,700,900,200", &wide));
    const DodRect cut = CGameTutorial::FrameRect(wide, 800, 768);
    EXPECT_EQ(cut.left, 0);
    EXPECT_EQ(cut.right, 789);
    EXPECT_EQ(cut.bottom, 767);
}

TEST(TutorialFrames, BrightnessRunsDownTo130AndBackAndTheRingsFollowIt) {
    TutorialFrame frame;
    std::vector<int> seen = {frame.brightness};
    for (int i = 0; i < 11; ++i) {
        CGameTutorial::StepBrightness(&frame);
        seen.push_back(frame.brightness);
    }
    const std::vector<int> expected = {255, 230, 205, 180, 155, 130, 155, 180, 205, 230, 255, 230};
    EXPECT_EQ(seen, expected);
    // The middle ring has the brightness, the outer ones 51 and 102 less; red and green 20 less.
    EXPECT_EQ(CGameTutorial::RingColour(255, 2), 0xFFEBEBFFu);
    EXPECT_EQ(CGameTutorial::RingColour(255, 0), 0x998585FFu);
    EXPECT_EQ(CGameTutorial::RingColour(130, 4), 0x1C0808FFu);
    EXPECT_EQ(CGameTutorial::RingColour(130, 3), 0x4F3B3BFFu);
}

TEST_F(Tutorial, WindowsAndFramesLoadAndABadCountKeepsTheOldWindows) {
    CGameTutorial tutorial;
    EXPECT_TRUE(g_SoundManager->m_tutorial);
    ASSERT_TRUE(tutorial.LoadFromIni(kTutorialIni, 0));
    EXPECT_EQ(tutorial.GetSaveName(kTutorialIni, 1), "TutB");
    EXPECT_EQ(tutorial.GetTutorialCount(), 2);
    ASSERT_EQ(tutorial.GetWindowCount(), 2);
    EXPECT_EQ(tutorial.GetWindow(0).text, "First window\nits second line");
    EXPECT_EQ(tutorial.GetWindow(0).speech, "speech0.wav");
    ASSERT_EQ(tutorial.GetWindow(0).frames.size(), 1u);
    EXPECT_EQ(tutorial.GetWindow(0).frames[0].x, 700);
    EXPECT_TRUE(tutorial.GetWindow(1).speech.empty());
    EXPECT_TRUE(tutorial.GetWindow(1).frames.empty());
    // WindowCnt 0, a negative count and one above the bound load nothing; a missing section too.
    for (int32_t section : {2, 3, 4, 9}) {
        EXPECT_FALSE(tutorial.LoadWindows(kTutorialIni, section)) << section;
        EXPECT_EQ(tutorial.GetWindowCount(), 2) << section;
        EXPECT_EQ(tutorial.GetTutorial(), 0) << section;
        EXPECT_EQ(tutorial.GetWindow(0).text, "First window\nits second line");
    }
    // Without the file there is no tutorial.
    fs::remove("scripts/tutorial_eng.ini");
    g_IniCache.Clear();
    CGameTutorial none;
    EXPECT_FALSE(none.LoadFromIni(kTutorialIni, 0));
    EXPECT_EQ(none.GetWindowCount(), 0);
}

TEST_F(Tutorial, TheSoundManagersSwitchFollowsTheOverlaysLife) {
    {
        CGameTutorial tutorial;
        EXPECT_TRUE(g_SoundManager->m_tutorial);
    }
    EXPECT_FALSE(g_SoundManager->m_tutorial);
}

TEST_F(Tutorial, TheBoxAndButtonsArePlacedForTheTownViewWidth) {
    StartGame(3);
    CGameTutorial& tutorial = StartTutorial();
    ASSERT_NE(g_TownView, nullptr);
    const int32_t h = g_ScreenHeight;
    const struct {
        int32_t viewWidth;
        const char* text;
    } cases[] = {
        {600, "Short"},
        {300, "A text long enough to need many lines in a narrow box: one, two, three, four, five, "
              "six, seven, eight, nine, ten, eleven, twelve, thirteen, fourteen, fifteen, sixteen, "
              "seventeen, eighteen, nineteen, twenty, twenty-one, twenty-two, twenty-three, "
              "twenty-four, twenty-five, twenty-six, twenty-seven, twenty-eight, twenty-nine."},
    };
    for (const auto& c : cases) {
        g_TownView->SetSize(c.viewWidth, g_TownView->GetHeight(), 0);
        tutorial.GetWindow(0).text = c.text;
        tutorial.ShowWindow(false);
        // The text is laid out to the width less the indent and one and a half buttons.
        int32_t widest = 0;
        for (int32_t i = 0; i < tutorial.GetLineCount(); ++i)
            widest = std::max(widest, tutorial.GetLine(i).width);
        EXPECT_LT(widest, c.viewWidth - 10 - 84) << c.viewWidth;
        const int32_t boxHeight = std::max(78, 8 + tutorial.GetTotalHeight());
        const int32_t top = h - boxHeight;
        EXPECT_EQ(tutorial.GetX(), 0);
        EXPECT_EQ(tutorial.GetY(), top) << c.viewWidth;
        EXPECT_EQ(tutorial.GetWidth(), c.viewWidth);
        EXPECT_EQ(tutorial.GetHeight(), boxHeight);
        // Next: W - 84 + 14, bottom - 11 - 26; Previous: W - 60 + 10, bottom - 78 + 11.
        EXPECT_EQ(tutorial.GetNextButton().GetX(), c.viewWidth - 70);
        EXPECT_EQ(tutorial.GetNextButton().GetY(), top + boxHeight - 37);
        EXPECT_EQ(tutorial.GetPreviousButton().GetX(), c.viewWidth - 50);
        EXPECT_EQ(tutorial.GetPreviousButton().GetY(), top + boxHeight - 67);
    }
    EXPECT_GT(tutorial.GetTotalHeight() + 8, 78) << "the long text makes the box taller";
}

TEST_F(Tutorial, TheFramesPulseEvery75MsAndAForcedPulseAtOnce) {
    StartGame(3);
    CGameTutorial& tutorial = StartTutorial();
    TutorialFrame& frame = tutorial.GetWindow(0).frames[0];
    g_FrameTime = 10000;
    tutorial.PulseFrames(0, false);
    EXPECT_EQ(frame.brightness, 230);
    EXPECT_EQ(frame.nextPulse, 10075u);
    g_FrameTime = 10074;
    tutorial.PulseFrames(0, false);
    EXPECT_EQ(frame.brightness, 230);
    tutorial.PulseFrames(0, true);
    EXPECT_EQ(frame.brightness, 205);
    g_FrameTime = 10149;
    tutorial.PulseFrames(0, false);
    EXPECT_EQ(frame.brightness, 180);
}

TEST_F(Tutorial, SpeechWaitsForTheDelayAndTheTownViewsDrawAndASilentWindowStaysSilent) {
    StartGame(3);
    ASSERT_TRUE(g_SoundManager->HasDevice());
    g_FrameTime = 20000;
    CGameTutorial& tutorial = StartTutorial();
    EXPECT_EQ(tutorial.GetSpeechDue(), 20500u);
    // Due, but the town view has not drawn since the window came.
    g_FrameTime = 20600;
    tutorial.Tick();
    EXPECT_FALSE(tutorial.IsSpoken());
    EXPECT_EQ(g_SoundManager->GetVoiceStream(), nullptr);
    // Drawn (a frame of the game screen draws the town view), but not yet due.
    tutorial.ShowWindow(true);
    Step();
    EXPECT_TRUE(tutorial.IsSpeechAllowed());
    g_FrameTime = 20600;
    tutorial.Tick();
    EXPECT_FALSE(tutorial.IsSpoken());
    EXPECT_EQ(g_SoundManager->GetVoiceStream(), nullptr);
    g_FrameTime = 21100;
    tutorial.Tick();
    EXPECT_TRUE(tutorial.IsSpoken());
    EXPECT_NE(g_SoundManager->GetVoiceStream(), nullptr);

    // A change of resolution re-places the box; the speech stops with the old screen and is
    // not started again.
    const int32_t oldY = tutorial.GetY();
    g_ScreenHeight -= 100;
    TheGameScreen()->LayoutForResolution();
    g_ScreenHeight += 100;
    EXPECT_EQ(tutorial.GetY(), oldY - 100);
    EXPECT_TRUE(tutorial.IsSpoken());
    EXPECT_EQ(tutorial.GetSpeechDue(), 21100u);
    tutorial.Tick();
    EXPECT_EQ(g_SoundManager->GetVoiceStream(), nullptr);

    // The second window has no speech: it is spoken at once, and silently.
    tutorial.Next();
    EXPECT_EQ(tutorial.GetCurrentWindow(), 1);
    EXPECT_EQ(g_SoundManager->GetVoiceStream(), nullptr);
    g_FrameTime = 30000;
    tutorial.SetSpeechAllowed(true);
    tutorial.Tick();
    EXPECT_TRUE(tutorial.IsSpoken());
    EXPECT_EQ(g_SoundManager->GetVoiceStream(), nullptr);
}

TEST_F(Tutorial, NextPagesAndOnTheLastWindowLoadsTheNextTutorialUntilTheLastOne) {
    PrepareSave("TutA", 3);
    PrepareSave("TutB", 7);
    ASSERT_TRUE(g_LoadGameScreen->LoadSave("TutA", 4));
    ASSERT_EQ(PlayerHomeTown(), 3);
    CGameTutorial& tutorial = StartTutorial();
    EXPECT_FALSE(tutorial.GetPreviousButton().IsEnabled());
    EXPECT_TRUE(tutorial.GetNextButton().IsEnabled());

    // A click on Next as the mouse makes it, in the game screen's frame.
    ClickOn(tutorial.GetNextButton());
    EXPECT_EQ(tutorial.GetCurrentWindow(), 1);
    EXPECT_TRUE(tutorial.GetPreviousButton().IsEnabled());
    // The last window of an earlier tutorial: Next leads on.
    EXPECT_TRUE(tutorial.GetNextButton().IsEnabled());
    tutorial.Previous();
    EXPECT_EQ(tutorial.GetCurrentWindow(), 0);
    tutorial.Previous();
    EXPECT_EQ(tutorial.GetCurrentWindow(), 0);
    tutorial.Next();

    tutorial.Next();
    EXPECT_EQ(tutorial.GetTutorial(), 1);
    EXPECT_EQ(tutorial.GetCurrentWindow(), 0);
    ASSERT_EQ(tutorial.GetWindowCount(), 1);
    EXPECT_EQ(tutorial.GetWindow(0).text, "The only window");
    EXPECT_EQ(PlayerHomeTown(), 7);
    EXPECT_EQ(g_GameSettings.m_gameType, 4);
    // The last window of the last tutorial.
    EXPECT_FALSE(tutorial.GetNextButton().IsEnabled());
}

TEST_F(Tutorial, AFailedNextLoadKeepsTheTutorialAndItsWindowsAndSaysWhy) {
    PrepareSave("TutA", 3);
    for (const char* file : {"TutB.kvg", "TutB.kvh"})
        fs::remove(fs::path(kvplat::ResolveDiskPath(".")) / "MISSAV" / file);
    ASSERT_TRUE(g_LoadGameScreen->LoadSave("TutA", 4));
    ASSERT_EQ(PlayerHomeTown(), 3);
    AnsweringMessage& message = UseAnsweringMessage(-3);
    CGameTutorial& tutorial = StartTutorial();
    tutorial.Next();
    ASSERT_EQ(tutorial.GetCurrentWindow(), 1);
    tutorial.Next();  // "TutB" is not there
    EXPECT_EQ(tutorial.GetTutorial(), 0);
    EXPECT_EQ(tutorial.GetCurrentWindow(), 1);
    ASSERT_EQ(tutorial.GetWindowCount(), 2);
    EXPECT_EQ(tutorial.GetWindow(1).text, "The last window of the first tutorial");
    ASSERT_EQ(message.lines.size(), 1u);
    EXPECT_EQ(message.lines[0],
              "The next tutorial could not be loaded. Its savegame 'TutB' is missing or damaged.");
    // The running game goes on.
    EXPECT_EQ(PlayerHomeTown(), 3);
    EXPECT_TRUE(TheGameScreen()->IsSetUp());
}

TEST_F(Tutorial, TheTeardownDeletesTheOverlay) {
    StartGame(3);
    StartTutorial();
    TheGameScreen()->Teardown();
    EXPECT_EQ(g_TutorialOverlay, nullptr);
    EXPECT_FALSE(g_SoundManager->m_tutorial);
}

}  // namespace

namespace {

TEST_F(Tutorial, TheFrameIsDrawnAsFiveRingsAtItsPlace) {
    StartGame(3);
    CGameTutorial& tutorial = StartTutorial();
    Step();
    Step();
    TutorialFrame& frame = tutorial.GetWindow(0).frames[0];
    const DodRect r = CGameTutorial::FrameRect(frame, g_ScreenWidth, g_ScreenHeight);
    ASSERT_EQ(r.right, g_ScreenWidth - 701);
    const int32_t y = (r.top + r.bottom) / 2;
    // The right edge's five rings, one pixel each, and a pixel either side of them.
    std::vector<uint32_t> shown;
    for (int32_t x = r.right - 5; x <= r.right + 1; ++x)
        shown.push_back(Pixel(x, y));
    frame.active = 1;
    TheGameScreen()->InvalidateAll();
    Step();
    for (int32_t i = 0; i < 7; ++i) {
        const uint32_t plain = Pixel(r.right - 5 + i, y);
        const bool ring = i >= 1 && i <= 5;
        EXPECT_EQ(Near(shown[size_t(i)], plain, 4), !ring) << "x " << r.right - 5 + i;
        // The rings are bluish white, the middle one the brightest.
        if (ring) {
            EXPECT_GT(shown[size_t(i)] & 0xFF, plain & 0xFF) << "x " << r.right - 5 + i;
        }
    }
    EXPECT_GT(shown[3] >> 16 & 0xFF, shown[1] >> 16 & 0xFF);
    EXPECT_GT(shown[3] >> 16 & 0xFF, shown[5] >> 16 & 0xFF);
}

}  // namespace
