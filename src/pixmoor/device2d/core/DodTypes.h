#pragma once
// Records that the library's exports hand to their callers. The fields and their meanings
// are fixed; on 64-bit the pointer fields take their natural size (no file stores them).
#include <cstddef>
#include <cstdint>

// Left, top, right, bottom; right and bottom are exclusive.
struct DodRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// One distinct (width, height, bits per pixel) of an adapter with the refresh rates under
// which the driver offers it.
struct DisplayModeEntry {
    uint32_t width;
    uint32_t height;
    uint32_t bitsPerPixel;   // always more than 8
    uint32_t* refreshRates;  // refreshRateCount rates in Hz
    uint8_t refreshRateCount;
};

constexpr size_t kAdapterTextSize = 4096;

// One display adapter: "%s - %s" (description, driver name), zero-filled, and its modes.
struct AdapterRecord {
    char text[kAdapterTextSize];
    uint32_t modeCount;
    DisplayModeEntry* modes;
};

// A display mode asked for by the callers of the screen exports.
struct ScreenMode {
    uint32_t width;
    uint32_t height;
    uint32_t bitsPerPixel;
    uint32_t refreshRate;
};

// Statistics of a clipper: adds, subtracts, nodes in use, hits of the last query, and a
// word that stays 0.
struct ClipperInfo {
    uint32_t addCount;
    uint32_t subtractCount;
    int32_t nodeCount;
    int32_t hitCount;
    uint32_t reserved;
};
