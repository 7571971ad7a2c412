/*
 * Paints a framed, filled panel behind a screen's children, and on top of that builds a modal
 * message box from text boxes. Build clears the last message, cuts the text into lines, measures
 * them, sizes and centres the box, then places lines, picture and buttons as children. A left
 * release over an enabled button stores its code in m_result, which Update hands out. The box
 * keeps its text boxes as members and can show one message after another, since Build starts from
 * a cleared state.
 */
#include "2DLib/ViperDialog.h"

#include "2DLib/GameWindow.h"
#include "2DLib/SGLFont.h"
#include "2DLib/StringTable.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <algorithm>

namespace {
// One row per box type; labels[i] and results[i] belong to button i. Build leaves the buttons with
// empty labels hidden and disabled, so their results are not chosen by a click.
struct BoxType {
    const char* labels[kMessageBoxButtons];
    int32_t results[kMessageBoxButtons];
};
constexpr BoxType kBoxTypes[3] = {
    {{"Ok", "", ""}, {1, 1, 0}},
    {{"Ok", "Abbruch", ""}, {1, 2, 0}},
    {{"Ja", "Nein", ""}, {1, 2, 0}},
};
constexpr uint32_t kMessageTextColour = 0xFFAAAAAAu;

// The frame word holds one nibble per edge: bits 0-3 left, 4-7 right, 8-11 top, 12-15 bottom. Any
// non-zero nibble turns its edge on, so 0x0101 draws left and top.
bool EdgeOn(uint16_t frame, int shift) { return ((frame >> shift) & 0xF) != 0; }
}  // namespace

// ---- CViperDialog ----

CViperDialog::CViperDialog() : CScreen("CViperDialog") { Reset(); }
CViperDialog::CViperDialog(const char* className) : CScreen(className) { Reset(); }
CViperDialog::~CViperDialog() = default;

std::string CViperDialog::GetClassName() const { return "CViperDialog"; }
bool CViperDialog::LoadFromIni(const char*, int32_t) { return true; }
bool CViperDialog::SaveToIni(const char*, int32_t) { return false; }
int32_t CViperDialog::Update() { return -1; }

void CViperDialog::Reset() {
    CScreen::Reset();
    m_darkColour = 0xFF000000u;
    m_lightColour = 0xFFAAAAAAu;
    m_fillColour = 0xE6000000u;
    m_value1 = m_value2 = 0;
    m_font = 0;
    m_frame = 0xFFFF;
}

bool CViperDialog::SetDialogFont(int32_t font) {
    if (font < -1 || font >= kFontCount)
        return false;
    m_font = font;
    return true;
}

void CViperDialog::Draw(intptr_t target, Point3 origin) {
    const intptr_t oldDest = dod_SetRenderDest(target);
    // Each setter returns the state it replaces; the three are put back in reverse order below.
    const uint32_t oldColour = dod_SetConstantColor(0xFFFF0000u);
    const uint32_t oldMode = dod_SetBlendMode(1);
    const int32_t x = origin.x + m_position.x;
    const int32_t y = origin.y + m_position.y;
    // One past the last column: with x 10 and width 100 this is 110, and the right edge is drawn
    // at 109.
    const int32_t right = x + m_size.x;
    const int32_t bottom = y + m_size.y;
    if (m_shown && m_size.x > 0 && m_size.y > 0) {
        dod_SetConstantColor(m_fillColour);
        dod_FillSolidRect(x, y, m_size.x, m_size.y);
        dod_SetConstantColor(m_lightColour);
        if (EdgeOn(m_frame, 0))
            DrawScreenLine(x, y, x, bottom - 1);
        if (EdgeOn(m_frame, 8))
            DrawScreenLine(x, y, right - 1, y);
        // The dark edges follow the light ones, so dark wins at the corners both share.
        dod_SetConstantColor(m_darkColour);
        if (EdgeOn(m_frame, 4))
            DrawScreenLine(right - 1, y, right - 1, bottom - 1);
        if (EdgeOn(m_frame, 12))
            DrawScreenLine(x, bottom - 1, right - 1, bottom - 1);
    }
    // The caller's state is back in place before the children are drawn over the panel.
    dod_SetBlendMode(oldMode);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
    CScreen::Draw(target, origin);
}

// ---- CViperMessageBox ----

CViperMessageBox::CViperMessageBox() : CViperDialog("CViperMessageBox") { Reset(); }
CViperMessageBox::~CViperMessageBox() = default;

std::string CViperMessageBox::GetClassName() const { return "CViperMessageBox"; }
int32_t CViperMessageBox::Update() { return m_result; }

// Also puts m_result back to -1; otherwise a reused box would report the previous answer at once.
// Each text box is bound to the value of the same index.
void CViperMessageBox::ClearBox() {
    m_picture.Clear();
    m_picture.Reset();
    m_hasPicture = false;
    for (int32_t i = 0; i < kMessageBoxLines; ++i) {
        m_lines[i].Reset();
        m_lines[i].BindValue(&m_lineValues[i]);
    }
    for (int32_t i = 0; i < kMessageBoxButtons; ++i) {
        m_buttons[i].Reset();
        m_buttons[i].BindValue(&m_buttonValues[i]);
    }
    m_lineCount = 0;
    m_result = -1;
}

// Type 0 keeps m_type a valid row of kBoxTypes for OnMouse even before the first Build.
void CViperMessageBox::Reset() {
    CViperDialog::Reset();
    ClearBox();
    m_type = 0;
}

// The base class handles the event before the hovered child is read. In a type 2 box, a release
// over "Nein" (button 1) sets the result to 2.
void CViperMessageBox::OnMouse(const Point3& point, int32_t code) {
    CViperDialog::OnMouse(point, code);
    if (code != kMouseLeftReleased)
        return;
    const BoxType& type = kBoxTypes[m_type];
    for (int32_t i = 0; i < kMessageBoxButtons; ++i)
        if (GetHoveredChild() == &m_buttons[i] && m_buttons[i].IsEnabled())
            m_result = type.results[i];
}

void CViperMessageBox::Build(const std::string& text, int32_t type, int32_t font, const char* pictureFile,
                             int32_t pictureSection) {
    CViperDialog::Reset();
    ClearBox();
    // Only the six fonts exist: any other index (-1 included) shows font 0.
    if (font < 0 || font >= kFontCount)
        font = 0;
    // The button table has three rows; any other type is a plain "Ok" box.
    if (type < 0 || type > 2)
        type = 0;
    // Section -1 or a null or empty file name means no picture. A failed load also leaves
    // m_hasPicture false, and the box is laid out for text alone.
    if (pictureSection != -1 && pictureFile && pictureFile[0] != 0)
        m_hasPicture = m_picture.LoadFromIni(pictureFile, pictureSection);

    const CSGLFont& f = FontOrFirst(font);
    size_t start = 0;
    int32_t widest = 0;
    // Runs at least once, so an empty text still gives one empty line. "a\nb" gives "a", then
    // start 2 and "b". A final newline adds an empty line, and text after the tenth line is
    // dropped.
    while (m_lineCount < kMessageBoxLines) {
        const size_t end = text.find('\n', start);
        const std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        CViperTextBox& box = m_lines[m_lineCount++];
        box.SetFont(font);
        box.SetDecoration(0u);
        box.SetBackgroundColor(0x00FFFFFFu);
        box.SetTextColor(kMessageTextColour);
        box.SetText(line);
        widest = std::max(widest, f.GetTextWidth(line.c_str()));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // With no measurable text the box still gets a width of 60.
    if (widest == 0)
        widest = 10;

    const int32_t fh = f.GetHeight();
    const int32_t n = m_lineCount;
    // With a widest line of 100, a font height of 12 and two lines the box is 150 by 84. A picture
    // of 40 by 30 makes it 200 by 124.
    int32_t boxWidth = widest + 50;
    int32_t boxHeight = (fh + 10) * n + 40;
    Point3 picture{};
    if (m_hasPicture) {
        m_picture.GetSize(&picture);
        if (picture.x > 0 || picture.y > 0) {
            boxHeight = (fh + 10) * n + picture.y + 50;
            boxWidth += picture.x + 10;
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        m_lines[i].SetSize(widest + 10, fh + 10, 1);
        AddChildAt(&m_lines[i], {(boxWidth - (widest + 10)) / 2, (boxHeight - (n - i) * (fh + 10)) / 2, 0});
    }
    if (m_hasPicture) {
        const int32_t py = (boxHeight - picture.y) / 2;
        m_picture.SetPosition(0, 0, 0);
        AddChildAt(&m_picture, py < 0 ? Point3{0, 0, 0} : Point3{5, py, 0});
    }
    SetSize(boxWidth, boxHeight, 1);
    Invalidate();
    SetPosition((g_ScreenWidth - boxWidth) / 2, (g_ScreenHeight - boxHeight) / 2, 0);

    m_type = type;
    const BoxType& labels = kBoxTypes[type];
    // Everything starts hidden and disabled; the code below turns on just the buttons of this
    // type.
    for (int32_t i = 0; i < kMessageBoxButtons; ++i) {
        CViperTextBox& button = m_buttons[i];
        button.SetFont(font);
        button.SetText(labels.labels[i]);
        button.SetBackgroundColor(0);
        button.SetTextColor(kMessageTextColour);
        button.SetHighlightColor(0xFFFFFFFFu);
        button.SetDecoration(0u);
        button.SetVisible(false);
        button.SetEnabled(false);
    }
    // The buttons are fh + 2 high, which leaves 5 pixels below them.
    const int32_t by = boxHeight - fh - 7;
    const int32_t w0 = f.GetTextWidth(labels.labels[0]);
    if (type == 1 || type == 2) {
        const int32_t w1 = f.GetTextWidth(labels.labels[1]);
        // Centres the pair: for a box width of 150 and label widths 20 and 50, x0 is 75 - 35 - 8 =
        // 32. The first button covers 32 to 55 and the second starts at 60.
        const int32_t x0 = boxWidth / 2 - (w0 + w1) / 2 - 8;
        m_buttons[0].SetSize(w0 + 4, fh + 2, 1);
        m_buttons[1].SetSize(w1 + 4, fh + 2, 1);
        AddChildAt(&m_buttons[0], {x0, by, 0});
        AddChildAt(&m_buttons[1], {x0 + w0 + 8, by, 0});
        for (int32_t i = 0; i < 2; ++i) {
            m_buttons[i].SetVisible(true);
            m_buttons[i].SetEnabled(true);
        }
    } else {
        m_buttons[0].SetSize(w0 + 2, fh + 2, 1);
        m_buttons[0].SetVisible(true);
        m_buttons[0].SetEnabled(true);
        AddChildAt(&m_buttons[0], {boxWidth / 2 - w0 / 2 - 2, by, 0});
    }
}

int32_t CViperMessageBox::SetMessage(const std::string& text, int32_t type, int32_t font,
                                     const char* pictureFile, int32_t pictureSection) {
    Build(text, type, font, pictureFile, pictureSection);
    return RunModal();
}

int32_t CViperMessageBox::SetMessageId(int32_t id, int32_t type, int32_t font, const char* pictureFile,
                                       int32_t pictureSection) {
    std::string text;
    // The return value is not checked; if the call leaves text untouched, the box shows one empty
    // line.
    FindStringText(id, &text);
    return SetMessage(text, type, font, pictureFile, pictureSection);
}

int32_t CViperMessageBox::SetMessageText(const char* text, int32_t type, int32_t font,
                                         const char* pictureFile, int32_t pictureSection) {
    // A null text is shown as an empty message.
    return SetMessage(std::string(text ? text : ""), type, font, pictureFile, pictureSection);
}
