#pragma once
// The figure factory: a new figure of a creature type id (0..28). Each built kind is one line
// of the table in CreatureFactory.cpp; a type whose kind is not built yet, type 12 and any
// value above 28 give null.
#include <cstdint>
#include <memory>

class CCreature;

std::unique_ptr<CCreature> CreateCreature(uint32_t type);

// How the table makes a figure of a kind.
using CreatureMaker = std::unique_ptr<CCreature> (*)();
template <class Kind> std::unique_ptr<CCreature> MakeCreature() { return std::make_unique<Kind>(); }

// A maker installed here is asked first (test kinds); a null answer falls back to the table.
// Returns the previous one.
using CreatureMakerHook = std::unique_ptr<CCreature> (*)(uint32_t type);
CreatureMakerHook SetCreatureMaker(CreatureMakerHook hook);
// Whether the table has a kind for the type.
bool IsCreatureTypeBuilt(uint32_t type);
