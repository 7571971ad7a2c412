#pragma once
// The automatic trade dialog's part of "Autotradeparchment0" in parchment.ini: the order
// buttons (buy from or sell to the town, take from or put into the office), the two legend
// items, the table layout Chart0 and the places of its buttons. The drag handle's button is the
// route rows' town button, which the ship menu's stage writes with the section.
#include <map>
#include <string>
#include <vector>

#include "DataBuild.h"
#include "FrontEndRecipes.h"
#include "IniWriter.h"

void AddAutoTradeRecipes(std::map<std::string, RecipeFn>& recipes);

// Writes a button section "Button<number>" of parchment.ini with the picture's four looks.
using ParchmentButtonFn = bool (*)(IniWriter& ini, int number, const TextureEntry& tex,
                                   const std::string& comment);
// The keys into the open section, then the table and the buttons; the pictures join the list.
bool EmitAutoTradeKeys(const BuildContext& ctx, IniWriter& ini, std::vector<int>& listed, SourceError& error,
                       ParchmentButtonFn button);
