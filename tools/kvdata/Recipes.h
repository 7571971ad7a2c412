#pragma once
// The art recipes: each draws one texture of the registry from its entry alone (size, frames,
// name as the seed), in flat colours, outlines and simple shapes.
#include <memory>
#include <string>
#include <vector>

#include "Canvas.h"
#include "DataBuild.h"

struct Picture {
    std::unique_ptr<Canvas8> c8;    // set by 8-bit recipes
    std::unique_ptr<Canvas32> c32;  // set by 32-bit recipes
};

bool DrawRecipe(const TextureEntry& tex, Picture& out, std::string& why);
std::vector<std::string> RecipeNames();
// A seed from a name (FNV-1a), so that noise follows the sources and nothing else.
uint32_t SeedFromName(const std::string& name);
