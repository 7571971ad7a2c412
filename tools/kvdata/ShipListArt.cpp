// The ship list's pictures. Shapes are drawn three times larger and averaged down, with every
// coordinate a whole number of big pixels, so that two builds give the same bytes. The buttons
// are the wooden plates of the ship menu's buttons, one per state (disabled, neutral, pressed,
// hover), with a glyph in brass.
#include "ShipListArt.h"

#include "BigDrawing.h"

#include <algorithm>

namespace {
constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kWood = 0xFF5C3C22;
constexpr uint32_t kWoodLight = 0xFF8A6038;
constexpr uint32_t kWoodDark = 0xFF3A2616;
constexpr uint32_t kBrassLight = 0xFFF0D490;
constexpr uint32_t kIron = 0xFF4A4A50;
constexpr uint32_t kRed = 0xFFC03028;

using Big = BigDrawing;

// Blends a glyph drawn at its own size, outlined in ink, onto the canvas at (x, y).
template <class Draw> void Lay(Canvas32& c, int x, int y, int w, int h, Draw draw) {
    Big b(w, h);
    draw(b, double(w), double(h));
    Canvas32 g = b.Resolve();
    Outline(g, kInk);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            c.Blend(x + i, y + j, g.Get(i, j));
}

// A hull on its stocks: keel, ribs and a prop under the bow.
void BuildGlyph(Big& s, double w, double h) {
    s.Box(w * 0.05, h * 0.86, w * 0.9, h * 0.1, kWoodDark);
    s.Poly({{w * 0.08, h * 0.45}, {w * 0.92, h * 0.45}, {w * 0.76, h * 0.8}, {w * 0.24, h * 0.8}},
           0xFFB27C3C);
    for (double k : {0.3, 0.45, 0.6, 0.75})
        s.Box(w * k - 0.5, h * 0.2, 1.2, h * 0.28, kWood);
    s.Box(w * 0.2, h * 0.8, 1.2, h * 0.08, kWood);
    s.Box(w * 0.75, h * 0.8, 1.2, h * 0.08, kWood);
}

void StatusBuild(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, 0);
    for (int f = 0; f < tex.frames; ++f)
        Lay(*out.c32, f * tex.width, 0, tex.width, tex.height, BuildGlyph);
}

// ---- buttons ----

struct Look {
    uint32_t top, bottom, light, dark;
};
constexpr uint32_t kDisabledTint = 0xFF908880;
constexpr Look kLooks[4] = {
    {0xFF5A524A, 0xFF48403A, 0xFF7A726A, 0xFF28221E},
    {kWoodLight, kWood, 0xFFB08850, 0xFF2A1A0C},
    {0xFF4A3018, kWood, 0xFF2A1A0C, 0xFFB08850},
    {0xFF946A40, 0xFF704A2A, 0xFFD8B070, 0xFF2A1A0C},
};

using Glyph = void (*)(Big&, double, double, uint32_t);

template <Glyph G> void PlateButton(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, 0);
    Canvas32& c = *out.c32;
    for (int f = 0; f < tex.frames; ++f) {
        const Rect r{f * tex.width, 0, tex.width, tex.height};
        const Look& look = kLooks[f % 4];
        Gradient(c, r, look.top, look.bottom, true);
        Bevel(c, r, 1, look.light, look.dark);
        OutlineRect(c, r, kInk);
        const int shift = f % 4 == 2 ? 1 : 0;
        const uint32_t tint = f % 4 == 0 ? kDisabledTint : f % 4 == 3 ? 0xFFFFF4C8 : kBrassLight;
        Lay(c, r.x + 2 + shift, 2 + shift, r.w - 4, r.h - 4,
            [&](Big& s, double w, double h) { G(s, w, h, tint); });
    }
}

// A red cross: the sunk ship leaves the fleet.
void Cross(Big& s, double w, double h, uint32_t t) {
    const uint32_t red = t == kDisabledTint ? t : kRed;
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.42;
    s.Poly({{cx - r, cy - r + 1.5}, {cx - r + 1.5, cy - r}, {cx + r, cy + r - 1.5}, {cx + r - 1.5, cy + r}},
           red);
    s.Poly({{cx + r - 1.5, cy - r}, {cx + r, cy - r + 1.5}, {cx - r + 1.5, cy + r}, {cx - r, cy + r - 1.5}},
           red);
}

// An arrow pointing right: go to the ship.
void Arrow(Big& s, double w, double h, uint32_t t) {
    s.Box(w * 0.12, h * 0.38, w * 0.45, h * 0.24, t);
    s.Poly({{w * 0.52, h * 0.1}, {w * 0.9, h * 0.5}, {w * 0.52, h * 0.9}}, t);
}

// A sailor and a cannon: the crew and weapons view.
void CrewWeapons(Big& s, double w, double h, uint32_t t) {
    s.Disc(w * 0.2, h * 0.2, h * 0.16, 0xFFE8C8A0);
    s.Poly({{w * 0.06, h}, {w * 0.1, h * 0.42}, {w * 0.3, h * 0.42}, {w * 0.34, h}}, 0xFF3A5A8A);
    s.Box(w * 0.45, h * 0.42, w * 0.45, h * 0.24, kIron);
    s.Box(w * 0.86, h * 0.36, w * 0.08, h * 0.36, kIron);
    s.Disc(w * 0.55, h * 0.78, h * 0.14, t);
    s.Disc(w * 0.8, h * 0.78, h * 0.14, t);
}

// A bale and a coin stack: the load and value view.
void LoadValue(Big& s, double w, double h, uint32_t t) {
    s.Poly({{w * 0.06, h * 0.3}, {w * 0.42, h * 0.2}, {w * 0.42, h * 0.9}, {w * 0.06, h * 0.96}}, 0xFFC8B078);
    s.Box(w * 0.22, h * 0.22, w * 0.05, h * 0.72, kWood);
    for (int k = 0; k < 3; ++k)
        s.Box(w * 0.55, h * (0.72 - k * 0.24), w * 0.38, h * 0.2, k % 2 ? t : 0xFFC8A050);
}
}  // namespace

void AddShipListRecipes(std::map<std::string, RecipeFn>& recipes) {
    recipes.emplace("sl-status-build", &StatusBuild);
    recipes.emplace("sl-btn-delete", &PlateButton<&Cross>);
    recipes.emplace("sl-btn-goto", &PlateButton<&Arrow>);
    recipes.emplace("sl-btn-crew-weapons", &PlateButton<&CrewWeapons>);
    recipes.emplace("sl-btn-load-value", &PlateButton<&LoadValue>);
}
