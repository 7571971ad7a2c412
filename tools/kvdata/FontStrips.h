#pragma once
// The game's bitmap fonts: strips of 118 glyph cells drawn from TrueType faces, and the
// generator's own text renderer, which measures and draws strings from the same strips with the
// advances the graphics library computes for them, so that labels baked into art look like the
// game's own text.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "SourceError.h"

namespace kvplat {
class TrueTypeFace;
}

// The characters of every strip in cell order: blank to tilde, then the accented letters of the
// western code page (CP1252 bytes, which are also their code points).
constexpr int kStripCharacterCount = 118;
extern const char kStripCharacters[];

enum class StripKind { Proportional, Kerning, Fixed };
const char* StripKindName(StripKind kind);

// The strip of one font and how the library measures it.
class StripFont {
public:
    // Measures the strip as the library does for a font with these parameters; extraSpacing is
    // the third value of "Params".
    StripFont(Canvas32 strip, int cellWidth, int cellHeight, int extraSpacing, int spaceWidth,
              StripKind kind);

    const Canvas32& Strip() const { return m_strip; }
    int CellWidth() const { return m_cellWidth; }
    int CellHeight() const { return m_cellHeight; }
    int SpaceWidth() const { return m_spaceWidth; }
    StripKind Kind() const { return m_kind; }
    // The rightmost column of a cell that holds a drawn pixel; -1 for an empty cell.
    int InkRight(int cell) const;

    // Advance from character c to the next character (0 at the end of a string).
    int Advance(uint8_t c, uint8_t next) const;
    int TextWidth(const std::string& text) const;
    // Draws a text with its top at y, aligned on x (1 left, 2 right, 3 centred), in the colour
    // (its alpha scaled by the glyphs' cover) over the canvas.
    void DrawText(Canvas32& canvas, int x, int y, const std::string& text, uint32_t colour,
                  int mode = 1) const;

private:
    void Measure();

    Canvas32 m_strip;
    int m_cellWidth;
    int m_cellHeight;
    int m_extraSpacing;
    int m_spaceWidth;
    StripKind m_kind;
    std::array<uint8_t, 256> m_charMap{};
    std::vector<uint8_t> m_widths;
    std::vector<uint8_t> m_kerning;  // glyph count squared, kerning fonts only
};

// One line of data/fonts/fonts.txt.
struct FontRow {
    int index = 0;
    std::string face;  // file name without ".ttf"
    int pixels = 0;    // em size
    StripKind kind = StripKind::Proportional;
    std::string use;
    int line = 0;
};

struct FontSet {
    std::vector<FontRow> rows;  // by font index 0..5
    std::vector<StripFont> fonts;
};

// Reads the table: the faces folder and one line per font 0..5, each given once.
bool ParseFontTable(const std::string& shown, const std::string& text, std::string& facesDir,
                    std::vector<FontRow>& rows, SourceError& error);

// Draws the 118 characters of a face at an em size into a strip: every glyph on one shared
// baseline, left-aligned in its cell with its left bearing kept (a negative one taken as 0);
// the cell is the largest glyph box plus one pixel each way. White pixels whose alpha is the
// glyph's cover; uncovered pixels are exactly 0. The blank's width is the face's space advance.
// False with the reason when a character has no glyph or a glyph would read as a blank.
bool DrawFontStrip(const kvplat::TrueTypeFace& face, int pixels, Canvas32& strip, int& cellWidth,
                   int& cellHeight, int& spaceWidth, std::string& why);
