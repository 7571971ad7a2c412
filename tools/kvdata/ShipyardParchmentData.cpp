// The slip picture is a sunny yard: sky, a far shore, water, a timber slipway with a ship in its
// cradle and a pale shed wall at the right where the window writes the type and the name. Its
// frame 0 carries the snaikka; frames 3 to 5 carry the crayer, cog and holk with the piece of
// the scene behind them, drawn 45 pixels right and 14 down so that they cover the snaikka.
// The icons are small flat pictures in the kit's ink outline.
#include "ShipyardParchmentData.h"

#include "DataStages.h"
#include "GameScreenRecipes.h"
#include "Recipes.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr const char* kTextures = "data/art/textures.txt";
constexpr const char* kChartFile = "scripts/WerftChart.ini";
constexpr const char* kChartIni = "./scripts/WerftChart.ini";

constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kWood = 0xFF8A5E34;
constexpr uint32_t kWoodDark = 0xFF5A3A20;
constexpr uint32_t kSail = 0xFFF2EAD2;
constexpr uint32_t kSailShade = 0xFFD8CCAA;

// The ship's sprite offset inside the slip picture, and the slipway's deck line.
constexpr int kShipDx = 45;
constexpr int kShipDy = 14;
constexpr int kDeckY = 88;
// The confirm button's place: the 200-pixel template button centred in the window.
constexpr int kConfirmX = 112;
constexpr int kConfirmY = 446;

// The material table: the goods' names, then the columns that carry the three figures and the
// heads "in stock", "buy" and "Costs" at columns 4, 7 and 10.
constexpr const char* kColumnSizes = "90 20 20 20 30 25 25 20 20 20 40";

void Scene(Canvas32& c) {
    const int w = c.Width(), h = c.Height();
    Gradient(c, {0, 0, w, 72}, 0xFF9CC4E4, 0xFFDCEAF2, true);
    // The far shore with two roofs.
    FillPolygon(c, {{0, 70}, {40, 62}, {90, 66}, {150, 60}, {200, 66}, {200, 76}, {0, 76}}, 0xFF7E9A6A);
    FillRect(c, {150, 52, 14, 10}, 0xFFC8B090);
    FillPolygon(c, {{148, 52}, {157, 44}, {166, 52}}, 0xFF9A4A3A);
    Gradient(c, {0, 76, w, h - 76}, 0xFF4E7EA4, 0xFF2E5A82, true);
    for (int y = 82; y < h; y += 7)
        for (int x = (y * 7) % 23; x < 200; x += 31)
            FillRect(c, {x, y, 9, 1}, 0xFF7AA2C4);
    // The slipway: a deck on posts, sloping into the water at its left end.
    FillPolygon(c, {{18, kDeckY + 10}, {215, kDeckY}, {215, kDeckY + 7}, {18, kDeckY + 16}}, kWood);
    DrawLine(c, {18, kDeckY + 10}, {215, kDeckY}, kWoodDark);
    for (int x = 40; x < 215; x += 34)
        FillRect(c, {x, kDeckY + 6, 4, h - kDeckY - 6}, kWoodDark);
    // The shed wall with its boards, where the window writes.
    FillRect(c, {215, 0, w - 215, h}, 0xFFE6D6B0);
    for (int x = 215; x < w; x += 17)
        FillRect(c, {x, 0, 1, h}, 0xFFC8B48A);
    FillRect(c, {215, 0, 3, h}, kWoodDark);
    OutlineRect(c, {0, 0, w, h}, kInk);
}

// A ship of the type standing on the deck, centred at x: hull, castle for the larger ones, the
// masts with their square sails.
void ShipOn(Canvas32& c, int type, int cx, int deck) {
    const int lengths[4] = {70, 95, 120, 150};
    const int hulls[4] = {12, 15, 18, 20};
    const int masts[4] = {38, 42, 46, 46};
    const int len = lengths[type], hull = hulls[type], mast = masts[type];
    const int left = cx - len / 2, right = cx + len / 2, top = deck - hull;
    // The cradle under the keel.
    FillRect(c, {left + len / 5, deck - 3, 5, 4}, kWoodDark);
    FillRect(c, {right - len / 5 - 5, deck - 3, 5, 4}, kWoodDark);
    FillPolygon(c, {{left - 4, top}, {right + 6, top - 3}, {right - 8, deck - 2}, {left + 10, deck - 2}},
                0xFF7A4E2A);
    for (int y = top + 4; y < deck - 3; y += 4)
        DrawLine(c, {left + 4, y}, {right - 2, y - 1}, 0xFF5E3A1E);
    if (type >= 2) {
        // Castles fore and aft.
        FillRect(c, {left - 2, top - 7, len / 5, 7}, 0xFF8A5E34);
        FillRect(c, {right - len / 6, top - 8, len / 6 + 4, 8}, 0xFF8A5E34);
        OutlineRect(c, {left - 2, top - 7, len / 5, 7}, kInk);
        OutlineRect(c, {right - len / 6, top - 8, len / 6 + 4, 8}, kInk);
    }
    OutlinePolygon(c, {{left - 4, top}, {right + 6, top - 3}, {right - 8, deck - 2}, {left + 10, deck - 2}},
                   kInk);
    const int mastCount = type == 3 ? 2 : 1;
    for (int m = 0; m < mastCount; ++m) {
        const int mx = mastCount == 1 ? cx : cx - len / 6 + m * len / 3;
        const int mh = m == 0 ? mast : mast * 3 / 4;
        FillRect(c, {mx - 1, top - mh, 3, mh}, kWoodDark);
        const int sw = std::max(18, len / (mastCount == 1 ? 3 : 4));
        const Rect sail{mx - sw / 2, top - mh + 4, sw, mh * 3 / 5};
        FillRect(c, sail, kSail);
        FillRect(c, {sail.x, sail.y + sail.h - 4, sail.w, 4}, kSailShade);
        OutlineRect(c, sail, kInk);
        FillRect(c, {mx - 2, top - mh - 4, 5, 4}, 0xFFB03020);  // pennant
    }
}

void Slip(const TextureEntry& tex, Picture& out) {
    const int w = tex.width, h = tex.height;
    out.c32 = std::make_unique<Canvas32>(w * tex.frames, h, 0u);
    Canvas32 scene(w, h, 0u);
    Scene(scene);
    const int cx = 130;
    Canvas32 first(w, h, 0u);
    first.Paste(scene, 0, 0);
    ShipOn(first, 0, cx, kDeckY);
    out.c32->Paste(first, 0, 0);
    // Frames 1 and 2 are not drawn by the window; they repeat the snaikka's slip.
    for (int f = 1; f < std::min(tex.frames, 3); ++f)
        out.c32->Paste(first, f * w, 0);
    for (int type = 1; type <= 3 && type + 2 < tex.frames; ++type) {
        Canvas32 piece(w, h, 0u);
        for (int y = 0; y < 86; ++y)
            for (int x = 0; x < 170; ++x)
                piece.Plot(x, y, scene.Get(x + kShipDx, y + kShipDy));
        ShipOn(piece, type, cx - kShipDx, kDeckY - kShipDy);
        out.c32->Paste(piece, (type + 2) * w, 0);
    }
}

// ---- the icons ----

using Painter = void (*)(Canvas32& c, int w, int h);

void PaintGoods(Canvas32& c, int w, int h) {
    FillRect(c, {2, h / 3, w / 2, h * 2 / 3 - 2}, 0xFFB08650);
    DrawLine(c, {2, h / 3}, {w / 2 + 1, h - 3}, kWoodDark);
    DrawLine(c, {w / 2 + 1, h / 3}, {2, h - 3}, kWoodDark);
    OutlineRect(c, {2, h / 3, w / 2, h * 2 / 3 - 2}, kInk);
    FillCircle(c, {w * 3 / 4, h * 2 / 3}, w / 4, 0xFF9A6A3A);
    FillRect(c, {w / 2 + 1, h * 2 / 3 - 1, w / 2 - 2, 2}, 0xFF505050);
}

void PaintKnots(Canvas32& c, int w, int h) {
    // A log line on its reel, the knots on the line trailing behind.
    FillCircle(c, {w / 4 + 1, h / 2}, w / 4, kWood);
    FillCircle(c, {w / 4 + 1, h / 2}, 2, kWoodDark);
    DrawLine(c, {w / 4 + 1, h / 2 - w / 4}, {w - 2, h / 2 - 2}, 0xFFE8D8A8);
    for (int x = w / 2; x < w - 2; x += 4)
        FillRect(c, {x, h / 2 - 3 - (x - w / 2) / 8, 2, 2}, kInk);
    FillPolygon(c, {{w - 6, h - 8}, {w - 1, h - 5}, {w - 6, h - 2}}, 0xFF3A6A2A);
    FillRect(c, {w / 2, h - 6, w / 2 - 6, 2}, 0xFF3A6A2A);
}

void PaintCrew(Canvas32& c, int w, int h) {
    FillCircle(c, {w / 2, h / 4 + 1}, w / 6, 0xFFE8C098);
    FillPolygon(c, {{w / 5, h - 2}, {w / 3, h / 2 - 1}, {w * 2 / 3, h / 2 - 1}, {w * 4 / 5, h - 2}},
                0xFF2E4E7E);
    for (int y = h / 2 + 2; y < h - 2; y += 3)
        FillRect(c, {w / 3, y, w / 3 + 1, 1}, 0xFFF0F0F0);
}

void PaintSmallWeapons(Canvas32& c, int w, int h) {
    // A small ballista: a bow across a stock on a trestle.
    DrawLine(c, {3, h / 2}, {w - 3, h / 2}, kWoodDark);
    FillRect(c, {3, h / 2 - 1, w - 6, 3}, kWood);
    DrawLine(c, {w / 3, 3}, {w / 3 + 4, h / 2}, 0xFF505050);
    DrawLine(c, {w / 3, h - 6}, {w / 3 + 4, h / 2}, 0xFF505050);
    DrawLine(c, {w / 3, 3}, {w - 4, h / 2}, 0xFFD8D0B0);
    DrawLine(c, {w / 3, h - 6}, {w - 4, h / 2}, 0xFFD8D0B0);
    FillRect(c, {w / 2 - 1, h / 2, 3, h / 2 - 2}, kWoodDark);
}

void PaintLargeWeapons(Canvas32& c, int w, int h) {
    // A cannon barrel on its carriage.
    FillPolygon(c, {{2, h / 2 - 1}, {w - 4, h / 3 - 2}, {w - 3, h / 2 + 2}, {2, h / 2 + 4}}, 0xFF404448);
    FillRect(c, {w - 5, h / 3 - 3, 3, 8}, 0xFF2A2C30);
    FillRect(c, {3, h / 2 + 3, w * 2 / 3, 4}, kWood);
    FillCircle(c, {w / 4, h - 5}, 4, kWoodDark);
    FillCircle(c, {w * 3 / 5, h - 5}, 4, kWoodDark);
}

void PaintHeart(Canvas32& c, int w, int h) {
    FillCircle(c, {w / 3, h / 3 + 1}, w / 4, 0xFFC02828);
    FillCircle(c, {w * 2 / 3, h / 3 + 1}, w / 4, 0xFFC02828);
    FillPolygon(c, {{w / 12, h / 3 + 3}, {w * 11 / 12, h / 3 + 3}, {w / 2, h - 2}}, 0xFFC02828);
    FillRect(c, {w / 4, h / 4, 3, 2}, 0xFFF08080);
}

void PaintConvoy(Canvas32& c, int w, int h) {
    // Three small ships one behind the other.
    for (int k = 0; k < 3; ++k) {
        const int x = 1 + k * w / 4, y = h - 4 - k * 5;
        FillPolygon(c, {{x, y - 3}, {x + w / 2, y - 3}, {x + w / 2 - 3, y}, {x + 3, y}}, 0xFF7A4E2A);
        FillRect(c, {x + w / 4 - 4, y - 11, 8, 7}, kSail);
        OutlineRect(c, {x + w / 4 - 4, y - 11, 8, 7}, kInk);
    }
}

void PaintCaptain(Canvas32& c, int w, int h) {
    FillCircle(c, {w / 2, h * 3 / 5}, w / 4, 0xFFE8C098);
    FillRect(c, {w / 2 - 4, h * 3 / 5 + 2, 8, 2}, 0xFF6A4424);  // beard
    // The captain's hat with its brim and a gold band.
    FillPolygon(c, {{2, h * 2 / 5}, {w - 3, h * 2 / 5}, {w * 3 / 4, h / 5}, {w / 4, h / 5}}, 0xFF1E2238);
    FillRect(c, {w / 4, h * 2 / 5 - 3, w / 2, 2}, 0xFFD8B040);
}

void Icon(const TextureEntry& tex, Picture& out, Painter paint) {
    out.c32 = std::make_unique<Canvas32>(tex.width, tex.height, 0u);
    paint(*out.c32, tex.width, tex.height);
    Outline(*out.c32, kInk);
}

#define SHIPYARD_ICON(name, painter)                                                                         \
    void name(const TextureEntry& tex, Picture& out) { Icon(tex, out, &painter); }
SHIPYARD_ICON(GoodsIcon, PaintGoods)
SHIPYARD_ICON(KnotsIcon, PaintKnots)
SHIPYARD_ICON(CrewIcon, PaintCrew)
SHIPYARD_ICON(SmallWeaponsIcon, PaintSmallWeapons)
SHIPYARD_ICON(LargeWeaponsIcon, PaintLargeWeapons)
SHIPYARD_ICON(HeartIcon, PaintHeart)
SHIPYARD_ICON(ConvoyIcon, PaintConvoy)
SHIPYARD_ICON(CaptainIcon, PaintCaptain)
#undef SHIPYARD_ICON

// The window's pictures by registry name, with the INI key that names each.
struct Named {
    const char* name;
    const char* key;
};
constexpr Named kPictures[] = {
    {"bp/yard-goods", "WarenID"},
    {"bp/coins", "KohleID"},
    {"bp/yard-slip", "SchniggeID"},
    {"bp/yard-knots", "KnotenID"},
    {"bp/yard-crew", "CrewID"},
    {"bp/yard-small-weapons", "BewaffnungKleinID"},
    {"bp/yard-large-weapons", "BewaffnungGrossID"},
    {"bp/hourglass", "TimeID"},
    {"bp/yard-heart", "HerzID"},
    {"bp/yard-convoy", "KonvoiID"},
    {"bp/yard-captain", "KapitaenID"},
};
// Previous (Button0) is a plain button of the kit; next is Button1, which the guild hall's ship
// buttons share; the window gives both their arrows as captions.
constexpr const char* kPlainButton = "pm/button40";

const TextureEntry* Find(const BuildContext& ctx, const std::string& name) {
    const auto it = ctx.textures.find(name);
    return it != ctx.textures.end() ? &it->second : nullptr;
}

std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}
}  // namespace

void AddShipyardParchmentRecipes(std::map<std::string, RecipeFn>& recipes) {
    recipes.emplace("bp-yard-slip", &Slip);
    recipes.emplace("bp-yard-goods", &GoodsIcon);
    recipes.emplace("bp-yard-knots", &KnotsIcon);
    recipes.emplace("bp-yard-crew", &CrewIcon);
    recipes.emplace("bp-yard-small-weapons", &SmallWeaponsIcon);
    recipes.emplace("bp-yard-large-weapons", &LargeWeaponsIcon);
    recipes.emplace("bp-yard-heart", &HeartIcon);
    recipes.emplace("bp-yard-convoy", &ConvoyIcon);
    recipes.emplace("bp-yard-captain", &CaptainIcon);
}

bool ShipyardParchmentTextures(const BuildContext& ctx, std::vector<int>& ids, SourceError& error) {
    std::vector<std::string> names;
    for (const Named& p : kPictures)
        names.push_back(p.name);
    for (const std::string& name : names) {
        const TextureEntry* tex = Find(ctx, name);
        if (!tex)
            return error.Set(kTextures, 0, "the shipyard window needs the texture " + name);
        if (std::find(ids.begin(), ids.end(), tex->id) == ids.end())
            ids.push_back(tex->id);
    }
    return true;
}

bool EmitShipyardParchment(IniWriter& ini, const BuildContext& ctx, ButtonEmitter button) {
    const TextureEntry* plain = Find(ctx, kPlainButton);
    if (!plain)
        return ini.Fail("Werftparchment needs the plain button pm/button40");
    bool ok = button(ini, 0, *plain, "The shipyard window's previous ship or type, left of the picture.");
    ok = ok && ini.Section("TextBox0");
    ini.Comment("The shipyard window's name box: a ship's new name in font 0 on a light box.");
    ok = ok && ini.Key("Decoration", "1 1 1 1") && ini.Key("Size", "140 20") && ini.Key("Pos", "0 0") &&
         ini.Key("Background", Hex(0xFFF4ECD4)) && ini.Key("TextColor", Hex(kInk)) &&
         ini.Key("TextHLColor", Hex(0xFF003C8C)) && ini.Key("Font", "0") && ini.Key("HAlign", "left") &&
         ini.Key("VAlign", "vcenter") && ini.Key("CursorCol", Hex(0xFF000000));
    ok = ok && ini.Section("Werftparchment");
    ini.Comment("The shipyard window: its material table, the minus, plus and confirm places (the first two");
    ini.Comment("are read and not used), and the pictures of its icons and of the slip.");
    ok = ok && ini.Key("ChartFile", kChartIni) && ini.Key("Minus2DPos", "152 255 0") &&
         ini.Key("Plus2DPos", "242 255 0") &&
         ini.Key("Bestaet2DPos", std::to_string(kConfirmX) + " " + std::to_string(kConfirmY) + " 0");
    for (const Named& p : kPictures) {
        const TextureEntry* tex = Find(ctx, p.name);
        if (!tex)
            return ini.Fail(std::string("Werftparchment needs ") + p.name);
        ok = ok && ini.Key(p.key, std::to_string(tex->id));
    }
    return ok;
}

bool WriteShipyardParchmentFiles(BuildContext& ctx, SourceError& error) {
    IniWriter chart;
    chart.Comment("The material table of the shipyard window, written by kvdata: five rows of 20 pixels;");
    chart.Comment("columns 4, 7 and 10 start the heads \"in stock\", \"buy\" and \"Costs\".");
    const bool ok =
        chart.Section("Chart0") && chart.Key("Columns", "11") && chart.Key("Rows", "5") &&
        chart.Key("FontID", "1") && chart.Key("RowHeight", "18") && chart.Key("RowSpacing", "2") &&
        chart.Key("HeadFontID", "-1") && chart.Key("HeadHeight", "0") && chart.Key("Pos", "0 0") &&
        chart.Key("ColumnSize", kColumnSizes) && chart.Key("ColumnSpacing", "0 0 0 0 0 0 0 0 0 0");
    if (!ok)
        return error.Set(kChartFile, 0, chart.Error());
    return StoreIni(ctx, kChartFile, chart, error);
}
