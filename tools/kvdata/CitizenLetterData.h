#pragma once
// parchment.ini's sections of the citizen statistics ("CitizenStats0", its trend arrows) and of
// the letter settings ("Parchment3", which the info side menu names).
#include <map>
#include <string>
#include <vector>

#include "DataBuild.h"
#include "Recipes.h"

class IniWriter;

using RecipeFn = void (*)(const TextureEntry&, Picture&);
void AddCitizenLetterRecipes(std::map<std::string, RecipeFn>& recipes);
// Adds the arrows to parchment.ini's texture list and writes the two sections.
bool EmitCitizenLetterSections(const BuildContext& ctx, IniWriter& ini, std::vector<int>& listed,
                               SourceError& error);
