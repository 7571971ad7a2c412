// The ship side menu's layout data. The menu has the side menus' one size (216 x 338); every
// position below is relative to the menu's top left, and the tables end left of the scroll
// bars at the menu's right edge.
#include "ShipMenuStage.h"
#include "StatisticsMenuData.h"

#include "AutoTradeData.h"
#include "DataStages.h"
#include "GameScreenLayout.h"
#include "ShipMenuArt.h"
#include "platform/Image.h"

#include <cstdio>

using namespace shipmenu;

namespace {
// The path given in error messages. The scripts paths below start with "./" because they are
// written as values into INI keys, while the output files themselves are named without it.
constexpr const char* kShown = "data/art/textures.txt";
constexpr const char* kDefaultIni = "./scripts/default.ini";
constexpr const char* kSideMenuIni = "./scripts/sidemenu.ini";
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr const char* kShipMenuIni = "./scripts/shipmenu.ini";
constexpr const char* kDeckFile = "art/sidemenu/ship/deck.tga";

// Eight upper-case digits with leading zeros, so the alpha byte comes first: the blue used for
// highlighted text becomes 0xFF003C8C. The ten characters and the terminator fit the 16-byte
// buffer.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}
// The third number is a constant 0. The charts' Pos has two numbers and is put together without
// this helper.
std::string Pos(int x, int y) { return std::to_string(x) + " " + std::to_string(y) + " 0"; }

// The registry's entry of a picture the menu names, with the frame count its drawing uses.
const TextureEntry* Registered(const BuildContext& ctx, const std::string& name, int frames,
                               SourceError& error) {
    const auto it = ctx.textures.find(name);
    if (it == ctx.textures.end()) {
        error.Set(kShown, 0, "the ship menu needs the texture " + name);
        return nullptr;
    }
    if (it->second.frames != frames) {
        error.Set(kShown, it->second.line,
                  name + " must have " + std::to_string(frames) + " frame(s): the ship menu draws them");
        return nullptr;
    }
    return &it->second;
}

// A button whose four looks are ANIM looks + 0..3 of the file, one frame each.
struct ButtonSpec {
    // The number of the "Button" section, which other sections use to name this button.
    int number;
    // Not owned and dereferenced without a test, so it must come from a lookup that succeeded,
    // with four frames.
    const TextureEntry* tex;
    std::string comment;
    // An empty type writes no Type key, just as an empty comment writes no comment.
    std::string type;
    bool caption;
};

// Writes the four ANIM sections looks to looks + 3 and then the button that refers to them by
// number and file. Those four numbers must be free in the file; most callers keep them apart by
// passing 4 x the button's number, so button 1 takes 4 to 7 and button 2 takes 8 to 11. On failure
// the reason is in the writer's Error(), which the caller must pass on.
bool EmitButton(IniWriter& ini, const std::string& file, const ButtonSpec& b, int looks) {
    bool ok = true;
    for (int state = 0; state < 4 && ok; ++state) {
        AnimSection anim;
        anim.index = looks + state;
        // The look's number is also the frame number, so frame 0 of the picture is the first look
        // and frame 3 the last.
        anim.sets = {{AnimPart{b.tex->id, state, 0, 0, b.tex->width, b.tex->height}}};
        anim.timerFile = kDefaultIni;
        ok = EmitAnim(ini, anim);
    }
    // The order is that of the picture's frames: disabled, neutral, pressed, hover. With looks 80
    // the button gets Disable 80, Neutral 81, Pressed 82 and Hover 83.
    const char* keys[4][2] = {
        {"Disable", "DFile"}, {"Neutral", "NFile"}, {"Pressed", "PFile"}, {"Hover", "HFile"}};
    // The section opens after the ANIM sections are done, because keys belong to the section
    // opened last.
    ok = ok && ini.Section("Button" + std::to_string(b.number));
    if (ok && !b.comment.empty())
        ini.Comment(b.comment);
    for (int state = 0; state < 4 && ok; ++state)
        ok = ini.Key(keys[state][0], std::to_string(looks + state)) && ini.Key(keys[state][1], file);
    ok = ok && ini.Key("Size", std::to_string(b.tex->width) + " " + std::to_string(b.tex->height)) &&
         ini.Key("Pos", "0 0");
    if (ok && !b.type.empty())
        ok = ini.Key("Type", b.type);
    // Town names on the parchment label: dark ink, blue under the pointer.
    if (ok && b.caption)
        ok = ini.Key("FontID", "0") && ini.Key("Align", "center") && ini.Key("TextCL", Hex(0xFF000000)) &&
             ini.Key("TextHL", Hex(0xFF003C8C)) && ini.Key("TextDI", Hex(0xFF807060));
    return ok;
}

// ---- the section's keys ----

struct TexKey {
    const char* key;
    const char* name;
    // The frame count the registry entry must have; any other count stops the build in Registered.
    int frames;
};

// Every picture of "SideMenuShip0" but the deck sheet, by key.
const TexKey kTextures[] = {
    {"KnotenTexID", "sm/ship-knots", 1},
    {"ZustandTexID", "sm/ship-condition", 1},
    {"CrewSmallTexID", "sm/ship-crew", 1},
    {"KaptainTexID", "sm/ship-captain", 1},
    {"WeaponsTexID", "sm/ship-weapons", 1},
    {"KugelBigTexID", "sm/ball-big", 1},
    {"KugelSmallTexID", "sm/ball-small", 1},
    {"SunkenTexID", "sm/status-sunk", 1},
    {"SailingTexID", "sm/status-sailing", 1},
    {"AnchorTexID", "sm/status-anchor", 1},
    {"RepairTexID", "sm/status-repair", 1},
    {"MegaFassTexID", "sm/mega-barrel", 1},
    {"MegaFassWhiteTexID", "sm/mega-barrel-mask", 1},
    {"FassTexID", "sm/barrel", 1},
    {"LastTexID", "sm/load", 1},
    {"WarenwertTexID", "sm/goods-value", 1},
    {"MoralHeuerTexID", "sm/morale-wages", 6},
    {"BonusTexID", "sm/bonus", 3},
    {"WaffenTexID", "sm/hand-weapons", 1},
    {"LagerTexID", "sm/store", 1},
    {"SchniggeTexID", "sm/spy-snaikka", 1},
    {"KraierTexID", "sm/spy-crayer", 1},
    {"KoggeTexID", "sm/spy-cog", 1},
    {"HolkTexID", "sm/spy-holk", 1},
    {"SchniggeTex2ID", "sm/spy-convoy-snaikka", 1},
    {"KraierTex2ID", "sm/spy-convoy-crayer", 1},
    {"KoggeTex2ID", "sm/spy-convoy-cog", 1},
    {"HolkTex2ID", "sm/spy-convoy-holk", 1},
    {"MaskeTexID", "sm/spy-mask", 1},
    {"PiratTexID", "sm/pirate-flag", 1},
    {"SchniggeBackTexID", "sm/own-snaikka", 1},
    {"KraierBackTexID", "sm/own-crayer", 1},
    {"KoggeBackTexID", "sm/own-cog", 1},
    {"HolkBackTexID", "sm/own-holk", 1},
    {"AutoTradeTexID", "sm/trade-marker", 1},
};

// The seven menu buttons of shipmenu.ini, in their section order.
struct MenuButton {
    // The key in "SideMenuShip0" that carries the button's number; posKey carries its place, and
    // what goes into a comment of shipmenu.ini.
    const char* idKey;
    const char* posKey;
    const char* texture;
    const char* what;
};
// The order matters: entry i becomes Button i + 1 with ANIM 4 x (i + 1) onward, slot[] in
// EmitShipMenuSections is indexed the same way, and entry 2 must stay the deck button because the
// position loop skips it. An eighth entry would need a longer slot[].
const MenuButton kMenuButtons[] = {
    {"GoodsBtnID", "Goods2DPos", "sm/btn-goods", "goods page"},
    {"CrewBtnID", "Crew2DPos", "sm/btn-crew", "crew page"},
    {"DeckBtnID", "Deck2DPos", "sm/btn-deck", "deck page"},
    {"KonvoiBuildBtnID", "KonvoiBuild2DPos", "sm/btn-convoy-build", "form a convoy"},
    {"KonvoiDissolveBtnID", "KonvoiDissolve2DPos", "sm/btn-convoy-dissolve", "dissolve the convoy"},
    {"KonvoiShowBtnID", "KonvoiShow2DPos", "sm/btn-convoy-show", "show the convoy"},
    {"AutoTradeBtnID", "AutoTrade2DPos", "sm/btn-autotrade", "automatic trade"},
};

// The page positions. The deck picture (200 x 80) lies under the speed scale; the crew page's
// morale and wages rows stand above the sailors' number box.
constexpr int kDeckX = 8, kDeckY = 200;
constexpr int kKnotsX = 24, kKnotsY = 150;
constexpr int kMoraleX = 14, kMoraleY = 104;
constexpr int kWagesX = 14, kWagesY = 134;
constexpr int kSailorsX = 44, kSailorsY = 232;

struct ChartSpec {
    int index;
    const char* comment;
    // Column widths as written to the file. There must be count of them, and one spacing fewer;
    // nothing here checks that. The ship list's 92 + 60 + 24 and its gaps of 4 + 4 make 184
    // pixels, so from x = 10 it ends at 194, inside the 216-pixel menu.
    const char* columns;
    const char* spacing;
    int count;
    // The cargo table has headFont -1 with headHeight 0, so no height is set aside for a head.
    int font, rowHeight, rowSpacing, headFont, headHeight;
    int x, y;
};
// Fonts: 4 is 13-point sans (16-pixel rows), 3 the bold serif of the heads, 0 the small sans.
const ChartSpec kCharts[] = {
    {kPageChart, "The ship list: name, type, marker.", "92 60 24", "4 4 0", 3, 4, 16, 2, 3, 20, 10, 108},
    {kGoodsChart, "The cargo table: amount with its icon, good, average price with the coin.", "52 80 44",
     "4 4 0", 3, 4, 16, 2, -1, 0, 10, 116},
    // The route's title stands under the ship's header lines, just above the first row (the
    // rows start 118 pixels below the menu's top).
    {kRouteChart, "The route: stop number, town button, goods button; the head row holds the title.",
     "14 60 120", "2 2 0", 3, 1, 26, 2, 0, 14, 4, 104},
};
}  // namespace

// Draws the sheet, encodes it twice, once as the game's file and once as a PNG for ctx.review, and
// queues the texture entry with its frame rectangles. The entry is queued last, so a failed
// encoding or output leaves no entry for a file that was not stored.
bool StageShipMenu(BuildContext& ctx, SourceError& error) {
    if (!LoadTextureTable(ctx, error))
        return false;
    // This one picture decides whether the data set has a ship menu. EmitShipMenuSections makes
    // the same test; the two must agree, or the sections would name a deck texture that was not
    // drawn.
    if (!ctx.textures.count("sm/ship-knots"))
        return true;
    const Canvas32 sheet = DrawDeckSheet();
    std::vector<uint8_t> data, png;
    std::string why;
    // The chain stops at the first failure, so why describes that step. The encoded bytes are
    // moved into the outputs, so data must not be used afterwards.
    if (!EncodeCanvas(sheet, 4, data, why) || !EncodeCanvas(sheet, kvplat::kVexSavePng, png, why) ||
        !ctx.outputs.Add(kDeckFile, std::move(data), why))
        return error.Set(kDeckFile, 0, why);
    ctx.review.emplace("sm-deck-sheet.png", std::move(png));
    ctx.generatedTextures.push_back({kDeckTexture, kDeckFile, DeckFrameRects(), true});
    return true;
}

// Looks up the pictures first, then fills sidemenu.ini through the caller's writer, then builds
// shipmenu.ini in a writer of its own. The lookups come first so that a missing picture is
// reported before a section is written; listed may already have grown by then.
bool EmitShipMenuSections(BuildContext& ctx, IniWriter& ini, std::vector<int>& listed, SourceError& error) {
    // A data set without the ship menu's pictures has no ship menu.
    if (!ctx.textures.count("sm/ship-knots"))
        return true;
    const std::string file = "scripts/sidemenu.ini";
    // Takes the writer as an argument because two are in use here, and the message must come from
    // the one that failed.
    const auto fail = [&](IniWriter& w, const std::string& name) { return error.Set(name, 0, w.Error()); };

    // Runs parallel to kTextures: entry i is the picture for kTextures[i], which the key loop
    // below relies on.
    std::vector<const TextureEntry*> textures;
    for (const TexKey& t : kTextures) {
        const TextureEntry* e = Registered(ctx, t.name, t.frames, error);
        if (!e)
            return false;
        textures.push_back(e);
        listed.push_back(e->id);
    }
    // Parallel to kMenuButtons in the same way. Four frames are required because EmitButton uses
    // one for each look.
    std::vector<const TextureEntry*> buttons;
    for (const MenuButton& b : kMenuButtons) {
        const TextureEntry* e = Registered(ctx, b.texture, 4, error);
        if (!e)
            return false;
        buttons.push_back(e);
        listed.push_back(e->id);
    }
    const TextureEntry* sign = Registered(ctx, "sm/trade-sign", kSignFrames, error);
    const TextureEntry* track = Registered(ctx, "pm/scroll-track", 1, error);
    // Each of these lookups runs only if the one before it succeeded, so a non-null thumb also
    // proves track, up and down. That is why the test below names just sign and thumb.
    const TextureEntry* up = track ? Registered(ctx, "pm/scroll-up", 4, error) : nullptr;
    const TextureEntry* down = up ? Registered(ctx, "pm/scroll-down", 4, error) : nullptr;
    const TextureEntry* thumb = down ? Registered(ctx, "pm/scroll-thumb", 4, error) : nullptr;
    if (!sign || !thumb)
        return false;
    listed.push_back(sign->id);
    // The deck sheet goes in by its constant, as StageShipMenu queues it and it is not looked up
    // in the registry here. The scroll bar's pictures are left out because they belong to the list
    // of parchment.ini.
    listed.push_back(kDeckTexture);

    // ---- sidemenu.ini ----
    bool ok = ini.Section("SideMenuShip0");
    ini.Comment("The ship side menu. Its buttons, number box and scroll bar lie in shipmenu.ini; the tables");
    ini.Comment("are Chart10 (ship list), Chart11 (cargo) and Chart12 (route); the automatic-trade sign is");
    ini.Comment("ANIM29. Texture " + std::to_string(kDeckTexture) +
                " (DeckTexID): 0 speed symbol, 1 speed scale, 2 scale end, 3 hovered");
    ini.Comment("cell, 5 deck picture, 6-11 upper-row guns by kind, 12-17 lower-row guns, 18 empty slot.");
    ok = ok && ini.Key("BtnFile", kShipMenuIni) && ini.Key("ScrollbarFile", kShipMenuIni);
    for (size_t i = 0; i < std::size(kMenuButtons) && ok; ++i)
        ok = ini.Key(kMenuButtons[i].idKey, std::to_string(i + 1));
    // Despite its key this is the number of a TextBox section, not of a Button section.
    ok = ok && ini.Key("MatrosenEntlassenBtnID", std::to_string(kSailorsBox)) &&
         ini.Key("ScrollbarID", std::to_string(kScrollBar)) &&
         ini.Key("ChartID", std::to_string(kPageChart)) &&
         ini.Key("GoodsChartID", std::to_string(kGoodsChart)) &&
         ini.Key("AutoTradeChartID", std::to_string(kRouteChart));
    for (size_t i = 0; i < std::size(kTextures) && ok; ++i)
        ok = ini.Key(kTextures[i].key, std::to_string(textures[i]->id));
    ok = ok && ini.Key("DeckTexID", std::to_string(kDeckTexture)) &&
         ini.Key("DeckTopLine", std::to_string(kDeckTopLine)) &&
         ini.Key("DeckBottomLine", std::to_string(kDeckBottomLine)) && ini.Key("TextXOffset", "10") &&
         ini.Key("ShipInfoHeadFontID", "3") && ini.Key("WeaponsCrewColor", Hex(0xFF9A4A2A)) &&
         ini.Key("GoodsColor", Hex(0xFF3A7A3A)) && ini.Key("ShipInfoSymbolSpacing", "8");
    // The menu row's buttons as the menu lays them out over the row above it (equal gaps); the
    // deck button shares its key with the deck picture, whose place it gives.
    const int width = buttons[0]->width;
    // Six places with seven gaps, counting both edges. For example, a column of 216 with buttons
    // 32 wide gives (216 - 192) / 7 = 3, so the places start at 3, 38, 73 and so on; the 3 pixels
    // left over by the division stay at the right. The first button's width stands for all seven.
    const int gap = (gamescreen::kColumnWidth - 6 * width) / 7;
    // Seven buttons share six places: "form a convoy" and "show the convoy" both take place 3.
    // Place 2 belongs to the deck button and is left free by the loop.
    const int slot[7] = {0, 1, 2, 3, 4, 3, 5};
    // The y value is negative by the row's height less 3 pixels, since positions count from the
    // menu's top and the row lies above it.
    for (size_t i = 0; i < std::size(kMenuButtons) && ok; ++i)
        if (i != 2)
            ok = ini.Key(kMenuButtons[i].posKey,
                         Pos(gap + slot[i] * (width + gap), -gamescreen::kMenuRowHeight + 3));
    ok = ok && ini.Key("Deck2DPos", Pos(kDeckX, kDeckY)) && ini.Key("Knoten2DPos", Pos(kKnotsX, kKnotsY)) &&
         ini.Key("Heuer2DPos", Pos(kWagesX, kWagesY)) && ini.Key("Moral2DPos", Pos(kMoraleX, kMoraleY)) &&
         ini.Key("MatrosenEntlassen2DPos", Pos(kSailorsX, kSailorsY));
    if (!ok)
        return fail(ini, file);

    for (const ChartSpec& c : kCharts) {
        ok = ini.Section("Chart" + std::to_string(c.index));
        ini.Comment(c.comment);
        ok = ok && ini.Key("Columns", std::to_string(c.count)) && ini.Key("ColumnSize", c.columns) &&
             ini.Key("ColumnSpacing", c.spacing) && ini.Key("Rows", "1") &&
             ini.Key("FontID", std::to_string(c.font)) && ini.Key("RowHeight", std::to_string(c.rowHeight)) &&
             ini.Key("RowSpacing", std::to_string(c.rowSpacing)) &&
             ini.Key("HeadFontID", std::to_string(c.headFont)) &&
             ini.Key("HeadHeight", std::to_string(c.headHeight)) &&
             ini.Key("Pos", std::to_string(c.x) + " " + std::to_string(c.y));
        if (!ok)
            return fail(ini, file);
    }

    // The automatic-trade sign: eight frames of 120 ms, a light running round the check mark.
    TimerSection timer{kTradeSignTimer, {}};
    AnimSection anim;
    anim.index = kTradeSignAnim;
    for (int f = 0; f < kSignFrames; ++f) {
        // The times are cumulative, not durations: 120, 240 and so on up to 960 for the eighth
        // frame. Each frame adds one time and one set, so both lists stay equally long.
        timer.timesMs.push_back(120 * (f + 1));
        anim.sets.push_back({AnimPart{sign->id, f, 0, 0, sign->width, sign->height}});
    }
    // The sign's timer is written to sidemenu.ini just below, so the ANIM names that file and the
    // timer's number; the buttons' looks name default.ini instead.
    anim.timerFile = kSideMenuIni;
    anim.timerId = kTradeSignTimer;
    ok = EmitTimer(ini, timer) && EmitAnim(ini, anim);
    ok = ok && ini.Section("SIDEMENU_STATISTIK");
    ini.Comment("The town choice list of the route page: section Parchment1 of this file.");
    ok = ok && ini.Key("ParchmentID", std::to_string(kTownChoiceParchment));
    ini.Comment("The building side pages' heading font (the title font); its height spaces their rows.");
    ok = ok && ini.Key("HeadlFont", "3");
    // Adds its keys to "SIDEMENU_STATISTIK", so it has to run while that section is still the open
    // one.
    ok = ok && EmitStatisticsMenuKeys(ini);
    if (!ok)
        return fail(ini, file);

    // ---- shipmenu.ini ----
    IniWriter own;
    own.Comment("The ship side menu's widgets, written by kvdata: the seven menu buttons (1 goods, 2 crew,");
    own.Comment("3 deck, 4 form a convoy, 5 dissolve it, 6 show it, 7 automatic trade), the sailors' number");
    own.Comment("box (TextBox1) and the scroll bar of its three lists (KVSCROLLBAR1). Their pictures are in");
    own.Comment("texture list 20000 of sidemenu.ini and 16000 of parchment.ini.");
    // The menu buttons use ANIM 4 to 31 of this file and the scroll bar's buttons 11 to 13 use 44
    // to 55, so their looks do not meet.
    for (size_t i = 0; i < std::size(kMenuButtons); ++i) {
        const ButtonSpec b{int(i + 1), buttons[i], std::string("The ") + kMenuButtons[i].what + " button.",
                           "", false};
        if (!EmitButton(own, kShipMenuIni, b, 4 * int(i + 1)))
            return fail(own, "scripts/shipmenu.ini");
    }
    ok = own.Section("TextBox" + std::to_string(kSailorsBox));
    own.Comment("The number of sailors to dismiss: black figures in a light box.");
    ok = ok && own.Key("Decoration", "0 0 0 0") && own.Key("Size", "36 20") && own.Key("Pos", "0 0") &&
         own.Key("Background", Hex(0xFFF4ECD4)) && own.Key("TextColor", Hex(0xFF000000)) &&
         own.Key("TextHLColor", Hex(0xFF003C8C)) && own.Key("Font", "2") && own.Key("HAlign", "center") &&
         own.Key("VAlign", "vcenter") && own.Key("CursorCol", Hex(0xFF000000));
    // The numbers 11, 12 and 13 must match those in scroll[] below, which writes the buttons named
    // here.
    ok = ok && own.Section("KVSCROLLBAR" + std::to_string(kScrollBar)) && own.Key("UpButtonID", "11") &&
         own.Key("DownButtonID", "12") && own.Key("ScrollButtonID", "13") && own.Key("Files", kShipMenuIni) &&
         own.Key("BackgroundTexID", std::to_string(track->id));
    if (!ok)
        return fail(own, "scripts/shipmenu.ini");
    const ButtonSpec scroll[3] = {{11, up, "The scroll bar's up arrow.", "permanent", false},
                                  {12, down, "The scroll bar's down arrow.", "permanent", false},
                                  {13, thumb, "The scroll bar's thumb.", "", false}};
    for (const ButtonSpec& b : scroll)
        if (!EmitButton(own, kShipMenuIni, b, 4 * b.number))
            return fail(own, "scripts/shipmenu.ini");
    // The file is handed over only when it is complete; an earlier failure returns without storing
    // it.
    return StoreIni(ctx, "scripts/shipmenu.ini", own, error);
}

namespace {
// A plain button of parchment.ini, its looks at ANIM 4 x its number.
bool EmitParchmentButton(IniWriter& ini, int number, const TextureEntry& tex, const std::string& comment) {
    // Passed to EmitAutoTradeKeys as a function pointer, so its parameters must fit what that
    // function expects. Number 20 would give ANIM 80 to 83, the looks of the town button, and must
    // not be used for another button.
    return EmitButton(ini, kParchmentIni, ButtonSpec{number, &tex, comment, "", false}, 4 * number);
}
}  // namespace

// Has its own deciding picture, so it does not depend on the ship menu's test. The section and its
// keys come first and the town button last, because EmitButton opens new sections and later keys
// would land in those.
bool EmitAutoTradeParchment(BuildContext& ctx, IniWriter& ini, std::vector<int>& listed, SourceError& error) {
    if (!ctx.textures.count("pm/drag-town"))
        return true;
    const TextureEntry* town = Registered(ctx, "pm/drag-town", 4, error);
    if (!town)
        return false;
    listed.push_back(town->id);
    bool ok = ini.Section("Autotradeparchment0");
    ini.Comment("The automatic trade's town button, dragged along the route's rows.");
    ok = ok && ini.Key("DragButtonID", std::to_string(kDragTownButton));
    const ButtonSpec b{kDragTownButton, town, "A town of a route: its name on a parchment label.", "", true};
    // If ok still holds, EmitAutoTradeKeys failed; it was given error itself, so its message is
    // left as it is. Otherwise the writer failed and its message is copied.
    if (!ok || !EmitAutoTradeKeys(ctx, ini, listed, error, &EmitParchmentButton))
        return ok ? false : error.Set("scripts/parchment.ini", 0, ini.Error());
    if (!EmitButton(ini, kParchmentIni, b, kDragTownLooks))
        return error.Set("scripts/parchment.ini", 0, ini.Error());
    return true;
}
