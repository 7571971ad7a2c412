// The chart's background: sea shaded by its distance from land, land in value-noise tones lit
// from the north-west, the coast line with its sand rim, the rivers, a graticule, a compass rose
// in open water and the parchment frame with its double rule. One palette index per pixel,
// integers throughout, so that two builds give the same bytes.
#include <algorithm>
#include <cmath>

#include "ChartArt.h"
#include "ChartLayout.h"
#include "GeoChart.h"
#include "common/Random.h"
#include "gamescreen/ChartTables.h"

namespace {
constexpr int W = kChartWidth;
constexpr int H = kChartHeight;
constexpr uint16_t kFar = 60000;
// How far out the sea deepens to its darkest shade (pixels, in chamfer units of 3).
constexpr int kDeepDistance = 160;
constexpr int kSandWidth = 4;

bool InFrame(int x, int y) {
    return x < kChartFrame || y < kChartFrame || x >= W - kChartFrame || y >= H - kChartFrame;
}

// Chamfer distances (3 a step along an axis, 4 diagonally) from every pixel that starts at 0.
void Chamfer(std::vector<uint16_t>& d) {
    auto relax = [&](size_t i, size_t j, uint16_t step) {
        const uint32_t v = uint32_t(d[j]) + step;
        if (v < d[i])
            d[i] = uint16_t(v);
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t i = size_t(y) * W + size_t(x);
            if (d[i] == 0)
                continue;
            if (x > 0)
                relax(i, i - 1, 3);
            if (y > 0) {
                relax(i, i - W, 3);
                if (x > 0)
                    relax(i, i - W - 1, 4);
                if (x < W - 1)
                    relax(i, i - W + 1, 4);
            }
        }
    for (int y = H - 1; y >= 0; --y)
        for (int x = W - 1; x >= 0; --x) {
            const size_t i = size_t(y) * W + size_t(x);
            if (d[i] == 0)
                continue;
            if (x < W - 1)
                relax(i, i + 1, 3);
            if (y < H - 1) {
                relax(i, i + W, 3);
                if (x < W - 1)
                    relax(i, i + W + 1, 4);
                if (x > 0)
                    relax(i, i + W - 1, 4);
            }
        }
}

// Value noise of one octave: a lattice of `cell` pixels from the game's generator, smoothed.
// The lattice column and the blend of every x and y are worked out once.
class NoiseOctave {
public:
    NoiseOctave(uint32_t seed, int cell) : m_cols(W / cell + 2) {
        CRandom random(seed);
        m_lattice.resize(size_t(m_cols) * size_t(H / cell + 2));
        for (int& v : m_lattice)
            v = random.Below(256);
        for (int x = 0; x < W; ++x)
            m_x.push_back({x / cell, Smooth((x % cell) * 256 / cell)});
        for (int y = 0; y < H; ++y)
            m_y.push_back({y / cell, Smooth((y % cell) * 256 / cell)});
    }
    // 0..255.
    int At(int x, int y) const {
        const Step sx = m_x[size_t(x)], sy = m_y[size_t(y)];
        const int* row = &m_lattice[size_t(sy.cell) * size_t(m_cols) + size_t(sx.cell)];
        const int a = row[0], b = row[1], c = row[m_cols], d = row[m_cols + 1];
        const int top = a * 256 + (b - a) * sx.blend, bottom = c * 256 + (d - c) * sx.blend;
        return (top * 256 + (bottom - top) * sy.blend) >> 16;
    }

private:
    struct Step {
        int cell, blend;
    };
    static int Smooth(int t) { return t * t * (768 - 2 * t) >> 16; }
    int m_cols;
    std::vector<int> m_lattice;
    std::vector<Step> m_x, m_y;
};

uint32_t Scale(uint32_t argb, int factor) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int v = int((argb >> shift) & 0xFF) * factor / 256;
        out |= uint32_t(std::clamp(v, 0, 255)) << shift;
    }
    return out;
}

// The rose's place: the point of weather set B's large areas farthest from land (row order
// on a tie), on a 4-pixel lattice.
Point FindRoseCentre(const std::vector<uint16_t>& toLand, int& distance) {
    Point best{kAnimAreasB[0].area.left + 1, kAnimAreasB[0].area.top + 1};
    distance = -1;
    for (int a = 0; a < 4; ++a) {
        const ChartArea& area = kAnimAreasB[a].area;
        for (int y = area.top + 1; y < area.bottom; y += 4)
            for (int x = area.left + 1; x < area.right; x += 4) {
                // The rose stays clear of the frame as well as of land.
                const int frame =
                    std::min({x - kChartFrame, y - kChartFrame, W - kChartFrame - x, H - kChartFrame - y}) *
                    3;
                const int d = std::min<int>(toLand[size_t(y) * W + size_t(x)], frame);
                if (d > distance) {
                    distance = d;
                    best = {x, y};
                }
            }
    }
    distance /= 3;
    return best;
}

void DrawRose(Canvas8& c, Point m, int r) {
    // Two rings with sixteen ticks between them.
    OutlineCircle(c, m, r, kChartInk);
    OutlineCircle(c, m, r - 5, kChartInk);
    static const int kSin16[16] = {0, 383,  707,  924,  1000,  924,  707,  383,
                                   0, -383, -707, -924, -1000, -924, -707, -383};
    auto dir = [&](int k, int len) {
        return Point{m.x + kSin16[k & 15] * len / 1000, m.y - kSin16[(k + 4) & 15] * len / 1000};
    };
    for (int k = 0; k < 16; ++k)
        DrawLine(c, dir(k, r - 5), dir(k, r), kChartInk);
    // Eight points: the four cardinal long, the four between short; each in a lit and a dark half.
    for (int k = 14; k >= 0; k -= 2) {
        const bool cardinal = k % 4 == 0;
        const int len = cardinal ? r - 2 : r * 6 / 10;
        const int side = cardinal ? r / 7 : r / 9;
        const Point tip = dir(k, len);
        const Point left = dir(k - 4, side), right = dir(k + 4, side);
        FillPolygon(c, {m, tip, left}, k == 0 ? kChartRoseRed : kChartRoseLight);
        FillPolygon(c, {m, tip, right}, kChartInk);
        OutlinePolygon(c, {m, left, tip, right}, kChartInk);
    }
    FillCircle(c, m, std::max(2, r / 20), kChartInk);
    // "N" beyond the north point, in strokes three pixels wide.
    const int h = std::max(8, r / 6), w = h * 2 / 3, top = m.y - r - 6 - h, left = m.x - w / 2;
    for (int t = -1; t <= 1; ++t) {
        DrawLine(c, {left + t, top + h}, {left + t, top}, kChartInk);
        DrawLine(c, {left + t, top}, {left + w + t, top + h}, kChartInk);
        DrawLine(c, {left + w + t, top + h}, {left + w + t, top}, kChartInk);
    }
}

// Lines of constant longitude (every 2 degrees) and latitude (every degree), projected as the
// coast is, drawn into an overlay (1 where a line passes).
Canvas8 Graticule(const ChartProjection& projection) {
    Canvas8 lines(W, H, 0);
    const double west = -14.0, east = 40.0, south = 45.0, north = 66.0, step = 0.05;
    auto run = [&](bool meridian, double fixed) {
        bool have = false;
        Point last;
        const double from = meridian ? south : west, to = meridian ? north : east;
        for (double t = from; t <= to + 1e-9; t += step) {
            const ChartPointD p = projection.Project(meridian ? GeoPoint{fixed, t} : GeoPoint{t, fixed});
            const bool ok = p.x > -1000.0 && p.x < 4000.0 && p.y > -1000.0 && p.y < 4000.0;
            const Point q{int(std::floor(p.x)), int(std::floor(p.y))};
            if (ok && have)
                DrawLine(lines, last, q, 1);
            have = ok;
            last = q;
        }
    };
    for (int lon = -14; lon <= 40; lon += 2)
        run(true, lon);
    for (int lat = 45; lat <= 66; ++lat)
        run(false, lat);
    return lines;
}

void PaintFrame(Canvas8& c) {
    const NoiseOctave grain(0x46524D45u, 24);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (InFrame(x, y))
                c.Plot(x, y, uint8_t(kChartParchment + 2 + grain.At(x, y) * 6 / 256));
    // The double rule: a heavy line and a fine one inside it, then the chart's neat line.
    for (int k = 0; k < 3; ++k)
        OutlineRect(c, {56 + k, 56 + k, W - 2 * (56 + k), H - 2 * (56 + k)}, kChartInk);
    OutlineRect(c, {63, 63, W - 126, H - 126}, kChartInk);
    OutlineRect(c, {kChartFrame - 1, kChartFrame - 1, W - 2 * kChartFrame + 2, H - 2 * kChartFrame + 2},
                kChartNeatLine);
    // The sheet's own edge.
    OutlineRect(c, {8, 8, W - 16, H - 16}, kChartNeatLine);
}
}  // namespace

std::array<uint32_t, 256> ChartPalette() {
    std::array<uint32_t, 256> p;
    p.fill(0xFF000000u);
    // Sea: pale by the coast, deep blue far out.
    for (int i = 0; i < kSeaCount; ++i)
        p[size_t(kSeaFirst + i)] = MixArgb(0xFFA9CBD6u, 0xFF3B6A92u, i * 256 / (kSeaCount - 1));
    // Land: 16 tones from lowland green to upland tan, each in 4 lights (shade .. sunlit).
    static const int kLight[4] = {206, 230, 248, 266};
    for (int tone = 0; tone < 16; ++tone) {
        const uint32_t base = MixArgb(0xFFBFCE94u, 0xFFC4AA7Cu, tone * 256 / 15);
        for (int l = 0; l < 4; ++l)
            p[size_t(kLandFirst + tone * 4 + l)] = Scale(base, kLight[l]);
    }
    // Coast: ink, a mid ink, the water line; sand; rivers.
    p[kChartCoastInk] = 0xFF3C3222u;
    p[kChartCoastInk + 1] = 0xFF5E4E34u;
    p[kChartWaterLine] = 0xFF8DB4C6u;
    p[kChartWaterLine + 1] = 0xFF7AA4BAu;
    for (int i = 0; i < 8; ++i)
        p[size_t(kChartSandFirst + i)] = MixArgb(0xFFE6D7A4u, 0xFFCFCB98u, i * 256 / 7);
    for (int i = 140; i < 160; ++i)
        p[size_t(i)] = MixArgb(0xFF5F93B8u, 0xFF7FAACAu, (i - 140) * 256 / 19);
    // Frame: parchment, ink, graticule, the rose's colours.
    for (int i = 0; i < 16; ++i)
        p[size_t(kChartParchment + i)] = MixArgb(0xFFEDE2C0u, 0xFFD2BE92u, i * 256 / 15);
    p[kChartInk] = 0xFF3A2C1Cu;
    p[kChartNeatLine] = 0xFF6A5434u;
    p[kChartGridSea] = 0xFF6E90AAu;
    p[kChartGridLand] = 0xFF968662u;
    p[kChartRoseRed] = 0xFFA8362Au;
    p[kChartRoseLight] = 0xFFF3EBD3u;
    for (int i = 182; i < 192; ++i)
        p[size_t(i)] = MixArgb(0xFFD9C8A0u, 0xFF8A7450u, (i - 182) * 256 / 9);
    return p;
}

ChartBackground PaintChartBackground(const ChartGeography& geo) {
    ChartBackground out;
    out.picture = Canvas8(W, H, 0);
    Canvas8& c = out.picture;
    c.Palette() = ChartPalette();
    const std::vector<uint8_t>& mask = geo.mask.Pixels();
    auto water = [&](int x, int y) { return mask[size_t(y) * W + size_t(x)] == kWater; };

    // Distances: of the water from the land inside the frame, of the land from the water.
    std::vector<uint16_t> toLand(size_t(W) * H, kFar), toWater(size_t(W) * H, kFar);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t i = size_t(y) * W + size_t(x);
            if (mask[i] == kWater)
                toWater[i] = 0;
            else if (!InFrame(x, y))
                toLand[i] = 0;
        }
    Chamfer(toLand);
    Chamfer(toWater);

    // The rivers: the hand-cut channels where they are water.
    Canvas8 rivers(W, H, 0);
    // Each pixel keeps how near land a pixel of its channel lies, so that where a channel
    // starts out at sea the open water keeps its own shade.
    for (const ChartChannel& channel : geo.rivers)
        StampPolyline(rivers, channel.points, channel.width, uint8_t(channel.width / 2 + 2));
    const Canvas8 grid = Graticule(geo.projection);

    // Sea shades by distance: quick near the coast, slow far out.
    uint8_t seaShade[kDeepDistance + 1];
    for (int d = 0; d <= kDeepDistance; ++d)
        seaShade[d] = uint8_t(std::lround(63.0 * std::sqrt(double(d) / kDeepDistance)));

    const NoiseOctave broad(0x4C414E44u, 112), middle(0x4C414E45u, 36), fine(0x4C414E46u, 11);
    std::vector<int16_t> height(size_t(W) * H, 0);
    // One pixel into the frame as well, so that the slope at the chart's edge is the land's own.
    for (int y = kChartFrame - 1; y <= H - kChartFrame; ++y)
        for (int x = kChartFrame - 1; x <= W - kChartFrame; ++x) {
            const size_t i = size_t(y) * W + size_t(x);
            if (mask[i] != kWater)
                height[i] = int16_t((4 * broad.At(x, y) + 3 * middle.At(x, y) + fine.At(x, y)) / 8 +
                                    std::min<int>(toWater[i], 90) / 3);
        }
    for (int y = kChartFrame; y < H - kChartFrame; ++y)
        for (int x = kChartFrame; x < W - kChartFrame; ++x) {
            const size_t i = size_t(y) * W + size_t(x);
            const bool line = grid.Get(x, y) != 0;
            uint8_t v;
            if (mask[i] == kWater) {
                const int d = toLand[i] / 3;
                if (d <= rivers.Get(x, y))
                    v = kChartRiver;
                else if (line)
                    v = kChartGridSea;
                else if (d == 5)
                    v = kChartWaterLine;
                else
                    v = uint8_t(kSeaFirst + seaShade[std::min(d, kDeepDistance)]);
            } else {
                const int d = toWater[i] / 3;
                const bool edge = water(x - 1, y) || water(x + 1, y) || water(x, y - 1) || water(x, y + 1);
                if (edge) {
                    v = kChartCoastInk;
                } else if (line && ((x + y) & 2) == 0) {
                    v = kChartGridLand;
                } else if (d <= kSandWidth) {
                    v = uint8_t(kChartSandFirst + std::min(d - 1, 7));
                } else {
                    // Tone from the height, light from the slope toward the north-west.
                    const int h = height[i];
                    const int slope = height[i + W + 1] - height[i - W - 1];
                    const int light = std::clamp(2 + slope / 5, 0, 3);
                    const int tone = std::clamp((h - 70) * 16 / 140, 0, 15);
                    v = uint8_t(kLandFirst + tone * 4 + light);
                }
            }
            c.Plot(x, y, v);
        }
    PaintFrame(c);

    int distance = 0;
    out.roseCentre = FindRoseCentre(toLand, distance);
    out.roseRadius = std::clamp(distance - 24, 20, 90);
    DrawRose(c, out.roseCentre, out.roseRadius);
    return out;
}
