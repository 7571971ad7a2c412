/*
 * Draws the trend arrows of the citizen statistics and writes the ini sections for those
 * statistics and for the letter settings. The drawing function is registered under a recipe name,
 * while the section writer finds the arrow texture by its own name in the context to get its id.
 * The two meet only through the texture table, so that entry has to exist with at least two
 * frames.
 */
#include "CitizenLetterData.h"

#include "IniWriter.h"

namespace {
constexpr const char* kTextures = "data/art/textures.txt";
constexpr const char* kArrowName = "pm/trend-arrows";
// The letter settings' section number, as the info side menu's "ParchmentID" names it.
constexpr int kLetterSettingsSection = 3;
constexpr uint32_t kInk = 0xFF1A120A;

// The citizens' trend: frame 0 falling (a red arrow down), frame 1 rising (a green arrow up).
void TrendArrows(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, 0);
    Canvas32& c = *out.c32;
    const int w = tex.width, h = tex.height;
    for (int f = 0; f < tex.frames; ++f) {
        const int x = f * w;
        const bool up = f == 1;
        const uint32_t colour = up ? 0xFF2A8A34 : 0xFFB02A20;
        // For h = 20 the rising arrow has its tip at row 1, its base at 10 and its shaft on rows
        // 10 to 18; the falling one has 18, 9 and rows 1 to 9, the exact mirror image.
        const int tip = up ? 1 : h - 2, base = up ? h / 2 : h / 2 - 1;
        FillPolygon(c, {{x + 1, base}, {x + w - 1, base}, {x + w / 2, tip}}, colour);
        FillRect(c, {x + w / 2 - w / 6, up ? base : 1, w / 3 + 1, h / 2 - 1}, colour);
        OutlinePolygon(c, {{x + 1, base}, {x + w - 1, base}, {x + w / 2, tip}}, kInk);
    }
}
}  // namespace

void AddCitizenLetterRecipes(std::map<std::string, RecipeFn>& recipes) {
    recipes.emplace("pm-trend-arrows", &TrendArrows);
}

bool EmitCitizenLetterSections(const BuildContext& ctx, IniWriter& ini, std::vector<int>& listed,
                               SourceError& error) {
    const auto it = ctx.textures.find(kArrowName);
    if (it == ctx.textures.end() || it->second.frames < 2)
        return error.Set(kTextures, 0,
                         std::string("the citizen statistics need ") + kArrowName + " in two frames");
    listed.push_back(it->second.id);
    bool ok = ini.Section("CitizenStats0");
    ini.Comment("The citizen statistics: the trend arrow (frame 0 falling, 1 rising).");
    ok = ok && ini.Key("PfeilTexID", std::to_string(it->second.id));
    ok = ok && ini.Section("Parchment" + std::to_string(kLetterSettingsSection));
    ini.Comment("The letter settings: 11 x 17 tiles, normal and bold fonts, small and large line steps.");
    ok = ok && ini.Key("BtnFile", "./scripts/buttons.ini") && ini.Key("SizeX", "11") &&
         ini.Key("SizeY", "16") && ini.Key("FontNorm", "1") && ini.Key("FontFett", "3") &&
         ini.Key("DeltaYKl", "21") && ini.Key("DeltaYGr", "30");
    // error.Set runs only when a write failed, and it names the ini file rather than the texture
    // table.
    return ok || error.Set("scripts/parchment.ini", 0, ini.Error());
}
