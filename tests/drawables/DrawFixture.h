#pragma once
// The graphics library started as the game starts it, headless, with an 800x600 32-bit screen
// on a memory window, one back buffer clipper active, and the frame read back after a present.
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsBinding.h"
#include "graphics/TestFolder.h"
#include "platform/DisplayWindow.h"

#include <gtest/gtest.h>

#include <string>

// The game folder's libpixmoor.so.
const char* GraphicsLibraryPath();

class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_GraphicsConfig = GraphicsConfig{};
        g_GraphicsConfig.dllName = GraphicsLibraryPath();
        g_GraphicsConfig.width = 800;
        g_GraphicsConfig.height = 600;
        g_GraphicsConfig.colourDepth = 32;
        ASSERT_TRUE(StartGraphics(g_GraphicsConfig));
        ASSERT_TRUE(m_window.Create(g_GraphicsConfig, 800, 600, "drawables test"));
        for (CClipRegion*& clipper : g_BackBufferClippers)
            clipper = dod_GetRectClipper();
        ASSERT_TRUE(SetDisplayMode(m_window.GetWindow(), g_GraphicsConfig));
        dod_SetActiveClipper(g_BackBufferClippers[0]);
    }
    void TearDown() override {
        StopGraphics();
        m_window.Destroy();
    }

    // Clears the offscreen buffer to a colour.
    void Clear(uint32_t colour) {
        dod_SetRenderDest(-1);
        const uint32_t old = dod_SetConstantColor(colour);
        const int32_t oldMode = dod_Set2dClippingMode(0);
        dod_FillSolidRect(0, 0, 800, 600);
        dod_Set2dClippingMode(oldMode);
        dod_SetConstantColor(old);
    }

    // Presents the whole offscreen buffer and reads the window's frame.
    kvplat::PresentedFrame Present() {
        dod_ResetClipper();
        dod_AddClipRect_4i(0, 0, 800, 600);
        dod_SetRenderSource(-1);
        dod_SetRenderDest(-3);
        dod_Blt_RC(0);
        dod_SetRenderDest(-1);
        dod_SwapBuffer(2);
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
        return frame;
    }

    CGameWindow m_window;
};

// Writes a file of the folder and returns its path.
inline std::string WriteFile(const TestFolder& folder, const std::string& name, const std::string& text) {
    folder.Write(name, text);
    return folder.Path(name);
}
