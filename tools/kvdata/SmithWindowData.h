#pragma once
// The market hall's and the weapon smith's data in scripts/BuildingParchment.ini: the market
// hall's section "Markthalleparchment" (no keys of its own) and the smith's "Schmiedparchment"
// with "WaffenTex", the picture of the six ship weapons (frames 0..5) in texture list 32000.
#include <map>
#include <string>
#include <vector>

#include "DataBuild.h"
#include "FrontEndRecipes.h"
#include "IniWriter.h"

void AddSmithWindowRecipes(std::map<std::string, RecipeFn>& recipes);

// The pictures the two windows add to texture list 32000; false with the reason when missing.
bool SmithWindowTextures(const BuildContext& ctx, std::vector<int>& ids, SourceError& error);
// Their sections of the open BuildingParchment.ini.
bool EmitSmithWindowSections(IniWriter& ini, const BuildContext& ctx);
