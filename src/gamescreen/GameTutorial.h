#pragma once
// The tutorial's box of instructions at the foot of the game screen: a sequence of text windows
// paged with Previous and Next, each optionally spoken after a delay and optionally pointing at
// places of the screen with pulsing frames. Next on the last window loads the next tutorial's
// prepared save and its windows. Everything it shows comes from "./scripts/tutorial_eng.ini";
// the speech is a WAV voice played by file name through the sound manager.
//
// One instance at most, g_TutorialOverlay: made by the mission screen when a tutorial mission
// starts, deleted by the game screen's teardown; null while no tutorial runs.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/Drawable.h"
#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"

constexpr const char* kTutorialIni = "./scripts/tutorial_eng.ini";

// A highlight frame, made from a window's "rect" code. x is measured from the right edge of the
// screen; the step is a signed byte held in 16 bits (231 is -25).
struct TutorialFrame {
    int32_t active = 0;  // 0: drawn
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t nextPulse = 0;  // frame clock
    uint16_t brightness = 255;
    uint16_t step = 231;
};

struct TutorialWindow {
    std::string text;
    std::string speech;  // empty: silent
    std::vector<TutorialFrame> frames;
};

class CGameTutorial : public CDrawable, public CTextLayout {
public:
    // Far above any real tutorial; a larger count is refused like 0.
    static constexpr int32_t kMaxWindows = 1000;
    static constexpr uint32_t kPulseMs = 75;
    static constexpr uint32_t kBoxColour = 0xC8FFFFFFu;
    static constexpr uint32_t kTextColour = 0xFF000000u;

    // No windows, no tutorial yet (-1), the box disabled; the sound manager's tutorial switch on.
    CGameTutorial();
    // The switch off again, the voice stopped, the windows freed, out of the game screen.
    ~CGameTutorial() override;

    // ---- the drawable's operations it overrides ----
    std::string GetClassName() const override;
    // The base keys, both buttons (Previous disabled), then the tutorial's windows; false when
    // the tutorial has no windows.
    bool LoadFromIni(const char* file, int32_t tutorial) override;
    bool SaveToIni(const char*, int32_t) override { return false; }
    void Render(intptr_t target) override;
    // The box with the window's text, and the window's frames.
    void Draw(intptr_t target, Point3 origin) override;
    void InvalidateRect(const DodRect&) override {}
    void Tick() override;

    // ---- its own operations ----
    // The SaveGame value of the tutorial's section.
    virtual std::string GetSaveName(const char* file, int32_t tutorial);
    // Called once the tutorial's save is loaded: to the front, the first window shown.
    virtual void Start();
    // Lays out and places the box and the buttons for the current window; with resetSpeech the
    // window's speech falls due SpeechDelayMS from now (without, a running speech goes on).
    virtual void ShowWindow(bool resetSpeech);
    // The town view allows the speech after each of its draws.
    virtual void SetSpeechAllowed(bool allowed);
    // Redraws what the window's frames need and steps their brightness every 75 ms (forced:
    // now).
    virtual void PulseFrames(int32_t window, bool forced);
    // False, the old windows kept, for a count of 0, a negative one or one above kMaxWindows.
    virtual bool LoadWindows(const char* file, int32_t tutorial);
    // The box, Next and Previous become the game screen's three topmost children.
    virtual void BringToFront();
    virtual void Next();
    virtual void Previous();
    virtual void PlaySpeech();
    virtual void UpdateButtons();
    // Loads the next tutorial's save and windows. False when there is none, it has no windows
    // or its save does not load: the current tutorial and windows stay, and the message screen
    // says why.
    virtual bool NextTutorial();
    // Stops the voice and frees every window; no window shown, nothing due.
    virtual void ClearWindows();

    // ---- helpers and reads ----
    // Reads a window code into a frame: "rect x,y,width,height" in any case; false (no frame)
    // unless the four values are integers of 0..65535.
    static bool ParseFrameCode(const std::string& code, TutorialFrame* frame);
    // The frame's outer rectangle on the screen, right and bottom included.
    static DodRect FrameRect(const TutorialFrame& frame, int32_t screenWidth, int32_t screenHeight);
    // One pulse step of the brightness.
    static void StepBrightness(TutorialFrame* frame);
    // Ring 0 (outermost) to 4 of a frame.
    static uint32_t RingColour(uint16_t brightness, int32_t ring);

    CViperButton& GetNextButton() { return m_nextButton; }
    CViperButton& GetPreviousButton() { return m_previousButton; }
    int32_t GetWindowCount() const { return int32_t(m_windows.size()); }
    int32_t GetCurrentWindow() const { return m_currentWindow; }
    int32_t GetTutorial() const { return m_tutorial; }
    int32_t GetTutorialCount() const { return m_tutorialCount; }
    const TutorialWindow& GetWindow(int32_t index) const { return m_windows[size_t(index)]; }
    TutorialWindow& GetWindow(int32_t index) { return m_windows[size_t(index)]; }
    uint32_t GetSpeechDue() const { return m_speechDue; }
    bool IsSpoken() const { return m_spoken; }
    bool IsSpeechAllowed() const { return m_speechAllowed; }

private:
    // The windows of a tutorial's section; false for a bad count.
    static bool ReadWindows(const char* file, int32_t tutorial, std::vector<TutorialWindow>* windows);
    // The box's area to the frame's dirty region.
    void InvalidateBox();
    void TellLoadFailure(const std::string& line1, const std::string& line2);

    CViperButton m_nextButton;
    CViperButton m_previousButton;

    std::string m_file;
    int32_t m_leftSpacing = 0;
    int32_t m_topSpacing = 0;
    int32_t m_currentWindow = 0;
    int32_t m_tutorial = -1;
    int32_t m_tutorialCount = 0;
    uint32_t m_speechDelay = 0;
    std::vector<TutorialWindow> m_windows;
    uint32_t m_speechDue = 0;
    bool m_spoken = false;
    bool m_speechAllowed = false;
};

extern CGameTutorial* g_TutorialOverlay;
