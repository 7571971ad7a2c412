/*
 * Turns shapes given in scene pixels into flat-coloured pixels and stacks them into one picture.
 * Control starts in Scene::Layer, which makes a Sketch, hands it to the caller's callback,
 * averages it down and blends it in; Wash and Glow lead into Layer. The shape helpers of a Sketch
 * build point lists that end in Poly, the one place that fills m_big. Nothing is sorted by depth,
 * so the order of calls decides what covers what. The furniture functions draw only into the
 * Sketch they get, and the caller must pick a box that holds their overhang.
 */
#include "SceneSketch.h"

#include <algorithm>
#include <cmath>

namespace scene {

namespace {
// Sketch pixels per scene pixel along each axis. The buffer size, P and Resolve must share it, or
// shapes land in the wrong place or size.
constexpr int kUp = 2;
constexpr double kPi = 3.141592653589793;

constexpr uint32_t kIron = 0xFF4A4A50;
constexpr uint32_t kBrass = 0xFFC8A050;
constexpr uint32_t kGold = 0xFFE0B848;
constexpr uint32_t kWax = 0xFFF2ECD6;
constexpr uint32_t kFire = 0xFFF0A030;
constexpr uint32_t kFireCore = 0xFFFFE690;
constexpr uint32_t kSkin = 0xFFE8C8A0;
}  // namespace

uint32_t Tone(uint32_t argb, int k) {
    const uint32_t towards = k < 0 ? (argb & 0xFF000000u) : (argb | 0x00FFFFFFu);
    // The weight is capped at 256, which is already full black or white, so a larger |k| cannot
    // overshoot.
    return MixArgb(argb, towards, std::min(256, std::abs(k)));
}

Sketch::Sketch(Rect box) : m_box(box), m_big(box.w * kUp, box.h * kUp, 0) {}

Point Sketch::P(double x, double y) const {
    // Taking off the box's corner lets callers use scene coordinates in any layer. With m_box.x =
    // 9, x = 10.25 gives 1.25 * 2 = 2.5, which lround takes to 3.
    return {int(std::lround((x - m_box.x) * kUp)), int(std::lround((y - m_box.y) * kUp))};
}

void Sketch::Poly(const Pts& pts, uint32_t c) {
    std::vector<Point> v;
    for (const auto& [x, y] : pts)
        v.push_back(P(x, y));
    FillPolygon(m_big, v, c);
}

void Sketch::Cut(const Pts& pts) { Poly(pts, kNone); }

void Sketch::Box(double x, double y, double w, double h, uint32_t c) {
    Poly({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, c);
}

void Sketch::Disc(double x, double y, double r, uint32_t c) { Ellipse(x, y, r, r, c); }

void Sketch::Ellipse(double x, double y, double rx, double ry, uint32_t c) {
    Pts pts;
    // Two points per pixel of the larger radius, within limits: radius 3 gets 12 points, 20 gets
    // 40 and 60 stops at 96. The last point is not a repeat of the first, as the polygon closes
    // itself.
    const int n = std::clamp(int(std::max(rx, ry) * 2), 12, 96);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        pts.push_back({x + rx * std::cos(a), y + ry * std::sin(a)});
    }
    Poly(pts, c);
}

void Sketch::Line(double x0, double y0, double x1, double y1, double w, uint32_t c) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double len = std::sqrt(dx * dx + dy * dy);
    // A line without length has no direction, and the division below would be by zero; it becomes
    // a dot of diameter w instead.
    if (len <= 0)
        return Disc(x0, y0, w / 2, c);
    // Half the width along the normal, added on one side and subtracted on the other. From (0, 0)
    // to (10, 0) with w = 2 the normal is (0, 1), so the corners lie at y = 1 and y = -1.
    const double nx = -dy / len * w / 2, ny = dx / len * w / 2;
    Poly({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, c);
}

void Sketch::Arch(double x, double y, double w, double h, bool pointed, uint32_t c) {
    Pts pts;
    const double r = w / 2;
    // The height at which the straight sides end. h must be at least w / 2 (round) or w * 0.8
    // (pointed), or this falls below the bottom edge and the outline folds over itself.
    const double spring = pointed ? y + w * 0.8 : y + r;
    pts.push_back({x, y + h});
    pts.push_back({x, spring});
    const int n = 24;
    if (pointed) {
        // Two arcs of radius w from the opposite springing points meeting at the top.
        const double R = w;
        const double top = std::asin(std::min(1.0, (w * 0.8) / R));
        for (int i = 1; i <= n; ++i) {
            const double a = top * i / n;
            pts.push_back({x + w - R * std::cos(a), spring - R * std::sin(a)});
        }
        for (int i = n - 1; i >= 1; --i) {
            const double a = top * i / n;
            pts.push_back({x + R * std::cos(a), spring - R * std::sin(a)});
        }
    } else {
        // Runs from the left side over the top to the right. Both ends are left out because the
        // two springing points are pushed separately.
        for (int i = 1; i < n; ++i) {
            const double a = kPi - kPi * i / n;
            pts.push_back({x + r + r * std::cos(a), spring - r * std::sin(a)});
        }
    }
    pts.push_back({x + w, spring});
    pts.push_back({x + w, y + h});
    Poly(pts, c);
}

Canvas32 Sketch::Resolve() const { return Downsample(m_big, kUp); }

Scene::Scene(int width, int height, uint32_t fill) : m_picture(width, height, fill) {}

void Scene::Layer(Rect box, const std::function<void(Sketch&)>& draw, bool outline) {
    // One pixel of room on every side for the outline.
    const Rect grown{box.x - 1, box.y - 1, box.w + 2, box.h + 2};
    // The sketch covers the grown box, so its pixel (0, 0) is the scene's (box.x - 1, box.y - 1);
    // the blend loop below uses the same corner.
    Sketch s(grown);
    draw(s);
    // Averaging comes before the outline, so that the ink is laid at scene size and is not thinned
    // by the averaging.
    Canvas32 g = s.Resolve();
    if (outline)
        Outline(g, kInk);
    // A box as large as the scene, as in DrawRoom, makes this loop pass -1 and the scene's width
    // or height as coordinates, so it relies on Blend to ignore pixels off the canvas.
    for (int j = 0; j < g.Height(); ++j)
        for (int i = 0; i < g.Width(); ++i)
            m_picture.Blend(grown.x + i, grown.y + j, g.Get(i, j));
}

void Scene::Wash(Rect box, const std::function<void(Sketch&)>& draw) { Layer(box, draw, false); }

void Scene::Glow(double x, double y, double r, uint32_t rgb, int alpha) {
    constexpr int kRings = 8;
    // Each ring gets an eighth of alpha, rounded down: 60 gives 7. The floor of 1 keeps a faint
    // glow from becoming fully transparent.
    const uint32_t ring = (uint32_t(std::max(1, alpha / kRings)) << 24) | (rgb & 0x00FFFFFFu);
    // Two spare pixels make up for int(x) and int(y) dropping the fraction. With x = 10.7 and r =
    // 5 the box runs from 3 to 17, and the disc from 5.7 to 15.7.
    const int R = int(std::ceil(r)) + 2;
    Wash({int(x) - R, int(y) - R, 2 * R, 2 * R}, [&](Sketch& k) {
        for (int i = 0; i < kRings; ++i)
            k.Disc(x, y, r * (kRings - i) / kRings, ring);
    });
}

void DrawRoom(Scene& s, const Room& r) {
    const double W = s.Width(), H = s.Height();
    const double x0 = r.back.x, y0 = r.back.y, x1 = r.back.x + r.back.w, y1 = r.back.y + r.back.h;
    // The five surfaces go first and the lines over them, since a later fill would hide the seams.
    // The ink outline is off because the surfaces fill the whole picture.
    s.Layer(
        {0, 0, s.Width(), s.Height()},
        [&](Sketch& k) {
            k.Poly({{0, 0}, {W, 0}, {x1, y0}, {x0, y0}}, r.ceiling);
            k.Poly({{0, 0}, {x0, y0}, {x0, y1}, {0, H}}, r.side);
            k.Poly({{W, 0}, {W, H}, {x1, y1}, {x1, y0}}, Tone(r.side, -20));
            k.Poly({{x0, y1}, {x1, y1}, {W, H}, {0, H}}, r.floor);
            k.Box(x0, y0, x1 - x0, y1 - y0, r.wall);
            // The corners of the room.
            const uint32_t edge = Tone(r.side, -60);
            k.Line(0, 0, x0, y0, 1.5, edge);
            k.Line(W, 0, x1, y0, 1.5, edge);
            k.Line(0, H, x0, y1, 1.5, edge);
            k.Line(W, H, x1, y1, 1.5, edge);
            k.Line(x0, y0, x1, y0, 1.5, edge);
            k.Line(x0, y1, x1, y1, 1.5, edge);
            k.Line(x0, y0, x0, y1, 1.5, edge);
            k.Line(x1, y0, x1, y1, 1.5, edge);
            // Floor boards run to the back wall; flagstones are rows and joints.
            const uint32_t joint = Tone(r.floor, -40);
            if (r.boards > 0) {
                // Only inner joints are drawn, as the room's corner lines already bound the floor:
                // 8 boards give 7 lines.
                for (int i = 1; i < r.boards; ++i) {
                    const double t = double(i) / r.boards;
                    k.Line(x0 + (x1 - x0) * t, y1, W * t, H, 1.2, joint);
                }
            } else {
                double y = y1;
                // t is 0 at the back wall and 1 at the picture's bottom. If the back wall reaches
                // the bottom, the loop does not run and the division by H - y1 never happens.
                for (int row = 0; y < H; ++row) {
                    const double t = (y - y1) / (H - y1);
                    const double left = x0 - x0 * t, right = x1 + (W - x1) * t;
                    // Rows grow towards the viewer: 14 pixels deep at the back wall, close to 44
                    // at the front. With y1 = 200 and H = 300 the first rows start at 200, 214 and
                    // 232.2.
                    const double next = y + 14 + 30 * t;
                    k.Line(left, y, right, y, 1.2, joint);
                    for (int j = 0; j <= 6; ++j) {
                        // Odd rows shift by half a stone, so that joints do not line up. Dividing
                        // by 6.5 keeps u within 0 to 1, as the furthest joint is j = 6 plus 0.5.
                        const double u = (j + (row % 2) * 0.5) / 6.5;
                        const double xa = x0 + (x1 - x0) * u, xb = W * u;
                        // The last row usually passes the bottom edge; capping tb at 1 along with
                        // H in the line below ends its joints there.
                        const double ta = t, tb = std::min(1.0, (next - y1) / (H - y1));
                        k.Line(xa + (xb - xa) * ta, y, xa + (xb - xa) * tb, std::min(H, next), 1.0, joint);
                    }
                    y = next;
                }
            }
            for (int i = 1; i <= r.beams; ++i) {
                // Dividing by beams + 1 keeps beams off the side walls: three of them stand at
                // 0.25, 0.5 and 0.75. Each widens from 8 pixels at the back wall to 24 at the top
                // edge.
                const double t = double(i) / (r.beams + 1);
                const double bx0 = x0 + (x1 - x0) * t, bx1 = W * t;
                k.Poly({{bx0 - 4, y0}, {bx0 + 4, y0}, {bx1 + 12, 0}, {bx1 - 12, 0}}, Tone(r.ceiling, -50));
            }
        },
        false);
}

void Barrel(Sketch& s, double x, double y, double w, double h, uint32_t wood) {
    s.Poly({{x + w * 0.12, y},
            {x + w * 0.88, y},
            {x + w, y + h * 0.3},
            {x + w, y + h * 0.7},
            {x + w * 0.88, y + h},
            {x + w * 0.12, y + h},
            {x, y + h * 0.7},
            {x, y + h * 0.3}},
           wood);
    s.Box(x + w * 0.45, y, w * 0.1, h, Tone(wood, 30));
    // Hoops never get thinner than 1.5 pixels; at h = 20 the 7% would be 1.4.
    s.Box(x + w * 0.02, y + h * 0.2, w * 0.96, std::max(1.5, h * 0.07), kIron);
    s.Box(x + w * 0.02, y + h * 0.73, w * 0.96, std::max(1.5, h * 0.07), kIron);
}

void BarrelEnd(Sketch& s, double x, double y, double r, uint32_t wood) {
    s.Disc(x, y, r, kIron);
    // The smaller wooden disc leaves 0.14 of the radius showing as an iron rim.
    s.Disc(x, y, r * 0.86, wood);
    s.Line(x - r * 0.8, y - r * 0.25, x + r * 0.8, y - r * 0.25, 1, Tone(wood, -50));
    s.Line(x - r * 0.8, y + r * 0.25, x + r * 0.8, y + r * 0.25, 1, Tone(wood, -50));
    s.Disc(x, y + r * 0.55, r * 0.12, kBrass);
}

void Sack(Sketch& s, double x, double y, double w, double h, uint32_t cloth) {
    s.Poly({{x + w * 0.3, y},
            {x + w * 0.7, y},
            {x + w * 0.62, y + h * 0.18},
            {x + w, y + h * 0.55},
            {x + w * 0.92, y + h},
            {x + w * 0.08, y + h},
            {x, y + h * 0.55},
            {x + w * 0.38, y + h * 0.18}},
           cloth);
    // The cord sits just below the neck, which is narrowest at 0.18 of the height.
    s.Line(x + w * 0.36, y + h * 0.2, x + w * 0.64, y + h * 0.2, 2, Tone(cloth, -70));
}

void Crate(Sketch& s, double x, double y, double w, double h, uint32_t wood) {
    s.Box(x, y, w, h, wood);
    const uint32_t dark = Tone(wood, -55);
    s.Line(x + 2, y + 2, x + w - 2, y + h - 2, 2, dark);
    s.Line(x + w - 2, y + 2, x + 2, y + h - 2, 2, dark);
    // The rails come after the cross braces to cover their ends.
    s.Box(x, y, w, 3, dark);
    s.Box(x, y + h - 3, w, 3, dark);
}

void Table(Sketch& s, double x, double y, double w, double h, uint32_t wood) {
    // The legs start below y and are drawn first, so that the front edge hides their tops. The
    // table top reaches 6 pixels above y, which the layer's box must allow for.
    s.Box(x + 6, y + 6, 7, h - 6, Tone(wood, -40));
    s.Box(x + w - 13, y + 6, 7, h - 6, Tone(wood, -40));
    s.Poly({{x + 4, y - 6}, {x + w - 4, y - 6}, {x + w, y + 4}, {x, y + 4}}, Tone(wood, 25));
    s.Box(x, y + 4, w, 6, wood);
}

void Stool(Sketch& s, double x, double y, double w, double h, uint32_t wood) {
    s.Line(x + w * 0.2, y + 4, x + w * 0.05, y + h, 3, Tone(wood, -40));
    s.Line(x + w * 0.8, y + 4, x + w * 0.95, y + h, 3, Tone(wood, -40));
    // Drawn last to cover the tops of the legs; the seat spans y - 2 to y + 6.
    s.Ellipse(x + w / 2, y + 2, w / 2, 4, wood);
}

void Flame(Sketch& s, double x, double y, double w, double h) {
    // x is the middle of the flame and y its tip, unlike the box-shaped goods, where x is the left
    // edge. The core shares the base point and is painted over the outer flame.
    s.Poly({{x, y + h}, {x - w * 0.5, y + h * 0.6}, {x - w * 0.1, y}, {x + w * 0.5, y + h * 0.55}}, kFire);
    s.Poly({{x, y + h}, {x - w * 0.22, y + h * 0.65}, {x, y + h * 0.3}, {x + w * 0.22, y + h * 0.65}},
           kFireCore);
}

void Candle(Sketch& s, double x, double y, double h) {
    s.Box(x - 2.5, y, 5, h, kWax);
    // The flame stands above y, from y - 9 to y - 1, so a layer needs that much room over the
    // candle.
    Flame(s, x, y - 9, 6, 8);
    s.Box(x - 6, y + h - 2, 12, 3, kBrass);
}

void Tankard(Sketch& s, double x, double y, double h) {
    const double w = h * 0.7;
    s.Box(x, y, w, h, 0xFF8A8C92);
    s.Box(x, y + h * 0.25, w, h * 0.1, 0xFF5E6066);
    s.Box(x, y + h * 0.7, w, h * 0.1, 0xFF5E6066);
    // The handle is three boxes to the right of the body and brings the full width to 0.97 of h:
    // at h = 20 the body is 14 wide and the handle ends at x + 19.4.
    s.Box(x + w, y + h * 0.2, h * 0.25, h * 0.12, 0xFF5E6066);
    s.Box(x + w + h * 0.15, y + h * 0.2, h * 0.12, h * 0.55, 0xFF5E6066);
    s.Box(x + w, y + h * 0.65, h * 0.25, h * 0.12, 0xFF5E6066);
}

void Window(Sketch& s, double x, double y, double w, double h, bool pointed, uint32_t frame, uint32_t glass) {
    s.Arch(x - 5, y - 5, w + 10, h + 10, pointed, frame);
    s.Arch(x, y, w, h, pointed, glass);
    const uint32_t lead = Tone(frame, -40);
    s.Box(x + w / 2 - 1.5, y, 3, h, lead);
    // The bars are full-width boxes, so they should start below the curve of the arch. Steps of
    // 0.2 from 0.45 give three bars, at 0.45, 0.65 and 0.85 of the height.
    for (double k = y + h * 0.45; k < y + h; k += h * 0.2)
        s.Box(x, k, w, 2.5, lead);
    s.Box(x - 8, y + h, w + 16, 6, Tone(frame, 20));
}

void Person(Sketch& s, double cx, double top, double h, uint32_t body, uint32_t hat) {
    const double head = h * 0.13;
    s.Poly({{cx - h * 0.2, top + h},
            {cx - h * 0.17, top + h * 0.34},
            {cx - h * 0.08, top + h * 0.26},
            {cx + h * 0.08, top + h * 0.26},
            {cx + h * 0.17, top + h * 0.34},
            {cx + h * 0.2, top + h}},
           body);
    s.Box(cx - h * 0.2, top + h * 0.55, h * 0.4, h * 0.04, Tone(body, -60));
    // The head overlaps the collar, so it follows the body: at h = 100 it spans 2 to 28 below top,
    // while the shoulders begin at 26.
    s.Disc(cx, top + head + 2, head, kSkin);
    // A hat colour of 0 leaves the head bare.
    if (hat != 0)
        s.Poly({{cx - head * 1.3, top + head * 0.9},
                {cx - head * 0.8, top},
                {cx + head * 0.8, top},
                {cx + head * 1.3, top + head * 0.9}},
               hat);
}

void Shelf(Sketch& s, double x, double y, double w, uint32_t wood) {
    s.Box(x, y, w, 6, wood);
    s.Poly({{x + 6, y + 6}, {x + 16, y + 6}, {x + 6, y + 16}}, Tone(wood, -40));
    s.Poly({{x + w - 6, y + 6}, {x + w - 16, y + 6}, {x + w - 6, y + 16}}, Tone(wood, -40));
}

void Banner(Sketch& s, double x, double y, double w, double h, uint32_t cloth, uint32_t sign) {
    s.Box(x - 6, y - 4, w + 12, 5, 0xFF6A4628);
    s.Poly({{x, y}, {x + w, y}, {x + w, y + h}, {x + w / 2, y + h - w * 0.35}, {x, y + h}}, cloth);
    s.Box(x + 3, y + 3, w - 6, 3, Tone(cloth, 60));
    // A simple sign: a ring with a bar.
    s.Disc(x + w / 2, y + h * 0.4, w * 0.26, sign);
    // Painting the cloth's colour makes the ring; clearing the middle instead would open a hole
    // through the banner.
    s.Disc(x + w / 2, y + h * 0.4, w * 0.15, cloth);
    s.Box(x + w / 2 - w * 0.05, y + h * 0.4 - w * 0.3, w * 0.1, w * 0.6, sign);
}

void CoinStack(Sketch& s, double x, double y, int coins) {
    for (int i = 0; i < coins; ++i) {
        // y is the centre of the lowest coin, and each next one lies 3.2 higher over the last, so
        // the loop must run upwards. The darker ellipse below each face is its rim.
        const double cy = y - i * 3.2;
        s.Ellipse(x, cy + 1.5, 8, 3, Tone(kGold, -70));
        s.Ellipse(x, cy, 8, 3, i % 2 ? kGold : Tone(kGold, 30));
    }
}

void Scales(Sketch& s, double x, double y, double w) {
    s.Box(x - 2, y, 4, w * 0.8, kBrass);
    s.Box(x - w * 0.2, y + w * 0.8, w * 0.4, 4, kBrass);
    s.Line(x - w / 2, y + 4, x + w / 2, y + 4, 2.5, kBrass);
    for (double side : {-1.0, 1.0}) {
        // The beam ends at w / 2 from x, but the pans reach 0.66 * w to each side, so the layer
        // must be wider than w.
        const double px = x + side * w / 2;
        s.Line(px, y + 4, px - w * 0.12, y + w * 0.42, 1, Tone(kBrass, -60));
        s.Line(px, y + 4, px + w * 0.12, y + w * 0.42, 1, Tone(kBrass, -60));
        s.Poly({{px - w * 0.16, y + w * 0.42}, {px + w * 0.16, y + w * 0.42}, {px, y + w * 0.52}}, kBrass);
    }
}

}  // namespace scene
