#pragma once
// The debug window's canvas on the graphics library: one frame is drawn into a 32-bit memory
// texture of the library (text in the smallest of the game's six fonts, black on the system
// window colour; lines with the pen's colour) and read back as pixels for the window. Between
// Begin and End the library's state is the canvas's; End puts back everything Begin found
// (render source and destination, constant colour, blend mode, clip mode, rectangle and
// clipper, font and text mode), so the game's frame is not disturbed.
#include <cstdint>
#include <vector>

#include "debug/DebugCanvas.h"

class CGameFont;
class CMemoryTexture;
class CClipRegion;

class CLiveDebugCanvas : public CDebugCanvas {
public:
    static constexpr uint32_t kWindowColour = 0xFFFFFF;
    static constexpr uint32_t kTextColour = 0x000000;

    CLiveDebugCanvas() = default;
    ~CLiveDebugCanvas() override;
    CLiveDebugCanvas(const CLiveDebugCanvas&) = delete;
    CLiveDebugCanvas& operator=(const CLiveDebugCanvas&) = delete;

    // Starts a frame of the size cleared to the window colour; false (and nothing changed)
    // when the library cannot give a texture of that size.
    bool Begin(int32_t width, int32_t height);
    // Ends the frame: the library's state as Begin found it; the frame's 0x00RRGGBB pixels,
    // row by row, into pixels.
    void End(std::vector<uint32_t>* pixels);

    // Where (0, 0) of the drawing lies in the frame (pages draw below the menu strip).
    void SetOrigin(int32_t x, int32_t y) {
        m_originX = x;
        m_originY = y;
    }
    // The colour texts are drawn in (greyed menu items).
    void SetTextColour(uint32_t rgb) { m_textColour = rgb; }
    void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rgb) override;
    // The width of a text in the canvas's font, and the height of a line.
    int32_t TextWidth(const char* utf8) override;
    int32_t LineHeight() const { return m_lineHeight; }

    void TextOut(int32_t x, int32_t y, const char* text) override;

protected:
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb) override;

private:
    struct SavedState {
        intptr_t source = 0;
        intptr_t dest = 0;
        uint32_t constantColour = 0;
        uint32_t blendMode = 0;
        int32_t clipMode = 0;
        int32_t clip[4] = {};
        CClipRegion* clipper = nullptr;
        CGameFont* font = nullptr;
        int32_t textMode = 1;
    };
    void Save();
    void Restore();
    // The smallest of the six fonts by cell height; null when none is loaded.
    static CGameFont* SmallestFont(int32_t* lineHeight);

    CMemoryTexture* m_texture = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_drawing = false;
    SavedState m_saved;
    CGameFont* m_font = nullptr;
    int32_t m_lineHeight = 14;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    uint32_t m_textColour = kTextColour;
};
