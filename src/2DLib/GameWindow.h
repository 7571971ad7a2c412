#pragma once
// The main window of the 2D layer: it turns window messages into key states, the logical
// mouse position and the screen stack's input; with it live the mouse confinement and a few
// drawing and INI helpers.
#include <cstdint>

struct DodRect;
struct GraphicsConfig;
namespace kvplat {
struct DisplayWindow;
}

// 256 bytes by virtual-key code (the mouse buttons included): bit 1 held, bit 0 pressed since
// the reader last cleared it.
extern uint8_t KeyStateTable[256];
// The mouse in logical screen pixels and the logical screen's size.
extern int32_t g_MouseX;
extern int32_t g_MouseY;
extern int32_t g_ScreenWidth;
extern int32_t g_ScreenHeight;

// The client size and the logical screen size, as a display mode sets them.
void SetClientAndScreenSize(int32_t width, int32_t height);
void GetClientSize(int32_t* width, int32_t* height);

// The confinement rectangle (right and bottom exclusive; all -1 before the first reset).
DodRect GetMouseConfinement();
// The whole client area.
void ResetMouseConfinement();
// Moves the mouse into the confinement; when it moved, the pointer is put there too.
void ClampMouseToConfinement();
// The rectangle, cut to the client area, then the mouse clamped into it.
void ConfineMouseToRect(const DodRect& rect);
// Right and bottom become x + width - 1 and y + height - 1.
void ConfineMouseTo(int32_t x, int32_t y, int32_t width, int32_t height);

// The character the key-down of the key typed (CP1252, 1..255), 0 when none.
int KeyToAscii(uint32_t virtualKey, uint32_t repeat, uint32_t scanCode);
// A line in the current constant colour, both ends included.
void DrawScreenLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Reads "%d %d %d" from the key through the INI cache; false when the value is empty.
bool ReadIntTriple(int32_t* out, const char* section, const char* key, const char* file);

class CGameWindow {
public:
    CGameWindow() = default;
    virtual ~CGameWindow();
    CGameWindow(const CGameWindow&) = delete;
    CGameWindow& operator=(const CGameWindow&) = delete;

    // Makes the window (nothing when it exists) with the given client size, or covering the
    // screen at the config's mode for 0 by 0, and installs its window procedure, so that a
    // screen opened on it later chains to it. The logical screen gets the given size.
    bool Create(GraphicsConfig& config, int32_t clientWidth, int32_t clientHeight, const char* title);
    // Closes the window.
    void Destroy();
    // Dispatches every queued message; false (and HasQuit) once a quit message came.
    bool PumpMessages();
    bool HasQuit() const { return m_quitSeen; }
    kvplat::DisplayWindow* GetWindow() const { return m_window; }

    virtual bool Initialize() { return true; }
    virtual void Terminate() {}
    virtual int Run() { return 0; }

    // The handlers of one message; true when the message is handled here alone (the window
    // is not closed by its close button).
    bool HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

private:
    kvplat::DisplayWindow* m_window = nullptr;
    bool m_quitSeen = false;
    bool m_captured = false;
    bool m_keyHeld = false;
};
