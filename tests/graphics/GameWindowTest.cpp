/*
 * Checks how window events turn into the global key table, characters and the mouse position. Key
 * and button events are injected into a queue and take effect when PumpMessages runs, while mouse
 * moves are passed straight to HandleMessage. The key table, mouse position and confinement are
 * globals, so the fixture resets them before each test.
 */
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "pixmoor/device2d/core/DodTypes.h"
#include "platform/DisplayWindow.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using namespace kvplat;

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_GraphicsConfig = GraphicsConfig{};
        ClearWindowMessages();
        ASSERT_TRUE(window.Create(g_GraphicsConfig, 800, 600, "test"));
        // The size is set before the confinement is reset, because the reset confines the mouse to
        // the whole client area.
        SetClientAndScreenSize(800, 600);
        ResetMouseConfinement();
        std::memset(KeyStateTable, 0, sizeof KeyStateTable);
        g_MouseX = g_MouseY = 0;
    }
    void TearDown() override {
        window.Destroy();
        ClearWindowMessages();
        g_GraphicsConfig = GraphicsConfig{};
    }
    DisplayWindow* Window() const { return window.GetWindow(); }
    CGameWindow window;
};

TEST_F(GameWindowTest, InputEventsToKeyStatesAndCharacters) {
    struct Case {
        const char* what;
        std::function<void(DisplayWindow*)> inject;
        uint32_t key;
        uint8_t state;
        int character;  // KeyToAscii of the key afterwards; -1 not asked
    };
    // The rows share one key table and depend on their order: "key up" finds the press left by the
    // row before. State 3 is a held key with an unread press, and a release takes away 2 and
    // leaves 1. System keys and mouse buttons land in the same table. The injected text is UTF-8
    // and the expected character a Windows-1252 byte: C3 A4 becomes E4 and E2 82 AC becomes 80,
    // while the infinity sign has no place there and gives 0.
    const Case cases[] = {
        {"key down", [](DisplayWindow* w) { InjectKey(w, 'A', true); }, 'A', 3, -1},
        {"key up keeps the unread press", [](DisplayWindow* w) { InjectKey(w, 'A', false); }, 'A', 1, -1},
        {"repeat of a held key", [](DisplayWindow* w) { InjectKey(w, 'B', true), InjectKeyRepeat(w, 'B'); },
         'B', 3, -1},
        {"Alt with a key is a system key",
         [](DisplayWindow* w) { InjectKey(w, VK_MENU, true), InjectKey(w, 'X', true); }, 'X', 3, -1},
        {"F10 is a system key", [](DisplayWindow* w) { InjectKey(w, VK_F10, true); }, VK_F10, 3, -1},
        {"F10 released", [](DisplayWindow* w) { InjectKey(w, VK_F10, false); }, VK_F10, 1, -1},
        {"left button", [](DisplayWindow* w) { InjectButton(w, VK_LBUTTON, true); }, VK_LBUTTON, 3, -1},
        {"left button released", [](DisplayWindow* w) { InjectButton(w, VK_LBUTTON, false); }, VK_LBUTTON, 1,
         -1},
        {"right button", [](DisplayWindow* w) { InjectButton(w, VK_RBUTTON, true); }, VK_RBUTTON, 3, -1},
        {"a umlaut", [](DisplayWindow* w) { InjectKey(w, VK_OEM_7, true), InjectText(w, "\xC3\xA4"); },
         VK_OEM_7, 3, 0xE4},
        {"euro sign", [](DisplayWindow* w) { InjectKey(w, 'E', true), InjectText(w, "\xE2\x82\xAC"); }, 'E',
         3, 0x80},
        {"outside the code page",
         [](DisplayWindow* w) { InjectKey(w, 'Q', true), InjectText(w, "\xE2\x88\x9E"); }, 'Q', 3, 0},
    };
    for (const Case& c : cases) {
        c.inject(Window());
        EXPECT_TRUE(window.PumpMessages()) << c.what;
        EXPECT_EQ(KeyStateTable[c.key], c.state) << c.what;
        // 0 is a real expected answer, no character, so -1 marks the rows that do not ask.
        if (c.character >= 0) {
            EXPECT_EQ(KeyToAscii(c.key, 1, 0), c.character) << c.what;
        }
    }
}

TEST_F(GameWindowTest, AQuitEndsThePump) {
    // Queued ahead of the quit, to show that the pump works through the queue in order before it
    // answers false.
    InjectKey(Window(), 'A', true);
    InjectQuit();
    EXPECT_FALSE(window.PumpMessages());
    EXPECT_TRUE(window.HasQuit());
    EXPECT_EQ(KeyStateTable['A'], 3) << "messages before the quit are handled";
}

TEST_F(GameWindowTest, PointerToLogicalScreenAndIntoTheConfinement) {
    struct Case {
        const char* what;
        int32_t logicalWidth, logicalHeight, clientWidth, clientHeight;
        DodRect confine;  // right and bottom exclusive; empty for the whole client area
        int32_t x, y, mouseX, mouseY;
    };
    // The position is scaled by logical over client size and rounded down: 799 * 400 / 800 is
    // 399.5 and gives 399. A client of no size has nothing to divide by, so the position passes
    // unscaled. After that the confinement applies: with 100 to 150, x 300 becomes 149 and y 20
    // becomes 100, and a rectangle reaching beyond the client still holds the mouse at its corner
    // 700, 500.
    const Case cases[] = {
        {"same sizes", 800, 600, 800, 600, {}, 400, 300, 400, 300},
        {"logical screen half the client", 400, 300, 800, 600, {}, 799, 599, 399, 299},
        {"client of no size", 800, 600, 0, 0, {}, 123, 45, 123, 45},
        {"outside the confinement", 800, 600, 800, 600, {100, 100, 150, 150}, 300, 20, 149, 100},
        {"confinement beyond the client", 800, 600, 800, 600, {700, 500, 900, 700}, 10, 10, 700, 500},
    };
    for (const Case& c : cases) {
        SetClientAndScreenSize(c.clientWidth, c.clientHeight);
        // Written after the call above, so the logical size can differ from the client size.
        g_ScreenWidth = c.logicalWidth;
        g_ScreenHeight = c.logicalHeight;
        if (c.confine.right > c.confine.left)
            ConfineMouseToRect(c.confine);
        else
            ResetMouseConfinement();
        // The message carries x in the low 16 bits and y in the 16 above them: 300, 20 is sent as
        // 20 * 65536 + 300 = 1311020.
        window.HandleMessage(WM_MOUSEMOVE, 0, intptr_t(c.x) | intptr_t(c.y) << 16);
        EXPECT_EQ(g_MouseX, c.mouseX) << c.what;
        EXPECT_EQ(g_MouseY, c.mouseY) << c.what;
    }
}

TEST_F(GameWindowTest, ClampingMovesThePointerToTheNearestPointInside) {
    g_MouseX = 500;
    g_MouseY = 10;
    // The right edge is 100 + 51 - 1 and the bottom 200 + 31 - 1. Since the edges are exclusive, x
    // 500 comes back to 149, while y 10 rises to the top edge 200.
    ConfineMouseTo(100, 200, 51, 31);
    // Right and bottom become 150 and 230, exclusive.
    EXPECT_EQ(GetMouseConfinement().right, 150);
    EXPECT_EQ(g_MouseX, 149);
    EXPECT_EQ(g_MouseY, 200);
    int32_t x = 0;
    int32_t y = 0;
    // The window's own pointer has to move as well; if only the globals changed, the two would
    // disagree.
    ASSERT_TRUE(GetCursorClientPos(Window(), &x, &y));
    EXPECT_EQ(x, 149);
    EXPECT_EQ(y, 200);
}

}  // namespace
