/*
 * Turns a font table and TrueType faces into glyph strips, and measures and draws text from such
 * strips. ParseFontTable checks the table and fills one row per font; DrawFontStrip renders a face
 * and hands back the cell size and blank width that a StripFont is built from. The StripFont
 * constructor measures its strip at once, and TextWidth and DrawText both step by Advance, so
 * measured and drawn text agree. One convention joins them: a character's place in
 * kStripCharacters is its cell number, and cell 0 is the blank.
 */
#include "FontStrips.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/TrueType.h"

// The order is part of the strip's layout: inserting or moving a character moves its cell. The
// blank must stay first, because Measure and Advance treat cell 0 as the blank.
const char kStripCharacters[] = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                "abcdefghijklmnopqrstuvwxyz{|}~"
                                "\xB0\xE4\xF6\xFC\xC4\xD6\xDC\xDF\xE1\xE9\xED\xF3\xFA\xE0\xE8\xEC\xF2\xF9"
                                "\xE2\xEA\xEE\xF4\xFB";
// The terminating zero is not a cell: 95 characters from blank to tilde plus 23 accented ones make
// 118.
static_assert(sizeof kStripCharacters - 1 == kStripCharacterCount);

namespace {
// Characters whose glyphs the library never kerns (looked up through the character map).
constexpr char kNoKerning[] = "+-*/\\#~!\"\xA7$%&()= ";

// A glyph pixel of the given cover. The library takes a column as ink when the green, red and
// alpha bytes of a pixel add up to a value with non-zero low 8 bits: white with alpha 2 adds up
// to 512 and would read as empty, so it is written with alpha 3; uncovered pixels stay 0, as
// white with alpha 0 would read as ink.
uint32_t GlyphPixel(uint8_t cover) {
    if (cover == 0)
        return 0;
    const uint32_t alpha = cover == 2 ? 3 : cover;
    return (alpha << 24) | 0x00FFFFFFu;
}
}  // namespace

const char* StripKindName(StripKind kind) {
    switch (kind) {
    case StripKind::Kerning: return "kerning";
    case StripKind::Fixed: return "fixed";
    case StripKind::Proportional: break;
    }
    return "proportional";
}

StripFont::StripFont(Canvas32 strip, int cellWidth, int cellHeight, int extraSpacing, int spaceWidth,
                     StripKind kind)
    : m_strip(std::move(strip)), m_cellWidth(cellWidth), m_cellHeight(cellHeight),
      m_extraSpacing(extraSpacing), m_spaceWidth(spaceWidth), m_kind(kind) {
    // Has to come last, as it reads the strip and all the parameters stored above.
    Measure();
}

int StripFont::InkRight(int cell) const {
    const int rows = std::min(m_cellHeight, m_strip.Height());
    // Scans from the right edge inwards, so the first drawn pixel met in any row settles the
    // answer.
    for (int col = m_cellWidth - 1; col >= 0; --col)
        for (int row = 0; row < rows; ++row)
            if (m_strip.Get(cell * m_cellWidth + col, row) != 0)
                return col;
    return -1;
}

// The widths (and for kerning fonts the pair advances) as the library computes them from the
// strip: a glyph is as wide as its rightmost drawn column plus the extra spacing plus one; an
// empty glyph, or one drawn only in its first column, takes the blank's width.
void StripFont::Measure() {
    // Characters without a cell keep 0 and so measure and draw as the blank. This includes the 0
    // that marks the end of a text.
    m_charMap.fill(0);
    const int cells = m_cellWidth > 0 ? m_strip.Width() / m_cellWidth : 0;
    for (int i = 0; i < cells && i < kStripCharacterCount; ++i)
        m_charMap[uint8_t(kStripCharacters[i])] = uint8_t(i);
    // The highest mapped cell plus one: 118 for a full strip, 1 for a strip without cells.
    const int n = *std::max_element(m_charMap.begin(), m_charMap.end()) + 1;
    m_widths.assign(size_t(n), 0);
    m_kerning.clear();
    if (m_kind == StripKind::Fixed) {
        // Extra spacing plays no part here, and m_kerning stays empty, which makes Advance fall
        // back to these widths.
        std::fill(m_widths.begin(), m_widths.end(), uint8_t(m_cellWidth));
        return;
    }
    std::vector<int> measured(static_cast<size_t>(n));
    for (int g = 0; g < n; ++g) {
        const int right = InkRight(g);
        // With extra spacing 1, ink up to column 6 measures 7 and ends as width 8. An empty cell
        // (-1) and ink in column 0 alone both measure 1, no more than the spacing, so they get the
        // blank's width.
        measured[size_t(g)] = std::max(right, 0) + m_extraSpacing;
        if (measured[size_t(g)] <= m_extraSpacing)
            measured[size_t(g)] = m_spaceWidth;
    }
    if (m_kind == StripKind::Kerning) {
        // Indexed by cell, not by character: a listed character that has no cell marks cell 0,
        // which the blank in the list excludes anyway.
        bool excluded[256] = {};
        for (const char* c = kNoKerning; *c; ++c)
            excluded[m_charMap[uint8_t(*c)]] = true;
        const int rows = std::min(m_cellHeight, m_strip.Height());
        // Per glyph and row: the empty columns left and right of the drawn pixels.
        std::vector<int> left(size_t(n) * size_t(rows)), right(size_t(n) * size_t(rows));
        for (int g = 0; g < n; ++g) {
            const int mw = measured[size_t(g)];
            // The measured width includes the extra spacing and can pass the cell's edge; the
            // limit keeps the scan out of the next glyph's cell.
            const int lastCol = std::min(mw, m_cellWidth - 1);
            for (int row = 0; row < rows; ++row) {
                int first = -1, last = -1;
                for (int col = 0; col <= lastCol; ++col) {
                    if (m_strip.Get(g * m_cellWidth + col, row) != 0) {
                        if (first < 0)
                            first = col;
                        last = col;
                    }
                }
                // A row without ink counts as empty over the whole measured width on both sides,
                // so it hardly limits how close a neighbour may come.
                left[size_t(g) * size_t(rows) + size_t(row)] = first < 0 ? mw : first;
                right[size_t(g) * size_t(rows) + size_t(row)] = first < 0 ? mw : mw - last;
            }
        }
        m_kerning.assign(size_t(n) * size_t(n), 0);
        for (int a = 0; a < n; ++a) {
            for (int b = 0; b < n; ++b) {
                const int mw = measured[size_t(a)];
                int advance = m_extraSpacing + mw;
                if (!excluded[a] && !excluded[b]) {
                    // The row where the two glyphs come nearest decides the pair. Starting at mw
                    // caps the tightening, so the advance never falls below the extra spacing plus
                    // one before it is stored as a byte.
                    int k = mw;
                    for (int row = 0; row < rows; ++row)
                        k = std::min(k, (right[size_t(a) * size_t(rows) + size_t(row)] +
                                         left[size_t(b) * size_t(rows) + size_t(row)]) &
                                            0xFF);
                    // With no extra spacing, mw 7 and a smallest gap of 2, the advance is 7 - 2 +
                    // 1 = 6, against a plain width of 8.
                    advance = m_extraSpacing + mw - k + 1;
                }
                // Row a is the left glyph and column b the right one; Advance must index the table
                // the same way.
                m_kerning[size_t(a) * size_t(n) + size_t(b)] = uint8_t(advance);
            }
        }
    }
    for (int g = 0; g < n; ++g)
        m_widths[size_t(g)] = uint8_t(measured[size_t(g)] + 1);
}

int StripFont::Advance(uint8_t c, uint8_t next) const {
    const size_t g = m_charMap[c], h = m_charMap[next];
    // Cell 0 as the next glyph means a blank, an unmapped character or the end of the text; the
    // plain width applies then, even in a kerning font.
    if (!m_kerning.empty() && h != 0)
        return m_kerning[g * m_widths.size() + h];
    return m_widths[g];
}

int StripFont::TextWidth(const std::string& text) const {
    int width = 0;
    // Each character needs its successor for the pair advance; the last one is given 0.
    for (size_t i = 0; i < text.size(); ++i)
        width += Advance(uint8_t(text[i]), i + 1 < text.size() ? uint8_t(text[i + 1]) : 0);
    return width;
}

void StripFont::DrawText(Canvas32& canvas, int x, int y, const std::string& text, uint32_t colour,
                         int mode) const {
    const int width = TextWidth(text);
    // The whole width is needed before the first glyph is drawn, since right-aligned and centred
    // texts start to the left of x.
    int pen = mode == 3 ? x - width / 2 : mode == 2 ? x - width : x;
    const uint32_t alpha = colour >> 24;
    for (size_t i = 0; i < text.size(); ++i) {
        const int g = m_charMap[uint8_t(text[i])];
        // Extra spacing can make a width larger than the cell, and reading on would draw columns
        // of the next glyph.
        const int w = std::min<int>(m_widths[size_t(g)], m_cellWidth);
        for (int row = 0; row < m_cellHeight; ++row) {
            for (int col = 0; col < w; ++col) {
                const uint32_t cover = m_strip.Get(g * m_cellWidth + col, row) >> 24;
                // Kerned glyphs may overlap the previous cell's columns, so uncovered pixels are
                // skipped. The two alphas multiply: 128 and 128 give 128 * 128 / 255 = 64.
                if (cover)
                    canvas.Blend(pen + col, y + row, ((alpha * cover / 255) << 24) | (colour & 0xFFFFFFu));
            }
        }
        pen += Advance(uint8_t(text[i]), i + 1 < text.size() ? uint8_t(text[i + 1]) : 0);
    }
}

bool ParseFontTable(const std::string& shown, const std::string& text, std::string& facesDir,
                    std::vector<FontRow>& rows, SourceError& error) {
    facesDir.clear();
    rows.assign(6, FontRow{});
    // Holds the line where each font was given; 0 can mean "not yet" because lines count from 1.
    std::vector<int> seen(6, 0);
    std::istringstream lines(text);
    std::string line;
    for (int lineNo = 1; std::getline(lines, line); ++lineNo) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Without a '#', find returns npos and the whole line is kept.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string first;
        if (!(fields >> first))
            continue;
        if (first == "faces") {
            if (!(fields >> facesDir))
                return error.Set(shown, lineNo, "faces needs a folder");
            continue;
        }
        FontRow row;
        std::string kind;
        row.line = lineNo;
        const auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), row.index);
        // The end check refuses trailing characters: "3x" parses as 3 but stops before the x.
        if (ec != std::errc() || end != first.data() + first.size() || row.index < 0 || row.index > 5)
            return error.Set(shown, lineNo, "font number '" + first + "' is not 0..5");
        if (!(fields >> row.face >> row.pixels >> kind))
            return error.Set(shown, lineNo, "malformed line: expected font face size type use");
        if (row.pixels < 6 || row.pixels > 64)
            return error.Set(shown, lineNo, "size " + std::to_string(row.pixels) + " is not 6..64 pixels");
        if (row.face.find('/') != std::string::npos || row.face.find("..") != std::string::npos)
            return error.Set(shown, lineNo,
                             "face '" + row.face + "' must be a file name in the faces folder");
        if (kind == "proportional")
            row.kind = StripKind::Proportional;
        else if (kind == "kerning")
            row.kind = StripKind::Kerning;
        else if (kind == "fixed")
            row.kind = StripKind::Fixed;
        else
            return error.Set(shown, lineNo, "type '" + kind + "' is not proportional, kerning or fixed");
        // The use is the rest of the line, inner blanks included.
        std::getline(fields >> std::ws, row.use);
        if (seen[size_t(row.index)])
            return error.Set(shown, lineNo,
                             "font " + first + " given twice (first at line " +
                                 std::to_string(seen[size_t(row.index)]) + ")");
        seen[size_t(row.index)] = lineNo;
        // Stored by font number, so the lines may come in any order.
        rows[size_t(row.index)] = row;
    }
    if (facesDir.empty())
        return error.Set(shown, 0, "no faces folder");
    for (int i = 0; i < 6; ++i)
        if (!seen[size_t(i)])
            return error.Set(shown, 0, "font " + std::to_string(i) + " is missing");
    return true;
}

bool DrawFontStrip(const kvplat::TrueTypeFace& face, int pixels, Canvas32& strip, int& cellWidth,
                   int& cellHeight, int& spaceWidth, std::string& why) {
    const float scale = face.ScaleForEm(float(pixels));
    // All glyphs are drawn first, because the cell size depends on the largest extents among them.
    std::vector<kvplat::TrueTypeGlyph> glyphs(kStripCharacterCount);
    int right = 0, top = 0, bottom = 0;
    for (int i = 0; i < kStripCharacterCount; ++i) {
        const uint8_t c = uint8_t(kStripCharacters[i]);
        if ((c != ' ' && !face.HasGlyph(c)) || !face.DrawGlyph(c, scale, &glyphs[size_t(i)]))
            return (why = "the face has no glyph for character " + std::to_string(c), false);
        const kvplat::TrueTypeGlyph& g = glyphs[size_t(i)];
        if (g.width == 0)
            continue;
        right = std::max(right, std::max(g.x0, 0) + g.width);
        // Top and bottom start at 0, so the shared box includes the baseline even if no glyph
        // touches it.
        top = std::min(top, g.y0);
        bottom = std::max(bottom, g.y0 + g.height);
    }
    cellWidth = right + 1;
    // With top -14 and bottom 4 the cell is 19 rows high, and a glyph with y0 -10 starts in row 4.
    cellHeight = bottom - top + 1;
    strip = Canvas32(kStripCharacterCount * cellWidth, cellHeight, 0);
    for (int i = 0; i < kStripCharacterCount; ++i) {
        const kvplat::TrueTypeGlyph& g = glyphs[size_t(i)];
        // A negative bearing shifts the glyph right instead of letting it run into the previous
        // cell; the first loop sized the cells by the same rule.
        const int x0 = i * cellWidth + std::max(g.x0, 0);
        const int y0 = g.y0 - top;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                strip.Plot(x0 + x, y0 + y, GlyphPixel(g.coverage[size_t(y) * size_t(g.width) + size_t(x)]));
    }
    // The library gives the blank its width plus one: the blank then advances as the face's.
    spaceWidth = std::clamp(int(std::lround(face.AdvancePixels(' ', scale))) - 1, 0, 50);
    // Every glyph but the blank must be measured by its own ink, not take the blank's width.
    const StripFont measured(strip, cellWidth, cellHeight, 0, spaceWidth, StripKind::Proportional);
    // Below 1 covers both an empty cell (-1) and ink in the first column alone (0), the two cases
    // Measure replaces. Cell 0 is skipped, being the blank itself.
    for (int i = 1; i < kStripCharacterCount; ++i)
        if (measured.InkRight(i) < 1)
            return (why = std::string("the glyph of '") + kStripCharacters[i] + "' would read as a blank",
                    false);
    // By now the strip and sizes are filled in; they are also filled in when the ink check above
    // fails, so callers must go by the result.
    return true;
}
