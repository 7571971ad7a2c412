// Buttons: the click latch under sequences of pointer events, the held permanent button's
// repeats on the game clock, the layout keys, the look of a checked button, copies from
// templates that lack parts, and a button whose motion does not load.
#include "WidgetFixture.h"

#include "2DLib/Animation2D.h"
#include "2DLib/CellValue.h"
#include "2DLib/Motion2D.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "common/FrameClock.h"
#include "files/IniCache.h"

#include <string>
#include <vector>

namespace {

constexpr uint32_t kNeutral = 0x0000C0;
constexpr uint32_t kPressed = 0xC00000;
constexpr uint32_t kHover = 0x00C000;
constexpr uint32_t kCaptionHighlight = 0xFFFF00;

// Four state pictures (disabled grey, neutral blue, pressed red, hover green), a still motion
// and buttons at (100, 100), 64 x 24, that show them.
std::string Layout() {
    std::string text = "[TEXLIST1]\nCount = 4\nFiles = ./scripts/buttons.ini\nIDs = 100 101 102 103\n"
                       "[TIMER0]\nCount = 1\nTimes = 1000\n"
                       "[MOTION2D0]\nCount = 2\nWayPoints = 0 0 0  0 0 0\nTimer = 0\n";
    const char* pictures[4] = {"grey", "blue", "red", "green"};
    for (int i = 0; i < 4; ++i) {
        const std::string id = std::to_string(100 + i);
        text += "[TEX" + id + "]\nTextureFile = pics/" + pictures[i] +
                ".tga\nCount = 1\nOffsetNSize0 = 0 0 64 24\n";
        text += "[ANIM" + std::to_string(i) + "]\nCount = 1\nFrameCount0 = 1\nFrame0 = " + id +
                " 0 0 0 0 64 24 0\nTimerCount = 1\nTimers = ./scripts/buttons.ini\nTimerIDs = 0\n";
    }
    const std::string files =
        "MFile = ./scripts/buttons.ini\nDFile = ./scripts/buttons.ini\nNFile = ./scripts/buttons.ini\n"
        "PFile = ./scripts/buttons.ini\nHFile = ./scripts/buttons.ini\nNeutral = 1\nPressed = 2\n"
        "Size = 64 24\nPos = 100 100\n";
    const std::string parts = files + "Disable = 0\nHover = 3\n";
    text += "[Button0]\n" + parts + "Text = AB\nTextHL = 0xFFFFFF00\nTextCL = 0xFF000000\n";
    text += "[Button1]\n" + parts + "Type = check\nText = AB\nCheckText = ABCD\nTextHL = 0xFFFFFF00\n";
    text += "[Button2]\n" + parts + "Type = permanent\n";
    // A template without disabled and hover looks.
    text += "[Button3]\n" + files + "Disable = -1\nHover = -1\nText = Copy\nDelay = 50\nStartDelay = 200\n";
    // A motion that does not exist.
    text += "[Button4]\n" + parts + "Motion = 7\nHSoundID = 3\nToolTip = 20001\n";
    return text;
}

class ButtonTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        WritePicture("pics/grey.tga", 64, 24, 0xFF808080u);
        WritePicture("pics/blue.tga", 64, 24, 0xFF000000u | kNeutral);
        WritePicture("pics/red.tga", 64, 24, 0xFF000000u | kPressed);
        WritePicture("pics/green.tga", 64, 24, 0xFF000000u | kHover);
        WriteFile("scripts/buttons.ini", Layout());
        ASSERT_TRUE(g_TextureRegistry.LoadList(kFile, 1));
    }

    // Loads the section and puts the button on the screen.
    void Add(CViperButton* button, int32_t section) {
        ASSERT_TRUE(button->LoadFromIni(kFile, section));
        m_screen.AddChild(button);
    }

    static constexpr const char* kFile = "./scripts/buttons.ini";
};

TEST_F(ButtonTest, ClickLatchFollowsTheEventSequence) {
    // o pointer over the button, x pointer elsewhere, d press, u release, D the owner disables
    // it, p poll WasClicked (its answers are the expected string, in order).
    struct Case {
        const char* what;
        int32_t section;
        const char* events;
        const char* polls;
        bool checked;  // the check button's bound flag at the end
    };
    const Case cases[] = {
        {"click, then nothing on the next poll", 0, "odupp", "10", false},
        {"press outside, release over: no click", 0, "xdoup", "0", false},
        {"press over, release outside: no click", 0, "odxup", "0", false},
        {"disabled while pressed: the release completes nothing", 0, "odDup", "0", false},
        {"check button clicked twice", 1, "odupodup", "11", false},
        {"check button clicked once", 1, "odup", "1", true},
        {"check button: press outside, release over toggles", 1, "xdoup", "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CViperButton button;
        CCellValue value;
        Add(&button, c.section);
        button.BindValue(&value);
        std::string polls;
        for (const char* e = c.events; *e; ++e) {
            switch (*e) {
            case 'o': Pointer(120, 110); break;
            case 'x': Pointer(400, 400); break;
            case 'd': Button(true); break;
            case 'u': Button(false); break;
            case 'D': button.SetEnabled(false); break;
            case 'p': polls += button.WasClicked() ? '1' : '0'; break;
            }
        }
        EXPECT_EQ(polls, c.polls);
        if (c.section == 1) {
            EXPECT_EQ(button.IsChecked(), c.checked);
        }
        Pointer(400, 400);
        m_screen.RemoveChild(&button);
    }
}

TEST_F(ButtonTest, HeldPermanentButtonRepeatsOnTheGameClockUntilReleased) {
    CViperButton button;
    Add(&button, 2);
    Pointer(120, 110);
    Button(true);
    // Polled every millisecond of the game clock for one second.
    std::vector<int32_t> fired;
    for (int32_t ms = 0; ms < 1000; ++ms) {
        FrameClock::Advance(1);
        if (button.WasClicked())
            fired.push_back(ms);
    }
    ASSERT_GE(fired.size(), 3u);
    EXPECT_EQ(fired[0], 0) << "fires at the press";
    EXPECT_NEAR(fired[1] - fired[0], 380, 2) << "then after the start delay";
    for (size_t i = 2; i < fired.size(); ++i)
        EXPECT_NEAR(fired[i] - fired[i - 1], 70, 2) << "then every delay";
    EXPECT_EQ(fired.size(), 10u);

    // Leaving the button while held stops it; coming back starts again from the first repeat.
    Pointer(400, 400);
    FrameClock::Advance(500);
    EXPECT_FALSE(button.WasClicked());
    Pointer(120, 110);
    FrameClock::Advance(1);
    EXPECT_TRUE(button.WasClicked());
    FrameClock::Advance(100);
    EXPECT_FALSE(button.WasClicked()) << "the start delay again";

    Button(false);
    FrameClock::Advance(1000);
    EXPECT_FALSE(button.WasClicked()) << "released";
}

TEST_F(ButtonTest, TypeAndAlignValues) {
    struct Case {
        const char* type;
        int32_t expected;
    };
    const Case types[] = {
        {"  CHECK  ", kButtonCheck},     {"recheckable", kButtonCheck}, {"permanent normal", kButtonNormal},
        {"Permanent", kButtonPermanent}, {"toggle", kButtonNormal},     {"", kButtonNormal},
    };
    struct AlignCase {
        const char* align;
        int32_t expected;
    };
    const AlignCase aligns[] = {{"LEFT", kAlignLeft}, {"Right", kAlignRight}, {"middle", kAlignCentre}};
    std::string text = "[TIMER0]\nCount = 1\nTimes = 1000\n[MOTION2D0]\nCount = 2\nWayPoints = 0 0 0 0 0 0\n"
                       "Timer = 0\n";
    int32_t section = 0;
    for (const Case& c : types)
        text +=
            "[Button" + std::to_string(section++) + "]\nMFile = ./scripts/types.ini\nType = " + c.type + "\n";
    for (const AlignCase& c : aligns)
        text += "[Button" + std::to_string(section++) + "]\nMFile = ./scripts/types.ini\nAlign = " + c.align +
                "\n";
    WriteFile("scripts/types.ini", text);
    section = 0;
    for (const Case& c : types) {
        CViperButton button;
        ASSERT_TRUE(button.LoadFromIni("./scripts/types.ini", section++));
        EXPECT_EQ(button.GetType(), c.expected) << '"' << c.type << '"';
    }
    for (const AlignCase& c : aligns) {
        CViperButton button;
        ASSERT_TRUE(button.LoadFromIni("./scripts/types.ini", section++));
        EXPECT_EQ(button.GetAlign(), c.expected) << c.align;
    }

    CViperButton button;
    button.SetType(kButtonCheck);
    button.SetType(3);
    EXPECT_EQ(button.GetType(), kButtonCheck) << "3 is no type";
}

TEST_F(ButtonTest, CheckedButtonShowsItsPressedLookAndCheckCaptionAwayFromThePointer) {
    CViperButton button;
    CCellValue value;
    Add(&button, 1);
    button.BindValue(&value);
    Pointer(400, 400);
    // Centred captions: "AB" covers x 124..139, "ABCD" 116..147; rows 106..117.
    Step();
    EXPECT_EQ(button.GetDrawState(), kStateNeutral);
    EXPECT_TRUE(PixelIs(102, 102, kNeutral));
    EXPECT_TRUE(PixelIs(118, 110, kNeutral)) << "the short caption leaves this place";

    button.SetChecked(true);
    Step();
    EXPECT_EQ(button.GetDrawState(), kStatePressed);
    EXPECT_TRUE(PixelIs(102, 102, kPressed));
    EXPECT_TRUE(PixelIs(118, 110, kCaptionHighlight)) << "the check caption in the highlight colour";

    // A normal button with a true flag keeps its own look.
    CViperButton normal;
    normal.SetEnabled(true);
    normal.BindValue(&value);
    EXPECT_EQ(normal.GetDrawState(), kStateNeutral);
}

TEST_F(ButtonTest, CopyFromTemplateTakesWhatExistsAndLeavesTheRestEmpty) {
    CViperButton full;
    ASSERT_TRUE(full.LoadFromIni(kFile, 0));
    CViperButton partial;
    ASSERT_TRUE(partial.LoadFromIni(kFile, 3));

    // A target that had all four looks ends with the template's two.
    partial.CopyTo(&full);
    EXPECT_EQ(full.GetStateDrawable(kStateDisabled), nullptr);
    EXPECT_EQ(full.GetStateDrawable(kStateHover), nullptr);
    ASSERT_NE(full.GetStateDrawable(kStateNeutral), nullptr);
    EXPECT_NE(full.GetStateDrawable(kStateNeutral), partial.GetStateDrawable(kStateNeutral)) << "a deep copy";
    ASSERT_NE(full.GetMotion(), nullptr);
    EXPECT_EQ(full.GetText(), "Copy");
    EXPECT_EQ(full.GetStartDelay(), 200);
    EXPECT_EQ(full.GetRepeatDelay(), 50);

    // On screen the copy shows its neutral look while hovered (it has no hover look).
    m_screen.AddChild(&full);
    Pointer(120, 110);
    EXPECT_EQ(full.GetState(), kStateHover);
    EXPECT_TRUE(PixelIs(102, 102, kNeutral));
    m_screen.RemoveChild(&full);

    // A bare template (never loaded: no looks, no motion) copies into an empty button.
    CViperButton bare;
    CTextButton copy;
    ASSERT_TRUE(copy.LoadFromIni(kFile, 0));
    bare.CopyTo(&copy);
    for (int32_t state = 0; state < 4; ++state)
        EXPECT_EQ(copy.GetStateDrawable(state), nullptr);
    EXPECT_EQ(copy.GetMotion(), nullptr);
    Point3 at{};
    copy.GetPosition(&at);
    EXPECT_EQ(at.x, 0);
}

TEST_F(ButtonTest, FailedMotionHidesTheButtonAndTheLoadStillSucceeds) {
    CViperButton button;
    ASSERT_TRUE(button.LoadFromIni(kFile, 4));
    EXPECT_FALSE(button.IsVisible());
    EXPECT_TRUE(button.IsEnabled());
    EXPECT_EQ(button.GetWidth(), 1);
    EXPECT_EQ(button.GetHeight(), 1);
    for (int32_t state = 0; state < 4; ++state)
        EXPECT_EQ(button.GetStateDrawable(state), nullptr);
    EXPECT_EQ(button.GetStateSound(kStateHover), -1);
    EXPECT_EQ(button.GetTooltipId(kStateHover), -1);
    Point3 layout{};
    button.GetLayoutPos3(&layout);
    EXPECT_EQ(layout.x, 100) << "the place is read all the same";
}

}  // namespace
