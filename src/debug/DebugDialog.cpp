/*
 * Runs a dialog over the controls it owns: opening, turning clicks and keys into control actions
 * or commands, moving the focus, ending and drawing. Click finds the control under a page point,
 * moves the focus to it and passes the click on in client pixels; Press and Select do the same by
 * id. The focus is an index into the control list, whose order also decides tabbing, hit tests and
 * radio groups. A focus change calls the control left behind, whose report can end the dialog, so
 * these three test m_open again before they act.
 */
#include "debug/DebugDialog.h"

namespace {
constexpr uint32_t kKeyTab = 0x09, kKeyReturn = 0x0D, kKeyEscape = 0x1B;
}  // namespace

CDebugDialog::CDebugDialog(uint32_t resource, const char* caption, int32_t widthDu, int32_t heightDu,
                           bool systemMenu)
    : m_resource(resource), m_caption(caption ? caption : ""), m_width(DialogUnitsToPixelsX(widthDu)),
      m_height(DialogUnitsToPixelsY(heightDu)), m_systemMenu(systemMenu) {}

// Takes ownership and appends, so the order of the calls becomes the template order. The pointer
// handed out by Add stays valid as the list grows, because only the owning pointers move.
void CDebugDialog::Adopt(std::unique_ptr<CDebugControl> control) {
    control->m_dialog = this;
    m_controls.push_back(std::move(control));
}

CDebugControl* CDebugDialog::GetDlgItem(uint32_t id) const {
    const int index = IndexOf(id);
    return index >= 0 ? m_controls[size_t(index)].get() : nullptr;
}

// With duplicate ids the first control in template order wins, here and in everything that looks a
// control up by id.
int CDebugDialog::IndexOf(uint32_t id) const {
    for (size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i]->GetId() == id)
            return static_cast<int>(i);
    return -1;
}

bool CDebugDialog::Open() {
    m_open = true;
    m_result = 0;
    m_focus = -1;
    // An OnInitDialog that has already ended the dialog keeps its own result; the cancel applies
    // only while it is still open.
    if (!OnInitDialog() && m_open)
        EndDialog(IDCANCEL);
    return m_open;
}

// A second call while closed does nothing, so the first result stands.
void CDebugDialog::EndDialog(int result) {
    if (!m_open)
        return;
    m_open = false;
    m_result = result;
    // The handler is moved out and the member emptied before the call, so it runs once and may set
    // a new handler or open the dialog again without being overwritten afterwards.
    if (auto handler = std::move(m_onEnd)) {
        m_onEnd = nullptr;
        handler(*this);
    }
}

void CDebugDialog::OnCommand(uint32_t id, uint16_t code) {
    if (code != BN_CLICKED)
        return;
    if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
}

// Clears the given button too, so its own check must be set after this call. With radio buttons at
// 2 to 5 and group starts at 2 and 5, a click on 3 walks back to 2, clears 2, 3 and 4 and stops at
// 5. Other kinds of control in between are passed over, and without any start the walk ends at
// index 0.
void CDebugDialog::ClearGroupOf(const CDebugRadioButton* radio) {
    // The group runs from the last group start at or before the button to the next start.
    const int at = IndexOf(radio->GetId());
    if (at < 0)
        return;
    int first = at;
    while (first > 0) {
        auto* r = dynamic_cast<CDebugRadioButton*>(m_controls[size_t(first)].get());
        if (r && r->StartsGroup())
            break;
        --first;
    }
    for (size_t i = size_t(first); i < m_controls.size(); ++i) {
        auto* r = dynamic_cast<CDebugRadioButton*>(m_controls[i].get());
        // Only a start behind the button ends the group; the group's own start, met first, must
        // not stop the loop.
        if (r && r != radio && r->StartsGroup() && int(i) > at)
            break;
        if (r)
            r->SetCheck(0);
    }
}

void CDebugDialog::FocusIndex(int index) {
    if (index == m_focus)
        return;
    const int before = m_focus;
    // The new index is stored before the old control is told, so a handler that asks for the focus
    // already sees the new one.
    m_focus = index;
    // The control that had the focus reports it lost (an edit's value is taken then).
    if (before >= 0 && before < static_cast<int>(m_controls.size()))
        m_controls[size_t(before)]->OnKillFocus();
}

void CDebugDialog::SetFocus(uint32_t id) {
    // An unknown id also gives -1 and so takes the focus away, while a control that takes no focus
    // leaves it where it is.
    const int index = id == 0 ? -1 : IndexOf(id);
    if (index >= 0 && !m_controls[size_t(index)]->TakesFocus())
        return;
    FocusIndex(index);
}

uint32_t CDebugDialog::GetFocusId() const {
    return m_focus >= 0 && m_focus < static_cast<int>(m_controls.size())
               ? m_controls[size_t(m_focus)]->GetId()
               : 0;
}

void CDebugDialog::NextFocus() {
    const int count = static_cast<int>(m_controls.size());
    // Without a focus the search begins at index 0; from index 4 of 5 the first step wraps to 0.
    // The last step comes back to the start, so a lone focusable control keeps the focus
    // unreported. An empty list never reaches the modulo.
    for (int step = 1; step <= count; ++step) {
        const int i = ((m_focus < 0 ? -1 : m_focus) + step) % count;
        const CDebugControl& c = *m_controls[size_t(i)];
        if (c.TakesFocus() && c.IsEnabled()) {
            FocusIndex(i);
            return;
        }
    }
}

CDebugComboBox* CDebugDialog::DroppedCombo() const {
    for (const auto& c : m_controls)
        if (auto* combo = dynamic_cast<CDebugComboBox*>(c.get()); combo && combo->IsDropped())
            return combo;
    return nullptr;
}

bool CDebugDialog::Press(uint32_t id) {
    const int index = IndexOf(id);
    if (!m_open || index < 0)
        return false;
    CDebugControl& c = *m_controls[size_t(index)];
    if (!c.IsEnabled() || !(dynamic_cast<CDebugButton*>(&c) || dynamic_cast<CDebugCheckBox*>(&c) ||
                            dynamic_cast<CDebugRadioButton*>(&c)))
        return false;
    FocusIndex(index);
    // Losing the focus may have closed the dialog; the click is then dropped, yet the answer is
    // still true.
    if (m_open)
        c.OnClick(c.GetRect().left, c.GetRect().top);
    return true;
}

bool CDebugDialog::Type(uint32_t id, const std::string& text) {
    const int index = IndexOf(id);
    if (!m_open || index < 0 || !dynamic_cast<CDebugEdit*>(m_controls[size_t(index)].get()))
        return false;
    FocusIndex(index);
    // The text is replaced after the focus has moved, and the edit reports it only when it loses
    // the focus later.
    m_controls[size_t(index)]->SetText(text);
    return true;
}

bool CDebugDialog::Select(uint32_t id, int index) {
    const int at = IndexOf(id);
    if (!m_open || at < 0)
        return false;
    auto* list = dynamic_cast<CDebugListControl*>(m_controls[size_t(at)].get());
    if (!list || !list->IsEnabled() || index < 0 || index >= list->GetCount())
        return false;
    FocusIndex(at);
    if (m_open)
        list->UserSelect(index);
    return true;
}

// The border counts on both sides and the caption once: a client of 200 x 100 pixels gives a panel
// from (40, 30) to (244, 152), with the client area from (42, 50) to (242, 150).
DebugRect CDebugDialog::PanelRect() const {
    return {kPanelX, kPanelY, kPanelX + m_width + 2 * kBorder,
            kPanelY + kCaptionHeight + m_height + 2 * kBorder};
}

DebugRect CDebugDialog::ClientRect() const {
    const int32_t left = kPanelX + kBorder, top = kPanelY + kBorder + kCaptionHeight;
    return {left, top, left + m_width, top + m_height};
}

DebugRect CDebugDialog::CloseBoxRect() const {
    // The empty rectangle contains no point, so Click needs no check of its own for a missing
    // system menu.
    if (!m_systemMenu)
        return {};
    const DebugRect panel = PanelRect();
    const int32_t size = kCaptionHeight - 4;
    return {panel.right - kBorder - 2 - size, panel.top + kBorder + 2, panel.right - kBorder - 2,
            panel.top + kBorder + 2 + size};
}

void CDebugDialog::Click(int32_t x, int32_t y) {
    if (!m_open)
        return;
    if (CloseBoxRect().Contains(x, y)) {
        OnCommand(IDCANCEL, BN_CLICKED);
        return;
    }
    const DebugRect client = ClientRect();
    const int32_t cx = x - client.left, cy = y - client.top;
    // A dropped list lies over the other controls; a click elsewhere closes it.
    CDebugComboBox* dropped = DroppedCombo();
    // The click is not used up by closing the list; it goes on to whatever control lies under it.
    if (dropped && !dropped->HitTest(cx, cy))
        dropped->ShowDropDown(false);
    int hit = -1;
    if (dropped && dropped->HitTest(cx, cy))
        hit = IndexOf(dropped->GetId());
    for (size_t i = 0; hit < 0 && i < m_controls.size(); ++i)
        if (m_controls[i]->IsEnabled() && m_controls[i]->HitTest(cx, cy))
            hit = static_cast<int>(i);
    if (hit < 0 || !client.Contains(x, y))
        return;
    CDebugControl& c = *m_controls[size_t(hit)];
    if (c.TakesFocus())
        FocusIndex(hit);
    if (m_open)
        c.OnClick(cx, cy);
}

void CDebugDialog::KeyDown(uint32_t key) {
    if (!m_open)
        return;
    CDebugComboBox* dropped = DroppedCombo();
    // With a list dropped these keys only close it; a second press reaches the default button or
    // cancels.
    if (dropped && (key == kKeyReturn || key == kKeyEscape)) {
        dropped->ShowDropDown(false);
        return;
    }
    if (key == kKeyEscape) {
        OnCommand(IDCANCEL, BN_CLICKED);
        return;
    }
    if (key == kKeyReturn) {
        // The default button; without one, the OK command.
        for (size_t i = 0; i < m_controls.size(); ++i) {
            CDebugControl& c = *m_controls[i];
            if (c.IsDefaultButton() && c.IsEnabled()) {
                // Going through Press moves the focus first, so an edit being typed in reports its
                // value before the button acts. The plain OK command below leaves the focus alone.
                Press(c.GetId());
                return;
            }
        }
        OnCommand(IDOK, BN_CLICKED);
        return;
    }
    if (key == kKeyTab) {
        NextFocus();
        return;
    }
    if (m_focus >= 0 && m_focus < static_cast<int>(m_controls.size()))
        m_controls[size_t(m_focus)]->OnKey(key);
}

void CDebugDialog::Paint(CDebugCanvas& dc) {
    const DebugRect panel = PanelRect();
    dc.FillRect(panel.left, panel.top, panel.Width(), panel.Height(), kFaceColour);
    dc.FillRect(panel.left + kBorder, panel.top + kBorder, panel.Width() - 2 * kBorder, kCaptionHeight,
                kCaptionColour);
    DrawFrame(dc, panel, kFrameColour);
    const uint32_t old = dc.SetPenColor(0);
    dc.TextOut(panel.left + kBorder + 4, panel.top + kBorder + 2, m_caption.c_str());
    if (m_systemMenu) {
        // The close box: a cross.
        const DebugRect box = CloseBoxRect();
        dc.Line(box.left + 3, box.top + 3, box.right - 4, box.bottom - 4);
        dc.Line(box.left + 3, box.bottom - 4, box.right - 4, box.top + 3);
    }
    const DebugRect client = ClientRect();
    COffsetCanvas inner(dc, client.left, client.top);
    // The dropped combo box is held back and painted last, so its list covers the other controls
    // and the dialog's own drawing.
    const CDebugComboBox* dropped = DroppedCombo();
    for (size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i].get() != dropped)
            m_controls[i]->Paint(inner, static_cast<int>(i) == m_focus);
    OnPaint(inner);
    if (dropped)
        dropped->Paint(inner, dropped == GetDlgItem(GetFocusId()));
    dc.SetPenColor(old);
}
