// Screens: child index upkeep, the routing of hover, press and drag, placement on the logical
// screen, tooltips and the depth sort.
#include "StackFixture.h"

#include <algorithm>
#include <memory>

namespace {

using ScreenTest = StackTest;

// A mouse move as the window reports it: the pointer's position and the event.
void Move(CScreen& screen, uint32_t code, int32_t x, int32_t y) {
    // The globals are written before the event, so code that reads the pointer from them agrees
    // with the event's arguments.
    g_MouseX = x;
    g_MouseY = y;
    screen.OnMouseMove(code, x, y);
}

// The four stored indexes before the removal, the index to remove, and the four indexes expected
// after it; -1 stands for no child.
struct RemoveCase {
    const char* name;
    int32_t children;
    int32_t active, hovered, underMouse, dragged;
    int32_t remove;
    int32_t wantActive, wantHovered, wantUnderMouse, wantDragged;
};

// Checks that a stored index follows its child: it becomes -1 if that child goes, drops by one if
// an earlier child goes, and stays if a later one goes.
TEST_F(ScreenTest, RemovingAChildKeepsEveryStoredIndexOnItsEntry) {
    // In "an earlier child" the stored indexes are 2 and child 0 goes, so the same child is now
    // found at 1. In "a later child" they are 0 and child 2 goes, so nothing moves.
    const RemoveCase cases[] = {
        {"first of two", 2, -1, -1, -1, -1, 0, -1, -1, -1, -1},
        {"the active child", 3, 1, -1, -1, -1, 1, -1, -1, -1, -1},
        {"the hovered child", 3, -1, 1, -1, -1, 1, -1, -1, -1, -1},
        {"the dragged child", 3, -1, -1, -1, 1, 1, -1, -1, -1, -1},
        {"the child under the mouse", 3, -1, -1, 1, -1, 1, -1, -1, -1, -1},
        {"an earlier child", 3, 2, 2, 2, 2, 0, 1, 1, 1, 1},
        {"a later child", 3, 0, 0, 0, 0, 2, 0, 0, 0, 0},
    };
    for (const RemoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the screen, so the probes are destroyed after it; the screen is given
        // plain pointers to them.
        std::vector<std::unique_ptr<CProbe>> probes;
        CProbeScreen screen;
        for (int32_t i = 0; i < c.children; ++i) {
            probes.push_back(std::make_unique<CProbe>(10, 10, 0xFF000000u));
            probes.back()->SetDraggable(true);
            screen.AddChildXYZ(probes.back().get(), 20 * i, 0, 0);
        }
        // SetIndexes writes the active index but does not touch the child's own active flag.
        // Without this call the IsActive check after the removal would prove nothing.
        if (c.active >= 0)
            probes[size_t(c.active)]->Activate();
        screen.SetIndexes(c.active, c.hovered, c.underMouse, c.dragged);
        CProbe* removed = probes[size_t(c.remove)].get();

        EXPECT_EQ(screen.RemoveChild(removed), c.remove);

        EXPECT_EQ(screen.GetChildCount(), c.children - 1);
        // The remaining children are compared as a list, so a removal that changed their order
        // would fail as well as one that dropped the wrong child.
        std::vector<CDrawable*> left;
        for (int32_t i = 0; i < screen.GetChildCount(); ++i)
            left.push_back(screen.GetChildAt(i));
        std::vector<CDrawable*> want;
        for (auto& p : probes)
            if (p.get() != removed)
                want.push_back(p.get());
        EXPECT_EQ(left, want);
        EXPECT_EQ(screen.GetActiveIndex(), c.wantActive);
        EXPECT_EQ(screen.GetHoveredIndex(), c.wantHovered);
        EXPECT_EQ(screen.GetUnderMouseIndex(), c.wantUnderMouse);
        EXPECT_EQ(screen.GetDraggedIndex(), c.wantDragged);
        EXPECT_EQ(screen.IsDragging(), c.wantDragged >= 0);
        // The removed child's own flags must be cleared too, not just the screen's indexes, or it
        // would go on as active or dragged outside the screen.
        EXPECT_FALSE(removed->IsActive());
        EXPECT_FALSE(removed->IsDragged());
        // A second removal finds no such child and answers -1.
        EXPECT_EQ(screen.RemoveChild(removed), -1);
    }
}

// The index found last is shared by every screen; a larger screen's index must not be read in a
// smaller one.
TEST_F(ScreenTest, TheSharedLookupIndexIsCheckedAgainstEachScreensChildren) {
    CScreen big;
    CScreen small;
    std::vector<std::unique_ptr<CProbe>> probes;
    for (int i = 0; i < 7; ++i)
        probes.push_back(std::make_unique<CProbe>(5, 5, 0));
    // The big screen holds probes 0 to 4 and the small one probes 5 and 6, so index 4 is valid in
    // the first and past the end of the second.
    for (int i = 0; i < 5; ++i)
        big.AddChild(probes[size_t(i)].get());
    small.AddChild(probes[5].get());
    small.AddChild(probes[6].get());

    // Finding probe 4 comes first on purpose: it leaves 4 as the index found last, and the lookups
    // in the two-child screen then start from that value.
    EXPECT_EQ(big.FindChild(probes[4].get()), 4);
    EXPECT_EQ(big.FindChildReverse(probes[4].get()), 4);
    EXPECT_EQ(small.FindChild(probes[4].get()), -1);
    EXPECT_EQ(small.FindChildReverse(probes[4].get()), -1);
    EXPECT_EQ(small.FindChild(probes[6].get()), 1);
    EXPECT_EQ(small.FindChildReverse(probes[5].get()), 0);
    // A null child is looked up without a match and gives -1.
    EXPECT_EQ(big.FindChild(nullptr), -1);
}

// The two children overlap and the upper one was added last, so it would get the click if it were
// enabled.
TEST_F(ScreenTest, ADisabledChildOnTopLetsTheClickThroughToTheOneBelow) {
    CProbeScreen screen;
    screen.Place(0, 0, 800, 600);
    CProbe lower(100, 100, 0xFF0000FFu);
    CProbe upper(100, 100, 0xFF00FFFFu);
    screen.AddChildXYZ(&lower, 10, 10, 0);
    screen.AddChildXYZ(&upper, 50, 50, 0);
    upper.SetEnabled(false);

    // Point 60, 60 lies in both children: the lower covers 10 to 109 and the upper 50 to 149 on
    // both axes.
    screen.OnMouseMove(0, 60, 60);
    screen.OnLButtonDown(0, 60, 60);

    EXPECT_EQ(screen.GetActiveChild(), &lower);
    EXPECT_EQ(lower.buttonDowns, std::vector<int32_t>{1});
    ASSERT_FALSE(lower.events.empty());
    // The child gets the point relative to its own corner: 60 - 10 = 50 on both axes.
    EXPECT_EQ(lower.events.back().point, (Point3{50, 50, 0}));
    EXPECT_TRUE(upper.buttonDowns.empty());
    EXPECT_TRUE(upper.events.empty());
}

// While the button is down the screen's hovered index stays on the pressed child, even though the
// child itself no longer counts as hovered. Moves and the release go on reaching it until the
// button is up.
TEST_F(ScreenTest, APressedChildKeepsTheMouseWhileTheButtonIsHeldOffIt) {
    CProbeScreen screen;
    screen.Place(0, 0, 800, 600);
    CProbe probe(50, 50, 0xFF0000FFu);
    screen.AddChildXYZ(&probe, 100, 100, 0);

    screen.OnMouseMove(0, 110, 110);
    screen.OnLButtonDown(0, 110, 110);
    EXPECT_EQ(probe.GetState(), kStatePressed);

    // Code 1 marks a move with the left button held. The pointer is now outside the probe, which
    // covers 100 to 149, so its look falls back from pressed to hover.
    screen.OnMouseMove(1, 300, 300);
    EXPECT_EQ(screen.GetHoveredIndex(), 0);
    EXPECT_FALSE(probe.IsHovered());
    EXPECT_EQ(probe.GetState(), kStateHover);
    // Points are not clamped to the child's area: 300 - 100 = 200, although the child is 50 wide.
    EXPECT_EQ(probe.events.back().point, (Point3{200, 200, 0}));
    EXPECT_EQ(probe.events.back().code, kMouseLeftHeld);

    // Coming back with the button still held makes the child hovered again.
    screen.OnMouseMove(1, 120, 120);
    EXPECT_TRUE(probe.IsHovered());

    // Released off the child: it still gets the release, with a point outside its area, and then
    // the screen lets go of it and the hovered index becomes -1.
    screen.OnMouseMove(1, 300, 300);
    screen.OnLButtonUp(0, 300, 300);
    EXPECT_EQ(probe.buttonUps, std::vector<int32_t>{kMouseLeftReleased});
    EXPECT_EQ(probe.events.back().code, kMouseLeftReleased);
    EXPECT_EQ(probe.events.back().point, (Point3{200, 200, 0}));
    EXPECT_EQ(screen.GetHoveredIndex(), -1);
}

// A drag needs a draggable child and a move of more than 10 in x or y from the press, in either
// direction.
TEST_F(ScreenTest, ADragStartsBeyondTheThresholdAndOnlyForADraggableChild) {
    struct Case {
        const char* name;
        bool draggable;
        int32_t dx, dy;
        bool drags;
    };
    // The first two rows sit on both sides of the limit: 10 does not start a drag and 11 does. The
    // last row moves far enough on both axes but the child refuses.
    const Case cases[] = {
        {"exactly the threshold in x", true, 10, 0, false},
        {"one more in x", true, 11, 0, true},
        {"one more in y, backwards", true, 0, -11, true},
        {"not draggable", false, 60, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProbeScreen screen;
        screen.Place(0, 0, 800, 600);
        CProbe probe(50, 50, 0xFF0000FFu);
        probe.SetDraggable(c.draggable);
        screen.AddChildXYZ(&probe, 200, 200, 0);
        screen.OnMouseMove(0, 210, 210);
        screen.OnLButtonDown(0, 210, 210);
        screen.OnMouseMove(1, 210 + c.dx, 210 + c.dy);
        EXPECT_EQ(screen.IsDragging(), c.drags);
        EXPECT_EQ(probe.IsDragged(), c.drags);
        // GetPosition answers the shift from the place given to AddChildXYZ, so it is 0 before a
        // drag. A drag of 11 shifts the child by the full 11, not by the 1 beyond the threshold.
        Point3 position{};
        probe.GetPosition(&position);
        EXPECT_EQ(position.x, c.drags ? c.dx : 0);
        EXPECT_EQ(position.y, c.drags ? c.dy : 0);
        // The release ends the drag, and in the rows without one it must leave both flags false.
        screen.OnLButtonUp(0, 210 + c.dx, 210 + c.dy);
        EXPECT_FALSE(screen.IsDragging());
        EXPECT_FALSE(probe.IsDragged());
    }
}

// The dragged child has index 0 and the other was added after it, so drawing in index order alone
// would put the other on top.
TEST_F(ScreenTest, TheDraggedChildIsDrawnAboveTheOthers) {
    CProbeScreen screen;
    screen.Place(0, 0, 800, 600);
    CProbe dragged(50, 50, 0xFF0000FFu);
    CProbe other(50, 50, 0xFFFFFF00u);
    dragged.SetDraggable(true);
    screen.AddChildXYZ(&dragged, 100, 100, 0);
    screen.AddChildXYZ(&other, 200, 100, 0);
    screen.Show();
    // In a row with press set, the coordinates are not used and the button goes down where the
    // pointer is. The move to 150 is 40 from the press and starts the drag; the move to 210 shifts
    // the child by 100, onto the other one.
    for (const auto& [x, y, press] : {std::tuple{110, 110, 0}, {110, 110, 1}, {150, 110, 0}, {210, 110, 0}}) {
        if (press)
            Button(true);
        else
            Pointer(x, y);
        EXPECT_EQ(g_ScreenList.Step(), -1);
    }
    // The child is drawn on top without moving in the list: its index is still 0. Shifted by 100
    // it covers x 200 to 249, so pixel 225, 125 lies in both children.
    ASSERT_EQ(screen.GetDraggedIndex(), 0);
    // The dragged child's look while the pointer is over the other child, not the other's yellow.
    EXPECT_EQ(Frame().Pixel(225, 125), 0xFF00FF00u);
    screen.Hide();
}

// A click makes a child active, and it stays so after the release. Keys then go to it until it
// gives up its focus.
TEST_F(ScreenTest, KeysGoToTheActiveChildWhileItStaysActive) {
    CProbeScreen screen;
    screen.Place(0, 0, 800, 600);
    CProbe probe(50, 50, 0);
    screen.AddChildXYZ(&probe, 100, 100, 0);
    screen.OnKey('A', 1, 0);  // no active child: nothing to give it to
    Move(screen, 0, 110, 110);
    screen.OnLButtonDown(0, 110, 110);
    screen.OnLButtonUp(0, 110, 110);
    screen.OnKey('B', 1, 0);
    EXPECT_EQ(probe.keys, std::vector<uint32_t>{'B'});
    probe.Deactivate();  // the child gave up its focus: the next key drops it
    screen.OnKey('C', 1, 0);
    // The key 'C' is not delivered, and handling it also clears the screen's active child.
    EXPECT_EQ(probe.keys, std::vector<uint32_t>{'B'});
    EXPECT_EQ(screen.GetActiveChild(), nullptr);
}

// The text of the Size entry, and the corner where a screen of that size must end up.
struct PlaceCase {
    const char* size;
    int32_t x, y;
};

TEST_F(ScreenTest, AScreenIsCentredOnTheLogicalScreenAndItsChildrenGetRelativePoints) {
    // SetUp has already started an 800 x 600 display, so it is stopped and started again at the
    // size this test needs.
    Stop();
    Start(1024, 768);
    // The corner is half the space left over, rounded down: (1024 - 800) / 2 = 112 and (1024 -
    // 801) / 2 = 111. A larger screen gets a negative corner: (1024 - 1100) / 2 = -38. Text
    // without numbers lands where a size of 1 x 1 would. In the last row 1024 + 2147483648 =
    // 2147484672 does not fit in 32 bits, but its half, 1073742336, does.
    const PlaceCase cases[] = {
        {"800 600", 112, 84},   {"1024 768", 0, 0}, {"801 601", 111, 83},
        {"1100 800", -38, -16}, {"wide", 511, 383}, {"-2147483648 600", 1073742336, 84},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.size);
        TestFolder folder;
        folder.Write("screen.ini", std::string("[SCREEN3]\nSize=") + c.size + "\n");
        CProbeScreen screen;
        ASSERT_TRUE(screen.LoadFromIni(folder.Path("screen.ini").c_str(), 3));
        EXPECT_EQ(screen.GetX(), c.x);
        EXPECT_EQ(screen.GetY(), c.y);
        CProbe probe(50, 50, 0);
        screen.AddChildXYZ(&probe, 10, 20, 0);
        // The point is built from the screen's corner, the child's place in it and 5, 7 inside the
        // child. Just the last part may reach the child.
        screen.OnMouseMove(0, c.x + 10 + 5, c.y + 20 + 7);
        ASSERT_FALSE(probe.events.empty());
        EXPECT_EQ(probe.events.back().point, (Point3{5, 7, 0}));
    }
}

TEST_F(ScreenTest, ATooltipWaitsForItsDelayAndInputHidesIt) {
    CProbeScreen screen;
    screen.Place(0, 0, 800, 600);
    CProbe probe(50, 50, 0);
    probe.tooltip = "Tip";
    CProbe silent(50, 50, 0);
    screen.AddChildXYZ(&probe, 100, 100, 0);
    screen.AddChildXYZ(&silent, 300, 100, 0);
    auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i)
            screen.Tick();
    };
    // No frame step runs in this test, so the frame time is set by hand. Two ticks make 200 and
    // are too few, the third makes 300 and shows the text.
    g_FrameDelta = 100;

    Move(screen, 0, 110, 110);
    ticks(2);
    EXPECT_FALSE(screen.IsTooltipShown());
    ticks(1);
    EXPECT_TRUE(screen.IsTooltipShown());
    EXPECT_EQ(screen.GetTooltipText(), "Tip");

    Move(screen, 0, 111, 110);  // a move hides it in the next frame and restarts the delay
    ticks(1);
    EXPECT_FALSE(screen.IsTooltipShown());
    ticks(1);
    EXPECT_FALSE(screen.IsTooltipShown());
    ticks(1);
    EXPECT_TRUE(screen.IsTooltipShown());

    screen.OnLButtonDown(0, 111, 110);  // a press hides it and nothing shows while it is held
    ticks(1);
    EXPECT_FALSE(screen.IsTooltipShown());
    // A move with the button held must not start the delay, even over ten ticks.
    Move(screen, 1, 112, 110);
    ticks(10);
    EXPECT_FALSE(screen.IsTooltipShown());
    // Letting go allows tooltips again, and four ticks are enough for the delay to pass.
    screen.OnLButtonUp(0, 112, 110);
    ticks(4);
    EXPECT_TRUE(screen.IsTooltipShown());

    Move(screen, 0, 310, 110);  // a child without a text shows none
    ticks(10);
    EXPECT_FALSE(screen.IsTooltipShown());
}

TEST_F(ScreenTest, ATooltipAtTheMouseSitsAboveItAndStaysInsideTheScreen) {
    CProbeScreen screen;
    screen.Place(0, 0, 800, 600);
    screen.SetTooltipLayout(kTooltipAtMouse);
    // The child fills the screen, so it stays under the mouse in all the cases and just the
    // placement varies.
    CProbe probe(800, 600, 0);
    probe.tooltip = "Tip";
    screen.AddChildXYZ(&probe, 0, 0, 0);
    const int32_t w = g_Fonts[0].GetTextWidth("Tip");
    const int32_t h = g_Fonts[0].GetHeight();
    // A text of zero width would make the checks at the right edge meaningless.
    ASSERT_GT(w, 0);
    ASSERT_EQ(h, 12);
    struct Case {
        const char* name;
        int32_t mouseX, mouseY;
        int32_t x, y;
    };
    // The tooltip sits one text height above the mouse, 300 - 12 = 288, and not above 0. On the
    // right it is moved left until it ends at 800. In the lower right corner 599 - 12 = 587 would
    // be too low; the limit is 600 - 24 = 576, two text heights from the bottom.
    const Case cases[] = {
        {"in the middle", 300, 300, 300, 300 - h},
        {"near the top", 300, 5, 300, 0},
        {"at the right edge", 795, 300, 800 - w, 300 - h},
        {"in the lower right corner", 799, 599, 800 - w, 600 - 2 * h},
    };
    g_FrameDelta = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Move(screen, 0, c.mouseX, c.mouseY);
        // The frame after a move hides the tooltip left from the case before, so showing the new
        // one takes a second tick.
        screen.Tick();
        screen.Tick();
        ASSERT_TRUE(screen.IsTooltipShown());
        EXPECT_EQ(screen.GetTooltipPlace().x, c.x);
        EXPECT_EQ(screen.GetTooltipPlace().y, c.y);
    }
}

TEST_F(ScreenTest, ATooltipFontOutsideTheSixFontsUsesFontZero) {
    CScreen screen;
    // Indexes 0 to 5 are valid. The pairs test both ends, the first value past them, a negative
    // one and a very large one; those outside become 0 and are not clamped to 5.
    for (const auto& [font, used] : {std::pair{0, 0}, {5, 5}, {6, 0}, {-1, 0}, {1000000, 0}}) {
        screen.SetTooltipFont(font);
        EXPECT_EQ(screen.GetTooltipFontIndex(), used) << font;
    }
}

// Offsets whose pairwise order is not consistent: (0,20) is before (10,0) by x, (10,0) and
// (5,30) compare equal one way and ordered the other, and every rectangle overlaps the first.
TEST_F(ScreenTest, DepthSortEndsWithEveryChildKeptAndOneFixedOrder) {
    const Point3 offsets[] = {{10, 0, 0}, {0, 20, 0}, {20, 10, 0}, {5, 30, 0}, {15, 15, 0}, {0, 0, 0}};
    std::vector<std::unique_ptr<CProbe>> probes;
    for (size_t i = 0; i < std::size(offsets); ++i)
        probes.push_back(std::make_unique<CProbe>(40, 40, 0));
    // Each call fills a new screen in the same order, so both sorts start from the same list and
    // must give the same result.
    auto sorted = [&] {
        CProbeScreen screen;
        for (size_t i = 0; i < std::size(offsets); ++i)
            screen.AddChildAt(probes[i].get(), offsets[i]);
        // Probe 3 is made active before the sort, which must carry the active index along to the
        // probe's new place.
        screen.SetActiveChild(probes[3].get());
        screen.DepthSortChildren();
        EXPECT_EQ(screen.GetActiveChild(), probes[3].get());
        std::vector<CDrawable*> order;
        for (int32_t i = 0; i < screen.GetChildCount(); ++i)
            order.push_back(screen.GetChildAt(i));
        return order;
    };
    const std::vector<CDrawable*> first = sorted();
    ASSERT_EQ(first.size(), std::size(offsets));
    // With an inconsistent comparison a sort could lose a child or list it twice, so each probe is
    // counted.
    for (auto& p : probes)
        EXPECT_EQ(std::count(first.begin(), first.end(), p.get()), 1);
    EXPECT_EQ(sorted(), first);
}

// The three 40 x 40 children at 0, 10 and 20 overlap and are added out of order, as c, a, b. The
// sort must give a, b, c by their corners.
TEST_F(ScreenTest, DepthSortPutsAnOverlappingGroupUpperLeftFirst) {
    CProbe a(40, 40, 0), b(40, 40, 0), c(40, 40, 0), far(10, 10, 0);
    CScreen screen;
    screen.AddChildXYZ(&c, 20, 20, 0);
    screen.AddChildXYZ(&a, 0, 0, 0);
    screen.AddChildXYZ(&b, 10, 10, 0);
    screen.AddChildXYZ(&far, 0, 500, 0);  // overlaps nothing: a group of its own, left in place
    screen.DepthSortChildren();
    EXPECT_EQ(screen.GetChildAt(0), &a);
    EXPECT_EQ(screen.GetChildAt(1), &b);
    EXPECT_EQ(screen.GetChildAt(2), &c);
    EXPECT_EQ(screen.GetChildAt(3), &far);
}

}  // namespace
