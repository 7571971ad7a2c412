/*
 * Adds two linked sections to the side menu's ini, a parchment entry for the list and the scroll
 * bar it refers to by number.
 */
#include "SelectionListData.h"

#include "ShipMenuStage.h"

#include <string>

bool EmitSelectionListSections(BuildContext& ctx, IniWriter& ini, std::vector<int>&, SourceError& error) {
    // Without this texture the list is skipped as a success; with it, a missing scroll track is an
    // error.
    if (!ctx.textures.count("sm/ship-knots"))
        return true;
    const auto track = ctx.textures.find("pm/scroll-track");
    if (track == ctx.textures.end())
        return error.Set("data/art/textures.txt", 0,
                         "the town choice list needs the texture pm/scroll-track");
    const std::string section = "Parchment" + std::to_string(shipmenu::kTownChoiceParchment);
    const std::string bar = std::to_string(selectionlist::kScrollBar);
    bool ok = ini.Section(section);
    ini.Comment("The town choice list of the route page: the rows' font and the scroll bar (KVSCROLLBAR" +
                bar + "); its close and sort buttons are buttons 5 and 4 of buttons.ini.");
    // ScrollID must match the number in the next section's name: 2 here leads to KVSCROLLBAR2.
    ok = ok && ini.Key("Font", std::to_string(selectionlist::kListFont)) && ini.Key("ScrollID", bar);
    ok = ok && ini.Section("KVSCROLLBAR" + bar);
    ini.Comment("The town choice list's scroll bar: the ship menu's arrows and thumb (shipmenu.ini).");
    ok = ok && ini.Key("UpButtonID", "11") && ini.Key("DownButtonID", "12") &&
         ini.Key("ScrollButtonID", "13") && ini.Key("Files", "./scripts/shipmenu.ini") &&
         ini.Key("BackgroundTexID", std::to_string(track->second.id));
    // After the first failed write the chain skips the later keys, and the writer's message is
    // reported here.
    return ok || error.Set("scripts/sidemenu.ini", 0, ini.Error());
}
