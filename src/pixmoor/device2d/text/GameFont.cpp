/*
 * Turns a texture holding one row of equal cells into a font: a map from character codes to cells
 * and a byte table of advances, which StringWidth adds up. Creation checks the cell size, probes
 * the texture, maps the characters and then measures, in that order, because the division into
 * cells needs a nonzero width and the glyph count comes from the finished map. Measuring reads
 * pixels under a read lock that it gives back on success and failure alike. Afterwards the queries
 * work from the tables, and only GetInfo still asks the texture, for its size.
 */
#include "pixmoor/device2d/text/GameFont.h"

#include "pixmoor/device2d/core/HandleRegistry.h"
#include "pixmoor/device2d/texture/MemoryTexture.h"

#include <algorithm>
#include <cstring>

namespace {

// Characters whose glyphs never kern: signs, brackets and the space. Looked up through
// the character map, so an unmapped one stands for glyph 0.
constexpr char kNoKerning[] = "+-*/\\#~!\"\xA7$%&()= ";

// The blue, green, red and alpha bytes of a 32-bit pixel.
const uint8_t* PixelAt(const TextureLockRecord& rec, int32_t x, int32_t y) {
    // Needs a record whose lock is still held and 4-byte pixels; x and y are not checked. With a
    // pitch of 256, pixel (3, 2) starts at byte 2 * 256 + 3 * 4 = 524.
    return static_cast<const uint8_t*>(rec.pixels) + size_t(y) * size_t(rec.pitch) + size_t(x) * 4;
}

}  // namespace

bool IsLiveFont(const CGameFont* font) { return font && g_GlobalFontList.Contains(font); }

CGameFont::CGameFont() { AddFontHandle(this); }

CGameFont::~CGameFont() { RemoveFontHandle(this); }

bool CGameFont::SetTexture(CMemoryTexture* texture) {
    // The lock is only a probe, given back at once: it fails for a texture without a size or
    // pixels.
    if (!texture || !texture->Lock(nullptr, LOCK_READ))
        return false;
    texture->Unlock();
    m_Texture = texture;
    return true;
}

bool CGameFont::MapCharacters(const char* characters) {
    std::memset(m_CharMap, 0, sizeof m_CharMap);
    TextureLockRecord rec{};
    if (!m_Texture->Lock(&rec, LOCK_READ))
        return false;
    // A partial cell at the right edge does not count: 100 pixels with cells of 16 give 6. A
    // character repeated in the string ends up on its last cell.
    const int32_t cells = rec.width / int32_t(m_CellWidth);
    // A glyph index is a byte: no more than 256 cells can be mapped.
    for (int32_t i = 0; characters && i < cells && i < 256 && characters[i]; ++i)
        m_CharMap[uint8_t(characters[i])] = uint8_t(i);
    m_Texture->Unlock();
    return true;
}

bool CGameFont::MeasureGlyphs(bool kerning) {
    // The highest mapped index plus one, so even an empty string gives one glyph, the cell 0 that
    // unmapped characters share.
    const int32_t n = *std::max_element(std::begin(m_CharMap), std::end(m_CharMap)) + 1;
    m_GlyphCount = n;
    m_HasKerning = kerning;
    // For 96 glyphs this is 96 bytes, or 96 + 9216 = 9312 with kerning.
    m_Widths.assign(size_t(n) + (kerning ? size_t(n) * size_t(n) : 0), 0);

    TextureLockRecord rec{};
    if (!m_Texture->Lock(&rec, LOCK_READ))
        return false;
    if (m_FixedAdvance >= 0) {
        // Fixed fonts never look at pixels, so they also accept the formats turned away below.
        // Only the low byte of the advance is kept: 300 becomes 44.
        std::fill(m_Widths.begin(), m_Widths.begin() + n, uint8_t(m_FixedAdvance));
        m_Texture->Unlock();
        return true;
    }
    if (!rec.pixels || m_Texture->m_BytesPerPixel != 4) {
        m_Texture->Unlock();
        return false;
    }
    const int32_t cellWidth = int32_t(m_CellWidth);
    const int32_t rows = std::min(int32_t(m_CellHeight), rec.height);

    // The rightmost column of each cell with a pixel whose green, red and alpha bytes do not
    // add up to a multiple of 256.
    std::vector<int32_t> measured(static_cast<size_t>(n));
    for (int32_t g = 0; g < n; ++g) {
        int32_t rightmost = 0;
        // Scans from the right and stops at the first column that counts. Column 0 is not looked
        // at, so a glyph drawn only there is treated like a space.
        for (int32_t col = cellWidth - 1; col > 0 && !rightmost; --col) {
            const int32_t x = g * cellWidth + col;
            // Happens when the texture is narrower than one cell: glyph 0 exists even then, and
            // its missing columns must not be read.
            if (x >= rec.width)
                continue;
            for (int32_t row = 0; row < rows; ++row) {
                const uint8_t* p = PixelAt(rec, x, row);
                if (((p[1] + p[2] + p[3]) & 0xFF) != 0) {
                    rightmost = col;
                    break;
                }
            }
        }
        measured[size_t(g)] = rightmost + m_ExtraSpacing;
    }
    // A glyph in which nothing was found holds exactly m_ExtraSpacing here and takes the space
    // width instead.
    for (int32_t& w : measured)
        if (w <= m_ExtraSpacing)
            w = m_SpaceWidth;

    if (kerning) {
        bool excluded[256] = {};
        for (const char* c = kNoKerning; *c; ++c)
            excluded[m_CharMap[uint8_t(*c)]] = true;
        // Per glyph and row: the empty columns on the left and right of its drawn pixels.
        std::vector<int32_t> left(size_t(n) * size_t(rows)), right(size_t(n) * size_t(rows));
        for (int32_t g = 0; g < n; ++g) {
            const int32_t mw = measured[size_t(g)];
            // Extra spacing can push the measured width past the cell, and the next cell's pixels
            // must not be taken for this glyph's.
            const int32_t lastCol = std::min(mw, cellWidth - 1);
            for (int32_t row = 0; row < rows; ++row) {
                int32_t first = -1, last = -1;
                for (int32_t col = 0; col <= lastCol; ++col) {
                    const int32_t x = g * cellWidth + col;
                    if (x >= rec.width)
                        break;
                    uint32_t v;
                    std::memcpy(&v, PixelAt(rec, x, row), 4);
                    // A wider test than the one for measuring: blue alone is enough to count as
                    // drawn.
                    if (v) {
                        if (first < 0)
                            first = col;
                        last = col;
                    }
                }
                left[size_t(g) * size_t(rows) + size_t(row)] = first < 0 ? mw : first;
                right[size_t(g) * size_t(rows) + size_t(row)] = first < 0 ? mw : mw - last;
            }
        }
        for (int32_t a = 0; a < n; ++a) {
            for (int32_t b = 0; b < n; ++b) {
                const int32_t mw = measured[size_t(a)];
                int32_t advance = m_ExtraSpacing + mw;
                if (!excluded[a] && !excluded[b]) {
                    // The smallest gap over the rows, at most the first glyph's width. With extra
                    // spacing 1 and last column 5, mw is 6; a right gap of 1 and a left gap of 2
                    // in the tightest row give k = 3 and an advance of 1 + 6 - 3 + 1 = 5, against
                    // 7 for an excluded pair.
                    int32_t k = mw;
                    for (int32_t row = 0; row < rows; ++row)
                        k = std::min(k, (right[size_t(a) * size_t(rows) + size_t(row)] +
                                         left[size_t(b) * size_t(rows) + size_t(row)]) &
                                            0xFF);
                    advance = m_ExtraSpacing + mw - k + 1;
                }
                KerningAt(a, b) = uint8_t(advance);
            }
        }
    }
    // Last column 5 with extra spacing 1 measures 6 and is stored as 7.
    for (int32_t g = 0; g < n; ++g)
        m_Widths[size_t(g)] = uint8_t(measured[size_t(g)] + 1);
    m_Texture->Unlock();
    return true;
}

bool CGameFont::CreateFixed(const char* characters, CMemoryTexture* texture, int32_t cellWidth,
                            int32_t cellHeight, int32_t advance) {
    if (cellWidth <= 0 || cellHeight <= 0 || !SetTexture(texture))
        return false;
    m_CellWidth = uint32_t(cellWidth);
    m_CellHeight = uint32_t(cellHeight);
    m_ExtraSpacing = 0;
    m_FixedAdvance = advance;
    return MapCharacters(characters) && MeasureGlyphs(false);
}

bool CGameFont::CreateMeasured(const char* characters, CMemoryTexture* texture, int32_t cellWidth,
                               int32_t cellHeight, int32_t extraSpacing, int32_t spaceWidth, bool kerning) {
    if (cellWidth <= 0 || cellHeight <= 0 || !SetTexture(texture))
        return false;
    m_CellWidth = uint32_t(cellWidth);
    m_CellHeight = uint32_t(cellHeight);
    // Sends MeasureGlyphs past its fixed branch, even if this font was a fixed one before.
    m_FixedAdvance = -1;
    m_ExtraSpacing = extraSpacing;
    m_SpaceWidth = spaceWidth;
    return MapCharacters(characters) && MeasureGlyphs(kerning);
}

bool CGameFont::CreateProportional(const char* characters, CMemoryTexture* texture, int32_t cellWidth,
                                   int32_t cellHeight, int32_t extraSpacing, int32_t spaceWidth) {
    return CreateMeasured(characters, texture, cellWidth, cellHeight, extraSpacing, spaceWidth, false);
}

bool CGameFont::CreateKerning(const char* characters, CMemoryTexture* texture, int32_t cellWidth,
                              int32_t cellHeight, int32_t extraSpacing, int32_t spaceWidth) {
    return CreateMeasured(characters, texture, cellWidth, cellHeight, extraSpacing, spaceWidth, true);
}

int32_t CGameFont::Advance(uint8_t c, uint8_t d) const {
    if (m_Widths.empty())
        return 0;
    const int32_t g = m_CharMap[c], h = m_CharMap[d];
    // Glyph 0 in second place covers the end of the string, unmapped characters and the first
    // mapped one; they all take the plain width. MapCharacters stops at the terminator, so it
    // leaves code 0 on glyph 0.
    if (m_HasKerning && h != 0)
        return Kerning(g, h);
    return Width(g);
}

int32_t CGameFont::StringWidth(const char* text) const {
    int32_t width = 0;
    // p[1] may be read because p[0] is not the terminator; the last character is paired with 0. A
    // null text has width 0.
    for (const char* p = text; p && *p; ++p)
        width += Advance(uint8_t(p[0]), uint8_t(p[1]));
    return width;
}

void CGameFont::GetInfo(FontInfoRecord* info) const {
    info->size = kFontInfoSize;
    info->glyphCount = uint32_t(m_GlyphCount);
    info->cellHeight = m_CellHeight;
    info->cellWidth = m_CellWidth;
    info->textureWidth = m_Texture ? uint32_t(m_Texture->GetWidth()) : 0;
    info->textureHeight = m_Texture ? uint32_t(m_Texture->GetHeight()) : 0;
    info->kerning = m_HasKerning ? 1 : 0;
}

bool CGameFont::GetCharInfo(CharInfoRecord* info) const {
    if (m_Widths.empty()) {
        info->width = info->kerning = 0;
        return true;
    }
    const int32_t g = m_CharMap[info->character];
    info->width = Width(g);
    // Without a next character the plain width is reported. A next character on glyph 0 is read
    // from the pair table here, whereas Advance uses the plain width for it.
    if (!m_HasKerning)
        info->kerning = 0;
    else
        info->kerning = info->nextCharacter ? Kerning(g, m_CharMap[info->nextCharacter]) : Width(g);
    return true;
}

bool CGameFont::SetCharInfo(const CharInfoRecord& info) {
    if (m_Widths.empty())
        return false;
    const int32_t g = m_CharMap[info.character];
    // Advances belong to glyphs, so the change shows for every character mapped to the same cell.
    m_Widths[size_t(g)] = info.width;
    if (m_HasKerning && info.nextCharacter)
        KerningAt(g, m_CharMap[info.nextCharacter]) = info.kerning;
    return true;
}
