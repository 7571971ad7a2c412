#pragma once
// The graphics library started headless as the game starts it (800 x 600, 32-bit, a window and
// the back buffers' clippers), so that redraw requests reach a real back buffer's dirty region.
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/ScreenList.h"

class HeadlessGraphics {
public:
    // library: the graphics library's file.
    bool Start(const char* library, const char* title) {
        g_GraphicsConfig = GraphicsConfig{};
        g_GraphicsConfig.dllName = library;
        g_GraphicsConfig.width = 800;
        g_GraphicsConfig.height = 600;
        g_GraphicsConfig.colourDepth = 32;
        if (!StartGraphics(g_GraphicsConfig) || !m_window.Create(g_GraphicsConfig, 800, 600, title))
            return false;
        m_started = true;
        for (CClipRegion*& clipper : g_BackBufferClippers)
            clipper = dod_GetRectClipper();
        if (!SetDisplayMode(m_window.GetWindow(), g_GraphicsConfig))
            return false;
        g_CurrentBackBuffer = 0;
        dod_SetActiveClipper(g_BackBufferClippers[0]);
        g_ScreenList.Clear();
        return true;
    }
    ~HeadlessGraphics() {
        if (!m_started)
            return;
        g_ScreenList.Clear();
        StopGraphics();
        m_window.Destroy();
    }

    // The window whose presented frames the tests read.
    kvplat::DisplayWindow* Window() const { return m_window.GetWindow(); }

private:
    CGameWindow m_window;
    bool m_started = false;
};
