/*
 * Builds bitmap fonts from a layout file and measures, wraps and draws text with them. A load
 * reads the cell size, image name, blank width and kind, gets an image strip of 118 cells and
 * makes a library font object from it. Measuring and drawing first select that object through
 * SetLibraryFont, so the library's current font and text mode are shared state that stays changed
 * after a call. The font object and the image are owned here and must be freed while the graphics
 * library is still loaded.
 */
#include "2DLib/SGLFont.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "2DLib/GraphicsArchives.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/Timer2D.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

// Blank to tilde, then the accented letters in CP1252:
// degree, a o u A O U umlauts, sharp s, a e i o u acute, a e i o u grave, a e i o u circumflex.
const char kFontCharacterSet[] = " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                 "abcdefghijklmnopqrstuvwxyz{|}~"
                                 "\xB0\xE4\xF6\xFC\xC4\xD6\xDC\xDF\xE1\xE9\xED\xF3\xFA\xE0\xE8\xEC\xF2\xF9"
                                 "\xE2\xEA\xEE\xF4\xFB";
// The array size counts the closing zero, hence the minus one: 95 characters from blank to tilde
// and 23 further ones make 118. A new character needs a new count and one more cell in the font
// images.
static_assert(sizeof kFontCharacterSet - 1 == kFontCharacterCount);

CSGLFont g_Fonts[kFontCount];

namespace {

constexpr uint32_t kFontImageFlags = 0x3;
// The library creates textures up to this size on each side; the strip of 118 cells must fit.
constexpr int32_t kMaxTextureSide = 0xFFFF;
// 65535 / 118 gives 555: a strip of 555-pixel cells is 65490 wide and fits, one of 556-pixel cells
// would need 65608.
constexpr int32_t kMaxCellWidth = kMaxTextureSide / kFontCharacterCount;

bool IsCellSizeUsable(int32_t width, int32_t height) {
    return width > 0 && width <= kMaxCellWidth && height > 0 && height <= kMaxTextureSide;
}

// The image name of a "Font" value: the whole value, or the first quoted name.
std::string ImageNameOf(const char* value) {
    const char* open = std::strchr(value, '"');
    if (!open)
        return value;
    // With a closing quote the name ends before it and the rest of the value is ignored; without
    // one, everything after the opening quote is the name.
    const char* close = std::strchr(open + 1, '"');
    return close ? std::string(open + 1, close) : std::string(open + 1);
}

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

}  // namespace

FontKind FontKindFromType(const char* type) {
    std::string lower = type ? type : "";
    LowerCase(lower.data());
    // The order of the tests decides when a value holds several words: "fixed proportional" gives
    // Proportional.
    if (Contains(lower, "proportional"))
        return FontKind::Proportional;
    if (Contains(lower, "kerning"))
        return FontKind::Kerning;
    if (Contains(lower, "fixed"))
        return FontKind::Fixed;
    return FontKind::Proportional;
}

CSGLFont::CSGLFont() : CDrawable("CSGLFont") {}

CSGLFont::~CSGLFont() {
    // The shell frees the fonts before it stops the library; handles left when the program ends
    // went with the unloaded library, which cannot be called any more.
    if (!GetGraphicsModule()) {
        // With the handles set to null, Free makes no library call and just clears the remaining
        // fields.
        m_font = nullptr;
        m_image = nullptr;
    }
    Free();
}

std::string CSGLFont::GetClassName() const { return "CSGLFont"; }

// The font object goes before the image it was made from. Size, blank width and kind keep their
// values, and a second call finds null handles and does no harm.
void CSGLFont::Free() {
    if (m_font)
        dod_FreeFont(m_font);
    m_font = nullptr;
    if (m_image)
        dod_FreeMemoryTexture(m_image);
    m_image = nullptr;
    m_imageFile.clear();
    m_thirdParam = 0;
    m_loaded = false;
    m_iniIndex = -1;
}

bool CSGLFont::LoadFromIni(const char* file, int32_t index) {
    Free();
    const std::string ownFile = file && std::strlen(file) >= 5 ? file : kDefaultLayoutFile;
    const char* f = ownFile.c_str();
    // Starts as true for a valid index and is taken back by the steps below. A missing name or
    // image clears it but lets the load go on, so that a blank font can still be made.
    m_loaded = index >= 0;
    m_iniIndex = index;
    char section[32];
    std::snprintf(section, sizeof section, "Font%d", index);

    char params[256];
    char imageValue[1024];
    g_IniCache.GetString(section, "Params", "12 12 1", params, sizeof params, f);
    g_IniCache.GetString(section, "Font", "", imageValue, sizeof imageValue, f);
    if (!params[0] || !imageValue[0])
        m_loaded = false;
    // Only a low byte of 0..50 is taken; otherwise the width stays as it was.
    const uint32_t space = static_cast<uint32_t>(g_IniCache.GetInt(section, "SpaceWidth", 4, f)) & 0xFFu;
    // The mask works before the limit: 300 becomes 44 and is taken, -1 becomes 255 and is refused.
    // After a refusal the width of an earlier load remains, since Free does not touch it.
    SetSpaceWidth(space);

    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
    int32_t third = 0;
    // Numbers missing from the value stay 0, so "12" alone gives height 0 and fails the size test
    // below. The %i format also reads hexadecimal and octal.
    std::sscanf(params, "%i %i %i", &cellWidth, &cellHeight, &third);
    m_thirdParam = third;
    SetSize(cellWidth, cellHeight, m_size.z);

    // A cell size whose strip the library cannot create fails as a missing image does, and no
    // blank strip can stand in for it.
    if (!IsCellSizeUsable(cellWidth, cellHeight)) {
        m_loaded = false;
        return false;
    }
    const std::string imageName = ImageNameOf(imageValue);
    m_image = imageName.empty() ? nullptr : LoadMemoryTextureFromArchive(imageName.c_str(), kFontImageFlags);
    if (!m_image) {
        m_image = dod_CreateMemoryTexture(kFontCharacterCount * cellWidth, cellHeight, kFontImageFlags);
        m_loaded = false;
    } else {
        m_imageFile = imageName;
    }
    if (!m_image)
        return false;

    char type[256];
    g_IniCache.GetString(section, "Type", "proportional", type, sizeof type, f);
    m_kind = FontKindFromType(type);
    switch (m_kind) {
    case FontKind::Proportional:
        m_font = dod_MemoryFont_CreateProportional(kFontCharacterSet, m_image, cellWidth, cellHeight,
                                                   m_thirdParam, m_spaceWidth);
        break;
    case FontKind::Kerning:
        m_font = dod_MemoryFont_CreateKerning(kFontCharacterSet, m_image, cellWidth, cellHeight, m_thirdParam,
                                              m_spaceWidth);
        break;
    case FontKind::Fixed:
        // A fixed font gets the cell width as its last argument; the third parameter and the blank
        // width play no part in it.
        m_font = dod_MemoryFont_CreateFixed(kFontCharacterSet, m_image, cellWidth, cellHeight, cellWidth);
        break;
    }
    return m_font && m_loaded;
}

bool CSGLFont::SaveToIni(const char* file, int32_t index) {
    if (!m_loaded)
        return false;
    const std::string ownFile = file && std::strlen(file) >= 5 ? file : kDefaultLayoutFile;
    char section[32];
    std::snprintf(section, sizeof section, "Font%d", index);
    char params[64];
    std::snprintf(params, sizeof params, "%d %d %d", m_size.x, m_size.y, m_thirdParam);
    g_IniCache.WriteString(section, "Params", params, ownFile.c_str());
    g_IniCache.WriteString(section, "Font", m_imageFile.c_str(), ownFile.c_str());
    return false;
}

int32_t CSGLFont::GetTextWidth(const char* text) const {
    if (!text || !*text || !m_font)
        return 0;
    // The library measures with its current font, so this one has to be selected first. It stays
    // selected afterwards.
    SetLibraryFont(m_font);
    return dod_StrLen(text);
}

void CSGLFont::DrawText(intptr_t target, int32_t x, int32_t y, const char* text, int32_t mode) const {
    if (!m_font || !target || !text)
        return;
    // The old render destination is put back at the end, but the font and text mode set here
    // remain in use.
    const intptr_t old = dod_SetRenderDest(target);
    SetLibraryFont(m_font);
    SetLibraryTextMode(mode);
    dod_DrawText(x, y, text);
    if (old)
        dod_SetRenderDest(old);
}

void CSGLFont::DrawTextRect(intptr_t target, int32_t x, int32_t y, const char* text, const DodRect& rect,
                            int32_t mode) const {
    if (!m_font || !target || !text)
        return;
    const intptr_t old = dod_SetRenderDest(target);
    SetLibraryFont(m_font);
    SetLibraryTextMode(mode);
    dod_DrawText_Rect(x, y, &rect, text);
    if (old)
        dod_SetRenderDest(old);
}

// A text exactly as wide as the limit does not take the early exit: it is split and joined again
// and gains a final newline. Line breaks already in the text count as blanks.
bool CSGLFont::WrapText(std::string* text, int32_t width) const {
    if (!text || text->empty() || GetTextWidth(text->c_str()) < width)
        return true;
    std::vector<std::string> words;
    // The words are cut from a copy, so the caller's text is still whole when the function returns
    // false.
    std::string copy = *text;
    for (char* word = NextListToken(copy.data(), "\n\t ", false); word;
         word = NextListToken(nullptr, "\n\t ", false))
        words.emplace_back(word);
    if (words.empty() || GetTextWidth(words[0].c_str()) > width)
        return false;
    std::string result;
    std::string line;
    for (const std::string& word : words) {
        std::string candidate = line + word;
        if (!line.empty() && GetTextWidth(candidate.c_str()) > width) {
            // Each pass ends by adding a blank, so a line that is not empty has one at its end. It
            // is removed before the newline; for "aa bb cc" with room for five characters the
            // result is "aa bb", newline, "cc", newline.
            line.pop_back();
            result += line + "\n";
            line = word;
        } else {
            line = std::move(candidate);
        }
        line += ' ';
    }
    if (!line.empty())
        line.pop_back();
    result += line + "\n";
    *text = std::move(result);
    return true;
}

bool CSGLFont::SetSpaceWidth(uint32_t width) {
    if (width > kMaxSpaceWidth)
        return false;
    m_spaceWidth = static_cast<uint8_t>(width);
    return true;
}

// Reuses the loaded image, so no file is read. A kerning or fixed font becomes proportional by
// this call.
bool CSGLFont::SetThirdParam(int32_t param) {
    if (!m_loaded || !m_image || !m_font)
        return false;
    dod_FreeFont(m_font);
    m_font = dod_MemoryFont_CreateProportional(kFontCharacterSet, m_image, m_size.x, m_size.y, param,
                                               m_spaceWidth);
    if (!m_font)
        return false;
    m_thirdParam = param;
    m_kind = FontKind::Proportional;
    return true;
}

CSGLFont& FontOrFirst(int32_t index) { return g_Fonts[index >= 0 && index < kFontCount ? index : 0]; }

bool LoadGlobalFonts(const char* file) {
    bool ok = false;
    for (int32_t i = 0; i < kFontCount; ++i)
        ok = g_Fonts[i].LoadFromIni(file, i);
    return ok;
}

void FreeGlobalFonts() {
    for (CSGLFont& font : g_Fonts)
        font.Free();
}

namespace {
CGameFont* g_libraryFont = nullptr;
int32_t g_libraryTextMode = 1;
}  // namespace

// The value is passed on even when it equals the one before; the stored copy exists to give
// callers something to restore.
CGameFont* SetLibraryFont(CGameFont* font) {
    CGameFont* before = g_libraryFont;
    g_libraryFont = font;
    dod_SetFont(font);
    return before;
}

int32_t SetLibraryTextMode(int32_t mode) {
    const int32_t before = g_libraryTextMode;
    g_libraryTextMode = mode;
    dod_SetTextMode(mode);
    return before;
}
