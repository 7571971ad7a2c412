// The game screen's layout files, written from the frame's geometry (GameScreenLayout.h) and
// the registry's pictures: every size a file states is the size of the picture it names, so
// the frame closes at each screen width, and every id comes from data/art/textures.txt.
#include "BuildMenuData.h"
#include "BuildingParchmentData.h"
#include "ChartAmbientArt.h"
#include "CitizenLetterData.h"
#include "CrewTransferData.h"
#include "DataStages.h"
#include "ExpeditionData.h"
#include "FontStrips.h"
#include "GameScreenLayout.h"
#include "GameScreenRecipes.h"
#include "GuildParchmentData.h"
#include "InfoMenuData.h"
#include "IniWriter.h"
#include "SelectionListData.h"
#include "ShipListStage.h"
#include "ShipMenuStage.h"
#include "StatisticsMenuData.h"
#include "TownDialogsData.h"
#include "TradeParchmentData.h"
#include "platform/Image.h"

#include <cstdio>

using namespace gamescreen;

namespace {
// Errors about a missing or wrongly sized picture point at this table, because that is where the
// maintainer has to correct the entry.
constexpr const char* kShown = "data/art/textures.txt";
// These paths are written into the files as key values, with a leading "./". The outputs
// themselves are stored under the plain form, such as "scripts/buttons.ini", so a renamed file has
// to be changed in both places.
constexpr const char* kDefaultIni = "./scripts/default.ini";
constexpr const char* kScreenIni = "./scripts/ScreenGame.ini";
constexpr const char* kButtonsIni = "./scripts/buttons.ini";
constexpr const char* kSideMenuIni = "./scripts/sidemenu.ini";
constexpr const char* kParchmentIni = "./scripts/parchment.ini";

// Captions on the wooden template buttons: light parchment, warm gold under the pointer.
constexpr uint32_t kCaption = 0xFFF0E4C4;
// Written as TextHL, next to kCaption as TextCL and kCaptionOff as TextDI. EmitButton writes the
// three together, and only for buttons that carry a caption.
constexpr uint32_t kCaptionLit = 0xFFFFD070;
constexpr uint32_t kCaptionOff = 0xFFA09888;
constexpr int kCaptionFont = 4;
constexpr int kTopFont = 2;
constexpr int kInitialSize = 40;
// An index into the fonts of the build context, so at least six fonts must be loaded.
// WriteParchment tests this before it draws any initial.
constexpr int kInitialFont = 5;

std::string Pair(int a, int b) { return std::to_string(a) + " " + std::to_string(b); }

// Pads to eight digits, so a colour with a low alpha keeps its leading zeros: 0x101820 becomes
// "0x00101820". The text is ten characters long and fits the buffer with its terminator.
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

// The registry's pictures the files name, found and checked once.
class Pictures {
public:
    // Keeps references only, so the context and the error must outlive this object. A failed
    // lookup writes into the caller's error, and callers then just return false without setting
    // one of their own.
    Pictures(const BuildContext& ctx, SourceError& error) : m_ctx(ctx), m_error(error) {}
    // The entry, or null with the error set.
    const TextureEntry* Get(const std::string& name) {
        const auto it = m_ctx.textures.find(name);
        if (it != m_ctx.textures.end())
            return &it->second;
        m_error.Set(kShown, 0, "the game screen needs the texture " + name);
        return nullptr;
    }
    // The entry when its frame has the size and frame count the layout needs.
    const TextureEntry* Sized(const std::string& name, int w, int h, int frames) {
        // A missing entry passes through as null with the error that Get has set, so callers test
        // one pointer for both failures. The width is that of one frame and not of the whole
        // strip: template button 0 is asked for as 40x26 in 4 frames.
        const TextureEntry* t = Get(name);
        if (t && (t->width != w || t->height != h || t->frames != frames)) {
            m_error.Set(kShown, t->line,
                        name + " must be " + std::to_string(w) + "x" + std::to_string(h) + " in " +
                            std::to_string(frames) + " frame(s): the game screen's frame is laid out for it");
            return nullptr;
        }
        return t;
    }

private:
    const BuildContext& m_ctx;
    SourceError& m_error;
};

// An animation of one picture: a frame of a texture at its own size.
AnimSection Still(int index, const TextureEntry& tex, int frame, Point pos = {}) {
    // One set with one part makes a picture that does not change, so the shared timer 0 of
    // default.ini is enough and no timer section is needed in the file being written. An animation
    // that really runs, like the news sign, sets its own timer file and number.
    AnimSection anim;
    anim.index = index;
    anim.sets = {{AnimPart{tex.id, frame, 0, 0, tex.width, tex.height}}};
    anim.timerFile = kDefaultIni;
    anim.timerId = 0;
    anim.pos = pos;
    return anim;
}

// What EmitButton needs for one button section. The texture pointer is dereferenced without a
// test, so it must be set from a successful lookup first.
struct ButtonSpec {
    int number = 0;
    const TextureEntry* tex = nullptr;  // four states side by side
    Point pos;
    std::string comment;
    std::string type;  // "" normal
    bool caption = false;
};

// A button whose four looks are ANIM looks + 0..3 of the same file, each a state's frame.
bool EmitButton(IniWriter& ini, const std::string& file, const ButtonSpec& b, int looks) {
    // The four animations are written before the button's section is opened, so the keys that
    // follow stay together in that section. With looks = 8, states 0 to 3 become ANIM 8 to 11.
    bool ok = true;
    for (int state = 0; state < 4 && ok; ++state)
        ok = EmitAnim(ini, Still(looks + state, *b.tex, state));
    // The reason stays in the writer. Each caller reads ini.Error() and files it under its own
    // output name.
    if (!ok)
        return false;
    // The order must match the order of the frames in the strip: disabled, neutral, pressed,
    // hover. Swapping two rows would show the wrong picture for a state, with no error.
    const char* keys[4][2] = {
        {"Disable", "DFile"}, {"Neutral", "NFile"}, {"Pressed", "PFile"}, {"Hover", "HFile"}};
    ok = ini.Section("Button" + std::to_string(b.number));
    if (ok && !b.comment.empty())
        ini.Comment(b.comment);
    // Every state names its animation and the file it is found in, so the file passed in must be
    // the one this writer will be stored as.
    for (int state = 0; state < 4 && ok; ++state)
        ok = ini.Key(keys[state][0], std::to_string(looks + state)) && ini.Key(keys[state][1], file);
    // The size comes from the texture's frame, so a button always has the size of its picture and
    // never a second number to keep in step.
    ok = ok && ini.Key("Size", Pair(b.tex->width, b.tex->height)) && ini.Key("Pos", Pair(b.pos.x, b.pos.y));
    if (ok && !b.type.empty())
        ok = ini.Key("Type", b.type);
    // Icon buttons leave these keys out altogether; their pictures carry no text.
    if (ok && b.caption)
        ok = ini.Key("FontID", std::to_string(kCaptionFont)) && ini.Key("Align", "center") &&
             ini.Key("TextCL", Hex(kCaption)) && ini.Key("TextHL", Hex(kCaptionLit)) &&
             ini.Key("TextDI", Hex(kCaptionOff));
    return ok;
}

// Encodes the canvas twice, once as the output file and once as a PNG for the review pictures.
// Nothing is added to either place unless both encodings succeed, because the output is added last
// in the chain.
bool StorePicture(BuildContext& ctx, const std::string& file, const Canvas32& c, SourceError& error) {
    std::vector<uint8_t> data, png;
    std::string why;
    if (!EncodeCanvas(c, 4, data, why) || !EncodeCanvas(c, kvplat::kVexSavePng, png, why) ||
        !ctx.outputs.Add(file, std::move(data), why))
        return error.Set(file, 0, why);
    // The review name is flat, with dashes for the folders: "art/game/money/up_0.tga" becomes
    // "art-game-money-up_0.png". Cutting four characters relies on an extension of a dot and three
    // letters, which each caller here passes.
    std::string review = file;
    for (char& ch : review)
        if (ch == '/')
            ch = '-';
    ctx.review.emplace(review.substr(0, review.size() - 4) + ".png", std::move(png));
    return true;
}

// ---- buttons.ini ----

bool WriteButtons(BuildContext& ctx, Pictures& pics, SourceError& error) {
    // This array and the two below run in parallel, indexed by the template's number. A new
    // template has to be entered in all three, and the close button must stay last because the
    // loop recognises it by its place.
    const char* names[kTemplateCount] = {"pm/button40",  "pm/button56",  "pm/button72",
                                         "pm/button120", "pm/button200", "pm/close"};
    const int widths[kTemplateCount] = {40, 56, 72, 120, 200, 20};
    // The caption room is the button's width less 24 pixels: 40 leaves 16, 56 leaves 32, 72 leaves
    // 48 and 120 leaves 96.
    const char* uses[kTemplateCount] = {"captions up to 16 pixels wide",
                                        "captions up to 32 pixels wide",
                                        "captions up to 48 pixels wide",
                                        "captions up to 96 pixels wide",
                                        "wider captions",
                                        "the close button"};
    IniWriter ini;
    ini.Comment("The six template buttons that dialogs and parchments copy, written by kvdata: 0..4 for");
    ini.Comment("captions of growing width, 5 the close button. Their pictures are in texture list 16000");
    ini.Comment("of parchment.ini; the looks of template n are ANIM 4n (disabled) to 4n + 3 (hover).");
    for (int n = 0; n < kTemplateCount; ++n) {
        // The close button differs from the others in three ways: it is 20 pixels high instead of
        // 26, it is square, and it gets no caption keys.
        const bool close = n == kTemplateCount - 1;
        const TextureEntry* tex = pics.Sized(names[n], widths[n], close ? 20 : 26, 4);
        if (!tex)
            return false;
        ButtonSpec b;
        b.number = n;
        b.tex = tex;
        b.comment = std::string("Template ") + std::to_string(n) + ": " + uses[n] + ".";
        b.caption = !close;
        // Four looks per template keep the animation numbers apart: template 0 takes 0 to 3, and
        // the close button, template 5, takes 20 to 23.
        if (!EmitButton(ini, kButtonsIni, b, 4 * n))
            return error.Set(kButtonsIni, 0, ini.Error());
    }
    // The file is stored only after all the templates were written, so a failure above leaves no
    // half-finished buttons.ini in the outputs.
    return StoreIni(ctx, "scripts/buttons.ini", ini, error);
}

// ---- ScreenGame.ini ----

struct GameButton {
    // The key in section Gamescreen0 whose value is the button's number; the section of that
    // number is written later from the same row.
    const char* key;
    int number;
    const char* texture;
    // The size of one state's frame. It is only checked against the registry; the size written to
    // the file is the texture's own.
    int size[2];
    // A negative x is possible: the own buildings button starts its width and 2 pixels to the left
    // of the part it is added to.
    Point pos;
    const char* what;
};

// The fourteen buttons in section order; the screen's code places most of them, so their own
// positions matter only where it adds them (own buildings, citizens).
const GameButton kGameButtons[] = {
    {"SchiffeAnkerBtn", 1, "gs/ships-port", {kTopButton, kTopButton}, {0, 2}, "ships in port"},
    {"SchiffeSeeBtn", 2, "gs/ships-sea", {kTopButton, kTopButton}, {0, 2}, "ships at sea"},
    {"KonvoiAnkerBtn", 3, "gs/convoys-port", {kTopButton, kTopButton}, {0, 2}, "convoys in port"},
    {"KonvoiSeeBtn", 4, "gs/convoys-sea", {kTopButton, kTopButton}, {0, 2}, "convoys at sea"},
    {"HausAnimID",
     5,
     "gs/buildings",
     {kTopButton, kTopButton},
     {-kTopButton - 2, 2},
     "own buildings, left of the top-right part"},
    {"EinwohnerAnimID", 6, "gs/citizens", {kTopButton, kTopButton}, {8, 2}, "citizens"},
    {"VorlaufBtn", 7, "gs/forward", {kBarButton, kBarButton}, {0, 0}, "fast forward"},
    {"NachrichtenBtn", 8, "gs/letters", {kBarButton, kBarButton}, {0, 0}, "letters"},
    {"OptionenBtn", 9, "gs/options", {kBarButton, kBarButton}, {0, 0}, "options"},
    {"NSpielerBtn", 10, "gs/next-player", {kBarButton, kBarButton}, {0, 0}, "next player (hot seat)"},
    {"BauBtn", 11, "gs/build", {kBarButton, kBarButton}, {0, 0}, "build"},
    {"SeeTownBtn", 12, "gs/see-town", {kSeeTownWidth, kSeeTownHeight}, {0, 0}, "sea chart or town"},
    {"TownQuitBtn", 13, "gs/town-quit", {kBarButton, kBarButton}, {0, 0}, "leave the town"},
    {"ShipListBtn", 14, "gs/ship-list", {kBarButton, kBarButton}, {0, 0}, "ship list"},
};

// One fixed piece of the frame: its key in Gamescreen0, the animation number that key names, the
// picture, the size that picture must have, and where its top left corner goes.
struct FramePart {
    const char* key;
    int anim;
    const char* texture;
    int size[2];
    Point pos;
};

// Sizes and places both come from the layout's constants, which is what makes the pieces meet. The
// right-hand parts begin where the top-left part of their width ends, and the bottom-right parts
// reach from kBottomRightY down to y 768 or 1024. The top-right part and the bars are placed for
// the width of 800.
const FramePart kFrameParts[] = {
    {"ObenLinks800Anim", kAnimTopLeft800, "gs/top-left-800", {TopLeftWidth(800), kTopLeftHeight}, {0, 0}},
    {"ObenLinks1024Anim", kAnimTopLeft1024, "gs/top-left-1024", {TopLeftWidth(1024), kTopLeftHeight}, {0, 0}},
    {"ObenLinks1280Anim", kAnimTopLeft1280, "gs/top-left-1280", {TopLeftWidth(1280), kTopLeftHeight}, {0, 0}},
    {"ObenRechtsAnim", kAnimTopRight, "gs/top-right", {kRightWidth, kTopRightHeight}, {TopLeftWidth(800), 0}},
    {"VertikalRechtsBalkenAnim",
     kAnimVerticalBar,
     "gs/vertical-bar",
     {kVerticalBarWidth, kVerticalBarHeight},
     {TopLeftWidth(800), kTopRightHeight}},
    {"HorizontalRechtsBalkenAnim",
     kAnimHorizontalBar,
     "gs/horizontal-bar",
     {kColumnWidth, kBarHeight},
     {TopLeftWidth(800) + kVerticalBarWidth, kBarY}},
    {"RechtsUnten1024Anim",
     kAnimBottomRight1024,
     "gs/bottom-right-1024",
     {kRightWidth, 768 - kBottomRightY},
     {TopLeftWidth(1024), kBottomRightY}},
    {"RechtsUnten1280Anim",
     kAnimBottomRight1280,
     "gs/bottom-right-1280",
     {kRightWidth, 1024 - kBottomRightY},
     {TopLeftWidth(1280), kBottomRightY}},
};

// The keys take texture ids and not animation numbers, unlike the frame's keys. The signs are
// looked up without a size check, so their pictures may have any size.
const char* const kStatusKeys[7][2] = {
    {"OrlogTexID", "gs/status-war"},
    {"KonvoiTexID", "gs/status-convoy"},
    {"PirateTexID", "gs/status-pirate"},
    {"AngebotenTexID", "gs/status-offered"},
    {"GildeTexID", "gs/status-guild"},
    {"AusbauTexID", "gs/status-repair"},
    {"Auslieg_BlockTexID", "gs/status-laid-up"},
};

// Works in three steps: look up and check the pictures, write the sections while collecting
// texture ids, then store the file and draw the collections' pictures. With the lookups first, a
// missing picture ends the run before anything of this screen is stored.
bool WriteScreenGame(BuildContext& ctx, Pictures& pics, SourceError& error) {
    const std::string file = "scripts/ScreenGame.ini";
    // Collects the id of each picture the sections use. It is written as the screen's texture list
    // near the end, so a picture added to a section has to be added here too.
    std::vector<int> listed;
    IniWriter ini;
    // For failures of the writer only. A failed lookup has already set a better error, which this
    // would replace, so those paths return false directly.
    const auto fail = [&]() { return error.Set(file, 0, ini.Error()); };
    ini.Comment("The game screen, written by kvdata: its frame for the widths 800, 1024 and 1280, the");
    ini.Comment("town map's edges, the fourteen buttons, the money and date signs, the news sign, the ship");
    ini.Comment("status signs and the tickers' text box. Texture list 0 is loaded while the screen shows;");
    ini.Comment("it holds the pictures of the message box too, which shows over the screen.");

    // The frame and the edges first: their pictures must have the layout's sizes.
    std::vector<const TextureEntry*> parts;
    for (const FramePart& p : kFrameParts) {
        const TextureEntry* t = pics.Sized(p.texture, p.size[0], p.size[1], 1);
        if (!t)
            return false;
        // Pushed in table order: parts[i] belongs to kFrameParts[i] when the animations are
        // written below. The vectors for buttons and status signs follow the same rule with their
        // tables.
        parts.push_back(t);
    }
    // One horizontal picture serves the top and bottom edges and one vertical picture the left and
    // right ones. The vertical one is only as tall as the map's inside, since the horizontal ones
    // run the full width of the column and cover the corners.
    const TextureEntry* edgeH = pics.Sized("gs/map-edge-h", kColumnWidth, kMapEdge, 1);
    const TextureEntry* edgeV = pics.Sized("gs/map-edge-v", kMapEdge, kMapInnerHeight, 1);
    const TextureEntry* news = pics.Sized("gs/news", kBarButton, kBarButton, 2);
    if (!edgeH || !edgeV || !news)
        return false;
    std::vector<const TextureEntry*> buttons;
    for (const GameButton& b : kGameButtons) {
        const TextureEntry* t = pics.Sized(b.texture, b.size[0], b.size[1], 4);
        if (!t)
            return false;
        buttons.push_back(t);
    }
    std::vector<const TextureEntry*> status;
    for (const auto& s : kStatusKeys) {
        const TextureEntry* t = pics.Get(s[1]);
        if (!t)
            return false;
        status.push_back(t);
    }

    // Each step is chained to ok, so after the first failure no further key is written and
    // ini.Error() still tells about that first one.
    bool ok = ini.Section("Gamescreen0") && ini.Key("Close2DOffs", "-30 6 0");
    for (const FramePart& p : kFrameParts)
        ok = ok && ini.Key(p.key, std::to_string(p.anim));
    // These values are texture ids taken from the registry, so renumbering a sign in the table
    // needs no change here.
    for (size_t i = 0; i < status.size(); ++i)
        ok = ok && ini.Key(kStatusKeys[i][0], std::to_string(status[i]->id));
    ok = ok && ini.Key("TopBarYSpacing", "10") && ini.Key("MoneyUpdateMS", "50") &&
         ini.Key("TopFontID", std::to_string(kTopFont)) && ini.Key("NewsDurationMS", "10000");
    // Only the numbers go here. The button sections they refer to follow further down, after the
    // frame's animations.
    for (const GameButton& b : kGameButtons)
        ok = ok && ini.Key(b.key, std::to_string(b.number));
    ok = ok && ini.Key("LinkerRandKarte", std::to_string(kAnimLeftEdge)) &&
         ini.Key("RechterRandKarte", std::to_string(kAnimRightEdge)) &&
         ini.Key("ObererRandKarte", std::to_string(kAnimTopEdge)) &&
         ini.Key("UntererRandKarte", std::to_string(kAnimBottomEdge)) &&
         ini.Key("NewsAnimID", std::to_string(kAnimNews));
    if (!ok)
        return fail();

    // The overview sea map's picture, the chart stage's.
    ok = ini.Section("SEAMAP0") && ini.Key("BGTexFile", kOverviewFile);
    // Starts a section of its own, so the tooltip keys below do not end up in SEAMAP0.
    ok = ok && ini.Section("SCREEN0");
    ini.Comment("The screen: the tooltip shows at the bottom left of the main area.");
    ok = ok && ini.Key("Size", "800 600") && ini.Key("TTPos", "8 560") && ini.Key("TTLayout", "0x1011") &&
         ini.Key("TTBGCol", "0xE0241A10") && ini.Key("TTCol", "0xFFF0E4C4") &&
         ini.Key("TTBorderCol", "0xFFC8A050") && ini.Key("TTFont", "4") && ini.Key("TTDelay", "400");
    if (!ok)
        return fail();

    // The frame parts at the places the layout puts them (the top-left parts and the bars are
    // moved by the screen's code; the parts below y 600 stay where they are written).
    for (size_t i = 0; i < parts.size() && ok; ++i) {
        // The animation takes its size from the texture, which Sized has already compared with the
        // layout, so the written rectangle and the computed place agree.
        ok = EmitAnim(ini, Still(kFrameParts[i].anim, *parts[i], 0, kFrameParts[i].pos));
        listed.push_back(parts[i]->id);
    }
    // The x at which the town map's column begins at width 800, just right of the vertical bar.
    // The right edge is set back from the column's far side by its own width, and the bottom edge
    // ends exactly where the horizontal bar begins, at kBarY.
    const int column = TopLeftWidth(800) + kVerticalBarWidth;
    ok = ok && EmitAnim(ini, Still(kAnimLeftEdge, *edgeV, 0, {column, kTopRightHeight + kMapEdge})) &&
         EmitAnim(ini, Still(kAnimRightEdge, *edgeV, 0,
                             {column + kColumnWidth - kMapEdge, kTopRightHeight + kMapEdge})) &&
         EmitAnim(ini, Still(kAnimTopEdge, *edgeH, 0, {column, kTopRightHeight})) &&
         EmitAnim(ini, Still(kAnimBottomEdge, *edgeH, 0, {column, kBarY - kMapEdge}));
    // Each edge picture is listed once although two animations use it.
    listed.push_back(edgeH->id);
    listed.push_back(edgeV->id);
    // The news sign blinks while it runs: two pictures, 400 ms each.
    AnimSection blink;
    blink.index = kAnimNews;
    // Two sets of one part each, so the sign shows one frame at a time; both frames belong to the
    // same texture and differ only in the frame number.
    blink.sets = {{AnimPart{news->id, 0, 0, 0, news->width, news->height}},
                  {AnimPart{news->id, 1, 0, 0, news->width, news->height}}};
    // Unlike the still pictures, this animation's timer is in this very file, and its section is
    // written just before the animation.
    blink.timerFile = kScreenIni;
    blink.timerId = kNewsTimer;
    // The timer's values are running totals and not lengths: the first picture ends at 400 ms and
    // the second at 800 ms, which gives each 400 ms.
    ok = ok && EmitTimer(ini, TimerSection{kNewsTimer, {400, 800}}) && EmitAnim(ini, blink);
    listed.push_back(news->id);
    if (!ok)
        return fail();

    for (size_t i = 0; i < buttons.size(); ++i) {
        const GameButton& g = kGameButtons[i];
        ButtonSpec b;
        b.number = g.number;
        b.tex = buttons[i];
        b.pos = g.pos;
        b.comment = std::string(g.key) + ": " + g.what + ".";
        // The numbers start at 1, so the first button takes kButtonLooks + 4 to + 7 and button 14
        // takes + 56 to + 59. A new number moves its looks along with it and cannot run into a
        // neighbour's.
        if (!EmitButton(ini, kScreenIni, b, kButtonLooks + 4 * g.number))
            return fail();
        listed.push_back(buttons[i]->id);
    }
    for (const TextureEntry* t : status)
        listed.push_back(t->id);

    // The money and date signs: texture collections of single pictures, set by set.
    ok =
        EmitTexCol(ini, {unsigned(kMoneyButton), {"art/game/money/up_*.tga", "art/game/money/down_*.tga"}}) &&
        ini.Section("AnimButton" + std::to_string(kMoneyButton));
    ini.Comment("The money sign, left of the money text: set 0 while the sum rises, set 1 while it");
    ini.Comment("falls. It is placed at the top-right part; its position is inside that part.");
    // The button and its texture collection share one number, and Files names this file because
    // the collection's section is written here.
    ok = ok && ini.Key("Files", kScreenIni) && ini.Key("Pos", "4 0") &&
         ini.Key("TexCol", std::to_string(kMoneyButton));
    ok =
        ok &&
        EmitTexCol(ini, {unsigned(kDateButton), {"art/game/date/day_*.tga", "art/game/date/change_*.tga"}}) &&
        ini.Section("AnimButton" + std::to_string(kDateButton));
    ini.Comment("The date sign, right of the date: set 0 the day's frames, set 1 the day change.");
    // The x leaves a margin of 4 pixels between the sign and the right side of the top-right part;
    // the y starts the sign at half of that part's height.
    ok = ok && ini.Key("Files", kScreenIni) &&
         ini.Key("Pos", Pair(kRightWidth - kCounterIcon - 4, kTopRightHeight / 2)) &&
         ini.Key("TexCol", std::to_string(kDateButton));
    if (!ok)
        return fail();

    // The chain may start afresh here because any earlier failure has already returned.
    ok = ini.Section("TextBox" + std::to_string(kTickerBox));
    ini.Comment("The lines of both tickers and the chat line: light text on a dark veil.");
    ok = ok && ini.Key("Decoration", "0 0 0 0") && ini.Key("Size", "200 18") &&
         ini.Key("Pos", Pair(0, kTopLeftHeight)) && ini.Key("Background", "0xA0101820") &&
         ini.Key("TextColor", "0xFFF0E8D0") && ini.Key("TextHLColor", "0xFFFFFFFF") && ini.Key("Font", "0") &&
         ini.Key("HAlign", "left") && ini.Key("VAlign", "vcenter");
    // The registry keeps one list per number over all files: the front end's message box
    // (list 0 of options.ini) shows over the game screen while this list is loaded and then
    // registers nothing of its own, so this list holds its pictures too.
    for (const char* name : {"fe/message-back", "fe/button150"})
        if (const auto it = ctx.textures.find(name); it != ctx.textures.end())
            listed.push_back(it->second.id);
    // Must come after the last push to the list, since later ids would not be written. The two
    // message box pictures are added only when the registry has them; unlike the screen's own
    // pictures, their absence is no error.
    ok = ok && EmitTexList(ini, kGameScreenList, listed);
    if (!ok)
        return fail();
    if (!StoreIni(ctx, file, ini, error))
        return false;

    // The collections' pictures.
    for (int f = 0; f < kMoneyFrames; ++f)
        for (bool rising : {true, false}) {
            // The canvas starts out fully transparent. The file name's prefix decides the set:
            // "up_" matches the first pattern of the money collection and "down_" the second, so
            // names and patterns must be changed together.
            Canvas32 c(kCounterIcon, kCounterIcon, 0);
            DrawMoneyFrame(c, rising, f, kMoneyFrames);
            if (!StorePicture(ctx,
                              std::string("art/game/money/") + (rising ? "up_" : "down_") +
                                  std::to_string(f) + ".tga",
                              c, error))
                return false;
        }
    // The day's frames and the day change share a folder and are told apart only by the prefixes
    // "day_" and "change_", which the date collection's two patterns look for.
    for (int f = 0; f < kDayFrames; ++f) {
        Canvas32 c(kCounterIcon, kCounterIcon, 0);
        DrawDayFrame(c, f, kDayFrames);
        if (!StorePicture(ctx, "art/game/date/day_" + std::to_string(f) + ".tga", c, error))
            return false;
    }
    for (int f = 0; f < kDayChangeFrames; ++f) {
        Canvas32 c(kCounterIcon, kCounterIcon, 0);
        DrawDayChangeFrame(c, f, kDayChangeFrames);
        if (!StorePicture(ctx, "art/game/date/change_" + std::to_string(f) + ".tga", c, error))
            return false;
    }
    return true;
}

// ---- sidemenu.ini ----

bool WriteSideMenu(BuildContext& ctx, Pictures& pics, SourceError& error) {
    const std::string file = "scripts/sidemenu.ini";
    // The parchment and the background must have the same size, the full side menu. The shadow
    // shares the width but has its own height, and the separator may have any size.
    const TextureEntry* parchment = pics.Sized("sm/parchment", kColumnWidth, kSideMenuHeight, 1);
    const TextureEntry* background = pics.Sized("sm/background", kColumnWidth, kSideMenuHeight, 1);
    const TextureEntry* shadow = pics.Sized("sm/shadow", kColumnWidth, kSideMenuShadowHeight, 1);
    const TextureEntry* separator = pics.Get("sm/separator");
    if (!parchment || !background || !shadow || !separator)
        return false;
    IniWriter ini;
    ini.Comment("The side menus' shared resources, written by kvdata: their texture list, the four");
    ini.Comment("pictures, the slide time and the row button that plays while a menu slides. Every side");
    ini.Comment("menu has the size of the parchment and the background.");
    // Starts with the four shared pictures and is then handed to the menus' emitters, so that all
    // side menus end up in one texture list.
    std::vector<int> listed = {parchment->id, background->id, shadow->id, separator->id};
    if (!EmitShipMenuSections(ctx, ini, listed, error) || !EmitInfoMenuSections(ctx, ini, listed, error))
        return false;
    // These emitters set the error themselves, so a failure is passed on as it is. The statistics
    // menu is given the list but not the writer.
    if (!EmitBuildMenuSections(ctx, ini, listed, error) ||
        !EmitSelectionListSections(ctx, ini, listed, error) || !EmitStatisticsMenuButtons(ctx, listed, error))
        return false;
    // Written after all the emitters have run, because they are handed the list it is built from.
    bool ok = EmitTexList(ini, kSideMenuList, listed);
    ok = ok && ini.Section("MENUBASE0") && ini.Key("Files", kTexGenIni) &&
         ini.Key("ParchmentTexID", std::to_string(parchment->id)) &&
         ini.Key("BackgroundTexID", std::to_string(background->id)) &&
         ini.Key("ShadowTexID", std::to_string(shadow->id)) &&
         ini.Key("SeparatorTexID", std::to_string(separator->id)) && ini.Key("ScrollMS", "300") &&
         ini.Key("MenuRow2DPos", "8 4 0");
    // The collection's pattern matches the row pictures stored at the end of this function under
    // "art/sidemenu/row/row_".
    ok = ok && EmitTexCol(ini, {unsigned(kMenuRowButton), {"art/sidemenu/row/row_*.tga"}}) &&
         ini.Section("AnimButton" + std::to_string(kMenuRowButton)) && ini.Key("Files", kSideMenuIni) &&
         ini.Key("Pos", "0 0") && ini.Key("TexCol", std::to_string(kMenuRowButton));
    if (!ok)
        return error.Set(file, 0, ini.Error());
    if (!StoreIni(ctx, file, ini, error))
        return false;
    // Each frame is as wide as the whole menu column, since the picture stands for a complete row
    // and not for an icon in it.
    for (int f = 0; f < kMenuRowFrames; ++f) {
        Canvas32 c(kColumnWidth, kMenuRowHeight, 0);
        DrawMenuRowFrame(c, f, kMenuRowFrames);
        if (!StorePicture(ctx, "art/sidemenu/row/row_" + std::to_string(f) + ".tga", c, error))
            return false;
    }
    return true;
}

// ---- parchment.ini ----

bool WriteParchment(BuildContext& ctx, Pictures& pics, SourceError& error) {
    const std::string file = "scripts/parchment.ini";
    // One square tile per frame. The comment written into DialogBG0 below counts them as corners 0
    // to 3 and tiles 4 to 38, so a change to the number of tiles needs that text changed as well.
    const TextureEntry* tiles = pics.Sized("pm/tiles", kTileSize, kTileSize, kDialogTiles);
    const TextureEntry* right = pics.Get("pm/shadow-right");
    const TextureEntry* bottom = pics.Get("pm/shadow-bottom");
    const TextureEntry* drawing = pics.Get("pm/drawing");
    const TextureEntry* wax = pics.Get("pm/wax");
    const TextureEntry* track = pics.Get("pm/scroll-track");
    const TextureEntry* up = pics.Get("pm/scroll-up");
    const TextureEntry* down = pics.Get("pm/scroll-down");
    const TextureEntry* thumb = pics.Get("pm/scroll-thumb");
    if (!tiles || !right || !bottom || !drawing || !wax || !track || !up || !down || !thumb)
        return false;
    std::vector<int> listed = {tiles->id, right->id, bottom->id, drawing->id, wax->id,
                               track->id, up->id,    down->id,   thumb->id};
    // The towns' seals lie at consecutive ids from the first.
    int sealBase = 0;
    // The names run from "pm/seal-00" with two digits, in the order of the towns' numbers.
    for (int town = 0; town < kTownSeals; ++town) {
        char name[16];
        std::snprintf(name, sizeof name, "pm/seal-%02d", town);
        const TextureEntry* t = pics.Get(name);
        if (!t)
            return false;
        // The first seal sets the base and each later one must lie at base + town: if seal 00 were
        // texture 500, seal 07 would have to be 507. Only the base is written, as TownWaxBase, so
        // a gap in the ids could not be expressed in the file.
        if (town == 0)
            sealBase = t->id;
        else if (t->id != sealBase + town)
            return error.Set(kShown, t->line,
                             std::string(name) + " must be texture " + std::to_string(sealBase + town) +
                                 ": the seals are found by the first one's id + the town");
        listed.push_back(t->id);
    }
    for (const char* name :
         {"pm/button40", "pm/button56", "pm/button72", "pm/button120", "pm/button200", "pm/close"}) {
        // A plain lookup is enough, as WriteButtons has run before and checked the sizes. The
        // pictures are listed here because buttons.ini gets no texture list of its own.
        const TextureEntry* t = pics.Get(name);
        if (!t)
            return false;
        listed.push_back(t->id);
    }

    if (!AddInfoMenuParchmentTextures(ctx, listed, error))
        return false;
    if (!AddGuildMapTextures(ctx, listed, error))
        return false;
    // Tested before anything is written, although the font is used only after the file is stored:
    // without it the file would name a collection of initials that cannot be drawn. The null test
    // has to come first.
    if (!ctx.fonts || ctx.fonts->fonts.size() <= size_t(kInitialFont))
        return error.Set(file, 0, "the initials need the fonts of data/fonts/fonts.txt");
    IniWriter ini;
    ini.Comment("The parchments and dialogs, written by kvdata: their texture list (the template buttons'");
    ini.Comment("pictures among them), the dialogs' tile settings, the message parchment with its wax,");
    ini.Comment("initials and scroll bar.");
    // The parchments' emitters write their sections into this file, and most also receive the
    // texture list, so they have to run before it is written. The expedition parchment is not
    // given the list.
    if (!EmitAutoTradeParchment(ctx, ini, listed, error))
        return false;
    if (!EmitShipListSections(ctx, ini, listed, error))
        return false;
    if (!EmitTradeParchment(ctx, ini, listed, error))
        return false;
    if (!EmitCitizenLetterSections(ctx, ini, listed, error))
        return false;
    if (!EmitCrewTransferSection(ctx, ini, listed, error))
        return false;
    if (!EmitExpeditionParchment(ctx, ini, error))
        return false;
    // The list closes here; ids added further down would not be loaded with the parchments.
    bool ok = EmitTexList(ini, kParchmentList, listed);
    ok = ok && ini.Section("DialogBG0");
    ini.Comment("The dialogs' tiles: texture " + std::to_string(tiles->id) +
                " holds the frame's corners (0..3) and the");
    ini.Comment("tiles (4..38); the rim is as wide as AlphaPixels.");
    // The ids come from the entries found above, so these keys follow the registry when a picture
    // is renumbered.
    ok = ok && ini.Key("TexID", std::to_string(tiles->id)) &&
         ini.Key("ShadowRightTexID", std::to_string(right->id)) &&
         ini.Key("ShadowBottomTexID", std::to_string(bottom->id)) &&
         ini.Key("DrawingTexID", std::to_string(drawing->id)) && ini.Key("AlphaPixels", "6") &&
         ini.Key("TileSize", std::to_string(kTileSize));
    ok = ok && ini.Section("Parchment0") && ini.Key("Files", kParchmentIni) && ini.Key("TextXOffset", "24") &&
         ini.Key("TextYOffset", "20") && ini.Key("MinXSize", "256") && ini.Key("XReserved", "64") &&
         ini.Key("YReserved", "48") && ini.Key("WaxFontID", "3") && ini.Key("WaxInnerCircle", "14") &&
         ini.Key("TownWaxBase", std::to_string(sealBase)) && ini.Key("WaxTexID", std::to_string(wax->id)) &&
         ini.Key("ScrollbarID", std::to_string(kScrollBar)) &&
         ini.Key("DecoLettersCol", std::to_string(kInitialsCollection));
    ini.Comment("The initials A to Z: one set of 26 pictures in letter order. The seals: TownWaxBase +");
    ini.Comment("the town of writing (0..19).");
    // The set is found by pattern, and the drawing loop below names its files by letter, so
    // sorting the names gives the order A to Z.
    ok = ok && EmitTexCol(ini, {unsigned(kInitialsCollection), {"art/parchment/initials/initial_*.tga"}});
    // The scroll bar names its buttons by number only; their sections are written at the end of
    // this file from the same constants.
    ok = ok && ini.Section("KVSCROLLBAR" + std::to_string(kScrollBar)) &&
         ini.Key("UpButtonID", std::to_string(kScrollUpButton)) &&
         ini.Key("DownButtonID", std::to_string(kScrollDownButton)) &&
         ini.Key("ScrollButtonID", std::to_string(kScrollThumbButton)) && ini.Key("Files", kParchmentIni) &&
         ini.Key("BackgroundTexID", std::to_string(track->id));
    ok = ok && EmitRivalOfficeChoice(ini);
    ok = ok && EmitStatisticsParchment(ini);
    if (!ok)
        return error.Set(file, 0, ini.Error());
    // The arrows repeat while held; the thumb is dragged.
    const ButtonSpec scroll[3] = {
        {kScrollUpButton, up, {}, "The scroll bar's up arrow.", "permanent", false},
        {kScrollDownButton, down, {}, "The scroll bar's down arrow.", "permanent", false},
        {kScrollThumbButton, thumb, {}, "The scroll bar's thumb.", "", false},
    };
    // The looks are numbered from the button's own number, four apart, so the three scroll buttons
    // need distinct numbers that also stay clear of the other animations in this file.
    for (int i = 0; i < 3; ++i)
        if (!EmitButton(ini, kParchmentIni, scroll[i], 4 * scroll[i].number))
            return error.Set(file, 0, ini.Error());
    if (!StoreIni(ctx, file, ini, error))
        return false;

    // The index was checked above, before the writer was started.
    const StripFont& font = ctx.fonts->fonts[size_t(kInitialFont)];
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        Canvas32 c(kInitialSize, kInitialSize, 0);
        // The plate is asked for by the letter's place in the alphabet, 0 for A to 25 for Z, and
        // must be drawn first because the letter goes on top of it.
        DrawInitialPlate(c, letter - 'A');
        const std::string text(1, letter);
        // Centres the font's cell in the plate: a cell 28 pixels high would start at y 6. The
        // cell's height is the same for all letters, so all 26 share one line.
        const int y = (kInitialSize - font.CellHeight()) / 2;
        // The dark copy is the letter's shadow, one pixel to the right and down. It has to be
        // drawn before the light one, or it would cover the letter.
        font.DrawText(c, kInitialSize / 2 + 1, y + 1, text, 0xC0000000, 3);
        font.DrawText(c, kInitialSize / 2, y, text, 0xFFF0D490, 3);
        if (!StorePicture(ctx, std::string("art/parchment/initials/initial_") + letter + ".tga", c, error))
            return false;
    }
    return true;
}
}  // namespace

// The entry point of this stage. It returns false with the error set at the first failure; files
// stored by earlier steps stay in the context's outputs, so a caller must go by the result and not
// by what was stored.
bool StageGameScreen(BuildContext& ctx, SourceError& error) {
    // Comes first because everything below looks its pictures up in the table this loads.
    if (!LoadTextureTable(ctx, error))
        return false;
    // Stands before the test for the game screen's pictures, so the expedition points are stored
    // for a small data set too.
    if (!StoreExpeditionPoints(ctx, error))
        return false;
    // A data set without the game screen's pictures (a test's small one) has no game screen.
    if (!ctx.textures.count("gs/top-left-800"))
        return true;
    Pictures pics(ctx, error);
    // The order counts: WriteButtons checks the template pictures' sizes that WriteParchment then
    // takes for granted. The chain stops at the first step that fails.
    if (!WriteButtons(ctx, pics, error) || !WriteScreenGame(ctx, pics, error) ||
        !WriteSideMenu(ctx, pics, error) || !WriteParchment(ctx, pics, error))
        return false;
    if (!WriteBuildingParchment(ctx, error))
        return false;
    // Reached only when everything was written, so the note also tells that the stage ran in full
    // and was not skipped for want of pictures.
    ctx.notes.push_back("game screen: frame for 800, 1024 and 1280, side menus " +
                        std::to_string(kColumnWidth) + " x " + std::to_string(kSideMenuHeight));
    return true;
}
