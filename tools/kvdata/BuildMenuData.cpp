// The build side menu's tabs are the kit's wooden icon buttons, one sign per kind of building;
// the money icon is a small stack of coins for the total line of a building's costs.
#include "BuildMenuData.h"

#include "DataStages.h"
#include "GameScreenRecipes.h"

#include <algorithm>

namespace {
constexpr const char* kTextures = "data/art/textures.txt";
constexpr const char* kBuildMenuIni = "./scripts/buildmenu.ini";
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr const char* kDefaultIni = "./scripts/default.ini";
constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kBrass = 0xFFC8A050;
constexpr uint32_t kBrassDark = 0xFF6A5020;
constexpr uint32_t kBrassLight = 0xFFF0D890;
constexpr uint32_t kRoofRed = 0xFFA83828;
// The side menu's layout: the headline sits on the shadow's middle line; the detail page keeps
// a margin of 8, and its count columns are as wide as "in stock:" in the counts' font with a
// unit sign behind each count.
constexpr int kHeadlineY = 26;
constexpr int kMargin = 8;
constexpr int kColumn = 44;
// The barrel and load signs the front end registers (the section names them; the menu draws
// them by these ids).
constexpr int kBarrelSign = 16030;
constexpr int kLoadSign = 16031;

// Shapes in a 20 x 20 unit box scaled to the icon canvas.
struct Units {
    Canvas32& c;
    Point P(int x, int y) const { return {x * c.Width() / 20, y * c.Height() / 20}; }
    Rect R(int x, int y, int w, int h) const {
        return {x * c.Width() / 20, y * c.Height() / 20, w * c.Width() / 20, h * c.Height() / 20};
    }
};

// A counting house with a flag: the trading office.
void PaintOffice(Canvas32& c, uint32_t colour) {
    const Units u{c};
    FillRect(c, u.R(3, 9, 14, 10), colour);
    FillPolygon(c, {u.P(2, 9), u.P(10, 3), u.P(18, 9)}, colour);
    FillRect(c, u.R(8, 13, 4, 6), kInk);
    DrawLine(c, u.P(10, 3), u.P(10, 0), kInk);
    FillRect(c, u.R(10, 0, 4, 2), kRoofRed);
}

// A row of two gabled houses: the town's own buildings.
void PaintMunicipal(Canvas32& c, uint32_t colour) {
    const Units u{c};
    for (int x : {1, 10}) {
        FillRect(c, u.R(x, 10, 8, 9), colour);
        FillPolygon(c, {u.P(x, 10), u.P(x + 4, 4), u.P(x + 8, 10)}, colour);
        FillRect(c, u.R(x + 3, 14, 2, 5), kInk);
    }
}

// A battlemented tower: towers and the town wall.
void PaintMilitary(Canvas32& c, uint32_t colour) {
    const Units u{c};
    FillRect(c, u.R(5, 6, 10, 13), colour);
    for (int x : {4, 8, 12})
        FillRect(c, u.R(x, 2, 3, 4), colour);
    FillRect(c, u.R(8, 13, 4, 6), kInk);
    FillRect(c, u.R(9, 8, 2, 3), kInk);
}

// A sheaf of corn: the farms, the fishers and the other raw materials.
void PaintRawMaterial(Canvas32& c, uint32_t colour) {
    const Units u{c};
    for (int x : {5, 10, 15}) {
        DrawLine(c, u.P(10, 19), u.P(x, 5), colour);
        FillCircle(c, u.P(x, 4), std::max(1, c.Width() / 10), colour);
    }
    FillRect(c, u.R(7, 12, 6, 2), kInk);
}

// A hammer over an anvil: the workshops that finish goods.
void PaintFinishing(Canvas32& c, uint32_t colour) {
    const Units u{c};
    FillPolygon(c, {u.P(2, 13), u.P(18, 13), u.P(15, 16), u.P(5, 16)}, colour);
    FillRect(c, u.R(8, 16, 4, 3), colour);
    FillPolygon(c, {u.P(9, 1), u.P(15, 1), u.P(15, 5), u.P(9, 5)}, colour);
    DrawLine(c, u.P(12, 5), u.P(6, 11), kInk);
    DrawLine(c, u.P(13, 5), u.P(7, 11), kInk);
}

template <IconPainter Painter> void TabButton(const TextureEntry& tex, Picture& out) {
    DrawKitIconButton(tex, out, Painter);
}

// Three coins stacked and one leaning on them.
void MoneyIcon(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width, tex.height, 0u);
    Canvas32& c = *out.c32;
    const int w = tex.width, h = tex.height;
    const int coinH = std::max(3, h / 5);
    for (int k = 0; k < 3; ++k) {
        const Rect r{1, h - 1 - (k + 1) * coinH, w * 2 / 3, coinH};
        FillRect(c, r, kBrass);
        DrawLine(c, {r.x, r.y}, {r.x + r.w - 1, r.y}, kBrassLight);
        OutlineRect(c, r, kBrassDark);
    }
    const Point centre{w - w / 4 - 1, h - h / 3};
    const int radius = std::max(2, w / 4);
    FillCircle(c, centre, radius, kBrass);
    OutlineCircle(c, centre, radius, kBrassDark);
    OutlineCircle(c, centre, std::max(1, radius - 2), kBrassLight);
}

const TextureEntry* Find(const BuildContext& ctx, const std::string& name, SourceError& error) {
    const auto it = ctx.textures.find(name);
    if (it != ctx.textures.end())
        return &it->second;
    error.Set(kTextures, 0, "the build side menu needs the texture " + name);
    return nullptr;
}

// A button of the file: looks ANIM looks..looks + 3 (disabled, neutral, pressed, hover).
bool EmitButton(IniWriter& ini, int number, const TextureEntry& tex, int looks, const std::string& comment) {
    bool ok = true;
    for (int state = 0; state < 4 && ok; ++state) {
        AnimSection anim;
        anim.index = looks + state;
        anim.sets = {{AnimPart{tex.id, state, 0, 0, tex.width, tex.height}}};
        anim.timerFile = kDefaultIni;
        ok = EmitAnim(ini, anim);
    }
    ok = ok && ini.Section("Button" + std::to_string(number));
    if (!ok)
        return false;
    ini.Comment(comment);
    const char* keys[4][2] = {
        {"Disable", "DFile"}, {"Neutral", "NFile"}, {"Pressed", "PFile"}, {"Hover", "HFile"}};
    for (int state = 0; state < 4 && ok; ++state)
        ok = ini.Key(keys[state][0], std::to_string(looks + state)) && ini.Key(keys[state][1], kBuildMenuIni);
    return ok && ini.Key("Size", std::to_string(tex.width) + " " + std::to_string(tex.height)) &&
           ini.Key("Pos", "0 0");
}
}  // namespace

void AddBuildMenuRecipes(std::map<std::string, RecipeFn>& recipes) {
    recipes.emplace("bm-office", &TabButton<&PaintOffice>);
    recipes.emplace("bm-municipal", &TabButton<&PaintMunicipal>);
    recipes.emplace("bm-military", &TabButton<&PaintMilitary>);
    recipes.emplace("bm-raw", &TabButton<&PaintRawMaterial>);
    recipes.emplace("bm-finishing", &TabButton<&PaintFinishing>);
    recipes.emplace("bm-money", &MoneyIcon);
}

bool EmitBuildMenuSections(BuildContext& ctx, IniWriter& sideMenu, std::vector<int>& sideMenuList,
                           SourceError& error) {
    struct Row {
        const char* texture;
        const char* comment;
    };
    // In the menu's order: firstButtonID + 0 .. + 4.
    const Row rows[5] = {
        {"bm/office", "Tab 0: the trading office."},
        {"bm/municipal", "Tab 1: streets, houses, the hospital and wells."},
        {"bm/military", "Tab 2: towers and the town wall (the mayor only)."},
        {"bm/raw", "Tab 3: raw materials."},
        {"bm/finishing", "Tab 4: finishing."},
    };
    const TextureEntry* money = Find(ctx, "bm/money", error);
    if (!money)
        return false;
    const std::string file = "scripts/buildmenu.ini";
    IniWriter ini;
    ini.Comment("The build side menu's five tab buttons (trading office, municipal buildings, military");
    ini.Comment("buildings, raw material, finishing), written by kvdata. Their pictures are in texture");
    ini.Comment("list 20000 of sidemenu.ini.");
    bool ok = true;
    for (int i = 0; i < 5 && ok; ++i) {
        const TextureEntry* tex = Find(ctx, rows[i].texture, error);
        if (!tex)
            return false;
        sideMenuList.push_back(tex->id);
        ok = EmitButton(ini, i, *tex, 4 * i, rows[i].comment);
    }
    if (!ok)
        return error.Set(file, 0, ini.Error());
    if (!StoreIni(ctx, file, ini, error))
        return false;
    sideMenuList.push_back(money->id);

    sideMenu.Comment("The build side menu: its tab buttons, the headline's offset, the detail page's margin");
    sideMenu.Comment("and count columns, and the money icon of the total line. PrmFile, FassTexID and");
    sideMenu.Comment("LastTexID are not read by the menu.");
    ok = sideMenu.Section("SIDEMENU_BUILD") && sideMenu.Key("BtnFile", kBuildMenuIni) &&
         sideMenu.Key("PrmFile", kParchmentIni) && sideMenu.Key("HeadlineY", std::to_string(kHeadlineY)) &&
         sideMenu.Key("Seitenrand", std::to_string(kMargin)) &&
         sideMenu.Key("Spaltenbreite", std::to_string(kColumn)) &&
         sideMenu.Key("MoneyTexID", std::to_string(money->id)) &&
         sideMenu.Key("FassTexID", std::to_string(kBarrelSign)) &&
         sideMenu.Key("LastTexID", std::to_string(kLoadSign)) && sideMenu.Key("firstButtonID", "0");
    return ok || error.Set("scripts/sidemenu.ini", 0, sideMenu.Error());
}
