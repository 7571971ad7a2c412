/*
 * Combines a face, a button and a drop-down list into one control that shows the selected entry.
 * The combo owns the entry values and the list's cells are bound to them, so the two have to stay
 * in the same order and the list has to let go of a value before it is freed. Mouse events arrive
 * relative to the combo and are passed on relative to each child: the button opens and closes the
 * list, and a pick in the list closes it and becomes the selection. The children's places come
 * from Layout, which needs their sizes loaded first.
 */
#include "2DLib/ViperComboBox.h"

#include "2DLib/LayoutValues.h"
#include "2DLib/SGLFont.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kFrameEdges = 0x2222;

}  // namespace

// ---- CComboListBox ----

CComboListBox::CComboListBox() : CViperListBox("CComboListBox") { ResetFrame(); }

CComboListBox::~CComboListBox() = default;

std::string CComboListBox::GetClassName() const { return "CComboListBox"; }

// The background is the address of the list's own member, so it lives exactly as long as the list
// does.
void CComboListBox::ResetFrame() {
    m_frame.Reset();
    m_frame.SetFill(kFillTexture1);
    m_frame.SetBorderWidth(2);
    m_frame.SetEdgeColour(0, kFrameEdges);
    SetBackground(&m_frame);
}

void CComboListBox::Reset() {
    CViperListBox::Reset();
    ResetFrame();
}

bool CComboListBox::LoadFromIni(const char* file, int32_t section) {
    if (!CViperListBox::LoadFromIni(file, section))
        return false;
    // Whatever background the base load left is replaced by the list's own frame.
    SetBackground(&m_frame);
    return true;
}

void CComboListBox::GetSize(Point3* size) const { *size = m_size; }

// The frame takes the same size as the list, so that it keeps covering the list's whole area.
void CComboListBox::SetSize3(const Point3& size) {
    m_frame.SetSize3(size);
    CViperListBox::SetSize3(size);
    SetBackground(&m_frame);
}

bool CComboListBox::SetPosition3(const Point3& position) {
    // The frame stays at 0, 0 wherever the list goes; only the list itself takes the new position.
    m_frame.SetPosition3({0, 0, 0});
    return CViperListBox::SetPosition3(position);
}

// ---- CViperComboBox ----

CViperComboBox::CViperComboBox() : CDrawable("CViperComboBox") { Reset(); }

CViperComboBox::~CViperComboBox() = default;

std::string CViperComboBox::GetClassName() const { return "CViperComboBox"; }

// The list is reset before the entries are freed, because its cells point to them. The face and
// the text offset are not touched here; a load sets both.
void CViperComboBox::Reset() {
    CDrawable::Reset();
    m_button.Reset();
    m_list.Reset();
    m_entries.clear();
    m_selection = -1;
    m_font = 0;
    m_textColour = 0xFF80F300u;
    m_hotSpotLeft = false;
}

// Returns true in any case: a list or face that fails to load only costs the sounds and tooltips.
// The button's result is not asked for, since its load always returns true.
bool CViperComboBox::LoadFromIni(const char* file, int32_t index) {
    const LayoutSection at = OpenLayoutSection(file, "ComboBox", index);
    const char* f = at.File();
    const char* section = at.name;
    bool loaded = true;
    Reset();
    int32_t width = 0;
    int32_t height = 0;
    // Both numbers are required: "120" alone gives 0 x 0, not 120 x 0.
    if (std::sscanf(ReadLayoutString(section, "Size", "0 0", f).c_str(), "%i %i", &width, &height) != 2)
        width = height = 0;
    SetLayoutPos3(ReadLayoutPair(section, "Pos", "0 0", f, false, {1, 1, 0}));
    if (!m_list.LoadFromIni(ReadLayoutFileKey(section, "ListFile", f, "").c_str(),
                            g_IniCache.GetInt(section, "ListID", 0, f)))
        loaded = false;
    m_button.LoadFromIni(ReadLayoutFileKey(section, "BtnFile", f, "").c_str(),
                         g_IniCache.GetInt(section, "ButtonID", 0, f));
    if (!m_face.LoadFromIni(ReadLayoutFileKey(section, "BackFile", f, "").c_str(),
                            g_IniCache.GetInt(section, "Background", 0, f)))
        loaded = false;
    m_textOffset = ReadLayoutPair(section, "TextOffs", "0 0", f, true, {});
    // Both ends: a font outside the six would index past them.
    m_font = std::clamp(g_IniCache.GetInt(section, "FontID", 0, f), 0, 5);
    m_textColour = uint32_t(g_IniCache.GetInt(section, "TextColor", int32_t(0x80000000u), f));
    // Has to come after the list's load, because SetSize3 passes this size on to the list and so
    // overrides the one from the list's own section.
    SetSize3({width, height, 0});
    m_hotSpotLeft = g_IniCache.GetInt(section, "HotSpotLeft", 0, f) != 0;
    // Needs the face, button and list sizes and m_hotSpotLeft, all of which are read above.
    Layout();
    if (loaded) {
        LoadSounds(section, f);
        LoadTooltips(section, f);
    }
    SetVisible(true);
    m_list.SetVisible(false);
    m_list.SetEnabled(true);
    SetIniIndex(at.index);
    return true;
}

bool CViperComboBox::SaveToIni(const char*, int32_t) { return true; }

Point3 CViperComboBox::FaceSize() const {
    Point3 size{};
    m_face.GetSize(&size);
    return size;
}

// The margin that centres the button vertically is also used as its distance from the side. With a
// face of 120 x 24 and a button of 16 x 16 it is 4, which puts the button at 4, 4 on the left or
// 100, 4 on the right. Child positions are relative to the combo's corner. An open list is closed.
void CViperComboBox::Layout() {
    m_list.SetVisible(false);
    Invalidate();
    m_list.Invalidate();
    const Point3 face = FaceSize();
    const int32_t margin = (face.y - m_button.GetHeight()) / 2;
    if (m_hotSpotLeft)
        m_button.SetPosition(margin, margin, 0);
    else
        m_button.SetPosition(face.x - m_button.GetWidth() - margin, face.y - m_button.GetHeight() - margin,
                             0);
    // The list opens right below the face.
    m_list.SetPosition3({m_list.GetX(), face.y, 0});
}

void CViperComboBox::SetHotSpotLeft(bool left) {
    // Without this test an unchanged setting would still run Layout and close an open list.
    if (left == m_hotSpotLeft)
        return;
    m_hotSpotLeft = left;
    Layout();
}

// The size depends on whether the list is open: a 120 x 24 face with a 150 x 80 list gives 150 x
// 104 when open and 120 x 24 when closed. Hit testing and the clip test in Draw use this, so both
// grow with the list.
void CViperComboBox::GetSize(Point3* size) const {
    Point3 result = FaceSize();
    if (m_list.IsVisible()) {
        result.x = std::max(result.x, m_list.GetWidth());
        result.y += m_list.GetHeight();
    }
    result.x = std::max(result.x, m_button.GetWidth());
    result.y = std::max(result.y, m_button.GetHeight());
    *size = result;
}

int32_t CViperComboBox::HitTest3(const Point3& point) {
    if (!m_shown)
        return 0;
    Point3 size{};
    GetSize(&size);
    // Subtracting in 64 bits keeps coordinates far apart from overflowing. The right and bottom
    // edges are outside: at x 10 and width 120, 10 to 129 hit.
    const int64_t dx = int64_t{point.x} - m_position.x;
    const int64_t dy = int64_t{point.y} - m_position.y;
    return dx >= 0 && dx < size.x && dy >= 0 && dy < size.y ? 1 : 0;
}

// The size given here is the list's; GetSize does not report it for a closed combo.
void CViperComboBox::SetSize3(const Point3& size) {
    CDrawable::SetSize3(size);
    m_list.SetSize3(size);
}

void CViperComboBox::GetPosition(Point3* position) const { *position = m_position; }

bool CViperComboBox::SetPosition3(const Point3& position) { return CDrawable::SetPosition3(position); }

// An index out of range is clamped, so -1 inserts at the front and a large one appends; the index
// really used is returned.
int32_t CViperComboBox::AddItem(int32_t index, const CCellValue& value) {
    index = std::clamp(index, 0, GetEntryCount());
    if (m_entries.empty()) {
        m_list.AddColumn(nullptr, 0, -1);
        // The list always has exactly one column.
        while (m_list.GetColumnCount() > 1)
            m_list.RemoveColumn(1, false);
    }
    // Held by pointer so that the value's address stays the same when the vector grows or shifts;
    // the list cell is bound to that address.
    auto entry = std::make_unique<CCellValue>();
    entry->Assign(value);
    CCellValue* bound = entry.get();
    m_entries.insert(m_entries.begin() + index, std::move(entry));
    // Inserted at the same index as the entry, which keeps list row i and m_entries[i] the same
    // item.
    m_list.InsertCell(index, 0, bound, m_list.GetListType(), kDefaultCellAlign);
    return index;
}

// An index past the end gives the last entry: with three entries, 7 returns entry 2. Null comes
// back only for a negative index or an empty combo.
const CCellValue* CViperComboBox::GetItem(int32_t index) const {
    if (m_entries.empty() || index < 0)
        return nullptr;
    return m_entries[size_t(std::min(index, GetEntryCount() - 1))].get();
}

int32_t CViperComboBox::SetItem(int32_t index, const CCellValue& value) {
    if (index < 0 || index >= GetEntryCount())
        return -1;
    // Assigned in place and not replaced, so the pointer bound to the list cell remains valid.
    m_entries[size_t(index)]->Assign(value);
    return index;
}

// Compares the exact text, including letter case; of duplicates the lowest index is returned.
int32_t CViperComboBox::FindItem(const std::string& text) const {
    for (int32_t i = 0; i < GetEntryCount(); ++i)
        if (m_entries[size_t(i)]->GetText() == text)
            return i;
    return -1;
}

// An invalid index keeps the old selection, so -1 cannot be used to deselect; ClearItems does
// that. The list has to be told as well, because Draw takes the entry to show from the list.
int32_t CViperComboBox::SetSelection(int32_t index) {
    if (index < 0 || index >= GetEntryCount())
        return -1;
    m_selection = index;
    m_list.Select(index);
    Invalidate();
    return index;
}

void CViperComboBox::ClearItems() {
    // The list goes first: its cells point to the values that the next line frees.
    m_list.Clear();
    m_entries.clear();
    m_selection = -1;
    Invalidate();
}

// Hits on the children are tested in the combo's coordinates, while their OnMouse gets the point
// relative to their own corner. An event on the button ends here, so it can open or close the list
// but not pick an entry.
void CViperComboBox::OnMouse(const Point3& point, int32_t code) {
    CDrawable::OnMouse(point, code);
    const auto hover = [&](CDrawable& child, bool over) {
        // Being under the pointer counts only while the combo itself is active. The enter or leave
        // call is repeated on each event, not just when the pointer crosses the edge.
        if (over && m_active) {
            child.Activate();
            child.OnMouseEnter(code);
        } else {
            child.Deactivate();
            child.OnMouseLeave(code);
        }
    };
    const bool onButton = m_button.IsVisible() && m_button.HitTest3(point) != 0;
    if (m_button.IsVisible()) {
        hover(m_button, onButton);
        m_button.OnMouse({point.x - m_button.GetX(), point.y - m_button.GetY(), point.z}, code);
    }
    // Taken before the button toggles the list, so the steps below work with the state the event
    // found.
    const bool open = m_list.IsVisible();
    const bool onList = open && m_list.HitTest3(point) != 0;
    const Point3 inList{point.x - m_list.GetX(), point.y - m_list.GetY(), point.z};
    if (open) {
        hover(m_list, onList);
        m_list.OnMouse(inList, code);
        Invalidate();
    }
    if (onButton) {
        // The release that ends a drag of the combo must not open or close the list.
        if (code == kMouseLeftReleased && !m_dragged) {
            m_list.SetVisible(!m_list.IsVisible());
            Invalidate();
            m_list.Invalidate();
        }
        return;
    }
    if (code != kMouseLeftReleased || !open)
        return;
    const Point3 barPos = m_list.GetScrollbarPos();
    // The bar's position is relative to the list, so it is subtracted from the point in the list.
    // A release on the bar is scrolling and has to leave the list open.
    const bool onBar =
        m_list.IsScrollShown() &&
        m_list.GetScrollbar().HitTestPart3(inList.x - barPos.x, inList.y - barPos.y) != kScrollPartNone;
    // TakeSelectionChanged stands first so that it is called on each release that gets this far,
    // even one off the list or on the bar.
    if (m_list.TakeSelectionChanged() && onList && !onBar && !m_dragged) {
        m_list.SetVisible(false);
        m_list.Deactivate();
        m_selection = m_list.GetSelection();
        Invalidate();
    }
}

// Closes the list without taking over a pick: m_selection stays as it was.
bool CViperComboBox::Deactivate() {
    if (m_list.IsVisible()) {
        Invalidate();
        m_list.SetVisible(false);
    }
    CDrawable::Deactivate();
    return true;
}

void CViperComboBox::ClearRedrawFlag() {
    CDrawable::ClearRedrawFlag();
    m_list.ClearRedrawFlag();
}

void CViperComboBox::Render(intptr_t target) { Draw(target, {0, 0, 0}); }

void CViperComboBox::Draw(intptr_t target, Point3 origin) {
    if (!m_shown)
        return;
    Point3 size{};
    GetSize(&size);
    const Point3 at{origin.x + m_position.x, origin.y + m_position.y, origin.z};
    // The rectangle includes an open list, so the combo is drawn even when only its list lies in
    // the clipping region.
    if (!dod_IsRectInClippingRegion_4i(at.x, at.y, at.x + size.x, at.y + size.y))
        return;
    CDrawable::Draw(target, origin);
    m_face.Draw(target, at);
    // The button is drawn after the list, so it stays on top where the two overlap.
    if (m_list.IsVisible())
        m_list.Draw(target, at);
    m_button.Draw(target, at);
    const int32_t selection = m_list.GetSelection();
    // The selected text appears only on a closed combo, and the range test protects the index into
    // m_entries.
    if (m_entries.empty() || selection < 0 || selection >= GetEntryCount() || m_list.IsVisible())
        return;
    const CSGLFont& font = FontOrFirst(m_font);
    const Point3 face = FaceSize();
    const uint32_t oldColour = dod_SetConstantColor(m_textColour);
    // x is the centre of the text and comes from half the list's content width, not the face's: at
    // 10, with a face x of 0, an offset of 4 and a content width of 100, it is 64. Vertically the
    // text is centred on the face.
    const int32_t x = at.x + m_face.GetX() + m_textOffset.x + m_list.GetContentSize().x / 2;
    const int32_t y = at.y + m_face.GetY() + m_textOffset.y + (face.y - font.GetHeight()) / 2;
    font.DrawText(target, x, y, m_entries[size_t(selection)]->GetText().c_str(), kAlignCentre);
    dod_SetConstantColor(oldColour);
}

void CViperComboBox::AddDirtyToClip(Point3 origin) {
    CDrawable::AddDirtyToClip(origin);
    // A list that was just closed can still have a dirty rectangle; adding it gets the area it
    // covered redrawn.
    if (m_list.IsVisible() || !m_list.IsDirtyRectEmpty())
        m_list.AddDirtyToClip({origin.x + m_position.x, origin.y + m_position.y, origin.z});
}
