#pragma once
// The six bitmap fonts of the game. Each font is a strip of 118 equal cells in one image, one
// cell per character of the fixed character set, made into a font object of the graphics
// library; measuring and drawing text always go through that font object. Defined by a section
// "Font<n>" of "./scripts/fonts.ini"; its index is the font number 0..5.
#include <cstdint>
#include <string>

#include "2DLib/Drawable.h"

class CGameFont;
class CMemoryTexture;
struct DodRect;

// The characters of every font image, in cell order: blank to tilde, then the accented letters
// of the western code page (CP1252 bytes).
extern const char kFontCharacterSet[];
constexpr int32_t kFontCharacterCount = 118;
constexpr int32_t kFontCount = 6;
constexpr const char* kFontsIniFile = "./scripts/fonts.ini";
// Largest blank width a font takes.
constexpr uint32_t kMaxSpaceWidth = 50;

// The three kinds of library font.
enum class FontKind { Proportional, Kerning, Fixed };

// The kind a "Type" value names: the first of proportional, kerning, fixed it contains (any
// letter case); proportional when it names none.
FontKind FontKindFromType(const char* type);

class CSGLFont : public CDrawable {
public:
    CSGLFont();
    ~CSGLFont() override;
    CSGLFont(const CSGLFont&) = delete;
    CSGLFont& operator=(const CSGLFont&) = delete;
    std::string GetClassName() const override;

    // Loads section "Font<index>": cell size and third parameter, image, blank width and kind.
    // A missing or unusable image (or a cell size whose strip the library cannot create) leaves
    // a blank font of the cell size and false; an empty "Params" or "Font" also gives false.
    bool LoadFromIni(const char* file, int32_t index) override;
    // Writes "Params" and, when that worked, "Font" into section "Font<index>" of a loaded font;
    // reports false as it always has.
    bool SaveToIni(const char* file, int32_t index) override;

    // Frees the font object and the image; clears the image file, the third parameter and the
    // loaded flag; the INI index becomes -1.
    void Free();

    CGameFont* GetHandle() const { return m_font; }
    // The height of the font's cells (its line height).
    int32_t GetCellHeight() const { return static_cast<int32_t>(m_size.y); }
    CMemoryTexture* GetImage() const { return m_image; }
    const std::string& GetImageFile() const { return m_imageFile; }
    bool IsLoaded() const { return m_loaded; }
    FontKind GetKind() const { return m_kind; }

    // The pixel width of a text; 0 for an empty text or a font without font object.
    int32_t GetTextWidth(const char* text) const;
    // Draws a text into the render target (1 left, 2 right, 3 centred about x) in the current
    // constant colour; the old render destination is set back.
    void DrawText(intptr_t target, int32_t x, int32_t y, const char* text, int32_t mode) const;
    void DrawTextRect(intptr_t target, int32_t x, int32_t y, const char* text, const DodRect& rect,
                      int32_t mode) const;
    // Breaks a text into lines no wider than width, words separated by single blanks and each
    // line ended by a newline. False (text untouched) when the first word alone is too wide;
    // a text that fits already is left as it is.
    bool WrapText(std::string* text, int32_t width) const;

    // False and no change for a width above 50.
    bool SetSpaceWidth(uint32_t width);
    uint32_t GetSpaceWidth() const { return m_spaceWidth; }
    // Makes the font again as a proportional font with this third parameter.
    bool SetThirdParam(int32_t param);
    int32_t GetThirdParam() const { return m_thirdParam; }

private:
    CMemoryTexture* m_image = nullptr;
    CGameFont* m_font = nullptr;
    std::string m_imageFile;
    int32_t m_thirdParam = 0;
    uint8_t m_spaceWidth = 0;
    bool m_loaded = false;
    FontKind m_kind = FontKind::Proportional;
};

// The six global fonts; FontID values of the layout files index them.
extern CSGLFont g_Fonts[kFontCount];

// The font of a font number from a layout file or a text: font 0 for a number outside 0..5.
CSGLFont& FontOrFirst(int32_t index);
// Loads the six fonts from the file in index order; true when the last load succeeded.
bool LoadGlobalFonts(const char* file);
// Frees the six fonts.
void FreeGlobalFonts();

// The library cannot be asked which font and text mode are in use, so the program sets them
// only through these, which keep what they set: each returns the one set before (null and 1
// before any), so that a caller can put it back.
CGameFont* SetLibraryFont(CGameFont* font);
int32_t SetLibraryTextMode(int32_t mode);
