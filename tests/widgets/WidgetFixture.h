#pragma once
// The graphics library started headless as the game starts it, on the test clock, in a fresh
// game folder that is the current folder, with one full-screen screen on the stack and a fixed
// font 0 of 8 x 12 cells whose every glyph is a solid block. Input is injected into the window
// layer and each Step runs one frame of the screen stack (20 ms of the test clock).
#include "2DLib/FilledRect.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Screen.h"
#include "graphics/TestFolder.h"
#include "platform/DisplayWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// A screen that keeps running and places itself at the top left corner.
class CWidgetScreen : public CScreen {
public:
    int32_t Update() override { return -1; }
};

class WidgetTest : public ::testing::Test {
protected:
    static constexpr int32_t kCell = 8;
    static constexpr int32_t kFontHeight = 12;

    void SetUp() override;
    void TearDown() override;

    // Writes a file of the game folder (folders made as needed).
    void WriteFile(const std::string& name, const std::string& text) const;
    // A picture of one colour as a 32-bit TGA file.
    void WritePicture(const std::string& name, int32_t width, int32_t height, uint32_t colour) const;

    // One frame of the screen stack.
    void Step(int32_t frames = 1);
    void Pointer(int32_t x, int32_t y);
    void Button(bool down);
    // A key going down, typing the text given (UTF-8), then the frame that takes it.
    void Key(uint32_t virtualKey, const char* text = nullptr);
    // The pixel of the last presented frame (RGB).
    uint32_t Pixel(int32_t x, int32_t y);
    // Whether the pixel is the colour (RGB), each channel within the rounding of 16-bit
    // textures.
    bool PixelIs(int32_t x, int32_t y, uint32_t colour);

    TestFolder m_folder;
    std::string m_oldDir;
    CGameWindow m_window;
    CWidgetScreen m_screen;
    // Black under everything, so that removed widgets leave no picture.
    CFilledRect m_backdrop;
};
