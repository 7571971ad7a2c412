#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsBinding.h"
#include "FakeLibrary.h"
#include "pixmoor/device2d/core/DodTypes.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class DisplayModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_GraphicsConfig = GraphicsConfig{};
        g_GraphicsConfig.dllName = KV_FAKE_COMPLETE;
        g_GraphicsConfig.width = 800;
        g_GraphicsConfig.height = 600;
        g_GraphicsConfig.colourDepth = 16;
        ASSERT_TRUE(StartGraphics(g_GraphicsConfig));
        ASSERT_TRUE(window.Create(g_GraphicsConfig, 800, 600, "test"));
        // The loop variable is a reference to the pointer, so this fills the global array itself;
        // the test later expects one reset for each region.
        for (CClipRegion*& clipper : g_BackBufferClippers)
            clipper = dod_GetRectClipper();
        // Comes last, so calls made during the set-up are not counted.
        fake.Reset();
    }
    void TearDown() override {
        // The variable belongs to the whole process and would make later tests fail to open their
        // screen.
        unsetenv("KVFAKE_SCREEN_FAILS");
        StopGraphics();
        window.Destroy();
    }
    // The library must get the whole screen from 0, 0 to the new size, with the same two floats in
    // each mode.
    void ExpectDimensions(int32_t width, int32_t height) {
        int32_t ints[4];
        float floats[2];
        fake.Dimensions(ints, floats);
        EXPECT_EQ(ints[0], 0);
        EXPECT_EQ(ints[1], 0);
        EXPECT_EQ(ints[2], width);
        EXPECT_EQ(ints[3], height);
        EXPECT_EQ(floats[0], 1.0f);
        EXPECT_EQ(floats[1], 1000.0f);
    }
    FakeLibrary fake{KV_FAKE_COMPLETE};
    CGameWindow window;
};

TEST_F(DisplayModeTest, TheFirstCallOpensTheScreenAndLaterCallsSwitchIt) {
    ASSERT_TRUE(SetDisplayMode(window.GetWindow(), g_GraphicsConfig));
    EXPECT_TRUE(IsScreenOpened());
    EXPECT_EQ(fake.Calls("dod_InitScreen"), 1);
    ExpectDimensions(800, 600);
    EXPECT_EQ(g_ScreenWidth, 800);
    EXPECT_EQ(GetMouseConfinement().right, 800);

    // 799, 599 is the last pixel of the first mode and lies outside 640 by 480, so the switch has
    // to move it. The last back buffer is chosen to make the return to 0 visible.
    g_MouseX = 799;
    g_MouseY = 599;
    g_CurrentBackBuffer = BACK_BUFFER_COUNT - 1;
    g_GraphicsConfig.width = 640;
    g_GraphicsConfig.height = 480;
    ASSERT_TRUE(SetDisplayMode(window.GetWindow(), g_GraphicsConfig));
    // The counters were not reset in between, so 1 is the total over both calls.
    EXPECT_EQ(fake.Calls("dod_InitScreen"), 1);
    EXPECT_EQ(fake.Calls("dod_SwitchScreenMode"), 1);
    EXPECT_EQ(fake.Calls("dod_ResetClipper"), BACK_BUFFER_COUNT) << "every back buffer's clip region emptied";
    EXPECT_EQ(g_CurrentBackBuffer, 0);
    ExpectDimensions(640, 480);
    EXPECT_EQ(g_ScreenHeight, 480);
    // The mouse is held inside the new mode.
    EXPECT_EQ(g_MouseX, 639);
    EXPECT_EQ(g_MouseY, 479);
}

TEST_F(DisplayModeTest, AModeThatCannotBeSetChangesNothing) {
    ASSERT_TRUE(SetDisplayMode(window.GetWindow(), g_GraphicsConfig));
    setenv("KVFAKE_SCREEN_FAILS", "1", 1);
    // The record already holds 1024 by 768 when the call fails; what must stay at the old mode is
    // the screen size and the mouse confinement.
    g_GraphicsConfig.width = 1024;
    g_GraphicsConfig.height = 768;
    EXPECT_FALSE(SetDisplayMode(window.GetWindow(), g_GraphicsConfig));
    EXPECT_EQ(g_ScreenWidth, 800);
    EXPECT_EQ(GetMouseConfinement().bottom, 600);
}

}  // namespace
