// The slider's value and hot spot, its clicks, drags, keys, texts and fade, and the state
// switch's states, on the graphics library started headless.
#include "WidgetFixture.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/ViperSlider.h"

#include <array>
#include <string>
#include <vector>

namespace {

// The path is relative: the fixture makes its own folder the current directory, so this is the
// same file that WriteFile stores as "scripts/slider.ini".
constexpr const char* kFile = "./scripts/slider.ini";

// A hot spot 20 x 10 without pictures and sliders of 220 (0) and 20 (1) pixels that use it.
std::string SliderLayout() {
    // Slider 0 leaves the hot spot's centre 220 - 20 = 200 pixels of travel, which is 2 pixels per
    // unit in a range of 0 to 100. Slider 1 is as wide as its hot spot and leaves none. The 110 in
    // ActiveArea is the threshold that the fade test crosses.
    return "[Button0]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nSize = 20 10\n"
           "[Slider0]\nHotspot = 0\nHotspotFile = ./scripts/slider.ini\nSize = 220 20\nText = right\n"
           "TextType = percent\nActiveArea = 110 0 220 20\n"
           "[Slider1]\nHotspot = 0\nHotspotFile = \"./scripts/slider.ini\"\nSize = 20 20\n";
}

class SliderTest : public WidgetTest {
protected:
    void SetUp() override {
        // The base goes first because it sets the current directory and starts the graphics that
        // LoadFromIni relies on.
        WidgetTest::SetUp();
        WriteFile("scripts/slider.ini", SliderLayout());
        ASSERT_TRUE(m_slider.LoadFromIni(kFile, 0));
        // The positions expected in the tests use half of this width (h = 10), so another width
        // would invalidate their numbers.
        ASSERT_EQ(m_slider.GetHotspot().GetWidth(), 20);
        m_slider.SetRange(0, 100);
    }
    // Calls OnKey directly, without the window layer. The key's entry must hold 3 during the call
    // and goes back to 0 afterwards, so two calls count as two separate presses.
    void Press(uint32_t key) {
        KeyStateTable[key] = 3;
        m_slider.OnKey(key, 0, 0);
        KeyStateTable[key] = 0;
    }
    CViperSlider m_slider;
};

TEST_F(SliderTest, ValueAndHotSpotMapOntoEachOther) {
    // With 2 pixels per unit the centre is 10 + value * 2, so 29 stands at 68. Reading 29 back
    // also guards the rounding: a result just under 29 would show as 28 if it were cut off.
    struct Case {
        int32_t set, centre, value;
    };
    // Values clamp into the range; the centre runs from h (10) to width - h (210).
    for (const Case c : {Case{50, 110, 50}, Case{0, 10, 0}, Case{100, 210, 100}, Case{-7, 10, 0},
                         Case{300, 210, 100}, Case{29, 68, 29}}) {
        m_slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(m_slider.GetHotspotPosition(), float(c.centre)) << c.set;
        EXPECT_EQ(m_slider.GetNumber(), c.value) << c.set;
    }
}

TEST_F(SliderTest, EmptyRangeAndNarrowBarDivideByNothing) {
    CViperSlider narrow;
    ASSERT_TRUE(narrow.LoadFromIni(kFile, 1));
    narrow.SetRange(0, 100);
    // Two different divisors become zero here: maximum - minimum for m_slider (10 to 10), and the
    // travel of 20 - 20 pixels for narrow, whose range is a normal one.
    m_slider.SetRange(10, 10);
    for (CViperSlider* slider : {&m_slider, &narrow}) {
        // Before any value is set the hot spot's place comes from the stored value.
        slider->OnMouse({15, 10, 0}, kMouseLeftHeld);
        slider->OnMouse({15, 10, 0}, kMouseLeftReleased);
        slider->OnMouse({200, 10, 0}, kMouseLeftReleased);
        KeyStateTable[39] = 3;
        slider->OnKey(39, 0, 0);
        slider->SetValue(50);
        int32_t minimum = 0;
        int32_t maximum = 0;
        slider->GetRange(&minimum, &maximum);
        // The one answer left is the minimum, 10 for m_slider and 0 for narrow, even after
        // SetValue(50).
        EXPECT_EQ(slider->GetNumber(), minimum);
        EXPECT_FLOAT_EQ(slider->GetHotspotPosition(), 10.0f) << "the left end";
    }
    EXPECT_EQ(m_slider.FormatText(), "") << "no percentage of an empty range";
    KeyStateTable[39] = 0;
}

TEST_F(SliderTest, ClicksBesideTheHotSpotStepByOne) {
    m_slider.SetValue(50);
    // At 50 the centre is 110 and the hot spot covers about 100 to 120, so x 2 lies to its left
    // and x 219 to its right. The distance plays no part: one release left gives 49, two right
    // give 51.
    m_slider.OnMouse({2, 10, 0}, kMouseLeftReleased);
    EXPECT_EQ(m_slider.GetNumber(), 49) << "however far left";
    m_slider.OnMouse({219, 10, 0}, kMouseLeftReleased);
    m_slider.OnMouse({219, 10, 0}, kMouseLeftReleased);
    EXPECT_EQ(m_slider.GetNumber(), 51);
    // A press on the hot spot drags it; the pointer leaving it keeps the drag.
    const int32_t centre = int32_t(m_slider.GetHotspotPosition());
    m_slider.OnMouse({centre, 10, 0}, kMouseLeftHeld);
    // During the drag the value follows x alone: (160 - 10) / 2 = 75.
    m_slider.OnMouse({160, 2, 0}, kMouseLeftHeld);
    EXPECT_TRUE(m_slider.IsDragging());
    EXPECT_EQ(m_slider.GetNumber(), 75);
    m_slider.OnMouse({500, 10, 0}, kMouseLeftHeld);
    EXPECT_FLOAT_EQ(m_slider.GetHotspotPosition(), 210.0f) << "kept on the bar";
}

TEST_F(SliderTest, ArrowKeysStepAndClamp) {
    m_slider.SetValue(1);
    // 37 is the Left arrow and 39 the Right arrow. The second press at either end must leave the
    // value on the limit.
    Press(37);
    EXPECT_EQ(m_slider.GetNumber(), 0);
    Press(37);
    EXPECT_EQ(m_slider.GetNumber(), 0);
    m_slider.SetValue(99);
    Press(39);
    Press(39);
    EXPECT_EQ(m_slider.GetNumber(), 100);
}

TEST_F(SliderTest, TextFadesBetweenTheEndsAndStops) {
    // The text starts at the right end; passing the threshold (x 110) fades it to the left.
    EXPECT_EQ(m_slider.GetRightTextColour() >> 24, 0xFFu);
    EXPECT_EQ(m_slider.GetLeftTextColour() >> 24, 0u);
    // The value 100 puts the centre at 210, beyond 110, which starts direction 1: the left text
    // fades in while the right one fades out.
    m_slider.SetValue(100);
    ASSERT_EQ(m_slider.GetFadeDirection(), 1);
    // Rendering directly, without a frame step, keeps this delta at 20 ms for each call. The alpha
    // moves by 2 per ms, so one call gives 40 on the left and 255 - 40 = 215 on the right.
    g_FrameDelta = 20;
    m_slider.Render(-1);
    EXPECT_EQ(m_slider.GetLeftTextColour() >> 24, 40u);
    EXPECT_EQ(m_slider.GetRightTextColour() >> 24, 215u);
    // Ten more calls would add 400 to the 40, so the alphas must stop at 255 and 0 instead of
    // wrapping, and the direction returns to 0.
    for (int i = 0; i < 10; ++i)
        m_slider.Render(-1);
    EXPECT_EQ(m_slider.GetFadeDirection(), 0);
    EXPECT_EQ(m_slider.GetLeftTextColour() >> 24, 255u);
    EXPECT_EQ(m_slider.GetRightTextColour() >> 24, 0u);
    m_slider.SetValue(0);
    EXPECT_EQ(m_slider.GetFadeDirection(), 2);
    for (int i = 0; i < 10; ++i)
        m_slider.Render(-1);
    EXPECT_EQ(m_slider.GetLeftTextColour() >> 24, 0u);
    EXPECT_EQ(m_slider.GetRightTextColour() >> 24, 255u);
    EXPECT_EQ(m_slider.GetLeftTextColour() & 0xFFFFFF, 0xAAAAAAu) << "the colour of the inactive text";
}

TEST_F(SliderTest, TextTypes) {
    std::vector<CCellValue> names(3);
    names[0].SetText("low");
    names[1].SetText("mid");
    names[2].SetText("high");
    m_slider.BindTextTable(names);
    m_slider.SetValue(25);
    m_slider.SetTextType(kSliderTextLeft, kSliderTypePercent);
    EXPECT_EQ(m_slider.FormatText(), " 25 %");
    m_slider.SetTextType(kSliderTextLeft, kSliderTypeNormal);
    EXPECT_EQ(m_slider.FormatText(), "25");
    // In this mode the value itself is the index into the table: 2 shows names[2], and an index
    // outside 0 to 2 gives an empty text.
    m_slider.SetTextType(kSliderTextLeft, kSliderTypeString);
    EXPECT_EQ(m_slider.FormatText(), "") << "25 lies beyond the table";
    m_slider.SetValue(2);
    EXPECT_EQ(m_slider.FormatText(), "high");
    // A unit is now 200 / 10 = 20 pixels, which puts -1 at 10 + 4 * 20 = 90. Cutting off towards
    // zero could turn a result such as -0.99 into 0.
    m_slider.SetRange(-5, 5);
    m_slider.SetValue(-1);
    EXPECT_EQ(m_slider.GetNumber(), -1) << "rounded to the nearest, below 0 too";
    EXPECT_EQ(m_slider.FormatText(), "") << "before the table";
}

class StateSwitchTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The three arrays run in parallel: entry i of each describes state i. No test writes
        // none.ini, so the states have to work without their pictures.
        const std::array<std::string, 3> files{"./scripts/none.ini", "./scripts/none.ini",
                                               "./scripts/none.ini"};
        const std::array<int32_t, 3> sections{1, 2, 3};
        const std::array<int32_t, 3> values{10, 20, 30};
        m_switch.Create(0, {20, 20, 0}, {0, 0, 0}, 0, 3, files, sections, values);
        m_switch.Activate();
    }
    CViperStateSwitch m_switch;
};

TEST_F(StateSwitchTest, ReleasesCycleForwardAndBack) {
    ASSERT_EQ(m_switch.GetStateCount(), 3);
    ASSERT_TRUE(m_switch.SetCurrentState(0));
    std::vector<int32_t> seen;
    for (int i = 0; i < 3; ++i) {
        m_switch.OnMouse({5, 5, 0}, kMouseLeftReleased);
        seen.push_back(m_switch.GetCurrentState());
    }
    // The index wraps at both ends: forward from 2 to 0, and below backward from 0 to 2.
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 0}));
    seen.clear();
    for (int i = 0; i < 2; ++i) {
        m_switch.OnMouse({5, 5, 0}, kMouseRightReleased);
        seen.push_back(m_switch.GetCurrentState());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(m_switch.GetStateValue(), 20);
    // Only the active switch takes clicks; Space steps it.
    KeyStateTable[32] = 3;
    m_switch.OnKey(32, 0, 0);
    EXPECT_EQ(m_switch.GetCurrentState(), 2);
    m_switch.Deactivate();
    m_switch.OnMouse({5, 5, 0}, kMouseLeftReleased);
    // Setting 3 again leaves the deactivation as the one reason why this key does not step the
    // switch.
    KeyStateTable[32] = 3;
    m_switch.OnKey(32, 0, 0);
    EXPECT_EQ(m_switch.GetCurrentState(), 2);
    KeyStateTable[32] = 0;
}

TEST_F(StateSwitchTest, IndexesStayWithinTheCounts) {
    EXPECT_EQ(m_switch.AddState(1, 0), -1) << "the value 0 is refused";
    EXPECT_EQ(m_switch.FindState(0), -1);
    // FindState looks for the value and returns the index, so 30 is found at 2.
    EXPECT_EQ(m_switch.FindState(30), 2);
    EXPECT_FALSE(m_switch.SetCurrentState(3));
    EXPECT_FALSE(m_switch.SetCurrentState(-2));
    ASSERT_TRUE(m_switch.SetCurrentState(2));
    // RemoveState also goes by value. Removing 30 takes away the current state, index 2, so the
    // index has to move to 1 to stay valid.
    EXPECT_EQ(m_switch.RemoveState(30), 1);
    EXPECT_EQ(m_switch.GetCurrentState(), 1) << "moved to the last state";
    EXPECT_EQ(m_switch.RemovePicture(2), 1);
    m_switch.Render(-1);

    // Lists shorter than the count make as many entries as the shortest holds.
    CViperStateSwitch built;
    const std::array<std::string, 2> files{"a.ini", "b.ini"};
    const std::array<int32_t, 1> sections{4};
    const std::array<int32_t, 2> values{5, 6};
    // The count asks for 9, but sections holds one entry, so a single state and a single picture
    // are made.
    built.Create(1, {1, 1, 0}, {0, 0, 0}, 0, 9, files, sections, values);
    EXPECT_EQ(built.GetStateCount(), 1);
    EXPECT_EQ(built.GetPictureCount(), 1);
    built.Activate();
    // Stepping back from 0 in a list of one has to wrap to 0 again.
    for (int i = 0; i < 3; ++i)
        built.OnMouse({0, 0, 0}, kMouseRightReleased);
    EXPECT_EQ(built.GetCurrentState(), 0);
    built.Render(-1);
    CViperStateSwitch empty;
    empty.Activate();
    // With no states there is nothing to wrap around, so the click must leave the index at -1.
    empty.OnMouse({0, 0, 0}, kMouseLeftReleased);
    EXPECT_EQ(empty.GetCurrentState(), -1);
}

}  // namespace
