#pragma once
// The game started headless in-process up to its session (graphics, window, fonts, cursors,
// the sound manager on the null device) with the main menu loaded from the game folder's
// "./scripts/options.ini", which makes every front-end screen. Frames are stepped by hand on
// the test clock and read back from the presented frame.
#include "ShellFixture.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/ScreenList.h"
#include "platform/DisplayWindow.h"
#include "shell/SessionLoop.h"
#include "shell/SoundManager.h"

#include <cstring>
#include <functional>

namespace kvtest {

class FrontEndTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        kvplat::UseTestClock(true, 0);
        m_app.SetCommandLine("/norescheck /nointro");
        ASSERT_TRUE(m_window.StartUp());
        StartSoundManager();
        ASSERT_TRUE(Menu().LoadFromIni("./scripts/options.ini", 0));
        std::memset(KeyStateTable, 0, sizeof KeyStateTable);
    }
    void TearDown() override {
        m_window.Shutdown();
        kvplat::UseTestClock(false);
        ShellTest::TearDown();
    }

    CMainMenuScreen& Menu() { return m_window.GetMainMenu(); }
    kvplat::DisplayWindow* Window() { return m_window.GetWindow(); }
    // One frame of the screen stack; its result.
    int32_t Step() { return g_ScreenList.Step(); }
    uint32_t Pixel(int32_t x, int32_t y) {
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        return frame.Pixel(x, y);
    }
    // Frames of 20 ms on the test clock.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            kvplat::AdvanceTestClock(20);
            Step();
        }
    }
    // Frames until the condition holds; false when it does not within the limit.
    bool FramesUntil(const std::function<bool()>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            Frames(1);
        }
        return done();
    }
    // A key pressed and let go since the last frame.
    void Press(uint32_t virtualKey) { KeyStateTable[virtualKey & 0xFF] = 1; }
    void MoveTo(int32_t x, int32_t y) { kvplat::InjectPointer(Window(), x, y); }
    void LeftButton(bool down) { kvplat::InjectButton(Window(), kvplat::VK_LBUTTON, down); }
    // A click on the widget as the mouse makes it; the frame's result.
    int32_t ClickOn(CDrawable& widget) {
        Point3 p{};
        widget.GetPosition(&p);
        MoveTo(p.x + widget.GetWidth() / 2, p.y + widget.GetHeight() / 2);
        Step();
        LeftButton(true);
        Step();
        LeftButton(false);
        return Step();
    }

    CMainWindow m_window;
    CGameApp m_app{&m_window};
};

// The channels of two colours differ by no more than the tolerance (the display is 16-bit).
inline bool Near(uint32_t a, uint32_t b, int tolerance = 12) {
    for (int shift : {0, 8, 16}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

}  // namespace kvtest
