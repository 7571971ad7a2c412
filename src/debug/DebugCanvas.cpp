/*
 * Passes formatted text, lines and fills on to virtual drawing calls, or keeps them as a list that
 * can be inspected. The base class formats and measures text; the recording canvas overrides the
 * drawing calls and appends one item per call to a single vector. Items are only appended or
 * cleared together, so their position is the draw order, and the lookups and the listing walk the
 * vector from the front.
 */
#include "debug/DebugCanvas.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void CDebugCanvas::Text(int32_t x, int32_t y, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    TextOut(x, y, text);
}

// Counts the bytes that do not continue a UTF-8 sequence, so "Köln", five bytes long, measures 4 *
// 6 = 24 pixels. Null and empty text give 0.
int32_t CDebugCanvas::TextWidth(const char* utf8) {
    int32_t chars = 0;
    for (const char* c = utf8; c && *c; ++c)
        if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80)
            ++chars;
    return chars * 6;
}

void CRecordingCanvas::FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rgb) {
    Record(DebugCanvasItem::FILL, x, y, width, height, rgb & 0xFFFFFFu);
}

void CRecordingCanvas::TextOut(int32_t x, int32_t y, const char* text) {
    // The kind stays at its default, TEXT, and the colour comes from the pen, which SetPenColor
    // has already masked to 24 bits.
    DebugCanvasItem item;
    item.x = x;
    item.y = y;
    item.color = PenColor();
    item.text = text ? text : "";
    m_items.push_back(std::move(item));
}

void CRecordingCanvas::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb) {
    Record(DebugCanvasItem::LINE, x1, y1, x2, y2, rgb);
}

void CRecordingCanvas::Record(DebugCanvasItem::Kind kind, int32_t x, int32_t y, int32_t x2, int32_t y2,
                              uint32_t rgb) {
    DebugCanvasItem item;
    item.kind = kind;
    item.x = x;
    item.y = y;
    item.x2 = x2;
    item.y2 = y2;
    item.color = rgb;
    m_items.push_back(std::move(item));
}

// The pointer leads into m_items, so it holds only until the next drawing call or Clear.
const DebugCanvasItem* CRecordingCanvas::TextAt(int32_t x, int32_t y) const {
    for (const DebugCanvasItem& item : m_items)
        if (item.kind == DebugCanvasItem::TEXT && item.x == x && item.y == y)
            return &item;
    return nullptr;
}

bool CRecordingCanvas::HasText(const char* text) const {
    for (const DebugCanvasItem& item : m_items)
        if (item.kind == DebugCanvasItem::TEXT && item.text == text)
            return true;
    return false;
}

std::string CRecordingCanvas::Listing() const {
    std::string out;
    char line[64];
    for (const DebugCanvasItem& item : m_items) {
        if (item.kind == DebugCanvasItem::TEXT) {
            std::snprintf(line, sizeof line, "%d %d ", item.x, item.y);
            out += line;
            // Control characters (the lot map has some) are written as escapes: one line stays
            // one item.
            for (char c : item.text) {
                // Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative and
                // escape them too.
                if (static_cast<unsigned char>(c) < 0x20) {
                    std::snprintf(line, sizeof line, "\\x%02x", static_cast<unsigned char>(c));
                    out += line;
                } else {
                    out += c;
                }
            }
        } else {
            std::snprintf(line, sizeof line,
                          item.kind == DebugCanvasItem::LINE ? "%d %d - %d %d" : "%d %d # %d %d", item.x,
                          item.y, item.x2, item.y2);
            out += line;
        }
        out += '\n';
    }
    return out;
}
