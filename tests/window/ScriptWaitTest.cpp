// A script's wait: the events after it are held while its file is missing, however many frames
// go by, and once the file is there they come as many frames after the release as they stood
// after the wait.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/DisplayWindow.h"
#include "platform/InputScript.h"
#include "platform/WindowMessages.h"

using namespace kvplat;

namespace {

std::vector<uintptr_t> g_keys;

intptr_t KeepKeys(DisplayWindow*, uint32_t message, uintptr_t wParam, intptr_t) {
    if (message == WM_KEYDOWN)
        g_keys.push_back(wParam);
    return 0;
}

class ScriptWait : public ::testing::Test {
protected:
    void SetUp() override {
        ClearWindowMessages();
        m_window = CreateDisplayWindow("game", 8, 8);
        ASSERT_TRUE(m_window);
        SetWindowProc(m_window, &KeepKeys);
        g_keys.clear();
        m_file =
            (std::filesystem::temp_directory_path() / ("kv-wait-" + std::to_string(::getpid()))).string();
        std::filesystem::remove(m_file);
        std::vector<ScriptEvent> events;
        std::string error;
        ASSERT_TRUE(ParseInputScript("1 key 0x41\n2 wait " + m_file + "\n5 key 0x42\n", &events, &error))
            << error;
        SetInputScript(std::move(events));
    }
    void TearDown() override {
        ClearInputScript();
        DestroyDisplayWindow(m_window);
        ClearWindowMessages();
        std::filesystem::remove(m_file);
    }
    // One frame presented, then the messages it brought dispatched.
    void Frame() {
        const uint32_t pixels[64] = {};
        ASSERT_TRUE(PresentWindowPixels(m_window, pixels, 8, 8));
        WindowMessage m;
        while (PeekWindowMessage(&m, PM_REMOVE))
            DispatchWindowMessage(&m);
    }
    DisplayWindow* m_window = nullptr;
    std::string m_file;
};

TEST_F(ScriptWait, HoldsTheLaterEventsUntilItsFileExistsThenCountsFromThere) {
    for (int i = 0; i < 30; ++i)
        Frame();
    ASSERT_EQ(g_keys, std::vector<uintptr_t>{0x41})
        << "the event after the wait came while its file was missing";
    std::FILE* f = std::fopen(m_file.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    // Released at the next frame; the key stood three frames after the wait.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(g_keys.size(), 1u) << "the held frames were counted as script frames";
    Frame();
    Frame();
    EXPECT_EQ(g_keys, (std::vector<uintptr_t>{0x41, 0x42}));
    EXPECT_EQ(PendingScriptEvents(), 0u);
}

}  // namespace
