#pragma once
// The current state of 2D drawing, in one record: the render source and destination, the
// constant colour that tints blits, lines, fills and text, the blend mode of lines and fills,
// and the clip state. Drawing reads and changes it only through CurrentDrawState(); only the
// main thread draws, so it is not guarded. Each screen keeps a copy of the colour and blend
// mode in its render-state block.
#include "pixmoor/device2d/core/DodTypes.h"

#include <cstdint>

class CMemoryTexture;
class CClipRegion;
class CDefaultClipper;
struct ClipNode;

enum ClipMode : int32_t {
    CLIP_NONE = 0,
    CLIP_RECT = 1,
    CLIP_CLIPPER = 2,
    CLIP_CLIPPER_AND_RECT = 3,
};

struct ClipState {
    int32_t mode = CLIP_NONE;
    DodRect clipRect{};
    CClipRegion* activeClipper = nullptr;       // the default clipper when none is set
    CDefaultClipper* defaultClipper = nullptr;  // made at start-up
    DodRect currentClip{};                      // the rectangle the next blit is clipped to
    const ClipNode* cursor = nullptr;           // iteration over the active clipper
    uint8_t textBatch = 0;                      // set while one text string is drawn
    uint8_t blitterClip = 0;                    // the blitters' clip switch: mode != 0
};

struct DrawState {
    CMemoryTexture* renderSource = nullptr;  // the null texture when none is chosen
    CMemoryTexture* renderDest = nullptr;
    uint32_t constantColor = 0xFFFFFFFFu;  // bytes used as blue, green, red and alpha factors
    uint8_t blendMode = 0;
    ClipState clip;
};

DrawState& CurrentDrawState();
