#pragma once
// Run lists of colour-keyed pictures: for each row the spans of pixels that are not the key,
// so the keyed blits skip transparent runs without reading them.
#include <cstddef>
#include <cstdint>
#include <vector>

// Pixels [start, start + length) of one row are not the key.
struct KeySpan {
    uint16_t start;
    uint16_t length;
};

struct KeyRunList {
    // What the spans were made from; a blit uses them only when its source matches.
    const uint8_t* pixels = nullptr;
    const uint32_t* palette = nullptr;  // 8-bit pictures: the entries the key was tested on
    uint32_t pitch = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t key = 0;                // the key as a pixel: 24 colour bits, alpha 0
    std::vector<uint32_t> rowFirst;  // height + 1 entries: row r's spans are [rowFirst[r], rowFirst[r + 1])
    std::vector<KeySpan> spans;

    size_t Bytes() const {
        return rowFirst.capacity() * sizeof(uint32_t) + spans.capacity() * sizeof(KeySpan);
    }
    bool Matches(const uint8_t* px, const uint32_t* pal, uint32_t pitchBytes, int32_t w, int32_t h,
                 uint32_t keyPixel) const {
        return px == pixels && pal == palette && pitchBytes == pitch && w == width && h == height &&
               keyPixel == key;
    }
};

// Spans of a 32-bit picture (palette null) or an 8-bit one through its 256 entries, for the
// key pixel `key` (colour bits, alpha 0). False, with the list left empty, when the list
// would take more than maxBytes.
bool BuildKeyRunList(KeyRunList& out, const uint8_t* pixels, const uint32_t* palette, uint32_t pitch,
                     int32_t width, int32_t height, uint32_t key, size_t maxBytes);
