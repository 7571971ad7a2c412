// The six ship weapons side by side in the kit's flat style: a small and a large catapult with
// their throwing arm, a small and a large ballista with bow and bolt, a bombard and a cannon on
// their carriages.
#include "SmithWindowData.h"

#include "GameScreenRecipes.h"
#include "Recipes.h"

namespace {

constexpr const char* kTextures = "data/art/textures.txt";
constexpr const char* kWeapons = "bp/ship-weapons";
constexpr int kWeaponKinds = 6;

constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kWood = 0xFF8A5A2C;
constexpr uint32_t kWoodDark = 0xFF5A3818;
constexpr uint32_t kRope = 0xFFD8C090;
constexpr uint32_t kIron = 0xFF4A4E56;
constexpr uint32_t kIronLight = 0xFF7A808A;
constexpr uint32_t kBronze = 0xFFB07A30;
constexpr uint32_t kStone = 0xFFA8A090;

// A low carriage on two wheels along the frame's foot.
void Carriage(Canvas32& c, int x, int w, int h, int scale) {
    // x is the left edge of the weapon's frame and w its width. For a w of 64 the bed runs from 8
    // to 56 and the wheels sit at 16 and 48. A larger scale thickens the bed upwards only, as its
    // lower edge stays at h - 2.
    FillRect(c, {x + w / 8, h - 6 - scale, w * 3 / 4, 4 + scale}, kWood);
    FillCircle(c, {x + w / 4, h - 5}, 3 + scale, kWoodDark);
    FillCircle(c, {x + w * 3 / 4, h - 5}, 3 + scale, kWoodDark);
    FillCircle(c, {x + w / 4, h - 5}, 1, kIronLight);
    FillCircle(c, {x + w * 3 / 4, h - 5}, 1, kIronLight);
}

void Catapult(Canvas32& c, int x, int w, int h, bool large) {
    // The large kind reuses the small one's drawing: s lifts the upper parts by two pixels and
    // enlarges the carriage, cup and stone.
    const int s = large ? 2 : 0;
    Carriage(c, x, w, h, s);
    // The upright and the arm thrown back, the cup with its stone at the top.
    FillRect(c, {x + w / 2 - 2, h / 2 - s, 4, h / 2 - 4}, kWoodDark);
    // Three lines one pixel apart make the arm thick.
    for (int t = -1; t <= 1; ++t)
        DrawLine(c, {x + w / 4, h - 8 + t}, {x + w * 3 / 4, h / 5 - s + t}, kWood);
    FillCircle(c, {x + w * 3 / 4, h / 5 - s}, 3 + s / 2, kWoodDark);
    // One pixel higher and smaller than the cup, and drawn after it, so the cup's rim shows below
    // the stone.
    FillCircle(c, {x + w * 3 / 4, h / 5 - s - 1}, 2 + s / 2, kStone);
    DrawLine(c, {x + w / 2, h / 2 - s}, {x + w / 3, h - 8}, kRope);
}

void Ballista(Canvas32& c, int x, int w, int h, bool large) {
    const int s = large ? 2 : 0;
    Carriage(c, x, w, h, s);
    const int y = h / 2 - s;
    // The stock, the bow across its front and the bolt laid in it.
    FillRect(c, {x + w / 6, y, w * 2 / 3, 4 + s / 2}, kWood);
    // Each limb is two lines side by side, running from its tip to the stock at five sixths of the
    // width.
    for (int t = 0; t < 2; ++t) {
        DrawLine(c, {x + w * 3 / 4 + t, y - h / 3}, {x + w * 5 / 6 + t, y + 2}, kWoodDark);
        DrawLine(c, {x + w * 3 / 4 + t, y + h / 3 - 2}, {x + w * 5 / 6 + t, y + 2}, kWoodDark);
    }
    // Both halves of the string run back from the bow's tips to a third of the width, which shows
    // it drawn.
    DrawLine(c, {x + w * 3 / 4, y - h / 3}, {x + w / 3, y + 1}, kRope);
    DrawLine(c, {x + w * 3 / 4, y + h / 3 - 2}, {x + w / 3, y + 2}, kRope);
    DrawLine(c, {x + w / 5, y - 1}, {x + w - 3, y - 1}, kIron);
    FillPolygon(c, {{x + w - 6, y - 4}, {x + w - 1, y - 1}, {x + w - 6, y + 2}}, kIron);
    FillRect(c, {x + w / 2 - 2, y + 4, 4, h / 2 - 8}, kWoodDark);
}

void Barrel(Canvas32& c, int x, int w, int h, bool cannon) {
    Carriage(c, x, w, h, 1);
    // The barrel's middle line; the barrel, its mouth and the post below are all measured from it.
    const int y = h / 2 - 2;
    const uint32_t metal = cannon ? kBronze : kIron;
    if (cannon) {
        // A long tapering barrel with a muzzle ring.
        FillPolygon(c, {{x + w / 8, y - 5}, {x + w - 4, y - 3}, {x + w - 4, y + 4}, {x + w / 8, y + 6}},
                    metal);
        // The barrel narrows to 7 pixels at this end, so a ring 11 high stands out on both sides.
        FillRect(c, {x + w - 6, y - 5, 3, 11}, metal);
        FillCircle(c, {x + w / 8, y}, 5, metal);
    } else {
        // A short thick barrel bound with hoops.
        FillRect(c, {x + w / 6, y - 8, w * 2 / 3, 16}, metal);
        for (int hoop = 0; hoop < 4; ++hoop)
            FillRect(c, {x + w / 6 + 3 + hoop * w / 6, y - 9, 2, 18}, kIronLight);
        // The dark mouth is centred on the barrel's right end. With a w of 60 the barrel runs from
        // 10 to 50, the hoops start at 13, 23, 33 and 43, and the mouth lies at 50.
        FillCircle(c, {x + w * 5 / 6, y}, 5, kInk);
    }
    // The height is chosen so that the post ends at h - 5, the height of the wheels' centres,
    // whatever y is.
    FillRect(c, {x + w / 2 - 2, y + 5, 4, h - y - 10}, kWoodDark);
}

// Draws all weapons into one strip with the frames next to each other, on a canvas that starts out
// fully transparent.
void ShipWeapons(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, 0u);
    Canvas32& c = *out.c32;
    const int w = tex.width, h = tex.height;
    // Stops at whichever is smaller, so a texture with fewer frames is not drawn past its edge and
    // surplus frames stay empty. SmithWindowTextures insists on exactly six.
    for (int kind = 0; kind < tex.frames && kind < kWeaponKinds; ++kind) {
        const int x = kind * w;
        // This order decides which weapon a frame number shows. The ini file carries only the
        // texture's id, so a change here changes the pictures without any other sign.
        switch (kind) {
        case 0: Catapult(c, x, w, h, false); break;
        case 1: Ballista(c, x, w, h, false); break;
        case 2: Catapult(c, x, w, h, true); break;
        case 3: Ballista(c, x, w, h, true); break;
        case 4: Barrel(c, x, w, h, false); break;
        default: Barrel(c, x, w, h, true); break;
        }
    }
    // Runs once, after every part is drawn, so that it works on the finished shapes.
    Outline(c, kInk);
}

// The result points into ctx.textures and is null for an unknown name; both callers test it.
const TextureEntry* Find(const BuildContext& ctx, const std::string& name) {
    const auto it = ctx.textures.find(name);
    return it != ctx.textures.end() ? &it->second : nullptr;
}

}  // namespace

void AddSmithWindowRecipes(std::map<std::string, RecipeFn>& recipes) {
    // The recipe's name is spelled with a hyphen, the texture's with a slash. An entry already
    // under this name is kept, as emplace doesn't replace.
    recipes.emplace("bp-ship-weapons", &ShipWeapons);
}

bool SmithWindowTextures(const BuildContext& ctx, std::vector<int>& ids, SourceError& error) {
    const TextureEntry* weapons = Find(ctx, kWeapons);
    if (!weapons)
        return error.Set(kTextures, 0, "the weapon smith window needs the texture bp/ship-weapons");
    if (weapons->frames != kWeaponKinds)
        return error.Set(kTextures, weapons->line, "bp/ship-weapons needs six frames, one per ship weapon");
    // Added only after both checks, so a failure leaves ids as it was.
    ids.push_back(weapons->id);
    return true;
}

bool EmitSmithWindowSections(IniWriter& ini, const BuildContext& ctx) {
    // Looked up before anything is written, so a missing texture leaves no half-written section.
    const TextureEntry* weapons = Find(ctx, kWeapons);
    if (!weapons)
        return ini.Fail("Schmiedparchment needs bp/ship-weapons");
    bool ok = ini.Section("Markthalleparchment");
    ini.Comment("The market hall window: it reads no keys of its own, only texture list 32000.");
    ok = ok && ini.Section("Schmiedparchment");
    ini.Comment("The weapon smith: frames 0..5 of WaffenTex picture the six ship weapons.");
    // The key belongs to the section opened last, so it has to follow Schmiedparchment. Once a
    // section has failed, the chain of ok skips the later sections and this key.
    return ok && ini.Key("WaffenTex", std::to_string(weapons->id));
}
