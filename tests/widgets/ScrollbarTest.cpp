// The game scroll bar under clicks on its arrows and track and drags of its thumb, and the
// scroll-list helper's rows, snapping and showing of the bar.
#include "WidgetFixture.h"

#include "2DLib/ScrollListHelper.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"

#include <string>

namespace {

// Loads scroll bars from a layout file, moves them with the pointer on the test's screen and
// checks position, thumb place and change reports. The position is in content units and runs from
// 0 to content less page; the thumb's top moves over the space between the arrows less its own
// height. ScrollListTest sets a helper on such a bar: the bar is moved first, and the helper's
// Update then turns the position into rows. Textures and files have to be in place before a bar is
// loaded.
constexpr const char* kFile = "./scripts/bar.ini";

// Arrows of 16 x 16 and a thumb of 16 x 20 without pictures, a green track tile, and bars that
// name them; bar 2 names a texture that does not exist, bar 3 a button whose motion is missing.
std::string BarLayout() {
    // These keys are common to the four buttons. The text ends with a line break, so each section
    // can go on with its own Size or Motion.
    const std::string plain =
        "MFile = ./scripts/bar.ini\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\n";
    return "[TIMER0]\nCount = 1\nTimes = 1000\n"
           "[MOTION2D0]\nCount = 2\nWayPoints = 0 0 0 0 0 0\nTimer = 0\n"
           "[TEXLIST1]\nCount = 1\nFiles = ./scripts/bar.ini\nIDs = 300\n"
           "[TEX300]\nTextureFile = pics/track.tga\nCount = 1\nOffsetNSize0 = 0 0 12 10\n"
           "[Button0]\n" +
           plain + "Size = 16 16\n[Button1]\n" + plain + "Size = 16 16\n[Button2]\n" + plain +
           "Size = 16 20\n[Button3]\n" + plain + "Motion = 9\n" +
           "[KVSCROLLBAR1]\nUpButtonID = 0\nDownButtonID = 1\nScrollButtonID = 2\nFiles = ./scripts/bar.ini\n"
           "BackgroundTexID = 300\n"
           "[KVSCROLLBAR2]\nUpButtonID = 0\nDownButtonID = 1\nScrollButtonID = 2\nFiles = ./scripts/bar.ini\n"
           "BackgroundTexID = 999\n"
           "[KVSCROLLBAR3]\nUpButtonID = 0\nDownButtonID = 3\nScrollButtonID = 2\nFiles = ./scripts/bar.ini\n"
           "BackgroundTexID = 300\n";
}

class ScrollbarTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        WritePicture("pics/track.tga", 12, 10, 0xFF00FF00u);
        WriteFile("scripts/bar.ini", BarLayout());
        ASSERT_TRUE(g_TextureRegistry.LoadList(kFile, 1));
    }
    // The bar's centre line at x 400, from y 100 down the page.
    void SetUpBar(CKVScrollbar* bar, int32_t page, int32_t content, int32_t step) {
        ASSERT_TRUE(bar->LoadFromIni(kFile, 1));
        // The two points are the ends of an upright centre line, so the rectangle has no width.
        // The bar's length also serves as the page size: 200 pixels high means a page of 200.
        bar->Setup({400, 100, 400, 100 + page}, content, step, &m_screen);
    }
    void Click(int32_t x, int32_t y) {
        Pointer(x, y);
        Button(true);
        Button(false);
    }
};

TEST_F(ScrollbarTest, LoadNeedsAllThreeButtonsAndTheTexture) {
    CKVScrollbar bar;
    EXPECT_TRUE(bar.LoadFromIni(kFile, 1));
    EXPECT_EQ(bar.GetThumb().GetHeight(), 20);
    EXPECT_FALSE(CKVScrollbar().LoadFromIni(kFile, 2)) << "no texture 999";
    EXPECT_FALSE(CKVScrollbar().LoadFromIni(kFile, 3)) << "the down button's motion is missing";
}

TEST_F(ScrollbarTest, ArrowsAndPagingKeepThePositionWithinContentLessPage) {
    CKVScrollbar bar;
    // The positions run from 0 to 500 - 200 = 300.
    SetUpBar(&bar, 200, 500, 20);
    Step();
    // The track shows between the arrows, from y 116 to 284. The point at 290 is on the down
    // arrow, which has no picture and so stays black.
    EXPECT_TRUE(PixelIs(400, 200, 0x00FF00)) << "the track tile";
    EXPECT_TRUE(PixelIs(400, 290, 0x000000)) << "no tile behind the down arrow";
    const auto down = [&](int32_t clicks) {
        for (int32_t i = 0; i < clicks; ++i)
            Click(400, 292);
        return bar.PeekScrollPosition();
    };
    // Ten clicks of step 20 give 200 and five more give 300.
    EXPECT_EQ(down(10), 200);
    EXPECT_EQ(down(5), 300);
    EXPECT_EQ(down(1), 300) << "never beyond content - page";
    Click(400, 108);
    EXPECT_EQ(bar.PeekScrollPosition(), 280) << "the up arrow";

    // Paging on the track below the thumb (thumb at 116 + 148 * 250 / 300 = 239, 20 high).
    bar.SetScrollPosition(250);
    EXPECT_EQ(bar.GetThumb().GetY(), 239);
    // The thumb ends at 259 and the down arrow starts at 284, so 270 is track. A page down from
    // 250 would be 450 and stops at 300.
    Click(400, 270);
    EXPECT_EQ(bar.PeekScrollPosition(), 300);
    // From 300 a page up is 300 - 200 = 100.
    Click(400, 150);
    EXPECT_EQ(bar.PeekScrollPosition(), 100) << "above the thumb pages up";

    // ScrollDown cuts an overlong move off at the end, whereas SetScrollPosition refuses a value
    // out of range and keeps the old position.
    bar.ScrollDown(1000);
    EXPECT_EQ(bar.PeekScrollPosition(), 300);
    bar.SetScrollPosition(301);
    EXPECT_EQ(bar.PeekScrollPosition(), 300) << "beyond content - page is refused";
    // Going to 0 first makes the refusal of 500 visible: had it been clamped, the position would
    // read 300.
    bar.SetScrollPosition(0);
    bar.SetScrollPosition(500);
    EXPECT_EQ(bar.PeekScrollPosition(), 0) << "the content size itself too";

    // Content shorter than the page leaves nothing to scroll: the position returns to 0 and the
    // down arrow has no effect.
    bar.SetContentSize(150);
    EXPECT_FALSE(bar.IsScrollable());
    EXPECT_EQ(bar.PeekScrollPosition(), 0);
    down(1);
    EXPECT_EQ(bar.PeekScrollPosition(), 0);
}

TEST_F(ScrollbarTest, ChangeIsReportedOnceAndOnlyAHoveredReleasePages) {
    CKVScrollbar bar;
    SetUpBar(&bar, 200, 500, 20);
    // Starting from true shows that the call writes the flag even when there is nothing to report.
    bool changed = true;
    bar.GetScrollPosition(&changed);
    EXPECT_FALSE(changed);
    bar.ScrollDown(40);
    EXPECT_EQ(bar.GetScrollPosition(&changed), 40);
    EXPECT_TRUE(changed);
    bar.GetScrollPosition(&changed);
    EXPECT_FALSE(changed) << "once per change";

    // Below the thumb, in the bar's own coordinates.
    bar.OnMouse({400, 270, 0}, kMouseLeftReleased);
    EXPECT_EQ(bar.PeekScrollPosition(), 40) << "not hovered: nothing";
    // Entering sets the hover that paging needs. The same release then adds a page of 200 to the
    // 40.
    bar.OnMouseEnter(0);
    bar.OnMouse({400, 270, 0}, kMouseLeftReleased);
    EXPECT_EQ(bar.PeekScrollPosition(), 240);
}

TEST_F(ScrollbarTest, DraggedThumbStaysOnItsTrackAndSetsThePosition) {
    CKVScrollbar bar;
    SetUpBar(&bar, 200, 500, 20);
    // Grab the thumb (400 - 8 .. 400 + 8, 116 .. 136) and pull it down and sideways.
    Pointer(400, 120);
    Button(true);
    Pointer(430, 170);
    EXPECT_TRUE(bar.IsDragging());
    EXPECT_EQ(bar.GetThumb().GetX(), 392) << "held on the track";
    // The pointer moved by 50 and so did the thumb, from 116; the 30 sideways are dropped. The
    // position is 300 x 50 / 148 = 101.
    EXPECT_EQ(bar.GetThumb().GetY(), 166);
    EXPECT_EQ(bar.PeekScrollPosition(), 300 * 50 / 148);
    Pointer(400, 590);
    EXPECT_EQ(bar.GetThumb().GetY(), 116 + 148) << "not beyond the track's end";
    EXPECT_EQ(bar.PeekScrollPosition(), 300);
    Button(false);

    // A track no longer than the thumb leaves nothing to drag along.
    CKVScrollbar small;
    // A length of 40 less two arrows of 16 leaves 8 for a thumb of 20. The drag still starts, but
    // the position has to stay at 0 and must not come from a division by a negative or zero
    // travel.
    SetUpBar(&small, 40, 500, 20);
    EXPECT_EQ(small.GetTrackLength(), 8);
    Pointer(400, 120);
    Button(true);
    Pointer(400, 150);
    EXPECT_TRUE(small.GetThumb().IsDragged());
    EXPECT_EQ(small.PeekScrollPosition(), 0);
    Button(false);
}

TEST_F(ScrollbarTest, StepBelowOneMovesOneUnit) {
    CKVScrollbar bar;
    SetUpBar(&bar, 200, 500, 0);
    // A step of 0 is raised to 1, which also keeps the steps per page, 200 / 1, defined.
    EXPECT_EQ(bar.GetStep(), 1);
    EXPECT_EQ(bar.GetStepsPerPage(), 200);
    Click(400, 292);
    EXPECT_EQ(bar.PeekScrollPosition(), 1);
}

class ScrollListTest : public ScrollbarTest {
protected:
    // Rows of 20 pixels, five visible.
    void SetUp() override {
        ScrollbarTest::SetUp();
        // The helper takes its row height from the bar's step, so a page of 100 and a step of 20
        // make five rows. The content is 0 until a row count is set.
        SetUpBar(&m_list.GetScrollbar(), 100, 0, 20);
        m_list.GetScrollbar().SetVisible(false);
    }
    // The bar moved by its owner, then the frame's update.
    bool MoveTo(int32_t position) {
        m_list.GetScrollbar().SetScrollPosition(position);
        // The result tells whether Update saw the position change. The bar has to move before this
        // call.
        return m_list.Update();
    }

    CScrollListHelper m_list;
};

TEST_F(ScrollListTest, PositionGivesFirstRowRemainderAndEndRow) {
    m_list.SetRowCount(12);
    ASSERT_TRUE(m_list.IsShown());
    struct Case {
        int32_t position;
        int32_t first, remainder, end;
    };
    // With 12 rows the content is 240 and the last position 140. At 30 the first row is 1 with 10
    // pixels cut off, and the page ends at 130, inside row 6, so the end row is 7. A row showing
    // by one pixel counts, and the end row is one past the last.
    const Case cases[] = {{30, 1, 10, 7}, {139, 6, 19, 12}, {140, 7, 0, 12}, {0, 0, 0, 5}};
    int32_t old = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // With snapping on, a later Update would pull 30 and 139 to a whole row.
        m_list.SetSnap(false);
        EXPECT_TRUE(MoveTo(c.position));
        // The delta is taken from the previous position: 30, 109, 1 and finally -140.
        EXPECT_EQ(m_list.GetLastDelta(), c.position - old);
        EXPECT_EQ(m_list.GetFirstRow(), c.first);
        EXPECT_EQ(m_list.GetRemainder(), c.remainder);
        EXPECT_EQ(m_list.GetEndRow(), c.end);
        EXPECT_EQ(m_list.GetRowCount(), 12);
        EXPECT_FALSE(m_list.Update()) << "no movement, no report";
        old = c.position;
    }
}

TEST_F(ScrollListTest, ReleasedBarSnapsToTheNearerRow) {
    m_list.SetRowCount(12);
    struct Case {
        int32_t position;
        int32_t snapped;
    };
    // More than half a row goes on to the next one and exactly half goes back: 31 has a remainder
    // of 11 and becomes 40, while 30 has 10 and becomes 20.
    const Case cases[] = {{31, 40}, {30, 20}, {51, 60}, {40, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        MoveTo(0);
        EXPECT_TRUE(MoveTo(c.position));
        // The first Update, in MoveTo, reports the movement itself; the snap comes with this
        // second one, which returns true only if it moved something. The bar is moved along with
        // the list.
        EXPECT_EQ(m_list.Update(), c.snapped != c.position);
        EXPECT_EQ(m_list.GetPosition(), c.snapped);
        EXPECT_EQ(m_list.GetScrollbar().PeekScrollPosition(), c.snapped);
        if (c.snapped != c.position) {
            EXPECT_EQ(m_list.GetLastDelta(), c.snapped - c.position);
        }
        EXPECT_EQ(m_list.GetRemainder(), 0);
    }
}

TEST_F(ScrollListTest, RowCountShowsAndHidesTheBar) {
    // Six rows are 120 pixels, more than the page of 100, so the bar comes up with its buttons.
    m_list.SetRowCount(6);
    EXPECT_TRUE(m_list.IsShown());
    EXPECT_TRUE(m_list.GetScrollbar().IsVisible());
    EXPECT_TRUE(m_list.GetScrollbar().GetThumb().IsVisible());
    MoveTo(20);
    m_list.SetRowCount(6);
    EXPECT_EQ(m_list.GetFirstRow(), 1) << "the same count changes nothing";
    m_list.SetRowCount(5);
    EXPECT_FALSE(m_list.IsShown());
    EXPECT_FALSE(m_list.GetScrollbar().IsVisible());
    EXPECT_FALSE(m_list.GetScrollbar().GetDownButton().IsVisible());
    EXPECT_EQ(m_list.GetPosition(), 0) << "five rows fit: back to the top";
    // The return to the top when the rows fit is not reported as a movement.
    EXPECT_FALSE(m_list.Update());
    m_list.SetRowCount(6);
    EXPECT_TRUE(m_list.IsShown());
}

TEST(ScrollListHelper, RowsOfNoHeightGiveNoRows) {
    // A bar never set up has no step: the list must not divide by it.
    CScrollListHelper list;
    list.SetRowCount(10);
    // The 10 rows asked for are not taken over while a row has no height, so the end row is 0 as
    // well and there is nothing to move or snap.
    EXPECT_EQ(list.GetRowCount(), 0);
    EXPECT_EQ(list.GetEndRow(), 0);
    EXPECT_FALSE(list.Update());
    EXPECT_FALSE(list.SnapToRow());
}

}  // namespace
