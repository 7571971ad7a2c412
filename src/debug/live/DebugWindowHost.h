#pragma once
// The debug window on the platform's window layer: a second, resizable window beside the
// game's, made with CreateDisplayWindow, whose messages come to its own procedure. It draws
// its own menu strip (the four pop-ups of the window's menu, a click opens one below its
// caption) and the page below it through the live canvas, 1:1 at the window's client size,
// and hands the frame to the window.
#include <cstdint>
#include <memory>
#include <vector>

#include "debug/DebugWnd.h"
#include "debug/live/LiveDebugCanvas.h"

namespace kvplat {
struct DisplayWindow;
}

class CDebugWindowHost : public IDebugWindowHost {
public:
    static constexpr int32_t kStartWidth = 1100;
    static constexpr int32_t kStartHeight = 700;

    CDebugWindowHost() = default;
    ~CDebugWindowHost() override;
    CDebugWindowHost(const CDebugWindowHost&) = delete;
    CDebugWindowHost& operator=(const CDebugWindowHost&) = delete;

    // The window the host serves (set before CDebugWnd::Create).
    void Attach(CDebugWnd* window) { m_wnd = window; }
    kvplat::DisplayWindow* GetWindow() const { return m_window; }

    // --- IDebugWindowHost ---
    bool CreateFrameWindow(const char* title, uint32_t menuResource) override;
    void MoveToCornerAndShow() override;
    uint32_t SetTimer(uint32_t id, uint32_t periodMs) override;
    void KillTimer(uint32_t id) override;
    void Invalidate() override;
    void ShowCursor(bool show) override;
    void DestroyWindow() override;

    // Paints the window now when it waits to be painted; true when a frame was shown.
    bool PaintIfNeeded();
    // The window's messages, as its procedure receives them.
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // --- the menu strip ---
    int32_t StripHeight() const { return m_stripHeight; }
    // The pop-up open below the strip, -1 for none.
    int OpenPopup() const { return m_openPopup; }
    // A click of the left button at a point of the client area.
    void Click(int32_t x, int32_t y);
    // Where a pop-up's caption lies on the strip, and an item's row in its open pop-up.
    struct Box {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    };
    Box CaptionBox(int popup) const;
    Box ItemBox(int popup, int item) const;

private:
    // The window's menu (its pop-ups), null before the window is made.
    const DebugMenuPopup* Menu() const { return m_wnd ? m_wnd->m_menu : nullptr; }
    void Paint();
    void PaintMenu();

    CDebugWnd* m_wnd = nullptr;
    kvplat::DisplayWindow* m_window = nullptr;
    CLiveDebugCanvas m_canvas;
    std::vector<uint32_t> m_frame;
    bool m_dirty = false;
    int m_openPopup = -1;
    int32_t m_stripHeight = 20;
    int32_t m_lineHeight = 14;
    // Caption places and pop-up widths, measured at the last paint.
    std::vector<Box> m_captions;
    std::vector<int32_t> m_popupWidths;
};

// The game's debug window, opened with the "/debugwindow" switch when a game starts; null
// while none is open.
CDebugWnd* OpenDebugWindow();
void CloseDebugWindow();
CDebugWindowHost* GetDebugWindowHost();
