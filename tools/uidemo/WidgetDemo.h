#pragma once
// The widget screen of uidemo: a normal, a check and a permanent button, a headline label, a
// name entry, a number entry the permanent button counts up, a status line, and rows that the
// game scroll bar scrolls, all loaded from "scripts/widgets.ini". The buttons hover and click
// with the interface sounds of the sound list. Escape, while no entry has the keys, ends it.
#include "2DLib/CellValue.h"
#include "2DLib/EditBox.h"
#include "2DLib/FilledRect.h"
#include "2DLib/Screen.h"
#include "2DLib/ScrollListHelper.h"
#include "2DLib/TextBox.h"
#include "2DLib/ViperButton.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvplat {
struct DisplayWindow;
}

// Rows of ware names, one height each, drawn from the list's first visible row shifted up by
// the part scrolled out, clipped to the rows' area.
class CDemoRows : public CDrawable {
public:
    CDemoRows() : CDrawable("CDemoRows") {}
    std::string GetClassName() const override { return "CDemoRows"; }
    // Section "DemoRows": place, width, row height, visible rows and the texts ("|" between).
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char*, int32_t) override { return false; }
    void Draw(intptr_t target, Point3 origin) override;

    void Attach(const CScrollListHelper* list) { m_list = list; }
    int32_t GetRowHeight() const { return m_rowHeight; }
    int32_t GetRowCount() const { return static_cast<int32_t>(m_texts.size()); }

private:
    const CScrollListHelper* m_list = nullptr;
    std::vector<std::string> m_texts;
    int32_t m_rowHeight = 0;
};

class CWidgetDemoScreen : public CScreen {
public:
    // The script plays a fixed run of input on the test clock; frames > 0 ends after them.
    CWidgetDemoScreen(kvplat::DisplayWindow* window, bool script, int32_t frames);
    bool Build();
    // Escape ends the run while no entry has the keys.
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    int32_t Update() override;

    int32_t Frames() const { return m_frame; }
    // What the widgets hold at the end, for the run's report.
    std::string Summary() const;

private:
    void PlayScript();
    void ShowStatus();

    kvplat::DisplayWindow* m_window;
    bool m_script;
    int32_t m_frames;
    CFilledRect m_backdrop;
    CViperButton m_sail;
    CViperButton m_convoy;
    CCellValue m_convoyValue;
    CViperButton m_more;
    CViperTextBox m_headline;
    CViperEditBox m_name;
    CNumberEditBox m_cargo;
    CViperTextBox m_status;
    CDemoRows m_rows;
    CScrollListHelper m_list;
    int32_t m_sails = 0;
    int32_t m_frame = 0;
    int32_t m_result = -1;
};
