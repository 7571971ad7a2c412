// The list box's scroll bar (pages, thumb, drags, arrow repeat, keys) and the status bar's fill
// geometry.
#include "WidgetFixture.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/SGL2DScrollbar.h"

#include <string>

namespace {

// Feeds mouse, key and tick calls straight into a scroll bar and compares positions and
// coordinates as plain numbers. They follow from the size in SetUp: 200 less two arrows of 16
// leaves 168, and less the thumb of 20 leaves 148 for the thumb's top to move in. The listener
// counts position changes, and time passes only as g_FrameDelta per Tick. The status bar is
// checked apart from that, by a table of fill rectangles and by one bar loaded from a file and
// painted.
struct CountingListener : IScrollListener {
    void OnScrollChanged(CSGL2DScrollbar*) override { ++calls; }
    int calls = 0;
};

class ListScrollbarTest : public WidgetTest {
protected:
    // 16 x 200 with arrows of 16 x 16 and a thumb of 16 x 20.
    void SetUp() override {
        WidgetTest::SetUp();
        m_bar.SetSize3({16, 200, 0});
        m_bar.SetArrowSize({16, 16, 0});
        m_bar.SetThumbSize({16, 20, 0});
        m_bar.SetListener(&m_listener);
    }
    CSGL2DScrollbar m_bar;
    CountingListener m_listener;
};

TEST_F(ListScrollbarTest, PagesAndThumbPlace) {
    ASSERT_TRUE(m_bar.SetRange(50));
    ASSERT_TRUE(m_bar.SetPageSize(10));
    ASSERT_TRUE(m_bar.SetPos(37));
    // Position 37 lies in the page that starts at 37 / 10 x 10 = 30; the end, 40, is the start
    // plus the page size.
    EXPECT_EQ(m_bar.GetPageStart(), 30);
    EXPECT_EQ(m_bar.GetPageEnd(), 40);
    // The range's own end, 50, would be a valid position. Refused values leave the bar as it was.
    EXPECT_FALSE(m_bar.SetPos(51));
    EXPECT_FALSE(m_bar.SetPageSize(0));
    EXPECT_FALSE(m_bar.SetRange(-1));

    ASSERT_TRUE(m_bar.SetRange(100));
    ASSERT_TRUE(m_bar.SetPos(25));
    EXPECT_EQ(m_bar.GetThumbPos().y, 53) << "16 + 148 x 25 / 100";
    // Two accepted position changes, to 37 and to 25, make two calls. The refused values and the
    // changes of range and page size make none.
    EXPECT_EQ(m_listener.calls, 2);
    // The part hit test: thumb bounds inclusive, above and below it, outside the bar.
    EXPECT_EQ(m_bar.HitTestPart3(8, 53), kScrollPartThumb);
    EXPECT_EQ(m_bar.HitTestPart3(16, 73), kScrollPartNone) << "outside the bar";
    // y 30 lies between the up arrow, which ends at 16, and the thumb's top at 53.
    EXPECT_EQ(m_bar.HitTestPart3(8, 30), kScrollPartAbove);
    EXPECT_EQ(m_bar.HitTestPart3(8, 150), kScrollPartBelow);
    EXPECT_EQ(m_bar.HitTestPart3(0, 150), kScrollPartNone) << "on the thumb's edge column";
}

TEST_F(ListScrollbarTest, PagingClampsAndDragFollowsThePointer) {
    m_bar.SetRange(100);
    m_bar.SetPageSize(10);
    m_bar.SetPos(95);
    m_bar.OnMouse({8, m_bar.GetThumbPos().y + 5, 0}, kMouseLeftReleased);
    EXPECT_EQ(m_bar.GetPos(), 95) << "a release on the thumb";
    m_bar.SetPos(50);
    m_bar.SetPos(95);
    // At 95 the thumb's top is 16 + 148 x 95 / 100 = 156, so this is y 178: below the thumb but
    // still above the down arrow at 184.
    const int32_t below = m_bar.GetThumbPos().y + 20 + 2;
    m_bar.OnMouse({8, below, 0}, kMouseLeftReleased);
    // A page down from 95 would be 105 and stops at the range's end. The release at y 20 then
    // pages up by a full 10.
    EXPECT_EQ(m_bar.GetPos(), 100);
    m_bar.OnMouse({8, 20, 0}, kMouseLeftReleased);
    EXPECT_EQ(m_bar.GetPos(), 90);

    m_bar.SetPos(0);
    // At position 0 the thumb covers y 16 to 36, so this press takes hold of it 4 pixels below its
    // top.
    m_bar.OnMouse({8, 20, 0}, kMouseLeftHeld);
    ASSERT_TRUE(m_bar.IsDraggingThumb());
    m_bar.OnMouse({8, 20 + 84, 0}, kMouseLeftHeld);
    // The thumb's top (pointer less the grab offset of 4) over the travel of 200 - 2 x 16.
    EXPECT_EQ(m_bar.GetPos(), (104 - 4) * 100 / 168);
    // The pointer is far below the bar, yet the drag goes on until the release; the position stops
    // at the end of the range.
    m_bar.OnMouse({8, 900, 0}, kMouseLeftHeld);
    EXPECT_EQ(m_bar.GetPos(), 100);
    m_bar.OnMouse({8, 900, 0}, kMouseLeftReleased);
    EXPECT_FALSE(m_bar.IsDraggingThumb());
}

TEST_F(ListScrollbarTest, HeldArrowRepeatsOnTheFrameClock) {
    m_bar.SetRange(100);
    g_FrameDelta = 20;
    m_bar.OnMouse({8, 195, 0}, kMouseLeftHeld);
    EXPECT_EQ(m_bar.GetPos(), 1) << "a step at the press";
    // 350 ms of 20-ms frames: the countdown passes zero at 120 and 240 ms.
    for (int elapsed = 20; elapsed <= 350; elapsed += 20) {
        m_bar.OnMouse({8, 195, 0}, kMouseLeftHeld);
        m_bar.Tick();
    }
    EXPECT_EQ(m_bar.GetPos(), 3);
    m_bar.OnMouse({8, 195, 0}, kMouseLeftReleased);
    // 20 frames are 400 ms, long enough for three repeats if the release had not ended them.
    for (int i = 0; i < 20; ++i)
        m_bar.Tick();
    EXPECT_EQ(m_bar.GetPos(), 3) << "released";
    // At the top the up arrow's repeat stays inside the range.
    m_bar.SetPos(0);
    m_bar.OnMouse({8, 5, 0}, kMouseLeftHeld);
    for (int i = 0; i < 20; ++i)
        m_bar.Tick();
    EXPECT_EQ(m_bar.GetPos(), 0);
}

TEST_F(ListScrollbarTest, DownKeyWinsOverUp) {
    m_bar.SetRange(10);
    m_bar.SetPos(5);
    KeyStateTable[38] = 3;
    KeyStateTable[40] = 3;
    // The down key is looked at first and ends the handling, so the up key keeps its pressed bit.
    // Once entry 40 is cleared, the next call acts on the up key.
    m_bar.OnKey(40, 0, 0);
    EXPECT_EQ(m_bar.GetPos(), 6);
    EXPECT_EQ(KeyStateTable[38], 3) << "the up key was not read";
    KeyStateTable[40] = 0;
    m_bar.OnKey(38, 0, 0);
    EXPECT_EQ(m_bar.GetPos(), 5);
    KeyStateTable[38] = 0;
}

TEST_F(ListScrollbarTest, ArrowsFillingTheBarOrNoRateMoveNothing) {
    m_bar.SetRange(100);
    m_bar.SetRepeatRate(0);
    g_FrameDelta = 20;
    m_bar.OnMouse({8, 195, 0}, kMouseLeftHeld);
    // 600 ms would be time for several repeats at the usual rate.
    for (int i = 0; i < 30; ++i)
        m_bar.Tick();
    EXPECT_EQ(m_bar.GetPos(), 1) << "the press steps, a rate of 0 never repeats";
    m_bar.OnMouse({8, 195, 0}, kMouseLeftReleased);

    // Arrows of 16 on a bar 32 high: the thumb lies on them and a drag has no travel.
    m_bar.SetSize3({16, 32, 0});
    m_bar.SetPos(0);
    // y 20 lies on both the thumb (16 to 36) and the down arrow (16 to 32). The drag starts, so
    // the thumb goes first.
    m_bar.OnMouse({8, 20, 0}, kMouseLeftHeld);
    ASSERT_TRUE(m_bar.IsDraggingThumb());
    // The travel is 32 - 2 x 16 = 0, which must not become a divisor; the position just stays.
    m_bar.OnMouse({8, 31, 0}, kMouseLeftHeld);
    EXPECT_EQ(m_bar.GetPos(), 0);
    m_bar.Render(-1);
}

TEST(StatusBarGeometry, FillOfTheFiveTypes) {
    // The two middle types fill the whole bar and show the value by the marker: x 25 across, or y
    // 37, counted from the bottom, for the upright one. The plain vertical fill grows upward too,
    // 12 pixels high from 37 to 49. A range of no length gives an empty fill at the end where
    // filling starts.
    struct Case {
        int32_t type, minimum, maximum, value;
        DodRect fill;
        int32_t marker;
    };
    // A bar of 100 x 50. The fraction is the value over the range's length, not its distance
    // from the minimum (50..150 at 100 fills the bar).
    const Case cases[] = {
        {kStatusHorizontal, 0, 100, 25, {0, 0, 25, 50}, 0},
        {kStatusHorizontalLeft, 0, 100, 25, {75, 0, 100, 50}, 0},
        {kStatusVertical, 0, 100, 25, {0, 37, 100, 49}, 0},
        {kStatusHorizontalMiddle, 0, 100, 25, {0, 0, 100, 50}, 25},
        {kStatusVerticalMiddle, 0, 100, 25, {0, 0, 100, 50}, 37},
        {kStatusHorizontal, 50, 150, 100, {0, 0, 100, 50}, 0},
        {kStatusHorizontal, 10, 10, 10, {0, 0, 0, 50}, 0},
        {kStatusHorizontalLeft, 10, 10, 10, {100, 0, 100, 50}, 0},
        {kStatusVertical, 10, 10, 10, {0, 50, 100, 50}, 0},
        {kStatusVerticalMiddle, 10, 10, 10, {0, 0, 100, 50}, 0},
    };
    for (const Case& c : cases) {
        CSGL2DStatusBar bar;
        bar.SetSize3({100, 50, 0});
        // SetBarValue checks against the current range, so the range goes in first.
        ASSERT_TRUE(bar.SetRange(c.minimum, c.maximum));
        ASSERT_TRUE(bar.SetBarValue(c.value));
        ASSERT_TRUE(bar.SetType(c.type));
        const DodRect fill = bar.GetFillRect();
        EXPECT_EQ(fill.left, c.fill.left) << c.type << " " << c.minimum;
        EXPECT_EQ(fill.top, c.fill.top) << c.type << " " << c.minimum;
        EXPECT_EQ(fill.right, c.fill.right) << c.type << " " << c.minimum;
        EXPECT_EQ(fill.bottom, c.fill.bottom) << c.type << " " << c.minimum;
        EXPECT_EQ(bar.GetMarker(), c.marker) << c.type << " " << c.minimum;
    }
    CSGL2DStatusBar bar;
    // A minimum above the maximum is refused, while equal ends are accepted above. The bar keeps
    // its default maximum of 100, which is why 101 is refused.
    EXPECT_FALSE(bar.SetRange(5, 4));
    EXPECT_FALSE(bar.SetBarValue(101));
    EXPECT_FALSE(bar.SetType(5));
}

class StatusBarTest : public WidgetTest {};

TEST_F(StatusBarTest, LoadsAndPaintsItsFill) {
    // The mixed case in horizontalLEFT is deliberate: type names are matched without regard to
    // case.
    WriteFile("scripts/status.ini",
              "[STATUSBAR0]\nSize = 100 10\nType = horizontalLEFT\nRange = 0 10\nColor1 = 0xFF00FF00\n"
              "[STATUSBAR1]\nType = Vertical\n[STATUSBAR2]\nSize = 40 4\nRange = 9 3\n");
    CSGL2DStatusBar bar;
    ASSERT_TRUE(bar.LoadFromIni("./scripts/status.ini", 0));
    EXPECT_EQ(bar.GetType(), kStatusHorizontalLeft);
    EXPECT_FALSE(CSGL2DStatusBar().LoadFromIni("./scripts/status.ini", 1)) << "no Size";
    CSGL2DStatusBar reversed;
    ASSERT_TRUE(reversed.LoadFromIni("./scripts/status.ini", 2));
    int32_t minimum = 0;
    int32_t maximum = 0;
    reversed.GetRange(&minimum, &maximum);
    EXPECT_EQ(maximum, 100) << "a range with max below min is not taken";
    ASSERT_TRUE(bar.SetBarValue(4));
    bar.SetState(kStateNeutral);
    bar.SetPosition(0, 0, 0);
    m_screen.AddChildXYZ(&bar, 200, 300, 0);
    Step(2);
    // 4 of 10 fills 40 of the 100 pixels from the right, so x 260 to 300 is green and x 250 is
    // not.
    EXPECT_TRUE(PixelIs(200 + 70, 305, 0x00FF00)) << "filled from the right";
    EXPECT_TRUE(PixelIs(200 + 50, 305, 0x000000));
    // The bar is local to the test and must leave the screen before it is destroyed.
    m_screen.RemoveChild(&bar);
}

}  // namespace
