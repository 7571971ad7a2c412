/*
 * Implements the controls of the debug dialogs on top of a plain drawing canvas. Clicks and keys
 * change a control's own state first and then, where the control reports it, go through Notify to
 * the dialog's OnCommand. Combo and list box share one item store, which keeps texts, item data,
 * the selection and the first visible row together; their UserSelect methods add scrolling and
 * notification to it. Painting only reads this state, and the helpers that change the pen's colour
 * put the old one back.
 */
#include "debug/DebugControls.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "debug/DebugDialog.h"

namespace {

constexpr uint32_t kKeyBack = 0x08, kKeySpace = 0x20, kKeyUp = 0x26, kKeyDown = 0x28;
// The digits of the main key row need no constants, as their key codes equal the characters '0' to
// '9'.
constexpr uint32_t kKeyPad0 = 0x60, kKeyPad9 = 0x69, kKeyPadMinus = 0x6D, kKeyMinus = 0xBD;

constexpr uint32_t kTextColour = 0x000000;
constexpr uint32_t kFrameColour = 0x808080;
constexpr uint32_t kFieldColour = 0xFFFFFF;
constexpr uint32_t kSelectColour = 0xC8D8F0;
constexpr uint32_t kFocusColour = 0x3060C0;
// The height of a list row, and the text's place in a row or field.
constexpr int32_t kRowHeight = DialogUnitsToPixelsY(8);
constexpr int32_t kTextInset = 3;

// Text vertically centred in a rectangle, at its left or centred across it.
void TextIn(CDebugCanvas& dc, const DebugRect& r, const std::string& text, bool centred) {
    if (text.empty())
        return;
    // The inset applies to left-aligned text only. Centred text of 30 pixels in a box 100 wide
    // starts at left + 35; text wider than the box starts at its left edge instead of outside it.
    int32_t x = r.left + kTextInset;
    if (centred)
        x = r.left + std::max<int32_t>(0, (r.Width() - dc.TextWidth(text.c_str())) / 2);
    const uint32_t old = dc.SetPenColor(kTextColour);
    dc.TextOut(x, r.top + std::max<int32_t>(0, (r.Height() - kRowHeight) / 2), text.c_str());
    dc.SetPenColor(old);
}

// A small square marker (check box, radio button) at a control's left edge.
DebugRect Marker(const DebugRect& r) {
    // At most 11 pixels, less in a lower control. In a control 20 high the marker starts (20 - 11)
    // / 2 = 4 pixels below the top.
    const int32_t size = std::min<int32_t>(11, r.Height());
    const int32_t top = r.top + (r.Height() - size) / 2;
    return {r.left, top, r.left + size, top + size};
}

// Compares byte by byte, with the casts needed because tolower does not accept negative values.
// Texts differing only in ASCII case count as equal, which decides where AddString places them.
bool LessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// An empty prefix matches every text, so FindString then returns the first item of a list that has
// one.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

}  // namespace

// Right and bottom lie just outside the rectangle, hence the - 1: a rectangle from 0,0 to 10,5 has
// its last corner at 9,4. Each LineTo starts where the one before ended, so the order of the four
// calls closes the frame.
void DrawFrame(CDebugCanvas& dc, const DebugRect& r, uint32_t rgb) {
    const uint32_t old = dc.SetPenColor(rgb);
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right - 1, r.top);
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(r.left, r.bottom - 1);
    dc.LineTo(r.left, r.top);
    dc.SetPenColor(old);
}

DebugRect DialogRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    // The far edges are converted, not the width and height, so two controls that share an edge in
    // dialog units also share it in pixels, whatever the rounding.
    return {DialogUnitsToPixelsX(x), DialogUnitsToPixelsY(y), DialogUnitsToPixelsX(x + width),
            DialogUnitsToPixelsY(y + height)};
}

// Does nothing for a control without a dialog or while the dialog is not open. The handler may
// read the control or end the dialog, so callers update their state first and make this their last
// step.
void CDebugControl::Notify(uint16_t code) {
    if (m_dialog && m_dialog->IsOpen())
        m_dialog->OnCommand(m_id, code);
}

// --- buttons ---

CDebugButton::CDebugButton(uint32_t id, const DebugRect& rect, const char* text, bool isDefault)
    : CDebugControl(id, rect), m_default(isDefault) {
    // A null text becomes an empty caption.
    SetText(text ? text : "");
}

bool CDebugButton::OnKey(uint32_t key) {
    // False tells the caller that the key was not used here.
    if (key != kKeySpace)
        return false;
    Notify(BN_CLICKED);
    return true;
}

void CDebugButton::Paint(CDebugCanvas& dc, bool focused) const {
    const DebugRect& r = GetRect();
    // A default button has the focus colour all the time and a second frame one pixel further in;
    // the focus alone gives only the single outer frame.
    DrawFrame(dc, r, m_default || focused ? kFocusColour : kFrameColour);
    if (m_default)
        DrawFrame(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kFocusColour);
    TextIn(dc, r, GetText(), true);
}

CDebugCheckBox::CDebugCheckBox(uint32_t id, const DebugRect& rect, const char* text)
    : CDebugControl(id, rect) {
    SetText(text ? text : "");
}

void CDebugCheckBox::OnClick(int32_t, int32_t) {
    // Switched before the notification, so a handler that asks for the check state gets the new
    // one.
    m_checked = !m_checked;
    Notify(BN_CLICKED);
}

void CDebugCheckBox::Paint(CDebugCanvas& dc, bool focused) const {
    const DebugRect box = Marker(GetRect());
    // The fill covers the whole box, so the frame has to be drawn after it.
    dc.FillRect(box.left, box.top, box.Width(), box.Height(), kFieldColour);
    DrawFrame(dc, box, focused ? kFocusColour : kFrameColour);
    if (m_checked) {
        const uint32_t old = dc.SetPenColor(kTextColour);
        // In a marker of 11 pixels the tick runs from 2,5 down to 4,8 and up to 8,2, counted from
        // the marker's top left corner.
        dc.Line(box.left + 2, box.top + 5, box.left + 4, box.bottom - 3);
        dc.Line(box.left + 4, box.bottom - 3, box.right - 3, box.top + 2);
        dc.SetPenColor(old);
    }
    TextIn(dc, {box.right + 2, GetRect().top, GetRect().right, GetRect().bottom}, GetText(), false);
}

CDebugRadioButton::CDebugRadioButton(uint32_t id, const DebugRect& rect, const char* text, bool groupStart)
    : CDebugControl(id, rect), m_groupStart(groupStart) {
    SetText(text ? text : "");
}

void CDebugRadioButton::OnClick(int32_t, int32_t) {
    // The group is cleared before the own mark is set, so the mark stays even if clearing covers
    // this button too. Without a dialog only this button changes.
    if (GetDialog())
        GetDialog()->ClearGroupOf(this);
    m_checked = true;
    Notify(BN_CLICKED);
}

void CDebugRadioButton::Paint(CDebugCanvas& dc, bool focused) const {
    const DebugRect box = Marker(GetRect());
    dc.FillRect(box.left, box.top, box.Width(), box.Height(), kFieldColour);
    DrawFrame(dc, box, focused ? kFocusColour : kFrameColour);
    // The dot keeps 3 pixels clear on each side, which leaves 5 by 5 in a marker of 11.
    if (m_checked)
        dc.FillRect(box.left + 3, box.top + 3, box.Width() - 6, box.Height() - 6, kTextColour);
    TextIn(dc, {box.right + 2, GetRect().top, GetRect().right, GetRect().bottom}, GetText(), false);
}

// --- static and edit ---

CDebugStatic::CDebugStatic(uint32_t id, const DebugRect& rect, const char* text, bool centred)
    : CDebugControl(id, rect), m_centred(centred) {
    SetText(text ? text : "");
}

void CDebugStatic::Paint(CDebugCanvas& dc, bool) const {
    const DebugRect& r = GetRect();
    // Only whole rows count. A box with room for fewer than two takes the text on one line,
    // unwrapped.
    const int rows = r.Height() / kRowHeight;
    if (rows < 2) {
        TextIn(dc, r, GetText(), m_centred);
        return;
    }
    // A static of several rows wraps its text at the spaces, as the framework's statics do; a
    // word wider than the box stands alone on its row.
    std::vector<std::string> lines;
    std::string line;
    const std::string& text = GetText();
    size_t at = 0;
    // Each pass takes the word up to the next space and moves at behind that space, or to the end
    // of the text after the last word.
    while (at < text.size() && static_cast<int>(lines.size()) < rows) {
        const size_t space = text.find(' ', at);
        const std::string word = text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        const std::string longer = line.empty() ? word : line + ' ' + word;
        // The inset is left free on both sides. In a box 66 wide, 60 pixels remain, or ten
        // characters of 6 pixels: "Konvoi in" fits with 54, and adding "Lübeck" would need 96, so
        // that word starts the next row.
        if (!line.empty() && dc.TextWidth(longer.c_str()) > r.Width() - 2 * kTextInset) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    // The last line is still open when the loop ends for lack of text. If all rows are taken, the
    // rest of the text is not shown.
    if (!line.empty() && static_cast<int>(lines.size()) < rows)
        lines.push_back(line);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int32_t top = r.top + static_cast<int32_t>(i) * kRowHeight;
        TextIn(dc, {r.left, top, r.right, top + kRowHeight}, lines[i], m_centred);
    }
}

CDebugEdit::CDebugEdit(uint32_t id, const DebugRect& rect) : CDebugControl(id, rect) {}

bool CDebugEdit::OnKey(uint32_t key) {
    std::string text = GetText();
    // Zero means that the key yields no character; it is told apart from the digit '0', which has
    // the code 48.
    char typed = 0;
    if (key >= '0' && key <= '9')
        typed = static_cast<char>(key);
    else if (key >= kKeyPad0 && key <= kKeyPad9)
        typed = static_cast<char>('0' + (key - kKeyPad0));
    else if (key == kKeyMinus || key == kKeyPadMinus)
        typed = '-';
    // Backspace counts as used even when the field is already empty.
    if (key == kKeyBack) {
        if (!text.empty())
            text.pop_back();
    } else if (typed == 0) {
        // Only keys that yield no character are reported as unused. A digit in a full field, or a
        // minus after other characters, is swallowed without changing the text.
        return false;
    } else if ((typed != '-' || text.empty()) && text.size() < 11) {
        // A minus only at the start; eleven characters hold every 32-bit number.
        text.push_back(typed);
    }
    SetText(text);
    return true;
}

// Reads leading spaces, an optional minus and then digits up to the first other character: "12abc"
// gives 12. For an empty text or a lone "-" the result is 0 and ok is set to false; ok may be
// null.
int32_t CDebugEdit::GetInt(bool* ok) const {
    const std::string& text = GetText();
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    int64_t value = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits = true;
        // Capped at 2147483648 after each digit, so a long text cannot overflow the 64-bit value.
        // The cap is one above INT32_MAX because INT32_MIN needs that magnitude; for positive
        // numbers the final clamp brings it down to 2147483647.
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(INT32_MAX) + 1);
    }
    if (ok)
        *ok = digits;
    if (negative)
        value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

void CDebugEdit::Paint(CDebugCanvas& dc, bool focused) const {
    const DebugRect& r = GetRect();
    dc.FillRect(r.left, r.top, r.Width(), r.Height(), kFieldColour);
    DrawFrame(dc, r, focused ? kFocusColour : kFrameColour);
    TextIn(dc, r, GetText(), false);
}

// --- the item store ---

int CDebugListControl::AddString(const std::string& text) {
    // An unsorted list appends. A sorted one inserts behind entries that compare equal, so these
    // keep the order in which they were added.
    auto at = m_items.end();
    if (m_sorted)
        at =
            std::upper_bound(m_items.begin(), m_items.end(), text,
                             [](const std::string& t, const Item& item) { return LessNoCase(t, item.text); });
    // Taken before the insert, which invalidates the iterator. The index returned is good only
    // until the next insert, so callers set the item data at once.
    const int index = static_cast<int>(at - m_items.begin());
    m_items.insert(at, Item{text, 0});
    // Keeps the same entry selected when something is inserted at or before it: with "Bremen" and
    // a selected "Lübeck", adding "Hamburg" returns 1 and moves the selection from 1 to 2. No
    // selection, -1, is unaffected.
    if (m_selection >= index)
        ++m_selection;
    return index;
}

int CDebugListControl::InsertString(int index, const std::string& text) {
    // -1 appends and an index equal to the count is still valid. The position is taken as given
    // even in a sorted list, whereas AddString relies on the items being in order.
    if (index < -1 || index > GetCount())
        return kListError;
    if (index == -1)
        index = GetCount();
    m_items.insert(m_items.begin() + index, Item{text, 0});
    if (m_selection >= index)
        ++m_selection;
    return index;
}

void CDebugListControl::ResetContent() {
    // The selection and the first visible row are indices into the items, so they are reset with
    // them.
    m_items.clear();
    m_selection = -1;
    m_top = 0;
}

uint32_t CDebugListControl::GetItemData(int index) const {
    // A bad index, such as the -1 of a list without a selection, gives kListError as an unsigned
    // number, so callers can pass GetCurSel straight in.
    if (index < 0 || index >= GetCount())
        return static_cast<uint32_t>(kListError);
    return m_items[size_t(index)].data;
}

bool CDebugListControl::SetItemData(int index, uint32_t data) {
    if (index < 0 || index >= GetCount())
        return false;
    m_items[size_t(index)].data = data;
    return true;
}

std::string CDebugListControl::GetItemText(int index) const {
    // The combo box relies on the empty text for a bad index to paint an empty field when nothing
    // is selected.
    return index >= 0 && index < GetCount() ? m_items[size_t(index)].text : std::string();
}

int CDebugListControl::SetCurSel(int index) {
    // An index out of range removes the selection. Nothing is notified here, so a dialog can fill
    // and preselect its lists without setting off its own handlers.
    m_selection = index >= 0 && index < GetCount() ? index : -1;
    return m_selection;
}

int CDebugListControl::FindString(const std::string& prefix) const {
    for (int i = 0; i < GetCount(); ++i)
        if (StartsWithNoCase(m_items[size_t(i)].text, prefix))
            return i;
    return kListError;
}

void CDebugListControl::PaintRows(CDebugCanvas& dc, const DebugRect& area, int first,
                                  bool showSelection) const {
    // One pixel is left for the frame. A row that would not fit completely above the area's bottom
    // is not painted.
    int32_t y = area.top + 1;
    for (int i = std::max(0, first); i < GetCount() && y + kRowHeight <= area.bottom; ++i, y += kRowHeight) {
        const DebugRect row{area.left + 1, y, area.right - 1, y + kRowHeight};
        if (showSelection && i == m_selection)
            dc.FillRect(row.left, row.top, row.Width(), row.Height(), kSelectColour);
        TextIn(dc, row, m_items[size_t(i)].text, false);
    }
}

// Moves the first visible row only as far as needed: with top 0, five visible rows and selection
// 7, the top becomes 3 and rows 3 to 7 show. A selection already in view leaves it alone.
void CDebugListControl::ScrollToSelection(int visibleRows) {
    if (m_selection < 0 || visibleRows <= 0)
        return;
    if (m_selection < m_top)
        m_top = m_selection;
    else if (m_selection >= m_top + visibleRows)
        m_top = m_selection - visibleRows + 1;
}

// --- combo box ---

CDebugComboBox::CDebugComboBox(uint32_t id, const DebugRect& rect, bool sorted)
    : CDebugListControl(id, rect, sorted) {}

DebugRect CDebugComboBox::FieldRect() const {
    const DebugRect& r = GetRect();
    return {r.left, r.top, r.right, r.top + std::min(kFieldHeight, r.Height())};
}

DebugRect CDebugComboBox::ListRect() const {
    const DebugRect& r = GetRect();
    const DebugRect field = FieldRect();
    // The list is as high as its rows need, at most down to the template's height.
    const int32_t rows = std::min<int32_t>(std::max(GetCount(), 1),
                                           std::max<int32_t>(1, (r.bottom - field.bottom - 2) / kRowHeight));
    // The extra 2 pixels are the upper and lower frame lines; VisibleRows takes them off again to
    // get the row count.
    return {r.left, field.bottom, r.right, field.bottom + rows * kRowHeight + 2};
}

int CDebugComboBox::VisibleRows() const { return (ListRect().Height() - 2) / kRowHeight; }

// The open list belongs to the control as well, though it lies below the field; once closed, that
// area no longer counts as a hit.
bool CDebugComboBox::HitTest(int32_t x, int32_t y) const {
    return FieldRect().Contains(x, y) || (m_dropped && ListRect().Contains(x, y));
}

void CDebugComboBox::OnClick(int32_t x, int32_t y) {
    if (m_dropped && ListRect().Contains(x, y)) {
        const int row = (y - ListRect().top - 1) / kRowHeight;
        // Closed before UserSelect, so the handler already finds the list shut. A click below the
        // last entry only closes it.
        m_dropped = false;
        if (row >= 0 && m_top + row < GetCount())
            UserSelect(m_top + row);
        return;
    }
    m_dropped = !m_dropped;
    // On opening, the selected entry is brought into view.
    if (m_dropped)
        ScrollToSelection(VisibleRows());
}

bool CDebugComboBox::OnKey(uint32_t key) {
    if (key != kKeyUp && key != kKeyDown)
        return false;
    // From no selection, Down chooses entry 0 and Up has no effect. At either end the key still
    // counts as used, and the list need not be open.
    const int next = key == kKeyUp ? m_selection - 1 : m_selection + 1;
    if (next >= 0 && next < GetCount())
        UserSelect(next);
    return true;
}

void CDebugComboBox::OnKillFocus() {
    // The list is closed first, so it is already shut when the handler runs.
    m_dropped = false;
    Notify(CBN_KILLFOCUS);
}

void CDebugComboBox::UserSelect(int index) {
    SetCurSel(index);
    ScrollToSelection(VisibleRows());
    // Sent even when the same entry is chosen again; the list box, by contrast, reports only a
    // change.
    Notify(CBN_SELCHANGE);
}

void CDebugComboBox::Paint(CDebugCanvas& dc, bool focused) const {
    const DebugRect field = FieldRect();
    dc.FillRect(field.left, field.top, field.Width(), field.Height(), kFieldColour);
    DrawFrame(dc, field, focused ? kFocusColour : kFrameColour);
    // A square as wide as the field is high stays free on the right for the arrow.
    TextIn(dc, {field.left, field.top, field.right - field.Height(), field.bottom}, GetItemText(m_selection),
           false);
    // The drop arrow.
    const int32_t cx = field.right - field.Height() / 2, cy = field.top + field.Height() / 2;
    const uint32_t old = dc.SetPenColor(kTextColour);
    // Four lines, each a pixel shorter at both ends, form a triangle pointing down: from cx - 3 to
    // cx + 4 at the top, from cx to cx + 1 at the bottom.
    for (int32_t k = 0; k < 4; ++k)
        dc.Line(cx - 3 + k, cy - 2 + k, cx + 4 - k, cy - 2 + k);
    dc.SetPenColor(old);
    if (!m_dropped)
        return;
    const DebugRect list = ListRect();
    dc.FillRect(list.left, list.top, list.Width(), list.Height(), kFieldColour);
    DrawFrame(dc, list, kFrameColour);
    PaintRows(dc, list, m_top, true);
}

// --- list box ---

CDebugListBox::CDebugListBox(uint32_t id, const DebugRect& rect, bool sorted, bool notify, bool noSelection)
    : CDebugListControl(id, rect, sorted), m_notify(notify), m_noSelection(noSelection) {}

// At least 1, so scrolling still works in a box too low for a whole row.
int CDebugListBox::VisibleRows() const { return std::max<int32_t>(1, (GetRect().Height() - 2) / kRowHeight); }

void CDebugListBox::OnClick(int32_t, int32_t y) {
    // The row is counted from below the frame line and then from the first visible entry: the
    // third row on screen with m_top at 3 is entry 5.
    const int row = (y - GetRect().top - 1) / kRowHeight;
    if (row >= 0 && m_top + row < GetCount())
        UserSelect(m_top + row);
}

bool CDebugListBox::OnKey(uint32_t key) {
    if (key != kKeyUp && key != kKeyDown)
        return false;
    if (m_noSelection) {
        // Rows scroll only.
        m_top = std::clamp(m_top + (key == kKeyUp ? -1 : 1), 0, std::max(0, GetCount() - VisibleRows()));
        return true;
    }
    const int next = key == kKeyUp ? m_selection - 1 : m_selection + 1;
    if (next >= 0 && next < GetCount())
        UserSelect(next);
    return true;
}

void CDebugListBox::UserSelect(int index) {
    if (m_noSelection)
        return;
    // Remembered so that choosing the selected entry again sends nothing. A list created without
    // notify never reports a change, though the selection still moves.
    const int before = m_selection;
    SetCurSel(index);
    ScrollToSelection(VisibleRows());
    if (m_notify && m_selection != before)
        Notify(LBN_SELCHANGE);
}

void CDebugListBox::Paint(CDebugCanvas& dc, bool focused) const {
    const DebugRect& r = GetRect();
    dc.FillRect(r.left, r.top, r.Width(), r.Height(), kFieldColour);
    DrawFrame(dc, r, focused ? kFocusColour : kFrameColour);
    // A list without selection shows no highlight, even if SetCurSel has set an entry.
    PaintRows(dc, r, m_top, !m_noSelection);
}
