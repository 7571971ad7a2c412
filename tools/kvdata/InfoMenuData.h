#pragma once
// The info side menu's data: section "SIDEMENU_INFOS" of sidemenu.ini, the file of its five
// buttons and scroll bar (scripts/infomenu.ini), and the pictures the letters and the chronicle
// show: the chronicle's separator and the frame over a location letter's revealed cells.
#include <map>
#include <string>
#include <vector>

#include "DataBuild.h"
#include "FrontEndRecipes.h"
#include "IniWriter.h"

void AddInfoMenuRecipes(std::map<std::string, RecipeFn>& recipes);

// Writes the menu's section into sidemenu.ini and stores scripts/infomenu.ini; the buttons'
// textures join the side menus' texture list.
bool EmitInfoMenuSections(BuildContext& ctx, IniWriter& sideMenu, std::vector<int>& sideMenuList,
                          SourceError& error);
// The separator and the location frame join the parchments' texture list, which every game loads.
bool AddInfoMenuParchmentTextures(const BuildContext& ctx, std::vector<int>& parchmentList,
                                  SourceError& error);
