#pragma once
// Parameter records of the blitters: everything one blitter call needs to know about its
// source, destination, clip window and render state.
//
// Threads: a record is filled by the drawing operation that calls the blitter and lives
// only for that call, so the blitters keep no state of their own between calls. The render
// state the drawing operations fill it from (render source and destination, constant
// colour, blend mode, clip state) is not guarded: only the main thread draws.
#include <cstdint>

struct KeyRunList;

// One bitmap blit: plain (equal sizes), stretched, filtered, or through an alpha map.
struct BlitParams {
    uint32_t colorKey = 0;                    // the source's colour key; only its 24 colour bits count
    const uint8_t* alphaMapPixels = nullptr;  // 8-bit alpha map laid out like the source (alpha-map blit)
    const uint8_t* srcPixels = nullptr;       // render source pixel (0, 0)
    uint8_t* dstPixels = nullptr;             // destination pixel (0, 0)
    uint32_t srcPitch = 0;                    // bytes per row
    uint32_t dstPitch = 0;
    const uint32_t* srcPalette = nullptr;  // 256 entries for an 8-bit source, else null
    int32_t clipWidth = 0;                 // the clip window; right and bottom exclusive
    int32_t clipHeight = 0;
    int32_t clipLeft = 0;
    int32_t clipTop = 0;
    int32_t clipRight = 0;
    int32_t clipBottom = 0;
    int32_t srcX = 0;
    int32_t srcY = 0;
    int32_t dstX = 0;
    int32_t dstY = 0;
    int32_t srcWidth = 0;
    int32_t srcHeight = 0;
    int32_t dstWidth = 0;
    int32_t dstHeight = 0;
    uint32_t constantColor = 0xFFFFFFFFu;  // bytes used as blue, green, red and alpha factors
    uint8_t clipSwitch = 0;                // non-zero: clip against the clip window
    uint8_t blendMode = 0;                 // top byte of the source's flags
    int32_t srcRight = -1;                 // render source width - 1
    int32_t srcBottom = -1;                // render source height - 1
    // Size of the destination picture. Nothing is ever written outside it, and nothing is
    // read outside the render source (0..srcRight, 0..srcBottom), whatever the rectangles say.
    int32_t dstSurfaceWidth = 0;
    int32_t dstSurfaceHeight = 0;
    // The render source's spans of non-key pixels, or null. Equal-size keyed blits draw
    // from them when they were made from this very source and key.
    const KeyRunList* keyRuns = nullptr;
};

// One line in the current clip rectangle.
struct LineParams {
    uint8_t* dstPixels = nullptr;
    uint32_t dstPitch = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
    int32_t clipLeft = 0;  // the clip window; right and bottom exclusive (the last column
    int32_t clipTop = 0;   // drawn is clipRight - 1, the last row clipBottom - 1)
    int32_t clipRight = 0;
    int32_t clipBottom = 0;
    uint32_t constantColor = 0xFFFFFFFFu;
    uint8_t clipSwitch = 0;
    uint8_t blendMode = 0;  // the drawing state's blend mode
    int32_t dstSurfaceWidth = 0;
    int32_t dstSurfaceHeight = 0;
};

// One filled rectangle in the current clip rectangle.
struct RectFillParams {
    uint8_t* dstPixels = nullptr;
    uint32_t dstPitch = 0;
    int32_t top = 0;
    int32_t left = 0;
    int32_t height = 0;
    int32_t width = 0;
    int32_t clipLeft = 0;
    int32_t clipTop = 0;
    int32_t clipRight = 0;
    int32_t clipBottom = 0;
    uint32_t constantColor = 0xFFFFFFFFu;
    uint8_t clipSwitch = 0;
    uint8_t blendMode = 0;
    int32_t dstSurfaceWidth = 0;
    int32_t dstSurfaceHeight = 0;
};
