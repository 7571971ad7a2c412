// The font and text exports: making and freeing fonts, the current font and text mode,
// measuring strings and drawing them glyph by glyph into the render destination, aligned
// on x by the text mode and clipped by the clip state and the text's rectangle.
#include "pixmoor/device2d/clip/ClipRegion.h"
#include "pixmoor/device2d/clip/Clipping.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/exports/TextureManager.h"
#include "pixmoor/device2d/text/GameFont.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/device2d/texture/TextureCache.h"

#include <algorithm>

namespace {

// Readers go through CurrentFont, which checks on every use that the font still exists, so this
// pointer is not to be used directly for drawing or measuring.
CGameFont* g_currentFont = nullptr;
int32_t g_textMode = 0;

// Any other mode, the initial 0 included, leaves x as the left edge of the text.
enum : int32_t { TEXT_RIGHT = 2, TEXT_CENTRE = 3 };

// The font while it exists.
CGameFont* CurrentFont() { return IsLiveFont(g_currentFont) ? g_currentFont : nullptr; }

// Turns the caller's x into the left edge of a string `width` pixels wide. With x 100 and width
// 41, centred text starts at 100 - 20 = 80, right-aligned text at 59, and other modes keep 100.
int32_t AlignedLeft(int32_t x, int32_t width) {
    if (g_textMode == TEXT_CENTRE)
        return x - width / 2;
    if (g_textMode == TEXT_RIGHT)
        return x - width;
    return x;
}

// `create` fills in an empty font and says whether it worked. On failure the font is deleted and
// the export returns null; on success the caller holds the font until dod_FreeFont.
template <class Create> CGameFont* MakeFont(Create&& create) {
    auto* font = new CGameFont;
    if (create(*font))
        return font;
    delete font;
    return nullptr;
}

// Draws the string from x (moved by the text mode) with its top at y, clipped to `rect`
// within the clip state, which is put back afterwards.
void DrawTextClipped(const CGameFont& font, int32_t x, int32_t y, const DodRect& rect, const char* text,
                     int32_t width) {
    const int32_t savedMode = CurrentDrawState().clip.mode;
    const DodRect savedClip = CurrentDrawState().clip.clipRect;
    int32_t mode = savedMode;
    DodRect clip;
    // The text rectangle has to narrow the clip state, not replace it. Where a clip rectangle is
    // already in force the two are intersected; where only a clipper is, the mode gains a
    // rectangle beside it; otherwise the text rectangle becomes the only limit.
    switch (savedMode) {
    case CLIP_RECT:
    case CLIP_CLIPPER_AND_RECT: clip = IntersectRects(savedClip, rect); break;
    case CLIP_CLIPPER:
        mode = CLIP_CLIPPER_AND_RECT;
        clip = rect;
        break;
    default:
        mode = CLIP_RECT;
        clip = rect;
        break;
    }
    if (mode != savedMode)
        dod_Set2dClippingMode(mode);
    dod_SetClipRect_r(&clip);

    CMemoryTexture* dest = CurrentDrawState().renderDest;
    // EndTextClip is called only after a BeginTextClip that succeeded. The clip rectangle and mode
    // are put back below in either case.
    if (dest && BeginTextClip(&rect)) {
        // DrawBitmapRect takes no source argument and reads from the current render source, so the
        // font's picture is selected for the loop and the previous source is put back after it.
        const intptr_t source = dod_SetRenderSource(reinterpret_cast<intptr_t>(font.m_Texture));
        int32_t cx = AlignedLeft(x, width);
        const int32_t cellWidth = int32_t(font.m_CellWidth), cellHeight = int32_t(font.m_CellHeight);
        for (const char* p = text; *p; ++p) {
            // The cast keeps characters above 127 from becoming negative indexes where char is
            // signed. Glyphs stand side by side in one row of the texture: glyph 3 with a cell
            // width of 16 is read from x 48, y 0.
            const int32_t glyph = font.m_CharMap[uint8_t(*p)];
            const int32_t glyphWidth = font.Width(glyph);
            dest->DrawBitmapRect(glyph * cellWidth, 0, cx, y, glyphWidth, cellHeight, glyphWidth, cellHeight);
            // The advance depends on the character and the one after it. For the last character
            // p[1] is the terminating zero, so the read stays inside the string.
            cx += font.Advance(uint8_t(p[0]), uint8_t(p[1]));
        }
        dod_SetRenderSource(source);
        EndTextClip();
    }

    dod_SetClipRect_r(&savedClip);
    if (mode != savedMode)
        dod_Set2dClippingMode(savedMode);
}

}  // namespace

DOD_API CGameFont* dod_MemoryFont_CreateFixed(const char* characters, CMemoryTexture* texture,
                                              int32_t cellWidth, int32_t cellHeight, int32_t advance) {
    // A pointer that names no live texture becomes null here, before the font code sees it.
    CMemoryTexture* checked = CheckedTexture(texture);
    return MakeFont(
        [&](CGameFont& f) { return f.CreateFixed(characters, checked, cellWidth, cellHeight, advance); });
}

DOD_API CGameFont* dod_MemoryFont_CreateProportional(const char* characters, CMemoryTexture* texture,
                                                     int32_t cellWidth, int32_t cellHeight,
                                                     int32_t extraSpacing, int32_t spaceWidth) {
    CMemoryTexture* checked = CheckedTexture(texture);
    return MakeFont([&](CGameFont& f) {
        return f.CreateProportional(characters, checked, cellWidth, cellHeight, extraSpacing, spaceWidth);
    });
}

DOD_API CGameFont* dod_MemoryFont_CreateKerning(const char* characters, CMemoryTexture* texture,
                                                int32_t cellWidth, int32_t cellHeight, int32_t extraSpacing,
                                                int32_t spaceWidth) {
    CMemoryTexture* checked = CheckedTexture(texture);
    return MakeFont([&](CGameFont& f) {
        return f.CreateKerning(characters, checked, cellWidth, cellHeight, extraSpacing, spaceWidth);
    });
}

DOD_API CGameFont* dod_CreateFont(const char* fileName, CMemoryTexture* texture) {
    CMemoryTexture* checked = CheckedTexture(texture);
    return MakeFont([&](CGameFont& f) { return f.CreateFromFntDat(fileName, checked); });
}

CGameFont* GetCurrentFont() { return CurrentFont(); }

DOD_API void dod_FreeFont(CGameFont* font) {
    if (!IsLiveFont(font))
        return;
    // The current font is cleared before the delete, so text calls made afterwards find no font
    // and return 0.
    if (font == g_currentFont)
        g_currentFont = nullptr;
    delete font;
}

// Returns the font it was given, not the one selected before, even when that font is not live and
// the selection becomes empty.
DOD_API CGameFont* dod_SetFont(CGameFont* font) {
    g_currentFont = IsLiveFont(font) ? font : nullptr;
    return font;
}

// Returns the new mode, so a caller that wants to restore the old one must remember it.
DOD_API int32_t dod_SetTextMode(int32_t mode) {
    g_textMode = mode;
    return mode;
}

DOD_API int32_t dod_StrLen(const char* text) {
    const CGameFont* font = CurrentFont();
    return font && text ? font->StringWidth(text) : 0;
}

DOD_API int32_t dod_DrawText(int32_t x, int32_t y, const char* text) {
    const CGameFont* font = CurrentFont();
    if (!font || !text || !*text)
        return 0;
    const int32_t width = font->StringWidth(text);
    const int32_t left = AlignedLeft(x, width);
    // The rectangle is the string's own box, so only the existing clip state can cut the text.
    // Centred at x 100 with width 40, it runs from 80 to 120.
    const DodRect rect{left, y, left + width, y + int32_t(font->m_CellHeight)};
    // Passes x, not left: DrawTextClipped aligns it again, and an aligned value would be moved
    // twice.
    DrawTextClipped(*font, x, y, rect, text, width);
    return 1;
}

// The rectangle only clips. The text mode still aligns the string around x, not within the
// rectangle.
DOD_API int32_t dod_DrawText_Rect(int32_t x, int32_t y, const DodRect* rect, const char* text) {
    const CGameFont* font = CurrentFont();
    if (!font || !text || !*text || !rect)
        return 0;
    DrawTextClipped(*font, x, y, *rect, text, font->StringWidth(text));
    return 1;
}

DOD_API int32_t dod_SaveFntDat(const char* fileName) {
    const CGameFont* font = CurrentFont();
    return font && font->SaveFntDat(fileName) ? 1 : 0;
}

// The caller must set `size` before the call; a record of another size is refused and left
// unwritten.
DOD_API int32_t dod_GetFontInf(FontInfoRecord* info) {
    const CGameFont* font = CurrentFont();
    if (!font || !info || info->size != kFontInfoSize)
        return 0;
    font->GetInfo(info);
    return 1;
}

DOD_API int32_t dod_GetCharInfo(CharInfoRecord* info) {
    const CGameFont* font = CurrentFont();
    if (!font || !info || info->size != kCharInfoSize)
        return 0;
    return font->GetCharInfo(info) ? 1 : 0;
}

// Changes the current font itself, so the new values apply wherever that font is used afterwards.
DOD_API int32_t dod_SetCharInfo(const CharInfoRecord* info) {
    CGameFont* font = CurrentFont();
    if (!font || !info || info->size != kCharInfoSize)
        return 0;
    return font->SetCharInfo(*info) ? 1 : 0;
}

DOD_API void dod_SetHardwareTextScale(float, float) {}
DOD_API void dod_DrawHardwareText(int32_t, int32_t, const char*) {}
