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
                     int32_t width, int32_t height, uint32_t key, size_t maxBytes) {
    out = KeyRunList{};
    if (!pixels || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    const size_t rowBytes = (size_t(height) + 1) * sizeof(uint32_t);
    if (rowBytes > maxBytes)
        return false;
    const size_t maxSpans = (maxBytes - rowBytes) / sizeof(KeySpan);
    // Which of the 256 entries are the key, looked up once.
    bool keyEntry[256] = {};
    if (palette)
        for (int i = 0; i < 256; ++i)
            keyEntry[i] = palette[i] == key;
    out.rowFirst.reserve(size_t(height) + 1);
    bool fits = true;
    for (int32_t y = 0; y < height && fits; ++y) {
        out.rowFirst.push_back(uint32_t(out.spans.size()));
        const uint8_t* row = pixels + size_t(y) * pitch;
        auto add = [&](int32_t start, int32_t length) {
            if (out.spans.size() >= maxSpans) {
                fits = false;
                return;
            }
            out.spans.push_back(KeySpan{uint16_t(start), uint16_t(length)});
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
    out.rowFirst.push_back(uint32_t(out.spans.size()));
    out.spans.shrink_to_fit();
    if (out.Bytes() > maxBytes) {
        out = KeyRunList{};
        return false;
    }
    out.pixels = pixels;
    out.palette = palette;
    out.pitch = pitch;
    out.width = width;
    out.height = height;
    out.key = key;
    return true;
}
