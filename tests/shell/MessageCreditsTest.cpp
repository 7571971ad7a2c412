// The message box and the credits: the box's buttons by mode, its answers and its lines; the
// credits' field readers, the ensembles' clock and states, their colours and the list's limit.
#include "FrontEndFixture.h"

#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "shell/CreditsScreen.h"
#include "shell/MessageScreen.h"

#include <string>

using namespace kvtest;

namespace {

// ---- the message box ----

struct ButtonPlaceCase {
    const char* name;
    std::vector<int32_t> modes;  // set up one after the other; the last one counts
    int32_t firstX;              // expected, with the picture 420 wide and the buttons 150
    bool secondShown;
    int32_t secondX;
};
// GoogleTest finds this overload by argument lookup and prints a failing parameter by its case
// name instead of as raw bytes.
void PrintTo(const ButtonPlaceCase& c, std::ostream* os) { *os << c.name; }

class MessageButtons : public FrontEndTest, public ::testing::WithParamInterface<ButtonPlaceCase> {};

// Each case replays a list of modes on one box and then checks where the last mode leaves the
// buttons, so a setup that fails to undo the one before it shows up here.
TEST_P(MessageButtons, StandWhereTheModePutsThem) {
    const ButtonPlaceCase& c = GetParam();
    ASSERT_NE(g_MessageScreen, nullptr);
    CMessageScreen& box = *g_MessageScreen;
    ASSERT_EQ(box.GetPicture().GetWidth(), 420);
    ASSERT_EQ(box.GetFirstButton().GetWidth(), 150);
    // The calls go to the same box with no reset between them; the cases with two modes depend on
    // what the first one leaves behind.
    for (int32_t mode : c.modes)
        box.Setup("line one", "line two", mode);
    Point3 first{}, second{};
    box.GetFirstButton().GetPosition(&first);
    box.GetSecondButton().GetPosition(&second);
    EXPECT_EQ(first.x, c.firstX);
    EXPECT_EQ(box.GetSecondButton().IsVisible(), c.secondShown);
    // A hidden second button has no expected place, so the 0 in those cases is only a filler and
    // is not compared.
    if (c.secondShown) {
        EXPECT_EQ(second.x, c.secondX);
    }
    // Both sit 18 pixels above the picture's bottom edge: 210 + 180 - 30 - 18.
    EXPECT_EQ(first.y, 342);
    EXPECT_EQ(box.GetFirstButton().GetText(), c.secondShown ? "Yes" : "OK");
}

// The places count from x 400 and half a button width of 75. A lone button starts at 400 - 75 =
// 325; a pair is moved 105 to either side, giving 220 and 430. Mode 7 after mode 1 changes
// nothing, so the button stays at 325.
INSTANTIATE_TEST_SUITE_P(
    Modes, MessageButtons,
    ::testing::Values(ButtonPlaceCase{"Question", {2}, 400 - 75 - 105, true, 400 + 105 - 75},
                      ButtonPlaceCase{"MessageAfterQuestion", {2, 1}, 325, false, 0},
                      ButtonPlaceCase{"QuestionAfterMessage", {1, 2}, 220, true, 430},
                      ButtonPlaceCase{"OtherModeKeepsThePlaces", {1, 7}, 325, false, 0}),
    [](const ::testing::TestParamInfo<ButtonPlaceCase>& param) { return std::string(param.param.name); });

// Update returns -1 while the box has no answer and -2 once Escape is pressed, whether or not a
// second button is shown.
TEST_F(FrontEndTest, EscapeAnswersNoInBothModesAndIsConsumed) {
    for (int32_t mode : {1, 2}) {
        g_MessageScreen->Setup("a", "b", mode);
        EXPECT_EQ(g_MessageScreen->Update(), -1) << "mode " << mode;
        Press(kvplat::VK_ESCAPE);
        EXPECT_EQ(g_MessageScreen->Update(), -2) << "mode " << mode;
        // The key state must be back at zero, or the same key press could be read again by
        // whatever looks at the table next.
        EXPECT_EQ(KeyStateTable[kvplat::VK_ESCAPE], 0);
    }
}

// Whether any pixel of the row band between y0 and y1 across the picture's middle is bright.
bool HasBrightText(const kvplat::PresentedFrame& frame, int32_t y0, int32_t y1) {
    // Rows run from y0 up to but not including y1. A pixel counts as bright when its middle colour
    // byte is above 0xC0, that is 192.
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = 250; x < 550; ++x)
            if (((frame.Pixel(x, y) >> 8) & 0xFF) > 0xC0)
                return true;
    return false;
}

TEST_F(FrontEndTest, AnEmptySecondLineDrawsOnlyTheFirst) {
    g_MessageScreen->Setup("Do you really want", "", 1);
    g_MessageScreen->Show();
    Step();
    kvplat::PresentedFrame frame;
    ASSERT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
    // The picture's top is at y 210: line 1 at 240, line 2 at 275.
    EXPECT_TRUE(HasBrightText(frame, 240, 256));
    EXPECT_FALSE(HasBrightText(frame, 275, 291));

    // The box is already on screen when its text changes, so it is invalidated and the whole 800
    // by 600 area marked dirty before the next step; the second line should then appear in the
    // band that was empty above.
    g_MessageScreen->Setup("Do you really want", "to quit the game?", 2);
    g_MessageScreen->Invalidate();
    g_ScreenList.AddDirtyRect({0, 0, 800, 600});
    Step();
    ASSERT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
    EXPECT_TRUE(HasBrightText(frame, 275, 291));
    g_MessageScreen->Hide();
}

// ---- the credits' field readers ----

TEST(PipeFields, ReadFieldsCountThemAndParseColours) {
    struct Case {
        const char* text;
        int32_t n;
        const char* field;
        int32_t number;
        char first;
    };
    // Fields count from 1. Field 0, a field past the last and an empty field between two bars all
    // read as an empty text, the number 0 and a zero character; a text that is no number, such as
    // "Korvalen", also reads as 0.
    const Case cases[] = {
        {"5|C|400|230|Korvalen", 1, "5", 5, '5'},
        {"5|C|400|230|Korvalen", 5, "Korvalen", 0, 'K'},
        {"5|C|400|230|Korvalen", 6, "", 0, '\0'},
        {"5|C|400|230|Korvalen", 0, "", 0, '\0'},
        {"a||b", 2, "", 0, '\0'},
        {"", 1, "", 0, '\0'},
        {"-12|x", 1, "-12", -12, '-'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPipeField(c.text, c.n), c.field) << c.text << " field " << c.n;
        EXPECT_EQ(GetPipeFieldInt(c.text, c.n), c.number) << c.text << " field " << c.n;
        EXPECT_EQ(GetPipeFieldChar(c.text, c.n), c.first) << c.text << " field " << c.n;
    }
    // The count is the number of bars plus one, so an empty text still has one field and "a|b||"
    // with three bars has four.
    EXPECT_EQ(CountPipeFields(""), 1);
    EXPECT_EQ(CountPipeFields("a|b||"), 4);

    // A wrong digit neither ends the number nor shifts it: "FFZZ00" gives FF0000, not FF, and a
    // lone "G" gives 0.
    const std::pair<const char*, uint32_t> colours[] = {
        {"FF0000", 0xFF0000u}, {"00ff80", 0x00FF80u}, {"FFZZ00", 0xFF0000u}, {"", 0u}, {"G", 0u},
    };
    for (const auto& [digits, value] : colours)
        EXPECT_EQ(ParseHexColour(digits), value) << digits;
}

// ---- the ensembles ----

TEST(CreditsEnsembleClock, ZeroLengthPhasesStepThroughWithoutDividing) {
    CreditsEnsemble e;
    // Start 0, no fade-in, hold 1000, no fade-out.
    e.SetTimes(0, 0, 1000, 1000);
    struct Step {
        int32_t t;
        int32_t state;
        int32_t alpha;
    };
    // Each Advance moves on by one state at most. At t 1 the fade-in has already ended, yet the
    // ensemble only enters it, with alpha 0; the next call shows it at 255. The fade-out at 1001
    // and 1002 goes the same way, so the zero lengths never become a divisor.
    const Step steps[] = {
        {1, kCreditsFadingIn, 0},       {2, kCreditsShown, 255}, {500, kCreditsShown, 255},
        {1001, kCreditsFadingOut, 255}, {1002, kCreditsDone, 0}, {5000, kCreditsDone, 0},
    };
    for (const Step& s : steps) {
        e.Advance(s.t);
        EXPECT_EQ(e.GetState(), s.state) << "t " << s.t;
        EXPECT_EQ(e.GetAlpha(), s.alpha) << "t " << s.t;
    }
}

TEST(CreditsEnsembleClock, FadesRiseAndFallWithTheClock) {
    CreditsEnsemble e;
    // These are points on the clock, not lengths: the fade-in starts at 100, is full at 1100, the
    // fade-out starts at 2100 and ends at 3100.
    e.SetTimes(100, 1100, 2100, 3100);
    e.Advance(101);  // waiting -> fading in
    e.Advance(600);
    // Halfway up: -500 * 255 / 1000 is cut to -127, and adding 255 gives 128. The fall at 2600
    // gives 500 * 255 / 1000 = 127.
    EXPECT_EQ(e.GetAlpha(), (600 - 1100) * 255 / 1000 + 255);
    e.Advance(1101);  // -> shown
    EXPECT_EQ(e.GetAlpha(), 255);
    e.Advance(2101);  // -> fading out
    e.Advance(2600);
    EXPECT_EQ(e.GetAlpha(), (3100 - 2600) * 255 / 1000);
    e.Rewind();
    EXPECT_EQ(e.GetState(), kCreditsWaiting);
    EXPECT_EQ(e.GetAlpha(), 0);
}

// ---- the screen on a credits file of the test's own ----

class CreditsFile : public FrontEndTest {
protected:
    // Writes the credits file and loads the screen again from it.
    CCreditsScreen& LoadCredits(const std::string& text) {
        WriteText("scripts/credits_eng.ini", text);
        // Without this, a copy of the file cached by an earlier load could be used instead of the
        // text just written.
        g_IniCache.Clear();
        m_screen = std::make_unique<CCreditsScreen>();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method must
        // return a reference.
        EXPECT_TRUE(m_screen->LoadFromIni("./scripts/options.ini", 0));
        return *m_screen;
    }
    // Owns the screen that LoadCredits returns by reference; another load replaces it and leaves
    // the earlier reference dangling.
    std::unique_ptr<CCreditsScreen> m_screen;
};

TEST_F(CreditsFile, LinesTakeTheirColourCodeAndShortTextsAddNothing) {
    // Text_0 carries two texts after its four leading fields and so gives two lines, Text_1 has no
    // fifth field and gives none, and Text_2 gives one: three lines in all.
    CCreditsScreen& credits = LoadCredits("[GENERAL]\nCount = 1\nTotalTime = 9000\n"
                                          "[ENSEMBLE0]\ntimes = 0|0|1000|0\nTextCount = 3\n"
                                          "Text_0 = 3|C|400|100|\\CFF0000Red word|plain\n"
                                          "Text_1 = 3|R|400|200\n"
                                          "Text_2 = |z|10|20|\\C00ff80\n");
    ASSERT_EQ(credits.GetEnsembleCount(), 1);
    const CreditsEnsemble& e = credits.GetEnsemble(0);
    // Lines go to the front of the list: the last one added comes first.
    ASSERT_EQ(e.GetLines().size(), 3u);
    const CreditsEnsemble::Line& empty = e.GetLines()[0];
    const CreditsEnsemble::Line& plain = e.GetLines()[1];
    const CreditsEnsemble::Line& red = e.GetLines()[2];
    EXPECT_EQ(red.text, "Red word");
    EXPECT_EQ(red.colour, 0xFF0000u);
    // The first line stands 10 below the 100 given in the file, and the next one 20 further down
    // at 130.
    EXPECT_EQ(red.y, 110);
    EXPECT_EQ(red.align, 3);
    EXPECT_EQ(plain.text, "plain");
    // The colour code holds for its own text only; the next one is white again.
    EXPECT_EQ(plain.colour, 0xFFFFFFu);
    EXPECT_EQ(plain.y, 130);
    // An empty font field is font 2; "z" centres; a bare colour code leaves an empty line.
    EXPECT_EQ(empty.font, 2);
    EXPECT_EQ(empty.align, 3);
    EXPECT_EQ(empty.text, "");
    EXPECT_EQ(empty.colour, 0x00FF80u);
}

TEST_F(CreditsFile, TheClockFirstMovesOnTheSecondFrameThenEveryThird) {
    CCreditsScreen& credits =
        LoadCredits("[GENERAL]\nCount = 1\nTotalTime = 60000\n[ENSEMBLE0]\ntimes = 0|1000|1000|1000\n"
                    "TextCount = 1\nText_0 = 2|L|10|10|x\n");
    // Set before Start, since the elapsed time is measured from the frame time at that moment.
    g_FrameTime = 1000;
    credits.Start();
    std::vector<int32_t> elapsed;
    for (int frame = 1; frame <= 7; ++frame) {
        g_FrameTime += 20;
        EXPECT_EQ(credits.Update(), -1);
        elapsed.push_back(credits.GetElapsed());
    }
    // Frames are 20 apart. The second reads 2 * 20 = 40, the fifth 5 * 20 = 100: the clock catches
    // up on the frames it skipped, so no time is lost.
    EXPECT_EQ(elapsed, (std::vector<int32_t>{0, 40, 40, 40, 100, 100, 100}));
}

// The second ensemble starts at 200 and needs three phases of 1000, so it would end at 3200, well
// after the pass of 1500 is over.
TEST_F(CreditsFile, APassShorterThanAnEnsembleRestartsAll) {
    CCreditsScreen& credits =
        LoadCredits("[GENERAL]\nCount = 2\nTotalTime = 1500\n"
                    "[ENSEMBLE0]\ntimes = 0|100|100|100\nTextCount = 1\nText_0 = 2|L|10|10|first\n"
                    "[ENSEMBLE1]\ntimes = 200|1000|1000|1000\nTextCount = 1\nText_0 = 2|L|10|40|second\n");
    g_FrameTime = 0;
    credits.Start();
    bool secondDone = false;
    int32_t lastElapsed = 0;
    bool restarted = false;
    // The limit of 600 frames covers 12000 of frame time, several passes, and keeps the loop
    // finite if no restart comes.
    for (int frame = 0; frame < 600 && !restarted; ++frame) {
        g_FrameTime += 20;
        credits.Update();
        secondDone = secondDone || credits.GetEnsemble(1).GetState() == kCreditsDone;
        // A restart shows only as the elapsed time falling below its last value.
        restarted = credits.GetElapsed() < lastElapsed;
        lastElapsed = credits.GetElapsed();
    }
    ASSERT_TRUE(restarted);
    EXPECT_FALSE(secondDone);
    EXPECT_EQ(credits.GetElapsed(), 0);
    EXPECT_EQ(credits.GetEnsemble(0).GetState(), kCreditsWaiting);
    EXPECT_EQ(credits.GetEnsemble(1).GetState(), kCreditsWaiting);
}

TEST_F(CreditsFile, SixtyEnsemblesReadFifty) {
    std::string text = "[GENERAL]\nCount = 60\nTotalTime = 1000\n";
    for (int d = 0; d < 60; ++d)
        text += "[ENSEMBLE" + std::to_string(d) + "]\nTextCount = 1\nText_0 = 2|L|0|" + std::to_string(d) +
                "|line " + std::to_string(d) + "\n";
    CCreditsScreen& credits = LoadCredits(text);
    // The count in the file is cut to 50, and the ensembles kept are the first ones, so index 49
    // still holds its own line.
    EXPECT_EQ(credits.GetEnsembleCount(), 50);
    EXPECT_EQ(credits.GetEnsemble(49).GetLines().at(0).text, "line 49");
}

TEST_F(CreditsFile, KeysAndALeftReleaseEndTheRun) {
    // With no ensembles at all the screen still starts, runs and reacts to input.
    CCreditsScreen& credits = LoadCredits("[GENERAL]\nCount = 0\n");
    for (uint32_t key :
         {uint32_t(kvplat::VK_ESCAPE), uint32_t(kvplat::VK_SPACE), uint32_t(kvplat::VK_RETURN)}) {
        // Each key ends the run with -3, so the next one needs a fresh start.
        credits.Start();
        Press(key);
        EXPECT_EQ(credits.Update(), -3) << key;
        EXPECT_EQ(KeyStateTable[key], 0) << key;
    }
    credits.Start();
    // The move arrives before Update and takes the place of the release, so the run goes on with
    // -1. Only a release that is still the latest mouse event at Update ends it.
    credits.OnMouse({5, 5, 0}, kMouseLeftReleased);
    credits.OnMouse({6, 6, 0}, kMouseMove);
    EXPECT_EQ(credits.Update(), -1);
    credits.OnMouse({6, 6, 0}, kMouseLeftReleased);
    EXPECT_EQ(credits.Update(), -3);
}

}  // namespace
