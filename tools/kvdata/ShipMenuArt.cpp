// The ship side menu's pictures. Shapes are drawn three times larger and averaged down, so that
// the small icons keep smooth edges; every coordinate is a whole number of big pixels, so that
// two builds give the same bytes. Icons are ink-outlined flat shapes like the game screen's;
// the spyglass shows a ship at sea in colour, the own-ship drawings are faint sepia sketches
// that the page's black text stays legible over.
#include "ShipMenuArt.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
// Big pixels per picture pixel in each direction, so a resolved pixel averages 3 x 3 = 9 of them.
// Sketch's scaling and Resolve both take the factor from here and have to agree on it.
constexpr int kUp = 3;
// Colours are 0xAARRGGBB. FF in the top byte is opaque, and the value 0 is fully clear, which the
// drawing code uses for empty areas and for cutting holes.
constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kWood = 0xFF5C3C22;
constexpr uint32_t kWoodLight = 0xFF8A6038;
constexpr uint32_t kWoodDark = 0xFF3A2616;
constexpr uint32_t kBrass = 0xFFC8A050;
constexpr uint32_t kBrassLight = 0xFFF0D490;
constexpr uint32_t kBrassDark = 0xFF6A5020;
constexpr uint32_t kIron = 0xFF4A4A50;
constexpr uint32_t kSail = 0xFFF2ECDA;
constexpr uint32_t kRed = 0xFFB03028;
// Hulls by ship type, as on the chart: snaikka oak, crayer green, cog dark brown, holk red.
constexpr uint32_t kHulls[4] = {0xFFB27C3C, 0xFF4E7046, 0xFF6C4428, 0xFF82302A};

// A supersampled drawing surface: coordinates in picture pixels (tenths allowed through the
// double overloads are rounded to big pixels).
class Sketch {
public:
    // The surface starts fully clear, so whatever a glyph leaves undrawn stays clear after Resolve
    // and lets the background through.
    Sketch(int w, int h) : m_big(w * kUp, h * kUp, 0) {}
    // Scales to big pixels and rounds by adding a half before the cast: x = 2.5 becomes 7.5 + 0.5
    // = 8. Because all shapes end up on whole numbers here, small differences in the fractions
    // given by the callers vanish.
    Point P(double x, double y) const { return {int(x * kUp + 0.5), int(y * kUp + 0.5)}; }
    // Colour 0 is passed to this too, through Box, to cut holes. That depends on the fill
    // replacing the pixels under it instead of blending over them.
    void Poly(std::initializer_list<std::pair<double, double>> pts, uint32_t c) {
        std::vector<Point> v;
        for (const auto& [x, y] : pts)
            v.push_back(P(x, y));
        FillPolygon(m_big, v, c);
    }
    void PolyV(const std::vector<std::pair<double, double>>& pts, uint32_t c) {
        std::vector<Point> v;
        for (const auto& [x, y] : pts)
            v.push_back(P(x, y));
        FillPolygon(m_big, v, c);
    }
    // The corners are rounded separately, so a thin box gets its thickness from two rounded edges:
    // from x = 10 with width 0.7 the edges fall on big pixels 30 and 32, which averages down to a
    // soft line thinner than a full pixel.
    void Box(double x, double y, double w, double h, uint32_t c) {
        Poly({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, c);
    }
    // The radius is rounded to big pixels and held at 1 or more, so a tiny dot doesn't vanish: r =
    // 0.6 gives int(1.8 + 0.5) = 2.
    void Disc(double x, double y, double r, uint32_t c) {
        FillCircle(m_big, P(x, y), std::max(1, int(r * kUp + 0.5)), c);
    }
    // Builds the band from circles one big pixel apart, going inward from r, so r is the outer
    // radius and the width never adds to it. A width of 1.5 gives int(4.5 + 0.5) = 5 circles.
    // Radii stop at 1 if the width exceeds the radius.
    void Ring(double x, double y, double r, double w, uint32_t c) {
        for (int i = 0; i < int(w * kUp + 0.5); ++i)
            OutlineCircle(m_big, P(x, y), std::max(1, int(r * kUp + 0.5) - i), c);
    }
    // A line w pixels wide.
    void Line(double x0, double y0, double x1, double y1, double w, uint32_t c) {
        // The line becomes a four-cornered polygon, shifted straight up and down if it runs mostly
        // sideways, and left and right otherwise. From (0, 0) to (10, 5) with w = 2 the corners
        // lie 1 above and below each end. Slanted lines come out a little thinner than w, at 45
        // degrees about 0.7 w.
        const double dx = x1 - x0, dy = y1 - y0;
        const double len = std::max(std::abs(dx), std::abs(dy));
        // Equal end points give no direction to widen along, so the result is a dot of the line's
        // width.
        if (len <= 0)
            return Disc(x0, y0, w / 2, c);
        // Perpendicular offset along the shorter axis, enough for the width.
        const double nx = std::abs(dx) >= std::abs(dy) ? 0 : w / 2,
                     ny = std::abs(dx) >= std::abs(dy) ? w / 2 : 0;
        Poly({{x0 - nx, y0 - ny}, {x1 - nx, y1 - ny}, {x1 + nx, y1 + ny}, {x0 + nx, y0 + ny}}, c);
    }
    Canvas32& Big() { return m_big; }
    // Averages kUp x kUp big pixels into one, colours weighted by alpha.
    Canvas32 Resolve() const { return Downsample(m_big, kUp); }

private:
    // Holds kUp times the picture's width and height; coordinates that go straight to the canvas
    // functions have to pass through P first.
    Canvas32 m_big;
};

// Creates the whole strip with its frames side by side, so frame f starts at x = f * tex.width.
// The picture owns the canvas; the returned reference holds until out.c32 is replaced.
Canvas32& NewCanvas(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, 0);
    return *out.c32;
}

// Pastes a small picture drawn in its own sketch, outlined in ink, at (x, y).
void LayIcon(Canvas32& c, int x, int y, int w, int h, const std::function<void(Sketch&)>& draw,
             bool outline = true) {
    // The icon gets a surface of exactly its own box, so a shape that runs over the edge can't
    // spill into the next frame of the strip.
    Sketch s(w, h);
    draw(s);
    Canvas32 g = s.Resolve();
    // The outline is added after averaging down, at final size; drawn on the big canvas it would
    // be blurred to a third of its width.
    if (outline)
        Outline(g, kInk);
    // Blending instead of copying keeps what is already on the canvas, such as a button's plate,
    // visible through the icon's clear pixels.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            c.Blend(x + i, y + j, g.Get(i, j));
}

// ---- glyphs in a w x h box ----

void Cannon(Sketch& s, double x, double y, double len, double bore, uint32_t metal) {
    // y is the barrel's centre line, not its top, and the muzzle with its wider band is at the
    // right end. The two wheels hang below the barrel, so the box needs room for bore / 2 + 4
    // pixels under y.
    s.Box(x, y - bore / 2, len, bore, metal);
    s.Box(x + len - 2, y - bore / 2 - 1, 2, bore + 2, metal);
    s.Disc(x + 2, y + bore / 2 + 1.5, 2.5, kWood);
    s.Disc(x + len - 4, y + bore / 2 + 1.5, 2.5, kWood);
}

// Every measure comes from the height h, including the width: the body is 0.56 h wide at the foot
// whatever box it stands in. The head ends at 0.35 h and the shoulders begin at 0.4 h.
void Person(Sketch& s, double cx, double top, double h, uint32_t body) {
    s.Disc(cx, top + h * 0.18, h * 0.17, 0xFFE8C8A0);
    s.Poly({{cx - h * 0.28, top + h},
            {cx - h * 0.22, top + h * 0.4},
            {cx + h * 0.22, top + h * 0.4},
            {cx + h * 0.28, top + h}},
           body);
}

// Six corners with the widest point at half height give the bulge. The hoops are at least one
// pixel thick, since 8 percent of the height would be less than that in barrels under 13 pixels
// high.
void Barrel(Sketch& s, double x, double y, double w, double h, uint32_t wood) {
    s.Poly({{x + w * 0.15, y},
            {x + w * 0.85, y},
            {x + w, y + h * 0.5},
            {x + w * 0.85, y + h},
            {x + w * 0.15, y + h},
            {x, y + h * 0.5}},
           wood);
    s.Box(x + w * 0.05, y + h * 0.22, w * 0.9, std::max(1.0, h * 0.08), kIron);
    s.Box(x + w * 0.05, y + h * 0.70, w * 0.9, std::max(1.0, h * 0.08), kIron);
}

// The hull fills the lower 40 percent of the box. The mast goes down to 62 percent, a little into
// the hull, so that rounding leaves no gap between them, and the sail is laid over the mast last.
void SmallShip(Sketch& s, double x, double y, double w, double h, uint32_t hull) {
    s.Poly({{x, y + h * 0.6}, {x + w, y + h * 0.6}, {x + w * 0.82, y + h}, {x + w * 0.18, y + h}}, hull);
    s.Box(x + w * 0.47, y, std::max(1.0, w * 0.08), h * 0.62, kWoodDark);
    s.Poly({{x + w * 0.2, y + h * 0.08},
            {x + w * 0.8, y + h * 0.08},
            {x + w * 0.74, y + h * 0.5},
            {x + w * 0.26, y + h * 0.5}},
           kSail);
}

// Two arrows chasing each other round a centre: the running route.
void Cycle(Sketch& s, double cx, double cy, double r, uint32_t c) {
    // The ring is cut open at top and bottom with clear boxes, then an arrowhead is set at each
    // cut, the upper pointing right and the lower left, so the turn is clockwise. Each cut has to
    // precede its arrowhead because the two overlap between 0.2 r and 0.25 r. The cuts clear only
    // the glyph's own sketch, so a button's plate behind stays whole.
    s.Ring(cx, cy, r, std::max(1.2, r * 0.3), c);
    s.Box(cx - r * 0.25, cy - r * 1.2, r * 0.5, r * 0.5, 0);
    s.Poly({{cx + r * 0.2, cy - r * 1.35}, {cx + r * 0.2, cy - r * 0.55}, {cx + r * 0.75, cy - r * 0.95}}, c);
    s.Box(cx - r * 0.25, cy + r * 0.7, r * 0.5, r * 0.5, 0);
    s.Poly({{cx - r * 0.2, cy + r * 1.35}, {cx - r * 0.2, cy + r * 0.55}, {cx - r * 0.75, cy + r * 0.95}}, c);
}

// ---- icons ----

template <void (*G)(Sketch&, double, double)> void Icon(const TextureEntry& tex, Picture& out) {
    // Taking the glyph as a template argument makes each icon a plain function with the recipe
    // signature, which the table in AddShipMenuRecipes can point to. All frames of the texture get
    // the same drawing.
    Canvas32& c = NewCanvas(tex, out);
    for (int f = 0; f < tex.frames; ++f)
        LayIcon(c, f * tex.width, 0, tex.width, tex.height, [&](Sketch& s) { G(s, tex.width, tex.height); });
}

// The deck sheet calls this directly for its speed symbol. In a square box the line at 0.75 h
// touches the bottom of the reel, whose centre is at 0.45 and radius 0.3; in other proportions the
// two drift apart.
void GKnots(Sketch& s, double w, double h) {
    // A log line's reel with its knotted line running off.
    s.Disc(w * 0.35, h * 0.45, w * 0.3, kWoodLight);
    s.Disc(w * 0.35, h * 0.45, w * 0.1, kWoodDark);
    s.Line(w * 0.35, h * 0.75, w * 0.95, h * 0.75, 1.5, kSail);
    for (double k : {0.55, 0.7, 0.85})
        s.Disc(w * k, h * 0.75, 1.4, kWoodDark);
}
void GCondition(Sketch& s, double w, double h) {
    // A hull in section with a plank and nail.
    s.Poly({{w * 0.05, h * 0.35}, {w * 0.95, h * 0.35}, {w * 0.75, h * 0.9}, {w * 0.25, h * 0.9}}, kHulls[2]);
    s.Box(w * 0.15, h * 0.1, w * 0.7, h * 0.16, kWoodLight);
    s.Disc(w * 0.5, h * 0.18, 1.2, kIron);
}
void GCrew(Sketch& s, double w, double h) { Person(s, w / 2, h * 0.05, h * 0.9, 0xFF3A5A8A); }
void GCaptain(Sketch& s, double w, double h) {
    // A tricorn above a gold band.
    s.Poly({{0, h * 0.55}, {w / 2, h * 0.1}, {w, h * 0.55}, {w * 0.8, h * 0.75}, {w * 0.2, h * 0.75}},
           0xFF202028);
    s.Box(w * 0.15, h * 0.6, w * 0.7, h * 0.12, kBrass);
}
void GWeapons(Sketch& s, double w, double h) { Cannon(s, w * 0.05, h * 0.45, w * 0.85, h * 0.3, kIron); }
// The highlight keeps a radius of at least 0.6, two big pixels, so it still shows on balls less
// than 5 pixels wide.
void GBall(Sketch& s, double w, double h) {
    s.Disc(w / 2, h / 2, w / 2 - 0.5, 0xFF303034);
    s.Disc(w * 0.38, h * 0.36, std::max(0.6, w * 0.12), 0xFF9090A0);
}
// The two wave bands have their crests at a quarter and three quarters of the width, 12 percent
// above the troughs. The mast stops at half height, just over the first band's trough at 55
// percent, and no hull is drawn.
void GSunk(Sketch& s, double w, double h) {
    for (double y : {0.55, 0.8})
        s.Poly({{0, h * y},
                {w * 0.25, h * (y - 0.12)},
                {w * 0.5, h * y},
                {w * 0.75, h * (y - 0.12)},
                {w, h * y},
                {w, h * (y + 0.1)},
                {0, h * (y + 0.1)}},
               0xFF3A70B0);
    s.Box(w * 0.45, h * 0.05, w * 0.1, h * 0.45, kWoodDark);
    s.Poly({{w * 0.55, h * 0.05}, {w * 0.9, h * 0.18}, {w * 0.55, h * 0.3}}, kRed);
}
void GSailing(Sketch& s, double w, double h) {
    SmallShip(s, w * 0.05, h * 0.05, w * 0.9, h * 0.88, kHulls[0]);
}
// All parts share one colour and overlap slightly, so they merge into a single silhouette and the
// ink outline runs round the whole instead of round each piece.
void GAnchor(Sketch& s, double w, double h) {
    s.Ring(w / 2, h * 0.15, w * 0.12, 1.3, kIron);
    s.Box(w * 0.45, h * 0.25, w * 0.1, h * 0.6, kIron);
    s.Box(w * 0.28, h * 0.32, w * 0.44, h * 0.09, kIron);
    s.Poly({{w * 0.1, h * 0.6},
            {w * 0.22, h * 0.6},
            {w * 0.35, h * 0.8},
            {w * 0.65, h * 0.8},
            {w * 0.78, h * 0.6},
            {w * 0.9, h * 0.6},
            {w * 0.75, h * 0.92},
            {w * 0.25, h * 0.92}},
           kIron);
}
// The iron head comes second because it covers the upper end of the handle.
void GRepair(Sketch& s, double w, double h) {
    s.Poly({{w * 0.1, h * 0.8}, {w * 0.2, h * 0.9}, {w * 0.7, h * 0.4}, {w * 0.6, h * 0.3}}, kWoodLight);
    s.Poly({{w * 0.45, h * 0.2}, {w * 0.65, h * 0.02}, {w * 0.98, h * 0.35}, {w * 0.8, h * 0.55}}, kIron);
}
void GBarrel(Sketch& s, double w, double h) { Barrel(s, w * 0.12, h * 0.05, w * 0.76, h * 0.9, kWoodLight); }
void GLoad(Sketch& s, double w, double h) {
    // A bale tied with rope.
    s.Poly({{w * 0.08, h * 0.3}, {w * 0.92, h * 0.2}, {w * 0.92, h * 0.85}, {w * 0.08, h * 0.92}},
           0xFFC8B078);
    s.Box(w * 0.45, h * 0.2, w * 0.1, h * 0.72, kWood);
    s.Box(w * 0.08, h * 0.52, w * 0.84, h * 0.08, kWood);
}
// Three bars stacked upward: the first spans 72 to 90 percent of the height, the next 50 to 68 and
// the last 28 to 46. The step of 22 against a bar of 18 leaves a narrow clear gap between them.
void GGoodsValue(Sketch& s, double w, double h) {
    for (int k = 0; k < 3; ++k)
        s.Poly({{w * 0.1, h * (0.72 - k * 0.22)},
                {w * 0.9, h * (0.72 - k * 0.22)},
                {w * 0.9, h * (0.9 - k * 0.22)},
                {w * 0.1, h * (0.9 - k * 0.22)}},
               k % 2 ? kBrassLight : kBrass);
}
// The second blade mirrors the first about the vertical middle, x becoming 1 - x. Both hilts come
// afterwards, over the blades' lower ends.
void GHandWeapons(Sketch& s, double w, double h) {
    s.Poly({{w * 0.12, h * 0.2}, {w * 0.2, h * 0.12}, {w * 0.88, h * 0.8}, {w * 0.8, h * 0.88}}, 0xFFD0D0D8);
    s.Poly({{w * 0.8, h * 0.12}, {w * 0.88, h * 0.2}, {w * 0.2, h * 0.88}, {w * 0.12, h * 0.8}}, 0xFFD0D0D8);
    s.Box(w * 0.05, h * 0.75, w * 0.2, h * 0.1, kWood);
    s.Box(w * 0.75, h * 0.75, w * 0.2, h * 0.1, kWood);
}
void GStore(Sketch& s, double w, double h) {
    s.Poly({{w * 0.05, h * 0.4}, {w * 0.5, h * 0.08}, {w * 0.95, h * 0.4}}, kRed);
    s.Box(w * 0.12, h * 0.4, w * 0.76, h * 0.52, kWoodLight);
    s.Box(w * 0.38, h * 0.58, w * 0.24, h * 0.34, kWoodDark);
}
// The arrowheads reach 1.35 times the radius, here 0.33 x 1.35 = 0.45 of the width, which stays
// inside the half box of a square icon. BAutoTrade measures from the height instead, as buttons
// are wider than they are high.
void GAutoTrade(Sketch& s, double w, double h) { Cycle(s, w / 2, h / 2, w * 0.33, 0xFF2A7A3A); }

// Morale faces 0 (low) .. 4 (high), frame 5 the weekly wage's coins.
void MoraleWages(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const double w = tex.width, h = tex.height;
    for (int f = 0; f < tex.frames; ++f)
        LayIcon(c, f * tex.width, 0, tex.width, tex.height, [&](Sketch& s) {
            // Coins replace the face on this frame, and the early return keeps the face from being
            // painted over them. Later coins partly cover earlier ones, each a step further right
            // and higher.
            if (f == 5) {
                for (int k = 0; k < 3; ++k) {
                    s.Disc(w * (0.3 + k * 0.2), h * (0.62 - k * 0.12), w * 0.26,
                           k % 2 ? kBrass : kBrassLight);
                    s.Ring(w * (0.3 + k * 0.2), h * (0.62 - k * 0.12), w * 0.18, 1, kBrassDark);
                }
                return;
            }
            // The mix weight goes 0, 64, 128, 192, 256 over frames 0 to 4, turning the face from
            // reddish to yellow in even steps.
            const uint32_t face = MixArgb(0xFFC86A50, 0xFFF0D070, f * 64);
            s.Disc(w / 2, h / 2, w * 0.45, face);
            s.Disc(w * 0.35, h * 0.4, 1.5, kInk);
            s.Disc(w * 0.65, h * 0.4, 1.5, kInk);
            // The mouth bends from down (0) to up (4).
            const double bend = (f - 2) * 0.05;
            // The corners move against the middle. In frame 0, bend is -0.1, so the corners sit at
            // 0.78 h and the middle at 0.58 h, a frown; frame 4 swaps the two heights and frame 2
            // is a straight line. The last three points retrace the curve 1.5 pixels lower to give
            // the mouth its thickness.
            s.Poly({{w * 0.3, h * 0.68 - bend * h},
                    {w * 0.5, h * 0.68 + bend * h},
                    {w * 0.7, h * 0.68 - bend * h},
                    {w * 0.7, h * 0.68 - bend * h + 1.5},
                    {w * 0.5, h * 0.68 + bend * h + 1.5},
                    {w * 0.3, h * 0.68 - bend * h + 1.5}},
                   kInk);
        });
}

// The captain's three skills: trade (scales), seafaring (compass), fighting (sword).
void Bonus(const TextureEntry& tex, Picture& out) {
    // Frames 0 and 1 are picked by number and any later one gets the sword, so a fourth skill
    // would need its own branch.
    Canvas32& c = NewCanvas(tex, out);
    const double w = tex.width, h = tex.height;
    for (int f = 0; f < tex.frames; ++f)
        LayIcon(c, f * tex.width, 0, tex.width, tex.height, [&](Sketch& s) {
            if (f == 0) {
                s.Box(w * 0.46, h * 0.1, w * 0.08, h * 0.75, kBrassDark);
                s.Box(w * 0.1, h * 0.2, w * 0.8, h * 0.07, kBrassDark);
                s.Poly({{w * 0.02, h * 0.55}, {w * 0.38, h * 0.55}, {w * 0.2, h * 0.7}}, kBrass);
                s.Poly({{w * 0.62, h * 0.55}, {w * 0.98, h * 0.55}, {w * 0.8, h * 0.7}}, kBrass);
                s.Box(w * 0.3, h * 0.85, w * 0.4, h * 0.1, kBrassDark);
            } else if (f == 1) {
                s.Disc(w / 2, h / 2, w * 0.45, kSail);
                s.Poly({{w * 0.5, h * 0.08}, {w * 0.6, h * 0.5}, {w * 0.5, h * 0.92}, {w * 0.4, h * 0.5}},
                       kRed);
                s.Disc(w / 2, h / 2, 1.5, kInk);
            } else {
                s.Poly({{w * 0.15, h * 0.8},
                        {w * 0.75, h * 0.1},
                        {w * 0.9, h * 0.05},
                        {w * 0.85, h * 0.2},
                        {w * 0.22, h * 0.88}},
                       0xFFD0D0D8);
                s.Poly({{w * 0.12, h * 0.6}, {w * 0.2, h * 0.55}, {w * 0.45, h * 0.85}, {w * 0.38, h * 0.9}},
                       kBrass);
            }
        });
}

// ---- the cargo barrel and its fill mask ----

// The barrel's staves: light wood, dark hoops, an ink outline.
void MegaBarrel(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const double w = tex.width, h = tex.height;
    // The staves have alpha 0x50, about a third opaque, so what lies behind the barrel shows
    // through them, while the iron hoops are solid.
    LayIcon(c, 0, 0, tex.width, tex.height, [&](Sketch& s) {
        s.Poly({{w * 0.18, 0.5},
                {w * 0.82, 0.5},
                {w - 0.5, h * 0.5},
                {w * 0.82, h - 0.5},
                {w * 0.18, h - 0.5},
                {0.5, h * 0.5}},
               0x50C8A070);
        // The mask cuts its hoops at these same four heights with the same 2 pixel thickness.
        // Change both places together, or the fill will run over the hoops.
        for (double y : {0.12, 0.38, 0.62, 0.88})
            s.Box(w * 0.05, h * y - 1, w * 0.9, 2, kIron);
        for (double x : {0.33, 0.66})
            s.Box(w * x, 1, 0.7, h - 2, 0x80604020);
    });
}

// White where the fill shows: inside the staves, the hoops left clear so they stay visible.
void MegaBarrelMask(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const double w = tex.width, h = tex.height;
    Sketch s(tex.width, tex.height);
    // The shape is drawn in slightly from MegaBarrel's, 1.5 pixels from top and bottom and 2 from
    // the sides against 0.5 there, which keeps the fill off the ink outline.
    s.Poly({{w * 0.2, 1.5},
            {w * 0.8, 1.5},
            {w - 2, h * 0.5},
            {w * 0.8, h - 1.5},
            {w * 0.2, h - 1.5},
            {2, h * 0.5}},
           0xFFFFFFFF);
    // Clears the hoop bands again, so it has to follow the white shape.
    for (double y : {0.12, 0.38, 0.62, 0.88})
        s.Box(0, h * y - 1, w, 2, 0);
    // Copied without LayIcon because the mask must stay white and clear; an ink outline would add
    // dark pixels to it.
    c.Paste(s.Resolve(), 0, 0);
}

// ---- ships ----

struct ShipLook {
    double length;  // of the hull, as a share of the given length
    // Sets the number of masts and, in ShipSide, also their height and the width of their sails.
    int masts;
    // Adds a raised block at each end and lifts the hull's ends higher.
    bool castles;
};
// Indexed by ship type in the same order as kHulls. A given length of 100 makes a hull of 62 for
// type 0 and the full 100 for type 3, so types drawn at one scale differ in size.
constexpr ShipLook kShipLooks[4] = {{0.62, 1, false}, {0.76, 2, false}, {0.86, 1, true}, {1.0, 3, true}};

// A ship seen from the side, bow to the right, its waterline at y.
void ShipSide(Sketch& s, int type, double cx, double water, double length, uint32_t hull, uint32_t sail,
              uint32_t dark, bool pennant) {
    // The mask keeps the index within the four entries. Everything below scales with the hull
    // length L: for type 3 and a length of 100, depth is 16, the deck lies 14.4 above the
    // waterline and the hull ends 4 below it.
    const ShipLook& look = kShipLooks[type & 3];
    const double L = length * look.length, x0 = cx - L / 2, x1 = cx + L / 2, depth = L * 0.16;
    const double deck = water - depth * 0.9;
    s.Poly({{x0 - L * 0.04, deck - (look.castles ? depth * 0.5 : depth * 0.15)},
            {x0 + L * 0.18, deck},
            {x1 - L * 0.2, deck},
            {x1 + L * 0.08, deck - (look.castles ? depth * 0.45 : depth * 0.3)},
            {x1 - L * 0.08, water + depth * 0.25},
            {x0 + L * 0.1, water + depth * 0.25}},
           hull);
    s.Box(x0 + L * 0.05, deck + depth * 0.2, L * 0.85, std::max(1.0, depth * 0.1), dark);
    if (look.castles) {
        s.Box(x0 - L * 0.02, deck - depth * 0.75, L * 0.2, depth * 0.3, hull);
        s.Box(x1 - L * 0.16, deck - depth * 0.7, L * 0.18, depth * 0.26, hull);
    }
    // Gives 0.60, 0.65 or 0.70 of the hull length for one, two or three masts.
    const double mastHeight = L * (0.55 + 0.05 * look.masts);
    for (int m = 0; m < look.masts; ++m) {
        // A single mast is handled apart, since the spacing formula would divide by masts - 1 = 0.
        // Two masts stand at 25 and 75 percent of the hull, three at 25, 50 and 75.
        const double mx = look.masts == 1 ? cx : x0 + L * (0.25 + 0.5 * m / (look.masts - 1));
        // The full height goes to a lone mast or to the middle one of three; two equal masts and
        // the outer ones of three get 82 percent of it.
        const double mh =
            m == 1 && look.masts == 3 ? mastHeight : mastHeight * (look.masts == 1 ? 1.0 : 0.82);
        s.Box(mx - 1, deck - mh, 2, mh, dark);
        const double sw = L * (look.masts == 1 ? 0.42 : look.masts == 2 ? 0.3 : 0.22);
        // The sail covers the mast from 88 down to 28 percent of its height and is 2 pixels wider
        // on each side at the foot than at the yard.
        s.Poly({{mx - sw / 2, deck - mh * 0.88},
                {mx + sw / 2, deck - mh * 0.88},
                {mx + sw / 2 + 2, deck - mh * 0.28},
                {mx - sw / 2 - 2, deck - mh * 0.28}},
               sail);
        s.Box(mx - sw / 2 - 1, deck - mh * 0.9, sw + 2, 1.5, dark);
        // masts / 2 picks the only mast, the forward one of two, or the middle one of three. The
        // pennant's size is in fixed pixels, so it doesn't shrink with the ship.
        if (pennant && (m == look.masts / 2))
            s.Poly({{mx + 1, deck - mh}, {mx + 16, deck - mh + 3}, {mx + 1, deck - mh + 6}}, 0xFF2A5AB0);
    }
    // The spar reaches 0.22 L beyond the hull's end, which callers must allow for when choosing a
    // length. In the spyglass, type 3 ends at 0.5 + 0.34 + 0.15 = 0.99 of the picture's width.
    s.Line(x1 + L * 0.06, deck - depth * 0.3, x1 + L * 0.22, deck - depth * 1.4, 1.5, dark);
}

// The spyglass view: sky, sea and the ship of the type; a convoy's ship flies a pennant and
// has a consort on the horizon.
template <int Type, bool Convoy> void Spyglass(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    // The horizon is a whole pixel row at 55 percent of the height, for example 55 of 100, so that
    // the sky and sea gradients meet without a gap or overlap.
    const int w = tex.width, h = tex.height, horizon = h * 55 / 100;
    Gradient(c, {0, 0, w, horizon}, 0xFF9CC4E4, 0xFFE4EEF0, true);
    Gradient(c, {0, horizon, w, h - horizon}, 0xFF4A86A8, 0xFF204A68, true);
    // Wave streaks, 9 rows apart and 24 pixels apart within a row. Each row starts 13 further
    // along modulo 24, that is 0, 13, 2, 15, and the lengths go 8, 9, 10 in turn, so the streaks
    // don't line up in columns. They are drawn at final size and stay crisp.
    for (int y = horizon + 6, k = 0; y < h; y += 9, ++k)
        for (int x = (k * 13) % 24; x < w; x += 24)
            DrawLine(c, {x, y}, {x + 8 + k % 3, y}, 0x60FFFFFF);
    Sketch s(w, h);
    // The consort goes into the sketch first, so the main ship covers it where they meet. Its
    // greyed colours and shorter length make it look far off.
    if (Convoy)
        ShipSide(s, 1, w * 0.2, horizon + 3, w * 0.26, 0xFF5A6A70, 0xFFC8CCD0, 0xFF40484C, false);
    // The waterline at 70 percent, well below the horizon, is what puts this ship in the
    // foreground.
    ShipSide(s, Type, w / 2, h * 0.7, w * 0.68, kHulls[Type], kSail, kWoodDark, Convoy);
    const Canvas32 ship = s.Resolve();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            c.Blend(x, y, ship.Get(x, y));
}

// The spyglass's mask: a wooden plate with a brass-rimmed round window; clear inside.
void SpyglassMask(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const int w = tex.width, h = tex.height;
    // The wood grain's seed comes from the texture's name, so the same name gives the same grain
    // in every build.
    ValueNoise(c, {0, 0, w, h}, SeedFromName(tex.name), 6, kWoodDark, kWood);
    Bevel(c, {0, 0, w, h}, 2, kWoodLight, 0xFF20140A);
    OutlineRect(c, {0, 0, w, h}, kInk);
    // The 8 pixels hold the rim, which reaches 5 beyond the window, and 3 of bare wood. A plate of
    // 120 x 100 gets r = 42 and a rim out to 47. The texture's smaller side must exceed 16 for a
    // window to remain.
    const int r = std::min(w, h) / 2 - 8;
    const Point m{w / 2, h / 2};
    // The discs go from large to small, each covering the middle of the one before, so what stays
    // visible are rings of 1, 2, 1 and 1 pixels.
    FillCircle(c, m, r + 5, kBrassDark);
    FillCircle(c, m, r + 4, kBrass);
    FillCircle(c, m, r + 2, kBrassLight);
    FillCircle(c, m, r + 1, kInk);
    // Punches the window clear, so it has to come after all the rim's discs and before the
    // shading. The shading's six black circles fade from alpha 0x60 at the edge to 0x10 further
    // in.
    FillCircle(c, m, r, 0u);
    // A darker rim inside the glass.
    for (int k = 0; k < 6; ++k)
        OutlineCircle(c, m, r - k, uint32_t(0x60 - k * 0x10) << 24);
}

void PirateFlag(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const double w = tex.width, h = tex.height;
    LayIcon(c, 0, 0, tex.width, tex.height, [&](Sketch& s) {
        s.Box(1, 1, 2, h - 2, kWoodDark);
        // The cloth starts at x = 3, where the pole's 2 pixels end, and its free edge is notched 4
        // pixels inward to look as if it were waving.
        s.Poly({{3, 2}, {w - 2, 4}, {w - 6, h * 0.4}, {w - 2, h * 0.7}, {3, h * 0.68}}, 0xFF141414);
        s.Disc(w * 0.5, h * 0.3, h * 0.13, 0xFFF0F0E8);
        s.Box(w * 0.44, h * 0.38, w * 0.12, h * 0.1, 0xFFF0F0E8);
        s.Line(w * 0.3, h * 0.5, w * 0.7, h * 0.62, 2, 0xFFF0F0E8);
        s.Line(w * 0.3, h * 0.62, w * 0.7, h * 0.5, 2, 0xFFF0F0E8);
    });
}

// The own ship under the page: a faint sepia sketch standing on the bottom edge.
template <int Type> void OwnShip(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const int w = tex.width, h = tex.height;
    Sketch s(w, h);
    // Three faint water lines, 12, 8 and 4 pixels above the bottom edge; the ship's waterline at h
    // - 10 falls between the first two.
    for (int k = 0; k < 3; ++k)
        s.Box(0, h - 12 + k * 4, w, 1, 0x30604020);
    // Low alpha makes the sketch faint: about 25 percent for the hull, 15 for the sails and 31 for
    // the dark lines. Raising these would cost the text on the page its contrast.
    ShipSide(s, Type, w / 2, h - 10, w * 0.92, 0x40603818, 0x26806040, 0x50402010, false);
    c.Paste(s.Resolve(), 0, 0);
}

// ---- buttons: a wooden plate per state (disabled, neutral, pressed, hover) with a glyph ----

struct Look {
    // top and bottom are the ends of the plate's gradient, light and dark the two edge colours
    // handed to Bevel.
    uint32_t top, bottom, light, dark;
};
// Indexed by frame number modulo 4. The pressed look has the neutral one's light and dark swapped,
// which turns the raised edge into a sunken one.
constexpr Look kLooks[4] = {
    {0xFF5A524A, 0xFF48403A, 0xFF7A726A, 0xFF28221E},
    {kWoodLight, kWood, 0xFFB08850, 0xFF2A1A0C},
    {0xFF4A3018, kWood, 0xFF2A1A0C, 0xFFB08850},
    {0xFF946A40, 0xFF704A2A, 0xFFD8B070, 0xFF2A1A0C},
};

using ButtonGlyph = void (*)(Sketch&, double, double, uint32_t);

// The glyph comes in as a template argument, giving each button a plain function for the recipe
// table. A texture with more than four frames repeats the four states.
template <ButtonGlyph G> void MenuButton(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    for (int f = 0; f < tex.frames; ++f) {
        const Rect r{f * tex.width, 0, tex.width, tex.height};
        const Look& look = kLooks[f % 4];
        Gradient(c, r, look.top, look.bottom, true);
        Bevel(c, r, 1, look.light, look.dark);
        OutlineRect(c, r, kInk);
        // The pressed state moves the glyph one pixel right and down, along with its sunken plate.
        const int shift = f % 4 == 2 ? 1 : 0;
        const uint32_t tint = f % 4 == 0 ? 0xFF908880 : f % 4 == 3 ? 0xFFFFF4C8 : kBrassLight;
        // The glyph's box is 3 pixels in from the sides and 2 from top and bottom, so a 40 x 20
        // button leaves it 34 x 16. That margin also takes up the pressed shift without touching
        // the border. Textures must be wider than 6 and higher than 4.
        LayIcon(c, r.x + 3 + shift, 2 + shift, r.w - 6, r.h - 4,
                [&](Sketch& s) { G(s, r.w - 6.0, r.h - 4.0, tint); });
    }
}

void BGoods(Sketch& s, double w, double h, uint32_t t) { Barrel(s, w * 0.3, 0.5, w * 0.4, h - 1, t); }
void BCrew(Sketch& s, double w, double h, uint32_t t) { Person(s, w / 2, 0.5, h - 1, t); }
void BDeck(Sketch& s, double w, double h, uint32_t t) { Cannon(s, w * 0.1, h * 0.4, w * 0.8, h * 0.3, t); }
// The ships are sized from the height, 0.8 h wide each, and gap is each one's distance from the
// middle. With h = 16 and a gap of 3 the pair spans 2 x (3 + 12.8) = 31.6 pixels, so the button
// has to be at least that wide inside.
void TwoShips(Sketch& s, double w, double h, uint32_t t, double gap) {
    SmallShip(s, w * 0.5 - gap - h * 0.8, h * 0.1, h * 0.8, h * 0.85, t);
    SmallShip(s, w * 0.5 + gap, h * 0.1, h * 0.8, h * 0.85, t);
}
void BConvoyBuild(Sketch& s, double w, double h, uint32_t t) {
    TwoShips(s, w, h, t, 0.5);
    s.Poly({{w / 2 - 1, 0}, {w / 2 + 6, 2}, {w / 2 - 1, 4}}, 0xFF3A6AC0);
}
void BConvoyDissolve(Sketch& s, double w, double h, uint32_t t) {
    // A gap of 3 leaves 6 pixels between the ships: 2 for the red bar and 2 free on either side.
    // BConvoyBuild keeps them one pixel apart instead.
    TwoShips(s, w, h, t, 3);
    s.Box(w / 2 - 1, h * 0.2, 2, h * 0.7, kRed);
}
void BConvoyShow(Sketch& s, double w, double h, uint32_t t) {
    // The lozenge and the two discs share a centre and go from large to small, since each would
    // hide the next in reverse order.
    s.Poly({{w * 0.15, h / 2}, {w / 2, h * 0.1}, {w * 0.85, h / 2}, {w / 2, h * 0.9}}, t);
    s.Disc(w / 2, h / 2, h * 0.22, 0xFF2A5AB0);
    s.Disc(w / 2, h / 2, h * 0.1, kInk);
}
void BAutoTrade(Sketch& s, double w, double h, uint32_t t) { Cycle(s, w / 2, h / 2, h * 0.32, t); }

// The route rows' town button: a parchment label with a grip at its left, for dragging.
void DragTown(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    for (int f = 0; f < tex.frames; ++f) {
        const Rect r{f * tex.width, 0, tex.width, tex.height};
        // The states follow the menu buttons' order, but the frame number is used directly, so
        // frame 1 and any beyond 3 get the neutral paper.
        const uint32_t paper = f == 0 ? 0xFFB8B0A0 : f == 2 ? 0xFFD8C498 : f == 3 ? 0xFFF8ECC8 : 0xFFEADBB6;
        FillRect(c, r, paper);
        // The pressed frame swaps the two edge colours to look pushed in.
        Bevel(c, r, 1, f == 2 ? kBrassDark : 0xFFFFF8E0, f == 2 ? 0xFFFFF8E0 : kBrassDark);
        OutlineRect(c, r, kWoodDark);
        // The grip's lines stand 4, 7 and 10 pixels from the left edge and stop 5 short of top and
        // bottom, so the button must be higher than 10 for them to show.
        for (int k = 0; k < 3; ++k)
            FillRect(c, {r.x + 4 + k * 3, r.y + 5, 1, r.h - 10}, kBrassDark);
    }
}

// The automatic-trade sign (ANIM29 and the marker): a green check mark in a ring that a light
// runs round.
void TradeSign(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const double w = tex.width, h = tex.height;
    for (int f = 0; f < tex.frames; ++f)
        LayIcon(
            c, f * tex.width, 0, tex.width, tex.height,
            [&](Sketch& s) {
                s.Ring(w / 2, h / 2, w / 2 - 0.5, 1.5, 0xFF2A7A3A);
                s.Poly({{w * 0.22, h * 0.5},
                        {w * 0.36, h * 0.38},
                        {w * 0.46, h * 0.54},
                        {w * 0.7, h * 0.2},
                        {w * 0.84, h * 0.32},
                        {w * 0.46, h * 0.8}},
                       0xFF2A9A3A);
                // More than one frame means the animated sign, which has the running light and no
                // ink outline. The single-frame version is the other way round: outlined and
                // without a light.
                if (tex.frames > 1) {
                    // The light: eight places round the ring, clockwise from the top.
                    static constexpr double kRound[8][2] = {{0.5, 0.08}, {0.8, 0.2}, {0.92, 0.5}, {0.8, 0.8},
                                                            {0.5, 0.92}, {0.2, 0.8}, {0.08, 0.5}, {0.2, 0.2}};
                    // The modulo keeps the index inside the table, and eight frames make one full
                    // round: frame 0 is at the top, 2 at the right, 4 at the bottom and 6 at the
                    // left. A strip whose length isn't a multiple of 8 would jump when it loops.
                    s.Disc(w * kRound[f % 8][0], h * kRound[f % 8][1], 1.8, 0xFFF0FFB0);
                }
            },
            tex.frames == 1);
}
}  // namespace

// Ties recipe names to the drawing functions above. A new picture needs an entry here, and each
// function must fill the Picture it is given with a strip sized from the texture's entry.
void AddShipMenuRecipes(std::map<std::string, RecipeFn>& recipes) {
    const std::pair<const char*, RecipeFn> entries[] = {
        {"sm-ship-knots", &Icon<&GKnots>},
        {"sm-ship-condition", &Icon<&GCondition>},
        {"sm-ship-crew", &Icon<&GCrew>},
        {"sm-ship-captain", &Icon<&GCaptain>},
        {"sm-ship-weapons", &Icon<&GWeapons>},
        {"sm-ball", &Icon<&GBall>},
        {"sm-status-sunk", &Icon<&GSunk>},
        {"sm-status-sailing", &Icon<&GSailing>},
        {"sm-status-anchor", &Icon<&GAnchor>},
        {"sm-status-repair", &Icon<&GRepair>},
        {"sm-mega-barrel", &MegaBarrel},
        {"sm-mega-barrel-mask", &MegaBarrelMask},
        {"sm-barrel", &Icon<&GBarrel>},
        {"sm-load", &Icon<&GLoad>},
        {"sm-goods-value", &Icon<&GGoodsValue>},
        {"sm-morale-wages", &MoraleWages},
        {"sm-bonus", &Bonus},
        {"sm-hand-weapons", &Icon<&GHandWeapons>},
        {"sm-store", &Icon<&GStore>},
        {"sm-spy-0", &Spyglass<0, false>},
        {"sm-spy-1", &Spyglass<1, false>},
        {"sm-spy-2", &Spyglass<2, false>},
        {"sm-spy-3", &Spyglass<3, false>},
        {"sm-spy-convoy-0", &Spyglass<0, true>},
        {"sm-spy-convoy-1", &Spyglass<1, true>},
        {"sm-spy-convoy-2", &Spyglass<2, true>},
        {"sm-spy-convoy-3", &Spyglass<3, true>},
        {"sm-spy-mask", &SpyglassMask},
        {"sm-pirate-flag", &PirateFlag},
        {"sm-own-0", &OwnShip<0>},
        {"sm-own-1", &OwnShip<1>},
        {"sm-own-2", &OwnShip<2>},
        {"sm-own-3", &OwnShip<3>},
        {"sm-trade-sign", &TradeSign},
        {"sm-trade-marker", &Icon<&GAutoTrade>},
        {"sm-btn-goods", &MenuButton<&BGoods>},
        {"sm-btn-crew", &MenuButton<&BCrew>},
        {"sm-btn-deck", &MenuButton<&BDeck>},
        {"sm-btn-convoy-build", &MenuButton<&BConvoyBuild>},
        {"sm-btn-convoy-dissolve", &MenuButton<&BConvoyDissolve>},
        {"sm-btn-convoy-show", &MenuButton<&BConvoyShow>},
        {"sm-btn-autotrade", &MenuButton<&BAutoTrade>},
        {"pm-drag-town", &DragTown},
    };
    // emplace leaves an existing entry alone, so if a name is already in the map, the recipe
    // registered earlier stays in force and nothing reports it.
    for (const auto& [name, fn] : entries)
        recipes.emplace(name, fn);
}

// ---- the deck sheet ----

namespace shipmenu {

// Lays the frames out left to right from y = 0, each starting where the previous one ends.
// DrawDeckSheet paints by these same rectangles, so widening one frame moves all later ones in
// step. Frame 4 is a single pixel that is left unpainted and so stays clear.
std::vector<Rect> DeckFrameRects() {
    // Both tables are indexed by frame number and must keep the same order: 0 to 5 are the fixed
    // parts, 6 to 11 the guns pointing up, 12 to 17 those pointing down, and 18 the empty slot.
    const int widths[kDeckFrames] = {20, kScaleWidth, 6,  kMarkWidth, 1,  kDeckWidth, 12, 12, 12, 12,
                                     12, 12,          12, 12,         12, 12,         12, 12, 12};
    const int heights[kDeckFrames] = {20, 20, 20, 20, 1,  kDeckHeight, 14, 14, 14, 14,
                                      14, 14, 14, 14, 14, 14,          14, 14, 12};
    std::vector<Rect> rects;
    int x = 0;
    for (int f = 0; f < kDeckFrames; ++f) {
        rects.push_back({x, 0, widths[f], heights[f]});
        x += widths[f];
    }
    return rects;
}

namespace {
// A gun by kind 0..5, muzzle up (upper row) or down: the kinds differ in length, bore and
// metal, so a player tells them apart at a glance.
void Gun(Sketch& s, double x, double y, double w, double h, int kind, bool up) {
    // kind indexes these tables unchecked and must be 0 to 5. Lengths are shares of the frame's
    // height and bores of its width: in a 12 x 14 frame, kind 0 is 7.7 long and 4.2 wide, kind 3
    // is 13.3 by 6.6.
    static constexpr double kLength[6] = {0.55, 0.7, 0.85, 0.95, 0.75, 0.5};
    static constexpr double kBore[6] = {0.35, 0.4, 0.45, 0.55, 0.5, 0.7};
    static constexpr uint32_t kMetal[6] = {0xFFB08840, 0xFF606068, 0xFF505058,
                                           0xFF3A3A40, 0xFF8A6A30, 0xFF2A2A30};
    const double len = h * kLength[kind], bore = w * kBore[kind];
    const double cx = x + w / 2;
    // The breech end is fixed at the rail and the muzzle varies with the length. In a frame 14
    // high, kind 0 covers 6.3 to 14 when pointing up and 0 to 7.7 when pointing down.
    const double top = up ? y + h - len : y, bottom = up ? y + h : y + len;
    s.Box(cx - bore / 2, top, bore, bottom - top, kMetal[kind]);
    // The muzzle ring at the outer end, the carriage at the rail.
    s.Box(cx - bore / 2 - 1, up ? top : bottom - 2, bore + 2, 2, kMetal[kind]);
    // Painted last so the carriage covers the breech end of the barrel.
    s.Box(x + 1, up ? y + h - 3 : y, w - 2, 3, kWood);
}
}  // namespace

Canvas32 DrawDeckSheet() {
    const std::vector<Rect> rects = DeckFrameRects();
    // The last frame's right edge gives the sheet's width, which relies on the rectangles running
    // left to right without gaps. The height is the deck's, so no other frame may be taller than
    // kDeckHeight.
    const int width = rects.back().x + rects.back().w;
    Canvas32 c(width, kDeckHeight, 0);
    // 0: the speed symbol, the log line's reel.
    LayIcon(c, rects[0].x, 0, 20, 20, [](Sketch& s) { GKnots(s, 20, 20); });
    // 1: the scale, a sunk brass groove; 2 its end cap.
    const Rect scale = rects[1];
    // The groove looks sunk because its upper edge is dark and its lower edge light, the reverse
    // of a raised bar lit from above.
    FillRect(c, {scale.x, 4, scale.w, 12}, kWoodDark);
    FillRect(c, {scale.x, 7, scale.w, 6}, 0xFFEADBB6);
    FillRect(c, {scale.x, 4, scale.w, 1}, kBrassDark);
    FillRect(c, {scale.x, 15, scale.w, 1}, kBrassLight);
    // Five mark places and four equal gaps share the scale. With a scale of 100 and marks of 12,
    // for example, the gap is (100 - 60) / 4 = 10 and the ticks stand at 6, 28, 50, 72 and 94.
    // Integer division can leave up to 3 pixels over at the right end.
    const int gap = (kScaleWidth - 5 * kMarkWidth) / 4;
    for (int k = 0; k < 5; ++k)
        FillRect(c, {scale.x + k * (kMarkWidth + gap) + kMarkWidth / 2, 16, 1, 3}, kInk);
    const Rect end = rects[2];
    FillRect(c, {end.x, 2, end.w, 16}, kBrass);
    Bevel(c, {end.x, 2, end.w, 16}, 1, kBrassLight, kBrassDark);
    // 3: the hovered cell, a lit frame round a mark's place.
    const Rect cell = rects[3];
    // Both frames are outlines, the inner one half transparent for a soft glow, and the middle
    // stays clear so that the mark underneath can be seen.
    OutlineRect(c, {cell.x, 1, cell.w, 18}, 0xFFFFE070);
    OutlineRect(c, {cell.x + 1, 2, cell.w - 2, 16}, 0x80FFE070);
    // 5: the deck from above, bow to the right; the gun rows' rails at the two lines.
    const Rect deck = rects[5];
    {
        Sketch s(kDeckWidth, kDeckHeight);
        // The vertical positions follow the two gun lines, so the drawing moves with those
        // constants. The horizontal ones are fixed numbers up to 196, which kDeckWidth has to
        // cover.
        const double top = kDeckTopLine, bottom = kDeckBottomLine, mid = (top + bottom) / 2;
        s.Poly(
            {{4, top + 4}, {12, top}, {150, top}, {196, mid}, {150, bottom}, {12, bottom}, {4, bottom - 4}},
            kWoodDark);
        // The planking lies 3 pixels inside the dark shape at top and bottom, and what remains
        // visible of that shape becomes the ship's side.
        s.Poly({{7, top + 5},
                {14, top + 3},
                {148, top + 3},
                {189, mid},
                {148, bottom - 3},
                {14, bottom - 3},
                {7, bottom - 5}},
               0xFFC8A070);
        // Plank seams every 5 pixels, ending short of the lower rail; they are thin and partly
        // transparent so the guns stand out.
        for (double y = top + 7; y < bottom - 4; y += 5)
            s.Box(10, y, 150, 0.7, 0x60704828);
        for (double mx : {60.0, 110.0})
            s.Disc(mx, mid, 4, kWoodDark);
        s.Box(14, mid - 6, 20, 12, kWoodLight);
        const Canvas32 art = s.Resolve();
        Canvas32 outlined = art;
        // Outlined at final size, as LayIcon does it, before being blended into the sheet.
        Outline(outlined, kInk);
        for (int y = 0; y < kDeckHeight; ++y)
            for (int x = 0; x < kDeckWidth; ++x)
                c.Blend(deck.x + x, y, outlined.Get(x, y));
    }
    // 6..17: the guns; 18: the empty slot, a ring on the rail.
    for (int kind = 0; kind < 6; ++kind)
        for (bool up : {true, false}) {
            // Six kinds pointing up from frame 6, then six pointing down from frame 12: kind 3
            // pointing down is frame 12 + 3 = 15.
            const Rect r = rects[size_t((up ? 6 : 12) + kind)];
            LayIcon(c, r.x, 0, r.w, r.h, [&](Sketch& s) { Gun(s, 0, 0, r.w, r.h, kind, up); });
        }
    // Left without an ink outline, so an empty slot looks fainter than a mounted gun. The ring's
    // centre of 6 and radius of 5 are fitted to the 12 x 12 frame.
    const Rect empty = rects[18];
    LayIcon(
        c, empty.x, 0, empty.w, empty.h, [](Sketch& s) { s.Ring(6, 6, 5, 1.5, 0xFF8A7050); }, false);
    return c;
}

}  // namespace shipmenu
