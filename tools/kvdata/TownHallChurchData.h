#pragma once
// The town hall and church windows' data: the pictures they name in texture list 32000 of
// BuildingParchment.ini (the notice board's corners and seal, the ship icons, the vote tallies,
// the church in its plain and its decorated state, the pastor) and the church's section
// "Kircheparchment". The town hall reads no section of its own.
#include <map>
#include <string>
#include <vector>

#include "DataBuild.h"
#include "FrontEndRecipes.h"
#include "IniWriter.h"

void AddTownHallChurchRecipes(std::map<std::string, RecipeFn>& recipes);

// The windows' textures for list 32000; false with the reason when the registry lacks one or
// gives it another id than the windows draw by.
bool TownHallChurchTextures(const BuildContext& ctx, std::vector<int>& ids, SourceError& error);
// Section "Kircheparchment" into the open BuildingParchment.ini.
bool EmitChurchParchment(IniWriter& ini, const BuildContext& ctx);
