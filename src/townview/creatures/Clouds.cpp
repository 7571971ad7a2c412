/*
 * Moves and draws two kinds of cloud through shared helpers, so the area marked dirty and the area
 * drawn come from the same rectangle. Place picks a set and a start point, Tick moves the figure
 * by the registry's elapsed time and marks its old and new areas, and the draw calls copy the
 * set's first frame. Positions are 16.16 fixed point, while rectangles are whole pixels relative
 * to the view. The detail level is read at each use, so a change reaches the shadows at once but
 * the chosen set not before the next Place.
 */
#include "townview/creatures/Clouds.h"

#include <algorithm>

#include "common/Random.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "shell/OptionsScreen.h"
#include "townview/LightningView.h"
#include "townview/creatures/CreatureOps.h"
#include "townview/creatures/CreatureRegistry.h"

namespace {

constexpr int32_t kShadowDx = 30;
constexpr int32_t kShadowDy = 150;
int g_detailOverride = -1;

uint32_t ElapsedMs() {
    // Without a registry no time passes, so the clouds do not drift.
    const CCreatureRegistry* registry = CreatureRegistryOfView();
    return registry ? registry->GetElapsed() : 0;
}

// Frame 0 of direction 0 of a set drawn whole at a figure's place, moved by (dx, dy).
DodRect FirstFrameRect(const CCreature& figure, const CreatureAnimSet* set, int32_t dx, int32_t dy) {
    const CLightningView* view = CreatureView();
    const CreatureFrame* frame = set ? set->Frame(0, 0) : nullptr;
    // A missing view, set or frame gives an empty rectangle.
    if (!view || !frame)
        return {0, 0, 0, 0};
    // Map pixels minus the scroll position give view pixels, and the frame's offset leads from the
    // figure's point to the bitmap's corner: map x 500, scroll 300 and frame dx -40 give a left
    // edge of 160.
    const int32_t left = figure.MapX() - view->m_scrollX + frame->dx + dx;
    const int32_t top = figure.MapY() - view->m_scrollY + frame->dy + dy;
    return {left, top, left + int32_t(frame->width), top + int32_t(frame->height)};
}

void DrawFirstFrame(const CCreature& figure, const CreatureAnimSet* set, int32_t dx, int32_t dy) {
    const CLightningView* view = CreatureView();
    const CreatureFrame* frame = set ? set->Frame(0, 0) : nullptr;
    if (!view || !frame || !set->texture)
        return;
    const DodRect r = FirstFrameRect(figure, set, dx, dy);
    // The source is set first because the draw call names just a rectangle within it. The view's
    // own position is added here and not in FirstFrameRect, whose result also serves as a dirty
    // rectangle relative to the view.
    dod_SetRenderSource(reinterpret_cast<intptr_t>(set->texture));
    dod_DrawBitmapRect(int32_t(frame->srcX), int32_t(frame->srcY), r.left + view->GetX(),
                       r.top + view->GetY(), int32_t(frame->width), int32_t(frame->height));
}

DodRect Join(const DodRect& a, const DodRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace

// ---- clouds ----

int CWolke::DetailLevel() {
    if (g_detailOverride >= 0)
        return g_detailOverride;
    // Without the clamp a negative option value would match no variant in Place.
    return g_OptionsScreen ? std::clamp(g_OptionsScreen->m_details, 0, 2) : 2;
}

void CWolke::OverrideDetailLevel(int level) { g_detailOverride = level >= 0 && level <= 2 ? level : -1; }

void CWolke::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    // 1. The set by detail level: variant 1 at low, 2 at medium, 3 at medium and high. The first
    // qualifying set is taken; the n-th later one (n from 1) replaces it when a random number
    // is divisible by n.
    const int level = DetailLevel();
    auto qualifies = [&](uint32_t variant) {
        return (variant == 1 && level == 0) || (variant == 2 && level == 1) || (variant == 3 && level >= 1);
    };
    const CreatureKindTable& table = KindTable();
    // Marks that no set is chosen yet, and stays in place when no set qualifies.
    m_set = 0xFFFFFFFFu;
    int later = 0;
    for (uint32_t i = 0; i < table.Count(); ++i) {
        const CreatureAnimSet* set = table.Get(i);
        if (!set || !qualifies(set->variant))
            continue;
        if (m_set == 0xFFFFFFFFu)
            m_set = i;
        else if (g_UiRandom.Next() % ++later == 0)
            m_set = i;
    }
    // The parameter packs both wind components as signed values, x in the low half and y in the
    // high half: 0x0002FFFB gives x = -5 and y = 2.
    m_windX = int16_t(parameter & 0xFFFF);
    m_windY = int32_t(parameter) / 65536;
    m_velX = m_windX - 68 + g_UiRandom.Next() % 136;
    m_velY = m_windY - 44 + g_UiRandom.Next() % 88;
    m_x = int32_t(uint32_t(x) << 16);
    m_y = int32_t(uint32_t(y) << 16);
    m_direction = direction;
    m_frame = 0;
    m_id = id;
    InvalidateAll();
}

bool CWolke::Tick() {
    // The cap keeps the weight 10000 - t below from going negative after a long pause.
    const int64_t t = std::min<uint32_t>(ElapsedMs(), 10000);
    const DodRect before = FrameRect();
    // The velocity relaxes toward the wind with a random wobble.
    const int64_t wobbleX = t > 0 ? g_UiRandom.Next() % (136 * t) - 68 * t : 0;
    // A weighted mean of wind and old velocity: with t = 100, wind 500, velocity 400 and no wobble
    // it gives (50000 + 3960000) / 10000 = 401. The t > 0 test for the wobble avoids a remainder
    // by zero.
    m_velX = int32_t((t * m_windX + (10000 - t) * m_velX + wobbleX) / 10000);
    const int64_t wobbleY = t > 0 ? g_UiRandom.Next() % (88 * t) - 44 * t : 0;
    m_velY = int32_t((t * m_windY + (10000 - t) * m_velY + wobbleY) / 10000);
    // The elapsed share of 10000 ms in 16.16: t = 100 gives 655, and a velocity of 401 then moves
    // the cloud about 4 pixels.
    const int32_t s = int32_t(t * 65536 / 10000);
    m_x += s * m_velX;
    m_y += s * m_velY;
    // The wrap over the battle map's size.
    bool wrapped = false;
    // One map width is taken off or added, keeping the fraction: x = 4417 becomes 1, and -1
    // becomes 4415.
    if (MapX() > kCloudWrapWidth) {
        m_x -= kCloudWrapWidth << 16;
        wrapped = true;
    } else if (MapX() < 0) {
        m_x += kCloudWrapWidth << 16;
        wrapped = true;
    }
    if (MapY() > kCloudWrapHeight) {
        m_y -= kCloudWrapHeight << 16;
        wrapped = true;
    } else if (MapY() < 0) {
        m_y += kCloudWrapHeight << 16;
        wrapped = true;
    }
    const DodRect after = FrameRect();
    // After a wrap the two places lie at opposite borders, and a joined rectangle would cover
    // nearly the whole map between them.
    if (wrapped) {
        AddViewDirtyRect(before);
        AddViewDirtyRect(after);
    } else {
        AddViewDirtyRect(Join(before, after));
    }
    if (DetailLevel() >= 2) {
        auto shadow = [](DodRect r) {
            return DodRect{r.left + kShadowDx, r.top + kShadowDy, r.right + kShadowDx, r.bottom + kShadowDy};
        };
        if (wrapped) {
            AddViewDirtyRect(shadow(before));
            AddViewDirtyRect(shadow(after));
        } else {
            AddViewDirtyRect(shadow(Join(before, after)));
        }
    }
    return true;
}

DodRect CWolke::FrameRect() const { return FirstFrameRect(*this, GetSet(), 0, 0); }

void CWolke::InvalidateAll() const {
    AddViewDirtyRect(FrameRect());
    if (DetailLevel() >= 2)
        AddViewDirtyRect(FirstFrameRect(*this, GetSet(), kShadowDx, kShadowDy));
}

void CWolke::DrawSlice(uint8_t) { DrawFirstFrame(*this, GetSet(), 0, 0); }

void CWolke::DrawShadow(uint8_t) {
    if (DetailLevel() >= 2)
        DrawFirstFrame(*this, GetSet(), kShadowDx, kShadowDy);
}

// ---- fog clouds ----

void CNebelWolke::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t) {
    const uint32_t count = KindTable().Count();
    // The count test avoids a remainder by zero, and the unsigned cast keeps the index from being
    // negative.
    m_set = count > 0 ? uint32_t(g_UiRandom.Next()) % count : 0;
    m_x = int32_t(uint32_t(x) << 16);
    m_y = int32_t(uint32_t(y) << 16);
    m_direction = direction;
    m_frame = 0;
    m_id = id;
    Invalidate();
}

bool CNebelWolke::Tick() {
    const CreatureAnimSet* set = GetSet();
    const uint32_t t = ElapsedMs();
    const uint32_t speed = set ? set->speed : 0;
    const int32_t oldX = MapX();
    const DodRect before = FirstFrameRect(*this, set, 0, 0);
    // The speed counts pixels per 10000 ms: 40 ms at speed 200 give 8000, or 0.8 pixel. The mask
    // keeps the product's low 16 bits, which limits one tick to less than 7 pixels.
    m_x += int32_t(int64_t((t * speed) & 0xFFFF) * 65536 / 10000);
    // Smaller steps gather in the fraction of m_x and need no repaint until the whole pixel
    // changes.
    if (MapX() != oldX)
        AddViewDirtyRect(Join(before, FirstFrameRect(*this, set, 0, 0)));
    // Off the map on the right: in again with its right edge at the left border.
    const CLightningView* view = CreatureView();
    if (view && MapX() > view->m_pixelWidth) {
        const CreatureFrame* first = set ? set->Slice(0, 0, 0) : nullptr;
        m_x = -int32_t(first ? first->width : 0) * 65536;
        Invalidate();
    }
    return true;
}

void CNebelWolke::DrawSlice(uint8_t) { DrawFirstFrame(*this, GetSet(), 0, 0); }

void CNebelWolke::Invalidate() { AddViewDirtyRect(FirstFrameRect(*this, GetSet(), 0, 0)); }

void CNebelWolke::OnRemove() { Invalidate(); }
