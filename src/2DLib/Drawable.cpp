/*
 * Base behaviour for everything on a 2D screen: it turns mouse and button events into one of four
 * states and keeps position, size, visibility, sounds and tooltips. A state change goes through
 * SetState, which plays a sound and marks the element's area dirty; AddDirtyToClip later hands
 * that area to the device's clip list. Changes of visibility or enabling also notify g_ScreenList.
 * The bound value, the linked element and the background are plain pointers that are not owned
 * here, so they must outlive their use.
 */
#include "2DLib/Drawable.h"

#include "2DLib/Graphics.h"
#include "2DLib/ScreenList.h"
#include "2DLib/SoundEffectList.h"
#include "2DLib/StringTable.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <cstdio>

namespace {

constexpr DodRect kEmptyRect{0, 0, 0, 0};

// States index the four-entry sound and tooltip arrays, so this check guards those accesses.
bool IsValidState(int32_t state) { return state >= 0 && state <= 3; }

// Right and bottom are exclusive here: {0, 0, 1, 1} holds one pixel, while equal edges or swapped
// ones count as empty.
bool IsEmpty(const DodRect& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

}  // namespace

CNamedObject::CNamedObject(const char*) {}

CNamedObject::~CNamedObject() = default;

std::string CNamedObject::GetClassName() const { return "CNamedObject"; }

CDrawable::CDrawable() : CDrawable("CDrawable") {}

// Within a constructor this reaches CDrawable's own Reset, even if a derived class has one, so
// derived classes must set up their own fields themselves.
CDrawable::CDrawable(const char* className) : CNamedObject(className) { Reset(); }

CDrawable::~CDrawable() = default;

// Fields are written directly instead of through SetState, so a reset makes no sound and marks
// nothing dirty. The draw count of 0 makes the next passes of AddDirtyToClip cover the whole area
// again.
void CDrawable::Reset() {
    m_state = kStateDisabled;
    m_prevState = kStateDisabled;
    m_pendingRedraw = false;
    m_drawCount = 0;
    m_position = {0, 0, 10};
    m_layoutPos = {};
    m_size = {};
    m_value = nullptr;
    m_iniIndex = -1;
    m_dragThreshold = 10;
    // Enabled, although the state above is disabled: SetEnabled(true) then moves the state to
    // neutral even though the flag does not change.
    m_enabled = true;
    m_active = false;
    m_hovered = false;
    m_buttonMask = 0;
    m_shown = true;
    m_draggable = false;
    m_dragged = false;
    m_dirtyRect = kEmptyRect;
    m_linked = nullptr;
    m_background = nullptr;
    m_backgroundOffset = {};
    for (int32_t& slot : m_stateSound)
        slot = -1;
    for (int32_t& id : m_tooltipId)
        id = -1;
    m_tooltipChanged = false;
    SetIniIndex(-1);
    SetTooltipId(-1, -1);
    SetTooltipChanged(false);
}

std::string CDrawable::GetClassName() const { return "CDrawable"; }

// A null value is refused and the earlier binding stays, so binding null cannot be used to unbind.
bool CDrawable::BindValue(CCellValue* value) {
    if (value == nullptr)
        return false;
    m_value = value;
    return true;
}

CCellValue* CDrawable::GetValue() const { return m_value; }

// The position is ignored; whether the pointer is over the element comes from m_hovered, which
// OnMouseEnter and OnMouseLeave keep. Codes other than those handled leave the state alone.
void CDrawable::OnMouse(const Point3&, int32_t code) {
    if (m_hovered) {
        if (!m_enabled) {
            if (m_state != kStateDisabled)
                SetState(kStateDisabled);
            return;
        }
        int32_t next = m_state;
        if (code == kMouseMove || code == kMouseLeftReleased || code == kMouseRightReleased)
            next = kStateHover;
        else if (code == kMouseLeftHeld)
            next = kStatePressed;
        else if (code == kMouseRightHeld)
            next = kStateNeutral;
        if (next != m_state)
            SetState(next);
        return;
    }
    // An enabled, active element keeps its state while the pointer is elsewhere.
    if (m_enabled && m_active)
        return;
    const int32_t next = m_enabled ? kStateNeutral : kStateDisabled;
    if (next != m_state)
        SetState(next);
}

void CDrawable::OnKey(uint32_t, uint32_t, uint32_t) {}

int32_t CDrawable::HitTest(int32_t x, int32_t y) { return HitTest3({x, y, 0}); }

// The far edges do not belong to the element: at x = 10 with a width of 5, 10 to 14 hit and 15
// misses. Depth plays no part, and a hidden element is not hit.
int32_t CDrawable::HitTest3(const Point3& point) {
    if (!m_shown)
        return 0;
    // In 64 bits: far-off points must not wrap into the area.
    const int64_t dx = int64_t{point.x} - m_position.x;
    const int64_t dy = int64_t{point.y} - m_position.y;
    return (dx >= 0 && dx < m_size.x && dy >= 0 && dy < m_size.y) ? 1 : 0;
}

int32_t CDrawable::GetState() const { return m_state; }

// Setting the current state again succeeds without a sound or a redraw, so callers may repeat it
// freely. An invalid state is refused and changes nothing.
bool CDrawable::SetState(int32_t state) {
    if (!IsValidState(state))
        return false;
    if (state == m_state)
        return true;
    const int32_t old = m_state;
    m_prevState = old;
    // Set before the sound, because PlayCurrentStateSound reads m_state.
    m_state = state;
    // Releasing a press makes no sound of its own.
    if (old != kStatePressed)
        PlayCurrentStateSound();
    DodRect local;
    GetLocalRect(&local);
    InvalidateRect(local);
    return true;
}

int32_t CDrawable::GetPrevState() const { return m_prevState; }

// The state is brought into line even if the flag stays the same; the screen list hears only of a
// real change. Returns the earlier flag.
bool CDrawable::SetEnabled(bool enabled) {
    const bool old = m_enabled;
    m_enabled = enabled;
    if (enabled && m_state == kStateDisabled)
        SetState(kStateNeutral);
    else if (!enabled && m_state != kStateDisabled)
        SetState(kStateDisabled);
    if (old != enabled) {
        g_ScreenList.NotifyChanged();
        Invalidate();
    }
    return old;
}

bool CDrawable::IsEnabled() const { return m_enabled; }

void CDrawable::GetLocalRect(DodRect* rect) const { *rect = {0, 0, GetWidth(), GetHeight()}; }

void CDrawable::GetSize(Point3* size) const { *size = m_size; }

int32_t CDrawable::GetWidth() const {
    Point3 size;
    GetSize(&size);
    return size.x;
}

int32_t CDrawable::GetHeight() const {
    Point3 size;
    GetSize(&size);
    return size.y;
}

// Marks nothing dirty and does not recentre the background; a caller that needs either must ask
// for it.
bool CDrawable::SetSize(int32_t width, int32_t height, int32_t depth) {
    m_size = {width, height, depth};
    return true;
}

// Reads right and bottom as width and height, so the rectangle must start at 0, 0: {0, 0, 40, 20}
// gives 40 by 20. Depth becomes 0.
void CDrawable::SetSizeFromRect(const DodRect& rect) { SetSize(rect.right, rect.bottom, 0); }

void CDrawable::SetSize3(const Point3& size) { SetSize(size.x, size.y, size.z); }

// Reads the size first, so that height and depth survive.
void CDrawable::SetWidth(int32_t width) {
    Point3 size;
    GetSize(&size);
    size.x = width;
    SetSize3(size);
}

void CDrawable::SetHeight(int32_t height) {
    Point3 size;
    GetSize(&size);
    size.y = height;
    SetSize3(size);
}

void CDrawable::GetPosition(Point3* position) const { *position = m_position; }

// The third value is ignored and the depth kept; SetPosition3 is the way to change it. Neither
// marks the old or the new place dirty.
bool CDrawable::SetPosition(int32_t x, int32_t y, int32_t) {
    m_position.x = x;
    m_position.y = y;
    return true;
}

bool CDrawable::SetPosition3(const Point3& position) {
    m_position = position;
    return true;
}

int32_t CDrawable::GetX() const {
    Point3 p;
    GetPosition(&p);
    return p.x;
}

int32_t CDrawable::GetY() const {
    Point3 p;
    GetPosition(&p);
    return p.y;
}

int32_t CDrawable::GetZ() const {
    Point3 p;
    GetPosition(&p);
    return p.z;
}

// The layout position is stored beside the real one; drawing and hit tests here use m_position
// only.
void CDrawable::SetLayoutPos(int32_t x, int32_t y) { SetLayoutPos3({x, y, 0}); }

bool CDrawable::SetLayoutPos3(const Point3& position) {
    m_layoutPos = position;
    return true;
}

void CDrawable::GetLayoutPos(int32_t* x, int32_t* y) const {
    *x = m_layoutPos.x;
    *y = m_layoutPos.y;
}

void CDrawable::GetLayoutPos3(Point3* position) const { *position = m_layoutPos; }

int32_t CDrawable::GetLayoutX() const { return m_layoutPos.x; }

int32_t CDrawable::GetLayoutY() const { return m_layoutPos.y; }

int32_t CDrawable::GetIniIndex() const { return m_iniIndex; }

// -1 stands for no index; anything lower is refused and the old index stays.
bool CDrawable::SetIniIndex(int32_t index) {
    if (index < -1)
        return false;
    m_iniIndex = index;
    return true;
}

void CDrawable::Render(intptr_t target) { Draw(target, {0, 0, 0}); }

// The base draws nothing of its own, only the background, moved by the element's position and the
// centring offset.
void CDrawable::Draw(intptr_t target, Point3 origin) {
    if (!m_shown || m_background == nullptr)
        return;
    m_background->Draw(target, {origin.x + m_position.x + m_backgroundOffset.x,
                                origin.y + m_position.y + m_backgroundOffset.y,
                                origin.z + m_position.z + m_backgroundOffset.z});
}

void CDrawable::AddDirtyToClip(Point3 origin) {
    const int32_t x = origin.x + m_position.x;
    const int32_t y = origin.y + m_position.y;
    DodRect rect;
    if (m_drawCount < BACK_BUFFER_COUNT) {
        // Once per back buffer after joining a screen: the whole area.
        rect = {x, y, x + GetWidth(), y + GetHeight()};
        ++m_drawCount;
    } else if (IsDirtyRectEmpty()) {
        return;
    } else {
        // The dirty area is relative to the element and gets one more pixel at the right and
        // bottom: {2, 3, 10, 8} at 100, 50 becomes {102, 53, 111, 59}. It is not cleared here;
        // ClearDirtyRect does that.
        rect = {m_dirtyRect.left + x, m_dirtyRect.top + y, m_dirtyRect.right + x + 1,
                m_dirtyRect.bottom + y + 1};
    }
    dod_AddClipRect_r(&rect);
}

bool CDrawable::OnMouseEnter(int32_t) {
    if (!m_hovered && m_enabled)
        PlayStateSound(kStateHover);
    // Set for a disabled element too, so that if it is enabled under the pointer, the next mouse
    // move can take it to hover.
    m_hovered = true;
    SetState(m_enabled ? kStateHover : kStateDisabled);
    return true;
}

bool CDrawable::OnMouseLeave(int32_t code) {
    const bool old = m_hovered;
    m_hovered = false;
    if (!m_enabled)
        SetState(kStateDisabled);
    else if (m_active && code != 0)
        SetState(kStateHover);
    else
        SetState(kStateNeutral);
    return old;
}

bool CDrawable::IsHovered() const { return m_hovered; }

// Only the first report of a button changes the state; a bit already in the mask has no further
// effect until OnButtonUp removes it.
bool CDrawable::OnButtonDown(int32_t bit) {
    if ((m_buttonMask & bit) == 0)
        SetState(m_enabled ? kStatePressed : kStateDisabled);
    if (bit == 1 && (m_buttonMask & 1) == 0 && m_enabled)
        PlayStateSound(kStatePressed);
    m_buttonMask |= bit;
    return true;
}

bool CDrawable::OnButtonUp(int32_t mask) {
    // The argument holds the buttons that stay down, not the one released: a mask of 3 with 1
    // passed leaves 1, and 0 releases them all. The state leaves pressed even if a button is still
    // held.
    m_buttonMask &= mask;
    if (!m_enabled)
        SetState(kStateDisabled);
    else
        SetState(m_hovered ? kStateHover : kStateNeutral);
    return true;
}

int32_t CDrawable::GetButtonMask() const { return m_buttonMask; }

bool CDrawable::Activate() {
    m_active = true;
    return true;
}

bool CDrawable::Deactivate() {
    m_active = false;
    return true;
}

bool CDrawable::IsActive() const { return m_active; }

bool CDrawable::IsVisible() const { return m_shown; }

// Repeating the current value does nothing. Returns the earlier one.
bool CDrawable::SetVisible(bool visible) {
    const bool old = m_shown;
    m_shown = visible;
    if (old != visible) {
        Invalidate();
        m_pendingRedraw = true;
        g_ScreenList.NotifyChanged();
        if (!visible) {
            // Hiding drops hover, held buttons and activity, so that none of it is left over at
            // the next showing. The leave comes first: with m_hovered cleared, OnButtonUp settles
            // on neutral instead of hover.
            OnMouseLeave(0);
            OnButtonUp(0);
            Deactivate();
        }
    }
    return old;
}

bool CDrawable::IsDirtyRectEmpty() const { return IsEmpty(m_dirtyRect); }

void CDrawable::Invalidate() { InvalidateRect({0, 0, GetWidth(), GetHeight()}); }

// The new area replaces the old one, so a caller that needs both must merge them itself. The
// linked element gets the same coordinates, unshifted, and a chain of links must not lead back
// here or the calls would never end.
void CDrawable::InvalidateRect(const DodRect& rect) {
    m_dirtyRect = rect;
    if (m_linked != nullptr)
        m_linked->InvalidateRect(rect);
}

void CDrawable::ClearDirtyRect() { DeflateDirtyRect(nullptr); }

// Margins are amounts taken off each side: {10, 10, 50, 40} less 5 all round is {15, 15, 45, 35}.
// A null pointer, or a result that is empty or has a negative edge, leaves the empty rectangle.
void CDrawable::DeflateDirtyRect(const DodRect* margins) {
    if (margins == nullptr) {
        m_dirtyRect = kEmptyRect;
        return;
    }
    // In 64 bits, so that huge margins cannot wrap round into a valid rectangle.
    const int64_t left = int64_t{m_dirtyRect.left} + margins->left;
    const int64_t top = int64_t{m_dirtyRect.top} + margins->top;
    const int64_t right = int64_t{m_dirtyRect.right} - margins->right;
    const int64_t bottom = int64_t{m_dirtyRect.bottom} - margins->bottom;
    if (left < 0 || top < 0 || right < 0 || bottom < 0 || right <= left || bottom <= top ||
        right > INT32_MAX || bottom > INT32_MAX || left > INT32_MAX || top > INT32_MAX) {
        m_dirtyRect = kEmptyRect;
        return;
    }
    m_dirtyRect = {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                   static_cast<int32_t>(bottom)};
}

void CDrawable::GetDirtyRect(DodRect* rect) const { *rect = m_dirtyRect; }

bool CDrawable::IsDraggable() const { return m_draggable; }

bool CDrawable::SetDraggable(bool draggable) {
    const bool old = m_draggable;
    m_draggable = draggable;
    return old;
}

void CDrawable::RectHook(const DodRect&) {}

void CDrawable::Tick() {}

void CDrawable::ClearRedrawFlag() { m_pendingRedraw = false; }

void CDrawable::GetTooltipText(std::string* text, int32_t state) const {
    // Cleared first, so a missing tooltip or a bad state gives an empty text rather than the
    // caller's old one.
    text->clear();
    if (!IsValidState(state))
        return;
    const int32_t id = m_tooltipId[state];
    // Loaders store 40000 for a missing key, code sets -1: both mean no tooltip.
    if (id == -1 || id == kNoTooltip)
        return;
    FindStringText(id, text);
}

void CDrawable::GetCurrentTooltipText(std::string* text) const { GetTooltipText(text, m_state); }

bool CDrawable::SetTooltipId(int32_t state, int32_t id) {
    if (state >= 4)
        return false;
    // Any negative state means all four at once, as Reset uses it.
    if (state < 0) {
        for (int32_t& entry : m_tooltipId)
            entry = id;
    } else {
        m_tooltipId[state] = id;
    }
    return true;
}

int32_t CDrawable::GetTooltipId(int32_t state) const { return IsValidState(state) ? m_tooltipId[state] : -1; }

int32_t CDrawable::GetCurrentTooltipId() const { return GetTooltipId(m_state); }

bool CDrawable::IsTooltipChanged() const { return m_tooltipChanged; }

void CDrawable::SetTooltipChanged(bool changed) { m_tooltipChanged = changed; }

bool CDrawable::SetDragged(bool dragged) {
    const bool old = m_dragged;
    m_dragged = dragged;
    return old;
}

// The offset is worked out from the sizes at this moment. After a later change of either size,
// RecentreBackground has to be called again.
bool CDrawable::SetBackground(CDrawable* background) {
    m_background = background;
    RecentreBackground();
    return true;
}

// Only a smaller background is centred: 60 in 100 gets an offset of 20, while a larger one starts
// at the element's own corner.
void CDrawable::RecentreBackground() {
    m_backgroundOffset = {};
    if (m_background == nullptr)
        return;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    const int32_t bgWidth = m_background->GetWidth();
    const int32_t bgHeight = m_background->GetHeight();
    // Division truncates toward zero, as the offsets are defined.
    if (bgWidth < width)
        m_backgroundOffset.x = static_cast<int32_t>((int64_t{width} - bgWidth) / 2);
    if (bgHeight < height)
        m_backgroundOffset.y = static_cast<int32_t>((int64_t{height} - bgHeight) / 2);
}

// Hover, held buttons and the pending redraw flag stay the target's own. Background and linked
// element are copied as pointers, so both objects then share them.
void CDrawable::CopyTo(CDrawable* other) const {
    other->m_draggable = m_draggable;
    other->m_dragged = m_dragged;
    other->m_enabled = m_enabled;
    other->m_active = m_active;
    other->m_shown = m_shown;
    other->m_dragThreshold = m_dragThreshold;
    other->m_dirtyRect = m_dirtyRect;
    other->m_iniIndex = m_iniIndex;
    other->m_state = m_state;
    other->m_prevState = m_prevState;
    other->m_drawCount = m_drawCount;
    other->m_background = m_background;
    other->m_backgroundOffset = m_backgroundOffset;
    other->m_linked = m_linked;
    other->m_position = m_position;
    other->m_layoutPos = m_layoutPos;
    other->m_size = m_size;
    for (int i = 0; i < 4; ++i) {
        other->m_stateSound[i] = m_stateSound[i];
        other->m_tooltipId[i] = m_tooltipId[i];
    }
    if (m_value == nullptr)
        other->BindValue(nullptr);
}

// A slot of -1 silences the state. Refused values leave the earlier slot in place.
bool CDrawable::SetStateSound(int32_t state, int32_t slot) {
    if (!IsValidState(state) || slot < -1 || slot >= kSoundEffectSlotCount)
        return false;
    m_stateSound[state] = slot;
    return true;
}

int32_t CDrawable::GetStateSound(int32_t state) const {
    return IsValidState(state) ? m_stateSound[state] : -1;
}

// Silent without a sound list, so elements can change state before one exists.
void CDrawable::PlayStateSound(int32_t state) {
    if (!IsValidState(state) || m_stateSound[state] == -1 || g_SoundEffects == nullptr)
        return;
    g_SoundEffects->Play(m_stateSound[state]);
}

void CDrawable::PlayCurrentStateSound() { PlayStateSound(m_state); }

// Covers hover and pressed only; the other two states keep their slots. A missing key gives -1,
// hence no sound.
void CDrawable::LoadSounds(const char* section, const char* file) {
    SetStateSound(kStateHover, g_IniCache.GetInt(section, "HSoundID", -1, file));
    SetStateSound(kStatePressed, g_IniCache.GetInt(section, "PSoundID", -1, file));
}

// Works in two passes: the first reads the keys of the single states and picks a fallback, the
// second fills the gaps. With ToolTip1 = 7 and ToolTip3 = 9, states 0 and 2 get 9.
void CDrawable::LoadTooltips(const char* section, const char* file) {
    bool haveFallback = false;
    int32_t fallback = kNoTooltip;
    for (int32_t state = 0; state < 4; ++state) {
        char key[16];
        std::snprintf(key, sizeof key, "ToolTip%d", state);
        int32_t id = g_IniCache.GetInt(section, key, -1, file);
        // Folds -1 into kNoTooltip, so that the passes below have one value to test for a gap.
        if (id == -1)
            id = kNoTooltip;
        m_tooltipId[state] = id;
        if (id == kNoTooltip)
            continue;
        // The first given state, or state 3 when it is given, covers the missing ones.
        if (!haveFallback || state == kStateHover) {
            fallback = id;
            haveFallback = true;
        }
    }
    // The common key counts only when no single state has a tooltip; if it is missing too, the
    // entries stay at kNoTooltip.
    const int32_t common = g_IniCache.GetInt(section, "ToolTip", kNoTooltip, file);
    for (int32_t& id : m_tooltipId) {
        if (id != kNoTooltip)
            continue;
        if (haveFallback)
            id = fallback;
        else if (common != kNoTooltip)
            id = common;
    }
}
