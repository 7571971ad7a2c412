/*
 * Reads numbered text windows from an ini file, shows one at a time in a box at the bottom of the
 * screen and moves between them on button clicks. LoadFromIni fills the window list and Start
 * shows the current window; after that Tick drives everything: it keeps the box on top, handles a
 * click or else pulses the frames, and starts the speech once it is due and allowed. Paging,
 * pulsing, speech and drawing share m_currentWindow, which is checked against the list before it
 * is used as an index. Pulsing only marks screen areas dirty and changes a brightness, which Draw
 * later turns into colours. Past the last window, the next tutorial's windows and save must both
 * load before the list is replaced.
 */
#include "gamescreen/GameTutorial.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "2DLib/AnimButton.h"
#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "files/IniCache.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/NavMap.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "shell/LoadGameScreen.h"
#include "shell/MessageScreen.h"
#include "shell/SoundManager.h"
#include "townview/LightningView.h"

// The constructor and destructor do not touch this pointer, so the code that makes or deletes the
// object has to set and clear it.
CGameTutorial* g_TutorialOverlay = nullptr;

namespace {

// The mission save folder of the prepared tutorial saves.
constexpr uint8_t kMissionFolder = 4;
// Width of a frame's edge that a pulse redraws.
constexpr int32_t kPulseEdge = 6;
// Each ring is one pixel wide, so all five lie within the six-pixel edge that a pulse redraws.
// RingColour takes ring 2 as the middle, so its formula depends on this count.
constexpr int32_t kRings = 5;

// The default is empty, so callers cannot tell a missing key from an empty value.
std::string ReadString(const char* section, const char* key, const char* file) {
    char buffer[4096] = {};
    g_IniCache.GetString(section, key, "", buffer, int(sizeof buffer), file);
    return buffer;
}

// Tutorial 2 has the section GameTutorialBase2; the name without a number holds the settings
// shared by all tutorials.
std::string SectionName(int32_t tutorial) {
    char section[48];
    std::snprintf(section, sizeof section, "GameTutorialBase%u", unsigned(tutorial));
    return section;
}

std::string KeyName(const char* key, int32_t window) {
    char name[48];
    std::snprintf(name, sizeof name, "%s%u", key, unsigned(window));
    return name;
}

// The two characters "\n" of the file become line breaks.
std::string WithLineBreaks(std::string text) {
    // The two characters shrink to one, so the search resumes directly behind the inserted line
    // break.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

int32_t TownViewWidth() { return g_TownView ? g_TownView->GetWidth() : 0; }

// The whole town view redrawn, or the sea chart when the town view is hidden.
void RedrawMainView() {
    if (g_TownView && g_TownView->IsShown())
        g_TownView->InvalidateView(true);
    else if (g_NavMap) {
        g_NavMap->ForceFullRedraw();
        g_NavMap->InvalidateView();
    }
}

// Reads one integer of 0..65535 and the character after it.
bool ReadField(const char*& at, uint16_t* value) {
    while (*at == ' ' || *at == '\t')
        ++at;
    char* end = nullptr;
    const long v = std::strtol(at, &end, 10);
    // No digits leave end at the start. 65535 passes while 65536 and -1 fail, and a number too
    // long for strtol comes back as the largest or smallest long, which this range also refuses.
    if (end == at || v < 0 || v > 0xFFFF)
        return false;
    *value = uint16_t(v);
    // Leaves the position on the first non-blank character after the number; the caller consumes
    // the comma itself.
    at = end;
    while (*at == ' ' || *at == '\t')
        ++at;
    return true;
}

}  // namespace

CGameTutorial::CGameTutorial() : CDrawable("CGameTutorial") {
    m_nextButton.Reset();
    m_previousButton.Reset();
    CDrawable::SetEnabled(false);
    m_tutorial = -1;
    ClearWindows();
    if (g_SoundManager)
        g_SoundManager->m_tutorial = true;
}

// The buttons are members and die with the box, so all three must leave the game screen's child
// list here, or it would keep pointers to destroyed objects.
CGameTutorial::~CGameTutorial() {
    if (g_SoundManager)
        g_SoundManager->m_tutorial = false;
    // A virtual call from a destructor, as from the constructor, runs this class's own version and
    // never a derived override.
    ClearWindows();
    // Deleted outside the teardown, the box and its buttons leave the game screen first.
    if (g_GameScreen)
        for (CDrawable* child : {static_cast<CDrawable*>(this), static_cast<CDrawable*>(&m_nextButton),
                                 static_cast<CDrawable*>(&m_previousButton)})
            g_GameScreen->RemoveChild(child);
}

std::string CGameTutorial::GetClassName() const { return "CGameTutorial"; }

// ---- the tutorial's data ----

std::string CGameTutorial::GetSaveName(const char* file, int32_t tutorial) {
    return ReadString(SectionName(tutorial).c_str(), "SaveGame", file);
}

bool CGameTutorial::LoadFromIni(const char* file, int32_t tutorial) {
    // Kept because NextTutorial takes no file argument and reads the following tutorial from the
    // same ini.
    m_file = file ? file : "";
    const char* base = "GameTutorialBase";
    const std::string buttons = ReadString(base, "File", file);
    const int32_t up = g_IniCache.GetInt(base, "UpButtonID", 0, file);
    const int32_t down = g_IniCache.GetInt(base, "DownButtonID", 0, file);
    m_leftSpacing = g_IniCache.GetInt(base, "LeftSpacing", 0, file);
    m_topSpacing = g_IniCache.GetInt(base, "TopSpacing", 0, file);
    m_tutorialCount = g_IniCache.GetInt(base, "TutorialCount", 0, file);
    m_speechDelay = uint32_t(g_IniCache.GetInt(base, "SpeechDelayMS", 0, file));
    m_nextButton.LoadFromIni(buttons.c_str(), down);
    m_previousButton.LoadFromIni(buttons.c_str(), up);
    m_previousButton.SetEnabled(false);
    // The shared settings and buttons are already replaced when this returns false; only the
    // window list and tutorial number keep their old values.
    return LoadWindows(file, tutorial);
}

bool CGameTutorial::ReadWindows(const char* file, int32_t tutorial, std::vector<TutorialWindow>* windows) {
    const std::string section = SectionName(tutorial);
    const int32_t count = g_IniCache.GetInt(section.c_str(), "WindowCnt", 0, file);
    // A missing WindowCnt reads as 0 and is refused here, before the caller's vector is touched.
    if (count <= 0 || count > kMaxWindows)
        return false;
    windows->assign(size_t(count), {});
    for (int32_t i = 0; i < count; ++i) {
        TutorialWindow& window = (*windows)[size_t(i)];
        window.text = WithLineBreaks(ReadString(section.c_str(), KeyName("WindowText", i).c_str(), file));
        window.speech = ReadString(section.c_str(), KeyName("WindowMp3_", i).c_str(), file);
        TutorialFrame frame;
        // A missing or malformed code is no error: the window simply has no frame. Each window
        // gets at most one frame from the file.
        if (ParseFrameCode(ReadString(section.c_str(), KeyName("WindowCode", i).c_str(), file), &frame))
            window.frames.push_back(frame);
    }
    return true;
}

bool CGameTutorial::LoadWindows(const char* file, int32_t tutorial) {
    // Read into a local list first, so a failed read leaves the current windows in place.
    std::vector<TutorialWindow> windows;
    if (!ReadWindows(file, tutorial, &windows))
        return false;
    m_tutorial = tutorial;
    m_windows = std::move(windows);
    // The index survives a reload if it still fits: with three new windows, index 2 stays and
    // index 4 becomes 0.
    if (m_currentWindow >= int32_t(m_windows.size()))
        m_currentWindow = 0;
    return true;
}

bool CGameTutorial::ParseFrameCode(const std::string& code, TutorialFrame* frame) {
    std::string lower = code;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("rect") == std::string::npos || lower.size() < 4)
        return false;
    // The numbers are read from offset 4, directly behind a leading "rect". "Rect 10, 20,300,40"
    // gives x 10, y 20, width 300 and height 40; whatever follows the fourth number is ignored.
    const char* at = lower.c_str() + 4;
    // Filled separately, so the caller's frame is unchanged when a later field fails.
    TutorialFrame made;
    uint16_t* fields[] = {&made.x, &made.y, &made.width, &made.height};
    for (size_t i = 0; i < 4; ++i) {
        if (!ReadField(at, fields[i]))
            return false;
        if (i < 3 && *at++ != ',')
            return false;
    }
    *frame = made;
    return true;
}

void CGameTutorial::ClearWindows() {
    if (g_SoundManager)
        g_SoundManager->StopVoice();
    m_speechDue = 0;
    m_currentWindow = 0;
    m_spoken = false;
    // Speech must be allowed anew through SetSpeechAllowed after the windows are cleared. Paging
    // within a tutorial does not reset this.
    m_speechAllowed = false;
    m_windows.clear();
}

// ---- showing a window ----

void CGameTutorial::Start() {
    BringToFront();
    ShowWindow(true);
}

void CGameTutorial::BringToFront() {
    if (!g_GameScreen)
        return;
    for (CDrawable* child : {static_cast<CDrawable*>(this), static_cast<CDrawable*>(&m_nextButton),
                             static_cast<CDrawable*>(&m_previousButton)}) {
        // Removing and re-adding the three in this order produces the sequence that Tick checks
        // for at the end of the child list.
        g_GameScreen->RemoveChild(child);
        g_GameScreen->AddChildAt(child, {});
    }
}

void CGameTutorial::ShowWindow(bool resetSpeech) {
    const int32_t w = TownViewWidth();
    const int32_t bw = m_nextButton.GetWidth();
    const int32_t bh = m_nextButton.GetHeight();
    const int32_t pw = m_previousButton.GetWidth();
    const bool any = m_currentWindow >= 0 && m_currentWindow < GetWindowCount();
    // Keeps a column of one and a half button widths free on the right: a view 800 wide with
    // spacing 20 and buttons 40 wide leaves 800 - 20 - 60 = 720 for the text.
    Layout(any ? m_windows[size_t(m_currentWindow)].text.c_str() : "", w - m_leftSpacing - (3 * bw) / 2, 0);
    // At least three button heights, so that both buttons fit one above the other however short
    // the text is.
    const int32_t boxHeight = std::max(3 * bh, m_topSpacing + GetTotalHeight());
    const int32_t top = g_ScreenHeight - boxHeight;
    SetLayoutPos(0, top);
    SetPosition(0, top, 0);
    SetSize(w, boxHeight, 0);
    // With width 800, buttons 40 by 28 and the minimum box height of 84, Next lies at x 750 and 44
    // below the box top. Previous lies 12 below the top and ends at 40, which leaves a gap of 4
    // between them.
    m_nextButton.SetPosition(w - (3 * bw) / 2 + bw / 4, top + boxHeight - (3 * bh) / 7 - bh, 0);
    m_previousButton.SetPosition(w - (3 * pw) / 2 + pw / 4, top + boxHeight - 3 * bh + (3 * bh) / 7, 0);
    UpdateButtons();
    // The voice stops in either case; resetSpeech only decides whether the window's speech falls
    // due again.
    if (g_SoundManager)
        g_SoundManager->StopVoice();
    if (resetSpeech) {
        m_spoken = false;
        m_speechDue = g_FrameTime + m_speechDelay;
    }
    // The box stands on the bottom edge and its height follows the text, so a lower box uncovers
    // parts of the view that must be drawn again.
    if (g_TownView && g_TownView->IsShown())
        g_TownView->InvalidateView(true);
    if (g_NavMap && g_NavMap->IsShown()) {
        g_NavMap->ForceFullRedraw();
        g_NavMap->InvalidateView();
    }
    InvalidateBox();
}

void CGameTutorial::SetSpeechAllowed(bool allowed) { m_speechAllowed = allowed; }

void CGameTutorial::UpdateButtons() {
    m_nextButton.SetEnabled(true);
    m_previousButton.SetEnabled(true);
    const int32_t last = GetWindowCount() - 1;
    // On the last window Next stays enabled only while another tutorial follows: with five
    // tutorials, numbers 0 to 3 enable it and number 4 does not.
    if (m_currentWindow >= last)
        m_nextButton.SetEnabled(m_tutorial < m_tutorialCount - 1);
    else if (m_currentWindow == 0)
        m_previousButton.SetEnabled(false);
    // Without windows there is nothing to page back to.
    if (last < 0)
        m_previousButton.SetEnabled(false);
}

void CGameTutorial::InvalidateBox() {
    Point3 at{};
    GetPosition(&at);
    g_ScreenList.AddDirtyRect({at.x, at.y, at.x + GetWidth(), at.y + GetHeight()});
}

// ---- the frame ----

void CGameTutorial::Tick() {
    // 1. The box and its buttons stay the three topmost children.
    if (g_GameScreen) {
        // The count is tested first, so that n - 3 is never a negative index.
        const int32_t n = g_GameScreen->GetChildCount();
        if (n < 3 || g_GameScreen->GetChildAt(n - 3) != this ||
            g_GameScreen->GetChildAt(n - 2) != &m_nextButton ||
            g_GameScreen->GetChildAt(n - 1) != &m_previousButton)
            BringToFront();
    }
    // 2.
    if (m_nextButton.WasClicked())
        Next();
    else if (m_previousButton.WasClicked())
        Previous();
    else
        PulseFrames(m_currentWindow, false);
    // 3. Never before the delay, nor before the town view has drawn.
    if (!m_spoken && g_FrameTime >= m_speechDue && m_speechAllowed) {
        PlaySpeech();
        // Set even for a window without speech, so PlaySpeech runs once per reset and not on each
        // tick.
        m_spoken = true;
    }
    // 4.
    if (g_SoundManager)
        g_SoundManager->UpdateFades();
}

void CGameTutorial::Next() {
    // The box and frames are marked dirty before the change and again after it, because the old
    // window's areas have to be cleared and the new window's drawn.
    InvalidateBox();
    PulseFrames(m_currentWindow, true);
    if (m_currentWindow < GetWindowCount() - 1) {
        // With three windows the index goes 0, 1, 2; the next click goes to NextTutorial, which on
        // success leaves the index at 0 for the new list.
        ++m_currentWindow;
    } else if (!NextTutorial()) {
        // The window stays, its speech is not started again.
        ShowWindow(false);
        return;
    }
    ShowWindow(true);
    InvalidateBox();
    PulseFrames(m_currentWindow, true);
}

void CGameTutorial::Previous() {
    InvalidateBox();
    PulseFrames(m_currentWindow, true);
    if (m_currentWindow > 0)
        --m_currentWindow;
    // On the first window the index stays, but the window is shown afresh and its speech falls due
    // again.
    ShowWindow(true);
    InvalidateBox();
    PulseFrames(m_currentWindow, true);
}

void CGameTutorial::TellLoadFailure(const std::string& line1, const std::string& line2) {
    if (!g_MessageScreen)
        return;
    g_MessageScreen->Setup(line1, line2, kMessageOk);
    g_MessageScreen->RunModal();
}

bool CGameTutorial::NextTutorial() {
    const int32_t next = m_tutorial + 1;
    // Having no further tutorial is not a failure, so no message is shown.
    if (next >= m_tutorialCount)
        return false;
    // 1. The next tutorial's save, and its windows read before anything is replaced.
    const std::string name = GetSaveName(m_file.c_str(), next);
    std::vector<TutorialWindow> windows;
    if (!ReadWindows(m_file.c_str(), next, &windows)) {
        TellLoadFailure("The next tutorial could not be started.", "Its windows are missing.");
        return false;
    }
    // 2.
    if (CGameScreen* screen = TheGameScreen()) {
        screen->InvalidateMoneyText();
        screen->InvalidateDateText();
        // The controls of the old mode are hidden before m_viewMode changes, since
        // ShowViewControls goes by the stored mode.
        screen->ShowViewControls(false);
        screen->m_viewMode = 0;
        screen->ShowViewControls(true);
    }
    g_ScreenList.PumpMessages();
    // 3. A save that does not load leaves the running tutorial as it was.
    bool loaded = false;
    if (g_LoadGameScreen && !name.empty()) {
        g_LoadGameScreen->SetContext(CLoadGameScreen::kContextMenu);
        loaded = g_LoadGameScreen->LoadSave(name, kMissionFolder);
        if (!loaded)
            g_LoadGameScreen->DropFailedLoad();
    }
    if (!loaded) {
        TellLoadFailure("The next tutorial could not be loaded.",
                        name.empty() ? std::string("No savegame is named for it.")
                                     : "Its savegame '" + name + "' is missing or damaged.");
        return false;
    }
    // 4.
    ClearWindows();
    // Must follow ClearWindows, which empties this list and resets the index; moved in earlier,
    // the new windows would be lost.
    m_windows = std::move(windows);
    m_tutorial = next;
    return true;
}

void CGameTutorial::PlaySpeech() {
    if (m_currentWindow < 0 || m_currentWindow >= GetWindowCount())
        return;
    const std::string& speech = m_windows[size_t(m_currentWindow)].speech;
    if (!speech.empty() && g_SoundManager)
        g_SoundManager->PlayVoice(kVoiceByFileName, speech.c_str());
}

void CGameTutorial::StepBrightness(TutorialFrame* frame) {
    // The step's low byte is read as signed, so 231 counts as -25. From 255 the brightness falls
    // through 230, 205, 180 and 155 to 130, where the step turns to 25; back at 255 it turns to
    // 231 again. A full swing takes ten steps.
    frame->brightness = uint16_t(frame->brightness + int8_t(uint8_t(frame->step)));
    if (frame->brightness <= 130 || frame->brightness > 254)
        frame->step = uint16_t(uint8_t(-int8_t(uint8_t(frame->step))));
}

DodRect CGameTutorial::FrameRect(const TutorialFrame& frame, int32_t screenWidth, int32_t screenHeight) {
    // x counts from the right edge: on an 800 by 600 screen, x 100, y 50, width 200 and height 80
    // give right 699, left 499, top 50 and bottom 130.
    const int32_t right = screenWidth - frame.x - 1;
    return {std::max(0, right - frame.width), frame.y, right,
            std::min(frame.y + frame.height, screenHeight - 1)};
}

uint32_t CGameTutorial::RingColour(uint16_t brightness, int32_t ring) {
    // The middle ring is brightest and each ring away from it loses 51. Brightness 255 gives 153,
    // 204, 255, 204, 153; brightness 130 gives 28 for the outer rings, so within the pulse range
    // neither this subtraction nor the next one wraps.
    const uint8_t c = uint8_t(brightness - 255 * std::abs(ring - 2) / 5);
    const uint8_t rg = uint8_t(c - 20);
    return uint32_t(c) << 24 | uint32_t(rg) << 16 | uint32_t(rg) << 8 | 0xFFu;
}

void CGameTutorial::PulseFrames(int32_t window, bool forced) {
    if (window < 0 || window >= GetWindowCount())
        return;
    for (TutorialFrame& frame : m_windows[size_t(window)].frames) {
        if (frame.active != 0)
            continue;
        const DodRect r = FrameRect(frame, g_ScreenWidth, g_ScreenHeight);
        // 1. A frame over the town view needs the view drawn under it.
        if (g_TownView && r.left < g_TownView->GetX() + g_TownView->GetWidth() &&
            r.bottom >= g_TownView->GetY())
            RedrawMainView();
        // 2.
        if (!forced && g_FrameTime < frame.nextPulse)
            continue;
        // Only the four edge strips are marked, as nothing is painted inside a frame. FrameRect
        // includes its right and bottom while these rectangles end one past them, hence the + 1:
        // right 699 gives a strip from 694 up to 700.
        g_ScreenList.AddDirtyRect({r.left, r.top, r.right + 1, r.top + kPulseEdge});
        g_ScreenList.AddDirtyRect({r.left, r.bottom + 1 - kPulseEdge, r.right + 1, r.bottom + 1});
        g_ScreenList.AddDirtyRect({r.left, r.top, r.left + kPulseEdge, r.bottom + 1});
        g_ScreenList.AddDirtyRect({r.right + 1 - kPulseEdge, r.top, r.right + 1, r.bottom + 1});
        // Counted from this pulse and not from the time it was due, so a late tick is not followed
        // by catch-up pulses. A forced pulse also restarts the wait and steps the brightness.
        frame.nextPulse = g_FrameTime + kPulseMs;
        StepBrightness(&frame);
    }
}

// ---- drawing ----

void CGameTutorial::Render(intptr_t target) { Draw(target, {0, 0, 0}); }

void CGameTutorial::Draw(intptr_t target, Point3 origin) {
    if (!IsVisible())
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_GetConstantColor();
    DodRect box{};
    if (VisibleAreaAt(*this, origin, &box)) {
        // 1. and 2. The box and its text.
        dod_SetConstantColor(kBoxColour);
        dod_FillSolidRect(box.left, box.top, GetWidth(), GetHeight());
        dod_SetConstantColor(kTextColour);
        int32_t y = box.top + m_topSpacing;
        for (int32_t i = 0; i < GetLineCount(); ++i) {
            const TextLine& line = GetLine(i);
            int32_t x = box.left + m_leftSpacing;
            if (line.alignment == kAlignCentre)
                x = box.left + (GetWidth() - line.width) / 2;
            else if (line.alignment == kAlignRight)
                x = box.left + GetWidth() - line.width;
            // The line's alignment is already in x, so each run is drawn left-aligned at its own
            // offset. A run with an unknown font is skipped, but the line keeps its height.
            for (const TextRun& run : line.textRuns)
                if (run.font < uint32_t(kFontCount))
                    g_Fonts[run.font].DrawText(target, x + run.x, y, run.text.c_str(), kAlignLeft);
            y += line.height;
        }
    }
    // 3. The frames lie anywhere on the screen: they are drawn wherever the clip lets them.
    if (m_currentWindow >= 0 && m_currentWindow < GetWindowCount()) {
        for (const TutorialFrame& frame : m_windows[size_t(m_currentWindow)].frames) {
            if (frame.active != 0)
                continue;
            const DodRect r = FrameRect(frame, g_ScreenWidth, g_ScreenHeight);
            for (int32_t i = 0; i < kRings; ++i) {
                // Each ring lies one pixel further in on every side: a frame 201 wide has rings of
                // 201, 199, 197, 195 and 193. Once a ring has no size left, the inner ones have
                // none either, so the loop ends.
                const int32_t w = r.right - r.left + 1 - 2 * i;
                const int32_t h = r.bottom - r.top + 1 - 2 * i;
                if (w <= 0 || h <= 0)
                    break;
                dod_SetConstantColor(RingColour(frame.brightness, i));
                dod_FillSolidRect(r.left + i, r.top + i, w, 1);
                dod_FillSolidRect(r.left + i, r.bottom - i, w, 1);
                // The rows above already cover the corners, so the side columns are two pixels
                // shorter; at a height of 1 or 2 there is nothing left for them.
                if (h > 2) {
                    dod_FillSolidRect(r.left + i, r.top + i + 1, 1, h - 2);
                    dod_FillSolidRect(r.right - i, r.top + i + 1, 1, h - 2);
                }
            }
        }
    }
    // Colour and render target are shared drawing state, so the values saved on entry are put back
    // for whatever draws next.
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
