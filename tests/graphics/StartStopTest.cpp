#include "2DLib/Graphics.h"
#include "2DLib/GraphicsBinding.h"
#include "FakeLibrary.h"
#include "TestFolder.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class StartStopTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_GraphicsConfig = GraphicsConfig{};
        kvplat::SetScreenSaverEnabled(true);
        fake.Reset();
    }
    void TearDown() override {
        StopGraphics();
        unsetenv("KVFAKE_INIT_FAILS");
        g_GraphicsConfig = GraphicsConfig{};
    }
    FakeLibrary fake{KV_FAKE_COMPLETE};
};

TEST_F(StartStopTest, AFailedHardwareStartUnloadsTheLibraryAndStopGivesTheScreenSaverBack) {
    setenv("KVFAKE_INIT_FAILS", "1", 1);
    g_GraphicsConfig.dllName = KV_FAKE_COMPLETE;
    EXPECT_FALSE(StartGraphics(g_GraphicsConfig));
    EXPECT_FALSE(g_GraphicsConfig.started);
    EXPECT_EQ(GetGraphicsModule(), nullptr);
    EXPECT_EQ(fake.Calls("dod_CleanUp"), 1);
    EXPECT_EQ(fake.Calls("dod_ShotDown"), 1);
    // Held off in every case, given back by the stop.
    EXPECT_FALSE(kvplat::IsScreenSaverEnabled());
    StopGraphics();
    EXPECT_TRUE(kvplat::IsScreenSaverEnabled());
}

TEST_F(StartStopTest, StopFreesEveryBackBufferClipperAndRestoresTheSaverAsItWas) {
    // Both states are tried, because a stop that simply switched the saver on would pass with true
    // alone.
    for (bool saverWasOn : {true, false}) {
        kvplat::SetScreenSaverEnabled(saverWasOn);
        g_GraphicsConfig = GraphicsConfig{};
        g_GraphicsConfig.dllName = KV_FAKE_COMPLETE;
        ASSERT_TRUE(StartGraphics(g_GraphicsConfig));
        EXPECT_TRUE(g_GraphicsConfig.started);
        EXPECT_FALSE(kvplat::IsScreenSaverEnabled());
        // Taken by reference, so every slot of the global array gets a clipper of its own for the
        // stop to free.
        for (CClipRegion*& clipper : g_BackBufferClippers)
            clipper = dod_GetRectClipper();
        // Clears the counts of the start, leaving only the frees made by StopGraphics.
        fake.Reset();
        StopGraphics();
        EXPECT_EQ(fake.Calls("dod_FreeRectClipper"), BACK_BUFFER_COUNT);
        for (CClipRegion* clipper : g_BackBufferClippers)
            EXPECT_EQ(clipper, nullptr);
        EXPECT_FALSE(g_GraphicsConfig.started);
        EXPECT_EQ(GetGraphicsModule(), nullptr);
        EXPECT_EQ(kvplat::IsScreenSaverEnabled(), saverWasOn);
    }
}

TEST_F(StartStopTest, ProbeLeavesTheLibraryUnloadedAndTheRealStartFollows) {
    TestFolder folder;
    folder.Write("gl.cfg", std::string("DLL=") + KV_GAME_DIR + "/libpixmoor.so\n");
    // The probe fills the same g_GraphicsConfig that the start below uses, so the library name
    // comes from gl.cfg.
    ASSERT_TRUE(ProbeGraphicsConfig(folder.Path().c_str(), g_GraphicsConfig));
    EXPECT_FALSE(g_GraphicsConfig.started);
    EXPECT_EQ(GetGraphicsModule(), nullptr);
    EXPECT_TRUE(kvplat::IsScreenSaverEnabled());
    ASSERT_TRUE(StartGraphics(g_GraphicsConfig));
    EXPECT_TRUE(g_GraphicsConfig.started);
    EXPECT_NE(GetGraphicsModule(), nullptr);
    // A second start of a started library stops it first.
    EXPECT_TRUE(StartGraphics(g_GraphicsConfig));
    // One stop is enough after two starts.
    StopGraphics();
    EXPECT_EQ(GetGraphicsModule(), nullptr);
    EXPECT_TRUE(kvplat::IsScreenSaverEnabled());
}

}  // namespace
