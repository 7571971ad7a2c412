/*
 * Draws siege figures in code and reads the table of rows that describes them. DrawSiegeFigure
 * sets up a View for the heading, lets one Draw function fill a Model with shapes, then paints
 * these back to front on an enlarged canvas, averages it down, outlines it and trims it around its
 * anchor. The phase codes and frame values that SiegePhases lists are the ones the Draw functions
 * read, and SiegeParamBlock counts frames from the same list, so these must change together.
 * ReadSiegeTable produces the SiegeSource rows that the rest takes its model, colours and kind
 * from.
 */
#include "SiegeFigureArt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The projection, radii, beam widths and canvas all carry this factor, and Downsample and the
// anchor take it out again. A length drawn without it would come out at a third of its size.
constexpr int kScale = 3;
constexpr uint32_t kOutline = 0xFF1C140E;
// The view's slant: a ground distance rises 22 / 34 of it on the screen.
constexpr double kSlant = 22.0 / 34.0;

// The trebuchet's arm over its throw (degrees from lying backwards), the stone in the sling
// on frames 3..6 of the throw; the arm stands upright on the road.
constexpr double kThrow[12] = {100, 60, 10, -35, -40, -20, 35, 90, 125, 115, 105, 100};
constexpr int kStoneFirst = 3, kStoneLast = 6;
// The throw's frame the aim holds (the arm cocked); the stone leaves at the throw's frame 7.
constexpr uint32_t kCockedFrame = 4;
// The ram's log, forward of its rest, over a blow; the blow lands on the phase's third frame.
constexpr double kBlow[6] = {-4, -1, 6, 3, 0, -3};

// A point or an offset in the figure's own frame: f forward, s sideways, h up from the ground.
struct P3 {
    double f = 0, s = 0, h = 0;
};
P3 operator+(P3 a, P3 b) { return {a.f + b.f, a.s + b.s, a.h + b.h}; }
P3 operator-(P3 a, P3 b) { return {a.f - b.f, a.s - b.s, a.h - b.h}; }
P3 operator*(P3 a, double k) { return {a.f * k, a.s * k, a.h * k}; }

uint32_t Shade(uint32_t c, int t) { return MixArgb(c, 0xFF000000u, t); }
uint32_t Lighten(uint32_t c, int t) { return MixArgb(c, 0xFFFFFFFFu, t); }

// Turns the figure's frame to its heading and projects it. At angle 0 forward runs up the screen
// and side to the right; a quarter turn makes forward run right. ox and oy are where the frame's
// origin lands, in enlarged pixels.
struct View {
    double sinA = 0, cosA = 1;
    double ox = 0, oy = 0;
    // Screen right, up the screen (away from the viewer), up.
    double X(const P3& p) const { return p.f * sinA + p.s * cosA; }
    double Y(const P3& p) const { return p.f * cosA - p.s * sinA; }
    // Only ground distance is shortened by the slant, height keeps its full length. At angle 0 a
    // point 10 forward rises about 19 enlarged pixels (10 * 22 / 34 * 3), a point 10 high rises
    // 30.
    Point Screen(const P3& p) const {
        return {int(std::lround(ox + X(p) * kScale)), int(std::lround(oy + (-Y(p) * kSlant - p.h) * kScale))};
    }
    // Larger is nearer the viewer.
    double Depth(const P3& p) const { return -Y(p) + p.h * 0.01; }
};

// One flat piece ready to paint, already in enlarged pixels. A circle uses centre and radius,
// otherwise polygon holds the outline; depth decides only the painting order.
struct Shape {
    double depth = 0;
    bool circle = false;
    Point centre;
    int radius = 0;
    std::vector<Point> polygon;
    uint32_t colour = 0;
};

// Collects the shapes of one figure and paints them at the end, so the Draw functions may add
// parts in whatever order reads best. The view is copied, so its angle and origin must be set
// before the model is made.
class Model {
public:
    explicit Model(const View& v) : m_view(v) {}
    void Blob(const P3& at, double r, uint32_t colour, double bias = 0) {
        Shape s;
        // The bias is in the same unit as ground distance. A small one settles the order of parts
        // that touch, a large one would lift a part over others that really stand in front.
        s.depth = m_view.Depth(at) + bias;
        s.circle = true;
        s.centre = m_view.Screen(at);
        // Tiny balls keep a radius of one enlarged pixel instead of rounding to nothing.
        s.radius = std::max(1, int(std::lround(r * kScale)));
        s.colour = colour;
        m_shapes.push_back(s);
    }
    // A flat face, lit by the way it faces (either side) against a light from the upper left.
    void Face(const std::vector<P3>& points, uint32_t colour, double bias = 0) {
        Shape s;
        double depth = 0;
        for (const P3& p : points) {
            s.polygon.push_back(m_view.Screen(p));
            depth += m_view.Depth(p);
        }
        // The whole face is sorted by the mean depth of its corners, so long faces that cross
        // others may need a bias. The list must hold at least one point, as the sum is divided by
        // its size.
        s.depth = depth / double(points.size()) + bias;
        if (points.size() >= 3) {
            // The first three points span the face and give its normal, so they must not lie on
            // one line; if they do, the length is 0 and the colour stays unlit.
            const P3 a = points[1] - points[0], b = points[2] - points[0];
            const double ax = m_view.X(a), ay = m_view.Y(a), bx = m_view.X(b), by = m_view.Y(b);
            const double nx = ay * b.h - a.h * by, ny = a.h * bx - ax * b.h, nz = ax * by - ay * bx;
            const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (len > 0) {
                // The absolute value makes the order of the corners irrelevant. A level face has a
                // normal straight up, so lit is 0.82 and the shade is (1 - 0.82) * 110, rounded to
                // 20; a face edge-on to the light gets the full 110.
                const double lit = std::fabs(-0.45 * nx - 0.35 * ny + 0.82 * nz) / len;
                colour = Shade(colour, int(std::lround((1.0 - lit) * 110)));
            }
        }
        s.colour = colour;
        m_shapes.push_back(s);
    }
    // A beam of thickness w.
    void Stick(const P3& a, const P3& b, double w, uint32_t colour, double bias = 0) {
        const Point pa = m_view.Screen(a), pb = m_view.Screen(b);
        // The length is held at 1 or more so that a beam seen end-on, with both ends on one pixel,
        // does not divide by zero. Its polygon then collapses and the round ends alone show it.
        const double dx = pb.x - pa.x, dy = pb.y - pa.y, len = std::max(1.0, std::hypot(dx, dy));
        // The offset is taken across the beam on the screen, not in the model, so a beam looks
        // equally thick at every heading. With w 2.4 each edge lies 3.6 enlarged pixels from the
        // middle line.
        const double nx = -dy / len * w * kScale / 2, ny = dx / len * w * kScale / 2;
        Shape s;
        s.depth = (m_view.Depth(a) + m_view.Depth(b)) / 2 + bias;
        s.polygon = {{int(pa.x + nx), int(pa.y + ny)},
                     {int(pb.x + nx), int(pb.y + ny)},
                     {int(pb.x - nx), int(pb.y - ny)},
                     {int(pa.x - nx), int(pa.y - ny)}};
        s.colour = colour;
        m_shapes.push_back(s);
        // Round ends, so that joints close.
        const int r = std::max(1, int(std::lround(w * kScale / 2)));
        for (const Point& p : {pa, pb}) {
            Shape e;
            // The ends share the beam's depth and are added after it, so the stable sort keeps
            // them together unless another shape has a depth in between.
            e.depth = s.depth;
            e.circle = true;
            e.centre = p;
            e.radius = r;
            e.colour = colour;
            m_shapes.push_back(e);
        }
    }
    void Draw(Canvas32& c) {
        // Farthest first, nearer shapes paint over them. The sort must be stable: shapes of equal
        // depth keep the order in which they were added, which the Draw functions count on for
        // details laid over a body.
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

// Four wheels at plus and minus along and across. The hub sits at height r, so the rim meets the
// ground at height 0. The turn is a fraction of a full revolution: 0.25 is a quarter.
void Wheels(Model& m, double along, double across, double r, double turn, uint32_t wood, uint32_t iron) {
    for (double fs : {-1.0, 1.0})
        for (double ss : {-1.0, 1.0}) {
            const P3 hub{fs * along, ss * across, r};
            // The disc is pushed back by 0.2 and its iron and spoke by 0.1, so the frame above
            // tends to cover the wheel while the details stay on top of the disc.
            m.Blob(hub, r, Shade(wood, 45), -0.2);
            m.Blob(hub + P3{0, ss * 0.3, 0}, r * 0.35, iron, -0.1);
            // A spoke's end shows the wheel turning.
            const double a = turn * 2 * kPi + (fs > 0 ? 0.0 : 1.3);
            m.Blob(hub + P3{std::cos(a) * r * 0.7, ss * 0.3, std::sin(a) * r * 0.7}, r * 0.22,
                   Lighten(wood, 60), -0.1);
        }
}

void DrawTrebuchet(Model& m, const SiegeSource& src, uint32_t code, double t) {
    // Code 2 is the travelling phase, where t turns the wheels; code 15 is the throw, where t is a
    // frame number. Under other codes the wheels rest and the arm keeps its upright pose.
    const double turn = code == 2 ? t : 0;
    const int throwFrame = code == 15 ? int(std::lround(t)) : 0;
    const double angle = (code == 15 ? kThrow[std::clamp(throwFrame, 0, 11)] : kThrow[0]) * kPi / 180;
    Wheels(m, 10, 8.5, 3.6, turn, src.body, src.detail);
    for (double ss : {-7.0, 7.0})
        m.Stick({-14, ss, 5}, {14, ss, 5}, 2.4, src.body);
    for (double fs : {-12.0, 12.0})
        m.Stick({fs, -7, 5}, {fs, 7, 5}, 2.0, Shade(src.body, 20));
    for (double ss : {-5.5, 5.5}) {
        m.Stick({-9, ss, 5}, {0, ss, 25}, 2.0, src.body);
        m.Stick({9, ss, 5}, {0, ss, 25}, 2.0, src.body);
    }
    const P3 pivot{0, 0, 25};
    m.Stick({0, -6.5, 25}, {0, 6.5, 25}, 1.4, src.detail, 0.1);
    // Angle 0 points the arm backwards, 90 straight up, and beyond 90 it leans forward. A negative
    // angle dips the tip below the pivot: at -40 the tip lies about 17 behind the pivot and 14
    // lower, at height 11.
    const P3 u{-std::cos(angle), 0, std::sin(angle)};
    // Both ends lie on one line through the pivot, so the short end rises as the tip goes down,
    // and the counterweight hung from it follows.
    const P3 tip = pivot + u * 22, shortEnd = pivot - u * 7;
    m.Stick(shortEnd, tip, 1.8, src.light, 0.2);
    // The counterweight hangs from the short end.
    m.Stick(shortEnd, shortEnd - P3{0, 0, 2.5}, 0.6, src.detail, 0.2);
    m.Face({shortEnd + P3{-2.5, -3, -2.5}, shortEnd + P3{2.5, -3, -2.5}, shortEnd + P3{2.5, -3, -8},
            shortEnd + P3{-2.5, -3, -8}},
           Shade(src.body, 30), 0.3);
    m.Face({shortEnd + P3{-2.5, -3, -2.5}, shortEnd + P3{-2.5, 3, -2.5}, shortEnd + P3{-2.5, 3, -8},
            shortEnd + P3{-2.5, -3, -8}},
           Shade(src.body, 40), 0.3);
    // Frames 3 and 4 show the stone on the ground at a fixed spot, frames 5 and 6 carry it with
    // the tip. From frame 7 on only the empty sling hangs there, so the flying stone takes over
    // without being seen twice.
    if (code == 15 && throwFrame >= kStoneFirst && throwFrame <= kStoneLast) {
        // Before the swing the stone lies behind in its sling; then it trails below the tip.
        const P3 stone = throwFrame <= kStoneFirst + 1 ? P3{-23, 0, 2.6} : tip + P3{-3, 0, -6};
        m.Stick(tip, stone, 0.5, Lighten(src.light, 40), 0.2);
        m.Blob(stone, 2.4, 0xFF8C8A84u, 0.2);
    } else {
        m.Stick(tip, tip + P3{0, 0, -5}, 0.5, Lighten(src.light, 40), 0.2);
    }
}

void DrawRam(Model& m, const SiegeSource& src, uint32_t code, double t) {
    const double turn = code == 2 ? t : 0;
    // Frame numbers are clamped to the table, so a t past the blow holds its last position.
    const double o = code == 15 ? kBlow[std::clamp(int(std::lround(t)), 0, 5)] : 0;
    Wheels(m, 9, 8.5, 3.0, turn, src.body, src.detail);
    m.Stick({-12, -8, 3}, {12, -8, 3}, 1.8, src.body);
    m.Stick({-12, 8, 3}, {12, 8, 3}, 1.8, src.body);
    for (double fs : {-11.0, 11.0})
        for (double ss : {-7.5, 7.5})
            m.Stick({fs, ss, 3}, {fs, ss, 12}, 1.5, src.body);
    // The log swings from two ropes under the roof.
    for (double fs : {-5.0, 6.0})
        m.Stick({fs, 0, 16}, {fs + o * 0.6, 0, 9}, 0.5, Lighten(src.light, 30), -0.05);
    // The log moves by the whole offset while the rope ends above follow by 0.6 of it, which makes
    // the ropes lean. On frame 2 the offset is 6 and the head reaches from 15 to 21 forward.
    m.Stick({-14 + o, 0, 8}, {13 + o, 0, 8}, 3.4, src.light);
    m.Blob({15 + o, 0, 8}, 2.6, src.detail, 0.05);
    // The roof of hides over the frame.
    const uint32_t hide = MixArgb(src.light, src.body, 150);
    // Two slopes run from height 11 at the eaves to the ridge at 18. The bias of 0.5 paints them
    // over the log and posts, and the ridge beam's 0.6 keeps it over both slopes.
    for (double side : {-1.0, 1.0})
        m.Face({{-13.5, side * 9.5, 11}, {13.5, side * 9.5, 11}, {13.5, 0, 18}, {-13.5, 0, 18}}, hide, 0.5);
    m.Stick({-13.5, 0, 18}, {13.5, 0, 18}, 0.9, Shade(src.body, 30), 0.6);
}

// The doors of a gate across the passage: swing 0 shut .. 1 open inwards; damage 0 whole, 1
// broken boards; fall 0 standing .. 90 lying on the ground outside.
void DrawGate(Model& m, const SiegeSource& src, double swing, int damage, double fall) {
    constexpr double kHalf = 9, kHeight = 22;
    // Swing 1 stops at 85 degrees, so a fully open door still shows a sliver of its face width
    // across the passage.
    const double phi = swing * 85 * kPi / 180, tau = fall * kPi / 180;
    // Tips a point about the ground line: height turns into forward distance. At 90 a board's top,
    // 22 high, lies 22 forward at height 0, and points on the ground stay put.
    const auto place = [&](P3 p) { return P3{p.f + p.h * std::sin(tau), p.s, p.h * std::cos(tau)}; };
    for (double side : {-1.0, 1.0}) {
        const P3 hinge{0, side * kHalf, 0};
        // The vector from the hinge to the free edge. Shut, each door reaches from 9 out to the
        // middle; opening swings it to negative f, the opposite side from the one it falls to.
        const P3 across{-std::sin(phi) * kHalf, -side * std::cos(phi) * kHalf, 0};
        for (int board = 0; board < 3; ++board) {
            const double a = board / 3.0, b = (board + 1) / 3.0;
            // One door is half a pixel lower than the other, which keeps their top edges apart.
            double top = kHeight - (side < 0 ? 0 : 0.5);
            // The broken gate lost the top of a board on each door.
            if (damage && board == (side < 0 ? 1 : 2))
                top = kHeight * 0.55;
            // Lying, the doors come apart.
            const P3 spread{fall > 80 ? board * 1.5 : 0, fall > 80 ? side * board * 0.8 : 0, 0};
            const uint32_t wood = board % 2 ? Shade(src.body, 25) : src.body;
            m.Face({place(hinge + across * a) + spread, place(hinge + across * b) + spread,
                    place(hinge + across * b + P3{0, 0, top}) + spread,
                    place(hinge + across * a + P3{0, 0, top}) + spread},
                   wood);
        }
        for (double h : {5.0, 16.0}) {
            // On damaged doors the upper iron band ends at 0.6 of the width; the lower one stays
            // whole.
            const double reach = damage && h > 10 ? 0.6 : 1.0;
            m.Stick(place(hinge + P3{0, 0, h}), place(hinge + across * reach + P3{0, 0, h}), 1.2, src.detail,
                    0.1);
        }
        if (damage)
            m.Stick(place(hinge + across * 0.45 + P3{0, 0, kHeight * 0.55}),
                    place(hinge + across * 0.62 + P3{-1, 0, kHeight * 0.72}), 0.8, src.light, 0.2);
    }
}

void DrawShot(Model& m, const SiegeSource& src, double pitch) {
    // Pitch 1 points 25 degrees up, 0 is level and -1 is 25 degrees down. The shot is laid out
    // around the origin, which stands at the canvas centre for flying models.
    const double a = pitch * 25 * kPi / 180;
    const P3 dir{std::cos(a), 0, std::sin(a)};
    switch (src.kind) {
    case 0: {  // an arrow: a light shaft, an iron head, white feathers
        m.Stick(dir * -4.5, dir * 4.0, 0.7, src.light);
        m.Blob(dir * 4.6, 0.7, src.detail, 0.1);
        m.Stick(dir * -4.5, dir * -2.8, 1.3, 0xFFF0ECE0u, 0.1);
        break;
    }
    case 1:  // a bolt: short, thick and dark
        m.Stick(dir * -2.8, dir * 2.6, 1.1, src.body);
        m.Blob(dir * 3.0, 0.9, src.detail, 0.1);
        m.Stick(dir * -2.8, dir * -1.8, 1.6, src.light, 0.1);
        break;
    case 2:  // a musket ball
        m.Blob({0, 0, 0}, 0.9, src.detail);
        break;
    default:  // a stone
        m.Blob({0, 0, 0}, 3.0, src.body);
        m.Blob({0.6, -0.4, -0.8}, 2.0, Shade(src.body, 40), 0.1);
        m.Blob({-0.8, -0.6, 1.0}, 1.0, Lighten(src.body, 60), 0.2);
        break;
    }
}

void DrawSplinter(Model& m, const SiegeSource& src, double t) {
    const double a = t * 2 * kPi;
    // The piece tumbles end over end in the forward and height plane, with 0.35 of the motion
    // sideways so that it does not stay in one flat plane. t is a fraction of a full turn.
    const P3 r{std::cos(a), 0.35 * std::sin(a), std::sin(a)};
    switch (src.kind) {
    case 0: m.Stick(r * -3.0, r * 3.0, 1.3, src.light); break;  // a board
    case 1: m.Stick(r * -2.2, r * 2.2, 2.0, src.body); break;   // a beam's end
    case 2:                                                     // a chip of stone
        m.Blob(r * 0.6, 1.4, src.body);
        m.Blob(r * -0.8, 1.0, Shade(src.body, 40), 0.1);
        break;
    default:  // a charred board with an ember
        m.Stick(r * -2.6, r * 2.6, 1.2, src.body);
        m.Blob(r * 2.4, 0.7, src.light, 0.1);
        break;
    }
}

// Side of the square canvas in map pixels, before enlarging. It has to hold the figure at every
// heading with its outline; spare room costs only drawing time, since Trim cuts it away.
int CanvasSize(SiegeModel model) {
    switch (model) {
    case SiegeModel::Trebuchet: return 84;
    case SiegeModel::Ram: return 56;
    case SiegeModel::Gate: return 56;
    case SiegeModel::Shot: return 22;
    case SiegeModel::Splinter: return 16;
    case SiegeModel::Ball: return 12;
    }
    return 16;
}

// The picture trimmed to its pixels, the anchor kept.
SiegePicture Trim(const Canvas32& small, double ox, double oy) {
    // The bounds start inverted, so the first painted pixel sets all four. A canvas without one
    // leaves x1 at -1, and the result is the default empty picture with anchor 0, 0.
    int x0 = small.Width(), y0 = small.Height(), x1 = -1, y1 = -1;
    for (int y = 0; y < small.Height(); ++y)
        for (int x = 0; x < small.Width(); ++x)
            if ((small.Get(x, y) >> 24) != 0) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    SiegePicture out;
    if (x1 < 0)
        return out;
    out.picture = Canvas32(x1 - x0 + 1, y1 - y0 + 1, 0);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            out.picture.Plot(x - x0, y - y0, small.Get(x, y));
    // The anchor moves with the cut corner. With the origin at 42, 60.48 and the first painted
    // column and row at 20 and 10, it becomes 22, 50.
    out.anchorX = int(ox) - x0;
    out.anchorY = int(oy) - y0;
    return out;
}

// The whole string must be digits of the base: an empty string, a sign, a space, trailing text or
// a value too large for 32 bits gives false. On false v may still have been written, as with
// "12x".
bool ParseUnsigned(const std::string& s, uint32_t& v, int base = 10) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v, base);
    return ec == std::errc() && p == end && !s.empty();
}

// Splits at the first comma, so "40,20" gives 40 and 20, while a third number spoils the second
// part and is refused. Both parts must fit in 0..255.
bool ParsePair(const std::string& s, uint32_t (&out)[2]) {
    const size_t comma = s.find(',');
    return comma != std::string::npos && ParseUnsigned(s.substr(0, comma), out[0]) &&
           ParseUnsigned(s.substr(comma + 1), out[1]) && out[0] <= 255 && out[1] <= 255;
}

}  // namespace

std::vector<SiegePhase> SiegePhases(const SiegeSource& source) {
    // The last value is one step short of n * step: four quarters give 0, 0.25, 0.5 and 0.75,
    // because a full turn would repeat the first frame when the wheel loops.
    const auto count = [](int n, double step) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i)
            v.push_back(i * step);
        return v;
    };
    switch (source.model) {
    case SiegeModel::Trebuchet: return {{2, count(4, 0.25)}, {15, count(12, 1)}};
    case SiegeModel::Ram: return {{2, count(4, 0.25)}, {15, count(6, 1)}};
    // Opening (shut first), then the attacked gate: whole, broken, falling, fallen.
    case SiegeModel::Gate: return {{14, {0, 0.35, 0.7, 1}}, {17, count(6, 1)}};
    // Rising, level, falling.
    case SiegeModel::Shot: return {{0, {1, 0, -1}}};
    case SiegeModel::Splinter: return {{0, count(4, 0.25)}};
    case SiegeModel::Ball: return {{0, {0}}};
    }
    return {};
}

uint32_t SiegeDirections(const SiegeSource& source) {
    return source.model == SiegeModel::Splinter || source.model == SiegeModel::Ball ? 1 : 8;
}

// The order of the values is the layout of the block. Models without parameters return an empty
// one.
std::vector<uint32_t> SiegeParamBlock(const SiegeSource& source) {
    switch (source.model) {
    case SiegeModel::Trebuchet: {
        uint32_t first = 0;
        for (const SiegePhase& p : SiegePhases(source)) {
            if (p.code == 15)
                return {first + kCockedFrame, std::max<uint32_t>(source.aim, 1)};
            // Adds up the frames before the throw, so the aim frame follows any change in
            // SiegePhases. With 4 travelling frames it is 4 + 4 = 8.
            first += uint32_t(p.frames.size());
        }
        return {};
    }
    case SiegeModel::Shot: return {source.kind, source.arc[0], source.arc[1]};
    case SiegeModel::Splinter: return {source.arc[0], source.arc[1], source.length[0], source.length[1]};
    default: return {};
    }
}

SiegePicture DrawSiegeFigure(const SiegeSource& source, uint32_t code, double t, uint8_t direction) {
    const int size = CanvasSize(source.model);
    Canvas32 big(size * kScale, size * kScale, 0);
    View v;
    // The gate's doors stand across the nearest diagonal of their direction.
    uint8_t facing = direction;
    // Directions count 256 to the full circle, so the diagonals are 32, 96, 160 and 224. Of the
    // eight headings, 0 and 32 both give 32, and 64 and 96 both give 96; adding 0x10 near 255
    // wraps to 32 through the mask.
    if (source.model == SiegeModel::Gate)
        facing = uint8_t(((direction + 0x10) & 0xC0) + 0x20);
    const double a = facing * 2 * kPi / 256;
    v.sinA = std::sin(a);
    v.cosA = std::cos(a);
    const bool flying = source.model == SiegeModel::Shot || source.model == SiegeModel::Splinter ||
                        source.model == SiegeModel::Ball;
    v.ox = size * kScale / 2.0;
    // Flying figures turn about the canvas centre. Standing ones have their ground point at 0.72
    // of the height, which leaves more room above for what rises from it.
    v.oy = size * kScale * (flying ? 0.5 : 0.72);
    Model m(v);
    switch (source.model) {
    case SiegeModel::Trebuchet: DrawTrebuchet(m, source, code, t); break;
    case SiegeModel::Ram: DrawRam(m, source, code, t); break;
    case SiegeModel::Gate:
        // Code 14 opens whole doors by t. Otherwise t is the frame of the attack: 0 whole, 1
        // broken but standing, then broken and tipped by 25, 55, 80 and 90 degrees.
        if (code == 14)
            DrawGate(m, source, t, 0, 0);
        else
            DrawGate(m, source, 0, t >= 1 ? 1 : 0, t < 2 ? 0 : t < 3 ? 25 : t < 4 ? 55 : t < 5 ? 80 : 90);
        break;
    case SiegeModel::Shot: DrawShot(m, source, t); break;
    case SiegeModel::Splinter: DrawSplinter(m, source, t); break;
    case SiegeModel::Ball:
        m.Blob({0, 0, 0}, 2.2, source.body);
        m.Blob({-0.7, -0.5, 0.8}, 0.7, Lighten(source.body, 110), 0.1);
        break;
    }
    m.Draw(big);
    // Outlining waits for the final size, so the averaging cannot thin or blur the line, and
    // trimming comes last so that the bounds are those of the outlined picture.
    Canvas32 small = Downsample(big, kScale);
    Outline(small, kOutline);
    return Trim(small, v.ox / kScale, v.oy / kScale);
}

SiegePicture DrawFlyingShadow(const SiegeSource& source) {
    const double rx = source.model == SiegeModel::Ball ? 2.5
                      : source.kind == 3               ? 3.2
                      : source.kind == 2               ? 1.2
                                                       : 3.0;
    // The ellipse is half as high as wide but at least 1 in radius, otherwise the musket ball's
    // 0.6 would leave hardly a row of pixels.
    const double ry = std::max(1.0, rx * 0.5);
    const int w = int(std::ceil(rx * 2)) + 1, h = int(std::ceil(ry * 2)) + 1;
    SiegePicture s;
    s.picture = Canvas32(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Tests pixel centres against the ellipse. An arrow has radii 3 and 1.5, so its
            // picture is 7 by 4 with the anchor at 3, 2. Each pixel inside gets the same
            // translucent colour.
            const double u = (x + 0.5 - w / 2.0) / rx, q = (y + 0.5 - h / 2.0) / ry;
            if (u * u + q * q <= 1.0)
                s.picture.Plot(x, y, 0x50101820u);
        }
    s.anchorX = w / 2;
    s.anchorY = h / 2;
    return s;
}

// Rows are appended to what the caller passes in. Reading stops at the first bad row: line then
// names it, and the rows before it stay in the list.
bool ReadSiegeTable(const std::string& text, std::vector<SiegeSource>& rows, int& line, std::string& why) {
    // Maps the table's word to its model and type number; the numbering of sets is kept per type
    // number.
    static const std::map<std::string, std::pair<SiegeModel, uint32_t>> models = {
        {"trebuchet", {SiegeModel::Trebuchet, 21}}, {"ram", {SiegeModel::Ram, 22}},
        {"gate", {SiegeModel::Gate, 25}},           {"shot", {SiegeModel::Shot, 23}},
        {"splinter", {SiegeModel::Splinter, 19}},   {"ball", {SiegeModel::Ball, 14}}};
    std::istringstream lines(text);
    std::string row;
    std::map<std::pair<uint32_t, uint32_t>, int> seen;
    std::map<uint32_t, uint32_t> setsOf;
    // Lines are counted from 1, and blank and comment lines count too, so the reported number
    // matches the text.
    for (line = 1; std::getline(lines, row); ++line) {
        if (const size_t hash = row.find('#'); hash != std::string::npos)
            row.resize(hash);
        std::istringstream words(row);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        SiegeSource src;
        src.line = line;
        uint32_t set = 0;
        const auto model = models.find(w[0]);
        // The four leading words have fixed places. The returns below use the comma operator to
        // store the reason and yield false in one statement.
        if (w.size() < 4 || model == models.end() || !ParseUnsigned(w[1], set) ||
            !ParseUnsigned(w[3], src.speed))
            return (why = "expected MODEL SET NAME SPEED key=value... (MODEL trebuchet, ram, gate, shot, "
                          "splinter or ball)",
                    false);
        src.model = model->second.first;
        // The counter starts at 0 for a new kind and steps up with each row: a second gate must
        // carry set 1, while a gap or a repeat is refused.
        src.type = model->second.second;
        // Sets load in table order; each kind numbers its own from 0.
        if (set != setsOf[src.type]++)
            return (why = "the sets of a kind are numbered 0, 1, ... in table order", false);
        src.set = uint16_t(set);
        src.name = w[2];
        // Keys may come in any order, a repeated key overrides the earlier one, and keys left out
        // keep the defaults of SiegeSource. A word without '=' has an empty value, which the key's
        // own check refuses.
        for (size_t i = 4; i < w.size(); ++i) {
            const size_t eq = w[i].find('=');
            const std::string key = eq == std::string::npos ? w[i] : w[i].substr(0, eq);
            const std::string value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
            uint32_t rgb = 0;
            if (key == "body" || key == "detail" || key == "light") {
                // Exactly six hex digits are needed; the opaque alpha is added afterwards, so
                // "7A5230" becomes 0xFF7A5230.
                if (value.size() != 6 || !ParseUnsigned(value, rgb, 16))
                    return (why = key + " takes a colour RRGGBB", false);
                (key == "body" ? src.body : key == "detail" ? src.detail : src.light) = 0xFF000000u | rgb;
            } else if (key == "fps") {
                if (!ParseUnsigned(value, src.fps) || src.fps == 0 || src.fps > 50)
                    return (why = "fps takes 1..50", false);
            } else if (key == "kind") {
                if (!ParseUnsigned(value, src.kind) || src.kind > 3)
                    return (why = "kind takes 0..3", false);
            } else if (key == "aim") {
                if (!ParseUnsigned(value, src.aim) || src.aim == 0 || src.aim > 255)
                    return (why = "aim takes 1..255", false);
            } else if (key == "arc" || key == "length") {
                uint32_t(&pair)[2] = key == "arc" ? src.arc : src.length;
                // A random range of 0 would draw nothing: every range is at least 1.
                if (!ParsePair(value, pair) || pair[1] == 0)
                    return (why = key + " takes BASE,RANGE with a range of 1..255", false);
            } else {
                return (why = "unknown key '" + key + "'", false);
            }
        }
        // A given range is never 0, so a 0 here can only be the default and means that the key was
        // left out.
        if (src.model == SiegeModel::Shot && src.arc[1] == 0)
            return (why = "a shot needs arc=BASE,RANGE", false);
        if (src.model == SiegeModel::Splinter && (src.arc[1] == 0 || src.length[1] == 0))
            return (why = "a splinter needs arc= and length=", false);
        if (!seen.emplace(std::make_pair(src.type, uint32_t(src.set)), line).second)
            return (why = "set given twice", false);
        rows.push_back(src);
    }
    // Checked after the loop, when line already stands past the last row, so this reason does not
    // come with the number of the extra row.
    if (setsOf[14] > 1)
        return (why = "the cannon ball has a single set", false);
    return true;
}
