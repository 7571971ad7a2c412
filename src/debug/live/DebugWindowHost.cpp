/*
 * Puts the debug page into a platform window, draws the menu strip above it and passes timer, key
 * and mouse messages on to the attached CDebugWnd. Invalidate posts one paint message; Paint then
 * draws the page, the strip and an open pop-up into a canvas and presents the finished pixels.
 * Clicks are tested against the boxes that the last paint stored, so the menu can be hit only
 * after it has been drawn. OpenDebugWindow and CloseDebugWindow keep a single host and window
 * pair, in which the window has to go before its host.
 */
#include "debug/live/DebugWindowHost.h"

#include <algorithm>
#include <string>

#include "platform/DisplayWindow.h"
#include "platform/WindowMessages.h"

namespace {

constexpr uint32_t kMenuColour = 0xF0F0F0;
constexpr uint32_t kHighlight = 0xC8D8F0;
constexpr uint32_t kGreyText = 0x808080;
constexpr int32_t kCaptionPad = 8;
constexpr int32_t kPopupPad = 16;

// The host of each live debug window, for the window procedure.
std::vector<CDebugWindowHost*>& Hosts() {
    // The pointers do not own their hosts. CreateFrameWindow adds a host and DestroyWindow removes
    // it, which keeps the list free of destroyed ones.
    static std::vector<CDebugWindowHost*> hosts;
    return hosts;
}

intptr_t DebugWindowProc(kvplat::DisplayWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Returns straight after the call, so the loop does not go on over a list that the handler may
    // have changed. A window without a registered host gets 0.
    for (CDebugWindowHost* host : Hosts())
        if (host->GetWindow() == window)
            return host->HandleMessage(message, wParam, lParam);
    return 0;
}

// A caption as the strip shows it: the mnemonic marks left out.
std::string Shown(const char* caption) {
    std::string text;
    // A null caption gives an empty text. Each mark is dropped by itself, so "A&b" becomes "Ab"
    // and a doubled mark disappears entirely.
    for (const char* p = caption; p && *p; ++p)
        if (*p != '&')
            text += *p;
    return text;
}

}  // namespace

CDebugWindowHost::~CDebugWindowHost() { DestroyWindow(); }

bool CDebugWindowHost::CreateFrameWindow(const char* title, uint32_t) {
    // A host has at most one window; a second call fails and leaves the first one as it is.
    if (m_window)
        return false;
    m_window = kvplat::CreateDisplayWindow(title, kStartWidth, kStartHeight);
    if (!m_window)
        return false;
    kvplat::SetWindowFollowsSize(m_window, true);
    kvplat::SetWindowProc(m_window, &DebugWindowProc);
    // Registered only after the window exists, so a failed creation leaves nothing in the list.
    Hosts().push_back(this);
    return true;
}

void CDebugWindowHost::MoveToCornerAndShow() {
    if (!m_window)
        return;
    kvplat::SetWindowPosition(m_window, 0, 0);
    kvplat::ShowDisplayWindow(m_window, true);
    Invalidate();
}

uint32_t CDebugWindowHost::SetTimer(uint32_t id, uint32_t periodMs) {
    return kvplat::SetWindowTimer(m_window, id, periodMs);
}

void CDebugWindowHost::KillTimer(uint32_t id) { kvplat::KillWindowTimer(m_window, id); }

void CDebugWindowHost::Invalidate() {
    // m_dirty means that a paint message is already on its way, so several changes before the next
    // paint post only one.
    if (!m_window || m_dirty)
        return;
    m_dirty = true;
    kvplat::PostWindowMessage(m_window, kvplat::WM_PAINT, 0, 0);
}

void CDebugWindowHost::ShowCursor(bool show) { kvplat::ShowSystemCursor(show); }

void CDebugWindowHost::DestroyWindow() {
    if (!m_window)
        return;
    // Taken off the list before the window is destroyed, so messages sent during the destruction
    // no longer reach this host.
    std::erase(Hosts(), this);
    kvplat::DestroyDisplayWindow(m_window);
    m_window = nullptr;
    // Without this, a window created later on the same host would find the flag still set and post
    // no paint message.
    m_dirty = false;
}

// Paints at once instead of waiting for the posted message. That message is not withdrawn, and it
// paints again when it arrives.
bool CDebugWindowHost::PaintIfNeeded() {
    if (!m_dirty)
        return false;
    Paint();
    return true;
}

intptr_t CDebugWindowHost::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!m_wnd)
        return 0;
    switch (message) {
    case kvplat::WM_TIMER: m_wnd->OnTimer(static_cast<uint32_t>(wParam)); break;
    case kvplat::WM_PAINT: Paint(); break;
    // The new size need not be stored, because Paint asks for the client size each time.
    case kvplat::WM_SIZE: Invalidate(); break;
    case kvplat::WM_NCHITTEST: m_wnd->OnNcHitTest(); break;
    case kvplat::WM_KEYDOWN:
        m_wnd->OnKeyDown(static_cast<uint32_t>(wParam), uint32_t(lParam) & 0xFFFFu);
        break;
    case kvplat::WM_LBUTTONDOWN:
        // The position is packed as x in the low and y in the high 16 bits. The signed casts keep
        // coordinates left of or above the window negative: 0xFFFF becomes -1.
        Click(static_cast<int16_t>(lParam & 0xFFFF), static_cast<int16_t>((lParam >> 16) & 0xFFFF));
        break;
    default: break;  // the window has no system menu: a close goes nowhere
    }
    return 0;
}

CDebugWindowHost::Box CDebugWindowHost::CaptionBox(int popup) const {
    // Before the first paint m_captions is empty, so the index check also covers clicks and calls
    // that come too early.
    return popup >= 0 && popup < static_cast<int>(m_captions.size()) ? m_captions[size_t(popup)] : Box{};
}

CDebugWindowHost::Box CDebugWindowHost::ItemBox(int popup, int item) const {
    const Box caption = CaptionBox(popup);
    const int32_t width =
        popup >= 0 && popup < static_cast<int>(m_popupWidths.size()) ? m_popupWidths[size_t(popup)] : 0;
    // With a line height of 16 the strip is 22 high and each item 20, so item 2 spans y = 62 to
    // 82.
    const int32_t top = m_stripHeight + item * (m_lineHeight + 4);
    return {caption.left, top, caption.left + width, top + m_lineHeight + 4};
}

void CDebugWindowHost::Click(int32_t x, int32_t y) {
    if (!Menu())
        return;
    // A modal dialog takes the clicks on the page; the menu does nothing meanwhile.
    if (m_wnd->GetActiveDialog()) {
        m_openPopup = -1;
        // The page's coordinates start below the strip: with a strip of 22, a click at y = 50
        // reaches it as 28. Clicks on the strip are dropped here.
        if (y >= m_stripHeight)
            m_wnd->OnLButtonDown(x, y - m_stripHeight);
        Invalidate();
        return;
    }
    // The open pop-up is remembered and closed first, so any click closes it unless a caption
    // opens one again. A click on the caption of the open pop-up leaves it closed.
    const int open = m_openPopup;
    m_openPopup = -1;
    for (int p = 0; p < kDebugMenuPopups; ++p)
        if (CaptionBox(p).Contains(x, y))
            m_openPopup = p == open ? -1 : p;
    // Items count only when a pop-up was open and no caption was hit. Entries without a caption
    // are separators and cannot be chosen.
    if (open >= 0 && m_openPopup < 0 && y >= m_stripHeight) {
        const DebugMenuPopup& popup = Menu()[open];
        for (int i = 0; i < popup.count; ++i)
            if (popup.items[i].caption && ItemBox(open, i).Contains(x, y))
                m_wnd->OnCommand(popup.items[i].id);  // a disabled item does nothing
    }
    Invalidate();
}

void CDebugWindowHost::PaintMenu() {
    if (!Menu())
        return;
    // Paint has moved the origin below the strip for the page; the menu is drawn in window
    // coordinates.
    m_canvas.SetOrigin(0, 0);
    int32_t width = 0, height = 0;
    kvplat::GetClientSize(m_window, &width, &height);
    m_canvas.FillRect(0, 0, width, m_stripHeight, kMenuColour);
    m_canvas.SetPenColor(kGreyText);
    m_canvas.Line(0, m_stripHeight - 1, width, m_stripHeight - 1);
    // Click and ItemBox read these boxes later, so they are rebuilt with each paint to match what
    // is on the screen.
    m_captions.assign(kDebugMenuPopups, Box{});
    m_popupWidths.assign(kDebugMenuPopups, 0);
    int32_t x = 4;
    for (int p = 0; p < kDebugMenuPopups; ++p) {
        const std::string caption = Shown(Menu()[p].caption);
        const int32_t w = m_canvas.TextWidth(caption.c_str()) + 2 * kCaptionPad;
        m_captions[size_t(p)] = {x, 0, x + w, m_stripHeight};
        if (p == m_openPopup)
            m_canvas.FillRect(x, 0, w, m_stripHeight - 1, kHighlight);
        m_canvas.SetTextColour(CLiveDebugCanvas::kTextColour);
        m_canvas.TextOut(x + kCaptionPad, (m_stripHeight - m_lineHeight) / 2, caption.c_str());
        // Measured for every pop-up, not just the open one, so m_popupWidths is complete after
        // each paint.
        int32_t widest = 0;
        for (int i = 0; i < Menu()[p].count; ++i)
            if (Menu()[p].items[i].caption)
                widest = std::max(widest, m_canvas.TextWidth(Shown(Menu()[p].items[i].caption).c_str()));
        m_popupWidths[size_t(p)] = widest + 2 * kPopupPad;
        x += w;
    }
    if (m_openPopup < 0)
        return;
    const DebugMenuPopup& popup = Menu()[m_openPopup];
    // For a pop-up without items the last index is -1, whose box ends where the first begins, so
    // the background gets a height of 0.
    const Box first = ItemBox(m_openPopup, 0), last = ItemBox(m_openPopup, popup.count - 1);
    m_canvas.FillRect(first.left, first.top, first.right - first.left, last.bottom - first.top, kMenuColour);
    m_canvas.SetPenColor(kGreyText);
    m_canvas.Line(first.left, first.top, first.left, last.bottom);
    m_canvas.Line(first.right - 1, first.top, first.right - 1, last.bottom);
    m_canvas.Line(first.left, last.bottom, first.right, last.bottom);
    for (int i = 0; i < popup.count; ++i) {
        const Box box = ItemBox(m_openPopup, i);
        const DebugMenuItem& item = popup.items[i];
        // A separator takes a full item's height, with its line through the middle.
        if (!item.caption) {
            m_canvas.Line(box.left + 4, (box.top + box.bottom) / 2, box.right - 4,
                          (box.top + box.bottom) / 2);
            continue;
        }
        m_canvas.SetTextColour(m_wnd->IsCommandEnabled(item.id) ? CLiveDebugCanvas::kTextColour : kGreyText);
        m_canvas.TextOut(box.left + kPopupPad, box.top + 2, Shown(item.caption).c_str());
    }
    m_canvas.SetTextColour(CLiveDebugCanvas::kTextColour);
}

void CDebugWindowHost::Paint() {
    // Cleared before anything is drawn, so an Invalidate call from the page's OnPaint posts a new
    // message instead of being lost.
    m_dirty = false;
    if (!m_window || !m_wnd)
        return;
    int32_t width = 0, height = 0;
    kvplat::GetClientSize(m_window, &width, &height);
    if (!m_canvas.Begin(width, height))
        return;
    // The line height is asked for after Begin, and both heights are stored for the hit tests in
    // Click and ItemBox.
    m_lineHeight = m_canvas.LineHeight();
    m_stripHeight = m_lineHeight + 6;
    // The page below the strip, the strip and an open pop-up over it.
    m_canvas.SetOrigin(0, m_stripHeight);
    m_canvas.SetPenColor(0);
    m_wnd->OnPaint(m_canvas);
    PaintMenu();
    // The finished frame is presented in one go with the size that Begin was given.
    m_canvas.End(&m_frame);
    kvplat::PresentWindowPixels(m_window, m_frame.data(), width, height);
}

namespace {
// Members are destroyed in reverse order, so at program exit the window goes before the host it
// still uses. Keep the host declared first.
struct OpenWindow {
    std::unique_ptr<CDebugWindowHost> host;
    std::unique_ptr<CDebugWnd> window;
};
OpenWindow& Open() {
    static OpenWindow open;
    return open;
}
}  // namespace

CDebugWnd* OpenDebugWindow() {
    OpenWindow& open = Open();
    // A second call returns the window that is already open.
    if (open.window)
        return open.window.get();
    auto host = std::make_unique<CDebugWindowHost>();
    auto window = std::make_unique<CDebugWnd>();
    // The host must know its window before Create, so that messages arriving during creation are
    // delivered. The pair is stored only on success; on failure the locals are released, again
    // window first.
    host->Attach(window.get());
    if (!window->Create(host.get()))
        return nullptr;
    open.host = std::move(host);
    open.window = std::move(window);
    return open.window.get();
}

void CloseDebugWindow() {
    OpenWindow& open = Open();
    // With nothing open, both resets do nothing.
    open.window.reset();  // kills the timer and closes the window through the host
    open.host.reset();
}

// Null while no debug window is open; the pointer is valid only until CloseDebugWindow.
CDebugWindowHost* GetDebugWindowHost() { return Open().host.get(); }
