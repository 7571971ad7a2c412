#pragma once
// The ship list's own pictures: the status icon of ships under construction, the row buttons
// that remove a sunk ship and go to a ship, and the two buttons that switch the value columns,
// drawn as registry recipes.
#include <map>
#include <string>

#include "FrontEndRecipes.h"

void AddShipListRecipes(std::map<std::string, RecipeFn>& recipes);
