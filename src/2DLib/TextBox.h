#pragma once
// A one-line label: the text of its bound value, aligned inside a rectangle and drawn in one of
// the six fonts, plain, shadowed or outlined, over an optional background and an optional
// one-pixel frame whose edges come from the edge palette. Loaded from a section "TextBox<n>".
#include "2DLib/CellValue.h"
#include "2DLib/Drawable.h"

#include <cstdint>
#include <string>

class CSGLFont;

// Vertical alignments (the horizontal ones are those of the buttons: 1 left, 2 right, 3 centre).
constexpr int32_t kAlignTop = 4;
constexpr int32_t kAlignBottom = 5;
constexpr int32_t kAlignVCenter = 6;

// Text styles.
constexpr uint8_t kTextPlain = 0;
constexpr uint8_t kTextShadow = 1;
constexpr uint8_t kTextOutline = 2;

// "top", "bottom" or "vcenter" in any letter case; anything else centres.
int32_t ParseVAlign(const char* value);
// "none", "shadow" or "outline" in any letter case; anything else is plain.
uint8_t ParseTextStyle(const char* value);
// The four palette indexes left, top, right, bottom, each kept to 3 bits, as an edge word.
uint32_t DecorationWord(int32_t left, int32_t top, int32_t right, int32_t bottom);

class CViperTextBox : public CDrawable {
public:
    CViperTextBox();
    explicit CViperTextBox(const char* className);
    ~CViperTextBox() override;

    // ---- the drawable's operations the box overrides ----
    std::string GetClassName() const override;
    // Always true.
    bool LoadFromIni(const char* file, int32_t section) override;
    // Writes nothing: false.
    bool SaveToIni(const char* file, int32_t section) override;
    bool BindValue(CCellValue* value) override;
    bool SetSize(int32_t width, int32_t height, int32_t depth) override;
    void SetSizeFromRect(const DodRect& rect) override;
    void SetSize3(const Point3& size) override;
    void Render(intptr_t target) override;
    void Draw(intptr_t target, Point3 origin) override;

    // ---- the box's own operations ----
    // Places the text inside the box by the alignments, the insets and the font.
    virtual void Relayout();
    // The edge colours and insets from the decoration word.
    virtual void ApplyDecoration();

    // Every field to its starting value; the box's own value is bound (and keeps its text).
    void Reset();
    const std::string& GetText() const;
    // Measures and stores a changed text; true.
    bool SetText(const std::string& text);
    void SetFont(int32_t font);
    int32_t GetFont() const { return m_font; }
    // 1..3; false otherwise.
    bool SetHAlign(int32_t align);
    int32_t GetHAlign() const { return m_hAlign; }
    // 4..6; false otherwise.
    bool SetVAlign(int32_t align);
    int32_t GetVAlign() const { return m_vAlign; }
    void SetBackgroundColor(uint32_t colour) { m_background = colour; }
    uint32_t GetBackgroundColor() const { return m_background; }
    void SetTextColor(uint32_t colour);
    uint32_t GetTextColor() const { return m_textColour; }
    void SetHighlightColor(uint32_t colour);
    uint32_t GetHighlightColor() const { return m_highlightColour; }
    void SetSpecialColor(uint32_t colour) { m_specialColour = colour; }
    uint32_t GetSpecialColor() const { return m_specialColour; }
    // 0..2; false above.
    bool SetSpecial(uint8_t special);
    uint8_t GetSpecial() const { return m_special; }
    void SetDecoration(uint32_t decoration);
    void SetDecoration(uint16_t low, uint16_t high);
    uint32_t GetDecoration() const { return m_decoration; }
    // Left, right, top, bottom.
    uint32_t GetEdgeColour(int32_t edge) const { return edge >= 0 && edge < 4 ? m_edgeColours[edge] : 0; }
    int32_t GetHorizontalInset() const { return m_hInset; }
    int32_t GetVerticalInset() const { return m_vInset; }
    Point3 GetTextOrigin() const { return m_textOrigin; }
    int32_t GetTextWidth() const { return m_textWidth; }
    CCellValue* GetOwnValue() { return &m_ownValue; }

protected:
    // The box's font: font 0 for an index outside the six.
    const CSGLFont& Font() const;

    Point3 m_textOrigin{};
    uint32_t m_edgeColours[4] = {};
    int32_t m_hInset = 0;
    int32_t m_vInset = 0;
    CCellValue m_ownValue;
    int32_t m_font = 0;
    uint32_t m_background = 0;
    uint32_t m_textColour = 0;
    uint32_t m_highlightColour = 0;
    uint32_t m_specialColour = 0;
    uint32_t m_decoration = 0;
    int32_t m_hAlign = 3;
    int32_t m_vAlign = kAlignVCenter;
    int32_t m_textWidth = 0;
    uint8_t m_special = kTextPlain;
};
