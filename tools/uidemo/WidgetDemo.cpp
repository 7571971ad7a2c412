/*
 * Builds a screen of buttons, text entries and a scrolling list of rows from an ini layout and
 * runs it on live or scripted input. Each Update injects the script's events for the frame, reads
 * the widgets' clicked and changed states, rewrites the status line if needed and then updates the
 * list. The rows and the list work as a pair: the list holds the scroll position, and the rows
 * read it when they draw. Escape or the frame limit sets the result that ends the run.
 */
#include "WidgetDemo.h"

#include "ScriptInput.h"

#include "2DLib/GameWindow.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kFile = "./scripts/widgets.ini";
constexpr int32_t kScreenSection = 2;
constexpr int32_t kTextureList = 2000;
constexpr int32_t kScrollBarSection = 1;

// Click Sail twice, check Convoy, hold "+" for 700 ms, type into the name, replace the number
// (a click puts the caret before the digits of a right-aligned entry: End moves it after them),
// scroll the rows by the arrow and the thumb, click beside the entries and end with Escape.
const ScriptFrame kScript[] = {
    {1, ScriptFrame::Pointer, 120, 114},
    {3, ScriptFrame::ButtonDown, 0, 0},
    {4, ScriptFrame::ButtonUp, 0, 0},
    {6, ScriptFrame::ButtonDown, 0, 0},
    {7, ScriptFrame::ButtonUp, 0, 0},
    {9, ScriptFrame::Pointer, 120, 164},
    {11, ScriptFrame::ButtonDown, 0, 0},
    {12, ScriptFrame::ButtonUp, 0, 0},
    {14, ScriptFrame::Pointer, 74, 214},
    {16, ScriptFrame::ButtonDown, 0, 0},
    {51, ScriptFrame::ButtonUp, 0, 0},
    {53, ScriptFrame::Pointer, 400, 114},
    {55, ScriptFrame::ButtonDown, 0, 0},
    {56, ScriptFrame::ButtonUp, 0, 0},
    {58, ScriptFrame::Key, ' ', 0, " "},
    {59, ScriptFrame::Key, 'J', 0, "J"},
    {60, ScriptFrame::Key, kvplat::VK_OEM_7, 0, "\xC3\xB6"},
    {61, ScriptFrame::Key, 'R', 0, "r"},
    {62, ScriptFrame::Key, 'N', 0, "n"},
    {63, ScriptFrame::Key, '1', 0, "!"},
    {65, ScriptFrame::Pointer, 170, 214},
    {67, ScriptFrame::ButtonDown, 0, 0},
    {68, ScriptFrame::ButtonUp, 0, 0},
    {70, ScriptFrame::Key, kvplat::VK_END, 0},
    {71, ScriptFrame::Key, kvplat::VK_BACK, 0},
    {72, ScriptFrame::Key, '4', 0, "4"},
    {74, ScriptFrame::Pointer, 730, 212},
    {76, ScriptFrame::ButtonDown, 0, 0},
    {77, ScriptFrame::ButtonUp, 0, 0},
    {79, ScriptFrame::ButtonDown, 0, 0},
    {80, ScriptFrame::ButtonUp, 0, 0},
    {83, ScriptFrame::Pointer, 730, 140},
    {85, ScriptFrame::ButtonDown, 0, 0},
    {87, ScriptFrame::Pointer, 730, 160},
    {89, ScriptFrame::Pointer, 730, 171},
    {91, ScriptFrame::ButtonUp, 0, 0},
    {95, ScriptFrame::Pointer, 400, 400},
    {97, ScriptFrame::ButtonDown, 0, 0},
    {98, ScriptFrame::ButtonUp, 0, 0},
    {100, ScriptFrame::Key, kvplat::VK_ESCAPE, 0},
};

}  // namespace

// The section number is ignored: the values come from the "DemoRows" section. Returns false when
// the row height is not positive or no row has any text.
bool CDemoRows::LoadFromIni(const char* file, int32_t) {
    const char* name = "DemoRows";
    m_rowHeight = g_IniCache.GetInt(name, "RowHeight", 20, file);
    const int32_t visible = g_IniCache.GetInt(name, "Visible", 5, file);
    SetLayoutPos(g_IniCache.GetInt(name, "X", 0, file), g_IniCache.GetInt(name, "Y", 0, file));
    // The height is a whole number of rows; the defaults give 5 * 20 = 100.
    SetSize(g_IniCache.GetInt(name, "Width", 0, file), m_rowHeight * visible, 1);
    SetPosition(0, 0, 0);
    m_texts.clear();
    const std::string rows = ReadLayoutString(name, "Rows", "", file);
    // Splits at each bar and drops empty pieces: "A||B" gives "A" and "B". After the last piece
    // find returns npos, which min cuts to the size, so start becomes size + 1 and the loop ends.
    // An empty string adds nothing.
    for (size_t start = 0; start <= rows.size();) {
        const size_t bar = std::min(rows.find('|', start), rows.size());
        if (bar > start)
            m_texts.push_back(rows.substr(start, bar - start));
        start = bar + 1;
    }
    m_enabled = false;
    return m_rowHeight > 0 && !m_texts.empty();
}

// Draws nothing until a list is attached, since the visible range comes from it.
void CDemoRows::Draw(intptr_t target, Point3 origin) {
    if (!m_shown || m_list == nullptr)
        return;
    const int32_t x = origin.x + m_position.x;
    const int32_t top = origin.y + m_position.y;
    const int32_t bottom = top + GetHeight();
    const DodRect clip{x, top, x + GetWidth(), bottom};
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_GetConstantColor();
    // Without the bar (all rows fit) the list keeps no rows: draw from the first.
    const int32_t first = m_list->IsShown() ? m_list->GetFirstRow() : 0;
    const int32_t end = m_list->IsShown() ? m_list->GetEndRow() : GetRowCount();
    // The part of the first row that is scrolled off the top, in pixels. With 20-pixel rows and a
    // remainder of 5 the first row starts at top - 5 and shows 15 pixels.
    const int32_t shift = m_list->IsShown() ? m_list->GetRemainder() : 0;
    // The second test keeps the index inside m_texts, whatever end the list reports.
    for (int32_t row = first; row < end && row < GetRowCount(); ++row) {
        const int32_t y = top + (row - first) * m_rowHeight - shift;
        // The fill takes no clip rectangle, so each band is cut to the view by hand; the text
        // below is given clip instead.
        const int32_t from = std::max(y, top);
        const int32_t to = std::min(y + m_rowHeight, bottom);
        if (to <= from)
            continue;
        // The colour follows the row's index, not its place on screen, so the stripes move with
        // the rows while scrolling.
        dod_SetConstantColor(row % 2 ? 0xFF263A50u : 0xFF2E4660u);
        dod_FillSolidRect(x, from, GetWidth(), to - from);
        char label[64];
        // Longer texts are cut to fit the 64 bytes, the closing zero included.
        std::snprintf(label, sizeof label, "%2d  %s", row + 1, m_texts[size_t(row)].c_str());
        dod_SetConstantColor(0xFFF0E8D0u);
        const CSGLFont& font = FontOrFirst(0);
        font.DrawTextRect(target, x + 6, y + (m_rowHeight - font.GetHeight()) / 2, label, clip, 1);
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}

CWidgetDemoScreen::CWidgetDemoScreen(kvplat::DisplayWindow* window, bool script, int32_t frames)
    : m_window(window), m_script(script), m_frames(frames) {}

// Stops with false at the first part that does not load. Children go in from the backdrop upwards,
// and the status line is first written once the widgets it reads are set up.
bool CWidgetDemoScreen::Build() {
    if (!LoadFromIni(kFile, kScreenSection) || !g_TextureRegistry.LoadList(kFile, kTextureList))
        return false;
    m_backdrop.SetBorderWidth(0);
    m_backdrop.SetFill(uint32_t(g_IniCache.GetInt("WidgetDemo", "Background", int32_t(0xFF000000), kFile)));
    m_backdrop.SetSize(GetWidth(), GetHeight(), 1);
    m_backdrop.SetPosition(0, 0, 0);
    AddChildXYZ(&m_backdrop, 0, 0, 0);

    CViperButton* buttons[] = {&m_sail, &m_convoy, &m_more};
    for (int32_t i = 0; i < 3; ++i) {
        buttons[i]->LoadFromIni(kFile, i);
        // The result of loading is judged by visibility: a button that is not visible afterwards
        // fails the whole build.
        if (!buttons[i]->IsVisible())
            return false;
        AddChild(buttons[i]);
    }
    m_convoy.BindValue(&m_convoyValue);

    m_headline.LoadFromIni(kFile, 0);
    m_name.LoadFromIni(kFile, 1);
    m_name.SetAllowedChars(g_NameChars);
    // Keeps the text 8 pixels narrower than its box: a box 200 wide allows 192.
    m_name.SetMaxWidth(m_name.GetWidth() - 8);
    m_name.SetWidthLimit(true);
    m_cargo.LoadFromIni(kFile, 2);
    // The range of 1 to 50 is set before the starting value of 3.
    m_cargo.SetMinimum(1);
    m_cargo.SetMaximum(50);
    m_cargo.SetValue(3);
    m_status.LoadFromIni(kFile, 3);
    for (CDrawable* box : {static_cast<CDrawable*>(&m_headline), static_cast<CDrawable*>(&m_name),
                           static_cast<CDrawable*>(&m_cargo), static_cast<CDrawable*>(&m_status)})
        AddChild(box);
    ShowStatus();

    // The rows first, then the bar along their right side, which adds itself and its buttons.
    if (!m_rows.LoadFromIni(kFile, 0))
        return false;
    AddChild(&m_rows);
    // Gives the rows the list whose scroll position Draw reads.
    m_rows.Attach(&m_list);
    CKVScrollbar& bar = m_list.GetScrollbar();
    if (!bar.LoadFromIni(kFile, kScrollBarSection))
        return false;
    // The bar stands 10 pixels to the right of the rows: rows at 100 with a width of 200 put it at
    // 310. It spans their height and is set up with the row height, so the rows must be loaded
    // first.
    const int32_t right = m_rows.GetLayoutX() + m_rows.GetWidth() + 10;
    bar.Setup({right, m_rows.GetLayoutY(), right, m_rows.GetLayoutY() + m_rows.GetHeight()}, 0,
              m_rows.GetRowHeight(), this);
    bar.SetVisible(false);
    // The count comes last, when the bar that goes with it has its place and row height.
    m_list.SetRowCount(m_rows.GetRowCount());
    return true;
}

void CWidgetDemoScreen::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    const CDrawable* active = GetActiveChild();
    // Read before the base class handles the key, because that may end the entry. An Escape
    // pressed in an active entry therefore does not also end the screen.
    const bool entry = active != nullptr && active->IsActive();
    CScreen::OnKey(key, repeat, flags);
    if (!entry && key == kvplat::VK_ESCAPE)
        m_result = int32_t(key);
}

int32_t CWidgetDemoScreen::Update() {
    // Counted first, so the script's frame 1 belongs to the first call.
    ++m_frame;
    if (m_script)
        PlayScript();
    bool changed = false;
    if (m_sail.WasClicked()) {
        ++m_sails;
        changed = true;
    }
    if (m_convoy.WasClicked())
        changed = true;
    if (m_more.WasClicked()) {
        // Adds to the number now in the entry, so a typed value is carried on from.
        m_cargo.SetValue(m_cargo.GetNumber() + 1);
        changed = true;
    }
    // The flag stays set until it is cleared here; without that the status line would be rewritten
    // on every frame.
    if (m_cargo.IsChanged()) {
        m_cargo.SetChanged(false);
        changed = true;
    }
    if (changed)
        ShowStatus();
    // The rows are drawn again only when the list reports a change, as their picture depends on
    // its position.
    if (m_list.Update())
        m_rows.Invalidate();
    // A limit of 0 or less never ends the run, and a result already set by Escape is not
    // overwritten.
    if (m_result == -1 && m_frames > 0 && m_frame >= m_frames)
        m_result = 0;
    return m_result;
}

void CWidgetDemoScreen::ShowStatus() {
    char text[128];
    std::snprintf(text, sizeof text, "Sailed %d, convoy %s, cargo %d", m_sails,
                  m_convoy.IsChecked() ? "on" : "off", m_cargo.GetNumber());
    m_status.SetText(text);
}

// Builds the line from the widgets' present state, not from the status text, and adds the name and
// the scroll position. The text is copied into the returned string, so the local buffer may go;
// anything past 255 characters is cut.
std::string CWidgetDemoScreen::Summary() const {
    char text[256];
    std::snprintf(text, sizeof text, "sailed %d, convoy %s, cargo %d, name \"%s\", first row %d", m_sails,
                  m_convoy.IsChecked() ? "on" : "off", m_cargo.GetNumber(), m_name.GetText().c_str(),
                  m_list.GetFirstRow());
    return text;
}

// Events match on the exact frame number, so this must run once for each frame: a skipped frame
// loses its events and a repeated one sends them twice.
void CWidgetDemoScreen::PlayScript() { PlayScriptFrame(m_window, kScript, m_frame); }
