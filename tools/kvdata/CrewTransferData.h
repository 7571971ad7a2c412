#pragma once
// The convoy dialogs' data: the create-convoy dialog's section "CreateKonvoi0" and the crew
// transfer dialog's "CrewTrans0" of parchment.ini, this one naming the hand
// weapons icon, the crew icon and the captain's skill icons (three frames: sailing, fighting,
// trading), and the three pictures in the parchments' texture list.
#include <map>
#include <string>
#include <vector>

#include "DataBuild.h"
#include "FrontEndRecipes.h"
#include "IniWriter.h"

void AddCrewTransferRecipes(std::map<std::string, RecipeFn>& recipes);

// Writes the section and adds the pictures to the list; false with the reason when one is missing.
bool EmitCrewTransferSection(const BuildContext& ctx, IniWriter& ini, std::vector<int>& listed,
                             SourceError& error);
