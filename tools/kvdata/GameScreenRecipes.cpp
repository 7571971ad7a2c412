// The game screen's recipes. The frame is dark wood with brass trim; the bands that carry the
// top bar's black texts are light parchment, so the texts read at 800 x 600. Icons are flat
// shapes in a 20 x 20 unit box, outlined in ink, on a wooden plate per button state.
#include "GameScreenRecipes.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {
// Colours are 0xAARRGGBB throughout: the top byte is the alpha, so these are all opaque and a
// plain 0 is clear ground.
constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kWoodDark = 0xFF3A2616;
constexpr uint32_t kWood = 0xFF5C3C22;
constexpr uint32_t kWoodLight = 0xFF7A5432;
constexpr uint32_t kBrass = 0xFFC8A050;
constexpr uint32_t kBrassLight = 0xFFF0D490;
constexpr uint32_t kBrassDark = 0xFF6A5020;
constexpr uint32_t kPaperLight = 0xFFEADBB6;
constexpr uint32_t kPaperDark = 0xFFDCC69A;
constexpr uint32_t kSeal = 0xFFA82820;

// Makes the picture's canvas with its frames side by side, so a texture 32 wide with 4 frames gets
// 128 pixels. The picture owns the canvas; the reference holds only until out.c32 is set again, so
// a recipe calls this once and draws afterwards.
Canvas32& NewCanvas(const TextureEntry& tex, Picture& out, uint32_t fill = 0) {
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, fill);
    return *out.c32;
}

// Frame f starts f widths from the left, which must match the canvas width NewCanvas sets: frame 2
// of a 32 pixel texture covers x 64 to 95.
Rect FrameOf(const TextureEntry& tex, int f) { return {f * tex.width, 0, tex.width, tex.height}; }

// Wood with its grain along the longer side: noise, then darker grain lines blended over it.
void Wood(Canvas32& c, Rect r, uint32_t seed) {
    // A square counts as lying, so its grain runs from left to right.
    const bool across = r.w >= r.h;
    ValueNoise(c, r, seed, 5, kWoodDark, kWood);
    uint32_t s = seed;
    const int length = across ? r.h : r.w;
    for (int i = 1; i < length; i += 2) {
        // The next number is computed from the last one, so the same seed gives the same grain
        // each time the picture is built.
        s = s * 1103515245u + 12345u;
        // Only odd rows are candidates and about one in three of them is taken, so two grain lines
        // never touch. The colour blended in is black at alpha 0x38, which darkens the noise below
        // without hiding it.
        if ((s >> 16) % 3u != 0)
            continue;
        if (across)
            for (int x = r.x; x < r.x + r.w; ++x)
                c.Blend(x, r.y + i, 0x38000000);
        else
            for (int y = r.y; y < r.y + r.h; ++y)
                c.Blend(r.x + i, y, 0x38000000);
    }
}

void Paper(Canvas32& c, Rect r, uint32_t seed) { ValueNoise(c, r, seed, 14, kPaperDark, kPaperLight); }

// A brass line with a dark line outside it.
void Trim(Canvas32& c, Rect r) {
    OutlineRect(c, r, kBrassDark);
    // The second rectangle is one pixel in on each side, hence two less in width and height.
    // Callers that trim a whole picture lose its two outermost pixel rows and columns to the
    // lines.
    OutlineRect(c, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, kBrass);
}

// A sunk parchment plate for a line of text.
void TextPlate(Canvas32& c, Rect r, uint32_t seed) {
    Paper(c, r, seed);
    // Dark comes before light here, the reverse of a neutral button's bevel in Plate; that is what
    // makes the plate look sunk instead of raised.
    Bevel(c, r, 1, kWoodDark, kBrassLight);
    // This line lies one pixel outside r, so a caller must keep that pixel free around the plate.
    OutlineRect(c, {r.x - 1, r.y - 1, r.w + 2, r.h + 2}, kBrassDark);
}

// ---- the frame ----

void TopLeft(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const int w = tex.width, h = tex.height;
    Paper(c, {0, 0, w, h - 5}, SeedFromName(tex.name));
    // The seed is changed so that the wood does not follow the same random sequence as the paper
    // above it. At a height of 36 the paper takes rows 0 to 30 and the wood rows 31 to 35.
    Wood(c, {0, h - 5, w, 5}, SeedFromName(tex.name) ^ 0x55u);
    DrawLine(c, {0, h - 5}, {w - 1, h - 5}, kBrass);
    // The dark line goes on the paper's last row, directly above the brass line on the wood's
    // first row.
    DrawLine(c, {0, h - 6}, {w - 1, h - 6}, kBrassDark);
}

void TopRight(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const int w = tex.width, h = tex.height;
    Wood(c, {0, 0, w, h}, SeedFromName(tex.name));
    Trim(c, {0, 0, w, h});
    // The money row's plate right of its sign, the date row's left of its sign.
    TextPlate(c, {34, 6, w - 40, 24}, SeedFromName(tex.name) + 1);
    // At a column width of 216 both plates are 176 wide: the upper covers x 34 to 209 and the
    // lower x 6 to 181. That leaves 34 pixels beside each, enough for a sign of kCounterIcon, 32
    // pixels.
    TextPlate(c, {6, 38, w - 40, 24}, SeedFromName(tex.name) + 2);
}

void VerticalBar(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    Wood(c, {0, 0, tex.width, tex.height}, SeedFromName(tex.name));
    DrawLine(c, {1, 0}, {1, tex.height - 1}, kBrass);
    DrawLine(c, {tex.width - 2, 0}, {tex.width - 2, tex.height - 1}, kBrass);
    DrawLine(c, {0, 0}, {0, tex.height - 1}, kInk);
    DrawLine(c, {tex.width - 1, 0}, {tex.width - 1, tex.height - 1}, kInk);
    // Brass studs every 48 pixels.
    for (int y = 80; y < tex.height - 8; y += 48) {
        // The outline has the same radius as the disc, so it must follow it to stay visible.
        FillCircle(c, {tex.width / 2, y}, 3, kBrass);
        OutlineCircle(c, {tex.width / 2, y}, 3, kBrassDark);
    }
}

void HorizontalBar(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    Wood(c, {0, 0, tex.width, tex.height}, SeedFromName(tex.name));
    Trim(c, {0, 0, tex.width, tex.height});
}

// A compass rose in brass.
void Rose(Canvas32& c, Point m, int r) {
    OutlineCircle(c, m, r, kBrass);
    OutlineCircle(c, m, r - 3, kBrassDark);
    // Each pair of points is one thin diamond through the middle, r / 7 to either side at its
    // waist. The later shapes cover the earlier ones where they cross, so the order decides which
    // needle lies on top.
    FillPolygon(c, {{m.x, m.y - r}, {m.x + r / 7, m.y}, {m.x, m.y + r}, {m.x - r / 7, m.y}}, kBrassLight);
    FillPolygon(c, {{m.x - r, m.y}, {m.x, m.y - r / 7}, {m.x + r, m.y}, {m.x, m.y + r / 7}}, kBrass);
    // The diagonal needles end at half the radius in x and in y, which is about 0.7 r from the
    // middle, so they stay shorter than the four main points.
    const int d = r * 5 / 10;
    FillPolygon(
        c,
        {{m.x - d, m.y - d}, {m.x + r / 10, m.y - r / 10}, {m.x + d, m.y + d}, {m.x - r / 10, m.y + r / 10}},
        kBrassDark);
    FillPolygon(
        c,
        {{m.x + d, m.y - d}, {m.x + r / 10, m.y + r / 10}, {m.x - d, m.y + d}, {m.x - r / 10, m.y - r / 10}},
        kBrassDark);
    // Drawn last to cover the place where all needles cross. The lower limit of 2 keeps the hub
    // visible on a small rose, where r / 12 would reach 0.
    FillCircle(c, m, std::max(2, r / 12), kInk);
}

void BottomRight(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const int w = tex.width, h = tex.height;
    Wood(c, {0, 0, w, h}, SeedFromName(tex.name));
    Trim(c, {0, 0, w, h});
    Trim(c, {8, 8, w - 16, h - 16});
    // The shorter side sets the size, and 20 pixels stay free for the two trims. A picture 216
    // wide and 168 high gives 168 / 2 - 20 = 64.
    Rose(c, {w / 2, h / 2}, std::min(w, h) / 2 - 20);
}

void MapEdge(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    // With true the gradient runs from top to bottom, as in Plate. A lying strip is therefore
    // shaded over its height and a standing one over its width, so both look like a rounded rail.
    const bool across = tex.width >= tex.height;
    Gradient(c, {0, 0, tex.width, tex.height}, kBrassLight, kBrassDark, across);
    OutlineRect(c, {0, 0, tex.width, tex.height}, kInk);
}

// ---- icons ----

// Draws shapes given in a 20 x 20 unit box into a glyph canvas of the frame's size.
struct Pen {
    Canvas32& c;
    int w, h;
    uint32_t colour;
    // Multiplies before dividing, since x / 20 alone would be 0 for nearly the whole box. On a
    // canvas 22 wide, unit 10 lands on 220 / 20 = 11.
    Point P(int x, int y) const { return {x * w / 20, y * h / 20}; }
    void Poly(std::initializer_list<Point> units) const {
        std::vector<Point> pts;
        for (const Point& u : units)
            pts.push_back(P(u.x, u.y));
        FillPolygon(c, pts, colour);
    }
    void Box(int x, int y, int bw, int bh) const {
        // Position and size are rounded down separately, so edges that meet in units may be a
        // pixel apart on the canvas. A box one unit wide gets width 0 on a canvas narrower than 20
        // pixels.
        FillRect(c, {x * w / 20, y * h / 20, bw * w / 20, bh * h / 20}, colour);
    }
    void Hole(int x, int y, int bw, int bh) const {
        // Writes clear pixels in place of the colour, so the plate shows through once the glyph is
        // laid on it. It has to come after the shapes it cuts into.
        FillRect(c, {x * w / 20, y * h / 20, bw * w / 20, bh * h / 20}, 0u);
    }
    // The radius is scaled by the width alone, so a disc stays round on a canvas that isn't
    // square, and it never falls below one pixel.
    void Disc(int x, int y, int r) const { FillCircle(c, P(x, y), std::max(1, r * w / 20), colour); }
    void Line(int x0, int y0, int x1, int y1, uint32_t col) const { DrawLine(c, P(x0, y0), P(x1, y1), col); }
};

using GlyphFn = void (*)(const Pen&);

void GlyphAnchor(const Pen& p) {
    p.Disc(10, 4, 2);
    // Cutting a smaller disc out of the first leaves the anchor's ring.
    FillCircle(p.c, p.P(10, 4), std::max(1, p.w / 20), 0u);
    p.Box(9, 6, 2, 10);
    p.Box(6, 7, 8, 2);
    p.Poly({{3, 11}, {5, 11}, {7, 14}, {10, 15}, {13, 14}, {15, 11}, {17, 11}, {15, 16}, {10, 18}, {5, 16}});
}

// A cog: hull, mast and a square sail with clear sky between sail and hull.
void GlyphShip(const Pen& p) {
    p.Poly({{1, 12}, {19, 12}, {16, 18}, {4, 18}});
    p.Box(9, 1, 2, 12);
    p.Poly({{4, 3}, {16, 3}, {15, 9}, {5, 9}});
}
// A convoy flies a pennant from its leader: the same signs with a pennant.
void Pennant(const Pen& p) {
    p.Box(15, 0, 1, 8);
    p.Poly({{16, 0}, {20, 2}, {16, 4}});
}
void GlyphConvoyAnchor(const Pen& p) {
    GlyphAnchor(p);
    Pennant(p);
}
void GlyphConvoy(const Pen& p) {
    // The hull is the one from GlyphShip, but mast and sail are moved left and the sail ends at
    // unit 13. That frees units 14 to 20 for the pennant, which Pennant would put over the ship's
    // sail.
    p.Poly({{1, 12}, {19, 12}, {16, 18}, {4, 18}});
    p.Box(7, 1, 2, 12);
    p.Poly({{2, 3}, {13, 3}, {12, 9}, {3, 9}});
    p.Box(14, 4, 1, 8);
    p.Poly({{15, 4}, {20, 6}, {15, 8}});
}
void GlyphHouse(const Pen& p) {
    p.Poly({{2, 10}, {10, 2}, {18, 10}});
    p.Box(4, 10, 12, 8);
    p.Hole(9, 13, 2, 5);
}
void GlyphPeople(const Pen& p) {
    p.Disc(7, 5, 3);
    p.Disc(14, 7, 3);
    p.Poly({{2, 17}, {3, 10}, {11, 10}, {12, 17}});
    p.Poly({{9, 19}, {10, 12}, {18, 12}, {19, 19}});
}
void GlyphForward(const Pen& p) {
    p.Poly({{2, 4}, {10, 10}, {2, 16}});
    p.Poly({{10, 4}, {18, 10}, {10, 16}});
}
void GlyphLetter(const Pen& p) {
    p.Box(2, 5, 16, 11);
    // The flap is drawn in ink instead of the pen's colour, otherwise it would vanish in the
    // letter's body.
    p.Line(2, 5, 10, 11, kInk);
    p.Line(10, 11, 18, 5, kInk);
}
void GlyphOptions(const Pen& p) {
    p.Disc(10, 10, 6);
    p.Box(9, 1, 3, 18);
    p.Box(1, 9, 18, 3);
    p.Poly({{3, 5}, {5, 3}, {17, 15}, {15, 17}});
    p.Poly({{15, 3}, {17, 5}, {5, 17}, {3, 15}});
    // The hub is cut out last, because each of the four bars runs through the middle and would
    // fill it again.
    FillCircle(p.c, p.P(10, 10), std::max(1, 3 * p.w / 20), 0u);
}
void GlyphNextPlayer(const Pen& p) {
    p.Disc(6, 5, 3);
    p.Poly({{1, 18}, {2, 10}, {10, 10}, {11, 18}});
    p.Poly({{11, 8}, {15, 8}, {15, 5}, {19, 10}, {15, 15}, {15, 12}, {11, 12}});
}
void GlyphHammer(const Pen& p) {
    p.Poly({{3, 16}, {5, 18}, {14, 9}, {12, 7}});
    p.Poly({{8, 5}, {12, 1}, {19, 8}, {15, 12}});
}
void GlyphTownQuit(const Pen& p) {
    p.Box(2, 2, 9, 16);
    p.Hole(4, 4, 5, 12);
    p.Poly({{8, 8}, {13, 8}, {13, 5}, {19, 10}, {13, 15}, {13, 12}, {8, 12}});
}
void GlyphList(const Pen& p) {
    for (int y : {4, 10, 16}) {
        p.Disc(4, y, 2);
        p.Box(8, y - 1, 10, 2);
    }
}

// The view switch is tall: a house above, a ship below, an arrow each way between them.
void GlyphSeeTown(const Pen& tall) {
    // For a frame of 20 x 56 IconButton takes an inset of 3, so this canvas is 14 x 50 and third
    // is 16. The house then covers rows 2 to 15 and the ship rows 34 to 47. The arrow has its tips
    // at 17 and 33 and its shaft on rows 22 to 27. The shaft needs a canvas higher than 36, or no
    // rows are left for it.
    const int third = tall.h / 3;
    const auto shifted = [&](int dy, GlyphFn fn) {
        // Each sign gets a square canvas as wide as the bar, since the pen would otherwise stretch
        // its unit box over the whole height.
        Canvas32 part(tall.w, tall.w, 0);
        fn(Pen{part, tall.w, tall.w, tall.colour});
        for (int y = 0; y < part.Height(); ++y)
            for (int x = 0; x < part.Width(); ++x)
                tall.c.Blend(x, y + dy, part.Get(x, y));
    };
    shifted(2, &GlyphHouse);
    shifted(tall.h - tall.w - 2, &GlyphShip);
    const int cx = tall.w / 2;
    FillPolygon(tall.c, {{cx - 5, third + 6}, {cx, third + 1}, {cx + 5, third + 6}}, tall.colour);
    FillRect(tall.c, {cx - 1, third + 6, 3, tall.h - 2 * third - 12}, tall.colour);
    FillPolygon(tall.c,
                {{cx - 5, tall.h - third - 6}, {cx, tall.h - third - 1}, {cx + 5, tall.h - third - 6}},
                tall.colour);
}

// Face colours of a button in each state: disabled, neutral, pressed, hover.
struct Look {
    // The face runs from top to bottom; light and dark are the two bevel colours in the order
    // Bevel takes them, and glyph is the colour of the sign on the plate.
    uint32_t top, bottom, light, dark, glyph;
};
// A button's frame number is the index here, so the order of the rows must stay that of the
// frames. The pressed row holds the neutral row's light and dark exchanged, which turns the raised
// edge into a sunk one.
constexpr Look kLooks[4] = {
    {0xFF5A524A, 0xFF48403A, 0xFF7A726A, 0xFF28221E, 0xFF908880},
    {kWoodLight, kWood, 0xFFB08850, 0xFF2A1A0C, kBrassLight},
    {0xFF4A3018, kWood, 0xFF2A1A0C, 0xFFB08850, kBrass},
    {0xFF946A40, 0xFF704A2A, 0xFFD8B070, 0xFF2A1A0C, 0xFFFFF4C8},
};

void Plate(Canvas32& c, Rect r, int state) {
    // Frames beyond the fourth start again with the disabled look. The state must not be negative,
    // as the remainder would then index before the table.
    const Look& look = kLooks[state % 4];
    Gradient(c, r, look.top, look.bottom, true);
    Bevel(c, r, 2, look.light, look.dark);
    OutlineRect(c, r, kInk);
}

// The glyph in its own canvas, outlined and shadowed, then laid over the frame.
void LayGlyph(Canvas32& c, Rect r, GlyphFn glyph, uint32_t colour, int inset, int shift) {
    // The glyph needs a canvas of its own so that outline and shadow follow its shape; drawn
    // straight onto the frame, it could not be told from the plate. The frame must be larger than
    // twice the inset.
    Canvas32 g(r.w - 2 * inset, r.h - 2 * inset, 0);
    glyph(Pen{g, g.Width(), g.Height(), colour});
    Outline(g, kInk);
    // The shadow comes after the outline, so that it is cast by the sign together with its ink
    // edge.
    DropShadow(g, 1, 1, 0x80000000);
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x)
            c.Blend(r.x + inset + x + shift, r.y + inset + y + shift, g.Get(x, y));
}

// The glyph is a template argument because a RecipeFn is a plain function pointer and cannot carry
// a glyph along. Each glyph thus yields a function of its own for the table in
// AddGameScreenRecipes.
template <GlyphFn G> void IconButton(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    for (int f = 0; f < tex.frames; ++f) {
        const Rect r = FrameOf(tex, f);
        Plate(c, r, f);
        // A 32 pixel button gets an inset of 32 / 8 + 1 = 5 and a 30 pixel one 4, so both carry a
        // glyph of 22 x 22. In the pressed frame the glyph moves one pixel right and down, as if
        // pushed in with the plate.
        LayGlyph(c, r, G, kLooks[f % 4].glyph, std::min(r.w, r.h) / 8 + 1, f % 4 == 2 ? 1 : 0);
    }
}

// The news sign: a letter on a plate, its seal lit in the second frame.
void News(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    for (int f = 0; f < tex.frames; ++f) {
        const Rect r = FrameOf(tex, f);
        // Even frames take the neutral look and odd ones the hover look, so the sign blinks if the
        // frames alternate. The frames here are not button states.
        Plate(c, r, f % 2 ? 3 : 1);
        LayGlyph(c, r, &GlyphLetter, f % 2 ? 0xFFFFF4C8 : kBrassLight, 4, 0);
        FillCircle(c, {r.x + r.w / 2, r.y + r.h / 2 + 2}, 4, f % 2 ? 0xFFE04030 : kSeal);
        OutlineCircle(c, {r.x + r.w / 2, r.y + r.h / 2 + 2}, 4, kInk);
    }
}

// ---- ship status signs ----

template <GlyphFn G, uint32_t Colour> void StatusSign(const TextureEntry& tex, Picture& out) {
    // The glyph canvas is two pixels smaller each way and pasted at 1, 1, which leaves a clear
    // margin of one pixel round the sign. There is no plate: the ground stays transparent.
    Canvas32& c = NewCanvas(tex, out);
    Canvas32 g(tex.width - 2, tex.height - 2, 0);
    G(Pen{g, g.Width(), g.Height(), Colour});
    Outline(g, kInk);
    c.Paste(g, 1, 1);
}

void GlyphSwords(const Pen& p) {
    p.Poly({{2, 4}, {4, 2}, {18, 16}, {16, 18}});
    p.Poly({{16, 2}, {18, 4}, {4, 18}, {2, 16}});
}
void GlyphPennant(const Pen& p) {
    p.Box(3, 1, 2, 18);
    p.Poly({{5, 2}, {18, 6}, {5, 10}});
}
void GlyphSkull(const Pen& p) {
    p.Disc(10, 8, 7);
    p.Box(6, 13, 8, 5);
    // The eyes are ink, not holes, so they stay dark whatever the sign is laid on.
    FillCircle(p.c, p.P(7, 8), std::max(1, 2 * p.w / 20), kInk);
    FillCircle(p.c, p.P(13, 8), std::max(1, 2 * p.w / 20), kInk);
}
void GlyphCoin(const Pen& p) {
    p.Disc(10, 10, 8);
    OutlineCircle(p.c, p.P(10, 10), 5 * p.w / 20, kBrassDark);
}
void GlyphShield(const Pen& p) {
    p.Poly({{3, 2}, {17, 2}, {17, 10}, {10, 19}, {3, 10}});
    p.Line(3, 8, 17, 8, kBrassLight);
}
void GlyphNoEntry(const Pen& p) {
    p.Disc(10, 10, 9);
    // The extra row centres the bar on the disc: at 20 x 20 it covers rows 8 to 12, two on either
    // side of row 10.
    FillRect(p.c, {p.w / 5, p.h * 2 / 5, p.w * 3 / 5, p.h / 5 + 1}, 0xFFFFFFFF);
}

// ---- parchments ----

// The tile texture: 0..3 the frame's corner pieces, 4..38 the tiles of a dialog's map.
// Framed maps take their top and bottom rows from 4..8 and 25..29, plain ones from 9..13 and
// 20..24; both share the side tiles 14..19 and the inner tiles 30..38.
void DialogTiles(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const int t = tex.width;
    constexpr int kRim = 6;  // the soft rim, as wide as the dialogs' AlphaPixels
    for (int f = 0; f < tex.frames; ++f) {
        const Rect r = FrameOf(tex, f);
        if (f < 4) {
            // A brass corner curl on clear ground, its point at the outer corner.
            const bool right = f == 1 || f == 3, bottom = f >= 2;
            // Mirrors the top-left corner's coordinates for the other three, so the curl is
            // described once. With t = 32, the point 2, 2 becomes 29, 29 in frame 3.
            const auto at = [&](int x, int y) {
                return Point{r.x + (right ? t - 1 - x : x), r.y + (bottom ? t - 1 - y : y)};
            };
            FillPolygon(c, {at(2, 2), at(t - 4, 2), at(t - 4, 7), at(7, 7), at(7, t - 4), at(2, t - 4)},
                        kBrass);
            OutlinePolygon(c, {at(2, 2), at(t - 4, 2), at(t - 4, 7), at(7, 7), at(7, t - 4), at(2, t - 4)},
                           kInk);
            FillCircle(c, at(12, 12), 3, kSeal);
            OutlineCircle(c, at(12, 12), 3, kInk);
            // The corner pieces have no paper; everything below is for the map's tiles alone.
            continue;
        }
        // The remainder gives five noise seeds in turn, so frames 4, 9 and 14 share one ground
        // while the fibres below still differ by frame.
        ValueNoise(c, r, SeedFromName(tex.name) + uint32_t(f % 5), 16, kPaperDark, kPaperLight);
        // A few fibres inside the tile, clear of its edges so that tiles meet without seams.
        uint32_t s = SeedFromName(tex.name) * uint32_t(f + 1);
        for (int k = 0; k < 3; ++k) {
            s = s * 1103515245u + 12345u;
            // With t = 32, x runs from 4 to 23 and y from 4 to 27. The fibre is five pixels long
            // and drops by at most one, so it ends no further than 28 either way. The tile must be
            // wider than 12 pixels, or the remainder has no valid divisor.
            const int x = 4 + int((s >> 16) % uint32_t(t - 12));
            const int y = 4 + int((s >> 8) % uint32_t(t - 8));
            DrawLine(c, {r.x + x, r.y + y}, {r.x + x + 5, r.y + y + (k % 2)}, 0xFFC8B080);
        }
        const bool framed = (f >= 4 && f <= 8) || (f >= 25 && f <= 29);
        const bool top = (f >= 4 && f <= 13);
        const bool bottomRow = (f >= 20 && f <= 29);
        // Frames 4, 9, 20 and 25 each begin a row of five and 14 to 16 are the left side tiles.
        // The inner tiles 30 to 38 match none of these tests, so they get no rim and stay opaque.
        const bool left = f == 4 || f == 9 || f == 20 || f == 25 || (f >= 14 && f <= 16);
        const bool rightSide = f == 8 || f == 13 || f == 24 || f == 29 || (f >= 17 && f <= 19);
        // Soft rims on the outer sides: the alpha falls to nothing at the edge.
        for (int y = 0; y < t; ++y)
            for (int x = 0; x < t; ++x) {
                // The distance to the nearest soft edge, starting at the rim's width. A corner
                // tile takes the smaller of its two distances, so both fades meet there without a
                // step.
                int d = kRim;
                if (left)
                    d = std::min(d, x);
                if (rightSide)
                    d = std::min(d, t - 1 - x);
                // Framed rows keep their paper solid at the top or bottom, where the double rule
                // runs; they still fade at the left and right.
                if (!framed && top)
                    d = std::min(d, y);
                if (!framed && bottomRow)
                    d = std::min(d, t - 1 - y);
                if (d >= kRim)
                    continue;
                // Towards the edge the paper turns browner as well as thinner. At d = 0 the mix is
                // 160 and the alpha 40; at d = 5 they are 60 and 40 + 1075 / 6 = 219, and from 6
                // on the paper is left as it is.
                const uint32_t p = MixArgb(c.Get(r.x + x, r.y + y), 0xFF8A6A40, 160 - d * 20);
                const uint32_t a = uint32_t(40 + d * 215 / kRim);
                // The pixel is replaced, not blended: the tile itself has to hold the lower alpha
                // so that whatever lies behind the dialog can show through.
                c.Plot(r.x + x, r.y + y, (a << 24) | (p & 0xFFFFFF));
            }
        // Framed rows carry a brown double rule on their outer side.
        if (framed) {
            // The bottom rows mirror the top ones: with t = 32 the rules lie at 3 and 6, or at 28
            // and 25, the darker one always outside. Being drawn after the rims, they stay opaque
            // right to the tile's side and join those of the next tile.
            const int y0 = top ? 3 : t - 4;
            const int y1 = top ? 6 : t - 7;
            DrawLine(c, {r.x, r.y + y0}, {r.x + t - 1, r.y + y0}, 0xFF6A4A28);
            DrawLine(c, {r.x, r.y + y1}, {r.x + t - 1, r.y + y1}, 0xFF9A7A48);
        }
    }
}

void ShadowRight(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    // One column at a time in black, with alpha falling in even steps from 0x70 at the left. A
    // width of 8 gives 112, 98, 84 and so on down to 14.
    for (int x = 0; x < tex.width; ++x)
        FillRect(c, {x, 0, 1, tex.height}, uint32_t(0x70 - x * 0x70 / tex.width) << 24);
}

void ShadowBottom(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    for (int y = 0; y < tex.height; ++y)
        FillRect(c, {0, y, tex.width, 1}, uint32_t(0x70 - y * 0x70 / tex.height) << 24);
}

// A faint drawing in brown ink for a dialog's top-left corner: a rose and a coast line.
void Drawing(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const int w = tex.width, h = tex.height;
    // Alpha 0x60 lets the parchment show through the lines, and the ground between them stays
    // clear.
    const uint32_t ink = 0x60603A18;
    const Point m{w / 3, h / 3};
    const int r = std::min(w, h) / 4;
    OutlineCircle(c, m, r, ink);
    DrawLine(c, {m.x, m.y - r - 6}, {m.x, m.y + r + 6}, ink);
    DrawLine(c, {m.x - r - 6, m.y}, {m.x + r + 6, m.y}, ink);
    for (int x = 0; x < w - 1; ++x) {
        // The coast moves in steps of six pixels: one above the line, on it, one below, then back
        // to the start at x = 18.
        const int y = h * 3 / 4 + ((x / 6) % 3) - 1;
        c.Blend(x, y, ink);
    }
}

void Wax(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const Point m{tex.width / 2, tex.height / 2};
    const int r = std::min(tex.width, tex.height) / 2 - 1;
    // An uneven blob: a ring of overlapping drops around a disc.
    for (int k = 0; k < 12; ++k) {
        static constexpr int dx[12] = {0, 50, 87, 100, 87, 50, 0, -50, -87, -100, -87, -50};
        static constexpr int dy[12] = {-100, -87, -50, 0, 50, 87, 100, 87, 50, 0, -50, -87};
        // The tables hold hundredths of the ring's radius at every 30 degrees, clockwise from the
        // top. The drops have radii of 4 and 5 in turn, which makes the edge uneven. At a size of
        // 32, r is 15 and the drops sit 11 from the middle, reaching 15 or 16.
        FillCircle(c, {m.x + dx[k] * (r - 4) / 100, m.y + dy[k] * (r - 4) / 100}, 4 + k % 2, kSeal);
    }
    FillCircle(c, m, r - 3, kSeal);
    // A dark ring with a lighter one just inside it reads as a groove pressed into the wax.
    OutlineCircle(c, m, r - 8, 0xFF701810);
    OutlineCircle(c, m, r - 9, 0xFFD05040);
}

// A town's seal: the wax with the town's emblem pressed in. The town's number is the last
// digits of the texture's name; five emblems, each with one to four dots under it.
void TownSeal(const TextureEntry& tex, Picture& out) {
    // Wax makes the canvas, so it must run before the reference below is taken.
    Wax(tex, out);
    Canvas32& c = *out.c32;
    // Finds where the trailing digits begin. A name ending in "seal12" gives 12. A name without
    // digits at its end gives its own length, and so town 0. If the name is all digits, nothing is
    // found, and adding one to npos wraps to 0, so the whole name is read.
    const size_t digits = tex.name.find_last_not_of("0123456789") + 1;
    const int town = digits < tex.name.size() ? std::atoi(tex.name.c_str() + digits) : 0;
    const int w = tex.width, h = tex.height;
    constexpr uint32_t kPressed = 0xFF6A140C;
    Canvas32 emblem(w, h, 0);
    const Pen p{emblem, w, h, kPressed};
    // Emblem and dots together tell the towns apart: town 12 gets emblem 2, the ship, with 12 / 5
    // + 1 = 3 dots. Numbers 0 to 19 are all different; from 20 on the dots stay at four and seals
    // repeat.
    switch (town % 5) {
    case 0:  // a tower
        p.Poly({{7, 7}, {13, 7}, {13, 13}, {7, 13}});
        p.Poly({{6, 5}, {8, 5}, {8, 7}, {6, 7}});
        p.Poly({{9, 5}, {11, 5}, {11, 7}, {9, 7}});
        p.Poly({{12, 5}, {14, 5}, {14, 7}, {12, 7}});
        break;
    case 1:  // a key
        p.Disc(7, 8, 2);
        p.Box(8, 7, 7, 2);
        p.Box(13, 9, 2, 3);
        break;
    case 2: {  // a ship, smaller than on the buttons
        // A canvas three fifths of the size shrinks the whole glyph, as the pen scales to whatever
        // canvas it is given. It is pasted two pixels above the middle to keep clear of the dots.
        Canvas32 ship(w * 3 / 5, h * 3 / 5, 0);
        GlyphShip(Pen{ship, ship.Width(), ship.Height(), kPressed});
        emblem.Paste(ship, w / 5, h / 5 - 2);
        break;
    }
    case 3:  // a cross
        p.Box(9, 5, 2, 9);
        p.Box(6, 8, 8, 2);
        break;
    default:  // a star
        p.Poly({{10, 4}, {12, 9}, {16, 9}, {12, 11}, {14, 15}, {10, 12}, {6, 15}, {8, 11}, {4, 9}, {8, 9}});
        break;
    }
    // The dots are four pixels apart from a fixed start, so four of them lie at -6, -2, 2 and 6
    // around the middle, while fewer leave the right side empty.
    for (int k = 0; k <= town / 5 && k < 4; ++k)
        FillCircle(emblem, {w / 2 - 6 + 4 * k, h * 3 / 4}, 1, kPressed);
    // The emblem is copied only onto fully opaque wax, so a shape that reaches past the blob is
    // cut off at its edge instead of standing on clear ground.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (emblem.Get(x, y) && (c.Get(x, y) >> 24) == 0xFF)
                c.Plot(x, y, emblem.Get(x, y));
}

void ScrollTrack(const TextureEntry& tex, Picture& out) {
    // Every row of the track is the same, so copies set one below the other join without a seam.
    Canvas32& c = NewCanvas(tex, out, 0xFFC8B080);
    DrawLine(c, {0, 0}, {0, tex.height - 1}, 0xFF8A6A40);
    DrawLine(c, {tex.width - 1, 0}, {tex.width - 1, tex.height - 1}, 0xFFF0E0C0);
    DrawLine(c, {tex.width / 2, 0}, {tex.width / 2, tex.height - 1}, 0xFFB09868);
}

void GlyphUp(const Pen& p) { p.Poly({{3, 14}, {17, 14}, {10, 5}}); }
void GlyphDown(const Pen& p) { p.Poly({{3, 6}, {17, 6}, {10, 15}}); }
void GlyphGrip(const Pen& p) {
    for (int y : {7, 10, 13})
        p.Line(4, y, 16, y, p.colour);
}
void GlyphCross(const Pen& p) {
    p.Poly({{4, 6}, {6, 4}, {16, 14}, {14, 16}});
    p.Poly({{14, 4}, {16, 6}, {6, 16}, {4, 14}});
}

// The template buttons of dialogs and parchments: a plain plate (the caption is drawn on it)
// with a brass rule below the caption's place.
void TemplateButton(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    for (int f = 0; f < tex.frames; ++f) {
        const Rect r = FrameOf(tex, f);
        Plate(c, r, f);
        // On a button of 24 pixels or less the rule would shrink to a stub, as it stops six pixels
        // short of either side. The first frame is the disabled one and draws the rule in its
        // grey.
        if (r.w > 24)
            DrawLine(c, {r.x + 6, r.y + r.h - 5}, {r.x + r.w - 7, r.y + r.h - 5},
                     f == 0 ? kLooks[0].glyph : MixArgb(kBrassDark, kBrass, 128));
    }
}

// ---- side menus ----

void MenuParchment(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const Rect r{0, 0, tex.width, tex.height};
    ValueNoise(c, r, SeedFromName(tex.name), 18, kPaperDark, kPaperLight);
    Bevel(c, r, 2, 0xFFF4E8C8, 0xFFA88A58);
    OutlineRect(c, r, 0xFF6A4A28);
}

void MenuBackground(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    Wood(c, {0, 0, tex.width, tex.height}, SeedFromName(tex.name));
    Trim(c, {0, 0, tex.width, tex.height});
    // Only a third of the shorter side as radius, so that a wide border of bare wood remains.
    Rose(c, {tex.width / 2, tex.height / 2}, std::min(tex.width, tex.height) / 3);
}

void MenuShadow(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    // Darkest under the row button, fading out downwards.
    for (int y = 0; y < tex.height; ++y) {
        // At a height of 52 the alpha goes from 0x90, which is 144, on the first row to 144 / 52 =
        // 2 on the last. It must be unsigned before the shift below, since 0x90 moved up by 24
        // bits does not fit a signed int.
        const uint32_t a = uint32_t(0x90 * (tex.height - y) / tex.height);
        FillRect(c, {0, y, tex.width, 1}, a << 24);
    }
}

void MenuSeparator(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const int mid = tex.height / 2;
    DrawLine(c, {0, mid - 1}, {tex.width - 1, mid - 1}, kBrassDark);
    DrawLine(c, {0, mid}, {tex.width - 1, mid}, kBrass);
    // The radius is half the height, so the stud spans the separator, and it hides the two lines
    // where they cross the middle.
    FillCircle(c, {tex.width / 2, mid}, std::max(1, tex.height / 2), kBrassLight);
}
}  // namespace

void AddGameScreenRecipes(std::map<std::string, RecipeFn>& recipes) {
    // The recipes above are local to this source, so this table is the only way to reach them: a
    // new one needs an entry here. The same glyph may serve several names, as the hammer does for
    // a button and a status sign.
    const std::pair<const char*, RecipeFn> entries[] = {
        {"gs-top-left", &TopLeft},
        {"gs-top-right", &TopRight},
        {"gs-vertical-bar", &VerticalBar},
        {"gs-horizontal-bar", &HorizontalBar},
        {"gs-bottom-right", &BottomRight},
        {"gs-map-edge", &MapEdge},
        {"gs-btn-anchor", &IconButton<&GlyphAnchor>},
        {"gs-btn-ship", &IconButton<&GlyphShip>},
        {"gs-btn-convoy-anchor", &IconButton<&GlyphConvoyAnchor>},
        {"gs-btn-convoy", &IconButton<&GlyphConvoy>},
        {"gs-btn-house", &IconButton<&GlyphHouse>},
        {"gs-btn-people", &IconButton<&GlyphPeople>},
        {"gs-btn-forward", &IconButton<&GlyphForward>},
        {"gs-btn-letter", &IconButton<&GlyphLetter>},
        {"gs-btn-options", &IconButton<&GlyphOptions>},
        {"gs-btn-next-player", &IconButton<&GlyphNextPlayer>},
        {"gs-btn-hammer", &IconButton<&GlyphHammer>},
        {"gs-btn-see-town", &IconButton<&GlyphSeeTown>},
        {"gs-btn-town-quit", &IconButton<&GlyphTownQuit>},
        {"gs-btn-list", &IconButton<&GlyphList>},
        {"gs-news", &News},
        {"gs-status-war", &StatusSign<&GlyphSwords, 0xFFC0C0C8>},
        {"gs-status-convoy", &StatusSign<&GlyphPennant, 0xFF3A6AC0>},
        {"gs-status-pirate", &StatusSign<&GlyphSkull, 0xFFF0F0E8>},
        {"gs-status-offered", &StatusSign<&GlyphCoin, 0xFFE3B341>},
        {"gs-status-guild", &StatusSign<&GlyphShield, 0xFF2A5A9A>},
        {"gs-status-repair", &StatusSign<&GlyphHammer, 0xFFB08850>},
        {"gs-status-laid-up", &StatusSign<&GlyphNoEntry, 0xFFC03020>},
        {"pm-tiles", &DialogTiles},
        {"pm-shadow-right", &ShadowRight},
        {"pm-shadow-bottom", &ShadowBottom},
        {"pm-drawing", &Drawing},
        {"pm-wax", &Wax},
        {"pm-town-seal", &TownSeal},
        {"pm-scroll-track", &ScrollTrack},
        {"pm-scroll-up", &IconButton<&GlyphUp>},
        {"pm-scroll-down", &IconButton<&GlyphDown>},
        {"pm-scroll-thumb", &IconButton<&GlyphGrip>},
        {"pm-button", &TemplateButton},
        {"pm-close", &IconButton<&GlyphCross>},
        {"sm-parchment", &MenuParchment},
        {"sm-background", &MenuBackground},
        {"sm-shadow", &MenuShadow},
        {"sm-separator", &MenuSeparator},
    };
    // emplace leaves a name that is already in the map alone, so the recipe added first wins and
    // no error is raised.
    for (const auto& [name, fn] : entries)
        recipes.emplace(name, fn);
}

// ---- the collections' frames ----

void DrawMoneyFrame(Canvas32& c, bool rising, int frame, int frames) {
    const int w = c.Width(), h = c.Height();
    // A stack of coins and an arrow that moves up (or down) frame by frame.
    for (int k = 0; k < 3; ++k) {
        // The coins are 6 high but only 5 apart, so neighbours share one outline row and read as a
        // stack.
        const Rect coin{3, h - 8 - k * 5, w / 2, 6};
        FillRect(c, coin, 0xFFE3B341);
        OutlineRect(c, coin, kBrassDark);
    }
    const int travel = h / 3;
    // The first frame has step 0 and the last the full travel. With h = 32 and four frames the
    // steps are 0, 3, 6 and 10. A single frame stays at 0, which also avoids dividing by zero.
    const int step = frames > 1 ? travel * frame / (frames - 1) : 0;
    const int cx = w * 3 / 4;
    const uint32_t colour = rising ? 0xFF2E8A3A : 0xFFB02A20;
    // With h = 32 a rising arrow's tip goes from 16 up to 6 and a falling one's from 8 down to 18.
    // The head reaches six pixels beyond tip.
    const int tip = rising ? h / 2 - step : h / 4 + step;
    const int dir = rising ? 1 : -1;
    // The shaft trails behind the tip, so for a falling arrow it begins 12 pixels above. The
    // rectangle needs its upper edge, hence the smaller of the two.
    FillRect(c, {cx - 2, std::min(tip, tip + dir * 12), 5, 12}, colour);
    FillPolygon(c, {{cx - 6, tip + dir * 2}, {cx + 6, tip + dir * 2}, {cx, tip - dir * 6}}, colour);
    Outline(c, kInk);
}

void DrawDayFrame(Canvas32& c, int frame, int frames) {
    const int w = c.Width(), h = c.Height();
    // The sky from dawn to night, the sun (then the moon) along an arc.
    const int light = frames > 1 ? 256 - std::abs(2 * frame - (frames - 1)) * 256 / (frames - 1) : 256;
    // light is 0 on the first and last frame and highest in the middle: with eight frames it is
    // 220 on frames 3 and 4. So both ends show the dark pair of colours and the middle nearly the
    // full blue.
    Gradient(c, {1, 1, w - 2, h - 2}, MixArgb(0xFF101A30, 0xFF5A90C8, light),
             MixArgb(0xFF203050, 0xFFB8D8F0, light), true);
    OutlineRect(c, {0, 0, w, h}, kInk);
    const int x = 4 + (w - 8) * frame / std::max(1, frames - 1);
    // How far the disc sinks below the top of its path, growing with the distance from the middle.
    // In a picture of 32 x 32, x = 4 gives 24 * 10 / 32 = 7 and x = 16 gives 0, so the disc starts
    // at y 17 and peaks at 10.
    const int arc = std::abs(2 * x - w) * (h / 3) / w;
    // The last two frames show the moon, whatever the number of frames.
    const bool night = frame >= frames - 2;
    FillCircle(c, {x, h / 3 + arc}, 5, night ? 0xFFE8E8D0 : 0xFFFFD040);
    OutlineCircle(c, {x, h / 3 + arc}, 5, kInk);
    FillRect(c, {1, h * 3 / 4, w - 2, h / 4 - 1}, 0xFF2E5A2A);
}

void DrawDayChangeFrame(Canvas32& c, int frame, int frames) {
    const int w = c.Width(), h = c.Height();
    // A calendar leaf turning over.
    FillRect(c, {2, 4, w - 4, h - 6}, 0xFFF4ECD8);
    OutlineRect(c, {2, 4, w - 4, h - 6}, kInk);
    FillRect(c, {2, 4, w - 4, 7}, kSeal);
    // The folded corner shrinks from frame to frame: with h = 32 and four frames it measures 22,
    // 16, 11 and 5 pixels. It never reaches 0, so the last frame still shows a small fold.
    const int fold = (h - 10) * (frames - frame) / std::max(1, frames);
    FillPolygon(c, {{w - 3, h - 3}, {w - 3, h - 3 - fold}, {w - 3 - fold, h - 3}}, 0xFFC8B890);
    OutlinePolygon(c, {{w - 3, h - 3}, {w - 3, h - 3 - fold}, {w - 3 - fold, h - 3}}, kInk);
    for (int y = 15; y < h - 6; y += 4)
        DrawLine(c, {6, y}, {w - 10, y}, 0xFF9A8A70);
}

void DrawMenuRowFrame(Canvas32& c, int frame, int frames) {
    const int w = c.Width(), h = c.Height();
    // The seed is fixed, so the grain is the same in all frames and only the rope seems to move.
    Wood(c, {0, 0, w, h}, 0x5EED5u);
    Trim(c, {0, 0, w, h});
    // A rope running along the bar: its twists move on each frame.
    const int period = 12;
    // The frames split one period evenly: six frames give offsets of 0, 2, 4, 6, 8 and 10. The
    // next would be 12, a full twist, which looks like the first frame, so the loop has no jump.
    const int offset = frames > 0 ? period * frame / frames : 0;
    for (int x = 3 - period + offset; x < w - 3; x += period)
        FillPolygon(c, {{x, h / 2 + 3}, {x + 6, h / 2 - 3}, {x + 10, h / 2 - 3}, {x + 4, h / 2 + 3}}, kBrass);
    // The rope starts a whole period early and runs past the right end to leave no gap at any
    // offset. These caps go on last to cover the cut twists at both ends.
    FillRect(c, {0, 0, 3, h}, kBrassDark);
    FillRect(c, {w - 3, 0, 3, h}, kBrassDark);
}

void DrawInitialPlate(Canvas32& c, int letter) {
    const int w = c.Width(), h = c.Height();
    const uint32_t grounds[3] = {0xFF7A1E18, 0xFF1E3A6A, 0xFF2A5A2A};
    // The three grounds take turns, so letters 0, 3 and 6 share the red one. letter must not be
    // negative, as it is used as an index. The letter itself is not drawn here.
    FillRect(c, {0, 0, w, h}, grounds[letter % 3]);
    OutlineRect(c, {0, 0, w, h}, kBrassDark);
    OutlineRect(c, {2, 2, w - 4, h - 4}, kBrass);
    // Small leaves in the corners.
    for (const Point& p : {Point{5, 5}, Point{w - 6, 5}, Point{5, h - 6}, Point{w - 6, h - 6}})
        FillCircle(c, p, 1, kBrassLight);
}

// Follows IconButton and LayGlyph step by step, but takes the painter at run time and hands it the
// bare canvas and a colour instead of a Pen. A change to the inset, pressed shift, outline or
// shadow there has to be made here too, or the two kinds of button will no longer match.
void DrawKitIconButton(const TextureEntry& tex, Picture& out, IconPainter painter) {
    Canvas32& c = NewCanvas(tex, out);
    for (int f = 0; f < tex.frames; ++f) {
        const Rect r = FrameOf(tex, f);
        Plate(c, r, f);
        const int inset = std::min(r.w, r.h) / 8 + 1;
        const int shift = f % 4 == 2 ? 1 : 0;
        Canvas32 g(r.w - 2 * inset, r.h - 2 * inset, 0);
        painter(g, kLooks[f % 4].glyph);
        Outline(g, kInk);
        DropShadow(g, 1, 1, 0x80000000);
        for (int y = 0; y < g.Height(); ++y)
            for (int x = 0; x < g.Width(); ++x)
                c.Blend(r.x + inset + x + shift, r.y + inset + y + shift, g.Get(x, y));
    }
}
