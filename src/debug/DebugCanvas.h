#pragma once
// What the debug window's pages draw on: text at a point, lines from the pen's place, and the
// pen's colour. The recording canvas keeps the items in draw order for tests and the driver;
// the live canvas of the window draws them with the graphics library. Texts are UTF-8.
#include <cstdint>
#include <string>
#include <vector>

class CDebugCanvas {
public:
    virtual ~CDebugCanvas() = default;
    virtual void TextOut(int32_t x, int32_t y, const char* text) = 0;
    void MoveTo(int32_t x, int32_t y) {
        m_penX = x;
        m_penY = y;
    }
    // A line from the pen's place in the pen's colour; the pen moves to its end.
    void LineTo(int32_t x, int32_t y) {
        DrawLine(m_penX, m_penY, x, y, m_pen);
        MoveTo(x, y);
    }
    // 0x00RRGGBB; returns the colour before.
    uint32_t SetPenColor(uint32_t rgb) {
        const uint32_t old = m_pen;
        m_pen = rgb & 0xFFFFFFu;
        return old;
    }
    uint32_t PenColor() const { return m_pen; }
    // A filled rectangle (the dialogs' panels); a canvas without fills draws nothing.
    virtual void FillRect(int32_t, int32_t, int32_t, int32_t, uint32_t) {}
    // The width of a text in pixels; without a font, 6 pixels a character.
    virtual int32_t TextWidth(const char* utf8);

    // A formatted text at a point; texts are cut at 511 bytes.
    void Text(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // A line between two points.
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        MoveTo(x1, y1);
        LineTo(x2, y2);
    }

protected:
    virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb) = 0;

private:
    int32_t m_penX = 0;
    int32_t m_penY = 0;
    uint32_t m_pen = 0;
};

struct DebugCanvasItem {
    enum Kind : uint8_t { TEXT, LINE, FILL };
    Kind kind = TEXT;
    int32_t x = 0;  // text: its point; line: its start; fill: its top-left corner
    int32_t y = 0;
    int32_t x2 = 0;  // line: its end; fill: its width and height
    int32_t y2 = 0;
    uint32_t color = 0;
    std::string text;
};

class CRecordingCanvas : public CDebugCanvas {
public:
    void TextOut(int32_t x, int32_t y, const char* text) override;
    void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rgb) override;

    const std::vector<DebugCanvasItem>& Items() const { return m_items; }
    void Clear() { m_items.clear(); }
    // The first text at the point; null when none.
    const DebugCanvasItem* TextAt(int32_t x, int32_t y) const;
    // Whether some text is exactly this.
    bool HasText(const char* text) const;
    // One line "x y text" per text, "x y - x2 y2" per line and "x y # w h" per fill, in draw
    // order.
    std::string Listing() const;

protected:
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb) override;

private:
    void Record(DebugCanvasItem::Kind kind, int32_t x, int32_t y, int32_t x2, int32_t y2, uint32_t rgb);
    std::vector<DebugCanvasItem> m_items;
};
