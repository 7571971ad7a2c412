#pragma once
// The base of the debug window's dialogs: a panel with a caption bar drawn over the page, its
// controls made from the dialog's template (in dialog units, see DebugControls.h). A dialog is
// modal to the debug window (CDebugWnd::DoModal): while it is open the window's clicks and
// keys go to it and the menu is disabled. Enter presses the default button (IDOK when there is
// none), Escape and the close box send IDCANCEL. There is no nested message loop: the game's
// frames go on while a dialog is open, and what a dialog's result does runs when it ends.
//
// Tests drive the controls as a user does: Press, Type, SetFocus/KillFocus, Select.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "debug/DebugControls.h"

class CDebugDialog {
public:
    enum Result : int { IDOK = 1, IDCANCEL = 2 };
    // Where the panel lies over the page (page pixels) and its frame.
    static constexpr int32_t kPanelX = 40;
    static constexpr int32_t kPanelY = 30;
    static constexpr int32_t kBorder = 2;
    static constexpr int32_t kCaptionHeight = 18;
    static constexpr uint32_t kFaceColour = 0xF0F0F0;
    static constexpr uint32_t kFrameColour = 0x808080;
    static constexpr uint32_t kCaptionColour = 0xC8D8F0;

    // The template's resource number, caption, client size in dialog units and whether it has
    // a system menu (a close box on the caption bar).
    CDebugDialog(uint32_t resource, const char* caption, int32_t widthDu, int32_t heightDu, bool systemMenu);
    virtual ~CDebugDialog() = default;
    CDebugDialog(const CDebugDialog&) = delete;
    CDebugDialog& operator=(const CDebugDialog&) = delete;

    uint32_t GetResource() const { return m_resource; }
    const std::string& GetCaption() const { return m_caption; }

    // --- the template: controls are added in template order ---
    template <class Control, class... Args> Control* Add(Args&&... args) {
        auto control = std::make_unique<Control>(std::forward<Args>(args)...);
        Control* raw = control.get();
        Adopt(std::move(control));
        return raw;
    }
    // The control with the id; null when none.
    CDebugControl* GetDlgItem(uint32_t id) const;
    template <class Control> Control* Item(uint32_t id) const {
        return dynamic_cast<Control*>(GetDlgItem(id));
    }

    // --- running ---
    // Opens the dialog and runs OnInitDialog; false when that ended it already.
    bool Open();
    bool IsOpen() const { return m_open; }
    int GetResult() const { return m_result; }
    // Closes the dialog with the result; the end handler runs then (the dialog still lives).
    void EndDialog(int result);
    // What runs once when the dialog ends (the modal owner's follow-up).
    void SetEndHandler(std::function<void(CDebugDialog&)> handler) { m_onEnd = std::move(handler); }

    // --- input, in page pixels (the window's client area below its menu strip) ---
    void Click(int32_t x, int32_t y);
    void KeyDown(uint32_t virtualKey);

    // --- what a user does, for tests and the window ---
    // Clicks the button, check box or radio button (the focus moves to it first, as a click
    // moves it); false when there is no such enabled control or the dialog is closed.
    bool Press(uint32_t id);
    // Focuses the edit and replaces its text, as typing does; false without such an edit.
    bool Type(uint32_t id, const std::string& text);
    // Moves the focus (the control that had it is told); 0 takes the focus from every control.
    void SetFocus(uint32_t id);
    void KillFocus() { SetFocus(0); }
    uint32_t GetFocusId() const;
    // Focuses the list or combo box and chooses the position as a click would.
    bool Select(uint32_t id, int index);

    // --- geometry and drawing ---
    // The whole panel and its client area, in page pixels; the close box on the caption bar.
    DebugRect PanelRect() const;
    DebugRect ClientRect() const;
    DebugRect CloseBoxRect() const;
    bool HasSystemMenu() const { return m_systemMenu; }
    void Paint(CDebugCanvas& dc);

protected:
    // Runs when the dialog opens; false ends it as cancelled (unless it ended itself).
    virtual bool OnInitDialog() { return true; }
    // A control's report or a key's command. By default IDOK runs OnOK and IDCANCEL OnCancel.
    virtual void OnCommand(uint32_t id, uint16_t code);
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // The dialog's own drawing on its client area, after the controls (client pixels).
    virtual void OnPaint(CDebugCanvas&) {}

private:
    friend class CDebugControl;
    friend class CDebugRadioButton;
    void Adopt(std::unique_ptr<CDebugControl> control);
    void ClearGroupOf(const CDebugRadioButton* radio);
    int IndexOf(uint32_t id) const;
    void FocusIndex(int index);
    void NextFocus();
    // A dropped combo box, null when none is.
    CDebugComboBox* DroppedCombo() const;

    uint32_t m_resource;
    std::string m_caption;
    int32_t m_width;
    int32_t m_height;
    bool m_systemMenu;
    bool m_open = false;
    int m_result = 0;
    int m_focus = -1;
    std::vector<std::unique_ptr<CDebugControl>> m_controls;
    std::function<void(CDebugDialog&)> m_onEnd;
};

// A canvas that draws on another one with its origin moved (a dialog's client area).
class COffsetCanvas : public CDebugCanvas {
public:
    COffsetCanvas(CDebugCanvas& target, int32_t dx, int32_t dy) : m_target(target), m_dx(dx), m_dy(dy) {}
    void TextOut(int32_t x, int32_t y, const char* text) override {
        m_target.TextOut(x + m_dx, y + m_dy, text);
    }
    void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rgb) override {
        m_target.FillRect(x + m_dx, y + m_dy, width, height, rgb);
    }
    int32_t TextWidth(const char* utf8) override { return m_target.TextWidth(utf8); }

protected:
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb) override {
        const uint32_t old = m_target.SetPenColor(rgb);
        m_target.Line(x1 + m_dx, y1 + m_dy, x2 + m_dx, y2 + m_dy);
        m_target.SetPenColor(old);
    }

private:
    CDebugCanvas& m_target;
    int32_t m_dx;
    int32_t m_dy;
};
