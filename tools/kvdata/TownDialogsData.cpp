// The rival office's marker: frame 0 a small gabled house (the trader lives in this town),
// frame 1 a little figure with a hat (a human trader).
#include "TownDialogsData.h"

#include "GameScreenRecipes.h"
#include "Recipes.h"

namespace {

// Draws the rival office's two-frame marker picture and writes the ini sections the town dialogs
// read. AddTownDialogRecipes registers the painter under its recipe name. TownDialogTextures
// checks the registered texture and passes on its id, and the two Emit functions write into ini
// files the caller has already opened. The texture entry bp/rival-markers ties them together: its
// id goes both into the list and into the HausID key.
constexpr const char* kTextures = "data/art/textures.txt";
constexpr int kOfferBox = 2;
// The item choice of the rival office: parchment.ini's "Parchment5", font 1, scroll bar 1.
constexpr int kChoiceSection = 5;
constexpr int kChoiceFont = 1;
constexpr int kChoiceScrollBar = 1;
// The bribe button under the amount row of the 425 x 510 bath house window, centred for the
// 200-pixel template button 4.
constexpr const char* kBribeButtonOffset = "112 330 0";

constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kWall = 0xFFE8D8B0;
constexpr uint32_t kRoof = 0xFFA03A24;
constexpr uint32_t kDoor = 0xFF6A4424;
constexpr uint32_t kCoat = 0xFF2E4A7A;
constexpr uint32_t kSkin = 0xFFE8C098;
constexpr uint32_t kHat = 0xFF3A2A1A;

void RivalMarkers(const TextureEntry& tex, Picture& out) {
    // The frames lie side by side on one canvas that starts fully transparent: 16-pixel frames
    // make it 32 wide, and frame 1 begins at x = 16. The figure needs that second frame.
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, 0u);
    Canvas32& c = *out.c32;
    const int w = tex.width, h = tex.height;
    // Frame 0: the house.
    FillRect(c, {2, h / 2, w - 4, h / 2 - 1}, kWall);
    FillPolygon(c, {{0, h / 2}, {w / 2, 1}, {w - 1, h / 2}}, kRoof);
    // With h = 16 the wall fills rows 8 to 14 and the door rows 10 to 14, so both end one row
    // above the bottom edge.
    FillRect(c, {w / 2 - 2, h - 6, 4, 5}, kDoor);
    // Frame 1: the figure.
    const int x = w;
    FillRect(c, {x + 3, h * 3 / 5, w - 6, h * 2 / 5 - 1}, kCoat);
    FillCircle(c, {x + w / 2, h * 2 / 5}, w / 5, kSkin);
    // The hat comes after the head because they overlap: at 16 x 16 the head's circle starts at
    // row 3, which the brim on rows 2 and 3 must cover.
    FillRect(c, {x + w / 4, h / 6, w / 2, 2}, kHat);
    FillRect(c, {x + w / 3, 1, w / 3, h / 6}, kHat);
    Outline(c, kInk);
}

// The pointer refers into ctx.textures, and is null for an unknown name, so callers test it first.
const TextureEntry* Find(const BuildContext& ctx, const std::string& name) {
    const auto it = ctx.textures.find(name);
    return it != ctx.textures.end() ? &it->second : nullptr;
}

}  // namespace

void AddTownDialogRecipes(std::map<std::string, RecipeFn>& recipes) {
    recipes.emplace("bp-rival-markers", &RivalMarkers);
}

bool TownDialogTextures(const BuildContext& ctx, std::vector<int>& ids, SourceError& error) {
    const TextureEntry* markers = Find(ctx, "bp/rival-markers");
    if (!markers)
        return error.Set(kTextures, 0, "the rival office dialog needs the texture bp/rival-markers");
    if (markers->frames != 2)
        return error.Set(kTextures, markers->line,
                         "bp/rival-markers needs two frames: home town, human trader");
    // Reached only after both checks, so a failure leaves ids unchanged.
    ids.push_back(markers->id);
    return true;
}

bool EmitTownDialogSections(IniWriter& ini, const BuildContext& ctx) {
    const TextureEntry* markers = Find(ctx, "bp/rival-markers");
    // Tested before the first section is opened, so a missing texture writes nothing here.
    if (!markers)
        return ini.Fail("GegnerKontorparchment needs bp/rival-markers");
    bool ok = ini.Section("Badparchment");
    ini.Comment("The bath house: the bribe button's offset from the window's corner (x, y, depth).");
    // The x offset is (425 - 200) / 2 = 112.5, cut to 112.
    ok = ok && ini.Key("Bestaet2DPos", kBribeButtonOffset);
    // Once ok is false, the short circuit skips the remaining sections and keys.
    ok = ok && ini.Section("GegnerKontorparchment");
    ini.Comment("A competitor's office: frame 0 marks a trader of this town, frame 1 a human trader.");
    ok = ok && ini.Key("HausID", std::to_string(markers->id));
    ok = ok && ini.Section("TextBox" + std::to_string(kOfferBox));
    ini.Comment("The gold and the amount of the rival office's offer form.");
    return ok && ini.Key("Decoration", "1 1 1 1") && ini.Key("Size", "72 20") && ini.Key("Pos", "0 0") &&
           ini.Key("Background", "0xFFF4ECD4") && ini.Key("TextColor", "0xFF1A120A") &&
           ini.Key("TextHLColor", "0xFF003C8C") && ini.Key("Font", "0") && ini.Key("HAlign", "center") &&
           ini.Key("VAlign", "vcenter") && ini.Key("CursorCol", "0xFF000000");
}

bool EmitRivalOfficeChoice(IniWriter& ini) {
    bool ok = ini.Section("SIDEMENU_STATISTIK");
    ini.Comment("The rival office's item choice: the number of its Parchment section.");
    // This value and the section name below share kChoiceSection, so the reference and its target,
    // Parchment5, change together.
    ok = ok && ini.Key("ParchmentID", std::to_string(kChoiceSection));
    ok = ok && ini.Section("Parchment" + std::to_string(kChoiceSection));
    ini.Comment("The rival office's item choice: row font and scroll bar (KVSCROLLBAR1).");
    return ok && ini.Key("Font", std::to_string(kChoiceFont)) &&
           ini.Key("ScrollID", std::to_string(kChoiceScrollBar));
}
