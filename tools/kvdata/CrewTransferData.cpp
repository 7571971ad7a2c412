// Small flat icons in the kit's ink outline: crossed swords for the hand weapons, a sailor's
// head with his cap for the crew, and for the captain's skills a wheel, a sabre and a coin.
#include "CrewTransferData.h"

#include "GameScreenRecipes.h"
#include "Recipes.h"

namespace {

constexpr const char* kTextures = "data/art/textures.txt";

constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kSteel = 0xFF9AA2AE;
constexpr uint32_t kHilt = 0xFF8A5A2C;
constexpr uint32_t kSkin = 0xFFE8C098;
constexpr uint32_t kCap = 0xFF2E4A7A;
constexpr uint32_t kShirt = 0xFFF0F0F0;
constexpr uint32_t kStripe = 0xFF3A5A9A;
constexpr uint32_t kWood = 0xFF8A5A2C;
constexpr uint32_t kGold = 0xFFE0B040;

// Draws the blades first, then the grips and guards over their lower ends, and the outline last so
// that it goes round the finished shape.
void CrossedSwords(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width, tex.height, 0u);
    Canvas32& c = *out.c32;
    const int w = tex.width, h = tex.height;
    // Two lines side by side make each blade two pixels thick. In a 24 by 24 picture the first
    // runs from (2, 2) to (19, 19) and again one pixel to the right, the second from (21, 2) to
    // (3, 19) and again one to the left.
    for (int t = 0; t < 2; ++t) {
        DrawLine(c, {2 + t, 2}, {w - 5 + t, h - 5}, kSteel);
        DrawLine(c, {w - 3 - t, 2}, {3 - t, h - 5}, kSteel);
    }
    FillRect(c, {w - 7, h - 7, 4, 4}, kHilt);
    FillRect(c, {2, h - 7, 4, 4}, kHilt);
    // The guards are short diagonals at right angles to their blades.
    DrawLine(c, {w - 9, h - 3}, {w - 3, h - 9}, kHilt);
    DrawLine(c, {2, h - 9}, {8, h - 3}, kHilt);
    Outline(c, kInk);
}

// The parts scale with the picture and overlap from the bottom up: shirt, stripes, head, cap. At
// 40 by 40 the shirt fills rows 24 to 38, which leaves the last row free for the outline, and the
// head reaches down over its top.
void Sailor(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width, tex.height, 0u);
    Canvas32& c = *out.c32;
    const int w = tex.width, h = tex.height;
    FillRect(c, {w / 5, h * 3 / 5, w * 3 / 5, h * 2 / 5 - 1}, kShirt);
    for (int y = h * 3 / 5 + 1; y < h - 1; y += 3)
        FillRect(c, {w / 5, y, w * 3 / 5, 1}, kStripe);
    FillCircle(c, {w / 2, h * 2 / 5}, w / 4, kSkin);
    FillRect(c, {w / 4, h / 8, w / 2, h / 6}, kCap);
    // The brim starts on the cap's last row, so no gap opens between them, and is wider than the
    // cap: at 40 pixels it spans 24 against 20.
    FillRect(c, {w / 5, h / 8 + h / 6 - 1, w * 3 / 5, 2}, kCap);
    Outline(c, kInk);
}

// Frame 0 a ship's wheel (sailing), frame 1 a sabre (fighting), frame 2 a coin (trading).
void Skills(const TextureEntry& tex, Picture& out) {
    // The three drawings sit at x offsets 0, w and 2 * w, so the texture needs three frames;
    // EmitCrewTransferSection insists on that for ct/skills.
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, 0u);
    Canvas32& c = *out.c32;
    const int w = tex.width, h = tex.height;
    const Point centre{w / 2, h / 2};
    OutlineCircle(c, centre, w / 2 - 3, kWood);
    OutlineCircle(c, centre, w / 2 - 4, kWood);
    // The spokes go right, down, left and up for k = 0 to 3. They end two pixels outside the rim
    // as handles: with w = 32 the rim's radii are 13 and 12 and a spoke's length is 15.
    for (int k = 0; k < 4; ++k) {
        const int dx = (k % 2 == 0 ? 1 : 0) * (w / 2 - 1), dy = (k % 2 == 1 ? 1 : 0) * (h / 2 - 1);
        const int sign = k < 2 ? 1 : -1;
        DrawLine(c, centre, {centre.x + sign * dx, centre.y + sign * dy}, kWood);
    }
    FillCircle(c, centre, 2, kWood);
    // The left edge of frame 1. With w = 32 the blade ends at x = 62 at the furthest, short of
    // frame 2, which begins at 64.
    const int x1 = w;
    for (int t = 0; t < 2; ++t)
        DrawLine(c, {x1 + 3 + t, h - 6}, {x1 + w - 3 + t, 2}, kSteel);
    DrawLine(c, {x1 + 1, h - 8}, {x1 + 7, h - 2}, kHilt);
    FillRect(c, {x1 + 2, h - 5, 3, 4}, kHilt);
    const int x2 = 2 * w;
    FillCircle(c, {x2 + w / 2, h / 2}, w / 2 - 2, kGold);
    FillRect(c, {x2 + w / 2 - 1, h / 4, 2, h / 2}, kHilt);
    Outline(c, kInk);
}

const TextureEntry* Need(const BuildContext& ctx, const std::string& name, int frames, SourceError& error) {
    const auto it = ctx.textures.find(name);
    if (it == ctx.textures.end()) {
        error.Set(kTextures, 0, "the crew transfer dialog needs the texture " + name);
        return nullptr;
    }
    if (it->second.frames != frames) {
        error.Set(kTextures, it->second.line,
                  name + " must have " + std::to_string(frames) +
                      " frame(s): the crew transfer dialog draws them");
        return nullptr;
    }
    return &it->second;
}

}  // namespace

// These are the names used in a texture's recipe field, not the texture names looked up below
// ("ct-crew" draws, "ct/crew" is the entry). emplace keeps a recipe that is already registered
// under the same name.
void AddCrewTransferRecipes(std::map<std::string, RecipeFn>& recipes) {
    recipes.emplace("ct-weapons", &CrossedSwords);
    recipes.emplace("ct-crew", &Sailor);
    recipes.emplace("ct-skills", &Skills);
}

bool EmitCrewTransferSection(const BuildContext& ctx, IniWriter& ini, std::vector<int>& listed,
                             SourceError& error) {
    const TextureEntry* weapons = Need(ctx, "ct/weapons", 1, error);
    const TextureEntry* crew = Need(ctx, "ct/crew", 1, error);
    const TextureEntry* skills = Need(ctx, "ct/skills", 3, error);
    // Checked before anything is written, so a missing picture leaves both the ini and the list as
    // they were.
    if (!weapons || !crew || !skills)
        return false;
    for (const TextureEntry* t : {weapons, crew, skills})
        listed.push_back(t->id);
    // ok carries the first failure through both sections: the && chain skips every later section
    // and key, and the single test at the end reports it.
    bool ok = ini.Section("CrewTrans0");
    ini.Comment("The crew transfer dialog: the hand weapons and crew icons and the captain's three skills.");
    ok = ok && ini.Key("WaffenTexID", std::to_string(weapons->id)) &&
         ini.Key("CrewTexID", std::to_string(crew->id)) && ini.Key("BonusTexID", std::to_string(skills->id));
    // The create-convoy dialog: its destination list is the ship menu's town choice,
    // "Parchment1" of sidemenu.ini; the list of choices is as wide as its longest line.
    ok = ok && ini.Section("CreateKonvoi0");
    ini.Comment("The create-convoy dialog: the destination list (file and section), the width of the");
    ini.Comment("choices, the scroll bar, the close button from the right edge and the list's offset.");
    ok = ok && ini.Key("SelectionParchmentID", "1") &&
         ini.Key("SelectionParchmentFile", "./scripts/sidemenu.ini") && ini.Key("ListXSize", "256") &&
         ini.Key("ScrollbarID", "1") && ini.Key("CloseBtn2DPos", "-44 12 0") &&
         ini.Key("ListOffset2DPos", "32 56 0");
    if (!ok)
        return error.Set("scripts/parchment.ini", 0, ini.Error());
    return true;
}
