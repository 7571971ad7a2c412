// The window layer's message queue, fed with synthetic events (headless).
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "platform/DisplayWindow.h"
#include "platform/WindowMessages.h"

using namespace kvplat;

namespace {

// Synthetic keys, text, pointer moves, focus changes and signals go into the queue, and the tests
// compare the messages that come out with exact lists. Record stores what the window procedure
// receives, Pump drains the queue and returns that log, and the log must be empty before each
// script for the lists to match. Held keys and buttons outlive a script, so a test has to release
// them before the next one. The last tests check the pointer mapping, text conversion and desktop
// key translation as plain functions, without a window.
struct Seen {
    uint32_t message;
    uintptr_t wParam;
    uint32_t lParam;
    int text;  // the key's character while a key-down is handled; -1 for other messages
    bool operator==(const Seen& o) const {
        return message == o.message && wParam == o.wParam && lParam == o.lParam && text == o.text;
    }
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
    // Decimal is restored before the character, so the text prints as -1 or 228 while the message
    // fields stay in hex.
    return os << "{0x" << std::hex << s.message << ", 0x" << s.wParam << ", 0x" << s.lParam << std::dec
              << ", " << s.text << "}";
}

std::vector<Seen> g_seen;

intptr_t Record(DisplayWindow*, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    // KeyToChar is asked here, inside the handler, because the character belongs to the key-down
    // being handled. A key-down that types nothing gives 0, which stays distinct from the -1 of
    // other messages. The cast of lParam to 32 bits lets a value with the top bit set, such as
    // kUp, compare equal.
    g_seen.push_back({message, wParam, uint32_t(lParam), keyDown ? KeyToChar(uint32_t(wParam), 0) : -1});
    return 0;
}

class WindowMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Leftovers of an earlier test are dropped before the window exists, and g_seen is cleared
        // last, so messages from creating the window are not counted.
        ClearWindowMessages();
        m_window = CreateDisplayWindow("test", 800, 600);
        ASSERT_NE(m_window, nullptr);
        SetWindowProc(m_window, &Record);
        g_seen.clear();
    }
    void TearDown() override {
        DestroyDisplayWindow(m_window);
        ClearWindowMessages();
    }
    // Dispatches everything queued, as the game's pump does; WM_QUIT is recorded by the pump.
    std::vector<Seen> Pump() {
        WindowMessage m;
        while (PeekWindowMessage(&m, PM_REMOVE)) {
            // WM_QUIT is addressed to the program and not to a window, so Record would never log
            // it.
            if (m.message == WM_QUIT)
                g_seen.push_back({WM_QUIT, m.wParam, 0, -1});
            DispatchWindowMessage(&m);
        }
        // Anything Record got before this Pump and that was not cleared is returned as well.
        std::vector<Seen> out;
        out.swap(g_seen);
        return out;
    }
    DisplayWindow* m_window = nullptr;
};

// The low 16 bits are the repeat count, bit 30 says the key was already down, bit 31 marks a
// release and bit 29 says Alt is held. A repeat is therefore bit 30 with a count of 2, and Alt+X
// going down is kDown | kAlt = 0x20000001.
constexpr uint32_t kDown = 1, kRepeat = 0x40000002, kUp = 0xC0000001, kAlt = 0x20000000;

}  // namespace

// Each script of events against the messages the window's procedure receives, in order.
TEST_F(WindowMessagesTest, EventsBecomeTheMessagesTheHandlersExpect) {
    struct Case {
        const char* what;
        // A plain function pointer, so the scripts cannot capture and get their window as the
        // argument.
        void (*script)(DisplayWindow*);
        std::vector<Seen> expected;
    };
    const Case cases[] = {
        {"key down, repeat, up",
         [](DisplayWindow* w) {
             // No text is injected, so both key-downs carry character 0.
             InjectKey(w, 'A', true);
             InjectKeyRepeat(w, 'A');
             InjectKey(w, 'A', false);
         },
         {{WM_KEYDOWN, 'A', kDown, 0}, {WM_KEYDOWN, 'A', kRepeat, 0}, {WM_KEYUP, 'A', kUp, -1}}},
        {"a repeat of a key not held is a first press",
         [](DisplayWindow* w) { InjectKeyRepeat(w, 'B'); },
         {{WM_KEYDOWN, 'B', kDown, 0}}},
        {"Alt+X are system keys",
         [](DisplayWindow* w) {
             // Alt's own press and release carry the Alt bit too, the release being 0xE0000001.
             InjectKey(w, VK_MENU, true);
             InjectKey(w, 'X', true);
             InjectKey(w, 'X', false);
             InjectKey(w, VK_MENU, false);
         },
         {{WM_SYSKEYDOWN, VK_MENU, kDown | kAlt, 0},
          {WM_SYSKEYDOWN, 'X', kDown | kAlt, 0},
          {WM_SYSKEYUP, 'X', kUp | kAlt, -1},
          {WM_SYSKEYUP, VK_MENU, kUp | kAlt, -1}}},
        {"a key released after Alt is a plain key",
         [](DisplayWindow* w) {
             // X goes down as a system key but comes up as a plain one, since Alt is gone by then.
             // A handler that pairs presses with releases must accept both kinds.
             InjectKey(w, VK_MENU, true);
             InjectKey(w, 'X', true);
             InjectKey(w, VK_MENU, false);
             InjectKey(w, 'X', false);
         },
         {{WM_SYSKEYDOWN, VK_MENU, kDown | kAlt, 0},
          {WM_SYSKEYDOWN, 'X', kDown | kAlt, 0},
          {WM_SYSKEYUP, VK_MENU, kUp | kAlt, -1},
          {WM_KEYUP, 'X', kUp, -1}}},
        {"Ctrl with Alt types plain keys",
         [](DisplayWindow* w) {
             // Ctrl is down first, so Alt's own press is already a plain key without the Alt bit.
             // The three bytes are the euro sign, which is 0x80 in code page 1252.
             InjectKey(w, VK_CONTROL, true);
             InjectKey(w, VK_MENU, true);
             InjectKey(w, 'E', true);
             InjectText(w, "\xE2\x82\xAC");
         },
         {{WM_KEYDOWN, VK_CONTROL, kDown, 0},
          {WM_KEYDOWN, VK_MENU, kDown, 0},
          {WM_KEYDOWN, 'E', kDown, 0x80}}},
        {"F10 is a system key",
         [](DisplayWindow* w) {
             // Alt is not held, so the message is a system one but its Alt bit stays clear.
             InjectKey(w, VK_F10, true);
             InjectKey(w, VK_F10, false);
         },
         {{WM_SYSKEYDOWN, VK_F10, kDown, 0}, {WM_SYSKEYUP, VK_F10, kUp, -1}}},
        {"Alt+Enter is the layer's own",
         [](DisplayWindow* w) {
             // The press of Return, its repeat and its release are all swallowed, even though Alt
             // is up before Return is. The next press of Return is ordinary again and types 13.
             InjectKey(w, VK_MENU, true);
             InjectKey(w, VK_RETURN, true);
             InjectKeyRepeat(w, VK_RETURN);
             InjectKey(w, VK_MENU, false);
             InjectKey(w, VK_RETURN, false);
             InjectKey(w, VK_RETURN, true);
         },
         {{WM_SYSKEYDOWN, VK_MENU, kDown | kAlt, 0},
          {WM_SYSKEYUP, VK_MENU, kUp | kAlt, -1},
          {WM_KEYDOWN, VK_RETURN, kDown, 13}}},
        {"both buttons at the last pointer position",
         [](DisplayWindow* w) {
             // Button messages carry the last pointer position and the buttons held after the
             // event: releasing the left one leaves MK_RBUTTON. The position packs y above x, so
             // 10, 20 is 10 + 20 * 65536 = 1310730. The move to 900, -5 is clamped to 799, 0,
             // which packs to 799.
             InjectPointer(w, 10, 20);
             InjectButton(w, VK_LBUTTON, true);
             InjectButton(w, VK_RBUTTON, true);
             InjectButton(w, VK_LBUTTON, false);
             InjectButton(w, VK_RBUTTON, false);
             InjectPointer(w, 900, -5);
         },
         {{WM_MOUSEMOVE, 0, 10 | 20 << 16, -1},
          {WM_LBUTTONDOWN, MK_LBUTTON, 10 | 20 << 16, -1},
          {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 10 | 20 << 16, -1},
          {WM_LBUTTONUP, MK_RBUTTON, 10 | 20 << 16, -1},
          {WM_RBUTTONUP, 0, 10 | 20 << 16, -1},
          {WM_MOUSEMOVE, 0, 799, -1}}},
        {"moves not yet taken coalesce",
         [](DisplayWindow* w) {
             // Only the newest position is kept, 3 + 3 * 65536 = 196611.
             InjectPointer(w, 1, 1);
             InjectPointer(w, 2, 2);
             InjectPointer(w, 3, 3);
         },
         {{WM_MOUSEMOVE, 0, 3 | 3 << 16, -1}}},
        {"text is the character of its key-down",
         [](DisplayWindow* w) {
             // Text is injected after its key and joins that key-down while it is still queued.
             // The third text has no place in code page 1252, so its key still arrives, but with
             // character 0.
             InjectKey(w, VK_OEM_7, true);
             InjectText(w, "\xC3\xA4");
             InjectKey(w, 'E', true);
             InjectText(w, "\xE2\x82\xAC");
             InjectKey(w, 'Q', true);
             InjectText(w, "\xE4\xB8\xAD");
         },
         {{WM_KEYDOWN, VK_OEM_7, kDown, 0xE4}, {WM_KEYDOWN, 'E', kDown, 0x80}, {WM_KEYDOWN, 'Q', kDown, 0}}},
        {"text without a key of its own",
         [](DisplayWindow* w) { InjectText(w, "\xC3\xA9!"); },
         {{WM_KEYDOWN, VK_PACKET, kDown, 0xE9},
          {WM_KEYUP, VK_PACKET, kUp, -1},
          {WM_KEYDOWN, VK_PACKET, kDown, '!'},
          {WM_KEYUP, VK_PACKET, kUp, -1}}},
        {"focus activates the application and the window",
         [](DisplayWindow* w) {
             // The order is mirrored: on losing focus the window is told first, on gaining it the
             // application is.
             InjectFocus(w, false);
             InjectFocus(w, true);
         },
         {{WM_ACTIVATE, WA_INACTIVE, 0, -1},
          {WM_ACTIVATEAPP, 0, 0, -1},
          {WM_ACTIVATEAPP, 1, 0, -1},
          {WM_ACTIVATE, WA_ACTIVE, 0, -1}}},
        {"repaint, close, quit last",
         [](DisplayWindow* w) {
             // Quit is injected first but comes out last, after the queue has emptied. Two
             // exposures give a single WM_PAINT.
             InjectQuit();
             InjectExpose(w);
             InjectExpose(w);
             InjectClose(w);
         },
         {{WM_PAINT, 0, 0, -1}, {WM_CLOSE, 0, 0, -1}, {WM_QUIT, 0, 0, -1}}},
    };
    for (const Case& c : cases) {
        // The cases share one window, so state that a script leaves behind reaches those after it.
        c.script(m_window);
        EXPECT_EQ(Pump(), c.expected) << c.what;
        // Leave no key or button held for the next script.
        for (uint32_t vk = 1; vk < 256; ++vk)
            if (IsKeyHeld(vk))
                InjectKey(m_window, vk, false);
        // The releases just injected are taken out here; otherwise they would head the next case's
        // list.
        Pump();
    }
    // The Alt+Enter script left the window full screen. Had the repeat switched as well, the two
    // would have cancelled out.
    EXPECT_TRUE(IsWindowFullScreen(m_window));
}

// Removing without dispatching (a blocked screen stack) loses no activation; dropping the mouse
// messages keeps the keys; a destroyed window's messages never reach anyone.
TEST_F(WindowMessagesTest, RemovingFlushingAndDestroying) {
    InjectKey(m_window, 'K', true);
    InjectFocus(m_window, true);
    WindowMessage m;
    // Nothing is dispatched, so the key-down of K is lost to the window procedure, while the
    // activation messages reach it anyway.
    while (PeekWindowMessage(&m, PM_REMOVE)) {
    }
    EXPECT_EQ(g_seen, (std::vector<Seen>{{WM_ACTIVATEAPP, 1, 0, -1}, {WM_ACTIVATE, WA_ACTIVE, 0, -1}}));
    // Without this the activation messages would come back from the next Pump.
    g_seen.clear();

    InjectPointer(m_window, 5, 5);
    InjectButton(m_window, VK_LBUTTON, true);
    // The key release stands between two button messages, so the flush has to pick out mouse
    // messages on both sides of it.
    InjectKey(m_window, 'K', false);
    InjectButton(m_window, VK_LBUTTON, false);
    // The move is first in the queue and stays there for the flush to remove.
    ASSERT_TRUE(PeekWindowMessage(&m, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    FlushMouseMessages();
    EXPECT_EQ(Pump(), (std::vector<Seen>{{WM_KEYUP, 'K', kUp, -1}}));

    DisplayWindow* other = CreateDisplayWindow("other", 320, 200);
    // The second window records into the same log, so any message that outlived it would show up
    // in the final list.
    SetWindowProc(other, &Record);
    InjectKey(other, 'Z', true);
    PostWindowMessage(other, WM_PAINT, 0, 0);
    InjectKey(m_window, 'Y', true);
    // Messages of both windows are waiting, and the one at the front has been looked at but not
    // taken, when the window is destroyed.
    ASSERT_TRUE(PeekWindowMessage(&m, PM_NOREMOVE));
    DestroyDisplayWindow(other);
    EXPECT_EQ(Pump(), (std::vector<Seen>{{WM_KEYDOWN, 'Y', kDown, 0}}));
}

// SIGINT and SIGTERM end the program through WM_QUIT, so every loop unwinds.
TEST_F(WindowMessagesTest, QuitSignalsPostQuit) {
    for (int sig : {SIGINT, SIGTERM}) {
        // The handler runs before raise returns. It must already be installed, since the default
        // action of either signal would end the test program.
        std::raise(sig);
        // The key is pressed after the signal, yet it is still delivered ahead of the quit.
        InjectKey(m_window, 'S', true);
        EXPECT_EQ(Pump(), (std::vector<Seen>{{WM_KEYDOWN, 'S', kDown, 0}, {WM_QUIT, 0, 0, -1}})) << sig;
        // Released so that the next signal's round sees a first press (kDown) and not a repeat.
        InjectKey(m_window, 'S', false);
        Pump();
    }
    InjectClose(m_window);
    // The close is reported once, by a false result; the next call finds nothing pending and
    // returns true.
    EXPECT_FALSE(PumpWindowMessages());
    EXPECT_TRUE(PumpWindowMessages());
}

// Window points to frame pixels with the frame letterboxed; the bars clamp to the frame's edge;
// a window with no area (minimised) maps without dividing.
TEST(PointerMapping, LetterboxedWindowToFrame) {
    struct Case {
        int32_t ww, wh, fw, fh, wx, wy, fx, fy;
    };
    // The frame is scaled by the smaller ratio and centred. For 1600 x 1000 that is 1000 / 600 =
    // 1.67, so the picture is about 1333 wide with bars of 133, and x = 50 falls in the left one.
    // For 800 x 1200 the scale is 1 with bars of 300, so y = 100 gives row 0 and y = 1199 gives
    // row 599.
    const Case cases[] = {
        {1600, 1000, 800, 600, 800, 500, 400, 300},  // centre
        {1600, 1000, 800, 600, 50, 500, 0, 300},     // left bar
        {1600, 1000, 800, 600, 1590, 10, 799, 6},    // right bar
        {1600, 1000, 800, 600, -40, 2000, 0, 599},   // outside the window
        {800, 1200, 800, 600, 400, 100, 400, 0},     // bar above
        {800, 1200, 800, 600, 799, 1199, 799, 599},  // bar below
        {800, 600, 800, 600, 123, 456, 123, 456},    // one to one
        {0, 0, 800, 600, 10, 10, 0, 0},              // minimised
        {1600, 1000, 0, 0, 10, 10, 0, 0},            // no frame yet
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that the results are written even in the rows that expect 0, 0.
        int32_t fx = -1, fy = -1;
        WindowToFramePoint(c.ww, c.wh, c.fw, c.fh, c.wx, c.wy, &fx, &fy);
        EXPECT_EQ(fx, c.fx) << c.ww << "x" << c.wh << " at " << c.wx << "," << c.wy;
        EXPECT_EQ(fy, c.fy) << c.ww << "x" << c.wh << " at " << c.wx << "," << c.wy;
    }
    // A warp to a frame pixel lands on a window point that maps back to it.
    for (const Case& c : cases) {
        // The round trip can be exact because each window here that has an area is at least as
        // large as its frame, so every frame pixel covers at least one window point.
        for (const auto& [px, py] : {std::pair{0, 0}, std::pair{399, 300}, std::pair{799, 599}}) {
            int32_t wx = 0, wy = 0, fx = -1, fy = -1;
            FrameToWindowPoint(c.ww, c.wh, c.fw, c.fh, px, py, &wx, &wy);
            WindowToFramePoint(c.ww, c.wh, c.fw, c.fh, wx, wy, &fx, &fy);
            // Without a window area or a frame there is nothing to map back, and the warp itself
            // must give 0, 0.
            if (c.ww > 0 && c.fw > 0)
                EXPECT_EQ(std::pair(fx, fy), std::pair(px, py)) << c.ww << "x" << c.wh;
            else
                EXPECT_EQ(std::pair(wx, wy), std::pair(0, 0));
        }
    }
}

TEST(TextToCp1252, KeepsWhatTheCodePageHas) {
    struct Case {
        const char* utf8;
        std::string cp1252;
    };
    // Characters that the code page lacks and broken sequences are dropped, with no substitute,
    // and the text around them is kept.
    const Case cases[] = {
        {"a\xC3\xA4Z", "a\xE4Z"},
        {"\xE2\x82\xAC\xC5\xB8\xE2\x84\xA2", "\x80\x9F\x99"},  // euro, Y diaeresis, trade mark
        {"\xC2\x81\xC2\xA0\xC3\xBF", "\xA0\xFF"},              // a C1 control has no place
        {"\xF0\x9F\x98\x80x\xE4\xB8\xAD", "x"},                // outside the code page
        {"\xC3", ""},                                          // cut short
        {"\x80\xBFok\xE2\x82", "ok"},                          // stray and unfinished bytes
    };
    for (const Case& c : cases) {
        uint8_t out[16];
        // The result is the number of bytes written, which gives the string its length.
        const uint32_t n = Utf8ToCp1252(c.utf8, out, sizeof(out));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.cp1252) << c.utf8;
    }
    uint8_t two[2];
    // Output stops when the buffer is full: three letters into two bytes give 2.
    EXPECT_EQ(Utf8ToCp1252("abc", two, 2), 2u);
}

// Desktop keys by the desktop layer's numbers (scan code = the key's place, key code = what the
// layout puts there).
TEST(DesktopKeys, LettersFollowTheLayoutTheRestThePlace) {
    constexpr int32_t kScanA = 4, kScanM = 16, kScanY = 28, kScan1 = 30, kScanReturn = 40,
                      kScanApostrophe = 52, kScanF10 = 67, kScanLeft = 80, kScanKpEnter = 88,
                      kScanRCtrl = 228, kScanRAlt = 230, kScanLAlt = 226, kScanF13 = 104;
    // A key without a character has its scan code plus 0x40000000 as key code: 230 is 0xE6, hence
    // kRAlt, and 80 is 0x50, hence kLeft. kMode does not follow from scan code 230, so the
    // third-level key is told from right Alt by its key code alone.
    constexpr int32_t kMode = 0x40000101, kRAlt = 0x400000E6, kLeft = 0x40000050;
    struct Case {
        const char* what;
        int32_t scan, key;
        uint32_t vk;
        bool extended, thirdLevel;
    };
    // A Latin letter or a comma decides by what the layout types, so 'q' on the place of A is Q. A
    // Cyrillic letter, '&' or an umlaut falls back on the place, so '&' on the digit row is still
    // 1.
    const Case cases[] = {
        {"qwerty a", kScanA, 'a', 'A', false, false},
        {"azerty q on a's place", kScanA, 'q', 'Q', false, false},
        {"qwertz z on y's place", kScanY, 'z', 'Z', false, false},
        {"cyrillic letter keeps the place", kScanA, 0x444, 'A', false, false},
        {"azerty comma on m's place", kScanM, ',', VK_OEM_COMMA, false, false},
        {"azerty digit row", kScan1, '&', '1', false, false},
        {"umlaut key by place", kScanApostrophe, 0xE4, VK_OEM_7, false, false},
        {"return", kScanReturn, '\r', VK_RETURN, false, false},
        {"keypad enter", kScanKpEnter, 0x40000058, VK_RETURN, true, false},
        {"F10", kScanF10, 0x40000043, VK_F10, false, false},
        {"left arrow", kScanLeft, kLeft, VK_LEFT, true, false},
        {"left alt", kScanLAlt, 0x400000E2, VK_MENU, false, false},
        {"right alt", kScanRAlt, kRAlt, VK_MENU, true, false},
        {"third-level key", kScanRAlt, kMode, VK_MENU, true, true},
        {"right ctrl", kScanRCtrl, 0x400000E4, VK_CONTROL, true, false},
        {"no code for it", kScanF13, 0x40000068, 0, true, false},
    };
    for (const Case& c : cases) {
        // Both flags start as the opposite of what is expected, so a flag left unwritten fails.
        bool extended = !c.extended, thirdLevel = !c.thirdLevel;
        EXPECT_EQ(DesktopKeyToVirtualKey(c.scan, c.key, &extended, &thirdLevel), c.vk) << c.what;
        // With no virtual key the flags have no meaning and are not compared.
        if (c.vk) {
            EXPECT_EQ(extended, c.extended) << c.what;
            EXPECT_EQ(thirdLevel, c.thirdLevel) << c.what;
        }
    }
}
