#pragma once
// The clipping of 2D drawing over the clip state of the drawing state (a mode, a clip
// rectangle and an active clipper). Drawing code runs:
//   if (BeginClipRects(&destRect)) do { draw clipped to the current clip } while (NextClipRect());
#include "pixmoor/device2d/clip/ClipRegion.h"
#include "pixmoor/device2d/core/DodTypes.h"
#include "pixmoor/device2d/core/DrawState.h"

#include <cstdint>

// Start-up: mode 0, clip rectangle zero, a new default clipper made default and active.
void CreateDefaultClipper();
// Shutdown: deletes the default clipper and clears the default and active pointers.
void DeleteDefaultClipper();

// The default clipper, or a clipper made by dod_CreateClipper and not freed since.
bool IsLiveClipper(const CClipRegion* clipper);

bool BeginClipRects(const DodRect* rect);
bool NextClipRect();
bool BeginTextClip(const DodRect* rect);
void EndTextClip();
bool BeginClipperRects(const DodRect* rect);
bool NextClipperRect();
// Clips a segment to the current clip taken as [left, right - 1] x [top, bottom - 1]; the end
// points may come back swapped. False when nothing is left.
bool ClipLineToCurrentClip(float& x0, float& y0, float& x1, float& y1);
