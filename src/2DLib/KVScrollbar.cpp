/*
 * Keeps a scroll position between 0 and content minus page and ties it to the place of a thumb on
 * a track. Arrow clicks and thumb drags are polled in Tick, and releases on the track arrive
 * through OnMouse. UpdateThumb turns the position into the thumb's y, while a drag in Tick does
 * the reverse. LoadFromIni has to come before Setup, because the layout is computed from the
 * buttons' sizes. The owner then polls GetScrollPosition to learn of movement.
 */
#include "2DLib/KVScrollbar.h"

#include "2DLib/Graphics.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/Timer2D.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CKVScrollbar::CKVScrollbar() : CDrawable("CKVScrollbar") { Reset(); }

CKVScrollbar::~CKVScrollbar() = default;

std::string CKVScrollbar::GetClassName() const { return "CKVScrollbar"; }

// The screen pointer is dropped here too, so a later RemoveFromScreen falls back to the top
// screen.
void CKVScrollbar::Reset() {
    CDrawable::Reset();
    m_scrollable = false;
    m_content = m_track = m_position = m_page = m_step = m_lastReported = 0;
    m_textureId = -1;
    m_up.Reset();
    m_down.Reset();
    m_thumb.Reset();
    m_stepsPerPage = 0;
    m_screen = nullptr;
}

bool CKVScrollbar::LoadFromIni(const char* file, int32_t index) {
    const std::string ownFile = LayoutFileOrDefault(file);
    file = ownFile.c_str();
    char section[32];
    std::snprintf(section, sizeof section, "KVSCROLLBAR%u", static_cast<uint32_t>(index));
    const int32_t up = g_IniCache.GetInt(section, "UpButtonID", 0, file);
    const int32_t down = g_IniCache.GetInt(section, "DownButtonID", 0, file);
    const int32_t thumb = g_IniCache.GetInt(section, "ScrollButtonID", 0, file);
    const std::string files = ReadLayoutString(section, "Files", kDefaultLayoutFile, file);
    const char* buttons = files.c_str();
    // A button loads always; one whose motion failed stays hidden.
    const auto load = [&](CViperButton& button, int32_t number) {
        return button.LoadFromIni(buttons, number) && button.IsVisible();
    };
    // Loading stops at the first failure; buttons loaded before it keep their new data, and the
    // old texture id stays.
    if (!load(m_down, down) || !load(m_up, up) || !load(m_thumb, thumb))
        return false;
    const int32_t texture = g_IniCache.GetInt(section, "BackgroundTexID", 0, file);
    if (g_TextureRegistry.Find(texture) == nullptr)
        return false;
    m_textureId = texture;
    return true;
}

bool CKVScrollbar::SaveToIni(const char*, int32_t) { return false; }

int32_t CKVScrollbar::MaxPosition() const { return m_content > m_page ? m_content - m_page : 0; }

// The base version is named explicitly because this class's own InvalidateRect does nothing.
void CKVScrollbar::MarkDirty() { CDrawable::InvalidateRect({0, 0, GetWidth(), GetHeight()}); }

void CKVScrollbar::InvalidateRect(const DodRect&) {}

// Does no range check: callers pass a position already limited to 0 .. MaxPosition().
void CKVScrollbar::MoveTo(int32_t position) {
    m_position = position;
    UpdateThumb();
    MarkDirty();
}

// The rectangle's height is the page. With top 100, bottom 300 and arrows 20 high, the page is 200
// and the track 160; a step of 30 gives 6 steps per page. The rectangle's right edge is not used.
void CKVScrollbar::Setup(const DodRect& rect, int32_t content, int32_t step, CScreen* screen) {
    // A step below 1 would never move and would divide the page by zero.
    if (step < 1)
        step = 1;
    m_position = 0;
    m_lastReported = 0;
    m_step = step;
    m_page = rect.bottom - rect.top;
    m_stepsPerPage = m_page / step;
    m_content = content;
    m_track = m_page - m_up.GetHeight() - m_down.GetHeight();
    // Content exactly as tall as the page does not scroll.
    m_scrollable = m_page < content;

    if (screen == nullptr)
        screen = g_ScreenList.GetTopScreen();
    if (screen != nullptr) {
        // The bar and its buttons lie at their own positions inside the screen.
        for (CDrawable* child : {static_cast<CDrawable*>(this), static_cast<CDrawable*>(&m_up),
                                 static_cast<CDrawable*>(&m_down), static_cast<CDrawable*>(&m_thumb)}) {
            screen->RemoveChild(child);
            screen->AddChildXYZ(child, 0, 0, 0);
        }
    }
    m_screen = screen;

    // Each part is centred on rect.left: a thumb 16 wide at left 400 starts at x 392.
    m_thumb.SetPosition(rect.left - m_thumb.GetWidth() / 2, rect.top + m_up.GetHeight(), 0);
    m_thumb.SetDraggable(true);
    m_thumb.SetDragThreshold(1);
    m_up.SetPosition(rect.left - m_up.GetWidth() / 2, rect.top, 0);
    m_down.SetPosition(rect.left - m_down.GetWidth() / 2, rect.bottom - m_down.GetHeight(), 0);
    // The bar takes the widest button's width, so its area covers all three buttons sideways.
    const int32_t widest = std::max({m_up.GetWidth(), m_down.GetWidth(), m_thumb.GetWidth()});
    SetPosition(rect.left - widest / 2, rect.top, 0);
    CDrawable::SetSize(widest, m_page, 0);

    // The thumb can travel only the track less its own height: 160 - 30 = 130.
    m_thumb.SetTrack(m_track - m_thumb.GetHeight());
    SetVisible(true);
    // Needs the bar's own position set above, since the thumb's y is computed from GetY().
    UpdateThumb();
    MarkDirty();
}

void CKVScrollbar::ScrollUp(int32_t amount) {
    if (!m_scrollable || m_position <= 0)
        return;
    MoveTo(std::max(0, m_position - amount));
}

void CKVScrollbar::ScrollDown(int32_t amount) {
    const int32_t last = MaxPosition();
    if (!m_scrollable || m_position >= last)
        return;
    // The sum is made in 64 bits so that a very large amount cannot overflow before it is limited.
    MoveTo(int32_t(std::min<int64_t>(last, int64_t{m_position} + amount)));
}

void CKVScrollbar::SetContentSize(int32_t size) {
    m_content = size;
    m_scrollable = m_page < size;
    // With page 200 and position 300, shrinking the content to 400 pulls the position back to 200;
    // content of 150 gives 0.
    if (int64_t{size} < int64_t{m_page} + m_position)
        m_position = std::max(0, size - m_page);
    UpdateThumb();
    MarkDirty();
}

// A position out of range is ignored rather than clamped, and an unchanged one causes no redraw.
void CKVScrollbar::SetScrollPosition(int32_t position) {
    // Beyond content - page the thumb would leave its track.
    if (position < 0 || position > MaxPosition() || position == m_position)
        return;
    MoveTo(position);
}

int32_t CKVScrollbar::GetScrollPosition(bool* changed) {
    if (changed != nullptr)
        *changed = m_position != m_lastReported;
    // Updated even when changed is null, so such a call also uses up the change report;
    // PeekScrollPosition does not.
    m_lastReported = m_position;
    return m_position;
}

// Maps the position linearly onto the thumb's travel. Content 500, page 200 and position 150 give
// the fraction 0.5; with a travel of 130, an up arrow 20 high and the bar at y 100, the thumb goes
// to 20 + 100 + 65 = 185.
void CKVScrollbar::UpdateThumb() {
    const int32_t range = m_content - m_page;
    double fraction = 0.0;
    if (m_position != 0 && range > 0)
        fraction = double(m_position) / double(range);
    Point3 at{};
    m_thumb.GetPosition(&at);
    const int32_t y = m_up.GetHeight() + GetY() + int32_t(double(m_track - m_thumb.GetHeight()) * fraction);
    if (y == at.y)
        return;
    // The thumb's old place is drawn again too.
    m_thumb.Invalidate();
    if (m_screen != nullptr)
        g_ScreenList.InvalidateDrawable({m_screen->GetX(), m_screen->GetY(), 0}, &m_thumb);
    m_thumb.SetPosition(at.x, y, at.z);
    m_thumb.Invalidate();
}

void CKVScrollbar::RemoveFromScreen() {
    CScreen* screen = m_screen ? m_screen : g_ScreenList.GetTopScreen();
    if (screen != nullptr)
        for (CDrawable* child : {static_cast<CDrawable*>(&m_up), static_cast<CDrawable*>(&m_down),
                                 static_cast<CDrawable*>(&m_thumb), static_cast<CDrawable*>(this)})
            screen->RemoveChild(child);
    m_screen = nullptr;
}

// Evaluation stops at the first true test, so the later buttons are not asked in that call. Tick
// polls the same WasClicked flags.
bool CKVScrollbar::IsDragging() {
    return m_down.WasClicked() || m_up.WasClicked() || m_thumb.WasClicked() || m_thumb.IsDragged() ||
           m_state == kStatePressed;
}

void CKVScrollbar::Tick() {
    const int32_t last = MaxPosition();
    // When the down arrow moves the bar, the up arrow is not asked in this tick.
    if (m_down.WasClicked() && m_scrollable && m_position < last)
        MoveTo(int32_t(std::min<int64_t>(last, int64_t{m_position} + m_step)));
    else if (m_up.WasClicked() && m_scrollable && m_position > 0)
        MoveTo(std::max(0, m_position - m_step));
    if (!m_thumb.IsDragged())
        return;
    // The thumb follows the pointer; a track no longer than the thumb leaves nothing to scroll.
    const int32_t free = m_track - m_thumb.GetHeight();
    int32_t position = 0;
    // The inverse of UpdateThumb: a thumb at y 185 under a bar at 100 and an arrow of 20 has moved
    // 65 of 130, so a range of 300 gives 150.
    if (free > 0 && m_scrollable)
        position = int32_t(double(m_content - m_page) * double(m_thumb.GetY() - GetY() - m_up.GetHeight()) /
                           double(free));
    // Set directly instead of through MoveTo, whose UpdateThumb would shift the dragged thumb to a
    // rounded place.
    m_position = std::clamp(position, 0, last);
    MarkDirty();
}

void CKVScrollbar::OnMouse(const Point3& point, int32_t code) {
    CDrawable::OnMouse(point, code);
    // The state is read after the base class has handled the event, so the order of these two
    // steps matters.
    if (code != kMouseLeftReleased || m_state != kStateHover || !m_scrollable)
        return;
    const int32_t top = m_thumb.GetY();
    const int32_t bottom = top + m_thumb.GetHeight();
    // A release level with the thumb, both edges included, does nothing.
    if (point.y > bottom)
        ScrollDown(m_page);
    else if (point.y < top)
        ScrollUp(m_page);
}

bool CKVScrollbar::SetVisible(bool visible) {
    const bool old = CDrawable::SetVisible(visible);
    // The buttons are told even when the bar's own visibility stays the same; only the redraw
    // depends on a change.
    m_up.SetVisible(visible);
    m_down.SetVisible(visible);
    m_thumb.SetVisible(visible);
    if (old != visible)
        MarkDirty();
    return old;
}

void CKVScrollbar::Draw(intptr_t target, Point3 origin) {
    Point3 position{};
    GetPosition(&position);
    const int32_t x0 = origin.x + position.x;
    const int32_t top = origin.y + position.y;
    const DodRect rect{x0, top, x0 + GetWidth(), top + GetHeight()};
    CMemoryTexture* image = nullptr;
    TexRect tile{};
    // A tile height of zero or less must stop here, or the tiling loop below would never reach its
    // end.
    if (!m_shown || !dod_IsRectInClippingRegion(&rect) ||
        !g_TextureRegistry.GetSubTexture(m_textureId, 0, &image, &tile) || tile.height <= 0)
        return;
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    const int32_t x = x0 + (GetWidth() - tile.width) / 2;
    // Tiling starts at the bar's top, behind the up arrow, and stops where the down arrow begins.
    // A bar 200 high with an arrow of 20 leaves 180 rows: tiles of 64 fill 128, and the last is
    // cut to 52.
    const int32_t end = top + GetHeight() - m_down.GetHeight();
    int32_t y = top;
    for (; y + tile.height <= end; y += tile.height)
        dod_DrawBitmapRect(tile.x, tile.y, x, y, tile.width, tile.height);
    if (y < end)
        dod_DrawBitmapRect(tile.x, tile.y, x, y, tile.width, end - y);
    // The render state is global to the library, so the values saved above are put back for the
    // next drawer.
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
    dod_SetRenderSource(oldSource);
}

void CKVScrollbar::DrawWithButtons(intptr_t target, Point3 origin) {
    // The background goes first so that the buttons are painted over it, the thumb last.
    Draw(target, origin);
    m_up.Draw(target, origin);
    m_down.Draw(target, origin);
    m_thumb.Draw(target, origin);
}
