#pragma once
// The shipyard window's data: section "Werftparchment" of BuildingParchment.ini with its icons,
// the slip picture with the four ship types, the previous and next buttons (Button0, Button1),
// the name box (TextBox0), and the material table in scripts/WerftChart.ini.
#include <map>
#include <string>
#include <vector>

#include "DataBuild.h"
#include "FrontEndRecipes.h"
#include "IniWriter.h"

void AddShipyardParchmentRecipes(std::map<std::string, RecipeFn>& recipes);

// The pictures the window adds to texture list 32000; false with the reason when the registry
// lacks one.
bool ShipyardParchmentTextures(const BuildContext& ctx, std::vector<int>& ids, SourceError& error);
// The window's sections into the open BuildingParchment.ini; the button writer is the file's.
using ButtonEmitter = bool (*)(IniWriter& ini, int number, const TextureEntry& tex,
                               const std::string& comment);
bool EmitShipyardParchment(IniWriter& ini, const BuildContext& ctx, ButtonEmitter button);
// Stores scripts/WerftChart.ini.
bool WriteShipyardParchmentFiles(BuildContext& ctx, SourceError& error);
