#pragma once
// Run lists of colour-keyed pictures: for each row the spans of pixels that are not the key,
// so the keyed blits skip transparent runs without reading them.
//
// A span is one word, (skip | count << 16): skip key pixels after the end of the row's
// previous span (or the row's start), then count pixels that are not the key. The words of
// all rows follow each other, and for 32-bit pictures so do the non-key pixels themselves, in
// a block of their own: a blit reads both as sequential streams, and where the next word is
// does not wait for the one before.
#include <cstddef>
#include <cstdint>
#include <vector>

// Where a row's spans and (32-bit pictures) its first non-key pixel are.
struct KeyRowStart {
    uint32_t span;
    uint32_t pixel;
};

struct KeyRunList {
    // What the spans were made from; a blit uses them only when its source matches.
    const uint8_t* pixels = nullptr;
    const uint32_t* palette = nullptr;  // 8-bit pictures: the entries the key was tested on
    uint32_t pitch = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t key = 0;               // the key as a pixel: 24 colour bits, alpha 0
    bool packed = false;            // the non-key pixels are kept in `pixelCopy` (32-bit pictures)
    std::vector<KeyRowStart> rows;  // height + 1 entries: row r is spans [rows[r].span, rows[r + 1].span)
    std::vector<uint32_t> spans;
    std::vector<uint32_t> pixelCopy;  // the non-key pixels of all rows, in order

    size_t Bytes() const {
        return rows.capacity() * sizeof(KeyRowStart) +
               (spans.capacity() + pixelCopy.capacity()) * sizeof(uint32_t);
    }
    bool Matches(const uint8_t* px, const uint32_t* pal, uint32_t pitchBytes, int32_t w, int32_t h,
                 uint32_t keyPixel) const {
        return px == pixels && pal == palette && pitchBytes == pitch && w == width && h == height &&
               keyPixel == key;
    }
};

inline uint32_t KeySpanSkip(uint32_t word) { return word & 0xFFFFu; }
inline uint32_t KeySpanCount(uint32_t word) { return word >> 16; }

// Spans of a 32-bit picture (palette null) or an 8-bit one through its 256 entries, for the
// key pixel `key` (colour bits, alpha 0). The spans and row starts may take at most
// maxSpanBytes; the copied pixels of a 32-bit picture add at most its own pixel bytes. False, with
// the list left empty, when the spans would take more.
bool BuildKeyRunList(KeyRunList& out, const uint8_t* pixels, const uint32_t* palette, uint32_t pitch,
                     int32_t width, int32_t height, uint32_t key, size_t maxSpanBytes);
