#pragma once
// The statistics side menu's data: its four category buttons (scripts/statsmenu.ini), the
// menu's keys of "SIDEMENU_STATISTIK" in sidemenu.ini, and in parchment.ini the statistics
// window's "Parchment1" with its choice list "Parchment2".
#include <map>
#include <string>
#include <vector>

#include "DataBuild.h"
#include "FrontEndRecipes.h"
#include "IniWriter.h"

void AddStatisticsMenuRecipes(std::map<std::string, RecipeFn>& recipes);

// The keys BtnFile, PrmFile and firstButtonID, written into the open "SIDEMENU_STATISTIK".
bool EmitStatisticsMenuKeys(IniWriter& sideMenu);
// Stores scripts/statsmenu.ini; the buttons' textures join the side menus' texture list.
bool EmitStatisticsMenuButtons(BuildContext& ctx, std::vector<int>& sideMenuList, SourceError& error);
// The statistics window's "Parchment1" and its choice list's "Parchment2" of parchment.ini.
bool EmitStatisticsParchment(IniWriter& parchment);
