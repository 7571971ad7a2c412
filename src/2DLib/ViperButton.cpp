/*
 * Turns mouse events into clicks and draws the button that shows them. OnMouse sets a click latch
 * and drives the flag of the bound value; WasClicked, polled by the owner, reads the latch, clears
 * it for one-shot types and paces the repeats of a held permanent button. Draw asks GetDrawState
 * which look applies, then draws that state's drawable and the caption over it. A load starts with
 * the virtual Reset, so anything bound or set up earlier has to be set again afterwards. The text
 * and scroll variants reuse this path and add a caption shift and a drag track.
 */
#include "2DLib/ViperButton.h"

#include "2DLib/Animation2D.h"
#include "2DLib/CellValue.h"
#include "2DLib/Graphics.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/Motion2D.h"
#include "2DLib/SGLFont.h"
#include "2DLib/StringTable.h"
#include "common/FrameClock.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

// Built during static initialisation, before main, through the default constructor: until they are
// loaded they have no drawables, motion or bound value.
CViperButton g_SharedButtons[kSharedButtonCount];

namespace {

// Both key tables are indexed by the display state, as is m_stateDrawables, so their order has to
// stay disabled, neutral, pressed, hover.
constexpr const char* kStateKeys[4] = {"Disable", "Neutral", "Pressed", "Hover"};
constexpr const char* kStateFileKeys[4] = {"DFile", "NFile", "PFile", "HFile"};
constexpr uint32_t kDefaultCaptionColour = 0x80000000u;

}  // namespace

int32_t ParseAlign(const char* value) {
    return PickLayoutWord(value, {{"left", kAlignLeft}, {"right", kAlignRight}}, kAlignCentre);
}

// The loop runs over the types, not over positions in the text, so the lower type number wins:
// "permanent check" gives 1, because "check" is tried before "permanent". The index is returned as
// the type, which ties the order of kTypes to the kButton constants.
int32_t ParseButtonType(const char* value) {
    std::string type = value ? value : "";
    const size_t first = type.find_first_not_of(" \t\r\n");
    const size_t last = type.find_last_not_of(" \t\r\n");
    // A blank value has no first character to keep; the test avoids calling substr with npos,
    // which would throw.
    type = first == std::string::npos ? std::string() : type.substr(first, last - first + 1);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can be.
    for (char& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    constexpr const char* kTypes[3] = {"normal", "check", "permanent"};
    for (int32_t i = 0; i < 3; ++i)
        if (type.find(kTypes[i]) != std::string::npos)
            return i;
    return kButtonNormal;
}

// ---- CViperButton ----

CViperButton::CViperButton() : CViperButton("CViperButton") {}

// The qualified call names the version that runs: during construction a derived override is not
// reachable yet, so derived classes call their own Reset again in their constructors.
CViperButton::CViperButton(const char* className) : CDrawable(className) { CViperButton::Reset(); }

// Defined here and not in the header, where C2DAnimation and C2DMotion are only declared: the
// unique_ptr members need the complete types to delete them.
CViperButton::~CViperButton() = default;

std::string CViperButton::GetClassName() const { return "CViperButton"; }

void CViperButton::Reset() {
    CDrawable::Reset();
    for (auto& drawable : m_stateDrawables)
        drawable.reset();
    m_motion.reset();
    // LoadFromIni runs through here, so a value has to be bound after the load, not before it.
    m_value = nullptr;
    m_caption.clear();
    m_checkCaption.clear();
    m_clickLatch = false;
    m_pressStarted = false;
    m_textColour = m_highlightColour = m_disabledColour = 0xFF000000u;
    m_align = kAlignCentre;
    m_fontIndex = 0;
    m_type = kButtonNormal;
    m_textOffset = {};
    m_nextRepeatTime = 0;
    // While both delays are 0, a held permanent button clicks again on any poll at which the clock
    // has advanced since the last click.
    m_repeatDelay = 0;
    m_startDelay = 0;
    m_repeatCount = 0;
}

// The motion is loaded first, because its failure skips the state drawables, size, sounds and
// tooltips. Position, caption, colours and type are read in either case, and the result shows up
// only as visibility.
bool CViperButton::LoadFromIni(const char* file, int32_t index) {
    const LayoutSection at = OpenLayoutSection(file, "Button", index);
    const char* f = at.File();
    const char* section = at.name;
    Reset();

    // The motion decides whether the rest of the button loads.
    m_motion = std::make_unique<C2DMotion>();
    const std::string motionFile = ReadLayoutString(section, "MFile", kDefaultLayoutFile, f);
    const int32_t motion = g_IniCache.GetInt(section, "Motion", 0, f);
    bool loaded = true;
    // -1 means no motion section: the object is still created, only reset, and the button counts
    // as loaded.
    if (motion == -1)
        m_motion->Reset();
    else
        loaded = m_motion->LoadFromIni(motionFile.c_str(), motion);

    if (loaded) {
        for (int32_t state = 0; state < 4; ++state) {
            // Read as text so that a value that is no number can be told from 0. "abc" then
            // selects animation 0 of the default layout file, and the state's own file key is
            // ignored.
            const std::string number = ReadLayoutString(section, kStateKeys[state], "0", f);
            int32_t animation = 0;
            std::string animationFile =
                ReadLayoutString(section, kStateFileKeys[state], kDefaultLayoutFile, f);
            if (std::sscanf(number.c_str(), "%d", &animation) != 1) {
                animation = 0;
                animationFile = kDefaultLayoutFile;
            }
            // The state stays without a drawable, and DrawableFor shows the neutral one in its
            // place.
            if (animation == -1)
                continue;
            m_stateDrawables[state] = std::make_unique<C2DAnimation>();
            m_stateDrawables[state]->LoadFromIni(animationFile.c_str(), animation);
        }
    }

    // These values survive where the text gives no number: "64" alone makes the button 64 x 1. The
    // %i format also takes hex, so "0x20 16" is 32 x 16.
    int32_t width = 1;
    int32_t height = 1;
    if (loaded) {
        const std::string size = ReadLayoutString(section, "Size", "1 1", f);
        std::sscanf(size.c_str(), "%i %i", &width, &height);
    }
    SetSize3({width, height, 1});

    const std::string pos = ReadLayoutString(section, "Pos", "0 0", f);
    // A missing key reads as "0 0" and gives 0, 0; the 1, 1 set here remains only when the text
    // does not start with a number.
    int32_t x = 1;
    int32_t y = 1;
    std::sscanf(pos.c_str(), "%d %d", &x, &y);
    SetLayoutPos3({x, y, 0});

    // Both delays are in units of FrameClock::Now, against which WasClicked compares them.
    m_repeatDelay = g_IniCache.GetInt(section, "Delay", 70, f);
    m_startDelay = g_IniCache.GetInt(section, "StartDelay", 380, f);
    m_align = ParseAlign(ReadLayoutString(section, "Align", "center", f).c_str());
    m_fontIndex = g_IniCache.GetInt(section, "FontID", 0, f);
    // GetInt works on signed numbers, so a colour with its top bit set is cast to int32_t for the
    // default and back to unsigned for the result.
    const auto colour = [&](const char* key) {
        return static_cast<uint32_t>(
            g_IniCache.GetInt(section, key, static_cast<int32_t>(kDefaultCaptionColour), f));
    };
    m_textColour = colour("TextCL");
    m_highlightColour = colour("TextHL");
    m_disabledColour = colour("TextDI");

    const std::string offset = ReadLayoutString(section, "TextOffs", "0 0", f);
    int32_t ox = 0;
    int32_t oy = 0;
    if (std::sscanf(offset.c_str(), "%i %i", &ox, &oy) < 1)
        ox = oy = 0;
    m_textOffset = {ox, oy, 0};

    // The type has to be known before the captions, since only a check button takes over its
    // caption as the checked text.
    m_type = ParseButtonType(ReadLayoutString(section, "Type", "normal", f).c_str());

    m_caption = ResolveStringValue(ReadLayoutString(section, "Text", "", f).c_str());
    // The plain caption is only the fallback: a non-empty "CheckText" replaces it below.
    if (m_type == kButtonCheck && m_checkCaption.empty())
        m_checkCaption = m_caption;
    Invalidate();
    const std::string checkText = ReadLayoutString(section, "CheckText", "", f);
    if (!checkText.empty())
        SetCheckText(ResolveStringValue(checkText.c_str()));

    if (loaded) {
        LoadSounds(section, f);
        LoadTooltips(section, f);
    }
    SetIniIndex(at.index);
    SetEnabled(true);
    SetVisible(loaded);
    return true;
}

bool CViperButton::SaveToIni(const char*, int32_t) { return true; }

// A one-shot click is latched on release and needs m_pressStarted from an earlier held event. A
// permanent button latches on the held event itself and stays latched until the release. The bound
// value is updated last, and separately from the latch, so a button without a value still reports
// clicks.
void CViperButton::OnMouse(const Point3& point, int32_t code) {
    CDrawable::OnMouse(point, code);
    if (!m_enabled)
        return;
    if (code == kMouseLeftHeld)
        m_pressStarted = true;
    const bool releasedOver = m_hovered && code == kMouseLeftReleased;
    if (m_type == kButtonPermanent) {
        // Only the first held event of a press may zero the repeat fields. Doing it on later ones
        // would make WasClicked fire on every poll instead of after the delays. A next time of 0
        // lets the first poll click at once.
        if (code == kMouseLeftHeld && !m_clickLatch) {
            m_clickLatch = true;
            m_nextRepeatTime = 0;
            m_repeatCount = 0;
        } else if (code == kMouseLeftReleased) {
            m_clickLatch = false;
        }
    } else if (releasedOver && m_pressStarted) {
        // A click needs the press to have begun over the button too.
        m_clickLatch = true;
    }
    // This has to come after the click test, which still needs the flag on the release event. A
    // plain move also ends the press, so held, move, release is no click.
    if (code == kMouseLeftReleased || code == kMouseMove)
        m_pressStarted = false;
    if (m_value == nullptr)
        return;
    switch (m_type) {
    case kButtonNormal:
        // True only after the event that completed a click.
        m_value->SetFlag(releasedOver);
        break;
    case kButtonCheck:
        if (releasedOver)
            SetChecked(!IsChecked());
        break;
    default:
        // The flag follows the button: on while held, off at the release even when the pointer has
        // left. Other codes leave it as it is.
        if (code == kMouseLeftHeld)
            m_value->SetFlag(true);
        else if (code == kMouseLeftReleased)
            m_value->SetFlag(false);
        break;
    }
}

// A state outside the range changes nothing and returns false. A state without a drawable is still
// entered; only the animation start is skipped.
bool CViperButton::SetState(int32_t state) {
    if (state < kStateDisabled || state > kStateHover)
        return false;
    if (C2DAnimation* drawable = m_stateDrawables[state].get())
        drawable->SetRunning(true, false);
    return CDrawable::SetState(state);
}

// OnMouse returns early while disabled and would miss the release, so a latch left set here would
// make a permanent button go on repeating after it is enabled again.
bool CViperButton::SetEnabled(bool enabled) {
    if (!enabled) {
        m_clickLatch = false;
        m_pressStarted = false;
    }
    return CDrawable::SetEnabled(enabled);
}

void CViperButton::GetPosition(Point3* position) const {
    CDrawable::GetPosition(position);
    Point3 offset{};
    // The offset goes only into the result and not into m_position, so repeated calls do not add
    // it up. Its z is ignored.
    if (m_motion && m_motion->GetPosition(&offset)) {
        position->x += offset.x;
        position->y += offset.y;
    }
}

void CViperButton::Render(intptr_t target) { CDrawable::Render(target); }

void CViperButton::AddDirtyToClip(Point3 origin) { CDrawable::AddDirtyToClip(origin); }

// Disabled is tested first, so a checked but disabled button looks disabled. A checked one looks
// pressed even while the pointer hovers over it.
int32_t CViperButton::GetDrawState() const {
    if (!m_enabled || m_state == kStateDisabled)
        return kStateDisabled;
    if (m_type == kButtonCheck && IsChecked())
        return kStatePressed;
    return m_state;
}

bool CViperButton::IsChecked() const { return m_value != nullptr && m_value->GetFlag(); }

// A redraw is requested only when the flag really changes. A false result can mean either that the
// flag was off or that no value is bound.
bool CViperButton::SetChecked(bool checked) {
    if (m_value == nullptr)
        return false;
    const bool old = m_value->GetFlag();
    if (old != checked)
        Invalidate();
    m_value->SetFlag(checked);
    return old;
}

std::string CViperButton::GetCheckText() const { return m_checkCaption; }

bool CViperButton::SetCheckTextId(int32_t id) {
    std::string text;
    if (!FindStringText(id, &text))
        return false;
    SetCheckText(text);
    return true;
}

void CViperButton::SetCheckText(const std::string& text) { m_checkCaption = text; }

// The checked caption is filled only while empty: on a new check button SetText("A") sets both
// captions, and a later SetText("B") leaves the checked one at "A". The type has to be set before
// the first text for this to work.
void CViperButton::SetText(const std::string& text) {
    m_caption = text;
    if (m_type == kButtonCheck && m_checkCaption.empty())
        m_checkCaption = text;
    Invalidate();
}

bool CViperButton::SetTextId(int32_t id) {
    std::string text;
    if (!FindStringText(id, &text))
        return false;
    SetText(text);
    return true;
}

void CViperButton::SetType(int32_t type) {
    if (type < 3)
        m_type = type;
}

void CViperButton::SetTextColours(uint32_t neutral, uint32_t highlight, uint32_t disabled) {
    m_textColour = neutral;
    m_highlightColour = highlight;
    m_disabledColour = disabled;
    Invalidate();
}

// Asking consumes a one-shot click, so a second call in the same frame returns false; a button
// should have a single poller. With StartDelay 380 and Delay 70, a permanent button first polled
// at 1000 clicks then, next at the first poll after 1380, and if that is 1381, again after 1451.
bool CViperButton::WasClicked() {
    // Copied before the latch is cleared below, because the release that completes a click may
    // already have moved the button out of the pressed state.
    const bool latched = m_clickLatch;
    // A permanent button that is no longer in the pressed state stops repeating; the next held
    // event latches it again and starts over with the long delay.
    if (!m_enabled || m_state != kStatePressed)
        m_clickLatch = false;
    if (m_type != kButtonPermanent) {
        m_clickLatch = false;
        return latched;
    }
    const uint32_t now = FrameClock::Now();
    if (!m_clickLatch || now <= m_nextRepeatTime)
        return false;
    // Counted from the current time and not from the planned one, so a late poll delays the next
    // click and does not cause a burst of missed ones.
    m_nextRepeatTime = now + static_cast<uint32_t>(m_repeatCount == 0 ? m_startDelay : m_repeatDelay);
    ++m_repeatCount;
    return true;
}

C2DAnimation* CViperButton::GetStateDrawable(int32_t state) const {
    return state >= 0 && state < 4 ? m_stateDrawables[state].get() : nullptr;
}

// The latch is copied but m_pressStarted is not, so the target keeps its own press state.
// Drawables and motion are new objects, so either button can be reset or destroyed without
// touching the other.
void CViperButton::CopyTo(CViperButton* target) const {
    if (target == nullptr || target == this)
        return;
    CDrawable::CopyTo(target);
    target->m_clickLatch = m_clickLatch;
    target->m_textColour = m_textColour;
    target->m_highlightColour = m_highlightColour;
    target->m_disabledColour = m_disabledColour;
    target->m_align = m_align;
    target->m_type = m_type;
    target->m_fontIndex = m_fontIndex;
    target->m_caption = m_caption;
    target->m_checkCaption = m_checkCaption;
    target->m_textOffset = m_textOffset;
    target->m_repeatDelay = m_repeatDelay;
    target->m_startDelay = m_startDelay;
    // Templates may lack states or a motion: those stay empty in the copy.
    for (int32_t state = 0; state < 4; ++state) {
        target->m_stateDrawables[state].reset();
        if (m_stateDrawables[state]) {
            target->m_stateDrawables[state] = std::make_unique<C2DAnimation>();
            m_stateDrawables[state]->CopyTo(target->m_stateDrawables[state].get());
        }
    }
    target->m_motion.reset();
    if (m_motion) {
        target->m_motion = std::make_unique<C2DMotion>();
        m_motion->CopyTo(target->m_motion.get());
    }
    // The repeat schedule belongs to a single press, so the copy starts with an empty one.
    target->m_nextRepeatTime = 0;
    target->m_repeatCount = 0;
}

// The right and bottom edges are position plus size: a 64 x 16 button at 10, 20 gives 10, 20, 74,
// 36.
DodRect CViperButton::ScreenRect(const Point3& at) const {
    Point3 size{};
    GetSize(&size);
    return {at.x, at.y, at.x + size.x, at.y + size.y};
}

// Can still return null when the neutral state has no drawable either, so callers have to test the
// result.
C2DAnimation* CViperButton::DrawableFor(int32_t drawState) const {
    C2DAnimation* drawable = GetStateDrawable(drawState);
    return drawable ? drawable : m_stateDrawables[kStateNeutral].get();
}

// x is the anchor for the font's alignment mode, not the left edge of the text: for a button at 10
// that is 100 wide, it is 10 for left, 60 for centre and 110 for right. Vertically, a height of 30
// and a font height of 12 put the text 9 below the top.
void CViperButton::DrawCaption(intptr_t target, const Point3& at, int32_t drawState, int32_t dx,
                               int32_t dy) const {
    const CSGLFont& font = FontOrFirst(m_fontIndex);
    const int32_t width = GetWidth();
    int32_t x = at.x + m_textOffset.x;
    if (m_align == kAlignRight)
        x += width;
    else if (m_align != kAlignLeft)
        x += width / 2;
    const int32_t y = at.y + GetHeight() / 2 - font.GetHeight() / 2 + m_textOffset.y;
    // This call is made to get the previous colour, which is put back at the end because the
    // constant colour is shared by other drawing. The colour passed here is replaced by the next
    // call before anything is drawn.
    const uint32_t oldColour = dod_SetConstantColor(0xFFFF0000u);
    dod_SetConstantColor(drawState == kStateDisabled  ? m_disabledColour
                         : drawState == kStateNeutral ? m_textColour
                                                      : m_highlightColour);
    // Asks IsChecked and not the draw state, so a disabled check button still shows the text that
    // matches its flag.
    const std::string& text = m_type == kButtonCheck && IsChecked() ? m_checkCaption : m_caption;
    if (!text.empty())
        font.DrawText(target, x + dx, y + dy, text.c_str(), m_align);
    dod_SetConstantColor(oldColour);
}

void CViperButton::Draw(intptr_t target, Point3 origin) {
    Point3 position{};
    GetPosition(&position);
    const Point3 at{origin.x + position.x, origin.y + position.y, origin.z + position.z};
    const DodRect rect = ScreenRect(at);
    // forceRedraw skips the clip test, so the button is then drawn even outside the clipping
    // region; a hidden button is not drawn in either case.
    if (!m_shown || (!g_GraphicsConfig.forceRedraw && !dod_IsRectInClippingRegion(&rect)))
        return;
    CDrawable::Draw(target, origin);
    const int32_t drawState = GetDrawState();
    // A button that is not enabled gets no neutral fallback: without a disabled drawable only its
    // caption appears.
    C2DAnimation* drawable = m_enabled ? DrawableFor(drawState) : GetStateDrawable(kStateDisabled);
    if (drawable)
        drawable->Draw(target, at);
    DrawCaption(target, at, drawState, 0, 0);
    const DodRect whole{0, 0, GetWidth(), GetHeight()};
    DeflateDirtyRect(&whole);
}

// ---- CTextButton ----

CTextButton::CTextButton() : CViperButton("CViperButton") { CTextButton::Reset(); }

CTextButton::~CTextButton() = default;

// The base Reset clears these fields, so they are saved around it. In the constructor they already
// hold the base class's starting values. Because a load calls this override, a press in progress
// also survives a reload.
void CTextButton::Reset() {
    const uint32_t disabled = m_disabledColour;
    const bool pressStarted = m_pressStarted;
    const uint32_t nextRepeat = m_nextRepeatTime;
    const int32_t delay = m_repeatDelay;
    const int32_t startDelay = m_startDelay;
    const int32_t repeats = m_repeatCount;
    CViperButton::Reset();
    m_disabledColour = disabled;
    m_pressStarted = pressStarted;
    m_nextRepeatTime = nextRepeat;
    m_repeatDelay = delay;
    m_startDelay = startDelay;
    m_repeatCount = repeats;
    m_enabled = true;
    m_pressedOffset = {1, 1, 1};
}

void CTextButton::Draw(intptr_t target, Point3 origin) {
    Point3 position{};
    GetPosition(&position);
    const Point3 at{origin.x + position.x, origin.y + position.y, origin.z + position.z};
    const DodRect rect = ScreenRect(at);
    if (!m_shown || !dod_IsRectInClippingRegion(&rect))
        return;
    CDrawable::Draw(target, origin);
    const int32_t drawState = GetDrawState();
    if (C2DAnimation* drawable = DrawableFor(drawState))
        drawable->Draw(target, at);
    // A checked check button has the pressed draw state too, so its caption stays shifted for as
    // long as it is checked.
    const bool pressed = drawState == kStatePressed;
    DrawCaption(target, at, drawState, pressed ? m_pressedOffset.x : 0, pressed ? m_pressedOffset.y : 0);
    const DodRect whole{0, 0, GetWidth(), GetHeight()};
    DeflateDirtyRect(&whole);
}

void CTextButton::CopyTo(CTextButton* target) const {
    // Called before the null and self test because the base copy makes the same test itself.
    CViperButton::CopyTo(target);
    if (target == nullptr || target == this)
        return;
    target->m_pressedOffset.x = m_pressedOffset.x;
    target->m_pressedOffset.y = m_pressedOffset.y;
}

// ---- CScrollButton ----

CScrollButton::CScrollButton() : CViperButton("CScrollButton") { CScrollButton::Reset(); }

CScrollButton::~CScrollButton() = default;

std::string CScrollButton::GetClassName() const { return "CScrollButton"; }

// Clears the track, and a load comes through here: SetTrack has to follow the load and the
// positioning, otherwise a drag pins the thumb to 0, 0.
void CScrollButton::Reset() {
    CViperButton::Reset();
    m_trackLength = 0;
    m_trackStart = {};
}

void CScrollButton::OnMouse(const Point3& point, int32_t code) {
    CViperButton::OnMouse(point, code);
    if (!m_dragged)
        return;
    // The screen moved the thumb with the pointer: back onto the track.
    int32_t y = m_position.y;
    // With a start of 40 and a length of 100, a y of 25 becomes 40 and 170 becomes 140. x returns
    // to the track's start, so sideways movement has no effect.
    if (y < m_trackStart.y)
        y = m_trackStart.y;
    else if (y > m_trackStart.y + m_trackLength)
        y = m_trackStart.y + m_trackLength;
    SetPosition(m_trackStart.x, y, m_position.z);
}

// The start is taken once, at this call; moving the button later does not move the track with it.
void CScrollButton::SetTrack(int32_t length) {
    m_trackLength = length;
    GetPosition(&m_trackStart);
}

void CScrollButton::CopyTo(CScrollButton* target) const {
    CViperButton::CopyTo(target);
    if (target == nullptr || target == this)
        return;
    // The copy still has its own old track start, so SetTrack should be called on it once it is in
    // place.
    target->m_trackLength = m_trackLength;
}
