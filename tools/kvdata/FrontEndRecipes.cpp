// The front end's recipes: the widget kit every front-end screen reuses (four-state buttons,
// arrows, toggles, slider pieces, the text-box background, the scroll bar), the three signs of
// the text layout, the screens' backgrounds and the credits' emblems. Widgets in four states
// lie side by side in the order disabled, neutral, pressed, hover.
#include "FrontEndRecipes.h"

#include <algorithm>

namespace {
constexpr uint32_t kNight = 0xFF101A2A;
constexpr uint32_t kDeep = 0xFF1C2C44;
constexpr uint32_t kBrass = 0xFFC8A050;
constexpr uint32_t kBrassLight = 0xFFF0D490;
constexpr uint32_t kBrassDark = 0xFF6A5020;
constexpr uint32_t kInk = 0xFF0C0C10;
constexpr uint32_t kParchment = 0xFFE8DDBE;

// Face, light edge and dark edge of a widget in each of the four states.
struct StateLook {
    uint32_t top, bottom, light, dark, mark;
};
constexpr StateLook kLooks[4] = {
    {0xFF3A3C44, 0xFF2A2C32, 0xFF55585F, 0xFF15161A, 0xFF7A7C82},   // disabled
    {0xFF2E4A6E, 0xFF1C3050, 0xFF6A8AB4, 0xFF0A1424, kBrassLight},  // neutral
    {0xFF16263E, 0xFF22385A, 0xFF0A1424, 0xFF5A7AA4, kBrass},       // pressed
    {0xFF3E6494, 0xFF284470, 0xFF9AB8E0, 0xFF0A1424, 0xFFFFFFFF},   // hover
};

Canvas32& NewCanvas(const TextureEntry& tex, Picture& out, uint32_t fill = 0) {
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, fill);
    return *out.c32;
}

Rect FrameOf(const TextureEntry& tex, int f) { return {f * tex.width, 0, tex.width, tex.height}; }

// A raised plate in the state's look; pressed plates are sunk (their bevel turned round).
void Plate(Canvas32& c, Rect r, int state) {
    const StateLook& look = kLooks[state % 4];
    Gradient(c, r, look.top, look.bottom, true);
    Bevel(c, r, 2, look.light, look.dark);
    OutlineRect(c, r, kInk);
}

void Button(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    for (int f = 0; f < tex.frames; ++f) {
        const Rect r = FrameOf(tex, f);
        Plate(c, r, f);
        // A thin brass line under the caption's place.
        const uint32_t line = f == 0 ? kLooks[0].mark : MixArgb(kBrassDark, kBrass, 128);
        DrawLine(c, {r.x + 8, r.y + r.h - 6}, {r.x + r.w - 9, r.y + r.h - 6}, line);
    }
}

// A small glyph in each state's frame: the polygons are given for the frame at 0, 0.
void Glyph(const TextureEntry& tex, Picture& out, const std::vector<std::vector<Point>>& shapes, bool plate) {
    Canvas32& c = NewCanvas(tex, out);
    for (int f = 0; f < tex.frames; ++f) {
        const Rect r = FrameOf(tex, f);
        if (plate)
            Plate(c, r, f);
        const int dx = r.x + (f % 4 == 2 ? 1 : 0);
        const int dy = f % 4 == 2 ? 1 : 0;
        for (const auto& shape : shapes) {
            std::vector<Point> moved;
            for (const Point& p : shape)
                moved.push_back({p.x * tex.width / 20 + dx, p.y * tex.height / 20 + dy});
            FillPolygon(c, moved, kLooks[f % 4].mark);
            OutlinePolygon(c, moved, kInk);
        }
    }
}

void ArrowLeft(const TextureEntry& tex, Picture& out) {
    Glyph(tex, out, {{{13, 4}, {13, 16}, {5, 10}}}, true);
}
void ArrowRight(const TextureEntry& tex, Picture& out) {
    Glyph(tex, out, {{{7, 4}, {7, 16}, {15, 10}}}, true);
}
void Minus(const TextureEntry& tex, Picture& out) {
    Glyph(tex, out, {{{5, 9}, {15, 9}, {15, 12}, {5, 12}}}, true);
}
void Plus(const TextureEntry& tex, Picture& out) {
    Glyph(tex, out, {{{5, 9}, {15, 9}, {15, 12}, {5, 12}}, {{9, 5}, {12, 5}, {12, 16}, {9, 16}}}, true);
}
void ToggleOff(const TextureEntry& tex, Picture& out) {
    Glyph(tex, out,
          {{{5, 6},
            {7, 4},
            {10, 8},
            {13, 4},
            {15, 6},
            {12, 10},
            {15, 14},
            {13, 16},
            {10, 12},
            {7, 16},
            {5, 14},
            {8, 10}}},
          true);
}
void ToggleOn(const TextureEntry& tex, Picture& out) {
    Glyph(tex, out, {{{4, 10}, {6, 8}, {9, 11}, {14, 4}, {16, 6}, {9, 15}}}, true);
}

// The slider's bar: full (left of the hot spot) in brass, empty (right of it) dark; the bar
// is the middle third of the picture's height, the rest clear.
void SliderBar(const TextureEntry& tex, Picture& out, bool full) {
    Canvas32& c = NewCanvas(tex, out);
    const Rect bar{0, tex.height / 3, tex.width, tex.height - 2 * (tex.height / 3)};
    Gradient(c, bar, full ? kBrassLight : 0xFF2A3240, full ? kBrassDark : 0xFF161A22, true);
    OutlineRect(c, bar, kInk);
}
void SliderFull(const TextureEntry& tex, Picture& out) { SliderBar(tex, out, true); }
void SliderEmpty(const TextureEntry& tex, Picture& out) { SliderBar(tex, out, false); }

void SliderKnob(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    for (int f = 0; f < tex.frames; ++f) {
        const Rect r = FrameOf(tex, f);
        Gradient(c, r, f == 3 ? 0xFFFFF0C0 : kBrassLight, f == 0 ? 0xFF606060 : kBrassDark, false);
        Bevel(c, r, 1, 0xFFFFFFE0, kBrassDark);
        OutlineRect(c, r, kInk);
    }
}

// The groove behind a slider, with a tick every eighth of its length.
void SliderFrame(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const Rect groove{0, 2, tex.width, tex.height - 4};
    FillRect(c, groove, 0x80101820);
    OutlineRect(c, groove, 0xFF506080);
    for (int i = 1; i < 8; ++i) {
        const int x = i * (tex.width - 1) / 8;
        DrawLine(c, {x, 3}, {x, 5}, 0xFF8090B0);
        DrawLine(c, {x, tex.height - 6}, {x, tex.height - 4}, 0xFF8090B0);
    }
}

void TextBox(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const Rect r{0, 0, tex.width, tex.height};
    FillRect(c, r, 0xE0101620);
    Bevel(c, r, 1, 0xFF0A0E16, 0xFF5A6A88);
    OutlineRect(c, r, kInk);
}

void ScrollUp(const TextureEntry& tex, Picture& out) {
    Glyph(tex, out, {{{4, 14}, {16, 14}, {10, 6}}}, true);
}
void ScrollDown(const TextureEntry& tex, Picture& out) {
    Glyph(tex, out, {{{4, 6}, {16, 6}, {10, 14}}}, true);
}
void ScrollThumb(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    for (int f = 0; f < tex.frames; ++f) {
        const Rect r = FrameOf(tex, f);
        Plate(c, r, f);
        for (int k = -1; k <= 1; ++k)
            DrawLine(c, {r.x + 4, r.h / 2 + 3 * k}, {r.x + r.w - 5, r.h / 2 + 3 * k}, kLooks[f].light);
    }
}
void ScrollTrack(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out, 0xFF141C28);
    DrawLine(c, {0, 0}, {0, tex.height - 1}, kInk);
    DrawLine(c, {tex.width - 1, 0}, {tex.width - 1, tex.height - 1}, 0xFF303C50);
    DrawLine(c, {tex.width / 2, 0}, {tex.width / 2, tex.height - 1}, 0xFF202A3A);
}

// The signs of "\C", "\B" and "\L": a coin, a barrel, a crate.
void SignCoin(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const Point m{tex.width / 2, tex.height / 2};
    FillCircle(c, m, tex.width / 2 - 1, kBrass);
    OutlineCircle(c, m, tex.width / 2 - 1, kBrassDark);
    OutlineCircle(c, m, tex.width / 2 - 4, kBrassLight);
}
void SignBarrel(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const int w = tex.width, h = tex.height;
    FillPolygon(c, {{3, 0}, {w - 3, 0}, {w - 1, h / 2}, {w - 3, h}, {3, h}, {1, h / 2}}, 0xFF8A5A2A);
    OutlinePolygon(c, {{3, 0}, {w - 3, 0}, {w - 1, h / 2}, {w - 3, h - 1}, {3, h - 1}, {1, h / 2}},
                   0xFF3A2410);
    for (int y : {3, h - 4})
        DrawLine(c, {2, y}, {w - 3, y}, 0xFF404040);
}
void SignLoad(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const Rect r{1, 2, tex.width - 2, tex.height - 3};
    FillRect(c, r, 0xFFB08850);
    OutlineRect(c, r, 0xFF4A3418);
    DrawLine(c, {r.x, r.y}, {r.x + r.w - 1, r.y + r.h - 1}, 0xFF4A3418);
    DrawLine(c, {r.x + r.w - 1, r.y}, {r.x, r.y + r.h - 1}, 0xFF4A3418);
}

// The backgrounds: a night sea under a lighter sky band, with a brass-framed panel.
void NightSea(Canvas32& c, uint32_t seed) {
    const int w = c.Width(), h = c.Height();
    Gradient(c, {0, 0, w, h / 3}, 0xFF24344C, kDeep, true);
    Gradient(c, {0, h / 3, w, h - h / 3}, kDeep, kNight, true);
    // Faint wave lines.
    uint32_t s = seed;
    for (int y = h / 3 + 12; y < h; y += 14) {
        s = s * 1103515245u + 12345u;
        const int offset = int((s >> 16) % 40u);
        for (int x = -offset; x < w; x += 56)
            DrawLine(c, {x, y}, {x + 22, y}, 0xFF2A3E5C);
    }
}

void FramedPanel(Canvas32& c, Rect r) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            c.Blend(x, y, 0xB0080C14);
    OutlineRect(c, r, kBrassDark);
    OutlineRect(c, {r.x + 2, r.y + 2, r.w - 4, r.h - 4}, kBrass);
}

void OptionsBack(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    NightSea(c, SeedFromName(tex.name));
    FramedPanel(c, {300, 8, 492, 60});
    FramedPanel(c, {300, 124, 492, 346});
    FramedPanel(c, {280, 476, 512, 96});
}

// The new game and details screens: the heading's plate and the panel of the settings rows.
void NewGameBack(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    NightSea(c, SeedFromName(tex.name));
    FramedPanel(c, {400, 4, 392, 52});
    FramedPanel(c, {250, 100, 500, 360});
    FramedPanel(c, {430, 532, 360, 54});
}

// The load screen: the description on the left, the list on the right, the tabs below.
void LoadBack(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    NightSea(c, SeedFromName(tex.name));
    FramedPanel(c, {420, 4, 372, 60});
    FramedPanel(c, {30, 36, 380, 340});
    FramedPanel(c, {418, 126, 344, 384});
    FramedPanel(c, {60, 388, 300, 170});
    FramedPanel(c, {410, 516, 382, 52});
}

// The loading picture: a parchment sheet under the dark caption, with a cog under sail.
void LoadingPicture(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    NightSea(c, SeedFromName(tex.name));
    const Rect sheet{360, 0, 440, 100};
    Gradient(c, sheet, kParchment, 0xFFCFC09A, true);
    Bevel(c, sheet, 2, 0xFFF6EED6, 0xFF8A7A5A);
    OutlineRect(c, sheet, kBrassDark);
    const int x = 400, y = 400, s = 16;
    FillPolygon(c, {{x - 6 * s, y}, {x + 6 * s, y}, {x + 4 * s, y + 2 * s}, {x - 4 * s, y + 2 * s}},
                0xFF3A2818);
    FillRect(c, {x - s / 4, y - 7 * s, s / 2 + 1, 7 * s}, 0xFF2A1C10);
    FillPolygon(
        c, {{x - 3 * s, y - 6 * s}, {x + 3 * s, y - 6 * s}, {x + 5 * s / 2, y - s}, {x - 5 * s / 2, y - s}},
        0xFFB8AC8C);
}

// The mission and campaign screens: the heading, the picture, the list, the description and
// the two buttons each on a panel.
void MissionsBack(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    NightSea(c, SeedFromName(tex.name));
    FramedPanel(c, {420, 4, 372, 52});
    FramedPanel(c, {30, 112, 344, 270});
    FramedPanel(c, {382, 116, 362, 272});
    FramedPanel(c, {30, 386, 714, 118});
    FramedPanel(c, {440, 516, 342, 52});
}

// The game end screen: the heading, the result lines and the ranking table with its OK below.
void GameEndBack(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    NightSea(c, SeedFromName(tex.name));
    FramedPanel(c, {520, 0, 276, 52});
    FramedPanel(c, {60, 72, 680, 56});
    FramedPanel(c, {14, 128, 772, 396});
    FramedPanel(c, {290, 532, 220, 56});
}

void CreditsBack(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    NightSea(c, SeedFromName(tex.name));
}

void MessageBack(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const Rect r{0, 0, tex.width, tex.height};
    Gradient(c, r, 0xF0243652, 0xF0101A2A, true);
    Bevel(c, r, 3, 0xFF6A8AB4, 0xFF060A12);
    OutlineRect(c, r, kInk);
    OutlineRect(c, {6, 6, tex.width - 12, tex.height - 12}, kBrass);
}

// The multiplayer set-up's pages: the connection page (heading, the three choices, the
// connections), the join page's list and the lobbies (description, player rows, personal
// settings, chat).
void NetworkBack(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    NightSea(c, SeedFromName(tex.name));
    FramedPanel(c, {380, 4, 412, 52});
    FramedPanel(c, {390, 98, 232, 164});
    FramedPanel(c, {62, 388, 240, 104});
    FramedPanel(c, {430, 532, 360, 54});
}
void NetworkListBack(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    NightSea(c, SeedFromName(tex.name));
    FramedPanel(c, {380, 4, 412, 52});
    FramedPanel(c, {20, 36, 352, 300});
    FramedPanel(c, {390, 150, 340, 340});
    FramedPanel(c, {430, 532, 360, 54});
}
void LobbyBack(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    NightSea(c, SeedFromName(tex.name));
    FramedPanel(c, {380, 4, 412, 52});
    FramedPanel(c, {20, 36, 352, 300});
    FramedPanel(c, {356, 90, 428, 232});
    FramedPanel(c, {20, 380, 352, 140});
    FramedPanel(c, {356, 326, 428, 208});
    FramedPanel(c, {430, 536, 360, 52});
}
// The overlays: the trader list of a loaded game.
void OverlayBack(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const Rect r{0, 0, tex.width, tex.height};
    Gradient(c, r, 0xF8243652, 0xF8101A2A, true);
    Bevel(c, r, 3, 0xFF6A8AB4, 0xFF060A12);
    OutlineRect(c, r, kInk);
    OutlineRect(c, {6, 6, tex.width - 12, tex.height - 12}, kBrass);
}
// The frame laid over a connection button: thin for the others, bright for the chosen one.
void ConnectionMark(const TextureEntry& tex, Picture& out, uint32_t colour, int thickness) {
    Canvas32& c = NewCanvas(tex, out);
    for (int k = 0; k < thickness; ++k)
        OutlineRect(c, {k, k, tex.width - 2 * k, tex.height - 2 * k}, colour);
}
void ConnectionOther(const TextureEntry& tex, Picture& out) { ConnectionMark(tex, out, kBrassDark, 1); }
void ConnectionChosen(const TextureEntry& tex, Picture& out) { ConnectionMark(tex, out, 0xFFF16800, 3); }
// A player row's button: a plus for an empty seat, a figure for a taken one.
void RowEmpty(const TextureEntry& tex, Picture& out) {
    Glyph(tex, out,
          {{{9, 4},
            {11, 4},
            {11, 9},
            {16, 9},
            {16, 11},
            {11, 11},
            {11, 16},
            {9, 16},
            {9, 11},
            {4, 11},
            {4, 9},
            {9, 9}}},
          true);
}
void RowTaken(const TextureEntry& tex, Picture& out) {
    Glyph(tex, out,
          {{{8, 3}, {12, 3}, {13, 7}, {12, 9}, {8, 9}, {7, 7}}, {{5, 17}, {7, 11}, {13, 11}, {15, 17}}},
          true);
}

// The credits' emblems: a cog under sail, a compass rose, a wave.
void EmblemShip(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const int w = tex.width, h = tex.height;
    FillPolygon(c, {{w / 8, h * 5 / 8}, {w * 7 / 8, h * 5 / 8}, {w * 3 / 4, h * 7 / 8}, {w / 4, h * 7 / 8}},
                0xFF7A5030);
    FillRect(c, {w / 2 - 1, h / 8, 3, h / 2}, 0xFF5A3A20);
    FillPolygon(
        c, {{w / 2 - w / 4, h / 6}, {w / 2 + w / 4, h / 6}, {w / 2 + w / 5, h / 2}, {w / 2 - w / 5, h / 2}},
        kParchment);
    OutlinePolygon(
        c, {{w / 2 - w / 4, h / 6}, {w / 2 + w / 4, h / 6}, {w / 2 + w / 5, h / 2}, {w / 2 - w / 5, h / 2}},
        kInk);
    FillRect(c, {w / 2 - w / 16, h / 4, w / 8, h / 6}, 0xFFB03030);
}
void EmblemRose(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const Point m{tex.width / 2, tex.height / 2};
    const int r = std::min(tex.width, tex.height) / 2 - 2;
    OutlineCircle(c, m, r, kBrass);
    OutlineCircle(c, m, r - 3, kBrassDark);
    FillPolygon(c, {{m.x, m.y - r}, {m.x + r / 6, m.y}, {m.x, m.y + r}, {m.x - r / 6, m.y}}, kBrassLight);
    FillPolygon(c, {{m.x - r, m.y}, {m.x, m.y - r / 6}, {m.x + r, m.y}, {m.x, m.y + r / 6}}, kBrass);
    FillCircle(c, m, 3, kInk);
}
void EmblemWave(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    for (int k = 0; k < 3; ++k)
        for (int x = 0; x < tex.width; ++x) {
            const int phase = (x + k * 10) % 32;
            const int y = tex.height / 4 + k * tex.height / 4 + (phase < 16 ? phase / 3 : (32 - phase) / 3);
            FillRect(c, {x, y, 1, 3}, MixArgb(0xFF4A7AB0, 0xFFC0D8F0, 80 * k));
        }
}

// A mission's or campaign's picture: a harbour town on a coast at dusk, a ship before it. The
// name seeds the sky, the coast, the town's gables and where the ship lies, so each picture
// differs. Also the setup tool's background, at its own size.
void MissionPicture(const TextureEntry& tex, Picture& out) {
    Canvas32& c = NewCanvas(tex, out);
    const int w = tex.width, h = tex.height;
    uint32_t s = SeedFromName(tex.name);
    auto next = [&](uint32_t range) {
        s = s * 1103515245u + 12345u;
        return int((s >> 16) % range);
    };
    const uint32_t skies[4][2] = {{0xFF3A4E78, 0xFFE0A070},
                                  {0xFF28365A, 0xFFC07A68},
                                  {0xFF4A6A94, 0xFFE8D0A0},
                                  {0xFF1E2A48, 0xFF8A6A80}};
    const auto& sky = skies[next(4)];
    const int horizon = h * (52 + next(10)) / 100;
    Gradient(c, {0, 0, w, horizon}, sky[0], sky[1], true);
    Gradient(c, {0, horizon, w, h - horizon}, 0xFF24406A, 0xFF0E1A2E, true);
    for (int y = horizon + 6; y < h; y += 9)
        for (int x = -next(30); x < w; x += 26 + next(14))
            DrawLine(c, {x, y}, {x + 8 + next(8), y}, MixArgb(0xFF3A5A88, sky[1], 60));
    // The coast: a land line with the town's gables and a church tower on it.
    const bool left = next(2) == 0;
    const int coastEnd = w * (55 + next(20)) / 100;
    const int x0 = left ? 0 : w - coastEnd, x1 = left ? coastEnd : w;
    FillRect(c, {x0, horizon - h / 14, x1 - x0, h / 14 + 2}, 0xFF2A3020);
    for (int x = x0 + 4; x < x1 - 14;) {
        const int gw = 10 + next(10), gh = h / 16 + next(h / 12 + 1);
        const int base = horizon - h / 14;
        const uint32_t wall = MixArgb(0xFF4A3A2E, 0xFF6A4A34, next(256));
        FillRect(c, {x, base - gh, gw, gh}, wall);
        FillPolygon(c, {{x - 1, base - gh}, {x + gw / 2, base - gh - gw / 2 - 2}, {x + gw + 1, base - gh}},
                    0xFF3A1E18);
        if (next(3) == 0)
            FillRect(c, {x + gw / 3, base - gh / 2, 2, 3}, 0xFFF0C060);
        x += gw + 1 + next(4);
    }
    const int tower = x0 + (x1 - x0) * (30 + next(40)) / 100;
    FillRect(c, {tower, horizon - h / 14 - h / 4, 10, h / 4}, 0xFF3E3428);
    FillPolygon(c,
                {{tower - 2, horizon - h / 14 - h / 4},
                 {tower + 5, horizon - h / 14 - h / 4 - h / 8},
                 {tower + 12, horizon - h / 14 - h / 4}},
                0xFF2E4A3A);
    // The ship on the water, on the open side.
    const int sx = left ? w * (70 + next(15)) / 100 : w * (15 + next(15)) / 100;
    const int sy = horizon + (h - horizon) / 3 + next((h - horizon) / 3 + 1);
    const int u = std::max(2, h / 60);
    FillPolygon(c, {{sx - 8 * u, sy}, {sx + 8 * u, sy}, {sx + 6 * u, sy + 3 * u}, {sx - 6 * u, sy + 3 * u}},
                0xFF3A2414);
    FillRect(c, {sx - u / 2, sy - 12 * u, u, 12 * u}, 0xFF2A1C10);
    FillPolygon(c,
                {{sx - 5 * u, sy - 11 * u},
                 {sx + 5 * u, sy - 11 * u},
                 {sx + 4 * u, sy - 2 * u},
                 {sx - 4 * u, sy - 2 * u}},
                0xFFE8DDBE);
    FillRect(c, {sx - u, sy - 8 * u, 2 * u, 2 * u}, 0xFFB03030);
    OutlineRect(c, {0, 0, w, h}, kBrassDark);
    OutlineRect(c, {1, 1, w - 2, h - 2}, kBrass);
}
}  // namespace

void AddFrontEndRecipes(std::map<std::string, RecipeFn>& recipes) {
    const std::pair<const char*, RecipeFn> entries[] = {
        {"fe-button", &Button},
        {"fe-arrow-left", &ArrowLeft},
        {"fe-arrow-right", &ArrowRight},
        {"fe-toggle-off", &ToggleOff},
        {"fe-toggle-on", &ToggleOn},
        {"fe-minus", &Minus},
        {"fe-plus", &Plus},
        {"fe-slider-full", &SliderFull},
        {"fe-slider-empty", &SliderEmpty},
        {"fe-slider-knob", &SliderKnob},
        {"fe-slider-frame", &SliderFrame},
        {"fe-textbox", &TextBox},
        {"fe-scroll-up", &ScrollUp},
        {"fe-scroll-down", &ScrollDown},
        {"fe-scroll-thumb", &ScrollThumb},
        {"fe-scroll-track", &ScrollTrack},
        {"fe-sign-coin", &SignCoin},
        {"fe-sign-barrel", &SignBarrel},
        {"fe-sign-load", &SignLoad},
        {"fe-options-back", &OptionsBack},
        {"fe-credits-back", &CreditsBack},
        {"fe-missions-back", &MissionsBack},
        {"fe-gameend-back", &GameEndBack},
        {"fe-newgame-back", &NewGameBack},
        {"fe-load-back", &LoadBack},
        {"fe-loading", &LoadingPicture},
        {"fe-message-back", &MessageBack},
        {"fe-network-back", &NetworkBack},
        {"fe-network-list-back", &NetworkListBack},
        {"fe-lobby-back", &LobbyBack},
        {"fe-overlay-back", &OverlayBack},
        {"fe-connection-other", &ConnectionOther},
        {"fe-connection-chosen", &ConnectionChosen},
        {"fe-row-empty", &RowEmpty},
        {"fe-row-taken", &RowTaken},
        {"fe-emblem-ship", &EmblemShip},
        {"fe-emblem-rose", &EmblemRose},
        {"fe-emblem-wave", &EmblemWave},
        {"fe-mission-picture", &MissionPicture},
    };
    for (const auto& [name, fn] : entries)
        recipes.emplace(name, fn);
}
