#pragma once
// The building windows' shared layout file scripts/BuildingParchment.ini: what several windows
// and the business and dwelling pages load from it (the demolish button Button3, the level box
// TextBox1, the number box TextBox4) and texture list 32000, which every building window loads,
// with the title banner 31006 that each draws under its title. The window issues add their own
// sections to this file under numbers not yet taken.
#include <map>
#include <string>

#include "DataBuild.h"
#include "FrontEndRecipes.h"

void AddBuildingParchmentRecipes(std::map<std::string, RecipeFn>& recipes);

// Stores scripts/BuildingParchment.ini; false with the reason when a picture it names is not in
// the registry.
bool WriteBuildingParchment(BuildContext& ctx, SourceError& error);
