/*
 * Puts the widgets on one screen, plays timed input into them and keeps the widgets that depend on
 * each other in step. Build comes first: it loads the widgets from their ini sections, gives them
 * start values and adds them as children in drawing order. Each Update then counts a frame, plays
 * the script's input for it, copies the slider's value to the bars and the number entry, and
 * redraws lists that changed. OnKey and the frame limit end the run through m_result, which is -1
 * until then.
 */
#include "GalleryDemo.h"

#include "ScriptInput.h"

#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "platform/WindowMessages.h"

#include <cstdio>

namespace {

constexpr const char* kFile = "./scripts/gallery.ini";
constexpr const char* kLooks = "./scripts/widgets.ini";
constexpr int32_t kScreenSection = 3;
constexpr int32_t kTextureList = 2000;
constexpr int32_t kScrollBarSection = 1;

constexpr const char* kGoods[][2] = {{"Grain", "34"}, {"Meat", "12"}, {"Fish", "51"},   {"Beer", "8"},
                                     {"Salt", "27"},  {"Honey", "3"}, {"Spices", "1"},  {"Wine", "16"},
                                     {"Cloth", "22"}, {"Skins", "5"}, {"Timber", "64"}, {"Pitch", "9"}};
constexpr const char* kPorts[] = {"Harbour", "Market", "Shipyard", "Tavern"};

// Open the combo and choose its second entry, drag the slider's hot spot to the right, step the
// switch twice, pick a list row and move down by a key, page the list by its track, scroll the
// rows by the arrow, and end with Escape.
const ScriptFrame kScript[] = {
    {1, ScriptFrame::Pointer, 616, 254},
    {3, ScriptFrame::ButtonDown, 0, 0},
    {4, ScriptFrame::ButtonUp, 0, 0},
    {6, ScriptFrame::Pointer, 480, 268 + 16 + 8},
    {8, ScriptFrame::ButtonDown, 0, 0},
    {9, ScriptFrame::ButtonUp, 0, 0},
    {11, ScriptFrame::Pointer, 54, 174},
    {13, ScriptFrame::ButtonDown, 0, 0},
    {15, ScriptFrame::Pointer, 120, 174},
    {17, ScriptFrame::Pointer, 200, 174},
    {19, ScriptFrame::ButtonUp, 0, 0},
    {21, ScriptFrame::Pointer, 304, 174},
    {23, ScriptFrame::ButtonDown, 0, 0},
    {24, ScriptFrame::ButtonUp, 0, 0},
    {26, ScriptFrame::ButtonDown, 0, 0},
    {27, ScriptFrame::ButtonUp, 0, 0},
    {29, ScriptFrame::Pointer, 500, 60 + 16 * 2 + 8},
    {31, ScriptFrame::ButtonDown, 0, 0},
    {32, ScriptFrame::ButtonUp, 0, 0},
    {34, ScriptFrame::Key, kvplat::VK_DOWN, 0},
    {36, ScriptFrame::Pointer, 743, 190},
    {38, ScriptFrame::ButtonDown, 0, 0},
    {39, ScriptFrame::ButtonUp, 0, 0},
    {41, ScriptFrame::Pointer, 350, 441},
    {43, ScriptFrame::ButtonDown, 0, 0},
    {44, ScriptFrame::ButtonUp, 0, 0},
    {46, ScriptFrame::Pointer, 400, 560},
    {48, ScriptFrame::ButtonDown, 0, 0},
    {49, ScriptFrame::ButtonUp, 0, 0},
    {52, ScriptFrame::Key, kvplat::VK_ESCAPE, 0},
};

}  // namespace

CGalleryScreen::CGalleryScreen(kvplat::DisplayWindow* window, bool script, int32_t frames)
    : m_window(window), m_script(script), m_frames(frames) {}

bool CGalleryScreen::Build() {
    if (!LoadFromIni(kFile, kScreenSection) || !g_TextureRegistry.LoadList(kLooks, kTextureList))
        return false;
    m_backdrop.SetBorderWidth(0);
    // Opaque black is the fallback colour; the casts to int32_t and back keep its bits, the alpha
    // included.
    m_backdrop.SetFill(uint32_t(g_IniCache.GetInt("Gallery", "Background", int32_t(0xFF000000), kFile)));
    m_backdrop.SetSize(GetWidth(), GetHeight(), 1);
    m_backdrop.SetPosition(0, 0, 0);
    // Added first, so that the widgets added later are drawn over it.
    AddChildXYZ(&m_backdrop, 0, 0, 0);

    m_sail.LoadFromIni(kFile, 0);
    m_convoy.LoadFromIni(kFile, 1);
    m_convoy.BindValue(&m_convoyValue);
    m_headline.LoadFromIni(kFile, 0);
    m_name.LoadFromIni(kFile, 1);
    m_name.SetAllowedChars(g_NameChars);
    m_cargo.LoadFromIni(kFile, 2);
    // The same range as the slider's below, so a value that Update copies over always fits the
    // entry.
    m_cargo.SetMinimum(0);
    m_cargo.SetMaximum(100);
    if (!m_slider.LoadFromIni(kFile, 0) || !m_switch.LoadFromIni(kFile, 0))
        return false;
    // Gives the pairs (2011, 1), (2012, 2) and (2013, 3).
    for (int32_t i = 0; i < 3; ++i)
        m_switch.AddState(2011 + i, i + 1);
    m_switch.SetCurrentState(0);
    m_slider.SetRange(0, 100);
    // Slider, entry and bars all start at 40, so Update has nothing to copy until the slider
    // moves.
    m_slider.SetValue(40);
    m_cargo.SetValue(40);
    for (CDrawable* widget : {static_cast<CDrawable*>(&m_sail), static_cast<CDrawable*>(&m_convoy),
                              static_cast<CDrawable*>(&m_headline), static_cast<CDrawable*>(&m_name),
                              static_cast<CDrawable*>(&m_cargo), static_cast<CDrawable*>(&m_slider),
                              static_cast<CDrawable*>(&m_switch)})
        AddChild(widget);
    for (int32_t i = 0; i < kStatusBars; ++i) {
        if (!m_bars[i].LoadFromIni(kFile, i))
            return false;
        m_bars[i].SetBarValue(40);
        m_bars[i].SetState(kStateNeutral);
        AddChild(&m_bars[i]);
    }

    if (!m_list.LoadFromIni(kFile, 0))
        return false;
    m_list.AddColumn(nullptr, 0, 200);
    m_list.AddColumn(nullptr, 0, -1);
    for (int32_t row = 0; row < int32_t(std::size(kGoods)); ++row) {
        for (int32_t column = 0; column < 2; ++column) {
            // The list is handed each cell's address. A deque leaves its elements in place while
            // it grows at the end; a vector could move them and leave the list with dangling
            // pointers.
            m_cells.emplace_back().SetText(kGoods[row][column]);
            // The first column packs two numbers into one, 1 in the low 16 bits and kAlignVCenter
            // above them; the second column passes -1.
            m_list.InsertCell(row, column, &m_cells.back(), -1, column == 0 ? 1 | (kAlignVCenter << 16) : -1);
        }
    }
    m_list.Select(0);
    AddChild(&m_list);

    if (!m_combo.LoadFromIni(kFile, 0))
        return false;
    for (const char* port : kPorts) {
        CCellValue value;
        value.SetText(port);
        m_combo.AppendItem(value);
    }
    m_combo.SetSelection(0);

    // The rows and the game scroll bar along their right side, which adds itself and its
    // buttons.
    if (!m_rows.LoadFromIni(kFile, 0))
        return false;
    AddChild(&m_rows);
    m_rows.Attach(&m_rowList);
    CKVScrollbar& bar = m_rowList.GetScrollbar();
    if (!bar.LoadFromIni(kLooks, kScrollBarSection))
        return false;
    const int32_t right = m_rows.GetLayoutX() + m_rows.GetWidth() + 10;
    // Left and right are the same x, 10 pixels beyond the rows, and the height is that of the
    // rows: rows at x 100 with width 200 put the bar at 310.
    bar.Setup({right, m_rows.GetLayoutY(), right, m_rows.GetLayoutY() + m_rows.GetHeight()}, 0,
              m_rows.GetRowHeight(), this);
    bar.SetVisible(false);
    m_rowList.SetRowCount(m_rows.GetRowCount());

    // A 3D object's place: it draws nothing itself (the scene pass would draw the object).
    m_object.SetSize(64, 64, 0);
    m_object.SetLayoutPos(430, 330);
    AddChild(&m_object);
    if (!m_animated.LoadFromIni(kFile, 0))
        return false;
    m_animated.Play(0, 1000, 0, 1000, true);
    // It keeps its place as its position.
    AddChildXYZ(&m_animated, 0, 0, 0);
    // The combo last: its list opens over what lies below it.
    AddChild(&m_combo);
    return true;
}

void CGalleryScreen::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    // Read before the base class handles the key, as that call may change which child is active.
    // Escape is held back from ending the screen only if an entry was active before the call and
    // still says so after it. A null child makes entry false, so it is never dereferenced.
    const CDrawable* active = GetActiveChild();
    const bool entry = active == &m_name || active == &m_cargo;
    CScreen::OnKey(key, repeat, flags);
    if (!(entry && active->IsActive()) && key == kvplat::VK_ESCAPE)
        m_result = int32_t(key);
}

int32_t CGalleryScreen::Update() {
    // Counted before the script plays, so the first call is frame 1, the number of the script's
    // first entry.
    ++m_frame;
    if (m_script)
        PlayScriptFrame(m_window, kScript, m_frame);
    // The slider drives the status bars and the number entry.
    const int32_t value = m_slider.GetNumber();
    // One bar stands for all five, as they are set together. When the slider goes from 40 to 75,
    // this frame sets the bars and the entry to 75 and the next finds them equal.
    if (value != m_bars[0].GetBarValue()) {
        for (CSGL2DStatusBar& bar : m_bars) {
            bar.SetBarValue(value);
            g_ScreenList.InvalidateDrawable({GetX(), GetY(), 0}, &bar);
        }
        // The copy runs one way and only on a change: a number typed into the entry stays until
        // the slider next moves.
        m_cargo.SetValue(value);
    }
    m_convoy.WasClicked();
    m_sail.WasClicked();
    if (m_list.TakeSelectionChanged() || m_list.TakeScrollChanged())
        m_list.Invalidate();
    if (m_rowList.Update())
        m_rows.Invalidate();
    // With a limit of 60 the 60th call ends the run with 0. A result already set by Escape is
    // kept, and a limit of 0 or less means none.
    if (m_result == -1 && m_frames > 0 && m_frame >= m_frames)
        m_result = 0;
    return m_result;
}

std::string CGalleryScreen::Summary() const {
    const CCellValue* port = m_combo.GetItem(m_combo.GetSelection());
    char text[256];
    // Longer text is cut to 255 characters plus the terminator. With no selected item the port
    // prints as an empty name. The c_str pointer is used within this one expression, so it holds
    // even if GetText returns a temporary.
    std::snprintf(text, sizeof text, "slider %d, state %d, list row %d (first %d), port \"%s\", first row %d",
                  m_slider.GetNumber(), m_switch.GetStateValue(), m_list.GetSelection(),
                  m_list.GetFirstVisibleRow(), port ? port->GetText().c_str() : "", m_rowList.GetFirstRow());
    return text;
}
