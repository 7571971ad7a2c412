/*
 * Loads an animation's sets of parts from an ini section, picks a set from the timer and draws
 * that set's parts. Loading gathers the sets in a local vector and hands them to the drawable only
 * once the checks have passed. Draw and AddDirtyToClip both ask GetCurrentSet, which reads the
 * timer afresh when there are two or more sets. Draw then records the set it showed in
 * m_lastDrawnSet, and AddDirtyToClip compares with that to decide whether the area must be
 * invalidated.
 */
#include "2DLib/Animation2D.h"

#include "2DLib/GameWindow.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
constexpr uint32_t kBevelLight = 0xFFAAAAAA;
constexpr uint32_t kBevelDark = 0xFF000000;

// The parts of a "Frame%d" value: parts split at ",", each read as texture id, sub-rectangle
// index, x, y, (skipped), width, height, (skipped); a missing number leaves 0.
std::vector<C2DAnimation::Part> ParseParts(const std::string& value, int32_t count) {
    // The result has exactly count parts whatever the text holds: with count 3 and "5 0 1 2 0 10
    // 20 0" the first part is filled and the other two stay 0.
    std::vector<C2DAnimation::Part> parts(static_cast<size_t>(count));
    size_t start = 0;
    for (auto& part : parts) {
        // After the last piece start is one past the end of the text, where substr would throw. A
        // trailing comma only gives an empty piece, which leaves its part at 0.
        if (start > value.size())
            break;
        size_t end = value.find(',', start);
        if (end == std::string::npos)
            end = value.size();
        const std::string piece = value.substr(start, end - start);
        std::sscanf(piece.c_str(), "%d %d %d %d %*d %d %d %*d", &part.textureId, &part.subIndex, &part.x,
                    &part.y, &part.width, &part.height);
        start = end + 1;
    }
    return parts;
}
}  // namespace

C2DAnimation::C2DAnimation() : CDrawable("C2DAnimation") {}

C2DAnimation::~C2DAnimation() = default;

std::string C2DAnimation::GetClassName() const { return "C2DAnimation"; }

// Leaves the timer, position and visibility alone. The -1 matches no set, so the next
// AddDirtyToClip invalidates the animation.
void C2DAnimation::Clear() {
    m_sets.clear();
    m_loaded = false;
    m_lastDrawnSet = -1;
    m_currentSet = 0;
}

bool C2DAnimation::LoadFromIni(const char* file, int32_t section) {
    Clear();
    const std::string ownFile = file && std::strlen(file) >= 5 ? file : kDefaultLayoutFile;
    const char* f = ownFile.c_str();
    if (section < 0)
        section = 0;
    char name[32];
    std::snprintf(name, sizeof name, "ANIM%d", section);

    auto fail = [this] {
        Clear();
        m_shown = false;
        return false;
    };
    // The default of -1 makes a missing "Count" fail, while an explicit 0 loads an animation
    // without sets, for which Draw returns at once.
    const int32_t count = g_IniCache.GetInt(name, "Count", -1, f);
    if (count < 0 || count > kMaxAnimationSets)
        return fail();
    std::string value(8192, '\0');
    std::vector<std::vector<Part>> sets;
    for (int32_t set = 0; set < count; ++set) {
        char key[32];
        std::snprintf(key, sizeof key, "FrameCount%d", set);
        const int32_t parts = g_IniCache.GetInt(name, key, 0, f);
        if (parts < 0 || parts > kMaxAnimationParts)
            return fail();
        std::snprintf(key, sizeof key, "Frame%d", set);
        g_IniCache.GetString(name, key, "0 0 0 0 0 0 0 0", value.data(), static_cast<int>(value.size()), f);
        // The buffer keeps its 8192 characters between reads, so c_str() limits the parse to the
        // text before the terminating null.
        sets.push_back(ParseParts(value.c_str(), parts));
    }
    if (g_IniCache.GetInt(name, "TimerCount", -1, f) == -1)
        return fail();
    g_IniCache.GetString(name, "Timers", "1", value.data(), static_cast<int>(value.size()), f);
    const char* timerName = NextListToken(value.data(), " \t", false);
    // Copied because the next GetString reuses the buffer that was searched for the token.
    const std::string timerFile = timerName ? timerName : "";
    if (g_IniCache.GetString(name, "TimerIDs", "0", value.data(), static_cast<int>(value.size()), f) == 0)
        return fail();
    // Only the leading number is used: "3 7" gives timer index 3, and text without a number gives
    // 0.
    const int32_t timerIndex = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
    g_IniCache.GetString(name, "Pos", "0 0", value.data(), static_cast<int>(value.size()), f);
    int32_t x = 0;
    int32_t y = 0;
    std::sscanf(value.c_str(), "%d %d", &x, &y);
    // "Special" (none, fadein, fadeout, blend) changes neither loading nor drawing.
    LoadSounds(name, f);
    LoadTooltips(name, f);

    // No check fails past this point, so the new sets can replace the cleared ones.
    m_sets = std::move(sets);
    m_timer.LoadFromIni(timerFile.c_str(), timerIndex);
    SetPosition3({x, y, 0});
    SetLayoutPos3({x, y, 0});
    SetIniIndex(section);
    m_enabled = false;
    m_state = kStateDisabled;
    m_shown = true;
    m_loaded = true;
    return true;
}

bool C2DAnimation::SaveToIni(const char*, int32_t) { return false; }

void C2DAnimation::OnMouse(const Point3&, int32_t) {}

void C2DAnimation::OnKey(uint32_t, uint32_t, uint32_t) {}

void C2DAnimation::GetSetExtent(int32_t set, Point3* size) const {
    if (!size || set < 0 || set >= GetSetCount())
        return;
    // The size only grows, so a caller wanting the plain extent starts from 0. Parts at x 10 with
    // width 30 and x 25 with width 20 then give a width of 45.
    for (const Part& part : m_sets[static_cast<size_t>(set)]) {
        size->x = std::max(size->x, part.x + part.width);
        size->y = std::max(size->y, part.y + part.height);
    }
}

void C2DAnimation::GetWholeExtent(Point3* size) const {
    for (int32_t set = 0; set < GetSetCount(); ++set)
        GetSetExtent(set, size);
}

void C2DAnimation::GetSize(Point3* size) const {
    *size = {0, 0, m_size.z};
    // Uses the set stored by the last GetCurrentSet call; this const method does not consult the
    // timer itself.
    GetSetExtent(m_currentSet, size);
}

void C2DAnimation::SetSize3(const Point3& size) { m_size = size; }

void C2DAnimation::SetRunning(bool run, bool loop) { m_timer.SetRunning(run, loop); }

bool C2DAnimation::IsRunning() const { return m_timer.IsRunning(); }

int32_t C2DAnimation::GetCurrentSet() {
    const int32_t sets = GetSetCount();
    if (sets < 2) {
        m_currentSet = 0;
        return 0;
    }
    uint32_t next = 0;
    float percent = 0.0f;
    m_timer.GetCurrent(&next, &percent);
    const int64_t points = m_timer.GetPointCount() ? m_timer.GetPointCount() : 1;
    // Spreads the timer's points over the sets, in 64 bits so the product cannot overflow. With 4
    // sets and 4 points, next 2 gives set 2, or set 1 while the timer runs below 50 percent. Next
    // 0 in that first half gives -1, which the clamp raises to 0.
    int64_t set = int64_t(next) * sets / points;
    if (m_timer.IsRunning() && percent < 50.0f)
        --set;
    // A timer with fewer points than its next index (one without points) would reach past
    // the last set.
    m_currentSet = static_cast<int32_t>(std::clamp<int64_t>(set, 0, sets - 1));
    return m_currentSet;
}

int32_t C2DAnimation::GetPartCount(int32_t set) const {
    return set >= 0 && set < GetSetCount() ? static_cast<int32_t>(m_sets[static_cast<size_t>(set)].size())
                                           : 0;
}

const C2DAnimation::Part* C2DAnimation::PartAt(int32_t set, int32_t part) const {
    // GetPartCount is 0 for a set outside the animation, so this one test covers both indexes.
    if (part < 0 || part >= GetPartCount(set))
        return nullptr;
    return &m_sets[static_cast<size_t>(set)][static_cast<size_t>(part)];
}

CPackedTexture* C2DAnimation::GetPart(int32_t set, int32_t part, int32_t* subIndex) const {
    const Part* p = PartAt(set, part);
    if (!p)
        return nullptr;
    // Written even when no texture is registered under the part's id, but left untouched when the
    // part does not exist.
    if (subIndex)
        *subIndex = p->subIndex;
    return g_TextureRegistry.Find(p->textureId);
}

int32_t C2DAnimation::GetPartTextureId(int32_t set, int32_t part) const {
    const Part* p = PartAt(set, part);
    return p ? p->textureId : -1;
}

void C2DAnimation::Render(intptr_t target) { Draw(target, {0, 0, 0}); }

void C2DAnimation::Draw(intptr_t target, Point3 origin) {
    // The empty test also protects the indexing below, since GetCurrentSet returns 0 even without
    // sets.
    if (m_sets.empty() || !m_shown)
        return;
    const int32_t set = GetCurrentSet();
    const int32_t x0 = origin.x + m_position.x;
    const int32_t y0 = origin.y + m_position.y;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    intptr_t oldSource = 0;
    bool sourceChanged = false;
    for (const Part& part : m_sets[static_cast<size_t>(set)]) {
        CMemoryTexture* image = nullptr;
        TexRect rect;
        const int32_t x = x0 + part.x;
        const int32_t y = y0 + part.y;
        if (g_TextureRegistry.GetSubTexture(part.textureId, part.subIndex, &image, &rect)) {
            const intptr_t previous = dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
            // Only the first call returns the source that was set before this drawing; later ones
            // return a texture of this animation, which must not be restored at the end.
            if (!sourceChanged) {
                oldSource = previous;
                sourceChanged = true;
            }
            dod_DrawBitmapRect(rect.x, rect.y, x, y, part.width, part.height);
            continue;
        }
        if (part.width <= 0 || part.height <= 0)
            continue;
        // No texture: a bevelled frame of the part, light above and left, dark below and right.
        const uint32_t oldMode = dod_SetBlendMode(1);
        // The last pixel inside the part: x 10 with width 5 gives 14.
        const int32_t right = x + part.width - 1;
        const int32_t bottom = y + part.height - 1;
        dod_SetConstantColor(kBevelLight);
        DrawScreenLine(x, y, right, y);
        DrawScreenLine(x, y, x, bottom);
        dod_SetConstantColor(kBevelDark);
        DrawScreenLine(right, y, right, bottom);
        DrawScreenLine(x, bottom, right, bottom);
        // Back to white, so that a textured part after this frame is not drawn with the dark bevel
        // colour.
        dod_SetConstantColor(0xFFFFFFFFu);
        dod_SetBlendMode(oldMode);
    }
    m_lastDrawnSet = set;
    dod_SetConstantColor(oldColour);
    if (sourceChanged)
        dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
}

void C2DAnimation::AddDirtyToClip(Point3 origin) {
    if (GetCurrentSet() != m_lastDrawnSet) {
        // The whole animation: every set, so a smaller set also clears a larger one.
        Point3 whole{0, 0, 0};
        GetWholeExtent(&whole);
        InvalidateRect({0, 0, whole.x, whole.y});
    }
    CDrawable::AddDirtyToClip(origin);
}

void C2DAnimation::CopyTo(C2DAnimation* other) const {
    if (!other || other == this)
        return;
    // The timer is copied along with the sets, so both pick their set from the same timer values.
    // The copy also takes over the last drawn set and does not invalidate itself here until its
    // set changes.
    CDrawable::CopyTo(other);
    other->m_sets = m_sets;
    m_timer.CopyTo(&other->m_timer);
    other->m_loaded = m_loaded;
    other->m_lastDrawnSet = m_lastDrawnSet;
    other->m_currentSet = m_currentSet;
}
