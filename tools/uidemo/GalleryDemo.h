#pragma once
// The widget gallery of uidemo: every widget of the 2D layer on one screen, loaded from
// "scripts/gallery.ini" (looks from "scripts/widgets.ini"): buttons, a label, a name and a number
// entry, a slider, a state switch, the five status bars, a list box with its scroll bar, a combo
// box, rows with the game scroll bar, an animated button and a 3D object's place. The slider drives the
// status bars. Escape, while no entry has the keys, ends it.
#include "2DLib/AnimButton.h"
#include "2DLib/Drawable3D.h"
#include "2DLib/EditBox.h"
#include "2DLib/FilledRect.h"
#include "2DLib/SGL2DScrollbar.h"
#include "2DLib/Screen.h"
#include "2DLib/ScrollListHelper.h"
#include "2DLib/TextBox.h"
#include "2DLib/ViperButton.h"
#include "2DLib/ViperComboBox.h"
#include "2DLib/ViperListBox.h"
#include "2DLib/ViperSlider.h"
#include "WidgetDemo.h"

#include <cstdint>
#include <deque>
#include <string>

namespace kvplat {
struct DisplayWindow;
}

class CGalleryScreen : public CScreen {
public:
    // The script plays a fixed run of input on the test clock; frames > 0 ends after them.
    CGalleryScreen(kvplat::DisplayWindow* window, bool script, int32_t frames);
    bool Build();
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    int32_t Update() override;

    int32_t Frames() const { return m_frame; }
    // What the widgets hold at the end, for the run's report.
    std::string Summary() const;

private:
    static constexpr int32_t kStatusBars = 5;

    kvplat::DisplayWindow* m_window;
    bool m_script;
    int32_t m_frames;
    CFilledRect m_backdrop;
    CViperButton m_sail;
    CViperButton m_convoy;
    CCellValue m_convoyValue;
    CViperTextBox m_headline;
    CViperEditBox m_name;
    CNumberEditBox m_cargo;
    CViperSlider m_slider;
    CViperStateSwitch m_switch;
    CSGL2DStatusBar m_bars[kStatusBars];
    CViperListBox m_list;
    std::deque<CCellValue> m_cells;
    CViperComboBox m_combo;
    CDemoRows m_rows;
    CScrollListHelper m_rowList;
    CSGL2D_3DObject m_object;
    CAnimButton m_animated;
    int32_t m_frame = 0;
    int32_t m_result = -1;
};
