// The map is a parchment chart of an open sea with a made-up coast along its west and south and
// a few islands; the enlargement shows the eastern part close up. The marker is a small pennant
// in three colours.
// The sheet is a pinned paper notice, the icons a sailor's cap (crew), a heart, a captain's hat,
// an open book with a ship drawn on its page and an iron hook. All are plain shapes.
#include "GuildParchmentData.h"

#include "DataStages.h"
#include "Recipes.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* kTextures = "data/art/textures.txt";

constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kPaperLight = 0xFFF2E6C6;
constexpr uint32_t kPaperDark = 0xFFD2BC8A;
constexpr uint32_t kSea = 0xFFA8C0C4;
constexpr uint32_t kSeaDeep = 0xFF8AA6B0;
constexpr uint32_t kLand = 0xFFC8B47E;
constexpr uint32_t kLandDark = 0xFF9A8656;
constexpr uint32_t kIron = 0xFF5A5A60;
constexpr int kMapId = 21000;
constexpr int kSheetId = 32004;

Canvas32& Fresh(const TextureEntry& tex, Picture& out, uint32_t fill = 0) {
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, fill);
    return *out.c32;
}

// A coast line as a polygon: land west of x(y) = base + wave.
void Coast(Canvas32& c, int w, int h, double scale, double ox, double oy) {
    std::vector<Point> west{{0, 0}};
    for (int y = 0; y <= h; y += 4) {
        const double wy = (y / scale) + oy;
        const int x =
            static_cast<int>((60 + 18 * std::sin(wy * 0.09) + 9 * std::sin(wy * 0.23) - ox) * scale);
        west.push_back({std::max(0, x), y});
    }
    west.push_back({0, h});
    FillPolygon(c, west, kLand);
    std::vector<Point> south{{0, h}};
    for (int x = 0; x <= w; x += 4) {
        const double wx = (x / scale) + ox;
        const int y =
            static_cast<int>((138 + 6 * std::sin(wx * 0.05) + 4 * std::sin(wx * 0.17) - oy) * scale);
        south.push_back({x, std::min(h, y)});
    }
    south.push_back({w, h});
    FillPolygon(c, south, kLand);
    const struct {
        double x, y, r;
    } islands[] = {{170, 60, 9}, {240, 95, 6}, {300, 40, 7}, {350, 110, 5}, {120, 30, 5}};
    for (const auto& i : islands) {
        const int r = static_cast<int>(i.r * scale);
        FillCircle(c, {static_cast<int>((i.x - ox) * scale), static_cast<int>((i.y - oy) * scale)}, r, kLand);
    }
}

void Map(const TextureEntry& tex, Picture& out) {
    Canvas32& c = Fresh(tex, out);
    const int w = tex.width, h = tex.height;
    Gradient(c, {0, 0, w, h}, kSea, kSeaDeep, false);
    // The enlargement shows the chart from (186, 16) at 100/53.
    const bool zoom = tex.id == kMapId + 1;
    Coast(c, w, h, zoom ? 100.0 / 53.0 : 1.0, zoom ? 186 : 0, zoom ? 16 : 0);
    // Faint rhumb lines from a compass point.
    const Point rose{w * 3 / 4, h / 3};
    for (int k = 0; k < 8; ++k) {
        const double a = k * 3.14159265 / 4;
        DrawLine(c, rose,
                 {rose.x + static_cast<int>(std::cos(a) * w), rose.y + static_cast<int>(std::sin(a) * w)},
                 0x40604830u);
    }
    OutlineRect(c, {0, 0, w, h}, kLandDark);
}

// Frame 0 a known place (red), 1 the chosen location (blue), 2 a target (gold).
void Marker(const TextureEntry& tex, Picture& out) {
    Canvas32& c = Fresh(tex, out);
    const int w = tex.width, h = tex.height;
    const uint32_t colours[3] = {0xFFC02020, 0xFF2050C0, 0xFFE0A020};
    for (int f = 0; f < tex.frames; ++f) {
        const int x = f * w;
        DrawLine(c, {x + w / 2, 1}, {x + w / 2, h - 1}, kInk);
        FillPolygon(c, {{x + w / 2 + 1, 1}, {x + w - 1, 3}, {x + w / 2 + 1, 6}}, colours[f % 3]);
        FillCircle(c, {x + w / 2, h - 2}, 1, kInk);
    }
}

void Sheet(const TextureEntry& tex, Picture& out) {
    Canvas32& c = Fresh(tex, out);
    for (int f = 0; f < tex.frames; ++f) {
        const Rect r{f * tex.width, 0, tex.width, tex.height};
        const Rect paper{r.x + 2, r.y + 2, r.w - 4, r.h - 4};
        ValueNoise(c, paper, SeedFromName(tex.name) + static_cast<uint32_t>(f), 10, kPaperDark, kPaperLight);
        Bevel(c, paper, 1, 0xFFFFF4D8, 0xFFA88A58);
        OutlineRect(c, paper, 0xFF6A4A28);
        // The first sheet is pinned at its top; the ones behind hang from hooks.
        if (f == 0) {
            FillCircle(c, {r.x + 28, r.y + 6}, 2, 0xFFA02020);
            FillCircle(c, {r.x + r.w - 28, r.y + 6}, 2, 0xFFA02020);
        } else {
            FillCircle(c, {r.x + 31, r.y + 4}, 2, kIron);
            FillCircle(c, {r.x + 323, r.y + 4}, 2, kIron);
        }
    }
}

void Crew(const TextureEntry& tex, Picture& out) {
    Canvas32& c = Fresh(tex, out);
    const int w = tex.width, h = tex.height;
    FillCircle(c, {w / 2, h / 2 + 2}, w / 4, 0xFFE0B088);
    FillRect(c, {w / 4 - 1, h / 4, w / 2 + 3, h / 5}, 0xFF2A3A6A);
    FillRect(c, {w / 5, h / 4 + h / 5 - 1, w * 3 / 5 + 1, 2}, 0xFF1A2448);
    FillRect(c, {w / 3, h - 4, w / 3 + 1, 3}, 0xFF2A3A6A);
    Outline(c, kInk);
}

void Heart(const TextureEntry& tex, Picture& out) {
    Canvas32& c = Fresh(tex, out);
    const int w = tex.width, h = tex.height;
    FillCircle(c, {w / 3, h / 3 + 1}, w / 4, 0xFFC02030);
    FillCircle(c, {w * 2 / 3, h / 3 + 1}, w / 4, 0xFFC02030);
    FillPolygon(c, {{w / 12, h / 3 + 2}, {w - w / 12, h / 3 + 2}, {w / 2, h - 2}}, 0xFFC02030);
    Outline(c, kInk);
}

void Captain(const TextureEntry& tex, Picture& out) {
    Canvas32& c = Fresh(tex, out);
    const int w = tex.width, h = tex.height;
    FillPolygon(c, {{1, h * 2 / 3}, {w / 2, h / 5}, {w - 2, h * 2 / 3}}, 0xFF1E1E28);
    FillRect(c, {1, h * 2 / 3, w - 2, 3}, 0xFF1E1E28);
    FillCircle(c, {w / 2, h / 2}, 2, 0xFFD8B040);
    Outline(c, kInk);
}

void Hook(const TextureEntry& tex, Picture& out) {
    Canvas32& c = Fresh(tex, out);
    const int w = tex.width, h = tex.height;
    FillRect(c, {w / 2 - 1, 0, 3, h * 2 / 3}, kIron);
    FillRect(c, {w / 2 - 1, h - 3, w / 2, 2}, kIron);
    FillRect(c, {w - 3, h * 2 / 3 - 1, 2, h / 3}, kIron);
    FillRect(c, {w / 2 - 1, h * 2 / 3, 2, h / 3}, kIron);
    Outline(c, kInk);
}

void Ships(const TextureEntry& tex, Picture& out) {
    Canvas32& c = Fresh(tex, out);
    const int w = tex.width, h = tex.height;
    FillPolygon(c, {{1, h * 2 / 3}, {w - 2, h * 2 / 3}, {w - 4, h - 2}, {3, h - 2}}, 0xFF7A4A24);
    DrawLine(c, {w / 2, h * 2 / 3}, {w / 2, 1}, kInk);
    FillPolygon(c, {{w / 2 + 1, 2}, {w - 3, h / 2}, {w / 2 + 1, h / 2}}, 0xFFF4F0E4);
    FillPolygon(c, {{w / 2 - 1, 4}, {3, h / 2}, {w / 2 - 1, h / 2}}, 0xFFE8E0CC);
    Outline(c, kInk);
}

void Tick(const TextureEntry& tex, Picture& out) {
    Canvas32& c = Fresh(tex, out);
    const int w = tex.width, h = tex.height;
    for (int d = 0; d < 3; ++d) {
        DrawLine(c, {2, h / 2 + d}, {w / 3, h - 3 + d - 2}, 0xFF207030);
        DrawLine(c, {w / 3, h - 3 + d - 2}, {w - 2, 2 + d}, 0xFF207030);
    }
    Outline(c, kInk);
}

// Frame 0 an open book with a small ship drawn on its left page; frames 3..5 are drawn over it
// at (45, 14) for the larger ship types and put a bigger ship on the right page: one mast with a
// small sail, one with a large sail, two masts (the frames between are left empty).
void Book(const TextureEntry& tex, Picture& out) {
    Canvas32& c = Fresh(tex, out);
    const int w = tex.width, h = tex.height;
    FillPolygon(c, {{2, 6}, {w / 2, 10}, {w - 3, 6}, {w - 3, h - 4}, {w / 2, h - 1}, {2, h - 4}}, 0xFF6A4424);
    FillPolygon(c, {{5, 4}, {w / 2, 8}, {w / 2, h - 6}, {5, h - 9}}, kPaperLight);
    FillPolygon(c, {{w / 2, 8}, {w - 6, 4}, {w - 6, h - 9}, {w / 2, h - 6}}, kPaperLight);
    DrawLine(c, {w / 2, 8}, {w / 2, h - 6}, 0xFFA88A58);
    // The small ship on the left page: a hull, a mast and a square sail.
    const int base = h - 30;
    FillPolygon(c, {{16, base}, {w / 2 - 12, base}, {w / 2 - 18, base + 8}, {22, base + 8}}, 0xFF7A4A24);
    DrawLine(c, {w / 4 + 2, base}, {w / 4 + 2, h / 3}, kInk);
    FillRect(c, {w / 4 - 8, h / 3 + 4, 20, 16}, 0xFFF4F0E4);
    OutlineRect(c, {w / 4 - 8, h / 3 + 4, 20, 16}, 0xFFA88A58);
    Outline(c, kInk);
    // The right page lies from x = w / 2 - 45 to w - 51 of an overlay frame, 14 lower.
    for (int f = 3; f < tex.frames && f < 6; ++f) {
        const int x0 = f * w, left = w / 2 - 45 + 8, right = w - 51 - 8;
        const int keel = h - 14 - 30;
        FillPolygon(
            c,
            {{x0 + left, keel}, {x0 + right, keel}, {x0 + right - 7, keel + 10}, {x0 + left + 6, keel + 10}},
            0xFF6A3E1E);
        const int masts = f == 5 ? 2 : 1;
        const int sail = f == 3 ? 16 : 24;
        for (int m = 0; m < masts; ++m) {
            const int mx = x0 + (masts == 1 ? (left + right) / 2 : left + (right - left) * (m + 1) / 3);
            DrawLine(c, {mx, keel}, {mx, keel - sail - 14}, kInk);
            FillRect(c, {mx - sail / 2, keel - sail - 10, sail, sail}, 0xFFF4F0E4);
            OutlineRect(c, {mx - sail / 2, keel - sail - 10, sail, sail}, 0xFFA88A58);
        }
    }
}

const TextureEntry* Find(const BuildContext& ctx, const std::string& name) {
    const auto it = ctx.textures.find(name);
    return it != ctx.textures.end() ? &it->second : nullptr;
}

const char* const kIcons[5] = {"gp/crew", "gp/heart", "gp/captain", "gp/book", "gp/hook"};
// The condition, crew and strength icons are the town hall's rating icons, under their ids.
const char* const kDrawnById[5] = {"gp/ships", "th/icon-condition", "th/icon-crew", "th/icon-weapons",
                                   "gp/tick"};
const char* const kIconKeys[5] = {"CrewID", "HerzID", "KapitaenID", "BuchID", "HakenID"};
}  // namespace

void AddGuildParchmentRecipes(std::map<std::string, RecipeFn>& recipes) {
    recipes.emplace("gp-map", &Map);
    recipes.emplace("gp-marker", &Marker);
    recipes.emplace("gp-sheet", &Sheet);
    recipes.emplace("gp-crew", &Crew);
    recipes.emplace("gp-heart", &Heart);
    recipes.emplace("gp-captain", &Captain);
    recipes.emplace("gp-book", &Book);
    recipes.emplace("gp-hook", &Hook);
    recipes.emplace("gp-ships", &Ships);
    recipes.emplace("gp-tick", &Tick);
}

bool GuildParchmentTextures(const BuildContext& ctx, std::vector<int>& ids, SourceError& error) {
    const TextureEntry* sheet = Find(ctx, "gp/sheet");
    if (!sheet || sheet->id != kSheetId)
        return error.Set(kTextures, 0, "the guild window needs gp/sheet as texture 32004");
    ids.push_back(sheet->id);
    for (const char* name : kIcons) {
        const TextureEntry* tex = Find(ctx, name);
        if (!tex)
            return error.Set(kTextures, 0, std::string("the guild window needs the texture ") + name);
        ids.push_back(tex->id);
    }
    for (const char* name : kDrawnById) {
        const TextureEntry* tex = Find(ctx, name);
        if (!tex)
            return error.Set(kTextures, 0, std::string("the guild window needs the texture ") + name);
        ids.push_back(tex->id);
    }
    return true;
}

bool AddGuildMapTextures(const BuildContext& ctx, std::vector<int>& ids, SourceError& error) {
    const char* names[3] = {"gp/map", "gp/map-zoomed", "gp/marker"};
    for (int i = 0; i < 3; ++i) {
        const TextureEntry* tex = Find(ctx, names[i]);
        if (!tex || tex->id != kMapId + i)
            return error.Set(kTextures, 0,
                             std::string("the trading centres' map needs ") + names[i] + " as texture " +
                                 std::to_string(kMapId + i));
        ids.push_back(tex->id);
    }
    return true;
}

bool EmitGuildAndLenderSections(IniWriter& ini, const BuildContext& ctx) {
    bool ok = ini.Section("Gildeparchment");
    ini.Comment("The guild window: IDBack n is the trading centres' map (n + 1 its enlargement, n + 2 the");
    ini.Comment("marker), the notice sheet, and the icons of the auction pages.");
    ok = ok && ini.Key("IDBack", std::to_string(kMapId)) && ini.Key("PergamentID", std::to_string(kSheetId));
    for (int i = 0; i < 5 && ok; ++i) {
        const TextureEntry* tex = Find(ctx, kIcons[i]);
        if (!tex)
            return ini.Fail(std::string("Gildeparchment needs ") + kIcons[i]);
        ok = ini.Key(kIconKeys[i], std::to_string(tex->id));
    }
    ok = ok && ini.Section("Bankparchment");
    ini.Comment("The lender dialog: the confirm button's offset from the window's top-left corner (x y z),");
    ini.Comment("the action template button centred in the 425-pixel window, above the close button.");
    const TextureEntry* action = Find(ctx, "pm/button200");
    if (!action)
        return ini.Fail("Bankparchment needs pm/button200, the action button's picture");
    return ok && ini.Key("Bestaet2DPos", std::to_string((425 - action->width) / 2) + " 440 0");
}
