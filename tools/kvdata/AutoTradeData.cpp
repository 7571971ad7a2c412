// The order buttons are the kit's wooden plates with a small house (the town) or a chest (the
// office) and an arrow: out of it for taking, into it for selling or storing. The legend items
// show the house and the chest alone.
#include "AutoTradeData.h"

#include "GameScreenRecipes.h"
#include "Recipes.h"

namespace {
constexpr const char* kTextures = "data/art/textures.txt";
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
// Button sections of parchment.ini after the route rows' town button (20).
constexpr int kFirstButton = 21;
constexpr uint32_t kRoof = 0xFF9A3A2A;

void House(Canvas32& c, uint32_t colour, int x0, int w) {
    const int h = c.Height();
    FillRect(c, {x0 + 1, h / 2, w - 2, h / 2 - 2}, colour);
    FillPolygon(c, {{x0, h / 2}, {x0 + w / 2, 2}, {x0 + w - 1, h / 2}}, kRoof);
}

void Chest(Canvas32& c, uint32_t colour, int x0, int w) {
    const int h = c.Height();
    FillRect(c, {x0 + 1, h / 3, w - 2, h * 2 / 3 - 2}, colour);
    FillRect(c, {x0 + 1, h / 2 - 1, w - 2, 2}, 0xFF5A3A20);
    FillRect(c, {x0 + w / 2 - 1, h / 2, 3, 3}, 0xFFD8B040);
}

// An arrow beside the picture: pointing at it (into) or away from it (out of).
void Arrow(Canvas32& c, uint32_t colour, bool into) {
    const int w = c.Width(), h = c.Height();
    const int y = h / 2, x0 = w / 2 + 1, x1 = w - 2;
    FillRect(c, {x0 + 2, y - 1, x1 - x0 - 3, 3}, colour);
    if (into)
        FillPolygon(c, {{x0 + 3, y - 4}, {x0, y}, {x0 + 3, y + 4}}, colour);
    else
        FillPolygon(c, {{x1 - 3, y - 4}, {x1, y}, {x1 - 3, y + 4}}, colour);
}

void PaintFromTown(Canvas32& c, uint32_t colour) {
    House(c, colour, 1, c.Width() / 2);
    Arrow(c, colour, false);
}
void PaintToTown(Canvas32& c, uint32_t colour) {
    House(c, colour, 1, c.Width() / 2);
    Arrow(c, colour, true);
}
void PaintFromOffice(Canvas32& c, uint32_t colour) {
    Chest(c, colour, 1, c.Width() / 2);
    Arrow(c, colour, false);
}
void PaintToOffice(Canvas32& c, uint32_t colour) {
    Chest(c, colour, 1, c.Width() / 2);
    Arrow(c, colour, true);
}
void PaintTown(Canvas32& c, uint32_t colour) { House(c, colour, c.Width() / 4, c.Width() / 2); }
void PaintOffice(Canvas32& c, uint32_t colour) { Chest(c, colour, c.Width() / 4, c.Width() / 2); }

void FromTown(const TextureEntry& tex, Picture& out) { DrawKitIconButton(tex, out, &PaintFromTown); }
void ToTown(const TextureEntry& tex, Picture& out) { DrawKitIconButton(tex, out, &PaintToTown); }
void FromOffice(const TextureEntry& tex, Picture& out) { DrawKitIconButton(tex, out, &PaintFromOffice); }
void ToOffice(const TextureEntry& tex, Picture& out) { DrawKitIconButton(tex, out, &PaintToOffice); }
void LegendTown(const TextureEntry& tex, Picture& out) { DrawKitIconButton(tex, out, &PaintTown); }
void LegendOffice(const TextureEntry& tex, Picture& out) { DrawKitIconButton(tex, out, &PaintOffice); }

struct Item {
    const char* key;
    const char* texture;
    const char* comment;
};
constexpr Item kItems[6] = {
    {"VonStadtButtonID", "pm/at-from-town", "Automatic trade: buy from the town."},
    {"VonKontorButtonID", "pm/at-from-office", "Automatic trade: take from the office."},
    {"AnStadtButtonID", "pm/at-to-town", "Automatic trade: sell to the town."},
    {"AnKontorButtonID", "pm/at-to-office", "Automatic trade: put into the office."},
    {"Legende1ID", "pm/at-legend-town", "Automatic trade's legend: trade with the town."},
    {"Legende2ID", "pm/at-legend-office", "Automatic trade's legend: trade with the office."},
};

// The table: the good's label, its order, amount "-", box, unit sign, "+", "min"/"max", price
// "-", box, "+"; twenty rows the height of the template buttons.
constexpr const char* kColumnSizes = "62 72 16 36 18 16 28 16 44 16";
// The template buttons stand wider than their columns: the spacing after a 16-pixel column
// leaves room for the 40-pixel template.
constexpr const char* kColumnSpacing = "2 4 26 0 2 26 2 26 2";
}  // namespace

void AddAutoTradeRecipes(std::map<std::string, RecipeFn>& recipes) {
    recipes.emplace("pm-at-from-town", &FromTown);
    recipes.emplace("pm-at-to-town", &ToTown);
    recipes.emplace("pm-at-from-office", &FromOffice);
    recipes.emplace("pm-at-to-office", &ToOffice);
    recipes.emplace("pm-at-legend-town", &LegendTown);
    recipes.emplace("pm-at-legend-office", &LegendOffice);
}

bool EmitAutoTradeKeys(const BuildContext& ctx, IniWriter& ini, std::vector<int>& listed, SourceError& error,
                       ParchmentButtonFn button) {
    const TextureEntry* textures[6] = {};
    for (int n = 0; n < 6; ++n) {
        const auto it = ctx.textures.find(kItems[n].texture);
        if (it == ctx.textures.end())
            return error.Set(kTextures, 0,
                             std::string("the automatic trade needs the texture ") + kItems[n].texture);
        textures[n] = &it->second;
        listed.push_back(it->second.id);
    }
    bool ok = ini.Key("ChartID", "0");
    for (int n = 0; n < 6 && ok; ++n)
        ok = ini.Key(kItems[n].key, std::to_string(kFirstButton + n));
    ok = ok && ini.Key("OffsetX", "16") && ini.Key("OffsetY", "36") && ini.Key("HeadlineFontID", "0") &&
         ini.Key("FontID", "1") && ini.Key("ChartFile", kParchmentIni) && ini.Key("Close2DPos", "716 10 0") &&
         ini.Key("NextCityPos", "536 300 0") && ini.Key("PrevCityPos", "458 300 0");
    ok = ok && ini.Section("Chart0");
    ini.Comment("The automatic trade's table: a head line and twenty rows of the goods' labels.");
    ok = ok && ini.Key("Columns", "10") && ini.Key("Rows", "20") && ini.Key("FontID", "1") &&
         ini.Key("RowHeight", "26") && ini.Key("RowSpacing", "0") && ini.Key("HeadFontID", "0") &&
         ini.Key("HeadHeight", "18") && ini.Key("Pos", "0 0") && ini.Key("ColumnSize", kColumnSizes) &&
         ini.Key("ColumnSpacing", kColumnSpacing);
    for (int n = 0; n < 6 && ok; ++n)
        ok = button(ini, kFirstButton + n, *textures[n], kItems[n].comment);
    if (!ok)
        return error.Set("scripts/parchment.ini", 0, ini.Error());
    return true;
}
