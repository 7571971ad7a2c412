#pragma once
// The small control set of the debug window's dialogs: push button (one may be the default),
// automatic check box, radio button in a group, static text, number edit, drop-down combo box
// and list box with item data. Controls are placed from a dialog template in dialog units and
// kept in pixels of the dialog's client area; they report to their dialog as the framework's
// controls report to theirs: a command id with a notification code.
#include <cstdint>
#include <string>
#include <vector>

#include "debug/DebugCanvas.h"

// The dialogs are laid out for an 8-point sans serif font, whose fixed base units are 6 x 13
// pixels: 4 horizontal dialog units are 6 pixels and 8 vertical ones 13 pixels.
constexpr int32_t kDialogBaseUnitX = 6;
constexpr int32_t kDialogBaseUnitY = 13;
// Dialog units to pixels, rounded to the nearest pixel.
constexpr int32_t DialogUnitsToPixelsX(int32_t du) { return (du * kDialogBaseUnitX + 2) / 4; }
constexpr int32_t DialogUnitsToPixelsY(int32_t du) { return (du * kDialogBaseUnitY + 4) / 8; }

struct DebugRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};
// A template rectangle (position and size in dialog units) in pixels.
DebugRect DialogRect(int32_t x, int32_t y, int32_t width, int32_t height);
// A one-pixel frame just inside the rectangle; the pen's colour is kept.
void DrawFrame(CDebugCanvas& dc, const DebugRect& r, uint32_t rgb);

// Notification codes a control sends with its id.
enum DebugNotify : uint16_t {
    BN_CLICKED = 0,
    LBN_SELCHANGE = 1,
    CBN_SELCHANGE = 1,
    CBN_KILLFOCUS = 4,
    EN_KILLFOCUS = 0x0200,
};
// The answer of a list or combo box for a position it does not hold.
constexpr int kListError = -1;

class CDebugDialog;

class CDebugControl {
public:
    CDebugControl(uint32_t id, const DebugRect& rect) : m_id(id), m_rect(rect) {}
    virtual ~CDebugControl() = default;
    CDebugControl(const CDebugControl&) = delete;
    CDebugControl& operator=(const CDebugControl&) = delete;

    uint32_t GetId() const { return m_id; }
    const DebugRect& GetRect() const { return m_rect; }
    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text) { m_text = text; }
    bool IsEnabled() const { return m_enabled; }
    void EnableWindow(bool enable) { m_enabled = enable; }

    // Whether a click gives the control the input focus.
    virtual bool TakesFocus() const { return false; }
    // The area a click reaches (a dropped combo box adds its list).
    virtual bool HitTest(int32_t x, int32_t y) const { return m_rect.Contains(x, y); }
    // A click of the user at a client point the control's hit test took.
    virtual void OnClick(int32_t, int32_t) {}
    // A key while the control has the focus; true when the control used it.
    virtual bool OnKey(uint32_t) { return false; }
    // The focus went elsewhere.
    virtual void OnKillFocus() {}
    // Draws the control on the client area's canvas.
    virtual void Paint(CDebugCanvas& dc, bool focused) const = 0;
    // Whether the control is a push button marked as the dialog's default.
    virtual bool IsDefaultButton() const { return false; }

protected:
    // Reports to the dialog: the control's id with the code.
    void Notify(uint16_t code);
    CDebugDialog* GetDialog() const { return m_dialog; }

private:
    friend class CDebugDialog;
    uint32_t m_id;
    DebugRect m_rect;
    std::string m_text;
    bool m_enabled = true;
    CDebugDialog* m_dialog = nullptr;
};

class CDebugButton : public CDebugControl {
public:
    CDebugButton(uint32_t id, const DebugRect& rect, const char* text, bool isDefault = false);
    bool TakesFocus() const override { return true; }
    void OnClick(int32_t, int32_t) override { Notify(BN_CLICKED); }
    bool OnKey(uint32_t key) override;
    void Paint(CDebugCanvas& dc, bool focused) const override;
    bool IsDefaultButton() const override { return m_default; }

private:
    bool m_default;
};

// An automatic check box: a click turns it over.
class CDebugCheckBox : public CDebugControl {
public:
    CDebugCheckBox(uint32_t id, const DebugRect& rect, const char* text);
    bool TakesFocus() const override { return true; }
    void OnClick(int32_t, int32_t) override;
    void Paint(CDebugCanvas& dc, bool focused) const override;
    int GetCheck() const { return m_checked ? 1 : 0; }
    void SetCheck(int check) { m_checked = check != 0; }

private:
    bool m_checked = false;
};

// An automatic radio button: a click checks it and clears the others of its group (the radio
// buttons from a group start to the next).
class CDebugRadioButton : public CDebugControl {
public:
    CDebugRadioButton(uint32_t id, const DebugRect& rect, const char* text, bool groupStart);
    bool TakesFocus() const override { return true; }
    void OnClick(int32_t, int32_t) override;
    void Paint(CDebugCanvas& dc, bool focused) const override;
    int GetCheck() const { return m_checked ? 1 : 0; }
    void SetCheck(int check) { m_checked = check != 0; }
    bool StartsGroup() const { return m_groupStart; }

private:
    bool m_checked = false;
    bool m_groupStart;
};

class CDebugStatic : public CDebugControl {
public:
    CDebugStatic(uint32_t id, const DebugRect& rect, const char* text, bool centred = false);
    void Paint(CDebugCanvas& dc, bool focused) const override;

private:
    bool m_centred;
};

// A number edit: digits, a leading minus, backspace. Losing the focus is reported.
class CDebugEdit : public CDebugControl {
public:
    CDebugEdit(uint32_t id, const DebugRect& rect);
    bool TakesFocus() const override { return true; }
    bool OnKey(uint32_t key) override;
    void OnKillFocus() override { Notify(EN_KILLFOCUS); }
    void Paint(CDebugCanvas& dc, bool focused) const override;
    // The number the text starts with (an optional minus, then digits; none gives 0 and
    // *ok false). Values beyond 32 bits are cut to the nearest limit.
    int32_t GetInt(bool* ok = nullptr) const;
    void SetInt(int32_t value) { SetText(std::to_string(value)); }
};

// The item store shared by combo and list boxes: texts with 32-bit item data, optionally kept
// sorted by text without regard to case (a new text goes after the equal ones), one selection.
class CDebugListControl : public CDebugControl {
public:
    CDebugListControl(uint32_t id, const DebugRect& rect, bool sorted)
        : CDebugControl(id, rect), m_sorted(sorted) {}
    // Adds a text; its position, at which the item data is set.
    int AddString(const std::string& text);
    // Inserts a text at a position without sorting, even in a sorted list (-1: at the end);
    // its position, kListError for a position out of range.
    int InsertString(int index, const std::string& text);
    void ResetContent();
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // The item data at a position; kListError (all bits) for a position out of range.
    uint32_t GetItemData(int index) const;
    // False for a position out of range.
    bool SetItemData(int index, uint32_t data);
    std::string GetItemText(int index) const;
    int GetCurSel() const { return m_selection; }
    // Selects a position (-1 or a position out of range: no selection). Does not notify.
    int SetCurSel(int index);
    // The position of the first item whose text starts with the given one, regardless of case;
    // kListError when none.
    int FindString(const std::string& prefix) const;
    // The user chooses a position (as by a click): selected and reported.
    virtual void UserSelect(int index) = 0;

protected:
    struct Item {
        std::string text;
        uint32_t data = 0;
    };
    // The rows of the items from the first shown one, inside a rectangle.
    void PaintRows(CDebugCanvas& dc, const DebugRect& area, int first, bool showSelection) const;
    // Keeps the selection inside the shown rows.
    void ScrollToSelection(int visibleRows);
    std::vector<Item> m_items;
    int m_selection = -1;
    int m_top = 0;
    bool m_sorted;
};

// A drop-down combo box: a closed field showing the selection; a click drops the list below it
// (down to the template's height), a click on a row chooses it. Up and down step the selection.
class CDebugComboBox : public CDebugListControl {
public:
    // Height of the closed field: 12 dialog units.
    static constexpr int32_t kFieldHeight = DialogUnitsToPixelsY(12);
    CDebugComboBox(uint32_t id, const DebugRect& rect, bool sorted);
    bool TakesFocus() const override { return true; }
    bool HitTest(int32_t x, int32_t y) const override;
    void OnClick(int32_t x, int32_t y) override;
    bool OnKey(uint32_t key) override;
    void OnKillFocus() override;
    void Paint(CDebugCanvas& dc, bool focused) const override;
    void UserSelect(int index) override;
    bool IsDropped() const { return m_dropped; }
    void ShowDropDown(bool show) { m_dropped = show; }

private:
    DebugRect FieldRect() const;
    DebugRect ListRect() const;
    int VisibleRows() const;
    bool m_dropped = false;
};

// A list box. Notifying: a user's selection change is reported. Without selection: rows are
// shown only, a click selects nothing.
class CDebugListBox : public CDebugListControl {
public:
    CDebugListBox(uint32_t id, const DebugRect& rect, bool sorted, bool notify, bool noSelection);
    bool TakesFocus() const override { return true; }
    void OnClick(int32_t x, int32_t y) override;
    bool OnKey(uint32_t key) override;
    void Paint(CDebugCanvas& dc, bool focused) const override;
    void UserSelect(int index) override;

private:
    int VisibleRows() const;
    bool m_notify;
    bool m_noSelection;
};
