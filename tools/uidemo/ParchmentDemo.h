#pragma once
// The parchment screen of uidemo: a test screen standing for the game screen, with a test view
// standing for the town view. It shows the message parchment with two answer buttons and a wax
// seal over the view; once answered, a side menu slides open with its animated row button and
// shut again; then a message box asks "Ok" or "Abbruch". Its layouts are "scripts/parchment.ini"
// and "scripts/sidemenu.ini", as the game screen reads them.
#include "2DLib/DialogParchment.h"
#include "2DLib/FilledRect.h"
#include "2DLib/MenuBase.h"
#include "2DLib/Screen.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kvplat {
struct DisplayWindow;
}

// A side menu with three rows of text over the menus' parchment.
class CDemoMenu : public CMenuBase {
public:
    CDemoMenu() : CMenuBase("CDemoMenu") {}
    void Draw(intptr_t target, Point3 origin) override;
};

class CParchmentDemoScreen : public CScreen {
public:
    // The script plays a fixed run of input on the test clock; frames > 0 ends after them.
    CParchmentDemoScreen(kvplat::DisplayWindow* window, bool script, int32_t frames);
    ~CParchmentDemoScreen() override;
    bool Build();
    // Frees what the game screen's teardown frees.
    void TearDown();
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    int32_t Update() override;

    int32_t Frames() const { return m_frame; }
    int32_t Answer() const { return s_answer; }
    int32_t BoxResult() const { return m_boxResult; }
    // The injection of the script's events of this frame (the message box's loop calls it too).
    void PlayScript();
    // Whether a frame limit has been reached.
    bool OutOfFrames() const { return m_frames > 0 && m_frame >= m_frames; }
    int32_t NextFrame() { return ++m_frame; }

private:
    static void OnAnswer(int32_t answer);
    void ShowMessage();
    void RunMessageBox();
    // The centre of a child of the screen (the pointer goes there).
    bool ChildCentre(const CDrawable* child, int32_t* x, int32_t* y) const;

    kvplat::DisplayWindow* m_window;
    bool m_script;
    int32_t m_frames;
    CFilledRect m_backdrop;
    CFilledRect m_view;
    std::unique_ptr<CDialogParchment> m_parchment;
    std::unique_ptr<CDemoMenu> m_menu;
    int32_t m_frame = 0;
    int32_t m_phase = 0;
    int32_t m_phaseFrame = 0;
    int32_t m_boxResult = -1;
    int32_t m_result = -1;
    static int32_t s_answer;
};
