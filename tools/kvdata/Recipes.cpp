/*
 * Turns the recipe name of a texture entry into a finished picture. A name is looked up in one
 * table, built on first use from the painters below and from those other modules add, and the
 * painter found there allocates the picture's canvas and fills it. The local painters lay a
 * texture's frames side by side on one canvas, so frame f starts at x = f * width. Their noise
 * takes its seed from the texture's name, so it needs no stored state.
 */
#include "Recipes.h"

#include "AutoTradeData.h"
#include "BuildMenuData.h"
#include "BuildingParchmentData.h"
#include "CitizenLetterData.h"
#include "CrewTransferData.h"
#include "ExpeditionData.h"
#include "FrontEndRecipes.h"
#include "GameScreenRecipes.h"
#include "InfoMenuData.h"
#include "ShipListArt.h"
#include "ShipMenuArt.h"
#include "StatisticsMenuData.h"
#include "TradeArt.h"

#include <algorithm>
#include <map>

namespace {
// Colours hold alpha in the top byte, then red, green and blue; 0xFF is opaque.
constexpr uint32_t kInk = 0xFF1E1E28;
constexpr uint32_t kPaper = 0xFFEDE4CC;
constexpr uint32_t kSea = 0xFF2F6F9F;
constexpr uint32_t kLand = 0xFF7FA35A;
constexpr uint32_t kBrick = 0xFFB0523A;
constexpr uint32_t kGold = 0xFFE3B341;

// The contact sheet of the kit: one cell per primitive, in a 4 x 2 grid.
void ContactSheet(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, kPaper);
    Canvas32& c = *out.c32;
    const int cw = c.Width() / 4, ch = c.Height() / 2;
    // Cells count row by row and leave 4 pixels free on each side. On a 256 x 128 sheet, cell 5 is
    // column 1 of row 1: x 68, y 68, 56 x 56.
    auto cell = [&](int i) { return Rect{(i % 4) * cw + 4, (i / 4) * ch + 4, cw - 8, ch - 8}; };
    auto centre = [&](int i) {
        const Rect r = cell(i);
        return Point{r.x + r.w / 2, r.y + r.h / 2};
    };
    // 0: a five-pointed star filled by the even-odd rule (its middle stays empty), outlined.
    {
        const Point m = centre(0);
        const int r = std::min(cw, ch) / 2 - 8;
        // A pentagon's corners clockwise from the top (unit 1/100), joined every second one.
        const int px[5] = {0, 95, 59, -59, -95}, py[5] = {-100, -31, 81, 81, -31};
        std::vector<Point> order;
        for (int k = 0; k < 5; ++k) {
            // Visits the corners as 0, 2, 4, 1, 3. The path crosses itself, which is what leaves
            // the middle empty under the even-odd rule.
            const int v = (k * 2) % 5;
            // Multiplies before dividing: with r = 40, 95 * 40 / 100 gives 38, while 95 / 100
            // first would give 0.
            order.push_back({m.x + px[v] * r / 100, m.y + py[v] * r / 100});
        }
        FillPolygon(c, order, kGold);
        OutlinePolygon(c, order, kInk);
    }
    // 1: a fan of lines.
    {
        const Rect r = cell(1);
        for (int k = 0; k <= 8; ++k)
            DrawLine(c, {r.x, r.y + r.h - 1}, {r.x + r.w * k / 8, r.y}, k % 2 ? kSea : kInk);
    }
    // 2: circles, filled and outlined.
    {
        const Point m = centre(2);
        const int r = std::min(cw, ch) / 2 - 8;
        FillCircle(c, m, r, kSea);
        OutlineCircle(c, m, r, kInk);
        // Painted over the sea disc, so the order matters: with r = 30 there is a paper disc of
        // 10, a paper ring at 20 and the ink rim at 30.
        FillCircle(c, m, r / 3, kPaper);
        OutlineCircle(c, m, r * 2 / 3, kPaper);
    }
    // 3: a bevelled panel.
    {
        const Rect r = cell(3);
        FillRect(c, r, 0xFF9A8C70);
        Bevel(c, r, 3, 0xFFD8CCB0, 0xFF4A4030);
        OutlineRect(c, r, kInk);
    }
    // 4: gradients, vertical above, horizontal below.
    {
        const Rect r = cell(4);
        Gradient(c, {r.x, r.y, r.w, r.h / 2}, kSea, kPaper, true);
        // The lower half takes the rest of the height, so an odd one is still filled: 57 splits
        // into 28 and 29.
        Gradient(c, {r.x, r.y + r.h / 2, r.w, r.h - r.h / 2}, kBrick, kGold, false);
        OutlineRect(c, r, kInk);
    }
    // 5: value noise (seeded from the texture's name).
    {
        const Rect r = cell(5);
        ValueNoise(c, r, SeedFromName(tex.name), 8, kSea, kLand);
        OutlineRect(c, r, kInk);
    }
    // 6: a shape with an outline and a drop shadow.
    {
        const Rect r = cell(6);
        // Outline and DropShadow take a whole canvas, not a rectangle, so the shape gets a
        // transparent one of its own. Blending it in afterwards lets the paper show around it and
        // through the half-transparent shadow.
        Canvas32 shape(r.w, r.h, 0);
        FillPolygon(shape, {{r.w / 4, r.h / 4}, {r.w * 3 / 4, r.h / 3}, {r.w / 2, r.h * 3 / 4}}, kBrick);
        Outline(shape, kInk);
        DropShadow(shape, 4, 4, 0x80000000);
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x)
                c.Blend(r.x + x, r.y + y, shape.Get(x, y));
    }
    // 7: an outlined polygon and rectangle.
    {
        const Rect r = cell(7);
        OutlinePolygon(c,
                       {{r.x + 2, r.y + r.h / 2},
                        {r.x + r.w / 2, r.y + 2},
                        {r.x + r.w - 3, r.y + r.h / 2},
                        {r.x + r.w / 2, r.y + r.h - 3}},
                       kInk);
        OutlineRect(c, {r.x + r.w / 4, r.y + r.h / 4, r.w / 2, r.h / 2}, kBrick);
    }
}

// Palette swatches: an 8-bit picture, one ramp of 16 entries per frame.
void Swatches(const TextureEntry& tex, Picture& out) {
    out.c8 = std::make_unique<Canvas8>(tex.width * tex.frames, tex.height, 0);
    Canvas8& c = *out.c8;
    const uint32_t ends[][2] = {{kInk, kPaper}, {kSea, 0xFFCFE8F8}, {kLand, 0xFFF0F0C0}, {kBrick, kGold}};
    for (int f = 0; f < tex.frames; ++f) {
        // Frame 0 uses entries 16 to 31 and frame 14 uses 240 to 255; frame 15 goes back to 16, so
        // an index never exceeds a byte. Entries 0 to 15 stay out of the ramps, and 0 serves as
        // background and outline.
        const int first = 16 * (f % 15) + 16;
        PaletteRamp(c, first, 16, ends[f % 4][0], ends[f % 4][1]);
        // The extra pixel closes the gaps that rounding leaves. At height 40 the bands start at 0,
        // 2, 5, 7 and so on, each 3 high, and the next band paints over any overlap.
        for (int i = 0; i < 16; ++i)
            FillRect(c, {f * tex.width, i * tex.height / 16, tex.width, tex.height / 16 + 1},
                     static_cast<uint8_t>(first + i));
        OutlineRect(c, {f * tex.width, 0, tex.width, tex.height}, 0);
    }
}

// Button faces: normal, hover, pressed.
void Button(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, 0);
    Canvas32& c = *out.c32;
    const uint32_t faces[] = {0xFF8C7B5A, 0xFFA89468, 0xFF6E6046};
    for (int f = 0; f < tex.frames; ++f) {
        const Rect r{f * tex.width, 0, tex.width, tex.height};
        FillRect(c, r, faces[f % 3]);
        // Swapping the bevel's two colours makes the pressed face look sunk. The states repeat
        // every three frames.
        if (f % 3 == 2)
            Bevel(c, r, 2, 0xFF3C3426, 0xFFCFC09A);
        else
            Bevel(c, r, 2, 0xFFCFC09A, 0xFF3C3426);
        OutlineRect(c, r, kInk);
    }
}

// The two cursors, one per frame: an arrow with its tip at the frame's top left corner, and an
// hourglass whose top left corner is the point too.
void Cursors(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, 0);
    Canvas32& c = *out.c32;
    // Fixed pixel positions, 13 x 21 in all; they don't scale with the texture's size.
    const std::vector<Point> arrow = {{0, 0}, {0, 17}, {4, 13}, {7, 20}, {10, 19}, {7, 12}, {12, 12}};
    FillPolygon(c, arrow, 0xFFF4F0E4);
    OutlinePolygon(c, arrow, 0xFF101010);
    // With a single frame, the hourglass would lie wholly to the right of the canvas.
    if (tex.frames < 2)
        return;
    const int x0 = tex.width;
    const std::vector<Point> glass = {{x0 + 1, 0},   {x0 + 14, 0}, {x0 + 14, 3}, {x0 + 9, 10}, {x0 + 14, 17},
                                      {x0 + 14, 20}, {x0 + 1, 20}, {x0 + 1, 17}, {x0 + 6, 10}, {x0 + 1, 3}};
    FillPolygon(c, glass, 0xFFF4F0E4);
    // The sand goes in between the glass's fill and its outline, so the outline stays unbroken: a
    // heap in the lower bulb, the rest in the upper.
    FillPolygon(c, {{x0 + 4, 17}, {x0 + 11, 17}, {x0 + 7, 13}}, kGold);
    FillPolygon(c, {{x0 + 4, 3}, {x0 + 11, 3}, {x0 + 7, 7}}, kGold);
    OutlinePolygon(c, glass, 0xFF101010);
    // The wooden caps come last and cover the outline's ends. They start at x0, one pixel left of
    // the glass, so the corner that points is painted too.
    FillRect(c, {x0, 0, 16, 2}, 0xFF6A4A28);
    FillRect(c, {x0, 19, 16, 2}, 0xFF6A4A28);
}

// The filled rectangle's shades: it draws them in black, so only their alpha counts. A soft
// cloud of about half cover...
void FillHalf(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, 0);
    // The two ends differ only in alpha, 112 and 144 of 255, or about 44% and 56% cover.
    ValueNoise(*out.c32, {0, 0, out.c32->Width(), out.c32->Height()}, SeedFromName(tex.name), 16, 0x70000000,
               0x90000000);
}

// ...and a denser one with faint diagonal bands.
void FillDense(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, 0xB2000000);
    Canvas32& c = *out.c32;
    // Starts a full height left of the canvas, because each band runs down to the right at 45
    // degrees and would otherwise miss the lower left corner. Many end points therefore lie
    // outside the canvas. Bands are 3 pixels wide, 16 apart, and cross frame borders.
    for (int i = -c.Height(); i < c.Width(); i += 16)
        for (int w = 0; w < 3; ++w)
            DrawLine(c, {i + w, 0}, {i + w + c.Height() - 1, c.Height() - 1}, 0xC4000000);
}

// A neutral raised panel in the colours of weathered wood.
void Panel(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, 0);
    Canvas32& c = *out.c32;
    for (int f = 0; f < tex.frames; ++f) {
        const Rect r{f * tex.width, 0, tex.width, tex.height};
        Gradient(c, r, 0xFF8E7B5C, 0xFF6F5F46, true);
        Bevel(c, r, 2, 0xFFC9B78F, 0xFF3A3024);
        OutlineRect(c, r, 0xFF1E1A14);
    }
}

std::map<std::string, RecipeFn> MakeRecipes() {
    std::map<std::string, RecipeFn> recipes = {
        {"kit-button", &Button},  {"kit-contact", &ContactSheet}, {"kit-swatches", &Swatches},
        {"ui-cursors", &Cursors}, {"ui-fill-dense", &FillDense},  {"ui-fill-half", &FillHalf},
        {"ui-panel", &Panel},
    };
    // Each call adds to the same map. Keys are unique, so two modules can't both keep a painter
    // under one name.
    AddFrontEndRecipes(recipes);
    AddGameScreenRecipes(recipes);
    AddShipMenuRecipes(recipes);
    AddAutoTradeRecipes(recipes);
    AddShipListRecipes(recipes);
    AddTradeRecipes(recipes);
    AddInfoMenuRecipes(recipes);
    AddStatisticsMenuRecipes(recipes);
    AddBuildMenuRecipes(recipes);
    AddBuildingParchmentRecipes(recipes);
    AddCitizenLetterRecipes(recipes);
    AddCrewTransferRecipes(recipes);
    AddExpeditionRecipes(recipes);
    return recipes;
}

const std::map<std::string, RecipeFn>& Recipes() {
    // Built once, on the first call, and constant afterwards, so references and iterators into it
    // stay valid between calls.
    static const std::map<std::string, RecipeFn> recipes = MakeRecipes();
    return recipes;
}
}  // namespace

// The 32-bit FNV-1a hash: "a" gives 0xE40C292C, and an empty name gives the starting value.
// Changing it changes every noise picture seeded from it.
uint32_t SeedFromName(const std::string& name) {
    uint32_t h = 2166136261u;
    // Reading bytes as unsigned keeps those above 127 from being sign-extended, which would flip
    // the upper bits of the hash.
    for (unsigned char ch : name) {
        h ^= ch;
        h *= 16777619u;
    }
    return h;
}

// For an unknown recipe it returns false with the reason in `why` and leaves `out` as it was; on
// success `why` is untouched.
bool DrawRecipe(const TextureEntry& tex, Picture& out, std::string& why) {
    const auto it = Recipes().find(tex.recipe);
    if (it == Recipes().end()) {
        why = "unknown recipe '" + tex.recipe + "'";
        return false;
    }
    // Painters set only the canvas they use, so a reused picture must be emptied first or it could
    // keep the other kind from an earlier recipe.
    out = {};
    it->second(tex, out);
    return true;
}

// The names come out sorted, as the map keeps its keys in order, and include those the other
// modules added.
std::vector<std::string> RecipeNames() {
    std::vector<std::string> names;
    for (const auto& [name, fn] : Recipes())
        names.push_back(name);
    return names;
}
