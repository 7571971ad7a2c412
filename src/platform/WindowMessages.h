#pragma once
// The message queue of the display windows, in place of the system's message loop.
//
// SDL events (and, for tests, synthetic events) become window messages with the values the
// game's handlers expect: keys as virtual-key codes, pointer positions in frame pixels, mouse
// buttons, activation, repaint, close and quit. Input, WM_PAINT, WM_CLOSE and WM_QUIT wait in
// one queue until the owner peeks and dispatches them; activation and moves are sent to the
// window procedure at once while the queue is being peeked, so a loop that removes messages
// without dispatching them never loses them. Alt+Enter toggles full screen here and never
// becomes a message. SIGINT and SIGTERM post WM_QUIT.
//
// The key state table is the game's: its handlers fill it from these messages.
#include <cstdint>

#include "platform/DisplayWindow.h"

namespace kvplat {

// Further window messages (values as the game's handlers know them).
enum : uint32_t {
    WM_NULL = 0x0000,
    WM_ACTIVATE = 0x0006,  // wParam: WA_ACTIVE or WA_INACTIVE
    WM_PAINT = 0x000F,
    WM_QUIT = 0x0012,  // wParam: the exit code; no window
    WM_SETCURSOR = 0x0020,
    // Sent to a window that follows its size when the pointer comes over it; lParam the point.
    WM_NCHITTEST = 0x0084,
    // Keys. wParam: virtual-key code. lParam: bits 0-15 repeat count (1, 2 for an auto-repeat),
    // 16-23 scan code (0), 24 extended key, 29 Alt held, 30 key was down before (auto-repeat),
    // 31 released.
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_SYSKEYDOWN = 0x0104,  // with Alt held (without Ctrl), and F10
    WM_SYSKEYUP = 0x0105,
    WM_TIMER = 0x0113,  // wParam: the timer's id
    // Mouse. wParam: MK_ flags; lParam: x in the low word, y in the high word, frame pixels.
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_CAPTURECHANGED = 0x0215,

    WA_INACTIVE = 0,
    WA_ACTIVE = 1,

    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    MK_SHIFT = 0x0004,
    MK_CONTROL = 0x0008,
    MK_MBUTTON = 0x0010,

    PM_NOREMOVE = 0,
    PM_REMOVE = 1,
};

// Virtual-key codes. Letters are 'A'..'Z' and digits '0'..'9' as the keyboard layout places
// them; Shift, Ctrl and Alt arrive as VK_SHIFT, VK_CONTROL and VK_MENU (either side).
enum : uint32_t {
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60,  // through VK_NUMPAD9 = 0x69
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,  // through VK_F12 = 0x7B
    VK_F10 = 0x79,
    VK_F12 = 0x7B,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_OEM_1 = 0xBA,  // ;:
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF,  // /?
    VK_OEM_3 = 0xC0,  // `~
    VK_OEM_4 = 0xDB,  // [{
    VK_OEM_5 = 0xDC,  // backslash |
    VK_OEM_6 = 0xDD,  // ]}
    VK_OEM_7 = 0xDE,  // '"
    VK_OEM_102 = 0xE2,
    VK_PACKET = 0xE7,  // text that no key of its own produced (an input method)
};

struct WindowMessage {
    DisplayWindow* window = nullptr;  // null for WM_QUIT
    uint32_t message = WM_NULL;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0;  // TimeGetTime when the message was queued
    uint8_t text = 0;   // key-downs: the CP1252 character the key typed, 0 for none
};

// Takes what happened since the last call into the queue, then copies the first message into
// *message; with PM_REMOVE it also leaves the queue. False when the queue is empty.
bool PeekWindowMessage(WindowMessage* message, uint32_t removeFlags);
// Hands a message to its window's procedure; the procedure's result, 0 without a window.
// A key-down being dispatched makes its character the one KeyDownChar reports.
intptr_t DispatchWindowMessage(const WindowMessage* message);
// Queues a message behind the others.
void PostWindowMessage(DisplayWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Queues WM_QUIT with the exit code; it is handed out once the messages before it are.
void PostQuitMessage(int32_t exitCode);
// True when a quit message waits (a quit signal counts), without taking anything from the queue.
bool IsQuitPending();
// Drops every pending mouse message (WM_MOUSEMOVE through WM_MBUTTONDBLCLK).
void FlushMouseMessages();
// Drops every pending message and forgets the keys and buttons held (a fresh start for tests).
void ClearWindowMessages();
// The CP1252 character typed by the key-down of this virtual key that is being (or was last)
// dispatched; 0 when that key-down typed none or another key was dispatched since.
uint8_t KeyDownChar(uint32_t virtualKey);
// The same as an int (1..255, 0 for none), as the game's KeyToAscii returns it; the scan code
// is not needed.
int KeyToChar(uint32_t virtualKey, uint32_t scanCode);
// True while the key is held, as the layer saw the keys go down and up.
bool IsKeyHeld(uint32_t virtualKey);

// The desktop's screen saver; headless a flag of its own that starts on.
bool IsScreenSaverEnabled();
void SetScreenSaverEnabled(bool on);

// The virtual-key code of a desktop key, given as the desktop layer's scan code (the key's
// place) and key code (what the layout puts there); 0 for a key the game has no code for.
// Also tells whether it is an extended key and whether it is the layout's third-level key
// (which is no Alt for system keys).
uint32_t DesktopKeyToVirtualKey(int32_t scanCode, int32_t keyCode, bool* extended, bool* thirdLevel);

// UTF-8 text to CP1252: the characters of the text, each as its CP1252 byte; characters CP1252
// lacks are left out.
uint32_t Utf8ToCp1252(const char* utf8, uint8_t* out, uint32_t outSize);

// Window point to frame pixel, the frame shown scaled with its aspect kept and centred
// (letterboxed): points in the bars clamp to the frame's nearest edge. A window or frame
// with no area maps every point to 0, 0.
void WindowToFramePoint(int32_t windowWidth, int32_t windowHeight, int32_t frameWidth, int32_t frameHeight,
                        int32_t wx, int32_t wy, int32_t* fx, int32_t* fy);
// The window point at the centre of a frame pixel (the inverse, for warping the pointer).
void FrameToWindowPoint(int32_t windowWidth, int32_t windowHeight, int32_t frameWidth, int32_t frameHeight,
                        int32_t fx, int32_t fy, int32_t* wx, int32_t* wy);

// Window timers on the layer's clock (the test clock when it is on): every period a WM_TIMER
// with the id is queued for the window, at most one of each timer waiting at a time. Setting
// a timer of the same id again restarts it. SetWindowTimer returns the id, 0 for no window or
// an id or period of 0.
uint32_t SetWindowTimer(DisplayWindow* window, uint32_t id, uint32_t periodMs);
bool KillWindowTimer(DisplayWindow* window, uint32_t id);

// Synthetic events for tests, taken into the queue by the next peek just as SDL events are.
// They work headless and with a display alike.
void InjectKey(DisplayWindow* window, uint32_t virtualKey, bool down);
// A key-down of a key already held (auto-repeat).
void InjectKeyRepeat(DisplayWindow* window, uint32_t virtualKey);
// Text typed by the key-down injected just before (UTF-8); without one it arrives as
// VK_PACKET.
void InjectText(DisplayWindow* window, const char* utf8);
// The pointer at a frame pixel (clamped to the client area).
void InjectPointer(DisplayWindow* window, int32_t x, int32_t y);
// VK_LBUTTON, VK_RBUTTON or VK_MBUTTON.
void InjectButton(DisplayWindow* window, uint32_t button, bool down);
void InjectFocus(DisplayWindow* window, bool gained);
void InjectExpose(DisplayWindow* window);
// The desktop window took a new size (a window that follows its size takes it as its client
// size).
void InjectResize(DisplayWindow* window, int32_t width, int32_t height);
void InjectClose(DisplayWindow* window);
// As SIGINT or SIGTERM would.
void InjectQuit();

}  // namespace kvplat
