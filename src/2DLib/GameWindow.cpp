/*
 * Connects the platform window to the screen list and keeps the global input state. PumpMessages
 * dispatches the queued messages, GameWindowProc finds the CGameWindow that owns the window, and
 * HandleMessage updates the key table and mouse position before it calls the screens. Messages not
 * consumed there go on to the procedure that was installed before. Mouse positions are scaled from
 * client to screen size and then held inside the confinement rectangle, so SetClientAndScreenSize
 * has to run before ResetMouseConfinement.
 */
#include "2DLib/GameWindow.h"

#include "2DLib/Graphics.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/ScreenList.h"
#include "files/IniCache.h"
#include "platform/DisplayWindow.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Bit 1 is set while a key or mouse button is down. Bit 0 is set by the press too, but the release
// leaves it, so a reader can still notice a short press after it has ended.
uint8_t KeyStateTable[256] = {};
int32_t g_MouseX = 0;
int32_t g_MouseY = 0;
int32_t g_ScreenWidth = 0;
int32_t g_ScreenHeight = 0;

namespace {

int32_t g_clientWidth = 0;
int32_t g_clientHeight = 0;
// The starting rectangle has no area, which leaves the mouse free until a confinement is set.
DodRect g_confinement{-1, -1, -1, -1};

// The game windows and the procedures installed before theirs.
struct WindowLink {
    kvplat::DisplayWindow* window;
    CGameWindow* owner;
    kvplat::WindowProc previous;
};
std::vector<WindowLink> g_windowLinks;

// The result points into the vector, so it is valid only until a link is added or removed.
WindowLink* FindLink(const kvplat::DisplayWindow* window) {
    for (WindowLink& link : g_windowLinks)
        if (link.window == window)
            return &link;
    return nullptr;
}

intptr_t GameWindowProc(kvplat::DisplayWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    WindowLink* link = FindLink(window);
    if (!link)
        return 0;
    // Copied before the message is handled, because a handler may create or destroy a window and
    // so invalidate the link.
    const kvplat::WindowProc previous = link->previous;
    if (link->owner->HandleMessage(message, wParam, lParam))
        return 0;
    return previous ? previous(window, message, wParam, lParam) : 0;
}

uint32_t LowWord(intptr_t value) { return uint32_t(value) & 0xFFFF; }
uint32_t HighWord(intptr_t value) { return (uint32_t(value) >> 16) & 0xFFFF; }
// Pointer coordinates are signed 16-bit values.
int32_t SignedLowWord(intptr_t value) { return int16_t(LowWord(value)); }
// A pointer above the client area gives a negative value: a high word of 0xFFFB becomes -5.
int32_t SignedHighWord(intptr_t value) { return int16_t(HighWord(value)); }

kvplat::DisplayWindow* MainWindow() { return g_GraphicsConfig.window; }

}  // namespace

// Sets both sizes alike, so mouse positions are scaled one to one afterwards. The confinement
// keeps its old rectangle until it is set again.
void SetClientAndScreenSize(int32_t width, int32_t height) {
    g_clientWidth = width;
    g_clientHeight = height;
    g_ScreenWidth = width;
    g_ScreenHeight = height;
}

void GetClientSize(int32_t* width, int32_t* height) {
    *width = g_clientWidth;
    *height = g_clientHeight;
}

DodRect GetMouseConfinement() { return g_confinement; }

void ResetMouseConfinement() {
    g_confinement = DodRect{0, 0, g_clientWidth, g_clientHeight};
    ClampMouseToConfinement();
}

void ClampMouseToConfinement() {
    const DodRect& c = g_confinement;
    // No confinement yet (all -1), or one of no area: nothing to hold the mouse in.
    if (c.right <= c.left || c.bottom <= c.top)
        return;
    // Right and bottom are exclusive: with a right side of 800 the largest x is 799.
    const int32_t x = std::max(c.left, std::min(g_MouseX, c.right - 1));
    const int32_t y = std::max(c.top, std::min(g_MouseY, c.bottom - 1));
    if (x == g_MouseX && y == g_MouseY)
        return;
    g_MouseX = x;
    g_MouseY = y;
    // Moves the system pointer along, so that the next move message starts from the clamped
    // position. Without a main window only the globals change.
    if (kvplat::DisplayWindow* window = MainWindow())
        kvplat::SetCursorClientPos(window, x, y);
}

void ConfineMouseToRect(const DodRect& rect) {
    // Clipped to the client area. A rectangle wholly outside ends up without area and so does not
    // hold the mouse: left 900 in a client width of 800 gives a right side of at most 800.
    g_confinement = DodRect{std::max(rect.left, 0), std::max(rect.top, 0),
                            std::min(rect.right, g_clientWidth), std::min(rect.bottom, g_clientHeight)};
    ClampMouseToConfinement();
}

void ConfineMouseTo(int32_t x, int32_t y, int32_t width, int32_t height) {
    ConfineMouseToRect(DodRect{x, y, x + width - 1, y + height - 1});
}

int KeyToAscii(uint32_t virtualKey, uint32_t, uint32_t scanCode) {
    return kvplat::KeyToChar(virtualKey, scanCode);
}

// Both end points belong to the line, hence the added 1: x from 5 to 9 fills five pixels. The ends
// of straight lines may come in either order, and a single point becomes a one-pixel rectangle.
// The caller sets the colour first, as CFilledRect::Draw does.
void DrawScreenLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x1 == x2)
        dod_FillSolidRect(x1, std::min(y1, y2), 1, std::abs(y2 - y1) + 1);
    else if (y1 == y2)
        dod_FillSolidRect(std::min(x1, x2), y1, std::abs(x2 - x1) + 1, 1);
    else
        dod_DrawLine(float(x1), float(y1), float(x2), float(y2));
}

bool ReadIntTriple(int32_t* out, const char* section, const char* key, const char* file) {
    char value[256] = {};
    if (g_IniCache.GetString(section, key, "", value, sizeof value, file) == 0)
        return false;
    // A value with fewer than three numbers leaves the remaining entries as they were, and the
    // result is still true, so callers should fill in defaults beforehand.
    std::sscanf(value, "%d %d %d", &out[0], &out[1], &out[2]);
    return true;
}

CGameWindow::~CGameWindow() { Destroy(); }

bool CGameWindow::Create(GraphicsConfig& config, int32_t clientWidth, int32_t clientHeight,
                         const char* title) {
    // A second call keeps the existing window and changes nothing.
    if (m_window)
        return true;
    g_ScreenWidth = clientWidth;
    g_ScreenHeight = clientHeight;
    const bool coverScreen = clientWidth == 0 && clientHeight == 0;
    // A client size of 0 by 0 takes the configured size, with 800 by 600 standing in for a
    // dimension that is not positive.
    const int32_t width = coverScreen ? (config.width > 0 ? config.width : 800) : clientWidth;
    const int32_t height = coverScreen ? (config.height > 0 ? config.height : 600) : clientHeight;
    m_window = kvplat::CreateDisplayWindow(title ? title : "", width, height);
    config.window = m_window;
    if (!m_window)
        return false;
    // The link is added before the procedure is installed, so a message that arrives during the
    // installation already finds its owner. Until the call returns, the previous procedure is null
    // and GameWindowProc answers 0 in its place.
    g_windowLinks.push_back(WindowLink{m_window, this, nullptr});
    g_windowLinks.back().previous = kvplat::SetWindowProc(m_window, &GameWindowProc);
    config.hideCursorPending = false;
    if (config.fullScreen)
        kvplat::SetWindowFullScreen(m_window, true);
    kvplat::ShowDisplayWindow(m_window, true);
    return true;
}

void CGameWindow::Destroy() {
    if (!m_window)
        return;
    // The link goes first, so messages sent while the window is being destroyed no longer reach
    // this object.
    std::erase_if(g_windowLinks, [&](const WindowLink& link) { return link.window == m_window; });
    if (g_GraphicsConfig.window == m_window)
        g_GraphicsConfig.window = nullptr;
    kvplat::DestroyDisplayWindow(m_window);
    m_window = nullptr;
}

// Empties the queue without waiting. False means that the quit message was taken; anything queued
// behind it is not dispatched by this call.
bool CGameWindow::PumpMessages() {
    kvplat::WindowMessage message;
    while (kvplat::PeekWindowMessage(&message, kvplat::PM_REMOVE)) {
        if (message.message == kvplat::WM_QUIT) {
            m_quitSeen = true;
            return false;
        }
        kvplat::DispatchWindowMessage(&message);
    }
    return true;
}

// True keeps the message from the previous procedure. Only closing and resizing do so; the other
// messages are passed on even after they were handled here.
bool CGameWindow::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    using namespace kvplat;
    // Cut to a byte so that it always fits the 256-entry table; the screens receive the full
    // value.
    const uint8_t key = uint8_t(wParam);
    switch (message) {
    case WM_KEYDOWN:
        KeyStateTable[key] |= 3;
        // Set before the screens hear of the press and cleared only after they hear of the
        // release, so both handlers run with the flag set.
        m_keyHeld = true;
        g_ScreenList.OnKeyDown(uint32_t(wParam), LowWord(lParam), HighWord(lParam));
        break;
    case WM_KEYUP:
        KeyStateTable[key] &= uint8_t(~2);
        g_ScreenList.OnKeyUp(uint32_t(wParam), LowWord(lParam), HighWord(lParam));
        m_keyHeld = false;
        break;
    case WM_SYSKEYDOWN: KeyStateTable[key] |= 3; break;
    case WM_SYSKEYUP:
        // A system key reaches the screens when it is released.
        KeyStateTable[key] &= uint8_t(~2);
        g_ScreenList.OnKeyDown(uint32_t(wParam), LowWord(lParam), HighWord(lParam));
        break;
    case WM_LBUTTONDOWN:
        KeyStateTable[VK_LBUTTON] |= 3;
        // Buttons use the position stored by the last move, which is already scaled and confined,
        // instead of the raw client coordinates in the message.
        g_ScreenList.OnLButtonDown(uint32_t(wParam), g_MouseX, g_MouseY);
        break;
    case WM_LBUTTONUP:
        KeyStateTable[VK_LBUTTON] &= uint8_t(~2);
        g_ScreenList.OnLButtonUp(uint32_t(wParam), g_MouseX, g_MouseY);
        break;
    case WM_RBUTTONDOWN:
        KeyStateTable[VK_RBUTTON] |= 3;
        g_ScreenList.OnRButtonDown(uint32_t(wParam), g_MouseX, g_MouseY);
        break;
    case WM_RBUTTONUP:
        KeyStateTable[VK_RBUTTON] &= uint8_t(~2);
        g_ScreenList.OnRButtonUp(uint32_t(wParam), g_MouseX, g_MouseY);
        break;
    case WM_MOUSEMOVE: {
        const int32_t x = SignedLowWord(lParam);
        const int32_t y = SignedHighWord(lParam);
        // A client area of no size (a minimised window) leaves the position unscaled.
        if (g_ScreenWidth > 0 && g_ScreenHeight > 0 && g_clientWidth > 0 && g_clientHeight > 0) {
            // The product is formed in 64 bits so that it cannot overflow. With a screen width of
            // 800 and a client width of 1600, x 400 becomes 200.
            g_MouseX = int32_t(int64_t(x) * g_ScreenWidth / g_clientWidth);
            g_MouseY = int32_t(int64_t(y) * g_ScreenHeight / g_clientHeight);
        } else {
            g_MouseX = x;
            g_MouseY = y;
        }
        // Clamped before the screens are told, so they receive a position inside the confinement.
        ClampMouseToConfinement();
        m_captured = true;
        g_GraphicsConfig.hideCursorPending = false;
        g_ScreenList.OnMouseMove(uint32_t(wParam), g_MouseX, g_MouseY);
        break;
    }
    case WM_SETCURSOR: m_captured = true; break;
    case WM_CAPTURECHANGED: m_captured = false; break;
    case WM_ACTIVATE:
        // Only gaining activation notifies the screen list, in the same way as a paint message;
        // losing it does nothing here.
        if (LowWord(intptr_t(wParam)) != WA_INACTIVE)
            g_ScreenList.NotifyChanged();
        break;
    case WM_PAINT: g_ScreenList.NotifyChanged(); break;
    case WM_CLOSE:
    // Consumed without action, so a close request does not destroy the window by way of the
    // previous procedure.
    case WM_SIZE: return true;
    default: break;
    }
    return false;
}
