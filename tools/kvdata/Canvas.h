#pragma once
// The generator's two kinds of picture and the drawing primitives every art recipe uses:
// an 8-bit canvas with a 256-entry palette and a 32-bit 0xAARRGGBB canvas. Everything is drawn
// with integers at pixel centres, so a recipe gives the same bytes on every machine.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Point {
    int x = 0;
    int y = 0;
};

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

class Canvas8 {
public:
    using Pixel = uint8_t;
    Canvas8(int width, int height, uint8_t fill = 0);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Reads outside the canvas give 0; writes outside it are dropped.
    uint8_t Get(int x, int y) const;
    void Plot(int x, int y, uint8_t index);
    std::array<uint32_t, 256>& Palette() { return m_palette; }
    const std::array<uint32_t, 256>& Palette() const { return m_palette; }
    const std::vector<uint8_t>& Pixels() const { return m_pixels; }

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
    std::array<uint32_t, 256> m_palette{};
};

class Canvas32 {
public:
    using Pixel = uint32_t;
    Canvas32(int width, int height, uint32_t fill = 0);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    uint32_t Get(int x, int y) const;
    void Plot(int x, int y, uint32_t argb);
    // Draws the colour over the pixel by its alpha ("over" compositing, integer maths).
    void Blend(int x, int y, uint32_t argb);
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }
    // Copies another canvas in at (x, y), clipped.
    void Paste(const Canvas32& from, int x, int y);

private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
};

// Encoding through the platform's image layer (formats of VexSaveBitmap); false with the
// layer's message when it fails.
bool EncodeCanvas(const Canvas8& canvas, int formatCode, std::vector<uint8_t>& out, std::string& error);
bool EncodeCanvas(const Canvas32& canvas, int formatCode, std::vector<uint8_t>& out, std::string& error);

// Primitives, for both canvases (colour is an index or 0xAARRGGBB).
template <typename C> void FillRect(C& c, Rect r, typename C::Pixel color);
template <typename C> void OutlineRect(C& c, Rect r, typename C::Pixel color);
template <typename C> void DrawLine(C& c, Point a, Point b, typename C::Pixel color);
// Filled by the even-odd rule, sampled at pixel centres.
template <typename C> void FillPolygon(C& c, const std::vector<Point>& points, typename C::Pixel color);
template <typename C> void OutlinePolygon(C& c, const std::vector<Point>& points, typename C::Pixel color);
template <typename C> void FillCircle(C& c, Point centre, int radius, typename C::Pixel color);
template <typename C> void OutlineCircle(C& c, Point centre, int radius, typename C::Pixel color);
// A raised panel edge: `width` pixels of light on the top and left, dark on the bottom and right.
template <typename C> void Bevel(C& c, Rect r, int width, typename C::Pixel light, typename C::Pixel dark);

// 32-bit only.
// Linear blend from `from` to `to` across the rectangle, top to bottom or left to right.
void Gradient(Canvas32& c, Rect r, uint32_t from, uint32_t to, bool vertical);
// Value noise on a lattice of `cell` pixels, lattice values from the game's generator seeded
// with `seed`; each pixel blends between the two colours.
void ValueNoise(Canvas32& c, Rect r, uint32_t seed, int cell, uint32_t low, uint32_t high);
// Paints every transparent pixel that touches an opaque one (4 neighbours) with the colour.
void Outline(Canvas32& c, uint32_t color);
// Draws a shadow of the opaque pixels, offset by (dx, dy), under them.
void DropShadow(Canvas32& c, int dx, int dy, uint32_t shadow);

// 8-bit: a ramp of `count` palette entries from one colour to another starting at `first`.
void PaletteRamp(Canvas8& c, int first, int count, uint32_t from, uint32_t to);

// Linear mix of two 0xAARRGGBB colours, t in 0..256.
uint32_t MixArgb(uint32_t a, uint32_t b, int t);
