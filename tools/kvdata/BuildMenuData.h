#pragma once
// The build side menu's data: section "SIDEMENU_BUILD" of sidemenu.ini, the file of its five tab
// buttons (scripts/buildmenu.ini) and the money icon of its total line.
#include <map>
#include <string>
#include <vector>

#include "DataBuild.h"
#include "FrontEndRecipes.h"
#include "IniWriter.h"

void AddBuildMenuRecipes(std::map<std::string, RecipeFn>& recipes);

// Writes the menu's section into sidemenu.ini and stores scripts/buildmenu.ini; the tabs' and
// the money icon's textures join the side menus' texture list.
bool EmitBuildMenuSections(BuildContext& ctx, IniWriter& sideMenu, std::vector<int>& sideMenuList,
                           SourceError& error);
