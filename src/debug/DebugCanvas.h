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
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void LineTo(int32_t x, int32_t y) = 0;
    // 0x00RRGGBB; returns the colour before.
    virtual uint32_t SetPenColor(uint32_t rgb) = 0;

    // A formatted text at a point; texts are cut at 511 bytes.
    void Text(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // A line between two points.
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        MoveTo(x1, y1);
        LineTo(x2, y2);
    }
};

struct DebugCanvasItem {
    enum Kind : uint8_t { TEXT, LINE };
    Kind kind = TEXT;
    int32_t x = 0;  // text: its point; line: its start
    int32_t y = 0;
    int32_t x2 = 0;  // line: its end
    int32_t y2 = 0;
    uint32_t color = 0;
    std::string text;
};

class CRecordingCanvas : public CDebugCanvas {
public:
    void TextOut(int32_t x, int32_t y, const char* text) override;
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    uint32_t SetPenColor(uint32_t rgb) override;

    const std::vector<DebugCanvasItem>& Items() const { return m_items; }
    void Clear() { m_items.clear(); }
    // The first text at the point; null when none.
    const DebugCanvasItem* TextAt(int32_t x, int32_t y) const;
    // Whether some text is exactly this.
    bool HasText(const char* text) const;
    // One line "x y text" per text and "x y - x2 y2" per line, in draw order.
    std::string Listing() const;

private:
    std::vector<DebugCanvasItem> m_items;
    int32_t m_penX = 0;
    int32_t m_penY = 0;
    uint32_t m_pen = 0;
};
