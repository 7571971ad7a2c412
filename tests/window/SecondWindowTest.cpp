// A second window of the program beside the game's (the debug window): its timers on the
// test clock, its frames shown as given, its size following the desktop window, the hit test
// when the pointer comes over it, and the system cursor.
#include <gtest/gtest.h>

#include <vector>

#include "platform/DisplayWindow.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"

using namespace kvplat;

namespace {

// Two windows share one window procedure, which appends what it receives to g_got, with the window
// kept so a test can tell who got a message. A test injects events or advances the test clock,
// calls Pump to dispatch the queue, and checks the list Pump hands over. Queue and clock belong to
// the whole process, so SetUp and TearDown reset both.
struct Message {
    DisplayWindow* window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};
std::vector<Message> g_got;

intptr_t Keep(DisplayWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    g_got.push_back({window, message, wParam, lParam});
    return 0;
}

class SecondWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is set before any timer exists, so due times count from 1000. g_got is cleared
        // last, so nothing recorded while the windows were made reaches a test.
        ClearWindowMessages();
        UseTestClock(true, 1000);
        m_game = CreateDisplayWindow("game", 320, 240);
        m_second = CreateDisplayWindow("second", 200, 100);
        ASSERT_TRUE(m_game && m_second);
        SetWindowProc(m_game, &Keep);
        SetWindowProc(m_second, &Keep);
        SetWindowFollowsSize(m_second, true);
        g_got.clear();
    }
    void TearDown() override {
        // The timer test destroys this window itself and leaves the pointer null, so the call then
        // gets null.
        DestroyDisplayWindow(m_second);
        DestroyDisplayWindow(m_game);
        UseTestClock(false);
        ClearWindowMessages();
    }
    // Dispatches everything queued; the messages each window's procedure got, in order.
    std::vector<Message> Pump() {
        WindowMessage m;
        while (PeekWindowMessage(&m, PM_REMOVE))
            DispatchWindowMessage(&m);
        std::vector<Message> out;
        // The swap leaves g_got empty, so the next Pump returns only what came since.
        out.swap(g_got);
        return out;
    }
    int Timers(const std::vector<Message>& got, uint32_t id) {
        int n = 0;
        for (const Message& m : got)
            n += m.window == m_second && m.message == WM_TIMER && m.wParam == id;
        return n;
    }

    DisplayWindow* m_game = nullptr;
    DisplayWindow* m_second = nullptr;
};

TEST_F(SecondWindowTest, TimersTickOnTheClockOncePerPeriod) {
    // Success returns the timer's id; an id of 0 or a null window is refused with 0.
    EXPECT_EQ(SetWindowTimer(m_second, 45054, 1000), 45054u);
    EXPECT_EQ(SetWindowTimer(m_second, 0, 1000), 0u);
    EXPECT_EQ(SetWindowTimer(nullptr, 5, 1000), 0u);
    // Set at 1000 with a period of 1000, the timer is silent at 1999 and ticks at 2000.
    AdvanceTestClock(999);
    EXPECT_EQ(Timers(Pump(), 45054), 0);
    AdvanceTestClock(1);
    EXPECT_EQ(Timers(Pump(), 45054), 1);
    // Periods that pass while nobody takes the messages leave one waiting, not many.
    AdvanceTestClock(1000);
    // Peeking without removing lets the tick due at 3000 be queued but leaves it there; at 4000
    // the next one must not add a second.
    PeekWindowMessage(nullptr, PM_NOREMOVE);
    AdvanceTestClock(1000);
    EXPECT_EQ(Timers(Pump(), 45054), 1);
    // The tick of 5000 is due but not yet taken, and killing the timer must suppress it too.
    AdvanceTestClock(1000);
    ASSERT_TRUE(KillWindowTimer(m_second, 45054));
    EXPECT_EQ(Timers(Pump(), 45054), 0);
    EXPECT_FALSE(KillWindowTimer(m_second, 45054));
    // A window that goes takes its timers with it.
    SetWindowTimer(m_second, 9, 10);
    DestroyDisplayWindow(m_second);
    m_second = nullptr;
    AdvanceTestClock(100);
    EXPECT_TRUE(Pump().empty());
}

TEST_F(SecondWindowTest, FramesAreShownAsGivenAndTheSizeFollowsTheWindow) {
    // Rows run from the top, three pixels each: (2, 1) is index 5 and (1, 0) is index 1. The
    // values carry no alpha and read back opaque.
    const std::vector<uint32_t> pixels = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x000000};
    // The frame takes the picture's 3 x 2 size, not the window's 200 x 100.
    ASSERT_TRUE(PresentWindowPixels(m_second, pixels.data(), 3, 2));
    PresentedFrame frame;
    ASSERT_TRUE(ReadPresentedFrame(m_second, &frame));
    EXPECT_EQ(frame.width, 3);
    EXPECT_EQ(frame.height, 2);
    EXPECT_EQ(frame.Pixel(2, 1), 0xFF000000u);
    EXPECT_EQ(frame.Pixel(1, 0), 0xFF445566u);
    EXPECT_EQ(frame.presentCount, 1u);
    EXPECT_FALSE(PresentWindowPixels(m_second, pixels.data(), 0, 2));

    InjectResize(m_second, 640, 480);
    InjectResize(m_game, 1000, 700);
    const std::vector<Message> got = Pump();
    ASSERT_EQ(got.size(), 1u) << "only the window that follows its size hears of it";
    EXPECT_EQ(got[0].message, WM_SIZE);
    // Width is in the low 16 bits and height in the high 16.
    EXPECT_EQ(uint32_t(got[0].lParam), 640u | (480u << 16));
    int32_t w = 0, h = 0;
    GetClientSize(m_second, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    GetClientSize(m_game, &w, &h);
    EXPECT_EQ(w, 320) << "the game's frame keeps its size and is scaled";

    SetWindowPosition(m_second, 0, 0);
    int32_t x = -1, y = -1;
    ASSERT_TRUE(GetWindowPosition(m_second, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(SecondWindowTest, ThePointerComingOverTheWindowIsHitTestedOnce) {
    // Only the first move onto the second window asks for a hit test, so the message carries 5, 6
    // and not 7, 8.
    InjectPointer(m_second, 5, 6);
    InjectPointer(m_second, 7, 8);
    InjectPointer(m_game, 1, 1);
    int hits = 0;
    for (const Message& m : Pump())
        if (m.message == WM_NCHITTEST) {
            ++hits;
            EXPECT_EQ(m.window, m_second);
            EXPECT_EQ(uint32_t(m.lParam), 5u | (6u << 16));
        }
    EXPECT_EQ(hits, 1);
}

TEST_F(SecondWindowTest, KeyRepeatsCountAboveOne) {
    InjectKey(m_second, 0x25, true);
    InjectKeyRepeat(m_second, 0x25);
    const std::vector<Message> got = Pump();
    ASSERT_EQ(got.size(), 2u);
    // The low 16 bits hold the repeat count: 1 for the press, 2 for a repeat.
    EXPECT_EQ(got[0].lParam & 0xFFFF, 1);
    EXPECT_EQ(got[1].lParam & 0xFFFF, 2);
    EXPECT_EQ(got[1].window, m_second);
}

TEST_F(SecondWindowTest, TheSystemCursorCanBeShown) {
    ShowSystemCursor(false);
    EXPECT_FALSE(IsSystemCursorShown());
    ShowSystemCursor(true);
    EXPECT_TRUE(IsSystemCursorShown());
}

}  // namespace
