/*
 * Draws shapes, gradients, noise and simple effects into in-memory pixel canvases and hands
 * finished canvases to the image library for encoding. The shape templates write through the
 * canvas's own Plot, so one body serves both palette and 32-bit canvases; the instantiations
 * further down make them available to other sources. Outlines, bevels and polygon edges are all
 * built on DrawLine. The colour effects work on 32-bit ARGB with straight alpha and share MixArgb,
 * whose weight runs from 0 to 256.
 */
#include "Canvas.h"

#include <algorithm>
#include <cstdlib>

#include "common/Random.h"
#include "platform/Image.h"

void Canvas32::Blend(int x, int y, uint32_t argb) {
    if (!Inside(x, y))
        return;
    uint32_t& d = m_pixels[Index(x, y)];
    const uint32_t sa = argb >> 24, da = d >> 24;
    // Result alpha and colour of "source over destination", in 0..255 steps.
    const uint32_t outA = sa + da * (255 - sa) / 255;
    // Both pixels are fully transparent here, and the division below would be by zero. Storing 0
    // also drops any colour left under the transparent pixel.
    if (outA == 0) {
        d = 0;
        return;
    }
    uint32_t out = outA << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (argb >> shift) & 0xFF, t = (d >> shift) & 0xFF;
        // Each colour counts by its own alpha and the sum is divided by the result's alpha. Red at
        // alpha 128 over opaque blue gives outA 255, red 128 and blue 127.
        const uint32_t v = (s * sa + t * da * (255 - sa) / 255) / outA;
        // The clamp is needed because outA is rounded down before the division. With both alphas 1
        // and both channels 255, outA is 1 and v comes to 255 + 254 = 509.
        out |= std::min<uint32_t>(v, 255) << shift;
    }
    d = out;
}

// Every source pixel goes to Plot, the transparent ones too, whereas BlendZoomed skips those and
// mixes the rest.
void Canvas32::Paste(const Canvas32& from, int x, int y) {
    for (int j = 0; j < from.Height(); ++j)
        for (int i = 0; i < from.Width(); ++i)
            Plot(x + i, y + j, from.Get(i, j));
}

// x and y count in zoomed pixels, not target pixels. With zoom 3 and x 2, source column 1 fills
// target columns 9 to 11.
void Canvas32::BlendZoomed(const Canvas32& from, int x, int y, int zoom) {
    for (int j = 0; j < from.Height(); ++j)
        for (int i = 0; i < from.Width(); ++i) {
            const uint32_t px = from.Get(i, j);
            if ((px >> 24) == 0)
                continue;
            for (int dy = 0; dy < zoom; ++dy)
                for (int dx = 0; dx < zoom; ++dx)
                    Blend((x + i) * zoom + dx, (y + j) * zoom + dy, px);
        }
}

bool EncodeCanvas(const Canvas8& canvas, int formatCode, std::vector<uint8_t>& out, std::string& error) {
    kvplat::VexImage image;
    kvplat::VexInit(&image);
    // The canvas is const but the image takes a writable palette pointer, so a local copy is
    // passed. The image merely points at it and at the canvas's pixels, so both have to live until
    // the save call returns.
    std::array<uint32_t, 256> palette = canvas.Palette();
    image.src = {const_cast<uint8_t*>(canvas.Pixels().data()),
                 palette.data(),
                 canvas.Width(),
                 canvas.Height(),
                 1,
                 kvplat::kPixFmtPal8,
                 canvas.Width()};
    const bool ok = kvplat::VexSaveBitmapToMemory(&image, formatCode, out);
    // error is written on failure alone; after a success it keeps whatever the caller had in it.
    if (!ok)
        error = kvplat::VexGetLastError();
    return ok;
}

bool EncodeCanvas(const Canvas32& canvas, int formatCode, std::vector<uint8_t>& out, std::string& error) {
    kvplat::VexImage image;
    kvplat::VexInit(&image);
    image.src = {const_cast<uint32_t*>(canvas.Pixels().data()),
                 nullptr,
                 canvas.Width(),
                 canvas.Height(),
                 4,
                 kvplat::kPixFmtARGB32,
                 canvas.Width() * 4};
    const bool ok = kvplat::VexSaveBitmapToMemory(&image, formatCode, out);
    if (!ok)
        error = kvplat::VexGetLastError();
    return ok;
}

template <typename C> void FillRect(C& c, Rect r, typename C::Pixel color) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            c.Plot(x, y, color);
}

template <typename C> void OutlineRect(C& c, Rect r, typename C::Pixel color) {
    // DrawLine includes both end points, so an empty rectangle has to be turned away here: a width
    // of 0 would put x1 one left of r.x and still draw.
    if (r.w <= 0 || r.h <= 0)
        return;
    const int x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
    DrawLine(c, {r.x, r.y}, {x1, r.y}, color);
    DrawLine(c, {r.x, y1}, {x1, y1}, color);
    DrawLine(c, {r.x, r.y}, {r.x, y1}, color);
    DrawLine(c, {x1, r.y}, {x1, y1}, color);
}

template <typename C> void DrawLine(C& c, Point a, Point b, typename C::Pixel color) {
    // Bresenham: both end points drawn.
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int x = a.x, y = a.y;
    for (;;) {
        c.Plot(x, y, color);
        if (x == b.x && y == b.y)
            break;
        // Both tests use this one value, so a single pass can step in x and y together. From (0,0)
        // to (3,1) the pixels are (0,0), (1,0), (2,1) and (3,1).
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

template <typename C> void FillPolygon(C& c, const std::vector<Point>& points, typename C::Pixel color) {
    if (points.size() < 3)
        return;
    int top = points[0].y, bottom = points[0].y;
    for (const Point& p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, c.Height());
    std::vector<int64_t> crossings;
    for (int y = top; y < bottom; ++y) {
        // Crossings of the scan line through the pixel centres (y + 0.5), in 1/2 pixel units
        // kept exact: x = x0 + (2y + 1 - 2y0) * (x1 - x0) / (2 (y1 - y0)).
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const Point a = points[i], b = points[(i + 1) % points.size()];
            // A level edge never crosses a pixel-centre line, and it would make den zero below.
            if (a.y == b.y)
                continue;
            const int lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
            // 2y + 1 is odd and the doubled ends are even, so a scan line never hits a corner
            // exactly. A corner shared by two edges is therefore counted consistently, and each
            // row gets an even number of crossings.
            if (2 * y + 1 < 2 * lo || 2 * y + 1 >= 2 * hi)
                continue;
            const int64_t num = int64_t(2 * y + 1 - 2 * a.y) * (b.x - a.x);
            const int64_t den = int64_t(2) * (b.y - a.y);
            // x in 1/1024 pixel, rounded towards minus infinity.
            const int64_t scaled = num * 1024;
            int64_t q = scaled / den;
            // C++ division rounds towards zero, which is one too high for negative fractions. For
            // -1024 / 6 it gives -170, corrected here to -171.
            if ((scaled % den != 0) && ((scaled < 0) != (den < 0)))
                --q;
            crossings.push_back(int64_t(a.x) * 1024 + q);
        }
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings are taken in pairs, the even-odd rule: where a polygon overlaps itself
        // twice, the area stays unfilled.
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Pixels whose centre x * 1024 + 512 lies in [left, right): the first x is
            // ceil((left - 512) / 1024), the last one before ceil((right - 512) / 1024).
            const auto firstAtOrAfter = [](int64_t at) {
                const int64_t v = at - 512;
                return v >= 0 ? (v + 1023) / 1024 : -((-v) / 1024);
            };
            // A pixel centre exactly on an edge belongs to the span on its right. A crossing at x
            // 2.5 is 2560, which gives 2, so pixel 2 is filled if this is a left edge and left out
            // if it is a right one. Polygons sharing an edge thus neither overlap nor leave a gap.
            const int64_t from = std::max<int64_t>(firstAtOrAfter(crossings[i]), 0);
            const int64_t to = std::min<int64_t>(firstAtOrAfter(crossings[i + 1]), c.Width());
            for (int64_t x = from; x < to; ++x)
                c.Plot(static_cast<int>(x), y, color);
        }
    }
}

template <typename C> void OutlinePolygon(C& c, const std::vector<Point>& points, typename C::Pixel color) {
    for (size_t i = 0; i < points.size(); ++i)
        DrawLine(c, points[i], points[(i + 1) % points.size()], color);
}

template <typename C> void FillCircle(C& c, Point centre, int radius, typename C::Pixel color) {
    for (int y = -radius; y <= radius; ++y)
        for (int x = -radius; x <= radius; ++x)
            if (x * x + y * y <= radius * radius + radius)
                c.Plot(centre.x + x, centre.y + y, color);
}

template <typename C> void OutlineCircle(C& c, Point centre, int radius, typename C::Pixel color) {
    // Midpoint circle, eight octants.
    int x = radius, y = 0, err = 1 - radius;
    while (x >= y) {
        const Point pts[8] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (const Point& p : pts)
            c.Plot(centre.x + p.x, centre.y + p.y, color);
        ++y;
        // A negative err means the midpoint is still inside the circle, so x stays. Radius 3
        // visits (3,0), (3,1) and (2,2) before y overtakes x; the other octants are mirrored.
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
}

template <typename C> void Bevel(C& c, Rect r, int width, typename C::Pixel light, typename C::Pixel dark) {
    // One ring is drawn per pass, each one pixel further in, and the size tests stop before the
    // rings pass the middle of a small rectangle. The light lines stop one short and the dark ones
    // start one late, which leaves the top right and bottom left corners of a ring untouched.
    for (int i = 0; i < width && i * 2 < r.w && i * 2 < r.h; ++i) {
        const int x0 = r.x + i, y0 = r.y + i, x1 = r.x + r.w - 1 - i, y1 = r.y + r.h - 1 - i;
        DrawLine(c, {x0, y0}, {x1 - 1, y0}, light);
        DrawLine(c, {x0, y0}, {x0, y1 - 1}, light);
        DrawLine(c, {x0 + 1, y1}, {x1, y1}, dark);
        DrawLine(c, {x1, y0 + 1}, {x1, y1}, dark);
    }
}

// The template bodies live in this source file, so other sources can link only to the versions
// named here. A new primitive needs a line in the macro, and a new canvas type a further use of
// it.
#define KV_CANVAS_PRIMITIVES(C)                                                                              \
    template void FillRect<C>(C&, Rect, C::Pixel);                                                           \
    template void OutlineRect<C>(C&, Rect, C::Pixel);                                                        \
    template void DrawLine<C>(C&, Point, Point, C::Pixel);                                                   \
    template void FillPolygon<C>(C&, const std::vector<Point>&, C::Pixel);                                   \
    template void OutlinePolygon<C>(C&, const std::vector<Point>&, C::Pixel);                                \
    template void FillCircle<C>(C&, Point, int, C::Pixel);                                                   \
    template void OutlineCircle<C>(C&, Point, int, C::Pixel);                                                \
    template void Bevel<C>(C&, Rect, int, C::Pixel, C::Pixel);
KV_CANVAS_PRIMITIVES(Canvas8)
KV_CANVAS_PRIMITIVES(Canvas32)
#undef KV_CANVAS_PRIMITIVES

uint32_t MixArgb(uint32_t a, uint32_t b, int t) {
    // The scale ends at 256, not 255, so that the shift by 8 returns b exactly at full weight and
    // a exactly at 0. Alpha is mixed like the other channels.
    t = std::clamp(t, 0, 256);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int va = int((a >> shift) & 0xFF), vb = int((b >> shift) & 0xFF);
        out |= uint32_t((va * (256 - t) + vb * t) >> 8) << shift;
    }
    return out;
}

void Gradient(Canvas32& c, Rect r, uint32_t from, uint32_t to, bool vertical) {
    // Dividing by the size less one lets the last row or column reach 256 and so the exact end
    // colour: five rows get 0, 64, 128, 192 and 256. The lower bound of 1 prevents a division by
    // zero for a single row.
    const int span = std::max((vertical ? r.h : r.w) - 1, 1);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x)
            c.Plot(r.x + x, r.y + y, MixArgb(from, to, (vertical ? y : x) * 256 / span));
}

void ValueNoise(Canvas32& c, Rect r, uint32_t seed, int cell, uint32_t low, uint32_t high) {
    if (cell <= 0 || r.w <= 0 || r.h <= 0)
        return;
    // Each pixel reads the lattice point after its own cell as well, hence the extra two. With a
    // width of 10 and cell 4, x 9 lies in column 2 and reads column 3, the last of 4.
    const int cols = r.w / cell + 2, rows = r.h / cell + 2;
    CRandom random(seed);
    std::vector<int> lattice(size_t(cols) * size_t(rows));
    for (int& v : lattice)
        v = random.Below(257);
    auto at = [&](int i, int j) { return lattice[size_t(j) * size_t(cols) + size_t(i)]; };
    for (int y = 0; y < r.h; ++y) {
        const int j = y / cell, fy = (y % cell) * 256 / cell;
        for (int x = 0; x < r.w; ++x) {
            const int i = x / cell, fx = (x % cell) * 256 / cell;
            const int top = at(i, j) * (256 - fx) + at(i + 1, j) * fx;
            const int bottom = at(i, j + 1) * (256 - fx) + at(i + 1, j + 1) * fx;
            // Two weightings by 256 have to be undone, so the shift is 16. The result is again on
            // the 0 to 256 scale that MixArgb expects.
            const int v = (top * (256 - fy) + bottom * fy) >> 16;
            c.Plot(r.x + x, r.y + y, MixArgb(low, high, v));
        }
    }
}

void Outline(Canvas32& c, uint32_t color) {
    // Neighbours are tested on a copy. Testing the canvas itself would treat freshly drawn outline
    // pixels as part of the shape and let the outline spread right and down.
    const Canvas32 before = c;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            if ((before.Get(x, y) >> 24) != 0)
                continue;
            if ((before.Get(x - 1, y) >> 24) || (before.Get(x + 1, y) >> 24) ||
                (before.Get(x, y - 1) >> 24) || (before.Get(x, y + 1) >> 24))
                c.Plot(x, y, color);
        }
}

void DropShadow(Canvas32& c, int dx, int dy, uint32_t shadow) {
    const Canvas32 before = c;
    Canvas32 out(c.Width(), c.Height());
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (before.Get(x - dx, y - dy) >> 24)
                out.Plot(x, y, shadow);
    // The picture is blended after the whole shadow is laid, so it lies on top and its
    // half-transparent pixels let the shadow show through.
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            out.Blend(x, y, before.Get(x, y));
    c = out;
}

void PaletteRamp(Canvas8& c, int first, int count, uint32_t from, uint32_t to) {
    // Entries outside 0 to 255 are skipped but still count in the ramp, so a range that starts
    // below 0 keeps its colour steps. A count of 1 gets the start colour.
    for (int i = 0; i < count && first + i < 256; ++i)
        if (first + i >= 0)
            c.Palette()[size_t(first + i)] = MixArgb(from, to, count > 1 ? i * 256 / (count - 1) : 0);
}

Canvas32 Downsample(const Canvas32& big, int factor) {
    // The size is rounded down, so leftover columns and rows are dropped: a width of 10 at factor
    // 4 gives 2.
    Canvas32 out(big.Width() / factor, big.Height() / factor, 0);
    const uint32_t cells = uint32_t(factor * factor);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            uint32_t a = 0, r = 0, g = 0, b = 0;
            for (int j = 0; j < factor; ++j)
                for (int i = 0; i < factor; ++i) {
                    const uint32_t p = big.Get(x * factor + i, y * factor + j), pa = p >> 24;
                    a += pa;
                    // Colours are weighted by alpha so that clear pixels do not darken the edges.
                    // One opaque red pixel among three clear ones, at factor 2, stays full red
                    // with alpha (255 + 2) / 4 = 64.
                    r += ((p >> 16) & 0xFF) * pa;
                    g += ((p >> 8) & 0xFF) * pa;
                    b += (p & 0xFF) * pa;
                }
            if (a == 0)
                continue;
            const uint32_t outA = (a + cells / 2) / cells;
            out.Plot(x, y, outA << 24 | (r / a) << 16 | (g / a) << 8 | (b / a));
        }
    return out;
}
