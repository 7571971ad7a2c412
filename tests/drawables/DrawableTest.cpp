/*
 * Checks what CDrawable keeps for itself: a state from 0 to 3, hover, held buttons, visibility,
 * tooltips, sounds, background and dirty rectangle. Probe is the concrete drawable under test; it
 * logs InvalidateRect calls and passes them on to the base class, so a test can look at both the
 * calls and the stored rectangle. Many tests walk a table of cases with a fresh Probe for each.
 * The last one runs on DrawTest, because AddDirtyToClip works on the graphics library's clip
 * region.
 */
#include "2DLib/Drawable.h"
#include "2DLib/CellValue.h"
#include "2DLib/StringTable.h"
#include "DrawFixture.h"
#include "files/IniCache.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// A drawable that records the rectangles it is asked to invalidate.
class Probe : public CDrawable {
public:
    // The size of 40 by 20 is behind the whole-area rectangle {0, 0, 40, 20} and the centring sums
    // in the tests.
    Probe() : CDrawable("Probe") { SetSize(40, 20, 0); }
    bool LoadFromIni(const char*, int32_t) override { return false; }
    bool SaveToIni(const char*, int32_t) override { return false; }
    void InvalidateRect(const DodRect& rect) override {
        // Logged and then forwarded, so the base class still updates the dirty rectangle and the
        // linked drawable.
        invalidated.push_back(rect);
        CDrawable::InvalidateRect(rect);
    }
    std::vector<DodRect> invalidated;
};

bool SameRect(const DodRect& a, const DodRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(DrawableTest, ResetValues) {
    Probe d;
    Point3 p;
    d.GetPosition(&p);
    EXPECT_EQ(p, (Point3{0, 0, 10}));
    EXPECT_EQ(d.GetState(), 0);
    EXPECT_TRUE(d.IsEnabled());
    EXPECT_TRUE(d.IsVisible());
    EXPECT_TRUE(d.IsDirtyRectEmpty());
    EXPECT_EQ(d.GetIniIndex(), -1);
    for (int32_t state = 0; state < 4; ++state) {
        EXPECT_EQ(d.GetTooltipId(state), -1);
        EXPECT_EQ(d.GetStateSound(state), -1);
    }
    EXPECT_EQ(d.GetClassName(), "CDrawable");
}

TEST(DrawableTest, SetStateChangesOnlyToAnotherValidState) {
    struct Case {
        int32_t from, to;
        bool result;
        int32_t state, prevState;
        bool invalidates;
    };
    // Valid states are 0 to 3. A repeated state returns true and a refused one false, yet both
    // leave the previous state alone: it is still 0, the state before SetState(1).
    const Case cases[] = {
        {1, 1, true, 1, 0, false},  // the same state: nothing happens
        {1, 3, true, 3, 1, true},   {2, 3, true, 3, 2, true},
        {1, 4, false, 1, 0, false}, {1, -1, false, 1, 0, false},
    };
    for (const Case& c : cases) {
        Probe d;
        d.SetState(c.from);
        // The setup call has itself invalidated the area, so its traces are wiped before the call
        // under test.
        d.ClearDirtyRect();
        d.invalidated.clear();
        EXPECT_EQ(d.SetState(c.to), c.result) << c.from << " to " << c.to;
        EXPECT_EQ(d.GetState(), c.state) << c.from << " to " << c.to;
        EXPECT_EQ(d.GetPrevState(), c.prevState) << c.from << " to " << c.to;
        ASSERT_EQ(d.invalidated.size(), c.invalidates ? 1u : 0u) << c.from << " to " << c.to;
        if (c.invalidates) {
            EXPECT_TRUE(SameRect(d.invalidated[0], {0, 0, 40, 20}));
        }
    }
}

TEST(DrawableTest, SetPositionKeepsDepthAndSetPosition3ReplacesIt) {
    Probe d;
    d.SetPosition(5, 6, 99);
    Point3 p;
    d.GetPosition(&p);
    // The third argument of SetPosition is ignored, so the starting depth of 10 stays.
    EXPECT_EQ(p, (Point3{5, 6, 10}));
    d.SetPosition3({7, 8, 99});
    d.GetPosition(&p);
    EXPECT_EQ(p, (Point3{7, 8, 99}));
}

TEST(DrawableTest, InvalidateRectReplacesAndReachesTheLinkedDrawable) {
    Probe d;
    Probe linked;
    d.SetLinked(&linked);
    d.InvalidateRect({0, 0, 10, 10});
    d.InvalidateRect({20, 5, 30, 8});
    DodRect r;
    d.GetDirtyRect(&r);
    EXPECT_TRUE(SameRect(r, {20, 5, 30, 8})) << "the second rectangle alone, not the union";
    linked.GetDirtyRect(&r);
    EXPECT_TRUE(SameRect(r, {20, 5, 30, 8}));
}

TEST(DrawableTest, DeflateDirtyRect) {
    struct Case {
        const char* what;
        DodRect margins;
        bool null;
        DodRect expected;
        bool empty;
    };
    // A positive margin moves its side inwards: 10 + 1, 10 + 2, 30 - 3 and 30 - 4 give the first
    // result. An inverted result (left 25, right 15), a negative left (10 - 11) and an overflow
    // (30 - INT32_MIN) collapse to the zero rectangle. The bottom may pass the drawable's height
    // of 20, as 26 and 32 do.
    const Case cases[] = {
        {"inwards", {1, 2, 3, 4}, false, {11, 12, 27, 26}, false},
        {"outwards", {-2, -2, -2, -2}, false, {8, 8, 32, 32}, false},
        {"null", {}, true, {0, 0, 0, 0}, true},
        {"wider than the rectangle", {15, 0, 15, 0}, false, {0, 0, 0, 0}, true},
        {"past the left edge of the area", {-11, 0, 0, 0}, false, {0, 0, 0, 0}, true},
        {"margins that would wrap round", {0, 0, INT32_MIN, 0}, false, {0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        Probe d;
        d.InvalidateRect({10, 10, 30, 30});
        d.DeflateDirtyRect(c.null ? nullptr : &c.margins);
        DodRect r;
        d.GetDirtyRect(&r);
        EXPECT_TRUE(SameRect(r, c.expected)) << c.what;
        EXPECT_EQ(d.IsDirtyRectEmpty(), c.empty) << c.what;
    }
}

TEST(DrawableTest, OnMouseSetsTheStateByHoverEnabledAndActive) {
    struct Case {
        bool hovered, enabled, active;
        int32_t from, code, expected;
    };
    // A disabled drawable goes to 0, hovered or not. On a move without hover, an enabled one goes
    // to 3 if active and to 1 if not. With hover the code decides: left held gives 2, right held
    // 1, a move or a release 3, and code 7 changes nothing.
    const Case cases[] = {
        {true, true, false, 1, kMouseMove, 3},          {true, true, false, 3, kMouseLeftHeld, 2},
        {true, true, false, 3, kMouseRightHeld, 1},     {true, true, false, 2, kMouseLeftReleased, 3},
        {true, true, false, 1, kMouseRightReleased, 3}, {true, true, false, 1, 7, 1},
        {true, false, false, 3, kMouseMove, 0},         {false, true, true, 3, kMouseMove, 3},
        {false, true, false, 3, kMouseMove, 1},         {false, false, false, 3, kMouseMove, 0},
    };
    for (const Case& c : cases) {
        Probe d;
        d.SetState(c.from);
        if (c.hovered)
            d.OnMouseEnter(0);
        // OnMouseEnter lights an enabled drawable to 3, so the starting state has to be set again.
        d.SetState(c.from);
        if (c.active)
            d.Activate();
        // Disabling moves the state to 0; the case's starting state is put back after it.
        if (!c.enabled) {
            d.SetEnabled(false);
            d.SetState(c.from);
        }
        d.OnMouse({0, 0, 0}, c.code);
        EXPECT_EQ(d.GetState(), c.expected)
            << "hovered " << c.hovered << " enabled " << c.enabled << " active " << c.active << " from "
            << c.from << " code " << c.code;
    }
}

TEST(DrawableTest, HidingAHoveredPressedActiveDrawableLetsGoOfEverything) {
    for (const bool enabled : {true, false}) {
        Probe d;
        d.OnMouseEnter(0);
        d.OnButtonDown(1);
        d.OnButtonDown(2);
        d.Activate();
        if (!enabled)
            d.SetEnabled(false);
        d.ClearDirtyRect();
        // The buttons are held as bits, 1 and 2 together making 3, and disabling the drawable does
        // not release them.
        ASSERT_EQ(d.GetButtonMask(), 3);
        EXPECT_TRUE(d.SetVisible(false)) << "returns the old flag";
        EXPECT_FALSE(d.IsVisible());
        EXPECT_FALSE(d.IsHovered());
        EXPECT_EQ(d.GetButtonMask(), 0);
        EXPECT_FALSE(d.IsActive());
        EXPECT_EQ(d.GetState(), enabled ? 1 : 0) << "enabled " << enabled;
        // The hidden drawable still leaves its whole area dirty, so the place it occupied can be
        // repainted.
        EXPECT_TRUE(d.IsPendingRedraw());
        DodRect r;
        d.GetDirtyRect(&r);
        EXPECT_TRUE(SameRect(r, {0, 0, 40, 20}));
        EXPECT_FALSE(d.SetVisible(false)) << "already hidden";
    }
}

TEST(DrawableTest, ButtonsAndLeavingFollowTheHeldBits) {
    Probe d;
    d.OnMouseEnter(0);
    EXPECT_EQ(d.GetState(), 3);
    d.OnButtonDown(1);
    EXPECT_EQ(d.GetState(), 2);
    // -2 has all bits set but the lowest, so it acts as a mask of the bits to keep: 1 & -2 = 0.
    d.OnButtonUp(-2);
    EXPECT_EQ(d.GetButtonMask(), 0);
    EXPECT_EQ(d.GetState(), 3) << "released over it";
    d.Activate();
    EXPECT_TRUE(d.OnMouseLeave(5)) << "returns the old hovered flag";
    EXPECT_EQ(d.GetState(), 3) << "an active drawable left with a button code stays lit";
    d.OnMouseEnter(0);
    // Leaving with code 0 drops the state to 1, unlike the nonzero code above. The second leave
    // finds no hover and returns false.
    EXPECT_TRUE(d.OnMouseLeave(0));
    EXPECT_EQ(d.GetState(), 1);
    EXPECT_FALSE(d.OnMouseLeave(0));
}

TEST(DrawableTest, SetEnabledMovesBetweenDisabledAndNeutral) {
    Probe d;
    d.SetState(3);
    EXPECT_TRUE(d.SetEnabled(false));
    EXPECT_EQ(d.GetState(), 0);
    d.OnMouseEnter(0);
    EXPECT_EQ(d.GetState(), 0) << "a disabled drawable does not light up";
    d.OnButtonDown(1);
    d.OnButtonUp(-2);
    EXPECT_EQ(d.GetState(), 0);
    EXPECT_FALSE(d.SetEnabled(true));
    // Enabling gives 1 and not the earlier 3, although the mouse entered while the drawable was
    // disabled.
    EXPECT_EQ(d.GetState(), 1);
}

TEST(DrawableTest, HitTestCoversTheAreaAtThePosition) {
    Probe d;
    d.SetPosition(100, 50, 0);
    struct Case {
        int32_t x, y, expected;
    };
    // The area is half open: x 100 to 139 and y 50 to 69. The extreme values must miss too, even
    // where x - 100 does not fit 32 bits.
    const Case cases[] = {{100, 50, 1}, {139, 69, 1},       {140, 50, 0},      {100, 70, 0},
                          {99, 50, 0},  {INT32_MIN, 50, 0}, {INT32_MAX, 50, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(d.HitTest(c.x, c.y), c.expected) << c.x << ", " << c.y;
    d.SetVisible(false);
    EXPECT_EQ(d.HitTest(100, 50), 0);
}

TEST(DrawableTest, TooltipsFromASection) {
    TestFolder folder;
    const std::string file = WriteFile(folder, "tips.ini",
                                       "[Two]\nToolTip2=20014\n"
                                       "[Common]\nToolTip=20000\n"
                                       "[ZeroAndThree]\nToolTip0=20001\nToolTip3=20003\n"
                                       "[FirstGiven]\nToolTip1=20011\nToolTip2=20012\n"
                                       "[None]\n");
    g_IniCache.Clear();
    struct Case {
        const char* section;
        std::array<int32_t, 4> ids;
    };
    // A numbered key sets its own state. States without one take the lowest id given among 1 to 3:
    // in ZeroAndThree states 1 and 2 get 20003 and not state 0's 20001, in FirstGiven states 0 and
    // 3 get 20011. A plain ToolTip serves all four, and a section with no key gives 40000.
    const Case cases[] = {
        {"Two", {20014, 20014, 20014, 20014}},          {"Common", {20000, 20000, 20000, 20000}},
        {"ZeroAndThree", {20001, 20003, 20003, 20003}}, {"FirstGiven", {20011, 20011, 20012, 20011}},
        {"None", {40000, 40000, 40000, 40000}},
    };
    for (const Case& c : cases) {
        Probe d;
        d.LoadTooltips(c.section, file.c_str());
        for (int32_t state = 0; state < 4; ++state)
            EXPECT_EQ(d.GetTooltipId(state), c.ids[size_t(state)]) << c.section << " state " << state;
    }
    g_IniCache.Clear();
}

TEST(DrawableTest, TooltipTextTreatsBothNoneValuesAsNone) {
    // Both none values get a text here, so an empty answer shows that the id was refused and not
    // merely absent from the table. 29999 is the id without a text.
    SetStringText(20014, "Sell the cargo");
    SetStringText(40000, "must never show");
    SetStringText(-1, "must never show either");
    Probe d;
    struct Case {
        int32_t id;
        int32_t state;
        const char* text;
    };
    const Case cases[] = {
        {20014, 1, "Sell the cargo"},
        {20014, 4, ""},
        {20014, -1, ""},
        {40000, 1, ""},
        {-1, 1, ""},
        {29999, 1, ""},
    };
    for (const Case& c : cases) {
        d.SetTooltipId(-1, c.id);
        std::string text = "left over";
        d.GetTooltipText(&text, c.state);
        EXPECT_EQ(text, c.text) << c.id << " state " << c.state;
    }
    EXPECT_FALSE(d.SetTooltipId(4, 1));
    EXPECT_EQ(d.GetTooltipId(4), -1);
    ClearStringTexts();
}

TEST(DrawableTest, SoundsFromASectionKeepOnlySlotsOfTheList) {
    TestFolder folder;
    const std::string file = WriteFile(folder, "snd.ini", "[A]\nHSoundID=5\nPSoundID=20\n[B]\nPSoundID=-1\n");
    g_IniCache.Clear();
    Probe d;
    // HSoundID goes to state 3 and PSoundID to state 2. The 7 shows whether a refused value
    // overwrites the entry: 20 leaves it alone, while -1 is accepted and replaces it.
    d.SetStateSound(2, 7);
    d.LoadSounds("A", file.c_str());
    EXPECT_EQ(d.GetStateSound(3), 5);
    EXPECT_EQ(d.GetStateSound(2), 7) << "20 is no slot: the entry stays";
    d.LoadSounds("B", file.c_str());
    EXPECT_EQ(d.GetStateSound(3), -1) << "a missing key reads as none";
    EXPECT_EQ(d.GetStateSound(2), -1);
    EXPECT_FALSE(d.SetStateSound(4, 1));
    EXPECT_FALSE(d.SetStateSound(1, -2));
    g_IniCache.Clear();
}

TEST(DrawableTest, BackgroundIsCentredWhereItIsSmaller) {
    struct Case {
        int32_t bgWidth, bgHeight;
        Point3 offset;
    };
    // The offset is half the spare space, rounded down: (40 - 33) / 2 = 3 and (20 - 5) / 2 = 7. A
    // larger background gets 0 and not a negative offset. A negative width follows the same sum:
    // (40 + 10) / 2 = 25.
    const Case cases[] = {
        {33, 20, {3, 0, 0}}, {40, 5, {0, 7, 0}}, {50, 30, {0, 0, 0}}, {-10, 20, {25, 0, 0}}};
    for (const Case& c : cases) {
        Probe d;
        Probe bg;
        bg.SetSize(c.bgWidth, c.bgHeight, 0);
        EXPECT_TRUE(d.SetBackground(&bg));
        Point3 offset;
        d.GetBackgroundOffset(&offset);
        EXPECT_EQ(offset, c.offset) << c.bgWidth << "x" << c.bgHeight;
    }
    Probe d;
    d.SetBackground(nullptr);
    // Nonzero at the start, so the test fails if a missing background leaves the output unwritten.
    Point3 offset{1, 1, 1};
    d.GetBackgroundOffset(&offset);
    EXPECT_EQ(offset, (Point3{}));
}

TEST(DrawableTest, CopyToLeavesTheTargetsOwnInputState) {
    Probe source;
    source.SetPosition3({1, 2, 3});
    source.SetTooltipId(2, 20014);
    source.SetStateSound(3, 4);
    source.SetState(3);
    source.OnMouseEnter(0);
    // Pressing moves the source from 3 to 2, so the target must show 2 while hover and button bits
    // stay behind.
    source.OnButtonDown(1);
    Probe target;
    CCellValue value;
    target.BindValue(&value);
    source.CopyTo(&target);
    Point3 p;
    target.GetPosition(&p);
    EXPECT_EQ(p, (Point3{1, 2, 3}));
    EXPECT_EQ(target.GetState(), 2);
    EXPECT_EQ(target.GetTooltipId(2), 20014);
    EXPECT_EQ(target.GetStateSound(3), 4);
    EXPECT_FALSE(target.IsHovered());
    EXPECT_EQ(target.GetButtonMask(), 0);
    EXPECT_EQ(target.GetValue(), &value) << "a source without a value leaves the target's";
}

// The clip region read back one pixel at a time.
bool InRegion(int32_t x, int32_t y) { return dod_IsRectInClippingRegion_4i(x, y, x + 1, y + 1) != 0; }

using DirtyClipTest = DrawTest;

TEST_F(DirtyClipTest, TheWholeAreaOnceThenTheDirtyRectangleOnePixelLarger) {
    const int32_t oldMode = dod_Set2dClippingMode(2);
    Probe d;
    d.SetPosition(100, 50, 0);
    d.InvalidateRect({4, 6, 10, 9});
    const Point3 origin{20, 30, 0};

    dod_ResetClipper();
    // The drawable lies at 20 + 100, 30 + 50, so its whole area is x 120 to 159 and y 80 to 99.
    // With a draw count of 0 the smaller dirty rectangle is not used.
    d.AddDirtyToClip(origin);
    EXPECT_TRUE(InRegion(120, 80));
    EXPECT_TRUE(InRegion(159, 99));
    EXPECT_FALSE(InRegion(160, 99));
    EXPECT_FALSE(InRegion(159, 100));
    EXPECT_EQ(d.GetDrawCount(), 1);

    // The region is reset before each step, so that the checks see only what that step added.
    dod_ResetClipper();
    // Now the dirty rectangle alone counts. It starts at 120 + 4, 80 + 6 and would end before 130,
    // 89, but the extra pixel takes in 130 and 89 as well.
    d.AddDirtyToClip(origin);
    EXPECT_FALSE(InRegion(123, 86));
    EXPECT_TRUE(InRegion(124, 86));
    EXPECT_TRUE(InRegion(130, 89)) << "right and bottom one pixel wider";
    EXPECT_FALSE(InRegion(131, 89));
    EXPECT_FALSE(InRegion(130, 90));
    EXPECT_EQ(d.GetDrawCount(), 1);

    dod_ResetClipper();
    d.ClearDirtyRect();
    d.AddDirtyToClip(origin);
    EXPECT_FALSE(InRegion(124, 86)) << "nothing dirty, nothing added";

    d.ResetDrawCount();
    d.AddDirtyToClip(origin);
    EXPECT_TRUE(InRegion(159, 99)) << "whole again after the count is reset";
    dod_ResetClipper();
    dod_Set2dClippingMode(oldMode);
}

}  // namespace
