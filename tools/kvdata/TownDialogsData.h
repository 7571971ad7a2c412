#pragma once
// The town dialogs' data in scripts/BuildingParchment.ini: the bath house's bribe button offset
// ("Badparchment"), the rival office's marker picture ("GegnerKontorparchment", its two frames
// in texture list 32000) and the number box of its offer form (TextBox2); in
// scripts/parchment.ini the rival office's item choice ("SIDEMENU_STATISTIK", "Parchment5").
#include <map>
#include <string>
#include <vector>

#include "DataBuild.h"
#include "FrontEndRecipes.h"
#include "IniWriter.h"

void AddTownDialogRecipes(std::map<std::string, RecipeFn>& recipes);

// The pictures the dialogs add to texture list 32000; false with the reason when one is missing.
bool TownDialogTextures(const BuildContext& ctx, std::vector<int>& ids, SourceError& error);
// Their sections of the open BuildingParchment.ini.
bool EmitTownDialogSections(IniWriter& ini, const BuildContext& ctx);
// The item choice's sections of the open parchment.ini.
bool EmitRivalOfficeChoice(IniWriter& ini);
