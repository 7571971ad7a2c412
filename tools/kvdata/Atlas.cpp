/*
 * Places rectangles on shelves, visiting them by falling height and writing each place back under
 * the piece's original index.
 */
#include "Atlas.h"

#include <algorithm>
#include <numeric>

bool PackShelves(const std::vector<Point>& sizes, int atlasWidth, int padding, AtlasResult& out) {
    out = {};
    out.places.resize(sizes.size());
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), size_t(0));
    for (const Point& s : sizes)
        if (s.x <= 0 || s.y <= 0 || s.x > atlasWidth)
            return false;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a].y > sizes[b].y; });
    int shelfY = 0, shelfHeight = 0, x = 0;
    for (size_t i : order) {
        const Point s = sizes[i];
        // With width 100 and padding 2, pieces 60 and 40 wide need two shelves: the second would
        // start at 62 and end at 102.
        if (x > 0 && x + s.x > atlasWidth) {
            shelfY += shelfHeight + padding;
            shelfHeight = 0;
            x = 0;
        }
        out.places[i] = {x, shelfY, s.x, s.y};
        x += s.x + padding;
        shelfHeight = std::max(shelfHeight, s.y);
    }
    out.height = shelfY + shelfHeight;
    return true;
}
