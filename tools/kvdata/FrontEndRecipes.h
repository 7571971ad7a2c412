#pragma once
// The front end's art recipes: the widget kit, the text layout's signs, the screens'
// backgrounds and the credits' emblems.
#include <map>
#include <string>

#include "Recipes.h"

using RecipeFn = void (*)(const TextureEntry&, Picture&);
void AddFrontEndRecipes(std::map<std::string, RecipeFn>& recipes);
