/*
 * Implements a vertical scrollbar and a status bar that shows a value as a filled strip or a
 * marker. In the scrollbar, mouse, key and timer input work out a new position and hand it to
 * MoveTo, which limits it, places the parts again through Layout and tells the listener. A held
 * arrow takes its first step in OnMouse and the following ones in Tick, so Tick has to be called
 * regularly. The status bar derives its fill rectangle and marker in Recompute whenever value,
 * range, size, type or an animation changes, and Draw only uses the stored results. Both bars put
 * the render state they change back after drawing.
 */
#include "2DLib/SGL2DScrollbar.h"

#include "2DLib/FilledRect.h"
#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr uint32_t kVkUp = 38;
constexpr uint32_t kVkDown = 40;
constexpr uint32_t kLight = 0xFFAAAAAAu;
constexpr uint32_t kDark = 0xFF000000u;
// The wait before a held arrow starts to repeat, in the units of g_FrameDelta. Later steps wait
// 1000 / m_repeatRate instead.
constexpr int32_t kRepeatStart = 100;

// A negative id means no texture and is turned down before the registry is asked. The rectangle is
// meaningful only when the result is true.
bool SubRect(int32_t id, int32_t index, TexRect* rect) {
    CMemoryTexture* image = nullptr;
    return id >= 0 && g_TextureRegistry.GetSubTexture(id, index, &image, rect);
}

}  // namespace

// ---- CSGL2DScrollbar ----

CSGL2DScrollbar::CSGL2DScrollbar() : CDrawable("CSGL2DScrollbar") { Reset(); }

CSGL2DScrollbar::~CSGL2DScrollbar() = default;

std::string CSGL2DScrollbar::GetClassName() const { return "CSGL2DScrollbar"; }

// The listener is dropped as well, so an owner has to attach it again after a reset. The parts are
// not placed here; the next setter that runs Layout does that.
void CSGL2DScrollbar::Reset() {
    CDrawable::Reset();
    m_range = 0;
    m_pos = 0;
    m_page = 1;
    m_pageStartLimit = 0;
    m_widthLimit = 1;
    m_up = m_track = m_down = m_thumb = TextureRef{};
    m_thumbSize = {20, 20, 0};
    m_arrowSize = {};
    m_arrowHit = 0;
    m_repeatRate = 10;
    m_countdown = kRepeatStart;
    m_repeating = m_dragging = false;
    m_thumbColour = 0xFF808080u;
    m_activeThumbColour = 0xFFFFFFFFu;
    m_decoration = 0;
    m_dragStart = {};
    m_listener = nullptr;
}

// A scrollbar is neither read from nor written to a layout file; its owner sets it up through the
// setters.
bool CSGL2DScrollbar::LoadFromIni(const char*, int32_t) { return false; }
bool CSGL2DScrollbar::SaveToIni(const char*, int32_t) { return false; }

// Arrows, track and thumb are placed relative to the bar's size, so a new size moves them all.
void CSGL2DScrollbar::SetSize3(const Point3& size) {
    CDrawable::SetSize3(size);
    Layout();
}

// Zero is allowed and means there is nothing to scroll. The page limit is the last start that
// still shows a full page: range 50 with page 10 gives 40, and a page as long as the range or
// longer gives 0.
bool CSGL2DScrollbar::SetRange(int32_t range) {
    if (range < 0)
        return false;
    m_range = range;
    m_pageStartLimit = range - m_page >= 1 ? range - m_page : 0;
    Layout();
    return true;
}

// Refuses a position outside 0..range instead of limiting it, and both ends are valid. The
// listener hears of it only when the position changes.
bool CSGL2DScrollbar::SetPos(int32_t position) {
    if (position < 0 || position > m_range)
        return false;
    MoveTo(position);
    // MoveTo returns early for an unchanged position, so this call makes sure that the parts are
    // placed in that case too.
    Layout();
    return true;
}

// The thumb's size and place do not depend on the page, so no Layout is needed.
bool CSGL2DScrollbar::SetPageSize(int32_t page) {
    if (page < 1)
        return false;
    m_page = page;
    m_pageStartLimit = std::max(m_range - m_page, 0);
    return true;
}

// One past the last visible entry, never beyond the range: start 0 with page 10 and range 5 gives
// 5.
int32_t CSGL2DScrollbar::GetPageEnd() const { return std::min(GetPageStart() + m_page, m_range); }

// Limits the start instead of refusing it: with range 50 and page 10 a start of 45 becomes 40. The
// position is written directly, so the listener is not called, unlike with SetPos.
void CSGL2DScrollbar::SetPageStart(int32_t start) {
    const int32_t limit = std::max(m_range - m_page, 0);
    m_pos = std::clamp(start, 0, limit);
    Layout();
}

// Compared with the width at the time of the call, so set the size first.
bool CSGL2DScrollbar::SetWidthLimit(int32_t limit) {
    if (limit > GetWidth())
        return false;
    m_widthLimit = limit;
    return true;
}

// Hands back the previous colour, so a caller can restore it later.
uint32_t CSGL2DScrollbar::SetThumbColor(uint32_t colour) { return std::exchange(m_thumbColour, colour); }

uint32_t CSGL2DScrollbar::SetActiveThumbColor(uint32_t colour) {
    return std::exchange(m_activeThumbColour, colour);
}

void CSGL2DScrollbar::SetThumbSize(const Point3& size) {
    m_thumbSize = size;
    Layout();
}

void CSGL2DScrollbar::SetArrowSize(const Point3& size) {
    m_arrowSize = size;
    Layout();
}

// The thumb takes the size of the sub-rectangle, and a bar narrower than that is widened. When the
// texture is not found the old one is dropped and the thumb becomes a block as wide as the bar and
// 20 high.
bool CSGL2DScrollbar::SetThumbTexture(int32_t id, int32_t index) {
    TexRect rect;
    const bool found = SubRect(id, index, &rect);
    if (found) {
        m_thumb = {id, index};
        m_thumbSize = {rect.width, rect.height, 0};
        // The base class method is called directly, so Layout runs once at the end, when all sizes
        // are known.
        if (GetWidth() < rect.width)
            CDrawable::SetSize3({rect.width, GetHeight(), m_size.z});
    } else {
        m_thumb = {};
        m_thumbSize = {GetWidth(), 20, 0};
    }
    Layout();
    return found;
}

// All three textures are found or none is used, so the bar never mixes old and new parts. The size
// of the up arrow also serves for the down arrow, in placing as well as in hit tests; the two
// images should match.
bool CSGL2DScrollbar::SetTextures(int32_t upId, int32_t upIndex, int32_t trackId, int32_t trackIndex,
                                  int32_t downId, int32_t downIndex) {
    TexRect up, track, down;
    const bool found = SubRect(upId, upIndex, &up) && SubRect(trackId, trackIndex, &track) &&
                       SubRect(downId, downIndex, &down);
    if (found) {
        m_up = {upId, upIndex};
        m_track = {trackId, trackIndex};
        m_down = {downId, downIndex};
        m_arrowSize = {up.width, up.height, 0};
        if (GetWidth() < up.width)
            CDrawable::SetSize3({up.width, GetHeight(), m_size.z});
    } else {
        m_up = m_track = m_down = TextureRef{};
        m_arrowSize = {};
    }
    Layout();
    return found;
}

// Places the parts relative to the bar's top left corner; every change of size, range or position
// has to end here. With height 200, arrows 20 high and a thumb 20 high the thumb can travel 140
// pixels, so position 25 of 100 puts it at 35 + 20 = 55. The product is formed in 64 bits so that
// a large range does not overflow, and an empty range is handled apart to avoid dividing by zero.
void CSGL2DScrollbar::Layout() {
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    const int32_t arrowX = (w - m_arrowSize.x) / 2;
    m_upPos = {arrowX, 0, 0};
    m_downPos = {arrowX, h - m_arrowSize.y, 0};
    m_trackPos = {arrowX, m_arrowSize.y, 0};
    m_thumbPos.x = (w - m_thumbSize.x) / 2;
    if (m_range < 1)
        m_thumbPos.y = m_arrowSize.y;
    else
        m_thumbPos.y =
            int32_t(int64_t(std::max(h - 2 * m_arrowSize.y - m_thumbSize.y, 0)) * m_pos / m_range) +
            m_arrowSize.y;
    Invalidate();
}

// The common way for user input to change the position. Callers may pass a value out of bounds, as
// paging does. An unchanged position ends the call early, so a listener that sets the same
// position again causes no endless loop.
void CSGL2DScrollbar::MoveTo(int32_t position) {
    position = std::clamp(position, 0, m_range);
    if (position == m_pos)
        return;
    m_pos = position;
    Layout();
    // Called last, so the listener already sees the new position and the placed thumb.
    if (m_listener)
        m_listener->OnScrollChanged(this);
}

int32_t CSGL2DScrollbar::HitTestPart(const Point3& point) const { return HitTestPart3(point.x, point.y); }

// Coordinates are relative to the bar. Only the column covered by the thumb counts as above or
// below, and the thumb's own edges belong to the thumb. The arrows have no part of their own here:
// a point on the up arrow within that column counts as above. OnMouse tells arrows apart with its
// own test.
int32_t CSGL2DScrollbar::HitTestPart3(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return kScrollPartNone;
    const int32_t left = m_thumbPos.x;
    const int32_t right = m_thumbPos.x + m_thumbSize.x;
    const int32_t top = m_thumbPos.y;
    const int32_t bottom = m_thumbPos.y + m_thumbSize.y;
    if (x >= left && x <= right && y >= top && y <= bottom)
        return kScrollPartThumb;
    if (x > left && x < right)
        return y > bottom ? kScrollPartBelow : kScrollPartAbove;
    return kScrollPartNone;
}

// Turns one mouse event into a wanted position and passes it to MoveTo at the end, whatever branch
// was taken. Dragging and repeating are remembered between events until the button is released.
void CSGL2DScrollbar::OnMouse(const Point3& point, int32_t code) {
    CDrawable::OnMouse(point, code);
    const auto inside = [&](const Point3& at) {
        return point.x >= at.x && point.x < at.x + m_arrowSize.x && point.y >= at.y &&
               point.y < at.y + m_arrowSize.y;
    };
    // Worked out anew for each event. While an arrow is repeating, moving off it sets 0 and Tick
    // pauses; moving back lets it go on.
    m_arrowHit = inside(m_upPos) ? -1 : inside(m_downPos) ? 1 : 0;
    int32_t position = m_pos;
    if (code == kMouseLeftHeld) {
        // A drag that has begun goes on even when the pointer leaves the thumb or the bar.
        if (HitTestPart(point) == kScrollPartThumb || m_dragging) {
            if (!m_dragging) {
                // Remembers how far below the thumb's top it was grabbed: a press at y = 60 on a
                // thumb at 55 stores 5. Later events subtract this from the pointer's y.
                m_dragStart = {0, point.y - m_thumbPos.y, 0};
                m_dragging = true;
            }
            // Arrows that fill the bar leave no travel: the drag moves nothing.
            const int32_t travel = GetHeight() - 2 * m_arrowSize.y;
            if (travel > 0)
                position = int32_t(int64_t(point.y - m_dragStart.y) * m_range / travel);
        } else if (m_arrowHit != 0 && !m_repeating) {
            // The first step is taken at once. The flag keeps further held events from stepping
            // again, so the speed depends on Tick and not on how often the mouse reports.
            m_repeating = true;
            m_countdown = kRepeatStart;
            position += m_arrowHit;
        }
    } else if (code == kMouseLeftReleased) {
        // A release that ends a drag or an arrow press must not page as well, although the pointer
        // may be over the track.
        if (m_dragging || m_repeating) {
            m_dragging = m_repeating = false;
            m_arrowHit = 0;
            m_countdown = kRepeatStart;
        } else {
            // Paging happens on release, not on press. Near an end the step is cut short: position
            // 5 less a page of 10 becomes 0 in MoveTo.
            const int32_t part = HitTestPart(point);
            if (part == kScrollPartAbove)
                position -= m_page;
            else if (part == kScrollPartBelow)
                position += m_page;
        }
    }
    MoveTo(position);
}

// Repeats the step of a held arrow, at most once per call however long the frame was. With a rate
// of 10 the countdown is set to 1000 / 10 = 100 after each step, and time beyond the countdown is
// not carried over.
void CSGL2DScrollbar::Tick() {
    if (!m_repeating || m_arrowHit == 0)
        return;
    m_countdown -= int32_t(g_FrameDelta);
    if (m_countdown >= 0)
        return;
    // A rate of 0 never repeats.
    if (m_repeatRate == 0) {
        m_countdown = kRepeatStart;
        return;
    }
    m_countdown = 1000 / m_repeatRate;
    // Already at an end of the range the step is skipped, while the countdown goes on as long as
    // the arrow is held.
    const int32_t next = m_pos + m_arrowHit;
    if (next >= 0 && next <= m_range)
        MoveTo(next);
}

// The step follows from the key states, not from the key passed in. Down is asked first, and when
// it is taken the state of up is left unconsumed.
void CSGL2DScrollbar::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    CDrawable::OnKey(key, repeat, flags);
    int32_t next = m_pos;
    if (ConsumeKeyState(kVkDown))
        ++next;
    else if (ConsumeKeyState(kVkUp))
        --next;
    if (next >= 0 && next <= m_range)
        MoveTo(next);
}

// The textured look needs all four parts; if one is missing, Draw uses lines and a solid thumb for
// the whole bar.
bool CSGL2DScrollbar::TexturesSet() const {
    return m_up.id >= 0 && m_track.id >= 0 && m_down.id >= 0 && m_thumb.id >= 0;
}

// Draws a sub-rectangle at its own width and the given height, stretched only when the heights
// differ. A height of zero or less draws nothing, which happens to the track when the arrows fill
// the bar.
void CSGL2DScrollbar::DrawTexture(const TextureRef& ref, int32_t x, int32_t y, int32_t height) const {
    CMemoryTexture* image = nullptr;
    TexRect rect;
    if (!g_TextureRegistry.GetSubTexture(ref.id, ref.index, &image, &rect))
        return;
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
    if (height == rect.height)
        dod_DrawBitmapRect(rect.x, rect.y, x, y, rect.width, rect.height);
    else if (height > 0)
        dod_StretchBitmapRect(rect.x, rect.y, x, y, rect.width, rect.height, rect.width, height);
    dod_SetRenderSource(oldSource);
}

// Destination, blend mode and colour are saved first and put back at the end in reverse order, so
// what is drawn next finds them unchanged. A hidden bar returns before any of them is touched.
void CSGL2DScrollbar::Draw(intptr_t target, Point3 origin) {
    if (!m_shown)
        return;
    CDrawable::Draw(target, origin);
    const int32_t x = origin.x + m_position.x;
    const int32_t y = origin.y + m_position.y;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldBlend = dod_SetBlendMode(1);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    if (TexturesSet()) {
        TexRect rect;
        SubRect(m_up.id, m_up.index, &rect);
        DrawTexture(m_up, x + m_upPos.x, y + m_upPos.y, rect.height);
        // The track is stretched over the gap between the arrows: 160 pixels for a bar 200 high
        // with arrows of 20. The other parts keep their own height.
        DrawTexture(m_track, x + m_trackPos.x, y + m_trackPos.y, m_downPos.y - m_trackPos.y);
        SubRect(m_down.id, m_down.index, &rect);
        DrawTexture(m_down, x + m_downPos.x, y + m_downPos.y, rect.height);
        SubRect(m_thumb.id, m_thumb.index, &rect);
        DrawTexture(m_thumb, x + m_thumbPos.x, y + m_thumbPos.y, rect.height);
    } else {
        // Lines end on the last pixel inside the bar, hence the minus one.
        const int32_t right = x + GetWidth() - 1;
        const int32_t bottom = y + GetHeight() - 1;
        dod_SetConstantColor(kLight);
        DrawScreenLine(x, y, right, y);
        DrawScreenLine(right, y, right, bottom);
        DrawScreenLine(right, bottom, x, bottom);
        DrawScreenLine(x, bottom, x, y);
        if (m_arrowSize.x > 2 && m_arrowSize.y > 2) {
            // Triangles inside a one-pixel inset: the up arrow points up, the down arrow down.
            const int32_t aw = m_arrowSize.x - 2;
            const int32_t ah = m_arrowSize.y - 2;
            const int32_t ux = x + m_upPos.x + 1;
            const int32_t uy = y + m_upPos.y + 1;
            dod_SetConstantColor(kLight);
            DrawScreenLine(ux, uy + ah - 1, ux + aw - 1, uy + ah - 1);
            DrawScreenLine(ux, uy + ah - 1, ux + aw / 2, uy);
            dod_SetConstantColor(kDark);
            DrawScreenLine(ux + aw / 2, uy, ux + aw - 1, uy + ah - 1);
            const int32_t dx = x + m_downPos.x + 1;
            const int32_t dy = y + m_downPos.y + 1;
            dod_SetConstantColor(kLight);
            DrawScreenLine(dx, dy, dx + aw - 1, dy);
            dod_SetConstantColor(kDark);
            DrawScreenLine(dx, dy, dx + aw / 2, dy + ah - 1);
            DrawScreenLine(dx + aw / 2, dy + ah - 1, dx + aw - 1, dy);
        }
        const int32_t tx = x + m_thumbPos.x;
        const int32_t ty = y + m_thumbPos.y;
        const int32_t tw = m_thumbSize.x;
        const int32_t th = m_thumbSize.y;
        // Keeps the fill clear of the border lines, except on a thumb too small to spare the
        // pixels.
        const int32_t inset = tw >= 6 && th >= 5 ? 1 : 0;
        dod_SetConstantColor(m_active ? m_activeThumbColour : m_thumbColour);
        // The solid fill is drawn with no source image set; the previous source is put back right
        // after it.
        const intptr_t oldSource = dod_SetRenderSource(0);
        dod_FillSolidRect(tx + inset, ty + inset, tw - 1 - 2 * inset, th - 2 * inset);
        dod_SetRenderSource(oldSource);
        // Light on the left and top, dark on the right and bottom, which makes the thumb look
        // raised.
        dod_SetConstantColor(kLight);
        DrawScreenLine(tx, ty, tx + tw - 1, ty);
        DrawScreenLine(tx, ty, tx, ty + th - 1);
        dod_SetConstantColor(kDark);
        DrawScreenLine(tx + tw - 1, ty, tx + tw - 1, ty + th - 1);
        DrawScreenLine(tx, ty + th - 1, tx + tw - 1, ty + th - 1);
    }
    dod_SetConstantColor(oldColour);
    dod_SetBlendMode(oldBlend);
    dod_SetRenderDest(oldDest);
}

// ---- CSGL2DStatusBar ----

CSGL2DStatusBar::CSGL2DStatusBar() : CDrawable("CSGL2DStatusBar") { CSGL2DStatusBar::Reset(); }

CSGL2DStatusBar::~CSGL2DStatusBar() = default;

std::string CSGL2DStatusBar::GetClassName() const { return "CSGL2DStatusBar"; }

// The animations have to go before Recompute, which reads the size of the neutral one.
void CSGL2DStatusBar::Reset() {
    CDrawable::Reset();
    m_minimum = 0;
    m_maximum = 100;
    m_barValue = 0;
    m_type = kStatusHorizontal;
    for (auto& animation : m_animations)
        animation.reset();
    for (uint32_t& colour : m_colours)
        colour = 2;
    Recompute();
}

// The bar is reset before anything is checked, so a failed load leaves the defaults and not the
// former contents. Only a missing or unreadable size makes it fail.
bool CSGL2DStatusBar::LoadFromIni(const char* file, int32_t index) {
    const LayoutSection at = OpenLayoutSection(file, "STATUSBAR", index);
    const char* f = at.File();
    const char* section = at.name;
    Reset();
    const std::string size = ReadLayoutString(section, "Size", "", f);
    int32_t width = 1;
    int32_t height = 1;
    // One number is enough: "120" gives a bar 120 wide and 1 high. The %i format also takes
    // hexadecimal values written with 0x.
    if (size.empty() || std::sscanf(size.c_str(), "%i %i", &width, &height) < 1)
        return false;
    SetLayoutPos3(ReadLayoutPair(section, "Pos", "0 0", f, false, {}));
    for (int32_t state = 0; state < 4; ++state) {
        char key[16];
        std::snprintf(key, sizeof key, "AnimID%d", state);
        const int32_t animation = g_IniCache.GetInt(section, key, -1, f);
        // The result is not looked at: a state whose animation fails to load has none and is shown
        // by its colour in the filled types.
        if (animation != -1)
            SetStateAnimation(state, f, animation);
        std::snprintf(key, sizeof key, "Color%d", state);
        m_colours[state] = uint32_t(g_IniCache.GetInt(section, key, 2, f));
    }
    // Set without a Recompute of its own; the SetSize3 call further down brings the fill up to
    // date once type, range and animations are in place.
    m_type = PickLayoutWord(ReadLayoutString(section, "Type", "Horizontal", f).c_str(),
                            {{"HorizontalLeft", kStatusHorizontalLeft},
                             {"Vertical", kStatusVertical},
                             {"HorizontalMiddle", kStatusHorizontalMiddle},
                             {"VerticalMiddle", kStatusVerticalMiddle}},
                            kStatusHorizontal);
    const Point3 range = ReadLayoutPair(section, "Range", "0 100", f, false, {0, 100, 0});
    // A reversed range such as "100 0" is refused, and the 0..100 set by Reset stays.
    SetRange(range.x, range.y);
    SetSize3({width, height, 0});
    SetIniIndex(at.index);
    return true;
}

bool CSGL2DStatusBar::SaveToIni(const char*, int32_t) { return false; }

// The animation of the current state, the same one Draw shows, gets the event too.
void CSGL2DStatusBar::OnMouse(const Point3& point, int32_t code) {
    CDrawable::OnMouse(point, code);
    if (m_animations[StateIndex()])
        m_animations[StateIndex()]->OnMouse(point, code);
}

// Fill and marker are stored in pixels and have to follow the size.
void CSGL2DStatusBar::SetSize3(const Point3& size) {
    CDrawable::SetSize3(size);
    Recompute();
}

// Equal ends are allowed and give an empty range. The current value is pulled into the new range:
// 80 becomes 50 when the maximum drops to 50.
bool CSGL2DStatusBar::SetRange(int32_t minimum, int32_t maximum) {
    if (maximum < minimum)
        return false;
    m_minimum = minimum;
    m_maximum = maximum;
    m_barValue = std::clamp(m_barValue, minimum, maximum);
    Recompute();
    return true;
}

void CSGL2DStatusBar::GetRange(int32_t* minimum, int32_t* maximum) const {
    *minimum = m_minimum;
    *maximum = m_maximum;
}

// Refuses a value outside the range and leaves the bar as it is, so set the range before the
// value.
bool CSGL2DStatusBar::SetBarValue(int32_t value) {
    if (value < m_minimum || value > m_maximum)
        return false;
    m_barValue = value;
    Recompute();
    return true;
}

// Draw tests for types up to kStatusVertical, so the filled types must be numbered before the two
// marker types.
bool CSGL2DStatusBar::SetType(int32_t type) {
    if (type < kStatusHorizontal || type > kStatusVerticalMiddle)
        return false;
    m_type = type;
    Recompute();
    return true;
}

bool CSGL2DStatusBar::SetStateColour(int32_t state, uint32_t colour) {
    if (state < 0 || state >= 4)
        return false;
    m_colours[state] = colour;
    return true;
}

// A failed load also removes the animation the state had before. The neutral animation's size
// enters the marker's place, hence the Recompute.
bool CSGL2DStatusBar::SetStateAnimation(int32_t state, const char* file, int32_t section) {
    if (state < 0 || state >= 4)
        return false;
    auto animation = std::make_unique<C2DAnimation>();
    const bool loaded = animation->LoadFromIni(file, section);
    m_animations[state] = loaded ? std::move(animation) : nullptr;
    Recompute();
    return loaded;
}

// Derives the fill rectangle and marker offset, relative to the bar. For range 0..200, value 50
// and a bar 120 x 80 the ratio is 0.25: the default type fills x 0..30, the left type 90..120 and
// the vertical type y 60..80.
void CSGL2DStatusBar::Recompute() {
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    // The value itself (not its distance from the minimum) over the range's length.
    const float r =
        m_maximum == m_minimum ? 0.0f : float(m_barValue) / float(std::abs(int64_t(m_maximum) - m_minimum));
    const int32_t across = int32_t(r * float(w));
    const int32_t down = int32_t(r * float(h));
    Point3 neutral{};
    // The neutral animation's size is used in every state, so the marker does not shift when the
    // state changes.
    if (m_animations[kStateNeutral])
        m_animations[kStateNeutral]->GetSize(&neutral);
    m_marker = 0;
    switch (m_type) {
    case kStatusHorizontalLeft:
        m_fill = {int32_t(float(w) - r * float(w)), 0, 0, h};
        m_fill.right = m_fill.left + across;
        break;
    case kStatusVertical:
        m_fill = {0, int32_t(float(h) - r * float(h)), w, 0};
        m_fill.bottom = m_fill.top + down;
        break;
    case kStatusHorizontalMiddle:
        // The whole bar is the clip area here and the marker moves inside it. With the numbers
        // above and an animation 10 wide the marker starts at 30 - 5 = 25, which centres it on the
        // value.
        m_fill = {0, 0, w, h};
        m_marker = int32_t(r * float(w) - float(neutral.x / 2));
        break;
    case kStatusVerticalMiddle:
        m_fill = {0, 0, w, h};
        // An empty range leaves the marker half its height above the bar.
        m_marker =
            m_maximum == m_minimum ? -(neutral.y / 2) : int32_t(float(h - neutral.y / 2) - r * float(h));
        break;
    default: m_fill = {0, 0, across, h}; break;
    }
    Invalidate();
}

void CSGL2DStatusBar::Render(intptr_t target) { Draw(target, {0, 0, 0}); }

// The filled types use the fill rectangle as clip area, so an animation is uncovered as the value
// grows and not stretched. The marker types move the animation instead and are cut off at the
// bar's edges; without an animation they show nothing.
void CSGL2DStatusBar::Draw(intptr_t target, Point3 origin) {
    if (!m_shown)
        return;
    CDrawable::Draw(target, origin);
    const int32_t state = StateIndex();
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(m_colours[state]);
    const int32_t oldClipMode = dod_Set2dClippingMode(1);
    DodRect oldClip{};
    dod_GetClipRect_r(&oldClip);
    C2DAnimation* animation = m_animations[state].get();
    const DodRect fill{origin.x + m_fill.left, origin.y + m_fill.top, origin.x + m_fill.right,
                       origin.y + m_fill.bottom};
    dod_SetClipRect_r(&fill);
    if (m_type <= kStatusVertical) {
        if (animation) {
            animation->Draw(target, origin);
        } else if (fill.right > fill.left && fill.bottom > fill.top) {
            const uint32_t oldBlend = dod_SetBlendMode(1);
            const intptr_t oldSource = dod_SetRenderSource(0);
            dod_FillSolidRect(fill.left, fill.top, fill.right - fill.left, fill.bottom - fill.top);
            dod_SetRenderSource(oldSource);
            dod_SetBlendMode(oldBlend);
        }
    } else if (animation) {
        // The marker offset applies to one axis only: x for the horizontal type, y for the
        // vertical one.
        const bool across = m_type == kStatusHorizontalMiddle;
        animation->Draw(target,
                        {origin.x + (across ? m_marker : 0), origin.y + (across ? 0 : m_marker), origin.z});
    }
    // The caller's clip rectangle must come back, or everything drawn afterwards would be limited
    // to this bar's fill.
    dod_SetClipRect_r(&oldClip);
    dod_Set2dClippingMode(oldClipMode);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
