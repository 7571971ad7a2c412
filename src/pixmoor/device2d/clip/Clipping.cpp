/*
 * Works out where drawing is allowed from the clip mode, the clip rectangle and the active
 * clipper, all held in the current draw state. A Begin call tells whether there is anything to
 * draw and, unless clipping is off, sets currentClip; the matching Next call moves to the
 * following rectangle until it returns false. The exports change the same state and edit the
 * active clipper. They drop the iteration cursor when the set or the choice of clipper changes,
 * because the cursor points into the clipper's nodes.
 */
#include "pixmoor/device2d/clip/Clipping.h"

#include "pixmoor/device2d/core/DodExports.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace {
// The clip state of the drawing state.
ClipState& Clip() { return CurrentDrawState().clip; }

// The clippers made by the exports and not yet freed, so that a clipper a screen kept is
// installed again only while it exists.
std::vector<CClipRegion*>& LiveClippers() {
    static std::vector<CClipRegion*> clippers;
    return clippers;
}
}  // namespace

// Compares addresses without reading through the pointer, so a clipper that has been freed may be
// asked about.
bool IsLiveClipper(const CClipRegion* clipper) {
    if (!clipper)
        return false;
    if (clipper == Clip().defaultClipper)
        return true;
    const auto& live = LiveClippers();
    return std::find(live.begin(), live.end(), clipper) != live.end();
}

void CreateDefaultClipper() {
    // Has to run before the state is overwritten, or the old default clipper could no longer be
    // reached and freed.
    DeleteDefaultClipper();
    Clip() = ClipState{};
    Clip().defaultClipper = new CDefaultClipper;
    Clip().activeClipper = Clip().defaultClipper;
}

void DeleteDefaultClipper() {
    // Deleting null does nothing, so this also works before a default clipper exists.
    delete Clip().defaultClipper;
    Clip().defaultClipper = nullptr;
    Clip().activeClipper = nullptr;
    Clip().cursor = nullptr;
}

namespace {
// The clipper's rectangle becomes the current clip; in mode 3 cut to the clip rectangle
// (the result may be empty, and then nothing is drawn for it).
void SetCurrentClip(const DodRect& r) {
    // Example: clipper rectangle {0,0,100,100} and clip rectangle {50,20,200,80} give
    // {50,20,100,80}. TakeNext returns true even if the cut leaves nothing, so the iteration
    // carries on to the next rectangle.
    Clip().currentClip = Clip().mode == CLIP_CLIPPER_AND_RECT ? IntersectRects(r, Clip().clipRect) : r;
}

bool TakeNext() {
    if (!Clip().activeClipper || !Clip().cursor)
        return false;
    // This also advances the cursor. It is null after the last rectangle, which makes the
    // following call return false.
    const DodRect* r = Clip().activeClipper->NextRect(&Clip().cursor);
    if (!r)
        return false;
    SetCurrentClip(*r);
    return true;
}

// Starts the iteration over the active clipper, limited to the rectangle when given.
bool StartClipperIteration(const DodRect* rect) {
    CClipRegion* clipper = Clip().activeClipper;
    if (!clipper)
        return false;
    if (rect) {
        // The hits found by this test are reused by BeginIteration, since the filter is the same
        // rectangle.
        if (!clipper->Intersects(*rect))
            return false;
        clipper->SetFilter(rect);
    } else {
        // Clears a filter left by an earlier call, which would otherwise limit this iteration too.
        clipper->SetFilter(nullptr);
    }
    Clip().cursor = clipper->BeginIteration();
    return TakeNext();
}

bool UsesClipper() { return Clip().mode == CLIP_CLIPPER || Clip().mode == CLIP_CLIPPER_AND_RECT; }
}  // namespace

bool BeginClipRects(const DodRect* rect) {
    // Within a text batch the rect argument is ignored: BeginTextClip has already made the overlap
    // test.
    if (Clip().textBatch) {
        if (Clip().mode == CLIP_NONE)
            return true;
        if (Clip().mode == CLIP_RECT) {
            Clip().currentClip = Clip().clipRect;
            return true;
        }
        if (UsesClipper() && Clip().activeClipper) {
            Clip().cursor = Clip().activeClipper->BeginIteration();  // filter set by BeginTextClip
            return TakeNext();
        }
        return false;
    }
    switch (Clip().mode) {
    // currentClip is not set here, so it means nothing to the caller while clipping is off.
    case CLIP_NONE: return true;
    case CLIP_RECT:
        if (rect && !RectsOverlap(*rect, Clip().clipRect))
            return false;
        Clip().currentClip = Clip().clipRect;
        return true;
    case CLIP_CLIPPER:
    case CLIP_CLIPPER_AND_RECT: return StartClipperIteration(rect);
    default: return false;
    }
}

// False at once in the modes without a clipper, so a loop of begin, draw and next runs its body
// once there.
bool NextClipRect() { return UsesClipper() && TakeNext(); }

// Makes the overlap test and sets the filter once for the BeginClipRects calls that follow. The
// batch starts only on success and lasts until EndTextClip. A null rect passes the test and clears
// the filter.
bool BeginTextClip(const DodRect* rect) {
    bool ok = false;
    switch (Clip().mode) {
    case CLIP_NONE: ok = true; break;
    case CLIP_RECT: ok = !rect || RectsOverlap(*rect, Clip().clipRect); break;
    case CLIP_CLIPPER:
    case CLIP_CLIPPER_AND_RECT:
        if (CClipRegion* clipper = Clip().activeClipper) {
            ok = rect ? clipper->Intersects(*rect) : true;
            if (ok)
                clipper->SetFilter(rect);
        }
        break;
    default: break;
    }
    if (ok)
        Clip().textBatch = 1;
    return ok;
}

void EndTextClip() { Clip().textBatch = 0; }

// Walks the active clipper whatever the mode; the cut to the clip rectangle still applies in
// CLIP_CLIPPER_AND_RECT.
bool BeginClipperRects(const DodRect* rect) { return StartClipperIteration(rect); }

bool NextClipperRect() { return TakeNext(); }

// Shortens the line in place. The arguments may already have been changed when the result is
// false.
bool ClipLineToCurrentClip(float& x0, float& y0, float& x1, float& y1) {
    const float left = static_cast<float>(Clip().currentClip.left);
    const float top = static_cast<float>(Clip().currentClip.top);
    // Right and bottom are exclusive in the rectangle, so the last coordinate inside is one less:
    // {0,0,100,50} allows 0 to 99 and 0 to 49. An empty clip gets right below left, or bottom
    // below top, and is turned away.
    const float right = static_cast<float>(Clip().currentClip.right) - 1.0f;
    const float bottom = static_cast<float>(Clip().currentClip.bottom) - 1.0f;
    if (right < left || bottom < top)
        return false;
    // A vertical line needs only its y values clamped, and its ends keep their order.
    if (x0 == x1) {
        if (x0 < left || x0 > right)
            return false;
        if ((y0 < top && y1 < top) || (y0 > bottom && y1 > bottom))
            return false;
        y0 = std::clamp(y0, top, bottom);
        y1 = std::clamp(y1, top, bottom);
        return true;
    }
    // With the ends ordered by x, only the first can need cutting at the left and only the second
    // at the right. The caller gets them back in this order.
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if ((y0 < top && y1 < top) || (y0 > bottom && y1 > bottom))
        return false;
    // Cut to the y range along the line.
    auto xAtY = [&](float y) { return x0 + (y - y0) * (x1 - x0) / (y1 - y0); };
    if (y0 != y1) {
        const float limit0 = y0 < top ? top : (y0 > bottom ? bottom : y0);
        const float limit1 = y1 < top ? top : (y1 > bottom ? bottom : y1);
        // Both values are worked out before any is assigned, because xAtY reads the end points by
        // reference. With y allowed from 0 to 49, the line (0,-10)-(20,30) becomes (5,0)-(20,30).
        const float nx0 = xAtY(limit0);
        const float nx1 = xAtY(limit1);
        x0 = nx0;
        y0 = limit0;
        x1 = nx1;
        y1 = limit1;
    }
    // Then to the x range.
    if (x1 < left || x0 > right)
        return false;
    // The y cut can shrink the line to a point, as when one end lies exactly on top and the other
    // above it; the slope would then divide by zero.
    if (x0 != x1) {
        const float slope = (y1 - y0) / (x1 - x0);
        // Example: with left at 0, (-10,0)-(10,20) has slope 1 and now starts at (0,10).
        if (x0 < left) {
            y0 += (left - x0) * slope;
            x0 = left;
        }
        if (x1 > right) {
            y1 -= (x1 - right) * slope;
            x1 = right;
        }
    }
    return true;
}

// ---- exports ----

DOD_API void dod_SetClipRect_r(const DodRect* rect) {
    // currentClip keeps its old value until a Begin or Next call works it out again.
    if (rect)
        Clip().clipRect = *rect;
}

DOD_API void dod_SetClipRect_4i(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Clip().clipRect = {left, top, right, bottom};
}

DOD_API void dod_SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    dod_SetClipRect_4i(left, top, right, bottom);
}

DOD_API void dod_GetClipRect_r(DodRect* rect) {
    if (rect)
        *rect = Clip().clipRect;
}

DOD_API void dod_GetClipRect_4i(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    if (left)
        *left = Clip().clipRect.left;
    if (top)
        *top = Clip().clipRect.top;
    if (right)
        *right = Clip().clipRect.right;
    if (bottom)
        *bottom = Clip().clipRect.bottom;
}

DOD_API int32_t dod_Set2dClippingMode(int32_t mode) {
    // The old mode is returned so that a caller can put it back later. blitterClip is kept in step
    // with the mode.
    const int32_t previous = Clip().mode;
    Clip().mode = mode;
    Clip().blitterClip = mode != CLIP_NONE ? 1 : 0;
    return previous;
}

DOD_API int32_t dod_Get2dClippingMode() { return Clip().mode; }

DOD_API int32_t dod_IsRectInClippingRegion_4i(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const DodRect r{left, top, right, bottom};
    switch (Clip().mode) {
    case CLIP_NONE: return 1;
    case CLIP_RECT: return RectsOverlap(r, Clip().clipRect) ? 1 : 0;
    case CLIP_CLIPPER:
    // Only the clipper is asked, as in BeginClipRects, so 1 does not promise that the cut to the
    // clip rectangle leaves anything.
    case CLIP_CLIPPER_AND_RECT: return Clip().activeClipper && Clip().activeClipper->Intersects(r) ? 1 : 0;
    default: return 0;
    }
}

DOD_API int32_t dod_IsRectInClippingRegion_r(const DodRect* rect) {
    // Without a rectangle the answer is 1 only when clipping is off.
    if (!rect)
        return Clip().mode == CLIP_NONE ? 1 : 0;
    return dod_IsRectInClippingRegion_4i(rect->left, rect->top, rect->right, rect->bottom);
}

DOD_API int32_t dod_IsRectInClippingRegion(const DodRect* rect) { return dod_IsRectInClippingRegion_r(rect); }

// The new clipper is recorded as live but not made active. The result is null when its allocation
// fails.
DOD_API CClipRegion* dod_CreateClipper() {
    auto* clipper = new (std::nothrow) CClipRegion;
    if (clipper)
        LiveClippers().push_back(clipper);
    return clipper;
}

DOD_API CClipRegion* dod_GetRectClipper() { return dod_CreateClipper(); }

DOD_API void dod_FreeClipper(CClipRegion* clipper) {
    // The default clipper stays; an address that is no live clipper (freed already) is left alone.
    auto& live = LiveClippers();
    const auto at = std::find(live.begin(), live.end(), clipper);
    if (!clipper || clipper == Clip().defaultClipper || at == live.end())
        return;
    live.erase(at);
    // The default clipper steps in for a freed active one, and the cursor goes because it may
    // point at nodes that the delete releases.
    if (clipper == Clip().activeClipper) {
        Clip().activeClipper = Clip().defaultClipper;
        Clip().cursor = nullptr;
    }
    delete clipper;
}

DOD_API void dod_FreeRectClipper(CClipRegion* clipper) { dod_FreeClipper(clipper); }

DOD_API CClipRegion* dod_SetActiveClipper(CClipRegion* clipper) {
    CClipRegion* previous = Clip().activeClipper;
    // Null selects the default clipper. The cursor survives only if the active clipper stays the
    // same.
    Clip().activeClipper = clipper ? clipper : Clip().defaultClipper;
    if (Clip().activeClipper != previous)
        Clip().cursor = nullptr;
    return previous;
}

DOD_API void dod_AddClipRect_r(const DodRect* rect) {
    if (rect && Clip().activeClipper) {
        Clip().cursor = nullptr;  // a change of the set ends any iteration over it
        Clip().activeClipper->Add(*rect);
    }
}

DOD_API void dod_AddClipRect_4i(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const DodRect r{left, top, right, bottom};
    dod_AddClipRect_r(&r);
}

DOD_API void dod_SubClipRect_r(const DodRect* rect) {
    if (rect && Clip().activeClipper) {
        // Subtracting frees the nodes of the rectangles it cuts, and the cursor may point at one
        // of them.
        Clip().cursor = nullptr;
        Clip().activeClipper->Subtract(*rect);
    }
}

DOD_API void dod_SubClipRect_4i(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const DodRect r{left, top, right, bottom};
    dod_SubClipRect_r(&r);
}

DOD_API void dod_ResetClipper() {
    if (Clip().activeClipper) {
        Clip().cursor = nullptr;
        Clip().activeClipper->Reset();
    }
}

DOD_API void dod_CopyClipper(const CClipRegion* source) {
    if (source && Clip().activeClipper) {
        // The cursor is dropped even if source is the active clipper itself, where CopyFrom
        // changes nothing.
        Clip().cursor = nullptr;
        Clip().activeClipper->CopyFrom(*source);
    }
}

DOD_API void dod_GetActiveClipperInfo(ClipperInfo* info) {
    if (!info)
        return;
    // With no active clipper the caller gets zeros instead of an untouched structure.
    if (Clip().activeClipper)
        Clip().activeClipper->GetInfo(info);
    else
        *info = ClipperInfo{};
}
