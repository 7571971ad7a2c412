#pragma once
// The one clipping state of 2D drawing: a mode, a clip rectangle and an active clipper.
// Drawing code runs:
//   if (BeginClipRects(&destRect)) do { draw clipped to g_Clip.currentClip } while (NextClipRect());
#include "pixmoor/device2d/clip/ClipRegion.h"
#include "pixmoor/device2d/core/DodTypes.h"

#include <cstdint>

enum ClipMode : int32_t {
    CLIP_NONE = 0,
    CLIP_RECT = 1,
    CLIP_CLIPPER = 2,
    CLIP_CLIPPER_AND_RECT = 3,
};

struct ClipState {
    int32_t mode = CLIP_NONE;
    DodRect clipRect{};
    CClipRegion* activeClipper = nullptr;      // the default clipper when none is set
    CDefaultClipper* defaultClipper = nullptr; // made at start-up
    DodRect currentClip{};                     // the rectangle the next blit is clipped to
    const ClipNode* cursor = nullptr;          // iteration over the active clipper
    uint8_t textBatch = 0;                     // set while one text string is drawn
    uint8_t blitterClip = 0;                   // the blitters' clip switch: mode != 0
};

extern ClipState g_Clip;

// Start-up: mode 0, clip rectangle zero, a new default clipper made default and active.
void CreateDefaultClipper();
// Shutdown: deletes the default clipper and clears the default and active pointers.
void DeleteDefaultClipper();

bool BeginClipRects(const DodRect* rect);
bool NextClipRect();
bool BeginTextClip(const DodRect* rect);
void EndTextClip();
bool BeginClipperRects(const DodRect* rect);
bool NextClipperRect();
// Clips a segment to the current clip taken as [left, right - 1] x [top, bottom - 1]; the end
// points may come back swapped. False when nothing is left.
bool ClipLineToCurrentClip(float& x0, float& y0, float& x1, float& y1);
