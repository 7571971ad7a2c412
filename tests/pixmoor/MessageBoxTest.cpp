/*
 * Checks how the library reports errors to the user and how it counts memory. A message goes to
 * the active screen's handler if one is set, otherwise to a platform dialog, which a headless run
 * records in a sink that the tests read; one switch silences both direct texts and texts from the
 * message table. The memory counters are static, so they can be set and read without the watch
 * window, which opens only when the setting asks for it and a display is available.
 */
#include "pixmoor/device2d/core/MessageBox.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/core/MemoryWatch.h"
#include "pixmoor/device2d/core/MessageTable.h"
#include "platform/Dialog.h"

#include <gtest/gtest.h>

#include "SkipOutsideCi.h"

#include <cstdlib>
#include <string>

namespace {

// The switch is process-wide, so it is set on both sides: one test leaves it at 5.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        kvplat::ClearDialogSink();
        dod_EnableMessageBoxes(1);
    }
    void TearDown() override { dod_EnableMessageBoxes(1); }
};

TEST_F(MessageBoxTest, ShownWithTheDodCaptionAsASystemModalError) {
    EXPECT_NE(dod_MessageBox("Something failed"), 0);
    auto boxes = kvplat::GetDialogSink();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "DOD");
    EXPECT_EQ(boxes[0].text, "Something failed");
    EXPECT_EQ(boxes[0].kind, kvplat::MB_KIND_SYSTEMMODAL | kvplat::MB_KIND_ERROR);
}

TEST_F(MessageBoxTest, SwitchedOffReturnsZeroAndShowsNothing) {
    // The call returns the value it was given, not the one before: the switch stood at 1 and the
    // answer is 0. Further down, 5 switches the boxes on just as 1 does.
    EXPECT_EQ(dod_EnableMessageBoxes(0), 0);
    EXPECT_EQ(dod_MessageBox("hidden"), 0);
    EXPECT_EQ(ShowLibraryMessage(19), 0);
    EXPECT_TRUE(kvplat::GetDialogSink().empty());
    EXPECT_EQ(dod_EnableMessageBoxes(5), 5);
    EXPECT_NE(dod_MessageBox("shown"), 0);
    EXPECT_EQ(kvplat::GetDialogSink().size(), 1u);
}

TEST_F(MessageBoxTest, ActiveScreenShowsTheBoxItself) {
    // The handler lambda captures nothing, so it counts through a static, which is set back to 0
    // for repeated runs.
    static int calls = 0;
    calls = 0;
    SetScreenMessageBoxHandler([](const char* text, const char* caption, uint32_t type) {
        ++calls;
        EXPECT_STREQ(text, "via screen");
        EXPECT_STREQ(caption, "DOD");
        EXPECT_EQ(type, kMessageBoxType);
        return 7;
    });
    EXPECT_EQ(dod_MessageBox("via screen"), 7);
    // Removed before the checks, so that later messages reach the platform dialog again.
    SetScreenMessageBoxHandler(nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(kvplat::GetDialogSink().empty());
}

TEST(MessageTable, IndexesAreClamped) {
    EXPECT_STREQ(GetMessageText(-5), "");
    // Too high an index falls back to the last entry, 32.
    EXPECT_STREQ(GetMessageText(40), GetMessageText(32));
    EXPECT_STREQ(GetMessageText(19), "Error in gl.cfg\nBEGIN without matching END");
    EXPECT_STREQ(GetMessageText(6), "pszAdapterString is invalid");
}

TEST(MemoryWatch, CountersKeepCurrentAndHighest) {
    CMemoryWatchDialog::ResetCounters();
    CMemoryWatchDialog::SetCacheMemory(5000);
    CMemoryWatchDialog::SetCacheMemory(3000);
    MemoryCounter cache = CMemoryWatchDialog::GetCacheMemory();
    EXPECT_EQ(cache.current, 3000);
    EXPECT_EQ(cache.highest, 5000);
    EXPECT_EQ(CMemoryWatchDialog::FormatCounter(cache), "3000  /  5000");
    // The counters are independent of each other.
    CMemoryWatchDialog::SetSystemMemory(10);
    CMemoryWatchDialog::SetVideoMemory(20);
    CMemoryWatchDialog::SetGeometryMemory(30);
    // Zero lowers only the current value; the highest stays at 30.
    CMemoryWatchDialog::SetGeometryMemory(0);
    EXPECT_EQ(CMemoryWatchDialog::GetSystemMemory().highest, 10);
    EXPECT_EQ(CMemoryWatchDialog::GetVideoMemory().current, 20);
    EXPECT_EQ(CMemoryWatchDialog::GetGeometryMemory().current, 0);
    EXPECT_EQ(CMemoryWatchDialog::GetGeometryMemory().highest, 30);
    EXPECT_EQ(CMemoryWatchDialog::GetCacheMemory().highest, 5000);
}

TEST(MemoryWatch, NoWindowWithoutTheSettingOrWhenHeadless) {
    ResetGlSettings();
    CreateMemoryWatchDialog();
    EXPECT_EQ(g_MemoryWatch, nullptr);
    g_GlSettings.ShowMemWatch = 1;
    CreateMemoryWatchDialog();  // headless: the window cannot be made, so no object stays
    EXPECT_EQ(g_MemoryWatch, nullptr);
    CMemoryWatchDialog::SetSystemMemory(42);
    EXPECT_EQ(CMemoryWatchDialog::GetSystemMemory().current, 42);
    DestroyMemoryWatchDialog();
    ResetGlSettings();
}

TEST(MemoryWatch, WindowOnADisplayShowsTheCounters) {
    const char* headless = std::getenv("KORVALEN_HEADLESS");
    const std::string saved = headless ? headless : "";
    setenv("KORVALEN_HEADLESS", "0", 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ResetGlSettings();
    g_GlSettings.ShowMemWatch = 1;
    CreateMemoryWatchDialog();
    CMemoryWatchDialog* first = g_MemoryWatch;
    CreateMemoryWatchDialog();  // only one window
    // Noted before the window is destroyed, because the pointer is null afterwards and the skip
    // below depends on it.
    const bool made = g_MemoryWatch != nullptr;
    // Also holds when no window could be made, as both pointers are then null.
    EXPECT_EQ(g_MemoryWatch, first);
    if (made) {
        EXPECT_TRUE(g_MemoryWatch->HasWindow());
        CMemoryWatchDialog::SetVideoMemory(1234);  // refreshes the window
    }
    DestroyMemoryWatchDialog();
    EXPECT_EQ(g_MemoryWatch, nullptr);
    ResetGlSettings();
    unsetenv("SDL_VIDEODRIVER");
    if (headless)
        setenv("KORVALEN_HEADLESS", saved.c_str(), 1);
    else
        unsetenv("KORVALEN_HEADLESS");
    if (!made)
        KV_SKIP_OUTSIDE_CI("no window can be opened on this SDL's dummy display");
    // The counter outlives the window that displayed it.
    EXPECT_EQ(CMemoryWatchDialog::GetVideoMemory().current, 1234);
}

}  // namespace
