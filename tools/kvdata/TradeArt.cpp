// The trading window's pictures. Shapes are drawn three times larger and averaged down, every
// coordinate a whole number of big pixels, so that two builds give the same bytes. The signs
// are ink-outlined flat shapes; the side pictures are sepia sketches in a brass frame that sit
// on the parchment beside the table.
#include "TradeArt.h"

#include "BigDrawing.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {
constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kWood = 0xFF8A5A2A;
constexpr uint32_t kWoodDark = 0xFF4A3018;
constexpr uint32_t kIron = 0xFF404048;
constexpr uint32_t kSack = 0xFFC8A468;
constexpr uint32_t kGold = 0xFFE0B040;
constexpr uint32_t kGoldLight = 0xFFF8E090;
constexpr uint32_t kSilver = 0xFFC8CCD4;
constexpr uint32_t kSilverLight = 0xFFF0F2F6;
constexpr uint32_t kPaper = 0xFFE8D8B0;
constexpr uint32_t kSepia = 0xFF6A4A2A;
constexpr uint32_t kSepiaLight = 0xFFB08C60;
constexpr uint32_t kBrass = 0xFFC8A050;
constexpr uint32_t kBrassDark = 0xFF6A5020;

using Big = BigDrawing;

Canvas32& NewStrip(const TextureEntry& tex, Picture& out, uint32_t fill = 0) {
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, fill);
    return *out.c32;
}

// Copies a drawing onto frame f of the strip.
void Put(Canvas32& strip, int f, int w, const Canvas32& picture) {
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            strip.Blend(f * w + x, y, picture.Get(x, y));
}

// ---- the signs ----

void TradeBarrel(const TextureEntry& tex, Picture& out) {
    const double w = tex.width, h = tex.height;
    Big b(tex.width, tex.height);
    b.Poly({{w * 0.28, h * 0.06},
            {w * 0.72, h * 0.06},
            {w * 0.86, h * 0.5},
            {w * 0.72, h * 0.94},
            {w * 0.28, h * 0.94},
            {w * 0.14, h * 0.5}},
           kWood);
    for (double k : {0.38, 0.5, 0.62})
        b.Box(w * k - 0.3, h * 0.1, 0.6, h * 0.8, kWoodDark);
    b.Box(w * 0.18, h * 0.26, w * 0.64, 1.2, kIron);
    b.Box(w * 0.18, h * 0.68, w * 0.64, 1.2, kIron);
    Canvas32 c = b.Resolve();
    Outline(c, kInk);
    Put(NewStrip(tex, out), 0, tex.width, c);
}

void TradeLoad(const TextureEntry& tex, Picture& out) {
    const double w = tex.width, h = tex.height;
    Big b(tex.width, tex.height);
    // A tied sack on a pallet.
    b.Poly({{w * 0.38, h * 0.08},
            {w * 0.62, h * 0.08},
            {w * 0.56, h * 0.24},
            {w * 0.84, h * 0.5},
            {w * 0.86, h * 0.8},
            {w * 0.14, h * 0.8},
            {w * 0.16, h * 0.5},
            {w * 0.44, h * 0.24}},
           kSack);
    b.Box(w * 0.4, h * 0.22, w * 0.2, 1.0, kWoodDark);
    b.Box(w * 0.06, h * 0.82, w * 0.88, h * 0.12, kWood);
    Canvas32 c = b.Resolve();
    Outline(c, kInk);
    Put(NewStrip(tex, out), 0, tex.width, c);
}

// Frame 0: silver coins paid to the player (a sale); frame 1: gold coins he pays (a purchase).
void TradeMoney(const TextureEntry& tex, Picture& out) {
    Canvas32& strip = NewStrip(tex, out);
    const double w = tex.width, h = tex.height;
    for (int f = 0; f < tex.frames; ++f) {
        const uint32_t face = f == 0 ? kSilver : kGold;
        const uint32_t light = f == 0 ? kSilverLight : kGoldLight;
        Big b(tex.width, tex.height);
        b.Disc(w * 0.36, h * 0.62, w * 0.3, face);
        b.Disc(w * 0.36, h * 0.62, w * 0.18, light);
        b.Disc(w * 0.62, h * 0.38, w * 0.3, face);
        b.Disc(w * 0.62, h * 0.38, w * 0.18, light);
        b.Box(w * 0.58, h * 0.26, w * 0.08, h * 0.24, face);
        Canvas32 c = b.Resolve();
        Outline(c, kInk);
        Put(strip, f, tex.width, c);
    }
}

// ---- the side pictures ----

// The frame and paper every side picture is drawn on.
Big FramedPaper(int w, int h) {
    Big b(w, h);
    b.Box(0, 0, w, h, kBrassDark);
    b.Box(1, 1, w - 2, h - 2, kBrass);
    b.Box(3, 3, w - 6, h - 6, kPaper);
    return b;
}

// The trading office: a tall gabled house with a crane beam and a hoisted sack.
void TradeOffice(const TextureEntry& tex, Picture& out) {
    const double w = tex.width, h = tex.height;
    Big b = FramedPaper(tex.width, tex.height);
    b.Box(w * 0.3, h * 0.4, w * 0.4, h * 0.5, kSepiaLight);
    b.Poly({{w * 0.26, h * 0.42}, {w * 0.5, h * 0.12}, {w * 0.74, h * 0.42}}, kSepia);
    for (double y : {0.5, 0.68})
        for (double x : {0.36, 0.56})
            b.Box(w * x, h * y, w * 0.08, h * 0.1, kSepia);
    b.Box(w * 0.45, h * 0.76, w * 0.1, h * 0.14, kSepia);
    b.Box(w * 0.5, h * 0.2, w * 0.3, 1.5, kSepia);
    b.Box(w * 0.78, h * 0.2, 1, h * 0.22, kSepia);
    b.Box(w * 0.74, h * 0.42, w * 0.1, h * 0.12, kSack);
    b.Box(w * 0.06, h * 0.9, w * 0.88, 1.5, kSepia);
    Put(NewStrip(tex, out), 0, tex.width, b.Resolve());
}

// The market: two stalls with awnings, barrels and sacks before them.
void TradeMarket(const TextureEntry& tex, Picture& out) {
    const double w = tex.width, h = tex.height;
    Big b = FramedPaper(tex.width, tex.height);
    for (double x : {0.1, 0.54}) {
        b.Poly({{w * x, h * 0.36}, {w * (x + 0.18), h * 0.2}, {w * (x + 0.36), h * 0.36}}, kSepia);
        for (int s = 0; s < 3; ++s)
            b.Box(w * (x + 0.02 + s * 0.12), h * 0.36, w * 0.06, h * 0.08, 0xFFB04030);
        b.Box(w * (x + 0.02), h * 0.44, 1.5, h * 0.4, kSepia);
        b.Box(w * (x + 0.33), h * 0.44, 1.5, h * 0.4, kSepia);
        b.Box(w * (x + 0.02), h * 0.6, w * 0.32, h * 0.06, kSepiaLight);
    }
    for (double x : {0.16, 0.62}) {
        b.Poly({{w * x, h * 0.7},
                {w * (x + 0.1), h * 0.7},
                {w * (x + 0.12), h * 0.8},
                {w * (x + 0.1), h * 0.9},
                {w * x, h * 0.9},
                {w * (x - 0.02), h * 0.8}},
               kWood);
        b.Poly({{w * (x + 0.16), h * 0.9},
                {w * (x + 0.18), h * 0.72},
                {w * (x + 0.26), h * 0.72},
                {w * (x + 0.28), h * 0.9}},
               kSack);
    }
    b.Box(w * 0.06, h * 0.9, w * 0.88, 1.5, kSepia);
    Put(NewStrip(tex, out), 0, tex.width, b.Resolve());
}

// The ship: a single-masted cargo ship on a line of waves.
void TradeShip(const TextureEntry& tex, Picture& out) {
    const double w = tex.width, h = tex.height;
    Big b = FramedPaper(tex.width, tex.height);
    b.Poly({{w * 0.12, h * 0.6}, {w * 0.88, h * 0.6}, {w * 0.76, h * 0.8}, {w * 0.26, h * 0.8}}, kSepia);
    b.Box(w * 0.14, h * 0.52, w * 0.14, h * 0.08, kSepia);
    b.Box(w * 0.72, h * 0.52, w * 0.14, h * 0.08, kSepia);
    b.Box(w * 0.49, h * 0.12, 2, h * 0.48, kSepia);
    b.Poly({{w * 0.3, h * 0.18}, {w * 0.7, h * 0.18}, {w * 0.74, h * 0.5}, {w * 0.26, h * 0.5}}, 0xFFF6EEDA);
    b.Box(w * 0.3, h * 0.18, w * 0.4, 1, kSepia);
    b.Box(w * 0.26, h * 0.5, w * 0.48, 1, kSepia);
    for (double x = 0.08; x < 0.9; x += 0.16)
        b.Line(w * x, h * 0.86, w * (x + 0.08), h * 0.82, kSepiaLight);
    Put(NewStrip(tex, out), 0, tex.width, b.Resolve());
}
}  // namespace

void AddTradeRecipes(std::map<std::string, RecipeFn>& recipes) {
    const std::pair<const char*, RecipeFn> entries[] = {
        {"trade-barrel", &TradeBarrel}, {"trade-load", &TradeLoad},     {"trade-money", &TradeMoney},
        {"trade-office", &TradeOffice}, {"trade-market", &TradeMarket}, {"trade-ship", &TradeShip},
    };
    for (const auto& [name, fn] : entries)
        recipes.emplace(name, fn);
}
