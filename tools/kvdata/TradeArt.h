#pragma once
// The trading window's pictures: the barrel and load signs of its amounts, the money icon of
// the hover price (frame 0 over the sell column, frame 1 over the buy column) and the three
// side pictures (office, market, ship), drawn as registry recipes.
#include <map>
#include <string>

#include "FrontEndRecipes.h"

void AddTradeRecipes(std::map<std::string, RecipeFn>& recipes);
