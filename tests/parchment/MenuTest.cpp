/*
 * Checks frame-by-frame button animation, texture alignment and the sliding menus, all against
 * clocks the tests set by hand. The button tests load two image sets, start them with Play and
 * advance FrameClock before each Tick. The menu tests share one menu area between two menus:
 * SwitchTo names the menu that should be there, and ticks at chosen values of g_FrameTime close
 * the old one and slide the new one in. The active menu, the pending menu, the slide texture and
 * the row button belong to the class and not to one menu, so a test must watch both menus
 * together.
 */
#include "ParchmentFixture.h"

#include "2DLib/AnimButton.h"
#include "2DLib/FrameClockStep.h"
#include "2DLib/MenuBase.h"
#include "common/FrameClock.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/TextureRecords.h"

#include <string>
#include <vector>

namespace {

// Loads one button with a set of ten frames and a set of two, all 12 x 8. The ini names hover set
// 2, one past the last index, on purpose.
class AnimButtonTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        // Set 0: ten frames, set 1: two.
        for (int i = 0; i < 10; ++i)
            WritePicture("anim/f_0" + std::to_string(i) + ".tga", 12, 8, 0xFF000000u + uint32_t(i));
        WritePicture("anim/g_0.tga", 12, 8, 0xFFFFFFFFu);
        WritePicture("anim/g_1.tga", 12, 8, 0xFFFFFFFFu);
        WriteFile("scripts/anim.ini",
                  "[TEXCOL0]\nCount = 2\nFileMask0 = anim/f_*.tga\nFileMask1 = anim/g_*.tga\n"
                  "[AnimButton3]\nFiles = ./scripts/anim.ini\nPos = 30 40\nTexCol = 0\n"
                  "HoverSet = 2\nPressedSet = 1\n");
        ASSERT_TRUE(m_button.LoadFromIni("./scripts/anim.ini", 3));
        // A fixed start time makes the elapsed time in a test the sum of its TickAfter steps.
        FrameClock::Set(1000);
    }
    void TearDown() override {
        m_button.Reset();  // its images go before the library stops
        ParchmentTest::TearDown();
    }
    // One tick after the clock moved on.
    void TickAfter(uint32_t ms) {
        FrameClock::Advance(ms);
        m_button.Tick();
    }
    CAnimButton m_button;
};

// Two menus of equal size compete for the one area. At 300 high and 400 ms a slide uncovers 75
// rows in 100 ms, the rate behind the heights in these tests.
class MenuTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        for (CMenuBase* menu : {&m_a, &m_b})
            menu->SetSize(200, 300, 1);
        CMenuBase::SetScrollMS(400);
        g_FrameTime = 10000;
    }
    void TearDown() override {
        // The shared images belong to no single menu, so they are released here, before the base
        // class tears down the library.
        CMenuBase::FreeSharedResources();
        ParchmentTest::TearDown();
    }
    // A tick of the menus at a frame time.
    void TickAt(uint32_t time) {
        // Sets an absolute time, so repeating a value gives a tick in which no time has passed.
        // Both menus are ticked, as either may be closing or opening.
        g_FrameTime = time;
        m_a.Tick();
        m_b.Tick();
    }
    CMenuBase m_a;
    CMenuBase m_b;
};

}  // namespace

TEST_F(AnimButtonTest, LoadsItsSetsAndDropsAHoverSetBeyondThem) {
    EXPECT_EQ(m_button.GetFrames().GetSetCount(), 2);
    EXPECT_EQ(m_button.GetHoverSet(), -1) << "HoverSet equal to the set count";
    EXPECT_EQ(m_button.GetPressedSet(), 1);
    EXPECT_EQ(m_button.GetWidth(), 12);
    EXPECT_EQ(m_button.GetHeight(), 8);
    EXPECT_EQ(m_button.GetX(), 30);
    EXPECT_EQ(m_button.GetY(), 40);
}

// Four loops of ten frames share 800 ms, so a frame lasts 800 / 40 = 20 ms.
TEST_F(AnimButtonTest, PlaysFourLoopsOfTenFramesInTheDuration) {
    m_button.Play(0, 800, 0, 4, true);
    EXPECT_EQ(m_button.GetFrameTime(), 20);
    TickAfter(20);
    EXPECT_EQ(m_button.GetCurrentFrame(), 0) << "a frame steps only after more than its time";
    std::vector<int32_t> frames;
    for (int tick = 0; tick < 40; ++tick) {
        EXPECT_EQ(m_button.GetPlayingSet(), 0) << tick;
        // The 20 ms already waited need just 1 more to pass the limit; each later frame needs 21.
        // That makes one step for each tick: frames[8] is 9, frames[9] wraps to 0, and the
        // fortieth step ends the play.
        TickAfter(tick == 0 ? 1 : 21);
        frames.push_back(m_button.GetCurrentFrame());
    }
    EXPECT_EQ(m_button.GetPlayingSet(), -1);
    EXPECT_EQ(frames[8], 9);
    EXPECT_EQ(frames[9], 0);
    EXPECT_EQ(frames[29], 0);
    // After the end the button goes back to showing the first frame of the set.
    EXPECT_EQ(m_button.GetCurrentTexture(), m_button.GetFrames().GetTexture(0, 0));
}

TEST_F(AnimButtonTest, AQueuedPlayFollowsFromItsFirstFrame) {
    m_button.Play(0, 100, 0, 1, true);  // 10 ms a frame
    // Without the immediate flag this play waits until set 0 has run its ten frames. It then
    // starts at frame 0 although 1 was asked for, with 200 / (3 x 2) = 33 ms a frame.
    m_button.Play(1, 200, 1, 3, false);
    EXPECT_EQ(m_button.GetCurrentSet(), 0);
    for (int tick = 0; tick < 10; ++tick)
        TickAfter(11);
    EXPECT_EQ(m_button.GetPlayingSet(), 1);
    EXPECT_EQ(m_button.GetCurrentFrame(), 0) << "its start frame is not used";
    EXPECT_EQ(m_button.GetRepeatsLeft(), 3);
    EXPECT_EQ(m_button.GetFrameTime(), 200 / (3 * 2));
}

TEST_F(AnimButtonTest, NothingPlaysWithoutSets) {
    m_button.Play(-1, 100, 0, 1, true);
    EXPECT_EQ(m_button.GetPlayingSet(), -1);
    m_button.Play(7, 100, 0, 1, true);
    EXPECT_EQ(m_button.GetPlayingSet(), 1) << "a set beyond the last is the last";
    CAnimButton empty;
    empty.Play(0, 100, 0, 1, true);
    EXPECT_EQ(empty.GetPlayingSet(), -1);
    // With no sets loaded a tick has no frame to step to and must simply return.
    empty.Tick();
}

// The click is latched on release, not on press, and reading WasClicked clears it.
TEST_F(AnimButtonTest, AClickIsReportedOnce) {
    m_button.OnMouseEnter(kMouseMove);
    m_button.OnMouse({1, 1, 0}, kMouseLeftHeld);
    EXPECT_FALSE(m_button.WasClicked());
    m_button.OnMouse({1, 1, 0}, kMouseLeftReleased);
    EXPECT_TRUE(m_button.WasClicked());
    EXPECT_FALSE(m_button.WasClicked());
    m_button.OnMouse({1, 1, 0}, kMouseLeftReleased);
    m_button.OnMouseLeave(kMouseMove);
    // The point lies outside the button. WasClicked has not been read since the last release, so a
    // latch that outlived the mouse leaving would show up here.
    m_button.OnMouse({50, 50, 0}, kMouseMove);
    EXPECT_FALSE(m_button.WasClicked()) << "the latch drops once the mouse has left";
}

TEST_F(AnimButtonTest, DirectTextureOffsetsFollowTheAlignments) {
    CDirectTextureBtn button;
    CMemoryTexture* texture = m_button.GetFrames().GetTexture(0, 0);  // 12 x 8
    ASSERT_TRUE(button.SetStateTexture(1, texture));
    ASSERT_TRUE(button.SetAnchor(1, {100, 50, 0}));
    struct Case {
        int32_t h, v, x, y;
    };
    // Horizontal codes 1 to 3 take nothing, the full width or half of it from the anchor: 100, 100
    // - 12 = 88, 100 - 6 = 94. Vertical codes 4 to 6 do the same with the height of 8: 50, 42, 46.
    for (const Case& c : {Case{1, 4, 100, 50}, Case{2, 5, 88, 42}, Case{3, 6, 94, 46}}) {
        ASSERT_TRUE(button.SetAlignment(1, c.h, c.v));
        Point3 offset{};
        ASSERT_TRUE(button.GetOffset(1, &offset));
        EXPECT_EQ(offset.x, c.x);
        EXPECT_EQ(offset.y, c.y);
    }
    // The two code ranges do not overlap, so a vertical code in the horizontal place is refused,
    // as are states outside the range.
    EXPECT_FALSE(button.SetAlignment(1, 4, 4));
    EXPECT_FALSE(button.SetAlignment(1, 1, 7));
    EXPECT_FALSE(button.SetAlignment(4, 1, 4));
    EXPECT_FALSE(button.SetStateTexture(-1, texture));
}

TEST_F(MenuTest, TheSlideRevealsRowsOverScrollMS) {
    CMenuBase::SwitchTo(&m_a, 1);
    ASSERT_EQ(CMenuBase::GetActive(), &m_a) << "with no menu in the area the menu opens";
    EXPECT_EQ(m_a.GetMenuState(), kMenuOpening);
    // A quarter of the 400 ms has passed, so a quarter of the 300 rows shows.
    TickAt(10100);
    EXPECT_EQ(m_a.GetSlideHeight(), 75);
    TickAt(10400);
    EXPECT_EQ(m_a.GetSlideHeight(), 300);
    EXPECT_EQ(m_a.GetMenuState(), kMenuOpening);
    // The slide reaches full height in one tick and the state changes in the next one, hence the
    // extra tick here and in the tests below.
    TickAt(10420);
    EXPECT_EQ(m_a.GetMenuState(), kMenuOpen);

    CMenuBase::SwitchTo(&m_a, 1);
    EXPECT_EQ(m_a.GetMenuState(), kMenuOpen) << "the same owner key does nothing";
    CMenuBase::SwitchTo(&m_a, 2);
    EXPECT_EQ(m_a.GetMenuState(), kMenuClosing) << "another key closes and reopens";
    TickAt(10820);
    EXPECT_EQ(m_a.GetSlideHeight(), 0);
    TickAt(10840);
    EXPECT_EQ(m_a.GetMenuState(), kMenuOpening);
    EXPECT_EQ(m_a.GetOwnerKey(), 2);
}

// Closing at 150 rows takes 200 ms, not 400, because the speed stays the same. The new menu waits
// as pending until the old one is gone.
TEST_F(MenuTest, SwitchingFromHalfOpenClosesFromThere) {
    CMenuBase::SwitchTo(&m_a, 1);
    TickAt(10200);
    ASSERT_EQ(m_a.GetSlideHeight(), 150);
    CMenuBase::SwitchTo(&m_b, 1);
    EXPECT_EQ(CMenuBase::GetPending(), &m_b);
    TickAt(10200);
    EXPECT_EQ(m_a.GetSlideHeight(), 150);
    TickAt(10300);
    EXPECT_EQ(m_a.GetSlideHeight(), 75);
    TickAt(10400);
    EXPECT_EQ(m_a.GetSlideHeight(), 0) << "closed in the time it had opened";
    TickAt(10420);
    EXPECT_EQ(CMenuBase::GetActive(), &m_b);
    EXPECT_FALSE(m_a.IsVisible());
    EXPECT_TRUE(m_b.IsVisible());
    EXPECT_EQ(m_b.GetMenuState(), kMenuOpening);
}

// The height must not jump when the direction turns. At 225 rows the reopening counts as 300 ms
// old, so the last 75 rows take the remaining 100 ms.
TEST_F(MenuTest, SwitchingBackToAClosingMenuReopensItFromItsHeight) {
    CMenuBase::SwitchTo(&m_a, 1);
    TickAt(10400);
    TickAt(10420);
    ASSERT_EQ(m_a.GetMenuState(), kMenuOpen);
    CMenuBase::SwitchTo(&m_b, 1);
    TickAt(10520);
    ASSERT_EQ(m_a.GetSlideHeight(), 225);
    CMenuBase::SwitchTo(&m_a, 1);
    EXPECT_EQ(m_a.GetMenuState(), kMenuOpening);
    EXPECT_EQ(CMenuBase::GetPending(), nullptr);
    TickAt(10520);
    EXPECT_EQ(m_a.GetSlideHeight(), 225);
    TickAt(10620);
    EXPECT_EQ(m_a.GetSlideHeight(), 300);
}

// Twice 250 ms in hundreds gives 500 / 100 = 5 repeats.
TEST_F(MenuTest, TheRowButtonRepeatsTwiceScrollMSInHundreds) {
    WritePicture("anim/r_0.tga", 4, 4, 0xFFFFFFFFu);
    WriteFile("scripts/row.ini", "[TEXCOL0]\nCount = 1\nFileMask0 = anim/r_*.tga\n");
    ASSERT_TRUE(CMenuBase::GetRowButton().GetFrames().LoadFromIni("./scripts/row.ini", 0));
    CMenuBase::SetScrollMS(250);
    CMenuBase::SwitchTo(&m_a, 1);
    EXPECT_EQ(CMenuBase::GetRowButton().GetRepeatsLeft(), 5);
    EXPECT_EQ(CMenuBase::GetRowButton().GetPlayingSet(), 0);
    TickAt(10250);
    TickAt(10270);
    EXPECT_EQ(m_a.GetMenuState(), kMenuOpen);
    EXPECT_EQ(CMenuBase::GetRowButton().GetPlayingSet(), -1) << "stopped when the slide ends";
}

// A scroll time of zero or less must not be divided by. Both ticks use the same time: the first
// gives the full height, the second moves the state to open.
TEST_F(MenuTest, WithoutScrollMSTheSlideEndsAtTheNextTick) {
    for (const int32_t ms : {0, -5}) {
        SCOPED_TRACE(ms);
        CMenuBase::SetScrollMS(ms);
        CMenuBase::SwitchTo(&m_a, ms);
        TickAt(10000);
        EXPECT_EQ(m_a.GetSlideHeight(), 300);
        TickAt(10000);
        EXPECT_EQ(m_a.GetMenuState(), kMenuOpen);
        // Unlike SwitchTo, this closes the menu at once, without a slide or a tick.
        CMenuBase::CloseActive();
        EXPECT_EQ(m_a.GetMenuState(), kMenuClosed);
    }
}

TEST_F(MenuTest, SwitchingToNoMenuClosesTheAreaAndOpensNothing) {
    CMenuBase::SwitchTo(&m_a, 1);
    TickAt(10400);
    TickAt(10420);
    CMenuBase::SwitchTo(&m_b, 1);
    // Replaces the pending m_b with nothing, while m_a goes on closing.
    CMenuBase::SwitchTo(nullptr, 0);
    EXPECT_EQ(CMenuBase::GetPending(), nullptr);
    TickAt(10820);
    TickAt(10840);
    EXPECT_EQ(m_a.GetMenuState(), kMenuClosed);
    EXPECT_EQ(m_b.GetMenuState(), kMenuClosed);
    // The closed menu stays the active one, so a caller must check its state to know whether a
    // menu is open.
    EXPECT_EQ(CMenuBase::GetActive(), &m_a);
}

TEST_F(MenuTest, ALargerMenuGetsALargerSlideTexture) {
    CMenuBase::SwitchTo(&m_a, 1);
    CMemoryTexture* first = CMenuBase::GetSlideTexture();
    ASSERT_NE(first, nullptr);
    m_b.SetSize(260, 420, 1);
    // No tick has passed since m_a began to open, so it has no rows to slide away and two ticks at
    // the same time are enough to bring in m_b.
    CMenuBase::SwitchTo(&m_b, 1);
    TickAt(10000);
    TickAt(10000);
    ASSERT_EQ(CMenuBase::GetActive(), &m_b);
    TextureInfoRecord info{};
    dod_GetTextureInfo(CMenuBase::GetSlideTexture(), &info);
    // The shared texture must cover the whole of the larger menu, 260 x 420, although it was first
    // made for one of 200 x 300.
    EXPECT_EQ(info.width, 260);
    EXPECT_EQ(info.height, 420);
}
