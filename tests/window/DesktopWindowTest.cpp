// The window layer on a real desktop (run by ctest under xvfb-run; skipped headless).
#include <gtest/gtest.h>

#include <functional>

#include "SkipOutsideCi.h"
#include "platform/DisplayWindow.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"

using namespace kvplat;

namespace {

std::vector<WindowMessage> g_got;

intptr_t Keep(DisplayWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    WindowMessage m;
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    g_got.push_back(m);
    return 0;
}

// Pumps until a received message satisfies the test, for at most two seconds.
bool PumpUntil(const std::function<bool(const WindowMessage&)>& wanted) {
    for (uint32_t start = TimeGetTime(); TimeGetTime() - start < 2000; Sleep(10)) {
        g_got.clear();
        PumpWindowMessages();
        for (const WindowMessage& m : g_got)
            if (wanted(m))
                return true;
    }
    return false;
}

}  // namespace

// The desktop's own events come through the queue: the first exposure repaints, and the pointer
// reads, warps and moves in frame pixels. (Full screen needs a window manager, which the
// in-memory X server lacks; the letterboxed mapping is checked apart.)
TEST(DesktopWindow, ThePointerMovesInFramePixels) {
    if (IsHeadless())
        GTEST_SKIP() << "needs a display";
    DisplayWindow* w = CreateDisplayWindow("desktop", 800, 600);
    if (!w)
        KV_SKIP_OUTSIDE_CI("no display to open a window on");
    ASSERT_FALSE(IsMemoryWindow(w));
    SetWindowProc(w, &Keep);
    ShowDisplayWindow(w, true);
    EXPECT_TRUE(PumpUntil([](const WindowMessage& m) { return m.message == WM_PAINT; }));

    int32_t cw = 0, ch = 0;
    ASSERT_TRUE(GetClientSize(w, &cw, &ch));
    EXPECT_EQ(cw, 800);
    EXPECT_EQ(ch, 600);

    for (const auto& [x, y] : {std::pair{10, 590}, std::pair{799, 0}, std::pair{123, 456}}) {
        SetCursorClientPos(w, x, y);
        const intptr_t at = intptr_t(uint32_t(x) | uint32_t(y) << 16);
        EXPECT_TRUE(PumpUntil([&](const WindowMessage& m) {
            return m.message == WM_MOUSEMOVE && m.lParam == at;
        })) << x
            << "," << y;
        int32_t rx = -1, ry = -1;
        ASSERT_TRUE(GetCursorClientPos(w, &rx, &ry));
        EXPECT_EQ(rx, x);
        EXPECT_EQ(ry, y);
    }
    DestroyDisplayWindow(w);
    ClearWindowMessages();
}
