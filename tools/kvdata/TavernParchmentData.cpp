// The guests sit at a table in the tavern's lamp-lit back corner: a panelled wall, a bench, the
// table's edge in front; each guest is a flat-colour bust told apart by clothes and headwear
// (the sailors a crowd in striped shirts, the captain a blue coat and hat, the pirate a red
// scarf and an eye patch, the informer a grey hood, the burglar a dark cloak in the shadow, the
// traveller a cloak with a wide hat and a bag, the merchant a green coat with a fur cap). Made
// up shapes, no likeness of anyone.
#include "TavernParchmentData.h"

#include "DataStages.h"
#include "Recipes.h"

#include <algorithm>

namespace {
constexpr const char* kTextures = "data/art/textures.txt";
constexpr const char* kIni = "./scripts/BuildingParchment.ini";
// How long one flame frame lasts. EmitTavernParchment turns it into running times: 160, 320, 480
// and 640 for four frames.
constexpr int kFlameMs = 160;

constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kSkin = 0xFFE0B088;
constexpr uint32_t kWood = 0xFF6A4424;
constexpr uint32_t kWoodDark = 0xFF4A2E18;
constexpr uint32_t kWoodLight = 0xFF8A5E34;
constexpr uint32_t kLamp = 0xFFF6D070;

// A guest's look: clothes, headwear, and what marks him out.
enum class Guest { Informer, Captain, Sailors, Pirate, Merchant, Burglar, Traveller };

struct Look {
    uint32_t coat;
    uint32_t hat;
    uint32_t backdrop;
};

Look LookOf(Guest g) {
    switch (g) {
    case Guest::Informer: return {0xFF6E6A64, 0xFF5A5650, 0xFF8A6A48};
    case Guest::Captain: return {0xFF2A3A6A, 0xFF1E2A4A, 0xFF8A6A48};
    case Guest::Sailors: return {0xFFE8E4D8, 0xFF2A4A7A, 0xFF8A6A48};
    case Guest::Pirate: return {0xFF3A2A1A, 0xFFA02A20, 0xFF7A5A3A};
    case Guest::Merchant: return {0xFF3E6A3A, 0xFF6A4A2A, 0xFF8A6A48};
    case Guest::Burglar: return {0xFF22201E, 0xFF22201E, 0xFF4A3A2A};
    case Guest::Traveller: return {0xFF5A3A5E, 0xFF3A2A1E, 0xFF8A6A48};
    }
    return {0xFF7A6448, 0xFF5A4A3A, 0xFF8A6A48};
}

void Room(Canvas32& c, uint32_t backdrop, uint32_t seed) {
    const int w = c.Width(), h = c.Height();
    // Covers the whole canvas, so the room has to be painted before anything else. The seed comes
    // from the texture's name, so the same name gives the same seed each time.
    ValueNoise(c, {0, 0, w, h}, seed, 16, MixArgb(backdrop, kWoodDark, 128), backdrop);
    // Wall panels and a beam above them.
    for (int x = 8; x < w; x += 46)
        OutlineRect(c, {x, 18, 38, h / 2}, kWoodDark);
    FillRect(c, {0, 8, w, 8}, kWood);
    FillRect(c, {0, 15, w, 2}, kWoodDark);
    // A lamp hanging at the left with its glow.
    DrawLine(c, {30, 16}, {30, 32}, kInk);
    FillCircle(c, {30, 38}, 9, MixArgb(backdrop, kLamp, 90));
    FillCircle(c, {30, 38}, 5, kLamp);
    // The bench behind the guest.
    FillRect(c, {0, h * 3 / 5, w, 10}, kWoodLight);
}

void Table(Canvas32& c) {
    const int w = c.Width(), h = c.Height();
    // The table takes the bottom 26 rows, the same 26 that Bust counts its shoulders from, so both
    // numbers change together. Mug and candle end exactly on the table's top edge: h - 44 + 18 and
    // h - 40 + 14 are both h - 26.
    FillRect(c, {0, h - 26, w, 26}, kWood);
    FillRect(c, {0, h - 26, w, 3}, kWoodLight);
    // A mug and a candle on it.
    FillRect(c, {w - 60, h - 44, 14, 18}, 0xFF9A9488);
    FillRect(c, {w - 46, h - 40, 4, 9}, 0xFF9A9488);
    FillRect(c, {w - 58, h - 46, 10, 3}, 0xFFF4F0E4);
    FillRect(c, {40, h - 40, 6, 14}, 0xFFF4ECD4);
    FillRect(c, {42, h - 45, 2, 5}, 0xFFF6A030);
}

// One bust centred at cx with its shoulders on the table; scale 1 the full size.
void Bust(Canvas32& c, int cx, int scale8, Guest g, int variant) {
    // scale8 counts eighths, so 8 is the full size and 6 three quarters. The bust is built upwards
    // from the table edge at h - 26: at 8 the head has radius 16 and its centre at h - 76, at 6
    // radius 12 and its centre at h - 63.
    const int h = c.Height();
    const Look look = LookOf(g);
    const int headR = 16 * scale8 / 8, shoulder = 44 * scale8 / 8;
    const int headY = h - 26 - 34 * scale8 / 8 - headR;
    const int neckY = headY + headR;
    uint32_t coat = look.coat;
    FillPolygon(c,
                {{cx - shoulder, h - 26},
                 {cx - shoulder + 8, neckY + 8},
                 {cx + shoulder - 8, neckY + 8},
                 {cx + shoulder, h - 26}},
                coat);
    if (g == Guest::Sailors)
        for (int y = neckY + 12; y < h - 26; y += 6)
            FillRect(c, {cx - shoulder + 6, y, 2 * shoulder - 12, 2}, 0xFF2A4A7A);
    // Gold buttons down the middle of the coat, eight rows apart and ending above the table. At
    // full size neckY is h - 60, so two are drawn, at h - 46 and h - 38.
    if (g == Guest::Captain || g == Guest::Merchant)
        for (int y = neckY + 14; y < h - 30; y += 8)
            FillCircle(c, {cx, y}, 1, 0xFFD8B040);
    const uint32_t skin = g == Guest::Burglar ? MixArgb(kSkin, 0xFF000000, 150) : kSkin;
    FillCircle(c, {cx, headY}, headR, skin);
    // Eyes; the pirate wears a patch, the burglar's eyes glint from the shadow.
    const uint32_t eye = g == Guest::Burglar ? 0xFFE8E4D8 : kInk;
    FillRect(c, {cx - headR / 2 - 1, headY - 2, 3, 2}, eye);
    // The patch stands where the right eye would be, and its strap runs over the forehead. The
    // left eye above is drawn for every guest.
    if (g == Guest::Pirate) {
        FillCircle(c, {cx + headR / 2 + 1, headY - 1}, 3, kInk);
        DrawLine(c, {cx - headR, headY - headR / 2}, {cx + headR, headY - 4}, kInk);
    } else {
        FillRect(c, {cx + headR / 2 - 1, headY - 2, 3, 2}, eye);
    }
    FillRect(c, {cx - 3, headY + headR / 2, 7, 1}, 0xFF8A3A2A);
    // The beard is painted after the mouth and covers it. Among the sailors the variant decides:
    // of the variants 1, 3 and 0 that GuestPicture passes, just 0, the man in front, is even and
    // so gets a beard.
    if (g == Guest::Pirate || (g == Guest::Sailors && variant % 2 == 0) || g == Guest::Captain)
        FillPolygon(c, {{cx - headR + 2, headY + 3}, {cx, headY + headR + 4}, {cx + headR - 2, headY + 3}},
                    0xFF3A2414);
    // Headwear.
    switch (g) {
    // The first five corners run round the outside of the hood, the last five back along its
    // inside, so the polygon is an arch that leaves the face open. Their order must be kept.
    case Guest::Informer:
    case Guest::Burglar:
        // A hood over the head and down to the shoulders.
        FillPolygon(c,
                    {{cx - headR - 5, neckY + 6},
                     {cx - headR - 3, headY - headR / 2},
                     {cx, headY - headR - 6},
                     {cx + headR + 3, headY - headR / 2},
                     {cx + headR + 5, neckY + 6},
                     {cx + headR - 1, neckY},
                     {cx + headR - 1, headY - 3},
                     {cx, headY - headR + 2},
                     {cx - headR + 1, headY - 3},
                     {cx - headR + 1, neckY}},
                    look.hat);
        break;
    case Guest::Captain:
        // The odd widths of the headwear keep it centred on cx: at full size 2 * 16 + 17 is 49
        // columns, from cx - 24 to cx + 24.
        FillRect(c, {cx - headR - 8, headY - headR - 1, 2 * headR + 17, 4}, look.hat);
        FillPolygon(c, {{cx - headR, headY - headR}, {cx, headY - headR - 14}, {cx + headR, headY - headR}},
                    look.hat);
        FillCircle(c, {cx, headY - headR - 6}, 2, 0xFFD8B040);
        break;
    case Guest::Sailors:
        FillRect(c, {cx - headR, headY - headR - 2, 2 * headR + 1, headR / 2 + 2}, look.hat);
        break;
    case Guest::Pirate:
        FillRect(c, {cx - headR - 1, headY - headR - 1, 2 * headR + 3, headR / 2 + 3}, look.hat);
        FillPolygon(c,
                    {{cx + headR, headY - headR + 2}, {cx + headR + 10, headY - 2}, {cx + headR + 4, headY}},
                    look.hat);
        FillCircle(c, {cx - headR + 1, headY + 2}, 2, 0xFFD8B040);
        break;
    case Guest::Merchant:
        FillRect(c, {cx - headR - 2, headY - headR - 6, 2 * headR + 5, headR / 2 + 6}, 0xFF8A6A4A);
        FillRect(c, {cx - headR - 2, headY - headR - 6, 2 * headR + 5, 2}, 0xFFB89A6A);
        break;
    case Guest::Traveller:
        FillRect(c, {cx - headR - 12, headY - headR + 1, 2 * headR + 25, 4}, look.hat);
        FillRect(c, {cx - headR + 1, headY - headR - 9, 2 * headR - 1, 10}, look.hat);
        // The bag strap across the chest.
        DrawLine(c, {cx - shoulder + 10, neckY + 10}, {cx + shoulder - 12, h - 30}, 0xFF3A2414);
        break;
    }
}

// Replaces whatever canvas the picture held and paints from back to front: room, guests, table,
// frame. Later shapes cover earlier ones, so the table has to follow the busts and the frame has
// to come last.
void GuestPicture(const TextureEntry& tex, Picture& out, Guest g) {
    out.c32 = std::make_unique<Canvas32>(tex.width, tex.height, 0xFF000000u);
    Canvas32& c = *out.c32;
    const Look look = LookOf(g);
    Room(c, look.backdrop, SeedFromName(tex.name));
    const int w = tex.width;
    // The two smaller sailors go first so that the large one in the middle stands in front of
    // them. On a picture 200 wide the left one reaches from 17 to 83 and the middle one from 56 to
    // 144, so they overlap.
    if (g == Guest::Sailors) {
        Bust(c, w / 4, 6, g, 1);
        Bust(c, w * 3 / 4, 6, g, 3);
        Bust(c, w / 2, 8, g, 0);
    } else {
        Bust(c, w / 2, 8, g, 0);
    }
    Table(c);
    OutlineRect(c, {0, 0, tex.width, tex.height}, kInk);
}

// One function per guest, because a recipe gets just the texture and the picture and has no room
// for a Guest argument.
void Informer(const TextureEntry& t, Picture& o) { GuestPicture(t, o, Guest::Informer); }
void Captain(const TextureEntry& t, Picture& o) { GuestPicture(t, o, Guest::Captain); }
void Sailors(const TextureEntry& t, Picture& o) { GuestPicture(t, o, Guest::Sailors); }
void Pirate(const TextureEntry& t, Picture& o) { GuestPicture(t, o, Guest::Pirate); }
void Merchant(const TextureEntry& t, Picture& o) { GuestPicture(t, o, Guest::Merchant); }
void Burglar(const TextureEntry& t, Picture& o) { GuestPicture(t, o, Guest::Burglar); }
void Traveller(const TextureEntry& t, Picture& o) { GuestPicture(t, o, Guest::Traveller); }

Canvas32& Frames(const TextureEntry& tex, Picture& out) {
    // The frames lie side by side on one canvas, frame f starting at x = f * width. The canvas
    // starts fully transparent and belongs to out, so the returned reference is good as long as
    // out keeps it.
    out.c32 = std::make_unique<Canvas32>(tex.width * tex.frames, tex.height, 0u);
    return *out.c32;
}

// The cargo icon: a crate with a barrel beside it.
void CargoIcon(const TextureEntry& tex, Picture& out) {
    Canvas32& c = Frames(tex, out);
    const int w = tex.width, h = tex.height;
    // Crate and barrel stand on the same line: with a height of 24, 8 + 15 and 6 + 17 both give
    // 23, which leaves the bottom row free for the outline.
    FillRect(c, {1, h / 3, w / 2, h * 2 / 3 - 1}, kWoodLight);
    DrawLine(c, {1, h / 3}, {w / 2, h - 2}, kWoodDark);
    FillRect(c, {w / 2 + 1, h / 4, w / 2 - 2, h * 3 / 4 - 1}, 0xFF9A6A3A);
    FillRect(c, {w / 2 + 1, h / 2, w / 2 - 2, 2}, 0xFF5A5650);
    Outline(c, kInk);
}

// The condition icon: a red heart.
void HeartIcon(const TextureEntry& tex, Picture& out) {
    Canvas32& c = Frames(tex, out);
    const int w = tex.width, h = tex.height;
    // Two discs make the lobes and a triangle the point. At 24 by 24 the discs have radius 6 at x
    // 8 and 16, and the triangle narrows from x 2 to 22 down to its tip in row 22.
    FillCircle(c, {w / 3, h / 3}, w / 4, 0xFFC02828);
    FillCircle(c, {w * 2 / 3, h / 3}, w / 4, 0xFFC02828);
    FillPolygon(c, {{w / 12, h / 3 + 1}, {w / 2, h - 2}, {w - w / 12, h / 3 + 1}}, 0xFFC02828);
    FillCircle(c, {w / 3 - 1, h / 3 - 2}, 1, 0xFFF0A0A0);
    Outline(c, kInk);
}

// The crew icon: two sailors' heads in caps.
void CrewIcon(const TextureEntry& tex, Picture& out) {
    Canvas32& c = Frames(tex, out);
    const int w = tex.width, h = tex.height;
    for (int i = 0; i < 2; ++i) {
        const int cx = w / 3 + i * w / 3, cy = h / 2 - i * 2;
        FillRect(c, {cx - w / 5, cy + 3, 2 * w / 5, h - cy - 4}, 0xFFE8E4D8);
        FillRect(c, {cx - w / 5, cy + 6, 2 * w / 5, 2}, 0xFF2A4A7A);
        FillCircle(c, {cx, cy}, w / 7, kSkin);
        FillRect(c, {cx - w / 7, cy - w / 7 - 1, 2 * w / 7 + 1, 3}, 0xFF2A4A7A);
    }
    Outline(c, kInk);
}

// The captain's hat, drawn before the crew figure of a ship that has one.
void CaptainIcon(const TextureEntry& tex, Picture& out) {
    Canvas32& c = Frames(tex, out);
    const int w = tex.width, h = tex.height;
    FillRect(c, {0, h * 2 / 3, w, 3}, 0xFF1E2A4A);
    FillPolygon(c, {{2, h * 2 / 3}, {w / 2, 1}, {w - 3, h * 2 / 3}}, 0xFF1E2A4A);
    FillCircle(c, {w / 2, h / 2}, 2, 0xFFD8B040);
    Outline(c, kInk);
}

// The three skill icons in three frames: a compass (navigation), a sword (fighting), a scale
// (trade).
void SkillIcons(const TextureEntry& tex, Picture& out) {
    Canvas32& c = Frames(tex, out);
    const int w = tex.width, h = tex.height;
    // Shapes are placed relative to x, the left edge of the frame. Frame numbers from 2 on fall to
    // the default case, so a strip longer than three frames would repeat the scale.
    for (int f = 0; f < tex.frames; ++f) {
        const int x = f * w;
        switch (f) {
        case 0:
            FillCircle(c, {x + w / 2, h / 2}, w / 2 - 2, 0xFFE8E4D8);
            OutlineCircle(c, {x + w / 2, h / 2}, w / 2 - 2, kWoodDark);
            FillPolygon(c, {{x + w / 2 - 2, h / 2}, {x + w / 2, 3}, {x + w / 2 + 2, h / 2}}, 0xFFC02828);
            FillPolygon(c, {{x + w / 2 - 2, h / 2}, {x + w / 2, h - 4}, {x + w / 2 + 2, h / 2}}, kInk);
            break;
        case 1:
            DrawLine(c, {x + 3, h - 4}, {x + w - 4, 3}, 0xFFB8C0C8);
            DrawLine(c, {x + 4, h - 4}, {x + w - 3, 3}, 0xFFB8C0C8);
            DrawLine(c, {x + 3, h - 9}, {x + 8, h - 4}, kWood);
            break;
        default:
            DrawLine(c, {x + w / 2, 3}, {x + w / 2, h - 3}, kWoodDark);
            DrawLine(c, {x + 3, 6}, {x + w - 4, 6}, kWoodDark);
            FillRect(c, {x + 2, h / 2, 7, 3}, 0xFFD8B040);
            FillRect(c, {x + w - 9, h / 2 + 2, 7, 3}, 0xFFD8B040);
            FillRect(c, {x + w / 2 - 4, h - 4, 9, 2}, kWoodDark);
            break;
        }
    }
    Outline(c, kInk);
}

// The candle flame of the two picture animations: four frames of a flickering flame.
void Flame(const TextureEntry& tex, Picture& out) {
    Canvas32& c = Frames(tex, out);
    const int w = tex.width, h = tex.height;
    // The sideways shift of the flame's tip, indexed by the frame number, so a texture with more
    // than four frames needs more entries here. The tip also drops one row in odd frames: it runs
    // through (x, 2), (x + 1, 3), (x, 2) and (x - 1, 3).
    const int lean[4] = {0, 1, 0, -1};
    for (int f = 0; f < tex.frames; ++f) {
        const int x = f * w + w / 2;
        const int top = 2 + (f % 2);
        FillPolygon(c, {{x - 3, h - 3}, {x + lean[f], top}, {x + 3, h - 3}}, 0xFFF6A030);
        FillPolygon(c, {{x - 1, h - 3}, {x + lean[f], top + 4}, {x + 1, h - 3}}, 0xFFFFF0A0);
    }
}

// Gives a pointer into the registry itself, or null when the name is missing, so the caller has to
// check it and must not keep it longer than the context's entry lives.
const TextureEntry* Find(const BuildContext& ctx, const std::string& name) {
    const auto it = ctx.textures.find(name);
    return it != ctx.textures.end() ? &it->second : nullptr;
}

// The guests' pictures by the ids the window draws them by.
struct Named {
    const char* name;
    int id;
};
// The ids the registry must carry for these names. TavernParchmentTextures compares them, since
// nothing that EmitTavernParchment writes names the guests' pictures.
constexpr Named kGuestPictures[] = {{"tv/informer", 31007}, {"tv/captain", 31008},  {"tv/sailors", 31009},
                                    {"tv/pirate", 31010},   {"tv/merchant", 31011}, {"tv/burglar", 31099},
                                    {"tv/traveller", 31100}};
// These may have any id, because EmitTavernParchment writes the ids it finds into the keys and the
// animations.
constexpr const char* kIcons[] = {"tv/cargo",  "tv/crew",       "tv/heart",
                                  "tv/skills", "tv/captainhat", "tv/flame"};
}  // namespace

void AddTavernParchmentRecipes(std::map<std::string, RecipeFn>& recipes) {
    recipes.emplace("tv-informer", &Informer);
    recipes.emplace("tv-captain", &Captain);
    recipes.emplace("tv-sailors", &Sailors);
    recipes.emplace("tv-pirate", &Pirate);
    recipes.emplace("tv-merchant", &Merchant);
    recipes.emplace("tv-burglar", &Burglar);
    recipes.emplace("tv-traveller", &Traveller);
    recipes.emplace("tv-cargo", &CargoIcon);
    recipes.emplace("tv-crew", &CrewIcon);
    recipes.emplace("tv-heart", &HeartIcon);
    recipes.emplace("tv-skills", &SkillIcons);
    recipes.emplace("tv-captainhat", &CaptainIcon);
    recipes.emplace("tv-flame", &Flame);
}

// Appends the guests first and the icons after them. A failure can come halfway, so after false
// ids may hold just a part of the list.
bool TavernParchmentTextures(const BuildContext& ctx, std::vector<int>& ids, SourceError& error) {
    for (const Named& picture : kGuestPictures) {
        const TextureEntry* tex = Find(ctx, picture.name);
        if (!tex)
            return error.Set(kTextures, 0,
                             std::string("the tavern window needs the texture ") + picture.name);
        if (tex->id != picture.id)
            return error.Set(kTextures, tex->line,
                             std::string(picture.name) + " must be texture " + std::to_string(picture.id) +
                                 ": the tavern window draws its guests by those ids");
        ids.push_back(tex->id);
    }
    for (const char* name : kIcons) {
        const TextureEntry* tex = Find(ctx, name);
        if (!tex)
            return error.Set(kTextures, 0, std::string("the tavern window needs the texture ") + name);
        ids.push_back(tex->id);
    }
    return true;
}

bool EmitTavernParchment(IniWriter& ini, const BuildContext& ctx) {
    const TextureEntry* cargo = Find(ctx, "tv/cargo");
    const TextureEntry* crew = Find(ctx, "tv/crew");
    const TextureEntry* heart = Find(ctx, "tv/heart");
    const TextureEntry* skills = Find(ctx, "tv/skills");
    const TextureEntry* hat = Find(ctx, "tv/captainhat");
    const TextureEntry* flame = Find(ctx, "tv/flame");
    // The six pointers are used without further checks below, so this test has to stay ahead of
    // the first key.
    if (!cargo || !crew || !heart || !skills || !hat || !flame)
        return ini.Fail("Kneipeparchment needs the tv/ icons");
    bool ok = ini.Section("Kneipeparchment");
    ini.Comment("The tavern window: the action button's offset (x, y, depth) from the window's corner, the");
    ini.Comment(
        "weapons dealer's quantity buttons' offset, the ship row's icons, the weapons table's chart.");
    ok = ok && ini.Key("Bestaet2DPos", "164 440 0") && ini.Key("Quantity2DPos", "14 482 0") &&
         ini.Key("WarenID", std::to_string(cargo->id)) && ini.Key("CrewID", std::to_string(crew->id)) &&
         ini.Key("HerzID", std::to_string(heart->id)) && ini.Key("KapEigenID", std::to_string(skills->id)) &&
         ini.Key("KapitaenID", std::to_string(hat->id)) && ini.Key("ChartID", std::to_string(kTavernChartId));
    ok = ok && ini.Section("Chart" + std::to_string(kTavernChartId));
    ini.Comment("The weapons dealer's table: weapon, the dealer's stock, buy, sell, the holder's stock.");
    // Five columns need five sizes and four gaps between them: 100 + 45 + 80 + 80 + 45 and 4 * 5
    // make a table 370 wide. The head of 20 and four rows of 26 make it 124 high.
    ok = ok && ini.Key("Columns", "5") && ini.Key("Rows", "4") && ini.Key("FontID", "1") &&
         ini.Key("RowHeight", "26") && ini.Key("RowSpacing", "0") && ini.Key("HeadFontID", "1") &&
         ini.Key("HeadHeight", "20") && ini.Key("Pos", "0 0") && ini.Key("ColumnSize", "100 45 80 80 45") &&
         ini.Key("ColumnSpacing", "5 5 5 5");
    // ANIM6 over the informer's lamp, ANIM11 over the captain's: the flame flickers.
    for (int index : {6, 11}) {
        AnimSection anim;
        // One number names the animation, its timer section and the reference between them, and
        // both sections go into the same file. The timer's entries are running totals, not single
        // lengths: the entry for frame f is f * kFlameMs, counted from 1.
        anim.index = index;
        for (int f = 0; f < flame->frames; ++f)
            anim.sets.push_back({AnimPart{flame->id, f, 0, 0, flame->width, flame->height}});
        anim.timerFile = kIni;
        anim.timerId = index;
        TimerSection timer{index, {}};
        for (int f = 1; f <= flame->frames; ++f)
            timer.timesMs.push_back(f * kFlameMs);
        ok = ok && EmitTimer(ini, timer) && EmitAnim(ini, anim);
    }
    return ok;
}
