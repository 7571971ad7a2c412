// The info side menu's buttons are the kit's wooden icon buttons; the separator and the location
// frame are drawn in ink and brass for the parchment they lie on.
#include "InfoMenuData.h"

#include "DataStages.h"
#include "GameScreenRecipes.h"

#include <algorithm>

namespace {
// Named in error messages: a wrong or absent texture is reported against this list, not against
// the INI file being written.
constexpr const char* kTextures = "data/art/textures.txt";
constexpr const char* kInfoMenuIni = "./scripts/infomenu.ini";
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr const char* kDefaultIni = "./scripts/default.ini";
constexpr uint32_t kInk = 0xFF1A120A;
constexpr uint32_t kBrass = 0xFFC8A050;
constexpr uint32_t kBrassDark = 0xFF6A5020;
constexpr uint32_t kSealRed = 0xFFA82820;

// Shapes in a 20 x 20 unit box scaled to the icon canvas.
struct Units {
    Canvas32& c;
    // Multiplies before dividing, so whole-number scaling loses less than one pixel: on a 30 pixel
    // canvas x = 7 gives 210 / 20 = 10, while 30 / 20 taken first would give 7.
    Point P(int x, int y) const { return {x * c.Width() / 20, y * c.Height() / 20}; }
    // Width and height are scaled on their own, not as the difference of two corners, so
    // neighbouring shapes can differ by a pixel. On a 30 pixel canvas a box at 1 with width 5
    // covers 1 + 7 = 8, while P puts x = 6 at 9.
    Rect R(int x, int y, int w, int h) const {
        return {x * c.Width() / 20, y * c.Height() / 20, w * c.Width() / 20, h * c.Height() / 20};
    }
    // Radii follow the canvas width alone. The floor of 1 keeps a small circle from vanishing on a
    // canvas narrower than 20 pixels.
    int S(int r) const { return std::max(1, r * c.Width() / 20); }
};

// A sheet with a seal: letters of the towns and the league.
void PaintOfficial(Canvas32& c, uint32_t colour) {
    const Units u{c};
    FillRect(c, u.R(4, 1, 12, 17), colour);
    for (int y = 4; y <= 10; y += 3)
        DrawLine(c, u.P(6, y), u.P(14, y), kInk);
    // Drawn after the sheet and its rules so that the seal lies on top. Centre 15 and radius 3
    // bring it down to 18, the sheet's lower edge (1 + 17).
    FillCircle(c, u.P(12, 15), u.S(3), kSealRed);
    FillPolygon(c, {u.P(10, 16), u.P(9, 20), u.P(11, 19)}, kSealRed);
}

// An envelope: letters from people.
void PaintPersonal(Canvas32& c, uint32_t colour) {
    const Units u{c};
    FillRect(c, u.R(1, 4, 18, 12), colour);
    DrawLine(c, u.P(1, 4), u.P(10, 11), kInk);
    DrawLine(c, u.P(10, 11), u.P(19, 4), kInk);
}

// A balance: trade information.
void PaintTrade(Canvas32& c, uint32_t colour) {
    const Units u{c};
    FillRect(c, u.R(9, 2, 2, 15), colour);
    FillRect(c, u.R(2, 4, 16, 2), colour);
    FillRect(c, u.R(5, 17, 10, 2), colour);
    // The two pans mirror each other about x = 10, the middle of the post: 1 and 8 become 19 and
    // 12. Move a point on one side and its partner has to move too.
    FillPolygon(c, {u.P(1, 11), u.P(8, 11), u.P(6, 14), u.P(3, 14)}, colour);
    FillPolygon(c, {u.P(12, 11), u.P(19, 11), u.P(17, 14), u.P(14, 14)}, colour);
    DrawLine(c, u.P(3, 5), u.P(2, 11), colour);
    DrawLine(c, u.P(3, 5), u.P(7, 11), colour);
    DrawLine(c, u.P(17, 5), u.P(13, 11), colour);
    DrawLine(c, u.P(17, 5), u.P(18, 11), colour);
}

// A list with ticks: which letters arrive.
void PaintSettings(Canvas32& c, uint32_t colour) {
    const Units u{c};
    for (int row = 0; row < 3; ++row) {
        // Rows start at 2, 8 and 14, and the last box ends at 19, just inside the 20 unit box. A
        // fourth row would not fit with this spacing.
        const int y = 2 + row * 6;
        FillRect(c, u.R(1, y, 5, 5), colour);
        FillRect(c, u.R(8, y + 1, 11, 3), colour);
        // The middle box stays empty, so the icon shows both states of a choice.
        if (row != 1) {
            DrawLine(c, u.P(2, y + 2), u.P(3, y + 4), kInk);
            DrawLine(c, u.P(3, y + 4), u.P(5, y), kInk);
        }
    }
}

// A torn sheet under a cross: delete.
void PaintDelete(Canvas32& c, uint32_t colour) {
    const Units u{c};
    FillRect(c, u.R(4, 1, 12, 17), colour);
    FillPolygon(c, {u.P(3, 4), u.P(5, 2), u.P(17, 14), u.P(15, 16)}, kSealRed);
    FillPolygon(c, {u.P(15, 2), u.P(17, 4), u.P(5, 16), u.P(3, 14)}, kSealRed);
}

// The painter is a template argument, not a parameter, so each instance is a function of its own
// with just the (texture, picture) signature that the recipe table takes. The drawing colour is
// not given here; it reaches the painter through DrawKitIconButton.
template <IconPainter Painter> void InfoButton(const TextureEntry& tex, Picture& out) {
    DrawKitIconButton(tex, out, Painter);
}

// Two ink rules with a brass diamond between them, between two chronicle entries.
void Separator(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width, tex.height, 0u);
    Canvas32& c = *out.c32;
    const int mid = tex.height / 2;
    const int cx = tex.width / 2;
    // The diamond's half diagonal. From a height of 6 upwards its tips stay inside the canvas:
    // height 16 gives mid 8 and r 7, so rows 1 to 15.
    const int r = std::max(2, tex.height / 2 - 1);
    for (int x = 8; x < tex.width - 8; ++x) {
        // The rules thin out towards their ends.
        const int edge = std::min(x - 8, tex.width - 9 - x);
        // Alpha climbs by 4 a pixel from 60 at either end and is capped at 255, which it reaches
        // 49 pixels in (60 + 196 = 256). The cap also keeps the value within eight bits before the
        // shift by 24.
        const uint32_t alpha = uint32_t(std::min(255, 60 + edge * 4));
        // Leaves a gap of three pixels on each side of the diamond. The dots drawn below at r + 6
        // therefore sit on the rules, near their inner ends.
        if (std::abs(x - cx) > r + 3)
            c.Blend(x, mid, (alpha << 24) | (kInk & 0xFFFFFF));
    }
    // Fill first, outline second: the other way round the fill would cover the dark edge.
    FillPolygon(c, {{cx - r, mid}, {cx, mid - r}, {cx + r, mid}, {cx, mid + r}}, kBrass);
    OutlinePolygon(c, {{cx - r, mid}, {cx, mid - r}, {cx + r, mid}, {cx, mid + r}}, kBrassDark);
    FillCircle(c, {cx - r - 6, mid}, 1, kInk);
    FillCircle(c, {cx + r + 6, mid}, 1, kInk);
}

// The frame over one revealed cell of a location letter: an ink line with a brass line inside
// and small corner squares; the cell itself stays clear so the chart shows through.
void LocationFrame(const TextureEntry& tex, Picture& out) {
    out.c32 = std::make_unique<Canvas32>(tex.width, tex.height, 0u);
    Canvas32& c = *out.c32;
    const Rect whole{0, 0, tex.width, tex.height};
    OutlineRect(c, whole, kInk);
    OutlineRect(c, {1, 1, tex.width - 2, tex.height - 2}, kBrass);
    // The corner squares are 4 pixels wide, hence the offset of 4 from the right and lower edges.
    // They are painted after the two lines and cover them in the corners.
    for (const Point corner : {Point{0, 0}, Point{tex.width - 4, 0}, Point{0, tex.height - 4},
                               Point{tex.width - 4, tex.height - 4}}) {
        FillRect(c, {corner.x, corner.y, 4, 4}, kBrassDark);
        OutlineRect(c, {corner.x, corner.y, 4, 4}, kInk);
    }
}

// Returns a pointer into the context's own table, not a copy. On a null result the error is
// already set, so callers only have to return false.
const TextureEntry* Find(const BuildContext& ctx, const std::string& name, SourceError& error) {
    const auto it = ctx.textures.find(name);
    if (it != ctx.textures.end())
        return &it->second;
    error.Set(kTextures, 0, "the info side menu needs the texture " + name);
    return nullptr;
}

// A button of the file: looks ANIM looks..looks + 3 (disabled, neutral, pressed, hover).
bool EmitButton(IniWriter& ini, int number, const TextureEntry& tex, int looks, const std::string& comment,
                const char* type) {
    // The four ANIM sections must be finished before the button's section is opened, because Key
    // writes into whichever section was opened last. On failure the reason stays in the writer,
    // and the caller copies it into its SourceError.
    bool ok = true;
    for (int state = 0; state < 4 && ok; ++state) {
        AnimSection anim;
        anim.index = looks + state;
        // One frame set with one part: the state number picks the texture's rectangle, so a button
        // texture needs rectangles 0 to 3 in the order disabled, neutral, pressed, hover.
        anim.sets = {{AnimPart{tex.id, state, 0, 0, tex.width, tex.height}}};
        anim.timerFile = kDefaultIni;
        ok = EmitAnim(ini, anim);
    }
    ok = ok && ini.Section("Button" + std::to_string(number));
    if (!ok)
        return false;
    ini.Comment(comment);
    // The order has to match the rectangles used above. With looks = 8, the trade button, Disable
    // gets 8, Neutral 9, Pressed 10 and Hover 11.
    const char* keys[4][2] = {
        {"Disable", "DFile"}, {"Neutral", "NFile"}, {"Pressed", "PFile"}, {"Hover", "HFile"}};
    for (int state = 0; state < 4 && ok; ++state)
        ok = ini.Key(keys[state][0], std::to_string(looks + state)) && ini.Key(keys[state][1], kInfoMenuIni);
    ok = ok && ini.Key("Size", std::to_string(tex.width) + " " + std::to_string(tex.height)) &&
         ini.Key("Pos", "0 0");
    // A null type leaves the key out altogether.
    if (ok && type)
        ok = ini.Key("Type", type);
    return ok;
}
}  // namespace

void AddInfoMenuRecipes(std::map<std::string, RecipeFn>& recipes) {
    // emplace does not replace: if a name is already in the table, the earlier recipe stays.
    recipes.emplace("im-official", &InfoButton<&PaintOfficial>);
    recipes.emplace("im-personal", &InfoButton<&PaintPersonal>);
    recipes.emplace("im-trade", &InfoButton<&PaintTrade>);
    recipes.emplace("im-settings", &InfoButton<&PaintSettings>);
    recipes.emplace("im-delete", &InfoButton<&PaintDelete>);
    recipes.emplace("im-separator", &Separator);
    recipes.emplace("im-location-frame", &LocationFrame);
}

bool EmitInfoMenuSections(BuildContext& ctx, IniWriter& sideMenu, std::vector<int>& sideMenuList,
                          SourceError& error) {
    struct Row {
        const char* texture;
        const char* comment;
    };
    // In the menu's order: firstButtonID + 1 .. + 5.
    const Row rows[5] = {
        {"im/official", "Official letters."},       {"im/personal", "Personal letters."},
        {"im/trade", "Trade information."},         {"im/settings", "The letter settings."},
        {"im/delete", "Deletes the letter shown."},
    };
    // All four scroll bar pictures are looked up before anything is written, so a missing one
    // leaves the texture list and both INI files untouched.
    const TextureEntry* up = Find(ctx, "pm/scroll-up", error);
    const TextureEntry* down = Find(ctx, "pm/scroll-down", error);
    const TextureEntry* thumb = Find(ctx, "pm/scroll-thumb", error);
    const TextureEntry* track = Find(ctx, "pm/scroll-track", error);
    if (!up || !down || !thumb || !track)
        return false;
    const std::string file = "scripts/infomenu.ini";
    IniWriter ini;
    ini.Comment("The info side menu's five buttons (official letters, personal letters, trade information,");
    ini.Comment(
        "letter settings, delete) and its scroll bar, written by kvdata. The buttons' pictures are in");
    ini.Comment("texture list 20000 of sidemenu.ini, the scroll bar's in list 16000 of parchment.ini.");
    bool ok = true;
    for (int i = 0; i < 5 && ok; ++i) {
        const TextureEntry* tex = Find(ctx, rows[i].texture, error);
        if (!tex)
            return false;
        sideMenuList.push_back(tex->id);
        // Each button uses four ANIM numbers: the five rows take 0 to 19 and the scroll bar's
        // buttons 20 to 31. A sixth row would run into the up arrow's 20 and its button number 6,
        // and the writer refuses a section given twice.
        ok = EmitButton(ini, i + 1, *tex, 4 * i, rows[i].comment, nullptr);
    }
    ok = ok && EmitButton(ini, 6, *up, 20, "The scroll bar's up arrow.", "permanent") &&
         EmitButton(ini, 7, *down, 24, "The scroll bar's down arrow.", "permanent") &&
         EmitButton(ini, 8, *thumb, 28, "The scroll bar's thumb.", nullptr);
    ok = ok && ini.Section("KVSCROLLBAR1") && ini.Key("UpButtonID", "6") && ini.Key("DownButtonID", "7") &&
         ini.Key("ScrollButtonID", "8") && ini.Key("Files", kInfoMenuIni) &&
         ini.Key("BackgroundTexID", std::to_string(track->id));
    if (!ok)
        return error.Set(file, 0, ini.Error());
    // Stored before the side menu's section is written, so that section is only added once the
    // file it names has been stored.
    if (!StoreIni(ctx, file, ini, error))
        return false;

    sideMenu.Comment(
        "The info side menu: its buttons and scroll bar, the letter settings dialog (Parchment3),");
    sideMenu.Comment("the fonts of the list's rows and of an unread letter's title.");
    // firstButtonID is one less than the first button's number: 0 here stands for Button1.
    // ScrollbarID 1 matches KVSCROLLBAR1 above.
    ok = sideMenu.Section("SIDEMENU_INFOS") && sideMenu.Key("BtnFile", kInfoMenuIni) &&
         sideMenu.Key("PrmFile", kParchmentIni) && sideMenu.Key("firstButtonID", "0") &&
         sideMenu.Key("ScrollbarID", "1") && sideMenu.Key("InfoGFont", "0") &&
         sideMenu.Key("InfoUFont", "2") && sideMenu.Key("ParchmentID", "3");
    return ok || error.Set("scripts/sidemenu.ini", 0, sideMenu.Error());
}

bool AddInfoMenuParchmentTextures(const BuildContext& ctx, std::vector<int>& parchmentList,
                                  SourceError& error) {
    const TextureEntry* separator = Find(ctx, "im/separator", error);
    const TextureEntry* frame = Find(ctx, "im/location-frame", error);
    if (!separator || !frame)
        return false;
    // The two numbers are fixed on the drawing side, so a renumbered texture is refused here. The
    // error points at the offending entry's line, the separator's first if both are wrong.
    if (separator->id != 16220 || frame->id != 21004)
        return error.Set(kTextures, separator->id != 16220 ? separator->line : frame->line,
                         "the chronicle draws texture 16220 and location letters texture 21004");
    // Appended only after both checks, so the list gains both pictures or neither.
    parchmentList.push_back(separator->id);
    parchmentList.push_back(frame->id);
    return true;
}
