/*
 * Draws ships, boats and animals as small pictures from simple solid models, and reads the table
 * that describes them. ReadCreatureTable turns text into sources, CreaturePhases lists the phase
 * codes and times to draw for a source, and DrawCreature makes one picture from a source, code,
 * time and direction. For that it sets up a View, lets the model's function add shapes to a Model,
 * and has the Model paint them from far to near on an enlarged canvas. The result is shrunk,
 * outlined, trimmed and given an anchor. The ship marker and icons are painted straight onto a
 * canvas.
 */
#include "CreatureFigureArt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Everything is drawn this many times too large and shrunk by the same factor at the end, so a
// figure space of 40 pixels is a canvas of 120.
constexpr int kScale = 3;
constexpr uint32_t kOutline = 0xFF201810;

// A model point: forward, side (to the right), height.
struct P3 {
    double f = 0, s = 0, h = 0;
};

// The frame the model is drawn in: heading and the picture's origin (the anchor, enlarged).
struct View {
    // The defaults stand for direction 0, in which forward points up the picture and the right
    // side points right.
    double sinA = 0, cosA = 1;
    double ox = 0, oy = 0;
    // Turns the point by the heading, then halves the distance along the line of sight, as for a
    // slanted view from above, while height counts in full. In direction 0 the point {10, 0, 4}
    // gives y = -5 - 4 = -9, which is 27 enlarged pixels above the origin.
    Point Screen(const P3& p) const {
        const double x = p.f * sinA + p.s * cosA;
        const double y = -(p.f * cosA - p.s * sinA) * 0.5 - p.h;
        return {int(std::lround(ox + x * kScale)), int(std::lround(oy + y * kScale))};
    }
    // Depth: larger is nearer the viewer.
    double Depth(const P3& p) const { return -(p.f * cosA - p.s * sinA) + p.h * 0.01; }
};

// Either a circle, with centre and radius, or a polygon. The points are already in enlarged
// picture pixels, while depth stays in model units.
struct Shape {
    double depth = 0;
    bool circle = false;
    Point centre;
    int radius = 0;
    std::vector<Point> polygon;
    uint32_t colour = 0;
};

// Gathers shapes in any order and paints them only in Draw, so the drawing functions needn't care
// which part hides another in a given direction.
class Model {
public:
    explicit Model(const View& v) : m_view(v) {}
    void Blob(const P3& at, double r, uint32_t colour) {
        Shape s;
        s.depth = m_view.Depth(at);
        s.circle = true;
        s.centre = m_view.Screen(at);
        // At least one enlarged pixel, so that a tiny blob doesn't vanish: r = 0.1 gives 0.3,
        // which would round to 0.
        s.radius = std::max(1, int(std::lround(r * kScale)));
        s.colour = colour;
        m_shapes.push_back(s);
    }
    // Sorted by the mean depth of its corners; the bias moves it nearer (positive) or farther
    // (negative) in the same units. The list must not be empty, because the mean would then be 0 /
    // 0 and such a depth breaks the sort.
    void Poly(const std::vector<P3>& points, uint32_t colour, double bias = 0) {
        Shape s;
        double depth = 0;
        for (const P3& p : points) {
            s.polygon.push_back(m_view.Screen(p));
            depth += m_view.Depth(p);
        }
        s.depth = depth / double(points.size()) + bias;
        s.colour = colour;
        m_shapes.push_back(s);
    }
    // A stick of thickness w (legs, masts) as a thin quad.
    void Stick(const P3& a, const P3& b, double w, uint32_t colour) {
        const Point pa = m_view.Screen(a), pb = m_view.Screen(b);
        // The lower limit of 1 avoids a division by zero when both ends fall on the same pixel.
        // The width is laid off across the line on the screen, so it stays the same in every
        // direction: w = 1.1 gives 1.65 enlarged pixels to each side.
        const double dx = pb.x - pa.x, dy = pb.y - pa.y, len = std::max(1.0, std::hypot(dx, dy));
        const double nx = -dy / len * w * kScale / 2, ny = dx / len * w * kScale / 2;
        Shape s;
        s.depth = (m_view.Depth(a) + m_view.Depth(b)) / 2;
        s.polygon = {{int(pa.x + nx), int(pa.y + ny)},
                     {int(pb.x + nx), int(pb.y + ny)},
                     {int(pb.x - nx), int(pb.y - ny)},
                     {int(pa.x - nx), int(pa.y - ny)}};
        s.colour = colour;
        m_shapes.push_back(s);
    }
    void Draw(Canvas32& c) {
        // Paints the farthest first, so nearer shapes cover it. The sort is stable: of two shapes
        // at equal depth, the one added later ends up on top.
        std::stable_sort(m_shapes.begin(), m_shapes.end(),
                         [](const Shape& a, const Shape& b) { return a.depth < b.depth; });
        for (const Shape& s : m_shapes) {
            if (s.circle)
                FillCircle(c, s.centre, s.radius, s.colour);
            else
                FillPolygon(c, s.polygon, s.colour);
        }
    }

private:
    View m_view;
    std::vector<Shape> m_shapes;
};

uint32_t Shade(uint32_t c, int t) { return MixArgb(c, 0xFF000000u, t); }
uint32_t Lighten(uint32_t c, int t) { return MixArgb(c, 0xFFFFFFFFu, t); }

// A four-legged animal of length len, body radius r, leg height legs, at step angle a
// (running: longer strides), head raised or lowered (grazing).
void Quadruped(Model& m, const CreatureSource& src, double len, double r, double legs, double a,
               double stride, double headDown, bool tail) {
    // The body's centre sits a little less than one radius above the legs, so the legs run into
    // it. The lift is an absolute sine, so the body rises twice in each full step.
    const double hb = legs + r * 0.8;
    const double lift = std::fabs(std::sin(a)) * 0.4;
    // Legs 0 and 1 are the front left and right, 2 and 3 the hind ones. Legs 0 and 3 swing
    // together, half a step apart from 1 and 2, so diagonal pairs move as in a trot. Only the foot
    // swings; the upper end stays put.
    for (int i = 0; i < 4; ++i) {
        const double front = i < 2 ? 1 : -1, side = (i % 2 ? 1 : -1) * r * 0.55;
        const double swing = std::sin(a + (i == 0 || i == 3 ? 0 : kPi)) * stride;
        m.Stick({front * len * 0.32, side, hb - r * 0.3}, {front * len * 0.32 + swing, side, 0}, 1.1,
                Shade(src.body, 70));
    }
    for (int k = 0; k < 3; ++k)
        m.Blob({len * (k - 1) * 0.22, 0, hb + lift}, r, k == 1 ? src.body : Shade(src.body, 25));
    m.Blob({len * 0.02, 0, hb + lift - r * 0.45}, r * 0.7, src.light);
    // headDown runs from 0 (raised) to 1 (at the ground). For a deer with r = 2.2 and legs = 5,
    // and no lift, the head's centre goes from 8.08 down to 1.88, and with its radius of 1.65 it
    // just clears the ground.
    const double hf = len * 0.5 + r * 0.2, hh = hb + lift + r * 0.6 - headDown * (r + legs * 0.8);
    m.Stick({len * 0.32, 0, hb + lift + r * 0.2}, {hf, 0, hh}, r * 0.9, src.body);
    m.Blob({hf, 0, hh}, r * 0.75, src.body);
    m.Blob({hf + r * 0.6, 0, hh - r * 0.2}, r * 0.4, src.detail);
    m.Blob({hf - r * 0.1, r * 0.45, hh + r * 0.6}, r * 0.3, src.detail);
    m.Blob({hf - r * 0.1, -r * 0.45, hh + r * 0.6}, r * 0.3, src.detail);
    if (tail)
        m.Stick({-len * 0.45, 0, hb + lift}, {-len * 0.62, 0, hb + lift + r * (0.6 + 0.3 * std::sin(a * 2))},
                1.0, src.detail);
}

// All sizes grow with shipType, which the table reader limits to 0 to 3: the length runs from 34
// to 70, the beam from 9 to 16.5. A larger type or size also needs room on DrawCreature's canvas.
void DrawShip(Model& m, const CreatureSource& src) {
    const double len = 34 + 12.0 * src.shipType, beam = 9 + 2.5 * src.shipType;
    const double board = 3 + 0.7 * src.shipType;
    // The hull: a pointed bow, a square stern; sides dark, the deck light.
    std::vector<P3> outline;
    // Traces the right side from stern to bow. The width is nearly even up to 0.7 of the length,
    // then shrinks as a square root to 0 at the bow; the lower limit of 0 keeps rounding from
    // handing sqrt a negative number.
    for (int i = 0; i <= 8; ++i) {
        const double t = double(i) / 8;  // stern to bow
        const double f = -len / 2 + t * len;
        const double w =
            beam / 2 * (t < 0.7 ? 1.0 - 0.15 * (0.7 - t) : std::sqrt(std::max(0.0, 1 - (t - 0.7) / 0.3)));
        outline.push_back({f, w, 0});
    }
    // Walks back from bow to stern with the side mirrored, which gives one closed outline; its
    // closing edge is the flat stern.
    for (int i = 8; i >= 0; --i) {
        P3 p = outline[size_t(i)];
        p.s = -p.s;
        outline.push_back(p);
    }
    std::vector<P3> deck = outline;
    for (P3& p : deck)
        p.h = board;
    // Hull sides: the deck outline dropped to the water, drawn as one dark body first.
    for (size_t i = 0; i + 1 < outline.size(); ++i)
        m.Poly({outline[i], outline[i + 1], deck[i + 1], deck[i]}, Shade(src.body, 60), -100);
    // The biases fix the order whatever the heading. The longest ship spans depths of about -35 to
    // 35, so its sides stay below about -65, the deck lies near -50, and the masts and sails come
    // after both.
    m.Poly(deck, src.body, -50);
    // Masts: one, two or three; the sails across them by the variant (0 furled .. 4 full).
    const int masts = src.shipType == 0 ? 1 : src.shipType < 3 ? 2 : 3;
    const double mastH = 20 + 5.0 * src.shipType;
    const double sail = src.variant / 4.0;
    for (int k = 0; k < masts; ++k) {
        // Spreads the masts evenly from 0.28 of the length ahead of the middle to 0.28 behind it:
        // three masts stand at 0.28, 0 and -0.28. A single mast is a case of its own because masts
        // - 1 would be 0.
        const double f = masts == 1 ? 0 : len * (0.28 - 0.56 * k / (masts - 1));
        m.Stick({f, 0, board}, {f, 0, board + mastH}, 1.3, 0xFF4A3420);
        const double w = beam * (k == 0 && masts > 1 ? 0.95 : 1.1);
        // The sail hangs from just under the mast's top and is never shorter than 0.15 of its full
        // drop, so a furled sail still shows. With a mast of 20 the drop is 14 at variant 4, 7 at
        // variant 2 and 2.1 at variant 0.
        const double top = board + mastH - 2, bottom = top - (mastH - 6) * std::max(0.15, sail);
        const double belly = 2.5 * sail;
        m.Poly({{f + 0.5, -w, top},
                {f + 0.5, w, top},
                {f + 0.5 + belly, w * 0.9, bottom},
                {f + 0.5 + belly, -w * 0.9, bottom}},
               src.light, 30);
        m.Stick({f + 0.5, -w, top}, {f + 0.5, w, top}, 1.0, src.detail);
    }
    // The flag at the main mast's top.
    m.Poly({{0, 0, board + mastH}, {-4, 0, board + mastH - 1}, {0, 0, board + mastH - 3}}, src.detail, 40);
}

// The code picks the extras over the same hull and fisherman: a sail for 2, 9 and 10, the arm and
// net for 12, 13 and 15, the catch for 18. The codes have to match those CreaturePhases lists for
// the boat.
void DrawFishingBoat(Model& m, const CreatureSource& src, uint32_t code, double t) {
    const double len = 16, beam = 6;
    std::vector<P3> rim, keel;
    for (int i = 0; i <= 6; ++i) {
        const double a = kPi * i / 6;
        rim.push_back({len / 2 * std::cos(a), beam / 2 * std::sin(a), 2});
    }
    // Mirrors the half ellipse to close the rim. The half-width is practically 0 at both ends, so
    // the doubled end point only yields an empty side quad.
    for (int i = 6; i >= 0; --i)
        rim.push_back({rim[size_t(i)].f, -rim[size_t(i)].s, 2});
    keel = rim;
    for (P3& p : keel)
        p.h = 0;
    for (size_t i = 0; i + 1 < rim.size(); ++i)
        m.Poly({keel[i], keel[i + 1], rim[i + 1], rim[i]}, Shade(src.body, 60), -100);
    m.Poly(rim, Shade(src.body, 20), -50);
    m.Poly({{len / 2 - 1, 0, 2}, {-len / 2 + 1, beam / 2 - 1, 2}, {-len / 2 + 1, -beam / 2 + 1, 2}}, src.body,
           -40);
    // The fisherman: a blob body and head; casting and hauling move his arms and the net.
    const double lean = code == 12   ? t
                        : code == 13 ? 0.5 + 0.5 * std::sin(t * 2 * kPi)
                        : code == 15 ? 1 - t
                                     : 0;
    m.Blob({-2, 0, 5}, 2.2, src.detail);
    m.Blob({-2 + lean, 0, 8.5}, 1.5, 0xFFE0B090);
    if (code == 12 || code == 13 || code == 15) {
        m.Stick({-1, 0, 6}, {3 + 3 * lean, 2.5, 4 + lean}, 0.8, src.detail);
        m.Poly({{3, 3, 2}, {9, 5, 0.2}, {6, 9, 0.2}}, 0xC0D8D0B8, 60);
    }
    if (code == 18)  // the catch lifted aboard
        m.Blob({2, 0, 3 + 2 * t}, 1.6, 0xFFB8C4CC);
    // The small sail only while sailing and turning.
    if (code == 2 || code == 9 || code == 10) {
        m.Stick({3, 0, 2}, {3, 0, 15}, 1.0, 0xFF4A3420);
        m.Poly({{3.5, 0, 14}, {3.5, 0, 5}, {-4, 0, 5}}, src.light, 30);
    }
}

void DrawBird(Model& m, const CreatureSource& src, uint32_t code, double t) {
    // Wings beat in phase 0; in phase 1 they spread to a glide.
    const double beat = code == 0 ? std::sin(t * 2 * kPi) : 0.15 * (1 - t);
    m.Blob({0, 0, 0}, 1.8, src.body);
    m.Blob({2.4, 0, 0.6}, 1.3, src.body);
    m.Blob({3.6, 0, 0.4}, 0.6, 0xFFE0A020);
    m.Poly({{-1.5, 0, 0}, {-4.5, 1.4, 0}, {-4.5, -1.4, 0}}, src.detail, -1);
    for (int side : {-1, 1}) {
        const double tipH = 3.5 * beat;
        m.Poly({{1.2, side * 1.0, 0.3},
                {-0.8, side * 1.0, 0.3},
                {-2.5, side * 7.5, tipH},
                {0.5, side * 7.0, tipH}},
               side > 0 ? src.detail : Lighten(src.detail, 40), 2);
    }
}

void DrawFish(Model& m, const CreatureSource& src, double t) {
    // The sideways swing grows towards the tail: the front blob stays still, the next two take 0.2
    // and 0.5 of it, and the tail's end takes all. At t = 0.25 the end is 1.6 to one side.
    const double wag = std::sin(t * 2 * kPi) * 1.6;
    m.Blob({1.2, 0, 0}, 1.6, src.body);
    m.Blob({-0.6, wag * 0.2, 0}, 1.4, src.body);
    m.Blob({-2.2, wag * 0.5, 0}, 1.0, Shade(src.body, 30));
    m.Poly({{-2.8, wag * 0.6, 0}, {-5, wag + 1.8, 0}, {-5, wag - 1.8, 0}}, src.detail);
}

void DrawRat(Model& m, const CreatureSource& src, double t) {
    const double b = std::sin(t * 2 * kPi) * 0.4;
    m.Blob({-0.8, 0, 1.3 + b}, 1.4, src.body);
    m.Blob({0.8, 0, 1.2}, 1.2, src.body);
    m.Blob({2.2, 0, 1.0}, 0.8, Shade(src.body, 25));
    m.Blob({1.7, 0.6, 1.9}, 0.45, src.detail);
    m.Blob({1.7, -0.6, 1.9}, 0.45, src.detail);
    m.Stick({-2, 0, 1}, {-5, std::sin(t * 2 * kPi) * 1.2, 0.3}, 0.6, src.detail);
}

}  // namespace

// Gives, for each phase code, the values of t to draw, one picture each. The codes are the ones
// the drawing functions test, so a code changed here must be changed there too. A model outside
// the list gets no phases.
std::vector<CreaturePhase> CreaturePhases(const CreatureSource& source) {
    // For motions that repeat: 1 is left out because it would show the same pose as 0. steps(4)
    // gives 0, 0.25, 0.5 and 0.75.
    const auto steps = [](int n) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i)
            v.push_back(double(i) / n);
        return v;
    };
    // For motions that run once from start to end, so both ends are included: ramp(3) gives 0, 0.5
    // and 1. A single picture shows the end, which also avoids dividing by 0.
    const auto ramp = [](int n) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i)
            v.push_back(n == 1 ? 1.0 : double(i) / (n - 1));
        return v;
    };
    switch (source.model) {
    case CreatureModel::Ship: return {{0, {0}}};
    case CreatureModel::Bird: return {{0, steps(6)}, {1, ramp(3)}};
    case CreatureModel::Dog:
    // Phase 3 goes up and back down by hand, so that it can repeat without a jump; DrawCreature
    // turns these values into a slight nod of the head.
    case CreatureModel::Cat: return {{2, steps(6)}, {3, {0, 0.25, 0.5, 0.25}}, {11, steps(6)}};
    case CreatureModel::Deer:
    case CreatureModel::Boar: return {{2, steps(6)}, {3, {0, 0.2, 0.4, 0.2}}, {11, steps(6)}, {14, ramp(4)}};
    case CreatureModel::Rat: return {{2, steps(4)}};
    case CreatureModel::Fish: return {{2, steps(4)}};
    case CreatureModel::FishingBoat:
        return {{2, {0, 0.5}},  {9, ramp(2)},  {10, ramp(2)}, {12, ramp(3)},
                {13, steps(4)}, {15, ramp(3)}, {18, ramp(3)}};
    }
    return {};
}

CreaturePicture DrawCreature(const CreatureSource& source, uint32_t code, double t, uint8_t direction) {
    // Room for the largest ship; trimmed to the drawn pixels below.
    const int size = source.model == CreatureModel::Ship          ? 160
                     : source.model == CreatureModel::FishingBoat ? 48
                                                                  : 40;
    Canvas32 big(size * kScale, size * kScale, 0);
    View v;
    // A full turn is 256 steps, clockwise on the picture: 0 faces up, 64 right, 128 down and 192
    // left.
    const double a = direction * 2 * kPi / 256;
    v.sinA = std::sin(a);
    v.cosA = std::cos(a);
    v.ox = size * kScale / 2.0;
    // The origin lies below the middle because figures rise from the ground: a ship gets 112 of
    // its 160 rows above it.
    v.oy = size * kScale * (source.model == CreatureModel::Ship ? 0.7 : 0.65);
    Model m(v);
    const double step = t * 2 * kPi;
    switch (source.model) {
    case CreatureModel::Ship: DrawShip(m, source); break;
    case CreatureModel::FishingBoat: DrawFishingBoat(m, source, code, t); break;
    case CreatureModel::Bird: DrawBird(m, source, code, t); break;
    case CreatureModel::Fish: DrawFish(m, source, t); break;
    case CreatureModel::Rat: DrawRat(m, source, t); break;
    case CreatureModel::Dog:
    case CreatureModel::Cat:
    case CreatureModel::Deer:
    case CreatureModel::Boar: {
        const bool cat = source.model == CreatureModel::Cat, deer = source.model == CreatureModel::Deer;
        const bool boar = source.model == CreatureModel::Boar;
        const double len = deer ? 11 : boar ? 10 : cat ? 6 : 8, r = deer ? 2.2 : boar ? 2.8 : cat ? 1.5 : 1.9;
        const double legs = deer ? 5 : boar ? 2.4 : cat ? 2.2 : 3;
        // Only codes 2 and 11 move the legs. Code 3 also passes step 0 below, which stills the
        // body and tail, while in code 14 these still move as the head goes down.
        const double stride = code == 11 ? 2.4 : code == 2 ? 1.3 : 0;
        const double head = code == 14 ? t : code == 3 ? 0.15 * t : 0;
        Quadruped(m, source, len, r, legs, code == 3 ? 0 : step, stride, head, !boar);
        break;
    }
    }
    m.Draw(big);
    // Outlining comes after the shrinking, so the line is made at the final size, and before the
    // trimming, so that the bounds take it in.
    Canvas32 small = Downsample(big, kScale);
    // Fish and the rat are small and soft: no outline for the fish (it lies under the water).
    if (source.model != CreatureModel::Fish)
        Outline(small, kOutline);
    // The bounds start inside out. If no pixel has any alpha, x1 stays -1 and an empty picture is
    // returned.
    int x0 = small.Width(), y0 = small.Height(), x1 = -1, y1 = -1;
    for (int y = 0; y < small.Height(); ++y)
        for (int x = 0; x < small.Width(); ++x)
            if ((small.Get(x, y) >> 24) != 0) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    CreaturePicture out;
    if (x1 < 0)
        return out;
    out.picture = Canvas32(x1 - x0 + 1, y1 - y0 + 1, 0);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            out.picture.Plot(x - x0, y - y0, small.Get(x, y));
    // The origin, brought back to final size and measured from the trimmed corner. For a ship it
    // is at x = 80, so with x0 = 50 the anchor is 30. It moves with the trimming and so differs
    // from picture to picture.
    out.anchorX = int(v.ox / kScale) - x0;
    out.anchorY = int(v.oy / kScale) - y0;
    return out;
}

Canvas32 DrawShipMarker() {
    // A downward arrowhead over a ring, white so that the marker colour tints it.
    Canvas32 big(15 * kScale, 15 * kScale, 0);
    FillPolygon(big, {{1 * kScale, 1 * kScale}, {14 * kScale, 1 * kScale}, {int(7.5 * kScale), 12 * kScale}},
                0xFFFFFFFFu);
    FillPolygon(big, {{4 * kScale, 3 * kScale}, {11 * kScale, 3 * kScale}, {int(7.5 * kScale), 8 * kScale}},
                0xFFC8C8C8u);
    Canvas32 small = Downsample(big, kScale);
    Outline(small, 0xFF303030u);
    return small;
}

// 0 draws the anchor, 1 the hammer, and any other value the flag.
Canvas32 DrawShipIcon(int which) {
    Canvas32 big(13 * kScale, 13 * kScale, 0);
    // Maps the icon's 13 x 13 units to enlarged pixels, cutting off fractions: 6.5 becomes 19.
    const auto P = [](double x, double y) { return Point{int(x * kScale), int(y * kScale)}; };
    FillCircle(big, P(6.5, 6.5), int(6 * kScale), 0xFFF4ECD8u);
    OutlineCircle(big, P(6.5, 6.5), int(6 * kScale), 0xFF402810u);
    const uint32_t ink = which == 0 ? 0xFF28408Cu : which == 1 ? 0xFF8C3018u : 0xFF2C6C30u;
    if (which == 0) {  // an anchor: in port
        FillRect(big, {int(6 * kScale), int(2.5 * kScale), kScale, 7 * kScale}, ink);
        FillRect(big, {int(4 * kScale), int(3.5 * kScale), 5 * kScale, kScale}, ink);
        FillPolygon(big, {P(3, 7.5), P(10, 7.5), P(6.5, 10.5)}, ink);
    } else if (which == 1) {  // a hammer: under repair
        FillRect(big, {int(3.5 * kScale), int(3 * kScale), 6 * kScale, int(2.5 * kScale)}, ink);
        FillRect(big, {int(6 * kScale), int(5 * kScale), kScale, 5 * kScale}, 0xFF6A4020u);
    } else {  // a flag: busy
        FillRect(big, {int(4 * kScale), int(2.5 * kScale), kScale, 8 * kScale}, 0xFF402810u);
        FillPolygon(big, {P(5, 2.5), P(10, 4.5), P(5, 6.5)}, ink);
    }
    return Downsample(big, kScale);
}

// Runs from 26 for type 0 to 44 for type 3, a few pixels over the mast tops that DrawShip gives
// (23 and 40.1). If the masts or hulls there change, this has to follow.
int ShipHeightOffset(uint32_t shipType) { return int(26 + 6 * shipType); }

// Appends one source per line; "#" starts a comment and blank lines are skipped. On failure "line"
// holds the number of the bad line and "why" the reason, and the rows read before it stay in the
// list.
bool ReadCreatureTable(const std::string& text, std::vector<CreatureSource>& rows, int& line,
                       std::string& why) {
    static const std::pair<const char*, CreatureModel> kModels[] = {
        {"ship", CreatureModel::Ship}, {"bird", CreatureModel::Bird}, {"dog", CreatureModel::Dog},
        {"cat", CreatureModel::Cat},   {"deer", CreatureModel::Deer}, {"boar", CreatureModel::Boar},
        {"rat", CreatureModel::Rat},   {"fish", CreatureModel::Fish}, {"boat", CreatureModel::FishingBoat}};
    // Runs parallel to kModels: the index of the model found picks the type, so both tables must
    // keep the same order and length.
    static const uint32_t kTypes[] = {13, 15, 17, 17, 16, 16, 26, 27, 24};
    std::istringstream in(text);
    std::string row;
    line = 0;
    // Accepts the text only if all of it is a number that fits. "12x", "-1" and empty text all
    // fail.
    const auto number = [](const std::string& s, uint32_t& v, int base = 10) {
        const auto r = std::from_chars(s.data(), s.data() + s.size(), v, base);
        return r.ec == std::errc() && r.ptr == s.data() + s.size();
    };
    while (std::getline(in, row)) {
        ++line;
        if (const size_t hash = row.find('#'); hash != std::string::npos)
            row.resize(hash);
        std::istringstream words(row);
        std::string model, set, name, speed;
        if (!(words >> model))
            continue;
        CreatureSource src;
        src.line = line;
        const auto* found = std::find_if(std::begin(kModels), std::end(kModels),
                                         [&](const auto& m) { return model == m.first; });
        if (found == std::end(kModels)) {
            why = "unknown model '" + model + "'";
            return false;
        }
        src.model = found->second;
        src.type = kTypes[found - std::begin(kModels)];
        uint32_t value = 0;
        // The set number is stored in 16 bits, so anything above 65535 is refused here rather than
        // cut short below.
        if (!(words >> set >> name >> speed) || !number(set, value) || value > 0xFFFF ||
            !number(speed, src.speed)) {
            why = "expected MODEL SET NAME SPEED";
            return false;
        }
        src.set = uint16_t(value);
        src.name = name;
        std::string pair;
        while (words >> pair) {
            // Splits at the first "=". A word without one becomes a key with an empty value, which
            // the number checks below reject.
            const size_t eq = pair.find('=');
            const std::string key = pair.substr(0, eq),
                              v = eq == std::string::npos ? "" : pair.substr(eq + 1);
            uint32_t colour = 0;
            // Colours need exactly six hex digits and are made opaque: "body=804020" becomes
            // 0xFF804020. In the three branches after this, the condition itself stores the
            // number, so their bodies are empty; a value out of range falls through to the bad key
            // error.
            if ((key == "body" || key == "detail" || key == "light") && v.size() == 6 &&
                number(v, colour, 16)) {
                (key == "body" ? src.body : key == "detail" ? src.detail : src.light) = 0xFF000000u | colour;
            } else if (key == "fps" && number(v, src.fps) && src.fps > 0) {
            } else if (key == "shiptype" && number(v, src.shipType) && src.shipType < 4) {
            } else if (key == "variant" && number(v, src.variant) && src.variant < 5) {
            } else if (key == "params") {
                // "params=3,7" adds 3 and 7, and an empty list adds nothing, but a gap as in
                // "3,,7" is an error. The list can't contain spaces, since the words were already
                // split at them.
                std::istringstream list(v);
                std::string item;
                while (std::getline(list, item, ',')) {
                    if (!number(item, value)) {
                        why = "bad parameter '" + item + "'";
                        return false;
                    }
                    src.params.push_back(value);
                }
            } else {
                why = "bad key '" + pair + "'";
                return false;
            }
        }
        rows.push_back(std::move(src));
    }
    return true;
}
