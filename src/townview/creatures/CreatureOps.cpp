/*
 * Turns a figure's current frame, shadow and slices into view rectangles, links its slices to map
 * cells, draws them and reports changed areas to the screen list. Positions and cells are computed
 * afresh from the figure's pose, so a move must run CreatureBeginMove, then change the pose, then
 * CreatureEndMove. Drawing follows the slice links: a figure draws its own part, then the
 * next-slice or next-shadow call hands control to the figure linked behind it. The global view
 * supplies scroll, grid and registry; without it nothing is linked, drawn or invalidated.
 */
#include "townview/creatures/CreatureOps.h"

#include <algorithm>

#include "2DLib/ScreenList.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/LightningView.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/CreatureRegistry.h"

namespace {

// Longer chains than this are not followed while drawing (a damaged list would recurse).
constexpr int kMaxDrawChain = 4096;
// Current nesting depth, shared by the slice and shadow chains; each step raises it around the
// virtual call and lowers it afterwards.
int g_drawChain = 0;

bool IsEmpty(const DodRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// An empty operand is dropped, not merged: a missing shadow is {0,0,0,0}, and joining that to
// {100,50,140,90} would stretch the result to the view's origin.
DodRect Union(const DodRect& a, const DodRect& b) {
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Edges are half-open, so a rectangle whose right edge is 0 does not meet a view starting at 0.
bool Meets(const DodRect& a, const DodRect& b) {
    return !IsEmpty(a) && !IsEmpty(b) && a.left < b.right && b.left < a.right && a.top < b.bottom &&
           b.top < a.bottom;
}

// A record's rectangle in view coordinates at the figure's position.
DodRect RectOf(const CCreature& figure, const CreatureFrame& frame) {
    const CLightningView* view = CreatureView();
    const int32_t left = figure.MapX() - (view ? view->m_scrollX : 0) + frame.dx;
    const int32_t top = figure.MapY() - (view ? view->m_scrollY : 0) + frame.dy;
    return {left, top, left + int32_t(frame.width), top + int32_t(frame.height)};
}

void DrawRecord(const CCreature& figure, const CreatureFrame& record, CMemoryTexture* texture) {
    const CLightningView* view = CreatureView();
    if (!view || !texture)
        return;
    const DodRect r = RectOf(figure, record);
    dod_SetRenderSource(reinterpret_cast<intptr_t>(texture));
    // RectOf leaves out the view's own screen position, so it is added here.
    dod_DrawBitmapRect(int32_t(record.srcX), int32_t(record.srcY), r.left + view->GetX(),
                       r.top + view->GetY(), int32_t(record.width), int32_t(record.height));
}

// The cell under a slice's bottom centre.
bool SliceCell(const CLightningView& view, const CCreature& figure, const CreatureFrame& slice,
               uint32_t* column, uint32_t* row) {
    if (view.m_grid.Empty())
        return false;
    // Works in map coordinates without the scroll, so scrolling leaves a slice's cell unchanged.
    // With map position (200, 300), dx -20, dy -60, width 41 and height 64 the point is (200,
    // 304).
    view.MapToCell(figure.MapX() + slice.dx + int32_t(slice.width / 2),
                   figure.MapY() + slice.dy + int32_t(slice.height), column, row);
    return true;
}

// Calls f (index, slice) for the current frame's slices that have a link entry, last first.
template <class F> void ForEachLinkedSlice(const CCreature& figure, const CreatureAnimSet& set, F&& f) {
    // Slice counts can differ between frames, so the smaller of frame and link table bounds the
    // walk.
    const uint32_t count =
        std::min(set.SliceCount(figure.m_direction, figure.m_frame), figure.SliceLinkCount());
    for (uint32_t i = count; i-- > 0;)
        if (const CreatureFrame* slice = set.Slice(figure.m_direction, figure.m_frame, i))
            f(static_cast<uint8_t>(i), *slice);
}

}  // namespace

CLightningView* CreatureView() { return g_TownView; }

CCreatureRegistry* CreatureRegistryOfView() { return g_TownView ? &g_TownView->GetCreatures() : nullptr; }

bool CreatureGetScreenRects(const CCreature& figure, const CreatureAnimSet& set, DodRect* frameRect,
                            DodRect* shadowRect) {
    const CreatureFrame* frame = set.Frame(figure.m_direction, figure.m_frame);
    const CreatureFrame* shadow = set.Shadow(figure.m_direction, figure.m_frame);
    if (frameRect)
        *frameRect = frame ? RectOf(figure, *frame) : DodRect{0, 0, 0, 0};
    if (shadowRect)
        *shadowRect = shadow ? RectOf(figure, *shadow) : DodRect{0, 0, 0, 0};
    // Tells whether the set has shadows at all; this frame's shadow may still be missing, which
    // leaves its rectangle empty.
    return set.hasShadow;
}

void CreatureGetBoundingRect(const CCreature& figure, const CreatureAnimSet& set, DodRect* rect) {
    DodRect frame{}, shadow{};
    CreatureGetScreenRects(figure, set, &frame, &shadow);
    *rect = Union(frame, shadow);
}

// The extra rectangle, usually the area before a move, is merged so that one dirty rectangle
// covers both places.
void CreatureInvalidate(const CCreature& figure, const CreatureAnimSet& set, const DodRect* extra) {
    DodRect rect{};
    CreatureGetBoundingRect(figure, set, &rect);
    if (extra)
        rect = Union(rect, *extra);
    AddViewDirtyRect(rect);
}

// Given a rectangle, it hands back the old area for CreatureEndMove to invalidate; given null, it
// invalidates that area at once.
void CreatureBeginMove(CCreature& figure, const CreatureAnimSet& set, DodRect* rect) {
    if (rect)
        CreatureGetBoundingRect(figure, set, rect);
    else
        CreatureInvalidate(figure, set, nullptr);
    CreatureUnlinkSlices(figure, set);
}

void CreatureEndMove(CCreature& figure, const CreatureAnimSet& set, const DodRect* rect) {
    CreatureLinkSlices(figure, set);
    CreatureInvalidate(figure, set, rect);
}

void CreatureLinkSlices(CCreature& figure, const CreatureAnimSet& set) {
    CLightningView* view = CreatureView();
    if (!view)
        return;
    ForEachLinkedSlice(figure, set, [&](uint8_t i, const CreatureFrame& slice) {
        uint32_t column = 0, row = 0;
        if (SliceCell(*view, figure, slice, &column, &row))
            view->LinkCreatureSlice(column, row, figure.m_id, i);
    });
}

// Finds the cells from the present pose, so position, direction and frame must still be those the
// slices were linked with; otherwise other cells would be searched.
void CreatureUnlinkSlices(CCreature& figure, const CreatureAnimSet& set) {
    CLightningView* view = CreatureView();
    if (!view)
        return;
    ForEachLinkedSlice(figure, set, [&](uint8_t i, const CreatureFrame& slice) {
        uint32_t column = 0, row = 0;
        if (SliceCell(*view, figure, slice, &column, &row))
            view->UnlinkCreatureSlice(column, row, figure.m_id, i);
    });
}

bool CreatureIsOffScreen(const CCreature& figure, const CreatureAnimSet& set) {
    const CLightningView* view = CreatureView();
    if (!view)
        return true;
    // Starts at 0,0 because the figure's rectangles are relative to the view, not the screen.
    const DodRect visible{0, 0, view->GetWidth(), view->GetHeight()};
    DodRect frame{}, shadow{};
    CreatureGetScreenRects(figure, set, &frame, &shadow);
    return !Meets(frame, visible) && !Meets(shadow, visible);
}

void CreatureDrawShadowOnce(CCreature& figure, const CreatureAnimSet& set) {
    if (!figure.m_shadowPending || !set.hasShadow)
        return;
    if (const CreatureFrame* shadow = set.Shadow(figure.m_direction, figure.m_frame))
        DrawRecord(figure, *shadow, set.shadowTexture);
    // Cleared even if this frame has no shadow, so the figure's further slices skip the shadow
    // until the flag is set again.
    figure.m_shadowPending = 0;
}

void CreatureDrawOwnSlice(const CCreature& figure, const CreatureAnimSet& set, uint8_t slice) {
    if (const CreatureFrame* record = set.Slice(figure.m_direction, figure.m_frame, slice))
        DrawRecord(figure, *record, set.texture);
}

// On success slice is changed from this figure's index to the next figure's; on null it keeps its
// value.
CCreature* NextLinkedCreature(CCreature& figure, uint8_t* slice) {
    CreatureSliceLink* link = figure.SliceLink(*slice);
    if (!link || link->nextId == 0)
        return nullptr;
    CCreatureRegistry* registry = CreatureRegistryOfView();
    CCreature* next = registry ? registry->Get(link->nextId) : nullptr;
    if (!next || !next->SliceLink(link->nextSlice)) {
        // A figure the registry no longer holds is forgotten.
        *link = {};
        return nullptr;
    }
    *slice = link->nextSlice;
    return next;
}

// Looks only at the stored id, so it can still be true for a figure the registry has dropped.
bool HasLinkedSlice(const CCreature& figure, uint8_t slice) {
    const CreatureSliceLink* link = figure.SliceLink(slice);
    return link && link->nextId != 0;
}

// A kind's DrawSlice may call this again, so a chain is walked by recursion, one level per linked
// slice.
void CreatureDrawNextSlice(CCreature& figure, uint8_t slice) {
    CCreature* next = NextLinkedCreature(figure, &slice);
    if (!next || g_drawChain >= kMaxDrawChain)
        return;
    ++g_drawChain;
    next->DrawSlice(slice);
    --g_drawChain;
}

void CreatureDrawNextShadow(CCreature& figure, uint8_t slice) {
    CCreature* next = NextLinkedCreature(figure, &slice);
    if (!next || g_drawChain >= kMaxDrawChain)
        return;
    ++g_drawChain;
    next->DrawShadow(slice);
    --g_drawChain;
}

void AddViewDirtyRect(const DodRect& rect) {
    const CLightningView* view = CreatureView();
    if (!view || IsEmpty(rect))
        return;
    const int32_t x = view->GetX();
    const int32_t y = view->GetY();
    // With the view at (10, 20) and sized 800 x 600, {-5,0,30,40} becomes {5,20,40,60} on screen
    // and is clipped to {10,20,40,60}. A rectangle wholly outside comes out empty and is dropped
    // below.
    const DodRect clipped{std::max(rect.left + x, x), std::max(rect.top + y, y),
                          std::min(rect.right + x, x + view->GetWidth()),
                          std::min(rect.bottom + y, y + view->GetHeight())};
    if (!IsEmpty(clipped))
        g_ScreenList.AddDirtyRect(clipped);
}
