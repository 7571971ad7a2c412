#pragma once
// One-line text entry on a text box: a blinking caret, an optional set of allowed characters,
// length and width limits and a horizontal scroll that keeps the caret in view; and the number
// entry, which takes a non-negative integer kept inside a range. Texts are CP1252.
#include "2DLib/TextBox.h"

#include <cstdint>
#include <string>

// The characters allowed in names (CP1252): letters, blank, digits, the umlauts, sharp s, "-"
// and "+".
extern const std::string g_NameChars;

class CViperEditBox : public CViperTextBox {
public:
    CViperEditBox();
    ~CViperEditBox() override;

    // ---- the operations the edit box overrides ----
    std::string GetClassName() const override;
    // The text box's section plus "CursorCol" and "CursorSize"; a box that did not load stays
    // hidden and disabled.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    // A press places the caret at the character under the pointer.
    void OnMouse(const Point3& point, int32_t code) override;
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void Render(intptr_t target) override;
    void Draw(intptr_t target, Point3 origin) override;
    // Places the caret, keeps the text for Escape and takes the keys.
    bool Activate() override;
    bool Deactivate() override;
    // Both do nothing while the box is active, so the caret blinks.
    void ClearDirtyRect() override;
    void DeflateDirtyRect(const DodRect* margins) override;
    void Relayout() override;

    // The text box's reset plus the entry's own fields.
    void Reset();
    // The text; the caret goes to its end.
    bool SetText(const std::string& text);
    void SetAllowedChars(const std::string& chars) { m_allowed = chars; }
    // Appends each character not yet allowed.
    void AddAllowedChars(const std::string& chars);
    const std::string& GetAllowedChars() const { return m_allowed; }
    // The caret's alpha restarts at the colour's.
    void SetCaretColor(uint32_t colour);
    uint32_t GetCaretColor() const { return m_caretColour; }
    // Kept to 100..2000 ms.
    void SetBlinkPeriod(int32_t ms);
    int32_t GetBlinkPeriod() const { return m_blinkPeriod; }
    // -1 gives width 1 and the font's height; a negative width 1; a negative height or one above
    // the box's the font's height.
    void SetCaretSize(int32_t width, int32_t height);
    void GetCaretSize(int32_t* width, int32_t* height) const;
    Point3 GetCaretPosition() const { return m_caretPos; }
    int32_t GetCaretIndex() const { return m_caretIndex; }
    void SetCaretIndex(int32_t index) { m_caretIndex = index; }
    uint8_t GetCaretAlpha() const { return m_caretAlpha; }
    void SetMaxLength(int32_t length) { m_maxLength = length; }
    int32_t GetMaxLength() const { return m_maxLength; }
    void SetMaxWidth(int32_t width) { m_maxWidth = width; }
    int32_t GetMaxWidth() const { return m_maxWidth; }
    void SetWidthFont(int32_t font) { m_widthFont = font; }
    int32_t GetWidthFont() const { return m_widthFont; }
    void SetWidthLimit(bool on) { m_widthLimit = on; }
    bool IsWidthLimited() const { return m_widthLimit; }
    const CCellValue& GetActivationValue() const { return m_activationValue; }

protected:
    // The edit fields to their starting values.
    void ResetEditFields();
    // The caret within 0..text length (placed at the end when not placed yet).
    int32_t PlacedCaret() const;
    int32_t WidthOf(const std::string& text) const;

    CCellValue m_activationValue;
    Point3 m_caretPos{};
    int32_t m_caretWidth = 0;
    int32_t m_caretHeight = 0;
    uint32_t m_caretColour = 0;
    uint8_t m_caretAlpha = 0;
    int32_t m_blinkPeriod = 1000;
    std::string m_allowed;
    int32_t m_caretIndex = -1;
    int32_t m_maxLength = 0;
    int32_t m_maxWidth = 0;
    int32_t m_widthFont = 0;
    bool m_widthLimit = false;
};

// The entry of a whole number kept between a minimum and a maximum; it never shows an empty
// text.
class CNumberEditBox : public CViperEditBox {
public:
    CNumberEditBox();
    ~CNumberEditBox() override;
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    // The caret at the end, the text kept for Escape.
    bool Activate() override;
    // Leading zeros go.
    bool Deactivate() override;

    void Reset();
    // Kept to the range, shown in decimal; a different value sets the changed flag.
    void SetValue(int32_t value);
    int32_t GetNumber() const { return m_number; }
    void SetMaximum(int32_t maximum) { m_maximum = maximum; }
    int32_t GetMaximum() const { return m_maximum; }
    void SetMinimum(int32_t minimum) { m_minimum = minimum; }
    int32_t GetMinimum() const { return m_minimum; }
    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

private:
    int32_t m_maximum = 0;
    int32_t m_minimum = 0;
    int32_t m_number = -1;
    bool m_changed = false;
};

// The leading whole number of a text (an optional sign, then digits; 0 without digits). A
// number beyond the 32-bit range saturates far beyond it, so it still compares above any
// maximum.
int64_t ReadLeadingNumber(const std::string& text);
