#pragma once
// Bitmap fonts: a texture with one row of equal glyph cells, a map from the 256 character
// codes to glyph cells, the advance width of every glyph and, for kerning fonts, the advance
// of every pair of glyphs. Fonts are made from a texture and a character string, or read
// from a "TNFS" font data file made for the same texture. The texture belongs to the caller.
#include <cstdint>
#include <string>
#include <vector>

class CMemoryTexture;

// The info record of the font data file and of dod_GetFontInf.
struct FontInfoRecord {
    uint32_t size;  // 28
    uint32_t glyphCount;
    uint32_t cellHeight;
    uint32_t cellWidth;
    uint32_t textureWidth;
    uint32_t textureHeight;
    uint32_t kerning;  // 1 when a kerning table exists
};
constexpr uint32_t kFontInfoSize = 28;

// A character and the one after it, with the advance of the first and its kerning advance.
struct CharInfoRecord {
    uint32_t size;  // 8
    uint8_t character;
    uint8_t nextCharacter;
    uint8_t width;
    uint8_t kerning;
};
constexpr uint32_t kCharInfoSize = 8;

class CGameFont {
public:
    CGameFont();
    virtual ~CGameFont();
    CGameFont(const CGameFont&) = delete;
    CGameFont& operator=(const CGameFont&) = delete;

    // Each maps the string's characters to the texture's cells in order; false (the font is
    // then to be destroyed) for a texture that cannot be locked, cells of no size, or a
    // proportional or kerning font on a texture that is not 32-bit.
    bool CreateFixed(const char* characters, CMemoryTexture* texture, int32_t cellWidth, int32_t cellHeight,
                     int32_t advance);
    bool CreateProportional(const char* characters, CMemoryTexture* texture, int32_t cellWidth,
                            int32_t cellHeight, int32_t extraSpacing, int32_t spaceWidth);
    bool CreateKerning(const char* characters, CMemoryTexture* texture, int32_t cellWidth, int32_t cellHeight,
                       int32_t extraSpacing, int32_t spaceWidth);
    // Reads a font data file for the texture (through the library's archive when one is
    // set). False, with the reason in LastError(), for a file that cannot be read or does not
    // match the texture; the font is then to be destroyed.
    bool CreateFromFntDat(const char* fileName, CMemoryTexture* texture);
    // Writes the font as a font data file on disk; false when it cannot be written.
    bool SaveFntDat(const char* fileName) const;
    // The file's bytes as SaveFntDat writes them.
    std::vector<uint8_t> BuildFntDat() const;
    // Reads the bytes of a font data file; false (the font unchanged) on any fault.
    bool ReadFntDat(const uint8_t* data, size_t size, CMemoryTexture* texture);

    // Advance from character c to the next character d (0 at the end of a string).
    int32_t Advance(uint8_t c, uint8_t d) const;
    // Pixel width of a string: the sum of its advances.
    int32_t StringWidth(const char* text) const;
    void GetInfo(FontInfoRecord* info) const;
    bool GetCharInfo(CharInfoRecord* info) const;
    bool SetCharInfo(const CharInfoRecord& info);

    bool HasKerning() const { return m_HasKerning; }
    uint8_t Width(int32_t glyph) const { return m_Widths[size_t(glyph)]; }
    uint8_t Kerning(int32_t first, int32_t second) const { return m_Widths[PairIndex(first, second)]; }
    const std::string& LastError() const { return m_LastError; }

    uint32_t m_CellWidth = 0;
    uint32_t m_CellHeight = 0;
    int32_t m_FixedAdvance = -1;  // proportional and kerning fonts: -1
    int32_t m_GlyphCount = 0;
    // N widths, then for a kerning font N x N pair advances (first x N + second).
    std::vector<uint8_t> m_Widths;
    bool m_HasKerning = false;
    CMemoryTexture* m_Texture = nullptr;
    uint8_t m_CharMap[256] = {};
    int32_t m_ExtraSpacing = 0;
    int32_t m_SpaceWidth = 0;

private:
    bool SetTexture(CMemoryTexture* texture);
    bool MapCharacters(const char* characters);
    bool MeasureGlyphs(bool kerning);
    // A proportional (kerning false) or kerning font.
    bool CreateMeasured(const char* characters, CMemoryTexture* texture, int32_t cellWidth,
                        int32_t cellHeight, int32_t extraSpacing, int32_t spaceWidth, bool kerning);
    // Where the pair advance of two glyphs stands in m_Widths.
    size_t PairIndex(int32_t first, int32_t second) const {
        return size_t(m_GlyphCount) + size_t(first) * size_t(m_GlyphCount) + size_t(second);
    }
    uint8_t& KerningAt(int32_t first, int32_t second) { return m_Widths[PairIndex(first, second)]; }

    std::string m_LastError;
};

// True for a font that exists (made and not yet destroyed).
bool IsLiveFont(const CGameFont* font);
// The current font of text drawing (dod_SetFont), or null when there is none or it was freed.
CGameFont* GetCurrentFont();
