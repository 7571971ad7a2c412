#pragma once
// The ship side menu's data: its section "SideMenuShip0" with the three tables, the automatic-
// trade sign (ANIM29) and "SIDEMENU_STATISTIK" in sidemenu.ini; its buttons, number box and
// scroll bar in shipmenu.ini; "Autotradeparchment0" with the route rows' town button in
// parchment.ini; and the deck sheet, whose frames differ in size.
#include <vector>

#include "DataBuild.h"
#include "IniWriter.h"

// Draws the deck sheet and hands it to the art stage for tex_gen.ini (it runs before that
// stage). A data set without the ship menu's pictures has none.
bool StageShipMenu(BuildContext& ctx, SourceError& error);

// Writes the ship menu's sections into sidemenu.ini and its own file scripts/shipmenu.ini, and
// adds the pictures it shows to the side menus' texture list.
bool EmitShipMenuSections(BuildContext& ctx, IniWriter& ini, std::vector<int>& listed, SourceError& error);
// Writes "Autotradeparchment0" and the town button it names into parchment.ini, and adds the
// button's picture to the parchments' texture list.
bool EmitAutoTradeParchment(BuildContext& ctx, IniWriter& ini, std::vector<int>& listed, SourceError& error);

namespace shipmenu {
// Texture of the deck sheet (the registry's range of the ship menu, drawn by StageShipMenu).
constexpr int kDeckTexture = 20120;
// Sections of sidemenu.ini.
constexpr int kPageChart = 10;
constexpr int kGoodsChart = 11;
constexpr int kRouteChart = 12;
constexpr int kTradeSignAnim = 29;
constexpr int kTradeSignTimer = 29;
constexpr int kTownChoiceParchment = 1;
// Sections of shipmenu.ini: buttons 1..7 in the order goods, crew, deck, convoy build, convoy
// dissolve, convoy show, automatic trade; the sailors' number box; the scroll bar and its
// buttons.
constexpr int kSailorsBox = 1;
constexpr int kScrollBar = 1;
// Sections of parchment.ini.
constexpr int kDragTownButton = 20;
constexpr int kDragTownLooks = 80;
}  // namespace shipmenu
