/*
 * Keeps a stack of screens and turns it into frames. Step runs in a fixed order: message pump and
 * clock, update of the top screen, gathering of dirty areas, drawing of the stack, cursor, then
 * the copy to the display. Changed areas go into the clip region of each back buffer, and a region
 * is emptied once its own buffer has been presented; full-redraw mode skips this bookkeeping and
 * copies the whole screen. The stack holds plain pointers and deletes no screen, so a screen must
 * be removed before its owner destroys it.
 */
#include "2DLib/ScreenList.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/Screen.h"
#include "2DLib/TextureRegistry.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/DiskPath.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <filesystem>

bool g_QuitRequested = false;

CScreenList g_ScreenList;

namespace {

bool FullRedraw() { return g_GraphicsConfig.forceRedraw; }

bool HasArea(const DodRect& rect) { return rect.right != rect.left && rect.bottom != rect.top; }

CClipRegion* CurrentClipper() { return g_BackBufferClippers[g_CurrentBackBuffer]; }

}  // namespace

bool ConsumeKeyState(uint32_t virtualKey) {
    uint8_t& state = KeyStateTable[virtualKey & 0xFF];
    const uint8_t old = state;
    // Bit 0 is dropped and bits 2 to 7 are also copied one place down. 0x01 becomes 0x00, so it
    // reads true once, while 0x81 becomes 0xC0 and goes on reading true until the byte is written
    // elsewhere.
    state = uint8_t((old & 0xFE) | ((old >> 1) & 0x7E));
    return old != 0;
}

CScreenList::CScreenList() : CNamedObject("CScreenList") {
    m_screens.reserve(10);
    for (int32_t slot = 0; slot < kCursorSlots; ++slot) {
        m_cursor[slot] = &m_builtInCursors[slot];
        m_defaultHotSpot[slot] = {};
        m_hotSpot[slot] = {};
    }
    m_selectedCursor = 0;
    Clear();
}

// The cursors' texture list is not released here: the shell empties the texture registry at
// shutdown, and the order in which the two globals are destroyed is not fixed.
CScreenList::~CScreenList() { Clear(); }

std::string CScreenList::GetClassName() const { return "CScreenList"; }

void CScreenList::Clear() {
    // Only the pointers go: the screens are neither deleted nor told through OnDeactivate.
    m_screens.clear();
    // No mouse position on the screen equals -1, so the cursor counts as moved in the next
    // CollectDirty that tracks it.
    m_lastCursorPos = {-1, -1, -1};
    m_threeD = true;
    m_blockDispatch = false;
}

bool CScreenList::LoadFromIni(const char*, int32_t) {
    Clear();
    return true;
}

bool CScreenList::SaveToIni(const char*, int32_t) { return true; }

// If the texture list fails, the cursors and hot spots set before stay in place. Once it is
// loaded, both slots return to the built-in animations, replacing whatever SetCursor put there.
bool CScreenList::LoadCursors(const char* file, int32_t listId) {
    if (!g_TextureRegistry.LoadList(file, listId)) {
        m_threeD = true;
        return false;
    }
    bool loaded = false;
    for (int32_t slot = 0; slot < kCursorSlots; ++slot) {
        C2DAnimation& animation = m_builtInCursors[slot];
        loaded = animation.LoadFromIni(file, listId + slot);
        m_cursor[slot] = &animation;
        m_defaultHotSpot[slot] = {};
        m_hotSpot[slot] = {};
        animation.Invalidate();
    }
    if (loaded)
        m_selectedCursor = 0;
    m_threeD = true;
    return loaded;
}

// ---- the stack ----

CScreen* CScreenList::Push(CScreen* screen, int32_t) {
    if (!screen)
        return nullptr;
    screen->Invalidate();
    screen->SetPendingRedraw(true);
    // OnActivate runs before the screen joins the stack, so a GetTopScreen call made from it still
    // yields the previous top.
    screen->OnActivate();
    m_screens.push_back(screen);
    kvplat::FlushMouseMessages();
    return screen;
}

CScreen* CScreenList::Remove(CScreen* screen) {
    const auto at = std::find(m_screens.begin(), m_screens.end(), screen);
    if (at == m_screens.end())
        return nullptr;
    m_screens.erase(at);
    if (!FullRedraw()) {
        screen->Invalidate();
        screen->OnDeactivate();
        // The area the screen covered goes into every buffer's clip region, so that what lies
        // beneath is drawn there again.
        InvalidateDrawable({0, 0, 0}, screen);
    }
    if (CScreen* top = GetTopScreen())
        top->NotifyChildrenChanged();
    return screen;
}

CScreen* CScreenList::GetTopScreen() { return m_screens.empty() ? nullptr : m_screens.back(); }

void CScreenList::NotifyChanged() {
    if (CScreen* top = GetTopScreen())
        top->NotifyChildrenChanged();
}

// ---- input ----

namespace {

// Hands an event to the top screen's handler; nothing while the stack is empty.
template <typename... Params, typename... Args>
void ForwardToTop(CScreen* top, void (CScreen::*handler)(Params...), Args... args) {
    if (top)
        (top->*handler)(args...);
}

}  // namespace

void CScreenList::OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    ForwardToTop(GetTopScreen(), &CScreen::OnKey, key, repeat, flags);
}

void CScreenList::OnKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
    ForwardToTop(GetTopScreen(), &CScreen::OnKeyUp, key, repeat, flags);
}

void CScreenList::OnLButtonDown(uint32_t flags, int32_t x, int32_t y) {
    ForwardToTop(GetTopScreen(), &CScreen::OnLButtonDown, flags, x, y);
}

void CScreenList::OnLButtonUp(uint32_t flags, int32_t x, int32_t y) {
    ForwardToTop(GetTopScreen(), &CScreen::OnLButtonUp, flags, x, y);
}

void CScreenList::OnRButtonDown(uint32_t flags, int32_t x, int32_t y) {
    ForwardToTop(GetTopScreen(), &CScreen::OnRButtonDown, flags, x, y);
}

void CScreenList::OnRButtonUp(uint32_t flags, int32_t x, int32_t y) {
    ForwardToTop(GetTopScreen(), &CScreen::OnRButtonUp, flags, x, y);
}

void CScreenList::OnMouseMove(uint32_t flags, int32_t x, int32_t y) {
    ForwardToTop(GetTopScreen(), &CScreen::OnMouseMove, flags, x, y);
}

// ---- dirty rectangles ----

template <typename Apply> void CScreenList::ForEachClipper(Apply apply) {
    // The clip calls work on the active clipper, so each buffer's is selected in turn. A buffer
    // still holds an older frame when its turn comes and needs the areas changed since then as
    // well.
    for (CClipRegion* clipper : g_BackBufferClippers) {
        dod_SetActiveClipper(clipper);
        apply();
    }
    // Without this the rest of the frame would be clipped by the areas of whichever buffer came
    // last in the loop.
    dod_SetActiveClipper(CurrentClipper());
}

void CScreenList::AddDirtyRect(const DodRect& rect) {
    if (FullRedraw() || !HasArea(rect))
        return;
    ForEachClipper([&] { dod_AddClipRect_r(&rect); });
}

void CScreenList::SubtractDirtyRect(const DodRect& rect) {
    if (FullRedraw() || !HasArea(rect))
        return;
    ForEachClipper([&] { dod_SubClipRect_r(&rect); });
}

void CScreenList::InvalidateDrawable(Point3 origin, CDrawable* drawable) {
    if (FullRedraw() || !drawable)
        return;
    ForEachClipper([&] { drawable->AddDirtyToClip(origin); });
}

// ---- cursors ----

C2DAnimation* CScreenList::GetCurrentCursor() { return GetCursor(m_selectedCursor); }

C2DAnimation* CScreenList::GetCursor(int32_t slot) {
    return slot >= 0 && slot < kCursorSlots ? m_cursor[slot] : nullptr;
}

// The list keeps the pointer without owning it, so the animation must outlive its use here. The
// slot's hot spot is unchanged and has to be set separately.
C2DAnimation* CScreenList::SetCursor(int32_t slot, C2DAnimation* animation) {
    if (slot < 0 || slot >= kCursorSlots || !animation)
        return nullptr;
    C2DAnimation* old = m_cursor[slot];
    m_cursor[slot] = animation;
    animation->Invalidate();
    return old;
}

bool CScreenList::SetCursorHotSpot(int32_t slot, Point3 hotSpot) {
    if (slot < 0 || slot >= kCursorSlots)
        return false;
    m_hotSpot[slot] = hotSpot;
    return true;
}

bool CScreenList::GetCursorHotSpot(int32_t slot, Point3* hotSpot) const {
    if (slot < 0 || slot >= kCursorSlots)
        return false;
    *hotSpot = m_hotSpot[slot];
    return true;
}

C2DAnimation* CScreenList::RestoreCursor(int32_t slot) {
    if (slot < 0 || slot >= kCursorSlots)
        return nullptr;
    C2DAnimation* old = m_cursor[slot];
    m_cursor[slot] = &m_builtInCursors[slot];
    m_hotSpot[slot] = m_defaultHotSpot[slot];
    m_cursor[slot]->Invalidate();
    return old;
}

// The range check keeps m_selectedCursor a valid index, which CollectDirty and DrawCursor rely on
// when they read m_hotSpot.
bool CScreenList::SelectCursor(int32_t slot) {
    if (slot < 0 || slot >= kCursorSlots)
        return false;
    m_selectedCursor = slot;
    return true;
}

bool CScreenList::Set3DMode(bool on) {
    const bool old = m_threeD;
    m_threeD = on;
    return old;
}

// ---- the frame ----

void CScreenList::SelectFrameClipper() {
    // Full redraw stays on the first buffer's clipper, since PresentFrame does not advance the
    // buffer index in that mode.
    if (FullRedraw()) {
        dod_SetActiveClipper(g_BackBufferClippers[0]);
        dod_Set2dClippingMode(1);
    } else {
        dod_SetActiveClipper(CurrentClipper());
        dod_Set2dClippingMode(2);
    }
}

bool CScreenList::Pump() {
    kvplat::WindowMessage message;
    while (kvplat::PeekWindowMessage(&message, kvplat::PM_REMOVE)) {
        // A quit message ends the loop at once and leaves later messages in the queue.
        if (message.message == kvplat::WM_QUIT)
            return false;
        if (!m_blockDispatch)
            kvplat::DispatchWindowMessage(&message);
    }
    return true;
}

bool CScreenList::PumpMessages() { return Pump(); }

bool CScreenList::PumpAndClock() {
    SelectFrameClipper();
    if (!Pump())
        g_QuitRequested = true;
    StepFrameClock();
    return !g_QuitRequested;
}

// m_threeD must keep its value until End3D, which tests it again; a change in between would leave
// a pass without its start or its end.
void CScreenList::Begin3D() {
    if (!m_threeD)
        return;
    dod_SetZoomFactor(400.0f, 400.0f, 1.0f);
    dod_ClearBuffer(2, 0, 1.0f);
    dod_Begin3D();
}

void CScreenList::End3D() {
    if (m_threeD)
        dod_Finish3D();
}

void CScreenList::CollectDirty() {
    if (FullRedraw()) {
        dod_SetClipRect(0, 0, g_ScreenWidth, g_ScreenHeight);
        return;
    }
    const int32_t slot = m_selectedCursor;
    if (C2DAnimation* cursor = GetCurrentCursor()) {
        const Point3& hot = m_hotSpot[slot];
        if (g_MouseX != m_lastCursorPos.x || g_MouseY != m_lastCursorPos.y) {
            cursor->Invalidate();
            // The place the cursor is leaving: with the last position at 50 and the hot spot at 10
            // the area starts at 40, and it is held at 0 near the left and top edges.
            const Point3 old{std::max(0, m_lastCursorPos.x - hot.x), std::max(0, m_lastCursorPos.y - hot.y),
                             std::max(0, m_lastCursorPos.z - hot.z)};
            ForEachClipper([&] { cursor->AddDirtyToClip(old); });
            m_lastCursorPos = {g_MouseX, g_MouseY, 0};
        }
        // With the mouse at 100 and the hot spot at 10 this area starts at 89, one pixel before
        // the 90 at which DrawCursor draws. It is offered on frames without mouse movement too.
        const Point3 now{std::max(0, g_MouseX - 1 - hot.x), std::max(0, g_MouseY - 1 - hot.y), 0};
        ForEachClipper([&] { cursor->AddDirtyToClip(now); });
    }
    for (CScreen* screen : m_screens)
        screen->AddDirtyChildren();
}

void CScreenList::RenderScreens() {
    // The vector runs from the bottom of the stack to the top, so later screens paint over earlier
    // ones. The calls in this loop must not push or remove screens, as that would invalidate its
    // iterators.
    for (CScreen* screen : m_screens) {
        screen->Render(-1);
        if (m_threeD)
            screen->Render3D(-1);
        screen->ClearRedrawFlag();
    }
    if (CScreen* top = GetTopScreen())
        top->DrawTooltip(-1);
}

void CScreenList::DrawCursor() {
    C2DAnimation* cursor = GetCurrentCursor();
    if (!cursor)
        return;
    const Point3& hot = m_hotSpot[m_selectedCursor];
    cursor->Draw(-1, {g_MouseX - hot.x, g_MouseY - hot.y, 0});
    cursor->ClearDirtyRect();
}

// Drawing and presenting take place whatever the result; quitting or an empty stack only skips
// Tick and Update.
int32_t CScreenList::Step() {
    int32_t result = -1;
    if (g_QuitRequested) {
        result = -2;
    } else {
        if (!PumpAndClock())
            result = -2;
        if (m_screens.empty()) {
            result = -2;
        } else if (result != -2) {
            // Taken after the pump, as a dispatched message may have changed the stack.
            CScreen* top = m_screens.back();
            top->Tick();
            result = top->Update();
        }
    }
    CollectDirty();
    Begin3D();
    RenderScreens();
    End3D();
    DrawCursor();
    PresentFrame();
    return result;
}

void CScreenList::PresentFrame() {
    // The copy takes the clip region's rectangles; a whole redraw collects none, so it copies
    // the whole logical screen.
    if (FullRedraw())
        dod_AddClipRect_4i(0, 0, g_ScreenWidth, g_ScreenHeight);
    // The previous source and destination are kept and put back after the copy, so later drawing
    // goes where it went before.
    const intptr_t source = dod_SetRenderSource(-1);
    const intptr_t dest = dod_SetRenderDest(-3);
    dod_Blt_RC(0);
    dod_SetRenderSource(source);
    dod_SetRenderDest(dest);
    dod_SwapBuffer(2);

    // Ctrl+S: a screenshot, whose time is kept out of the frame clock.
    if (ConsumeKeyState(kvplat::VK_CONTROL) && ConsumeKeyState('S')) {
        // A held key's byte stays non-zero after ConsumeKeyState, so without these writes the next
        // frame would take another picture.
        KeyStateTable[kvplat::VK_CONTROL] = 0;
        KeyStateTable['S'] = 0;
        const uint32_t start = kvplat::TimeGetTime();
        std::error_code error;
        std::filesystem::create_directory(kvplat::ResolveDiskPath("grabs"), error);
        dod_GrabScreen(2, nullptr);
        g_PausedTime += kvplat::TimeGetTime() - start;
    }

    // Only the buffer just presented is done with its areas; the others keep theirs until their
    // own turn. With three buffers the index would run 0, 1, 2, 0.
    dod_ResetClipper();
    if (!FullRedraw())
        g_CurrentBackBuffer = (g_CurrentBackBuffer + 1) % BACK_BUFFER_COUNT;
}
