/*
 * Scans a picture row by row and records where its non-key pixels lie, so that keyed blits can
 * jump over the rest. RowSpans finds the runs, and BuildKeyRunList packs each into a word and, for
 * 32-bit pictures, appends its pixels to one shared block. The row starts index both streams and
 * are written before the row's own spans. The whole build is dropped once the span budget is
 * exceeded.
 */
#include "pixmoor/device2d/blit/KeyRuns.h"

#include <cstring>

namespace {

// Calls span(start, length) for each run of non-key pixels of one row.
template <class IsKey, class Span> void RowSpans(int32_t width, IsKey&& isKey, Span&& span) {
    int32_t x = 0;
    while (x < width) {
        while (x < width && isKey(x))
            ++x;
        const int32_t start = x;
        while (x < width && !isKey(x))
            ++x;
        if (x > start)
            span(start, x - start);
    }
}

}  // namespace

bool BuildKeyRunList(KeyRunList& out, const uint8_t* pixels, const uint32_t* palette, uint32_t pitch,
                     int32_t width, int32_t height, uint32_t key, size_t maxSpanBytes) {
    // Cleared first, so each early return leaves an empty list.
    out = KeyRunList{};
    if (!pixels || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    // Span and pixel positions are 32-bit.
    if (size_t(width) * size_t(height) >= (size_t(1) << 30))
        return false;
    const size_t rowBytes = (size_t(height) + 1) * sizeof(KeyRowStart);
    if (rowBytes > maxSpanBytes)
        return false;
    // Row starts are paid for first: height 2 and a budget of 40 bytes leave 16, room for 4 spans.
    const size_t maxSpans = (maxSpanBytes - rowBytes) / sizeof(uint32_t);
    const bool packed = palette == nullptr;
    // Which of the 256 entries are the key, looked up once.
    bool keyEntry[256] = {};
    if (palette)
        for (int i = 0; i < 256; ++i)
            keyEntry[i] = palette[i] == key;
    out.rows.reserve(size_t(height) + 1);
    size_t spanCount = 0;
    bool fits = true;
    for (int32_t y = 0; y < height && fits; ++y) {
        out.rows.push_back(KeyRowStart{uint32_t(out.spans.size()), uint32_t(out.pixelCopy.size())});
        const uint8_t* row = pixels + size_t(y) * pitch;
        int32_t end = 0;  // of the row's previous span
        auto add = [&](int32_t start, int32_t length) {
            if (++spanCount > maxSpans) {
                fits = false;
                return;
            }
            // The skip counts from the previous span's end: spans at 2 to 4 and 6 to 7 become (2,
            // 3) and (1, 2). Both halves fit 16 bits because width is at most 0xFFFF.
            out.spans.push_back(uint32_t(start - end) | uint32_t(length) << 16);
            if (packed) {
                const size_t at = out.pixelCopy.size();
                out.pixelCopy.resize(at + size_t(length));
                std::memcpy(out.pixelCopy.data() + at, row + 4 * size_t(start), 4 * size_t(length));
            }
            end = start + length;
        };
        if (palette) {
            RowSpans(
                width, [&](int32_t x) { return keyEntry[row[x]]; }, add);
        } else {
            RowSpans(
                width,
                [&](int32_t x) {
                    uint32_t v;
                    std::memcpy(&v, row + 4 * size_t(x), 4);
                    return v == key;
                },
                add);
        }
    }
    if (!fits) {
        out = KeyRunList{};
        return false;
    }
    // The closing entry gives the last row its end.
    out.rows.push_back(KeyRowStart{uint32_t(out.spans.size()), uint32_t(out.pixelCopy.size())});
    out.spans.shrink_to_fit();
    out.pixelCopy.shrink_to_fit();
    // Only the addresses are kept, and Matches compares no contents, so pixels or entries changed
    // in place need a new build.
    out.pixels = pixels;
    out.palette = palette;
    out.pitch = pitch;
    out.width = width;
    out.height = height;
    out.key = key;
    out.packed = packed;
    return true;
}
