// The ship list's layout data. The list sizes itself from its table: the five columns below
// are chosen so that the dialog's width (whole tiles of 32) leaves the row buttons' column at
// the left and the scroll bar at the right edge free; rows are 20 pixels apart for the labels'
// 13-point font and the 16-pixel status icons.
#include "ShipListStage.h"

#include "DataStages.h"

using namespace shiplist;

namespace {
constexpr const char* kShown = "data/art/textures.txt";
constexpr const char* kDefaultIni = "./scripts/default.ini";
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr const char* kShipListIni = "./scripts/shiplist.ini";
// The parchment's scroll bar (KVSCROLLBAR1 of parchment.ini).
constexpr int kScrollBar = 1;

// Looks up a texture and checks its frame count. On failure it sets the error and returns null;
// otherwise the pointer refers into ctx.textures and holds only while that entry stays in the map.
const TextureEntry* Registered(const BuildContext& ctx, const std::string& name, int frames,
                               SourceError& error) {
    const auto it = ctx.textures.find(name);
    if (it == ctx.textures.end()) {
        error.Set(kShown, 0, "the ship list needs the texture " + name);
        return nullptr;
    }
    if (it->second.frames != frames) {
        // Reported at the entry's own line of the registry, while a missing texture has no line to
        // point to.
        error.Set(kShown, it->second.line,
                  name + " must have " + std::to_string(frames) + " frame(s): the ship list draws them");
        return nullptr;
    }
    return &it->second;
}

// A button whose four looks are ANIM 4 x number + 0..3 of parchment.ini, one frame each.
bool EmitButton(IniWriter& ini, int number, const TextureEntry& tex, const std::string& comment) {
    // Each button owns four ANIM numbers in a row, so button 5 would use 20 to 23. Other
    // animations in the same ini must stay out of these ranges.
    const int looks = 4 * number;
    bool ok = true;
    for (int state = 0; state < 4 && ok; ++state) {
        AnimSection anim;
        anim.index = looks + state;
        // The state doubles as the frame number, so the texture's frames must be in the order
        // disabled, neutral, pressed, hover, as the plate recipes draw them.
        anim.sets = {{AnimPart{tex.id, state, 0, 0, tex.width, tex.height}}};
        anim.timerFile = kDefaultIni;
        ok = EmitAnim(ini, anim);
    }
    // Same order as the frames: row n names the keys for ANIM looks + n.
    const char* keys[4][2] = {
        {"Disable", "DFile"}, {"Neutral", "NFile"}, {"Pressed", "PFile"}, {"Hover", "HFile"}};
    ok = ok && ini.Section("Button" + std::to_string(number));
    if (ok)
        ini.Comment(comment);
    for (int state = 0; state < 4 && ok; ++state)
        ok = ini.Key(keys[state][0], std::to_string(looks + state)) && ini.Key(keys[state][1], kParchmentIni);
    return ok && ini.Key("Size", std::to_string(tex.width) + " " + std::to_string(tex.height)) &&
           ini.Key("Pos", "0 0");
}

// The status and column-head pictures by key; the ship side menu's icons where it has one.
struct TexKey {
    // The key written to the ini, followed by the registry name whose id becomes its value.
    const char* key;
    const char* name;
};
// Each of these must be registered with exactly one frame, or the stage fails.
const TexKey kTextures[] = {
    {"SunkenTexID", "sm/status-sunk"},   {"SailingTexID", "sm/status-sailing"},
    {"AnchorTexID", "sm/status-anchor"}, {"RepairTexID", "sm/status-repair"},
    {"BuildTexID", "sl/status-build"},   {"KaptainTexID", "sm/ship-captain"},
    {"MoneyTexID", "sm/goods-value"},    {"GoodsTexID", "sm/load"},
    {"CrewTexID", "sm/ship-crew"},       {"WeaponsTexID", "sm/ship-weapons"},
};

// The table: name, type, status, load or crew, value or weapons. Font 4 is the 13-point sans
// of the rows, font 3 the bold serif of the heads.
constexpr const char* kColumns = "118 54 112 48 52";
constexpr const char* kSpacing = "6 6 8 8 0";
// The text height of a row; with the spacing below, rows repeat every 20 pixels.
constexpr int kRowHeight = 18;
constexpr int kRowSpacing = 2;
constexpr int kHeadHeight = 24;
}  // namespace

// Works in three steps: it checks all textures, writes the list and its buttons into the caller's
// ini, then builds and stores a second ini with the table. The caller's ini is only added to here
// and not stored.
bool EmitShipListSections(BuildContext& ctx, IniWriter& ini, std::vector<int>& listed, SourceError& error) {
    // This texture decides whether the data set has a ship list. Once it is there, the other
    // textures are required.
    if (!ctx.textures.count("sl/status-build"))
        return true;
    // Takes the writer as a parameter because two are in use, and the message must come from the
    // one that failed.
    const auto fail = [&](IniWriter& w, const std::string& name) { return error.Set(name, 0, w.Error()); };
    std::vector<const TextureEntry*> textures;
    for (const TexKey& t : kTextures) {
        const TextureEntry* e = Registered(ctx, t.name, 1, error);
        if (!e)
            return false;
        // Kept in the order of kTextures, as the key loop below pairs both by index.
        textures.push_back(e);
        listed.push_back(e->id);
    }
    // Each lookup runs only if the one before succeeded, so the first error is not overwritten and
    // testing the last pointer covers all four.
    const TextureEntry* del = Registered(ctx, "sl/btn-delete", 4, error);
    const TextureEntry* go = del ? Registered(ctx, "sl/btn-goto", 4, error) : nullptr;
    const TextureEntry* change = go ? Registered(ctx, "sl/btn-crew-weapons", 4, error) : nullptr;
    const TextureEntry* back = change ? Registered(ctx, "sl/btn-load-value", 4, error) : nullptr;
    if (!back)
        return false;
    // The ids of the buttons follow the ten icons, so listed grows by 14 in a full run.
    for (const TextureEntry* e : {del, go, change, back})
        listed.push_back(e->id);

    bool ok = ini.Section("ShipList0");
    ini.Comment("The ship overview. Its table is Chart" + std::to_string(kChart) +
                " of ChartFile; the row buttons (delete a sunk ship, go to a");
    ini.Comment("ship) and the change buttons (to crew and weapons, back to load and value) are Button" +
                std::to_string(kDeleteButton) + "-" + std::to_string(kChangeBackButton) + " below.");
    for (size_t i = 0; i < std::size(kTextures) && ok; ++i)
        ok = ini.Key(kTextures[i].key, std::to_string(textures[i]->id));
    ok = ok && ini.Key("ChartID", std::to_string(kChart)) &&
         ini.Key("DeleteBtnID", std::to_string(kDeleteButton)) &&
         ini.Key("GotoBtnID", std::to_string(kGotoButton)) &&
         ini.Key("ScrollbarID", std::to_string(kScrollBar)) &&
         ini.Key("ChangeBtnID", std::to_string(kChangeButton)) &&
         ini.Key("ChangeBtn2ID", std::to_string(kChangeBackButton)) && ini.Key("ButtonsXOffset", "2") &&
         ini.Key("Chart2DPos", "28 40 0") && ini.Key("TitleYPos", "12") &&
         ini.Key("CloseBtn2DPos", "-34 -30 0") && ini.Key("ChangeBtn2DPos", "-84 -31 0") &&
         ini.Key("ChartFile", kShipListIni);
    // Checked before the buttons are written, so that a failure in the list's own section is
    // reported at once.
    if (!ok)
        return fail(ini, "scripts/parchment.ini");
    // The order must follow the button numbers, as the loop below numbers them from kDeleteButton
    // upwards: delete, go to, change, change back.
    const std::pair<const TextureEntry*, const char*> buttons[4] = {
        {del, "The ship list's row button of a sunk ship: remove it from the fleet."},
        {go, "The ship list's row button: show the ship on the chart or in the town."},
        {change, "The ship list's switch to the crew and weapons columns."},
        {back, "The ship list's switch back to the load and value columns."},
    };
    // This relies on kGotoButton, kChangeButton and kChangeBackButton being the next three numbers
    // after kDeleteButton; otherwise the ids written above would point to the wrong buttons.
    for (int i = 0; i < 4; ++i)
        if (!EmitButton(ini, kDeleteButton + i, *buttons[i].first, buttons[i].second))
            return fail(ini, "scripts/parchment.ini");

    // A separate writer, because the table goes into its own file, the one that ChartFile names.
    IniWriter own;
    own.Comment("The ship list's table, written by kvdata: both of its tables use this section. Columns:");
    own.Comment("name, type, status (icon and place), load or crew, value or weapons.");
    // The section number is the same kChart that was written as ChartID, which ties the list to
    // this table. The column count must agree with the five numbers in kColumns and in kSpacing.
    ok = own.Section("Chart" + std::to_string(kChart)) && own.Key("Columns", "5") &&
         own.Key("ColumnSize", kColumns) && own.Key("ColumnSpacing", kSpacing) && own.Key("Rows", "1") &&
         own.Key("FontID", "4") && own.Key("RowHeight", std::to_string(kRowHeight)) &&
         own.Key("RowSpacing", std::to_string(kRowSpacing)) && own.Key("HeadFontID", "3") &&
         own.Key("HeadHeight", std::to_string(kHeadHeight)) && own.Key("Pos", "0 0");
    if (!ok)
        return fail(own, "scripts/shiplist.ini");
    // Reached only when both writers succeeded, so a failed run does not store the table.
    return StoreIni(ctx, "scripts/shiplist.ini", own, error);
}
