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

void CRecordingCanvas::TextOut(int32_t x, int32_t y, const char* text) {
    DebugCanvasItem item;
    item.x = x;
    item.y = y;
    item.color = m_pen;
    item.text = text ? text : "";
    m_items.push_back(std::move(item));
}

void CRecordingCanvas::MoveTo(int32_t x, int32_t y) {
    m_penX = x;
    m_penY = y;
}

void CRecordingCanvas::LineTo(int32_t x, int32_t y) {
    DebugCanvasItem item;
    item.kind = DebugCanvasItem::LINE;
    item.x = m_penX;
    item.y = m_penY;
    item.x2 = x;
    item.y2 = y;
    item.color = m_pen;
    m_items.push_back(std::move(item));
    m_penX = x;
    m_penY = y;
}

uint32_t CRecordingCanvas::SetPenColor(uint32_t rgb) {
    const uint32_t old = m_pen;
    m_pen = rgb & 0xFFFFFFu;
    return old;
}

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
                if (static_cast<unsigned char>(c) < 0x20) {
                    std::snprintf(line, sizeof line, "\\x%02x", static_cast<unsigned char>(c));
                    out += line;
                } else {
                    out += c;
                }
            }
        } else {
            std::snprintf(line, sizeof line, "%d %d - %d %d", item.x, item.y, item.x2, item.y2);
            out += line;
        }
        out += '\n';
    }
    return out;
}
