/*
 * Draws a debug frame into a memory texture and turns it into plain pixels. Begin provides the
 * texture, picks the font, and then swaps the library's state for the canvas's own; the drawing
 * calls do nothing unless a frame is open. End puts the state back first and only then reads the
 * texture, so each of its early returns leaves the library restored. The texture is kept between
 * frames and replaced when the size changes.
 */
#include "debug/live/LiveDebugCanvas.h"

#include <cstring>

#include "2DLib/SGLFont.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/WindowMessages.h"

namespace {
intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }
// Callers give 0x00RRGGBB; the alpha byte is forced to full, so 0x123456 becomes 0xFF123456.
uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | (rgb & 0xFFFFFFu); }
constexpr int32_t kClipRect = 1;      // the library's rectangle clipping
constexpr uint32_t kBlendNormal = 1;  // opaque source drawing
constexpr int32_t kLockRead = 1;

}  // namespace

CLiveDebugCanvas::~CLiveDebugCanvas() {
    // An open frame is ended without a read-back, so the render source and destination no longer
    // point at the texture when it is freed.
    if (m_drawing)
        End(nullptr);
    if (m_texture)
        dod_FreeMemoryTexture(m_texture);
}

CGameFont* CLiveDebugCanvas::SmallestFont(int32_t* lineHeight) {
    const CSGLFont* best = nullptr;
    // The strict comparison keeps the first of several equally small fonts. With no loaded font
    // lineHeight is left as it was.
    for (const CSGLFont& font : g_Fonts)
        if (font.GetHandle() && (!best || font.GetCellHeight() < best->GetCellHeight()))
            best = &font;
    if (!best)
        return nullptr;
    *lineHeight = best->GetCellHeight();
    return best->GetHandle();
}

void CLiveDebugCanvas::Save() {
    // Render source and destination are read by setting them: the calls return the ones before.
    m_saved.source = dod_SetRenderSource(Handle(m_texture));
    m_saved.dest = dod_SetRenderDest(Handle(m_texture));
    m_saved.constantColour = dod_GetConstantColor();
    m_saved.blendMode = dod_SetBlendMode(kBlendNormal);
    m_saved.clipMode = dod_Set2dClippingMode(kClipRect);
    // The clip rectangle is only read here; Begin sets its own after Save, so the old one must be
    // taken before that.
    dod_GetClipRect_4i(&m_saved.clip[0], &m_saved.clip[1], &m_saved.clip[2], &m_saved.clip[3]);
    m_saved.clipper = dod_SetActiveClipper(nullptr);
    m_saved.font = SetLibraryFont(m_font);
    m_saved.textMode = SetLibraryTextMode(1);
}

void CLiveDebugCanvas::Restore() {
    SetLibraryTextMode(m_saved.textMode);
    SetLibraryFont(m_saved.font);
    dod_SetActiveClipper(m_saved.clipper);
    dod_SetClipRect(m_saved.clip[0], m_saved.clip[1], m_saved.clip[2], m_saved.clip[3]);
    dod_Set2dClippingMode(m_saved.clipMode);
    dod_SetBlendMode(m_saved.blendMode);
    dod_SetConstantColor(m_saved.constantColour);
    dod_SetRenderDest(m_saved.dest);
    dod_SetRenderSource(m_saved.source);
}

bool CLiveDebugCanvas::Begin(int32_t width, int32_t height) {
    if (m_drawing || width <= 0 || height <= 0)
        return false;
    if (!m_texture || width != m_width || height != m_height) {
        // The new texture is made before the old one is freed, so a failure leaves the old texture
        // and its size usable.
        CMemoryTexture* texture = dod_CreateMemoryTexture(width, height, 0);
        if (!texture)
            return false;
        if (m_texture)
            dod_FreeMemoryTexture(m_texture);
        m_texture = texture;
        m_width = width;
        m_height = height;
    }
    m_font = SmallestFont(&m_lineHeight);
    Save();
    // FillRect refuses to draw while this is false, so it has to be set before the frame is
    // cleared. The origin is zeroed for the same fill, which must cover the whole frame.
    m_drawing = true;
    dod_SetClipRect(0, 0, width, height);
    m_originX = m_originY = 0;
    SetPenColor(0);
    m_textColour = kTextColour;
    FillRect(0, 0, width, height, kWindowColour);
    return true;
}

void CLiveDebugCanvas::End(std::vector<uint32_t>* pixels) {
    if (!m_drawing)
        return;
    m_drawing = false;
    Restore();
    if (!pixels)
        return;
    // The result has the full size and the window colour from the start, so a failed lock or an
    // unexpected pixel layout gives a blank frame.
    pixels->assign(size_t(m_width) * size_t(m_height), kWindowColour);
    TextureLockRecord record{};
    if (!dod_LockTexture(Handle(m_texture), &record, kLockRead))
        return;
    // Only unpaletted rows of at least four bytes a pixel are copied. The pitch counts bytes and
    // may exceed width * 4, hence the byte arithmetic for each row.
    if (record.pixels && record.palette == nullptr && record.pitch >= m_width * 4 &&
        record.width == m_width && record.height == m_height) {
        for (int32_t y = 0; y < m_height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(record.pixels) +
                                                                size_t(y) * size_t(record.pitch));
            for (int32_t x = 0; x < m_width; ++x)
                (*pixels)[size_t(y) * size_t(m_width) + size_t(x)] = row[x] & 0xFFFFFFu;
        }
    }
    dod_UnlockTexture(Handle(m_texture));
}

void CLiveDebugCanvas::FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rgb) {
    if (!m_drawing || width <= 0 || height <= 0)
        return;
    dod_SetConstantColor(Opaque(rgb));
    dod_FillSolidRect(x + m_originX, y + m_originY, width, height);
}

int32_t CLiveDebugCanvas::TextWidth(const char* utf8) {
    if (!m_drawing || !m_font || !utf8)
        return 0;
    char text[512];
    // One byte of the buffer is held back for the terminator, which leaves 511 for the text.
    const uint32_t n = kvplat::Utf8ToCp1252(utf8, reinterpret_cast<uint8_t*>(text), sizeof text - 1);
    text[n] = 0;
    return dod_StrLen(text);
}

void CLiveDebugCanvas::TextOut(int32_t x, int32_t y, const char* utf8) {
    if (!m_drawing || !m_font || !utf8)
        return;
    // The sources and the pages speak UTF-8; the fonts hold CP1252.
    char text[512];
    const uint32_t n = kvplat::Utf8ToCp1252(utf8, reinterpret_cast<uint8_t*>(text), sizeof text - 1);
    text[n] = 0;
    // Fills, lines and texts share one constant colour, so it is set again for each text.
    dod_SetConstantColor(Opaque(m_textColour));
    dod_DrawText(x + m_originX, y + m_originY, text);
}

void CLiveDebugCanvas::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb) {
    if (!m_drawing)
        return;
    dod_SetConstantColor(Opaque(rgb));
    dod_DrawLine(float(x1 + m_originX), float(y1 + m_originY), float(x2 + m_originX), float(y2 + m_originY));
}
