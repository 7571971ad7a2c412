// The statistics menu's category buttons are the kit's wooden icon buttons: a town for the town
// data, two towers for the comparison of towns, a chest for the company, two flags for the
// competition.
#include "StatisticsMenuData.h"

#include "DataStages.h"
#include "GameScreenRecipes.h"

#include <algorithm>

namespace {
constexpr const char* kTextures = "data/art/textures.txt";
// The path as the written keys carry it. EmitStatisticsMenuButtons stores the same file under the
// name "scripts/statsmenu.ini", so the two strings have to change together.
constexpr const char* kStatsMenuIni = "./scripts/statsmenu.ini";
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr const char* kDefaultIni = "./scripts/default.ini";
constexpr uint32_t kInk = 0xFF1A120A;
// The window's section and its choice list's (the next number).
constexpr int kWindowSection = 1;
constexpr int kChoiceScrollBar = 1;

// Maps a 20 by 20 drawing grid onto the size the canvas has. Positions and sizes are rounded down
// separately: on a canvas 30 wide, R(3, 9, 5, 9) starts at x 4 and is 7 wide, so it ends at 11,
// while P(8, 9) lies at 12.
struct Units {
    Canvas32& c;
    Point P(int x, int y) const { return {x * c.Width() / 20, y * c.Height() / 20}; }
    Rect R(int x, int y, int w, int h) const {
        return {x * c.Width() / 20, y * c.Height() / 20, w * c.Width() / 20, h * c.Height() / 20};
    }
};

// Three gabled houses.
void PaintTown(Canvas32& c, uint32_t colour) {
    const Units u{c};
    for (int i = 0; i < 3; ++i) {
        const int x = 1 + i * 6;
        // The middle house is three units taller. A wall starts at top + 3 and takes what is left
        // down to unit 17, so the houses share one ground line: 8 + 9 for the middle one, 11 + 6
        // for the outer two.
        const int top = i == 1 ? 5 : 8;
        FillRect(c, u.R(x, top + 3, 5, 17 - top - 3), colour);
        FillPolygon(c, {u.P(x, top + 3), u.P(x + 2, top), u.P(x + 5, top + 3)}, colour);
        FillRect(c, u.R(x + 2, 15, 1, 2), kInk);
    }
}

// Two bars of different height over a base line.
void PaintCompare(Canvas32& c, uint32_t colour) {
    const Units u{c};
    FillRect(c, u.R(3, 9, 5, 9), colour);
    FillRect(c, u.R(11, 3, 5, 15), colour);
    DrawLine(c, u.P(1, 18), u.P(19, 18), kInk);
}

// A chest with its lock: the company.
void PaintCompany(Canvas32& c, uint32_t colour) {
    const Units u{c};
    FillRect(c, u.R(2, 8, 16, 10), colour);
    FillPolygon(c, {u.P(2, 8), u.P(4, 4), u.P(16, 4), u.P(18, 8)}, colour);
    DrawLine(c, u.P(2, 8), u.P(18, 8), kInk);
    FillRect(c, u.R(9, 10, 2, 3), kInk);
}

// A rising line over a grid: the competition's race.
void PaintCompetition(Canvas32& c, uint32_t colour) {
    const Units u{c};
    FillRect(c, u.R(2, 2, 2, 16), colour);
    FillRect(c, u.R(2, 16, 16, 2), colour);
    DrawLine(c, u.P(5, 14), u.P(9, 9), colour);
    DrawLine(c, u.P(9, 9), u.P(12, 11), colour);
    DrawLine(c, u.P(12, 11), u.P(17, 4), colour);
    DrawLine(c, u.P(5, 15), u.P(10, 12), kInk);
    DrawLine(c, u.P(10, 12), u.P(17, 9), kInk);
}

// The painter is a template argument, so each instance is a plain function without captured state
// whose address fits the recipe map.
template <IconPainter Painter> void StatsButton(const TextureEntry& tex, Picture& out) {
    DrawKitIconButton(tex, out, Painter);
}

struct Row {
    const char* texture;
    const char* comment;
};
// In the menu's button order (firstButtonID + 0 .. + 3): the categories 0..3.
constexpr Row kRows[4] = {
    {"st/town", "Category 0: the data of one town."},
    {"st/compare", "Category 1: the towns compared."},
    {"st/company", "Category 2: the player's company."},
    {"st/competition", "Category 3: the competing traders."},
};
}  // namespace

void AddStatisticsMenuRecipes(std::map<std::string, RecipeFn>& recipes) {
    recipes.emplace("st-town", &StatsButton<&PaintTown>);
    recipes.emplace("st-compare", &StatsButton<&PaintCompare>);
    recipes.emplace("st-company", &StatsButton<&PaintCompany>);
    recipes.emplace("st-competition", &StatsButton<&PaintCompetition>);
}

// The chain of && stops at the first key that fails. firstButtonID 0 has to agree with the section
// names Button0 to Button3 that EmitStatisticsMenuButtons writes.
bool EmitStatisticsMenuKeys(IniWriter& sideMenu) {
    sideMenu.Comment("The statistics menu: its category buttons Button0..3 of BtnFile, and its window");
    sideMenu.Comment("(Parchment<ParchmentID> of PrmFile) with the choice list of the next number.");
    return sideMenu.Key("BtnFile", kStatsMenuIni) && sideMenu.Key("PrmFile", kParchmentIni) &&
           sideMenu.Key("firstButtonID", "0");
}

// Writes a button's four state animations first and then the section that refers to them by
// number. The texture ids are appended as the loop runs, so after a failure sideMenuList may
// already hold the ids of earlier buttons; the file itself is stored once the four have succeeded.
bool EmitStatisticsMenuButtons(BuildContext& ctx, std::vector<int>& sideMenuList, SourceError& error) {
    const std::string file = "scripts/statsmenu.ini";
    IniWriter ini;
    ini.Comment("The statistics side menu's four category buttons, written by kvdata. Their pictures are");
    ini.Comment("in texture list 20000 of sidemenu.ini.");
    for (int i = 0; i < 4; ++i) {
        const auto it = ctx.textures.find(kRows[i].texture);
        if (it == ctx.textures.end())
            return error.Set(kTextures, 0,
                             std::string("the statistics menu needs the texture ") + kRows[i].texture);
        const TextureEntry& tex = it->second;
        sideMenuList.push_back(tex.id);
        bool ok = true;
        for (int state = 0; state < 4 && ok; ++state) {
            AnimSection anim;
            // Four numbers in a row belong to one button: button 2 owns the animations 8 to 11.
            // The state also picks the frame of the texture. The Button section below computes the
            // same numbers again, so both formulas must stay equal.
            anim.index = 4 * i + state;
            anim.sets = {{AnimPart{tex.id, state, 0, 0, tex.width, tex.height}}};
            anim.timerFile = kDefaultIni;
            ok = EmitAnim(ini, anim);
        }
        ok = ok && ini.Section("Button" + std::to_string(i));
        if (ok)
            ini.Comment(kRows[i].comment);
        // The row in this table is the state number, so button 1 gets Disable 4, Neutral 5,
        // Pressed 6 and Hover 7. Reordering the rows would tie the keys to other frames.
        const char* keys[4][2] = {
            {"Disable", "DFile"}, {"Neutral", "NFile"}, {"Pressed", "PFile"}, {"Hover", "HFile"}};
        for (int state = 0; state < 4 && ok; ++state)
            ok = ini.Key(keys[state][0], std::to_string(4 * i + state)) &&
                 ini.Key(keys[state][1], kStatsMenuIni);
        ok = ok && ini.Key("Size", std::to_string(tex.width) + " " + std::to_string(tex.height)) &&
             ini.Key("Pos", "0 0");
        if (!ok)
            return error.Set(file, 0, ini.Error());
    }
    return StoreIni(ctx, file, ini, error);
}

bool EmitStatisticsParchment(IniWriter& ini) {
    // A failed step leaves ok false and the short circuit skips the later keys, so the function
    // can run on to its end. The choice list takes the window's number plus one.
    bool ok = ini.Section("Parchment" + std::to_string(kWindowSection));
    ini.Comment("The statistics window: the chart's frame from the window's corner, the large and small");
    ini.Comment("fonts, the four series colours (RGB; the window makes them opaque) and the x of the");
    ini.Comment("column of figures. The colours read on the parchment and on the legend's dark buttons.");
    ok = ok && ini.Key("DrawXmin", "24") && ini.Key("DrawYmin", "36") && ini.Key("FontGr", "2") &&
         ini.Key("FontKl", "1") && ini.Key("Farbe0", "0xE8402C") && ini.Key("Farbe1", "0x4C9CF0") &&
         ini.Key("Farbe2", "0x48C048") && ini.Key("Farbe3", "0xF0B030") && ini.Key("LinePosX", "16");
    ok = ok && ini.Section("Parchment" + std::to_string(kWindowSection + 1));
    ini.Comment("The statistics window's choice of goods, towns and traders: row font and scroll bar.");
    return ok && ini.Key("Font", "1") && ini.Key("ScrollID", std::to_string(kChoiceScrollBar));
}
