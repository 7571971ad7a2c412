#pragma once
// TrueType faces for the data tools: glyph boxes, advances and coverage bitmaps at a pixel
// size, so that bitmap fonts can be drawn from a face at build time. The game itself draws
// text only from those bitmap fonts.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvplat {

// One glyph drawn at a scale: its box relative to the pen on the baseline (x right, y down)
// and one coverage byte (0 none .. 255 full) per pixel of the box, top row first.
struct TrueTypeGlyph {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> coverage;
};

class TrueTypeFace {
public:
    TrueTypeFace();
    ~TrueTypeFace();
    TrueTypeFace(const TrueTypeFace&) = delete;
    TrueTypeFace& operator=(const TrueTypeFace&) = delete;

    // Takes a copy of a font file's bytes and reads its first face. False with the reason when
    // the bytes hold no face the reader accepts.
    bool Load(std::vector<uint8_t> bytes, std::string* error);
    bool IsLoaded() const;

    // The scale that maps the em square to this many pixels.
    float ScaleForEm(float pixels) const;
    // Whether the face has its own glyph for a code point (not the missing-glyph box).
    bool HasGlyph(uint32_t codepoint) const;
    // The pen advance of a code point in pixels at a scale.
    float AdvancePixels(uint32_t codepoint, float scale) const;
    // Draws a code point's glyph; an empty box for glyphs without outline (the blank).
    bool DrawGlyph(uint32_t codepoint, float scale, TrueTypeGlyph* glyph) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace kvplat
