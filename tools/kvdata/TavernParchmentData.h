#pragma once
// The tavern window's data: section "Kneipeparchment" of BuildingParchment.ini (the action and
// quantity button offsets, the ship row's icons, the weapons table's chart number), that chart,
// the two picture animations "ANIM6" and "ANIM11", and the guests' pictures, all added to
// texture list 32000.
#include <map>
#include <string>
#include <vector>

#include "DataBuild.h"
#include "FrontEndRecipes.h"
#include "IniWriter.h"

// The weapons table is section "Chart%u" of the window file with this number.
constexpr int kTavernChartId = 21;

void AddTavernParchmentRecipes(std::map<std::string, RecipeFn>& recipes);

// The guests' pictures and the icons for texture list 32000; false with the reason when the
// registry lacks one.
bool TavernParchmentTextures(const BuildContext& ctx, std::vector<int>& ids, SourceError& error);
// Section "Kneipeparchment", its chart and its two animations into the open BuildingParchment.ini.
bool EmitTavernParchment(IniWriter& ini, const BuildContext& ctx);
