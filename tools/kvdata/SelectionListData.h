#pragma once
// The town choice list of the ship menu's route page (the create-convoy dialog loads its town
// list from the same section): "Parchment1" of sidemenu.ini with the list's font and its
// scroll bar, whose arrows and thumb are the ship menu's own.
#include <vector>

#include "DataBuild.h"
#include "IniWriter.h"

// Writes the list's section and its scroll bar into sidemenu.ini; its pictures are the
// parchments' (list 16000), so the side menus' list gains none. A data set without the ship
// menu has no list.
bool EmitSelectionListSections(BuildContext& ctx, IniWriter& ini, std::vector<int>& listed,
                               SourceError& error);

namespace selectionlist {
// The list's rows: the 13-point sans of 16-pixel cells.
constexpr int kListFont = 4;
// Section "KVSCROLLBAR<n>" of sidemenu.ini.
constexpr int kScrollBar = 2;
}  // namespace selectionlist
