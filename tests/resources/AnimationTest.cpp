// Animations: the set shown follows the timer, parts are cut from registered textures, and a
// part without a texture is drawn as a bevelled frame.
#include "2DLib/Animation2D.h"
#include "2DLib/TextureRegistry.h"
#include "ResourceFixture.h"
#include "common/FrameClock.h"
#include "files/IniCache.h"

#include <gtest/gtest.h>

namespace {

// Builds a small two-colour picture and an ini file of tiny animations, then moves FrameClock by
// hand and checks which set C2DAnimation picks and which pixels reach the frame. The ini text ties
// the pieces together: an ANIM section names its timer section and, part by part, the texture and
// sub-rectangle to cut. Drawing tests go through DrawAt, which sets the time, clears, renders and
// presents. The clock is shared state, so the fixture puts it back to 0 around each test.
constexpr uint32_t kBack = 0x102030;
// These colours carry no alpha: 0xFF000000 is added where they are drawn or cleared, and masked
// off again when a pixel is compared.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

// Three sets at 100, 50: texture 100's left half; its two halves swapped side by side; and a
// 16 x 8 part of a texture that does not exist. The timer has the points 0, 100, 200.
const char* const kAnimIni = "[TEX100]\nTextureFile = pics/halves.tga\nUseAlpha = no\nCount = 2\n"
                             "OffsetNSize0 = 0 0 32 32\nOffsetNSize1 = 32 0 32 32\n"
                             "[TIMER1]\nCount = 2\nTimes = 100 200\n"
                             "[ANIM1]\nCount = 3\nFrameCount0 = 1\nFrame0 = 100 0 0 0 0 32 32 0\n"
                             "FrameCount1 = 2\nFrame1 = 100 1 0 0 0 32 32 0, 100 0 32 0 9 32 32 9\n"
                             "FrameCount2 = 1\nFrame2 = 999 0 0 0 0 16 8 0\n"
                             "TimerCount = 1\nTimers = anim.ini other.ini\nTimerIDs = 1\nPos = 100 50\n"
                             "[ANIM2]\nCount = 3\nTimerCount = 1\nTimers = anim.ini\nTimerIDs = 9\n"
                             "[ANIM3]\nCount = 1\nFrameCount0 = 1\nFrame0 = 100 -1 0 0 0 16 8 0\n"
                             "TimerCount = 1\nTimers = anim.ini\nTimerIDs = 1\nPos = 100 50\n";

class AnimationTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        FrameClock::Set(0);
        // The picture's left 32 columns are red and the right 32 blue, so a pixel's colour tells
        // which sub-rectangle it was cut from. Picture and ini file must both exist before texture
        // 100 is registered from them.
        WritePicture("pics/halves.tga", SolidPicture(64, 32, 0xFF000000 | kRed, 0xFF000000 | kBlue));
        WriteFile("anim.ini", kAnimIni);
        ASSERT_TRUE(g_TextureRegistry.AddTexture("anim.ini", 100));
    }
    void TearDown() override {
        FrameClock::Set(0);
        ResourceTest::TearDown();
    }
    // The animation drawn at the clock time on a cleared frame.
    kvplat::PresentedFrame DrawAt(C2DAnimation& animation, uint32_t time) {
        FrameClock::Set(time);
        Clear(0xFF000000 | kBack);
        // Clipping mode 0 holds for this one render; the mode found before is put back, so drawing
        // here does not change it for later calls.
        const int32_t oldMode = dod_Set2dClippingMode(0);
        animation.Render(-1);
        dod_Set2dClippingMode(oldMode);
        return Present();
    }
};

TEST_F(AnimationTest, SetFollowsTheTimerAndStaysInRange) {
    C2DAnimation animation;
    ASSERT_TRUE(animation.LoadFromIni("anim.ini", 1));
    EXPECT_EQ(animation.GetSetCount(), 3);
    EXPECT_TRUE(animation.IsVisible());
    EXPECT_FALSE(animation.IsEnabled());
    animation.SetRunning(true, false);
    // The expected sets fit the nearest timer point: 20 lies nearest 0, 60 nearest 100, 160
    // nearest 200. The order matters: 250 runs past the end and stops the animation, so going back
    // to 20 still shows set 2.
    for (const auto& [time, set] : {std::pair{20u, 0}, {60u, 1}, {160u, 2}, {250u, 2}, {20u, 2}}) {
        FrameClock::Set(time);
        EXPECT_EQ(animation.GetCurrentSet(), set) << time;
    }
    EXPECT_FALSE(animation.IsRunning()) << "stopped at its end";

    // TIMER9 does not exist: the animation loads, and its timer without points still
    // selects one of its sets.
    C2DAnimation untimed;
    ASSERT_TRUE(untimed.LoadFromIni("anim.ini", 2));
    EXPECT_EQ(untimed.GetTimer().GetPointCount(), 0u);
    EXPECT_EQ(untimed.GetCurrentSet(), 2);
    // ANIM2 gives no frames for its three sets, yet drawing it still records set 2 as the last one
    // drawn.
    DrawAt(untimed, 0);
    EXPECT_EQ(untimed.GetLastDrawnSet(), 2);
}

TEST_F(AnimationTest, PartsAreCutFromTheirTexturesOrFramed) {
    C2DAnimation animation;
    ASSERT_TRUE(animation.LoadFromIni("anim.ini", 1));
    animation.SetRunning(true, false);
    struct Case {
        uint32_t time;
        int32_t x, y;
        uint32_t colour;
    };
    // With the position at 100, 50, set 0 fills x 100 to 131, so 131 is red and 132 background.
    // Set 1 puts blue there and red from 132 to 163. Set 2 is a 16 x 8 frame ending at 115, 57:
    // light on top and left, black on the right and bottom, which also take the corners 115, 50
    // and 100, 57, with the background left showing inside.
    const Case cases[] = {
        {20, 110, 60, kRed},      {20, 131, 60, kRed},      {20, 132, 60, kBack},
        {20, 99, 60, kBack},      {60, 110, 60, kBlue},     {60, 131, 81, kBlue},
        {60, 132, 60, kRed},      {60, 163, 81, kRed},      {60, 164, 60, kBack},
        {160, 100, 50, 0xAAAAAA}, {160, 108, 50, 0xAAAAAA}, {160, 100, 56, 0xAAAAAA},
        {160, 115, 57, 0x000000}, {160, 115, 50, 0x000000}, {160, 100, 57, 0x000000},
        {160, 108, 54, kBack},    {160, 116, 54, kBack},
    };
    // One running animation serves all cases, so their times must not fall: once it has stopped at
    // its end, it stays on set 2.
    for (const Case& c : cases) {
        const kvplat::PresentedFrame frame = DrawAt(animation, c.time);
        EXPECT_EQ(frame.Pixel(c.x, c.y) & 0xFFFFFF, c.colour) << c.time << " ms at " << c.x << ", " << c.y;
    }
    // A negative sub-rectangle index has no picture: the frame.
    C2DAnimation negative;
    ASSERT_TRUE(negative.LoadFromIni("anim.ini", 3));
    const kvplat::PresentedFrame frame = DrawAt(negative, 0);
    EXPECT_EQ(frame.Pixel(100, 50) & 0xFFFFFF, 0xAAAAAAu);
    EXPECT_EQ(frame.Pixel(108, 54) & 0xFFFFFF, kBack);
    // Texture 100 is still found for this part, so the frame comes from the index -1 and not from
    // a missing texture.
    EXPECT_EQ(negative.GetPart(0, 0, nullptr), g_TextureRegistry.Find(100));
}

TEST_F(AnimationTest, HiddenAnimationDrawsNothingAndDrawingRestoresTheLibraryState) {
    C2DAnimation animation;
    ASSERT_TRUE(animation.LoadFromIni("anim.ini", 1));
    animation.SetVisible(false);
    EXPECT_EQ(DrawAt(animation, 20).Pixel(110, 60) & 0xFFFFFF, kBack);
    EXPECT_EQ(animation.GetLastDrawnSet(), -1);
    animation.SetVisible(true);
    dod_SetRenderDest(-1);
    dod_SetConstantColor(0xFF010203u);
    animation.Draw(-1, {0, 0, 0});
    // Setting a constant colour returns the one before it, which shows that Draw left 0xFF010203
    // in place; the same call leaves opaque white behind.
    EXPECT_EQ(dod_SetConstantColor(0xFFFFFFFFu), 0xFF010203u);
}

TEST_F(AnimationTest, ChangedSetMakesTheWholeAnimationDirty) {
    C2DAnimation animation;
    ASSERT_TRUE(animation.LoadFromIni("anim.ini", 1));
    animation.SetRunning(true, false);
    FrameClock::Set(60);
    Point3 size{};
    animation.GetSize(&size);
    EXPECT_EQ(animation.GetCurrentSet(), 1);
    animation.GetSize(&size);
    // Set 1 is two parts of 32 x 32 side by side, hence 64 x 32.
    EXPECT_EQ(size, (Point3{64, 32, 0}));
    animation.AddDirtyToClip({});  // the first call after joining adds the whole area
    // Drawing makes set 1 the last one drawn, and the clearing drops the area added on joining.
    // What the next call adds can then come only from a change of set.
    DrawAt(animation, 60);
    animation.ClearDirtyRect();
    animation.AddDirtyToClip({});
    EXPECT_TRUE(animation.IsDirtyRectEmpty()) << "the set drawn is still the one to show";
    // Set 2 is only 16 x 8; the rectangle covers what set 1 drew too.
    FrameClock::Set(160);
    // This must come before set 2 is drawn, while the last drawn set is still 1. The larger
    // extents win, 64 over 16 and 32 over 8, and they count from the animation's own corner, not
    // from 100, 50 on the screen.
    animation.AddDirtyToClip({});
    DodRect dirty{};
    animation.GetDirtyRect(&dirty);
    EXPECT_EQ(dirty.right, 64);
    EXPECT_EQ(dirty.bottom, 32);
    animation.GetSize(&size);
    EXPECT_EQ(size, (Point3{16, 8, 0}));
}

TEST_F(AnimationTest, FailedLoadsLeaveAClearedHiddenAnimation) {
    // 2147483648 is one more than an int32_t can hold, while 100000 fits and so is not stopped by
    // the conversion alone.
    const char* const sections[] = {
        "[ANIM5]\nTimerCount = 1\n",
        "[ANIM5]\nCount = 2147483648\nTimerCount = 1\n",
        "[ANIM5]\nCount = 100000\nTimerCount = 1\n",
        "[ANIM5]\nCount = 1\nFrameCount0 = 100000\nTimerCount = 1\n",
        "[ANIM5]\nCount = 1\nFrameCount0 = -1\nTimerCount = 1\n",
        "[ANIM5]\nCount = 1\nFrameCount0 = 1\n",
        "[ANIM5]\nCount = 1\nFrameCount0 = 1\nTimerCount = 1\nTimerIDs =\n",
    };
    for (const char* section : sections) {
        WriteFile("bad.ini", section);
        // The same file name is rewritten in each round, so the cache is emptied to keep the
        // previous round's text from being used.
        g_IniCache.Clear();
        C2DAnimation animation;
        EXPECT_FALSE(animation.LoadFromIni("bad.ini", 5)) << section;
        // A successful load makes the animation visible, as the first test shows, so a failed one
        // must not leave it half set up and showing.
        EXPECT_FALSE(animation.IsVisible()) << section;
        EXPECT_EQ(animation.GetSetCount(), 0) << section;
        EXPECT_FALSE(animation.IsLoaded()) << section;
    }
}

}  // namespace
