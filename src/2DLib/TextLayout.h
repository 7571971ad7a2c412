#pragma once
// Running texts with inline codes, laid out into lines of at most a given pixel width. A line
// holds text runs (each in one of the six fonts) and picture runs (signs, icons and decorative
// initials). The codes: "\f<digit>_" font, "\l" "\r" "\c" alignment, "\d<A..Z>" initial,
// "\t<id>_" registered texture, "\h<id>_" texture of the text picture table, "\C" "\L" "\B" the
// currency, bulk-load and barrel signs. "_" inside a word is a soft hyphen, "-" a hard one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/TextureCollection.h"

class CDrawable;
class CMemoryTexture;
class CPackedTexture;

constexpr uint8_t kAlignLeft = 1;
constexpr uint8_t kAlignRight = 2;
constexpr uint8_t kAlignCentre = 3;

struct TextRun {
    uint32_t font = 0;
    int32_t x = 0;
    std::string text;
};

struct PictureRun {
    int32_t x = 0;
    int32_t width = 0;
    int32_t height = 0;
    CMemoryTexture* texture = nullptr;
    bool topAligned = false;
};

struct TextLine {
    std::vector<TextRun> textRuns;
    int32_t height = 0;
    int32_t width = 0;
    uint8_t alignment = kAlignLeft;
    std::vector<PictureRun> pictureRuns;
};

class CTextLayout {
public:
    CTextLayout();
    virtual ~CTextLayout();

    // Lays the text out from character start on into lines narrower than width; replaces the
    // previous lines. A width of 0 or less, or a start beyond the text, gives no lines.
    void Layout(const char* text, int32_t width, int32_t start);
    // Adds a run of length characters to the line (created when it does not exist yet).
    void AddTextRun(int32_t line, const char* text, size_t length, uint32_t font, uint8_t alignment,
                    int32_t indent);
    // Adds a picture at the line's current width; a null texture is a 0 x 0 picture.
    void AddPictureRun(CMemoryTexture* texture, int32_t line, bool topAligned);
    // Moves the first visible line and the pixel offset by a signed number of pixels.
    void ScrollBy(int32_t pixels);
    // Frees the lines; default font 0, alignment left, totals, first line and offset 0.
    void Reset();
    // Frees the lines and their runs.
    void FreeLines();

    int32_t GetLineCount() const { return static_cast<int32_t>(m_lines.size()); }
    const TextLine& GetLine(int32_t index) const { return m_lines[static_cast<size_t>(index)]; }
    int32_t GetTotalHeight() const { return m_totalHeight; }
    int32_t GetFirstLine() const { return m_firstLine; }
    int32_t GetPixelOffset() const { return m_pixelOffset; }
    uint8_t GetDefaultFont() const { return m_defaultFont; }
    void SetDefaultFont(uint8_t font) { m_defaultFont = font; }
    uint8_t GetDefaultAlignment() const { return m_defaultAlignment; }
    void SetDefaultAlignment(uint8_t alignment) { m_defaultAlignment = alignment; }

protected:
    TextLine& LineAt(int32_t line);

    uint8_t m_defaultFont = 0;
    uint8_t m_defaultAlignment = kAlignLeft;
    int32_t m_totalHeight = 0;
    std::vector<TextLine> m_lines;
    int32_t m_firstLine = 0;
    int32_t m_pixelOffset = 0;
};

class CTextBlock : public CTextLayout {
public:
    CTextBlock() = default;
    ~CTextBlock() override;

    // Lays the text out for width, draws it at (x, y) in colour (pictures in white) and returns
    // y plus the text's height. The lines are freed again afterwards.
    int32_t Draw(const char* text, int32_t x, int32_t y, int32_t width, uint32_t colour);
    // The headline banner (texture 31006) and the caption of a window.
    void DrawTitleBanner(const char* caption, const CDrawable& window);
};

// Set 0 holds the decorative initials A..Z.
extern CTextureCollection g_DecoLetters;
// The signs of "\C", "\L" and "\B"; the front end points them at textures 16014, 16031 and 16030.
extern CPackedTexture* g_CurrencySignTexture;
extern CPackedTexture* g_LoadSignTexture;
extern CPackedTexture* g_BarrelSignTexture;
// Points the three signs at the registered textures 16014, 16031 and 16030.
void SetSignTexturesFromRegistry();
