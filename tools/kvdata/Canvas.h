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

// Pixels of one type, top row first; reads outside give 0, writes outside are dropped.
template <typename T> class CanvasOf {
public:
    using Pixel = T;
    CanvasOf(int width, int height, T fill)
        : m_width(width > 0 ? width : 0), m_height(height > 0 ? height : 0),
          m_pixels(size_t(m_width) * size_t(m_height), fill) {}
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    T Get(int x, int y) const { return Inside(x, y) ? m_pixels[Index(x, y)] : T(0); }
    void Plot(int x, int y, T value) {
        if (Inside(x, y))
            m_pixels[Index(x, y)] = value;
    }
    const std::vector<T>& Pixels() const { return m_pixels; }

protected:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    size_t Index(int x, int y) const { return size_t(y) * size_t(m_width) + size_t(x); }

    int m_width;
    int m_height;
    std::vector<T> m_pixels;
};

class Canvas8 : public CanvasOf<uint8_t> {
public:
    Canvas8(int width, int height, uint8_t fill = 0) : CanvasOf(width, height, fill) {
        m_palette.fill(0xFF000000);
    }
    std::array<uint32_t, 256>& Palette() { return m_palette; }
    const std::array<uint32_t, 256>& Palette() const { return m_palette; }

private:
    std::array<uint32_t, 256> m_palette{};
};

class Canvas32 : public CanvasOf<uint32_t> {
public:
    Canvas32(int width, int height, uint32_t fill = 0) : CanvasOf(width, height, fill) {}
    // Draws the colour over the pixel by its alpha ("over" compositing, integer maths).
    void Blend(int x, int y, uint32_t argb);
    // Copies another canvas in at (x, y), clipped.
    void Paste(const Canvas32& from, int x, int y);
    // Blends another canvas in, each pixel as a zoom x zoom block, with its (0, 0) at
    // (x, y) x zoom; fully transparent pixels are skipped.
    void BlendZoomed(const Canvas32& from, int x, int y, int zoom);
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

// Averages factor x factor pixels of a supersampled picture into one, colours weighted by alpha.
Canvas32 Downsample(const Canvas32& big, int factor);
