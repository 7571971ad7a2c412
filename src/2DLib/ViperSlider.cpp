/*
 * Implements two layout controls: a slider whose hot spot is dragged, clicked or keyed along a
 * bar, and a switch that cycles through states, each tied to a picture. In the slider, input ends
 * in PlaceHotspot, which keeps the pixel position; GetNumber turns that position back into a
 * number, and Draw splits the two backgrounds at it and fades the text between the sides. The
 * switch keeps pictures and states in separate lists, and a state refers to its picture by index,
 * so pictures have to be added before the states that use them. Both controls draw nothing while
 * their ini index is -1, which their load methods set as the last step.
 */
#include "2DLib/ViperSlider.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Windows virtual-key codes for the left arrow, the right arrow and the space bar, as passed to
// ConsumeKeyState.
constexpr uint32_t kVkLeft = 37;
constexpr uint32_t kVkRight = 39;
constexpr uint32_t kVkSpace = 32;
// A sunken edge: top and left black (palette 2), right and bottom light grey (palette 1).
constexpr uint16_t kSwitchDecoration = 0x1212;

// Takes red, green and blue from the first argument and only the top byte of the second:
// 0xFFAAAAAA with 0x40000000 gives 0x40AAAAAA.
uint32_t WithAlpha(uint32_t colour, uint32_t alphaOf) {
    return (alphaOf & 0xFF000000u) | (colour & 0x00FFFFFFu);
}

}  // namespace

// ---- CViperSlider ----

CViperSlider::CViperSlider() : CDrawable("CViperSlider") { Reset(); }

CViperSlider::~CViperSlider() = default;

std::string CViperSlider::GetClassName() const { return "CViperSlider"; }

void CViperSlider::Reset() {
    CDrawable::Reset();
    m_leftBG.Clear();
    m_rightBG.Clear();
    m_hotspot.Reset();
    m_ownValue.Clear();
    m_table = {};
    m_minimum = 0;
    m_maximum = 1;
    m_storedValue = 0;
    m_activeArea[0] = m_activeArea[1] = {};
    // Below 0 means not placed yet: GetNumber then returns m_storedValue, and HotspotCentre works
    // the centre out instead of reading it.
    m_hotspotPos = -1.0f;
    m_textOffsX = m_textOffsY = 0;
    m_textSide = kSliderTextNone;
    m_textType = 0;
    m_font = 0;
    m_dragging = false;
    m_textCL = 0xFF000000u;
    m_textHL = 0xFFFFFFFFu;
    m_fade = 0;
    m_leftColour = m_rightColour = 0xFF000000u;
}

// Reads the look and the geometry only. Range, value table and hot spot position stay as they
// were, so the caller sets those itself. Missing keys fall back to their defaults and the result
// is true in every case.
bool CViperSlider::LoadFromIni(const char* file, int32_t index) {
    const LayoutSection at = OpenLayoutSection(file, "Slider", index);
    const char* f = at.File();
    const char* section = at.name;
    const std::string leftFile = ReadLayoutFileKey(section, "LFile", f, "");
    m_leftBG.LoadFromIni(leftFile.c_str(), g_IniCache.GetInt(section, "LeftBG", 0, f));
    const std::string rightFile = ReadLayoutFileKey(section, "RFile", f, "");
    m_rightBG.LoadFromIni(rightFile.c_str(), g_IniCache.GetInt(section, "RightBG", 0, f));
    const std::string hotFile = ReadLayoutFileKey(section, "HotspotFile", f, "");
    m_hotspot.LoadFromIni(hotFile.c_str(), g_IniCache.GetInt(section, "Hotspot", 0, f));

    // Words not in the list, "none" among them, give the fallback, so a misspelt side turns the
    // text off.
    const int32_t side =
        PickLayoutWord(ReadLayoutString(section, "Text", "none", f).c_str(),
                       {{"left", kSliderTextLeft}, {"right", kSliderTextRight}}, kSliderTextNone);
    const int32_t type = PickLayoutWord(
        ReadLayoutString(section, "TextType", "none", f).c_str(),
        {{"normal", kSliderTypeNormal}, {"percent", kSliderTypePercent}, {"string", kSliderTypeString}}, 0);
    SetTextType(uint8_t(side), uint8_t(type));
    m_font = g_IniCache.GetInt(section, "FontID", 0, f);
    const Point3 offset = ReadLayoutPair(section, "TextOffs", "0 0", f, true, {});
    m_textOffsX = offset.x;
    m_textOffsY = offset.y;
    m_textCL = uint32_t(g_IniCache.GetInt(section, "TextCL", int32_t(0xFFAAAAAAu), f));
    m_textHL = uint32_t(g_IniCache.GetInt(section, "TextHL", int32_t(0xFFFFFFFFu), f));
    SetSize3(ReadLayoutPair(section, "Size", "0 0", f, true, {}));
    SetLayoutPos3(ReadLayoutPair(section, "Pos", "0 0", f, true, {1, 1, 0}));
    // Zeroed first because sscanf leaves the variables it doesn't reach untouched; a short
    // ActiveArea then ends in zeros. The %i format also accepts hexadecimal and octal, so "010"
    // reads as 8.
    int32_t l = 0, t = 0, r = 0, b = 0;
    std::sscanf(ReadLayoutString(section, "ActiveArea", "0 0 0 0", f).c_str(), "%i %i %i %i", &l, &t, &r, &b);
    SetActiveArea({l, t, 0}, {r, b, 0});
    SetVisible(true);
    SetIniIndex(at.index);
    return true;
}

bool CViperSlider::SaveToIni(const char*, int32_t) { return true; }

// Values past the last known side or type become none. The chosen side starts opaque and the other
// invisible, so the two alphas add up to 255, a sum StepFade keeps. Only the alpha matters here,
// since Draw replaces the rest of both colours.
void CViperSlider::SetTextType(uint8_t side, uint8_t type) {
    m_textSide = side <= kSliderTextRight ? side : kSliderTextNone;
    m_textType = type <= kSliderTypeString ? type : 0;
    const uint32_t opaque = 0xFF000000u;
    m_leftColour = WithAlpha(m_leftColour, m_textSide == kSliderTextLeft ? opaque : 0);
    m_rightColour = WithAlpha(m_rightColour, m_textSide == kSliderTextRight ? opaque : 0);
}

void CViperSlider::SetActiveArea(const Point3& leftTop, const Point3& rightBottom) {
    m_activeArea[0] = leftTop;
    m_activeArea[1] = rightBottom;
}

// Accepts the ends in either order. A hot spot already placed keeps its pixel position, so
// GetNumber afterwards reads that same position against the new range; call SetValue again to keep
// the number.
void CViperSlider::SetRange(int32_t a, int32_t b) {
    m_minimum = std::min(a, b);
    m_maximum = std::max(a, b);
}

void CViperSlider::GetRange(int32_t* minimum, int32_t* maximum) const {
    *minimum = std::min(m_minimum, m_maximum);
    *maximum = std::max(m_minimum, m_maximum);
}

// Converts a number to a pixel position and leaves the rest to PlaceHotspot. With a travel of 100,
// a half hot spot of 10 and a range of 0 to 10, the value 4 goes to x = 100 * 4 / 10 + 10 = 50.
void CViperSlider::SetValue(int32_t value) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    value = std::clamp(value, m_minimum, std::max(m_minimum, m_maximum));
    const int32_t h = HalfHotspot();
    // An empty range or a bar without travel: every value sits at the left end.
    float x = float(h);
    // The differences are taken in 64 bits because a range from a large negative to a large
    // positive number would overflow int32_t.
    if (m_maximum > m_minimum && Travel() > 0)
        x = float(Travel()) * float(int64_t(value) - m_minimum) / float(int64_t(m_maximum) - m_minimum) +
            float(h);
    PlaceHotspot(x);
}

// The inverse of SetValue, computed from the position and not from m_storedValue once the hot spot
// is placed. On a bar 120 wide with a hot spot 20 wide and a range of 0 to 10, position 50 gives
// (50 - 10) * 10 / 100 = 4.
int32_t CViperSlider::GetNumber() const {
    if (m_hotspotPos < 0.0f)
        return m_storedValue;
    const float h = float(m_hotspot.GetWidth()) / 2.0f;
    const float travel = float(GetWidth()) - 2.0f * h;
    if (m_maximum <= m_minimum || travel <= 0.0f)
        return m_minimum;
    // Rounded to the nearest: a plain truncation would round values below 0 towards 0.
    return int32_t(std::floor((m_hotspotPos - h) * float(int64_t(m_maximum) - m_minimum) / travel +
                              float(m_minimum) + 0.5f));
}

// The centre in whole pixels from the slider's left edge. Draw splits the backgrounds here and
// OnMouse tests hits against it, so both agree on where the hot spot is.
int32_t CViperSlider::HotspotCentre() const {
    if (m_hotspotPos >= 0.0f)
        return int32_t(m_hotspotPos);
    const int32_t range = m_maximum - m_minimum;
    if (range <= 0 || Travel() <= 0)
        return HalfHotspot();
    return HalfHotspot() + Travel() * (m_storedValue / range);
}

// The one place that moves the hot spot, shared by SetValue and dragging. It also picks the
// direction of the text fade and asks for a redraw when the stored value changes.
void CViperSlider::PlaceHotspot(float x) {
    const int32_t h = HalfHotspot();
    // Keeps the whole hot spot inside the bar. The outer max wins when the bar is narrower than
    // the hot spot, which then sits at its left end.
    x = std::max(float(h), std::min(x, float(GetWidth() - h)));
    m_hotspotPos = x;
    int32_t value = m_minimum;
    if (m_maximum > m_minimum && Travel() > 0)
        value = m_minimum + int32_t((x - float(h)) / float(Travel()) * float(int64_t(m_maximum) - m_minimum));
    // Right of the active area's left edge the left text fades in (1), left of it the right text
    // does (2). Exactly on the edge a running fade carries on unchanged.
    const float threshold = float(m_activeArea[0].x);
    if (x > threshold)
        m_fade = 1;
    else if (x < threshold)
        m_fade = 2;
    if (value != m_storedValue) {
        m_storedValue = value;
        Invalidate();
    }
}

void CViperSlider::OnMouse(const Point3& point, int32_t code) {
    CDrawable::OnMouse(point, code);
    const int32_t centre = HotspotCentre();
    // The point relative to the hot spot's top left corner. With a hot spot 20 wide centred at 50,
    // x = 45 becomes 45 + 10 - 50 = 5.
    const Point3 onHot{point.x + m_hotspot.GetWidth() / 2 - centre,
                       point.y - (GetHeight() - m_hotspot.GetHeight()) / 2, point.z};
    const bool overHot =
        onHot.x >= 0 && onHot.x < m_hotspot.GetWidth() && onHot.y >= 0 && onHot.y < m_hotspot.GetHeight();
    if (m_hovered && overHot)
        m_hotspot.OnMouseEnter(code);
    else if (m_hovered)
        m_hotspot.OnMouseLeave(code);
    m_hotspot.OnMouse(onHot, code);
    // A drag has to start on the hot spot, but then follows the pointer off it for as long as held
    // events arrive. Any other code ends it.
    if (code == kMouseLeftHeld && (overHot || m_dragging)) {
        m_dragging = true;
        PlaceHotspot(float(point.x));
    } else if (code == kMouseLeftReleased && !overHot) {
        // A click beside the hot spot steps one towards the click, however far away.
        SetValue(GetNumber() + (point.x < centre ? -1 : 1));
        m_dragging = false;
    } else {
        m_dragging = false;
    }
}

// The arrows are read through ConsumeKeyState, not from the key argument, and left wins if both
// are down. SetValue runs even without an arrow, so a hot spot dragged between two numbers snaps
// to the nearest one.
void CViperSlider::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    CDrawable::OnKey(key, repeat, flags);
    int32_t value = GetNumber();
    if (ConsumeKeyState(kVkLeft))
        --value;
    else if (ConsumeKeyState(kVkRight))
        ++value;
    SetValue(value);
}

bool CViperSlider::OnMouseLeave(int32_t code) {
    const bool old = CDrawable::OnMouseLeave(code);
    m_hotspot.OnMouseLeave(code);
    return old;
}

// Deliberately empty: the slider takes nothing off the dirty area.
void CViperSlider::DeflateDirtyRect(const DodRect*) {}

// Gives an empty string when there is nothing to show, and Draw then skips the text.
std::string CViperSlider::FormatText() const {
    char text[64] = "";
    const int32_t value = GetNumber();
    switch (m_textType) {
    case kSliderTypeNormal: std::snprintf(text, sizeof text, "%d", value); break;
    case kSliderTypePercent:
        // Equal ends would divide by zero, so the text stays empty. In a range of 20 to 70 the
        // value 45 gives 25 * 100 / 50, shown as 50 %.
        if (m_maximum != m_minimum)
            std::snprintf(text, sizeof text, "%3.0f %%",
                          double(int64_t(value) - m_minimum) * 100.0 /
                              double(int64_t(m_maximum) - m_minimum));
        break;
    case kSliderTypeString:
        // The table carries its size: a value outside it shows nothing.
        if (value >= 0 && size_t(value) < m_table.size())
            return m_table[size_t(value)].GetText();
        break;
    default: break;
    }
    return text;
}

// Advances the fade by one drawn frame, moving both alphas by the same amount in opposite
// directions. With a frame delta of 16, alphas 100 and 155 become 132 and 123.
void CViperSlider::StepFade() {
    if (m_fade == 0)
        return;
    // Capping the delta before the cast and the doubling limits the step to 510 after a long
    // pause; the clamps below then finish the fade at once.
    const int32_t step = int32_t(std::min<uint32_t>(g_FrameDelta, 255u)) * 2;
    uint32_t& rising = m_fade == 1 ? m_leftColour : m_rightColour;
    uint32_t& falling = m_fade == 1 ? m_rightColour : m_leftColour;
    const int32_t up = std::min(255, int32_t(rising >> 24) + step);
    const int32_t down = std::max(0, int32_t(falling >> 24) - step);
    rising = WithAlpha(rising, uint32_t(up) << 24);
    falling = WithAlpha(falling, uint32_t(down) << 24);
    if (up == 255 || down == 0)
        m_fade = 0;
}

void CViperSlider::Render(intptr_t target) { Draw(target, {0, 0, 0}); }

void CViperSlider::Draw(intptr_t target, Point3 origin) {
    if (m_iniIndex == -1 || !m_shown)
        return;
    CDrawable::Draw(target, origin);
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldBlend = dod_SetBlendMode(1);
    const uint32_t colour = m_active ? m_textHL : m_textCL;
    // Refreshes red, green and blue for the active or inactive state while keeping the alpha that
    // StepFade has reached.
    m_leftColour = WithAlpha(colour, m_leftColour);
    m_rightColour = WithAlpha(colour, m_rightColour);
    const uint32_t oldColour = dod_SetConstantColor(colour);
    const int32_t oldClipMode = dod_Set2dClippingMode(1);
    DodRect oldClip{};
    dod_GetClipRect_r(&oldClip);

    const int32_t x = origin.x + m_position.x;
    const int32_t y = origin.y + m_position.y;
    const int32_t centre = HotspotCentre();
    const Point3 at{x, y, origin.z};
    // Both backgrounds are drawn at the same place and clipped at the hot spot's centre, so moving
    // it uncovers one and hides the other.
    dod_SetClipRect(x, y, x + centre, y + GetHeight());
    m_leftBG.Draw(target, at);
    dod_SetClipRect(x + centre, y, x + GetWidth(), y + GetHeight());
    m_rightBG.Draw(target, at);

    StepFade();
    const std::string text = FormatText();
    if (m_textSide != kSliderTextNone && !text.empty()) {
        const CSGLFont& font = FontOrFirst(m_font);
        const int32_t ty = y + m_textOffsY + GetHeight() / 2 - font.GetHeight() / 2;
        const DodRect clip{x, y, x + GetWidth(), y + GetHeight()};
        dod_SetClipRect_r(&clip);
        // In the middle of a fade both alphas are above 0, and the same text appears at both ends.
        if ((m_leftColour >> 24) != 0) {
            dod_SetConstantColor(m_leftColour);
            font.DrawTextRect(target, x + m_textOffsX, ty, text.c_str(), clip, kAlignLeft);
        }
        if ((m_rightColour >> 24) != 0) {
            dod_SetConstantColor(m_rightColour);
            font.DrawTextRect(target, x + GetWidth() - m_textOffsX, ty, text.c_str(), clip, kAlignRight);
        }
    }
    // The drawing settings are global to the device, so each one changed above is put back before
    // the hot spot draws itself.
    dod_SetClipRect_r(&oldClip);
    dod_Set2dClippingMode(oldClipMode);
    dod_SetConstantColor(oldColour);
    dod_SetBlendMode(oldBlend);
    dod_SetRenderDest(oldDest);
    // Relative to the parent, like m_position, because the hot spot's Draw receives the same
    // origin; adding origin here would count it twice.
    m_hotspot.SetPosition(m_position.x + centre - m_hotspot.GetWidth() / 2,
                          m_position.y + (GetHeight() - m_hotspot.GetHeight()) / 2, 0);
    m_hotspot.Draw(target, origin);
}

// ---- CViperStateSwitch ----

CViperStateSwitch::CViperStateSwitch() : CDrawable("CViperStateSwitch") { Reset(); }

CViperStateSwitch::~CViperStateSwitch() = default;

std::string CViperStateSwitch::GetClassName() const { return "CViperStateSwitch"; }

void CViperStateSwitch::Reset() {
    CDrawable::Reset();
    m_pictures.clear();
    m_pictureSections.clear();
    m_values.clear();
    m_statePictures.clear();
    m_decoration = kSwitchDecoration;
    m_current = -1;
}

// Loads pictures but no states. Until AddState and then SetCurrentState or a step are called, no
// picture is shown.
bool CViperStateSwitch::LoadFromIni(const char* file, int32_t index) {
    const LayoutSection at = OpenLayoutSection(file, "State", index);
    const char* f = at.File();
    const char* section = at.name;
    Reset();
    SetSize3(ReadLayoutPair(section, "Size", "1 1", f, true, {1, 1, 0}));
    SetLayoutPos3(ReadLayoutPair(section, "Pos", "0 0", f, false, {}));
    const int32_t count = std::clamp(g_IniCache.GetInt(section, "Count", 0, f), 0, kMaxAnimationSets);
    for (int32_t i = 0; i < count; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "ID%d", i);
        const int32_t id = g_IniCache.GetInt(section, key, 0, f);
        std::snprintf(key, sizeof key, "File%d", i);
        AddPicture(ReadLayoutFileKey(section, key, f, " \t").c_str(), id);
    }
    LoadSounds(section, f);
    LoadTooltips(section, f);
    SetVisible(true);
    SetEnabled(true);
    SetIniIndex(at.index);
    return true;
}

bool CViperStateSwitch::SaveToIni(const char*, int32_t) { return true; }

// A picture that fails to load still takes a slot, as null. That keeps m_pictures and
// m_pictureSections in step, and Draw skips the null.
int32_t CViperStateSwitch::AddPicture(const char* file, int32_t section) {
    auto picture = std::make_unique<C2DAnimation>();
    if (!picture->LoadFromIni(file, section))
        picture.reset();
    m_pictures.push_back(std::move(picture));
    m_pictureSections.push_back(section);
    return GetPictureCount() - 1;
}

// Refuses 0 because GetStateValue returns 0 for no state. The picture is looked up now and kept as
// an index, so a section added later does not reach this state, which stays without a picture.
int32_t CViperStateSwitch::AddState(int32_t pictureSection, int32_t value) {
    if (value == 0)
        return -1;
    m_values.push_back(value);
    m_statePictures.push_back(FindPicture(pictureSection));
    return GetStateCount() - 1;
}

// With duplicate sections the first picture added is the one found.
int32_t CViperStateSwitch::FindPicture(int32_t pictureSection) const {
    const auto at = std::find(m_pictureSections.begin(), m_pictureSections.end(), pictureSection);
    return at == m_pictureSections.end() ? -1 : int32_t(at - m_pictureSections.begin());
}

int32_t CViperStateSwitch::FindState(int32_t value) const {
    if (value == 0)
        return -1;
    const auto at = std::find(m_values.begin(), m_values.end(), value);
    return at == m_values.end() ? -1 : int32_t(at - m_values.begin());
}

// Returns the new last index, so -1 can mean either that the value was not found or that the last
// state is gone.
int32_t CViperStateSwitch::RemoveState(int32_t value) {
    const int32_t state = FindState(value);
    if (state < 0)
        return -1;
    m_values.erase(m_values.begin() + state);
    m_statePictures.erase(m_statePictures.begin() + state);
    // Falls back to the new last state when the index runs off the end, or to -1 when none are
    // left.
    if (m_current >= GetStateCount())
        m_current = GetStateCount() - 1;
    return GetStateCount() - 1;
}

int32_t CViperStateSwitch::RemovePicture(int32_t pictureSection) {
    const int32_t picture = FindPicture(pictureSection);
    if (picture < 0)
        return -1;
    m_pictures.erase(m_pictures.begin() + picture);
    m_pictureSections.erase(m_pictureSections.begin() + picture);
    // States keep showing the pictures they showed; those of the removed one show none.
    for (int32_t& shown : m_statePictures)
        shown = shown == picture ? -1 : shown > picture ? shown - 1 : shown;
    return GetPictureCount() - 1;
}

int32_t CViperStateSwitch::GetStateValue() const {
    return m_current >= 0 && m_current < GetStateCount() ? m_values[size_t(m_current)] : 0;
}

// Accepts -1, which selects no state; an index out of range changes nothing and returns false.
bool CViperStateSwitch::SetCurrentState(int32_t state) {
    if (state < -1 || state >= GetStateCount())
        return false;
    m_current = state;
    Invalidate();
    return true;
}

void CViperStateSwitch::ClearStates() {
    m_values.clear();
    m_statePictures.clear();
    m_current = -1;
}

// Refills this object and returns it; no new one is allocated. An entry with value 0 adds its
// picture but no state, and no state is selected at the end.
CViperStateSwitch* CViperStateSwitch::Create(int32_t iniIndex, const Point3& size, const Point3& layoutPos,
                                             uint16_t decoration, int32_t count,
                                             std::span<const std::string> files,
                                             std::span<const int32_t> sections,
                                             std::span<const int32_t> values) {
    Reset();
    SetSize3(size);
    SetLayoutPos3(layoutPos);
    m_decoration = decoration;
    // Stops at the shortest of the three lists, and a negative count becomes 0, so the loop can't
    // read past an end.
    const size_t entries =
        std::min({size_t(std::max(count, 0)), files.size(), sections.size(), values.size()});
    for (size_t i = 0; i < entries; ++i) {
        AddPicture(files[i].c_str(), sections[i]);
        AddState(sections[i], values[i]);
    }
    SetVisible(true);
    SetEnabled(true);
    SetIniIndex(iniIndex);
    return this;
}

void CViperStateSwitch::Step(int32_t direction) {
    const int32_t count = GetStateCount();
    if (count == 0)
        return;
    // With nothing selected, a step forward goes to state 0 and a step back to the last one.
    // Adding count keeps the remainder from going negative: from 0 of three states, (0 - 1 + 3) %
    // 3 = 2.
    const int32_t from = std::max(m_current, 0);
    m_current = m_current < 0 && direction > 0 ? 0 : (from + direction + count) % count;
    Invalidate();
}

void CViperStateSwitch::OnMouse(const Point3& point, int32_t code) {
    CDrawable::OnMouse(point, code);
    if (!m_active)
        return;
    if (code == kMouseLeftReleased)
        Step(1);
    else if (code == kMouseRightReleased)
        Step(-1);
}

void CViperStateSwitch::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    CDrawable::OnKey(key, repeat, flags);
    if (m_active && ConsumeKeyState(kVkSpace))
        Step(1);
}

void CViperStateSwitch::Render(intptr_t target) { Draw(target, {0, 0, 0}); }

void CViperStateSwitch::Draw(intptr_t target, Point3 origin) {
    if (m_iniIndex == -1 || !m_shown)
        return;
    CDrawable::Draw(target, origin);
    // The base class has drawn by now, so a switch without a state or a usable picture still shows
    // that part.
    if (m_current < 0 || m_current >= GetStateCount())
        return;
    const int32_t picture = m_statePictures[size_t(m_current)];
    if (picture < 0 || picture >= GetPictureCount() || !m_pictures[size_t(picture)])
        return;
    m_pictures[size_t(picture)]->Draw(target, {origin.x + m_position.x, origin.y + m_position.y, origin.z});
}
