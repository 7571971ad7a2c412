// The money picture is a small stack of coins with a purse; the building-time picture an
// hourglass. Each face is a flat-colour bust: a head of one skin tone, hair and headwear by sex,
// clothes whose colour and trimming rise with the rank, a plain backdrop. They are made up
// shapes, no likeness of anyone.
#include "KontorParchmentData.h"

#include "DataStages.h"
#include "Recipes.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr const char* kTextures = "data/art/textures.txt";
constexpr const char* kChartFile = "scripts/KontorChart.ini";
constexpr const char* kChartIni = "./scripts/KontorChart.ini";
constexpr const char* kFacesFile = "scripts/Gesichter.ini";

constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kGold = 0xFFD8B040;
constexpr uint32_t kGoldDark = 0xFF8A6A1C;
constexpr uint32_t kGoldLight = 0xFFF6E08A;

// The action button's offset from the window's left edge: a 96-pixel template button centred in
// the 425-pixel window.
constexpr int kActionButtonX = 164;

// The material table of the extension form: three rows of 20 pixels, ten columns in three groups
// whose right edges (150, 210 and 295 from the table's left) carry the "in stock", "buy" and
// "Costs" columns.
constexpr const char* kColumnSizes = "30 40 40 40 20 20 20 25 30 30";

void Coins(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width, tex.height, 0u);
    Canvas32& c = *out.c32;
    const int w = tex.width, h = tex.height;
    // A purse behind, tied at the neck.
    FillCircle(c, {w * 2 / 3, h / 2}, w / 4, 0xFF7A5230);
    FillRect(c, {w * 2 / 3 - 3, h / 5, 6, 4}, 0xFF5A3A20);
    // Three stacks of coins, the middle one tallest.
    const int coinH = std::max(2, h / 12);
    const int stacks[3][2] = {{w / 6, 3}, {w * 2 / 5, 5}, {w * 3 / 5, 2}};
    for (const auto& stack : stacks) {
        for (int i = 0; i < stack[1]; ++i) {
            const Rect coin{stack[0], h - 3 - (i + 1) * coinH, w / 4, coinH};
            FillRect(c, coin, i % 2 ? kGold : kGoldLight);
            FillRect(c, {coin.x, coin.y + coin.h - 1, coin.w, 1}, kGoldDark);
        }
    }
    Outline(c, kInk);
}

void Hourglass(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width, tex.height, 0u);
    Canvas32& c = *out.c32;
    const int w = tex.width, h = tex.height;
    const int left = w / 5, right = w - 1 - w / 5, mid = w / 2;
    FillPolygon(c, {{left, 4}, {right, 4}, {mid + 1, h / 2}, {right, h - 5}, {left, h - 5}, {mid - 1, h / 2}},
                0xFFE8E4D8);
    // Sand: the rest on top, the heap below, the thin stream between.
    FillPolygon(c, {{left + 5, 9}, {right - 5, 9}, {mid, h / 2 - 1}}, 0xFFD8B070);
    FillPolygon(c, {{left + 2, h - 6}, {right - 2, h - 6}, {mid, h - 12}}, 0xFFD8B070);
    DrawLine(c, {mid, h / 2}, {mid, h - 10}, 0xFFD8B070);
    // The wooden frame: top and bottom boards, two posts.
    FillRect(c, {2, 1, w - 4, 3}, 0xFF6A4424);
    FillRect(c, {2, h - 4, w - 4, 3}, 0xFF6A4424);
    FillRect(c, {3, 4, 2, h - 8}, 0xFF8A5E34);
    FillRect(c, {w - 5, 4, 2, h - 8}, 0xFF8A5E34);
    Outline(c, kInk);
}

// Clothes by rank 0..7: a plain working colour for the shopkeeper, richer cloth further up.
constexpr uint32_t kClothes[8] = {0xFF7A6448, 0xFF55704A, 0xFF3E5A86, 0xFF6C4A7E,
                                  0xFF8A2A2A, 0xFF2A3A6A, 0xFF7A1A3A, 0xFF1E2E4E};
constexpr uint32_t kSkins[5] = {0xFFF0CCA8, 0xFFE0B088, 0xFFC89068, 0xFFA86E48, 0xFF805034};
constexpr uint32_t kHair[6] = {0xFF3A2414, 0xFF6A4424, 0xFFB08040, 0xFF1A1410, 0xFF8A8478, 0xFFA04A20};
constexpr uint32_t kBackdrops[4] = {0xFFCAB48A, 0xFFB8C0A4, 0xFFC4AC9C, 0xFFA8B4BC};

void Face(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width, tex.height, 0xFF000000u);
    Canvas32& c = *out.c32;
    const int w = tex.width, h = tex.height;
    const int n = std::clamp(tex.id - kFirstFaceId, 0, kFaceCount - 1);
    const bool man = n % 2 == 1;
    const int rank = (n / 2) % 8;
    const uint32_t skin = kSkins[(n * 3 + 1) % 5];
    const uint32_t hair = kHair[(n * 5 + 2) % 6];
    const uint32_t cloth = kClothes[rank];
    FillRect(c, {0, 0, w, h}, kBackdrops[n % 4]);

    const int cx = w / 2, headR = w / 5, headY = h * 2 / 5;
    // Shoulders and clothes.
    FillPolygon(c,
                {{2, h},
                 {6, h * 3 / 4},
                 {cx - headR, h * 2 / 3},
                 {cx + headR, h * 2 / 3},
                 {w - 7, h * 3 / 4},
                 {w - 3, h}},
                cloth);
    FillRect(c, {cx - 3, h * 2 / 3 - 2, 6, 6}, skin);  // neck
    // Rank: a collar from merchant up, a chain from councillor up, a second chain for the top two.
    if (rank >= 2)
        FillPolygon(c, {{cx - headR, h * 2 / 3}, {cx, h * 2 / 3 + 7}, {cx + headR, h * 2 / 3}}, 0xFFF0ECE0);
    if (rank >= 4)
        for (int x = cx - headR - 2; x <= cx + headR + 2; x += 3)
            FillRect(c, {x, h * 2 / 3 + 8 - std::abs(x - cx) / 3, 2, 2}, kGold);
    if (rank >= 6)
        FillCircle(c, {cx, h * 2 / 3 + 12}, 2, kGold);
    // Hair behind the head: long for a woman.
    if (!man)
        FillRect(c, {cx - headR - 2, headY - 2, 2 * headR + 5, headR * 2 + 2}, hair);
    FillCircle(c, {cx, headY}, headR, skin);
    // Eyes and mouth.
    FillRect(c, {cx - headR / 2 - 1, headY - 2, 2, 2}, kInk);
    FillRect(c, {cx + headR / 2, headY - 2, 2, 2}, kInk);
    FillRect(c, {cx - 2, headY + headR / 2, 5, 1}, 0xFF8A3A2A);
    if (man) {
        // Short hair or a cap; a beard on every third man.
        FillRect(c, {cx - headR, headY - headR - 1, 2 * headR + 1, headR / 2 + 1}, hair);
        if (n % 3 == 0)
            FillPolygon(c, {{cx - headR + 1, headY + 2}, {cx, headY + headR + 3}, {cx + headR, headY + 2}},
                        hair);
        if (rank >= 3) {
            FillRect(c, {cx - headR - 3, headY - headR - 2, 2 * headR + 7, 3}, cloth);
            FillRect(c, {cx - headR + 1, headY - headR - 7, 2 * headR - 1, 6}, cloth);
        }
    } else {
        // A coif, or from councillor up a tall headdress in the clothes' colour.
        FillRect(c, {cx - headR - 1, headY - headR - 1, 2 * headR + 3, headR / 2 + 2},
                 rank >= 4 ? cloth : 0xFFF4F0E4);
        if (rank >= 4)
            FillPolygon(c,
                        {{cx - headR, headY - headR}, {cx, headY - headR - 10}, {cx + headR, headY - headR}},
                        cloth);
    }
    OutlineRect(c, {0, 0, w, h}, kInk);
}
}  // namespace

void AddKontorParchmentRecipes(std::map<std::string, RecipeFn>& recipes) {
    recipes.emplace("bp-coins", &Coins);
    recipes.emplace("bp-hourglass", &Hourglass);
    recipes.emplace("face", &Face);
}

namespace {
const TextureEntry* Find(const BuildContext& ctx, const std::string& name) {
    const auto it = ctx.textures.find(name);
    return it != ctx.textures.end() ? &it->second : nullptr;
}
}  // namespace

bool KontorParchmentTextures(const BuildContext& ctx, std::vector<int>& ids, SourceError& error) {
    for (const char* name : {"bp/coins", "bp/hourglass"}) {
        const TextureEntry* tex = Find(ctx, name);
        if (!tex)
            return error.Set(kTextures, 0,
                             std::string("the trading office window needs the texture ") + name);
        ids.push_back(tex->id);
    }
    return true;
}

bool EmitKontorParchment(IniWriter& ini, const BuildContext& ctx) {
    const TextureEntry* coins = Find(ctx, "bp/coins");
    const TextureEntry* hourglass = Find(ctx, "bp/hourglass");
    if (!coins || !hourglass)
        return ini.Fail("Kontorparchment needs bp/coins and bp/hourglass");
    const bool ok = ini.Section("Kontorparchment");
    ini.Comment("The trading office window: the action button's x offset (then y and depth, unused),");
    ini.Comment("the money and building-time pictures of the extension form, its material table.");
    return ok && ini.Key("Bestaet2DPos", std::to_string(kActionButtonX) + " 480 0") &&
           ini.Key("KohleID", std::to_string(coins->id)) &&
           ini.Key("TimeID", std::to_string(hourglass->id)) && ini.Key("ChartFile", kChartIni);
}

bool WriteKontorParchmentFiles(BuildContext& ctx, SourceError& error) {
    IniWriter chart;
    chart.Comment("The material table of the trading office window's extension form, written by kvdata.");
    bool ok = chart.Section("Chart0") && chart.Key("Columns", "10") && chart.Key("Rows", "3") &&
              chart.Key("FontID", "1") && chart.Key("RowHeight", "20") && chart.Key("RowSpacing", "0") &&
              chart.Key("HeadFontID", "-1") && chart.Key("HeadHeight", "0") && chart.Key("Pos", "0 0") &&
              chart.Key("ColumnSize", kColumnSizes) && chart.Key("ColumnSpacing", "0 0 0 0 0 0 0 0 0");
    if (!ok)
        return error.Set(kChartFile, 0, chart.Error());
    if (!StoreIni(ctx, kChartFile, chart, error))
        return false;

    std::vector<int> faces;
    for (int n = 0; n < kFaceCount; ++n) {
        const auto it = std::find_if(ctx.textures.begin(), ctx.textures.end(),
                                     [&](const auto& entry) { return entry.second.id == kFirstFaceId + n; });
        if (it == ctx.textures.end() || it->second.recipe != "face")
            return error.Set(kTextures, 0, "the faces need texture " + std::to_string(kFirstFaceId + n));
        faces.push_back(kFirstFaceId + n);
    }
    IniWriter ini;
    ini.Comment("The faces, written by kvdata: texture 35000 + n, even n a woman, odd n a man, the rank");
    ini.Comment("(n / 2) mod 8 of the title table shown by the clothes. Flat colours, made-up people.");
    if (!EmitTexList(ini, kFirstFaceId, faces))
        return error.Set(kFacesFile, 0, ini.Error());
    return StoreIni(ctx, kFacesFile, ini, error);
}
