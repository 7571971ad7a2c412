/*
 * Walks a test screen through a parchment with two answers, a side menu, a message box and a
 * closing parchment. Build loads the resources and publishes the screen, dialog and view through
 * globals, which TearDown clears again. Each Update counts a frame and runs the current phase,
 * while s_answer carries the first parchment's answer from a static callback to the phase that
 * waits for it. The message box counts its frames on the same counter, so one frame limit covers
 * the whole run.
 */
#include "ParchmentDemo.h"

#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ViperButton.h"
#include "2DLib/ViperDialog.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/DisplayWindow.h"
#include "platform/WindowMessages.h"

#include <cstdio>

namespace {

constexpr const char* kParchmentFile = "./scripts/parchment.ini";
// Shared button i is read from section 10 + i, so the templates need consecutive sections.
constexpr int32_t kTemplateSection = 10;
constexpr int32_t kViewWidth = 600;
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
// Frames the side menu stays open, and shut, before the next step.
constexpr int32_t kMenuFrames = 25;

// The test view's redraw when a parchment closes: its whole area is drawn again.
class CViewRedraw : public ITownViewRedraw {
public:
    explicit CViewRedraw(CDrawable* view) : m_view(view) {}
    void InvalidateView(bool redraw) override {
        if (!redraw)
            return;
        Point3 at{};
        m_view->GetPosition(&at);
        // The rectangle holds edges, not a size: a 600 by 600 view at (0, 0) gives {0, 0, 600,
        // 600}.
        g_ScreenList.AddDirtyRect({at.x, at.y, at.x + m_view->GetWidth(), at.y + m_view->GetHeight()});
    }

private:
    CDrawable* m_view;
};

// The message box of the last step; its frames count on the demo's clock and play its script.
class CDemoBox : public CViperMessageBox {
public:
    CDemoBox(CParchmentDemoScreen* owner, kvplat::DisplayWindow* window, bool script)
        : m_owner(owner), m_window(window), m_script(script) {}
    int32_t Update() override {
        // The owner's Update is still waiting inside RunMessageBox, so the box has to advance the
        // owner's count itself. Its own m_frame starts at 0 and times only the script below.
        m_owner->NextFrame();
        ++m_frame;
        if (m_script) {
            // Move to "Abbruch", press and release.
            Point3 offset{};
            GetChildOffset(&GetButton(1), &offset);
            // Box position, button offset and half the button's size add up to the button's
            // centre: a box at 200 with a button 40 in and 80 wide gives 280.
            const int32_t x = GetX() + offset.x + GetButton(1).GetWidth() / 2;
            const int32_t y = GetY() + offset.y + GetButton(1).GetHeight() / 2;
            if (m_frame == 3)
                kvplat::InjectPointer(m_window, x, y);
            else if (m_frame == 5)
                kvplat::InjectButton(m_window, kvplat::VK_LBUTTON, true);
            else if (m_frame == 7)
                kvplat::InjectButton(m_window, kvplat::VK_LBUTTON, false);
        }
        // Tested after the count and the input, so the frame that reaches the limit returns 0
        // without running the base update.
        if (m_owner->OutOfFrames())
            return 0;
        return CViperMessageBox::Update();
    }

private:
    CParchmentDemoScreen* m_owner;
    kvplat::DisplayWindow* m_window;
    bool m_script;
    int32_t m_frame = 0;
};

}  // namespace

// Static because the callback has no screen pointer to write through. -1 means not answered yet;
// phase 1 waits for 0 or more.
int32_t CParchmentDemoScreen::s_answer = -1;

void CDemoMenu::Draw(intptr_t target, Point3 origin) {
    CMenuBase::Draw(target, origin);
    // The base has drawn the menu by now; the rows are added only in the open state, so they do
    // not show while it is in any other.
    if (!IsVisible() || m_menuState != kMenuOpen)
        return;
    // Render target and colour are shared drawing state, so both are saved here and put back at
    // the end for whatever draws next.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFF402810u);
    const CSGLFont& font = FontOrFirst(3);
    const char* rows[] = {"Ships", "Convoys", "Trade"};
    for (int32_t i = 0; i < 3; ++i)
        font.DrawText(target, origin.x + m_position.x + 20, origin.y + m_position.y + 24 + i * 48, rows[i],
                      1);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}

CParchmentDemoScreen::CParchmentDemoScreen(kvplat::DisplayWindow* window, bool script, int32_t frames)
    : m_window(window), m_script(script), m_frames(frames) {}

// Also covers a Build that stopped halfway. After an earlier TearDown both pointers are empty, so
// the guarded steps are skipped.
CParchmentDemoScreen::~CParchmentDemoScreen() { TearDown(); }

// Returns false as soon as textures, the parchment's layout or the menu's resources do not load.
// The globals are set by then, so a failed Build still needs TearDown.
bool CParchmentDemoScreen::Build() {
    SetSize(kScreenWidth, kScreenHeight, 1);
    SetPosition(0, 0, 0);
    m_backdrop.SetBorderWidth(0);
    m_backdrop.SetFill(0xFF1C2838u);
    m_backdrop.SetSize(kScreenWidth, kScreenHeight, 1);
    AddChildXYZ(&m_backdrop, 0, 0, 0);
    // The test view in place of the town view: the parchment centres on it.
    m_view.SetBorderWidth(0);
    m_view.SetFill(0xFF1E4A6Eu);
    m_view.SetPosition(0, 0, 0);
    m_view.SetSize(kViewWidth, kScreenHeight, 1);
    AddChildXYZ(&m_view, 0, 0, 0);

    // The game screen's set-up order: the templates, the dialogs, then the shared settings.
    for (int32_t i = 0; i < kSharedButtonCount; ++i)
        g_SharedButtons[i].LoadFromIni(kParchmentFile, kTemplateSection + i);
    m_parchment = std::make_unique<CDialogParchment>();
    m_menu = std::make_unique<CDemoMenu>();
    g_GameScreen = this;
    g_DialogParchment = m_parchment.get();
    static CViewRedraw redraw(&m_view);
    GetParchmentViews() = ParchmentViews{&m_view, &redraw, nullptr};
    if (!CParchmentBase::LoadTextures() || !m_parchment->LoadFromIni(kParchmentFile, 0))
        return false;
    CDialogBG::LoadSharedSettings(kParchmentFile, 0);

    if (!CMenuBase::LoadSharedResources())
        return false;
    CAnimButton& row = CMenuBase::GetRowButton();
    // The row button is shared by the menus, not owned by this screen; the search keeps it from
    // being added twice.
    if (FindChild(&row) < 0)
        AddChildXYZ(&row, 0, 0, 0);
    m_menu->SetSize(200, 240, 1);
    CMenuBase::SetActive(m_menu.get());
    CMenuBase::SetAnchor(kViewWidth, 0, kScreenHeight);
    AddChildXYZ(m_menu.get(), 0, 0, 0);
    // The answer is static and would outlive an earlier screen; a stale one would end phase 1
    // before anyone replied.
    s_answer = -1;
    return true;
}

void CParchmentDemoScreen::TearDown() {
    if (m_parchment) {
        // The parchment is reset while its textures are still loaded, and only then are they
        // freed.
        m_parchment->Reset();
        CParchmentBase::FreeTextures();
    }
    if (m_menu) {
        // The screen must let go of the shared button before the resources behind it are freed.
        RemoveChild(&CMenuBase::GetRowButton());
        CMenuBase::FreeSharedResources();
    }
    m_parchment.reset();
    m_menu.reset();
    for (CViperButton& button : g_SharedButtons)
        button.Reset();
    g_GameScreen = nullptr;
    g_DialogParchment = nullptr;
    GetParchmentViews() = ParchmentViews{};
}

// The callback gets its argument; the answer is the parchment's result, read once it closed.
void CParchmentDemoScreen::OnAnswer(int32_t) {
    // Without a dialog the answer stays -1, which leaves phase 1 waiting.
    s_answer = g_DialogParchment ? g_DialogParchment->GetResult() : -1;
}

void CParchmentDemoScreen::ShowMessage() {
    // Static, so the pointer handed over in p stays valid after this method returns.
    static const char* const kCaptions[] = {"Aye", "Nay"};
    ParchmentParams p;
    p.text = "\\cA letter from the guild\n\n\\lThe harbour master asks whether your convoy will sail with "
             "the morning tide. The wind stands fair from the west and the pilots are ready.";
    p.framed = 1;
    p.buttonCount = 2;
    p.captions = kCaptions;
    p.sealLetter1 = 'K';
    p.sealLetter2 = 'V';
    p.aspect = 0.5f;
    p.callback = OnAnswer;
    p.callbackArg = 0;
    m_parchment->Show(p);
}

// Writes x and y only on success; a null child or one without an offset in this screen gives
// false. An offset of 240 and a width of 100 give x = 290. The screen sits at (0, 0), so the
// result can go straight to the pointer injection.
bool CParchmentDemoScreen::ChildCentre(const CDrawable* child, int32_t* x, int32_t* y) const {
    Point3 offset{};
    if (!child || !GetChildOffset(child, &offset))
        return false;
    *x = offset.x + child->GetWidth() / 2;
    *y = offset.y + child->GetHeight() / 2;
    return true;
}

void CParchmentDemoScreen::PlayScript() {
    if (m_phase != 1)
        return;
    // Answer the parchment with its second button.
    int32_t x = 0;
    int32_t y = 0;
    // Counts from the start of the phase, not of the run. The parchment is shown on frame 1, so
    // the pointer moves on frame 9, the button goes down on 11 and up on 13.
    const int32_t at = m_frame - m_phaseFrame;
    if (at == 8 && ChildCentre(m_parchment->GetButton(1), &x, &y))
        kvplat::InjectPointer(m_window, x, y);
    else if (at == 10)
        kvplat::InjectButton(m_window, kvplat::VK_LBUTTON, true);
    else if (at == 12)
        kvplat::InjectButton(m_window, kvplat::VK_LBUTTON, false);
}

void CParchmentDemoScreen::RunMessageBox() {
    // The box lives on the stack for this one question. SetMessage returns only with the result,
    // and the frames in between pass through CDemoBox::Update.
    CDemoBox box(this, m_window, m_script);
    m_boxResult = box.SetMessage("Leave the harbour office?\nThe convoy waits for your word.", 1, 0, "", -1);
}

void CParchmentDemoScreen::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    CScreen::OnKey(key, repeat, flags);
    // Only the result is set here; Update hands it back on its next call.
    if (key == kvplat::VK_ESCAPE)
        m_result = 0;
}

int32_t CParchmentDemoScreen::Update() {
    ++m_frame;
    // Taken before the switch, so it measures the phase that is about to run, even if that phase
    // then moves on.
    const int32_t since = m_frame - m_phaseFrame;
    // Stamps the current frame as the start of the new phase, so its waits count from 0.
    auto next = [&] {
        ++m_phase;
        m_phaseFrame = m_frame;
    };
    switch (m_phase) {
    case 0:
        // The parchment over the test view, waiting for an answer.
        ShowMessage();
        next();
        break;
    case 1:
        if (s_answer >= 0) {
            std::printf("uidemo: the parchment answered %d\n", s_answer);
            CMenuBase::SwitchTo(m_menu.get(), 1);
            next();
        }
        break;
    case 2:
        // A phase entered on frame 40 moves on at frame 65.
        if (since >= kMenuFrames) {
            CMenuBase::SwitchTo(nullptr, 0);
            next();
        }
        break;
    case 3:
        if (since >= kMenuFrames) {
            // The phase moves on before the box opens, so its start is stamped before the box adds
            // its own frames to m_frame, and phase 3 cannot be entered again.
            next();
            RunMessageBox();
            std::printf("uidemo: the message box returned %d\n", m_boxResult);
        }
        break;
    case 4: {
        // A parchment without answers reports the box's answer; the run ends over it.
        ParchmentParams p;
        p.framed = 1;
        p.text = m_boxResult == 2 ? "\\cThe convoy stays in port." : "\\cThe convoy sails.";
        p.sealLetter1 = 'H';
        p.sealLetter2 = 'L';
        p.aspect = 0.4f;
        // This parchment is given no callback, so s_answer keeps the first one's answer for
        // Answer().
        m_parchment->Show(p);
        next();
        break;
    }
    default:
        // Leaves the last parchment up for a few frames. A result that is already set is kept.
        if (since >= 5 && m_result == -1)
            m_result = 0;
        break;
    }
    if (m_script)
        PlayScript();
    // Comes after the phases, so the last allowed frame still does its work. -1 means that the
    // screen has not ended.
    if (m_result == -1 && OutOfFrames())
        m_result = 0;
    return m_result;
}
