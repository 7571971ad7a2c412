#pragma once
// The expedition parchment's data: "Parchment4" of parchment.ini (its margins, title height and
// the two texture ids) with texture list 21000 (the paper 16100 and the frame pieces 31002) and
// its gold box "TextBox1",
// their pictures, and the chart's destination points of data/expedition/points.txt written as
// scripts/Expeditionen.dat.
#include <map>
#include <string>
#include <vector>

#include "DataBuild.h"
#include "FrontEndRecipes.h"
#include "IniWriter.h"

void AddExpeditionRecipes(std::map<std::string, RecipeFn>& recipes);

// The section and its texture list into the open parchment.ini; false with the reason when a
// picture is missing or has the wrong shape.
bool EmitExpeditionParchment(const BuildContext& ctx, IniWriter& ini, SourceError& error);
// Reads the point list and stores scripts/Expeditionen.dat; a data set without the list has
// none. More than 384 points, or a point outside the 400 x 150 picture, is refused.
bool StoreExpeditionPoints(BuildContext& ctx, SourceError& error);
// The file's bytes for a list of points (little-endian u16 x, u16 y); false past 384 points.
bool EncodeExpeditionPoints(const std::vector<std::pair<int, int>>& points, std::vector<uint8_t>& out);
