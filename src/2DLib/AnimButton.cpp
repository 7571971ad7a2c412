/*
 * Implements two picture buttons: one plays sets of animation frames, the other shows a separate
 * image for each button state. The animated button works in steps that share its texture pointers:
 * Tick advances the frame by the frame clock, AddDirtyToClip compares the texture last drawn with
 * the current one and adds the button's area to the clipping region, and Draw paints if that
 * region touches it. Requests to play go through Play, which starts them at once or keeps one
 * waiting until Tick finishes the running one. The state-image button places each image by an
 * anchor and an alignment, and tracks whether it must free the texture itself.
 */
#include "2DLib/AnimButton.h"

#include "2DLib/GraphicsArchives.h"
#include "2DLib/LayoutValues.h"
#include "common/FrameClock.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/TextureRecords.h"

#include <algorithm>
#include <cstdio>

namespace {
// A null texture counts as 0 x 0, so callers can measure a frame that failed to load.
Point3 ImageSize(CMemoryTexture* texture) {
    Point3 size{};
    if (!texture)
        return size;
    TextureInfoRecord info{};
    dod_GetTextureInfo(texture, &info);
    size.x = info.width;
    size.y = info.height;
    return size;
}

// Draws the image at its own size, not the button's. Render target, source and colour are global,
// so the old values are put back for whoever draws next.
void DrawImage(intptr_t target, CMemoryTexture* image, int32_t x, int32_t y, uint32_t colour) {
    const Point3 size = ImageSize(image);
    const intptr_t oldDest = dod_SetRenderDest(target);
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
    const uint32_t oldColour = dod_SetConstantColor(colour);
    dod_DrawBitmapRect(0, 0, x, y, size.x, size.y);
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
}

// Guards every index into m_looks that comes from a caller or from m_state.
bool ValidState(int32_t state) { return state >= 0 && state < 4; }
}  // namespace

// Fills rect even when it returns false. With origin (100, 50), position (20, 10) and size 64 x 32
// it is {120, 60, 184, 92}; right and bottom lie one past the last pixel.
bool VisibleAreaAt(const CDrawable& drawable, Point3 origin, DodRect* rect) {
    Point3 at{};
    drawable.GetPosition(&at);
    const int32_t x = origin.x + at.x;
    const int32_t y = origin.y + at.y;
    *rect = {x, y, x + drawable.GetWidth(), y + drawable.GetHeight()};
    return drawable.IsVisible() && dod_IsRectInClippingRegion(rect) != 0;
}

// ---- CAnimButton ----

CAnimButton::CAnimButton() : CDrawable("CAnimButton") { Reset(); }
CAnimButton::~CAnimButton() = default;

std::string CAnimButton::GetClassName() const { return "CAnimButton"; }

void CAnimButton::Reset() {
    CDrawable::Reset();
    m_frames.Clear();
    m_set = m_frame = 0;
    m_drawnTexture = m_currentTexture = nullptr;
    m_repeatsLeft = m_frameCount = m_frameTime = 0;
    m_lastStep = 0;
    m_queuedSet = m_queuedRepeats = m_queuedFrameTime = m_queuedStartFrame = 0;
    m_clickLatch = false;
    // -1 means the state has no set of its own, and the animation frame is shown instead.
    m_hoverSet = m_pressedSet = -1;
    m_lastState = -1;
    // Makes the next AddDirtyToClip report the button whatever its textures are.
    m_drawnOnce = false;
    m_colour = 0xFFFFFFFFu;
}

bool CAnimButton::LoadFromIni(const char* file, int32_t index) {
    const LayoutSection at = OpenLayoutSection(file, "AnimButton", index);
    const char* f = at.File();
    const char* section = at.name;
    // Cleared before anything is read, so a failed load leaves an empty button rather than the old
    // frames.
    Reset();
    const std::string frames = ReadLayoutString(section, "Files", "./scripts/default.ini", f);
    if (frames.empty())
        return false;
    int32_t x = 0;
    int32_t y = 0;
    // Both numbers must parse: "12" alone yields one value, and the position falls back to 0, 0.
    if (std::sscanf(ReadLayoutString(section, "Pos", "0 0", f).c_str(), "%d %d", &x, &y) != 2)
        x = y = 0;
    SetLayoutPos(x, y);
    SetPosition(x, y, 0);
    const int32_t texCol = g_IniCache.GetInt(section, "TexCol", 0, f);
    const bool loaded = m_frames.LoadFromIni(frames.c_str(), static_cast<uint32_t>(texCol));
    SetHoverSet(g_IniCache.GetInt(section, "HoverSet", -1, f));
    SetPressedSet(g_IniCache.GetInt(section, "PressedSet", -1, f));
    // The first frame of set 0 fixes the button's size; the other frames do not change it.
    const Point3 size = ImageSize(m_frames.GetTexture(0, 0));
    SetSize(size.x, size.y, 1);
    if (loaded) {
        LoadSounds(section, f);
        LoadTooltips(section, f);
    }
    return loaded;
}

bool CAnimButton::SaveToIni(const char*, int32_t) { return false; }

// The duration covers all repeats together: 1000 for 2 repeats of 5 frames gives 1000 / 10 = 100
// per frame. If the duration is missing or smaller than the number of frames to show, the frame
// time is 0 and Tick moves one frame per call. A negative set is ignored, and one past the end
// becomes the last set.
void CAnimButton::Play(int32_t set, int32_t duration, int32_t startFrame, int32_t repeats, bool restart) {
    const int32_t sets = m_frames.GetSetCount();
    if (set < 0 || sets <= 0)
        return;
    set = std::min(set, sets - 1);
    const int32_t frames = m_frames.GetFrameCount(set);
    const int32_t frameTime = duration > 0 && repeats > 0 && frames > 0 ? duration / (repeats * frames) : 0;
    // While something is playing, the request waits. There is one place in the queue, so a later
    // request replaces an earlier one.
    if (!restart && m_repeatsLeft > 0) {
        m_queuedSet = set;
        m_queuedRepeats = repeats;
        m_queuedStartFrame = startFrame;
        m_queuedFrameTime = frameTime;
        return;
    }
    m_queuedSet = m_queuedRepeats = m_queuedFrameTime = m_queuedStartFrame = 0;
    m_set = set;
    m_frame = std::clamp(startFrame, 0, std::max(frames - 1, 0));
    // With no repeats the button does not play and rests on the start frame.
    m_repeatsLeft = std::max(repeats, 0);
    m_frameCount = frames;
    m_frameTime = frameTime;
    m_lastStep = FrameClock::Now();
}

// Drops the queued request along with the running one. Unlike in Play, a negative set is not
// ignored but becomes set 0.
void CAnimButton::StopAt(int32_t set) {
    m_repeatsLeft = 0;
    m_queuedSet = m_queuedRepeats = m_queuedFrameTime = m_queuedStartFrame = 0;
    const int32_t sets = m_frames.GetSetCount();
    if (sets > 0)
        m_set = std::clamp(set, 0, sets - 1);
}

// Reading the latch clears it, so one click is reported to one caller, once.
bool CAnimButton::WasClicked() {
    const bool latched = m_clickLatch;
    m_clickLatch = false;
    return latched;
}

// The copy takes over the playback state with its time stamp and goes on from the same frame. The
// click latch, m_lastState and m_drawnOnce are left as the target has them, so a click on the
// source is not reported by the copy.
void CAnimButton::CopyTo(CAnimButton* other) const {
    if (!other || other == this)
        return;
    CDrawable::CopyTo(other);
    other->m_frames.Assign(m_frames);
    other->m_set = m_set;
    other->m_frame = m_frame;
    other->m_drawnTexture = m_drawnTexture;
    other->m_currentTexture = m_currentTexture;
    other->m_repeatsLeft = m_repeatsLeft;
    other->m_frameCount = m_frameCount;
    other->m_frameTime = m_frameTime;
    other->m_lastStep = m_lastStep;
    other->m_queuedSet = m_queuedSet;
    other->m_queuedRepeats = m_queuedRepeats;
    other->m_queuedFrameTime = m_queuedFrameTime;
    other->m_queuedStartFrame = m_queuedStartFrame;
    other->m_hoverSet = m_hoverSet;
    other->m_pressedSet = m_pressedSet;
    other->m_colour = m_colour;
}

void CAnimButton::Tick() {
    if (m_repeatsLeft <= 0) {
        // A resting button needs its current texture looked up just once, after Reset has cleared
        // it.
        if (!m_currentTexture)
            m_currentTexture = m_frames.GetTexture(m_set, m_frame);
        return;
    }
    const uint32_t now = FrameClock::Now();
    if (m_frameTime <= 0) {
        ++m_frame;
    } else {
        // The unsigned difference stays right when the clock wraps past its largest value.
        const uint32_t elapsed = now - m_lastStep;
        if (elapsed <= static_cast<uint32_t>(m_frameTime))
            return;
        // Late calls skip frames. At 100 per frame, an elapsed time of 100 still waits, 101 moves
        // one frame and 250 moves two; the 50 left over is dropped because the step time becomes
        // now.
        m_frame += static_cast<int32_t>(elapsed / static_cast<uint32_t>(m_frameTime));
        m_lastStep = now;
    }
    if (m_frame >= m_frameCount) {
        if (m_repeatsLeft > 1) {
            --m_repeatsLeft;
        } else {
            // The queued request follows from its first frame; an empty queue stops the button.
            m_set = m_queuedSet;
            m_repeatsLeft = m_queuedRepeats;
            m_frameTime = m_queuedFrameTime;
            // Emptied once taken over, so a queued request runs a single time. With nothing queued
            // the values just taken were zeros, and the button comes to rest on set 0.
            m_queuedSet = m_queuedRepeats = m_queuedFrameTime = m_queuedStartFrame = 0;
            m_frameCount = m_frames.GetFrameCount(m_set);
        }
        // An overshoot is not carried over: in a set of 5, frame 4 plus 2 goes to frame 0, not 1.
        m_frame = 0;
        m_lastStep = now;
    }
    m_currentTexture = m_frames.GetTexture(m_set, m_frame);
}

// A hover or pressed set replaces the animation with its first frame. Tick does not look at the
// state, so the animation keeps running underneath.
CMemoryTexture* CAnimButton::ShownTexture() const {
    if (m_state == kStateHover && m_hoverSet >= 0)
        return m_frames.GetTexture(m_hoverSet, 0);
    if (m_state == kStatePressed && m_pressedSet >= 0)
        return m_frames.GetTexture(m_pressedSet, 0);
    return m_frames.GetTexture(m_set, m_frame);
}

void CAnimButton::Draw(intptr_t target, Point3 origin) {
    DodRect rect{};
    if (!VisibleAreaAt(*this, origin, &rect))
        return;
    // Recorded only when the button is really painted. If it was skipped, the difference from
    // m_currentTexture remains and AddDirtyToClip reports the area again.
    m_drawnTexture = ShownTexture();
    if (m_drawnTexture)
        DrawImage(target, m_drawnTexture, rect.left, rect.top, m_colour);
}

void CAnimButton::AddDirtyToClip(Point3 origin) {
    const bool stateShowsSet =
        (m_state == kStateHover && m_hoverSet >= 0) || (m_state == kStatePressed && m_pressedSet >= 0);
    // The state test covers entering a state with its own set. Leaving it is caught by the last
    // test, since the texture last drawn is then still that state's and not the current frame.
    const bool changed =
        !m_drawnOnce || (m_state != m_lastState && stateShowsSet) || m_drawnTexture != m_currentTexture;
    m_lastState = m_state;
    if (!changed)
        return;
    m_drawnOnce = true;
    const int32_t x = origin.x + m_position.x;
    const int32_t y = origin.y + m_position.y;
    const DodRect rect{x, y, x + m_size.x, y + m_size.y};
    dod_AddClipRect_r(&rect);
}

void CAnimButton::OnMouse(const Point3& point, int32_t code) {
    // The base class goes first, so m_hovered below is its value after this event. A left release
    // latches a click; any other event off the button withdraws a click not yet collected.
    CDrawable::OnMouse(point, code);
    if (code == kMouseLeftReleased)
        m_clickLatch = true;
    else if (!m_hovered)
        m_clickLatch = false;
}

// ---- CDirectTextureBtn ----

CDirectTextureBtn::CDirectTextureBtn() : CViperButton("CDirectTextureBtn") {}

CDirectTextureBtn::~CDirectTextureBtn() {
    for (StateLook& look : m_looks)
        FreeTexture(&look);
}

std::string CDirectTextureBtn::GetClassName() const { return "CDirectTextureBtn"; }

void CDirectTextureBtn::Reset() {
    CViperButton::Reset();
    for (StateLook& look : m_looks) {
        // Must come before the look is overwritten, or the pointer to an owned texture would be
        // lost.
        FreeTexture(&look);
        look = StateLook{};
    }
}

// Frees owned textures and merely forgets borrowed ones. Clearing both fields makes a second call
// harmless.
void CDirectTextureBtn::FreeTexture(StateLook* look) {
    if (look->owned && look->texture)
        dod_FreeMemoryTexture(look->texture);
    look->texture = nullptr;
    look->owned = false;
}

// Turns the anchor into the image's top left corner, and must run again whenever texture, anchor
// or alignment changes. For an anchor x of 100 and a width of 40, alignment 1 gives 100, 2 gives
// 60 and 3 gives 80. Vertically 4, 5 and 6 work the same way. Without a texture the offset equals
// the anchor.
void CDirectTextureBtn::UpdateOffset(StateLook* look) {
    const Point3 size = ImageSize(look->texture);
    look->offset.x = look->hAlign == 1   ? look->anchor.x
                     : look->hAlign == 2 ? look->anchor.x - size.x
                                         : look->anchor.x - size.x / 2;
    look->offset.y = look->vAlign == 4   ? look->anchor.y
                     : look->vAlign == 5 ? look->anchor.y - size.y
                                         : look->anchor.y - size.y / 2;
    look->offset.z = look->anchor.z;
}

// Callers have already checked the state. When the same texture is set again it must not be freed,
// because it is about to be stored.
void CDirectTextureBtn::Take(int32_t state, CMemoryTexture* texture, bool owned) {
    StateLook& look = m_looks[state];
    if (look.texture != texture)
        FreeTexture(&look);
    look.texture = texture;
    look.owned = owned;
    UpdateOffset(&look);
}

// The texture stays the caller's and must live as long as it is set here. Null takes the state's
// image away.
bool CDirectTextureBtn::SetStateTexture(int32_t state, CMemoryTexture* texture) {
    if (!ValidState(state))
        return false;
    Take(state, texture, false);
    return true;
}

bool CDirectTextureBtn::LoadStateTexture(int32_t state, const char* file) {
    if (!ValidState(state) || !file)
        return false;
    // A failed load returns before Take, so the state keeps its previous image.
    CMemoryTexture* image = LoadMemoryTextureFromArchive(file, 0);
    if (!image)
        return false;
    Take(state, image, true);
    return true;
}

bool CDirectTextureBtn::SetStretchedTexture(int32_t state, CMemoryTexture* image, int32_t width,
                                            int32_t height) {
    if (!ValidState(state) || !image || width <= 0 || height <= 0)
        return false;
    CMemoryTexture* copy = dod_CreateMemoryTexture(width, height, 0);
    if (!copy)
        return false;
    const Point3 size = ImageSize(image);
    // The copy is filled by making it the render target for a moment; both old settings are
    // restored afterwards.
    const intptr_t oldDest = dod_SetRenderDest(reinterpret_cast<intptr_t>(copy));
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
    dod_StretchBitmapRect(0, 0, 0, 0, size.x, size.y, width, height);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
    // Comes after the stretch, because Take may free the state's old texture and that may be the
    // very image being copied.
    Take(state, copy, true);
    return true;
}

CMemoryTexture* CDirectTextureBtn::GetStateTexture(int32_t state) const {
    return ValidState(state) ? m_looks[state].texture : nullptr;
}

// May be called before a texture is set, since Take works out the offset again.
bool CDirectTextureBtn::SetAnchor(int32_t state, Point3 anchor) {
    if (!ValidState(state))
        return false;
    m_looks[state].anchor = anchor;
    UpdateOffset(&m_looks[state]);
    return true;
}

bool CDirectTextureBtn::GetAnchor(int32_t state, Point3* anchor) const {
    if (!ValidState(state))
        return false;
    *anchor = m_looks[state].anchor;
    return true;
}

bool CDirectTextureBtn::SetAlignment(int32_t state, int32_t horizontal, int32_t vertical) {
    // The two ranges do not overlap, so swapped arguments such as 4 and 1 are refused, and neither
    // value is stored unless both are valid.
    if (!ValidState(state) || horizontal < 1 || horizontal > 3 || vertical < 4 || vertical > 6)
        return false;
    m_looks[state].hAlign = horizontal;
    m_looks[state].vAlign = vertical;
    UpdateOffset(&m_looks[state]);
    return true;
}

bool CDirectTextureBtn::GetAlignment(int32_t state, int32_t* horizontal, int32_t* vertical) const {
    if (!ValidState(state))
        return false;
    *horizontal = m_looks[state].hAlign;
    *vertical = m_looks[state].vAlign;
    return true;
}

bool CDirectTextureBtn::GetOffset(int32_t state, Point3* offset) const {
    if (!ValidState(state))
        return false;
    *offset = m_looks[state].offset;
    return true;
}

// The state's image is painted first and whatever the base class draws goes on top. A state
// without an image paints nothing here; no other state's image stands in for it.
void CDirectTextureBtn::Draw(intptr_t target, Point3 origin) {
    if (m_shown && ValidState(m_state)) {
        const StateLook& look = m_looks[m_state];
        if (look.texture)
            DrawImage(target, look.texture, origin.x + m_position.x + look.offset.x,
                      origin.y + m_position.y + look.offset.y, 0xFFFFFFFFu);
    }
    CViperButton::Draw(target, origin);
}
