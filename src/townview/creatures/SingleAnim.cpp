/*
 * Plays the town view's effect figures, whose behaviour hangs on a code byte kept for each set
 * beside the kind table. Loading a file fills table and codes together, Place looks up a set by
 * the code in its parameter, and the code of the chosen set then steers ticking, drawing and
 * removal. Tick advances fade and frame and returns false once the effect is over. A pose change
 * in MoveTo or Tick marks the old area dirty, unlinks the slices, stores the new pose, links again
 * and marks the new area.
 */
#include "townview/creatures/SingleAnim.h"

#include <algorithm>

#include "common/Random.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/LightningView.h"
#include "townview/creatures/CreatureOps.h"
#include "townview/creatures/CreatureRegistry.h"

namespace {

constexpr uint8_t kLasting = 0x80;
constexpr uint8_t kWhole = 0x40;
constexpr uint8_t kLifted = 0x20;
constexpr uint8_t kAdditive = 0x10;
constexpr uint32_t kAdditiveBlend = 3;
constexpr int32_t kRaise = 48;
constexpr uint8_t kDust = 36;
constexpr uint32_t kAdditiveTextureFlags = 0x3000000;
constexpr uint32_t kViewShadowColour = 0x64FFFFFFu;

bool HasVariant(uint8_t code) { return code == 80 || code == 128 || code == 176; }
// 35 lies inside the range but is left out, so its shadow comes from CreatureDrawShadowOnce like
// that of the codes outside 32 to 37.
bool IsBlackShadowCode(uint8_t code) { return code >= 32 && code <= 37 && code != 35; }

}  // namespace

std::vector<uint8_t>& CSingleAnim::Codes() {
    static std::vector<uint8_t> codes;
    return codes;
}

// An index past the end yields 0, which is also the code of a real splash effect, so the result
// alone does not tell whether the set exists.
uint8_t CSingleAnim::CodeOf(uint32_t set) { return set < Codes().size() ? Codes()[set] : 0; }

void CSingleAnim::PrefetchTextures() {
    static constexpr uint8_t kPrefetched[] = {0, 2, 17, 33, 36, 37, 48, 81, 176, 192};
    const CreatureKindTable& table = KindTable();
    for (uint32_t i = 0; i < table.Count(); ++i) {
        const CreatureAnimSet* set = table.Get(i);
        if (set && set->texture &&
            std::find(std::begin(kPrefetched), std::end(kPrefetched), CodeOf(i)) != std::end(kPrefetched))
            dod_PrefetchTexture(set->texture);
    }
}

void CSingleAnim::UnloadKind() {
    TCreatureKind::UnloadKind();
    Codes().clear();
}

bool CSingleAnim::LoadKindFile(const char* name) {
    // The code decides the texture flags, so the parameter block is read first.
    std::vector<uint32_t> values;
    const uint8_t code = ReadLcrParamBlock(name, values) && !values.empty() ? uint8_t(values[0]) : 0;
    m_loadFlags = (code & kAdditive) ? kAdditiveTextureFlags : 0;
    const uint32_t before = KindTable().Count();
    const bool ok = TCreatureKind::LoadKindFile(name);
    // The codes follow the table: a file that left no set leaves no code.
    Codes().resize(KindTable().Count(), 0);
    // Only a table that has grown owns a new last entry. Without this test a file that added
    // nothing to five sets would overwrite the code of set 4, and back() on an empty vector would
    // be undefined.
    if (KindTable().Count() > before)
        Codes().back() = code;
    return ok;
}

// LoadKindFile has already taken the code from this block, so the values are only skipped to bring
// the cursor behind them. The count is checked before the loop, so one that does not fit is
// refused at once.
bool CSingleAnim::ReadParams(LetCursor& cursor, CreatureAnimSet&) {
    const uint32_t m = cursor.ReadU32();
    if (cursor.Failed() || !cursor.Fits(m, 4))
        return false;
    for (uint32_t k = 0; k < m; ++k)
        cursor.ReadU32();
    return !cursor.Failed();
}

// Place and MoveTo add the 48 pixels to the stored y, while AreaRect and DrawSlice take them off
// again. A code added here changes all of them together.
bool CSingleAnim::IsRaised() const {
    const uint8_t c = GetCode();
    return c == 17 || c == kDust || c == 48 || c == 176;
}

// ---- placing and moving ----

void CSingleAnim::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    // The low byte is the code, the next byte the variant (0 accepts any), the high half the lift.
    // 0x002802B0 asks for code 176, variant 2 and a lift of 40.
    const uint8_t code = uint8_t(parameter & 0xFF);
    const uint32_t variant = HasVariant(code) ? (parameter >> 8) & 0xFF : 0;
    // The set: the first of the code (and variant); with the ambient figures on, each later
    // one takes over on an even random number. None: set 0.
    CLightningView* view = CreatureView();
    const bool ambient = view && view->GetDisplayOption(kOptionAmbientFigures);
    const CreatureKindTable& table = KindTable();
    bool found = false;
    uint32_t chosen = 0;
    for (uint32_t i = 0; i < table.Count(); ++i) {
        const CreatureAnimSet* set = table.Get(i);
        if (!set || CodeOf(i) != code || (variant != 0 && set->variant != variant))
            continue;
        // With three matches and evenly spread random numbers, the first two sets are each kept a
        // quarter of the time and the last one half of the time.
        if (!found) {
            found = true;
            chosen = i;
            if (!ambient)
                break;
        } else if (g_UiRandom.Next() % 2 == 0) {
            chosen = i;
        }
    }
    // GetCode reads m_set, so this comes before the raise, the lift and the overlay test. If
    // nothing matched, the code of set 0 governs them, not the one in the parameter.
    m_set = chosen;
    m_id = id;
    m_direction = direction;
    m_x = x;
    m_y = y;
    if (IsRaised())
        m_y += kRaise << 16;
    m_lift = (GetCode() & kLifted) ? uint16_t(parameter >> 16) : 0;
    const CreatureAnimSet* set = GetSet();
    m_frame = 0;
    if (set) {
        m_animator.SetNextAction(2);
        const uint8_t start = m_animator.SetAction(*set, 2);
        if (start != 255)
            m_frame = start;
    }
    if (GetCode() & kWhole) {
        if (view)
            view->AddOverlayFigure(this);
    } else if (set) {
        AllocSliceLinks(*set);
        CreatureLinkSlices(*this, *set);
    }
    InvalidateArea();
    // Splashes stir the water.
    if (view && (code == 0 || code == 2)) {
        const int32_t px = x >> 16, py = y >> 16;
        view->MakeRipple(px, py);
        view->MakeRipple(px - 1, py);
        view->MakeRipple(px, py - 1);
        view->MakeRipple(px - 1, py - 1);
    }
}

void CSingleAnim::MoveTo(int32_t x, int32_t y, uint8_t direction) {
    // MoveTo takes whole pixels where Place takes 16.16 values. The shift runs on unsigned numbers
    // because shifting a negative signed one left is undefined before C++20.
    const int32_t nx = int32_t(uint32_t(x) << 16);
    const int32_t ny = int32_t(uint32_t(y + (IsRaised() ? kRaise : 0)) << 16);
    if (nx == m_x && ny == m_y && direction == m_direction)
        return;
    const CreatureAnimSet* set = GetSet();
    const bool whole = (GetCode() & kWhole) != 0;
    InvalidateArea();
    if (set && !whole)
        CreatureUnlinkSlices(*this, *set);
    m_x = nx;
    m_y = ny;
    m_direction = direction;
    if (set && !whole)
        CreatureLinkSlices(*this, *set);
    InvalidateArea();
}

void CSingleAnim::OnRemove() {
    InvalidateArea();
    if (GetCode() & kWhole) {
        if (CLightningView* view = CreatureView())
            view->RemoveOverlayFigure(this);
    } else if (const CreatureAnimSet* set = GetSet()) {
        CreatureUnlinkSlices(*this, *set);
    }
}

// ---- playing ----

bool CSingleAnim::Tick() {
    const uint8_t code = GetCode();
    const CCreatureRegistry* registry = CreatureRegistryOfView();
    const uint32_t ms = registry ? registry->GetElapsed() : 0;
    // A long pause ends a passing effect.
    if (ms > 2000 && code < 128)
        return false;
    // The rate is alpha per second, and the thousandths left over are carried on so that slow
    // fades still progress. At -100 with 16 ms ticks the sum is -1600, taking 1 and carrying -600;
    // the next sum of -2200 takes 2.
    if (m_fadeRate != 0) {
        const int64_t a = int64_t(m_fadeRate) * ms + m_fadeRemainder;
        m_fadeRemainder = int16_t(a % 1000);
        const int64_t d = a / 1000;
        if (m_alpha + d <= 0)
            return false;
        m_alpha = uint8_t(std::min<int64_t>(m_alpha + d, 255));
    }
    // An effect with nothing to play is over.
    const CreatureAnimSet* set = GetSet();
    if (!set)
        return false;
    const uint8_t old = m_frame;
    const uint8_t frame = m_animator.Step(*set, *this, nullptr);
    // m_lastAlpha is the alpha of the last redraw, so a change made through SetAlpha also gets
    // past this test and is redrawn.
    if (frame == old && m_alpha == m_lastAlpha)
        return true;
    // The phase started again: a passing effect is over.
    if (frame < old && !(code >= 128 && (m_animator.m_action & 0x1F) == 2))
        return false;
    m_lastAlpha = m_alpha;
    const bool whole = (code & kWhole) != 0;
    InvalidateArea();
    if (!whole)
        CreatureUnlinkSlices(*this, *set);
    m_frame = frame;
    if (!whole)
        CreatureLinkSlices(*this, *set);
    InvalidateArea();
    return true;
}

// ---- drawing ----

DodRect CSingleAnim::AreaRect() const {
    DodRect r{};
    if (const CreatureAnimSet* set = GetSet())
        CreatureGetBoundingRect(*this, *set, &r);
    // The lift moves the picture up and its shadow a fifth as far to the right: a lift of 40 adds
    // 40 pixels above and 8 at the right.
    r.top -= m_lift;
    r.right += m_lift / 5;
    if (IsRaised()) {
        r.top -= kRaise;
        r.bottom -= kRaise;
    }
    // The dust's shadow slides down 2 pixels a frame and right 2 in 5, so the bottom gets the
    // raise back and the right edge grows with the frame.
    if (GetCode() == kDust) {
        r.bottom += kRaise;
        r.right += 2 * m_frame / 5;
    }
    return r;
}

void CSingleAnim::InvalidateArea() const { AddViewDirtyRect(AreaRect()); }

void CSingleAnim::DrawFrame(const CreatureFrame& frame, int32_t dx, int32_t dy) const {
    const CLightningView* view = CreatureView();
    const CreatureAnimSet* set = GetSet();
    if (!view || !set || !set->texture)
        return;
    const int32_t left = MapX() - view->m_scrollX + frame.dx + dx + view->GetX();
    const int32_t top = MapY() - view->m_scrollY + frame.dy + dy + view->GetY();
    dod_SetRenderSource(reinterpret_cast<intptr_t>(set->texture));
    dod_DrawBitmapRect(int32_t(frame.srcX), int32_t(frame.srcY), left, top, int32_t(frame.width),
                       int32_t(frame.height));
}

void CSingleAnim::DrawSlice(uint8_t slice) {
    const uint8_t code = GetCode();
    const CreatureAnimSet* set = GetSet();
    const uint32_t oldBlend = (code & kAdditive) ? dod_SetBlendMode(kAdditiveBlend) : 0;
    // A whole figure is not linked into the grid cells, so it has no next slice to hand on to and
    // restores blend mode and colour itself before returning.
    if (code & kWhole) {
        if (m_alpha != 255)
            dod_SetConstantColor(uint32_t(m_alpha) << 24 | 0x00FFFFFFu);
        if (const CreatureFrame* frame = set ? set->Frame(m_direction, m_frame) : nullptr)
            DrawFrame(*frame, 0, 0);
        if (code & kAdditive)
            dod_SetBlendMode(oldBlend);
        dod_SetConstantColor(0xFFFFFFFFu);
        return;
    }
    // An alpha of 128 gives the dust the opaque grey 0xFF808080, and other codes the
    // half-transparent white 0x80FFFFFF.
    if (m_alpha != 255)
        dod_SetConstantColor(code == kDust ? 0xFF000000u | uint32_t(m_alpha) * 0x010101u
                                           : uint32_t(m_alpha) << 24 | 0x00FFFFFFu);
    if (const CreatureFrame* frame = set ? set->Slice(m_direction, m_frame, slice) : nullptr)
        DrawFrame(*frame, 0, -int32_t(m_lift) - (IsRaised() ? kRaise : 0));
    if (code & kAdditive)
        dod_SetBlendMode(oldBlend);
    dod_SetConstantColor(0xFFFFFFFFu);
    CreatureDrawNextSlice(*this, slice);
}

void CSingleAnim::DrawShadow(uint8_t slice) {
    const uint8_t code = GetCode();
    const CreatureAnimSet* set = GetSet();
    if (set && IsBlackShadowCode(code)) {
        // The picture itself in black, once per frame.
        if (m_shadowPending) {
            m_shadowPending = 0;
            // Full alpha gives 100, the 0x64 of kViewShadowColour, so this shadow is as dense as
            // the usual one and thins out with the figure.
            dod_SetConstantColor(uint32_t(m_alpha * 100 / 255) << 24);
            int32_t dx = m_lift / 5, dy = 0;
            if (code == kDust) {
                dy = 2 * m_frame - kRaise;
                dx += 2 * m_frame / 5;
            }
            if (const CreatureFrame* frame = set->Frame(m_direction, m_frame))
                DrawFrame(*frame, dx, dy);
        }
    } else if (set) {
        if (m_alpha != 255)
            dod_SetConstantColor(uint32_t(m_alpha * 100 / 255) << 24 | 0x00FFFFFFu);
        CreatureDrawShadowOnce(*this, *set);
    }
    // The usual shadow colour goes back before the next figure's shadow is drawn, which would
    // otherwise inherit this one's black or faded colour.
    dod_SetConstantColor(kViewShadowColour);
    CreatureDrawNextShadow(*this, slice);
}
