#pragma once
// The window a screen of the graphics library shows its frames in, in place of the system's
// window handle, window procedure and cursor calls.
//
// A window has a client size: the size of the frame it shows. With a display the frame goes
// to an SDL window through a streaming texture that SDL scales to whatever size the window
// has on the desktop (so resizing or maximising the window never changes the client size);
// headless the frames stay in memory, where tests read them. The window is given messages
// with the values the callers know (move, size, activation, close) through its window
// procedure, which the owner may replace.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvplat {

struct DisplayWindow;

// Window messages and the system commands of WM_SYSCOMMAND.
enum : uint32_t {
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,  // lParam: client width in the low word, height in the high word
    WM_CLOSE = 0x0010,
    WM_ACTIVATEAPP = 0x001C,  // wParam: 1 activated, 0 deactivated
    WM_WINDOWPOSCHANGING = 0x0046,
    WM_WINDOWPOSCHANGED = 0x0047,
    WM_SYSCOMMAND = 0x0112,
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MAXIMIZE = 0xF030,
    SC_MONITORPOWER = 0xF170,
};

using WindowProc = intptr_t (*)(DisplayWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// A hidden window with the given client size; null when no window can be made (no display
// although not headless, or a size of 0).
DisplayWindow* CreateDisplayWindow(const char* title, int32_t clientWidth, int32_t clientHeight);
// Closes the window. Surfaces made on it keep their pixels; they are simply not shown.
void DestroyDisplayWindow(DisplayWindow* window);
// True when the window lives only in memory.
bool IsMemoryWindow(const DisplayWindow* window);
// True while the window exists (made and not yet destroyed).
bool IsLiveWindow(const DisplayWindow* window);

// Installs a window procedure and returns the one installed before (null for none).
WindowProc SetWindowProc(DisplayWindow* window, WindowProc proc);
// Sends a message through the window's procedure; 0 without one.
intptr_t SendWindowMessage(DisplayWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The id of a named window message, the same for the same name (from 0xC000 upward).
uint32_t RegisterWindowMessage(const char* name);
// Dispatches every queued message (WindowMessages.h); false when WM_CLOSE or WM_QUIT was
// among them.
bool PumpWindowMessages();

// The client size: the frame the window shows (the display mode's size in full screen).
bool GetClientSize(const DisplayWindow* window, int32_t* width, int32_t* height);
// Sets the client size of a framed window and sends WM_SIZE.
void SetClientSize(DisplayWindow* window, int32_t width, int32_t height);
void ShowDisplayWindow(DisplayWindow* window, bool show);
bool IsWindowShown(const DisplayWindow* window);
bool IsWindowMinimised(const DisplayWindow* window);
// Full screen: no frame, the window covers the whole display and shows the display mode's
// frame scaled to it. Off: a framed window of the client size again.
void SetWindowFullScreen(DisplayWindow* window, bool fullScreen);
bool IsWindowFullScreen(const DisplayWindow* window);
// Shows the whole frame again (after a change of the display or a restore).
void InvalidateWindow(DisplayWindow* window);

// The cursor in client coordinates; false when it cannot be read. A memory window has a
// cursor of its own that SetCursorClientPos moves.
bool GetCursorClientPos(const DisplayWindow* window, int32_t* x, int32_t* y);
void SetCursorClientPos(DisplayWindow* window, int32_t x, int32_t y);

// A rectangle; right and bottom exclusive.
struct DisplayRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const DisplayRect&) const = default;
};

// What the window shows after its last present: 32-bit 0xAARRGGBB pixels of the client size,
// the number of presents so far and the rectangles the last present brought up to date.
struct PresentedFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    uint32_t presentCount = 0;
    std::vector<DisplayRect> lastDirty;
    uint32_t Pixel(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
bool ReadPresentedFrame(const DisplayWindow* window, PresentedFrame* frame);

// --- a second window of the program (the debug window) ---
// Its client size follows the window's size on the desktop (a resize sets it and sends
// WM_SIZE), so the frames it is given are shown 1:1, unscaled. It is also sent WM_NCHITTEST
// when the pointer comes over it.
void SetWindowFollowsSize(DisplayWindow* window, bool follow);
// Shows a frame of 32-bit 0x00RRGGBB pixels, width x height, in a window that presents no
// primary surface: it becomes the window's presented frame as it is. False for a window with
// a primary or a frame without area.
bool PresentWindowPixels(DisplayWindow* window, const uint32_t* pixels, int32_t width, int32_t height);
// Moves the window's outer rectangle on the desktop (a memory window keeps the place).
void SetWindowPosition(DisplayWindow* window, int32_t x, int32_t y);
bool GetWindowPosition(const DisplayWindow* window, int32_t* x, int32_t* y);
// The system's mouse cursor over the program's windows (the game hides it and draws its own);
// headless a flag of its own that starts shown.
void ShowSystemCursor(bool show);
bool IsSystemCursorShown();

}  // namespace kvplat
