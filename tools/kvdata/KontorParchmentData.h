#pragma once
// The trading office window's data: its section "Kontorparchment" of BuildingParchment.ini (the
// action button's offset, the money and building-time pictures, the file of its material
// table), that table in scripts/KontorChart.ini, and the faces of scripts/Gesichter.ini
// (texture list 35000), which the office's personal page and every later window that shows a
// person use.
#include <map>
#include <string>
#include <vector>

#include "DataBuild.h"
#include "FrontEndRecipes.h"
#include "IniWriter.h"

// The faces: texture 35000 + n for n in 0..kFaceCount - 1; even n a woman, odd n a man, the
// rank (n / 2) % 8 of the title table in the clothes.
constexpr int kFirstFaceId = 35000;
constexpr int kFaceCount = 20;

void AddKontorParchmentRecipes(std::map<std::string, RecipeFn>& recipes);

// The two pictures the window adds to texture list 32000; false with the reason when the
// registry lacks one.
bool KontorParchmentTextures(const BuildContext& ctx, std::vector<int>& ids, SourceError& error);
// Section "Kontorparchment" into the open BuildingParchment.ini.
bool EmitKontorParchment(IniWriter& ini, const BuildContext& ctx);
// Stores scripts/KontorChart.ini and scripts/Gesichter.ini.
bool WriteKontorParchmentFiles(BuildContext& ctx, SourceError& error);
