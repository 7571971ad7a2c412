/*
 * Lays out and draws a one-line label. Changes of size, font, alignment, decoration or bound value
 * end in Relayout, which turns the box size, the insets and the font height into a text origin
 * relative to the box. The insets come from the edge colours, so ApplyDecoration works out both
 * before it calls Relayout. Draw adds the origin to the box's place on the target, paints
 * background, frame and text in that order, and puts the drawing state back.
 */
#include "2DLib/TextBox.h"

#include "2DLib/FilledRect.h"
#include "2DLib/GameWindow.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/SGLFont.h"
#include "2DLib/StringTable.h"
#include "2DLib/Timer2D.h"
#include "2DLib/ViperButton.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// In the order of m_edgeColours and of the lines in Draw; the three must stay in step.
constexpr uint32_t kEdgeMasks[4] = {kEdgeLeft, kEdgeRight, kEdgeTop, kEdgeBottom};

}  // namespace

int32_t ParseVAlign(const char* value) {
    return PickLayoutWord(value, {{"top", kAlignTop}, {"bottom", kAlignBottom}}, kAlignVCenter);
}

uint8_t ParseTextStyle(const char* value) {
    return uint8_t(PickLayoutWord(value, {{"shadow", kTextShadow}, {"outline", kTextOutline}}, kTextPlain));
}

uint32_t DecorationWord(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    uint16_t word = 0;
    // Each call takes the word built so far and returns it with one more edge filled in.
    word = SetEdgeNibble(kEdgeLeft, uint32_t(left), word);
    word = SetEdgeNibble(kEdgeRight, uint32_t(right), word);
    word = SetEdgeNibble(kEdgeTop, uint32_t(top), word);
    word = SetEdgeNibble(kEdgeBottom, uint32_t(bottom), word);
    return word;
}

CViperTextBox::CViperTextBox() : CViperTextBox("CViperTextBox") {}

CViperTextBox::CViperTextBox(const char* className) : CDrawable(className) { Reset(); }

CViperTextBox::~CViperTextBox() = default;

std::string CViperTextBox::GetClassName() const { return "CViperTextBox"; }

void CViperTextBox::Reset() {
    CDrawable::Reset();
    m_font = 0;
    m_decoration = 0;
    for (uint32_t& colour : m_edgeColours)
        colour = 0;
    m_hInset = m_vInset = 0;
    m_hAlign = kAlignCentre;
    m_vAlign = kAlignVCenter;
    // Starting colours for a box made in code; LoadFromIni replaces them with those of its section
    // or its own defaults.
    m_background = 0xFFFF0000u;
    m_textColour = 0xFF00FF00u;
    m_highlightColour = 0xFF80FF80u;
    m_specialColour = 0;
    m_special = kTextPlain;
    m_textWidth = 0;
    m_textOrigin = {};
    SetEnabled(false);
    // Lets go of a value bound from outside, so the box shows its own again.
    m_value = &m_ownValue;
}

const CSGLFont& CViperTextBox::Font() const { return FontOrFirst(m_font); }

bool CViperTextBox::LoadFromIni(const char* file, int32_t index) {
    const LayoutSection at = OpenLayoutSection(file, "TextBox", index);
    const char* f = at.File();
    const char* section = at.name;
    // Must come before the text is stored: it binds the box's own value, so the section's text
    // cannot overwrite a value shared with other drawables.
    Reset();

    int32_t edges[4] = {0, 0, 0, 0};
    // The file's order is left, top, right, bottom. Numbers missing at the end stay 0: "1 2" gives
    // left 1, top 2 and 0 for the others.
    std::sscanf(ReadLayoutString(section, "Decoration", "1 1 1 1", f).c_str(), "%d %d %d %d", &edges[0],
                &edges[1], &edges[2], &edges[3]);
    m_decoration = DecorationWord(edges[0], edges[1], edges[2], edges[3]);

    int32_t width = 0;
    int32_t height = 0;
    std::sscanf(ReadLayoutString(section, "Size", "1 1", f).c_str(), "%d %d", &width, &height);
    SetSize3({width, height, 0});
    int32_t x = 1;
    int32_t y = 1;
    // The starting 1 counts only when the key is there but short: "5" gives x 5 and y 1, while a
    // missing key gives 0, 0.
    std::sscanf(ReadLayoutString(section, "Pos", "0 0", f).c_str(), "%d %d", &x, &y);
    SetLayoutPos3({x, y, 0});

    // Colours pass through the cache as signed numbers, and the casts keep their bits: the default
    // 0x80000000 is black with alpha 128.
    m_background = uint32_t(g_IniCache.GetInt(section, "Background", int32_t(0x80000000u), f));
    // Stored as it is: the width is measured when the owner sets a text.
    m_value->SetText(ResolveStringValue(ReadLayoutString(section, "Text", "", f).c_str()));
    SetTextColor(uint32_t(g_IniCache.GetInt(section, "TextColor", int32_t(0xFFAAAAAAu), f)));
    SetHighlightColor(uint32_t(g_IniCache.GetInt(section, "TextHLColor", int32_t(0xFFFFFFFFu), f)));
    // SetSpecialColor asks for no redraw, so the comparison and the Invalidate are done here.
    if (const uint32_t special =
            uint32_t(g_IniCache.GetInt(section, "TextSpecColor", int32_t(0x80000000u), f));
        special != m_specialColour) {
        m_specialColour = special;
        Invalidate();
    }
    // Font, alignments and style are stored directly, without their setters, because the layout is
    // worked out once at the end.
    m_font = g_IniCache.GetInt(section, "Font", 0, f);
    m_hAlign = ParseAlign(ReadLayoutString(section, "HAlign", "center", f).c_str());
    m_vAlign = ParseVAlign(ReadLayoutString(section, "VAlign", "vcenter", f).c_str());
    m_special = ParseTextStyle(ReadLayoutString(section, "Special", "none", f).c_str());

    LoadSounds(section, f);
    LoadTooltips(section, f);
    SetIniIndex(at.index);
    SetVisible(true);
    // A passive label unless its owner enables it.
    SetEnabled(false);
    ApplyDecoration();
    Relayout();
    return true;
}

bool CViperTextBox::SaveToIni(const char*, int32_t) { return false; }

bool CViperTextBox::BindValue(CCellValue* value) {
    const bool bound = CDrawable::BindValue(value);
    // Runs whatever the base class answered, since the origin depends on whether a value is bound
    // at all.
    Relayout();
    return bound;
}

bool CViperTextBox::SetSize(int32_t width, int32_t height, int32_t depth) {
    CDrawable::SetSize(width, height, depth);
    Relayout();
    return true;
}

// Reads right and bottom as the size, so a rectangle must start at 0, 0 for these to be its width
// and height.
void CViperTextBox::SetSizeFromRect(const DodRect& rect) { SetSize(rect.right, rect.bottom, 0); }

void CViperTextBox::SetSize3(const Point3& size) { SetSize(size.x, size.y, size.z); }

void CViperTextBox::ApplyDecoration() {
    // Fields 4..7 lie outside the four-colour palette: those edges are not drawn.
    const uint16_t word = uint16_t(m_decoration & 0xFFFF);
    for (int32_t edge = 0; edge < 4; ++edge)
        m_edgeColours[edge] = EdgeColourOf(kEdgeMasks[edge], word);
    // An edge counts as drawn when its alpha is not 0, and takes one pixel. Each inset sums both
    // sides, so a full frame gives 2 across and 2 down.
    const auto visible = [&](int32_t edge) { return (m_edgeColours[edge] >> 24) != 0 ? 1 : 0; };
    m_hInset = visible(0) + visible(1);
    m_vInset = visible(2) + visible(3);
    Relayout();
}

void CViperTextBox::Relayout() {
    if (m_value == nullptr) {
        m_textOrigin = {};
        Invalidate();
        return;
    }
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const int32_t fontHeight = Font().GetHeight();
    // The anchor that Draw hands to the font together with m_hAlign, not always the text's left
    // end: in a box 100 wide it is 49 for centred text and 100 for right-aligned text.
    int32_t x = m_hAlign == kAlignLeft ? m_hInset : m_hAlign == kAlignRight ? width : width / 2 - 1;
    // With height 20, font height 12 and inset 2, the text starts at 2 for top, 6 for bottom and 4
    // for centre.
    int32_t y = m_vAlign == kAlignTop      ? m_vInset
                : m_vAlign == kAlignBottom ? height - m_vInset - fontHeight
                                           : (height - fontHeight) / 2;
    // A font taller than the box would start above it: (10 - 14) / 2 = -2 becomes 0.
    m_textOrigin = {x < 0 ? 0 : x, y < 0 ? 0 : y, 0};
    Invalidate();
}

const std::string& CViperTextBox::GetText() const {
    // Static, because the returned reference must outlive the call when no value is bound.
    static const std::string kNone;
    return m_value ? m_value->GetText() : kNone;
}

bool CViperTextBox::SetText(const std::string& text) {
    // An equal text is neither measured nor stored again. With no value bound nothing is stored,
    // and the answer is still true.
    if (m_value && m_value->GetText() != text) {
        m_textWidth = Font().GetTextWidth(text.c_str());
        m_value->SetText(text);
        Invalidate();
    }
    Relayout();
    return true;
}

void CViperTextBox::SetFont(int32_t font) {
    m_font = font;
    Relayout();
}

bool CViperTextBox::SetHAlign(int32_t align) {
    // The test relies on left, right and centre being consecutive numbers; a refused value leaves
    // the box as it was.
    if (align < kAlignLeft || align > kAlignCentre)
        return false;
    m_hAlign = align;
    Relayout();
    return true;
}

bool CViperTextBox::SetVAlign(int32_t align) {
    if (align < kAlignTop || align > kAlignVCenter)
        return false;
    m_vAlign = align;
    Relayout();
    return true;
}

void CViperTextBox::SetTextColor(uint32_t colour) {
    // A colour moves nothing, so a change needs a redraw but no Relayout.
    if (colour != m_textColour)
        Invalidate();
    m_textColour = colour;
}

void CViperTextBox::SetHighlightColor(uint32_t colour) {
    if (colour != m_highlightColour)
        Invalidate();
    m_highlightColour = colour;
}

bool CViperTextBox::SetSpecial(uint8_t special) {
    if (special > kTextOutline)
        return false;
    m_special = special;
    return true;
}

void CViperTextBox::SetDecoration(uint32_t decoration) {
    m_decoration = decoration;
    ApplyDecoration();
}

void CViperTextBox::SetDecoration(uint16_t low, uint16_t high) {
    // SetDecoration(0x1111, 0x0002) gives 0x00021111; the edges are read from the low word.
    SetDecoration(uint32_t(low) | uint32_t(high) << 16);
}

void CViperTextBox::Render(intptr_t target) { Draw(target, {0, 0, 0}); }

void CViperTextBox::Draw(intptr_t target, Point3 origin) {
    if (!m_shown)
        return;
    CDrawable::Draw(target, origin);
    // Target, colour and blend mode are remembered here and put back at the end, so every path
    // past this point must reach the last three calls.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_GetConstantColor();
    const uint32_t oldBlend = dod_SetBlendMode(1);
    Point3 position{};
    GetPosition(&position);
    const int32_t x = origin.x + position.x;
    const int32_t y = origin.y + position.y;
    // These are the places of the far edge lines, so the frame covers one pixel more than the
    // size: x 10 and width 50 draw columns 10 to 60, while the background fills 50.
    const int32_t right = x + GetWidth();
    const int32_t bottom = y + GetHeight();
    if ((m_background >> 24) != 0) {
        dod_SetConstantColor(m_background);
        const intptr_t oldSource = dod_SetRenderSource(0);
        dod_FillSolidRect(x, y, GetWidth(), GetHeight());
        dod_SetRenderSource(oldSource);
    }
    // Left, right, top, bottom, each a line with both ends drawn.
    const int32_t lines[4][4] = {
        {x, y, x, bottom}, {right, y, right, bottom}, {x, y, right, y}, {x, bottom, right, bottom}};
    for (int32_t edge = 0; edge < 4; ++edge) {
        if ((m_edgeColours[edge] >> 24) == 0)
            continue;
        dod_SetConstantColor(m_edgeColours[edge]);
        DrawScreenLine(lines[edge][0], lines[edge][1], lines[edge][2], lines[edge][3]);
    }
    if (m_value != nullptr) {
        const char* text = m_value->GetText().c_str();
        const int32_t tx = x + m_textOrigin.x;
        const int32_t ty = y + m_textOrigin.y;
        // The highlight needs both: a box that is not enabled keeps its normal colour even in the
        // pressed state.
        const uint32_t colour = m_enabled && m_state == kStatePressed ? m_highlightColour : m_textColour;
        const CSGLFont& font = Font();
        if (m_special == kTextShadow) {
            // One pixel wider and taller than the plain clip, to leave room for the shadow. The
            // shadow goes first so the text covers it.
            const DodRect clip{x, y, right + 1, bottom + 1};
            dod_SetConstantColor(m_specialColour);
            font.DrawTextRect(target, tx + 1, ty + 1, text, clip, m_hAlign);
            dod_SetConstantColor(colour);
            font.DrawTextRect(target, tx, ty, text, clip, m_hAlign);
        } else if (m_special == kTextOutline) {
            // Grown by one pixel on every side, since the copies are shifted in all directions.
            const DodRect clip{x - 1, y - 1, right + 1, bottom + 1};
            dod_SetConstantColor(m_specialColour);
            // Eight copies around the middle, which is left out because the text itself is drawn
            // there last.
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0)
                        font.DrawTextRect(target, tx + dx, ty + dy, text, clip, m_hAlign);
            dod_SetConstantColor(colour);
            font.DrawTextRect(target, tx, ty, text, clip, m_hAlign);
        } else {
            dod_SetConstantColor(colour);
            font.DrawTextRect(target, tx, ty, text, {x, y, right, bottom}, m_hAlign);
        }
    }
    dod_SetConstantColor(oldColour);
    dod_SetBlendMode(oldBlend);
    dod_SetRenderDest(oldDest);
}
