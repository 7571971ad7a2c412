// The title banner is a parchment ribbon with folded-back ends; the demolish button is the kit's
// wooden icon button with a pick over a broken wall.
#include "BuildingParchmentData.h"

#include "DataStages.h"
#include "GameScreenRecipes.h"
#include "GuildParchmentData.h"
#include "IniWriter.h"
#include "KontorParchmentData.h"
#include "Recipes.h"
#include "ShipyardParchmentData.h"
#include "SmithWindowData.h"
#include "TavernParchmentData.h"
#include "TownDialogsData.h"
#include "TownHallChurchData.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr const char* kTextures = "data/art/textures.txt";
constexpr const char* kFile = "scripts/BuildingParchment.ini";
constexpr const char* kIni = "./scripts/BuildingParchment.ini";
constexpr const char* kDefaultIni = "./scripts/default.ini";
constexpr int kBuildingWindowList = 32000;
// WriteBuildingParchment compares the registry's id with this number and refuses to write the file
// when they differ.
constexpr int kBannerId = 31006;
constexpr int kDemolishButton = 3;
constexpr int kAuctionShipButton = 1;
// Base number of the buttons' ANIM sections; EmitButton adds four per button number, so two
// different button numbers cannot share a look.
constexpr int kButtonLooks = 100;
constexpr int kLevelBox = 1;
constexpr int kNumberBox = 4;

constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kPaperLight = 0xFFF2E6C6;
constexpr uint32_t kPaperDark = 0xFFD2BC8A;
constexpr uint32_t kFold = 0xFFA88A58;
constexpr uint32_t kRim = 0xFF6A4A28;
constexpr uint32_t kStone = 0xFFB8AC98;
constexpr uint32_t kBoxPaper = 0xFFF4ECD4;

// The fixed eight digits keep the alpha byte and leading zeros: 0xFF000000 comes out as
// "0xFF000000" and 0 as "0x00000000". Ten characters and the terminator fit the buffer of 16.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// A ribbon across the window's top: the middle band carries the title, the ends fold back
// behind it and are cut in a swallowtail.
void Banner(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width, tex.height, 0u);
    Canvas32& c = *out.c32;
    const int w = tex.width, h = tex.height;
    const int end = w / 9;
    const int bandTop = 2, bandBottom = h - 3;
    // The folded ends, a little lower and darker than the band, each cut in a swallowtail.
    const int tailTop = bandTop + 5, tailMid = (tailTop + h) / 2;
    // The tails are painted first because the band then covers their inner four pixels. With w =
    // 180, end is 20: the tails take x 0..23 and 156..179, the band 20..159. The fold strips at
    // 18..23 and 156..161 therefore show two pixels beside the band on each side, as the shadow of
    // the fold.
    for (int side = 0; side < 2; ++side) {
        const int x0 = side == 0 ? 0 : w - end - 4;
        const int outer = side == 0 ? 0 : w - 1;
        const int notch = side == 0 ? end / 2 : w - 1 - end / 2;
        FillRect(c, {x0, tailTop, end + 4, h - tailTop}, kPaperDark);
        FillRect(c, {side == 0 ? end - 2 : w - end - 4, tailTop, 6, h - tailTop}, kFold);
        // Colour 0 is what the canvas was created with, so this triangle gives the notch back to
        // the empty background. It must follow the two fills above, which would otherwise paint
        // over it.
        FillPolygon(c, {{outer, tailTop}, {notch, tailMid}, {outer, h - 1}}, 0u);
    }
    const Rect band{end, bandTop, w - 2 * end, bandBottom - bandTop};
    // The noise is seeded from the texture's name, so the grain of the paper depends on the
    // registry entry and not on the run. The bevel and the outlines come after it, since the noise
    // fills the whole band.
    ValueNoise(c, band, SeedFromName(tex.name), 12, kPaperDark, kPaperLight);
    Bevel(c, band, 1, 0xFFFFF4D8, kFold);
    OutlineRect(c, band, kRim);
    Outline(c, kRim);
}

// A pick over a wall whose top is knocked out.
void PaintDemolish(Canvas32& c, uint32_t colour) {
    const int w = c.Width(), h = c.Height();
    // The lower bound of 2 keeps a brick at least one pixel high, as one pixel of each row is left
    // free for the joint.
    const int rows = 3, brickH = std::max(2, h / 7);
    // Rows are laid from the bottom up, each a fifth of the width shorter than the one below,
    // which makes the broken slope. With w = 20 and h = 21 the rows start at y 17, 14 and 11 and
    // are 18, 14 and 10 wide. The odd row starts 3 pixels in so that the joints are staggered, and
    // the last brick of a row is clipped to the row's width.
    for (int r = 0; r < rows; ++r) {
        const int y = h - 1 - (r + 1) * brickH;
        const int width = w - 2 - r * w / 5;
        for (int x = (r % 2) * 3; x < width; x += 6)
            FillRect(c, {x, y, std::min(5, width - x), brickH - 1}, kStone);
    }
    // Two lines one pixel apart make the handle two pixels thick. Only the handle takes the colour
    // passed in; the bricks and the pick's head keep their fixed colours.
    DrawLine(c, {w / 5, h / 8}, {w * 4 / 5, h * 3 / 5}, colour);
    DrawLine(c, {w / 5 + 1, h / 8}, {w * 4 / 5 + 1, h * 3 / 5}, colour);
    FillPolygon(c, {{w / 10, h / 3}, {w / 3, 0}, {w / 2, h / 8}, {w / 4, h / 3}}, kInk);
}

void DemolishButton(const TextureEntry& tex, Picture& out) { DrawKitIconButton(tex, out, &PaintDemolish); }

const TextureEntry* Find(const BuildContext& ctx, const std::string& name, SourceError& error) {
    const auto it = ctx.textures.find(name);
    if (it != ctx.textures.end())
        return &it->second;
    error.Set(kTextures, 0, "the building windows need the texture " + name);
    return nullptr;
}

// Button n with looks ANIM 4n .. 4n + 3 (disabled, neutral, pressed, hover), a state's frame each.
bool EmitButton(IniWriter& ini, int number, const TextureEntry& tex, const std::string& comment) {
    bool ok = true;
    // The looks lie above the windows' own animations (the tavern's ANIM6 and ANIM11).
    const int looks = kButtonLooks + 4 * number;
    // Button 1 gets ANIM 104..107 and Button 3 gets 112..115. The state number is also the frame
    // number within the texture, so the picture must hold its four looks in the order disabled,
    // neutral, pressed, hover.
    for (int state = 0; state < 4 && ok; ++state) {
        AnimSection anim;
        anim.index = looks + state;
        anim.sets = {{AnimPart{tex.id, state, 0, 0, tex.width, tex.height}}};
        anim.timerFile = kDefaultIni;
        ok = EmitAnim(ini, anim);
    }
    // The button's section is opened only after its four ANIM sections are complete, because keys
    // go into the section opened last.
    ok = ok && ini.Section("Button" + std::to_string(number));
    if (!ok)
        return false;
    ini.Comment(comment);
    // The rows follow the state order of the loop above; swapping two of them would show the wrong
    // look for a state.
    const char* keys[4][2] = {
        {"Disable", "DFile"}, {"Neutral", "NFile"}, {"Pressed", "PFile"}, {"Hover", "HFile"}};
    for (int state = 0; state < 4 && ok; ++state)
        ok = ini.Key(keys[state][0], std::to_string(looks + state)) && ini.Key(keys[state][1], kIni);
    return ok && ini.Key("Size", std::to_string(tex.width) + " " + std::to_string(tex.height)) &&
           ini.Key("Pos", "0 0");
}

// A number entry: black figures in a light box with a thin dark frame.
bool EmitNumberBox(IniWriter& ini, int number, int width, const std::string& comment) {
    bool ok = ini.Section("TextBox" + std::to_string(number));
    ini.Comment(comment);
    // The height is fixed at 20 and only the width differs between boxes. The chain stops at the
    // first key that fails, and the caller takes the reason from the writer.
    return ok && ini.Key("Decoration", "1 1 1 1") && ini.Key("Size", std::to_string(width) + " 20") &&
           ini.Key("Pos", "0 0") && ini.Key("Background", Hex(kBoxPaper)) &&
           ini.Key("TextColor", Hex(kInk)) && ini.Key("TextHLColor", Hex(0xFF003C8C)) &&
           ini.Key("Font", "0") && ini.Key("HAlign", "center") && ini.Key("VAlign", "vcenter") &&
           ini.Key("CursorCol", Hex(0xFF000000));
}
}  // namespace

// One call registers the recipes of all the building windows, so a new window's recipes are added
// here. Names must be unique across them: emplace keeps the entry already present and silently
// drops a later one.
void AddBuildingParchmentRecipes(std::map<std::string, RecipeFn>& recipes) {
    recipes.emplace("bp-banner", &Banner);
    recipes.emplace("bp-demolish", &DemolishButton);
    AddKontorParchmentRecipes(recipes);
    AddTownDialogRecipes(recipes);
    AddGuildParchmentRecipes(recipes);
    AddTavernParchmentRecipes(recipes);
    AddTownHallChurchRecipes(recipes);
    AddShipyardParchmentRecipes(recipes);
    AddSmithWindowRecipes(recipes);
}

// Works in three steps: look up the pictures and collect their ids, write all sections into one
// IniWriter, then store the result. A missing picture or a failed section returns before anything
// is stored.
bool WriteBuildingParchment(BuildContext& ctx, SourceError& error) {
    const TextureEntry* banner = Find(ctx, "bp/banner", error);
    const TextureEntry* demolish = Find(ctx, "bp/demolish", error);
    if (!banner || !demolish)
        return false;
    if (banner->id != kBannerId)
        return error.Set(kTextures, banner->line,
                         "bp/banner must be texture " + std::to_string(kBannerId) +
                             ": the windows draw their title banner by that id");
    std::vector<int> listIds{banner->id, demolish->id};
    // Each window's function gets the same list to add its pictures to. The first one that fails
    // ends the chain, and its reason is the one left in error.
    if (!KontorParchmentTextures(ctx, listIds, error) || !TownDialogTextures(ctx, listIds, error) ||
        !GuildParchmentTextures(ctx, listIds, error) || !TavernParchmentTextures(ctx, listIds, error) ||
        !TownHallChurchTextures(ctx, listIds, error) || !ShipyardParchmentTextures(ctx, listIds, error) ||
        !SmithWindowTextures(ctx, listIds, error))
        return false;
    const TextureEntry* arrow = Find(ctx, "pm/button40", error);
    if (!arrow)
        return false;
    // Windows that share a picture each name it; the list holds it once.
    std::vector<int> unique;
    // Keeps the first appearance of each id and the order of the list, so 31006, 5, 31006 becomes
    // 31006, 5 and the banner stays in front. Sorting would lose that order.
    for (int id : listIds)
        if (std::find(unique.begin(), unique.end(), id) == unique.end())
            unique.push_back(id);
    listIds = std::move(unique);
    IniWriter ini;
    ini.Comment("The building windows' shared sections, written by kvdata: the demolish button (Button3),");
    ini.Comment("the production level box (TextBox1), the number box of amounts and bids (TextBox4) and");
    ini.Comment("texture list 32000, which every building window loads; it holds the title banner 31006.");
    ini.Comment("The windows add their own sections under numbers not yet taken.");
    // From here on every step is guarded by ok, so after a failure no further section is written
    // and ini.Error() is read in the state that failure left.
    bool ok = EmitTexList(ini, kBuildingWindowList, listIds);
    ok = ok && EmitButton(ini, kDemolishButton, *demolish,
                          "The demolish button of the business and dwelling pages, at the menu row.");
    ok = ok && EmitNumberBox(ini, kLevelBox, 36,
                             "The production level 0..100 of the business page; the office, tavern and "
                             "church windows use it too.");
    ok = ok && EmitNumberBox(ini, kNumberBox, 72,
                             "The amount of the bath house, the guild's bid and the church's donation.");
    ok = ok && EmitButton(ini, kAuctionShipButton, *arrow,
                          "The guild hall's buttons that browse the ships of a hot-seat auction, and the "
                          "shipyard window's next ship or type.");
    ok = ok && EmitKontorParchment(ini, ctx) && EmitGuildAndLenderSections(ini, ctx);
    ok = ok && EmitTownDialogSections(ini, ctx);
    ok = ok && EmitTavernParchment(ini, ctx);
    ok = ok && EmitChurchParchment(ini, ctx);
    // The shipyard gets this file's EmitButton, so its buttons follow the same ANIM numbering and
    // point at the same ini file. Their numbers must stay clear of 1 and 3, which are written
    // above.
    ok = ok && EmitShipyardParchment(ini, ctx, &EmitButton);
    ok = ok && EmitSmithWindowSections(ini, ctx);
    if (!ok)
        return error.Set(kFile, 0, ini.Error());
    // The office's and the shipyard's separate files are written only once this one has been
    // stored.
    return StoreIni(ctx, kFile, ini, error) && WriteKontorParchmentFiles(ctx, error) &&
           WriteShipyardParchmentFiles(ctx, error);
}
