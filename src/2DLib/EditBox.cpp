/*
 * Lets the user edit one line of text, or a number kept within a range, on top of a text box whose
 * text lives in the bound value. Keys and clicks change m_caretIndex and the text; Relayout then
 * turns the index into the pixel place m_caretPos and shifts the text so the caret can be seen,
 * and Draw paints the caret there. Keys count only between Activate and Deactivate and with a
 * value bound. Activate also copies the value, which Escape puts back. The number box handles its
 * keys itself and re-reads m_number from the text after each one.
 */
#include "2DLib/EditBox.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/Timer2D.h"
#include "2DLib/ViperButton.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <climits>
#include <cstdio>
#include <cstring>

// The hyphen ends the last hex escape; a hex digit directly after it would be read as part of that
// byte.
const std::string g_NameChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890\xC4\xD6\xDC\xE4\xF6\xFC\xDF-+";

namespace {

// Windows virtual-key codes, not characters: 46 is Delete here, while as a character it is the
// full stop.
constexpr uint32_t kKeyBack = 8;
constexpr uint32_t kKeyReturn = 13;
constexpr uint32_t kKeyEscape = 27;
constexpr uint32_t kKeyEnd = 35;
constexpr uint32_t kKeyHome = 36;
constexpr uint32_t kKeyLeft = 37;
constexpr uint32_t kKeyRight = 39;
constexpr uint32_t kKeyDelete = 46;

constexpr uint32_t kDefaultCaretColour = 0xFFAAAAAAu;
// Saturation of ReadLeadingNumber: far beyond any 32-bit value.
constexpr int64_t kNumberLimit = int64_t{1} << 40;

// Signed, so that it compares correctly with a caret index of -1.
int32_t Length(const std::string& text) { return static_cast<int32_t>(text.size()); }

std::string Decimal(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    return text;
}

int32_t Saturated(int64_t value) {
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

}  // namespace

int64_t ReadLeadingNumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    // Digits past the limit are skipped without being added, so the value cannot overflow. "12a"
    // gives 12, and a text without leading digits gives 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < kNumberLimit)
            value = value * 10 + (text[i] - '0');
    if (value > kNumberLimit)
        value = kNumberLimit;
    return negative ? -value : value;
}

// ---- CViperEditBox ----

CViperEditBox::CViperEditBox() : CViperTextBox("CViperEditBox") { ResetEditFields(); }

CViperEditBox::~CViperEditBox() = default;

std::string CViperEditBox::GetClassName() const { return "CViperEditBox"; }

void CViperEditBox::ResetEditFields() {
    // -1 means not yet placed: Draw shows no caret, and Activate puts it at the end.
    m_caretIndex = -1;
    m_maxLength = INT32_MAX;
    m_maxWidth = INT32_MAX;
    m_widthLimit = false;
    m_caretPos = {};
    m_caretWidth = m_caretHeight = 0;
    m_caretColour = kDefaultCaretColour;
    m_caretAlpha = uint8_t(kDefaultCaretColour >> 24);
    m_blinkPeriod = 1000;
}

void CViperEditBox::Reset() {
    CViperTextBox::Reset();
    // This leaves the allowed characters, the width font and the activation value alone, so they
    // are cleared separately.
    ResetEditFields();
    m_allowed.clear();
    m_widthFont = 0;
    m_activationValue.Clear();
}

bool CViperEditBox::LoadFromIni(const char* file, int32_t index) {
    ResetEditFields();
    const bool loaded = CViperTextBox::LoadFromIni(file, index);
    const LayoutSection at = OpenLayoutSection(file, "TextBox", index);
    const char* f = at.File();
    const char* section = at.name;
    if (loaded) {
        LoadSounds(section, f);
        LoadTooltips(section, f);
    }
    // GetInt works with signed numbers; the casts keep the bits, so 0xFFAAAAAA passes through as
    // -5592406.
    SetCaretColor(uint32_t(g_IniCache.GetInt(section, "CursorCol", int32_t(kDefaultCaretColour), f)));
    m_caretWidth = 1;
    m_caretHeight = Font().GetHeight();
    int32_t width = 0;
    int32_t height = 0;
    // A missing key reads as "-1 -1", which SetCaretSize turns into width 1 and the font's height.
    // A text without two numbers keeps the values set just above.
    if (loaded && std::sscanf(ReadLayoutString(section, "CursorSize", "-1 -1", f).c_str(), "%i %i", &width,
                              &height) == 2)
        SetCaretSize(width, height);
    SetEnabled(loaded);
    SetVisible(loaded);
    m_widthFont = m_font;
    return loaded;
}

bool CViperEditBox::SaveToIni(const char*, int32_t) { return false; }

// Moves the caret to the end and checks none of the limits that OnKey applies to typed characters.
bool CViperEditBox::SetText(const std::string& text) {
    CViperTextBox::SetText(text);
    m_caretIndex = Length(GetText());
    Relayout();
    return true;
}

// An empty set admits every printable character, so the first call narrows the input to the given
// ones.
void CViperEditBox::AddAllowedChars(const std::string& chars) {
    for (char c : chars)
        if (m_allowed.find(c) == std::string::npos)
            m_allowed += c;
}

void CViperEditBox::SetCaretColor(uint32_t colour) {
    m_caretColour = colour;
    m_caretAlpha = uint8_t(colour >> 24);
}

// Draw divides by the period, so the lower bound also keeps the divisor above 0.
void CViperEditBox::SetBlinkPeriod(int32_t ms) { m_blinkPeriod = ms < 100 ? 100 : ms > 2000 ? 2000 : ms; }

void CViperEditBox::SetCaretSize(int32_t width, int32_t height) {
    const int32_t fontHeight = Font().GetHeight();
    if (width < 0)
        width = 1;
    // In a box 20 high, a height of 30 falls back to the font's height; 0 is kept.
    if (height < 0 || height > GetHeight())
        height = fontHeight;
    m_caretWidth = width;
    m_caretHeight = height;
    Relayout();
}

void CViperEditBox::GetCaretSize(int32_t* width, int32_t* height) const {
    *width = m_caretWidth;
    *height = m_caretHeight;
}

// The stored index can lie past the end, for instance after Escape restores a shorter text.
// Reading it as the end keeps substr in Relayout from throwing.
int32_t CViperEditBox::PlacedCaret() const {
    const int32_t length = Length(GetText());
    if (m_caretIndex < 0 || m_caretIndex > length)
        return length;
    return m_caretIndex;
}

int32_t CViperEditBox::WidthOf(const std::string& text) const { return Font().GetTextWidth(text.c_str()); }

bool CViperEditBox::Activate() {
    if (m_caretIndex == -1)
        m_caretIndex = Length(GetText());
    m_caretAlpha = uint8_t(m_caretColour >> 24);
    Relayout();
    // Taken at each activation, so Escape goes back to the text as it was when this editing began.
    if (m_value)
        m_activationValue.Assign(*m_value);
    Invalidate();
    m_active = true;
    return true;
}

bool CViperEditBox::Deactivate() {
    m_active = false;
    // The caret's last picture goes with the next frame.
    Invalidate();
    return true;
}

void CViperEditBox::ClearDirtyRect() {
    // While the box is active its dirty rectangle stays, so it is drawn again every frame, as the
    // fading caret needs.
    if (!m_active)
        CViperTextBox::ClearDirtyRect();
}

void CViperEditBox::DeflateDirtyRect(const DodRect* margins) {
    if (!m_active)
        CViperTextBox::DeflateDirtyRect(margins);
}

void CViperEditBox::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    if (!m_active || m_value == nullptr)
        return;
    const int ch = KeyToAscii(key, repeat, flags);
    std::string text = GetText();
    // insert and erase throw for a position past the end, so the index is brought into range
    // first. text is a copy; the value changes only when it is set back.
    if (m_caretIndex < 0 || m_caretIndex > Length(text))
        m_caretIndex = Length(text);
    bool other = false;
    switch (key) {
    case kKeyLeft:
        if (m_caretIndex > 0)
            --m_caretIndex;
        break;
    case kKeyRight:
        if (m_caretIndex < Length(text))
            ++m_caretIndex;
        break;
    case kKeyDelete:
        // The base SetText is called because this class's own would move the caret to the end.
        if (m_caretIndex < Length(text))
            CViperTextBox::SetText(text.erase(size_t(m_caretIndex), 1));
        break;
    case kKeyBack:
        if (m_caretIndex > 0) {
            CViperTextBox::SetText(text.erase(size_t(m_caretIndex - 1), 1));
            --m_caretIndex;
        }
        break;
    case kKeyEscape:
        m_value->Assign(m_activationValue);
        Deactivate();
        break;
    default:
        // Refused characters take the same way as keys without a character, on to the key table
        // below.
        if (ch < 32 || ch > 254 || (!m_allowed.empty() && m_allowed.find(char(ch)) == std::string::npos)) {
            other = true;
            break;
        }
        text.insert(size_t(m_caretIndex), 1, char(ch));
        // The character is tried in the copy and dropped by leaving the switch. A width equal to
        // the limit is already refused, while a length equal to it is accepted: with m_maxLength 8
        // the eighth character goes in and the ninth does not.
        if ((m_widthLimit && FontOrFirst(m_widthFont).GetTextWidth(text.c_str()) >= m_maxWidth) ||
            Length(text) > m_maxLength)
            break;
        CViperTextBox::SetText(text);
        ++m_caretIndex;
        break;
    }
    if (other) {
        // Return, End and Home are read from the key table, as the window recorded them.
        if (ConsumeKeyState(kKeyReturn))
            Deactivate();
        else if (ConsumeKeyState(kKeyEnd))
            m_caretIndex = Length(GetText());
        else if (ConsumeKeyState(kKeyHome))
            m_caretIndex = 0;
    }
    Invalidate();
    Relayout();
}

void CViperEditBox::OnMouse(const Point3& point, int32_t code) {
    CViperTextBox::OnMouse(point, code);
    if (code != kMouseLeftHeld || m_value == nullptr)
        return;
    const std::string& text = GetText();
    const int32_t whole = WidthOf(text);
    // The origin is the text's left edge, middle or right end, depending on the alignment; left
    // becomes the left edge in each case. The point must be relative to the box, as the origin is.
    int32_t left = m_textOrigin.x;
    if (m_hAlign == kAlignCentre)
        left -= whole / 2;
    else if (m_hAlign == kAlignRight)
        left -= whole;
    int32_t index = 0;
    // Stops at the first character whose right edge lies beyond the point. With characters 10
    // wide, left 0 and x = 25, the edges 10 and 20 are passed and 30 is not, so the caret goes to
    // index 2, before the clicked character.
    while (index < Length(text) && left + WidthOf(text.substr(0, size_t(index) + 1)) <= point.x)
        ++index;
    m_caretIndex = index;
    Relayout();
}

void CViperEditBox::Relayout() {
    CViperTextBox::Relayout();
    if (m_value == nullptr || m_caretIndex == -1) {
        m_caretPos = m_textOrigin;
        return;
    }
    const std::string& text = GetText();
    const int32_t caret = PlacedCaret();
    const int32_t length = Length(text);
    const int32_t boxWidth = GetWidth();
    const int32_t before = WidthOf(text.substr(0, size_t(caret)));
    const int32_t whole = WidthOf(text);
    // Room wanted to the right of the caret: the inset plus the following character, if there is
    // one.
    const int32_t next = m_hInset + (caret < length ? WidthOf(text.substr(size_t(caret), 1)) : 0);
    const int32_t previous =
        m_hInset + (caret > 0 && caret < length ? WidthOf(text.substr(size_t(caret) - 1, 1)) : 0);
    const int32_t half = m_caretWidth / 2;
    m_caretPos.x = m_textOrigin.x + before;
    // Centres the caret on the text line: a font height of 16 and a caret of 10 put it 3 pixels
    // down.
    m_caretPos.y = m_textOrigin.y + (Font().GetHeight() - m_caretHeight) / 2;
    m_caretPos.z = 0;
    if (m_hAlign == kAlignLeft) {
        // Scrolls the text so that the caret and the character after it stay inside.
        if (half + before + next > boxWidth || half + before + previous < 0) {
            // With a box 100 wide, 130 pixels before the caret and next = 12, the text moves to
            // -42 and the caret to 88, which is again -42 + 130.
            m_textOrigin.x = boxWidth - before - next;
            m_caretPos.x = boxWidth - next;
        }
    } else if (m_hAlign == kAlignCentre) {
        m_caretPos.x -= whole / 2;
        // Box 100, origin 50, text 140 wide, caret 2 wide and at the end: the caret would be at 50
        // + 140 - 70 = 120. The limit is 99, so the origin moves by -21 to 29 and the caret to 99.
        if (m_caretPos.x > boxWidth - half) {
            m_textOrigin.x += boxWidth - half - m_caretPos.x;
            m_caretPos.x = boxWidth - half;
        } else if (whole > boxWidth && m_caretPos.x < 0) {
            m_textOrigin.x += half - m_caretPos.x;
            m_caretPos.x = 0;
        }
    } else {
        // The font ends a right-aligned text at the origin: the caret counts from its start,
        // and stays inside the box after the last character.
        m_caretPos.x -= whole;
        if (m_caretPos.x > boxWidth - m_caretWidth)
            m_caretPos.x = boxWidth - m_caretWidth;
    }
}

void CViperEditBox::Render(intptr_t target) { Draw(target, {0, 0, 0}); }

void CViperEditBox::Draw(intptr_t target, Point3 origin) {
    CViperTextBox::Draw(target, origin);
    if (!m_shown || !m_active || m_caretIndex == -1)
        return;
    // The values returned by these setters are put back in reverse order at the end, so later
    // drawing finds the state it left.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldBlend = dod_SetBlendMode(1);
    const uint32_t oldColour = dod_SetConstantColor(m_background);
    const int32_t oldMode = SetLibraryTextMode(1);
    // The caret fades out over about one blink period, then starts again at full alpha.
    const uint32_t fullAlpha = m_caretColour >> 24;
    // A frame of 20 with period 1000 and full alpha 255 gives 20 * 255 / 1000 + 1 = 6. The + 1
    // keeps the fade going when the division gives 0.
    const uint32_t step =
        uint32_t((int64_t{g_FrameDelta} * 1000 / m_blinkPeriod) * int64_t{fullAlpha} / 1000 + 1);
    // Going below 0 wraps around in 8 bits, and that starts the next blink: 4 - 6 becomes 254,
    // which is then cut down to the full alpha if that is lower, such as 128.
    m_caretAlpha = uint8_t(m_caretAlpha - step);
    if (m_caretAlpha > fullAlpha)
        m_caretAlpha = uint8_t(fullAlpha);
    Point3 position{};
    GetPosition(&position);
    dod_SetConstantColor((m_caretColour & 0x00FFFFFFu) | uint32_t(m_caretAlpha) << 24);
    dod_FillSolidRect(origin.x + position.x + m_caretPos.x, origin.y + position.y + m_caretPos.y,
                      m_caretWidth, m_caretHeight);
    SetLibraryTextMode(oldMode);
    dod_SetConstantColor(oldColour);
    dod_SetBlendMode(oldBlend);
    dod_SetRenderDest(oldDest);
}

// ---- CNumberEditBox ----

CNumberEditBox::CNumberEditBox() = default;

CNumberEditBox::~CNumberEditBox() = default;

void CNumberEditBox::Reset() {
    CViperEditBox::Reset();
    // -1 lies outside the range 0..0 set here, so the first SetValue counts as a change even when
    // it stores 0.
    m_number = -1;
    m_maximum = 0;
    m_minimum = 0;
    m_changed = false;
}

void CNumberEditBox::SetValue(int32_t value) {
    if (value > m_maximum)
        value = m_maximum;
    else if (value < m_minimum)
        value = m_minimum;
    // The flag is only raised here; setting the same number again does not clear it.
    if (value != m_number)
        m_changed = true;
    m_number = value;
    CViperEditBox::SetText(Decimal(value));
}

void CNumberEditBox::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    if (!m_active || m_value == nullptr)
        return;
    // Set for every key that arrives while active, even one that leaves the number as it was.
    m_changed = true;
    const int ch = KeyToAscii(key, repeat, flags);
    std::string text = GetText();
    if (m_caretIndex < 0 || m_caretIndex > Length(text))
        m_caretIndex = Length(text);
    // After a removal: never empty, never below the minimum.
    const auto keepInRange = [&] {
        bool replaced = false;
        // Works on text and the caret by reference, so the removal comes first. With minimum 10,
        // Back at the end of "15" leaves "1", which is replaced by "10" with the caret after it.
        if (text.empty()) {
            text.assign(1, '0');
            replaced = true;
        }
        if (ReadLeadingNumber(text) < m_minimum) {
            text = Decimal(m_minimum);
            replaced = true;
        }
        if (replaced || m_caretIndex > Length(text))
            m_caretIndex = Length(text);
    };
    if (ConsumeKeyState(kKeyLeft)) {
        if (m_caretIndex > 0)
            --m_caretIndex;
    } else if (ConsumeKeyState(kKeyRight)) {
        if (m_caretIndex < Length(text))
            ++m_caretIndex;
    } else if (ConsumeKeyState(kKeyDelete)) {
        if (m_caretIndex < Length(text))
            text.erase(size_t(m_caretIndex), 1);
        keepInRange();
        CViperTextBox::SetText(text);
    } else if (ConsumeKeyState(kKeyBack)) {
        if (m_caretIndex > 0)
            text.erase(size_t(--m_caretIndex), 1);
        keepInRange();
        CViperTextBox::SetText(text);
    } else if (ConsumeKeyState(kKeyEscape)) {
        // The box stays active here; only Return ends the editing by key.
        m_value->Assign(m_activationValue);
    } else if (ch >= '0' && ch <= '9') {
        text.insert(size_t(m_caretIndex), 1, char(ch));
        ++m_caretIndex;
        // Read with overflow checked: a text beyond 32 bits counts as above the maximum.
        const int64_t number = ReadLeadingNumber(text);
        // With maximum 255, typing 9 after "25" gives 259, so the text becomes "255" and the caret
        // goes to its end.
        if (number > m_maximum) {
            text = Decimal(m_maximum);
            m_caretIndex = Length(text);
        } else if (number < m_minimum) {
            text = Decimal(m_minimum);
            m_caretIndex = Length(text);
        }
        // Drops the zero that a typed digit follows: "0" and then 7 gives "07", which becomes "7".
        if (ReadLeadingNumber(text) < 10 && text.size() > 1) {
            text.erase(0, 1);
            m_caretIndex = Length(text);
        }
        CViperTextBox::SetText(text);
    } else if (ConsumeKeyState(kKeyReturn)) {
        Deactivate();
    } else if (ConsumeKeyState(kKeyEnd)) {
        m_caretIndex = Length(text);
    } else if (ConsumeKeyState(kKeyHome)) {
        m_caretIndex = 0;
    }
    Invalidate();
    Relayout();
    // Read back from the value, so a removal, a replaced text and a restored one all reach
    // m_number; numbers beyond 32 bits are cut to the nearest limit.
    m_number = Saturated(ReadLeadingNumber(GetText()));
}

bool CNumberEditBox::Activate() {
    // The caret always starts at the end of the number.
    m_caretIndex = -1;
    return CViperEditBox::Activate();
}

bool CNumberEditBox::Deactivate() {
    m_active = false;
    std::string text = GetText();
    size_t zeros = 0;
    // Leading zeros can remain after a removal, such as "05" once the 1 of "105" is deleted. The
    // last character is always kept, so "000" becomes "0" and not an empty text.
    while (text.size() - zeros > 1 && text[zeros] == '0')
        ++zeros;
    if (zeros > 0)
        CViperTextBox::SetText(text.erase(0, zeros));
    // The text may have become shorter than the caret index.
    if (m_caretIndex > Length(GetText()))
        m_caretIndex = Length(GetText());
    Invalidate();
    Relayout();
    return true;
}
