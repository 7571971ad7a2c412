#pragma once
// The guild window's and the lender dialog's data: sections "Gildeparchment" and "Bankparchment"
// of BuildingParchment.ini, the window's pictures in texture list 32000 (the auction notice's
// parchment sheet, the crew, heart and captain icons, the ship picture book and the notice's
// hook), and the three map pictures of the trading centres (21000 the background, 21001 its
// enlargement, 21002 the marker), which go into texture list 16000 of parchment.ini because the
// expedition parchment shares them.
#include <map>
#include <string>
#include <vector>

#include "DataBuild.h"
#include "FrontEndRecipes.h"
#include "IniWriter.h"

void AddGuildParchmentRecipes(std::map<std::string, RecipeFn>& recipes);

// The window's pictures for texture list 32000; false with the reason when one is missing.
bool GuildParchmentTextures(const BuildContext& ctx, std::vector<int>& ids, SourceError& error);
// The three map pictures for texture list 16000 of parchment.ini.
bool AddGuildMapTextures(const BuildContext& ctx, std::vector<int>& ids, SourceError& error);
// Sections "Gildeparchment" and "Bankparchment" into the open BuildingParchment.ini.
bool EmitGuildAndLenderSections(IniWriter& ini, const BuildContext& ctx);
